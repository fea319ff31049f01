// The main window's routines that need no window: display texts, temporary files and
// folders, node state images and node paths.
#include "QVKRV_DisplayTexts.h"
#include "QVKRV_TempTextFiles.h"
#include "QVKRV_TreeNodePaths.h"
#include "QVKRV_TreeNodeStates.h"

#include <filesystem>

#include "AppShellTestSupport.h"
#include "QVCommonExceptions.h"
#include "QVKRV_AppFolders.h"
#include "QVKeyStore.h"
#include "QVShellTestDoubles.h"

namespace qv::test {
namespace {

using MainWindowRoutinesTest = AppShellTest;

// Checks helper routines of the main window by calling them directly and comparing exact results.
// The tests on paths, state images and tree nodes need no setup, while those that touch files or
// options use the AppShellTest fixture and its temporary folder. Node paths are tested as a round
// trip, from node to text and back to the same node.
TEST(MainWindowRoutines, ShortenPath) {
    // The limit counts the whole result: 8 characters of the folder part, 2 points and the 10 of
    // /Sales.sql make 20. The full path has 36 characters, so a limit of 50 leaves it alone. The
    // file name is kept whole even when it does not fit: the third result has 29 characters
    // against a limit of 10.
    EXPECT_EQ(ShortenPath(u"/Projects/Database/Scripts/Sales.sql", 20), u"/Project../Sales.sql");
    EXPECT_EQ(ShortenPath(u"/Projects/Database/Scripts/Sales.sql", 50), u"/Projects/Database/Scripts/Sales.sql");
    EXPECT_EQ(ShortenPath(u"/a/VeryLongFileNameIndeed.sql", 10), u"../VeryLongFileNameIndeed.sql");
}

// The combined state is not simply the highest number or one of the inputs: 5 with 4 gives 2, and
// a lone 6 also gives 2, while a lone 11 stays 11. No states at all count as 1. A leaf whose index
// differs gets 6, so that image turns into 2 when it is combined.
TEST(MainWindowRoutines, StateImagesAndRollUp) {
    const struct {
        std::vector<int> m_aStates;
        int m_iCombined;
    } aCases[] = {{{1, 5, 9}, 9}, {{5, 4}, 2}, {{11}, 11}, {{}, 1}, {{3, 2}, 2}, {{6}, 2}, {{1, 1}, 1}};
    for (const auto& o : aCases) EXPECT_EQ(CombinedStateIndex(o.m_aStates), o.m_iCombined);
    EXPECT_THROW(StateIndexPriority(7), ERangeError);
    EXPECT_EQ(StatusToStateIndex(iesExtra), 4);
    EXPECT_EQ(StatusToStateIndex(iesMissing), 3);
    EXPECT_EQ(StatusToStateIndex(iesCaseDiffers), 5);
    EXPECT_EQ(StatusToStateIndex(iesTextDiffers), 2);
    EXPECT_EQ(LeafStatusToStateIndex(iesIndexDiffers), 6);
    EXPECT_EQ(LeafStatusToStateIndex(iesEqualButNull), 5);
    EXPECT_EQ(LeafStatusToStateIndex(iesNone), 0);
}

TEST(MainWindowRoutines, NodePathsFindTheirNodeAgain) {
    TQVTreeView oTree;
    TQVTreeNode* pRoot = oTree.AddRoot(u"FULL SCRIPT");
    // This sibling comes before TABLES, so the search has to pass over a node that does not match.
    pRoot->AddChild(u"STORED PROCS");
    TQVTreeNode* pOrders = pRoot->AddChild(u"TABLES")->AddChild(u"Orders");
    const WideString wsPath = GetNodePath(pOrders);
    EXPECT_EQ(wsPath, u"FULL SCRIPT:$KB$:TABLES:$KB$:Orders");
    EXPECT_EQ(FindNodeByPath(oTree, wsPath), pOrders);
    EXPECT_EQ(FindNodeByPath(oTree, u"FULL SCRIPT:$KB$:VIEWS"), nullptr);
    EXPECT_EQ(GetNodePath(nullptr), u"");
}

TEST_F(MainWindowRoutinesTest, FilesDeletedAndWrittenToTheTemporaryFolder) {
    EXPECT_TRUE(DeleteFileIfExists(Utf8ToWide(m_oDir.file("none.sql"))));

    WideString wsFile;
    WriteTextToTempFile(u"SELECT 1", u"-- note", wsFile);
    // Little-endian UTF-16 with its mark: the text, a line end, an empty line, the note and a last
    // line end. That is 2 + 2 * 21 = 44 bytes, and the length must be given because the literal
    // contains zero bytes. The literal is split before the 1, since \01 would be read as one octal
    // escape.
    EXPECT_EQ(ReadBytes(WideToUtf8(wsFile)),
              std::string("\xFF\xFES\0E\0L\0E\0C\0T\0 \0"
                          "1\0\r\0\n\0\r\0\n\0-\0-\0 \0n\0o\0t\0e\0\r\0\n\0",
                          44));
    EXPECT_TRUE(DeleteFileIfExists(wsFile));
    EXPECT_FALSE(std::filesystem::exists(WideToUtf8(wsFile)));
}

TEST_F(MainWindowRoutinesTest, TemporaryNamesAndFolders) {
    // The specified folder is returned as it stands, even though it does not exist.
    AppOptions().SetUseWindowsTempFolder(false);
    AppOptions().SetSpecifiedTempFolder(Utf8ToWide(m_oDir.file("missing")));
    EXPECT_EQ(GetAppTempFolder(), Utf8ToWide(m_oDir.file("missing")));
    const WideString wsName = GetWin32TempFileName(false);
    EXPECT_NE(wsName.find(u"/KSV"), WideString::npos);
    EXPECT_FALSE(std::filesystem::exists(WideToUtf8(wsName))) << "only the name is reserved";

    // An existing folder is needed from here on, because passing true leaves an empty file under
    // the returned name.
    AppOptions().SetSpecifiedTempFolder(Utf8ToWide(m_oDir.path().string()));
    const WideString wsKept = GetWin32TempFileName(true);
    EXPECT_EQ(wsKept.substr(0, m_oDir.path().string().size()), Utf8ToWide(m_oDir.path().string()));
    EXPECT_EQ(std::filesystem::file_size(WideToUtf8(wsKept)), 0u);

    EXPECT_EQ(FormatAppVersionValueName(u"Kestrova", 2, 3, 6, 965, u"UpdateID"), u"Kestrova_2_3_6_965_UpdateID");
    EXPECT_EQ(GetInstalledUpdateID(u"Kestrova", 2, 3, 6, 965), 0);
    RunState().g_sProgramFolder = u"/opt/kestrova/";
    EXPECT_EQ(GetUpdaterEXEPath(), u"/opt/kestrova/qvupdate");
}

}  // namespace
}  // namespace qv::test
