// The column tests of a table rebuild's data copy: which columns the copy lists, which type
// changes the copy can carry out, and which of those can lose data on the way.
#pragma once
#include "QVKRV_DBObjects_Tables.h"

namespace qv {

// False for a timestamp, a computed and a GENERATED ALWAYS column (the server fills them).
bool IsColumnCopyable(const TQVSQLField* p_oField);

// Whether a value of the old type can be converted to the new type at all; the type texts
// decide between two unknown or user types.
bool CanConvertFieldType(TQVSQLVarType p_kNewType, TQVSQLVarType p_kOldType, const WideString& p_wsOldTypeText,
                         const WideString& p_wsNewTypeText);

// True when copying the old column's values into the new column can change or lose some of
// them: a shorter string or binary, Unicode to non-Unicode, a smaller integer, fewer digits
// or decimals, floating point to an exact type, text or ntext (image) to a sized type, fewer
// fractional-second digits, and every conversion CanConvertFieldType refuses.
bool IsLossyFieldConversion(const TQVSQLField* p_oNewField, const TQVSQLField* p_oOldField);

}  // namespace qv
