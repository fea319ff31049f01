// Working defaults: the values that fill a new NOT NULL (or identity) column of a rebuilt
// table for the copied rows. The typed texts are converted by the column's type and stored
// in the column object, where the table scripts find them; the application shell's grid asks
// for them, and batch mode fills them itself (-autodefaults).
#pragma once
#include <optional>

#include "QVKRV_DBObjects_Tables.h"
#include "QVText.h"

namespace qv {

inline constexpr const char16_t* c_wsWorkingDefaultsAborted =
    u"User aborted operation - didn't supply working defaults";

// The stored value of a typed text: text types become SQL literals with their quotes
// doubled ('...' or N'...', other non-numeric types '...'), numbers are checked and stored
// as numbers, dates as the literal 'yyyymmdd hh:nn:ss'; a user type keeps the text as it
// is. A text not valid for the type raises EConvertError naming it.
Variant ConvertWorkingDefault(TQVSQLVarType p_kType, const WideString& p_wsText);
// The same, checked against what the column can hold, so that no value reaches the server
// that it must refuse: bit 0 to 1, tinyint 0 to 255, smallint -32768 to 32767, decimal and
// numeric within their precision and scale, money, smallmoney and real within their range,
// character types within their length, datetime and smalldatetime within their dates. A
// value outside raises EConvertError naming the type and what it holds.
Variant ConvertWorkingDefault(const TQVSQLType& p_oType, const WideString& p_wsText);

// The value batch mode gives a column by its type text as the grid shows it: VARCHAR or CHAR
// an empty text, NUMERIC or INTEGER 1, DATE 1/1/1, TIME 00:00:00, UNIQUEIDENTIFIER the zero
// GUID, BINARY, VARBINARY or IMAGE 0x; none for any other type.
std::optional<WideString> AutoWorkingDefaultText(const WideString& p_wsTypeText);

}  // namespace qv
