// Keyword classifications the statement readers share: constraint keywords (the table item
// reader and the constraint clause reader) and the words that begin a statement.
#pragma once
#include "QVKRV_DBObjects_Constraints.h"
#include "QVKRV_Parser.h"
#include "QVText.h"

namespace qv {

// PRIMARY: dbctPrimaryKey; FOREIGN and REFERENCES: dbctForeignKey; UNIQUE: dbctUnique;
// CHECK: dbctCheck; DEFAULT: dbctDefault; any other word: dbctNone (ignoring case).
TQVSQLConstraintType ConstraintKeywordType(TQVKeyword p_kKeyword);
inline TQVSQLConstraintType ConstraintKeywordType(WideStringView p_wsWord) {
    return ConstraintKeywordType(LookUpKeyword(p_wsWord));
}

// The token can begin a column or key column name: a bracketed or double-quoted name, or a
// character that may begin an identifier. Punctuation (",", ")", ";") never names a column.
bool StartsColumnName(WideStringView p_wsToken);
inline bool StartsColumnName(const TQVToken& p_oToken) { return StartsColumnName(p_oToken.Text()); }

// The first words of the statements the driver reads: CREATE, ALTER, DROP, EXEC, EXECUTE,
// SET and IF (ignoring case).
bool IsStatementKeyword(TQVKeyword p_kKeyword);
inline bool IsStatementKeyword(WideStringView p_wsToken) { return IsStatementKeyword(LookUpKeyword(p_wsToken)); }
// A word that begins a statement holding no schema and naming no CREATE, ALTER or DROP:
// INSERT, UPDATE, DELETE, SELECT, MERGE, TRUNCATE, PRINT, DBCC, DECLARE, BEGIN, COMMIT,
// ROLLBACK, RAISERROR.
bool IsDataStatementWord(TQVKeyword p_kKeyword);
inline bool IsDataStatementWord(WideStringView p_wsToken) { return IsDataStatementWord(LookUpKeyword(p_wsToken)); }

}  // namespace qv
