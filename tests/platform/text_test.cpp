// Conversions and case-insensitive comparison of the platform text helpers.
#include "QVText.h"

#include <gtest/gtest.h>

#include <vector>

#include "QVTestSupport.h"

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
    const WideString aTexts[] = {u"",        u"a",          u"A",           u"ab",     u"select [x] from t",
                                 u"SELECT [X] FROM T", u"ÄÖÜ", u"äöü", u"straße", u"STRASSE",
                                 u"K",       u"\u212A",     u"k",           u"\u00B5", u"\u039C"};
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
