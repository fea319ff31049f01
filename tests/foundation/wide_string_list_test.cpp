// The string list: sorted insertion by both overloads, searching, index errors, kinds.
#include "QVWideStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace qv {
namespace {

// Drives TQVStringList through its public calls and compares the list's content with what is
// expected. Texts copies the items out by index as wide strings, so a single EXPECT_EQ checks
// order, count and text together. The tests set the wide overloads against the 8-bit ones, which
// treat case and duplicates differently, and use dynamic_cast to see which item class a call left
// behind. The tests build their own lists and share no state.
std::vector<WideString> Texts(const TQVStringList& l) {
    std::vector<WideString> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l.WideStrings(i));
    return v;
}

TEST(StringList, SortedCaseInsensitiveDropsDuplicates) {
    TQVStringList l;
    l.SetSorted(true);
    EXPECT_EQ(l.Add(u"b"), 0);
    // A sorts before b, so it goes in at 0 and b moves to 1. The result is the item's place, not
    // the new count.
    EXPECT_EQ(l.Add(u"A"), 0);
    EXPECT_EQ(l.Add(u"a"), 0);  // equal to A ignoring case: not added again
    EXPECT_EQ(Texts(l), (std::vector<WideString>{u"A", u"b"}));
    EXPECT_EQ(l.IndexOf(u"B"), 1);
    EXPECT_EQ(l.Add(u"z"), 2);  // every item below: appended
}

TEST(StringList, SortedCaseSensitiveKeepsBothCases) {
    TQVStringList l;
    l.SetSorted(true);
    // Set while the list is empty, so both insertions already compare by it: A and a now differ,
    // and A sorts first.
    l.SetCaseSensitive(true);
    l.Add(u"A");
    l.Add(u"a");
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.IndexOf(u"a"), 1);
    // An exact twin is still dropped. The result is the index of the item already there, and the
    // unchanged count of 2 tells this from an insertion at 0.
    EXPECT_EQ(l.Add(u"A"), 0);
    EXPECT_EQ(l.Count(), 2);
}

TEST(StringList, SortedAnsiOverloadKeepsDuplicatesBehind) {
    TQVStringList l;
    l.SetSorted(true);
    int x = 1, y = 2;
    EXPECT_EQ(l.AddObject(std::string("x"), &x), 0);
    // The 8-bit overload puts an equal text behind the one already there. Adding b at 0 then moves
    // both, so &x ends at 1 and &y at 2; only the objects tell the twins apart.
    EXPECT_EQ(l.AddObject(std::string("x"), &y), 1);
    EXPECT_EQ(l.AddObject(std::string("b"), nullptr), 0);
    EXPECT_EQ(Texts(l), (std::vector<WideString>{u"b", u"x", u"x"}));
    EXPECT_EQ(l.Objects(1), &x);
    EXPECT_EQ(l.Objects(2), &y);
}

TEST(StringList, AnsiIndexOfComparesExactly) {
    TQVStringList l;
    l.Add(u"a");
    // The setting is the same for these three searches, yet only the wide one ignores case: the
    // argument's type picks the comparison.
    EXPECT_EQ(l.IndexOf(std::string("A")), -1);
    EXPECT_EQ(l.IndexOf(std::string("a")), 0);
    EXPECT_EQ(l.IndexOf(u"A"), 0);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf(u"A"), -1);
    EXPECT_EQ(l.IndexOf(u"missing"), -1);
}

TEST(StringList, IndexErrorsNameTheirBounds) {
    struct Case {
        const char* why;
        std::function<void(TQVStringList&)> call;
        const char* text;
    };
    // The list holds two items in each case. An insertion may name Count itself, so its range ends
    // at 2; reading and deleting need an item that exists, so theirs ends at 1.
    const Case cases[] = {
        {"insert beyond Count", [](TQVStringList& l) { l.Insert(3, u"x"); },
         "Index 3 out of bounds (valid range: 0 to 2)"},
        {"insert before 0", [](TQVStringList& l) { l.Insert(-1, std::string("x")); },
         "Index -1 out of bounds (valid range: 0 to 2)"},
        {"delete at Count", [](TQVStringList& l) { l.Delete(2); }, "Index 2 out of bounds (valid range: 0 to 1)"},
        {"get at Count", [](TQVStringList& l) { (void)l.WideStrings(2); },
         "Index 2 out of bounds (valid range: 0 to 1)"},
        {"object at -1", [](TQVStringList& l) { (void)l.Objects(-1); },
         "Index -1 out of bounds (valid range: 0 to 1)"},
        {"ansi at 5", [](TQVStringList& l) { (void)l.AnsiStrings(5); },
         "Index 5 out of bounds (valid range: 0 to 1)"},
    };
    for (const Case& c : cases) {
        TQVStringList l;
        l.Add(u"a");
        l.Add(u"b");
        try {
            c.call(l);
            ADD_FAILURE() << c.why << ": no error";
        } catch (const EQVIndexOutOfBounds& e) {
            EXPECT_STREQ(e.what(), c.text) << c.why;
        }
        // Runs after the error was caught: a refused index must leave both items as they were.
        EXPECT_EQ(Texts(l), (std::vector<WideString>{u"a", u"b"})) << c.why << ": list changed";
    }
    TQVStringList l;
    l.Insert(0, u"first");
    l.Insert(1, u"appended");  // Insert(Count) appends
    EXPECT_EQ(Texts(l), (std::vector<WideString>{u"first", u"appended"}));
    EXPECT_THROW(l.SetObject(2, nullptr), ERangeError);
}

TEST(StringList, SettingSortedSortsOnceAndSortIsThenInert) {
    TQVStringList l;
    for (const char16_t* s : {u"c", u"a", u"B", u"b", u"e", u"d"}) l.Add(s);
    // B and b are equal ignoring case, yet both stay: turning sorting on orders what is there and
    // drops nothing, unlike a wide Add to a sorted list.
    l.SetSorted(true);
    EXPECT_EQ(Texts(l), (std::vector<WideString>{u"a", u"B", u"b", u"c", u"d", u"e"}));
    l.InsertObject(0, u"zz", nullptr);  // out of order on purpose
    l.Sort();                           // a sorted list is kept by insertion, not resorted
    EXPECT_EQ(l.WideStrings(0), u"zz");
    // With the flag off Sort works again, and zz moves from 0 to the last of seven places, 6.
    l.SetSorted(false);
    l.Sort();
    EXPECT_EQ(l.WideStrings(6), u"zz");
}

TEST(StringList, SettersAndKinds) {
    TQVStringList l;
    int o = 0;
    l.AddObject(std::string("caf\xE9"), &o);
    EXPECT_EQ(l.WideStrings(0), u"café");
    EXPECT_EQ(l.Items(0).VarType(), varUString);
    EXPECT_NE(dynamic_cast<const TQVStringListStringItem*>(&l.Item(0)), nullptr);

    l.SetWideString(0, u"new");  // kind change: a fresh wide item without the object
    EXPECT_NE(dynamic_cast<const TQVStringListWideStringItem*>(&l.Item(0)), nullptr);
    EXPECT_EQ(l.Objects(0), nullptr);
    EXPECT_EQ(l.Items(0).VarType(), varOleStr);

    // The kind change above lost the object, so it is set again; otherwise the next check would
    // have nothing to keep.
    l.SetObject(0, &o);
    l.SetWideString(0, u"same kind");  // same kind keeps the object
    EXPECT_EQ(l.Objects(0), &o);

    l.SetItem(0, Variant::Ansi("ansi"));
    EXPECT_NE(dynamic_cast<const TQVStringListStringItem*>(&l.Item(0)), nullptr);
    EXPECT_EQ(l.AnsiStrings(0), "ansi");
    // The item class follows from the text being wide, not from the type tag: varUString is also
    // what the 8-bit item reported above.
    l.SetItem(0, Variant::Wide(u"wide", varUString));
    EXPECT_NE(dynamic_cast<const TQVStringListWideStringItem*>(&l.Item(0)), nullptr);
}

TEST(StringList, AnsiTextOfWideItemRefusesSilentLoss) {
    TQVStringList l;
    // This character has no Windows-1252 byte, and a new list has the loss check on, so the
    // conversion throws instead of giving a substitute.
    l.Add(u"\u4E2D");
    try {
        (void)l.AnsiStrings(0);
        ADD_FAILURE() << "no error";
    } catch (const EQVDataLossDetected& e) {
        EXPECT_STREQ(e.what(), "Unicode data will be lost in conversion");
    }
    l.SetCheckDataLoss(false);
    EXPECT_EQ(l.AnsiStrings(0), "?");
    l.Add(u"\u20AC");  // the euro sign has a Windows-1252 byte
    EXPECT_EQ(l.AnsiStrings(1), "\x80");
}

TEST(StringList, AssignCopiesAsWideItemsWithSettings) {
    TQVStringList src;
    src.SetSorted(true);
    src.SetCaseSensitive(false);
    int o = 0;
    src.AddObject(std::string("b"), &o);
    src.AddObject(std::string("a"), nullptr);
    src.AddObject(std::string("a"), nullptr);  // the 8-bit overload keeps duplicates

    TQVStringList dst;
    dst.Add(u"old");
    // The source holds a, a, b. The second a is dropped only if the sorted setting is in force
    // before the items are inserted, and b arrives at 1 with its object.
    dst.Assign(src);
    EXPECT_TRUE(dst.Sorted());
    EXPECT_EQ(Texts(dst), (std::vector<WideString>{u"a", u"b"}));  // wide insertion drops the twin
    for (int i = 0; i < dst.Count(); ++i)
        EXPECT_NE(dynamic_cast<const TQVStringListWideStringItem*>(&dst.Item(i)), nullptr);
    EXPECT_EQ(dst.Objects(1), &o);

    // Emptying the target first would empty the source too.
    dst.Assign(dst);  // self-assignment keeps the items
    EXPECT_EQ(dst.Count(), 2);

    struct Other : TPersistent {
        WideString ClassName() const override { return u"TOther"; }
    } other;
    try {
        dst.Assign(other);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TOther to a TQVStringList");
    }
}

TEST(StringList, AddStringsFromItselfDoublesOnce) {
    TQVStringList l;
    l.Add(u"a");
    l.Add(u"b");
    // The source grows with each item added, so a loop that asked for its Count anew each time
    // would not end; only the two items present at the start are copied.
    l.AddStrings(l);
    EXPECT_EQ(Texts(l), (std::vector<WideString>{u"a", u"b", u"a", u"b"}));
}

TEST(StringList, QuickSortOrdersManyItems) {
    TQVStringList l;
    std::vector<WideString> expected;
    for (int i = 0; i < 200; ++i) {
        // 7919 and 1000 share no factor, so the 200 numbers all differ and come scattered: 0, 919,
        // 838, 757. Without twins there is just one right order.
        WideString s = IntToWide((i * 7919) % 1000);
        l.Add(s);
        expected.push_back(s);
    }
    std::sort(expected.begin(), expected.end());
    l.Sort();
    EXPECT_EQ(Texts(l), expected);
}

}  // namespace
}  // namespace qv
