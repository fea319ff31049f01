// The parser's view of the program-wide excluded-objects list.
#include "QVKRV_DBParser_Settings.h"

#include "QVKRV_AppOptions.h"
#include "QVWideStringList.h"

namespace qv {

void ClearExcludedObjects() { StartParseExcludedObjects(); }

void AddExcludedObject(const WideString& p_wsFullName) {
    TQVStringList& oList = ParseExcludedObjects();
    for (int i = 0; i < oList.Count(); ++i)
        if (SameText(oList.WideStrings(i), p_wsFullName))
            return;
    oList.Add(p_wsFullName);
}


}  // namespace qv
