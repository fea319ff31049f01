// The tokenizer and the token text builder: tokens, separators, comments, constants,
// embedded strings, saved positions, capture and the accumulated text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QVKRV_Parser.h"
#include "QVKRV_StringBuilder.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

// Exposes the character layer and the accumulated text to the tests.
class TTestParser : public TQVParser {
public:
    using TQVParser::GetChar;
    using TQVParser::PeekChar;
    using TQVParser::SetAccumulateText;
    WideString AccumulatedText() { return Text().ToWideString(); }
    // The accumulated text so far, then emptied, as the statement driver empties it.
    WideString TakeAccumulatedText() {
        WideString ws = Text().ToWideString();
        Text().SetLength(0);
        return ws;
    }
};

// A parser reading a script file written with the given bytes.
class TokenizerTest : public ::testing::Test {
protected:
    TTestParser& Open(const std::string& p_sBytes) {
        m_sFile = m_oDir.file("script.sql");
        test::WriteBytes(m_sFile, p_sBytes);
        m_oParser = std::make_unique<TTestParser>();
        bool bUnicode = false;
        m_oParser->BeginParse(Utf8ToWide(m_sFile), {}, {}, bUnicode);
        return *m_oParser;
    }
    std::vector<std::string> AllTokens(const std::string& p_sBytes) {
        TTestParser& p = Open(p_sBytes);
        std::vector<std::string> oTokens;
        for (WideString ws = p.GetWideToken(); !ws.empty(); ws = p.GetWideToken())
            oTokens.push_back(WideToUtf8(ws));
        return oTokens;
    }

    test::TempDir m_oDir;
    std::string m_sFile;
    std::unique_ptr<TTestParser> m_oParser;
};

using Tokens = std::vector<std::string>;

TEST_F(TokenizerTest, SplitsTextIntoWordsAndSingleCharacters) {
    struct {
        std::string sText;
        Tokens oExpected;
        const char* sWhy;
    } aCases[] = {
        {"a,b", {"a", ",", "b"}, "punctuation is a token of its own"},
        {"@var12 #tmp", {"@var12", "#tmp"}, "variables and temporary tables are single tokens"},
        {"x<=1", {"x", "<", "=", "1"}, "a two-character operator arrives as two tokens"},
        {"[dbo].[T 1]", {"[dbo]", ".", "[T 1]"}, "a bracketed name is one token, blanks included"},
        {"[a]]b] c", {"[a]]b]", "c"}, "a doubled closing bracket stays inside the name"},
        {"[x -- y] z", {"[x -- y]", "z"}, "a line comment inside brackets is part of the name"},
        {"[x /* y] z */", {"[x /* y]", "z", "*", "/"}, "a block comment inside brackets is part of the name"},
        {"\"Order Details\".\"a\"\"b\"", {"\"Order Details\"", ".", "\"a\"\"b\""}, "double-quoted names"},
        {"'it''s' x", {"'it''s'", "x"}, "a string literal with a doubled quote is one token"},
        {"'abcdefg' x", {"'abcdefg'", "x"}, "a literal closed at the eighth unit after its quote"},
        {"'abcdefgh' x", {"'abcdefgh'", "x"}, "a literal closed at the ninth unit"},
        {"'abcdefghijklmno''pq''' x", {"'abcdefghijklmno''pq'''", "x"}, "doubled quotes after a run of sixteen units and at the end of a long literal"},
        {"[abcdefghijklmno]]pqrstuvwxyz] c", {"[abcdefghijklmno]]pqrstuvwxyz]", "c"}, "a doubled closing bracket in a long name"},
        {"'abcdefghijklmnopq'\r\nx", {"'abcdefghijklmnopq'", "x"}, "a long literal that ends its line"},
        {"'abcdefghijklmnopqrst\r\nu' x", {"'abcdefghijklmnopqrst\r\nu'", "x"}, "a long literal that goes on past its line"},
        {"N'go' x", {"N'go'", "x"}, "a Unicode literal is one token with its prefix"},
        {"n'x'", {"n", "'x'"}, "only a capital N is the prefix"},
        {"'a--b' c", {"'a--b'", "c"}, "a line comment inside a literal is text"},
        {"'/*' c", {"'/*'", "c"}, "a block comment inside a literal is text"},
        {"'a\r\nb'c", {"'a\r\nb'", "c"}, "a literal spans lines"},
        {"'a\r\ngo\r\nb'", {"'a\r\n", "go", "b", "'\r\n"}, "no literal reaches over a batch separator"},
        {"/* x\r\nGO\r\n*/ b", {"GO", "*", "/", "b"}, "no comment reaches over a batch separator"},
        {"a -- note\r\nb", {"a", "b"}, "line comment"},
        {"a /* x /* y */ b */ c", {"a", "c"}, "block comments nest"},
        {"a /* x /* y */ b", {"a"}, "a nested comment left open runs to the end"},
        {"a /* 'x */ b", {"a", "b"}, "a quote inside a comment is comment text"},
        {"a/*/ b */c", {"a", "c"}, "the opening asterisk does not close the comment"},
        {"a\n-- last line", {"a"}, "a line comment at the end of a file without a line break"},
        {"a /* never closed\r\nb c", {"a"}, "an unterminated comment runs to the end"},
        {"a - b", {"a", "-", "b"}, "a lone minus is a token"},
        {"a / b", {"a", "/", "b"}, "a lone slash is a token"},
        {"a-b/c", {"a", "-", "b", "/", "c"}, "a minus or slash touching the next word opens no comment"},
        {"a-\r\n-b", {"a", "-", "-", "b"}, "two minus signs on two lines are no comment"},
        {"a/\r\n*b*/", {"a", "/", "*", "b", "*", "/"}, "a slash and an asterisk on two lines are no comment"},
        {"a-'x'", {"a", "-", "'x'"}, "a minus before a literal"},
        {"a /* x * y / z ** // */ b", {"a", "b"}, "single asterisks and slashes inside a comment"},
        {"a /* x\r\n  y /* z\r\n*/ */b", {"a", "b"}, "a nested comment over several lines"},
        {"", {}, "an empty file has no tokens"},
        {"   \r\n\t\r\n", {}, "whitespace only"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(AllTokens(c.sText), c.oExpected) << c.sWhy;
}

// Each token's kind, keyword and place as the tokenizer tells them, whether the token was
// peeked first or read at once: the statement readers decide by them.
TEST_F(TokenizerTest, TellsEachTokensKindKeywordAndPlace) {
    struct TKind {
        const char* sText;
        TQVTokenKind kKind;
        TQVKeyword kKeyword;
        int32_t iLine;
        int32_t iColumn;
    };
    const std::vector<TKind> aExpected = {
        {"create", tkKeyword, kwCREATE, 1, 1},
        {"Table", tkKeyword, kwTABLE, 1, 8},
        {"[dbo]", tkQuotedIdentifier, kwNone, 1, 14},
        {".", tkOperator, kwNone, 1, 19},
        {"\"T\"", tkQuotedIdentifier, kwNone, 1, 20},
        {"(", tkOperator, kwNone, 1, 24},
        {"c1", tkIdentifier, kwNone, 2, 3},
        {"int", tkIdentifier, kwNone, 2, 6},
        {"DEFAULT", tkKeyword, kwDEFAULT, 2, 10},
        {"12", tkNumber, kwNone, 2, 18},
        {",", tkOperator, kwNone, 2, 20},
        {"@p", tkIdentifier, kwNone, 2, 22},
        {"'go'", tkString, kwNone, 2, 25},
        {"N'x'", tkNString, kwNone, 2, 30},
        {"go", tkKeyword, kwGO, 2, 35},
        {"\xC5\xBF"
         "et",
         tkKeyword, kwSET, 3, 1},  // the long s folds to s, as SameText has it
        {"Go", tkGo, kwGO, 4, 2},
        {"", tkEnd, kwNone, 0, 0},
    };
    const std::string sScript =
        "create Table [dbo].\"T\" (\r\n  c1 int DEFAULT 12, @p 'go' N'x' go\r\n"
        "\xC5\xBF"
        "et\r\n Go \r\n";
    for (const bool bPeekFirst : {false, true}) {
        TTestParser& p = Open(sScript);
        for (const TKind& e : aExpected) {
            if (bPeekFirst)
                p.PeekNextToken();
            const TQVToken& t = p.GetNextToken();
            const std::string sWhat = std::string(e.sText) + (bPeekFirst ? " (peeked first)" : "");
            EXPECT_EQ(WideToUtf8(WideString(t.Text())), e.sText) << sWhat;
            EXPECT_EQ(t.Kind(), e.kKind) << sWhat;
            EXPECT_EQ(t.Keyword(), e.kKeyword) << sWhat;
            if (e.iLine != 0) {
                EXPECT_EQ(t.Place().m_iLine, e.iLine) << sWhat;
                EXPECT_EQ(t.Place().m_iColumn, e.iColumn) << sWhat;
            }
        }
    }
}

// The keyword of a word is what SameText with the listed word says, in any case; words the
// list holds only for the editor, and longer or shorter words, are no keyword.
TEST(KeywordTable, MatchesAsSameTextMatches) {
    for (int k = kwNone + 1; k < kwCount; ++k) {
        const auto kKeyword = static_cast<TQVKeyword>(k);
        const WideString ws(KeywordText(kKeyword));
        EXPECT_EQ(LookUpKeyword(ws), kKeyword) << WideToUtf8(ws);
        EXPECT_EQ(LookUpKeyword(LowerCase(ws)), kKeyword) << WideToUtf8(ws);
        EXPECT_EQ(LookUpKeyword(ws + u"X"), LookUpKeyword(ws + u"x")) << WideToUtf8(ws);
        EXPECT_NE(LookUpKeyword(ws.substr(0, ws.size() - 1)), kKeyword) << WideToUtf8(ws);
    }
    for (const char16_t* ws : {u"SUM", u"@@ERROR", u"SYSALERTS", u"Table1", u"[CREATE]", u"'CREATE'", u"CREATE_"})
        EXPECT_EQ(LookUpKeyword(ws), kwNone) << WideToUtf8(ws);
}

// A text kept from a token is a keyword exactly when the table looks it up as that keyword.
TEST(KeywordTable, IsKeywordAgreesWithTheLookUp) {
    for (int k = kwNone + 1; k < kwCount; ++k) {
        const auto kKeyword = static_cast<TQVKeyword>(k);
        const WideString ws(KeywordText(kKeyword));
        for (const WideString& wsText : {ws, LowerCase(ws), ws + u"x", ws.substr(0, ws.size() - 1), u"[" + ws + u"]",
                                         u"'" + ws + u"'", u"N'" + ws + u"'"}) {
            for (const TQVKeyword kOther : {kKeyword, static_cast<TQVKeyword>(k == 1 ? 2 : k - 1)})
                EXPECT_EQ(IsKeyword(wsText, kOther), LookUpKeyword(wsText) == kOther) << WideToUtf8(wsText);
        }
    }
    // The long s folds to s, as SameText folds it.
    EXPECT_TRUE(IsKeyword(u"\u017FELECT", kwSELECT));
    EXPECT_EQ(LookUpKeyword(u"\u017FELECT"), kwSELECT);
    EXPECT_FALSE(IsKeyword(u"", kwSELECT));
}

// Four units at a time or one by one, a word is the keyword only when every unit is the
// keyword's own in some case: mixed case matches, and one unit off anywhere does not (a blank
// for a letter, a letter for "_", DEL for "_", the next letter).
TEST(KeywordTable, EveryUnitOfTheWordCounts) {
    for (int k = kwNone + 1; k < kwCount; ++k) {
        const auto kKeyword = static_cast<TQVKeyword>(k);
        const WideString ws(KeywordText(kKeyword));
        WideString wsMixed = ws;
        for (size_t i = 0; i < wsMixed.size(); i += 2)
            wsMixed[i] = LowerCase(WideString(1, wsMixed[i]))[0];
        EXPECT_EQ(LookUpKeyword(wsMixed), kKeyword) << WideToUtf8(wsMixed);
        EXPECT_TRUE(IsKeyword(wsMixed, kKeyword)) << WideToUtf8(wsMixed);
        for (size_t i = 0; i < ws.size(); ++i) {
            for (const char16_t cOff : {u' ', u'A', u'\x7F', static_cast<char16_t>(ws[i] + 1),
                                        static_cast<char16_t>(ws[i] ^ 0x40)}) {
                if (cOff == ws[i])
                    continue;
                WideString wsOff = wsMixed;
                wsOff[i] = cOff;
                if (SameText(wsOff, ws))
                    continue;
                EXPECT_FALSE(IsKeyword(wsOff, kKeyword)) << WideToUtf8(wsOff);
                EXPECT_NE(LookUpKeyword(wsOff), kKeyword) << WideToUtf8(wsOff);
            }
        }
    }
}

// A unit beyond ASCII at any place of a keyword, whether among the first four units, the
// middle or the last one, or elsewhere: the word is the keyword exactly when SameText says so
// (the long s and the Kelvin sign fold to ASCII letters, a unit whose low byte is the letter's
// does not). Words longer than every keyword are none.
TEST(KeywordTable, UnitsBeyondAsciiCountAsSameTextFoldsThem) {
    for (int k = kwNone + 1; k < kwCount; ++k) {
        const auto kKeyword = static_cast<TQVKeyword>(k);
        const WideString ws(KeywordText(kKeyword));
        for (size_t i = 0; i < ws.size(); ++i) {
            for (const char16_t cOther : {u'\u017F', u'\u212A', u'\u00C9', static_cast<char16_t>(ws[i] + 0x100),
                                          static_cast<char16_t>(ws[i] | 0x8000)}) {
                WideString wsOther = ws;
                wsOther[i] = cOther;
                const bool bSame = SameText(wsOther, ws);
                EXPECT_EQ(LookUpKeyword(wsOther) == kKeyword, bSame) << WideToUtf8(wsOther);
                EXPECT_EQ(IsKeyword(wsOther, kKeyword), bSame) << WideToUtf8(wsOther);
            }
        }
        EXPECT_EQ(LookUpKeyword(ws + WideString(40, u'x')), kwNone) << WideToUtf8(ws);
    }
}

// The body of a routine read in one call gives what a run of peeks, each checked for the
// batch separator and then skipped, gives: the same text, the same accumulated statement
// text, and the same next token, where the reader stops, with the same place.
TEST_F(TokenizerTest, TokensToBatchEndReadAsPeeksAndSkipsRead) {
    const char* aBodies[] = {
        "BEGIN\r\n    SET NOCOUNT ON;\r\n    SELECT [ID], [Name] FROM [dbo].[T] WHERE [ID] = @ID AND x <> 'it''s';\r\nEND\r\nGO\r\nSELECT 1",
        "a\t=\tb -- note\r\n  c /* x /* y */ z */d-e/f\r\nGO",
        "x = N'multi\r\nline' + 'more''\r\n' + \"q\" + [b]]c]\r\n  go\r\n",
        "IF x GOTO go; go x\r\nGo\r\nrest",
        "SELECT 1\r\n  -- only a comment\r\n\r\n   \r\nGO",
        "select 12.5e3, -1, a.b, #t, @@x, ö ü, $ £\r\n",
        "'unterminated\r\nGO\r\nafter",
        "GO",
        "",
        "one two  three   four\nfive\rsix",
        "a \tb\t c  \t\t d",
    };
    // What a read of the body gives: its text, the token where the reader stops (with its
    // place) and, after two more tokens, the whole accumulated text.
    struct TRead {
        std::string sText;
        std::string sNext;
        int32_t iLine = 0;
        int32_t iColumn = 0;
        std::string sAccumulated;
        bool operator==(const TRead&) const = default;
    };
    // The body read right after the word before it, or after a peek of its first token.
    auto Read = [this](const std::string& p_sBody, bool p_bPeekFirst, bool p_bInOneCall) {
        TTestParser& p = Open("CREATE PROCEDURE p AS " + p_sBody);
        p.SetAccumulateText(true);
        for (int i = 0; i < 4; ++i)
            p.GetNextToken();
        if (p_bPeekFirst)
            p.PeekNextToken();
        WideString wsText;
        if (p_bInOneCall) {
            p.AppendTokensToBatchEnd(wsText);
        } else {
            for (WideStringView wsToken = p.PeekToken(); !wsToken.empty() && !p.IsBatchSeparator(wsToken);
                 wsToken = p.PeekToken()) {
                if (p.WhiteSpaceBeforeToken() && !wsText.empty() && !p.EndOfLine())
                    wsText += u' ';
                wsText += wsToken;
                p.SkipWideToken();
            }
        }
        TRead oRead;
        oRead.sText = WideToUtf8(wsText);
        const TQVToken& oNext = p.PeekNextToken();
        oRead.sNext = WideToUtf8(WideString(oNext.Text()));
        oRead.iLine = oNext.Place().m_iLine;
        oRead.iColumn = oNext.Place().m_iColumn;
        p.GetNextToken();
        p.GetNextToken();
        oRead.sAccumulated = WideToUtf8(p.AccumulatedText());
        return oRead;
    };
    for (const bool bPeekFirst : {false, true}) {
        for (const char* sBody : aBodies) {
            const TRead oExpected = Read(sBody, bPeekFirst, false);
            const TRead oRead = Read(sBody, bPeekFirst, true);
            const std::string sWhat = std::string(sBody) + (bPeekFirst ? " (peeked first)" : "");
            EXPECT_EQ(oRead.sText, oExpected.sText) << sWhat;
            EXPECT_EQ(oRead.sNext, oExpected.sNext) << sWhat;
            EXPECT_TRUE(oRead == oExpected) << sWhat << ": place " << oRead.iLine << ":" << oRead.iColumn
                                            << " accumulated " << oRead.sAccumulated;
        }
    }
}

// The balanced span stops at the first token outside its own parentheses that the caller
// names, at a ")" it did not open, and before GO; what it read is handed over token by token.
TEST_F(TokenizerTest, BalancedSpanStopsOutsideItsOwnParentheses) {
    struct {
        std::string sText;
        std::string sRead;
        std::string sStop;
    } aCases[] = {
        {"a (b, c), d", "a(b,c)", ","},
        {"f(g(1,2)) x) y", "f(g(1,2))x", ")"},
        {"a b\r\nGO\r\nc", "ab", "GO"},
        {"(a, b", "(a,b", ""},
    };
    for (const auto& c : aCases) {
        TTestParser& p = Open(c.sText);
        std::string sRead;
        const TQVToken& oStop = p.ReadBalancedSpan([](const TQVToken& t) { return t.IsOperator(u','); },
                                                   [&](const TQVToken& t) { sRead += WideToUtf8(WideString(t.Text())); });
        EXPECT_EQ(sRead, c.sRead) << c.sText;
        EXPECT_EQ(WideToUtf8(WideString(oStop.Text())), c.sStop) << c.sText;
        EXPECT_EQ(WideToUtf8(p.GetWideToken()), c.sStop) << "the stop is not consumed: " << c.sText;
    }
}

// The rules of a span: where GO ends it, whether a ")" it did not open ends it or is read
// on, and whether each token is taken before it is judged, so that the token that ends the
// span is consumed too. The stop is a "," outside the span's own parentheses.
TEST_F(TokenizerTest, BalancedSpanEndsAsItsRulesSay) {
    using R = TQVSpanRules;
    struct {
        std::string sText;
        TQVSpanRules oRules;
        std::string sRead;
        std::string sEnd;
        std::string sNext;  // the token read after the span
        const char* sWhy;
    } aCases[] = {
        {"a (b\r\nGO\r\nc), d", {}, "a(b", "GO", "GO", "GO ends the span inside parentheses"},
        {"a (b\r\nGO\r\nc), d", {.m_kGo = R::goEndsOutside}, "a(bGOc)", ",", ",", "inside them GO is read on"},
        {"a b\r\nGO\r\nc, d", {.m_kGo = R::goEndsOutside}, "ab", "GO", "GO", "outside them GO ends the span"},
        {"a\r\nGO\r\n(c, d), e", {.m_kGo = R::goReadOn}, "aGO(c,d)", ",", ",", "GO read on everywhere"},
        {"(a, (b", {.m_kGo = R::goReadOn}, "(a,(b", "", "", "the end inside open parentheses"},
        {") a", {}, "", ")", ")", "a \")\" first ends an empty span"},
        {"a) b (c)) d, e", {.m_bReadOnPastClose = true}, "a)b(c))d", ",", ",", "\")\" not opened read on; outside parentheses the stop still counts below depth 0"},
        {"a) (b, c), d", {.m_bReadOnPastClose = true}, "a)(b", ",", ",", "past a \")\" read on, the \"(\" after it is back at the span's own level"},
        {"f(a, g(b)) ) x", {.m_bTakeEach = true}, "f(a,g(b))", ")", "x", "the \")\" that ends it is consumed"},
        {"a, b", {.m_bTakeEach = true}, "a", ",", "b", "the stop is consumed"},
        {"a\r\nGO\r\nb", {.m_bTakeEach = true}, "a", "GO", "b", "GO that ends it is consumed"},
        {"(a\r\nGO\r\nb) c", {.m_kGo = R::goReadOn, .m_bTakeEach = true}, "(aGOb)c", "", "", "taken and read on"},
    };
    for (const auto& c : aCases) {
        TTestParser& p = Open(c.sText);
        std::string sRead;
        const TQVToken& oEnd = p.ReadBalancedSpan(
            c.oRules, [](const TQVToken& t) { return t.IsOperator(u','); },
            [&](const TQVToken& t) { sRead += WideToUtf8(WideString(t.Text())); });
        EXPECT_EQ(sRead, c.sRead) << c.sWhy;
        EXPECT_EQ(WideToUtf8(WideString(oEnd.Text())), c.sEnd) << c.sWhy;
        EXPECT_EQ(WideToUtf8(p.GetWideToken()), c.sNext) << c.sWhy;
    }
}

// A stop that is given the depth is asked at every depth: 0 outside the span's own
// parentheses, below 0 past a ")" read on; never for a ")".
TEST_F(TokenizerTest, BalancedSpanStopGivenTheDepthIsAskedAtEveryDepth) {
    TTestParser& p = Open("a (b (c) ) ) d; e");
    std::vector<std::pair<std::string, int32_t>> oAsked;
    const TQVToken& oEnd = p.ReadBalancedSpan(
        {.m_bReadOnPastClose = true},
        [&](const TQVToken& t, int32_t iDepth) {
            oAsked.emplace_back(WideToUtf8(WideString(t.Text())), iDepth);
            return t.IsOperator(u';');
        },
        [](const TQVToken&) {});
    EXPECT_EQ(WideToUtf8(WideString(oEnd.Text())), ";");
    const std::vector<std::pair<std::string, int32_t>> oExpected = {{"a", 0}, {"(", 0}, {"b", 1}, {"(", 1}, {"c", 2}, {"d", -1}, {";", -1}};
    EXPECT_EQ(oAsked, oExpected);
}

// The callback sees each token with the whitespace before it, whether the span peeks its
// tokens or takes them; a span of taken tokens captures each with its whitespace, as gets do.
TEST_F(TokenizerTest, BalancedSpanHandsEachTokenWithItsWhitespace) {
    for (const bool bTake : {false, true}) {
        TTestParser& p = Open(" x( a  ,\r\n b ) ) y");
        p.StartTokenCapture(tcoExcludePrecedingWhitespace);
        std::string sRead;
        p.ReadBalancedSpan({.m_bTakeEach = bTake}, TQVNoSpanStop(), [&](const TQVToken& t) {
            sRead += WideToUtf8(p.WhiteSpaceTextAsWideString()) + "|" + WideToUtf8(WideString(t.Text()));
        });
        EXPECT_EQ(sRead, " |x|( |a  |,\r\n |b |)") << (bTake ? "taken" : "peeked");
        if (bTake) {
            EXPECT_EQ(p.TokenCaptureTextAsWideString(), u"x( a  ,\r\n b ) )");
        }
    }
}

// A raw read skips no comment: a comment is one token of its own kind, its text as written
// without the whitespace after it; anything else is the token an ordinary read gives.
TEST_F(TokenizerTest, RawReadHandsOutACommentAsOneToken) {
    struct TRaw {
        TQVTokenKind kKind;
        std::string sText;
    };
    struct {
        std::string sText;
        std::vector<TRaw> oExpected;
        const char* sWhy;
    } aCases[] = {
        {"a -- note\r\nb", {{tkIdentifier, "a"}, {tkComment, "-- note"}, {tkIdentifier, "b"}}, "a line comment"},
        {"a--b", {{tkIdentifier, "a"}, {tkComment, "--b"}}, "a line comment touching a word"},
        {"/* x\r\n /* y */ z */ create", {{tkComment, "/* x\r\n /* y */ z */"}, {tkKeyword, "create"}}, "a nested block comment over two lines"},
        {"a - - b / * c", {{tkIdentifier, "a"}, {tkOperator, "-"}, {tkOperator, "-"}, {tkIdentifier, "b"}, {tkOperator, "/"}, {tkOperator, "*"}, {tkIdentifier, "c"}}, "apart they are operators"},
        {"'--x' [/*y*/]", {{tkString, "'--x'"}, {tkQuotedIdentifier, "[/*y*/]"}}, "no comment inside delimiters"},
        {"/* open\r\nGO\r\nx", {{tkComment, "/* open\r\n"}, {tkGo, "GO"}, {tkIdentifier, "x"}}, "no comment reaches over a batch separator"},
        {"-- last", {{tkComment, "-- last"}}, "a line comment at the end of the file"},
    };
    for (const auto& c : aCases) {
        TTestParser& p = Open(c.sText);
        p.SetAccumulateText(true);
        for (const TRaw& e : c.oExpected) {
            const WideString wsPeeked(p.PeekRawToken().Text());
            const TQVToken& t = p.GetRawToken();
            EXPECT_EQ(WideToUtf8(WideString(t.Text())), e.sText) << c.sWhy;
            EXPECT_EQ(t.Kind(), e.kKind) << c.sWhy << ": " << e.sText;
            EXPECT_EQ(wsPeeked, t.Text()) << "the peek reads what the get reads: " << c.sWhy;
        }
        EXPECT_TRUE(p.GetRawToken().IsEnd()) << c.sWhy;
        EXPECT_EQ(p.AccumulatedText(), Utf8ToWide(c.sText) + u"\r\n") << "every character is consumed once: " << c.sWhy;
    }
    TTestParser& p = Open("x\r\n  /* c */ y");
    p.GetRawToken();
    const TQVToken& oComment = p.GetRawToken();
    EXPECT_TRUE(oComment.IsComment());
    EXPECT_EQ(oComment.Place().m_iLine, 2);
    EXPECT_EQ(oComment.Place().m_iColumn, 3);
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"\r\n  ");
    EXPECT_EQ(p.GetWideToken(), u"y") << "the ordinary read goes on after the comment";
}

TEST_F(TokenizerTest, AccumulatedTextHoldsEveryConsumedCharacter) {
    struct {
        std::string sText;
        std::u16string wsExpected;
    } aCases[] = {
        {"a  b	 c", u"a  b\t c\r\n"},
        {"a\r\n\r\n   b", u"a\r\n\r\n   b\r\n"},
        {"a /* x\r\n y */\r\n  -- z\r\nb", u"a /* x\r\n y */\r\n  -- z\r\nb\r\n"},
        {"[a b].'c''d'/e-f", u"[a b].'c''d'/e-f\r\n"},
        {"abcdefghijkl mnopqrstuvwxyz0123456789", u"abcdefghijkl mnopqrstuvwxyz0123456789\r\n"},
        {"a\rb", u"a\r\nb\r\n"},  // a CR alone ends a line, as in old Mac files
    };
    for (const auto& c : aCases) {
        TTestParser& p = Open(c.sText);
        p.SetAccumulateText(true);
        for (int i = 0; i < 3 && !p.PeekWideToken().empty(); ++i)
            p.GetWideToken();  // peeked tokens and tokens read afresh alike
        while (!p.GetWideToken().empty()) {
        }
        EXPECT_EQ(p.AccumulatedText(), c.wsExpected) << c.sText;
    }
}

// The text is read and emptied in the middle of a line, as at the end of each statement: each
// part holds what was consumed since the last, whether it was peeked first, got afresh, read
// as a constant or within nested text.
TEST_F(TokenizerTest, AccumulatedTextEmptiedBetweenReadsHoldsEachPartOnce) {
    TTestParser& p = Open("a b  c\r\n  d 'e' f(N'g h') i");
    p.SetAccumulateText(true);
    p.GetNextToken();
    EXPECT_EQ(p.TakeAccumulatedText(), u"a");
    p.GetNextToken();
    p.PeekNextToken();
    EXPECT_EQ(p.TakeAccumulatedText(), u" b  ") << "a peek consumes the whitespace before its token";
    p.GetNextToken();
    p.PeekNextToken();
    EXPECT_EQ(p.TakeAccumulatedText(), u"c\r\n  ");
    p.GetNextToken();
    EXPECT_EQ(p.GetWideConstant(false), u"'e'");
    EXPECT_EQ(p.TakeAccumulatedText(), u"d 'e'");
    p.GetNextToken();
    p.GetNextToken();
    ASSERT_TRUE(p.OpenEmbeddedLiteral(true));
    EXPECT_EQ(p.GetWideToken(), u"g");
    EXPECT_EQ(p.TakeAccumulatedText(), u" f(N'g");
    EXPECT_EQ(p.GetWideToken(), u"h");
    p.CloseEmbeddedLiteral();
    EXPECT_EQ(p.GetWideToken(), u")");
    EXPECT_EQ(p.GetWideToken(), u"i");
    EXPECT_TRUE(p.GetWideToken().empty());
    EXPECT_EQ(p.AccumulatedText(), u" h') i\r\n");
}

TEST_F(TokenizerTest, WhiteSpaceTextIsTheWhitespaceBeforeTheLastToken) {
    TTestParser& p = Open("x  y\r\nzzzzzzzzzzzz\r\n\t w");
    EXPECT_EQ(p.GetWideToken(), u"x");
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"");
    EXPECT_EQ(p.GetWideToken(), u"y");
    // The next line is read into the place of the current one before the whitespace is asked.
    EXPECT_EQ(p.GetChar(), u"\r\n");
    EXPECT_EQ(p.GetChar(), u"z");
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"  ");
    EXPECT_EQ(p.GetWideToken(), u"zzzzzzzzzzz");
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"");
    EXPECT_EQ(p.PeekWideToken(), u"w");
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"\r\n\t ");
    EXPECT_EQ(p.GetWideToken(), u"w");
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"") << "the get after the peek reads no whitespace";
    p.SetWhiteSpaceTextAsWideString(u"set");
    EXPECT_EQ(p.WhiteSpaceTextAsWideString(), u"set");
}

// Whitespace over line ends of every kind, read by a get or by a peek, and asked for before
// or after the next line is read: it is every unit between the two tokens, a line break of
// any kind given as CR LF, and a capture that starts there holds it too.
TEST_F(TokenizerTest, WhiteSpaceOverLineEndsIsEveryUnitBetweenTheTokens) {
    struct {
        std::string sText;
        std::u16string wsWhite;
        std::u16string wsNext = u"b";
    } aCases[] = {
        {"a\r\nb", u"\r\n"},
        {"a  \t\r\n  \tb", u"  \t\r\n  \t"},
        {"a\nb", u"\r\n"},
        {"a\rb", u"\r\n"},
        {"a \r\n\r\n   \r\n b", u" \r\n\r\n   \r\n "},
        {"a\r\n 'x'", u"\r\n ", u"'x'"},
        {"a\r\n-- c\r\nb", u"\r\n"},
        {"a                    \r\n  b", u"                    \r\n  "},
        {"a  \r\n", u"  \r\n\r\n", u"z"},
    };
    for (const auto& c : aCases) {
        for (const bool bPeek : {false, true}) {
            for (const bool bNextLineFirst : {false, true}) {
                TTestParser& p = Open(c.sText + "\r\nz\r\nzz");
                p.GetNextToken();
                const WideString wsNext(bPeek ? p.PeekNextToken().Text() : p.GetNextToken().Text());
                EXPECT_EQ(wsNext, c.wsNext);
                const std::string sWhat = c.sText + (bPeek ? " peeked" : " read") +
                                          (bNextLineFirst ? ", next line read first" : "");
                if (bNextLineFirst) {
                    // Reads the next line into the place of the current one.
                    p.MarkIndex();
                    while (!p.PeekChar().empty() && p.PeekChar() != u"\r\n")
                        p.GetChar();
                    p.GetChar();
                    p.PeekChar();
                    p.RecallIndex();
                }
                EXPECT_EQ(p.WhiteSpaceTextAsWideString(), c.wsWhite) << sWhat;
                EXPECT_TRUE(p.WhiteSpaceBeforeToken()) << sWhat;
                p.StartTokenCapture(tcoIncludePrecedingWhitespace);
                EXPECT_EQ(p.TokenCaptureTextAsWideString(), c.wsWhite) << sWhat;
            }
        }
    }
}

TEST_F(TokenizerTest, MultiTokenPeekJoinsWithOneBlankWhereWhitespaceStood) {
    struct {
        std::string sText;
        int iTokens;
        std::string sExpected;
        const char* sWhy;
    } aCases[] = {
        {"PRIMARY   KEY", 2, "PRIMARY KEY", "several blanks give one"},
        {"PRIMARY\r\n  KEY", 2, "PRIMARY KEY", "a line break gives one blank"},
        {"abc(", 2, "abc(", "touching tokens give none"},
        {"a\tb", 2, "ab", "a tab alone gives none"},
        {"a/*c*/b", 2, "ab", "a comment alone gives none"},
        {"a /*c*/b", 2, "a b", "a blank before the comment gives one"},
        {"a b", 5, "a b", "tokens past the end are empty"},
    };
    for (const auto& c : aCases) {
        TTestParser& p = Open(c.sText);
        EXPECT_EQ(WideToUtf8(p.PeekNTokensWide(c.iTokens)), c.sExpected) << c.sWhy;
        EXPECT_EQ(WideToUtf8(p.GetWideToken()), c.sText.substr(0, c.sText.find_first_of(" \t\r/(")))
            << "the peek consumed nothing: " << c.sWhy;
    }
}

TEST_F(TokenizerTest, PeekConsumesTheWhitespaceBeforeTheToken) {
    TTestParser& p = Open("   GO");
    EXPECT_EQ(p.PeekWideToken(), u"GO");
    EXPECT_TRUE(p.WhiteSpaceBeforeToken());
    EXPECT_EQ(p.GetWideToken(), u"GO");
    EXPECT_FALSE(p.WhiteSpaceBeforeToken());
    EXPECT_EQ(p.PeekWideToken(), u"");
    EXPECT_TRUE(p.EndOfFile());
}

TEST_F(TokenizerTest, AccumulatedTextKeepsCommentsAndGivesCrLfForLfOnlyFiles) {
    TTestParser& p = Open("-- head\nSELECT  a,\n/* c */ b\n");
    p.SetAccumulateText(true);
    while (!p.GetWideToken().empty()) {
    }
    EXPECT_EQ(p.AccumulatedText(), u"-- head\r\nSELECT  a,\r\n/* c */ b\r\n\r\n")
        << "comments with their trailing whitespace and the whitespace before each token are kept";
    EXPECT_EQ(p.LineCount(), 4) << "the reader's final empty line counts";
}

// Comments of every shape between tokens, read by gets, by peeks before the gets, and under a
// saved position that is then given up: each read gives the same tokens at the same places,
// with whitespace before them exactly where whitespace stood before the first comment, and
// the accumulated text holds every consumed character once.
TEST_F(TokenizerTest, CommentsBetweenTokensAreSkippedAndAccumulatedOnce) {
    struct {
        std::string sText;
        std::string sTokens;  // each token with its line and column; "+" where whitespace stood before it
    } aCases[] = {
        {"a /* x */ b", "a@1:1 +b@1:11"},
        {"a/* x */b", "a@1:1 b@1:9"},
        {"a/* x */ b", "a@1:1 b@1:10"},
        {"a -- x\r\nb", "a@1:1 +b@2:1"},
        {"a --\r\n  b", "a@1:1 +b@2:3"},
        {"a /* x /* y */ z */ b", "a@1:1 +b@1:21"},
        {"a /* x /* y */ z\r\n*/ b", "a@1:1 +b@2:4"},
        {"a /* it's */ b -- it's\r\nc", "a@1:1 +b@1:14 +c@2:1"},
        {"a /*/ x */ b", "a@1:1 +b@1:12"},
        {"a /**/*/ b", "a@1:1 +*@1:7 /@1:8 +b@1:10"},
        {"a /* x */ /* y */ -- z\r\n\r\n  -- w\r\n /* v */b", "a@1:1 +b@4:9"},
        {"a - b / c", "a@1:1 +-@1:3 +b@1:5 +/@1:7 +c@1:9"},
        {"a /* x */\r\nGO\r\nb", "a@1:1 +GO@2:1 +b@3:1"},
        {"a /* x\r\nGO\r\nb", "a@1:1 +GO@2:1 +b@3:1"},
        {"a -- x", "a@1:1"},
        {"a /* x */", "a@1:1"},
        {"a\r\n/* table */\r\nCREATE", "a@1:1 +CREATE@3:1"},
        {"a --x\nb\n/*y*/c", "a@1:1 +b@2:1 +c@3:6"},
    };
    enum TRoad { rdGet,
                 rdPeekThenGet,
                 rdUnderSavedPosition };
    for (const auto& c : aCases) {
        for (const TRoad kRoad : {rdGet, rdPeekThenGet, rdUnderSavedPosition}) {
            TTestParser& p = Open(c.sText);
            p.SetAccumulateText(true);
            std::string sTokens;
            for (;;) {
                // A peek tells the whitespace before its token, and the get after it reads none.
                bool bWhitespace = false;
                if (kRoad == rdPeekThenGet) {
                    p.PeekNextToken();
                    bWhitespace = p.WhiteSpaceBeforeToken();
                }
                // A peek of several tokens reads all but the first's comments under a saved
                // position; it takes the whitespace before the first, so the get finds none.
                if (kRoad == rdUnderSavedPosition)
                    p.PeekNTokensWide(3);
                const TQVToken& oToken = p.GetNextToken();
                if (oToken.IsEnd())
                    break;
                if (!sTokens.empty())
                    sTokens += ' ';
                if (kRoad == rdGet)
                    bWhitespace = p.WhiteSpaceBeforeToken();
                if (bWhitespace)
                    sTokens += '+';
                sTokens += WideToUtf8(WideString(oToken.Text())) + "@" + std::to_string(oToken.Place().m_iLine) + ":" +
                           std::to_string(oToken.Place().m_iColumn);
            }
            const char* aRoads[] = {"gets", "peeks and gets", "peeks of several tokens and gets"};
            std::string sExpectedTokens = c.sTokens;
            if (kRoad == rdUnderSavedPosition)
                std::erase(sExpectedTokens, '+');
            EXPECT_EQ(sTokens, sExpectedTokens) << c.sText << " (" << aRoads[kRoad] << ")";
            std::string sWhole = c.sText;
            // Every line break is given as CR LF, and the reader's last line ends with one.
            std::string sExpected;
            for (size_t i = 0; i < sWhole.size(); ++i) {
                if (sWhole[i] == '\n' && (i == 0 || sWhole[i - 1] != '\r'))
                    sExpected += '\r';
                sExpected += sWhole[i];
            }
            sExpected += "\r\n";
            EXPECT_EQ(WideToUtf8(p.AccumulatedText()), sExpected) << c.sText << " (" << aRoads[kRoad] << ")";
        }
    }
}

TEST_F(TokenizerTest, ReadsConstants) {
    struct {
        std::string sText;
        bool bProcessEmbeddedQuotes;
        bool bPreserveOutsideQuotes;
        std::string sExpected;
        std::string sNextToken;
    } aCases[] = {
        {"N'it''s' x", true, false, "it's", "x"},
        {"N'it''s' x", false, false, "it''s", "x"},
        {"N'it''s' x", true, true, "N'it's'", "x"},
        {"'a b' x", true, false, "a b", "x"},
        {"-12.5,", true, true, "-12.5", ","},
        {"12-3", true, true, "12", "-"},
        {"(1)", true, true, "(", "1"},
        {"0x1F)", true, true, "0x1F", ")"},
        {"'open\r\nstring", true, true, "'open\r\nstring\r\n", ""},
    };
    for (const auto& c : aCases) {
        TTestParser& p = Open(c.sText);
        EXPECT_EQ(WideToUtf8(p.GetWideConstant(c.bProcessEmbeddedQuotes, c.bPreserveOutsideQuotes)), c.sExpected)
            << c.sText;
        EXPECT_EQ(WideToUtf8(p.GetWideToken()), c.sNextToken) << c.sText;
    }
}

TEST_F(TokenizerTest, EmbeddedStringReadsQuoteRunsAsOneQuoteAndEndsAtALoneQuote) {
    TTestParser& p = Open("''x'' y' z");
    p.SetAccumulateText(true);
    p.StartEmbeddedString();
    EXPECT_EQ(p.GetWideToken(), u"'x'") << "a nested literal is one token";
    EXPECT_EQ(p.GetWideToken(), u"y");
    EXPECT_EQ(p.PeekChar(), u"") << "a lone quote ends the nested text";
    EXPECT_EQ(p.GetWideToken(), u"");
    EXPECT_EQ(p.AccumulatedText(), u"''x'' y") << "the quote runs are written back";
    p.EndEmbeddedString();
    EXPECT_EQ(p.GetWideToken(), u"' z\r\n") << "at level 0 the lone quote opens a literal";
}

// A token peeked at one nesting level is read again at another: the get after the level
// changed reads what a get without the peek reads there.
TEST_F(TokenizerTest, ATokenPeekedBeforeTheLevelChangesIsReadAtTheNewLevel) {
    const char* aScripts[] = {"''x'' y' z", "'' b", "x ''y''", "'a''b' c", "a'' b"};
    for (const char* sScript : aScripts) {
        for (const bool bLower : {false, true}) {
            auto Read = [&](bool p_bPeekFirst) {
                TTestParser& p = Open(sScript);
                p.SetAccumulateText(true);
                if (bLower)
                    p.StartEmbeddedString();
                if (p_bPeekFirst)
                    p.PeekNextToken();
                if (bLower)
                    p.EndEmbeddedString();
                else
                    p.StartEmbeddedString();
                std::string sRead;
                for (int i = 0; i < 3; ++i)
                    sRead += WideToUtf8(WideString(p.GetNextToken().Text())) + "|";
                return sRead + WideToUtf8(p.AccumulatedText());
            };
            EXPECT_EQ(Read(true), Read(false)) << sScript << (bLower ? " (level lowered)" : " (level raised)");
        }
    }
}

TEST_F(TokenizerTest, EmbeddedLiteralOpensAndClosesAroundTheNestedText) {
    TTestParser& p = Open("EXEC (N'CREATE RULE r AS @v IN (''go'', ''a--b'')') z");
    p.SetAccumulateText(true);
    EXPECT_EQ(p.GetWideToken(), u"EXEC");
    EXPECT_EQ(p.GetWideToken(), u"(");
    ASSERT_TRUE(p.OpenEmbeddedLiteral(false));
    Tokens oInside;
    for (WideString ws = p.GetWideToken(); !ws.empty(); ws = p.GetWideToken())
        oInside.push_back(WideToUtf8(ws));
    EXPECT_EQ(oInside, (Tokens{"CREATE", "RULE", "r", "AS", "@v", "IN", "(", "'go'", ",", "'a--b'", ")"}));
    p.CloseEmbeddedLiteral();
    EXPECT_EQ(p.EmbeddedStringLevel(), 0);
    EXPECT_EQ(p.GetWideToken(), u")");
    EXPECT_EQ(p.GetWideToken(), u"z");
    EXPECT_EQ(p.AccumulatedText(), u"EXEC (N'CREATE RULE r AS @v IN (''go'', ''a--b'')') z");
}

TEST(BatchSeparator, GoAloneOnItsLine) {
    struct {
        const char16_t* m_wsLine;
        bool m_bSeparator;
    } c_aCases[] = {
        {u"GO", true},
        {u"go\r\n", true},
        {u"  Go \t\r\n", true},
        {u"GO 2", false},
        {u"GOTO x", false},
        {u"SELECT 1 GO", false},
        {u"'GO'", false},
        {u"", false},
    };
    for (const auto& c : c_aCases)
        EXPECT_EQ(IsBatchSeparatorLine(c.m_wsLine), c.m_bSeparator) << WideToUtf8(c.m_wsLine);
}

TEST_F(TokenizerTest, OnlyGoAloneOnItsLineIsTheSeparatorToken) {
    TTestParser& p = Open("SELECT go\r\nGO\r\n");
    EXPECT_EQ(p.GetWideToken(), u"SELECT");
    const WideString wsWord = p.GetWideToken();
    EXPECT_FALSE(p.IsBatchSeparator(wsWord)) << "a word go within a line";
    const WideString wsPeek = p.PeekWideToken();
    EXPECT_TRUE(p.IsBatchSeparator(wsPeek));
    EXPECT_TRUE(p.IsBatchSeparator(p.GetWideToken()));
}

TEST_F(TokenizerTest, EveryReadEndsInsideAnUnterminatedEmbeddedString) {
    // Regression: loops over comments, constants and tokens must stop at the end of the
    // nested text and at the end of the file, whatever they are reading.
    for (const std::string sText : {"/* ' */ x", "-- ' \r\n x", "'a''", "''''", "N''"}) {
        TTestParser& p = Open(sText);
        p.StartEmbeddedString();
        p.StartEmbeddedString();
        int iReads = 0;
        while (!p.GetWideConstant(true).empty() && ++iReads < 100) {
        }
        while (!p.GetWideToken().empty() && ++iReads < 100) {
        }
        EXPECT_LT(iReads, 100) << sText;
    }
}

TEST_F(TokenizerTest, SavedPositionsReturnAndKeepTheLineCount) {
    TTestParser& p = Open("a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(p.GetWideToken(), u"a");
    p.MarkIndex();
    EXPECT_EQ(p.GetWideToken(), u"b");
    EXPECT_EQ(p.GetWideToken(), u"c");
    EXPECT_EQ(p.GetWideToken(), u"d");
    EXPECT_EQ(p.LineCount(), 4);
    p.RecallIndex();
    EXPECT_EQ(p.LineCount(), 4) << "the line count tells how far the file was read";
    EXPECT_FALSE(p.IndexesRemaining());
    EXPECT_EQ(p.GetWideToken(), u"b") << "buffered lines are read again";
    EXPECT_EQ(p.GetWideToken(), u"c");
    EXPECT_EQ(p.GetWideToken(), u"d");
    EXPECT_EQ(p.GetWideToken(), u"");
    EXPECT_TRUE(p.EndOfFile());
}

// A token of many lines that a peek read ahead is read again from the buffered lines, which
// are dropped in batches behind it (dropped one at a time, each drop moved all the others and
// such a token took time by the square of its lines, which bench/qv_parse_bench times): the
// token, the text and a saved position taken after it come out as before.
TEST_F(TokenizerTest, ATokenOfManyLinesReadAgainComesBackWhole) {
    std::string sLiteral = "'";
    for (int i = 1; i <= 3000; ++i)
        sLiteral += "line " + std::to_string(i) + (i < 3000 ? "\r\n" : "'");
    TTestParser& p = Open("x " + sLiteral + " y\r\nz");
    p.SetAccumulateText(true);
    EXPECT_EQ(p.GetWideToken(), u"x");
    // Compared whole, but not printed whole when they differ.
    EXPECT_TRUE(WideToUtf8(p.PeekWideToken()) == sLiteral);
    EXPECT_TRUE(WideToUtf8(p.GetWideToken()) == sLiteral) << "read again from the buffered lines";
    EXPECT_TRUE(WideToUtf8(p.AccumulatedText()) == "x " + sLiteral) << "every character once";
    EXPECT_EQ(p.PeekWideToken(), u"y");
    p.MarkIndex();
    EXPECT_EQ(p.GetWideToken(), u"y");
    EXPECT_EQ(p.GetWideToken(), u"z");
    p.RecallIndex();
    EXPECT_EQ(p.GetWideToken(), u"y");
    EXPECT_EQ(p.GetWideToken(), u"z");
    EXPECT_EQ(p.GetWideToken(), u"");
    EXPECT_TRUE(p.EndOfFile());
    EXPECT_EQ(p.LineCount(), 3001);
}

// Most lines of a script are read ahead many at a time; any other line (another line break,
// a byte beyond ASCII, a line longer than many others together, the last one without a break)
// is read by the reader alone. Whatever reads meet them, gets, peeks or peeks of many tokens
// that hold a saved position over many lines, every line comes once and in order, each token
// with its line and column, and the accumulated text is the file with CR LF for each break.
TEST_F(TokenizerTest, EveryLineComesOnceInOrderWhateverItsBreakAndLength) {
    auto Lines = [](int p_iCount, const std::function<std::string(int)>& p_pBreak,
                    const std::function<std::string(int)>& p_pLine) {
        std::string s;
        for (int i = 1; i <= p_iCount; ++i)
            s += p_pLine(i) + p_pBreak(i);
        return s;
    };
    auto Plain = [](int i) { return "w" + std::to_string(i) + "  x"; };
    auto CrLf = [](int) { return std::string("\r\n"); };
    const struct {
        std::string sWhy;
        std::string sBytes;
    } aCases[] = {
        {"short lines with CR LF", Lines(12000, CrLf, Plain)},
        {"LF alone", Lines(
                         3000, [](int) { return std::string("\n"); }, Plain)},
        {"CR alone", Lines(
                         3000, [](int) { return std::string("\r"); }, Plain)},
        {"every kind, a byte beyond ASCII, lines longer than many others together",
         Lines(
             9000, [](int i) { return std::string(i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r"
                                                                                  : "\r\n"); },
             [](int i) {
                 if (i % 500 == 0)
                     return "caf\xE9 " + std::to_string(i);
                 if (i % 3001 == 0)
                     return std::string(40000, 'a') + " " + std::to_string(i);
                 return "\t w" + std::to_string(i) + " x";
             })},
        {"UTF-8 with its mark, some lines beyond ASCII",
         "\xEF\xBB\xBF" + Lines(4000, CrLf, [](int i) { return i % 700 == 0 ? "\xD0\xA2\xD0\xB0 " + std::to_string(i) : "w" + std::to_string(i) + "  x"; })},
        {"blank lines and the last line without a break",
         Lines(5000, CrLf, [](int i) { return i % 3 == 0 ? std::string() : i % 3 == 1 ? std::string("   ")
                                                                                      : "v" + std::to_string(i); }) + "last"},
    };
    enum TRoad { rdGet,
                 rdPeekThenGet,
                 rdManyPeeked };
    for (const auto& c : aCases) {
        // What the file holds, line by line: a line ends with CR LF, LF or CR, and the text
        // after the last break is a line too (empty when the file ends with a break).
        const bool bUtf8 = c.sBytes.starts_with("\xEF\xBB\xBF");
        std::vector<std::string> oLineBytes(1);
        for (size_t i = bUtf8 ? 3 : 0; i < c.sBytes.size(); ++i) {
            const char b = c.sBytes[i];
            if (b == '\r' || b == '\n') {
                if (b == '\r' && i + 1 < c.sBytes.size() && c.sBytes[i + 1] == '\n')
                    ++i;
                oLineBytes.emplace_back();
            } else {
                oLineBytes.back() += b;
            }
        }
        std::vector<WideString> oLines;
        for (const std::string& sLine : oLineBytes)
            oLines.push_back(bUtf8 ? Utf8ToWide(sLine) : AnsiToWide(sLine));
        std::vector<std::string> oExpected;
        WideString wsExpectedText;
        for (size_t iLine = 0; iLine < oLines.size(); ++iLine) {
            const WideString& ws = oLines[iLine];
            for (size_t i = 0; i < ws.size();) {
                if (ws[i] == u' ' || ws[i] == u'\t') {
                    ++i;
                    continue;
                }
                const size_t iEnd = std::min(ws.find_first_of(u" \t", i), ws.size());
                oExpected.push_back(WideToUtf8(ws.substr(i, iEnd - i)) + "@" + std::to_string(iLine + 1) + ":" +
                                    std::to_string(i + 1));
                i = iEnd;
            }
            wsExpectedText += ws + u"\r\n";
        }
        for (const TRoad kRoad : {rdGet, rdPeekThenGet, rdManyPeeked}) {
            TTestParser& p = Open(c.sBytes);
            p.SetAccumulateText(true);
            std::vector<std::string> oTokens;
            for (;;) {
                if (kRoad == rdPeekThenGet)
                    p.PeekNextToken();
                if (kRoad == rdManyPeeked && oTokens.size() % 2000 == 1)
                    p.PeekNTokensWide(3000);
                const TQVToken& oToken = p.GetNextToken();
                if (oToken.IsEnd())
                    break;
                oTokens.push_back(WideToUtf8(WideString(oToken.Text())) + "@" + std::to_string(oToken.Place().m_iLine) +
                                  ":" + std::to_string(oToken.Place().m_iColumn));
            }
            const char* aRoads[] = {"gets", "peeks and gets", "peeks of many tokens"};
            const std::string sWhat = c.sWhy + " (" + aRoads[kRoad] + ")";
            // Compared whole, but only the first difference printed.
            const auto oDiffer = std::mismatch(oTokens.begin(), oTokens.end(), oExpected.begin(), oExpected.end());
            EXPECT_TRUE(oDiffer.first == oTokens.end() && oDiffer.second == oExpected.end())
                << sWhat << ": token " << (oDiffer.first - oTokens.begin()) << " is "
                << (oDiffer.first == oTokens.end() ? "none" : *oDiffer.first) << ", expected "
                << (oDiffer.second == oExpected.end() ? "none" : *oDiffer.second);
            EXPECT_TRUE(p.AccumulatedText() == wsExpectedText) << sWhat << ": the accumulated text";
            EXPECT_EQ(p.LineCount(), static_cast<int32_t>(oLines.size())) << sWhat;
            EXPECT_TRUE(p.EndOfFile()) << sWhat;
        }
    }
}

TEST_F(TokenizerTest, EndOfFileIsFalseWhileBufferedLinesRemain) {
    // Regression: after a return to a saved position the reader is at its end, but the
    // lines read ahead are still to be read.
    TTestParser& p = Open("a\r\nb");
    p.MarkIndex();
    EXPECT_EQ(p.GetWideToken(), u"a");
    EXPECT_EQ(p.GetWideToken(), u"b");
    p.RecallIndex();
    EXPECT_EQ(p.GetChar(), u"a");
    EXPECT_EQ(p.GetChar(), u"\r\n");
    EXPECT_FALSE(p.EndOfFile());
    EXPECT_EQ(p.GetWideToken(), u"b");
    EXPECT_EQ(p.GetWideToken(), u"");
    EXPECT_TRUE(p.EndOfFile());
}

TEST_F(TokenizerTest, MisuseOfThePositionStackAndNestingRaises) {
    TTestParser& p = Open("x");
    struct {
        std::function<void()> oCall;
        const char16_t* wsMessage;
    } aCases[] = {
        {[&] { p.RecallIndex(); }, u"Expected marker to be set - RecallIndex failed"},
        {[&] { p.ForgetIndex(); }, u"Expected marker to be set - ForgetIndex failed"},
        {[&] { p.EndEmbeddedString(); }, u"Embedded string level below zero: -1"},
    };
    for (const auto& c : aCases) {
        try {
            c.oCall();
            ADD_FAILURE() << "no error for " << WideToUtf8(c.wsMessage);
        } catch (const EQVParseError& e) {
            EXPECT_EQ(e.Message(), c.wsMessage);
        }
    }
    EXPECT_EQ(p.EmbeddedStringLevel(), -1) << "the level is stored before the error";
}

TEST_F(TokenizerTest, TokenCaptureWithAndWithoutPrecedingWhitespace) {
    TTestParser& p = Open("a  b /* not captured */ c  d");
    p.GetWideToken();
    p.GetWideToken();
    p.StartTokenCapture(tcoIncludePrecedingWhitespace);
    p.GetWideToken();
    EXPECT_EQ(p.TokenCaptureTextAsWideString(), u"   c")
        << "the whitespace before the last token read, then the next token with its whitespace";
    p.PauseTokenCapture();
    p.PeekWideToken();
    p.ResumeTokenCapture();
    p.StartTokenCapture(tcoExcludePrecedingWhitespace);
    p.GetWideToken();
    EXPECT_EQ(p.TokenCaptureTextAsWideString(), u"d");
}

// Each line is read over the one before it, which may be longer or shorter, and may be read
// the fast way (ASCII with CR LF) or the long way (any other break, a unit above ASCII): no
// unit of an earlier line shows in a later one, its text, its tokens or whether it is GO.
TEST_F(TokenizerTest, EachLineReadOverALongerOrShorterOneIsItselfOnly) {
    TTestParser& p = Open(
        "SELECT 'a long literal', [a long name] -- and a comment\r\nGO\r\nx\ny   z\rGO\n"
        "\xF6 go\r\nlonger words on a line\r\nGO");
    p.SetAccumulateText(true);
    struct TRead {
        std::string sToken;
        bool bGo = false;
        std::string sLine;
        bool operator==(const TRead&) const = default;
    };
    std::vector<TRead> aReads;
    for (;;) {
        const TQVToken& oToken = p.GetNextToken();
        if (oToken.IsEnd())
            break;
        aReads.push_back({WideToUtf8(WideString(oToken.Text())), oToken.IsGo(), WideToUtf8(p.CurrentLineText())});
    }
    const std::string sFirst = "SELECT 'a long literal', [a long name] -- and a comment\r\n";
    const std::vector<TRead> aExpected = {
        {"SELECT", false, sFirst},
        {"'a long literal'", false, sFirst},
        {",", false, sFirst},
        {"[a long name]", false, sFirst},
        {"GO", true, "GO\r\n"},
        {"x", false, "x\r\n"},
        {"y", false, "y   z\r\n"},
        {"z", false, "y   z\r\n"},
        {"GO", true, "GO\r\n"},
        {"\xC3\xB6", false, "\xC3\xB6 go\r\n"},
        {"go", false, "\xC3\xB6 go\r\n"},
        {"longer", false, "longer words on a line\r\n"},
        {"words", false, "longer words on a line\r\n"},
        {"on", false, "longer words on a line\r\n"},
        {"a", false, "longer words on a line\r\n"},
        {"line", false, "longer words on a line\r\n"},
        {"GO", true, "GO\r\n"},
    };
    EXPECT_EQ(aReads.size(), aExpected.size());
    for (size_t i = 0; i < aReads.size() && i < aExpected.size(); ++i)
        EXPECT_TRUE(aReads[i] == aExpected[i]) << i << ": " << aReads[i].sToken << " go " << aReads[i].bGo << " on "
                                               << aReads[i].sLine;
    EXPECT_EQ(WideToUtf8(p.AccumulatedText()),
              sFirst + "GO\r\nx\r\ny   z\r\nGO\r\n\xC3\xB6 go\r\nlonger words on a line\r\nGO\r\n");
}

TEST_F(TokenizerTest, ParsedLineText) {
    TTestParser& p = Open("ab cd\r\n");
    p.GetWideToken();
    p.GetWideToken();
    EXPECT_EQ(p.ParsedLineText(), u"ab cd");
    EXPECT_EQ(p.GetParsedLineTextExcept(2), u"ab ");
    EXPECT_EQ(p.GetParsedLineTextExcept(9), u"");
    EXPECT_EQ(p.CurrentLineText(), u"ab cd\r\n");
}

TEST(TokenTextStringBuilderTest, WidensQuotesByLevel) {
    struct {
        int iLevel;
        std::u16string wsAppended;
        std::u16string wsStored;
    } aCases[] = {
        {0, u"'a'", u"'a'"},
        {1, u"'a'", u"''a''"},
        {2, u"'", u"''''"},
        {3, u"plain", u"plain"},
    };
    for (const auto& c : aCases) {
        TQVTokenTextStringBuilder oBuilder;
        oBuilder.SetEmbeddedQuoteLevel(c.iLevel);
        oBuilder.Append(c.wsAppended);
        EXPECT_EQ(oBuilder.ToWideString(), c.wsStored) << "level " << c.iLevel;
    }
    TQVTokenTextStringBuilder oBuilder;
    oBuilder.SetEmbeddedQuoteLevel(1);
    oBuilder.Append(u"'");
    oBuilder.SetEmbeddedQuoteLevel(0);
    oBuilder.Append(u"'");
    EXPECT_EQ(oBuilder.ToWideString(), u"'''") << "a new level affects only later appends";
}

TEST(TokenTextStringBuilderTest, AppendTextKeepsEveryLengthAndGrows) {
    const std::u16string wsSource = u"abcdefghijklmnopqrstuvwxyz";
    TQVTokenTextStringBuilder oBuilder;
    std::u16string wsExpected;
    for (int iRound = 0; iRound < 60; ++iRound) {
        for (size_t n = 0; n <= 12; ++n) {
            const std::u16string_view wsPiece(wsSource.data() + (n + iRound) % 13, n);
            oBuilder.AppendText(wsPiece);
            wsExpected += wsPiece;
        }
    }
    EXPECT_EQ(oBuilder.ToWideString(), wsExpected) << "pieces of every short length, past the first capacity";
    oBuilder.SetEmbeddedQuoteLevel(1);
    oBuilder.AppendText(u"'a'");
    EXPECT_EQ(oBuilder.ToWideString(), wsExpected + u"''a''");
}

}  // namespace
}  // namespace qv
