// The batch transform of a node named by path: error-file lines and the failed result for a
// path that names no node, the generated script of -generatesql, and the "not applied"
// section of -altersql on a script-file target.
#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"

namespace qv::test {
namespace {

class NodeTransformTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
        WriteBytes(m_oDir.file("source.sql"), "CREATE PROCEDURE dbo.p1 AS SELECT 1\r\nGO\r\n");
        WriteBytes(m_oDir.file("target.sql"), "");
    }
    TQVComparison Compare(const WideString& p_wsPath) {
        RunState().g_bBatchMode = true;
        m_oRun.m_wsTransformPath = p_wsPath;
        TQVCompareDriver oDriver;
        return RunRequest(oDriver, Utf8ToWide(m_oDir.file("source.sql")), Utf8ToWide(m_oDir.file("target.sql")), true,
                          Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true,
                          m_oRun);
    }
    TQVComparisonResult Run(const WideString& p_wsPath) { return Compare(p_wsPath).Outcome().m_kResult; }
};

TEST_F(NodeTransformTest, PathElementNotFoundIsAnErrorNamingIt) {
    struct Case {
        const char16_t* m_wsPath;
        const char* m_sLine;
    };
    const Case aCases[] = {
        {u"\\FULL SCRIPT\\NOPE",
         // The path as written, not in the search's own separator.
         "Error During Transform: Unable to find node from path \\FULL SCRIPT\\NOPE (no node \"NOPE\")\r\n"},
        // The second element is not looked for among the top-level nodes again.
        {u"\\STORED PROCS\\FULL SCRIPT", "(no node \"STORED PROCS\")"},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(Run(c.m_wsPath), crTransformFailed);
        EXPECT_NE(ReadBytes(m_oDir.file("errors.txt")).find(c.m_sLine), std::string::npos)
            << ReadBytes(m_oDir.file("errors.txt"));
    }
}

// The tree keeps the settings its comparison started with, whatever the options become; a
// node's change script asked for afterwards follows the options as they are then.
TEST_F(NodeTransformTest, ANodeScriptTakesTheOptionsOfItsMomentTheTreeKeepsItsOwn) {
    AppOptions().SetIncludeFileGroupsInCompare(false);
    const TQVComparison oComparison = Compare(u"");
    AppOptions().SetIncludeFileGroupsInCompare(true);
    EXPECT_FALSE(oComparison.Names().Options().m_bFileGroupsInCompare);
    const TSourceTargetName oNow = oComparison.NamesWithOptions(CompareOptionsOf(AppOptions(), CurrentProject().Options()));
    EXPECT_TRUE(oNow.Options().m_bFileGroupsInCompare);
}

TEST_F(NodeTransformTest, GenerateWritesTheScriptOnly) {
    m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
    ASSERT_EQ(Run(u"\\FULL SCRIPT"), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    std::string sOut = ReadBytes(m_oDir.file("out.sql"));
    EXPECT_NE(sOut.find("CREATE PROCEDURE"), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find("/*"), std::string::npos) << "no section comment in a generated script";
}

// A rebuilt table that loses columns names them in the script and in the error file; with
// -disablewarnings the run itself succeeds.
TEST_F(NodeTransformTest, ColumnsDroppedByARebuildAreListedInTheErrorFile) {
    WriteBytes(m_oDir.file("source.sql"), "CREATE TABLE dbo.T (a bigint NOT NULL)\r\nGO\r\n");
    WriteBytes(m_oDir.file("target.sql"), "CREATE TABLE dbo.T (a int NOT NULL, [Old Col] int NULL)\r\nGO\r\n");
    m_oRun.m_bDisableWarnings = true;
    m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
    ASSERT_EQ(Run(u"\\FULL SCRIPT"), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_NE(ReadBytes(m_oDir.file("out.sql")).find("-- Column [Old Col] of [dbo].[T] is dropped with its data\r\n"),
              std::string::npos)
        << ReadBytes(m_oDir.file("out.sql"));
    EXPECT_NE(ReadBytes(m_oDir.file("errors.txt"))
                  .find("Error During Transform: Column [Old Col] of [dbo].[T] is dropped with its data\r\n"),
              std::string::npos)
        << ReadBytes(m_oDir.file("errors.txt"));
}

TEST_F(NodeTransformTest, AlterFileOnScriptTargetIsNotApplied) {
    m_oRun.m_wsAlterSQLFile = Utf8ToWide(m_oDir.file("alt.sql"));
    ASSERT_EQ(Run(u"\\FULL SCRIPT"), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    std::string sAlt = ReadBytes(m_oDir.file("alt.sql"));
    EXPECT_EQ(sAlt.rfind("\r\n/* The following SQL was not applied to the target database */\r\n\r\n", 0), 0u) << sAlt;
    EXPECT_NE(sAlt.find("CREATE PROCEDURE"), std::string::npos) << sAlt;
}

TEST_F(NodeTransformTest, FullScriptDropsOldVersionsBeforeCreatingNewOnes) {
    WriteBytes(m_oDir.file("source.sql"),
               "CREATE SCHEMA s1 AUTHORIZATION dbo\r\nGO\r\nEXEC sp_addtype 'ssn', 'varchar(11)', 'NOT NULL'\r\nGO\r\n"
               "CREATE PROCEDURE dbo.p1 AS SELECT 1\r\nGO\r\n");
    WriteBytes(m_oDir.file("target.sql"),
               "CREATE SCHEMA s1 AUTHORIZATION guest\r\nGO\r\nEXEC sp_addtype 'ssn', 'varchar(9)', 'NOT NULL'\r\nGO\r\n"
               "CREATE PROCEDURE dbo.p1 AS SELECT 2\r\nGO\r\n");
    m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
    ASSERT_EQ(Run(u"\\FULL SCRIPT"), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    std::string sOut = ReadBytes(m_oDir.file("out.sql"));
    // The procedure both sides hold is altered, and the schema given another owner stays
    // (DROP SCHEMA refuses while it holds objects).
    EXPECT_EQ(sOut.find("DROP PROCEDURE"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("ALTER PROCEDURE dbo.p1 AS SELECT 1"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("ALTER AUTHORIZATION ON SCHEMA::[s1] TO [dbo]"), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find(" SCHEMA [s1]"), std::string::npos) << sOut;
    // The changed user type is dropped before its new version is added (the script names
    // both procedures in lower case, as the server's catalog spells them).
    const std::size_t iTypeDrop = sOut.find("EXEC sp_droptype N'ssn'");
    const std::size_t iTypeCreate = sOut.find("EXEC sp_addtype N'ssn', N'varchar(11)'");
    ASSERT_NE(iTypeDrop, std::string::npos) << sOut;
    ASSERT_NE(iTypeCreate, std::string::npos) << sOut;
    EXPECT_LT(iTypeDrop, iTypeCreate) << sOut;
}

// A DROP statement of the source that no earlier CREATE pairs with is a node without an
// object on either side. The full script raised "... called with SOURCE=NIL and TARGET=NIL"
// for such a node of an XML schema collection, and crashed for a table.
TEST_F(NodeTransformTest, DropsWithoutAnObjectGiveNoScriptAndNoError) {
    WriteBytes(m_oDir.file("source.sql"),
               "CREATE TABLE dbo.t (a int NULL)\r\nGO\r\nDROP TABLE dbo.t\r\nGO\r\n"
               "DROP XML SCHEMA COLLECTION dbo.xc\r\nGO\r\nDROP TYPE dbo.ut\r\nGO\r\n"
               "DROP SCHEMA s1\r\nGO\r\nDROP FUNCTION dbo.f\r\nGO\r\n"
               "CREATE PROCEDURE dbo.p1 AS SELECT 1\r\nGO\r\n");
    m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
    ASSERT_EQ(Run(u"\\FULL SCRIPT"), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    const std::string sOut = ReadBytes(m_oDir.file("out.sql"));
    // The table the script drops again is gone from its side: the script does not create it.
    EXPECT_EQ(sOut.find("CREATE TABLE [dbo].[t]"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("CREATE PROCEDURE"), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find("DROP"), std::string::npos) << sOut;
}

// The window's question before a change that drops tables or columns with their rows: how
// many of each, then each by name, the names past a box's size counted.
TEST(DroppedWithRowsQuestion, CountsTablesAndColumnsAndNamesEach) {
    const TQVDroppedWithRows oTable{true, u"Table [dbo].[A] is dropped with its rows"};
    const TQVDroppedWithRows oColumn{false, u"Column [x] of [dbo].[T] is dropped with its data"};
    std::vector<TQVDroppedWithRows> aMany(25, oTable);
    const struct {
        std::vector<TQVDroppedWithRows> m_aDropped;
        const char* m_sCounted;
        std::size_t m_iNamed;
        const char* m_sRest;  // the line for the names left out, or empty
    } c_aCases[] = {
        {{oTable}, "drops 1 table that", 1, ""},
        {{oColumn, oColumn, oColumn}, "drops 3 columns that", 3, ""},
        {{oTable, oColumn, oTable}, "drops 2 tables and 1 column that", 3, ""},
        {aMany, "drops 25 tables that", 20, "... and 5 more, each named at the head of the change script"},
    };
    for (const auto& c : c_aCases) {
        const std::string sText = WideToUtf8(DroppedWithRowsQuestion(c.m_aDropped));
        EXPECT_NE(sText.find(std::string("This change ") + c.m_sCounted + " may hold rows"), std::string::npos) << sText;
        std::size_t iNamed = 0;
        for (std::size_t i = sText.find(" is dropped with its "); i != std::string::npos;
             i = sText.find(" is dropped with its ", i + 1))
            ++iNamed;
        EXPECT_EQ(iNamed, c.m_iNamed) << sText;
        EXPECT_NE(sText.find(c.m_sRest), std::string::npos) << sText;
        EXPECT_EQ(sText.find("more,") != std::string::npos, *c.m_sRest != '\0') << sText;
        EXPECT_TRUE(sText.ends_with("\r\n\r\nApply the change?")) << sText;
    }
}

}  // namespace
}  // namespace qv::test
