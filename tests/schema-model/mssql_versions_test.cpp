// SQL Server version values and version lists.
#include <gtest/gtest.h>

#include "MSSQLVersions.h"
#include "QVCommonExceptions.h"

namespace qv {
namespace {

// Compares version values and ordered version lists, where an entry is either a legacy enumeration
// value or a free name. Lists are built with + and - and then checked through ToString, so one
// text shows content, order and refused duplicates. That text hides the kind of an entry, since
// the legacy sv70 and a version named sv70 both print as sv70; equality, IsLegacy and removal by
// kind tell them apart.
std::string Text(const WideString& s) { return WideToUtf8(s); }

TEST(MSSQLVersion, LegacyAndNamedVersionsAreDistinct) {
    EXPECT_TRUE(TMSSQLVersion(sv70) == TMSSQLVersion(sv70));
    EXPECT_FALSE(TMSSQLVersion(sv70) == TMSSQLVersion(u"sv70")) << "a name is not the legacy value";
    EXPECT_FALSE(TMSSQLVersion(u"SQL 2019") == TMSSQLVersion(u"sql 2019")) << "names are case-sensitive";
    EXPECT_TRUE(TMSSQLVersion(u"SQL 2019") == TMSSQLVersion(u"SQL 2019"));
    EXPECT_TRUE(TMSSQLVersion(u"x") != TMSSQLVersion(sv65));
    TMSSQLVersion named(u"SQL 2019");
    EXPECT_FALSE(named.IsLegacy());
    // A named version has no legacy value and reports svNone, so IsLegacy has to be asked first to
    // tell it from a real svNone.
    EXPECT_EQ(named.LegacyValue(), svNone);
}

TEST(MSSQLVersion, TextRoundTrip) {
    struct Row {
        TMSSQLVersion version;
        const char16_t* text;
    } rows[] = {
        {svUnknown, u"svUnknown"},
        {svNone, u"svNone"},
        {sv65, u"sv65"},
        {sv70, u"sv70"},
        {sv2000, u"sv2000"},
        {sv2005OrNewer, u"sv2005"},
        {TMSSQLVersion(u"SQL Server 2019"), u"SQL Server 2019"},
    };
    // A text that matches no legacy value is read back as a name. The text of sv2005OrNewer is
    // sv2005, without the rest of the enumerator.
    for (const Row& row : rows) {
        EXPECT_EQ(Text(row.version.ToString()), Text(row.text));
        TMSSQLVersion back;
        back.FromString(row.text);
        EXPECT_TRUE(back == row.version) << Text(row.text);
    }
    TMSSQLVersion lower;
    lower.FromString(u"SV70");
    EXPECT_FALSE(lower.IsLegacy()) << "legacy texts are matched exactly";
}

TEST(MSSQLVersions, AddingKeepsOrderAndRefusesDuplicates) {
    TMSSQLVersions list = TMSSQLVersions() + TLegacyMSSQLVersions{sv2000, sv65};
    EXPECT_EQ(Text(list.ToString()), "sv65;sv2000") << "members go in enumeration order";

    // sv65 is already in the list and the second Next is refused, so the two entries become four.
    // New ones go to the end, which puts sv70 after Next instead of in enumeration order.
    list = list + TMSSQLVersion(sv65) + WideString(u"Next") + WideString(u"Next") + TMSSQLVersion(sv70);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(Text(list.ToString()), "sv65;sv2000;Next;sv70");

    // Adding a list follows the same rule entry by entry: Other is appended and the sv2000 already
    // present is skipped.
    TMSSQLVersions other = TMSSQLVersions(WideString(u"Other")) + TMSSQLVersion(sv2000);
    list = list + other;
    EXPECT_EQ(Text(list.ToString()), "sv65;sv2000;Next;sv70;Other");
    EXPECT_TRUE(list.Contains(sv70));
    EXPECT_FALSE(list.Contains(sv2005OrNewer));
    EXPECT_TRUE(list.Contains(TMSSQLVersion(u"Next")));
    EXPECT_FALSE(list.Contains(TMSSQLVersion(u"next")));
}

TEST(MSSQLVersions, SubtractingRemovesOnlyTheMatchingKind) {
    // Holds four entries, sv65, sv70, sv2000 and the named sv70, because equal text of a different
    // kind is no duplicate.
    TMSSQLVersions list =
        TMSSQLVersions(TLegacyMSSQLVersions{sv65, sv70, sv2000}) + WideString(u"sv70");
    TMSSQLVersions legacyGone = list - TLegacyMSSQLVersions{sv70, sv65};
    EXPECT_EQ(Text(legacyGone.ToString()), "sv2000;sv70") << "the named sv70 stays";
    TMSSQLVersions namedGone = list - WideString(u"sv70");
    EXPECT_EQ(Text(namedGone.ToString()), "sv65;sv70;sv2000");
    EXPECT_EQ(namedGone.Count(), 3);
}

TEST(MSSQLVersions, FromStringReadsWhatToStringWrites) {
    struct Row {
        const char16_t* text;
        int count;
        const char* back;
    } rows[] = {
        {u"", 0, ""},
        {u"  \t ", 0, ""},
        {u"sv70;sv2005", 2, "sv70;sv2005"},
        {u"a;", 2, "a;"},        // the empty piece after the separator is an entry
        {u" sv70", 1, " sv70"},  // pieces are not trimmed: a named version
    };
    for (const Row& row : rows) {
        TMSSQLVersions list;
        list.FromString(row.text);
        EXPECT_EQ(list.Count(), row.count) << Text(row.text);
        EXPECT_EQ(Text(list.ToString()), row.back) << Text(row.text);
    }
    TMSSQLVersions list;
    list.FromString(u"sv70;sv2005");
    // Positions start at 0, so with two entries Item(1) is the last and Item(2) throws.
    EXPECT_TRUE(list.Item(1) == TMSSQLVersion(sv2005OrNewer));
    EXPECT_TRUE(list.Item(0).IsLegacy());
    EXPECT_THROW(list.Item(2), EQVIndexOutOfBounds);
}

TEST(MSSQLVersions, CopiesShareNothing) {
    TMSSQLVersions a(TLegacyMSSQLVersions{sv70});
    TMSSQLVersions b = a;
    // The sum is a new list assigned to b, and a must keep its single entry.
    b = b + TMSSQLVersion(sv65);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 2);
}

}  // namespace
}  // namespace qv
