// Tables and table types are written back as the script wrote them, or left out by name: the
// forms SQL Server's own scripting writes (temporal tables, encrypted, sparse and masked
// columns, column sets, memory-optimised table types) and extended properties in every
// spelling each go through the whole road: read, full change script against an empty
// target, read back, compared with the script they came from.
#include <gtest/gtest.h>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"

namespace qv::test {
namespace {

// One row of the test: a script, what the change script made from it has to hold, and how the run
// ends. For a row with m_bLeftOut set, the test body looks for the table dbo.Odd by name, so a new
// row of that kind has to use that table too.
struct TReadWholeCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores.
    const char* m_sName;
    const char* m_sScript;
    // Lines the change script holds, each as a part of one line.
    std::vector<const char*> m_aExpected;
    // The script names the object as left out; the run fails.
    bool m_bLeftOut;
    const char* m_sWhy;
};

// The expected lines differ from the scripts where the writer has a form of its own: column names
// and types get brackets, a length stands after a blank, and datetime2(7) loses its 7, which is
// the server's default. The period clause keeps the text of the script, so HiddenPeriodColumns
// expects (SysStart, SysEnd) without brackets. A comma or closing parenthesis at the end of a line
// also shows where in the table the part stands. Extended properties come back as EXEC with N''
// literals, while 'user' keeps its lower case.
const TReadWholeCase c_aCases[] = {
    {"Temporal",
     "CREATE TABLE [dbo].[EmpHistory]([Id] [int] NOT NULL, [ValidFrom] [datetime2](7) NOT NULL,"
     " [ValidTo] [datetime2](7) NOT NULL) ON [PRIMARY]\r\nGO\r\n"
     "CREATE TABLE [dbo].[Emp](\r\n\t[Id] [int] NOT NULL,\r\n"
     "\t[ValidFrom] [datetime2](7) GENERATED ALWAYS AS ROW START NOT NULL,\r\n"
     "\t[ValidTo] [datetime2](7) GENERATED ALWAYS AS ROW END NOT NULL,\r\n"
     " CONSTRAINT [PK_Emp] PRIMARY KEY CLUSTERED \r\n(\r\n\t[Id] ASC\r\n)WITH (PAD_INDEX = OFF) ON [PRIMARY],\r\n"
     "\tPERIOD FOR SYSTEM_TIME ([ValidFrom], [ValidTo])\r\n) ON [PRIMARY]\r\nWITH\r\n(\r\n"
     "SYSTEM_VERSIONING = ON ( HISTORY_TABLE = [dbo].[EmpHistory] )\r\n)\r\nGO\r\n",
     {"  [ValidFrom] [datetime2] GENERATED ALWAYS AS ROW START NOT NULL,",
      "  [ValidTo] [datetime2] GENERATED ALWAYS AS ROW END NOT NULL,",
      "  CONSTRAINT [PK_Emp] PRIMARY KEY CLUSTERED  ([Id] ASC) WITH (PAD_INDEX = OFF),",
      "  PERIOD FOR SYSTEM_TIME ([ValidFrom], [ValidTo]))",
      " WITH (SYSTEM_VERSIONING = ON ( HISTORY_TABLE = [dbo].[EmpHistory] ))"},
     false,
     "both period columns, the primary key inside the CREATE (versioning needs it), the period and "
     "the versioning with its history table"},
    {"HiddenPeriodColumns",
     "CREATE TABLE dbo.Dept (Id int NOT NULL PRIMARY KEY CLUSTERED,\r\n"
     " SysStart datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,\r\n"
     " SysEnd datetime2 GENERATED ALWAYS AS ROW END HIDDEN NOT NULL,\r\n"
     " PERIOD FOR SYSTEM_TIME (SysStart, SysEnd))\r\nGO\r\n",
     {"  [SysStart] [datetime2] GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,",
      "  PERIOD FOR SYSTEM_TIME (SysStart, SysEnd))"},
     false,
     "HIDDEN period columns of a table without versioning yet"},
    {"Encrypted",
     "CREATE TABLE [dbo].[Patients](\r\n\t[PatientId] [int] IDENTITY(1,1) NOT NULL,\r\n"
     "\t[SSN] [char](11) COLLATE Latin1_General_BIN2 ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK1], "
     "ENCRYPTION_TYPE = Deterministic, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,\r\n"
     "\t[FirstName] [nvarchar](50) NULL,\r\n\t[LastName] [nvarchar](50) NULL,\r\n"
     "\t[BirthDate] [date] ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK1], ENCRYPTION_TYPE = Randomized, "
     "ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,\r\n\t[City] [nvarchar](50) NULL)\r\nGO\r\n",
     {"  [SSN] [char] (11) COLLATE Latin1_General_BIN2 ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK1], "
      "ENCRYPTION_TYPE = Deterministic, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,",
      "  [FirstName] [nvarchar] (50) NULL,", "  [LastName] [nvarchar] (50) NULL,",
      "  [BirthDate] [date] ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK1], ENCRYPTION_TYPE = Randomized, "
      "ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,",
      "  [City] [nvarchar] (50) NULL)"},
     false,
     "the encryption clause stays at its column and the columns after it stay in the table"},
    {"SparseAndColumnSet",
     "CREATE TABLE dbo.Docs (Id int NOT NULL, Title varchar(20) SPARSE NULL, Pages int SPARSE NULL,\r\n"
     " Props xml COLUMN_SET FOR ALL_SPARSE_COLUMNS)\r\nGO\r\n",
     {"  [Title] [varchar] (20) SPARSE NULL,", "  [Pages] [int] SPARSE NULL,",
      "  [Props] [xml] COLUMN_SET FOR ALL_SPARSE_COLUMNS )"},
     false,
     "sparse columns and the column set are written as such, not as plain columns"},
    {"Masked",
     "CREATE TABLE dbo.Members (Id int NOT NULL, Email varchar(100) MASKED WITH (FUNCTION = 'email()') NULL)\r\nGO\r\n",
     {"  [Email] [varchar] (100) MASKED WITH (FUNCTION = 'email()') NULL)"},
     false,
     "a masked column keeps its mask"},
    {"MemoryOptimisedType",
     "CREATE TYPE [Sales].[DetailType] AS TABLE(\r\n\t[OrderQty] [smallint] NOT NULL,\r\n"
     "\t[ProductID] [int] NOT NULL,\r\n\tINDEX [IX_ProductID] NONCLUSTERED HASH \r\n(\r\n\t[ProductID]\r\n)"
     "WITH ( BUCKET_COUNT = 8)\r\n)\r\nWITH ( MEMORY_OPTIMIZED = ON )\r\nGO\r\n",
     {"CREATE TYPE [Sales].[DetailType] AS TABLE (",
      "  INDEX [IX_ProductID] NONCLUSTERED HASH ([ProductID]) "
      "WITH (BUCKET_COUNT = 8)) WITH (MEMORY_OPTIMIZED = ON)"},
     false,
     "MEMORY_OPTIMIZED = ON of a table type is kept with its hash index"},
    {"ExtendedPropertyBracketedSysExecute",
     "CREATE TABLE [dbo].[T] ([a] [int] NULL)\r\nGO\r\n"
     "EXECUTE [sys].[sp_addextendedproperty] N'MS_Description', N'The table.', N'SCHEMA', [dbo], N'TABLE', [T];\r\n"
     "EXECUTE [sys].[sp_addextendedproperty] N'MS_Description', N'A column.', N'SCHEMA', [dbo], N'TABLE', [T], "
     "N'COLUMN', [a];\r\nGO\r\n",
     {"EXEC sp_addextendedproperty N'MS_Description', N'The table.', N'SCHEMA', N'dbo', N'TABLE', N'T'",
      "EXEC sp_addextendedproperty N'MS_Description', N'A column.', N'SCHEMA', N'dbo', N'TABLE', N'T', N'COLUMN', N'a'"},
     false,
     "EXECUTE [sys].[sp_...] with bracketed level names, as SQL Server's own scripting writes them"},
    {"ExtendedPropertyNamedArguments",
     "CREATE TABLE [dbo].[T] ([a] [int] NULL)\r\nGO\r\n"
     "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = 'Named.', @level0type = N'SCHEMA', "
     "@level0name = 'dbo', @level1type = N'TABLE', @level1name = N'T'\r\nGO\r\n",
     {"EXEC sp_addextendedproperty N'MS_Description', N'Named.', N'SCHEMA', N'dbo', N'TABLE', N'T'"},
     false,
     "named arguments, N'' and '' literals mixed"},
    {"ExtendedPropertyPlainSpUnquotedOwner",
     "CREATE TABLE [dbo].[T] ([a] [int] NULL)\r\nGO\r\n"
     "EXEC [sp_addextendedproperty] 'MS_Description', 'Plain.', 'user', 'dbo', 'table', 'T'\r\nGO\r\n"
     "EXEC dbo.[sp_addextendedproperty] 'Other', 'Second.', 'user', 'dbo', 'table', 'T', 'column', 'a'\r\nGO\r\n",
     {"EXEC sp_addextendedproperty N'MS_Description', N'Plain.', N'user', N'dbo', N'table', N'T'",
      "EXEC sp_addextendedproperty N'Other', N'Second.', N'user', N'dbo', N'table', N'T', N'column', N'a'"},
     false,
     "a bracketed procedure name with and without its owner"},
    {"UnreadColumnClause",
     "CREATE TABLE [dbo].[Kept] ([a] [int] NULL)\r\nGO\r\n"
     "CREATE TABLE [dbo].[Odd] ([a] [int] NOT NULL, [b] [int] FANCY_STORAGE NULL, [c] [int] NULL)\r\nGO\r\n",
     {"-- Table dbo.Odd is left out of this change script: the source script's definition of it was not "
      "read whole",
      "CREATE TABLE [dbo].[Kept]"},
     true,
     "a clause the reader does not know leaves the table out by name, never shortened"},
};

// One batch comparison with its report and error file, and the change script the run asks.
class FullScriptRun : public FullScriptBatchTest {
protected:
    // Compares two scripts and returns the kind of result. Each call writes report.txt and
    // errors.txt at the same paths, so a test reads them before it runs again. The settings in
    // m_oRun belong to the fixture: what a test changes there holds for its later calls.
    TQVComparisonResult Run(const std::string& p_sSource, const std::string& p_sTarget) {
        // A new driver for each run, so that nothing the first comparison kept in it reaches the
        // second.
        TQVCompareDriver oDriver;
        return RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true,
                          Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true,
                          m_oRun)
            .Outcome()
            .m_kResult;
    }
};

class ReadWhole : public FullScriptRun, public ::testing::WithParamInterface<TReadWholeCase> {};

TEST_P(ReadWhole, WrittenBackAsWrittenOrLeftOutByName) {
    const TReadWholeCase& c = GetParam();
    SCOPED_TRACE(c.m_sWhy);
    const std::string sSource = m_oDir.file("source.sql");
    WriteBytes(sSource, c.m_sScript);
    // Against an empty target every object of the source is new, so the change script has to
    // create all of them.
    WriteBytes(m_oDir.file("empty.sql"), "");
    const TQVComparisonResult kResult = Run(sSource, m_oDir.file("empty.sql"));
    // Read now, because the second run below writes its own errors to the same path.
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    // Each part may stand anywhere in the script, so the order of the lines is not checked here.
    // EXPECT_NE goes on after a miss, and one run shows all the lines that are absent.
    for (const char* sLine : c.m_aExpected) EXPECT_NE(sScript.find(sLine), std::string::npos) << sLine << "\n"
                                                                                              << sScript;
    // Such a row expects a script even though the run fails: the loop above has already looked for
    // the Kept table and for the comment that names Odd.
    if (c.m_bLeftOut) {
        EXPECT_EQ(kResult, crTransformFailed) << "a run that left something out does not succeed";
        EXPECT_NE(sErrors.find("Error During Transform: Table dbo.Odd is left out"), std::string::npos) << sErrors;
        // The table is named twice in the error file, once by the reader and once by the
        // transform.
        EXPECT_NE(sErrors.find("TABLE dbo.Odd NOT READ WHOLE"), std::string::npos) << "named when read\n"
                                                                                   << sErrors;
        EXPECT_EQ(sScript.find("CREATE TABLE [dbo].[Odd]"), std::string::npos) << sScript;
        return;
    }
    // Asserted, because the second run takes out.sql as its input.
    ASSERT_EQ(kResult, crSuccess) << sErrors;
    EXPECT_EQ(sErrors.find("Parse Error"), std::string::npos) << sErrors;

    // Read back and compared with the script it came from: nothing differs.
    m_oRun.m_wsTransformPath.clear();
    // Both script settings are emptied, since this run reads out.sql as its target and is wanted
    // for its report alone.
    m_oRun.m_wsGenerateFile.clear();
    ASSERT_EQ(Run(sSource, m_oDir.file("out.sql")), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
    // The text before and after the number is part of the search, so a count such as 10 does not
    // pass for 0.
    EXPECT_NE(sReport.find("\r\nDifferences =  0\r\n"), std::string::npos) << sReport << "\n"
                                                                           << sScript;
}

INSTANTIATE_TEST_SUITE_P(Forms, ReadWhole, ::testing::ValuesIn(c_aCases),
                         [](const ::testing::TestParamInfo<TReadWholeCase>& p) { return std::string(p.param.m_sName); });

// Clauses kept as written compare as statements do, letter case and the layout of blanks
// beside parentheses, commas and equals signs aside: a database scripted by the server and a
// hand-written script of the same table are alike.
TEST_F(FullScriptBatchTest, KeptClausesCompareAsStatements) {
    // The clause with blanks as the server writes it; the second row below sets it against the
    // same clause without them. SQL Server wants a BIN2 collation on a character column with
    // deterministic encryption, hence the COLLATE in the rows that use it.
    const std::string sEncrypted =
        "ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [K], ENCRYPTION_TYPE = Deterministic, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256')";
    const struct {
        std::string m_sSource, m_sTarget;
        // One changed column counts as 3 because the entries above it in the report count as well.
        // Column a is alike on both sides and adds nothing.
        int m_iDifferences;
        const char* m_sWhy;
    } aCases[] = {
        {"[c] int SPARSE NULL", "[c] int sparse NULL", 0, "letter case"},
        {"[c] char(11) COLLATE Latin1_General_BIN2 " + sEncrypted + " NOT NULL",
         "[c] char(11) COLLATE Latin1_General_BIN2 ENCRYPTED WITH(COLUMN_ENCRYPTION_KEY=[K],ENCRYPTION_TYPE=Deterministic,"
         "ALGORITHM='AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL",
         0, "blanks beside parentheses, commas and equals signs"},
        {"[c] int SPARSE NULL", "[c] int NULL", 3, "sparse against plain: the table, its category and the column"},
        {"[c] char(11) COLLATE Latin1_General_BIN2 " + sEncrypted + " NOT NULL",
         "[c] char(11) COLLATE Latin1_General_BIN2 NOT NULL", 3, "encrypted against plain"},
    };
    m_oRun.m_wsTransformPath.clear();
    m_oRun.m_wsGenerateFile.clear();
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_sWhy);
        // Both files are written anew for each row and differ in column c alone, so any difference
        // counted comes from its clause.
        WriteBytes(m_oDir.file("s.sql"), "CREATE TABLE dbo.T ([a] int NULL, " + c.m_sSource + ")\r\nGO\r\n");
        WriteBytes(m_oDir.file("t.sql"), "CREATE TABLE dbo.T ([a] int NULL, " + c.m_sTarget + ")\r\nGO\r\n");
        TQVCompareDriver oDriver;
        // Run belongs to FullScriptRun, so the request is written out here. The flag before m_oRun
        // is false, where Run passes true. A run that fails ends the test, and the rows after it
        // are not tried.
        ASSERT_EQ(RunRequest(oDriver, Utf8ToWide(m_oDir.file("s.sql")), Utf8ToWide(m_oDir.file("t.sql")), true,
                             Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", false,
                             m_oRun)
                      .Outcome()
                      .m_kResult,
                  crSuccess);
        const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
        EXPECT_NE(sReport.find("\r\nDifferences =  " + std::to_string(c.m_iDifferences) + "\r\n"), std::string::npos)
            << sReport;
    }
}

// A table the script creates and later drops is no object of its side: neither the report
// nor the change script names it. Before, it was still created and listed twice.
TEST_F(FullScriptRun, TableCreatedThenDroppedIsGone) {
    const std::string sSource = m_oDir.file("source.sql");
    // Gone has a trigger of its own, which SQL Server drops along with the table, and the
    // procedure is created, dropped and created again with another body. The script has to be
    // followed statement by statement to know what is left: Keep and the p that selects 2.
    WriteBytes(sSource,
               "CREATE TABLE [dbo].[Keep] ([a] [int] NULL)\r\nGO\r\n"
               "CREATE TABLE [dbo].[Gone] ([a] [int] NULL)\r\nGO\r\n"
               "CREATE TRIGGER [dbo].[trGone] ON [dbo].[Gone] AFTER INSERT AS SELECT 1\r\nGO\r\n"
               "DROP TABLE [dbo].[Gone]\r\nGO\r\n"
               "CREATE PROCEDURE dbo.p AS SELECT 1\r\nGO\r\nDROP PROCEDURE dbo.p\r\nGO\r\n"
               "CREATE PROCEDURE dbo.p AS SELECT 2\r\nGO\r\n");
    WriteBytes(m_oDir.file("empty.sql"), "");
    ASSERT_EQ(Run(sSource, m_oDir.file("empty.sql")), crSuccess);
    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
    // Also covers the trigger, whose name trGone holds the same word.
    EXPECT_EQ(sScript.find("Gone"), std::string::npos) << sScript;
    EXPECT_EQ(sReport.find("Gone"), std::string::npos) << sReport;
    // Shows that the script is not simply empty, in which case the searches above would pass as
    // well.
    EXPECT_NE(sScript.find("CREATE TABLE [dbo].[Keep]"), std::string::npos) << sScript;
    EXPECT_NE(sScript.find("SELECT 2"), std::string::npos) << "the procedure as the script leaves it\n"
                                                           << sScript;
    // SELECT 1 stood in the trigger and in the first body of p, so neither may have been carried
    // over.
    EXPECT_EQ(sScript.find("SELECT 1"), std::string::npos) << sScript;
}

// Users, roles and their members, sequences and synonyms are written by the full script in an
// order the server takes: a user before the role it owns and the role before its members and
// the schema it owns, the schema before its sequence, the sequence before the default that
// uses it. What a change script does not carry is named at its head and in the error file,
// and never run: the database, a USE, a sqlcmd line, a user with a password.
TEST_F(FullScriptRun, PrincipalsSequencesAndSynonymsInAnOrderTheServerTakes) {
    const std::string sSource = m_oDir.file("source.sql");
    // The last batch holds a SELECT after the sequence. Written back as one text, it would run
    // that SELECT on the target, so dbo.Odd is expected among the statements that are named
    // instead.
    WriteBytes(sSource,
               ":setvar DatabaseName \"Other\"\r\n"
               "CREATE DATABASE [Other]\r\nGO\r\nUSE [Other]\r\nGO\r\n"
               "CREATE USER [amy0] WITHOUT LOGIN WITH DEFAULT_SCHEMA=[dbo]\r\nGO\r\n"
               "CREATE ROLE [Managers] AUTHORIZATION [amy0]\r\nGO\r\n"
               "ALTER ROLE [Managers] ADD MEMBER [amy0]\r\nGO\r\n"
               "CREATE SCHEMA [Demo] AUTHORIZATION [Managers]\r\nGO\r\n"
               "CREATE SEQUENCE Demo.ID_Seq AS int START WITH 1 INCREMENT BY 1 NO CYCLE;\r\nGO\r\n"
               "CREATE TABLE [Demo].[T] ([id] [int] NOT NULL CONSTRAINT [DF_T_id] DEFAULT (NEXT VALUE FOR "
               "[Demo].[ID_Seq]))\r\nGO\r\n"
               "CREATE SYNONYM [dbo].[MyT] FOR [Demo].[T]\r\nGO\r\n"
               "CREATE SEQUENCE dbo.Odd START WITH 1 SELECT 'x'\r\nGO\r\n");
    WriteBytes(m_oDir.file("empty.sql"), "");
    // The run succeeds although four statements are left out, unlike the table in ReadWhole that
    // was not read whole, which makes the run fail.
    ASSERT_EQ(Run(sSource, m_oDir.file("empty.sql")), crSuccess)
        << ReadBytes(m_oDir.file("errors.txt"));
    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    // Some statements come back in another form: ALTER ROLE with ADD MEMBER turns into
    // sp_addrolemember, and the role's owner loses its brackets. The synonym is looked for on its
    // own further down, without regard to its place.
    const char* aInOrder[] = {"CREATE USER [amy0] WITHOUT LOGIN WITH DEFAULT_SCHEMA=[dbo]",
                              "CREATE ROLE [Managers] AUTHORIZATION amy0",
                              "EXECUTE sp_addrolemember N'Managers', N'amy0'",
                              "CREATE SCHEMA [Demo] AUTHORIZATION [Managers]",
                              "CREATE SEQUENCE Demo.ID_Seq AS int START WITH 1 INCREMENT BY 1 NO CYCLE;",
                              "CREATE TABLE [Demo].[T]"};
    std::size_t iLast = 0;
    for (const char* sStatement : aInOrder) {
        // Searches from the start of the script, so the first occurrence counts. If that one stood
        // before the previous statement, the comparison with iLast would fail even with a second
        // occurrence in the right place.
        const std::size_t iAt = sScript.find(sStatement);
        ASSERT_NE(iAt, std::string::npos) << sStatement << "\n"
                                          << sScript;
        EXPECT_GT(iAt, iLast) << sStatement << " stands after the one before it\n"
                              << sScript;
        iLast = iAt;
    }
    EXPECT_NE(sScript.find("CREATE SYNONYM [dbo].[MyT] FOR [Demo].[T]"), std::string::npos) << sScript;
    for (const char* sNamed : {"Database: Other", "Sequence: dbo.Odd", "USE [Other]", ":setvar DatabaseName \"Other\""}) {
        const std::string sLine = std::string("Statement \"") + sNamed + "\" of the source is left out of this change script";
        EXPECT_NE(sScript.find("-- " + sLine), std::string::npos) << sScript;
        EXPECT_NE(sErrors.find(sLine), std::string::npos) << sErrors;
    }
    // The leading line break limits the search to the start of a line. The note that begins with
    // -- Statement "USE [Other]" holds the same words further in and does not match.
    for (const char* sNotRun : {"CREATE DATABASE", "USE [Other]", ":setvar", "SELECT 'x'"})
        EXPECT_EQ(sScript.find(std::string("\n") + sNotRun), std::string::npos) << sNotRun << "\n"
                                                                                << sScript;

    // Read back: what differs is what the head names.
    m_oRun.m_wsTransformPath.clear();
    m_oRun.m_wsGenerateFile.clear();
    ASSERT_EQ(Run(sSource, m_oDir.file("out.sql")), crSuccess);
    const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
    // The four are the database, the sequence dbo.Odd, the USE and the :setvar, which out.sql
    // names in comments without carrying them out.
    EXPECT_NE(sReport.find("\r\nDifferences =  4\r\n"), std::string::npos) << "the four named\n"
                                                                           << sReport;
    for (const char* sEqual : {"=   dbo.amy0", "=   dbo.Managers", "=   Demo.T"})
        EXPECT_NE(sReport.find(sEqual), std::string::npos) << sEqual << "\n"
                                                           << sReport;
}

// Rebuilding a history table alone while its temporal table keeps versioning on is refused by
// the server: the versioning is turned off before the rebuild and on again after it.
TEST_F(FullScriptRun, HistoryTableRebuiltWithVersioningOffAroundIt) {
    const std::string sTemporal =
        "CREATE TABLE [dbo].[Dept] ([id] [int] NOT NULL CONSTRAINT [PK_Dept] PRIMARY KEY CLUSTERED, "
        "[ValidFrom] [datetime2](7) GENERATED ALWAYS AS ROW START NOT NULL, "
        "[ValidTo] [datetime2](7) GENERATED ALWAYS AS ROW END NOT NULL, PERIOD FOR SYSTEM_TIME ([ValidFrom], [ValidTo])) "
        "WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[DeptHistory]))\r\nGO\r\n";
    // Left open after the last column, so that each side can end it differently.
    const std::string sHistory =
        "CREATE TABLE [dbo].[DeptHistory] ([id] [int] NOT NULL, [ValidFrom] [datetime2](7) "
        "NOT NULL, [ValidTo] [datetime2](7) NOT NULL";
    WriteBytes(m_oDir.file("source.sql"), sHistory + ")\r\nGO\r\n" + sTemporal);
    // The target's extra column old is the one difference, and it is enough to have the history
    // table rebuilt.
    WriteBytes(m_oDir.file("target.sql"), sHistory + ", [old] [int] NULL)\r\nGO\r\n" + sTemporal);
    ASSERT_EQ(Run(m_oDir.file("source.sql"), m_oDir.file("target.sql")), crSuccess)
        << ReadBytes(m_oDir.file("errors.txt"));
    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    // In sys.tables a temporal_type of 2 is a table with versioning on and 0 an ordinary one. The
    // conditions make each statement do nothing when the table is missing or already in the state
    // wanted.
    const std::string sOff =
        "IF EXISTS (SELECT * FROM sys.tables WHERE object_id = object_id(N'[dbo].[Dept]') AND "
        "temporal_type = 2) ALTER TABLE [dbo].[Dept] SET (SYSTEM_VERSIONING = OFF)";
    const std::string sOn =
        "IF EXISTS (SELECT * FROM sys.tables WHERE object_id = object_id(N'[dbo].[Dept]') AND "
        "temporal_type = 0) ALTER TABLE [dbo].[Dept] SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = "
        "[dbo].[DeptHistory]))";
    const std::size_t iOff = sScript.find(sOff), iOn = sScript.find(sOn);
    const std::size_t iRebuild = sScript.find("DROP TABLE [dbo].[DeptHistory]");
    // All three are asserted before they are compared: npos is the largest value of its type, so a
    // missing statement would otherwise count as standing after everything else.
    ASSERT_NE(iRebuild, std::string::npos) << sScript;
    ASSERT_NE(iOff, std::string::npos) << sScript;
    ASSERT_NE(iOn, std::string::npos) << sScript;
    EXPECT_LT(iOff, sScript.find("BEGIN TRANSACTION")) << "off before the rebuild's transaction\n"
                                                       << sScript;
    // rfind takes the last commit, so the statement has to stand after the whole rebuild even if
    // more than one transaction is written.
    EXPECT_GT(iOn, sScript.rfind("COMMIT TRANSACTION")) << "on after it, whichever way it ended\n"
                                                        << sScript;
    // Starts one character past the first match, which would otherwise be found again.
    EXPECT_EQ(sScript.find(sOff, iOff + 1), std::string::npos) << "once\n"
                                                               << sScript;
}

}  // namespace
}  // namespace qv::test
