// The two name tests the model and the table node list need from the database-access layer.
#pragma once
#include "QVText.h"

namespace qv {

// The name equals "dtproperties" (the system table of old diagram scripts), ignoring case.
bool IsDtPropertiesName(WideStringView p_wsName);
// The name equals "isnull" (the built-in function), ignoring case.
bool IsIsNullName(WideStringView p_wsName);

}  // namespace qv
