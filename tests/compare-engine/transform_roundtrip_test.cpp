// Every object created by the change script, read back by the parser, compares equal to the
// object it was written from.
#include <gtest/gtest.h>

#include "CompareScripts.h"
#include "CompareTestObjects.h"
#include "QVKRV_TransformObjects.h"
#include "QVTestSupport.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

// The comparison's context with the settings' own defaults.
const TSourceTargetName c_oDefaultNames;

// The creation script of one object, as a script with an empty target.
void CreateScript(const TQVSQLBaseObject* p_oObject, TSQLScripter* p_oScripter, TQVSQLStatements& p_oSQL) {
    // The change functions need a drop flag to write to. Its value is ignored here, because with a
    // null target there is nothing to replace.
    bool bDrop = false;
    const TItemEqualStatus k = iesDifferent;
    // The object's dynamic type picks the function, and the first match returns. In this branch
    // and the five after it the cast serves only as a test, and the base pointer is passed on.
    if (dynamic_cast<const TQVSQLStoredProc*>(p_oObject))
        return GetStoredProcTransformSQL(p_oObject, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (dynamic_cast<const TQVSQLFunction*>(p_oObject))
        return GetFunctionFullTransformSQL(p_oObject, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (dynamic_cast<const TQVSQLView*>(p_oObject))
        return GetViewTransformSQL(p_oObject, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (dynamic_cast<const TQVSQLTrigger*>(p_oObject))
        return GetTriggerFullTransformSQL(p_oObject, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (dynamic_cast<const TQVSQLSchema*>(p_oObject))
        return GetSchemaFullTransformSQL(p_oObject, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (dynamic_cast<const TQVSQLXmlSchemaCollection*>(p_oObject))
        return GetXmlSchemaCollFullTransformSQL(p_oObject, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    // From here on the functions are given the cast pointer itself, so the result of the cast is
    // kept in p.
    if (auto* p = dynamic_cast<const TQVSQLDefault*>(p_oObject))
        return GetDefaultFullTransformSQL(p, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (auto* p = dynamic_cast<const TQVSQLRule*>(p_oObject))
        return GetRuleFullTransformSQL(p, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    if (auto* p = dynamic_cast<const TQVSQLUDDT*>(p_oObject))
        return GetUDTFullTransformSQL(p, nullptr, p_oScripter, bDrop, c_oDefaultNames, p_oSQL, k);
    // A type without a branch leaves an empty list, which the test below takes as nothing to write
    // and skips.
    p_oSQL.Clear();
}

// The order matters: the Sales schema precedes the types created in it, and the table precedes its
// bindings, view and trigger. Doubled quotes such as it''s and y''z check that literals survive
// being written and read again. Adding or removing an object here changes the counts of 12 and 13
// expected below.
const char kScript[] =
    "CREATE SCHEMA [Sales] AUTHORIZATION [dbo]\r\nGO\r\n"
    "CREATE XML SCHEMA COLLECTION [dbo].[Notes] AS N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<xsd:element name=\"n\" default=\"it''s\"/></xsd:schema>'\r\nGO\r\n"
    "EXEC sp_addtype N'Phone', N'varchar(20)', N'NULL'\r\nGO\r\n"
    // sp_addtype makes dbo types only; the other types come back as CREATE TYPE.
    "CREATE TYPE [Sales].[Code] FROM [nvarchar](15) NOT NULL\r\nGO\r\n"
    "CREATE TYPE dbo.Flag FROM integer NULL\r\nGO\r\n"
    "CREATE TYPE [Sales].[Lines] AS TABLE ([a] [int] NOT NULL PRIMARY KEY, b varchar(10) NULL DEFAULT ('x'),\r\n"
    "  c decimal(9, 2) NULL, CHECK (c > 0), UNIQUE (b))\r\nGO\r\n"
    "CREATE TABLE [dbo].[T] ([a] int NULL, [p] varchar(20) NULL)\r\nGO\r\n"
    "CREATE DEFAULT [dbo].[df_zero] AS 0\r\nGO\r\n"
    "EXEC sp_bindefault N'[dbo].[df_zero]', N'[dbo].[T].[a]'\r\nGO\r\n"
    "CREATE RULE [dbo].[r_pos] AS @x >= 0\r\nGO\r\n"
    "EXEC sp_bindrule N'[dbo].[r_pos]', N'[dbo].[T].[a]'\r\nGO\r\n"
    "CREATE PROCEDURE [dbo].[p] @a int = 1 AS SELECT 'x' + 'y''z' AS v\r\nGO\r\n"
    "CREATE FUNCTION [dbo].[f] (@a int) RETURNS int AS BEGIN RETURN @a + 1 END\r\nGO\r\n"
    "CREATE VIEW [dbo].[v] AS SELECT a FROM dbo.T\r\nGO\r\n"
    "CREATE TRIGGER [dbo].[tr] ON [dbo].[T] FOR INSERT AS SELECT 1\r\nGO\r\n";

// The sample is parsed, each object is scripted as if the target were empty, the joined script is
// parsed again, and the two structures are compared.
TEST(TransformRoundTrip, CreatedObjectsReadBackEqual) {
    test::ResetSettings();
    test::TempDir oDir;
    test::WriteBytes(oDir.file("source.sql"), kScript);
    auto oSource = test::LoadScript(oDir.file("source.sql"));
    // The text after << is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(oSource->m_oMessages.empty()) << WideToUtf8(oSource->m_oMessages.front());

    WideString wsScript;
    int iObjects = 0;
    for (const auto& o : oSource->m_oStructure->Operations()) {
        if (o->OperationType() != soCreate || o->ScriptedObjectRef() == nullptr) continue;
        // The table is handled before the counter, so it is not among the 12. Its text has to
        // match the CREATE TABLE in kScript, or the comparison would report a difference.
        if (dynamic_cast<const TQVSQLTable*>(o->ScriptedObjectRef())) {
            // Tables are written by the table change script; the sample table is copied as is.
            wsScript += u"CREATE TABLE [dbo].[T] ([a] int NULL, [p] varchar(20) NULL)\r\nGO\r\n";
            continue;
        }
        // A new list for each object keeps statements of the previous one out of the script.
        TQVSQLStatements oSQL;
        CreateScript(o->ScriptedObjectRef(), &oSource->m_oScripter, oSQL);
        if (oSQL.Count() == 0) continue;
        ++iObjects;
        // Statements are joined with GO because T-SQL wants CREATE SCHEMA, DEFAULT, RULE,
        // PROCEDURE, FUNCTION, VIEW and TRIGGER each in a batch of its own.
        wsScript += oSQL.AsWideString(u"\r\nGO\r\n", u"\r\n");
    }
    // One schema, one XML schema collection, four types, one default, one rule, one procedure, one
    // function, one view and one trigger make 12.
    EXPECT_EQ(iObjects, 12);
    test::WriteBytes(oDir.file("created.sql"), WideToUtf8(wsScript));
    auto oCreated = test::LoadScript(oDir.file("created.sql"));
    // A message here means the generated script did not parse without complaint, so the whole
    // script is printed along with it.
    ASSERT_TRUE(oCreated->m_oMessages.empty()) << WideToUtf8(oCreated->m_oMessages.front()) << "\n"
                                               << WideToUtf8(wsScript);

    auto oCompared = test::CompareSides(*oSource->m_oStructure, *oCreated->m_oStructure);
    int iCompared = 0;
    for (const auto& c : oCompared) {
        ++iCompared;
        EXPECT_EQ(c.m_oNode->CompareStatus(), iesEqual)
            << WideToUtf8(c.m_oNode->ItemNameAsWideString()) << ": "
            << WideToUtf8(c.m_oNode->CompareResultTextAsWideString()) << "\n"
            << WideToUtf8(wsScript);
    }
    // The 12 scripted objects and the copied table. Without this count the loop above would also
    // pass if the comparison returned nothing at all.
    EXPECT_EQ(iCompared, 13);
    // Equality alone does not show which form was written. Code lies in Sales and needs CREATE
    // TYPE, whereas Flag lies in dbo and comes out as sp_addtype although the sample used CREATE
    // TYPE. In Lines, the line for column a ends after NOT NULL, so the key is not written inline
    // with it.
    for (const char* sStatement : {"CREATE TYPE [Sales].[Code] FROM nvarchar(15) NOT NULL",
                                   "EXEC sp_addtype N'Flag', N'integer', N'NULL'",
                                   "CREATE TYPE [Sales].[Lines] AS TABLE (\r\n  [a] [int] NOT NULL,\r\n"}) {
        EXPECT_NE(WideToUtf8(wsScript).find(sStatement), std::string::npos) << sStatement << "\n"
                                                                            << WideToUtf8(wsScript);
    }
    // The table type's body reads back as the same columns and constraints.
    const TQVSQLUDDT* pLines = oSource->m_oStructure->GetUDDTByNameWide(u"Lines");
    const TQVSQLUDDT* pLinesBack = oCreated->m_oStructure->GetUDDTByNameWide(u"Lines");
    // Both lookups and both tables are checked first, since the lines below dereference them.
    ASSERT_TRUE(pLines && pLinesBack && pLines->Table() && pLinesBack->Table());
    // Equality is asked in both directions, so the result does not rest on Equals being symmetric.
    EXPECT_TRUE(pLines->Table()->Equals(pLinesBack->Table()) && pLinesBack->Table()->Equals(pLines->Table()));
    // PRIMARY KEY on a, CHECK on c and UNIQUE on b make three; the DEFAULT on b is not part of the
    // count.
    EXPECT_EQ(pLinesBack->Table()->GetConstraintCount(), 3);
}

}  // namespace
}  // namespace qv
