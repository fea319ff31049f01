// Keyword classifications the statement readers share: constraint keywords (the table item
// reader and the constraint clause reader) and the words that begin a statement.
#pragma once
#include "QVKRV_DBObjects_Constraints.h"
#include "QVText.h"

namespace qv {

// PRIMARY: dbctPrimaryKey; FOREIGN and REFERENCES: dbctForeignKey; UNIQUE: dbctUnique;
// CHECK: dbctCheck; DEFAULT: dbctDefault; any other word: dbctNone (ignoring case).
TQVSQLConstraintType ConstraintKeywordType(WideStringView p_wsWord);

// The token can begin a column or key column name: a bracketed or double-quoted name, or a
// character that may begin an identifier. Punctuation (",", ")", ";") never names a column.
bool StartsColumnName(WideStringView p_wsToken);

// The first words of the statements the driver reads: CREATE, ALTER, DROP, EXEC, EXECUTE,
// SET and IF (ignoring case).
bool IsStatementKeyword(const WideString& p_wsToken);
// A word that begins a statement holding no schema and naming no CREATE, ALTER or DROP:
// INSERT, UPDATE, DELETE, SELECT, MERGE, TRUNCATE, PRINT, DBCC, DECLARE, BEGIN, COMMIT,
// ROLLBACK, RAISERROR.
bool IsDataStatementWord(const WideString& p_wsToken);

}  // namespace qv
