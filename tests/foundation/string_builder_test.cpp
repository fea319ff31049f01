// The string builders: capacity steps, insert/remove bounds, replace, split and search.
#include "QVStringBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qv {
namespace {

// Exercises the string builder: how its capacity grows, which positions it accepts, and how it
// edits, searches, splits and formats. Positions count from 1 throughout. Texts copies a
// TQVStringList into a vector so that Split results can be compared in one step. Most cases start
// from a fresh builder, since each edit changes the text that later positions refer to.
std::vector<WideString> Texts(const TQVStringList& l) {
    std::vector<WideString> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l.WideStrings(i));
    return v;
}

TEST(StringBuilder, CapacityGrowsToNextMultipleAboveNeed) {
    TQVStringBuilder b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 1024);
    // Fills the initial capacity exactly, which needs no growth; one more character takes it to
    // the next multiple of 1024.
    b.Append(WideString(1024, u'x'));
    EXPECT_EQ(b.Capacity(), 1024);
    b.Append(u"y");
    EXPECT_EQ(b.Capacity(), 2048);

    TQVStringBuilder five(u"abcde");
    // A builder made from a text has room for exactly that text, so the sixth character already
    // forces growth, to 1024.
    EXPECT_EQ(five.Capacity(), 5);
    five.Append(u"f");
    EXPECT_EQ(five.Capacity(), 1024);
    EXPECT_EQ(five.ToWideString(), u"abcdef");
    EXPECT_EQ(TQVStringBuilder(u"").Capacity(), 0);

    const struct {
        int ask, expected;
    } steps[] = {{1024, 2048}, {1500, 2048}, {2048, 3072}};
    // Growth goes to the multiple of 1024 strictly above the request, so asking for 1024 gives
    // 2048 and asking for 2048 gives 3072.
    for (auto s : steps) {
        TQVStringBuilder c(u"");
        EXPECT_EQ(c.EnsureCapacity(s.ask), 0);
        EXPECT_EQ(c.Capacity(), s.expected) << s.ask;
    }
}

TEST(StringBuilder, LengthAndCapacityProperties) {
    TQVStringBuilder b(u"abc");
    // Lengthening fills with blanks and shortening cuts the end off.
    b.SetLength(5);
    EXPECT_EQ(b.ToWideString(), u"abc  ");
    b.SetLength(2);
    EXPECT_EQ(b.ToWideString(), u"ab");
    b.SetCapacity(2);  // equal to the length is allowed
    EXPECT_EQ(b.Capacity(), 2);
    try {
        b.SetCapacity(1);
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Unable to set capacity (1) < current length (2)");
    }
    EXPECT_EQ(b.GetChar(2), u'b');
    b.SetChar(1, u'z');
    EXPECT_EQ(b.ToWideString(), u"zb");
}

TEST(StringBuilder, ErrorsCarryTheirTexts) {
    struct Case {
        const char* why;
        std::function<void(TQVStringBuilder&)> call;
        const char* text;
        // Says which catch block must receive the error. Only SetChar is expected to raise
        // ERangeError; GetChar, despite its similar message, must arrive as another EQVException.
        bool rangeError;
    };
    const Case cases[] = {
        {"insert at 0", [](TQVStringBuilder& b) { b.Insert(0, u"x"); }, "Index of 0 is not valid.", false},
        {"insert at length + 2", [](TQVStringBuilder& b) { b.Insert(5, u"x"); }, "Index of 5 is not valid.", false},
        {"remove from 0", [](TQVStringBuilder& b) { b.Remove(0, 1); }, "Index 0 is invalid - too low.", false},
        {"remove past end", [](TQVStringBuilder& b) { b.Remove(2, 3); }, "Index 2 is invalid - too high.", false},
        {"get 4", [](TQVStringBuilder& b) { (void)b.GetChar(4); }, "Range check error, GetChar(4) exceeded bounds [1,3].", false},
        {"set 0", [](TQVStringBuilder& b) { b.SetChar(0, u'x'); }, "Range check error, SetChar(0) exceeded bounds [1,3].", true},
        {"substring past end", [](TQVStringBuilder& b) { (void)b.Substring(2, 3); },
         "Substring range (2 to 4) out of bounds (string length 3).", false},
        {"indexof empty", [](TQVStringBuilder& b) { (void)b.IndexOf(u""); }, "IndexOf does not expect an empty string", false},
        {"replace empty", [](TQVStringBuilder& b) { b.Replace(u"", u"x"); }, "IndexOf does not expect an empty string", false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh text of length 3. Insert therefore accepts 1 to 4, and Remove(2,
        // 3) fails because it would reach position 4.
        TQVStringBuilder b(u"abc");
        try {
            c.call(b);
            ADD_FAILURE() << c.why << ": no error";
        } catch (const ERangeError& e) {
            EXPECT_TRUE(c.rangeError) << c.why;
            EXPECT_STREQ(e.what(), c.text) << c.why;
        } catch (const EQVException& e) {
            EXPECT_FALSE(c.rangeError) << c.why;
            EXPECT_STREQ(e.what(), c.text) << c.why;
        }
        // A refused call must leave the text as it was.
        EXPECT_EQ(b.ToWideString(), u"abc") << c.why << ": text changed";
    }
    TQVStringBuilder empty(u"");
    empty.Replace(u"", u"x");  // nothing to search in an empty builder
    EXPECT_EQ(empty.Length(), 0);
}

TEST(StringBuilder, InsertRemoveAndSubstring) {
    TQVStringBuilder b(u"abc");
    b.Insert(4, u"d");  // length + 1 appends
    b.Insert(1, u"<");
    // The text is "<abcd" here, so its copy goes in before "b": "<a" + "<abcd" + "bcd". The source
    // is the text being moved, so it must not be read after it has shifted.
    b.Insert(3, b);  // inserting the builder into itself
    EXPECT_EQ(b.ToWideString(), u"<a<abcdbcd");
    TQVStringBuilder r(u"abc");
    // The arguments are a start and a count, not a start and an end.
    r.Remove(2, 1);
    EXPECT_EQ(r.ToWideString(), u"ac");
    r.Remove(1, r.Length());
    EXPECT_EQ(r.ToWideString(), u"");
    TQVStringBuilder s(u"abcdef");
    EXPECT_EQ(s.Substring(2, 3), u"bcd");
    EXPECT_EQ(s.Substring(5), u"ef");
    // Without a count, Substring runs to the end, and a start past the end gives an empty text;
    // with a count, going past the end raises.
    EXPECT_EQ(s.Substring(9), u"");
    EXPECT_EQ(s.IndexOf(u"c"), 3);
    // 0 means not found, as positions begin at 1.
    EXPECT_EQ(s.IndexOf(u"fg"), 0);
    EXPECT_TRUE(s.Equals(u"abcdef"));
    EXPECT_FALSE(s.Equals(u"abcde"));
    EXPECT_TRUE(s.SameText(u"ABCDEF"));
}

TEST(StringBuilder, ReplaceLeftToRightWithoutRescan) {
    const struct {
        const char16_t *text, *oldValue, *newValue, *expected;
    } cases[] = {
        {u"aba", u"a", u"aa", u"aabaa"},  // the replacement is never searched again
        {u"aaa", u"aa", u"b", u"ba"},     // no overlap
        {u"xyz", u"q", u"r", u"xyz"},
        {u"a.b.c", u".", u"", u"abc"},
    };
    for (auto c : cases) {
        TQVStringBuilder b(c.text);
        // The search goes on behind each match: "aaa" gives "b" for the first two characters and
        // then keeps the single "a" left over.
        b.Replace(c.oldValue, c.newValue);
        EXPECT_EQ(b.ToWideString(), c.expected) << WideToUtf8(c.text);
    }
}

TEST(StringBuilder, SplitKeepsEmptyPieces) {
    const struct {
        const char16_t *text, *delimiter;
        bool ignoreCase;
        std::vector<WideString> expected;
    } cases[] = {
        {u"a,,b", u",", false, {u"a", u"", u"b"}},
        {u"aXbxc", u"x", true, {u"a", u"b", u"c"}},
        {u"aXbxc", u"x", false, {u"aXb", u"c"}},
        {u"", u",", false, {u""}},
        {u",a,", u",", false, {u"", u"a", u""}},
        {u"a::b:", u"::", false, {u"a", u"b:"}},
    };
    TQVStringList l;
    // An entry from before, which the first Split has to clear away.
    l.Add(u"stale");
    for (const auto& c : cases) {
        // Each delimiter found adds a piece, so ",a," gives three and an empty text gives one
        // empty piece. The temporary builder is gone after this statement, so the list must hold
        // the pieces itself.
        TQVStringBuilder(c.text).Split(l, c.delimiter, c.ignoreCase);
        EXPECT_EQ(Texts(l), c.expected) << WideToUtf8(c.text);
    }
}

TEST(StringBuilder, AppendFormat) {
    TQVStringBuilder b;
    b.AppendFormat(u"%s has %d rows (%5.1f%%)", {u"dbo.T", 42, 12.25});
    // 12.25 lies exactly between two one-decimal values and comes out as 12.2; the width of 5 puts
    // a blank before it, and %% gives one percent sign.
    EXPECT_EQ(b.ToWideString(), u"dbo.T has 42 rows ( 12.2%)");
    EXPECT_THROW(b.AppendFormat(u"%d", {u"text"}), EConvertError);
    // Fewer arguments than placeholders raise, just as an argument of the wrong type does above.
    EXPECT_THROW(b.AppendFormat(u"%s %s", {u"one"}), EConvertError);
}

}  // namespace
}  // namespace qv
