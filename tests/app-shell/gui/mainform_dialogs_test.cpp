// The main window's dialogs opened from their commands: the options applied to the window at
// once, the project options on the current project, the about box, the upgrade warnings, the
// excluded objects and the reports of the comparison shown, the two operations browsers at the
// selected node's operations; and the What's-this help of the window and the dialogs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWhatsThis>
#include <functional>
#include <set>

#include "GuiShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_InfoDialogs.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_OperationsViewForm.h"
#include "QVKRV_OptionsForm.h"
#include "QVKRV_ProjectOptionsForm.h"
#include "QVKRV_ReportingForm.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVKRV_TextCompareForm.h"
#include "QVKRV_WhatsThis.h"
#include "QVSaveFormPos.h"
#include "QVKRV_ScriptOperation.h"

namespace qv::test {
namespace {

// The result goes into the selectors and is also searched for in the finished report, so both uses
// have to build the path the same way.
std::string Example(const std::string& p_sName) { return std::string(QV_SOURCE_DIR) + "/examples/" + p_sName; }

// Fixture for the dialog tests. RunModal drives dialogs that block their caller, and
// CompareExamples brings the window to a finished comparison for the tests that need a filled tree
// or a result to report on.
class MainFormDialogsTest : public GuiShellTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called by hand; the window and
        // the recording members used below come from the base fixture.
        GuiShellTest::SetUp();
        InstallDBSQLParserFactory();
    }
    // Triggers the action; while its modal dialog runs, p_fAct gets the dialog and the dialog
    // is closed afterwards. The dialog's object name, empty when none was shown.
    QString RunModal(QAction* p_pAction, const std::function<void(QWidget&)>& p_fAct = {}) {
        // Filled by the timer through a reference. It stays empty when no modal dialog was up,
        // which is how a test checks that a command opened nothing.
        QString sShown;
        // Armed before the trigger, because a modal dialog runs its own event loop inside
        // trigger() and the next line is not reached until that dialog closes. The timer fires
        // within that nested loop.
        QTimer::singleShot(0, [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal == nullptr) return;
            sShown = pModal->objectName();
            if (p_fAct) p_fAct(*pModal);
            // The callback may already have ended the dialog, for instance by clicking OK. One
            // still open has to be closed here, or trigger() would not return and the test would
            // hang.
            if (pModal->isVisible()) pModal->close();
        });
        p_pAction->trigger();
        // When no dialog ran a nested loop, the timer is still pending after the trigger. Events
        // are handled here while the locals it captured by reference are still alive.
        Settle();
        return sShown;
    }
    // Compares the two example scripts from the window.
    TfrmMain& CompareExamples(const std::function<void()>& p_fBefore = {}) {
        TfrmMain& oMain = ShowMain();
        oMain.SourceSelector()->SetText(Utf8ToWide(Example("source.sql")));
        oMain.TargetSelector()->SetText(Utf8ToWide(Example("target.sql")));
        // Runs with the window shown and both sides set, but before the comparison starts, so a
        // change to the project options made here takes part in the comparison.
        if (p_fBefore) p_fBefore();
        oMain.Action(mwaCompare)->trigger();
        // The callers read the result tree and the comparison straight from the returned window,
        // so the comparison has to be finished first.
        oMain.WaitForComparison();
        Settle();
        return oMain;
    }
};

TEST_F(MainFormDialogsTest, OptionsShowWithoutBlockingAndAChangeShowsAtOnce) {
    TfrmMain& oMain = ShowMain();
    // The present icon set is read instead of assumed. The test then picks the opposite radio
    // button, so the later check cannot pass on an unchanged setting.
    const bool bWasSourceTarget = oMain.StatusIconSet() == sisSourceAndTarget;
    auto* pToolBar = oMain.findChild<QToolBar*>(QStringLiteral("tlbMain"));
    const Qt::ToolButtonStyle kStyleBefore = pToolBar->toolButtonStyle();

    // Opened twice: one callback, so one apply runs it once.
    oMain.Action(mwaViewOptions)->trigger();
    oMain.Action(mwaViewOptions)->trigger();
    TfrmOptions& oOptions = *oMain.OptionsForm();
    ASSERT_TRUE(oOptions.isVisible());
    EXPECT_FALSE(oOptions.isModal()) << "the options dialog does not block the main window";
    oOptions.findChild<QRadioButton*>(bWasSourceTarget ? QStringLiteral("radMissingExtraIcons")
                                                       : QStringLiteral("radSourceTargetIcons"))
        ->setChecked(true);
    // Found by type alone, so this relies on the look box being the first combo box Qt finds in
    // the dialog. The check for the "Flat" entry below stops the test if another one turns up.
    auto* pLook = oOptions.findChild<QComboBox*>();
    ASSERT_NE(pLook, nullptr);
    // The other tool-bar look than the present one.
    const int iFlat = pLook->findText(QStringLiteral("Flat"));
    // This entry may be absent, in which case findText gives -1; the choice and the check below
    // both allow for that.
    const int iEnhanced = pLook->findText(QStringLiteral("XP"));
    ASSERT_GE(iFlat, 0);
    // With an icon-only tool bar and "XP" at index 1, index 1 is chosen. With any other style, or
    // without an "XP" entry, "Flat" is chosen.
    pLook->setCurrentIndex(kStyleBefore == Qt::ToolButtonIconOnly && iEnhanced >= 0 ? iEnhanced : iFlat);
    auto* pApply = oOptions.findChild<QPushButton*>(QStringLiteral("btnApply"));
    ASSERT_NE(pApply, nullptr);
    QTest::mouseClick(pApply, Qt::LeftButton);
    EXPECT_EQ(oMain.StatusIconSet(), bWasSourceTarget ? sisMissingAndExtra : sisSourceAndTarget)
        << "the tree's icon set follows at once";
    // Left out when the bar was icon-only and there is no "XP" entry: "Flat" was then chosen for
    // want of another look, and a change of style cannot be expected.
    if (iEnhanced >= 0 || kStyleBefore != Qt::ToolButtonIconOnly) {
        EXPECT_NE(pToolBar->toolButtonStyle(), kStyleBefore) << "the tool bar's look follows at once";
    }
    EXPECT_TRUE(oOptions.isVisible()) << "Apply keeps the dialog open";

    // Resetting the form positions switches every saver off, the main window's too.
    ASSERT_TRUE(oMain.FormPositionSaver()->Enabled());
    QTest::mouseClick(oOptions.findChild<QPushButton*>(QStringLiteral("btnResetFormPositions")), Qt::LeftButton);
    EXPECT_FALSE(oMain.FormPositionSaver()->Enabled());
    // The list of savers is shared by the whole program, so this also covers the savers of forms
    // the test does not touch.
    for (TSaveFormPos* pSaver : TSaveFormPos::AllSavers()) EXPECT_FALSE(pSaver->Enabled());
    oOptions.close();
}

TEST_F(MainFormDialogsTest, ProjectOptionsEditTheCurrentProjectModally) {
    TfrmMain& oMain = ShowMain();
    const QString sShown = RunModal(oMain.Action(mwaViewProjectOptions), [](QWidget& p_oDialog) {
        auto* pAll = p_oDialog.findChild<QCheckBox*>(QStringLiteral("chkScriptAll"));
        // Each box is clicked only when it is in the wrong state, so the outcome does not depend
        // on the project's defaults. Unlike setChecked(), click() also emits clicked() and does
        // nothing on a disabled box.
        if (pAll->isChecked()) pAll->click();
        auto* pTables = p_oDialog.findChild<QCheckBox*>(QStringLiteral("chkScriptTables"));
        if (!pTables->isChecked()) pTables->click();
        auto* pViews = p_oDialog.findChild<QCheckBox*>(QStringLiteral("chkScriptViews"));
        if (pViews->isChecked()) pViews->click();
        // OK is pressed inside the callback because RunModal would otherwise just close the
        // dialog, and the edits have to reach the project by way of OK.
        p_oDialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_EQ(sShown, QStringLiteral("frmProjectOptions"));
    // Read from the current project, not from the dialog: the choices must have been written back
    // by the time the modal call returns.
    EXPECT_FALSE(CurrentProject().Options().ScriptGenAllObjects());
    EXPECT_FALSE(CurrentProject().Options().IsObjectTypeScripted(sgoViews));
    EXPECT_TRUE(CurrentProject().Options().IsObjectTypeScripted(sgoTables));
}

TEST_F(MainFormDialogsTest, AboutBoxIsModalAndAlwaysAvailable) {
    TfrmMain& oMain = ShowMain();
    EXPECT_TRUE(oMain.Action(mwaHelpAbout)->isEnabled());
    QString sVersion;
    EXPECT_EQ(RunModal(oMain.Action(mwaHelpAbout),
                       [&](QWidget& p_oDialog) {
                           // The text is copied while the dialog is still up, since RunModal
                           // closes it as soon as the callback returns.
                           sVersion = p_oDialog.findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
                       }),
              QStringLiteral("frmAbout"));
    EXPECT_FALSE(sVersion.isEmpty());
}

TEST_F(MainFormDialogsTest, UpgradeWarningsShowOnlyWhenThereAreSome) {
    // Set before the window exists, because the first showing is what brings the dialog up.
    AppContext().UpgradeWarnings() = {u"Copied the settings of 2.3.4.", u"The trace file option was dropped."};
    QString sShown, sText;
    // The dialog comes with a posted call after the first showing: watch for it.
    QTimer oWatch;
    // A repeating timer is used because a single shot could fire before the posted call has opened
    // the dialog. It keeps ticking inside the dialog's own event loop.
    oWatch.setInterval(10);
    QObject::connect(&oWatch, &QTimer::timeout, [&] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            sShown = pModal->objectName();
            sText = pModal->findChild<QTextEdit*>(QStringLiteral("rteMessages"))->toPlainText();
            // The name and text are taken first. Closing the dialog lets the blocked showing go
            // on, and stopping the watch leaves later dialogs alone.
            pModal->close();
            oWatch.stop();
        }
    });
    oWatch.start();
    ShowMain();
    Settle();
    EXPECT_EQ(sShown, QStringLiteral("frmUpgradeWarnings"));
    // Two warnings give two paragraphs with an empty line between them, in the order they were
    // stored.
    EXPECT_EQ(sText, QStringLiteral("Copied the settings of 2.3.4.\n\nThe trace file option was dropped."));
    EXPECT_TRUE(AppContext().UpgradeWarnings().empty()) << "shown once";

    // Without warnings nothing shows.
    m_oMain.reset();
    // The name from the first round would otherwise make the check for "nothing shown" fail. The
    // watch stopped itself at the first dialog and has to be started again.
    sShown.clear();
    oWatch.start();
    ShowMain();
    Settle();
    oWatch.stop();
    EXPECT_TRUE(sShown.isEmpty()) << sShown.toStdString();
    EXPECT_FALSE(m_oMain->UpgradeWarningsForm()->IsShowFormNeeded());
}

TEST_F(MainFormDialogsTest, ExcludedObjectsAndReportsOfTheComparisonShown) {
    // The pattern has to be in the project before the comparison runs, as the command is expected
    // to be enabled for the names the compared project excludes.
    TfrmMain& oMain = CompareExamples([] { CurrentProject().Options().ExcludeObjects().Add(u"*Product*"); });
    ASSERT_TRUE(oMain.HasComparisonResult());
    ASSERT_TRUE(oMain.Action(mwaViewExcludedObjects)->isEnabled()) << "the compared project excludes names";
    std::vector<QString> aListed;
    EXPECT_EQ(RunModal(oMain.Action(mwaViewExcludedObjects),
                       [&](QWidget& p_oDialog) {
                           auto* pList = p_oDialog.findChild<QListWidget*>(QStringLiteral("lstObjectsExcluded"));
                           for (int i = 0; i < pList->count(); ++i) aListed.push_back(pList->item(i)->text());
                       }),
              QStringLiteral("frmObjectsExcluded"));
    // The loop below passes on an empty list without checking anything, so at least one excluded
    // object is required here.
    ASSERT_FALSE(aListed.empty());
    for (const QString& s : aListed) EXPECT_TRUE(s.contains(QStringLiteral("Product"))) << s.toStdString();

    // Reports: the shipped templates, for this comparison.
    AppOptions().SetReportTemplateFolder(Utf8ToWide(std::string(QV_SOURCE_DIR) + "/data/Reports"));
    TfrmReporting& oReports = *oMain.ReportingForm();
    // Reports go to the test's own temporary folder, and the opener is replaced below, so no
    // outside program starts and the path of the written file is captured.
    oReports.m_wsOutputFolder = Utf8ToWide(m_oDir.path().string());
    std::vector<std::string> aOpened;
    oReports.m_pOpenFile = [&](const WideString& p_ws) {
        aOpened.push_back(WideToUtf8(p_ws));
        return true;
    };
    ASSERT_TRUE(oMain.Action(mwaFileReports)->isEnabled());
    std::vector<QString> aReports;
    EXPECT_EQ(RunModal(oMain.Action(mwaFileReports),
                       [&](QWidget&) {
                           // The entries are collected before a selection is made; the comparison
                           // after the dialog checks their number and their order as well as their
                           // names.
                           for (int i = 0; i < oReports.cboReport->count(); ++i)
                               aReports.push_back(oReports.cboReport->itemText(i));
                           oReports.cboReport->setCurrentIndex(
                               oReports.cboReport->findText(QStringLiteral("Summary Report")));
                           oReports.cboReportStyle->setCurrentIndex(
                               oReports.cboReportStyle->findText(QStringLiteral("Plain Text")));
                           QTest::mouseClick(oReports.btnGenerateReport, Qt::LeftButton);
                       }),
              QStringLiteral("frmReporting"));
    EXPECT_EQ(aReports, (std::vector<QString>{QStringLiteral("Summary Report"), QStringLiteral("Full Report")}));
    // Exactly one file was handed to the opener, which also makes the use of front() below valid.
    ASSERT_EQ(aOpened.size(), 1u);
    // The plain-text report is written in the encoding its template declares (UTF-8).
    const std::string sBytes = ReadBytes(aOpened.front());
    ASSERT_GE(sBytes.size(), 2u);
    // A search backwards from position 0 can match only at the very start, so this tests for the
    // three-byte UTF-8 mark and cuts it off when present. A file without the mark is used whole.
    const std::string sReport = sBytes.rfind("\xEF\xBB\xBF", 0) == 0 ? sBytes.substr(3) : sBytes;
    EXPECT_NE(sReport.find(Example("source.sql")), std::string::npos) << "the report names the compared sides";
    EXPECT_NE(sReport.find(Example("target.sql")), std::string::npos) << sReport;

    // Without templates: the warning names the folder and no dialog shows.
    AppOptions().SetReportTemplateFolder(Utf8ToWide(m_oDir.file("none")));
    // Boxes recorded earlier in the test are dropped so that the count of one below belongs to
    // this attempt alone.
    m_aBoxes.clear();
    EXPECT_EQ(RunModal(oMain.Action(mwaFileReports)), QString());
    ASSERT_EQ(BoxesStartingWith(QStringLiteral("No report templates were found")).size(), 1u);
}

TEST_F(MainFormDialogsTest, BrowseButtonsOpenEachSidesBrowserAtTheNodesOperation) {
    TfrmMain& oMain = CompareExamples();
    auto* pBrowse1 = oMain.findChild<QPushButton*>(QStringLiteral("btnBrowseScript1"));
    auto* pBrowse2 = oMain.findChild<QPushButton*>(QStringLiteral("btnBrowseScript2"));
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    // The first object on both sides, and one on the source side only.
    QModelIndex oBoth, oSourceOnly;
    // The tree is walked by level: one root at the top, groups beneath it, and the objects as
    // children of the groups.
    const QModelIndex oRoot = oModel.index(0, 0);
    for (int c = 0; c < oModel.rowCount(oRoot); ++c)
        for (int i = 0; i < oModel.rowCount(oModel.index(c, 0, oRoot)); ++i) {
            const QModelIndex o = oModel.index(i, 0, oModel.index(c, 0, oRoot));
            const TTreeViewCompareResultData* p = oModel.DataOf(o);
            // A node may carry no compare data, and its operations could not be asked for.
            if (p == nullptr) continue;
            // The isValid() tests keep the first match of each kind; later nodes do not replace
            // it.
            if (!oBoth.isValid() && p->Item1Operation() && p->Item2Operation()) oBoth = o;
            if (!oSourceOnly.isValid() && p->Item1Operation() && !p->Item2Operation()) oSourceOnly = o;
        }
    ASSERT_TRUE(oBoth.isValid());
    ASSERT_TRUE(oSourceOnly.isValid());

    // Selecting the node is what sets the state of the two browse buttons. One node with a single
    // operation is enough to show that each button follows its own side.
    oMain.ResultTree()->setCurrentIndex(oSourceOnly);
    EXPECT_TRUE(pBrowse1->isEnabled());
    EXPECT_FALSE(pBrowse2->isEnabled()) << "the target has no operation for this node";

    oMain.ResultTree()->setCurrentIndex(oBoth);
    const TTreeViewCompareResultData* pData = oModel.DataOf(oBoth);
    ASSERT_TRUE(pBrowse1->isEnabled() && pBrowse2->isEnabled());
    // Side 1 is the source with the node's first operation, side 2 the target with its second. The
    // same checks run for both.
    for (int iSide : {1, 2}) {
        QTest::mouseClick(iSide == 1 ? pBrowse1 : pBrowse2, Qt::LeftButton);
        TfrmOperationsView& oView = *oMain.OperationsView(iSide);
        ASSERT_TRUE(oView.isVisible()) << iSide;
        EXPECT_FALSE(oView.isModal());
        const TScriptOperation* pWanted = iSide == 1 ? pData->Item1Operation() : pData->Item2Operation();
        const TDBStructure* pSide = iSide == 1 ? &oMain.Comparison()->SourceDB() : &oMain.Comparison()->TargetDB();
        // The browser lists the whole side, not just the selected node's operation, so its row
        // count must equal that structure's operation count.
        EXPECT_EQ(oView.List().Rows().size(), static_cast<std::size_t>(pSide->OperationCount())) << iSide;
        const TScriptOperation* pShown = oView.List().RowOperation(oView.CurrentRow());
        ASSERT_NE(pShown, nullptr);
        // The names are compared as display text, so the shown and wanted operations need not be
        // the same object in memory.
        EXPECT_EQ(ObjectNameToDisplayText(*pShown->GetObjectName()), ObjectNameToDisplayText(*pWanted->GetObjectName()))
            << iSide;
        // Several operations can name the same object, so a matching name alone would not show
        // that the right row was reached.
        EXPECT_EQ(pShown->OperationType(), pWanted->OperationType());
    }
    // Each side has a browser of its own, so opening the second does not turn the first to the
    // other side.
    EXPECT_NE(oMain.OperationsView(1), oMain.OperationsView(2));
}

// ---- What's-this help -------------------------------------------------------------------------------

TEST_F(MainFormDialogsTest, EveryHelpContextOfTheWindowsHasItsText) {
    TfrmMain& oMain = ShowMain();
    // A set, so a context shared by many controls counts once, and the first element named on
    // failure is the smallest number missing.
    std::set<int> aMissing;
    std::vector<QWidget*> aForms = {&oMain, oMain.OptionsForm(), oMain.ProjectOptionsForm(),
                                    oMain.ObjectsExcludedForm(), oMain.OperationsView(1)};
    for (QWidget* pForm : aForms)
        for (QWidget* pControl : pForm->findChildren<QWidget*>()) {
            // Controls whose effective context is zero or negative are passed over, as these have
            // no text to look up. The search covers the forms' descendants, not the forms
            // themselves.
            const int iContext = EffectiveHelpContext(pControl);
            if (iContext > 0 && HelpTextOfContext(iContext).isEmpty()) aMissing.insert(iContext);
        }
    EXPECT_TRUE(aMissing.empty()) << "first context without a text: " << (aMissing.empty() ? 0 : *aMissing.begin());
    EXPECT_TRUE(HelpTextOfContext(0).isEmpty());
    EXPECT_TRUE(HelpTextOfContext(-150).isEmpty());
}

TEST_F(MainFormDialogsTest, ToolButtonsHaveTheirHelpContexts) {
    struct TCase {
        const char* m_sName;
        int m_iContext;
    };
    // The rows ending in 0 are names the lookup has to answer with "no context": a tool button
    // without help, a button outside the tool bar, and the empty name.
    const TCase aCases[] = {
        {"tbtFileNew", 1084},
        {"tbtFileOpen", 1085},
        {"tbtFileSave", 1086},
        {"tbtFileSaveAs", 1087},
        {"tbtFileClose", 1088},
        {"tbtFileCompare", 1089},
        {"tbtRedoMenu", 1090},
        {"tbtSwitchSourceAndTarget", 1091},
        {"tbtViewDisplayDifferentNodes", 1092},
        {"tbtReports", 1093},
        {"tbtViewOptions", 1094},
        {"tbtHelpContents", 1095},
        {"tbtContextHelp", 1096},
        {"tbtWebUpdate", 1097},
        {"tbtViewProjectOptions", 1104},
        {"tbtNodeMakeTargetLikeSource", 0},
        {"btnCompare", 0},
        {"", 0},
    };
    for (const TCase& o : aCases)
        EXPECT_EQ(GetToolButtonHelpContext(QString::fromLatin1(o.m_sName)), o.m_iContext) << o.m_sName;

    // In help mode, a click on the options button asks for its help, and the options do not open.
    TfrmMain& oMain = ShowMain();
    auto* pButton = oMain.findChild<QToolButton*>(QStringLiteral("tbtViewOptions"));
    ASSERT_NE(pButton, nullptr);
    // Queued beforehand because EnterHelpMode does not return until the mode has ended, and this
    // click is what ends it.
    QTimer::singleShot(0, [&] { QTest::mouseClick(pButton, Qt::LeftButton); });
    oMain.EnterHelpMode();
    EXPECT_EQ(m_aHelpContexts, std::vector<int>{1094});
    EXPECT_FALSE(oMain.OptionsForm()->isVisible());
}

// The menu a right click on the control opens, with its command texts; empty when none opens.
QStringList RightClickMenu(QWidget* p_pControl, QWidget* p_pReceiver = nullptr) {
    QStringList aItems;
    // Queued before the event is sent, since a menu run with its own event loop would hold up
    // sendEvent until it is closed. Reading and closing it therefore happen from the timer.
    QTimer::singleShot(0, [&] {
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* p : pMenu->actions())
                if (!p->isSeparator()) aItems << p->text();
            pMenu->close();
        }
    });
    // A scroll area such as a list gets its mouse events on the viewport, so the widget the event
    // is sent to can differ from the control being asked about.
    QWidget* pReceiver = p_pReceiver != nullptr ? p_pReceiver : p_pControl;
    const QPoint oPos(2, 2);
    QContextMenuEvent oEvent(QContextMenuEvent::Mouse, oPos, pReceiver->mapToGlobal(oPos));
    QApplication::sendEvent(pReceiver, &oEvent);
    // If no menu opened, the timer has not fired yet. It has to run now, while the list it
    // captured by reference still exists.
    QApplication::processEvents();
    return aItems;
}

TEST_F(MainFormDialogsTest, RightClickOffersWhatsThisOnlyWhereThereIsHelp) {
    TfrmMain& oMain = ShowMain();
    // Every window with help contexts of its own carries the help.
    for (QWidget* pForm : std::initializer_list<QWidget*>{
             oMain.OptionsForm(), oMain.ProjectOptionsForm(), oMain.ObjectsExcludedForm(), oMain.OperationsView(1),
             oMain.OperationsView(2), oMain.ScriptPreview(), oMain.MessageLog(), oMain.TextCompareForm()})
        EXPECT_TRUE(GlobalComponents().IsAttached(pForm)) << pForm->objectName().toStdString();
    TfrmProjectOptions& oProject = *oMain.ProjectOptionsForm();
    oProject.show();
    Settle();
    const QString sWhatsThis = QStringLiteral("What's This?");

    // A check box with help: the popup with its one command.
    auto* pAll = oProject.findChild<QCheckBox*>(QStringLiteral("chkScriptAll"));
    EXPECT_EQ(RightClickMenu(pAll), QStringList{sWhatsThis});
    EXPECT_EQ(GlobalComponents().Target(), pAll);
    // A label without a help context: no menu.
    auto* pLabel = new QLabel(QStringLiteral("no help"), &oProject);
    // The label hangs directly on the form, so no panel with a context stands between the two to
    // lend it one.
    pLabel->show();
    EXPECT_TRUE(RightClickMenu(pLabel).isEmpty());
    // The earlier target must be dropped, or the command would go on offering the check box's help
    // after a click where there is none.
    EXPECT_EQ(GlobalComponents().Target(), nullptr);
    // A list with help, clicked on its viewport: the list's help.
    auto* pList = oProject.findChild<QListWidget*>(QStringLiteral("lstObjectsToInclude"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(RightClickMenu(pList, pList->viewport()), QStringList{sWhatsThis});
    EXPECT_EQ(GlobalComponents().Target(), pList);

    // The command shows the target's help.
    GlobalComponents().actContextHelp()->trigger();
    // The context is that of the list clicked last. The check box answers 1109 further down, so a
    // stale target would show up here.
    EXPECT_EQ(m_aHelpContexts, std::vector<int>{1113});

    // Without a test handler, the help is the text in a What's-this bubble.
    HelpContextHandler() = {};
    GlobalComponents().actContextHelp()->trigger();
    // The bubble is a private Qt class that cannot be named in code, so it is looked for among the
    // top-level widgets by its class name.
    QWidget* pBubble = nullptr;
    for (QWidget* p : QApplication::topLevelWidgets())
        if (p->isVisible() && QString::fromLatin1(p->metaObject()->className()) == QStringLiteral("QWhatsThat"))
            pBubble = p;
    EXPECT_NE(pBubble, nullptr) << "the help text shows in a bubble";
    QWhatsThis::hideText();
    EXPECT_FALSE(ShowHelpText(0, QPoint(10, 10))) << "a context without a text shows nothing";

    // The platform's What's-this mode asks the control and shows its help.
    HelpContextHandler() = [this](int p_iContext) { m_aHelpContexts.push_back(p_iContext); };
    // Emptied after the handler is back in place, so that what follows is counted from zero.
    m_aHelpContexts.clear();
    for (QWidget* p : std::initializer_list<QWidget*>{pAll, pLabel}) {
        QHelpEvent oQuery(QEvent::QueryWhatsThis, QPoint(2, 2), p->mapToGlobal(QPoint(2, 2)));
        // Qt creates events as accepted, so without this the label would seem to offer help even
        // if nothing had handled the query.
        oQuery.ignore();
        QApplication::sendEvent(p, &oQuery);
        EXPECT_EQ(oQuery.isAccepted(), p == pAll);
        // Sent to the label as well, although it declined the query: the single context recorded
        // at the end shows that the label added none.
        QHelpEvent oAsk(QEvent::WhatsThis, QPoint(2, 2), p->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(p, &oAsk);
    }
    EXPECT_EQ(m_aHelpContexts, std::vector<int>{1109});

    // A line edit keeps its own commands and gains the help command.
    TfrmOptions& oOptions = *oMain.OptionsForm();
    oOptions.show();
    Settle();
    auto* pSubfolder = oOptions.findChild<QLineEdit*>(QStringLiteral("edtSubFolder"));
    // Enabled by hand so that the menu does not depend on whether the present options leave this
    // field usable.
    pSubfolder->setEnabled(true);
    const QStringList aEditMenu = RightClickMenu(pSubfolder);
    ASSERT_FALSE(aEditMenu.isEmpty());
    // The help command comes last, after the edit's own. RightClickMenu leaves separators out, so
    // a size above one means that real commands stand before it.
    EXPECT_EQ(aEditMenu.back(), sWhatsThis);
    EXPECT_GT(aEditMenu.size(), 1);
    oOptions.close();
    oProject.close();
}

}  // namespace
}  // namespace qv::test
