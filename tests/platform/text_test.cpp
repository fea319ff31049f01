// Conversions and case-insensitive comparison of the platform text helpers.
#include "QVText.h"

#include <gtest/gtest.h>

#include <vector>

#include "QVTestSupport.h"
#include "QVFileNames.h"

namespace qv {
namespace {

TEST(Text, AnsiRoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    WideString w = AnsiToWide(all);
    bool lost = false;
    EXPECT_EQ(WideToAnsi(w, '?', &lost), all);
    EXPECT_FALSE(lost);
    EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");
}

TEST(Text, AnsiMarksLostCharacters) {
    bool lost = false;
    EXPECT_EQ(WideToAnsi(u"a\u4E2Db\U0001F600", '?', &lost), "a?b?");
    EXPECT_TRUE(lost);
    EXPECT_FALSE(IsAnsiRepresentable(u"\u4E2D"));
}

TEST(Text, Utf8RoundTrip) {
    WideString w = u"Grüße \u4E2D \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(w)), w);
    EXPECT_EQ(Utf8ToWide("\xC3"), u"\uFFFD");  // truncated sequence
}

// A file name is bytes: whatever the system gave comes back byte for byte, and reads as
// text with U+FFFD where it is not UTF-8.
TEST(Text, FileNamesKeepTheirBytes) {
    const struct {
        std::string m_sBytes;
        WideString m_wsShown;  // through WideToUtf8 and back
        const char* m_sWhy;
    } aCases[] = {
        {"caf\xe9.txt", u"caf\uFFFD.txt", "Latin-1"},
        {"caf\xc3\xa9.txt", u"caf\u00E9.txt", "UTF-8 stays text"},
        {"a\xc3", u"a\uFFFD", "a sequence cut short"},
        {"\xed\xb2\x80", u"\uFFFD\uFFFD\uFFFD", "a surrogate written as UTF-8"},
        {"\xf0\x9f\x98\x80\xff/x", u"\U0001F600\uFFFD/x", "a pair, then a byte UTF-8 never has"},
        {"", u"", "empty"},
    };
    for (const auto& o : aCases) {
        const WideString ws = FileNameToWide(o.m_sBytes);
        EXPECT_EQ(WideToFileName(ws), o.m_sBytes) << o.m_sWhy;
        EXPECT_EQ(Utf8ToWide(WideToUtf8(ws)), o.m_wsShown) << o.m_sWhy;
    }
    const WideString wsLone{u'x', char16_t(0xD800)};
    EXPECT_EQ(WideToFileName(wsLone), "x\xEF\xBF\xBD") << "other lone surrogates are no bytes";
}

TEST(Text, CaseInsensitiveCompare) {
    EXPECT_TRUE(SameText(u"dbo.Table", u"DBO.TABLE"));
    EXPECT_TRUE(SameText(u"ÄÖÜ", u"äöü"));
    EXPECT_FALSE(SameText(u"a", u"ab"));
    EXPECT_LT(CompareText(u"a", u"B"), 0);
    EXPECT_GT(CompareText(u"b", u"A"), 0);
    EXPECT_EQ(UpperCase(u"straße"), u"STRAßE");  // simple mapping keeps ß
}

// SameUpperCase must agree with comparing the two UpperCase texts, beyond ASCII too.
TEST(Text, SameUpperCaseAgreesWithUpperCase) {
    const WideString aTexts[] = {u"", u"a", u"A", u"ab", u"select [x] from t",
                                 u"SELECT [X] FROM T", u"ÄÖÜ", u"äöü", u"straße", u"STRASSE",
                                 u"K", u"\u212A", u"k", u"\u00B5", u"\u039C"};
    for (const WideString& a : aTexts)
        for (const WideString& b : aTexts)
            EXPECT_EQ(SameUpperCase(a, b), UpperCase(a) == UpperCase(b)) << WideToUtf8(a) << " / " << WideToUtf8(b);
}

// Every length around the sixteen-unit steps, with the one unit that does not fit (or the one
// byte above 127) at each place: the steps and the tail must agree with one unit at a time.
TEST(Text, OneBytePerCharacterCopies) {
    for (std::size_t n = 0; n <= 40; ++n) {
        WideString ws;
        for (std::size_t i = 0; i < n; ++i)
            ws += static_cast<char16_t>(u'A' + i % 26 + (i % 7 == 3 ? 0x80 : 0));  // some Latin-1 above 127
        std::vector<unsigned char> aBytes(n + 1, 0xEE);
        ASSERT_TRUE(NarrowToLatin1(ws.data(), n, aBytes.data())) << n;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(aBytes[i], static_cast<unsigned char>(ws[i])) << n << " " << i;
        EXPECT_EQ(aBytes[n], 0xEE) << "nothing written past the end, " << n;
        WideString wsBack(n, u'\0');
        WidenLatin1(aBytes.data(), n, wsBack.data());
        EXPECT_EQ(wsBack, ws) << n;
        for (std::size_t k = 0; k < n; ++k) {
            WideString wsWide = ws;
            wsWide[k] = u'\u0100';
            EXPECT_FALSE(NarrowToLatin1(wsWide.data(), n, aBytes.data())) << n << " " << k;
            std::vector<unsigned char> aAscii(n, 'a');
            aAscii[k] = 0x80;
            WideString wsPrefix(n, u'\0');
            EXPECT_EQ(WidenAsciiPrefix(aAscii.data(), n, wsPrefix.data()), k) << n;
            EXPECT_EQ(wsPrefix.substr(0, k), WideString(k, u'a')) << n << " " << k;
        }
        std::vector<unsigned char> aAscii(n, 'a');
        WideString wsPrefix(n, u'\0');
        EXPECT_EQ(WidenAsciiPrefix(aAscii.data(), n, wsPrefix.data()), n);
        EXPECT_EQ(wsPrefix, WideString(n, u'a')) << n;
    }
}

// The fast paths of SameText (ASCII letters, different lengths) give what the full
// comparison gives, also for letters that fold to ASCII (the Kelvin sign, the long s).
TEST(Text, SameTextAgreesWithCompareText) {
    std::vector<char16_t> aUnits;
    for (char16_t c = 0; c < 0x250; ++c)
        aUnits.push_back(c);
    for (const char16_t c : {u'\u212A', u'\u212B', u'\u017F', u'\u0130', u'\u0131', u'\uFF21', u'\uFF41'})
        aUnits.push_back(c);
    for (const char16_t a : aUnits)
        for (const char16_t b : aUnits) {
            const char16_t sA[] = {u'x', a}, sB[] = {u'X', b};
            const WideStringView wsA(sA, 2), wsB(sB, 2);
            ASSERT_EQ(SameText(wsA, wsB), CompareText(wsA, wsB) == 0) << int(a) << " " << int(b);
        }
    EXPECT_FALSE(SameText(u"ab", u"abc"));
    EXPECT_TRUE(SameText(u"", u""));
}

// Expected values written out from Unicode's CaseFolding.txt and UnicodeData.txt (simple
// mappings), so a pair lost from the case tables fails here even though the routines built on
// those tables still agree with each other.
struct CaseRow {
    const char16_t* a;
    const char16_t* b;
    bool bSameText;       // equal under simple case folding
    bool bSameUpperCase;  // equal after simple upper-casing
    const char* why;
};

const CaseRow kCaseRows[] = {
    {u"k", u"\u212A", true, false, "KELVIN SIGN folds to k; its upper case is itself"},
    {u"K", u"\u212A", true, false, "KELVIN SIGN and K fold alike but are different capitals"},
    {u"\u00E5", u"\u212B", true, false, "ANGSTROM SIGN folds to a with ring above"},
    {u"s", u"\u017F", true, true, "LONG S folds to s and upper-cases to S"},
    {u"\u03BC", u"\u00B5", true, true, "MICRO SIGN folds to mu and upper-cases to capital mu"},
    {u"\u03C3", u"\u03C2", true, true, "final sigma folds to sigma"},
    {u"\u03C9", u"\u2126", true, false, "OHM SIGN folds to omega"},
    {u"\u00DF", u"\u1E9E", true, false, "CAPITAL SHARP S folds to sharp s (simple folding)"},
    {u"\u03B8", u"\u03F4", true, false, "CAPITAL THETA SYMBOL folds to theta"},
    {u"\u0451", u"\u0401", true, true, "Cyrillic io"},
    {u"\u2D00", u"\u10A0", true, true, "Georgian capital An folds to Nuskhuri an"},
    {u"\u13A0", u"\uAB70", true, true, "Cherokee small a folds to the capital"},
    {u"\uFF41", u"\uFF21", true, true, "fullwidth letters"},
    {u"\u01C6", u"\u01C5", true, true, "title-case dz with caron"},
    {u"i", u"\u0130", false, false, "dotted capital I has no simple folding"},
    {u"i", u"\u0131", false, true, "dotless i does not fold to i but upper-cases to I"},
    {u"ss", u"\u00DF", false, false, "no full folding: sharp s is not ss"},
    {u"STRASSE", u"stra\u00DFe", false, false, "nor is it SS after upper-casing"},
    {u"\u00FF", u"\u0178", true, true, "y with diaeresis: its capital lies outside Latin-1"},
};

TEST(Text, CaseMappingsOfKnownLetters) {
    for (const CaseRow& row : kCaseRows) {
        EXPECT_EQ(SameText(row.a, row.b), row.bSameText) << row.why;
        EXPECT_EQ(CompareText(row.a, row.b) == 0, row.bSameText) << row.why;
        EXPECT_EQ(SameUpperCase(row.a, row.b), row.bSameUpperCase) << row.why;
    }
    EXPECT_EQ(FoldCaseChar(u'\u212A'), u'k');
    EXPECT_EQ(FoldCaseChar(u'\u017F'), u's');
    EXPECT_EQ(UpperCaseChar(u'\u00B5'), u'\u039C');
    EXPECT_EQ(UpperCaseChar(u'\u00FF'), u'\u0178');
    EXPECT_EQ(UpperCaseChar(u'\u0131'), u'I');
    EXPECT_EQ(UpperCase(u"\u01C5\u03C2\u212A"), u"\u01C4\u03A3\u212A");
}

TEST(Text, StrictIntegers) {
    long long v = 0;
    EXPECT_TRUE(TryWideToInt(u"-42", v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(TryWideToInt(u"4x", v));
    EXPECT_FALSE(TryWideToInt(u"", v));
    EXPECT_FALSE(TryWideToInt(u"99999999999999999999", v));
}

}  // namespace
}  // namespace qv
