// Tests on script references.
#include "QVKRV_ScriptRefChecks.h"

#include "QVKRV_ScriptRef.h"

namespace qv {

bool IsDatabaseRef(const WideString& p_wsRef) { return TQVScriptRef(p_wsRef).IsDatabase(); }

WideString GetScriptFileFromRef(const WideString& p_wsRef) { return TQVScriptRef(p_wsRef).ScriptPart(); }

}  // namespace qv
