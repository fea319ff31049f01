// The shell seams and their recording implementations: see QVKRV_ShellServices.h.
#include "QVKRV_ShellServices.h"

#include <string>

#include "QVException.h"
#include "QVKRV_ErrorLogging.h"
#include "QVWideStringList.h"

namespace qv {

namespace {

void RefuseNegative(std::int32_t p_iValue) {
    if (p_iValue < 0) throw ERangeError(u"Range check error: " + IntToWide(p_iValue));
}

}  // namespace

TSetIntProc TRecordingProgress::SetMaxProc() {
    return [this](std::int32_t p_iValue) {
        RefuseNegative(p_iValue);
        m_iMax = p_iValue;
        m_asCalls.push_back("max " + std::to_string(p_iValue));
    };
}

TSetIntProc TRecordingProgress::SetPosProc() {
    return [this](std::int32_t p_iValue) {
        RefuseNegative(p_iValue);
        m_iPosition = p_iValue;
        m_asCalls.push_back("pos " + std::to_string(p_iValue));
    };
}

THandleErrorsProc TRecordingErrorsHandler::Handler() {
    return [this](const TQVStringList& p_oErrors, const WideString& p_sFileName) {
        if (p_oErrors.Count() == 0) return;
        m_wsFileName = p_sFileName;
        m_aoEntries.clear();
        for (int i = 0; i < p_oErrors.Count(); ++i) {
            auto* info = static_cast<const TQVMessageLogInfo*>(p_oErrors.Objects(i));
            m_aoEntries.push_back({p_oErrors.WideStrings(i), info ? info->LineNumber() : 0});
        }
        ++m_iShown;
    };
}

}  // namespace qv
