// Small routines of the object model shared by the parser, the comparers, the change-script
// writers and the shell: owner-qualified names for display and for scripts, the conversion
// category of a column type, wrapping of long string literals within the configured line
// length, the column lists a table rebuild needs, and shortening of texts for display.
#pragma once
#include <vector>

#include "QVKRV_DBObjects_Tables.h"
#include "QVText.h"

namespace qv {

class TQVSQLObjectName;
class TSQLScripterBase;
class TQVSQLTable;
class TQVSQLField;

// ---- object names ----------------------------------------------------------------------
// ObjectNameToDisplayTextOmitDbo(name, false).
WideString ObjectNameToDisplayText(const TQVSQLObjectName& p_oName);
// The object part alone when the owner is empty, or when p_bOmitDbo and the owner is dbo;
// else owner.object, unquoted.
WideString ObjectNameToDisplayTextOmitDbo(const TQVSQLObjectName& p_oName, bool p_bOmitDbo);
// The scripter's quoted owner.object when the owner is not empty, else its quoted object.
WideString ObjectNameToQuotedText(const TQVSQLObjectName& p_oName, TSQLScripterBase* p_oSQLScripter);
// The same text appended to p_wsOut.
void AppendObjectNameQuoted(WideString& p_wsOut, const TQVSQLObjectName& p_oName, TSQLScripterBase* p_oSQLScripter);

// ---- column types ----------------------------------------------------------------------
// 0 character, 1 numeric, 2 long text, 3 binary, 4 date and time, 5 other (and values out
// of range), 6 unknown or user type.
int GetSQLVarTypeCategory(TQVSQLVarType p_kType);

// ---- long literals -----------------------------------------------------------------------
// head + literal + tail, broken into lines of at most p_iLineLengthLimit characters when
// p_bUseLineLengthLimit is on. p_wsQuoted is a complete quoted literal, optionally with the N
// prefix; continuation lines read "  +N'...'" (or "  +'...'") so the pieces join into the
// same value. A doubled quote and a surrogate pair are never cut. A limit too small to hold
// the indent, "+", the opening and closing quotes and one piece of text gives the unwrapped
// text.
WideString WrapLongQuotedText(const WideString& p_wsQuoted, const WideString& p_wsHead,
                              const WideString& p_wsTail, bool p_bUseLineLengthLimit,
                              int p_iLineLengthLimit);

// ---- table rebuild column lists (the lists receive references) ---------------------------
// Columns of the new table that need a value for rows copied from the old table: new
// columns that are identity, or NOT NULL without default or working default; columns in both
// that are not identity and became NOT NULL without default or working default. A null new
// table adds nothing.
void GetFieldsNeedingDefaultValue(const TQVSQLTable* p_oNewTable, const TQVSQLTable* p_oOldTable,
                                  std::vector<TQVSQLField*>& p_oList);
// With both tables: each column of table 1 with a working default, each followed by the
// column of the same name in table 2 when that has one.
void GetFieldsWithWorkingDefaults(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2,
                                  std::vector<TQVSQLField*>& p_oList);

// ---- class names -------------------------------------------------------------------------
// The model class of an object, such as "TQVSQLTable"; "(none)" for no object.
WideString ModelClassName(const TQVSQLObjectWithProperties* p_oObject);

// ---- shortened texts ---------------------------------------------------------------------
// The first p_iMaxLen - 3 characters and "..." when the text is longer than p_iMaxLen,
// else the text.
WideString TruncateWithEllipsis(const WideString& p_wsText, int p_iMaxLen);

}  // namespace qv
