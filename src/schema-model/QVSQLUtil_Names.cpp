// Name tests of the database-access layer.
#include "QVSQLUtil_Names.h"

namespace qv {

bool IsDtPropertiesName(WideStringView p_wsName) {
    return SameText(p_wsName, u"dtproperties");
}

bool IsIsNullName(WideStringView p_wsName) {
    return SameText(p_wsName, u"isnull");
}

}  // namespace qv
