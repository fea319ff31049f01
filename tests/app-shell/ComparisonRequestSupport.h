// A comparison request as the batch road or the window makes one: the two references, the
// files and the switches, with the settings taken when it is run.
#pragma once
#include "QVKRV_AppOptions.h"
#include "QVKRV_CompareDriver.h"

namespace qv::test {

// p_oSwitches gives the transform path, its files and switches, the captions and the
// scripter; the rest comes from the arguments.
inline TQVComparison RunRequest(TQVCompareDriver& p_oDriver, const WideString& p_wsSource,
                                const WideString& p_wsTarget, bool p_bBatch, const WideString& p_wsOutputFile,
                                const WideString& p_wsErrorsFile, const WideString& p_wsOutputFormat,
                                bool p_bRunTransform, TQVComparisonRequest p_oSwitches = {}) {
    p_oSwitches.m_oSource = TQVScriptRef(p_wsSource);
    p_oSwitches.m_oTarget = TQVScriptRef(p_wsTarget);
    p_oSwitches.m_bBatch = p_bBatch;
    p_oSwitches.m_wsOutputFile = p_wsOutputFile;
    p_oSwitches.m_wsErrorsFile = p_wsErrorsFile;
    p_oSwitches.m_wsOutputFormat = p_wsOutputFormat;
    p_oSwitches.m_bRunTransform = p_bRunTransform;
    p_oSwitches.TakeSettings(AppOptions(), CurrentProject().Options());
    return p_oDriver.RunComparison(p_oSwitches);
}

}  // namespace qv::test
