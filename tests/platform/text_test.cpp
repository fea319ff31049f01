// Conversions and case-insensitive comparison of the platform text helpers.
#include "QVText.h"

#include <gtest/gtest.h>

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
