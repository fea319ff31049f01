// The shared text handle: a handle to a text another owner keeps refers to that text itself
// through copies, moves and assignments, and mixes with counted handles without freeing the
// owner's text or losing its own.
#include "QVTextHandle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qv {
namespace {

TEST(TextHandle, KeptTextIsTheOwnersTextThroughCopiesAndMoves) {
    const WideString wsOwned = u"PK_Table1 of a long enough name";
    const TQVTextHandle oKept = TQVTextHandle::Kept(wsOwned);
    EXPECT_TRUE(oKept.IsKept());
    EXPECT_FALSE(oKept.IsEmpty());
    EXPECT_EQ(&oKept.Get(), &wsOwned);

    TQVTextHandle oCopy = oKept;
    TQVTextHandle oMoved = std::move(oCopy);
    EXPECT_TRUE(oCopy.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved handle is empty
    EXPECT_EQ(&oMoved.Get(), &wsOwned);
    EXPECT_TRUE(oMoved.IsKept());

    const WideString wsEmpty;
    EXPECT_TRUE(TQVTextHandle::Kept(wsEmpty).IsEmpty());
    EXPECT_FALSE(TQVTextHandle::Kept(wsEmpty).IsKept());
}

TEST(TextHandle, KeptAndCountedHandlesReplaceEachOther) {
    const WideString wsOwned = u"ColumnName";
    // Each handle is assigned a kept text and a counted one in turn; the counted text lives
    // as long as a handle holds it, the kept one is never freed through a handle.
    std::vector<TQVTextHandle> aHandles(3);
    TQVTextHandle oCounted(WideString(u"a counted text, longer than a short string"));
    for (TQVTextHandle& oHandle : aHandles) oHandle = oCounted;
    oCounted = TQVTextHandle::Kept(wsOwned);
    EXPECT_EQ(aHandles[0].Get(), u"a counted text, longer than a short string");
    EXPECT_FALSE(aHandles[0].IsKept());
    aHandles[0] = oCounted;
    aHandles[1] = std::move(oCounted);
    EXPECT_EQ(&aHandles[0].Get(), &wsOwned);
    EXPECT_EQ(&aHandles[1].Get(), &wsOwned);
    EXPECT_EQ(aHandles[2].Get(), u"a counted text, longer than a short string");
    aHandles[2] = aHandles[0];
    aHandles.clear();
    EXPECT_EQ(wsOwned, u"ColumnName");
}

}  // namespace
}  // namespace qv
