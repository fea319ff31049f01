// The select-database dialog's server lists without its window: the override lists in the
// key store, their merge with the announced servers, the server nodes and the system
// databases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "QVKeyStore.h"
#include "QVSQL_ServerLists.h"
#include "QVTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

// Gives each test a key store folder of its own. GoogleTest builds a new fixture object per test,
// so m_oDir is new each time, and SetUp points QV_REGISTRY_DIR into it before the body runs; lists
// appended by one test are therefore not found by the next. StoredValues reads the raw values
// without ReadServerOverrides, so the stored layout is checked apart from the code that normally
// reads it.
class ServerLists : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1); }
    // The path lies in this fixture's m_oDir, which is destroyed after TearDown, so the variable
    // must not outlive the test.
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }
    // The list's values as the key store holds them: count, then positions 1..count.
    static std::vector<WideString> StoredValues(const WideString& p_wsList) {
        TKeyStore oStore;
        std::vector<WideString> a;
        // A key that can't be opened gives an empty vector, while an existing key with a count of
        // zero gives one element, "0".
        if (!oStore.OpenKeyReadOnly(kServerListsKey)) return a;
        const int iCount = oStore.ReadInteger(p_wsList + u"_Count");
        a.push_back(IntToWide(iCount));
        for (int i = 1; i <= iCount; ++i) a.push_back(oStore.ReadString(p_wsList + u"_Value_" + IntToWide(i)));
        return a;
    }
    TempDir m_oDir;
};

TEST_F(ServerLists, AppendAndRemoveKeepPositionsFromOne) {
    EXPECT_TRUE(ReadServerOverrides(kServerAddList).empty());
    // Appending keeps duplicates: "alpha" beside "Beta" and "Alpha", and the second "Beta", each
    // take a position, so the count is 5.
    for (const char16_t* ws : {u"Alpha", u"Beta", u"alpha", u"Gamma", u"Beta"}) AppendServerOverride(kServerAddList, ws);
    EXPECT_EQ(StoredValues(kServerAddList),
              (std::vector<WideString>{u"5", u"Alpha", u"Beta", u"alpha", u"Gamma", u"Beta"}));
    // Only the first exact match goes; the later positions move up and the last one is gone.
    RemoveServerOverride(kServerAddList, u"Beta");
    // Position 2 was removed, so "alpha" moves from 3 to 2, "Gamma" from 4 to 3 and the second
    // "Beta" from 5 to 4.
    EXPECT_EQ(StoredValues(kServerAddList), (std::vector<WideString>{u"4", u"Alpha", u"alpha", u"Gamma", u"Beta"}));
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKeyReadOnly(kServerListsKey));
    // StoredValues stops at the count, now 4, so a leftover fifth value would not show there and
    // needs its own check.
    EXPECT_FALSE(oStore.ValueExists(u"ServerAdd_Value_5"));
    // No match, and a match in another letter case: nothing changes.
    RemoveServerOverride(kServerAddList, u"GAMMA");
    RemoveServerOverride(kServerAddList, u"Delta");
    EXPECT_EQ(ReadServerOverrides(kServerAddList), (std::vector<WideString>{u"Alpha", u"alpha", u"Gamma", u"Beta"}));
    // The other list is separate.
    EXPECT_TRUE(ReadServerOverrides(kServerRemoveList).empty());
}

TEST_F(ServerLists, MissingPositionsReadAsEmpty) {
    TKeyStore oStore;
    oStore.OpenKey(kServerListsKey, true);
    // Written directly to leave a gap: the count says 2 but only position 2 has a value. Position
    // 1 must read as an empty name, not be skipped.
    oStore.WriteInteger(u"ServerRemove_Count", 2);
    oStore.WriteString(u"ServerRemove_Value_2", u"Reports");
    EXPECT_EQ(ReadServerOverrides(kServerRemoveList), (std::vector<WideString>{u"", u"Reports"}));
}

// The flag in an expected item is true for an announced server and for the local server that
// stands in when none is announced, false for one that comes only from the added list.
struct TMergeCase {
    std::vector<WideString> m_aAnnounced;
    std::vector<WideString> m_aAdded;
    std::vector<WideString> m_aRemoved;
    bool m_bDisplayAll;
    std::vector<TQVServerListItem> m_aExpected;
    const char* m_sWhy;
};

// Deriving from ServerLists brings its SetUp, so each parameter case starts with empty override
// lists.
class ServerMerge : public ServerLists, public ::testing::WithParamInterface<TMergeCase> {};

TEST_P(ServerMerge, AnnouncedAddedAndRemoved) {
    const TMergeCase& c = GetParam();
    // MergeServerList takes only the announced names and the flag; the overrides have to reach it
    // through the key store.
    for (const WideString& ws : c.m_aAdded) AppendServerOverride(kServerAddList, ws);
    for (const WideString& ws : c.m_aRemoved) AppendServerOverride(kServerRemoveList, ws);
    EXPECT_EQ(MergeServerList(c.m_aAnnounced, c.m_bDisplayAll), c.m_aExpected) << c.m_sWhy;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMerge,
    ::testing::Values(
        TMergeCase{{}, {}, {}, false, {{u"", true}}, "nothing announced, nothing added: the local server"},
        TMergeCase{{u"Sales", u"Reports"}, {}, {}, false, {{u"Sales", true}, {u"Reports", true}}, "announced in order"},
        TMergeCase{{u"Sales"}, {u"sales", u"Archive"}, {}, false, {{u"Sales", true}, {u"Archive", false}}, "an added name already announced (in another case) is not listed twice"},
        TMergeCase{{}, {u"Archive"}, {}, false, {{u"", true}, {u"Archive", false}}, "added servers follow the local server when nothing is announced"},
        TMergeCase{{u"Sales", u"Reports"}, {}, {u"REPORTS"}, false, {{u"Sales", true}}, "a removed name is hidden without regard to case"},
        TMergeCase{{u"Sales", u"Reports"}, {}, {u"Reports"}, true, {{u"Sales", true}, {u"Reports", true}}, "show hidden servers ignores the removed list"},
        TMergeCase{{u"Sales"}, {u"Archive"}, {u"Archive"}, false, {{u"Sales", true}}, "a server both added and removed is hidden"},
        // Deleting the "(Local)" node stores "(Local)"; it hides the local server's empty name.
        TMergeCase{{}, {}, {u"(Local)"}, false, {}, "a removed (Local) hides the local server"}));

// The flag of a server passes through to its node unchanged; only the name and the number of local
// entries may differ.
struct TNodeCase {
    std::vector<TQVServerListItem> m_aServers;
    std::vector<TQVServerListItem> m_aExpected;
    const char* m_sWhy;
};

class ServerNodes : public ::testing::TestWithParam<TNodeCase> {};

TEST_P(ServerNodes, LocalServerOnce) {
    EXPECT_EQ(ServerNodeList(GetParam().m_aServers), GetParam().m_aExpected) << GetParam().m_sWhy;
}

// The first local entry decides place and spelling: "(local)" followed by "" stays "(local)",
// while "" followed by "(LOCAL)" becomes "(Local)".
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerNodes,
    ::testing::Values(
        TNodeCase{{{u"", false}}, {{u"(Local)", false}}, "an empty name is the local server"},
        TNodeCase{{{u"(local)", true}, {u"", true}}, {{u"(local)", true}}, "one node, named as announced"},
        TNodeCase{{{u"", true}, {u"(LOCAL)", true}, {u"Sales", true}}, {{u"(Local)", true}, {u"Sales", true}}, "later local entries are skipped"},
        TNodeCase{{{u"(Local)\\SQLEXPRESS", true}, {u"", false}}, {{u"(Local)\\SQLEXPRESS", true}, {u"(Local)", false}}, "a named instance on the local machine is a server of its own"}));

// The whole name has to match, without regard to case and without trimming: "master2" and "
// master" are ordinary databases. ReportServer may also carry a "$" suffix, so
// "ReportServer$SQL2019" is hidden but "ReportServerArchive" is not.
TEST(SystemDatabases, HiddenNames) {
    const struct {
        const char16_t* m_wsName;
        bool m_bSystem;
    } aCases[] = {
        {u"master", true},
        {u"MODEL", true},
        {u"msdb", true},
        {u"TempDB", true},
        {u"Northwind", true},
        {u"pubs", true},
        {u"ReportServer", true},
        {u"reportservertempdb", true},
        {u"ReportServer$SQL2019", true},
        {u"ReportServerArchive", false},
        {u"Sales", false},
        {u"master2", false},
        {u" master", false},
    };
    // All cases share this line, so the name is printed to tell which one failed; EXPECT lets the
    // remaining ones run.
    for (const auto& c : aCases) EXPECT_EQ(IsSystemDatabaseName(c.m_wsName), c.m_bSystem) << WideToUtf8(c.m_wsName);
}

}  // namespace
