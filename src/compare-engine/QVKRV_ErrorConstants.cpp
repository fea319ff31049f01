/*
 * Builds the text of a numbered internal error and throws it. The raising function formats through
 * the other one, so the thrown text matches what formatting alone gives.
 */
#include "QVKRV_ErrorConstants.h"

#include "QVFormat.h"

namespace qv {

void FormatInternalError(int p_iErrorNumber, const WideString& /*p_wsLocation*/, const WideString& p_wsMessage,
                         WideString& p_wsResult) {
    p_wsResult = FormatWide(u"Internal Error #%d: \"%s\"", {p_iErrorNumber, p_wsMessage});
}

void RaiseInternalError(int p_iErrorNumber, const WideString& p_wsLocation, const WideString& p_wsMessage) {
    WideString wsText;
    FormatInternalError(p_iErrorNumber, p_wsLocation, p_wsMessage, wsText);
    throw QVKRV_ErrorConstants::EQVInternalError(wsText);
}

}  // namespace qv
