// A new table's change script states the same table as the script it was written from: read
// back by the parser, the table and every column, constraint and index compare equal.
#include <gtest/gtest.h>

#include "TableRoundTrip.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

using test::LoadSql;
using test::TableOf;

// m_sName becomes the last part of the test's name, so it has to be unique in the table and made
// of characters that googletest accepts there, such as letters and digits. m_sTable holds one
// CREATE TABLE, as the test expects a count of 1, and m_sWhy is printed when a comparison fails.
struct RoundTripCase {
    const char* m_sName;
    const char* m_sTable;
    const char* m_sWhy;
};

// A new row here is a new test without further code, since the suite is instantiated from this
// array.
const RoundTripCase kCases[] = {
    {"ColumnChecks",
     "CREATE TABLE [dbo].[T] (au_id id\r\n  CHECK (au_id like '[0-9][0-9][0-9]-[0-9][0-9]')\r\n"
     "  CONSTRAINT UPKCL_auidind PRIMARY KEY CLUSTERED,\r\n"
     " zip char(5) NULL CHECK (zip like '[0-9][0-9][0-9][0-9][0-9]'),\r\n"
     " lvl tinyint NOT NULL CHECK (lvl >= 10) CHECK NOT FOR REPLICATION (lvl <= 250),\r\n"
     " CHECK (zip <> '00000'))\r\nGO\r\n",
     "unnamed checks written at a column stay column checks; a table check stays a table check"},
    {"NamedColumnCheck",
     "CREATE TABLE [dbo].[T] (emp_id char(9)\r\n  CONSTRAINT PK_emp_id PRIMARY KEY NONCLUSTERED\r\n"
     "  CONSTRAINT CK_emp_id CHECK (emp_id LIKE\r\n     '[A-Z][A-Z][A-Z][1-9][FM]' or\r\n"
     "     emp_id LIKE '[A-Z]-[A-Z][1-9][FM]'),\r\n"
     " hired datetime NOT NULL CONSTRAINT CK_hired CHECK (hired > '19000101') DEFAULT (getdate()),\r\n"
     " CONSTRAINT CK_table CHECK (hired < '99991231'))\r\nGO\r\n",
     "a named check written at a column stays one, a named table check stays ALTER TABLE ADD"},
    {"TypeSpellings",
     "CREATE TABLE [dbo].[T] (a dec(4,2) NOT NULL, b character varying(20) NULL, c double precision NULL,"
     " d national char varying(10) NULL, e character(3) NULL, f char(2) NULL, g decimal(9,3) NULL,"
     " h float(24) NULL, i float NULL, j float(53) NULL, k float(8) NULL)\r\nGO\r\n",
     "a type written by a synonym keeps its spelling, precision, scale and size; float keeps its bits"},
    {"TypedXml",
     "CREATE TABLE [dbo].[T] (a xml([dbo].[Notes]) NULL, b xml(CONTENT dbo.Notes) NULL,"
     " c [xml](DOCUMENT [dbo].[Notes]) NOT NULL, d xml NULL)\r\nGO\r\n",
     "typed xml keeps its schema collection and CONTENT or DOCUMENT as written"},
    {"OddCollectionNames",
     "CREATE TABLE [dbo].[T] (a xml([dbo].[a]]b]) NULL, b xml(\"dbo\".\"my coll\") NULL)\r\nGO\r\n",
     "a collection name holding ] or a blank stays one name"},
    {"ComputedColumns",
     "CREATE TABLE [dbo].[T] (id int NOT NULL, sub money NOT NULL, tax money NOT NULL,\r\n"
     " total AS ISNULL([sub] + [tax], 0) PERSISTED NOT NULL,\r\n"
     " acct AS ISNULL('AW' + dbo.ufnLeadingZeros(id), ''),\r\n"
     " lvl AS ([sub].GetLevel()) PERSISTED, dbl AS(sub * 2))\r\nGO\r\n",
     "computed columns stay computed with their expression, persistence and NOT NULL"},
};

class TableRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The path is text, parsed table, written script, parsed table again, and the first and last
// tables are compared. A fault common to reading both texts could hide here; the literal fragments
// in ColumnClausesAsWritten pin down the written form itself.
TEST_P(TableRoundTrip, NewTableScriptReadsBackEqual) {
    const RoundTripCase& c = GetParam();
    test::ResetSettings();
    test::Settings().m_bParseCheckConstraints = true;
    // Computed expressions compared exactly, as written.
    test::Settings().m_bIgnoreComputedTextParenDiffs = false;
    auto oSource = LoadSql(c.m_sTable);
    // The message after the assertion is evaluated on failure alone, so front() is not called on
    // an empty list.
    ASSERT_TRUE(oSource->m_oMessages.empty()) << WideToUtf8(oSource->m_oMessages.front());
    int iTables = 0;
    // The script against itself first: whatever the round trip shows is the writer's.
    EXPECT_TRUE(test::TablesCompareEqual(*oSource, *LoadSql(c.m_sTable), iTables)) << c.m_sWhy;

    const std::string sScript = test::NewTablesScript(*oSource);
    auto oBack = LoadSql(sScript);
    ASSERT_TRUE(oBack->m_oMessages.empty()) << WideToUtf8(oBack->m_oMessages.front()) << "\n"
                                            << sScript;
    EXPECT_TRUE(test::TablesCompareEqual(*oSource, *oBack, iTables)) << c.m_sWhy << "\n"
                                                                     << sScript;
    // Without the count, a comparison that met no table could look like a success. It is 1 after
    // two comparisons with the same variable, so the helper sets the count and does not add to it.
    EXPECT_EQ(iTables, 1);
}

// The generator turns a row into a readable name, for example
// Tables/TableRoundTrip.NewTableScriptReadsBackEqual/TypedXml, in place of a running number.
INSTANTIATE_TEST_SUITE_P(Tables, TableRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& p) { return std::string(p.param.m_sName); });

// The text the script writes for these columns is T-SQL the server reads the same way.
TEST(TableRoundTripText, ColumnClausesAsWritten) {
    // The settings are shared by the tests, so they are put back first. Unlike the round trip,
    // this test leaves the parsing of check constraints as the reset sets it.
    test::ResetSettings();
    auto oSource = LoadSql(
        "CREATE TABLE [dbo].[T] (emp_id char(9) CONSTRAINT CK_emp_id CHECK (emp_id LIKE '[A-Z]%'),"
        " zip char(5) NULL CHECK (zip like '[0-9]%'), n dec(4,2) NOT NULL, x xml([dbo].[a]]b]) NULL,"
        " q xml(\"my coll\") NULL, total AS ISNULL(a + b, 0) PERSISTED NOT NULL, CHECK (zip <> '0'))\r\nGO\r\n");
    const std::string sScript = test::NewTablesScript(*oSource);
    // Blanks, commas and brackets are part of what is checked. The first column opens with " ("
    // and the others are indented by two blanks. The synonym dec comes out as DEC without brackets
    // while char becomes [char], the doubled ] in a]]b stays doubled, and the quoted "my coll"
    // turns into [my coll].
    const char* const kExpected[] = {
        " ([emp_id] [char] (9)  CONSTRAINT [CK_emp_id] CHECK (emp_id LIKE '[A-Z]%'),",
        "  [zip] [char] (5) NULL CHECK (zip like '[0-9]%'),",
        "  [n] DEC (4,2) NOT NULL,",
        "  [x] [xml]([dbo].[a]]b]) NULL,",
        "  [q] [xml]([my coll]) NULL,",
        "  [total] AS ISNULL(a + b, 0) PERSISTED NOT NULL,",
        "  CHECK (zip <> '0'))",
    };
    // Each fragment may stand anywhere in the script; their order is not checked.
    for (const char* sLine : kExpected) EXPECT_NE(sScript.find(sLine), std::string::npos) << sLine << "\n"
                                                                                          << sScript;
    EXPECT_EQ(sScript.find("ADD CONSTRAINT [CK_emp_id]"), std::string::npos) << "written once, at its column\n"
                                                                             << sScript;
}

// The rebuild creates its table beside the old one, whose constraint names are still taken:
// a named column check is added after the rename, an unnamed one stays in the CREATE.
TEST(TableRoundTripText, RebuildAddsNamedColumnChecksAfterTheRename) {
    test::ResetSettings();
    auto oSource = LoadSql(
        "CREATE TABLE [dbo].[T] (a int NOT NULL CONSTRAINT CK_a CHECK (a > 0), b int NOT NULL CHECK (b > 1))\r\nGO\r\n");
    // The target has the columns in the other order and no checks. The assertion on bDrop below
    // confirms that this pair is rebuilt and not altered in place.
    auto oTarget = LoadSql("CREATE TABLE [dbo].[T] (b int NOT NULL, a int NOT NULL)\r\nGO\r\n");
    TQVSQLStatements oSQL;
    // Starts as false so that a true value afterwards must come from the call.
    bool bDrop = false;
    bool bConvert = false;
    TSQLScripter oScripter(sv2005OrNewer);
    GetSingleTableTransformSQL(TableOf(*oSource, u"T"), TableOf(*oTarget, u"T"), &oScripter, bDrop, TSourceTargetName(), nullptr,
                               bConvert, oSQL, false);
    ASSERT_TRUE(bDrop);
    const std::vector<test::ScriptLine> oLines = test::Lines(oSQL);
    const int iCreate = test::IndexOf(oLines, "CREATE TABLE [dbo].[qvtmp_T]");
    const int iRename = test::IndexOf(oLines, "sp_rename");
    const int iCheck = test::IndexOf(oLines, "ADD CONSTRAINT [CK_a] CHECK (a > 0)");
    ASSERT_GE(iCreate, 0) << test::Text(oSQL);
    EXPECT_GT(iCheck, iRename) << test::Text(oSQL);
    // The search starts at the CREATE. Column a is on the line after it and column b on the
    // second, hence iCreate + 2; the closing parenthesis shows that b ends the table, with its
    // unnamed check still inside.
    EXPECT_EQ(test::IndexOf(oLines, "  [b] [int] NOT NULL CHECK (b > 1))", iCreate), iCreate + 2)
        << test::Text(oSQL);
    // The first mention of the named check from the CREATE onwards is the later ADD CONSTRAINT
    // itself, so the new table's own text does not hold it.
    EXPECT_EQ(test::IndexOf(oLines, "CONSTRAINT [CK_a] CHECK", iCreate), iCheck) << test::Text(oSQL);
}

}  // namespace
}  // namespace qv
