// The main window's life: start-up order, the command line's roads once the window exists,
// the private messages as queued calls, the status display and progress, and help mode.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "GuiShellTestSupport.h"
#include "QVDMO_Classes.h"
#include "QVException.h"
#include "QVKRV_App.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVKRV_WindowProgram.h"
#include "QVSaveFormPos.h"
#include "QVKestrovaGeneral.h"
#include "QVMessageLoop.h"

namespace qv::test {
namespace {

using MainFormTest = GuiShellTest;

std::ptrdiff_t IndexOf(const std::vector<WideString>& p_a, const WideString& p_ws) {
    const auto it = std::find(p_a.begin(), p_a.end(), p_ws);
    return it == p_a.end() ? -1 : it - p_a.begin();
}

TEST_F(MainFormTest, StartUpRunsInItsFixedOrder) {
    TQVWindowProgram oProgram({u"qvksva"});
    oProgram.StartUp(false);
    EXPECT_EQ(oProgram.Trace(), (std::vector<WideString>{u"Initialise", u"Application", u"Logging", u"MainForm"}));
    TfrmMain& oMain = oProgram.MainForm();
    oMain.m_pEndProgram = [](int) {};
    // Creation loads the options; nothing of the first showing has run yet.
    const std::vector<WideString> aCreate = oMain.StartupTrace();
    EXPECT_EQ(aCreate.front(), u"FormCreate");
    EXPECT_GE(IndexOf(aCreate, u"LoadOptions"), 0);
    EXPECT_EQ(IndexOf(aCreate, u"FormShow"), -1);
    EXPECT_EQ(oMain.BottomInfoCaption()->text().toStdString(),
              "SELECT DATABASES OR SCRIPT FILES TO COMPARE, THEN PRESS THE COMPARE BUTTON");
    EXPECT_FALSE(oMain.HasComparisonResult());

    oMain.show();
    Settle();
    const std::vector<WideString>& aTrace = oMain.StartupTrace();
    const auto iShow = IndexOf(aTrace, u"FormShow");
    const auto iCommandLine = IndexOf(aTrace, u"ProcessCommandLine");
    const auto iShowDone = IndexOf(aTrace, u"FormShow complete");
    const auto iWarnings = IndexOf(aTrace, u"WMShowUpgradeWarnings");
    EXPECT_LT(IndexOf(aTrace, u"FormCreate complete"), iShow);
    EXPECT_LT(iShow, iCommandLine);
    EXPECT_LT(iCommandLine, iShowDone);
    // Posted by the first showing, handled after it.
    EXPECT_LT(iShowDone, iWarnings);
    EXPECT_EQ(WideToUtf8(oMain.FormBaseCaption()), "Quorvane Kestrova 2.3.0");
    // Started without parameters: no command line to show, the idle hint, no error road.
    EXPECT_FALSE(oMain.Action(mwaViewCommandLine)->isVisible());
    EXPECT_EQ(oMain.MessagePane()->text(), QStringLiteral("feedback"));
    EXPECT_FALSE(oMain.CommandLineErrorPending());
    // The first run without SQL Server access tells the user so, once (the test program has
    // no SQL client library: no console program stands beside it).
    EXPECT_FALSE(SQLUtilSQLClientInstalled());
    EXPECT_EQ(BoxesStartingWith(QStringLiteral("The SQLDMO or SQLOLE libraries need to be installed")).size(), 1u);
    oMain.m_pEndProgram = {};
}

TEST_F(MainFormTest, StatusTextsAndProgress) {
    TfrmMain& oMain = ShowMain();
    oMain.SetStatusText(u"Parsing source script");
    EXPECT_EQ(oMain.MessagePane()->text(), QStringLiteral("Parsing source script"));
    EXPECT_EQ(oMain.MessagePane()->foregroundRole(), QPalette::WindowText);
    oMain.ShowHintText(u"");
    EXPECT_EQ(oMain.MessagePane()->text(), QStringLiteral("feedback"));
    EXPECT_EQ(oMain.MessagePane()->foregroundRole(), QPalette::Dark) << "the idle word is greyed";
    oMain.ShowHintText(u"Compare the source with the target");
    EXPECT_EQ(oMain.MessagePane()->text(), QStringLiteral("Compare the source with the target"));

    // The menus' and tool bar's hints reach the status line, except while work runs.
    QStatusTipEvent oTip(QStringLiteral("Open a project file"));
    QApplication::sendEvent(&oMain, &oTip);
    EXPECT_EQ(oMain.MessagePane()->text(), QStringLiteral("Open a project file"));

    oMain.ShowProgressBar();
    EXPECT_TRUE(oMain.ProgressBar()->isVisible());
    oMain.SetProgressMaximum(40);
    oMain.SetProgressPosition(10);
    EXPECT_EQ(oMain.ProgressBar()->maximum(), 40);
    EXPECT_EQ(oMain.ProgressBar()->value(), 10);
    oMain.SetProgressMaximum(20);
    EXPECT_EQ(oMain.ProgressBar()->value(), 0) << "a new maximum starts the bar again";
    EXPECT_THROW(oMain.SetProgressMaximum(-1), ERangeError);
    oMain.ShowStatus(u"Comparing");
    oMain.HideProgressBar();
    EXPECT_FALSE(oMain.ProgressBar()->isVisible());
    EXPECT_TRUE(oMain.MessagePane()->text().isEmpty()) << "hiding the bar clears the status text";

    oMain.ShowResultsDisplay();
    EXPECT_TRUE(oMain.HasComparisonResult());
    EXPECT_TRUE(oMain.BottomInfoCaption()->text().isEmpty());
    oMain.ClearResultsDisplay();
    EXPECT_FALSE(oMain.HasComparisonResult());
    EXPECT_TRUE(oMain.BottomInfoCaption()->text().isEmpty());
    oMain.ShowStartPrompt();
    EXPECT_EQ(oMain.BottomInfoCaption()->text().toStdString(),
              "SELECT DATABASES OR SCRIPT FILES TO COMPARE, THEN PRESS THE COMPARE BUTTON");

    for (TStatusIconSet k : {sisMissingAndExtra, sisSourceAndTargetDim, sisSourceAndTarget}) {
        oMain.SetStatusIconSet(k);
        EXPECT_EQ(oMain.StatusIconSet(), k);
    }
    EXPECT_THROW(oMain.SetStatusIconSet(static_cast<TStatusIconSet>(7)), EQVKestrovaGeneral);
    // The core's "let the message loop run" reaches Qt.
    bool bRan = false;
    QTimer::singleShot(0, [&] { bRan = true; });
    ProcessMessages();
    EXPECT_TRUE(bRan);
}

TEST_F(MainFormTest, CompareIsEnabledOnlyWithBothSides) {
    TfrmMain& oMain = ShowMain();
    QAction* pCompare = oMain.Action(mwaCompare);
    EXPECT_FALSE(pCompare->isEnabled());
    oMain.SourceSelector()->SetText(u"a.sql");
    EXPECT_FALSE(pCompare->isEnabled());
    oMain.TargetSelector()->SetText(u"b.sql");
    EXPECT_TRUE(pCompare->isEnabled());
    EXPECT_TRUE(oMain.Action(mwaSwitchSourceAndTarget)->isEnabled());
    // Before any comparison nothing acts on one: Reports, the excluded objects and the node
    // commands are disabled; the commands that need no comparison are not.
    for (TQVMainAction k : {mwaFileReports, mwaViewExcludedObjects, mwaNodeMakeTargetLikeSource,
                            mwaNodePreviewChangeFirst, mwaNodeCompareSQLText})
        EXPECT_FALSE(oMain.Action(k)->isEnabled()) << oMain.Action(k)->objectName().toStdString();
    for (TQVMainAction k : {mwaViewOptions, mwaViewProjectOptions, mwaHelpAbout, mwaWebUpdate, mwaSubmitFeedback})
        EXPECT_TRUE(oMain.Action(k)->isEnabled()) << oMain.Action(k)->objectName().toStdString();
    // No console program beside the test: no client library, so database browsing is off in
    // both selectors.
    EXPECT_FALSE(oMain.SourceSelector()->BrowseDatabasesAction()->isEnabled());
    EXPECT_EQ(oMain.TargetSelector()->BrowseDatabasesAction()->statusTip(),
              QStringLiteral("[install db client software to enable this feature]"));
}

// The action table is the one list of the window's commands: a row whose id repeated another's
// would leave a command without its action, and a repeated name would let the help, saved
// state or a test find the wrong one by name.
TEST_F(MainFormTest, EveryRowOfTheActionTableIsTheActionOfItsId) {
    TfrmMain& oMain = ShowMain();
    const std::span<const TQVMainActionDef> aTable = TfrmMain::ActionTable();
    EXPECT_EQ(aTable.size(), c_iMainActionCount);
    std::set<int> aIds;
    std::set<std::string> aNames;
    for (const TQVMainActionDef& oRow : aTable) {
        EXPECT_TRUE(aIds.insert(oRow.m_kId).second) << oRow.m_sName << ": its id is another row's";
        EXPECT_TRUE(aNames.insert(oRow.m_sName).second) << oRow.m_sName << ": its name is another row's";
        QAction* pAction = oMain.Action(oRow.m_kId);
        ASSERT_NE(pAction, nullptr) << oRow.m_sName;
        EXPECT_EQ(pAction->objectName().toStdString(), oRow.m_sName);
        EXPECT_EQ(oMain.findChild<QAction*>(QString::fromLatin1(oRow.m_sName)), pAction) << oRow.m_sName;
    }
}

TEST_F(MainFormTest, QueuedCallRunsAfterTheCurrentOne) {
    TfrmMain& oMain = ShowMain();
    m_aBoxes.clear();
    bool bShownInside = true;
    // Inside one handler: the error is stored and posted, nothing is shown yet.
    QTimer::singleShot(0, &oMain, [&] {
        oMain.SetCommandLineError(u"first", 2006);
        oMain.SetCommandLineError(u"Invalid command-line parameters.  Either -SQL65 or -SQL70 can be used, not both.",
                                  2027);
        bShownInside = !m_aBoxes.empty() || !m_aExitCodes.empty();
    });
    Settle();
    EXPECT_FALSE(bShownInside);
    ASSERT_EQ(m_aBoxes.size(), 1u) << "two posts, one box: only the last error shows";
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(),
              u"Invalid command-line parameters.  Either -SQL65 or -SQL70 can be used, not both.");
    EXPECT_EQ(m_aBoxes[0].m_kIcon, QMessageBox::Warning);
    EXPECT_EQ(m_aExitCodes, std::vector<int>{c_iExitCommandLineError});
    EXPECT_FALSE(oMain.isVisible()) << "the window is hidden before the box shows";
}

TEST_F(MainFormTest, PostedCallWaitsForTheRunningHandler) {
    TfrmMain& oMain = ShowMain();
    std::vector<std::string> aOrder;
    QTimer::singleShot(0, &oMain, [&] {
        oMain.PostShowUpgradeWarnings();
        QMetaObject::invokeMethod(
            &oMain, [&] { aOrder.push_back("posted"); }, Qt::QueuedConnection);
        aOrder.push_back("handler end");
    });
    Settle();
    EXPECT_EQ(aOrder, (std::vector<std::string>{"handler end", "posted"}));
    const auto& aTrace = oMain.StartupTrace();
    EXPECT_EQ(std::count(aTrace.begin(), aTrace.end(), WideString(u"WMShowUpgradeWarnings")), 2);
}

// The command-line error road with the window: the box, the program's end, and the exit
// status; on the batch road the same texts go to the console and no box shows.
TEST_F(MainFormTest, CommandLineErrorsShowInABox) {
    struct TCase {
        std::vector<WideString> m_aArgs;
        const char* m_sTextStart;
        QMessageBox::Icon m_kIcon;
        int m_iExit;
    } aCases[] = {
        {{u"qvksva", u"-y"}, "Unrecognised command-line parameter: try -help", QMessageBox::Warning, 2},
        {{u"qvksva", u"-help"}, "Kestrova takes the following command-line parameters:", QMessageBox::Information, 0},
        {{u"qvksva", u"-i"}, "Invalid command-line parameters.  Interactive option should have at least 1", QMessageBox::Warning, 2},
        {{u"qvksva", u"-sql65", u"-sql70", u"a.sql", u"b.sql"}, "Invalid command-line parameters.  Either -SQL65", QMessageBox::Warning, 2},
        {{u"qvksva", u"a", u"b", u"c", u"d", u"e"}, "Unrecognised command-line syntax (too many parameters)", QMessageBox::Warning, 2},
    };
    for (const TCase& oCase : aCases) {
        ResetRunState();
        m_aBoxes.clear();
        m_aExitCodes.clear();
        TfrmMain& oMain = ShowMain(oCase.m_aArgs);
        const auto aBoxes = BoxesStartingWith(QString::fromUtf8(oCase.m_sTextStart));
        ASSERT_EQ(aBoxes.size(), 1u) << oCase.m_sTextStart;
        EXPECT_EQ(aBoxes[0].m_kIcon, oCase.m_kIcon) << oCase.m_sTextStart;
        EXPECT_EQ(m_aExitCodes, std::vector<int>{oCase.m_iExit}) << oCase.m_sTextStart;
        EXPECT_FALSE(oMain.isVisible());
        // No update check is scheduled on the error road.
        EXPECT_EQ(IndexOf(oMain.StartupTrace(), u"WMCheckForUpdates"), -1);
        EXPECT_TRUE(oMain.Action(mwaViewCommandLine)->isVisible());
    }

    m_aBoxes.clear();
    std::ostringstream oOut, oErr;
    EXPECT_EQ(RunProgram({"qvksva", "-b", "a.sql"}, oOut, oErr), c_iExitCommandLineError);
    EXPECT_EQ(oErr.str().rfind("qvksva: error: Invalid command-line parameters.  Batch mode requires two parameters", 0), 0u)
        << oErr.str();
    EXPECT_TRUE(m_aBoxes.empty()) << "the batch road shows no box";
}

TEST_F(MainFormTest, InteractiveStartupPromptAndSplashRoads) {
    TempDir oFiles;
    WriteBytes(oFiles.file("a.sql"), "CREATE TABLE t (i int)\r\nGO\r\n");
    TfrmMain& oMain = ShowMain({u"qvksva", u"-startupprompt", u"-splash", u"-i", Utf8ToWide(oFiles.file("a.sql"))});
    EXPECT_EQ(BoxesStartingWith(QStringLiteral("Startup delay requested - Press OK to continue")).size(), 1u);
    const auto aSplash = BoxesStartingWith(QStringLiteral("Click OK to continue"));
    ASSERT_EQ(aSplash.size(), 1u);
    EXPECT_EQ(aSplash[0].m_sTitle, QStringLiteral("Wait"));
    EXPECT_EQ(oMain.SourceSelector()->Text(), Utf8ToWide(oFiles.file("a.sql")));
    EXPECT_TRUE(oMain.TargetSelector()->Text().empty());
    EXPECT_TRUE(m_aExitCodes.empty()) << "the interactive road waits for the user";
    EXPECT_TRUE(oMain.isVisible());
}

TEST_F(MainFormTest, TestUpdateOptionKeepsItsFolder) {
    ShowMain({u"qvksva", u"-testupdate", u"/srv/releases", u"-i", u"a.sql"});
    EXPECT_TRUE(RunState().g_bTestUpdate);
    EXPECT_EQ(RunState().g_sTestUpdateFolder, u"/srv/releases");
}

TEST_F(MainFormTest, ResetRemovesSettingsAndSavesNoPosition) {
    // A stored place from an earlier run.
    {
        TfrmMain& oMain = ShowMain();
        oMain.close();
        Settle();
    }
    m_oMain.reset();
    ResetRunState();
    m_aExitCodes.clear();
    TfrmMain& oMain = ShowMain({u"qvksva", u"-reset"});
    EXPECT_EQ(BoxesStartingWith(QStringLiteral("Kestrova registry entries have been removed")).size(), 1u);
    EXPECT_EQ(m_aExitCodes, std::vector<int>{c_iExitOk});
    EXPECT_FALSE(oMain.FormPositionSaver()->Enabled());
    oMain.move(123, 77);
    oMain.hide();
    m_oMain.reset();
    const std::string sHive = ReadBytes(m_oDir.file("registry") + "/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(sHive.find("FormPositions\\MainForm"), std::string::npos) << sHive;
}

TEST_F(MainFormTest, ScheduledUpdateCheck) {
    const double dNow = 46000.5;
    struct TCase {
        TROVerIredevMethod m_kMethod;
        bool m_bFirstRun;
        double m_dLastCheck;
        bool m_bDue;
        const char* m_sWhy;
    } aCases[] = {
        {wumScheduled, false, dNow - 3, false, "3 days ago with 7 scheduled"},
        {wumScheduled, false, dNow - 8, true, "8 days ago with 7 scheduled"},
        {wumEveryLaunch, false, dNow, true, "every launch"},
        {wumManual, false, 0, false, "manual"},
        {wumManual, true, 0, true, "the very first run checks once"},
    };
    for (const TCase& o : aCases)
        EXPECT_EQ(IsUpdateCheckDue(o.m_kMethod, o.m_bFirstRun, o.m_dLastCheck, 7, dNow), o.m_bDue) << o.m_sWhy;
}

TEST_F(MainFormTest, HelpModeEnteredAndLeft) {
    TfrmMain& oMain = ShowMain();
    // Escape ends the mode without any help.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(oMain.InHelpMode());
        QTest::keyClick(oMain.ResultTree(), Qt::Key_Escape);
    });
    oMain.EnterHelpMode();
    EXPECT_FALSE(oMain.InHelpMode());
    EXPECT_TRUE(m_aHelpContexts.empty());

    // A control without a help context on a panel with one gives the panel's.
    QWidget* pPanel = oMain.findChild<QWidget*>(QStringLiteral("pnlBaseTop"));
    ASSERT_NE(pPanel, nullptr);
    SetHelpContext(pPanel, 1004);
    QWidget* pEdit = oMain.SourceSelector()->EditBox();
    QTimer::singleShot(0, [&] { QTest::mouseClick(pEdit, Qt::LeftButton); });
    oMain.EnterHelpMode();
    EXPECT_EQ(m_aHelpContexts, std::vector<int>{1004});

    // The Compare button's own context; the click does not press it.
    m_aHelpContexts.clear();
    oMain.SourceSelector()->SetText(u"a.sql");
    oMain.TargetSelector()->SetText(u"b.sql");
    auto* pCompare = oMain.findChild<QPushButton*>(QStringLiteral("btnCompare"));
    bool bPressed = false;
    QObject::connect(pCompare, &QPushButton::clicked, [&] { bPressed = true; });
    QTimer::singleShot(0, [&] { QTest::mouseClick(pCompare, Qt::LeftButton); });
    oMain.EnterHelpMode();
    EXPECT_EQ(m_aHelpContexts, std::vector<int>{1003});
    EXPECT_FALSE(bPressed);

    // Closing the window in help mode asks for the close command's help and keeps it open.
    m_aHelpContexts.clear();
    QTimer::singleShot(0, [&] { oMain.close(); });
    oMain.EnterHelpMode();
    EXPECT_EQ(m_aHelpContexts, std::vector<int>{-150});
    EXPECT_TRUE(oMain.isVisible());
    EXPECT_TRUE(m_aExitCodes.empty());
    // Outside help mode clicks work again.
    QTest::mouseClick(pCompare, Qt::LeftButton);
    EXPECT_TRUE(bPressed);
}

TEST_F(MainFormTest, MainWindowKeepsItsPlaceUnderItsKey) {
    TfrmMain& oMain = ShowMain();
    ASSERT_NE(oMain.FormPositionSaver(), nullptr);
    EXPECT_EQ(WideToUtf8(oMain.FormPositionSaver()->RegistryKey()), "Software\\Quorvane\\Kestrova-2.3.5\\FormPositions\\MainForm");
    EXPECT_EQ(oMain.FormPositionSaver()->objectName(), QStringLiteral("sfpSaveFormPos"));
    EXPECT_TRUE(TSaveFormPos::AllSavers().contains(oMain.FormPositionSaver()));
}

TEST_F(MainFormTest, ClosingSavesOptionsAndEndsTheProgram) {
    TfrmMain& oMain = ShowMain();
    oMain.close();
    Settle();
    EXPECT_EQ(m_aExitCodes, std::vector<int>{c_iExitOk});
    EXPECT_TRUE(AppOptions().LastProjectWasUnnamed());
    const std::string sHive = ReadBytes(m_oDir.file("registry") + "/HKEY_CURRENT_USER.reg");
    EXPECT_NE(sHive.find("FormPositions\\MainForm]"), std::string::npos) << sHive;
}

}  // namespace
}  // namespace qv::test
