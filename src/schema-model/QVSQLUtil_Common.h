// The small vocabulary shared by the SQL Server access layer, the scripter and the schema
// model: the errors of database access, the object kinds a scripting or comparison run
// covers, display texts of SQL Server versions, password masking for log lines, and the
// routines that put text into SQL string literals and take it out again.
#pragma once
#include <cstdint>

#include "MSSQLVersions.h"
#include "QVEnumSet.h"
#include "QVException.h"
#include "QVText.h"

namespace qv {

// Any failure of database access or scripting.
class ESQLUtilError : public Exception {
public:
    using Exception::Exception;
};
class ESQLUtilDatabaseNotFound : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
};
class ESQLUtilLoginFailed : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
};
class ESQLUtilServerNotFound : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
};
class ESQLUtilSQLDMOCallFailed : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
};

// The object kinds a database script contains and a comparison covers; sgoNone stands for
// no kind.
enum TScriptGenObject : std::uint8_t {
    sgoNone,
    sgoDefaults,
    sgoFunctions,
    sgoProcs,
    sgoRules,
    sgoTables,
    sgoTriggers,
    sgoUDTs,
    sgoViews,
    sgoExtendedProps,
};
using TScriptGenObjectSet = TQVEnumSet<TScriptGenObject, sgoExtendedProps + 1>;

// "sgoNone" .. "sgoExtendedProps".
WideString ScriptGenObjectToString(TScriptGenObject p_kObject);
// Member names in enumeration order joined with ","; the empty set gives the empty text.
WideString ScriptGenObjectSetToString(const TScriptGenObjectSet& p_kSet);

// "Unknown", "Undetermined", "Version 6.5", "Version 7.0", "Version 2000", "Version 2005";
// a named version gives its name.
WideString SQLVersionToDisplayString(const TMSSQLVersion& p_kVersion);
// Display texts of the legacy values the list contains, in enumeration order (not list
// order), joined with "; "; named versions are left out.
WideString SQLVersionsToDisplayString(const TMSSQLVersions& p_kVersions);

// What a log line or message shows in place of a password: always "(removed)".
WideString PasswordToLogText(WideStringView p_wsPassword);

// Every single quote doubled.
WideString EscapeSQLQuotes(WideStringView p_wsText);
// Every "%" doubled: RAISERROR reads "%" in its message as the start of a format item.
WideString EscapeRaiseErrorText(WideStringView p_wsText);
// Every pair of single quotes, scanned from the left, becomes one.
WideString UnescapeSQLQuotes(WideStringView p_wsText);
// Removes the delimiters of a literal: 'x' gives x (quoted), N'x' gives x (quoted, unicode,
// upper-case N only); anything else stays as it is (neither flag).
void StripSQLQuotes(WideString& p_wsText, bool& p_bQuoted, bool& p_bUnicode);
// StripSQLQuotes, then UnescapeSQLQuotes (also when the text was not quoted).
WideString UnquoteSQLText(WideStringView p_wsText);
// The text between single quotes, N-prefixed when it holds a character above 255. Quotes
// inside are NOT doubled: pass text that went through EscapeSQLQuotes exactly once.
WideString QuoteSQLText(WideStringView p_wsText);

// The position just after the "*/" that closes the block comment whose "/*" stands at
// p_iStart, block comments nesting as T-SQL reads them; npos when the text ends first.
std::size_t BlockCommentEnd(WideStringView p_wsText, std::size_t p_iStart);
// The same for text of one byte a character (each byte the character of that value).
std::size_t BlockCommentEnd(const unsigned char* p_pText, std::size_t p_iSize, std::size_t p_iStart);

}  // namespace qv
