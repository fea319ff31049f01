// Reading the two sides for the window: the target is read beside the source, yet the window
// hears of one side after the other (status and progress; each side's messages travel with
// the outcome), and a failing side ends the comparison as it did when the sides were read in
// turn.
#include <algorithm>
#include <atomic>
#include <functional>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"

namespace qv::test {
namespace {

class WindowRoadReadTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
    }

    // One run on the window's road, recording what the window is told, in order: each side's
    // status and every maximum its progress bar is given. p_aMessages: the files of the parse
    // messages the outcome hands back, in their order.
    std::vector<std::string> Run(const std::string& p_sSource, const std::string& p_sTarget, bool& p_bRead,
                                 std::vector<std::string>* p_aMessages = nullptr) {
        TQVCompareDriver oDriver;
        std::mutex oMutex;
        std::vector<std::string> aEvents;
        const auto Record = [&](const std::string& p_s) {
            std::lock_guard<std::mutex> oLock(oMutex);
            aEvents.push_back(p_s);
        };
        // The building of the tree, which follows the reading, has a progress of its own.
        std::atomic<bool> bReading{true};
        oDriver.m_pOnStatusText = [&](const WideString& p_ws) {
            if (p_ws.rfind(u"Parsing SQL for", 0) == 0) Record("status " + WideToUtf8(p_ws.substr(16)));
            if (p_ws == u"Associating DROPs and CREATEs") bReading = false;
        };
        oDriver.m_pSetProgressMax = [&](std::int32_t p_i) {
            if (bReading) Record("max " + std::to_string(p_i));
        };
        const TQVComparison oComparison =
            RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), false, u"", u"", u"", false);
        p_bRead = oComparison.Outcome().m_kResult != crSideNotRead;
        if (p_aMessages != nullptr)
            for (const TQVComparisonMessage& oMessage : oComparison.Outcome().m_aMessages)
                if (oMessage.m_kKind == cmkParseError)
                    p_aMessages->push_back(std::filesystem::path(WideToUtf8(oMessage.m_wsScriptFile)).filename().string());
        return aEvents;
    }

    // The index of the first event from p_iFrom on that starts with p_sStart, or -1.
    static int Find(const std::vector<std::string>& p_aEvents, const std::string& p_sStart, int p_iFrom = 0) {
        for (std::size_t i = static_cast<std::size_t>(p_iFrom); i < p_aEvents.size(); ++i)
            if (p_aEvents[i].rfind(p_sStart, 0) == 0) return static_cast<int>(i);
        return -1;
    }

    std::string Script(const std::string& p_sName, int p_iTables, const std::string& p_sBadLine) {
        std::string sText;
        for (int i = 0; i < p_iTables; ++i) sText += "CREATE TABLE dbo.t" + std::to_string(i) + " (x int)\r\nGO\r\n";
        sText += p_sBadLine + "\r\nGO\r\n";
        // UTF-16, whose lines the progress bar counts.
        std::string sBytes = "\xFF\xFE";
        for (char c : sText) sBytes += std::string{c, '\0'};
        WriteBytes(m_oDir.file(p_sName), sBytes);
        return m_oDir.file(p_sName);
    }
};

TEST_F(WindowRoadReadTest, TheWindowHearsOfTheSourceThenTheTarget) {
    // The source is long and the target short, so the target is read first.
    const std::string sSource = Script("source.sql", 3000, "CREATE TABLE ( x int)");
    const std::string sTarget = Script("target.sql", 1, "CREATE VIEW AS");
    bool bRead = false;
    std::vector<std::string> aMessages;
    const std::vector<std::string> aEvents = Run(sSource, sTarget, bRead, &aMessages);
    ASSERT_TRUE(bRead);
    const int iSource = Find(aEvents, "status \"");
    ASSERT_GE(iSource, 0) << ::testing::PrintToString(aEvents);
    const int iTargetAt = Find(aEvents, "status \"", iSource + 1);
    ASSERT_GE(iTargetAt, 0) << ::testing::PrintToString(aEvents);
    EXPECT_EQ(Find(aEvents, "status \"", iTargetAt + 1), -1) << ::testing::PrintToString(aEvents);
    EXPECT_NE(aEvents[iSource].find("source.sql"), std::string::npos) << aEvents[iSource];
    EXPECT_NE(aEvents[iTargetAt].find("target.sql"), std::string::npos) << aEvents[iTargetAt];
    // Until the target shows, the bar shows the source's lines; then the target's, which it
    // had read long before.
    const std::vector<std::string> aBeforeTarget(aEvents.begin(), aEvents.begin() + iTargetAt);
    EXPECT_EQ(std::count(aEvents.begin(), aEvents.end(), "max 4"), 1) << ::testing::PrintToString(aEvents);
    EXPECT_EQ(std::find(aBeforeTarget.begin(), aBeforeTarget.end(), "max 4"), aBeforeTarget.end())
        << "the target's progress waits for the source: " << ::testing::PrintToString(aEvents);
    EXPECT_EQ(aBeforeTarget.back(), "max 6002") << ::testing::PrintToString(aEvents);
    EXPECT_EQ(aEvents.back(), "max 4") << ::testing::PrintToString(aEvents);
    // Each side's messages come back in the order of a reading in turn.
    ASSERT_FALSE(aMessages.empty());
    EXPECT_EQ(aMessages.front(), "source.sql");
    EXPECT_EQ(aMessages.back(), "target.sql");
}

TEST_F(WindowRoadReadTest, AFailingSideEndsTheComparisonAsWhenReadInTurn) {
    const std::string sGood = Script("good.sql", 2, "CREATE VIEW AS");
    const std::string sMissing = m_oDir.file("missing.sql");
    bool bRead = true;

    std::vector<std::string> aEvents = Run(sMissing, sGood, bRead);
    EXPECT_FALSE(bRead);
    for (const std::string& s : aEvents)
        EXPECT_EQ(s.find("good.sql"), std::string::npos) << "a target after a failed source is never reported: " << s;

    std::vector<std::string> aMessages;
    aEvents = Run(sGood, sMissing, bRead, &aMessages);
    EXPECT_FALSE(bRead);
    ASSERT_GE(Find(aEvents, "status \""), 0);
    EXPECT_NE(aEvents[Find(aEvents, "status \"")].find("good.sql"), std::string::npos);
    EXPECT_EQ(aMessages, std::vector<std::string>{"good.sql"}) << "the source's messages still come back";
}

// Both roads hand back what they read as values: the script of each side, each side's own
// messages, and for the window the captions the request gives instead of the file names.
TEST_F(WindowRoadReadTest, TheOutcomeTellsEachSideApartOnBothRoads) {
    const std::string sSource = Script("source.sql", 2, "  CREATE TABLE ( x int)");
    const std::string sTarget = Script("target.sql", 1, "CREATE VIEW AS");
    for (const bool bBatch : {false, true}) {
        SCOPED_TRACE(bBatch ? "batch" : "window");
        TQVCompareDriver oDriver;
        std::vector<WideString> aStatus;
        oDriver.m_pOnStatusText = [&](const WideString& p_ws) {
            if (p_ws.rfind(u"Parsing SQL for", 0) == 0) aStatus.push_back(p_ws);
        };
        TQVComparisonRequest oSwitches;
        oSwitches.m_wsSourceCaption = u"Old";
        oSwitches.m_wsTargetCaption = u"New";
        const TQVComparison oComparison =
            RunRequest(oDriver, Utf8ToWide(sSource), Utf8ToWide(sTarget), bBatch, u"",
                       Utf8ToWide(m_oDir.file("errors.txt")), u"", false, oSwitches);
        const TQVComparisonOutcome& oOutcome = oComparison.Outcome();
        ASSERT_EQ(oOutcome.m_kResult, crSuccess);
        EXPECT_GT(oComparison.Tree().Count(), 1);
        EXPECT_EQ(oOutcome.m_wsSourceScriptFile, Utf8ToWide(sSource));
        EXPECT_EQ(oOutcome.m_wsTargetScriptFile, Utf8ToWide(sTarget));
        // Each side's parse message as a record: its side, its script, its line and column.
        const TQVComparisonMessage* pSource = nullptr;
        const TQVComparisonMessage* pTarget = nullptr;
        for (const TQVComparisonMessage& oMessage : oOutcome.m_aMessages) {
            if (oMessage.m_kKind != cmkParseError) continue;
            const TQVComparisonMessage*& pSide = oMessage.m_kSide == msdTarget ? pTarget : pSource;
            if (pSide == nullptr) pSide = &oMessage;
        }
        ASSERT_NE(pSource, nullptr);
        ASSERT_NE(pTarget, nullptr);
        EXPECT_NE(pSource->m_wsText, pTarget->m_wsText) << "each side keeps its own messages";
        EXPECT_EQ(pSource->m_wsScriptFile, Utf8ToWide(sSource));
        EXPECT_EQ(pTarget->m_wsScriptFile, Utf8ToWide(sTarget));
        // The line the reader had reached: the source's bad table on line 5, after two tables
        // of two lines each, indented by two; the target's bad view's GO on line 4, a line
        // after the view began, so without a column.
        EXPECT_EQ(pSource->m_iLine, 5);
        EXPECT_EQ(pSource->m_iColumn, 3);
        EXPECT_EQ(pTarget->m_iLine, 4);
        EXPECT_EQ(pTarget->m_iColumn, 0);
        // The text travels without its kind and line; the error file writes both.
        EXPECT_EQ(pSource->m_wsText.find(u"(line:"), WideString::npos) << WideToUtf8(pSource->m_wsText);
        const std::string sTargetLine = WideToUtf8(MessageLine(*pTarget));
        EXPECT_EQ(sTargetLine, "Parse Error: \"" + WideToUtf8(pTarget->m_wsText) + "\" (line: 4)");
        if (bBatch) {
            const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
            EXPECT_NE(sErrors.find(sTargetLine + "\r\n"), std::string::npos) << sErrors;
        }
        EXPECT_EQ(oOutcome.m_kSourceVersion, TMSSQLVersion(svUnknown)) << "a script file has no server";
        if (bBatch)
            EXPECT_TRUE(aStatus.empty());
        else
            EXPECT_EQ(aStatus, (std::vector<WideString>{u"Parsing SQL for \"Old\"", u"Parsing SQL for \"New\""}));
    }
}

// What the project's rules kept out travels with the outcome: the objects of the last script
// read (each script starts a list of its own), and nothing when no script was read.
TEST_F(WindowRoadReadTest, TheOutcomeNamesWhatTheRulesKeptOut) {
    CurrentProject().Options().ExcludeObjects().Add(WideString(u"Sec*"));
    const std::string sSource = m_oDir.file("source.sql"), sTarget = m_oDir.file("target.sql");
    WriteBytes(sSource, "CREATE TABLE dbo.SecretA (x int)\r\nGO\r\nCREATE TABLE dbo.Open (x int)\r\nGO\r\n");
    WriteBytes(sTarget, "CREATE TABLE dbo.SecretB (x int)\r\nGO\r\nCREATE TABLE dbo.Open (x int)\r\nGO\r\n");
    TQVCompareDriver oDriver;
    TQVComparisonOutcome oOutcome =
        RunRequest(oDriver, Utf8ToWide(sSource), Utf8ToWide(sTarget), false, u"", u"", u"", false).Outcome();
    ASSERT_EQ(oOutcome.m_kResult, crSuccess);
    ASSERT_TRUE(oOutcome.m_oExcludedObjects.has_value());
    EXPECT_EQ(*oOutcome.m_oExcludedObjects, (std::vector<WideString>{u"dbo.SecretB"}));

    oOutcome = RunRequest(oDriver, Utf8ToWide(m_oDir.file("missing.sql")), Utf8ToWide(sTarget), false, u"", u"", u"",
                          false)
                   .Outcome();
    EXPECT_EQ(oOutcome.m_kResult, crSideNotRead);
    EXPECT_FALSE(oOutcome.m_oExcludedObjects.has_value());
}

// The window showed no step while the tree was built, only the last side's reading; a batch
// run shows none.
TEST_F(WindowRoadReadTest, TheTreesStepsShowWhileItIsBuilt) {
    const std::string sSource = Script("source.sql", 3, "CREATE VIEW dbo.v AS SELECT 1 AS x");
    const std::string sTarget = Script("target.sql", 2, "CREATE VIEW dbo.v AS SELECT 2 AS x");
    const std::vector<WideString> aSteps = {u"Associating DROPs and CREATEs", u"Sorting script objects",
                                            u"Finding matching script objects", u"Dealing with missing script objects",
                                            u"Sorting tree view"};
    for (const bool bBatch : {false, true}) {
        SCOPED_TRACE(bBatch ? "batch" : "window");
        TQVCompareDriver oDriver;
        std::vector<WideString> aShown;
        std::vector<std::int32_t> aMax;
        oDriver.m_pOnStatusText = [&](const WideString& p_ws) {
            if (std::find(aSteps.begin(), aSteps.end(), p_ws) != aSteps.end()) aShown.push_back(p_ws);
        };
        oDriver.m_pSetProgressMax = [&](std::int32_t p_i) {
            if (!aShown.empty()) aMax.push_back(p_i);
        };
        const TQVComparison oComparison = RunRequest(oDriver, Utf8ToWide(sSource), Utf8ToWide(sTarget), bBatch, u"",
                                                     Utf8ToWide(m_oDir.file("errors.txt")), u"", false);
        ASSERT_EQ(oComparison.Outcome().m_kResult, crSuccess);
        EXPECT_EQ(aShown, bBatch ? std::vector<WideString>{} : aSteps);
        // The matching counts the source's objects, the rest what only the target holds.
        if (!bBatch) {
            EXPECT_EQ(aMax, (std::vector<std::int32_t>{100, 100, 4, 0, 100}));
        }
    }
}

// Cancel during the reading of two script files went unheard (only a database side's console
// program looked at it): the whole comparison ran on. The reading ends at the next statement
// of either side, and so does the building of the tree, and nothing of the comparison is
// handed back.
TEST_F(WindowRoadReadTest, CancelEndsTheReadingAtTheNextStatementAndTheBuildingAtItsNextStep) {
    const std::string sSource = Script("source.sql", 3000, "CREATE VIEW dbo.v AS SELECT 1 AS x");
    const std::string sTarget = Script("target.sql", 3000, "CREATE VIEW dbo.v AS SELECT 2 AS x");
    struct TCase {
        const char* m_sWhen;
        std::function<bool(const WideString& p_wsStatus, std::int32_t p_iPos)> m_pCancelNow;
    } aCases[] = {
        {"while the source is read", [](const WideString&, std::int32_t p_iPos) { return p_iPos >= 100; }},
        {"while the tree is built",
         [](const WideString& p_ws, std::int32_t) { return p_ws == u"Finding matching script objects"; }},
    };
    for (const TCase& c : aCases) {
        SCOPED_TRACE(c.m_sWhen);
        TQVCompareDriver oDriver;
        std::atomic<bool> bCancelled{false};
        std::atomic<std::int32_t> iLastPos{0}, iPositionsAfter{0};
        std::mutex oMutex;
        WideString wsStatus;
        oDriver.m_pOnStatusText = [&](const WideString& p_ws) {
            std::lock_guard<std::mutex> oLock(oMutex);
            wsStatus = p_ws;
            if (c.m_pCancelNow(p_ws, 0)) bCancelled = true;
        };
        oDriver.m_pSetProgressPos = [&](std::int32_t p_i) {
            if (bCancelled) ++iPositionsAfter;
            iLastPos = p_i;
            std::lock_guard<std::mutex> oLock(oMutex);
            if (c.m_pCancelNow(wsStatus, p_i)) bCancelled = true;
        };
        TQVComparisonRequest oSwitches;
        oSwitches.m_pCancelled = [&] { return bCancelled.load(); };
        EXPECT_THROW(RunRequest(oDriver, Utf8ToWide(sSource), Utf8ToWide(sTarget), false, u"", u"", u"", false,
                                oSwitches),
                     ECompareCancelled);
        EXPECT_TRUE(bCancelled);
        // The step that asked is the last: nothing goes on after it (the other side's reading
        // may give its position once more before it looks).
        EXPECT_LE(iPositionsAfter.load(), 2) << "positions given after Cancel";
    }
}

}  // namespace
}  // namespace qv::test
