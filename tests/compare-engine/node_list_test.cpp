// The table node list: working defaults asked once, foreign keys around the table scripts.
#include "QVKRV_SourceTargetNodeClasses.h"

#include <gtest/gtest.h>

#include <sstream>

#include "NodeListScripts.h"
#include "QVShellServiceDoubles.h"

namespace qv {
namespace {

using test::IndexOf;
using test::Lines;
using test::LoadSql;

int Occurrences(const std::string& p_sText, const std::string& p_sPart) {
    int n = 0;
    for (size_t i = p_sText.find(p_sPart); i != std::string::npos; i = p_sText.find(p_sPart, i + 1)) ++n;
    return n;
}

const char* const g_sTableA = "CREATE TABLE [dbo].[A] (id int NOT NULL, v %s NULL, CONSTRAINT PK_A PRIMARY KEY (id))\nGO\n";
const char* const g_sTableB =
    "CREATE TABLE [dbo].[B] (id int NOT NULL, a int NULL, CONSTRAINT FK_B_A FOREIGN KEY (a) REFERENCES A (id))\nGO\n";

std::string TableA(const char* p_sType) {
    char sBuffer[256];
    std::snprintf(sBuffer, sizeof sBuffer, g_sTableA, p_sType);
    return sBuffer;
}

// The road of several tables: the tables' scripts into p_oTables; the keys dropped before
// them and created after them as the result.
std::string TablesRoad(test::NodeListRun& p_oRun, TQVSQLStatements& p_oTables) {
    bool bConvert = true;
    const TSourceTargetName oNames;
    p_oRun.m_oList.GetChangeScriptsForTables(oNames, bConvert, false, nullptr);
    TQVSQLStatements oDrops, oCreates;
    p_oRun.m_oList.GetDropConstraintsSQLWide(oNames, oDrops);
    p_oRun.m_oList.GetAllChangeSQLWide(false, oNames, bConvert, p_oTables, false);
    p_oRun.m_oList.GetCreateConstraintsSQLWide(oNames, oCreates);
    return test::Text(oDrops) + test::Text(oCreates);
}

// Another table's foreign key to a rebuilt table stands until the rebuild's transaction drops
// it, after the copy, and stands again before its COMMIT: a rebuild that fails or stops keeps
// it. Nothing is dropped before all tables or added after them for it, and whatever the
// holder's own script is, the key is dropped once and added once.
TEST(NodeList, ForeignKeyToARebuiltTableIsDroppedAndAddedInsideItsRebuild) {
    const char* const sKey = "CONSTRAINT FK_B_A FOREIGN KEY (a) REFERENCES A (id)";
    struct Case {
        const char* m_sName;
        std::string m_sSourceB, m_sTargetB;
        const char* m_sAdded;  // the key's ADD, in the rebuild of A unless m_bAddedByB
        bool m_bAddedByB;      // the holder's own script adds it
        bool m_bInRebuild;     // inside a rebuild's transaction (of A or of B)
    } aCases[] = {
        {"holder left as it is", g_sTableB, g_sTableB, "ADD CONSTRAINT [FK_B_A] FOREIGN KEY ([a]) REFERENCES [A] ([id])",
         false, true},
        {"holder changed in place, key changed",
         "CREATE TABLE [dbo].[B] (id int NOT NULL, a int NULL, n int NULL, " + std::string(sKey) +
             " ON DELETE CASCADE)\nGO\n",
         g_sTableB, "REFERENCES [A] ([id]) ON DELETE CASCADE", false, true},
        {"holder rebuilt after the table",
         "CREATE TABLE [dbo].[B] (id bigint NOT NULL, a int NULL, " + std::string(sKey) + ")\nGO\n", g_sTableB,
         "ADD CONSTRAINT [FK_B_A] FOREIGN KEY ([a]) REFERENCES [A] ([id])", true, true},
        {"holder changed in place, key on a new column",
         "CREATE TABLE [dbo].[B] (id int NOT NULL, a int NULL, c int NULL, CONSTRAINT FK_B_A FOREIGN KEY (c) "
         "REFERENCES A (id))\nGO\n",
         g_sTableB, "ADD CONSTRAINT [FK_B_A] FOREIGN KEY ([c]) REFERENCES [A] ([id])", true, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.m_sName);
        auto o = test::MakeNodeList(LoadSql(TableA("bigint") + c.m_sSourceB), LoadSql(TableA("int") + c.m_sTargetB));
        TQVSQLStatements oTables;
        EXPECT_EQ(TablesRoad(*o, oTables), "") << "nothing before or after the tables";
        const std::string sText = test::Text(oTables);
        EXPECT_TRUE(test::DropFollowsCopy(oTables));
        EXPECT_EQ(Occurrences(sText, "DROP CONSTRAINT [FK_B_A]"), 1) << sText;
        EXPECT_EQ(Occurrences(sText, "ADD CONSTRAINT [FK_B_A]"), 1) << sText;
        const std::vector<test::ScriptLine> oLines = Lines(oTables);
        const int iCopyCheck = IndexOf(oLines, "IF @qv_copy_error");
        const int iDropKey = IndexOf(oLines, "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[B] DROP CONSTRAINT [FK_B_A]");
        const int iDropA = IndexOf(oLines, "DROP TABLE [dbo].[A]");
        const int iCommitA = IndexOf(oLines, "IF @@TRANCOUNT > 0 COMMIT TRANSACTION");
        const int iAdded = IndexOf(oLines, c.m_sAdded);
        ASSERT_NE(iDropKey, -1) << sText;
        ASSERT_NE(iAdded, -1) << sText;
        EXPECT_LT(iCopyCheck, iDropKey);
        EXPECT_LT(iDropKey, iDropA);
        if (c.m_bAddedByB)
            EXPECT_GT(iAdded, iCommitA) << sText;
        else
            EXPECT_LT(iAdded, iCommitA) << sText;
        EXPECT_EQ(oLines[iAdded].m_sText.rfind("IF @@TRANCOUNT > 0 ", 0) == 0, c.m_bInRebuild)
            << oLines[iAdded].m_sText;
    }

    // Two rebuilt tables that reference each other: the first one's key goes with its old
    // table, the other's is dropped before that table goes; each is added once, by the second
    // rebuild, once both new tables stand.
    auto Cycle = [](const char* p_sType) {
        return std::string("CREATE TABLE [dbo].[C] (id int NOT NULL PRIMARY KEY, d int NULL, v ") + p_sType +
               " NULL)\nGO\n"
               "CREATE TABLE [dbo].[D] (id int NOT NULL PRIMARY KEY, c int NULL, v " +
               p_sType +
               " NULL, CONSTRAINT FK_D_C FOREIGN KEY (c) REFERENCES C (id))\nGO\n"
               "ALTER TABLE [dbo].[C] ADD CONSTRAINT FK_C_D FOREIGN KEY (d) REFERENCES D (id)\nGO\n";
    };
    auto o = test::MakeNodeList(LoadSql(Cycle("bigint")), LoadSql(Cycle("int")));
    ASSERT_EQ(o->m_oList.Count(), 2);
    TQVSQLStatements oTables;
    EXPECT_EQ(TablesRoad(*o, oTables), "") << "nothing before or after the tables";
    const std::string sText = test::Text(oTables);
    const std::vector<test::ScriptLine> oLines = Lines(oTables);
    EXPECT_EQ(Occurrences(sText, "DROP CONSTRAINT"), 1) << sText;
    EXPECT_LT(IndexOf(oLines, "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[D] DROP CONSTRAINT [FK_D_C]"),
              IndexOf(oLines, "DROP TABLE [dbo].[C]"))
        << sText;
    const int iCommitD = IndexOf(oLines, "COMMIT TRANSACTION", IndexOf(oLines, "DROP TABLE [dbo].[D]"));
    for (const char* sKey : {"FK_D_C", "FK_C_D"}) {
        EXPECT_EQ(Occurrences(sText, std::string("ADD CONSTRAINT [") + sKey + "]"), 1) << sKey << "\n"
                                                                                       << sText;
        const int iAdded = IndexOf(oLines, std::string("ADD CONSTRAINT [") + sKey + "]");
        ASSERT_NE(iAdded, -1);
        EXPECT_EQ(oLines[iAdded].m_sText.rfind("IF @@TRANCOUNT > 0 ", 0), 0u) << oLines[iAdded].m_sText;
        EXPECT_LT(iAdded, iCommitD) << sKey;
        EXPECT_GT(iAdded, IndexOf(oLines, "DROP TABLE [dbo].[D]")) << sKey;
    }
}

TEST(NodeList, ReferencesToADroppedTableAreNotCreatedAgain) {
    // A is only in the target: its script drops it, and B (changed in place) loses the key.
    const std::string sB2 = "CREATE TABLE [dbo].[B] (id int NOT NULL, a int NULL)\nGO\n";
    auto o = test::MakeNodeList(LoadSql(sB2), LoadSql(TableA("int") + g_sTableB));
    TTreeViewCompareResultData oDropped;
    oDropped.SetItem2(o->m_oTarget->m_oStructure->GetOperation(0));
    TCompareNodeChildren oChildren{&oDropped};
    TQVStringList oNames;
    oNames.Add(u"dbo.A");
    o->m_oList.PopulateFromTableNameList(oChildren, oNames);
    bool bConvert = false;
    const TSourceTargetName oSettings;
    o->m_oList.GetChangeScriptsForTables(oSettings, bConvert, false, nullptr);
    TQVSQLStatements oCreates;
    o->m_oList.GetCreateConstraintsSQLWide(oSettings, oCreates);
    EXPECT_EQ(test::Text(oCreates).find("FK_B_A"), std::string::npos);
}

// A DROP of a table before its CREATE (not yet paired) is a DROP operation of its own, with no
// table behind it; the whole-script road crashed on such a node when it listed the keys, and
// once that was mended, took the DROP's node for the table's and left the table out.
TEST(NodeList, ADropWithoutATableOnEitherSideIsNotListed) {
    auto o = test::MakeNodeList(LoadSql("DROP TABLE [dbo].[A]\nGO\n" + TableA("int") + g_sTableB), LoadSql("\n"));
    TScriptOperation* pDrop = nullptr;
    for (int i = 0; i < o->m_oSource->m_oStructure->GetOperationCount(); ++i)
        if (o->m_oSource->m_oStructure->GetOperation(i)->OperationType() == soDrop)
            pDrop = o->m_oSource->m_oStructure->GetOperation(i);
    ASSERT_NE(pDrop, nullptr) << "the DROP before the CREATE stays an operation of its own";
    TTreeViewCompareResultData oDropped;
    oDropped.SetItem1(pDrop);
    TCompareNodeChildren oChildren{&oDropped};
    TQVStringList oNames;
    oNames.Add(u"dbo.A");
    TSourceTargetNodeList oList;
    oList.SourceDB = o->m_oSource->m_oStructure.get();
    oList.TargetDB = o->m_oTarget->m_oStructure.get();
    oList.PopulateFromTableNameList(oChildren, oNames);
    EXPECT_EQ(oList.Count(), 0);
    bool bConvert = false;
    TQVSQLStatements oDrops, oTables;
    const TSourceTargetName oSettings;
    oList.GetChangeScriptsForTables(oSettings, bConvert, false, nullptr);
    oList.GetDropConstraintsSQLWide(oSettings, oDrops);
    oList.GetAllChangeSQLWide(false, oSettings, bConvert, oTables, false);
    EXPECT_EQ(test::Text(oDrops) + test::Text(oTables), "");

    // Beside the node of the CREATE, the list takes the node that holds the table.
    TTreeViewCompareResultData oCreated;
    oCreated.SetItem1(o->m_oSource->m_oStructure->GetOperation(1));
    ASSERT_NE(dynamic_cast<TQVSQLTable*>(oCreated.Item1Operation()->ScriptedObjectRef()), nullptr);
    TCompareNodeChildren oBoth{&oDropped, &oCreated};
    TSourceTargetNodeList oBothList;
    oBothList.SourceDB = oList.SourceDB;
    oBothList.TargetDB = oList.TargetDB;
    oBothList.PopulateFromTableNameList(oBoth, oNames);
    ASSERT_EQ(oBothList.Count(), 1);
    EXPECT_EQ(oBothList.GetItem(0)->CompareResultItem, &oCreated);
}

// The tables' scripts of a whole list stand as each table's own script added in turn, with
// the same batches and groups, the new tables' written into the whole among tables changed in
// place and before and after them.
TEST(NodeList, TheTablesScriptIsEachTablesScriptInTurn) {
    const std::string sChanged = "CREATE TABLE [dbo].[C] (id int NOT NULL, CONSTRAINT PK_C PRIMARY KEY (id))\nGO\n";
    auto o = test::MakeNodeList(
        LoadSql("CREATE TABLE [dbo].[A] (id int NOT NULL, n int NOT NULL CONSTRAINT DF_A_n DEFAULT (0),"
                " CHECK (n >= 0), CONSTRAINT PK_A PRIMARY KEY (id))\nGO\n"
                "CREATE TABLE [dbo].[C] (id int NOT NULL, v varchar(5) NULL, CONSTRAINT PK_C PRIMARY KEY (id))\nGO\n"
                "CREATE TABLE [dbo].[B]]x] (id int NOT NULL, t AS id * 2, CONSTRAINT UQ_B UNIQUE (t DESC, id))\nGO\n"
                "CREATE TABLE [dbo].[D] (id int NOT NULL)\nGO\n"),
        LoadSql(sChanged));
    ASSERT_EQ(o->m_oList.Count(), 4);
    TQVSQLStatements oWhole, oInTurn;
    bool bConvert = false;
    const TSourceTargetName oNames;
    o->m_oList.GetAllChangeSQLWide(false, oNames, bConvert, oWhole, false);
    TSQLScripter oScripter(sv2005OrNewer);
    for (int i = 0; i < o->m_oList.Count(); ++i) {
        const TSourceTargetNodeItem* pItem = o->m_oList.GetItem(i);
        TQVSQLStatements oOne;
        bool bDrop = false;
        GetSingleTableTransformSQL(pItem->SourceTable, pItem->TargetTable, &oScripter, bDrop, oNames, nullptr,
                                   bConvert, oOne, false);
        oInTurn.AddStatements(std::move(oOne));
    }
    ASSERT_EQ(oWhole.Count(), oInTurn.Count());
    EXPECT_EQ(test::Text(oWhole), test::Text(oInTurn));
    for (int i = 0; i < oWhole.Count(); ++i)
        EXPECT_EQ(oWhole.ItemInfo(i)->StatementType(), oInTurn.ItemInfo(i)->StatementType()) << i;
    auto Runs = [](const TQVSQLStatements& p_oSQL, bool p_bGroups) {
        std::vector<std::pair<int, int>> aRuns;
        for (int i = 0; i < (p_bGroups ? p_oSQL.BatchGroupCount() : p_oSQL.BatchCount()); ++i) {
            const TQVSQLBatch& oRun = p_bGroups ? p_oSQL.GetBatchGroup(i) : p_oSQL.GetBatch(i);
            aRuns.emplace_back(oRun.FirstStatementIndex(), oRun.LastStatementIndex());
        }
        return aRuns;
    };
    EXPECT_EQ(Runs(oWhole, false), Runs(oInTurn, false));
    EXPECT_EQ(Runs(oWhole, true), Runs(oInTurn, true));
    EXPECT_EQ(oWhole.BatchGroupCount(), 7) << "A's CREATE, its default, its key; C's change; B's CREATE, its key; D's";
    // What follows starts a group of its own alike.
    oWhole.AddStatement(u"X", sstCreate);
    oInTurn.AddStatement(u"X", sstCreate);
    EXPECT_EQ(Runs(oWhole, true), Runs(oInTurn, true));
}

// A node's key is its name trimmed and upper-cased, as UpperCase(TrimWide(name)) gives it,
// whatever its letters; the text it is made in keeps nothing of the key before.
TEST(NodeList, NodeNameKeysAreTheTrimmedUpperCasedNames) {
    WideString wsKey = u"a key before, longer than any below";
    for (const char16_t* wsName : {u" dbo.Orders ", u"\tdbo.[a b]\r\n", u"dbo.\u00e4rger\u00df", u"s.\u0436\u00ff", u"",
                                   u"  ", u"ZZ_z@#$", u"x"}) {
        SetNodeNameKey(wsKey, wsName);
        EXPECT_EQ(WideToUtf8(wsKey), WideToUtf8(UpperCase(TrimWide(wsName)))) << WideToUtf8(wsName);
    }
}

TEST(NodeList, TablesOnAForeignKeyCycleAreBothScripted) {
    auto o = test::MakeNodeList(
        LoadSql("CREATE TABLE [dbo].[C] (id int NOT NULL PRIMARY KEY, d int NULL)\nGO\n"
                "CREATE TABLE [dbo].[D] (id int NOT NULL PRIMARY KEY, c int NULL,"
                " CONSTRAINT FK_D_C FOREIGN KEY (c) REFERENCES C (id))\nGO\n"
                "ALTER TABLE [dbo].[C] ADD CONSTRAINT FK_C_D FOREIGN KEY (d) REFERENCES D (id)\nGO\n"),
        LoadSql("\n"));
    ASSERT_EQ(o->m_oList.Count(), 2);
    TQVSQLStatements oSQL;
    bool bConvert = false;
    o->m_oList.GetAllChangeSQLWide(false, TSourceTargetName(), bConvert, oSQL, false);
    const std::string sText = test::Text(oSQL);
    EXPECT_NE(sText.find("CREATE TABLE [dbo].[C]"), std::string::npos);
    EXPECT_NE(sText.find("CREATE TABLE [dbo].[D]"), std::string::npos);
}

struct DefaultsFixture : ::testing::Test {
    // The comparison's context, which carries the working-defaults dialog.
    TSourceTargetName m_oNames;
    std::unique_ptr<test::NodeListRun> NeedingValues() {
        return test::MakeNodeList(
            LoadSql("CREATE TABLE [dbo].[T] (a int NOT NULL, n int NOT NULL, s varchar(5) NOT NULL,"
                    " d datetime NOT NULL, g uniqueidentifier NOT NULL, b varbinary(8) NOT NULL,"
                    " u dbo.MyType NOT NULL, i int IDENTITY(1,1) NOT NULL)\nGO\n"),
            LoadSql("CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n"));
    }
};

TEST_F(DefaultsFixture, CancelGivesNoStatementsAndAClearError) {
    auto o = NeedingValues();
    TScriptedWorkingDefaults oProvider(mrCancel);
    m_oNames.m_pWorkingDefaults = &oProvider;
    TSQLScripter oScripter(sv2005OrNewer);
    try {
        o->m_oList.GetWorkingDefaultValuesForTables(&oScripter, m_oNames);
        FAIL() << "cancel must raise";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message(), u"User aborted operation - didn't supply working defaults");
    }
    EXPECT_EQ(oProvider.ShowModalCalls(), 1);
    ASSERT_EQ(oProvider.Rows().size(), 6u) << "every new NOT NULL column but the identity column";
    EXPECT_EQ(o->m_oList.GetItem(0)->ChangeScript().Count(), 0);
}

TEST_F(DefaultsFixture, AutomaticDefaultsServeEveryBuiltInTypeAndReportTheRest) {
    auto o = NeedingValues();
    std::istringstream oIn;
    std::ostringstream oOut, oErr;
    TConsoleWorkingDefaults oProvider(oIn, oOut, oErr);
    m_oNames.m_pWorkingDefaults = &oProvider;
    m_oNames.m_bAutoDefaults = true;
    TSQLScripter oScripter(sv2005OrNewer);
    o->m_oList.GetWorkingDefaultValuesForTables(&oScripter, m_oNames);
    EXPECT_EQ(oErr.str(), "Type not handled by autodefaults option: [dbo].[MyType]\n");
    EXPECT_TRUE(oOut.str().empty()) << "nobody is asked";
    o->m_oSource->m_oStructure->GetTableByNameWide(u"T")->GetFieldByNameWide(u"u")->SetWorkingDefaultValue(
        Variant::Integer(5));
    bool bConvert = false;
    o->m_oList.GetChangeScriptsForTables(m_oNames, bConvert, false, nullptr);
    const std::string sText = test::Text(o->m_oList.GetItem(0)->ChangeScript());
    EXPECT_NE(sText.find("SELECT [a],0,'''',''19000101'',''00000000-0000-0000-0000-000000000000'',0x,5 FROM"),
              std::string::npos)
        << sText;
}

TEST_F(DefaultsFixture, ConsoleAnswersBecomeLiteralsOfTheColumnType) {
    auto o = test::MakeNodeList(LoadSql("CREATE TABLE [dbo].[T] (a int NOT NULL, n int NOT NULL, s varchar(9) NOT NULL)\nGO\n"),
                                LoadSql("CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n"));
    std::istringstream oIn("0; DROP TABLE x\nok\n");
    std::ostringstream oOut, oErr;
    TConsoleWorkingDefaults oProvider(oIn, oOut, oErr);
    m_oNames.m_pWorkingDefaults = &oProvider;
    TSQLScripter oScripter(sv2005OrNewer);
    EXPECT_THROW(o->m_oList.GetWorkingDefaultValuesForTables(&oScripter, m_oNames), EAbort);
    EXPECT_NE(oErr.str().find("Some defaults were invalid:"), std::string::npos);

    std::istringstream oIn2("42\nit's\n");
    TConsoleWorkingDefaults oProvider2(oIn2, oOut, oErr);
    m_oNames.m_pWorkingDefaults = &oProvider2;
    o->m_oList.GetWorkingDefaultValuesForTables(&oScripter, m_oNames);
    bool bConvert = false;
    o->m_oList.GetChangeScriptsForTables(m_oNames, bConvert, false, nullptr);
    const std::string sText = test::Text(o->m_oList.GetItem(0)->ChangeScript());
    EXPECT_NE(sText.find("SELECT [a],42,''it''''s'' FROM"), std::string::npos) << sText;
}

}  // namespace
}  // namespace qv
