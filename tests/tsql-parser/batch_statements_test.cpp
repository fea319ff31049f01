// Several statements in one batch: each statement kind goes on with the next statement of its
// batch, so two of a kind in one batch both reach the model; a warning never ends a statement.
#include <gtest/gtest.h>

#include <functional>

#include "DBParserReaderSupport.h"
#include "QVTestSettings.h"
#include "QVTestSupport.h"

namespace qv::test {
namespace {

// Counts operations, not tables held in the model. The DROP cases need this: their scripts name
// dbo.x and dbo.y without creating them, so there is no table to look up, yet two operations with
// soDrop and sotTable are expected.
int Count(const TDBStructure& p_oStructure, TScriptOperationType p_kType, TScriptOperationTargetType p_kTarget) {
    int iCount = 0;
    for (const auto& oOperation : p_oStructure.Operations())
        if (oOperation->OperationType() == p_kType && oOperation->OperationTargetType() == p_kTarget)
            ++iCount;
    return iCount;
}

// Gives null when the model has no such role, which the CREATE ROLE case tests for. The
// sp_addrolemember case uses the result directly, so its script has to create r1 first, through
// c_sRulesAndDefaults.
TQVSQLRole* Role(const TDBStructure& p_oStructure, const char16_t* p_wsName) {
    // GetRoleByName takes a pointer to a name object, so the name needs a local that lives through
    // the call.
    const TQVSQLObjectName oName(p_wsName);
    return p_oStructure.GetRoleByName(&oName);
}

// Setup for the cases that need tables. GO closes both batches here, so the pair under test starts
// a batch of its own. The column counts matter: the CREATE INDEX case needs x and y in dbo.a, and
// the ALTER TABLE case subtracts these 2 columns from the field count.
const char* const c_sTables = "CREATE TABLE dbo.a (x int, y int)\nGO\nCREATE TABLE dbo.b (x int)\nGO\n";
// Holds exactly one rule and one default, because the bind cases read Rules()[0] and
// Defaults()[0]. Another rule placed before dbo.r could make those cases look at the wrong object.
const char* const c_sRulesAndDefaults =
    "CREATE RULE dbo.r AS @v > 0\nGO\nCREATE DEFAULT dbo.d AS 0\nGO\nCREATE ROLE r1\nGO\n";

TEST(BatchStatements, TwoOfEveryKindInOneBatchBothReachTheModel) {
    struct Case {
        // A label for failure output; it plays no part in the parsing.
        const char* m_sKind;
        // An owned string, not a pointer, because several scripts are joined at run time from the
        // shared setup and the pair under test.
        std::string m_sScript;
        // Reduces the model to a number that has to be 2 when both statements were read. A lost
        // second statement gives 1 in the counting cases, while the CREATE ROLE case gives 2 or 0.
        // Setup must not add to the number, hence the subtraction in the ALTER TABLE case.
        std::function<int(const TDBStructure&)> m_fCount;
    };
    const Case c_aCases[] = {
        {"CREATE TABLE", "CREATE TABLE t1 (a int);\nCREATE TABLE t2 (a int,)\nGO\n",
         [](const TDBStructure& s) { return Count(s, soCreate, sotTable); }},
        {"CREATE INDEX",
         std::string(c_sTables) + "CREATE INDEX i1 ON dbo.a (x);\nCREATE UNIQUE INDEX i2 ON dbo.a (y)\nGO\n",
         [](const TDBStructure& s) { return s.GetTableByNameWide(u"a")->GetConstraintCount(); }},
        {"CREATE TYPE ... FROM",
         "CREATE TYPE dbo.t1 FROM int NULL;\nCREATE TYPE dbo.t2 FROM nvarchar(15) NOT NULL;\nGO\n",
         [](const TDBStructure& s) { return static_cast<int>(s.UDDTs().size()); }},
        {"EXEC sp_addtype", "EXEC sp_addtype t1, 'int', 'NULL'\nEXEC sp_addtype t2, 'varchar(5)', 'NULL'\nGO\n",
         [](const TDBStructure& s) { return static_cast<int>(s.UDDTs().size()); }},
        {"CREATE ROLE", "CREATE ROLE q1;\nCREATE ROLE q2 AUTHORIZATION dbo\nGO\n",
         [](const TDBStructure& s) { return Role(s, u"q1") != nullptr && Role(s, u"q2") != nullptr ? 2 : 0; }},
        {"CREATE XML SCHEMA COLLECTION",
         "CREATE XML SCHEMA COLLECTION c1 AS N'<a/>'\nCREATE XML SCHEMA COLLECTION c2 AS N'<b/>'\nGO\n",
         [](const TDBStructure& s) { return static_cast<int>(s.XmlSchemaCollections().size()); }},
        {"EXEC sp_executesql",
         "EXEC sp_executesql N'CREATE TABLE t1 (a int)'\nEXEC sp_executesql N'CREATE TABLE t2 (s varchar(3) "
         "DEFAULT ''go'')'\nGO\n",
         [](const TDBStructure& s) { return Count(s, soCreate, sotTable); }},
        {"EXEC sp_bindrule",
         std::string(c_sTables) + c_sRulesAndDefaults +
             "EXEC sp_bindrule 'dbo.r', 'dbo.a.x'\nEXEC sp_bindrule 'dbo.r', 'dbo.b.x'\nGO\n",
         [](const TDBStructure& s) { return static_cast<int>(s.Rules()[0]->Bindings().size()); }},
        {"EXEC sp_bindefault",
         std::string(c_sTables) + c_sRulesAndDefaults +
             "EXEC sp_bindefault 'dbo.d', 'dbo.a.x'\nEXEC sp_bindefault 'dbo.d', 'dbo.b.x'\nGO\n",
         [](const TDBStructure& s) { return static_cast<int>(s.Defaults()[0]->TableRefs().size()); }},
        {"EXEC sp_addrolemember",
         std::string(c_sRulesAndDefaults) + "EXEC sp_addrolemember 'r1', 'u1'\nEXEC sp_addrolemember 'r1', 'u2'\nGO\n",
         [](const TDBStructure& s) { return Role(s, u"r1")->MemberCount(); }},
        {"EXEC sp_addextendedproperty",
         std::string(c_sTables) +
             "EXEC sp_addextendedproperty N'p1', N'v', N'SCHEMA', N'dbo', N'TABLE', N'a'\n"
             "EXEC sp_addextendedproperty N'p2', N'go', N'SCHEMA', N'dbo', N'TABLE', N'a'\nGO\n",
         [](const TDBStructure& s) {
             // Both properties are put on dbo.a, so its list must hold two. The value N'go' of the
             // second also shows that a literal with that word does not end the batch.
             return static_cast<int>(s.GetTableByNameWide(u"a")->PropertyList().size());
         }},
        {"ALTER TABLE", std::string(c_sTables) + "ALTER TABLE dbo.a ADD z int;\nALTER TABLE dbo.a ADD w int\nGO\n",
         [](const TDBStructure& s) { return s.GetTableByNameWide(u"a")->GetFieldCount() - 2; }},
        {"DROP", "DROP TABLE dbo.x;\nDROP TABLE dbo.y\nGO\n",
         [](const TDBStructure& s) { return Count(s, soDrop, sotTable); }},
        {"IF ... DROP",
         "IF OBJECT_ID('dbo.x') IS NOT NULL DROP TABLE dbo.x;\nIF OBJECT_ID('dbo.y') IS NOT NULL DROP TABLE "
         "dbo.y\nGO\n",
         [](const TDBStructure& s) { return Count(s, soDrop, sotTable); }},
        {"guarded BEGIN ... END",
         "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[t1]') AND type in (N'U'))\n"
         "BEGIN\nCREATE TABLE [dbo].[t1] (a int)\nCREATE TABLE [dbo].[t2] (a int)\nEND\nGO\n",
         [](const TDBStructure& s) { return Count(s, soCreate, sotTable); }},
        {"SET", "SET ANSI_NULLS ON\nCREATE TABLE t1 (a int)\nSET QUOTED_IDENTIFIER ON\nCREATE TABLE t2 (a int)\nGO\n",
         [](const TDBStructure& s) { return Count(s, soCreate, sotTable); }},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(c.m_sScript);
        // A message fails the case even when the count is right, so recovery after an error cannot
        // pass for a clean read.
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sKind << ": " << Joined(o.m_oMessages);
        EXPECT_EQ(c.m_fCount(*o.m_oStructure), 2) << c.m_sKind << "\n"
                                                  << c.m_sScript;
    }
}

// With the Unicode warnings on, a statement after a multi-line CREATE TABLE that holds such a
// character is still read: the warning is a message, not an error of the statement.
TEST(BatchStatements, AWarningNeverChangesTheModel) {
    // The bytes C4 80 are the UTF-8 form of U+0100, a character outside ASCII. No GO stands
    // between the two statements, so the index is read only if the reader goes on after the table.
    const std::string sScript =
        "CREATE TABLE dbo.a (\r\n  x int,\r\n  s nvarchar(10) DEFAULT N'\xC4\x80'\r\n)\r\n"
        "CREATE INDEX ix ON dbo.a (x)\r\nGO\r\n";
    for (bool bWarnings : {false, true}) {
        // Starts both rounds from the same settings, so that they differ in the warning switch
        // alone.
        test::ResetSettings();
        test::Settings().m_bUnicodeParsingErrorWarnings = bWarnings;
        ParsedScript o = ParseScript(sScript);
        // Asserts, since the next line dereferences the table.
        ASSERT_NE(o.Table("a"), nullptr);
        // Indexes are counted among the constraints of a table, so the 1 is ix. The DEFAULT on
        // column s does not add to it.
        EXPECT_EQ(o.Table("a")->GetConstraintCount(), 1) << "warnings " << bWarnings << ": " << Joined(o.m_oMessages);
        EXPECT_EQ(o.m_oMessages.size(), bWarnings ? 1u : 0u) << Joined(o.m_oMessages);
    }
    // The settings are shared by the tests of the process, so the switch turned on in the second
    // round must not stay on for later tests.
    test::ResetSettings();
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The skips (past a statement with an error, to the END of a guard's block, over the joins of
// a guard's query) pass over literals and delimited names whole: their GO, END, ")" or
// statement text neither ends the skip nor starts a statement.
TEST(BatchStatements, SkipsPassOverLiteralsWhole) {
    struct {
        const char* m_sScript;
        // Stands after the skipped text, so finding it shows that the skip ended in time. In the
        // two guard cases it is in the same batch as the guard, with no GO to help the reader
        // recover.
        const char* m_sTable;  // read after the skip
    } const c_aCases[] = {
        {"CREATE TABLE bad (a int b c) PRINT 'go CREATE TABLE phantom (a int)'\nGO\nCREATE TABLE after_it (a int)\nGO\n",
         "after_it"},
        {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[t1]') AND type in (N'U'))\n"
         "BEGIN\nCREATE TABLE [dbo].[t1] (s varchar(9) DEFAULT ('END'), [x END] int)\nPRINT 'END CREATE TABLE phantom (a "
         "int)'\nEND\nCREATE TABLE after_it (a int)\nGO\n",
         "after_it"},
        {"IF EXISTS (SELECT * FROM sys.objects o JOIN sys.schemas s ON s.name = ')' WHERE o.object_id = "
         "OBJECT_ID(N'[dbo].[x]'))\nDROP TABLE [dbo].[x]\nCREATE TABLE after_it (a int)\nGO\n",
         "after_it"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(c.m_sScript);
        EXPECT_NE(o.Table(c.m_sTable), nullptr) << c.m_sScript << Joined(o.m_oMessages);
        // The name phantom occurs only inside PRINT literals, in the first two scripts. A table of
        // that name would mean that the reader had taken up reading inside a literal.
        EXPECT_EQ(o.Table("phantom"), nullptr) << c.m_sScript;
    }
}

}  // namespace
}  // namespace qv::test
