#include "QVKRV_ChangeScriptFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include "QVKRV_Classes2.h"
#include "QVTestSupport.h"

using namespace qv;

namespace {

// The texts as the pieces of one script, and that script joined.
std::vector<TQVTextSpan> PiecesOf(const std::vector<WideString>& p_aTexts, WideString& p_wsJoined) {
    std::vector<TQVTextSpan> aPieces;
    for (const WideString& ws : p_aTexts) {
        p_wsJoined += ws;
        aPieces.push_back(ws);
    }
    return aPieces;
}

// The bytes of a script file holding the text, worked out on their own.
std::string ExpectedBytes(const WideString& p_ws) {
    if (std::all_of(p_ws.begin(), p_ws.end(), [](char16_t c) { return c < 128; }))
        return std::string(p_ws.begin(), p_ws.end());
    if (std::all_of(p_ws.begin(), p_ws.end(), [](char16_t c) { return c < 256; }))
        return "\xEF\xBB\xBF" + WideToUtf8(p_ws);
    std::string s = "\xFF\xFE";
    for (char16_t c : p_ws) s += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return s;
}

// No change script is 8-bit text without a mark: a UTF-8 client (sqlcmd here, every editor)
// showed "caf\xE9" broken.
TEST(EncodeScriptText, KeepsEveryCharacter) {
    EXPECT_EQ(EncodeScriptText(u"GO"), "GO") << "plain ASCII needs no mark";
    EXPECT_EQ(EncodeScriptText(u"caf\u00E9"),
              "\xEF\xBB\xBF"
              "caf\xC3\xA9")
        << "Latin-1: UTF-8 with its mark";
    EXPECT_EQ(EncodeScriptText(u"\u20AC"), std::string("\xFF\xFE\xAC\x20", 4)) << "above 255: UTF-16 as before";
    EXPECT_EQ(EncodeScriptText(u"N'\u0416'"), std::string("\xFF\xFEN\0'\0\x16\x04'\0", 10));
}

// A script written from its pieces (head, statements, delimiters) has the bytes of the joined
// text: one encoding for the whole file, whichever piece holds the character that decides it,
// and the same bytes where the pieces are gathered in blocks.
TEST(EncodeScriptText, PiecesGiveTheBytesOfTheirJoinedText) {
    const WideString wsLong(70000, u'x');
    const std::vector<std::vector<WideString>> aCases = {
        {u"GO", u"\r\n", u"SELECT 1"},
        {u"SELECT 1\r\n", u"N'caf\u00E9'", u"\r\nGO\r\n"},
        {u"-- head\r\n", u"SELECT 1", u"\r\nGO\r\n", u"N'\u0416'"},
        {wsLong, u"caf\u00E9", wsLong, u"\r\n"},
        {u"", u"", u"A"},
        {}};
    for (const auto& aTexts : aCases) {
        WideString wsJoined;
        const std::vector<TQVTextSpan> aPieces = PiecesOf(aTexts, wsJoined);
        EXPECT_EQ(EncodeScriptPieces(aPieces), EncodeScriptText(wsJoined)) << WideToUtf8(wsJoined).substr(0, 40);
    }
}

// A new comparison's first change used to empty the file: the changes recorded before and
// not yet run were lost.
TEST(ChangeScriptFiles, OneFileKeepsEarlierComparisonsAndHeadsEachOne) {
    test::TempDir oDir;
    TQVChangeScriptFiles oFiles;
    oFiles.m_kDestination = csdSpecificFolder;
    oFiles.m_wsSpecificFolder = Utf8ToWide(oDir.file("sub/dir"));
    WideString wsName = oFiles.AppendChangeScript(u"X", chsNotApplied);
    EXPECT_EQ(wsName, Utf8ToWide(oDir.file("sub/dir/QVKV_OUT.SQL")));
    oFiles.AppendChangeScript(u"Y", chsSucceeded);
    const std::string sFirst =
        "\r\n/* The following SQL was not applied to the target database */\r\n\r\nX\r\n"
        "\r\n/* Transform operation succeeded for  the following SQL statements */\r\n\r\nY\r\n";
    EXPECT_EQ(test::ReadBytes(oDir.file("sub/dir/QVKV_OUT.SQL")), sFirst);
    oFiles.StartComparison(u"/* Comparison two */\r\n");
    oFiles.AppendChangeScript(u"Z", chsFailed);
    oFiles.AppendChangeScript(u"W", chsNotApplied);
    EXPECT_EQ(test::ReadBytes(oDir.file("sub/dir/QVKV_OUT.SQL")),
              sFirst +
                  "\r\n/* Comparison two */\r\n"
                  "\r\n/* TRANSFORM OPERATION FAILED FOR THE FOLLOWING SQL STATEMENTS */\r\n\r\nZ\r\n"
                  "\r\n/* The following SQL was not applied to the target database */\r\n\r\nW\r\n");
}

// A change script may hold literals (defaults, data, a login's password): its file is made
// as the user's umask says, never more open, and a file the user made private stays so when a
// later change is added to it (the whole file is written again).
TEST(ChangeScriptFiles, FilesTakeTheUmaskAndAPrivateFileStaysPrivate) {
    test::TempDir oDir;
    const auto ModeOf = [](const std::string& p_sPath) {
        struct stat oInfo {};
        EXPECT_EQ(::stat(p_sPath.c_str(), &oInfo), 0) << p_sPath;
        return oInfo.st_mode & 07777;
    };
    TQVChangeScriptFiles oFiles;
    oFiles.m_kDestination = csdSpecificFolder;
    oFiles.m_wsSpecificFolder = Utf8ToWide(oDir.path().string());
    const mode_t iOldMask = ::umask(077);
    oFiles.AppendChangeScript(u"X", chsNotApplied);
    WriteGenerateSQLFile(Utf8ToWide(oDir.file("generated.sql")), u"CREATE LOGIN [a] WITH PASSWORD = N'x'", false);
    ::umask(022);
    oFiles.AppendChangeScript(u"Y", chsNotApplied);
    WriteGenerateSQLFile(Utf8ToWide(oDir.file("generated.sql")), u"SELECT 1", false);
    test::WriteBytes(oDir.file("shared.sql"), "");
    ::chmod(oDir.file("shared.sql").c_str(), 0644);
    WriteScriptTextFile(Utf8ToWide(oDir.file("shared.sql")), u"SELECT 2");
    WriteScriptTextFile(Utf8ToWide(oDir.file("new.sql")), u"SELECT 3");
    ::umask(iOldMask);
    EXPECT_EQ(ModeOf(oDir.file("QVKV_OUT.SQL")), 0600u);
    EXPECT_EQ(ModeOf(oDir.file("generated.sql")), 0600u);
    EXPECT_EQ(ModeOf(oDir.file("shared.sql")), 0644u) << "a replaced file keeps its permissions";
    EXPECT_EQ(ModeOf(oDir.file("new.sql")), 0644u);
    EXPECT_NE(test::ReadBytes(oDir.file("QVKV_OUT.SQL")).find("Y"), std::string::npos);
}

TEST(ChangeScriptFiles, NumberedFilesOfALaterComparisonPassOverTheEarlierOnes) {
    test::TempDir oDir;
    TQVChangeScriptFiles oFiles;
    oFiles.m_kDestination = csdSpecificFolder;
    oFiles.m_wsSpecificFolder = Utf8ToWide(oDir.path().string());
    oFiles.m_bOutputToOneFile = false;
    oFiles.StartComparison(u"/* one */\r\n");
    oFiles.WriteChangeScriptFile(u"A");
    oFiles.WriteChangeScriptFile(u"B");
    oFiles.StartComparison(u"/* two */\r\n");
    EXPECT_EQ(oFiles.WriteChangeScriptFile(u"C"), Utf8ToWide(oDir.file("QVKV_OUT_03.SQL")));
    EXPECT_EQ(test::ReadBytes(oDir.file("QVKV_OUT_01.SQL")), "\r\n/* one */\r\nA\r\n");
    EXPECT_EQ(test::ReadBytes(oDir.file("QVKV_OUT_03.SQL")), "\r\n/* two */\r\nC\r\n");
}

TEST(ComparisonHeadingLine, NamesBothSidesWithoutLoginAndCannotEndTheCommentEarly) {
    const std::time_t t = 1'000'000'000;
    std::tm oTm{};
    localtime_r(&t, &oTm);
    char sTime[32];
    std::strftime(sTime, sizeof sTime, "%Y-%m-%d %H:%M:%S", &oTm);
    const struct {
        const char16_t* m_wsSource;
        const char16_t* m_wsTarget;
        std::string m_sSides;
    } aCases[] = {
        {u"/x/a.sql", u"/x/b.sql", "\"/x/a.sql\" with \"/x/b.sql\""},
        {u"||srv|Sales|/x/s.sql|sa|secret", u"/x/b.sql", "database \"Sales\" on \"srv\" with \"/x/b.sql\""},
        {u"/x/odd*/name.sql", u"/x/b.sql", "\"/x/odd* /name.sql\" with \"/x/b.sql\""},
    };
    for (const auto& o : aCases)
        EXPECT_EQ(WideToUtf8(ComparisonHeadingLine(TQVScriptRef(o.m_wsSource), TQVScriptRef(o.m_wsTarget), t)),
                  "/* Comparison of " + o.m_sSides + " started " + sTime + " */\r\n");
}

// A file of plain ASCII becomes UTF-8 with its mark at the first change that is not; a file
// with a mark goes on in its encoding.
TEST(ChangeScriptFiles, AnAsciiFileBecomesUtf8WhenACharacterNeedsIt) {
    test::TempDir oDir;
    TQVChangeScriptFiles oFiles;
    oFiles.m_bBatchMode = true;
    oFiles.m_wsAlterSQLFile = Utf8ToWide(oDir.file("alt.sql"));
    oFiles.WriteChangeScriptFile(u"a");
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")), "a\r\n");
    oFiles.WriteChangeScriptFile(u"\u00E9");
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")),
              "\xEF\xBB\xBF"
              "a\r\n\xC3\xA9\r\n");
    oFiles.WriteChangeScriptFile(u"\u0416");
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")),
              "\xEF\xBB\xBF"
              "a\r\n\xC3\xA9\r\n\xD0\x96\r\n");
    // A file begun as UTF-16 stays UTF-16.
    TQVChangeScriptFiles oWide;
    oWide.m_bBatchMode = true;
    oWide.m_wsAlterSQLFile = Utf8ToWide(oDir.file("w.sql"));
    oWide.WriteChangeScriptFile(u"\u0416");
    oWide.WriteChangeScriptFile(u"\u00E9");
    EXPECT_EQ(test::ReadBytes(oDir.file("w.sql")), std::string("\xFF\xFE\x16\x04\r\0\n\0\xE9\0\r\0\n\0", 14));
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

// A change script goes into its file a block at a time, never encoded whole first: the file
// holds the bytes of its joined text whatever the blocks (a long script of each encoding, one
// with a character beyond 16 bits), as the encoding of the whole decides them.
TEST(WriteGenerateSQLFile, PiecesGiveTheFileTheBytesOfTheirText) {
    const WideString wsLong(40000, u'x');
    const std::vector<std::vector<WideString>> aCases = {
        {wsLong, u"\r\nGO\r\n", wsLong, u"SELECT 1"},
        {wsLong, u"N'caf\u00E9'", wsLong, wsLong},
        {wsLong, wsLong.substr(0, 25535) + u"\U0001F600", u"N'\u0416'", wsLong},
        {u"SELECT 1"},
        {}};
    for (const auto& aTexts : aCases) {
        WideString wsJoined;
        const std::vector<TQVTextSpan> aPieces = PiecesOf(aTexts, wsJoined);
        test::TempDir oDir;
        WriteGenerateSQLFile(Utf8ToWide(oDir.file("g.sql")), aPieces, false);
        const std::string sWhy = WideToUtf8(wsJoined).substr(0, 40);
        EXPECT_EQ(test::ReadBytes(oDir.file("g.sql")), ExpectedBytes(wsJoined + u"\r\n")) << sWhy;
        EXPECT_EQ(EncodeScriptPieces(aPieces), ExpectedBytes(wsJoined)) << sWhy;
    }
}

// A script's statements are kept at one byte a character where they can be, and their pieces
// go to the file as they are kept: the file holds the bytes of the joined text in each of its
// encodings, whichever statements are narrow or wide and wherever the blocks end.
TEST(WriteGenerateSQLFile, NarrowAndWideStatementsGiveTheBytesOfTheirText) {
    const WideString wsLong(70000, u'x');
    struct TCase {
        const char* m_sWhy;
        std::vector<WideString> m_aStatements;
        std::string m_sMark;
    };
    const std::vector<TCase> aCases = {
        {"plain ASCII", {u"SELECT 1", wsLong, u"DROP VIEW [v]"}, ""},
        {"Latin-1 in a narrow statement", {u"SELECT 1", wsLong, u"SELECT 'caf\u00E9'", wsLong}, "\xEF\xBB\xBF"},
        {"a wide statement among narrow ones",
         {wsLong, u"SELECT 'caf\u00E9'", u"SELECT N'\u0416\U0001F600'", wsLong},
         "\xFF\xFE"},
    };
    for (const TCase& c : aCases) {
        TQVSQLStatements oSQL;
        for (const WideString& ws : c.m_aStatements) oSQL.AddStatementAsBatch(ws, sstCreate);
        oSQL.AddStatement(u"SELECT 2", sstCreate);
        std::vector<TQVTextSpan> aPieces{TQVTextSpan(u"-- head \u00E9\r\n")};
        if (c.m_sMark.empty()) aPieces.front() = TQVTextSpan(u"-- head\r\n");
        oSQL.AppendTextPieces(aPieces, c_wsBatchDelimiter, c_wsStatementDelimiter);
        ASSERT_TRUE(std::any_of(aPieces.begin(), aPieces.end(), [](const TQVTextSpan& o) { return !o.Wide(); }))
            << c.m_sWhy << ": narrow statements among the pieces";
        WideString wsJoined;
        for (const TQVTextSpan& o : aPieces) o.AppendTo(wsJoined);
        test::TempDir oDir;
        WriteGenerateSQLFile(Utf8ToWide(oDir.file("g.sql")), aPieces, false);
        const std::string sBytes = test::ReadBytes(oDir.file("g.sql"));
        EXPECT_EQ(sBytes, ExpectedBytes(wsJoined + u"\r\n")) << c.m_sWhy;
        EXPECT_TRUE(sBytes.starts_with(c.m_sMark + "-")) << c.m_sWhy;
        EXPECT_EQ(EncodeScriptPieces(aPieces), ExpectedBytes(wsJoined)) << c.m_sWhy;
    }
}

TEST(WriteGenerateSQLFile, WarningLineFirst) {
    test::TempDir oDir;
    WriteGenerateSQLFile(Utf8ToWide(oDir.file("g.sql")), u"CREATE X\r\nGO\r\n", true);
    EXPECT_EQ(test::ReadBytes(oDir.file("g.sql")),
              "/* Transform process may fail - data type conversions may not be valid. */\r\n\r\n"
              "CREATE X\r\nGO\r\n\r\n");
}

}  // namespace
