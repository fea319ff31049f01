// The full change script and the category scripts through the batch transform: the order of
// kinds and phases around the tables, foreign keys and triggers around rebuilt tables, the
// working defaults of new NOT NULL columns, and the golden script of the example schemas.
#include <filesystem>
#include <tuple>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_ShellServices.h"
#include "QVScriptChecks.h"

namespace qv::test {
namespace {

class FullScriptTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
    }
    // The script -transform PATH -generatesql writes for the two scripts.
    std::string Generate(const std::string& p_sSource, const std::string& p_sTarget, const WideString& p_wsPath,
                         TQVComparisonResult p_kExpected = crSuccess) {
        RunState().g_bBatchMode = true;
        m_oRun.m_wsTransformPath = p_wsPath;
        m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
        TQVCompareDriver oDriver;
        const TQVComparisonResult kResult =
            RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true,
                       Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"",
                       true, m_oRun)
                .Outcome()
                .m_kResult;
        EXPECT_EQ(kResult, p_kExpected) << ReadBytes(m_oDir.file("errors.txt"));
        return kResult == crSuccess ? ReadBytes(m_oDir.file("out.sql")) : std::string();
    }
    std::string Script(const std::string& p_sName, const std::string& p_sText) {
        WriteBytes(m_oDir.file(p_sName), p_sText);
        return m_oDir.file(p_sName);
    }
    std::string Errors() const { return ReadBytes(m_oDir.file("errors.txt")); }
};

// Each text occurs once, in this order.
void ExpectInOrder(const std::string& p_sScript, const std::vector<const char*>& p_aTexts) {
    std::size_t iLast = 0;
    const char* sLast = nullptr;
    for (const char* sText : p_aTexts) {
        const std::size_t iAt = p_sScript.find(sText);
        ASSERT_NE(iAt, std::string::npos) << "missing: " << sText << "\n"
                                          << p_sScript;
        EXPECT_EQ(p_sScript.find(sText, iAt + 1), std::string::npos) << "twice: " << sText << "\n"
                                                                     << p_sScript;
        if (sLast) {
            EXPECT_GT(iAt, iLast) << sText << " should follow " << sLast << "\n"
                                  << p_sScript;
        }
        iLast = iAt;
        sLast = sText;
    }
}

// The two triggers of the rebuilt T1 as its rebuild creates them again.
constexpr const char* kTrT1 = "IF @@TRANCOUNT > 0 EXEC(N'CREATE TRIGGER dbo.trT1 ON dbo.T1 FOR INSERT AS SELECT 1')";
constexpr const char* kTrT1b =
    "IF @@TRANCOUNT > 0 EXEC(N'CREATE TRIGGER dbo.trT1b ON dbo.T1 FOR UPDATE AS SELECT ''new''')";

TEST_F(FullScriptTest, KindsAndPhasesStandAroundTheTables) {
    m_oRun.m_bDisableWarnings = true;  // OldT goes with its rows
    const std::string sOut =
        Generate(Data("fullscript_source.sql"), Data("fullscript_target.sql"), u"\\FULL SCRIPT");
    ExpectInOrder(sOut, {
                            "CREATE FULLTEXT CATALOG [ftNew]",  // new catalogs before everything
                            "CREATE SCHEMA [sales]",            // schemas, then the defaults' four phases
                            "sp_unbindefault N'[T2].[t1]'",
                            "DROP DEFAULT [dfZero]",
                            "CREATE DEFAULT [dfZero] AS 0",
                            "sp_unbindrule N'[T2].[id]'",  // rules: unbinding and drop early
                            "DROP RULE [rPositive]",
                            "sp_addtype N'Amount'",       // new user types before the tables
                            "DROP VIEW [dbo].[vOld]",     // target-only view
                            "ALTER FUNCTION dbo.fnCalc",  // the function of T1's computed column
                            "DROP TABLE [dbo].[OldT]",
                            "CREATE TABLE [dbo].[NewT]",
                            "CREATE TABLE [dbo].[qvtmp_T1]",
                            // The key referencing the rebuilt table is dropped and added inside its transaction.
                            "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[T2] DROP CONSTRAINT [FK_T2_T1]",
                            "DROP TABLE [dbo].[T1]",
                            "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[T2] ADD CONSTRAINT [FK_T2_T1]",
                            // T1's triggers go with the old table and come back with the new one, before its
                            // COMMIT: the unchanged one and the changed one in the source's version, each once.
                            kTrT1,
                            kTrT1b,
                            "IF @@TRANCOUNT > 0 COMMIT TRANSACTION",
                            "CREATE VIEW dbo.vNew",
                            "ALTER PROCEDURE dbo.p1",  // changed modules both sides hold: altered
                            "ALTER FUNCTION dbo.fnOther",
                            "sp_droptype N'OldType'",  // old user types after the tables
                            "CREATE RULE [rPositive]",
                            "sp_bindrule",  // rule bindings, then default bindings
                            "sp_bindefault",
                            "DROP FULLTEXT CATALOG [ftOld]",  // old catalogs last
                        });
    // A role whose owner changed keeps its members and grants: it changes hands in front of
    // everything (schemas and catalogs may be owned by it).
    const std::size_t iOwner = sOut.find("ALTER AUTHORIZATION ON ROLE::[r1] TO dbo");
    ASSERT_NE(iOwner, std::string::npos) << sOut;
    EXPECT_LT(iOwner, sOut.find("CREATE FULLTEXT CATALOG [ftNew]")) << sOut;
    EXPECT_EQ(sOut.find("ROLE [r1]"), std::string::npos) << "neither dropped nor created\n"
                                                         << sOut;
    EXPECT_EQ(sOut.find("DROP TRIGGER"), std::string::npos) << sOut;
    for (const char* sDrop : {"DROP FUNCTION", "DROP PROCEDURE"}) EXPECT_EQ(sOut.find(sDrop), std::string::npos) << sOut;
}

// A role only the target has goes after everything, its members leaving it first, so that
// DROP ROLE is taken; nothing about it is left to a comment.
TEST_F(FullScriptTest, RoleOnlyTheTargetHasLosesItsMembersFirst) {
    const std::string sSource = Script("s.sql", "CREATE USER u1 WITHOUT LOGIN\r\nGO\r\nCREATE ROLE r1 AUTHORIZATION u1\r\nGO\r\n");
    const std::string sTarget = Script("t.sql",
                                       "CREATE USER u1 WITHOUT LOGIN\r\nGO\r\nCREATE ROLE r1\r\nGO\r\n"
                                       "CREATE ROLE r2\r\nGO\r\nALTER ROLE r2 ADD MEMBER u1\r\nGO\r\n");
    const std::string sOut = Generate(sSource, sTarget, u"\\FULL SCRIPT");
    ExpectInOrder(sOut, {"ALTER AUTHORIZATION ON ROLE::[r1] TO u1",
                         "IF DATABASE_PRINCIPAL_ID(N'u1') IS NOT NULL EXECUTE sp_droprolemember N'r2', N'u1'",
                         "DROP ROLE [r2]"});
    EXPECT_EQ(sOut.find("--"), std::string::npos) << sOut;
    EXPECT_EQ(sOut.find("ROLE [r1]"), std::string::npos) << sOut;
}

TEST_F(FullScriptTest, NothingDiffersGivesAnEmptyScript) {
    const std::string sOut = Generate(Data("fullscript_source.sql"), Data("fullscript_source.sql"), u"\\FULL SCRIPT");
    EXPECT_EQ(sOut.find_first_not_of("\r\n"), std::string::npos) << sOut;
}

TEST_F(FullScriptTest, CategoryAndObjectRoads) {
    m_oRun.m_bDisableWarnings = true;  // OldT goes with its rows
    const std::string sSource = Data("fullscript_source.sql");
    const std::string sTarget = Data("fullscript_target.sql");
    // The TABLES category and one table node both create the rebuilt table's triggers again
    // inside its transaction, neither drops one, and both drop and add the keys of other
    // tables to it inside that transaction too, each once.
    const std::string sTables = Generate(sSource, sTarget, u"\\FULL SCRIPT\\TABLES");
    ExpectInOrder(sTables, {"DROP TABLE [dbo].[OldT]", "CREATE TABLE [dbo].[NewT]", "BEGIN TRANSACTION",
                            "CREATE TABLE [dbo].[qvtmp_T1]",
                            "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[T2] DROP CONSTRAINT [FK_T2_T1]",
                            "DROP TABLE [dbo].[T1]", "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[T2] ADD CONSTRAINT [FK_T2_T1]",
                            kTrT1, kTrT1b, "IF @@TRANCOUNT > 0 COMMIT TRANSACTION"});
    EXPECT_EQ(sTables.find("DROP TRIGGER"), std::string::npos) << sTables;
    const std::string sTable = Generate(sSource, sTarget, u"\\FULL SCRIPT\\TABLES\\T1");
    ExpectInOrder(sTable, {"BEGIN TRANSACTION", "CREATE TABLE [dbo].[qvtmp_T1]",
                           "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[T2] DROP CONSTRAINT [FK_T2_T1]",
                           "DROP TABLE [dbo].[T1]", "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[T2] ADD CONSTRAINT [FK_T2_T1]",
                           kTrT1, kTrT1b, "IF @@TRANCOUNT > 0 COMMIT TRANSACTION"});
    EXPECT_EQ(sTable.find("DROP TRIGGER"), std::string::npos) << sTable;
    // Views: the target-only one goes first.
    ExpectInOrder(Generate(sSource, sTarget, u"\\FULL SCRIPT\\VIEWS"), {"DROP VIEW [dbo].[vOld]", "CREATE VIEW dbo.vNew"});
    // An equal category gives nothing; UNKNOWN never does.
    for (const char16_t* wsPath : {u"\\FULL SCRIPT\\XML SCHEMA COLLS", u"\\FULL SCRIPT\\UNKNOWN"})
        EXPECT_EQ(Generate(sSource, sTarget, wsPath).find_first_not_of("\r\n"), std::string::npos);
}

// One table node applied on its own: its column of user type [PhoneNumber] needs the type,
// which the target lacks. The script wrote the column without creating the type first, so it
// failed on the target; the full script creates the type before the tables.
TEST_F(FullScriptTest, OneTableNodeCreatesWhatItNeedsFirst) {
    m_oRun.m_bDisableWarnings = true;  // the examples' full script drops dbo.AuditLog
    const std::string sTable = Generate(Example("source.sql"), Example("target.sql"), u"\\FULL SCRIPT\\TABLES\\Customer");
    ExpectInOrder(sTable, {"EXEC sp_addtype N'PhoneNumber', N'varchar(24)', N'NULL'", "CREATE TABLE [dbo].[qvtmp_Customer]",
                           "[Phone] [PhoneNumber] NULL"});
    // The same order as in the full script.
    const std::string sFull = Generate(Example("source.sql"), Example("target.sql"), u"\\FULL SCRIPT");
    ExpectInOrder(sFull, {"EXEC sp_addtype N'PhoneNumber'", "CREATE TABLE [dbo].[qvtmp_Customer]"});

    // A new table in a new schema with a new type of that schema: schema, type, table.
    const std::string sSource = Script("s.sql",
                                       "CREATE SCHEMA [crm] AUTHORIZATION [dbo]\r\nGO\r\n"
                                       "CREATE TYPE [crm].[Code] FROM [varchar](8) NOT NULL\r\nGO\r\n"
                                       "CREATE TABLE [crm].[Lead] ([id] [int] NOT NULL, [code] [crm].[Code] NOT NULL)\r\nGO\r\n");
    const std::string sEmpty = Script("empty.sql", "");
    ExpectInOrder(Generate(sSource, sEmpty, u"\\FULL SCRIPT\\TABLES\\Lead"),
                  {"CREATE SCHEMA [crm] AUTHORIZATION [dbo]", "CREATE TYPE [crm].[Code] FROM", "CREATE TABLE [crm].[Lead]"});
    // What the target has already is not created again.
    const std::string sTarget = Script("t.sql",
                                       "CREATE SCHEMA [crm] AUTHORIZATION [dbo]\r\nGO\r\n"
                                       "CREATE TYPE [crm].[Code] FROM [varchar](8) NOT NULL\r\nGO\r\n");
    const std::string sLead = Generate(sSource, sTarget, u"\\FULL SCRIPT\\TABLES\\Lead");
    EXPECT_NE(sLead.find("CREATE TABLE [crm].[Lead]"), std::string::npos) << sLead;
    EXPECT_EQ(sLead.find("CREATE SCHEMA"), std::string::npos) << sLead;
    EXPECT_EQ(sLead.find("CREATE TYPE"), std::string::npos) << sLead;
}

TEST_F(FullScriptTest, TablesInDependencyOrder) {
    m_oRun.m_bDisableWarnings = true;  // the tables dropped go with their rows
    const std::string sEmpty = Script("empty.sql", "");
    const std::string sTwo = Script("two.sql",
                                    "CREATE TABLE dbo.B (id int NOT NULL, a int NULL)\r\nGO\r\n"
                                    "CREATE TABLE dbo.A (id int NOT NULL CONSTRAINT PK_A PRIMARY KEY)\r\nGO\r\n"
                                    "ALTER TABLE dbo.B ADD CONSTRAINT FK_B_A FOREIGN KEY (a) REFERENCES dbo.A (id)\r\n"
                                    "GO\r\n");
    ExpectInOrder(Generate(sTwo, sEmpty, u"\\FULL SCRIPT"), {"CREATE TABLE [dbo].[A]", "CREATE TABLE [dbo].[B]"});
    ExpectInOrder(Generate(sEmpty, sTwo, u"\\FULL SCRIPT"), {"DROP TABLE [dbo].[B]", "DROP TABLE [dbo].[A]"});
    // One dropped table: the key referencing it goes first and does not come back.
    const std::string sDropA = Generate(sEmpty, sTwo, u"\\FULL SCRIPT\\TABLES\\A");
    ExpectInOrder(sDropA, {"ALTER TABLE [dbo].[B] DROP CONSTRAINT [FK_B_A]", "DROP TABLE [dbo].[A]"});
    EXPECT_EQ(sDropA.find("ADD CONSTRAINT"), std::string::npos) << sDropA;
}

// Tables on a cycle of keys (B and C) and what stands on them (D, F) follow the others, in
// the order they were met; views come after the views they select from, whatever order the
// script lists them in. Dropped, all of it goes the exact other way round.
TEST_F(FullScriptTest, TablesOnAKeyCycleAndViewsOverViewsInDependencyOrder) {
    m_oRun.m_bDisableWarnings = true;  // the tables dropped go with their rows
    const std::string sEmpty = Script("empty.sql", "");
    std::string sText;
    for (const char* s : {"CREATE TABLE dbo.E (id int NOT NULL PRIMARY KEY)",
                          "CREATE TABLE dbo.D (id int NOT NULL PRIMARY KEY, c int NULL)",
                          "CREATE TABLE dbo.C (id int NOT NULL PRIMARY KEY, b int NULL)",
                          "CREATE TABLE dbo.B (id int NOT NULL PRIMARY KEY, a int NULL, c int NULL)",
                          "CREATE TABLE dbo.A (id int NOT NULL PRIMARY KEY)",
                          "CREATE TABLE dbo.F (id int NOT NULL PRIMARY KEY, d int NULL, a int NULL)",
                          "ALTER TABLE dbo.D ADD CONSTRAINT FK_D_C FOREIGN KEY (c) REFERENCES dbo.C (id)",
                          "ALTER TABLE dbo.C ADD CONSTRAINT FK_C_B FOREIGN KEY (b) REFERENCES dbo.B (id)",
                          "ALTER TABLE dbo.B ADD CONSTRAINT FK_B_A FOREIGN KEY (a) REFERENCES dbo.A (id)",
                          "ALTER TABLE dbo.B ADD CONSTRAINT FK_B_C FOREIGN KEY (c) REFERENCES dbo.C (id)",
                          "ALTER TABLE dbo.F ADD CONSTRAINT FK_F_D FOREIGN KEY (d) REFERENCES dbo.D (id)",
                          "ALTER TABLE dbo.F ADD CONSTRAINT FK_F_A FOREIGN KEY (a) REFERENCES dbo.A (id)",
                          "CREATE VIEW dbo.V3 AS SELECT x.id FROM dbo.V2 x JOIN dbo.V1 y ON x.id = y.id",
                          "CREATE VIEW dbo.V2 AS SELECT id FROM dbo.V1", "CREATE VIEW dbo.W AS SELECT id FROM dbo.V3",
                          "CREATE VIEW dbo.V1 AS SELECT id FROM dbo.A", "CREATE VIEW dbo.U AS SELECT id FROM dbo.E"})
        sText += std::string(s) + "\r\nGO\r\n";
    const std::string sAll = Script("all.sql", sText);
    const std::vector<const char*> aTables = {"[dbo].[A]", "[dbo].[E]", "[dbo].[B]", "[dbo].[C]", "[dbo].[D]", "[dbo].[F]"};
    const std::vector<const char*> aViews = {"dbo.U AS", "dbo.V1 AS", "dbo.V2 AS", "dbo.V3 AS", "dbo.W AS"};
    std::vector<std::string> aCreates, aDrops;
    for (const char* s : aTables) aCreates.push_back(std::string("CREATE TABLE ") + s + "\r\n");
    for (const char* s : aViews) aCreates.push_back(std::string("CREATE VIEW ") + s);
    for (auto it = aViews.rbegin(); it != aViews.rend(); ++it)
        aDrops.push_back("DROP VIEW [dbo].[" + std::string(*it).substr(4, std::string(*it).size() - 7) + "]");
    for (auto it = aTables.rbegin(); it != aTables.rend(); ++it) aDrops.push_back(std::string("DROP TABLE ") + *it);
    for (const auto& [sSource, sTarget, aExpected] :
         {std::tuple{sAll, sEmpty, aCreates}, std::tuple{sEmpty, sAll, aDrops}}) {
        std::vector<const char*> aTexts;
        for (const std::string& s : aExpected) aTexts.push_back(s.c_str());
        ExpectInOrder(Generate(sSource, sTarget, u"\\FULL SCRIPT"), aTexts);
    }
}

TEST_F(FullScriptTest, NewNotNullColumnNeedsWorkingDefaults) {
    const std::string sTarget = Script("t.sql", "CREATE TABLE dbo.T (id int NOT NULL)\r\nGO\r\n");
    const std::string sSource =
        Script("s.sql",
               "CREATE TABLE dbo.T (id int NOT NULL, code integer NOT NULL, note varchar(5) NOT NULL, "
               "d datetime NOT NULL)\r\nGO\r\n");
    // No window and no -autodefaults: nobody can give the values, the transform fails.
    Generate(sSource, sTarget, u"\\FULL SCRIPT", crTransformFailed);
    EXPECT_NE(Errors().find("Error During Transform: User aborted operation - didn't supply working defaults"),
              std::string::npos)
        << Errors();
    // -autodefaults: the copied rows get 1, the empty text and 2001-01-01 (inside the
    // literal that the copy executes, so the quotes are doubled once more).
    m_oRun.m_bAutoDefaults = true;
    const std::string sOut = Generate(sSource, sTarget, u"\\FULL SCRIPT\\TABLES\\T");
    EXPECT_NE(sOut.find(R"(SELECT [id],1,'''',''20010101 00:00:00'' FROM [dbo].[T])"), std::string::npos) << sOut;
}

TEST_F(FullScriptTest, ConvertWarningStopsUnlessWarningsAreDisabled) {
    const std::string sTarget = Script("t.sql", "CREATE TABLE dbo.T (id int NOT NULL, v varchar(10) NULL)\r\nGO\r\n");
    const std::string sSource = Script("s.sql", "CREATE TABLE dbo.T (id int NOT NULL, v varchar(5) NULL)\r\nGO\r\n");
    const char* sLine = "Error During Transform: Transform process may fail - data type conversions may not be valid.";
    Generate(sSource, sTarget, u"\\FULL SCRIPT", crTransformFailed);
    EXPECT_NE(Errors().find(sLine), std::string::npos) << Errors();

    m_oRun.m_bDisableWarnings = true;
    const std::string sOut = Generate(sSource, sTarget, u"\\FULL SCRIPT");
    EXPECT_NE(Errors().find(sLine), std::string::npos) << Errors();
    EXPECT_EQ(sOut.rfind("/* Transform process may fail - data type conversions may not be valid. */\r\n\r\n", 0), 0u)
        << sOut;
}

// A table or column that goes with its rows (dropped, renamed, moved to another schema) stops
// the run as a possible narrowing conversion does, and the script names each at its head;
// once, such a script ran with exit 0 and no word of the rows it removed.
TEST_F(FullScriptTest, DropWithRowsStopsUnlessWarningsAreDisabled) {
    const struct {
        const char* m_sSource;
        const char* m_sTarget;
        const char16_t* m_wsPath;
        const char* m_sNote;  // the line naming what goes with its rows
    } c_aCases[] = {
        {"CREATE TABLE dbo.Kept (id int NULL)", "CREATE TABLE dbo.Kept (id int NULL)\r\nGO\r\nCREATE TABLE dbo.Old (id int NULL)",
         u"\\FULL SCRIPT", "Table [dbo].[Old] is dropped with its rows"},
        // Renamed: CREATE of the new one, DROP of the old one.
        {"CREATE TABLE dbo.New (id int NULL)", "CREATE TABLE dbo.Old (id int NULL)", u"\\FULL SCRIPT\\TABLES",
         "Table [dbo].[Old] is dropped with its rows"},
        {"CREATE SCHEMA [s] AUTHORIZATION [dbo]\r\nGO\r\nCREATE TABLE s.T (id int NULL)", "CREATE TABLE dbo.T (id int NULL)",
         u"\\FULL SCRIPT", "Table [dbo].[T] is dropped with its rows"},
        {"CREATE TABLE dbo.T (id int NULL)", "CREATE TABLE dbo.T (id int NULL, x int NULL)", u"\\FULL SCRIPT\\TABLES\\T",
         "Column [x] of [dbo].[T] is dropped with its data"},
        // A column renamed is a column dropped and one added.
        {"CREATE TABLE dbo.T (id int NULL, y int NULL)", "CREATE TABLE dbo.T (id int NULL, x int NULL)", u"\\FULL SCRIPT",
         "Column [x] of [dbo].[T] is dropped with its data"},
    };
    const char* sLine = "Error During Transform: Transform process drops tables or columns that may hold rows.";
    for (const auto& c : c_aCases) {
        const std::string sSource = Script("s.sql", std::string(c.m_sSource) + "\r\nGO\r\n");
        const std::string sTarget = Script("t.sql", std::string(c.m_sTarget) + "\r\nGO\r\n");
        m_oRun.m_bDisableWarnings = false;
        Generate(sSource, sTarget, c.m_wsPath, crTransformFailed);
        EXPECT_NE(Errors().find(sLine), std::string::npos) << c.m_sSource << "\n"
                                                           << Errors();
        EXPECT_NE(Errors().find(c.m_sNote), std::string::npos) << c.m_sSource << "\n"
                                                               << Errors();
        EXPECT_FALSE(std::filesystem::exists(m_oDir.file("out.sql"))) << c.m_sSource;

        m_oRun.m_bDisableWarnings = true;
        const std::string sOut = Generate(sSource, sTarget, c.m_wsPath);
        EXPECT_NE(Errors().find(sLine), std::string::npos) << Errors();
        EXPECT_EQ(sOut.rfind("-- " + std::string(c.m_sNote) + "\r\n\r\n", 0), 0u) << c.m_sSource << "\n"
                                                                                  << sOut;
        std::filesystem::remove(m_oDir.file("out.sql"));
    }
}

// Extended properties of each level are compared and changed by their own calls alone, on
// the full script, the category and the table's node. Once, a table, key or index whose
// description changed compared equal with an empty script, a check dropped and added again
// lost its description, and the database's own properties were never compared nor written.
TEST_F(FullScriptTest, ExtendedPropertiesOfEachLevelGiveTheirCallsAlone) {
    const std::string sTable =
        "CREATE TABLE dbo.T (id int NOT NULL, v varchar(10) NULL, CONSTRAINT PK_T PRIMARY KEY (id))\r\n"
        "GO\r\nCREATE INDEX IX_T ON dbo.T (v)\r\nGO\r\n";
    auto Property = [](const std::string& p_sValue, const std::string& p_sLevels) {
        return "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'" + p_sValue + "'" + p_sLevels +
               "\r\nGO\r\n";
    };
    const std::string sOfTable = ", @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'T'";
    const std::string sOfKey = sOfTable + ", @level2type = N'CONSTRAINT', @level2name = N'PK_T'";
    const std::string sOfIndex = sOfTable + ", @level2type = N'INDEX', @level2name = N'IX_T'";
    const std::string sOfCheck = sOfTable + ", @level2type = N'CONSTRAINT', @level2name = N'CK_T'";
    const std::string sLevels = "N'SCHEMA', N'dbo', N'TABLE', N'T'";
    const struct {
        const char* m_sItem;
        std::string m_sSource, m_sTarget;
        const char16_t* m_wsPath;
        std::string m_sCall;  // the one call the script holds
        std::vector<const char*> m_aHasNot;
        const char* m_sBefore = "";  // what stands before the call
    } c_aCases[] = {
        {"a table's description changed", sTable + Property("new", sOfTable), sTable + Property("old", sOfTable), u"\\FULL SCRIPT", "EXEC sp_updateextendedproperty N'MS_Description', N'new', " + sLevels, {"TABLE [", "CONSTRAINT", "INDEX"}},
        {"a table's description added, through the category", sTable + Property("new", sOfTable), sTable, u"\\FULL SCRIPT\\TABLES", "EXEC sp_addextendedproperty N'MS_Description', N'new', " + sLevels, {"TABLE [", "CONSTRAINT", "INDEX"}},
        {"a table's description taken away, through the table's node", sTable, sTable + Property("old", sOfTable), u"\\FULL SCRIPT\\TABLES\\T", "EXEC sp_dropextendedproperty N'MS_Description', " + sLevels, {"TABLE [", "CONSTRAINT", "INDEX"}},
        {"a key's description changed", sTable + Property("new", sOfKey), sTable + Property("old", sOfKey), u"\\FULL SCRIPT", "EXEC sp_updateextendedproperty N'MS_Description', N'new', " + sLevels + ", N'CONSTRAINT', N'PK_T'", {"TABLE [", "DROP CONSTRAINT", "ADD CONSTRAINT", "INDEX"}},
        {"an index's description changed", sTable + Property("new", sOfIndex), sTable + Property("old", sOfIndex), u"\\FULL SCRIPT\\TABLES\\T", "EXEC sp_updateextendedproperty N'MS_Description', N'new', " + sLevels + ", N'INDEX', N'IX_T'", {"TABLE [", "CONSTRAINT", "DROP INDEX", "CREATE NONCLUSTERED INDEX"}},
        {"the database's own property changed",
         sTable + "EXEC sp_addextendedproperty N'Release', N'2'\r\nGO\r\n",
         sTable + "EXEC sp_addextendedproperty N'Release', N'1'\r\nGO\r\n",
         u"\\FULL SCRIPT",
         "EXEC sp_updateextendedproperty N'Release', N'2'\r\n",
         {"TABLE [", "CONSTRAINT", "INDEX", "N'2', "}},
        // A check changed in place is dropped, which takes its description with it, and
        // added again: the description comes back after it.
        {"a changed check's description",
         sTable + "ALTER TABLE dbo.T ADD CONSTRAINT CK_T CHECK (id > 0)\r\nGO\r\n" + Property("check", sOfCheck),
         sTable + "ALTER TABLE dbo.T ADD CONSTRAINT CK_T CHECK (id > 1)\r\nGO\r\n" + Property("check", sOfCheck),
         u"\\FULL SCRIPT",
         "EXEC sp_addextendedproperty N'MS_Description', N'check', " + sLevels + ", N'CONSTRAINT', N'CK_T'",
         {"CREATE TABLE", "sp_dropextendedproperty", "sp_updateextendedproperty"},
         "ADD CONSTRAINT [CK_T] CHECK (id > 0)"},
    };
    for (const auto& c : c_aCases) {
        SCOPED_TRACE(c.m_sItem);
        const std::string sOut = Generate(Script("s.sql", c.m_sSource), Script("t.sql", c.m_sTarget), c.m_wsPath);
        const std::size_t iAt = sOut.find(c.m_sCall);
        ASSERT_NE(iAt, std::string::npos) << sOut;
        EXPECT_EQ(sOut.find(c.m_sCall, iAt + 1), std::string::npos) << "twice\n"
                                                                    << sOut;
        for (const char* sNot : c.m_aHasNot) EXPECT_EQ(sOut.find(sNot), std::string::npos) << sNot << "\n"
                                                                                           << sOut;
        if (*c.m_sBefore != '\0') {
            EXPECT_LT(sOut.find(c.m_sBefore), iAt) << sOut;
        }
        // A table's difference is one of the report; the database's stands on its root.
        if (c.m_sCall.find("N'TABLE'") != std::string::npos) {
            EXPECT_EQ(ReadBytes(m_oDir.file("report.txt")).find("Differences =  0"), std::string::npos)
                << ReadBytes(m_oDir.file("report.txt"));
        }
        EXPECT_EQ(sOut.find(", \r\n"), std::string::npos) << "a call ends in a comma\n"
                                                          << sOut;
    }
}

// An index whose INCLUDE columns or filter differ is dropped and created again as the source
// has it; once, both were left out of the comparison, so the difference gave an empty script
// and a unique index kept a filter the source no longer has (or lacked the one it has).
TEST_F(FullScriptTest, IndexIncludeAndFilterAreComparedAndDeployed) {
    const std::string sTable = "CREATE TABLE dbo.T (a int NOT NULL, b int NULL, c int NULL)\r\nGO\r\n";
    const struct {
        const char* m_sSource;  // the index in the source, then in the target
        const char* m_sTarget;
        const char* m_sCreate;  // the index the script creates; empty when nothing differs
    } c_aCases[] = {
        {"CREATE INDEX IX ON dbo.T (a) INCLUDE (b)", "CREATE INDEX IX ON dbo.T (a) INCLUDE (c)",
         "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T] ([a]) INCLUDE ([b])"},
        {"CREATE INDEX IX ON dbo.T (a) INCLUDE (b, c)", "CREATE INDEX IX ON dbo.T (a)",
         "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T] ([a]) INCLUDE ([b], [c])"},
        {"CREATE INDEX IX ON dbo.T (a) WHERE ([b] IS NOT NULL)", "CREATE INDEX IX ON dbo.T (a) WHERE ([c] IS NOT NULL)",
         "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T] ([a]) WHERE ([b] IS NOT NULL)"},
        {"CREATE UNIQUE INDEX IX ON dbo.T (b) WHERE [b] IS NOT NULL WITH (FILLFACTOR = 80)",
         "CREATE UNIQUE INDEX IX ON dbo.T (b) WITH (FILLFACTOR = 80)",
         "CREATE UNIQUE NONCLUSTERED INDEX [IX] ON [dbo].[T] ([b]) WHERE [b] IS NOT NULL WITH (FILLFACTOR = 80)"},
        {"CREATE INDEX IX ON dbo.T (a) INCLUDE (c)", "CREATE INDEX IX ON dbo.T (a) INCLUDE (c) WHERE ([b] > (1))",
         "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T] ([a]) INCLUDE ([c])"},
        // The same filter written otherwise (blanks, case) is no difference.
        {"CREATE INDEX IX ON dbo.T (a) WHERE ([b] IS NOT NULL)", "CREATE INDEX IX ON dbo.T (a) where ( [b] is not  null )",
         ""},
    };
    for (const auto& c : c_aCases) {
        const std::string sSource = Script("s.sql", sTable + c.m_sSource + "\r\nGO\r\n");
        const std::string sTarget = Script("t.sql", sTable + c.m_sTarget + "\r\nGO\r\n");
        const std::string sOut = Generate(sSource, sTarget, u"\\FULL SCRIPT");
        if (*c.m_sCreate == '\0') {
            EXPECT_EQ(sOut.find_first_not_of("\r\n"), std::string::npos) << c.m_sSource << "\n"
                                                                         << sOut;
            continue;
        }
        ExpectInOrder(sOut, {"DROP INDEX [dbo].[T].[IX]", c.m_sCreate});
        EXPECT_EQ(sOut.find("DROP TABLE"), std::string::npos) << c.m_sSource << "\n"
                                                              << sOut;
    }
}

// Changes a DBA makes every week, each script read as the server runs it: every statement one
// it takes, in an order it accepts; where it offers no way, the object is named at the head
// and in the errors, and the run is not whole. One row per case, with its other direction;
// what a table type or a collection needs around it also on the roads of its category and
// of its own node.
struct TServerCase {
    const char* m_sWhy;
    std::string m_sSource;
    std::string m_sTarget;
    std::vector<const char*> m_aInOrder;  // each once, in this order
    std::vector<const char*> m_aAbsent;
    const char* m_sLeftOut = nullptr;              // the head's line, when the change cannot be made
    std::vector<const char*> m_aAlsoInOrder = {};  // a second such list
    const char16_t* m_wsPath = u"\\FULL SCRIPT";
};

const char* const c_sSeqTables = "CREATE TABLE dbo.A (x int NULL)\nGO\nCREATE TABLE dbo.B (x int NULL)\nGO\n";
const std::string c_sTT = "CREATE PROCEDURE dbo.P @t dbo.TT READONLY AS SELECT COUNT(*) FROM @t\nGO\n";
const std::string c_sXsc1 =
    "CREATE XML SCHEMA COLLECTION dbo.X AS N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "targetNamespace=\"urn:a\"><xsd:element name=\"a\" type=\"xsd:string\"/></xsd:schema>'\nGO\n";
const std::string c_sXsc2 =
    "CREATE XML SCHEMA COLLECTION dbo.X AS N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "targetNamespace=\"urn:a\"><xsd:element name=\"a\" type=\"xsd:string\"/><xsd:element name=\"b\" "
    "type=\"xsd:string\"/></xsd:schema>'\nGO\n";
const std::string c_sXmlTable = "CREATE TABLE dbo.D (id int NOT NULL, doc xml(CONTENT dbo.X) NULL)\nGO\n";
const std::string c_sSchema =
    "CREATE SCHEMA [sales] AUTHORIZATION [%s]\nGO\nCREATE TABLE sales.T (x int NULL)\nGO\n"
    "EXEC sys.sp_addextendedproperty @name=N'Desc', @value=N'%s', @level0type=N'SCHEMA', "
    "@level0name=N'sales'\nGO\n";
std::string Schema(const char* p_sOwner, const char* p_sDesc) {
    std::string s = c_sSchema;
    s.replace(s.find("%s"), 2, p_sOwner);
    s.replace(s.find("%s"), 2, p_sDesc);
    return s;
}
const std::string c_sHistory =
    "CREATE TABLE dbo.EmpHistory (Id %t NOT NULL, Name nvarchar(%s) NOT NULL, ValidFrom datetime2 NOT NULL, "
    "ValidTo datetime2 NOT NULL)\nGO\n"
    "CREATE TABLE dbo.Emp (Id %t NOT NULL CONSTRAINT PK_Emp PRIMARY KEY, Name nvarchar(%s) NOT NULL,\n"
    "  ValidFrom datetime2 GENERATED ALWAYS AS ROW START NOT NULL, ValidTo datetime2 GENERATED ALWAYS AS ROW END NOT "
    "NULL,\n  PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)) WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = dbo.EmpHistory))"
    "\nGO\n";
std::string Temporal(const char* p_sSize, const char* p_sKeyType = "int") {
    std::string s = c_sHistory;
    for (std::size_t i = s.find("%s"); i != std::string::npos; i = s.find("%s")) s.replace(i, 2, p_sSize);
    for (std::size_t i = s.find("%t"); i != std::string::npos; i = s.find("%t")) s.replace(i, 2, p_sKeyType);
    return s;
}
const std::string c_sSession =
    "CREATE TABLE dbo.Session (Id int NOT NULL CONSTRAINT PK_Session PRIMARY KEY NONCLUSTERED HASH WITH (BUCKET_COUNT = "
    "1024), Name nvarchar(%s) NOT NULL) WITH (MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_AND_DATA)\nGO\n";
std::string Session(const char* p_sSize) {
    std::string s = c_sSession;
    s.replace(s.find("%s"), 2, p_sSize);
    return s;
}
// The same table with a named default on Name (and a column more).
std::string Session(const char* p_sDefault, bool p_bExtra) {
    std::string s = Session("50");
    s.insert(s.find(") WITH (MEMORY"), std::string(" CONSTRAINT DF_Name DEFAULT N'") + p_sDefault + "'" +
                                           (p_bExtra ? ", Extra int NULL" : ""));
    return s;
}

TEST_F(FullScriptTest, EveryStatementIsOneTheServerRuns) {
    m_oRun.m_bDisableWarnings = true;  // some cases drop tables with their rows
    const std::string sSeqTables = c_sSeqTables;
    const TServerCase aCases[] = {
        {"a sequence both sides hold, changed: ALTER SEQUENCE keeps its numbers",
         (sSeqTables + "CREATE SEQUENCE dbo.S AS int START WITH 1 INCREMENT BY 1\nGO\n"),
         (sSeqTables + "CREATE SEQUENCE dbo.S AS int START WITH 1 INCREMENT BY 2 CYCLE CACHE 10\nGO\n"),
         {"ALTER SEQUENCE dbo.S INCREMENT BY 1 NO MINVALUE NO MAXVALUE NO CYCLE CACHE\r\nGO\r\n"},
         {"CREATE SEQUENCE", "DROP SEQUENCE"}},
        {"the same sequence, the other way",
         (sSeqTables + "CREATE SEQUENCE dbo.S AS int START WITH 1 INCREMENT BY 2 CYCLE CACHE 10\nGO\n"),
         (sSeqTables + "CREATE SEQUENCE dbo.S AS int START WITH 1 INCREMENT BY 1\nGO\n"),
         {"ALTER SEQUENCE dbo.S INCREMENT BY 2 NO MINVALUE NO MAXVALUE CYCLE CACHE 10\r\nGO\r\n"},
         {"CREATE SEQUENCE", "DROP SEQUENCE"}},
        {"a sequence whose type changes: no ALTER does it, a new one would start again",
         (sSeqTables + "CREATE SEQUENCE dbo.S AS bigint\nGO\n"),
         (sSeqTables + "CREATE SEQUENCE dbo.S AS int\nGO\n"),
         {},
         {"SEQUENCE dbo.S"},
         "-- Statement \"Sequence: dbo.S\" of the source is left out of this change script: its type changes"},
        {"a synonym both sides hold, changed: dropped and created, its permissions noted and given back",
         (sSeqTables + "CREATE SYNONYM dbo.Syn FOR dbo.A\nGO\n"),
         (sSeqTables + "CREATE SYNONYM dbo.Syn FOR dbo.B\nGO\n"),
         {"p.major_id = object_id(N'dbo.Syn')", "DROP SYNONYM dbo.Syn\r\nGO\r\n",
          "CREATE SYNONYM dbo.Syn FOR dbo.A\r\nGO\r\n", "WHERE qv_object = N'DBO.SYN' AND (qv_column IS NULL"},
         {}},
        // Once, the rebuild dropped the index unsaid; the rest of the script is written.
        {"a rebuild that would take away a columnstore index only the target has: the table is named, left alone",
         "CREATE TABLE dbo.T (id int NOT NULL, a bigint NULL)\nGO\nCREATE TABLE dbo.U (id int NOT NULL)\nGO\n",
         "CREATE TABLE dbo.T (id int NOT NULL, a int NULL)\nGO\nCREATE CLUSTERED COLUMNSTORE INDEX CCI_T ON dbo.T\nGO\n",
         {"CREATE TABLE [dbo].[U]"},
         {"[dbo].[T]"},
         "-- Table dbo.T is left out of this change script: its rebuild would take away or change what the comparison "
         "does not hold (\"CREATE CLUSTERED COLUMNSTORE INDEX CCI_T ON dbo.T\")"},
        {"the same synonym, the other way", (sSeqTables + "CREATE SYNONYM dbo.Syn FOR dbo.B\nGO\n"), (sSeqTables + "CREATE SYNONYM dbo.Syn FOR dbo.A\nGO\n"), {"DROP SYNONYM dbo.Syn\r\nGO\r\n", "CREATE SYNONYM dbo.Syn FOR dbo.B\r\nGO\r\n"}, {}},
        {"a sequence and a synonym only the target holds are dropped, before their schema",
         "CREATE TABLE dbo.A (x int NULL)\nGO\n",
         "CREATE SCHEMA [s]\nGO\nCREATE TABLE dbo.A (x int NULL)\nGO\nCREATE SEQUENCE s.OnlyT START WITH 5\nGO\n"
         "CREATE SYNONYM [s].[SynT] FOR dbo.A\nGO\n",
         {"DROP SEQUENCE s.OnlyT\r\nGO\r\n", "DROP SYNONYM [s].[SynT]\r\nGO\r\n", "DROP SCHEMA [s]"},
         {"CREATE"}},
        {"against an empty source", "", "CREATE TABLE dbo.A (x int NULL)\nGO\nCREATE SEQUENCE dbo.OnlyT\nGO\nCREATE SYNONYM dbo.SynT FOR dbo.A\nGO\n", {"DROP TABLE [dbo].[A]", "DROP SEQUENCE dbo.OnlyT\r\nGO\r\n", "DROP SYNONYM dbo.SynT\r\nGO\r\n"}, {}},
        {"a table type a procedure's parameter uses: the procedure goes first and comes back after",
         ("CREATE TYPE dbo.TT AS TABLE (a int NULL, b int NULL)\nGO\n" + c_sTT),
         ("CREATE TYPE dbo.TT AS TABLE (a int NULL)\nGO\n" + c_sTT),
         {"DROP PROCEDURE [dbo].[P]", "DROP TYPE [dbo].[TT]", "CREATE TYPE [dbo].[TT]", "CREATE PROCEDURE dbo.P"},
         {}},
        {"the table type's category alone", ("CREATE TYPE dbo.TT AS TABLE (a int NULL, b int NULL)\nGO\n" + c_sTT), ("CREATE TYPE dbo.TT AS TABLE (a int NULL)\nGO\n" + c_sTT), {"DROP PROCEDURE [dbo].[P]", "DROP TYPE [dbo].[TT]", "CREATE TYPE [dbo].[TT]", "CREATE PROCEDURE dbo.P"}, {}, nullptr, {}, u"\\FULL SCRIPT\\UDTS"},
        {"the table type's node alone", ("CREATE TYPE dbo.TT AS TABLE (a int NULL, b int NULL)\nGO\n" + c_sTT), ("CREATE TYPE dbo.TT AS TABLE (a int NULL)\nGO\n" + c_sTT), {"DROP PROCEDURE [dbo].[P]", "DROP TYPE [dbo].[TT]", "CREATE TYPE [dbo].[TT]", "CREATE PROCEDURE dbo.P"}, {}, nullptr, {}, u"\\FULL SCRIPT\\UDTS\\TT"},
        {"a table type changed with the procedure that uses it: the procedure is dropped and created, not altered",
         ("CREATE TYPE dbo.TT AS TABLE (a int NULL, b int NULL)\nGO\n"
          "CREATE PROCEDURE dbo.P @t dbo.TT READONLY AS SELECT COUNT(*) AS n FROM @t\nGO\n"),
         ("CREATE TYPE dbo.TT AS TABLE (a int NULL)\nGO\n" + c_sTT),
         {"DROP PROCEDURE [dbo].[P]", "DROP TYPE [dbo].[TT]", "CREATE TYPE [dbo].[TT]",
          "CREATE PROCEDURE dbo.P @t dbo.TT READONLY AS SELECT COUNT(*) AS n"},
         {"ALTER PROCEDURE"}},
        {"the same table type, the other way", ("CREATE TYPE dbo.TT AS TABLE (a int NULL)\nGO\n" + c_sTT), ("CREATE TYPE dbo.TT AS TABLE (a int NULL, b int NULL)\nGO\n" + c_sTT), {"DROP PROCEDURE [dbo].[P]", "DROP TYPE [dbo].[TT]", "CREATE TYPE [dbo].[TT]", "CREATE PROCEDURE dbo.P"}, {}},
        {"an XML schema collection a column uses: the column is untyped while it is made again",
         (c_sXsc2 + c_sXmlTable),
         (c_sXsc1 + c_sXmlTable),
         {"ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml NULL", "DROP XML SCHEMA COLLECTION [dbo].[X]",
          "CREATE XML SCHEMA COLLECTION [X]",
          "AND xml_collection_id = 0)\r\n    ALTER TABLE [dbo].[D] ALTER COLUMN [doc] "
          "xml(CONTENT dbo.X) NULL"},
         {}},
        {"the same collection, the other way", (c_sXsc1 + c_sXmlTable), (c_sXsc2 + c_sXmlTable), {"ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml NULL", "DROP XML SCHEMA COLLECTION [dbo].[X]", "CREATE XML SCHEMA COLLECTION [X]", "ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml(CONTENT dbo.X) NULL"}, {}},
        {"the collection's category alone", (c_sXsc1 + c_sXmlTable), (c_sXsc2 + c_sXmlTable), {"ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml NULL", "DROP XML SCHEMA COLLECTION [dbo].[X]", "CREATE XML SCHEMA COLLECTION [X]", "ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml(CONTENT dbo.X) NULL"}, {}, nullptr, {}, u"\\FULL SCRIPT\\XML SCHEMA COLLS"},
        {"the collection's node alone", (c_sXsc1 + c_sXmlTable), (c_sXsc2 + c_sXmlTable), {"ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml NULL", "DROP XML SCHEMA COLLECTION [dbo].[X]", "CREATE XML SCHEMA COLLECTION [X]", "ALTER TABLE [dbo].[D] ALTER COLUMN [doc] xml(CONTENT dbo.X) NULL"}, {}, nullptr, {}, u"\\FULL SCRIPT\\XML SCHEMA COLLS\\X"},
        {"ALTER XML SCHEMA COLLECTION ... ADD of the source is carried",
         (c_sXsc1 + "ALTER XML SCHEMA COLLECTION dbo.X ADD N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                    "targetNamespace=\"urn:b\"><xsd:element name=\"b\" type=\"xsd:string\"/></xsd:schema>'\nGO\n"),
         "",
         {"CREATE XML SCHEMA COLLECTION [X] AS N'<xsd:schema", "targetNamespace=\"urn:a\"", "targetNamespace=\"urn:b\""},
         {"left out"}},
        {"a schema given another owner and property: altered, never dropped while it holds a table",
         Schema("u1", "new"),
         Schema("dbo", "old"),
         {"ALTER AUTHORIZATION ON SCHEMA::[sales] TO [u1]", "sp_updateextendedproperty"},
         {"DROP SCHEMA", "CREATE SCHEMA"}},
        {"the same schema, the other way", Schema("dbo", "old"), Schema("u1", "new"), {"ALTER AUTHORIZATION ON SCHEMA::[sales] TO [dbo]", "sp_updateextendedproperty"}, {"DROP SCHEMA", "CREATE SCHEMA"}},
        {"an indexed view changed with its rebuilt table: its index after the view",
         "CREATE TABLE dbo.T (id int NOT NULL, v bigint NOT NULL)\nGO\nCREATE VIEW dbo.V WITH SCHEMABINDING AS SELECT id, v "
         "FROM dbo.T\nGO\nCREATE UNIQUE CLUSTERED INDEX IX_V ON dbo.V (id)\nGO\n"
         "EXEC sys.sp_addextendedproperty @name=N'Desc', @value=N'sums', @level0type=N'SCHEMA', @level0name=N'dbo', "
         "@level1type=N'VIEW', @level1name=N'V'\nGO\n",
         "CREATE TABLE dbo.T (id int NOT NULL, v int NOT NULL)\nGO\nCREATE VIEW dbo.V WITH SCHEMABINDING AS SELECT id, v, "
         "1 AS one FROM dbo.T\nGO\nCREATE UNIQUE CLUSTERED INDEX IX_V ON dbo.V (id)\nGO\n",
         {"CREATE TABLE [dbo].[qvtmp_T]", "CREATE VIEW dbo.V WITH SCHEMABINDING AS SELECT id, v FROM",
          "CREATE UNIQUE CLUSTERED INDEX [IX_V]", "sp_addextendedproperty"},
         {}},
        {"a new temporal table: its history table first", Temporal("100"), "", {"CREATE TABLE [dbo].[EmpHistory]", "CREATE TABLE [dbo].[Emp]"}, {}},
        {"a temporal table dropped: versioning off, the table, then its history", "", Temporal("100"), {"ALTER TABLE [dbo].[Emp] SET (SYSTEM_VERSIONING = OFF)", "DROP TABLE [dbo].[Emp]\r\n", "DROP TABLE [dbo].[EmpHistory]"}, {}},
        {"a column of a temporal table changed in place, its history table rebuilt while versioning is off",
         Temporal("100"),
         Temporal("50"),
         {"ALTER TABLE [dbo].[Emp] SET (SYSTEM_VERSIONING = OFF)", "CREATE TABLE [dbo].[qvtmp_EmpHistory]",
          "temporal_type = 0) ALTER TABLE [dbo].[Emp] SET (SYSTEM_VERSIONING = ON"},
         {"qvtmp_Emp]"},
         nullptr,
         {"ALTER TABLE [dbo].[Emp] SET (SYSTEM_VERSIONING = OFF)",
          "ALTER TABLE [dbo].[Emp] ALTER COLUMN [Name] [nvarchar] (100) NOT NULL\r\nGO\r\n",
          "temporal_type = 0) ALTER TABLE [dbo].[Emp] SET (SYSTEM_VERSIONING = ON"}},
        {"a temporal table rebuilt with its history table: the history first, versioning on after both",
         Temporal("100", "bigint"),
         Temporal("100"),
         {"CREATE TABLE [dbo].[qvtmp_EmpHistory]", "CREATE TABLE [dbo].[qvtmp_Emp]",
          "ADD PERIOD FOR SYSTEM_TIME (ValidFrom, ValidTo)",
          "GO\r\nALTER TABLE [dbo].[Emp] SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = dbo.EmpHistory))\r\n"},
         {}},
        {"a memory-optimised table that needs a rebuild is named, not written", Session("50"), Session("100"), {}, {"qvtmp_", "CREATE TABLE"}, "-- Table dbo.Session is left out of this change script: the change needs the memory-optimised table rebuilt"},
        {"the same table, the other way", Session("100"), Session("50"), {}, {"qvtmp_", "CREATE TABLE"}, "-- Table dbo.Session is left out of this change script: the change needs the memory-optimised table rebuilt"},
        {"a memory-optimised table changed in place: each ALTER TABLE alone, never in a user transaction",
         Session("b", true),
         Session("a", false),
         {"ALTER TABLE [dbo].[Session] DROP CONSTRAINT [DF_Name]",
          "ALTER TABLE [dbo].[Session] ADD CONSTRAINT [DF_Name] DEFAULT N'b' FOR [Name]",
          "ALTER TABLE [dbo].[Session] ADD [Extra] [int] NULL"},
         {"TRANSACTION", "@@TRANCOUNT"}},
        {"the same default, the other way", Session("a", false), Session("b", false), {"ALTER TABLE [dbo].[Session] DROP CONSTRAINT [DF_Name]", "ALTER TABLE [dbo].[Session] ADD CONSTRAINT [DF_Name] DEFAULT N'a' FOR [Name]"}, {"TRANSACTION", "@@TRANCOUNT"}},
    };
    for (const TServerCase& c : aCases) {
        SCOPED_TRACE(c.m_sWhy);
        RunState().g_bBatchMode = true;
        m_oRun.m_wsTransformPath = c.m_wsPath;
        m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
        TQVCompareDriver oDriver;
        const TQVComparisonResult kResult =
            RunRequest(oDriver, Utf8ToWide(Script("s.sql", c.m_sSource)), Utf8ToWide(Script("t.sql", c.m_sTarget)), true,
                       Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun)
                .Outcome()
                .m_kResult;
        const std::string sOut = ReadBytes(m_oDir.file("out.sql"));
        if (c.m_sLeftOut) {
            EXPECT_NE(kResult, crSuccess);
            EXPECT_EQ(sOut.rfind(c.m_sLeftOut, 0), 0u) << sOut;
            EXPECT_NE(Errors().find(c.m_sLeftOut + 3), std::string::npos) << Errors();
        } else {
            EXPECT_EQ(kResult, crSuccess) << Errors();
        }
        ExpectInOrder(sOut, c.m_aInOrder);
        ExpectInOrder(sOut, c.m_aAlsoInOrder);
        for (const char* sAbsent : c.m_aAbsent) EXPECT_EQ(sOut.find(sAbsent), std::string::npos) << sAbsent << "\n"
                                                                                                 << sOut;
        EXPECT_EQ(ExecArgumentFaults(sOut), std::vector<std::string>()) << sOut;
        // A history table is dropped (or replaced) only once versioning is off.
        if (const std::size_t iDrop = sOut.find("DROP TABLE [dbo].[EmpHistory]"); iDrop != std::string::npos) {
            EXPECT_LT(sOut.find("SET (SYSTEM_VERSIONING = OFF)"), iDrop) << sOut;
        }
        std::filesystem::remove(m_oDir.file("out.sql"));
    }
}

// Set QV_UPDATE_GOLDEN=1 to rewrite the golden file after a deliberate change.
TEST_F(FullScriptTest, GoldenScriptOfTheExampleSchemas) {
    m_oRun.m_bDisableWarnings = true;  // the target's tables the source lacks go with their rows
    const std::string sOut = Generate(Example("source.sql"), Example("target.sql"), u"\\FULL SCRIPT");
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) WriteBytes(Golden("golden_full_script.sql"), sOut);
    EXPECT_EQ(sOut, ReadBytes(Golden("golden_full_script.sql")));
}

}  // namespace
}  // namespace qv::test
