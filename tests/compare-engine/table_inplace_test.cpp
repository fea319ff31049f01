// The table change in place: columns, defaults, constraints and the full-text index.
#include <gtest/gtest.h>

#include "QVKRV_TransformTable.h"
#include "QVScriptChecks.h"
#include "TransformTableScripts.h"

namespace qv {
namespace {

using test::IndexOf;
using test::Lines;
using test::LoadSql;
using test::TableOf;

// Owns both parsed sides next to the script made from them, so whatever in the results points into
// a parsed table stays valid while a test holds the object. Members are destroyed in reverse
// order, so the lines, the dropped keys and the statements go before the two sides they were made
// from.
struct InPlace {
    std::unique_ptr<test::LoadedSide> m_oSource;
    std::unique_ptr<test::LoadedSide> m_oTarget;
    TQVSQLStatements m_oSQL;
    TDroppedKeyList m_oDroppedKeys;
    std::vector<test::ScriptLine> m_oLines;
};

// The source is the wanted state and the target is the table to be changed: with a column b in the
// source alone, the script adds b. Both texts must create a table T. A key list left at null
// reaches the transform as a null index, not as an empty one.
std::unique_ptr<InPlace> Alter(const std::string& p_sSource, const std::string& p_sTarget,
                               const TTableKeyList* p_oTargetKeys = nullptr,
                               const TTableKeyList* p_oSourceKeys = nullptr) {
    auto o = std::make_unique<InPlace>();
    o->m_oSource = LoadSql(p_sSource);
    o->m_oTarget = LoadSql(p_sTarget);
    TQVSQLTable* pSource = TableOf(*o->m_oSource, u"T");
    TQVSQLTable* pTarget = TableOf(*o->m_oTarget, u"T");
    // Makes sure the pair belongs to the in-place path before its script is looked at. EXPECT is
    // used because the fatal ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    EXPECT_FALSE(TableRequiresRebuild(pSource, pTarget, TSourceTargetName()));
    TSQLScripter oScripter(sv2005OrNewer);
    // Both start as true so that the checks after the call show it has set them to false; starting
    // from false, they would pass even if the call left them alone.
    bool bDrop = true, bConvert = true;
    // The indexes are locals because the transform gets their addresses, which have to stay valid
    // until it returns.
    const TTableKeyIndex oTargetKeys = p_oTargetKeys ? TTableKeyIndex(*p_oTargetKeys) : TTableKeyIndex();
    const TTableKeyIndex oSourceKeys = p_oSourceKeys ? TTableKeyIndex(*p_oSourceKeys) : TTableKeyIndex();
    GetTableTransformSQL(pSource, pTarget, &oScripter, bDrop, p_oTargetKeys ? &oTargetKeys : nullptr,
                         p_oSourceKeys ? &oSourceKeys : nullptr, TSourceTargetName(),
                         &o->m_oDroppedKeys, bConvert, o->m_oSQL, false);
    EXPECT_FALSE(bDrop);
    EXPECT_FALSE(bConvert);
    // Split up once the script is complete; the tests look up order, text and statement type in
    // these lines.
    o->m_oLines = Lines(o->m_oSQL);
    return o;
}

TEST(TableInPlace, NewNullableColumnCarriesItsUnnamedDefault) {
    auto o = Alter("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NULL DEFAULT ('x'))\nGO\n",
                   "CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    // One statement means that the default travels inside the ADD and is not a second ALTER. The
    // parentheses of ('x') are gone in the expected text. The assertion is fatal because the next
    // line reads element 0.
    ASSERT_EQ(o->m_oLines.size(), 1u) << test::Text(o->m_oSQL);
    EXPECT_EQ(o->m_oLines[0].m_sText, "ALTER TABLE [dbo].[T] ADD [b] [varchar] (5) NULL DEFAULT 'x'");
}

TEST(TableInPlace, DefaultChanges) {
    // The old unnamed default is found by its column; EXECUTE takes only literals and
    // variables, so the statement is put together in a variable first.
    static const char* const c_sDropUnnamedDefaultOfA =
        "DECLARE @qv_default sysname, @qv_sql nvarchar(4000)\r\nSELECT @qv_default = o.name FROM sysobjects o JOIN "
        "syscolumns c ON c.cdefault = o.id WHERE c.id = object_id(N'[dbo].[T]') AND c.name = N'a'\r\n"
        "IF @qv_default IS NOT NULL\r\nBEGIN\r\n"
        "    SET @qv_sql = N'ALTER TABLE [dbo].[T] DROP CONSTRAINT ' + QUOTENAME(@qv_default)\r\n"
        "    EXEC(@qv_sql)\r\nEND";
    // The two sides are column definitions, put into a CREATE TABLE by the loop. m_oExpected lists
    // the bare steps in order, without the transaction around them, which the loop adds by the
    // number of steps.
    struct Case {
        const char* m_sSource;
        const char* m_sTarget;
        std::vector<std::pair<std::string, TQVSQLStatementType>> m_oExpected;
        const char* m_sWhy;
    } const aCases[] = {
        {"a int NULL CONSTRAINT DF_a DEFAULT (1)",
         "a int NULL CONSTRAINT DF_a DEFAULT (2)",
         {{"ALTER TABLE [dbo].[T] DROP CONSTRAINT [DF_a]", sstDropConstraints},
          {"ALTER TABLE [dbo].[T] ADD CONSTRAINT [DF_a] DEFAULT 1 FOR [a]", sstAddConstraints}},
         "value change: drop part first"},
        {"a int NULL CONSTRAINT DF_a DEFAULT (1)",
         "a int NULL CONSTRAINT df_A DEFAULT (1)",
         {{"ALTER TABLE [dbo].[T] DROP CONSTRAINT [df_A]", sstDropConstraints},
          {"ALTER TABLE [dbo].[T] ADD CONSTRAINT [DF_a] DEFAULT 1 FOR [a]", sstAddConstraints}},
         "letter case of the name"},
        {"a int NULL CONSTRAINT DF_a DEFAULT (1)",
         "a int NULL DEFAULT (2)",
         {{c_sDropUnnamedDefaultOfA, sstDropConstraints},
          {"ALTER TABLE [dbo].[T] ADD CONSTRAINT [DF_a] DEFAULT 1 FOR [a]", sstAddConstraints}},
         "the unnamed default goes before the named one"},
        {"a int NULL DEFAULT (1)",
         "a int NULL DEFAULT (0)",
         {{c_sDropUnnamedDefaultOfA, sstDropConstraints},
          {"ALTER TABLE [dbo].[T] ADD DEFAULT (1) FOR [a]", sstAddConstraints}},
         "an unnamed default changes its value"},
        {"a int NULL DEFAULT (1)",
         "a int NULL CONSTRAINT DF_a DEFAULT (1)",
         {{"ALTER TABLE [dbo].[T] DROP CONSTRAINT [DF_a]", sstDropConstraints},
          {"ALTER TABLE [dbo].[T] ADD DEFAULT (1) FOR [a]", sstAddConstraints}},
         "a named default becomes unnamed"},
        {"a int NULL",
         "a int NULL CONSTRAINT DF_a DEFAULT (2)",
         {{"ALTER TABLE [dbo].[T] DROP CONSTRAINT [DF_a]", sstDropConstraints}},
         "default removed"},
    };
    for (const Case& c : aCases) {
        auto o = Alter(std::string("CREATE TABLE [dbo].[T] (") + c.m_sSource + ")\nGO\n",
                       std::string("CREATE TABLE [dbo].[T] (") + c.m_sTarget + ")\nGO\n");
        // A default dropped and added again: both in one transaction, each step only while
        // it is open.
        std::vector<std::pair<std::string, TQVSQLStatementType>> oExpected = c.m_oExpected;
        // Two steps mean a drop and an add, which become six statements: SET XACT_ABORT ON, BEGIN
        // TRANSACTION, the two guarded steps, the COMMIT and SET XACT_ABORT OFF. The case "default
        // removed" has one step and is expected bare.
        if (oExpected.size() == 2) {
            // Has to run before the frame is inserted, or BEGIN TRANSACTION itself would be
            // expected inside a guard that needs an open transaction.
            for (auto& oLine : oExpected) oLine.first = "IF @@TRANCOUNT > 0\r\nBEGIN\r\n" + oLine.first + "\r\nEND";
            oExpected.insert(oExpected.begin(), {{"SET XACT_ABORT ON", sstInstructions}, {"BEGIN TRANSACTION", sstTransferSetup}});
            oExpected.push_back({"IF @@TRANCOUNT > 0 COMMIT TRANSACTION", sstTransferCleanup});
            oExpected.push_back({"SET XACT_ABORT OFF", sstInstructions});
        }
        // Fatal, since the loop below indexes both lists by the expected size.
        ASSERT_EQ(o->m_oLines.size(), oExpected.size()) << c.m_sWhy << "\n"
                                                        << test::Text(o->m_oSQL);
        for (size_t i = 0; i < oExpected.size(); ++i) {
            EXPECT_EQ(o->m_oLines[i].m_sText, oExpected[i].first) << c.m_sWhy;
            EXPECT_EQ(o->m_oLines[i].m_kType, oExpected[i].second) << c.m_sWhy;
        }
        // The scripts that look up an unnamed default pass too, because their EXEC gets the
        // variable @qv_sql and not the concatenation that filled it.
        EXPECT_EQ(test::ExecArgumentFaults(test::Text(o->m_oSQL)), std::vector<std::string>()) << c.m_sWhy;
    }
}

// Both sides name the key PK_T but the columns differ, (a, b) against (a). The old key has to go
// first because the new one takes the same name.
TEST(TableInPlace, ChangedPrimaryKeyIsDroppedListedAndCreated) {
    auto o = Alter("CREATE TABLE [dbo].[T] (a int NOT NULL, b int NOT NULL, CONSTRAINT PK_T PRIMARY KEY (a, b))\nGO\n",
                   "CREATE TABLE [dbo].[T] (a int NOT NULL, b int NOT NULL, CONSTRAINT PK_T PRIMARY KEY (a))\nGO\n");
    const int iDrop = IndexOf(o->m_oLines, "ALTER TABLE [dbo].[T] DROP CONSTRAINT [PK_T]");
    const int iAdd = IndexOf(o->m_oLines, "ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T] PRIMARY KEY");
    ASSERT_NE(iDrop, -1) << test::Text(o->m_oSQL);
    // As iDrop is 0 or more here, this also fails when the ADD is missing and iAdd is -1.
    EXPECT_GT(iAdd, iDrop);
    ASSERT_EQ(o->m_oDroppedKeys.size(), 1u);
    EXPECT_EQ(o->m_oDroppedKeys[0]->NameAsWideString(), u"PK_T");
}

// The same two tables are scripted twice, with and without key lists. FK_T_R points to id in the
// source and to x in the target, and FK_T_R2 exists in the source alone, so without lists there is
// work to do.
TEST(TableInPlace, ForeignKeysOfTheKeyListsAreLeftToTheWholeScript) {
    const std::string sRef = "CREATE TABLE [dbo].[R] (id int NOT NULL, x int NOT NULL, CONSTRAINT PK_R PRIMARY KEY (id))\nGO\n";
    const std::string sSource =
        sRef +
        "CREATE TABLE [dbo].[T] (a int NOT NULL, CONSTRAINT FK_T_R FOREIGN KEY (a) REFERENCES R (id),"
        " CONSTRAINT FK_T_R2 FOREIGN KEY (a) REFERENCES R (id))\nGO\n";
    const std::string sTarget =
        sRef + "CREATE TABLE [dbo].[T] (a int NOT NULL, CONSTRAINT FK_T_R FOREIGN KEY (a) REFERENCES R (x))\nGO\n";
    // These sides are loaded apart from the ones Alter parses again from the same text. The keys
    // in the lists are therefore other objects than the ones being compared, and an address would
    // not match them.
    auto oSource = LoadSql(sSource);
    auto oTarget = LoadSql(sTarget);
    TQVSQLTable* pSourceT = TableOf(*oSource, u"T");
    TQVSQLTable* pTargetT = TableOf(*oTarget, u"T");
    // Tables and constraints are parallel lists: entry i of one belongs to entry i of the other,
    // which is why the source list below names its table twice for two keys.
    TTableKeyList oTargetKeys{{pTargetT}, {pTargetT->GetConstraintByNameWide(u"FK_T_R")}};
    TTableKeyList oSourceKeys{{pSourceT, pSourceT},
                              {pSourceT->GetConstraintByNameWide(u"FK_T_R"), pSourceT->GetConstraintByNameWide(u"FK_T_R2")}};
    auto o = Alter(sSource, sTarget, &oTargetKeys, &oSourceKeys);
    EXPECT_TRUE(o->m_oLines.empty()) << test::Text(o->m_oSQL);
    // The control run: it shows that the empty script above comes from the lists and not from
    // tables that compare equal.
    auto oPlain = Alter(sSource, sTarget);
    EXPECT_NE(IndexOf(oPlain->m_oLines, "DROP CONSTRAINT [FK_T_R]"), -1);
    EXPECT_NE(IndexOf(oPlain->m_oLines, "ADD CONSTRAINT [FK_T_R2]"), -1);
}

// Both sides have the same full-text index; the primary key alone differs, by NONCLUSTERED. The
// server does not let the key index go while a full-text index relies on it, so an unchanged index
// has to be dropped and created again around the key.
TEST(TableInPlace, FullTextIndexGoesBeforeItsKeyIndexAndComesBackLast) {
    const std::string sFullText = "CREATE FULLTEXT INDEX ON [dbo].[T] (b) KEY INDEX PK_T\nGO\n";
    auto o = Alter(
        "CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(50) NULL, c int NULL,"
        " CONSTRAINT PK_T PRIMARY KEY (a))\nGO\n" +
            sFullText,
        "CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(50) NULL, c int NULL,"
        " CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (a))\nGO\n" +
            sFullText);
    // front() and back() are undefined on an empty vector, so the test stops here if there is no
    // script.
    ASSERT_FALSE(o->m_oLines.empty());
    EXPECT_EQ(o->m_oLines.front().m_sText, "DROP FULLTEXT INDEX ON [dbo].[T]") << test::Text(o->m_oSQL);
    EXPECT_EQ(o->m_oLines.front().m_kType, sstDropConstraints);
    // Greater than 0 rather than not -1: position 0 is the full-text drop, so the key has to come
    // after it.
    EXPECT_GT(IndexOf(o->m_oLines, "DROP CONSTRAINT [PK_T]"), 0);
    EXPECT_EQ(o->m_oLines.back().m_sText, "CREATE FULLTEXT INDEX ON [dbo].[T] ([b]) KEY INDEX [PK_T]");
    EXPECT_EQ(o->m_oLines.back().m_kType, sstAddConstraints);
}

}  // namespace
}  // namespace qv
