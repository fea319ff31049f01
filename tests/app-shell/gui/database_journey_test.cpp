// A user compares a live database that stops answering: the status line shows the step the
// console program is at, and the Cancel button beside the progress bar ends it at once.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fstream>

#include "GuiShellTestSupport.h"
#include "QVCatalogFixture.h"
#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVDravikScripter.h"
#include "QVKRV_Comparison.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVODBC.h"
#include "QVTdsResponder.h"

namespace qv::test {
namespace {

class DatabaseJourney : public GuiShellTest {
protected:
    void SetUp() override {
        GuiShellTest::SetUp();
        InstallDBSQLParserFactory();
        std::ofstream(m_oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n";
        ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);
        SetDravikProgramPath(Utf8ToWide(std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"));
        ResetSQLDMO();
        // A SQL Server 2019 that grants the login its rights.
        m_oResponder.LoadFixtureFile(std::string(QV_SOURCE_DIR) + "/tests/sql-access/data/server.fixture");
        TCatalogFixture oCatalog;
        oCatalog.AddObject(u"dbo", u"T", u"U");
        oCatalog.Install(m_oResponder);
        // The server stops answering once the catalog is asked for.
        m_oResponder.m_sStallOnQueryPrefix = WideToUtf8(DravikCatalogQueries().front().m_wsText);
        m_oResponder.Start();
        SaveServerSecurity(Utf8ToWide(m_oResponder.ServerName()), {false, true});
    }
    void TearDown() override {
        GuiShellTest::TearDown();
        SetDravikProgramPath(WideString());
        ::unsetenv("FREETDSCONF");
    }
    // Lets the window run until the condition holds (at most two minutes).
    static bool WaitUntil(const std::function<bool()>& p_pCondition) {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!p_pCondition()) {
            if (std::chrono::steady_clock::now() > tEnd) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(20);
        }
        return true;
    }
    std::string BoxTexts() const {
        std::string s;
        for (const TShownBox& o : m_aBoxes) s += o.m_sText.toStdString() + "\n";
        return s;
    }
    TTdsResponder m_oResponder;
};

TEST_F(DatabaseJourney, CancelEndsReadingAStalledDatabase) {
    TfrmMain& oMain = ShowMain();
    const std::string sTarget = m_oDir.file("target.sql");
    std::ofstream(sTarget) << "CREATE TABLE dbo.T (a int)\nGO\n";
    TypeInto(oMain.SourceSelector(), "||" + m_oResponder.ServerName() + "|Sales||sa|secret");
    TypeInto(oMain.TargetSelector(), sTarget);
    QPushButton* pCompare = oMain.findChild<QPushButton*>(QStringLiteral("btnCompare"));
    ASSERT_NE(pCompare, nullptr);
    QTest::mouseClick(pCompare, Qt::LeftButton);

    QPushButton* pCancel = oMain.CancelButton();
    ASSERT_TRUE(WaitUntil([&] { return m_oResponder.StalledBatches() > 0 && pCancel->isVisible(); }))
        << "the comparison never reached the catalog with Cancel shown; boxes: " << BoxTexts();
    // The status line names the console program's step.
    ASSERT_TRUE(WaitUntil([&] { return oMain.MessagePane()->text().toStdU16String().find(u"Reading the catalog") != WideString::npos; }))
        << WideToUtf8(oMain.MessagePane()->text().toStdU16String());
    QTest::mouseClick(pCancel, Qt::LeftButton);
    // The query time-out is the default 300 seconds: only Cancel ends the run this soon.
    ASSERT_TRUE(WaitUntil([&] { return !oMain.BusyProcessing(); })) << "Cancel did not end the comparison";
    Settle();
    EXPECT_FALSE(pCancel->isVisible());
    EXPECT_EQ(oMain.MessagePane()->text().toStdU16String(), u"Comparison cancelled");
    EXPECT_FALSE(oMain.HasComparisonResult());
    EXPECT_TRUE(m_aBoxes.empty()) << "a cancelled run shows no message box: " << BoxTexts();
}

// The fault: a change applied to a database ran on the window's own thread with no Cancel: a
// server that stopped answering froze the window until the driver gave up (twice the command
// time-out of 300 seconds). The batch now waits on a thread of its own while the window's
// events run, and the Cancel button beside the progress bar ends it at once.
TEST_F(DatabaseJourney, CancelEndsApplyingAChangeToAStalledDatabase) {
    TTdsResponder oServer;
    oServer.LoadFixtureFile(std::string(QV_SOURCE_DIR) + "/tests/sql-access/data/server.fixture");
    TCatalogFixture oCatalog;
    oCatalog.AddObject(u"dbo", u"T", u"U");
    oCatalog.Install(oServer);
    oServer.m_sStallOnQueryPrefix = "UPDATE dbo.Slow";
    oServer.Start();
    SaveServerSecurity(Utf8ToWide(oServer.ServerName()), {false, true});
    AppOptions().SetChangeScriptUpdateDatabase(true);
    TfrmMain& oMain = ShowMain();
    const std::string sSource = m_oDir.file("source.sql");
    std::ofstream(sSource) << "CREATE TABLE dbo.T (a int)\nGO\n";
    TypeInto(oMain.SourceSelector(), sSource);
    TypeInto(oMain.TargetSelector(), "||" + oServer.ServerName() + "|Sales||sa|secret");
    QPushButton* pCompare = oMain.findChild<QPushButton*>(QStringLiteral("btnCompare"));
    ASSERT_NE(pCompare, nullptr);
    // The comparison's message log (what reading the database noted) is closed as it opens.
    QTimer oCloser;
    QObject::connect(&oCloser, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget()) CloseOpenModals();
    });
    oCloser.start(50);
    QTest::mouseClick(pCompare, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !oMain.BusyProcessing() && oMain.HasComparisonResult(); }))
        << "the comparison did not end; boxes: " << BoxTexts();
    oCloser.stop();
    Settle();
    TQVTreeNode* pNode = oMain.Comparison()->Tree().GetFirstNode();
    ASSERT_NE(pNode, nullptr);
    QPushButton* pCancel = oMain.CancelButton();
    // Clicked once the server holds the batch, by the window's own events.
    bool bClicked = false;
    QTimer oWatch;
    QObject::connect(&oWatch, &QTimer::timeout, [&] {
        if (bClicked || oServer.StalledBatches() == 0 || !pCancel->isVisible() || !pCancel->isEnabled()) return;
        bClicked = true;
        QTest::mouseClick(pCancel, Qt::LeftButton);
    });
    oWatch.start(50);
    m_aBoxes.clear();
    WideString wsMessage;
    EXPECT_FALSE(oMain.ApplyChangeToNode(pNode, u"UPDATE dbo.Slow SET a = 1", wsMessage));
    const auto tEnd = std::chrono::steady_clock::now();
    oWatch.stop();
    ASSERT_TRUE(bClicked) << "Cancel was not shown while the batch waited: " << WideToUtf8(wsMessage);
    EXPECT_LT(std::chrono::duration<double>(tEnd - oServer.LastStallStart()).count(), 10.0);
    EXPECT_NE(wsMessage.find(u"cancelled by the user"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_NE(wsMessage.find(u"outcome is unknown"), WideString::npos) << WideToUtf8(wsMessage);
    Settle();
    EXPECT_FALSE(pCancel->isVisible());
}

}  // namespace
}  // namespace qv::test
