// The URL label's target.
#include "QVUrlLabelTarget.h"

#include "QVShell.h"

namespace qv {

std::string UrlLabelTarget(const WideString& p_wsURL, const WideString& p_wsCaption) {
    WideString wsTarget = TrimWide(p_wsURL);
    if (wsTarget.empty()) wsTarget = TrimWide(p_wsCaption);
    std::string sTarget = WideToUtf8(wsTarget);
    // A label's address is opened by the desktop: anything but a web or mail address could
    // start a program or open a local file.
    if (!IsOpenableURL(sTarget)) return {};
    return sTarget;
}

}  // namespace qv
