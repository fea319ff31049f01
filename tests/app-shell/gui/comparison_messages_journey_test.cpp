// Journey: a user compares a script assembled from several deployment scripts, so that it
// creates 500 tables twice. The tree appears without a box per repetition; the repetitions
// come in one message log afterwards, under the source script's heading, and a double
// click on one shows the script at its line and column in the built-in viewer.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <string>

#include "GuiShellTestSupport.h"
#include "QVDialog.h"
#include "QVEditObjects.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_ResultTreeModel.h"

namespace qv {
namespace {

class ComparisonMessagesJourney : public test::GuiShellTest {
protected:
    void SetUp() override {
        GuiShellTest::SetUp();
        InstallDBSQLParserFactory();
    }
    // Types the two scripts into the selectors; the target's editor is the one F5 is pressed in.
    QComboBox* EnterScripts(TfrmMain& p_oMain, const std::string& p_sSource, const std::string& p_sTarget) {
        auto* pSource = p_oMain.findChild<QWidget*>(QStringLiteral("fraSelectFile1"))
                            ->findChild<QComboBox*>(QStringLiteral("edtFileName"));
        auto* pTarget = p_oMain.findChild<QWidget*>(QStringLiteral("fraSelectFile2"))
                            ->findChild<QComboBox*>(QStringLiteral("edtFileName"));
        EXPECT_NE(pSource, nullptr);
        EXPECT_NE(pTarget, nullptr);
        if (pSource == nullptr || pTarget == nullptr) return nullptr;
        QTest::keyClicks(pSource->lineEdit(), QString::fromStdString(p_sSource));
        QTest::keyClicks(pTarget->lineEdit(), QString::fromStdString(p_sTarget));
        return pTarget;
    }
    // F5, as the Compare command's key, in the window the user is working in; then the wait
    // for the comparison and for the log the watch looks for (p_fSeen).
    void CompareWithF5(TfrmMain& p_oMain, QComboBox* p_pTarget, QTimer& p_oWatch, const std::function<bool()>& p_fSeen) {
        // What the start-up said (no SQL client libraries here) is not the comparison's.
        m_aBoxes.clear();
        p_oWatch.start();
        p_oMain.activateWindow();
        QApplication::setActiveWindow(&p_oMain);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p_oMain));
        QTest::keyClick(p_pTarget->lineEdit(), Qt::Key_F5);
        p_oMain.WaitForComparison();
        EXPECT_TRUE(test::WaitUntil(p_fSeen)) << "the message log was not seen";
        Settle();
        p_oWatch.stop();
    }
};

std::string Tables(int p_iCount) {
    std::string s;
    for (int i = 0; i < p_iCount; ++i)
        s += "CREATE TABLE [dbo].[t" + std::to_string(i) + "] (\r\n\t[id] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n";
    return s;
}

TEST_F(ComparisonMessagesJourney, FiveHundredRepeatedObjectsReachTheTreeWithoutABoxEach) {
    const std::string sSource = m_oDir.file("deployment.sql"), sTarget = m_oDir.file("target.sql");
    test::WriteBytes(sSource, Tables(500) + Tables(500));
    test::WriteBytes(sTarget, Tables(1));
    TfrmMain& oMain = ShowMain();
    QComboBox* pTarget = EnterScripts(oMain, sSource, sTarget);
    ASSERT_NE(pTarget, nullptr);

    // Every modal window that opens is noted with what the tree showed at that moment.
    struct TModal {
        QString m_sClass;
        int m_iTreeRows;
    };
    std::vector<TModal> aModals;
    int iLogRows = 0, iMessages = 0;
    QString sCaption, sHeading, sViewerFile, sThirdRow;
    int iViewerLine = 0, iViewerColumn = -1;
    QTimer oWatch;
    oWatch.setInterval(10);
    QObject::connect(&oWatch, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        const TQVResultTreeModel* pModel = oMain.TreeModel();
        aModals.push_back({QString::fromLatin1(pModal->metaObject()->className()),
                           pModel->rowCount(pModel->index(0, 0))});
        auto* pLog = qobject_cast<TfrmMessageLog*>(pModal);
        if (pLog == nullptr) {
            pModal->close();
            return;
        }
        iLogRows = pLog->Grid()->rowCount();
        iMessages = pLog->MessageCount();
        sCaption = pLog->windowTitle();
        sHeading = pLog->findChild<QLabel*>(QStringLiteral("lblScripts"))->text();
        // A double click on the third repetition, with no external editor set.
        pLog->m_pShowInViewer = [&](const WideString& p_wsFile, int p_iLine, int p_iColumn) {
            sViewerFile = QString::fromStdU16String(p_wsFile);
            iViewerLine = p_iLine;
            iViewerColumn = p_iColumn;
        };
        QTableWidget& oGrid = *pLog->Grid();
        sThirdRow = oGrid.item(2, 0)->text();
        oGrid.scrollToItem(oGrid.item(2, 0));
        const QRect oCell = oGrid.visualItemRect(oGrid.item(2, 0));
        QTest::mouseClick(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
        QTest::mouseDClick(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
        QTest::keyClick(pLog, Qt::Key_Escape);
    });
    CompareWithF5(oMain, pTarget, oWatch, [&] { return !aModals.empty(); });
    ASSERT_GT(oMain.TreeModel()->rowCount(), 0) << "the comparison ran";

    ASSERT_EQ(aModals.size(), 1u) << "one message log, no box per repetition; first: "
                                  << (aModals.empty() ? std::string() : aModals[0].m_sClass.toStdString());
    EXPECT_EQ(aModals[0].m_sClass, QStringLiteral("qv::TfrmMessageLog"));
    EXPECT_GT(aModals[0].m_iTreeRows, 0) << "the tree is there behind the log";
    EXPECT_EQ(iMessages, 500);
    EXPECT_EQ(iLogRows, 500);
    EXPECT_TRUE(m_aBoxes.empty()) << m_aBoxes.front().m_sText.toStdString();
    EXPECT_EQ(sCaption, QStringLiteral("Message Log - Source script [%1] (500 messages)").arg(QString::fromStdString(sSource)));
    EXPECT_TRUE(sHeading.contains(QString::fromStdString(sSource))) << sHeading.toStdString();
    EXPECT_EQ(sViewerFile.toStdString(), sSource);
    // The repetitions come by name (t0, t1, t10, ...): the third is the second CREATE TABLE of
    // dbo.t10, after 500 tables of four lines each and ten more, on line 2041.
    EXPECT_NE(sThirdRow.indexOf(QStringLiteral("\"dbo.t10\" (line: 2041)")), -1) << sThirdRow.toStdString();
    EXPECT_EQ(iViewerLine, 500 * 4 + 10 * 4 + 1);
    EXPECT_EQ(iViewerColumn, 1) << "the CREATE TABLE starts its line";
}

// Journey: both scripts repeat an object, at lines and columns of their own. The log lists
// each side's message under that side's heading, and a double click on a message opens that
// message's script in the built-in viewer with the caret at that message's line and column,
// whichever side it is of.
TEST_F(ComparisonMessagesJourney, ADoubleClickOpensEachSidesScriptAtItsMessagesLine) {
    const std::string sSource = m_oDir.file("source.sql"), sTarget = m_oDir.file("target.sql");
    // The repeat of dbo.a starts on line 3, column 3 of the source; that of dbo.b on line 7 of
    // the target, after a tab (column 2, further right on the screen).
    test::WriteBytes(sSource, "CREATE TABLE dbo.a (x int)\r\nGO\r\n  CREATE TABLE dbo.a (x int)\r\nGO\r\n");
    test::WriteBytes(sTarget,
                     "CREATE TABLE dbo.b (x int)\r\nGO\r\n\r\n\r\n\r\n\r\n"
                     "\tCREATE TABLE dbo.b (x int)\r\nGO\r\n");
    TfrmMain& oMain = ShowMain();
    QComboBox* pTarget = EnterScripts(oMain, sSource, sTarget);
    ASSERT_NE(pTarget, nullptr);

    // Each message row of the log: its text and where its double click put the viewer's caret.
    struct TOpened {
        QString m_sRow;
        QString m_sViewerTitle;
        int m_iRow = -1;        // the caret's, 0-based
        int m_iCharacter = -1;  // the caret's character index on its row, 0-based
        int m_iScreenColumn = -1;
        QString m_sLineShown;
    };
    std::vector<TOpened> aOpened;
    bool bLogSeen = false;
    QTimer oWatch;
    oWatch.setInterval(10);
    QObject::connect(&oWatch, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        auto* pLog = qobject_cast<TfrmMessageLog*>(pModal);
        if (pLog == nullptr || bLogSeen) {
            pModal->close();
            return;
        }
        bLogSeen = true;
        QTableWidget& oGrid = *pLog->Grid();
        for (int iRow = 0; iRow < oGrid.rowCount(); ++iRow) {
            const QString sRow = oGrid.item(iRow, 0)->text();
            if (!sRow.contains(QStringLiteral("repeats"))) continue;  // a script's heading row
            TOpened oNow{sRow, {}, -1, -1, -1, {}};
            oGrid.scrollToItem(oGrid.item(iRow, 0));
            const QRect oCell = oGrid.visualItemRect(oGrid.item(iRow, 0));
            QTest::mouseClick(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
            QTest::mouseDClick(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
            // The built-in viewer the double click opened (no external editor is set).
            for (TQVDialog* pViewer : pLog->findChildren<TQVDialog*>(QStringLiteral("frmScriptViewer"))) {
                if (!pViewer->isVisible()) continue;
                const auto* pEditor = pViewer->findChild<TQVEdit*>(QStringLiteral("qvedtScript"));
                if (pEditor == nullptr) continue;
                oNow.m_sViewerTitle = pViewer->windowTitle();
                oNow.m_iRow = pEditor->CursorRow();
                oNow.m_iCharacter = pEditor->CursorColIndex();
                oNow.m_iScreenColumn = pEditor->CursorColumn();
                oNow.m_sLineShown = QString::fromStdU16String(pEditor->GetLineWide(pEditor->CursorRow()));
                pViewer->close();
            }
            aOpened.push_back(oNow);
        }
        QTest::keyClick(pLog, Qt::Key_Escape);
    });
    CompareWithF5(oMain, pTarget, oWatch, [&] { return bLogSeen; });

    ASSERT_TRUE(bLogSeen) << "the message log was shown";
    ASSERT_EQ(aOpened.size(), 2u);
    EXPECT_TRUE(aOpened[0].m_sRow.startsWith(QStringLiteral("Source script: "))) << aOpened[0].m_sRow.toStdString();
    EXPECT_EQ(aOpened[0].m_sViewerTitle, QString::fromStdString(sSource + " - line 3"));
    EXPECT_EQ(aOpened[0].m_iRow, 2);
    EXPECT_EQ(aOpened[0].m_iCharacter, 2) << "on the C of the indented CREATE";
    EXPECT_EQ(aOpened[0].m_sLineShown.mid(aOpened[0].m_iCharacter, 6), QStringLiteral("CREATE"));
    EXPECT_TRUE(aOpened[1].m_sRow.startsWith(QStringLiteral("Target script: "))) << aOpened[1].m_sRow.toStdString();
    EXPECT_EQ(aOpened[1].m_sViewerTitle, QString::fromStdString(sTarget + " - line 7"));
    EXPECT_EQ(aOpened[1].m_iRow, 6);
    EXPECT_EQ(aOpened[1].m_iCharacter, 1) << "the character after the tab";
    EXPECT_GT(aOpened[1].m_iScreenColumn, 1) << "the tab is wider than one character on the screen";
    EXPECT_EQ(aOpened[1].m_sLineShown.mid(aOpened[1].m_iCharacter, 6), QStringLiteral("CREATE"));
}

}  // namespace
}  // namespace qv
