#include "QVKRV_ApplyScript.h"

#include <gtest/gtest.h>

#include "QVKRV_ErrorConstants.h"
#include "QVTestSupport.h"
#include "QVShellTestDoubles.h"

using namespace qv;

namespace {

// Root, one category with two differing objects.
struct SmallTree {
    TQVTreeView m_oTree;
    TQVTreeNode* m_pRoot;
    TQVTreeNode* m_pCategory;
    TQVTreeNode* m_pA;
    TQVTreeNode* m_pB;
    TQVTreeNode* m_pSelected = nullptr;  // the node a change is applied to

    SmallTree() {
        m_pRoot = m_oTree.AddRoot(u"FULL SCRIPT");
        m_pCategory = m_pRoot->AddChild(u"TABLES");
        m_pA = m_pCategory->AddChild(u"A");
        m_pB = m_pCategory->AddChild(u"B");
        for (TQVTreeNode* p : {m_pRoot, m_pCategory, m_pA, m_pB}) {
            // Only the leaves differ; the root and the category carry iesNone, and their state
            // index is expected to follow from the leaves.
            TTreeViewCompareResultData oData;
            oData.SetCompareStatus(p == m_pA || p == m_pB ? iesDifferent : iesNone);
            p->SetData(std::move(oData));
            p->SetStateIndex(2);
        }
    }
};

TEST(ApplyChange, StopsAtFirstFailingBatchAndMarksNodeFailed) {
    test::TempDir oDir;
    SmallTree t;
    t.m_pSelected = t.m_pA;
    TQVScriptExecutorDouble oExec;
    // Counts from 0, so this is the second batch, TWO, which the message below calls batch 2.
    oExec.m_iFailAtBatch = 1;
    oExec.m_wsFailureText = u"Invalid object name 'x'.";
    TQVChangeScriptFiles oFiles;
    oFiles.m_bBatchMode = true;
    oFiles.m_wsAlterSQLFile = Utf8ToWide(oDir.file("alt.sql"));
    WideString wsMessage;
    EXPECT_FALSE(ApplyChange(t.m_pSelected, u"ONE\r\nGO\r\nTWO\r\nGO\r\nTHREE", wsMessage, {&oExec, true, true}, oFiles));
    // TWO failed and THREE was never sent, so ONE is the single batch recorded.
    EXPECT_EQ(oExec.m_aExecuted, std::vector<WideString>{u"ONE"});
    EXPECT_EQ(wsMessage,
              u"Change failed - Invalid object name 'x'. Batch 1 of 3 ran before batch 2 and is not undone. "
              u"Batch 3 was not run.");
    EXPECT_EQ(t.m_pA->StateIndex(), 10);
    EXPECT_EQ(t.m_pA->Data()->CompareStatus(), iesMadeEqualOrFailed);
    EXPECT_EQ(t.m_pA->Data()->CompareResultTextAsWideString(), u"Source->Target transformation failed - unknown state");
    EXPECT_EQ(t.m_pCategory->StateIndex(), 2) << "B is still open";
    // The file keeps the whole script, including the batch that ran; the comment above it tells
    // which part took effect.
    EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")),
              "\r\n/* TRANSFORM OPERATION FAILED FOR THE FOLLOWING SQL STATEMENTS */\r\n\r\n"
              "/* Batch 1 of 3 ran before batch 2 and is not undone. Batch 3 was not run. */\r\n"
              "ONE\r\nGO\r\nTWO\r\nGO\r\nTHREE\r\n");
}

// The words of a run that stopped part way, by where it stopped and how.
TEST(ApplyChange, APartialRunSaysWhichBatchesRan) {
    // The first number is the batch total and the second how many ran. So 9 and 4 mean that 1 to 4
    // ran, 5 stopped the run and 6 to 9 were left. The first flag is false for a run that did not
    // stop; the second marks the stopping batch's outcome as unknown. A single batch that plainly
    // failed needs no words, as nothing else ran or was left out.
    const struct {
        TQVScriptProgressCount m_oCount;
        const char16_t* m_wsText;
    } aCases[] = {
        {{1, 0, true, false}, u""},
        {{1, 0, true, true}, u"The outcome of batch 1 is unknown: it may have run in part or whole."},
        {{3, 0, true, false}, u"No batch ran before batch 1 of 3. Batches 2 to 3 were not run."},
        {{9, 4, true, true},
         u"Batches 1 to 4 of 9 ran before batch 5 and are not undone. The outcome of batch 5 is unknown: it may have run "
         u"in part or whole. Batches 6 to 9 were not run."},
        {{2, 1, true, false}, u"Batch 1 of 2 ran before batch 2 and is not undone."},
        {{2, 2, false, false}, u""},
    };
    for (const auto& c : aCases) EXPECT_EQ(PartialRunText(c.m_oCount), c.m_wsText) << WideToUtf8(c.m_wsText);
}

TEST(ApplyChange, SectionTellsWhetherTheChangeWasExecuted) {
    struct Case {
        bool m_bUpdate;
        bool m_bServer;
        bool m_bLogin;
        const char* m_sSection;
        const char* m_sWhy;
    };
    // The first row meets all three conditions for execution; each later row drops exactly one,
    // which is enough to keep the change from the database.
    const Case aCases[] = {
        {true, true, true, "/* Transform operation succeeded for  the following SQL statements */", "executed"},
        {false, true, true, "/* The following SQL was not applied to the target database */", "direct update off"},
        {true, false, true, "/* The following SQL was not applied to the target database */", "script-file target"},
        {true, true, false, "/* The following SQL was not applied to the target database */", "no login"},
    };
    for (const auto& c : aCases) {
        test::TempDir oDir;
        SmallTree t;
        t.m_pSelected = t.m_pA;
        TQVScriptExecutorDouble oExec;
        oExec.m_bHasServer = c.m_bServer;
        oExec.m_bLoginGiven = c.m_bLogin;
        TQVChangeScriptFiles oFiles;
        oFiles.m_bBatchMode = true;
        oFiles.m_wsAlterSQLFile = Utf8ToWide(oDir.file("alt.sql"));
        WideString wsMessage;
        EXPECT_TRUE(ApplyChange(t.m_pSelected, u"X", wsMessage, {&oExec, c.m_bUpdate, true}, oFiles)) << c.m_sWhy;
        EXPECT_EQ(wsMessage, u"Change applied") << c.m_sWhy;
        // The node counts as applied even where nothing was executed, because the change was kept
        // in the file.
        EXPECT_EQ(t.m_pA->StateIndex(), 7) << c.m_sWhy;
        EXPECT_EQ(test::ReadBytes(oDir.file("alt.sql")), std::string("\r\n") + c.m_sSection + "\r\n\r\nX\r\n")
            << c.m_sWhy;
    }
}

TEST(ApplyChange, SecondApplyDoesNothingAndStatusRollsUp) {
    SmallTree t;
    TQVScriptExecutorDouble oExec;
    // Left at its defaults: here the executor alone receives the change.
    TQVChangeScriptFiles oFiles;
    WideString wsMessage;
    t.m_pSelected = t.m_pA;
    EXPECT_TRUE(ApplyChange(t.m_pSelected, u"A1", wsMessage, {&oExec, true, true}, oFiles));
    // Refused because the node is already marked; the single recorded batch below shows that the
    // script was not sent again.
    EXPECT_FALSE(ApplyChange(t.m_pSelected, u"A1", wsMessage, {&oExec, true, true}, oFiles));
    EXPECT_EQ(wsMessage, u"Change already applied!");
    EXPECT_EQ(oExec.m_aExecuted.size(), 1u);
    // B is still open, so the root stays at 2. Once B is applied too, the category and then the
    // root turn to 7.
    EXPECT_EQ(t.m_pRoot->StateIndex(), 2);
    t.m_pSelected = t.m_pB;
    EXPECT_TRUE(ApplyChange(t.m_pSelected, u"B1", wsMessage, {&oExec, true, true}, oFiles));
    EXPECT_EQ(t.m_pCategory->StateIndex(), 7);
    EXPECT_EQ(t.m_pRoot->StateIndex(), 7);
}

// A change that no database ran and no file kept used to mark its node made equal
// ("Source->Target transformation succeeded") all the same; one whose file could not be
// written did too.
TEST(ApplyChange, AChangeNeitherExecutedNorWrittenLeavesTheNodeAsItWas) {
    struct Case {
        bool m_bUpdate, m_bServer, m_bLogin;
        const char* m_sReason;
        const char* m_sWhy;
    };
    // The same three missing conditions as in the section test, but with no file to fall back on,
    // so the change has nowhere to go.
    const Case aCases[] = {
        {true, false, true, "the target is a script file, not a database", "script-file target"},
        {false, true, true, "\"Update database directly if specified\" is off", "direct update off"},
        {true, true, false, "no login was given for the target server", "no login"},
    };
    for (const auto& c : aCases) {
        SmallTree t;
        t.m_pSelected = t.m_pA;
        TQVScriptExecutorDouble oExec;
        oExec.m_bHasServer = c.m_bServer;
        oExec.m_bLoginGiven = c.m_bLogin;
        TQVChangeScriptFiles oFiles;  // "Don't produce change scripts"
        WideString wsMessage;
        // Starts false so that the check below proves ApplyChange set it.
        bool bNotApplied = false;
        EXPECT_FALSE(ApplyChange(t.m_pSelected, u"X", wsMessage, {&oExec, c.m_bUpdate, false}, oFiles, nullptr, nullptr,
                                 &bNotApplied))
            << c.m_sWhy;
        EXPECT_TRUE(bNotApplied) << c.m_sWhy;
        // The message must give the reason for this very case and also point to the options page
        // where it can be changed.
        EXPECT_NE(WideToUtf8(wsMessage).find(c.m_sReason), std::string::npos) << WideToUtf8(wsMessage);
        EXPECT_NE(wsMessage.find(u"Options \u203a Synchronization"), WideString::npos) << c.m_sWhy;
        EXPECT_EQ(t.m_pA->StateIndex(), 2) << c.m_sWhy;
        EXPECT_EQ(t.m_pA->Data()->CompareStatus(), iesDifferent) << c.m_sWhy;
    }

    // A folder that cannot be made: the write raises and the node keeps its status.
    test::TempDir oDir;
    // A plain file stands where the parent folder would have to be, so creating blocker/scripts
    // fails.
    test::WriteBytes(oDir.file("blocker"), "a file");
    SmallTree t;
    t.m_pSelected = t.m_pA;
    TQVScriptExecutorDouble oScriptTarget;
    // With no server the file is the change's only destination, and a failed write leaves nothing
    // to count as applied.
    oScriptTarget.m_bHasServer = false;
    TQVChangeScriptFiles oFiles;
    oFiles.m_kDestination = csdSpecificFolder;
    oFiles.m_wsSpecificFolder = Utf8ToWide(oDir.file("blocker") + "/scripts");
    WideString wsMessage;
    EXPECT_THROW(ApplyChange(t.m_pSelected, u"X", wsMessage, {&oScriptTarget, true, false}, oFiles), EInOutError);
    // Staying at 2 is what allows the retry below on the same node; a marked node would be refused
    // as already applied.
    EXPECT_EQ(t.m_pA->StateIndex(), 2);
    // A folder chosen afterwards is the one written to, its file made new.
    oFiles.m_wsSpecificFolder = Utf8ToWide(oDir.file("scripts"));
    // The same oFiles object is used again, so this also shows that the failed attempt did not fix
    // the earlier path in it.
    EXPECT_TRUE(ApplyChange(t.m_pSelected, u"X", wsMessage, {&oScriptTarget, true, false}, oFiles));
    EXPECT_EQ(t.m_pA->StateIndex(), 7);
    EXPECT_EQ(test::ReadBytes(oDir.file("scripts/QVKV_OUT.SQL")),
              "\r\n/* The following SQL was not applied to the target database */\r\n\r\nX\r\n");
}

TEST(UpdateNodeStatus, OtherStatusIsAnInternalError) {
    SmallTree t;
    // A node cannot be set to iesEqual this way; the call must raise instead of quietly storing
    // it.
    EXPECT_THROW(UpdateNodeStatus(t.m_pA, iesEqual), QVKRV_ErrorConstants::EQVInternalError);
}

}  // namespace
