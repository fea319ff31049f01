#include "QVKRV_ChangeScriptFiles.h"

#include <gtest/gtest.h>

#include "QVTestSupport.h"

using namespace qv;

namespace {

struct SplitCase {
    const char16_t* m_wsScript;
    std::vector<WideString> m_aBatches;
    const char* m_sWhy;
};

TEST(SplitScriptIntoBatches, CutsOnlyAtSeparatorLines) {
    const SplitCase aCases[] = {
        {u"A\r\nGO\r\nB", {u"A", u"B"}, "plain separator"},
        {u"A\r\n  go  \r\nB\r\nGO", {u"A", u"B"}, "any case, blanks, last separator"},
        {u"A\r\nGO -- end of part\r\nB", {u"A", u"B"}, "line comment after GO"},
        {u"A\r\nGO /* x */\r\nB", {u"A", u"B"}, "block comment after GO"},
        {u"A\r\nGO 3\r\nB", {u"A", u"A", u"A", u"B"}, "count repeats the batch"},
        {u"A\r\nGOTO lbl\r\nB", {u"A\r\nGOTO lbl\r\nB"}, "GOTO is a statement"},
        {u"A\r\nGO x\r\nB", {u"A\r\nGO x\r\nB"}, "GO followed by something else"},
        {u"A /* start\r\nGO\r\n*/ B", {u"A /* start\r\nGO\r\n*/ B"}, "inside a block comment"},
        {u"A /* a /* b */\r\nGO\r\n*/ B", {u"A /* a /* b */\r\nGO\r\n*/ B"}, "nested block comment"},
        {u"SELECT 'x\r\nGO\r\ny'", {u"SELECT 'x\r\nGO\r\ny'"}, "inside a string"},
        {u"SELECT 'it''s\r\nGO\r\n'", {u"SELECT 'it''s\r\nGO\r\n'"}, "doubled quote in a string"},
        {u"SELECT [a\r\nGO\r\n]", {u"SELECT [a\r\nGO\r\n]"}, "inside a bracketed name"},
        {u"-- 'not a string\r\nGO\r\nB", {u"-- 'not a string", u"B"}, "quote in a line comment"},
        {u"A\r\nGO\r\n  \r\n\r\nGO\r\nB", {u"A", u"B"}, "blank batch skipped"},
        {u"A\nGO\nB", {u"A", u"B"}, "LF line ends"},
    };
    for (const auto& c : aCases) EXPECT_EQ(SplitScriptIntoBatches(c.m_wsScript), c.m_aBatches) << c.m_sWhy;
}

TEST(EncodeScriptText, KeepsEveryCharacter) {
    EXPECT_EQ(EncodeScriptText(u"caf\u00E9"), "caf\xE9");
    EXPECT_EQ(EncodeScriptText(u"\u20AC"), "\x80");  // the euro sign is in Windows-1252
    EXPECT_EQ(EncodeScriptText(u"N'\u0416'"), std::string("\xFF\xFEN\0'\0\x16\x04'\0", 10));
}

TEST(ChangeScriptFiles, OneFileStartsFreshPerComparisonAndAppends) {
    test::TempDir oDir;
    TQVChangeScriptFiles oFiles;
    oFiles.m_kDestination = csdSpecificFolder;
    oFiles.m_wsSpecificFolder = Utf8ToWide(oDir.file("sub/dir"));
    WideString wsName = oFiles.AppendChangeScript(u"X", chsNotApplied);
    EXPECT_EQ(wsName, Utf8ToWide(oDir.file("sub/dir/QVKV_OUT.SQL")));
    oFiles.AppendChangeScript(u"Y", chsSucceeded);
    EXPECT_EQ(test::ReadBytes(oDir.file("sub/dir/QVKV_OUT.SQL")),
              "\r\n/* The following SQL was not applied to the target database */\r\n\r\nX\r\n"
              "\r\n/* Transform operation succeeded for  the following SQL statements */\r\n\r\nY\r\n");
    oFiles.StartComparison();
    oFiles.AppendChangeScript(u"Z", chsFailed);
    EXPECT_EQ(test::ReadBytes(oDir.file("sub/dir/QVKV_OUT.SQL")),
              "\r\n/* TRANSFORM OPERATION FAILED FOR THE FOLLOWING SQL STATEMENTS */\r\n\r\nZ\r\n");
}

TEST(ChangeScriptFiles, AnsiFileBecomesUtf16WhenACharacterNeedsIt) {
    test::TempDir oDir;
    TQVChangeScriptFiles oFiles;
    oFiles.m_bBatchMode = true;
    oFiles.m_wsAlterSQLFile = Utf8ToWide(oDir.file("alt.sql"));
    oFiles.WriteChangeScriptFile(u"\u00E9");
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")), "\xE9\r\n");
    oFiles.WriteChangeScriptFile(u"\u0416");
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")),
              std::string("\xFF\xFE\xE9\0\r\0\n\0\x16\x04\r\0\n\0", 14));
    oFiles.WriteChangeScriptFile(u"a");
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")).size(), 20u);
}

TEST(ChangeScriptFiles, NumberedFilesAndNoDestination) {
    test::TempDir oDir;
    TQVChangeScriptFiles oFiles;
    oFiles.m_kDestination = csdInputFolder;
    oFiles.m_wsTargetScriptFile = Utf8ToWide(oDir.file("target.sql"));
    oFiles.m_bOutputToOneFile = false;
    EXPECT_EQ(oFiles.WriteChangeScriptFile(u"A"), Utf8ToWide(oDir.file("QVKV_OUT_01.SQL")));
    EXPECT_EQ(oFiles.WriteChangeScriptFile(u"B"), Utf8ToWide(oDir.file("QVKV_OUT_02.SQL")));
    EXPECT_EQ(test::ReadBytes(oDir.file("QVKV_OUT_02.SQL")), "B\r\n");

    TQVChangeScriptFiles oNone;
    EXPECT_EQ(oNone.WriteChangeScriptFile(u"A"), WideString(c_wsNoFile));
    // Without the batch flag the -altersql file is not used.
    oNone.m_wsAlterSQLFile = Utf8ToWide(oDir.file("alt.sql"));
    EXPECT_EQ(oNone.WriteChangeScriptFile(u"A"), WideString(c_wsNoFile));
}

TEST(WriteGenerateSQLFile, WarningLineFirst) {
    test::TempDir oDir;
    WriteGenerateSQLFile(Utf8ToWide(oDir.file("g.sql")), u"CREATE X\r\nGO\r\n", true);
    EXPECT_EQ(test::ReadBytes(oDir.file("g.sql")),
              "/* Transform process may fail - data type conversions may not be valid. */\r\n\r\n"
              "CREATE X\r\nGO\r\n\r\n");
}

}  // namespace
