// The permissions of an object that a change script replaces: a rebuilt table (DROP TABLE
// takes its permissions with it), a module dropped and created again, a synonym created anew.
// The comparison does not hold permissions, so they stay as the target has them: they are
// read from the server's catalog when the script runs, before the old object goes, and given
// back to the new object of the same name, inside the transaction that replaces it where
// there is one. A script written for a target that was itself a script loses none either.
#pragma once
#include "QVKRV_SQLScripter.h"
#include "QVText.h"

namespace qv {

// The server the script is written for keeps sys.database_permissions (SQL Server 2005 and
// newer; a script side, whose version is not known, counts as one).
bool PermissionsKeptFor(const TSQLScripter* p_oSQLScripter);

// The session's temporary table of noted permissions, made when it has none yet. A batch of
// its own before any transaction: a rollback would take a table made inside it away.
WideString PermissionsNoteTableSQL();

// One statement (BEGIN ... END) that notes every GRANT, GRANT WITH GRANT OPTION and DENY held
// on the object and on its columns, each as the GRANT or DENY statement that gives it again,
// every name through QUOTENAME. p_wsQuotedObject: the object's name as the script writes it.
WideString NotePermissionsSQL(const WideString& p_wsQuotedObject, TSQLScripter* p_oSQLScripter);

// One statement (BEGIN ... END) that runs the noted statements of the object on the object of
// that name through EXEC of a variable, object-level ones first; a column's ones only where
// the new object has that column.
WideString GivePermissionsBackSQL(const WideString& p_wsQuotedObject, TSQLScripter* p_oSQLScripter);

}  // namespace qv
