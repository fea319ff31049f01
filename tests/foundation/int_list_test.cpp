// The integer list: adding with data and tags, sorting with them, index errors.
#include "QVClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

// Exercises a list whose integers each carry an object pointer and a tag. The adding calls return
// the new index, sorting has to move all three parts together, and a bad index raises ERangeError.
TEST(IntList, AddKeepsDataAndTags) {
    TQVIntList l;
    int d = 0;
    l.Add(7);
    EXPECT_EQ(l.AddTagIndex(5, 2), 1);
    EXPECT_EQ(l.AddObject(3, &d), 2);
    EXPECT_EQ(l.AddObjectTag(1, &d, 9), 3);
    // An entry added without a tag reads as -1, and one without an object as null.
    EXPECT_EQ(l.TagIndexes(0), -1);
    EXPECT_EQ(l.Objects(0), nullptr);
    EXPECT_EQ(l.TagIndexes(1), 2);
    EXPECT_EQ(l.Objects(1), nullptr);
    EXPECT_EQ(l.Objects(2), &d);
    EXPECT_EQ(l.TagIndexes(3), 9);
    l.SetItem(0, 8);
    l.SetTagIndex(0, 4);
    EXPECT_EQ(l.Items(0), 8);
    EXPECT_EQ(l.TagIndexes(0), 4);
}

TEST(IntList, SortMovesDataWithValues) {
    TQVIntList l;
    int a = 0, b = 0, c = 0;
    l.AddObjectTag(3, &c, 30);
    l.AddObjectTag(1, &a, 10);
    l.AddObjectTag(2, &b, 20);
    l.Sort();
    EXPECT_EQ(l.Items(0), 1);
    EXPECT_EQ(l.Objects(0), &a);
    EXPECT_EQ(l.Items(1), 2);
    EXPECT_EQ(l.Objects(1), &b);
    EXPECT_EQ(l.Items(2), 3);
    EXPECT_EQ(l.TagIndexes(2), 30);

    TQVIntList big;
    std::vector<int> expected;
    for (int i = 0; i < 300; ++i) {
        // Values run from -50 to 50: i = 0 gives -50 and i = 1 gives 41 - 50 = -9. With 300
        // entries over 101 values, each value occurs two or three times.
        int v = (i * 7919) % 101 - 50;  // many duplicates and negatives
        // The tag is computed from the value, so it can be checked after sorting whatever order
        // equal values end up in.
        big.AddTagIndex(v, v * 2);
        expected.push_back(v);
    }
    big.Sort();
    std::sort(expected.begin(), expected.end());
    for (int i = 0; i < big.Count(); ++i) {
        EXPECT_EQ(big.Items(i), expected[i]);
        EXPECT_EQ(big.TagIndexes(i), expected[i] * 2);
    }
    TQVIntList empty;
    empty.Sort();
    EXPECT_EQ(empty.Count(), 0);
}

TEST(IntList, IndexErrors) {
    TQVIntList l;
    l.Add(1);
    l.Add(2);
    l.Delete(1);
    EXPECT_EQ(l.Count(), 1);
    try {
        // One entry is left, so index 1 is now just past the end.
        l.Delete(1);
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
    EXPECT_THROW(l.Items(-1), ERangeError);
    EXPECT_THROW(l.SetObject(5, nullptr), ERangeError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

}  // namespace
}  // namespace qv
