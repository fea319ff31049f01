// The parser's view of the program-wide settings objects.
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

bool IsObjectIncludedByProject(const WideString& p_wsSchema, const WideString& p_wsObjectName) {
    return CurrentProject().Options().IsObjectIncluded(p_wsSchema, p_wsObjectName);
}


}  // namespace qv
