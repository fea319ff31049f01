#include "QVAutomation.h"

namespace qv {

namespace {

TQVAutomationFactory& Factory() {
    static TQVAutomationFactory s_pFactory;
    return s_pFactory;
}

}  // namespace

std::shared_ptr<IQVAutomationObject> CreateOleObject(const WideString& p_wsProgId) {
    std::shared_ptr<IQVAutomationObject> pObject;
    if (Factory()) pObject = Factory()(p_wsProgId);
    if (!pObject) throw EOleSysError(u"Class not registered: \"" + p_wsProgId + u"\"");
    return pObject;
}

void SetAutomationFactory(TQVAutomationFactory p_pFactory) { Factory() = std::move(p_pFactory); }

}  // namespace qv
