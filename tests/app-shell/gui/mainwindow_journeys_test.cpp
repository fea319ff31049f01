// Journeys through the real main window as a user takes them: menus, tool bar buttons, tree
// rows, grid cells and dialog buttons clicked with the mouse and typed into with the keys;
// then what the window shows and what is on disk. Each follows a road on which the window
// once misled: commands that acted on a closed comparison, a change reported as applied that
// went nowhere, dead Help commands, working defaults the server refuses, a grid that needed
// a double click, and a text comparison that showed no difference between texts that differ.
#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "../../../bench/batch_scripts.h"
#include "GuiShellTestSupport.h"
#include "QVCatalogFixture.h"
#include "QVKRV_Comparison.h"
#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVDravikProgram.h"
#include "QVKRV_ConfigureWebUpdateForm.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_DefaultsForFieldsForm.h"
#include "QVKRV_Feedback.h"
#include "QVKRV_FeedbackForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_OptionsForm.h"
#include "QVKRV_ReportingForm.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_WhatsThis.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVKRV_TextCompareForm.h"
#include "QVKRV_TreeNodeStates.h"
#include "QVODBC.h"
#include "QVSQL_LoginDialog.h"
#include "QVTdsResponder.h"
#include "QVUpdatePackagesForm.h"

namespace qv::test {
namespace {

// A click where a check box or radio button takes it: on its indicator.
void ClickButton(QAbstractButton* p_pButton) {
    QTest::mouseClick(p_pButton, Qt::LeftButton, {}, QPoint(8, p_pButton->height() / 2));
}

QString WithoutMnemonic(QString p_s) { return p_s.remove(QLatin1Char('&')); }

// Lets the event loop run until the condition holds (or a generous limit passes).
bool WaitFor(const std::function<bool()>& p_pCondition) {
    for (int i = 0; i < 500 && !p_pCondition(); ++i) QTest::qWait(10);
    return p_pCondition();
}

QAction* FindByText(const QList<QAction*>& p_aActions, const QString& p_sText) {
    for (QAction* p : p_aActions)
        if (WithoutMnemonic(p->text()) == p_sText) return p;
    return nullptr;
}

class MainWindowJourney : public ExamplePairTest {
protected:
    // Starts the window on the pair, as "qvksva source target" does, and waits for the tree.
    TfrmMain& Compare(std::vector<WideString> p_aExtra = {}) {
        std::vector<WideString> aArguments = {u"qvksva", Utf8ToWide(m_sSource), Utf8ToWide(m_sTarget)};
        aArguments.insert(aArguments.end(), p_aExtra.begin(), p_aExtra.end());
        TfrmMain& oMain = ShowMain(aArguments);
        oMain.WaitForComparison();
        Settle();
        EXPECT_TRUE(oMain.HasComparisonResult());
        return oMain;
    }

    // Opens the menu of the menu bar and clicks the item; false when the item is disabled
    // (the click then does nothing and the menu is closed with Esc).
    static bool ChooseMenuItem(TfrmMain& p_oMain, const QString& p_sMenu, const QString& p_sItem) {
        QMenuBar* pBar = p_oMain.menuBar();
        QAction* pTitle = FindByText(pBar->actions(), p_sMenu);
        EXPECT_NE(pTitle, nullptr) << p_sMenu.toStdString();
        if (pTitle == nullptr) return false;
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pTitle).center());
        QMenu* pMenu = pTitle->menu();
        EXPECT_TRUE(WaitFor([&] { return pMenu->isVisible(); })) << p_sMenu.toStdString();
        QAction* pItem = FindByText(pMenu->actions(), p_sItem);
        EXPECT_NE(pItem, nullptr) << p_sItem.toStdString();
        if (pItem == nullptr || !pItem->isEnabled()) {
            QTest::keyClick(pMenu, Qt::Key_Escape);
            if (pMenu->isVisible()) pMenu->close();
            return false;
        }
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pItem).center());
        return true;
    }

    // The item's enabled state as the open menu shows it (the menu then closes again). A menu
    // or item that is not there fails the test: "disabled" must not pass for a renamed item.
    static bool MenuItemEnabled(TfrmMain& p_oMain, const QString& p_sMenu, const QString& p_sItem) {
        QMenuBar* pBar = p_oMain.menuBar();
        QAction* pTitle = FindByText(pBar->actions(), p_sMenu);
        EXPECT_NE(pTitle, nullptr) << "no menu " << p_sMenu.toStdString();
        if (pTitle == nullptr) return false;
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pTitle).center());
        QMenu* pMenu = pTitle->menu();
        WaitFor([&] { return pMenu->isVisible(); });
        QAction* pItem = FindByText(pMenu->actions(), p_sItem);
        EXPECT_NE(pItem, nullptr) << "no item " << p_sItem.toStdString() << " in " << p_sMenu.toStdString();
        const bool bEnabled = pItem != nullptr && pItem->isEnabled();
        pMenu->close();
        Settle();
        return bEnabled;
    }

    static QWidget* ToolButton(TfrmMain& p_oMain, TQVMainAction p_kAction) {
        auto* pBar = p_oMain.findChild<QToolBar*>(QStringLiteral("tlbMain"));
        return pBar->widgetForAction(p_oMain.Action(p_kAction));
    }
    static void ClickToolButton(TfrmMain& p_oMain, TQVMainAction p_kAction) {
        QTest::mouseClick(ToolButton(p_oMain, p_kAction), Qt::LeftButton);
    }

    // Opens the categories on the way with a double click and clicks the node's row.
    static QModelIndex ClickNode(TfrmMain& p_oMain, const std::vector<QString>& p_aPath) {
        QTreeView& oTree = *p_oMain.ResultTree();
        const TQVResultTreeModel& oModel = *p_oMain.TreeModel();
        QModelIndex oIndex;
        for (std::size_t k = 0; k < p_aPath.size(); ++k) {
            QModelIndex oFound;
            for (int i = 0; i < oModel.rowCount(oIndex) && !oFound.isValid(); ++i)
                if (oModel.data(oModel.index(i, 0, oIndex)).toString() == p_aPath[k]) oFound = oModel.index(i, 0, oIndex);
            EXPECT_TRUE(oFound.isValid()) << p_aPath[k].toStdString();
            if (!oFound.isValid()) return {};
            oIndex = oFound;
            oTree.scrollTo(oIndex);
            const QPoint oAt = oTree.visualRect(oIndex).center();
            if (k + 1 < p_aPath.size() && !oTree.isExpanded(oIndex))
                QTest::mouseDClick(oTree.viewport(), Qt::LeftButton, {}, oAt);
            else
                QTest::mouseClick(oTree.viewport(), Qt::LeftButton, {}, oAt);
            Settle();
        }
        return oIndex;
    }
    static int StateOf(const TfrmMain& p_oMain, const QModelIndex& p_oIndex) {
        return p_oMain.TreeModel()->data(p_oIndex, TQVResultTreeModel::c_iStateIndexRole).toInt();
    }
    static QString Shown(const TfrmMain& p_oMain, const char* p_sField) {
        return p_oMain.findChild<QLineEdit*>(QString::fromLatin1(p_sField))->text();
    }

    // Presses the shortcut in the main window as the user does: a shortcut acts only in the
    // active window, so a key sent to an inactive one proves nothing.
    static void PressShortcut(TfrmMain& p_oMain, Qt::Key p_kKey) {
        p_oMain.activateWindow();
        QApplication::setActiveWindow(&p_oMain);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p_oMain));
        QWidget* pFocus = p_oMain.focusWidget() != nullptr ? p_oMain.focusWidget() : &p_oMain;
        QTest::keyClick(pFocus, p_kKey, Qt::ControlModifier);
    }

    // A first start up to its update question: the question's dialog, null when none showed.
    TfrmConfigureWebUpdate* StartFirstTimeUntilTheUpdateQuestion() {
        SetFirstRunDone(false);
        TfrmMain& oMain = ShowMain();
        Settle();
        TfrmConfigureWebUpdate* pForm = oMain.ConfigureWebUpdateForm();
        if (pForm == nullptr || !WaitFor([&] { return pForm->isVisible(); })) return nullptr;
        return pForm;
    }
    void AnswerOK(TfrmConfigureWebUpdate& p_oForm) {
        m_aBoxes.clear();
        QTest::mouseClick(p_oForm.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        Settle();
    }

    // Options from the View menu on its Synchronization page, "Script to specific folder"
    // chosen; the folder's box.
    static QLineEdit* ChooseSpecificFolderInOptions(TfrmMain& p_oMain) {
        EXPECT_TRUE(ChooseMenuItem(p_oMain, "View", "Options..."));
        TfrmOptions& oOptions = *p_oMain.OptionsForm();
        EXPECT_TRUE(WaitFor([&] { return oOptions.isVisible(); }));
        oOptions.ShowPage(QStringLiteral("SYNCHRONIZATION"));
        Settle();
        ClickButton(oOptions.findChild<QRadioButton*>(QStringLiteral("radChangeScriptScriptToFolder")));
        auto* pFolder = oOptions.findChild<QLineEdit*>(QStringLiteral("edtSpecificFolder"));
        pFolder->selectAll();
        return pFolder;
    }

    // The commands that act on a comparison are off, in the menus, on the tool bar and for
    // their shortcut keys alike.
    void ExpectNothingActsOnAComparison(TfrmMain& p_oMain, const char* p_sWhy) {
        EXPECT_FALSE(p_oMain.HasComparisonResult()) << p_sWhy;
        EXPECT_FALSE(MenuItemEnabled(p_oMain, "Node", "Make Target Like Source")) << p_sWhy;
        EXPECT_FALSE(MenuItemEnabled(p_oMain, "Node", "Preview Change First")) << p_sWhy;
        EXPECT_FALSE(MenuItemEnabled(p_oMain, "View", "Reports...")) << p_sWhy;
        for (TQVMainAction k : {mwaNodeMakeTargetLikeSource, mwaNodePreviewChangeFirst, mwaFileReports})
            EXPECT_FALSE(ToolButton(p_oMain, k)->isEnabled())
                << p_sWhy << " " << p_oMain.Action(k)->objectName().toStdString();
        PressShortcut(p_oMain, Qt::Key_P);
        PressShortcut(p_oMain, Qt::Key_M);
        Settle();
        EXPECT_FALSE(p_oMain.ScriptPreview()->isVisible()) << p_sWhy;
    }
};

// After Close Project the tree was gone while Apply, Preview and Reports stayed on and acted
// on the closed comparison (Preview opened its whole change script, Proceed ready).
TEST_F(MainWindowJourney, ClosingOrRenewingTheProjectTakesTheComparisonsCommandsWithIt) {
    TfrmMain& oMain = Compare();
    ClickNode(oMain, {"FULL SCRIPT"});
    ASSERT_TRUE(ToolButton(oMain, mwaNodePreviewChangeFirst)->isEnabled());
    ASSERT_TRUE(MenuItemEnabled(oMain, "View", "Reports..."));
    // A preview left open must not apply its script to a comparison that is gone.
    ClickToolButton(oMain, mwaNodePreviewChangeFirst);
    ASSERT_TRUE(WaitFor([&] { return oMain.ScriptPreview()->isVisible(); }));
    ASSERT_TRUE(ChooseMenuItem(oMain, "File", "Close Project"));
    Settle();
    EXPECT_FALSE(oMain.ScriptPreview()->isVisible());
    ExpectNothingActsOnAComparison(oMain, "after File > Close Project");

    // Compare again with the Compare button, then New Project from the tool bar.
    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    oMain.WaitForComparison();
    Settle();
    ASSERT_TRUE(oMain.HasComparisonResult());
    ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    ASSERT_TRUE(ToolButton(oMain, mwaNodeMakeTargetLikeSource)->isEnabled());
    ClickToolButton(oMain, mwaFileNew);
    Settle();
    ExpectNothingActsOnAComparison(oMain, "after New Project");
}

// After "Source script file ... doesn't exist" with the same names in the selectors, the last
// comparison's tree stayed on screen with Apply and Preview shown enabled. A refused
// comparison takes it off the screen, whatever the names.
TEST_F(MainWindowJourney, AComparisonRefusedForAMissingSideTakesTheOldTreeOffTheScreen) {
    TfrmMain& oMain = Compare();
    ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    ASSERT_TRUE(ToolButton(oMain, mwaNodeMakeTargetLikeSource)->isEnabled());
    std::filesystem::remove(m_sSource);
    m_aBoxes.clear();
    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    Settle();
    ASSERT_EQ(BoxesStartingWith(QStringLiteral("Unable to continue until the following is corrected:")).size(), 1u);
    EXPECT_EQ(oMain.TreeModel()->rowCount(), 0);
    EXPECT_TRUE(Shown(oMain, "edtItemNameW").isEmpty());
    ExpectNothingActsOnAComparison(oMain, "after a comparison refused for a missing source");
}

// Cancel during the comparison of two large script files said "Cancelling..." and then showed
// the whole result and its message log: only the console program of a database side looked
// at the button. The reading of both scripts (side by side) stops at the next statement.
TEST_F(MainWindowJourney, CancelStopsTheReadingOfTwoLargeScriptsAndShowsNothingOfThem) {
    constexpr std::uintmax_t c_iBytes = 20u * 1024 * 1024;
    qv_bench::GenerateBatchScript(m_sSource, c_iBytes, false);
    qv_bench::GenerateBatchScript(m_sTarget, c_iBytes, true);
    TfrmMain& oMain = ShowMain({u"qvksva"});
    TypeInto(oMain.SourceSelector(), m_sSource);
    TypeInto(oMain.TargetSelector(), m_sTarget);
    m_aBoxes.clear();  // the start's own (no database client libraries)
    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    // The reading shows once both scripts' lines are counted (a while for 40 MB on a loaded
    // machine).
    for (int i = 0; i < 6000 && !oMain.MessagePane()->text().startsWith(QStringLiteral("Parsing SQL for")); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(oMain.MessagePane()->text().startsWith(QStringLiteral("Parsing SQL for")))
        << oMain.MessagePane()->text().toStdString();
    ASSERT_TRUE(oMain.CancelButton()->isVisible());
    bool bLogShown = false;
    QTimer oWatch;
    oWatch.setInterval(10);
    QObject::connect(&oWatch, &QTimer::timeout, [&] {
        if (auto* pLog = qobject_cast<TfrmMessageLog*>(QApplication::activeModalWidget())) {
            bLogShown = true;
            pLog->reject();
        }
    });
    oWatch.start();
    QTest::mouseClick(oMain.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(oMain.MessagePane()->text().toStdU16String(), u"Cancelling...");
    oMain.WaitForComparison();
    Settle();
    oWatch.stop();
    EXPECT_FALSE(oMain.HasComparisonResult());
    EXPECT_EQ(oMain.TreeModel()->rowCount(), 0);
    EXPECT_FALSE(bLogShown);
    EXPECT_EQ(oMain.MessagePane()->text().toStdU16String(), u"Comparison cancelled");
    EXPECT_FALSE(oMain.CancelButton()->isVisible());
    EXPECT_TRUE(m_aBoxes.empty()) << m_aBoxes.front().m_sText.toStdString();
    // The window is ready for the next comparison.
    EXPECT_TRUE(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare"))->isEnabled());
}

// The option "Unicode warning dialog" did nothing: no warning was ever shown. With it on, a
// comparison whose source holds Greek letters says so once the tree is there; with it off,
// nothing is said.
TEST_F(MainWindowJourney, TheUnicodeWarningDialogNamesTheSideWithUnicodeWhenItsOptionIsOn) {
    // UTF-8 with its byte-order mark: the reading says nothing of how the file was read.
    WriteBytes(m_sSource,
               "\xEF\xBB\xBF"
               "CREATE PROCEDURE dbo.Greeting AS SELECT N'\xCE\xA9mega'\r\nGO\r\n");
    WriteBytes(m_sTarget, "CREATE PROCEDURE dbo.Greeting AS SELECT N'Omega'\r\nGO\r\n");
    const QString sWarning = QStringLiteral(
        "The Source database(s)/script(s) contain unicode characters.  This warning is being displayed because the "
        "\"Unicode Warning Dialog\" option has been turned on.");
    for (const bool bOn : {true, false}) {
        SCOPED_TRACE(bOn ? "option on" : "option off");
        AppOptions().SetUnicodeWarningDialog(bOn);
        AppOptions().SaveToRegistry();  // the window reads the options when it opens
        m_aBoxes.clear();
        Compare();
        const std::vector<TShownBox> aShown = BoxesStartingWith(QStringLiteral("The Source database(s)"));
        ASSERT_EQ(aShown.size(), bOn ? 1u : 0u);
        if (bOn) {
            EXPECT_EQ(aShown[0].m_sText, sWarning);
            EXPECT_EQ(aShown[0].m_kIcon, QMessageBox::Warning);
        }
        m_oMain.reset();
    }
}

// Ctrl+P and Ctrl+M were pressed only where they must do nothing. On the comparison on screen
// Ctrl+P opens the selected node's change script in the preview, and Ctrl+M applies it: the
// change goes into the change-script file and the node is marked made equal.
TEST_F(MainWindowJourney, CtrlPPreviewsAndCtrlMAppliesTheSelectedNodesChange) {
    TfrmMain& oMain = Compare();
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    const QModelIndex oView = ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    ASSERT_TRUE(oView.isValid());
    const int iState = StateOf(oMain, oView);
    const std::string sOut = m_oDir.file("QVKV_OUT.SQL");

    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    PressShortcut(oMain, Qt::Key_P);
    ASSERT_TRUE(WaitFor([&] { return oPreview.isVisible(); })) << "Ctrl+P opens the preview";
    const std::string sPreviewed = WideToUtf8(oPreview.PreviewText());
    EXPECT_NE(sPreviewed.find("ALTER VIEW [dbo].[vOpenOrders]"), std::string::npos) << sPreviewed;
    QTest::mouseClick(oPreview.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !oPreview.isVisible(); }));
    EXPECT_FALSE(std::filesystem::exists(sOut)) << "a preview applies nothing";
    EXPECT_EQ(StateOf(oMain, oView), iState);

    m_aBoxes.clear();
    PressShortcut(oMain, Qt::Key_M);
    Settle();
    ASSERT_TRUE(std::filesystem::exists(sOut)) << "Ctrl+M applies the change";
    EXPECT_NE(ReadBytes(sOut).find("ALTER VIEW [dbo].[vOpenOrders]"), std::string::npos) << ReadBytes(sOut);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdString(), "Change script \"" + sOut + "\" updated.");
    EXPECT_EQ(StateOf(oMain, oView), 7) << "made equal";
}

// A role only the target has, with a member, was left in place with a comment ("remove them
// first") while the change counted as made. The user previews the role's change and applies
// it: the member leaves the role before DROP ROLE, in the preview and in the file alike.
TEST_F(MainWindowJourney, ARoleWithAMemberIsDroppedAfterItsMemberLeavesIt) {
    WriteBytes(m_sSource, "CREATE USER u1 WITHOUT LOGIN\r\nGO\r\n");
    WriteBytes(m_sTarget,
               "CREATE USER u1 WITHOUT LOGIN\r\nGO\r\nCREATE ROLE r2\r\nGO\r\nALTER ROLE r2 ADD MEMBER u1\r\nGO\r\n");
    TfrmMain& oMain = Compare();
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    const QModelIndex oRole = ClickNode(oMain, {"FULL SCRIPT", "ROLES", "dbo.r2"});
    ASSERT_TRUE(oRole.isValid());
    const std::string sOut = m_oDir.file("QVKV_OUT.SQL");
    const char* c_sLeave = "IF DATABASE_PRINCIPAL_ID(N'u1') IS NOT NULL EXECUTE sp_droprolemember N'r2', N'u1'";

    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    PressShortcut(oMain, Qt::Key_P);
    ASSERT_TRUE(WaitFor([&] { return oPreview.isVisible(); }));
    const std::string sPreviewed = WideToUtf8(oPreview.PreviewText());
    const std::size_t iLeave = sPreviewed.find(c_sLeave);
    ASSERT_NE(iLeave, std::string::npos) << sPreviewed;
    EXPECT_LT(iLeave, sPreviewed.find("DROP ROLE [r2]")) << sPreviewed;
    EXPECT_EQ(sPreviewed.find("--"), std::string::npos) << sPreviewed;
    QTest::mouseClick(oPreview.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !oPreview.isVisible(); }));

    m_aBoxes.clear();
    PressShortcut(oMain, Qt::Key_M);
    Settle();
    ASSERT_TRUE(std::filesystem::exists(sOut));
    const std::string sWritten = ReadBytes(sOut);
    EXPECT_NE(sWritten.find(c_sLeave), std::string::npos) << sWritten;
    EXPECT_NE(sWritten.find("DROP ROLE [r2]"), std::string::npos) << sWritten;
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdString(), "Change script \"" + sOut + "\" updated.");
    EXPECT_EQ(StateOf(oMain, oRole), 7) << "made equal";
}

// Ctrl+M on the full script of an empty source dropped every table of the target at once,
// rows and all, without a word. Now each road that applies such a change (Ctrl+M, Proceed
// after the preview) first asks, saying how many tables go and naming them; No (the answer
// Enter gives) applies nothing and leaves the preview open, Yes applies it.
TEST_F(MainWindowJourney, AChangeThatDropsTablesAsksFirstAndNoAppliesNothing) {
    WriteBytes(m_sSource, "");
    TfrmMain& oMain = Compare();
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    const std::string sOut = m_oDir.file("QVKV_OUT.SQL");
    QString sAnswer;  // the button clicked; none: the default button
    TQVQtMessageBoxSink::OnShown() = [&](QMessageBox& p_oBox) {
        m_aBoxes.push_back({p_oBox.icon(), p_oBox.windowTitle(), p_oBox.text(), p_oBox.informativeText()});
        for (QAbstractButton* pButton : p_oBox.buttons())
            if (WithoutMnemonic(pButton->text()) == sAnswer) {
                pButton->click();
                return;
            }
        p_oBox.defaultButton()->click();
    };
    const QModelIndex oRoot = ClickNode(oMain, {"FULL SCRIPT"});
    const int iState = StateOf(oMain, oRoot);
    const char* c_aTables[] = {"[dbo].[Customer]", "[dbo].[Product]", "[dbo].[Orders]", "[dbo].[OrderLine]",
                               "[dbo].[AuditLog]"};
    auto ExpectTheQuestion = [&] {
        ASSERT_EQ(m_aBoxes.size(), 1u);
        const std::string sText = m_aBoxes[0].m_sText.toStdString();
        EXPECT_EQ(sText.rfind("This change drops 5 tables that may hold rows", 0), 0u) << sText;
        for (const char* sTable : c_aTables)
            EXPECT_NE(sText.find(std::string("Table ") + sTable + " is dropped with its rows"), std::string::npos) << sText;
    };

    m_aBoxes.clear();
    PressShortcut(oMain, Qt::Key_M);
    Settle();
    ExpectTheQuestion();
    EXPECT_FALSE(std::filesystem::exists(sOut)) << "No applies nothing";
    EXPECT_EQ(StateOf(oMain, oRoot), iState);

    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    PressShortcut(oMain, Qt::Key_P);
    ASSERT_TRUE(WaitFor([&] { return oPreview.isVisible(); }));
    const std::string sPreviewed = WideToUtf8(oPreview.PreviewText());
    for (const char* sTable : c_aTables)
        EXPECT_NE(sPreviewed.find(std::string("-- Table ") + sTable + " is dropped with its rows\r\n"), std::string::npos)
            << sPreviewed;
    auto* pProceed = oPreview.findChild<QPushButton*>(QStringLiteral("btnProceed"));
    m_aBoxes.clear();
    QTest::mouseClick(pProceed, Qt::LeftButton);
    Settle();
    ExpectTheQuestion();
    EXPECT_TRUE(oPreview.isVisible()) << "declined: the preview stays";
    EXPECT_FALSE(std::filesystem::exists(sOut));

    sAnswer = QStringLiteral("Yes");
    m_aBoxes.clear();
    QTest::mouseClick(pProceed, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(std::filesystem::exists(sOut)) << "Yes applies the change";
    EXPECT_NE(ReadBytes(sOut).find("DROP TABLE [dbo].[AuditLog]"), std::string::npos) << ReadBytes(sOut);
    EXPECT_FALSE(oPreview.isVisible());
    EXPECT_EQ(StateOf(oMain, oRoot), 7) << "made equal";
}

// The fault: applying a change lets the window's events run, and a Compare clicked then
// started a new comparison, which freed the tree while the change was being applied to one of
// its nodes. While a change is applied the window takes no command: the click does nothing,
// the change reaches its node and the comparison on screen stays.
TEST_F(MainWindowJourney, ACompareClickedWhileAChangeIsAppliedWaitsForIt) {
    TfrmMain& oMain = Compare();
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    const QModelIndex oView = ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    ASSERT_TRUE(oView.isValid());
    TQVTreeNode* pNode = oMain.SelectedWorkNode();
    ASSERT_NE(pNode, nullptr);
    const TQVComparison* pOnScreen = oMain.Comparison();
    auto* pCompare = oMain.findChild<QPushButton*>(QStringLiteral("btnCompare"));
    ASSERT_NE(pCompare, nullptr);
    ASSERT_TRUE(pCompare->isEnabled());
    // The click waits in the event queue and arrives while the change is applied.
    bool bClicked = false;
    QTimer::singleShot(0, &oMain, [&] {
        bClicked = true;
        QTest::mouseClick(pCompare, Qt::LeftButton);
    });
    m_aBoxes.clear();
    WideString wsMessage;
    EXPECT_TRUE(oMain.ApplyChangeToNode(pNode, u"CREATE VIEW dbo.vOpenOrders AS SELECT 1 AS a", wsMessage))
        << WideToUtf8(wsMessage);
    EXPECT_TRUE(bClicked) << "the click did not arrive while the change was applied";
    Settle();
    EXPECT_EQ(oMain.Comparison(), pOnScreen) << "a comparison started while a change was applied";
    EXPECT_EQ(pNode->StateIndex(), siMadeEqual);
    EXPECT_TRUE(pCompare->isEnabled()) << "the window stays busy after the change";
}

// A project as the user keeps one: both sides typed, Views left out in Project Options,
// saved, closed and opened again through the File menu; the project brings the sides and the
// kinds back, the window's kind boxes say so, and the next comparison leaves views out.
TEST_F(MainWindowJourney, AProjectSavedClosedAndOpenedBringsBackItsSidesAndKinds) {
    TfrmMain& oMain = ShowMain();
    const std::string sProject = m_oDir.file("Sales.kvx");
    oMain.m_pChooseProjectFile = [&](bool) { return Utf8ToWide(sProject); };
    TypeInto(oMain.SourceSelector(), m_sSource);
    TypeInto(oMain.TargetSelector(), m_sTarget);
    auto* pViews = oMain.findChild<QCheckBox*>(QStringLiteral("dckViews"));
    ASSERT_TRUE(pViews->isChecked());
    bool bDialog = false;
    WhenModal([&](QWidget& p_oModal) {
        auto* pAll = p_oModal.findChild<QCheckBox*>(QStringLiteral("chkScriptAll"));
        auto* pKind = p_oModal.findChild<QCheckBox*>(QStringLiteral("chkScriptViews"));
        bDialog = pAll != nullptr && pKind != nullptr;
        if (bDialog) {
            ClickButton(pAll);
            ClickButton(pKind);
        }
        QTest::mouseClick(p_oModal.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    },
              true);
    ASSERT_TRUE(ChooseMenuItem(oMain, "View", "Project Options..."));
    Settle();
    ASSERT_TRUE(bDialog);
    EXPECT_FALSE(CurrentProject().Options().EffectiveScriptGenObjects().Contains(sgoViews));
    ASSERT_TRUE(ChooseMenuItem(oMain, "File", "Save Project As..."));
    Settle();
    ASSERT_TRUE(std::filesystem::exists(sProject));
    EXPECT_EQ(oMain.windowTitle().toStdU16String(), WideString(u"Sales - ") + c_wsMainFormCaption);

    m_aBoxes.clear();
    ASSERT_TRUE(ChooseMenuItem(oMain, "File", "Close Project"));
    Settle();
    EXPECT_TRUE(m_aBoxes.empty()) << "a saved project closes without a question: " << m_aBoxes.front().m_sText.toStdString();

    ASSERT_TRUE(ChooseMenuItem(oMain, "File", "Open Project..."));
    Settle();
    EXPECT_EQ(oMain.SourceSelector()->Text(), Utf8ToWide(m_sSource));
    EXPECT_EQ(oMain.TargetSelector()->Text(), Utf8ToWide(m_sTarget));
    EXPECT_FALSE(pViews->isChecked());
    EXPECT_EQ(oMain.windowTitle().toStdU16String(), WideString(u"Sales - ") + c_wsMainFormCaption);

    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    oMain.WaitForComparison();
    Settle();
    ASSERT_TRUE(oMain.HasComparisonResult());
    EXPECT_FALSE(pViews->isChecked()) << "the window shows the kinds this comparison compared";
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    const QModelIndex oRoot = oModel.index(0, 0);
    std::map<QString, int> oCategories;
    for (int i = 0; i < oModel.rowCount(oRoot); ++i)
        oCategories[oModel.data(oModel.index(i, 0, oRoot)).toString()] = oModel.rowCount(oModel.index(i, 0, oRoot));
    EXPECT_EQ(oCategories[QStringLiteral("TABLES")], 5);
    EXPECT_EQ(oCategories[QStringLiteral("VIEWS")], 0) << "views were left out";
    m_aBoxes.clear();
    ASSERT_TRUE(ChooseMenuItem(oMain, "File", "Close Project"));
    Settle();
    EXPECT_TRUE(m_aBoxes.empty()) << "comparing changes nothing to save: " << m_aBoxes.front().m_sText.toStdString();
}

// With "Don't produce change scripts" and a script-file target, Proceed used to mark the node
// "Source->Target transformation succeeded" with nothing written anywhere.
TEST_F(MainWindowJourney, AChangeThatGoesNowhereIsRefusedInOneBoxAndTheNodeStaysAsItWas) {
    TfrmMain& oMain = Compare();
    ASSERT_EQ(AppOptions().ChangeScriptDestination(), csdNoScript) << "the default";
    const QModelIndex oView = ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    const int iState = StateOf(oMain, oView);
    const QString sResult = Shown(oMain, "edtComparisonResultW");
    ASSERT_NE(iState, 7);

    ClickToolButton(oMain, mwaNodePreviewChangeFirst);
    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    ASSERT_TRUE(WaitFor([&] { return oPreview.isVisible(); }));
    m_aBoxes.clear();
    QTest::mouseClick(oPreview.findChild<QPushButton*>(QStringLiteral("btnProceed")), Qt::LeftButton);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_TRUE(m_aBoxes[0].m_sText.startsWith(QStringLiteral("Unable to proceed: \"The change was not applied:")))
        << m_aBoxes[0].m_sText.toStdString();
    EXPECT_TRUE(m_aBoxes[0].m_sText.contains(QStringLiteral("Options \u203a Synchronization")));
    EXPECT_TRUE(oPreview.isVisible()) << "nothing happened: the preview stays";
    EXPECT_EQ(StateOf(oMain, oView), iState);
    EXPECT_EQ(Shown(oMain, "edtComparisonResultW"), sResult);
    QTest::mouseClick(oPreview.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);

    // Make Target Like Source straight from the tool bar: the same reason, one box, no preview.
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodeMakeTargetLikeSource);
    Settle();
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_TRUE(m_aBoxes[0].m_sText.startsWith(QStringLiteral("The change was not applied: the target is a script file")))
        << m_aBoxes[0].m_sText.toStdString();
    EXPECT_FALSE(oPreview.isVisible());
    EXPECT_EQ(StateOf(oMain, oView), iState);
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("QVKV_OUT.SQL")));
}

// The change-script folder chosen in the options after the comparison is the one written to
// (it used to try a file named "" and still mark the node done); a folder that cannot be
// written leaves the node as it was.
TEST_F(MainWindowJourney, TheChangeScriptGoesWhereTheOptionsSayWhenTheChangeIsApplied) {
    TfrmMain& oMain = Compare();
    // An unwritable destination first: a folder below a plain file can never be made.
    WriteBytes(m_oDir.file("blocker"), "not a folder");
    QLineEdit* pFolder = ChooseSpecificFolderInOptions(oMain);
    TfrmOptions& oOptions = *oMain.OptionsForm();
    QTest::keyClicks(pFolder, QString::fromStdString(m_oDir.file("blocker") + "/scripts"));
    m_aBoxes.clear();
    QTest::mouseClick(oOptions.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    ASSERT_EQ(AppOptions().ChangeScriptDestination(), csdSpecificFolder);

    const QModelIndex oView = ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    const int iState = StateOf(oMain, oView);
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodeMakeTargetLikeSource);
    Settle();
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_TRUE(m_aBoxes[0].m_sText.startsWith(QStringLiteral("Unable to write change script to file"))) << m_aBoxes[0].m_sText.toStdString();
    EXPECT_EQ(StateOf(oMain, oView), iState) << "not written: the change keeps its status";
    EXPECT_TRUE(ToolButton(oMain, mwaNodeMakeTargetLikeSource)->isEnabled()) << "it can be tried again";

    // Now beside the target script.
    ASSERT_TRUE(ChooseMenuItem(oMain, "View", "Options..."));
    ASSERT_TRUE(WaitFor([&] { return oOptions.isVisible(); }));
    oOptions.ShowPage(QStringLiteral("SYNCHRONIZATION"));
    Settle();
    ClickButton(oOptions.findChild<QRadioButton*>(QStringLiteral("radChangeScriptScriptToInputFolder")));
    QTest::mouseClick(oOptions.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodeMakeTargetLikeSource);
    Settle();
    const std::string sOut = m_oDir.file("QVKV_OUT.SQL");
    ASSERT_TRUE(std::filesystem::exists(sOut));
    EXPECT_NE(ReadBytes(sOut).find("/* The following SQL was not applied to the target database */"), std::string::npos);
    EXPECT_NE(ReadBytes(sOut).find("vOpenOrders"), std::string::npos);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdString(), "Change script \"" + sOut + "\" updated.");
    EXPECT_EQ(StateOf(oMain, oView), 7);
    EXPECT_EQ(Shown(oMain, "edtComparisonResultW"), QStringLiteral("Source->Target"));
}

// "Script to specific folder" with no folder was accepted, and the change refused later
// blamed "Don't produce change scripts".
TEST_F(MainWindowJourney, AnEmptySpecificFolderIsRefusedAndTheOptionsAskForIt) {
    TfrmMain& oMain = ShowMain();
    QLineEdit* pFolder = ChooseSpecificFolderInOptions(oMain);
    TfrmOptions& oOptions = *oMain.OptionsForm();
    QTest::keyClick(pFolder, Qt::Key_Delete);
    QTest::keyClicks(pFolder, QStringLiteral("   "));
    // Somewhere else first, so that the refusal has to bring the user back.
    oOptions.ShowPage(QStringLiteral("USER_INTERFACE"));
    Settle();
    m_aBoxes.clear();
    QTest::mouseClick(oOptions.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    Settle();
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(), WideString(c_wsSpecificFolderMissing));
    EXPECT_TRUE(oOptions.isVisible()) << "the dialog stays to take the folder";
    EXPECT_TRUE(pFolder->isVisible()) << "on the page that holds the folder";
    EXPECT_EQ(oOptions.focusWidget(), pFolder) << "the folder's box takes the keys";
    EXPECT_EQ(AppOptions().ChangeScriptDestination(), csdNoScript) << "nothing stored";

    pFolder->selectAll();
    QTest::keyClicks(pFolder, QString::fromStdString(m_oDir.file("scripts")));
    m_aBoxes.clear();
    QTest::mouseClick(oOptions.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(oOptions.isVisible());
    EXPECT_EQ(AppOptions().ChangeScriptDestination(), csdSpecificFolder);
}

// A table that gains a tinyint and a varchar NOT NULL column without defaults.
class WorkingDefaultsJourney : public MainWindowJourney {
protected:
    void SetUp() override {
        MainWindowJourney::SetUp();
        WriteBytes(m_sSource,
                   "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL,\r\n\t[Level] [tinyint] NOT NULL,\r\n"
                   "\t[Note] [varchar](10) NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n");
        WriteBytes(m_sTarget, "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n");
    }
    // One click on the value cell, then the keys, each to whatever has the focus, as a
    // keyboard delivers them.
    static void TypeIntoCell(QTableWidget& p_oGrid, int p_iRow, const QString& p_sText) {
        const QPoint oAt = p_oGrid.visualItemRect(p_oGrid.item(p_iRow, 4)).center();
        // The click lands on whatever is on top there: an open editor, else the grid.
        QWidget* pUnder = p_oGrid.viewport()->childAt(oAt);
        QTest::mouseClick(pUnder != nullptr ? pUnder : p_oGrid.viewport(), Qt::LeftButton, {},
                          pUnder != nullptr ? pUnder->mapFrom(p_oGrid.viewport(), oAt) : oAt);
        // One click is enough: the cell's editor has the dialog's focus (where the keys go
        // once the dialog is the active window, which the test platform may make it late).
        auto* pEditor = qobject_cast<QLineEdit*>(p_oGrid.window()->focusWidget());
        ASSERT_TRUE(pEditor != nullptr && pEditor->parentWidget() == p_oGrid.viewport() &&
                    p_oGrid.currentRow() == p_iRow)
            << "row " << p_iRow << ": the click did not open the cell for typing";
        pEditor->selectAll();
        QTest::keyClicks(pEditor, p_sText);
    }
    // Types the values of rows 0 and 1 and clicks OK; when the dialog stays open (a value was
    // refused), types row 0's corrected value, this time ending with the keyboard: Return
    // ends the edit, Return again is OK. Whether the first OK left the dialog open.
    static bool TypeRefusedThenCorrected(TfrmDefaultsForFields& p_oForm, const QString& p_s0, const QString& p_s1,
                                         const QString& p_sCorrected) {
        QTableWidget& oGrid = *p_oForm.Grid();
        TypeIntoCell(oGrid, 0, p_s0);
        TypeIntoCell(oGrid, 1, p_s1);
        QTest::mouseClick(p_oForm.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        if (!p_oForm.isVisible()) return false;
        TypeIntoCell(oGrid, 0, p_sCorrected);
        QTest::keyClick(p_oForm.focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QTest::keyClick(p_oForm.focusWidget(), Qt::Key_Return);
        return true;
    }
};

// 300 for a tinyint NOT NULL column went into the INSERT of the rebuilt table (an overflow on
// the server); a single click and typing did nothing, and Qt complained of an editor that
// did not belong to the grid.
TEST_F(WorkingDefaultsJourney, ValuesAreTypedAfterOneClickAndCheckedAgainstTheColumn) {
    TfrmMain& oMain = Compare();
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    const QModelIndex oItem = ClickNode(oMain, {"FULL SCRIPT", "TABLES", "dbo.Item"});
    std::vector<QString> aTexts;
    bool bStayedOpen = false;
    QtMessageHandler pPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& p_s) {
        // Neither an editor that does not belong to the grid nor one asked for twice ("edit:
        // editing failed", once per showing on standard error).
        if (p_s.contains(QStringLiteral("commitData")) || p_s.contains(QStringLiteral("editing failed")))
            ADD_FAILURE() << p_s.toStdString();
    });
    WhenModal([&](QWidget& p_oModal) {
        auto* pForm = qobject_cast<TfrmDefaultsForFields*>(&p_oModal);
        ASSERT_NE(pForm, nullptr);
        QTableWidget& oGrid = *pForm->Grid();
        ASSERT_EQ(oGrid.rowCount(), 2);
        aTexts = {oGrid.item(0, 3)->text(), oGrid.item(1, 3)->text()};
        bStayedOpen = TypeRefusedThenCorrected(*pForm, QStringLiteral("300"), QStringLiteral("it's"), QStringLiteral("7"));
    },
              true);
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodeMakeTargetLikeSource);
    Settle();
    qInstallMessageHandler(pPrevious);

    EXPECT_EQ(aTexts, (std::vector<QString>{"TinyInt", "VarChar(10)"}));
    EXPECT_TRUE(bStayedOpen) << "a value the column cannot hold keeps the dialog open";
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(),
              u"Some defaults were invalid:\r\n\r\n'300' is not a valid tinyint value (0 to 255)\r\n");
    const std::string sFile = ReadBytes(m_oDir.file("QVKV_OUT.SQL"));
    // The script below the comparison's heading (whose folder names may hold any digits).
    const std::string sWritten = sFile.substr(std::min(sFile.find("SET QUOTED_IDENTIFIER"), sFile.size()));
    // The text value is a literal with its quote doubled (and doubled again inside the copy's
    // EXEC); the number is the one typed after the refusal.
    EXPECT_NE(sWritten.find("''it''''s''"), std::string::npos) << sFile;
    EXPECT_EQ(sWritten.find("300"), std::string::npos) << sFile;
    EXPECT_EQ(StateOf(oMain, oItem), 7);
}

// OK with one value refused stored the others in their columns, and Cancel then left them
// there out of sight: the next preview asked only for the refused column and used the value
// typed before Cancel. Cancel keeps nothing that was typed.
TEST_F(WorkingDefaultsJourney, CancelKeepsNoValueTypedBeforeIt) {
    TfrmMain& oMain = Compare();
    ClickNode(oMain, {"FULL SCRIPT", "TABLES", "dbo.Item"});
    std::vector<int> aRows;
    std::vector<QString> aValues;
    const auto CountRowsAndCancel = [&](QWidget& p_oModal) {
        auto* pForm = qobject_cast<TfrmDefaultsForFields*>(&p_oModal);
        ASSERT_NE(pForm, nullptr);
        QTableWidget& oGrid = *pForm->Grid();
        aRows.push_back(oGrid.rowCount());
        for (int r = 0; r < oGrid.rowCount(); ++r) aValues.push_back(oGrid.item(r, 4)->text());
        QTest::mouseClick(pForm->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    };
    WhenModal([&](QWidget& p_oModal) {
        auto* pForm = qobject_cast<TfrmDefaultsForFields*>(&p_oModal);
        ASSERT_NE(pForm, nullptr);
        aRows.push_back(pForm->Grid()->rowCount());
        // 7 fits the tinyint; eleven letters do not fit the varchar(10): OK keeps the dialog open.
        const bool bStayedOpen = TypeRefusedThenCorrected(*pForm, QStringLiteral("7"), QStringLiteral("abcdefghijk"),
                                                          QStringLiteral("7"));
        ASSERT_TRUE(bStayedOpen);
        ASSERT_TRUE(pForm->isVisible()) << "an OK closed the dialog with a value refused";
        QTest::mouseClick(pForm->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    },
              true);
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodePreviewChangeFirst);
    Settle();
    ASSERT_EQ(BoxesStartingWith(QStringLiteral("Some defaults were invalid:")).size(), 2u);
    EXPECT_FALSE(oMain.ScriptPreview()->isVisible());
    // The next preview asks for both columns again, with nothing filled in.
    WhenModal(CountRowsAndCancel, true);
    ClickToolButton(oMain, mwaNodePreviewChangeFirst);
    Settle();
    EXPECT_EQ(aRows, (std::vector<int>{2, 2}));
    EXPECT_EQ(aValues, (std::vector<QString>{QString(), QString()}));
    EXPECT_FALSE(oMain.ScriptPreview()->isVisible());
}

// A date column new to a table: notadate went into the copy as it was typed, and 2024-01-31
// unquoted (integer arithmetic the rebuild could not store).
class DateWorkingDefaultJourney : public WorkingDefaultsJourney {
protected:
    void SetUp() override {
        WorkingDefaultsJourney::SetUp();
        WriteBytes(m_sSource,
                   "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL,\r\n\t[Since] [date] NOT NULL,\r\n"
                   "\t[Qty] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n");
    }
};

TEST_F(DateWorkingDefaultJourney, AnInvalidDateIsRefusedAndAValidOneIsPreviewedAsAQuotedLiteral) {
    TfrmMain& oMain = Compare();
    ClickNode(oMain, {"FULL SCRIPT", "TABLES", "dbo.Item"});
    bool bStayedOpen = false;
    WhenModal([&](QWidget& p_oModal) {
        auto* pForm = qobject_cast<TfrmDefaultsForFields*>(&p_oModal);
        ASSERT_NE(pForm, nullptr);
        bStayedOpen = TypeRefusedThenCorrected(*pForm, QStringLiteral("notadate"), QStringLiteral("5"),
                                               QStringLiteral("2024-01-31"));
        if (pForm->isVisible()) pForm->reject();  // a failed step must not leave the dialog waiting
    },
              true);
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodePreviewChangeFirst);
    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    ASSERT_TRUE(WaitFor([&] { return oPreview.isVisible(); }));
    EXPECT_TRUE(bStayedOpen) << "a text that is no date keeps the dialog open";
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(),
              u"Some defaults were invalid:\r\n\r\n'notadate' is not a valid date value (year/month/day, 0001/01/01 "
              u"to 9999/12/31)\r\n");
    const std::string sScript = WideToUtf8(oPreview.PreviewText());
    EXPECT_NE(sScript.find("'20240131'"), std::string::npos) << sScript;
    EXPECT_EQ(sScript.find("2024-01-31"), std::string::npos) << sScript;
    EXPECT_EQ(sScript.find("notadate"), std::string::npos) << sScript;
    QTest::mouseClick(oPreview.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
}

// Help > Web Update and Help > Submit Feedback were always disabled.
TEST_F(MainWindowJourney, TheHelpMenuReachesTheUpdateWindowAndTheFeedbackForm) {
    WriteBytes(m_oDir.file("software2.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<updates>\r\n"
               "<PRODUCT Name=\"Kestrova\" Description=\"Kestrova 2.4\" MajorVer=\"2\" MinorVer=\"4\" Release=\"0\" "
               "Build=\"1\" UpdateID=\"0\" UpdateDate=\"2026/12/1\"><FULL fromproductname=\"Kestrova\" "
               "frommajorver=\"*\" fromminorver=\"*\" fromrelease=\"*\" frombuild=\"*\" fromupdateid=\"*\"/>"
               "</PRODUCT></updates>\r\n");
    TfrmMain& oMain = ShowMain({u"qvksva", u"-testupdate", Utf8ToWide(m_oDir.path().string())});
    InstallFeedbackForm(&oMain);
    int iInstalls = -1;
    QString sCaption;
    WhenModal([&](QWidget& p_oModal) {
        auto* pPackages = qobject_cast<TfrmQVUpdatePackages*>(&p_oModal);
        ASSERT_NE(pPackages, nullptr);
        sCaption = pPackages->windowTitle();
        iInstalls = pPackages->lstInstalls->count();
        pPackages->reject();
    },
              true);
    ASSERT_TRUE(ChooseMenuItem(oMain, "Help", "Web Update"));
    Settle();
    EXPECT_EQ(sCaption, QStringLiteral("Quorvane WebUpdate"));
    EXPECT_EQ(iInstalls, 1);

    ASSERT_TRUE(ChooseMenuItem(oMain, "Help", "Submit Feedback..."));
    TfrmFeedback* pFeedback = SharedFeedbackForm();
    ASSERT_NE(pFeedback, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pFeedback->isVisible(); }));
    EXPECT_EQ(pFeedback->edtFormW->text(), QStringLiteral("Help->Feedback"));
    pFeedback->close();
}

// A view whose literal ends a line in a blank in one script and not in the other: the tree
// said "Different" while Compare SQL Text showed no changed line (trailing whitespace is
// ignored there by default) and Next Difference did nothing.
TEST_F(MainWindowJourney, CompareSqlTextSaysWhenOnlyIgnoredTrailingWhitespaceDiffers) {
    WriteBytes(m_sSource, "CREATE VIEW [dbo].[vNote]\r\nAS\r\nSELECT 'first line \r\nsecond line' AS Note\r\nGO\r\n");
    WriteBytes(m_sTarget, "CREATE VIEW [dbo].[vNote]\r\nAS\r\nSELECT 'first line\r\nsecond line' AS Note\r\nGO\r\n");
    TfrmMain& oMain = Compare();
    ASSERT_TRUE(AppOptions().CompareUtilIgnoreTrailingWhitespace()) << "the default";
    ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vNote"});
    ASSERT_EQ(Shown(oMain, "edtComparisonResultW"), QStringLiteral("Different"));
    ASSERT_TRUE(ChooseMenuItem(oMain, "Node", "Compare SQL Text"));
    TfrmTextCompare& oWindow = *oMain.TextCompareForm();
    ASSERT_TRUE(WaitFor([&] { return oWindow.isVisible(); }));
    EXPECT_TRUE(oWindow.TrailingWhitespaceNotice().isVisible());
    EXPECT_EQ(oWindow.TrailingWhitespaceNotice().text(),
              QStringLiteral("The texts differ only in trailing whitespace, which is ignored (Options \u203a Text "
                             "comparison)"));
    ASSERT_TRUE(oWindow.CompareWithTrailingWhitespaceButton().isVisible());

    QTest::mouseClick(&oWindow.CompareWithTrailingWhitespaceButton(), Qt::LeftButton);
    int iChanged = 0;
    for (int r = 0; oWindow.Model().Row(r) != nullptr; ++r)
        if (oWindow.Model().Row(r)->Status() != clsEqual) ++iChanged;
    EXPECT_EQ(iChanged, 1) << "the line with the blank";
    EXPECT_NE(oWindow.GetGridRowStatus(oWindow.SelectedDataRow()), clsEqual) << "the window stands on it";
    EXPECT_FALSE(oWindow.CompareWithTrailingWhitespaceButton().isVisible());
    EXPECT_TRUE(AppOptions().CompareUtilIgnoreTrailingWhitespace()) << "the option is not changed";
    oWindow.hide();
}

// After "Compare Including Trailing Whitespace" once, every later text comparison counted
// trailing whitespace while the options still said to ignore it.
TEST_F(MainWindowJourney, TheTrailingWhitespaceChoiceIsGoneInTheNextTextComparison) {
    WriteBytes(m_sSource, "CREATE VIEW [dbo].[vNote]\r\nAS\r\nSELECT 'first line \r\nsecond line' AS Note\r\nGO\r\n");
    WriteBytes(m_sTarget, "CREATE VIEW [dbo].[vNote]\r\nAS\r\nSELECT 'first line\r\nsecond line' AS Note\r\nGO\r\n");
    TfrmMain& oMain = Compare();
    TfrmTextCompare& oWindow = *oMain.TextCompareForm();
    auto changedLines = [&] {
        int iChanged = 0;
        for (int r = 0; oWindow.Model().Row(r) != nullptr; ++r)
            if (oWindow.Model().Row(r)->Status() != clsEqual) ++iChanged;
        return iChanged;
    };
    ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vNote"});
    ASSERT_TRUE(ChooseMenuItem(oMain, "Node", "Compare SQL Text"));
    ASSERT_TRUE(WaitFor([&] { return oWindow.isVisible(); }));
    QTest::mouseClick(&oWindow.CompareWithTrailingWhitespaceButton(), Qt::LeftButton);
    ASSERT_EQ(changedLines(), 1);
    QTest::keyClick(&oWindow, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !oWindow.isVisible(); }));

    // The next window on the same texts goes by the option again, and offers the choice anew.
    ASSERT_TRUE(ChooseMenuItem(oMain, "Node", "Compare SQL Text"));
    ASSERT_TRUE(WaitFor([&] { return oWindow.isVisible(); }));
    EXPECT_EQ(changedLines(), 0) << "trailing whitespace is ignored, as the options say";
    EXPECT_TRUE(oWindow.TrailingWhitespaceNotice().isVisible());
    EXPECT_TRUE(oWindow.CompareWithTrailingWhitespaceButton().isVisible());
    EXPECT_FALSE(oWindow.CountsTrailingWhitespace());
    oWindow.hide();
}

// The root and the categories showed a red "different" image while the details said
// "Result: Equal", and the details named "Customer" where the tree says dbo.Customer.
TEST_F(MainWindowJourney, TheDetailsAgreeWithTheTree) {
    TfrmMain& oMain = Compare();
    const QModelIndex oRoot = ClickNode(oMain, {"FULL SCRIPT"});
    ASSERT_EQ(StateOf(oMain, oRoot), 2);
    EXPECT_EQ(Shown(oMain, "edtComparisonResultW"), QStringLiteral("Different"));
    ClickNode(oMain, {"FULL SCRIPT", "TABLES"});
    EXPECT_EQ(Shown(oMain, "edtComparisonResultW"), QStringLiteral("Different"));
    ClickNode(oMain, {"FULL SCRIPT", "DEFAULTS"});
    EXPECT_EQ(Shown(oMain, "edtComparisonResultW"), QStringLiteral("Equal"));
    ClickNode(oMain, {"FULL SCRIPT", "TABLES", "dbo.Customer"});
    EXPECT_EQ(Shown(oMain, "edtItemNameW"), QStringLiteral("dbo.Customer"));
}

// OK on the first start's update question gave no word at all.
TEST_F(MainWindowJourney, TheFirstRunUpdateQuestionAnswersItsOK) {
    TfrmConfigureWebUpdate* pForm = StartFirstTimeUntilTheUpdateQuestion();
    ASSERT_NE(pForm, nullptr);
    ClickButton(pForm->radDisable);
    AnswerOK(*pForm);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_TRUE(m_aBoxes[0].m_sText.startsWith(QStringLiteral("Kestrova will not look for updates by itself.")));
}

// A build with no update address asked at every start whether the Internet could be reached,
// then blamed the connection and named "/download/software2.xml".
TEST_F(MainWindowJourney, WithoutAnUpdateAddressTheFirstStartSaysSoOnceAndTheNextAsksNothing) {
    ASSERT_TRUE(AppOptions().WebUpdateSiteURL().empty()) << "this build has no update address";
    TfrmConfigureWebUpdate* pForm = StartFirstTimeUntilTheUpdateQuestion();
    ASSERT_NE(pForm, nullptr);
    AnswerOK(*pForm);  // the preference it offers first
    ASSERT_EQ(m_aBoxes.size(), 1u) << m_aBoxes.front().m_sText.toStdString();
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(), WideString(c_wsNoUpdateAddressMessage));

    // The next start, with the preference kept: no question and no word.
    m_oMain.reset();
    m_aBoxes.clear();
    TfrmMain& oSecond = ShowMain();
    oSecond.PostCheckForUpdates();  // as a start whose check is due posts it
    Settle();
    EXPECT_TRUE(oSecond.ConfigureWebUpdateForm() == nullptr || !oSecond.ConfigureWebUpdateForm()->isVisible());
    for (const TShownBox& o : m_aBoxes) ADD_FAILURE() << o.m_sText.toStdString();
}

// Compare again (the same pair, after a fresh look) and apply the next change: the first
// change of the new comparison emptied the change-script file, and with it the changes
// recorded before and not yet run, while the box said the file was updated.
TEST_F(MainWindowJourney, TwoComparisonsChangesAreBothInTheChangeScriptFile) {
    TfrmMain& oMain = Compare();
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    const std::string sOut = m_oDir.file("QVKV_OUT.SQL");
    ClickNode(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    ClickToolButton(oMain, mwaNodeMakeTargetLikeSource);
    Settle();
    ASSERT_NE(ReadBytes(sOut).find("vOpenOrders"), std::string::npos);

    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    oMain.WaitForComparison();
    Settle();
    ASSERT_TRUE(oMain.HasComparisonResult());
    ClickNode(oMain, {"FULL SCRIPT", "FUNCTIONS", "dbo.fnOrderTotal"});
    m_aBoxes.clear();
    ClickToolButton(oMain, mwaNodeMakeTargetLikeSource);
    Settle();
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdString(), "Change script \"" + sOut + "\" updated.");
    const std::string sWritten = ReadBytes(sOut);
    const std::size_t iView = sWritten.find("vOpenOrders");
    const std::size_t iFunction = sWritten.find("CREATE FUNCTION [dbo].[fnOrderTotal]");
    EXPECT_NE(iView, std::string::npos) << "the first comparison's change is kept";
    ASSERT_NE(iFunction, std::string::npos) << sWritten;
    EXPECT_LT(iView, iFunction);
    // Each comparison's entries follow a line naming it and the time it started.
    const std::string sHeading = "/* Comparison of \"" + m_sSource + "\" with \"" + m_sTarget + "\" started ";
    const std::size_t iFirst = sWritten.find(sHeading);
    const std::size_t iSecond = sWritten.find(sHeading, iFirst + 1);
    EXPECT_LT(iFirst, iView);
    ASSERT_NE(iSecond, std::string::npos) << sWritten;
    EXPECT_LT(iView, iSecond);
    EXPECT_LT(iSecond, iFunction);
}

// The source holds a function the target lacks: every report, summary and full, in every
// style, said nothing of functions.
TEST_F(MainWindowJourney, EveryReportStyleListsTheFunctions) {
    TfrmMain& oMain = Compare();
    AppOptions().SetReportTemplateFolder(Utf8ToWide(std::string(QV_SOURCE_DIR) + "/data/Reports"));
    TfrmReporting& oForm = *oMain.ReportingForm();
    oForm.m_wsOutputFolder = Utf8ToWide(m_oDir.file("reports"));
    std::filesystem::create_directories(m_oDir.file("reports"));
    std::vector<std::string> aOpened;
    oForm.m_pOpenFile = [&](const WideString& p_ws) {
        aOpened.push_back(WideToUtf8(p_ws));
        return true;
    };
    // Each report and each of its styles, chosen in the dialog's lists and generated.
    std::vector<std::pair<QString, QString>> aChoices;
    for (int iReport = 0;; ++iReport) {
        bool bMore = false;
        for (int iStyle = 0;; ++iStyle) {
            bool bStyle = false;
            WhenModal([&](QWidget& p_oModal) {
                auto* pForm = qobject_cast<TfrmReporting*>(&p_oModal);
                ASSERT_NE(pForm, nullptr);
                bMore = iReport < pForm->cboReport->count();
                if (bMore) pForm->cboReport->setCurrentIndex(iReport);
                bStyle = bMore && iStyle < pForm->cboReportStyle->count();
                if (!bStyle) {
                    QTest::mouseClick(pForm->btnCancel, Qt::LeftButton);
                    return;
                }
                pForm->cboReportStyle->setCurrentIndex(iStyle);
                aChoices.emplace_back(pForm->cboReport->currentText(), pForm->cboReportStyle->currentText());
                QTest::mouseClick(pForm->btnGenerateReport, Qt::LeftButton);
            },
                      true);
            ASSERT_TRUE(ChooseMenuItem(oMain, "View", "Reports..."));
            Settle();
            if (!bStyle) break;
        }
        if (!bMore) break;
    }
    ASSERT_EQ(aOpened.size(), aChoices.size());
    ASSERT_GE(aOpened.size(), 4u) << "two reports, each in two styles";
    for (std::size_t i = 0; i < aOpened.size(); ++i) {
        std::string sText = ReadBytes(aOpened[i]);
        if (sText.compare(0, 2, "\xFF\xFE") == 0) {  // UTF-16LE: the names are ASCII here
            std::string sNarrow;
            for (std::size_t k = 2; k < sText.size(); k += 2) sNarrow += sText[k];
            sText = sNarrow;
        }
        const std::string sWhich = (aChoices[i].first + " / " + aChoices[i].second).toStdString();
        EXPECT_NE(sText.find("fnOrderTotal"), std::string::npos) << sWhich << "\n"
                                                                 << sText;
        EXPECT_NE(sText.find("unction"), std::string::npos) << sWhich << ": the kind is named";
    }
}

// "dbo.x*" typed into the exclude list, as the tree shows the names, left every object in:
// only the name without its schema was matched.
TEST_F(MainWindowJourney, AnExcludeMaskWithASchemaLeavesOutThatSchemasObjects) {
    const std::string sTables =
        "CREATE TABLE [dbo].[x1](\r\n\t[a] [int] NULL\r\n)\r\nGO\r\nCREATE TABLE [dbo].[y1](\r\n\t[a] [int] NULL\r\n)"
        "\r\nGO\r\nCREATE TABLE [sales].[x1](\r\n\t[a] [int] NULL\r\n)\r\nGO\r\n";
    WriteBytes(m_sSource, sTables);
    WriteBytes(m_sTarget, sTables);
    TfrmMain& oMain = ShowMain();
    TypeInto(oMain.SourceSelector(), m_sSource);
    TypeInto(oMain.TargetSelector(), m_sTarget);
    QString sHelp;
    WhenModal([&](QWidget& p_oModal) {
        auto* pList = p_oModal.findChild<QListWidget*>(QStringLiteral("lstObjectsToExclude"));
        ASSERT_NE(pList, nullptr);
        sHelp = HelpTextOfContext(EffectiveHelpContext(pList));
        // Add asks for the mask in a box of its own.
        WhenModal([](QWidget& p_oPrompt) {
            auto* pEdit = p_oPrompt.findChild<QLineEdit*>();
            ASSERT_NE(pEdit, nullptr);
            QTest::keyClicks(pEdit, QStringLiteral("dbo.x*"));
            QTest::keyClick(pEdit, Qt::Key_Return);
        },
                  true);
        QTest::mouseClick(p_oModal.findChild<QPushButton*>(QStringLiteral("btnAddObjectsToExclude")), Qt::LeftButton);
        ASSERT_EQ(pList->count(), 1);
        EXPECT_EQ(pList->item(0)->text(), QStringLiteral("dbo.x*"));
        QTest::mouseClick(p_oModal.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    },
              true);
    ASSERT_TRUE(ChooseMenuItem(oMain, "View", "Project Options..."));
    Settle();
    EXPECT_TRUE(sHelp.contains(QStringLiteral("dbo.uspSearch*"))) << sHelp.toStdString();
    EXPECT_TRUE(sHelp.contains(QStringLiteral("in any schema"))) << sHelp.toStdString();

    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    oMain.WaitForComparison();
    Settle();
    ASSERT_TRUE(oMain.HasComparisonResult());
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    const QModelIndex oRoot = oModel.index(0, 0);
    std::vector<QString> aTables;
    for (int i = 0; i < oModel.rowCount(oRoot); ++i) {
        const QModelIndex oCategory = oModel.index(i, 0, oRoot);
        if (oModel.data(oCategory).toString() != QStringLiteral("TABLES")) continue;
        for (int k = 0; k < oModel.rowCount(oCategory); ++k) aTables.push_back(oModel.data(oModel.index(k, 0, oCategory)).toString());
    }
    std::sort(aTables.begin(), aTables.end());
    EXPECT_EQ(aTables, (std::vector<QString>{"dbo.y1", "sales.x1"}));
}

// A database side without a cached login: the comparison's thread asks for the login, and
// the login dialog once opened on that thread (widgets off the GUI thread crash or hang).
class LoginJourney : public MainWindowJourney {
protected:
    void SetUp() override {
        MainWindowJourney::SetUp();
        m_oResponder.LoadFixtureFile(std::string(QV_SOURCE_DIR) + "/tests/sql-access/data/server.fixture");
        TCatalogFixture oCatalog;
        const long long iTable = oCatalog.AddObject(u"dbo", u"Customer", u"U");
        oCatalog.AddColumn(iTable, u"CustomerID", u"int", 0, 10, 0, false);
        AddToCatalog(oCatalog);
        oCatalog.Install(m_oResponder);
        m_oResponder.Start();
        // The stand-in offers no TLS here: the server's entry says encryption is optional.
        SaveServerSecurity(Utf8ToWide(m_oResponder.ServerName()), {false, true});
        std::ofstream(m_oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n";
        ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);
        SetDravikProgramPath(Utf8ToWide(std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"));
        ResetSQLDMO();
    }
    void TearDown() override {
        MainWindowJourney::TearDown();
        SetDravikProgramPath(WideString());
        ::unsetenv("FREETDSCONF");
    }
    // What the database holds besides its table.
    virtual void AddToCatalog(TCatalogFixture&) {}
    static bool HaveDravik() { return std::filesystem::exists(std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"); }
    TTdsResponder m_oResponder;
};

TEST_F(LoginJourney, TheLoginDialogOpensOnTheGuiThreadAndTheComparisonGoesOn) {
    if (!HaveDravik()) GTEST_SKIP() << "build the dravik target for the database side";
    TfrmMain& oMain = MakeMain();
    TfrmLogin* pLogin = InstallLoginDialog(&oMain);
    oMain.show();
    Settle();
    const WideString wsSource = u"||" + Utf8ToWide(m_oResponder.ServerName()) + u"|Sales|" +
                                Utf8ToWide(m_oDir.file("sales.sql")) + u"||";
    oMain.SourceSelector()->SetText(wsSource);
    oMain.TargetSelector()->SetText(Utf8ToWide(m_sTarget));
    bool bAskedWhileComparing = false, bOnGuiThread = false;
    QString sCaption;
    WhenModal([&](QWidget& p_oModal) {
        ASSERT_EQ(&p_oModal, pLogin);
        bAskedWhileComparing = oMain.BusyProcessing();
        bOnGuiThread = pLogin->thread() == QApplication::instance()->thread() &&
                       QThread::currentThread() == QApplication::instance()->thread();
        sCaption = pLogin->windowTitle();
        QTest::mouseClick(pLogin->edtUserID, Qt::LeftButton);
        QTest::keyClicks(pLogin->edtUserID, QStringLiteral("sa"));
        QTest::mouseClick(pLogin->edtPassword, Qt::LeftButton);
        QTest::keyClicks(pLogin->edtPassword, QStringLiteral("secret"));
        QTest::keyClick(pLogin->edtPassword, Qt::Key_Return);
    },
              true);
    m_kAnswer = QMessageBox::Yes;  // the script file named for the database may be written
    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    oMain.WaitForComparison();
    Settle();
    EXPECT_TRUE(bAskedWhileComparing) << "asked for by the running comparison";
    EXPECT_TRUE(bOnGuiThread);
    EXPECT_EQ(sCaption.toStdU16String(), u"Login to " + Utf8ToWide(m_oResponder.ServerName()));
    ASSERT_TRUE(oMain.HasComparisonResult()) << "the comparison went on after the login";
    EXPECT_TRUE(std::filesystem::exists(m_oDir.file("sales.sql")));
    bool bSalesLogin = false;
    for (const auto& [sUser, sPassword] : m_oResponder.Logins()) bSalesLogin = bSalesLogin || (sUser == "sa" && sPassword == "secret");
    EXPECT_TRUE(bSalesLogin) << "the typed login reached the server";
}

// A server name with nothing behind it: a box of internal words ("Exception
// ESQLUtilServerNotFound occurred ...; Inner Exception=..."), then a second box "Unable to
// script source item ref".
TEST_F(LoginJourney, AMissingServerIsExplainedInOneBoxWithWhatToCheckFirst) {
    if (!HaveDravik()) GTEST_SKIP() << "build the dravik target for the database side";
    const WideString wsServer = u"127.0.0.1,1";  // nothing listens on port 1
    SaveServerSecurity(wsServer, {false, true});
    TfrmMain& oMain = ShowMain();
    TypeInto(oMain.SourceSelector(), "||" + WideToUtf8(wsServer) + "|Sales|" + m_oDir.file("sales.sql") + "|sa|secret");
    TypeInto(oMain.TargetSelector(), m_sTarget);
    m_aBoxes.clear();
    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    oMain.WaitForComparison();
    Settle();
    EXPECT_FALSE(oMain.HasComparisonResult());
    ASSERT_EQ(m_aBoxes.size(), 1u) << m_aBoxes.back().m_sText.toStdString();
    const QString sText = m_aBoxes[0].m_sText;
    EXPECT_TRUE(sText.startsWith(QStringLiteral(
        "SQL Server \"127.0.0.1,1\" could not be reached, so database "
        "\"Sales\" was not scripted.")))
        << sText.toStdString();
    const qsizetype iLibrary = sText.indexOf(QStringLiteral("The client library reported: "));
    ASSERT_GT(iLibrary, 0) << sText.toStdString();
    for (const char* s : {"server name", "port", "TCP/IP", "firewall"}) {
        const qsizetype iAt = sText.indexOf(QString::fromLatin1(s));
        EXPECT_TRUE(iAt >= 0 && iAt < iLibrary) << s << ": the advice comes first";
    }
    EXPECT_FALSE(sText.contains(QStringLiteral("ESQLUtil"))) << sText.toStdString();
    EXPECT_FALSE(sText.contains(QStringLiteral("secret")));
}

// The source's login lacks VIEW DEFINITION on the database: two procedures read with no text.
// The run stopped with the permission named and the only way on was another login; the user
// may now accept a partial script instead, and the message log then names what it lacks.
class PartialScriptJourney : public LoginJourney {
protected:
    void AddToCatalog(TCatalogFixture& p_oCatalog) override {
        p_oCatalog.AddHiddenModule(u"dbo", u"pHidden", u"P");
        p_oCatalog.AddHiddenModule(u"dbo", u"vHidden", u"V");
    }
    void SetUp() override {
        LoginJourney::SetUp();
        m_oResponder.LoadFixtureText(std::string("@query ") + WideToUtf8(c_wsScriptingRightsQuery) +
                                     "\n@columns can_view_definition:int|major_version:int\n@row 0|16\n");
    }
    // What the user saw of the permission question and the message log.
    struct TSeen {
        QString m_sQuestion;
        std::vector<QString> m_aButtons;
        std::vector<WideString> m_aLogMessages;
    };
    // Types the database source with its login and the target, clicks Compare, and answers
    // the permission question with the button of that caption; the message log, when it
    // opens, is read and closed with Escape.
    TSeen CompareAnswering(TfrmMain& p_oMain, const QString& p_sButton) {
        TSeen oSeen;
        std::function<void(QMessageBox&)> pRecordAndDefault = TQVQtMessageBoxSink::OnShown();
        TQVQtMessageBoxSink::OnShown() = [&, pRecordAndDefault](QMessageBox& p_oBox) {
            if (!p_oBox.text().startsWith(QStringLiteral("Supplied login is unable to script database objects."))) {
                pRecordAndDefault(p_oBox);
                return;
            }
            oSeen.m_sQuestion = p_oBox.text();
            QAbstractButton* pAnswer = nullptr;
            for (QAbstractButton* pButton : p_oBox.buttons()) {
                if (!pButton->isVisible()) continue;
                oSeen.m_aButtons.push_back(WithoutMnemonic(pButton->text()));
                if (WithoutMnemonic(pButton->text()) == p_sButton) pAnswer = pButton;
            }
            ASSERT_NE(pAnswer, nullptr) << p_sButton.toStdString();
            QTest::mouseClick(pAnswer, Qt::LeftButton);
        };
        QTimer oWatch;
        oWatch.setInterval(10);
        QObject::connect(&oWatch, &QTimer::timeout, [&] {
            auto* pLog = qobject_cast<TfrmMessageLog*>(QApplication::activeModalWidget());
            if (pLog == nullptr) return;
            for (const TfrmMessageLog::TMessage& o : pLog->Messages()) oSeen.m_aLogMessages.push_back(o.m_wsText);
            QTest::keyClick(pLog, Qt::Key_Escape);
        });
        TypeInto(p_oMain.SourceSelector(),
                 "||" + m_oResponder.ServerName() + "|Sales|" + m_oDir.file("sales.sql") + "|sa|secret");
        TypeInto(p_oMain.TargetSelector(), m_sTarget);
        m_aBoxes.clear();
        oWatch.start();
        QTest::mouseClick(p_oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
        p_oMain.WaitForComparison();
        // The log is there when the comparison has messages for it, and only then.
        const bool bLogDue = p_oMain.Comparison() != nullptr && !p_oMain.Comparison()->Outcome().m_aMessages.empty();
        EXPECT_TRUE(test::WaitUntil([&] { return !bLogDue || !oSeen.m_aLogMessages.empty(); }))
            << "the message log was not seen";
        Settle();
        oWatch.stop();
        TQVQtMessageBoxSink::OnShown() = pRecordAndDefault;
        return oSeen;
    }
    static bool Has(const std::vector<WideString>& p_aMessages, const WideString& p_wsStart) {
        return std::any_of(p_aMessages.begin(), p_aMessages.end(),
                           [&](const WideString& ws) { return ws.rfind(p_wsStart, 0) == 0; });
    }
};

TEST_F(PartialScriptJourney, TheUserAcceptsAPartialScriptAndTheMessageLogNamesWhatItLacks) {
    if (!HaveDravik()) GTEST_SKIP() << "build the dravik target for the database side";
    TfrmMain& oMain = ShowMain();
    const TSeen oSeen = CompareAnswering(oMain, QStringLiteral("Script Partially"));
    std::vector<QString> aButtons = oSeen.m_aButtons;
    std::sort(aButtons.begin(), aButtons.end());
    EXPECT_EQ(aButtons, (std::vector<QString>{"Cancel", "OK", "Script Partially"}));
    EXPECT_TRUE(oSeen.m_sQuestion.contains(QStringLiteral("The login \"sa\" may open database \"Sales\" but lacks the VIEW DEFINITION permission")))
        << oSeen.m_sQuestion.toStdString();
    EXPECT_TRUE(oSeen.m_sQuestion.contains(QStringLiteral("would treat them as extras of the target")))
        << oSeen.m_sQuestion.toStdString();
    ASSERT_TRUE(oMain.HasComparisonResult()) << "the comparison went on with the partial script";
    EXPECT_TRUE(std::filesystem::exists(m_oDir.file("sales.sql")));
    EXPECT_TRUE(Has(oSeen.m_aLogMessages,
                    u"Partial script: login \"sa\" lacks the VIEW DEFINITION permission on "
                    u"database \"Sales\"."));
    for (const char16_t* ws : {u"Not scripted: procedure [dbo].[pHidden]: its definition is not visible to this login",
                               u"Not scripted: view [dbo].[vHidden]: its definition is not visible to this login"})
        EXPECT_TRUE(Has(oSeen.m_aLogMessages, ws)) << WideToUtf8(ws);
    EXPECT_TRUE(BoxesStartingWith(QStringLiteral("Unable to script")).empty());
}

TEST_F(PartialScriptJourney, CancelStopsTheRunWithThePermissionNamed) {
    if (!HaveDravik()) GTEST_SKIP() << "build the dravik target for the database side";
    TfrmMain& oMain = ShowMain();
    const TSeen oSeen = CompareAnswering(oMain, QStringLiteral("Cancel"));
    EXPECT_TRUE(oSeen.m_sQuestion.contains(QStringLiteral("lacks the VIEW DEFINITION permission")))
        << oSeen.m_sQuestion.toStdString();
    EXPECT_FALSE(oMain.HasComparisonResult());
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("sales.sql")));
    EXPECT_EQ(BoxesStartingWith(QStringLiteral("Unable to script source item ref")).size(), 1u);
    EXPECT_TRUE(oSeen.m_aLogMessages.empty());
}

// The select button as the user sees it: its picture.
QImage ButtonPicture(TfraSelectFile& p_oSelector) {
    return p_oSelector.findChild<QToolButton*>(QStringLiteral("btnSelectObject2"))->grab().toImage();
}

// After Switch the source's select button kept its database picture while both sides were
// script files, and the target's showed the script picture.
TEST_F(MainWindowJourney, AfterSwitchBothSelectorsLookAsTheirReferencesSay) {
    TfrmMain& oMain = Compare();
    TfraSelectFile& oSource = *oMain.SourceSelector();
    TfraSelectFile& oTarget = *oMain.TargetSelector();
    // As on a machine with the database client: the source's button in database mode, as
    // the options have it by default.
    for (TfraSelectFile* p : {&oSource, &oTarget}) p->BrowseDatabasesAction()->setEnabled(true);
    oSource.Setup(false, true, true, &oMain);
    ASSERT_NE(ButtonPicture(oSource), ButtonPicture(oTarget));
    ClickToolButton(oMain, mwaSwitchSourceAndTarget);
    oMain.WaitForComparison();
    Settle();
    EXPECT_EQ(oSource.Text(), Utf8ToWide(m_sTarget));
    EXPECT_EQ(oTarget.Text(), Utf8ToWide(m_sSource));
    EXPECT_FALSE(oSource.SelectButtonIsDatabase());
    EXPECT_FALSE(oTarget.SelectButtonIsDatabase());
    EXPECT_EQ(ButtonPicture(oSource), ButtonPicture(oTarget));
}

// The node popup offered Make Target Like Source without the Ctrl+M the Node menu shows.
TEST_F(MainWindowJourney, TheNodePopupShowsTheShortcutsOfTheNodeMenu) {
    TfrmMain& oMain = Compare();
    const QModelIndex oNode = ClickNode(oMain, {"FULL SCRIPT", "TABLES", "dbo.Customer"});
    ASSERT_TRUE(oNode.isValid());
    std::vector<std::pair<QString, QKeySequence>> aPopup;
    bool bShown = false;
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [&, pTimer] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) return;
        pTimer->stop();
        pTimer->deleteLater();
        bShown = true;
        for (QAction* p : pMenu->actions())
            if (p->isVisible() && !p->isSeparator()) aPopup.emplace_back(WithoutMnemonic(p->text()), p->shortcut());
        QTest::keyClick(pMenu, Qt::Key_Escape);
    });
    pTimer->start();
    QTreeView& oTree = *oMain.ResultTree();
    const QPoint oAt = oTree.visualRect(oNode).center();
    QContextMenuEvent oEvent(QContextMenuEvent::Mouse, oAt, oTree.viewport()->mapToGlobal(oAt));
    QApplication::sendEvent(oTree.viewport(), &oEvent);
    Settle();
    ASSERT_TRUE(bShown);
    QMenu* pNodeMenu = FindByText(oMain.menuBar()->actions(), QStringLiteral("Node"))->menu();
    int iShared = 0;
    for (const auto& [sText, oShortcut] : aPopup)
        if (const QAction* pInMenu = FindByText(pNodeMenu->actions(), sText)) {
            ++iShared;
            EXPECT_EQ(oShortcut, pInMenu->shortcut()) << sText.toStdString();
        }
    EXPECT_GE(iShared, 2) << "Make Target Like Source and Preview Change First are on both";
    EXPECT_EQ(aPopup.front().second, QKeySequence(Qt::CTRL | Qt::Key_M));
}

// At its first size the tool bar hid its last commands behind an overflow button.
TEST_F(MainWindowJourney, EveryToolBarCommandShowsAtTheWindowsFirstSize) {
    TfrmMain& oMain = ShowMain();
    ASSERT_EQ(oMain.size(), QSize(960, 680));
    auto* pBar = oMain.findChild<QToolBar*>(QStringLiteral("tlbMain"));
    const auto* pOverflow = pBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_TRUE(pOverflow == nullptr || !pOverflow->isVisible());
    for (QAction* pAction : pBar->actions()) {
        if (pAction->isSeparator()) continue;
        const QWidget* pButton = pBar->widgetForAction(pAction);
        ASSERT_NE(pButton, nullptr) << pAction->objectName().toStdString();
        EXPECT_TRUE(pButton->isVisible()) << pAction->objectName().toStdString();
        EXPECT_TRUE(pBar->rect().contains(pButton->geometry())) << pAction->objectName().toStdString();
        EXPECT_FALSE(pButton->toolTip().isEmpty()) << pAction->objectName().toStdString();
    }
}

// While a comparison ran the progress bar stood beside an empty status line until the
// first word came from the comparison.
TEST_F(MainWindowJourney, TheStatusLineSaysWhatTheRunningComparisonDoes) {
    TfrmMain& oMain = ShowMain({u"qvksva"});
    oMain.SourceSelector()->SetText(Utf8ToWide(m_sSource));
    oMain.TargetSelector()->SetText(Utf8ToWide(m_sTarget));
    Settle();
    QTest::mouseClick(oMain.findChild<QPushButton*>(QStringLiteral("btnCompare")), Qt::LeftButton);
    std::vector<QString> aSeen;
    while (oMain.BusyProcessing()) {
        if (oMain.ProgressBar()->isVisible()) aSeen.push_back(oMain.MessagePane()->text());
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Settle();
    ASSERT_FALSE(aSeen.empty()) << "the progress bar showed";
    for (const QString& s : aSeen) EXPECT_FALSE(s.isEmpty() || s == QStringLiteral("feedback")) << s.toStdString();
    EXPECT_TRUE(oMain.HasComparisonResult());
}

}  // namespace
}  // namespace qv::test
