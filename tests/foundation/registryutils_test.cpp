// TQVMRUList: most-recent-first order, limits, freeing of data references, and its values
// in a registry key.
#include "QVKRV_RegistryUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "QVTestSupport.h"

namespace qv {
namespace {

// Exercises a list of recently used texts, each with an optional attached object, and its storage
// in a registry key. ItemsOf copies the list from index 0 into a vector so a test can compare the
// whole order at once, while TCounted objects raise a counter in the test when destroyed, which
// shows what the list freed. The MRUListTest cases work in memory; MRUListRegistryTest gives each
// case an open key in a temporary folder.
std::vector<WideString> ItemsOf(const TQVMRUList& p_oList) {
    std::vector<WideString> o;
    for (int i = 0; i < p_oList.Count(); ++i) o.push_back(p_oList.Items(i));
    return o;
}

// Counts its own destruction so tests can tell which objects were freed.
class TCounted : public TQVMRUData {
public:
    // Holds a reference to the caller's counter, so the counter must outlive the object.
    explicit TCounted(int& p_iFreed) : m_iFreed(p_iFreed) {}
    ~TCounted() override { ++m_iFreed; }

private:
    int& m_iFreed;
};

TEST(MRUListTest, MostRecentFirstAndReAddMovesToFront) {
    TQVMRUList oList;
    // Starts as true so that the false expected after the first Add proves that Add sets it.
    bool bExists = true;
    for (const char16_t* s : {u"a", u"b", u"c"}) {
        oList.Add(s, bExists);
        EXPECT_FALSE(bExists);
    }
    EXPECT_EQ(ItemsOf(oList), (std::vector<WideString>{u"c", u"b", u"a"}));
    // "A" matches "a" without regard to case: the entry moves to the front, takes the new
    // spelling, and the count stays at three.
    oList.Add(u"A", bExists);
    EXPECT_TRUE(bExists);
    EXPECT_EQ(ItemsOf(oList), (std::vector<WideString>{u"A", u"c", u"b"}));
    EXPECT_EQ(oList.IndexOf(u"B"), 2);
    EXPECT_EQ(oList.IndexOf(u"z"), -1);
}

TEST(MRUListTest, ObjectsRemoveDeleteAndIndexErrors) {
    int iFreed = 0;
    // Lives on the stack, so the list must not free it; the zero expected for iFreed at the end
    // checks that.
    TCounted oOne(iFreed);
    TQVMRUList oList;
    bool bExists = false;
    TQVMRUData* pExisting = nullptr;
    oList.AddObject(u"x", &oOne, bExists, pExisting);
    oList.AddObject(u"X", nullptr, bExists, pExisting);
    EXPECT_TRUE(bExists);
    EXPECT_EQ(pExisting, &oOne) << "the replaced item's object goes back to the caller";

    oList.Add(u"y", bExists);
    // Set to a non-null pointer so that the null expected below proves Delete clears it.
    TQVMRUData* pObject = &oOne;
    oList.Delete(-1, bExists, pObject);
    EXPECT_FALSE(bExists);
    EXPECT_EQ(pObject, nullptr);
    // The list holds "y" and "X", so 2 is the first index past the end. Too high raises, whereas
    // -1 above only reports that nothing existed.
    EXPECT_THROW(oList.Delete(2, bExists, pObject), EQVIndexOutOfBounds);
    EXPECT_THROW(oList.Items(2), EQVIndexOutOfBounds);
    oList.Remove(u"nothing", bExists, pObject);
    EXPECT_FALSE(bExists);
    oList.Delete(0, bExists, pObject);
    EXPECT_TRUE(bExists);
    EXPECT_EQ(ItemsOf(oList), (std::vector<WideString>{u"X"}));
    EXPECT_EQ(iFreed, 0);
}

TEST(MRUListTest, LimitToAndClearFreeOnlyWhenAsked) {
    int iFreed = 0;
    TQVMRUList oList;
    bool bExists = false;
    TQVMRUData* pExisting = nullptr;
    for (const char16_t* s : {u"1", u"2", u"3", u"4"})
        oList.AddObject(s, new TCounted(iFreed), bExists, pExisting);
    // The order is 4, 3, 2, 1, so the two oldest, "2" and "1", are dropped and their objects
    // freed.
    oList.LimitTo(2, true);
    EXPECT_EQ(ItemsOf(oList), (std::vector<WideString>{u"4", u"3"}));
    EXPECT_EQ(iFreed, 2);
    oList.LimitTo(2, true);
    EXPECT_EQ(oList.Count(), 2);
    EXPECT_EQ(iFreed, 2);

    // Fetched before the list is shortened: with false the object is not freed, and afterwards the
    // list no longer leads to it.
    TQVMRUData* pKept = oList.Objects(1);
    oList.LimitTo(1, false);
    EXPECT_EQ(iFreed, 2);
    delete pKept;
    oList.Clear(true);
    EXPECT_EQ(oList.Count(), 0);
    // Two freed by LimitTo, one deleted by hand and one freed by Clear make four.
    EXPECT_EQ(iFreed, 4);
}

class MRUListRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.path().c_str(), 1);
        // The folder is new, so the key does not exist yet and this call has to create it.
        m_oStore.OpenKey(u"Software\\Quorvane\\MRU", true);
    }
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }

    test::TempDir m_oDir;
    TKeyStore m_oStore;
};

TEST_F(MRUListRegistryTest, SaveThenLoadKeepsTheOrder) {
    TQVMRUList oList;
    bool bExists = false;
    for (const char16_t* s : {u"old", u"mid", u"new"}) oList.Add(s, bExists);
    // The result tells whether a list was already stored under this name: false for this first
    // save, true for the second one below.
    EXPECT_FALSE(oList.SaveToRegistry(m_oStore, u"History"));
    EXPECT_EQ(m_oStore.ReadInteger(u"History_Count"), 3);
    // Item values are numbered from 1 with the most recent first, so "new" is item 1 and "old"
    // item 3.
    EXPECT_EQ(m_oStore.ReadString(u"History_Item_1"), u"new");

    TQVMRUList oLoaded;
    EXPECT_TRUE(oLoaded.LoadFromRegistry(m_oStore, u"History"));
    EXPECT_EQ(ItemsOf(oLoaded), (std::vector<WideString>{u"new", u"mid", u"old"}));
    // Only the texts are stored; attached objects come back as null.
    EXPECT_EQ(oLoaded.Objects(0), nullptr);

    // A shorter save leaves the old item values behind; loading reads only the count.
    TQVMRUList oShort;
    oShort.Add(u"only", bExists);
    EXPECT_TRUE(oShort.SaveToRegistry(m_oStore, u"History"));
    EXPECT_TRUE(m_oStore.ValueExists(u"History_Item_3"));
    // oLoaded still holds three items from the load above, which this one must replace, not
    // extend.
    EXPECT_TRUE(oLoaded.LoadFromRegistry(m_oStore, u"History"));
    EXPECT_EQ(ItemsOf(oLoaded), (std::vector<WideString>{u"only"}));
}

TEST_F(MRUListRegistryTest, LoadWithoutCountOrWithGaps) {
    int iFreed = 0;
    TQVMRUList oList;
    bool bExists = false;
    TQVMRUData* pExisting = nullptr;
    oList.AddObject(u"stale", new TCounted(iFreed), bExists, pExisting);
    EXPECT_FALSE(oList.LoadFromRegistry(m_oStore, u"None"));
    // A load that finds no count returns false but has emptied the list all the same.
    EXPECT_EQ(oList.Count(), 0);
    EXPECT_EQ(iFreed, 1) << "loading frees what the list held";

    m_oStore.WriteInteger(u"Gap_Count", 3);
    m_oStore.WriteString(u"Gap_Item_1", u"first");
    m_oStore.WriteString(u"Gap_Item_3", u"third");
    EXPECT_TRUE(oList.LoadFromRegistry(m_oStore, u"Gap"));
    // The count of 3 covers items 1 to 3; the missing second is skipped and leaves no empty entry.
    EXPECT_EQ(ItemsOf(oList), (std::vector<WideString>{u"first", u"third"}));
}

}  // namespace
}  // namespace qv
