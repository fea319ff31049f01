// The general routines: number texts, parts of texts, tokens, variants, folders and timers.
#include "QVStd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "QVTestSupport.h"

namespace qv {
namespace {

// Checks the general helper routines with tables of inputs and expected results, one group of
// related routines per test. Routines that change their arguments are checked on both the result
// and what is left in the argument. Where an error is expected, the call is mostly followed by
// ADD_FAILURE, so a call that returns normally fails the test, and the catch block compares the
// exact message.
TEST(Std, ByteSizeTruncatesNeverRoundsUp) {
    // Fractions are cut to two decimals and whole multiples show none. 2047 / 1024 is 1.9990,
    // which rounding would show as 2.00 but must read 1.99; 1048575 bytes likewise stay at 1023.99
    // KB.
    const struct {
        int bytes;
        const char16_t* expected;
    } cases[] = {
        {0, u"0 B"},
        {1023, u"1023 B"},
        {1024, u"1 KB"},
        {1536, u"1.50 KB"},
        {1500, u"1.46 KB"},
        {2047, u"1.99 KB"},
        {1048575, u"1023.99 KB"},
        {1048576, u"1 MB"},
        {1572864, u"1.50 MB"},
    };
    for (auto c : cases) EXPECT_EQ(ByteSizeToStr(c.bytes), c.expected) << c.bytes;
    EXPECT_DOUBLE_EQ(TruncToDecimals(1.999, 2), 1.99);
    // Zero counts as positive.
    EXPECT_EQ(IntSign(0), 1);
    EXPECT_EQ(IntSign(-3), -1);
    EXPECT_EQ(MaxOfIntegers({3, 9, -1}), 9);
}

TEST(Std, PaddingAndParts) {
    EXPECT_EQ(PadLeft(u"5", u'0', 2), u"05");
    EXPECT_EQ(PadLeft(u"12", u'0', 2), u"12");
    EXPECT_EQ(PadLeft(u"100", u'0', 2), u"100");
    // PadRight cuts a text that is too long, whereas PadLeft above returns "100" whole.
    EXPECT_EQ(PadRight(u"abc", u' ', 2), u"ab");
    EXPECT_EQ(PadRight(u"a", u'.', 3), u"a..");
    // RightStr fills a short text with blanks on the left; LeftStr returns it unpadded.
    EXPECT_EQ(RightStr(u"ab", 4), u"  ab");
    EXPECT_EQ(RightStr(u"abcd", 2), u"cd");
    EXPECT_EQ(LeftStr(u"ab", 5), u"ab");
    EXPECT_EQ(MidStr(u"abcdef", {3}), u"cdef");
    // Positions count from 1 and both ends are included, so 2 to 4 of "abcdef" is "bcd". A single
    // index runs to the end, an end beyond the text is cut back, and a start beyond it gives an
    // empty text.
    EXPECT_EQ(MidStr(u"abcdef", {2, 4}), u"bcd");
    EXPECT_EQ(MidStr(u"abcdef", {5, 40}), u"ef");
    EXPECT_EQ(MidStr(u"abc", {9}), u"");
    try {
        MidStr(u"abcdef", {1, 2, 3});
        ADD_FAILURE();
    } catch (const EInvalidFunctionCall& e) {
        EXPECT_STREQ(e.what(), "MidStr can take one or two indices only");
    }
    // Line breaks go from both ends only, and the blanks inside them stay.
    EXPECT_EQ(TrimLineBreaks(u"\r\n a \r\n"), u" a ");
    EXPECT_EQ(TrimLeadingChar(u"000120", u'0'), u"120");
    EXPECT_EQ(ReverseStr(u"abc"), u"cba");
    EXPECT_TRUE(SameTextUpper(u"abc", u"ABC"));
    EXPECT_FALSE(SameTextUpper(u"äbc", u"ÄBC"));  // only a to z are upper-cased
}

TEST(Std, ExtractTokens) {
    const struct {
        const char16_t *source, *separator, *token, *rest;
        bool found;
    } cases[] = {
        {u"a,b", u",", u"a", u"b", true},
        {u"a", u",", u"a", u"", false},
        {u",b", u",", u"", u"b", true},
        {u"x::y::z", u"::", u"x", u"y::z", true},
        {u"abc", u"", u"", u"abc", true},  // an empty separator matches at once
        {u"", u",", u"", u"", false},
    };
    for (auto c : cases) {
        WideString s = c.source;
        // Preset to the opposite of the expected value, so a routine that never sets it fails.
        bool found = !c.found;
        // The token is returned and s is cut down to what follows the first separator: "x::y::z"
        // gives "x" and leaves "y::z".
        EXPECT_EQ(ExtractTokenEx(s, c.separator, found), c.token) << WideToUtf8(c.source);
        EXPECT_EQ(s, c.rest) << WideToUtf8(c.source);
        EXPECT_EQ(found, c.found) << WideToUtf8(c.source);
    }
    WideString s = u"dbo.T.col";
    // Splits at the last separator; when there is none, the whole text is the token and s ends up
    // empty.
    EXPECT_EQ(ExtractLastToken(s, u"."), u"col");
    EXPECT_EQ(s, u"dbo.T");
    s = u"plain";
    EXPECT_EQ(ExtractLastToken(s, u"."), u"plain");
    EXPECT_EQ(s, u"");
    WideString t;
    // No separator goes in front of the first text. The second call skips its empty text, while
    // the third still adds a separator for one, which gives "a, ".
    AppendWithSeparator(t, u", ", u"a");
    AppendNonEmptyWithSeparator(t, u", ", u"");
    AppendWithSeparator(t, u", ", u"");
    EXPECT_EQ(t, u"a, ");
}

TEST(Std, NumbersHexAndBooleans) {
    // Digits with at most one point pass, even a point alone; a sign or an empty text does not.
    const struct {
        const char16_t* text;
        bool expected;
    } decimals[] = {{u"12.5", true}, {u"1.2.3", false}, {u"", false}, {u"-1", false}, {u".", true}, {u"007", true}};
    for (auto c : decimals) EXPECT_EQ(IsDecimalNumber(c.text), c.expected) << WideToUtf8(c.text);
    EXPECT_EQ(HexToWord(u"00FF"), 255);
    // Only the first four characters are read, so the trailing "99" is ignored. Fewer than four
    // raise, as "0F" shows below.
    EXPECT_EQ(HexToWord(u"1A2B99"), 0x1A2B);
    try {
        HexToWord(u"00ff");
        ADD_FAILURE();
    } catch (const EInvalidFunctionCall& e) {
        EXPECT_STREQ(e.what(), "Invalid hex char \"f\"");
    }
    EXPECT_THROW(HexToWord(u"0F"), EInvalidFunctionCall);
    EXPECT_EQ(BooleanToStr(true), u"TRUE");
    EXPECT_TRUE(StrToBoolean(u"TRUE"));
    // Only the exact text "TRUE" is true; a different case or a leading blank gives false without
    // an error.
    EXPECT_FALSE(StrToBoolean(u"true"));
    EXPECT_FALSE(StrToBoolean(u" TRUE"));
}

TEST(Std, VariantTexts) {
    EXPECT_EQ(VariantToStr(Variant()), u"");
    EXPECT_EQ(VariantToStr(Variant::OfKind(varNull)), u"");
    EXPECT_EQ(VariantToStr(Variant::Integer(-7)), u"-7");
    EXPECT_EQ(VariantToStr(Variant::Integer(200, varByte)), u"200");
    EXPECT_EQ(VariantToStr(Variant::Float(1.5)), u"1.5");
    EXPECT_EQ(VariantToStr(Variant::Float(0.1)), u"0.1");
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, so .5
    // is noon. A value without a fraction, as in the next line, prints no time.
    EXPECT_EQ(VariantToStr(Variant::Float(45658.5, varDate)), u"2025/01/01 12:00:00");
    EXPECT_EQ(VariantToStr(Variant::Float(2.0, varDate)), u"1900/01/01");
    EXPECT_EQ(VariantToStr(Variant::Wide(u"w")), u"w");
    EXPECT_EQ(VariantToStr(Variant::Ansi("caf\xE9")), u"café");
    EXPECT_EQ(VariantToStr(Variant::Boolean(true)), u"Y");
    EXPECT_EQ(VariantToStr(Variant::Boolean(false)), u"N");
    // The kind is compared as a whole: varArray alone has its own message, but varArray combined
    // with varInteger falls through to the general one. So do varInt64 and varDecimal, although
    // they are numeric.
    const struct {
        std::uint16_t kind;
        const char* text;
    } refused[] = {
        {varDispatch, "Cannot convert Dispatch interface variant to string!"},
        {varError, "Cannot convert error variant to string!"},
        {varVariant, "Cannot convert variant or unknown variant to string!"},
        {varUnknown, "Cannot convert variant or unknown variant to string!"},
        {varTypeMask, "Cannot convert typemask, array or byref variant to string!"},
        {varArray, "Cannot convert typemask, array or byref variant to string!"},
        {varByRef, "Cannot convert typemask, array or byref variant to string!"},
        {varUString, "Could not identify variant type - cannot convert variant to string!"},
        {varInt64, "Could not identify variant type - cannot convert variant to string!"},
        {varDecimal, "Could not identify variant type - cannot convert variant to string!"},
        {varArray | varInteger, "Could not identify variant type - cannot convert variant to string!"},
    };
    for (auto c : refused) {
        try {
            VariantToStr(Variant::OfKind(c.kind));
            ADD_FAILURE() << c.kind;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.text) << c.kind;
        }
    }
}

TEST(Std, RangeOverlap) {
    // Start at -1 so the first call can show that the outputs stay untouched when the ranges do
    // not overlap.
    int s = -1, e = -1;
    EXPECT_FALSE(GetRangeOverlap(1, 3, 4, 6, s, e));
    EXPECT_EQ(s, -1);
    EXPECT_TRUE(GetRangeOverlap(1, 10, 3, 4, s, e));
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 4);
    // Both ends belong to a range, so sharing just 5 is an overlap from 5 to 5.
    EXPECT_TRUE(GetRangeOverlap(1, 5, 5, 9, s, e));
    EXPECT_EQ(s, 5);
    EXPECT_EQ(e, 5);
    try {
        GetRangeOverlap(4, 3, 1, 2, s, e);
        ADD_FAILURE();
    } catch (const EAssertionFailed& x) {
        EXPECT_STREQ(x.what(), "Range1Start > Range1End!");
    }
    try {
        GetRangeOverlap(1, 3, 2, 1, s, e);
        ADD_FAILURE();
    } catch (const EAssertionFailed& x) {
        EXPECT_STREQ(x.what(), "Range2Start > Range2End!");
    }
}

TEST(Std, CreateFolderPath) {
    test::TempDir dir;
    const std::string deep = dir.file("a/b/c");
    CreateFolderPath(Utf8ToWide(deep));  // an absolute "/" path
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    CreateFolderPath(Utf8ToWide(deep + "/"));  // existing folders are fine
    // A plain file stands where a folder is needed, so creating "file/sub" fails with "Not a
    // directory". The message quotes the path with a slash added.
    test::WriteBytes(dir.file("file"), "x");
    const std::string blocked = dir.file("file/sub");
    try {
        CreateFolderPath(Utf8ToWide(blocked));
        ADD_FAILURE();
    } catch (const EQVIOError& e) {
        EXPECT_EQ(std::string(e.what()), "MkDir threw an exception trying to create folder \"" + blocked +
                                             "/\".  Error returned was \"Not a directory\"");
    }
}

TEST(Std, TimerCount) {
    // The accepted counts run from 1 to 10; the calls below try the values just outside both ends.
    EXPECT_NO_THROW(SetTimerCount(1));
    EXPECT_NO_THROW(SetTimerCount(10));
    try {
        SetTimerCount(11);
        ADD_FAILURE();
    } catch (const EOutOfTimers& e) {
        EXPECT_STREQ(e.what(), "Only 10 timers available - can't allocate 11!");
    }
    EXPECT_THROW(SetTimerCount(0), EOutOfTimers);
}

}  // namespace
}  // namespace qv
