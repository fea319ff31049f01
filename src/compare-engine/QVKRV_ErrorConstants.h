// Numbered internal-error messages for the main window and the script preview, and the
// error class they raise. The class is not the foundation's EQVInternalError (which the
// script workers raise); it lives in its own nested namespace and is always written with it:
// qv::QVKRV_ErrorConstants::EQVInternalError.
#pragma once
#include "QVException.h"

namespace qv {
namespace QVKRV_ErrorConstants {

class EQVInternalError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace QVKRV_ErrorConstants

// p_wsResult := Internal Error #<number>: "<message>". The location names the caller for its
// own use and is not part of the text.
void FormatInternalError(int p_iErrorNumber, const WideString& p_wsLocation, const WideString& p_wsMessage,
                         WideString& p_wsResult);
// Raises QVKRV_ErrorConstants::EQVInternalError with the text of FormatInternalError.
[[noreturn]] void RaiseInternalError(int p_iErrorNumber, const WideString& p_wsLocation,
                                     const WideString& p_wsMessage);

}  // namespace qv
