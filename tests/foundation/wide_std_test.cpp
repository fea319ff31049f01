// The wide-text routines and the character histogram.
#include "QVWideStd.h"

#include <gtest/gtest.h>

#include "QVWideStringUtils.h"

namespace qv {
namespace {

TEST(WideStd, EscapesQuotesAndHex) {
    // Characters above U+00FF become "?{code}" with the code in decimal: 0x3B1 is 945. U+00FF is
    // the last one kept.
    EXPECT_EQ(EscapeWideChars(u"a\u03B1\u00FF"), u"a?{945}\u00FF");
    EXPECT_EQ(WideToSafeString(u"\u4E2D"), u"?{20013}");
    EXPECT_EQ(QuotedStrWide(u"O'Neil"), u"'O''Neil'");
    EXPECT_EQ(QuotedStrWide(u""), u"''");
    // Each character gives four hex digits: "A" is 0041 and "b" is 0062.
    EXPECT_EQ(WideStrToHex(u"Ab"), u"00410062");
    EXPECT_EQ(WideStrToHex(u""), u"");
    EXPECT_EQ(HexToWideStr(u"0041004"), u"A");  // the incomplete group is ignored
    EXPECT_EQ(HexToWideStr(WideStrToHex(u"\u4E2Dx")), u"\u4E2Dx");
    // Only capital hex digits are read; the small e raises an error.
    EXPECT_THROW(HexToWideStr(u"00e9"), EInvalidFunctionCall);
    EXPECT_TRUE(ContainsWideChars(u"ab\u0100"));
    EXPECT_FALSE(ContainsWideChars(u"ab\u00FF"));
    EXPECT_TRUE(IsWideCharInArray(u'b', u"abc"));
    EXPECT_FALSE(IsWideCharInArray(u'B', u"abc"));
}

TEST(WideStd, SearchAndAffixes) {
    // Positions count from 1, which leaves 0 free to mean not found. The search minds case.
    EXPECT_EQ(IndexOf(u"c", u"abc"), 3);
    EXPECT_EQ(IndexOf(u"C", u"abc"), 0);
    try {
        IndexOf(u"", u"abc");
        ADD_FAILURE();
    } catch (const EQVInvalidCall& e) {
        EXPECT_STREQ(e.what(), "IndexOf does not expect an empty string");
    }
    EXPECT_TRUE(StartsWithWide(u"abc", u""));
    EXPECT_TRUE(StartsWithWide(u"abc", u"ab"));
    EXPECT_FALSE(StartsWithWide(u"a", u"ab"));
    EXPECT_TRUE(EndsWithWide(u"abc", u"bc"));
    // A text shorter than the suffix is never padded into a match.
    EXPECT_FALSE(EndsWithWide(u"b", u" b"));
    // The lookup in a list ignores case, unlike IndexOf, but also counts from 1 and answers 0 for
    // a miss.
    EXPECT_EQ(TextIndexInArrayWide(u"B", {u"a", u"b"}), 2);
    EXPECT_EQ(TextIndexInArrayWide(u"c", {u"a", u"b"}), 0);
    // An empty text passes, since it contains nothing but digits; a caller that needs a number
    // must check for it separately.
    EXPECT_TRUE(IsDigitsOnlyWide(u""));
    EXPECT_FALSE(IsDigitsOnlyWide(u"1a"));
}

TEST(WideStd, NumberConversions) {
    EXPECT_EQ(WideStrToInt(u"-12"), -12);
    EXPECT_EQ(WideStrToInt64(u"9000000000"), 9000000000LL);
    EXPECT_DOUBLE_EQ(WideStrToFloat(u"1.5e2"), 150.0);
    try {
        // The value fits 64 bits, as shown above, but not 32, where 2147483647 is the highest. It
        // is refused instead of being cut down.
        WideStrToInt(u"9000000000");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "\"9000000000\" is not a valid integer value");
    }
    // The float conversion takes a point as the decimal sign and nothing around the number: a
    // comma, "inf", hex, a leading blank and an empty text are all refused.
    for (const char16_t* bad : {u"", u"1,5", u"inf", u"0x10", u" 1"})
        EXPECT_THROW(WideStrToFloat(bad), EConvertError) << WideToUtf8(bad);
}

TEST(WideStd, EditingThroughTheBuilder) {
    // Text that was put in is not searched again; otherwise replacing a by aa would never end.
    EXPECT_EQ(ReplaceAllWide(u"aba", u"a", u"aa"), u"aabaa");
    WideString s = u"ac";
    // Position 2 counts from 1, so the b lands before the c.
    InsertWide(u"b", s, 2);
    EXPECT_EQ(s, u"abc");
    try {
        InsertWide(u"x", s, 5);
        ADD_FAILURE();
    } catch (const EQVIndexOutOfBounds& e) {
        EXPECT_STREQ(e.what(), "Index of 5 is not valid.");
    }
    // The failed insert left "abc" as it was; taking two characters from position 1 leaves "c".
    // Doing it again raises an error, because only one character is left and the count is not
    // shortened to fit.
    DeleteWide(s, 1, 2);
    EXPECT_EQ(s, u"c");
    EXPECT_THROW(DeleteWide(s, 1, 2), EQVIndexOutOfBounds);
}

TEST(WideStd, LinesAndLineEndBlanks) {
    EXPECT_EQ(TrimLineEndBlanksWide(u"a  \r\nb"), u"a\r\nb");
    EXPECT_EQ(TrimLineEndBlanksWide(u"a\t\r\nb"), u"a\t\r\nb");  // only blanks go
    // The blank at the very start of the text goes as well, while the leading blanks of later
    // lines stay. The last line is trimmed although no line break follows it.
    EXPECT_EQ(TrimLineEndBlanksWide(u" x \r\n y \r\n z "), u"x\r\n y\r\n z");
    EXPECT_EQ(TrimLineEndBlanksWide(u"  "), u"");

    WideString line;
    int pos = 1;
    // The position counts from 1 and moves behind the line break: a is 1, CR 2, LF 3, so the next
    // line begins at 4. After the last line it is -1, which tells a loop to stop.
    GetNextLineWide(u"a\r\nb", pos, line);
    EXPECT_EQ(line, u"a");
    EXPECT_EQ(pos, 4);
    GetNextLineWide(u"a\r\nb", pos, line);
    EXPECT_EQ(line, u"b");
    EXPECT_EQ(pos, -1);
    pos = 1;
    GetNextLineWide(u"x\ry", pos, line);  // a lone CR stays in the line
    EXPECT_EQ(line, u"x\ry");
    EXPECT_EQ(pos, -1);
}

TEST(WideStd, WildcardMatch) {
    // A star takes any number of characters, none included, and a question mark exactly one. The
    // mask must cover the whole text: a*b fails on "aXbY" because the Y is left over.
    const struct {
        const char16_t *mask, *text;
        bool expected;
        const char* why;
    } cases[] = {
        {u"dbo.*", u"dbo.Customer", true, "prefix"},
        {u"DBO.*", u"dbo.Customer", true, "ignoring case"},
        {u"*cust*", u"MyCustomers", true, "infix"},
        {u"?able", u"table", true, "one character"},
        {u"?able", u"stable", false, "exactly one character"},
        {u"*?b", u"ab", true, "a character before b"},
        {u"*?b", u"b", false, "no character before b"},
        {u"", u"", true, "empty mask, empty text"},
        {u"", u"a", false, "empty mask"},
        {u"*", u"", true, "star matches nothing"},
        {u"**", u"abc", true, "double star as one"},
        {u"a**c", u"abbc", true, "double star inside"},
        {u"*?*", u"x", true, "star-question-star needs one character"},
        {u"*?*", u"", false, "star-question-star on nothing"},
        {u"*??", u"ab", true, "trailing questions: at least two"},
        {u"*??", u"a", false, "trailing questions: too short"},
        {u"*", u"*x", true, "a star in the text"},
        {u"a*b*c", u"aXbYbZc", true, "backtracking"},
        {u"a*b", u"aXbY", false, "must end in b"},
    };
    for (auto c : cases) EXPECT_EQ(WildcardMatchWide(c.mask, c.text), c.expected) << c.why;
}

TEST(Histogram, AddRemoveAndLookUp) {
    // The list keeps the positions of each character in the order they were added, along with a
    // count per character. The two must stay in step, which is why both are checked after each
    // change.
    TQVWideCharHistogramList h;
    h.AddWideChar(u'a', 1);
    h.AddWideChar(u'a', 3);
    // Removal goes by position, not by index: 1 goes and 3 moves up to index 0. The last argument
    // says whether a missing position is passed over (true) or raises an error (false).
    h.RemoveWideChar(u'a', 1, false);
    EXPECT_EQ(h.GetCharHistogram()[u'a'], 1);
    EXPECT_EQ(h.GetWideCharEntryCount(u'a'), 1);
    EXPECT_EQ(h.GetWideCharEntry(u'a', 0), 3);
    // A position that is not there leaves the count alone.
    h.RemoveWideChar(u'a', 7, true);
    EXPECT_EQ(h.GetCharHistogram()[u'a'], 1);
    EXPECT_EQ(h.GetWideCharEntryCount(u'a'), 1);
    try {
        h.RemoveWideChar(u'a', 7, false);
        ADD_FAILURE();
    } catch (const EQVItemMissing& e) {
        EXPECT_STREQ(e.what(), "Unable to find char \"a\" with index \"7\" in histogram list");
    }
    // The call that raised has not lowered the count either.
    EXPECT_EQ(h.GetCharHistogram()[u'a'], 1);
    try {
        (void)h.GetWideCharEntry(u'z', 2);
        ADD_FAILURE();
    } catch (const EQVItemMissing& e) {
        EXPECT_STREQ(e.what(), "Unable to find histogram entry \"z\" (index: 2)");
    }
    // A character with entries but without this index gives a range error, while one with no
    // entries at all, such as z above, gives EQVItemMissing. The index counts from 0.
    EXPECT_THROW((void)h.GetWideCharEntry(u'a', 1), ERangeError);
    EXPECT_EQ(h.GetWideCharEntryCount(u'z'), 0);

    TQVWideCharHistogramList t;
    // Positions count from 1 within each text: "abca" puts a at 1 and 4, and the second text adds
    // another 1. The list for a is then 1, 4, 1.
    t.SetTextAsWideString(u"abca");
    t.SetTextAsWideString(u"a");  // earlier contents stay
    EXPECT_EQ(t.GetWideCharEntryCount(u'a'), 3);
    EXPECT_EQ(t.GetWideCharEntry(u'a', 1), 4);
    EXPECT_EQ(t.GetWideCharEntry(u'a', 2), 1);
    // The same position may be stored twice, and each removal takes one of them.
    t.AddWideChar(u'x', 5);
    t.AddWideChar(u'x', 5);
    t.RemoveWideChar(u'x', 5, false);  // removes one of the two
    EXPECT_EQ(t.GetWideCharEntryCount(u'x'), 1);
}

}  // namespace
}  // namespace qv
