/*
 * Writes T-SQL that carries an object's permissions across a change that would lose them. One
 * statement creates a temporary table, the next fills it with ready-made GRANT and DENY statements
 * read from the catalog, and the last runs them again. The three must run in that order on the
 * same connection, because the notes live in a session's temporary table.
 */
#include "QVKRV_KeptPermissions.h"

#include "QVText.h"

namespace qv {

// A script side has no version of its own and is written by the SQL Server 7.0 scripter: the
// server it runs on is taken to have the catalog views. Only a script written for SQL Server
// 6.5 on purpose keeps none.
bool PermissionsKeptFor(const TSQLScripter* p_oSQLScripter) {
    const TMSSQLVersion& l_kVersion = p_oSQLScripter->Version();
    // LegacyValue is read only for a legacy version, as the first test settles the others.
    return !l_kVersion.IsLegacy() || l_kVersion.LegacyValue() != sv65;
}

WideString PermissionsNoteTableSQL() {
    // The object_id test lets the statement run repeatedly in one session without losing rows
    // already noted.
    return u"IF object_id(N'tempdb..#qv_permissions') IS NULL CREATE TABLE #qv_permissions (qv_object nvarchar(800) "
           u"NOT NULL, qv_column nvarchar(128) NULL, qv_order int NOT NULL, qv_statement nvarchar(max) NOT NULL)";
}

// The catalog's names are compared and joined under the database's collation: the catalog
// views' own columns need not share one.
WideString NotePermissionsSQL(const WideString& p_wsQuotedObject, TSQLScripter* p_oSQLScripter) {
    const WideString l_wsObject = p_oSQLScripter->QuotedUnicodeText(p_wsQuotedObject, true);
    // The key is upper-cased here and in GivePermissionsBackSQL, so the rows are found again even
    // if the two calls spell the name in different letter case.
    const WideString l_wsKey = p_oSQLScripter->QuotedUnicodeText(UpperCase(p_wsQuotedObject), true);
    // Deleting first makes a second noting replace the first. State W becomes a GRANT with a
    // suffix: SELECT on column Id of dbo.Orders for app gives GRANT SELECT ON [dbo].[Orders]
    // ([Id]) TO [app] WITH GRANT OPTION. For a whole-object permission minor_id is 0 and the
    // column name is null, so ISNULL drops the bracketed part.
    return u"BEGIN\r\n"
           u"  DELETE FROM #qv_permissions WHERE qv_object = " +
           l_wsKey +
           u"\r\n"
           u"  INSERT INTO #qv_permissions (qv_object, qv_column, qv_order, qv_statement)\r\n"
           u"  SELECT " +
           l_wsKey +
           u", c.name, p.minor_id,\r\n"
           u"    CASE p.state WHEN N'D' THEN N'DENY ' ELSE N'GRANT ' END + p.permission_name COLLATE DATABASE_DEFAULT"
           u" + N' ON ' + QUOTENAME(SCHEMA_NAME(o.schema_id) COLLATE DATABASE_DEFAULT) + N'.'"
           u" + QUOTENAME(o.name COLLATE DATABASE_DEFAULT)"
           u" + ISNULL(N' (' + QUOTENAME(c.name COLLATE DATABASE_DEFAULT) + N')', N'')"
           u" + N' TO ' + QUOTENAME(u.name COLLATE DATABASE_DEFAULT)"
           u" + CASE p.state WHEN N'W' THEN N' WITH GRANT OPTION' ELSE N'' END\r\n"
           u"  FROM sys.database_permissions AS p\r\n"
           u"  JOIN sys.objects AS o ON o.object_id = p.major_id\r\n"
           u"  JOIN sys.database_principals AS u ON u.principal_id = p.grantee_principal_id\r\n"
           u"  LEFT JOIN sys.columns AS c ON c.object_id = p.major_id AND c.column_id = p.minor_id\r\n"
           u"  WHERE p.class = 1 AND p.major_id = object_id(" +
           l_wsObject +
           u") AND p.state IN (N'G', N'W', N'D')"
           u" AND (p.minor_id = 0 OR c.name IS NOT NULL)\r\n"
           u"END";
}

WideString GivePermissionsBackSQL(const WideString& p_wsQuotedObject, TSQLScripter* p_oSQLScripter) {
    const WideString l_wsObject = p_oSQLScripter->QuotedUnicodeText(p_wsQuotedObject, true);
    const WideString l_wsKey = p_oSQLScripter->QuotedUnicodeText(UpperCase(p_wsQuotedObject), true);
    // COL_LENGTH is null for a column the object no longer has, so its permissions are skipped.
    // Ordering by qv_order runs whole-object statements, noted with 0, before column ones. The
    // rows are deleted at the end, so running this again without a new noting grants nothing.
    return u"BEGIN\r\n"
           u"  DECLARE @qv_permission nvarchar(max)\r\n"
           u"  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions"
           u" WHERE qv_object = " +
           l_wsKey + u" AND (qv_column IS NULL OR COL_LENGTH(" + l_wsObject +
           u", qv_column) IS NOT NULL) ORDER BY qv_order\r\n"
           u"  OPEN qv_permissions\r\n"
           u"  FETCH NEXT FROM qv_permissions INTO @qv_permission\r\n"
           u"  WHILE @@FETCH_STATUS = 0\r\n"
           u"  BEGIN\r\n"
           u"    EXEC (@qv_permission)\r\n"
           u"    FETCH NEXT FROM qv_permissions INTO @qv_permission\r\n"
           u"  END\r\n"
           u"  CLOSE qv_permissions\r\n"
           u"  DEALLOCATE qv_permissions\r\n"
           u"  DELETE FROM #qv_permissions WHERE qv_object = " +
           l_wsKey +
           u"\r\n"
           u"END";
}

}  // namespace qv
