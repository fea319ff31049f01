#include "QVKRV_MainForm.h"
#include "QVKRV_ApplyScript.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <mutex>

#include <QComboBox>

#include "QVFileDialogs.h"
#include "QVDMO_Classes.h"
#include "QVException.h"
#include "QVKRV_App.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_CommandLine.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_ComparisonRun.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FeedbackForm.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_Icons.h"
#include "QVKRV_Logging.h"
#include "QVKRV_TempTextFiles.h"
#include "QVKRV_QtServices.h"
#include "QVKRV_Projects.h"
#include "QVKRV_RegistryUtils.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_RunState.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVKRV_AppFolders.h"
#include "QVKRV_WhatsThis.h"
#include "QVKestrovaGeneral.h"
#include "QVMessageLoop.h"
#include "QVStd.h"
#include "QVSaveFormPos.h"
#include "VistaHelper.h"

namespace qv {

namespace {

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }
WideString W(const QString& p_s) { return p_s.toStdU16String(); }

constexpr int c_iCompareButtonHelpContext = 1003;
constexpr int c_iBarManagerHelpContext = 1098;
const char* const c_sHelpContext = c_sHelpContextProperty;

// Help contexts of the window's system commands in help mode.
constexpr int c_iHelpContextClose = -150;

// The help context of a widget or one of its parents; 0 when none has one.
int HelpContextOf(QWidget* p_pWidget) {
    for (QWidget* p = p_pWidget; p != nullptr; p = p->parentWidget()) {
        const int iContext = p->property(c_sHelpContext).toInt();
        if (iContext != 0) return iContext;
    }
    return 0;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

TfrmMain::TfrmMain(std::vector<WideString> p_aArguments, QWidget* p_pParent)
    : QMainWindow(p_pParent), m_aArguments(std::move(p_aArguments)) {
    if (m_aArguments.empty()) m_aArguments.emplace_back();
    m_pEndProgram = [](int p_iExitCode) { QCoreApplication::exit(p_iExitCode); };
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Q(c_wsMainFormCaption));
    setMinimumSize(620, 440);
    resize(960, 680);
    FormCreate();
}

TfrmMain::~TfrmMain() {
    DeleteFilesOnExit();
}

void TfrmMain::Trace(const WideString& p_wsStep) {
    m_aStartupTrace.push_back(p_wsStep);
    LogDebug(p_wsStep);
}

void TfrmMain::FormCreate() {
    Trace(u"FormCreate");
    TQVRunState& oState = RunState();
    ApplyVistaFormFont(this);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateCentralArea();
    CreateStatusBar();
    // Started without parameters, the command-line arguments have nothing to show.
    Action(mwaViewCommandLine)->setVisible(m_aArguments.size() > 1);

    m_oMRUList = std::make_unique<TQVMRUList>();
    m_bHelpMode = false;
    m_bHandled = false;
    SetupHelpFile();

    m_bBusyProcessing = false;
    oState.g_bBatchMode = false;
    m_bDisableEvents = false;

    Trace(u"LoadOptions");
    try {
        AppOptions().LoadFromRegistry(true);
        if (AppOptions().IsFirstTimeRunNewVersion()) {
            AppOptions().CopyOldRegistryEntries(AppContext().UpgradeWarnings());
            AppOptions().LoadFromRegistry(false);
        }
    } catch (const std::exception& e) {
        // Unreadable settings: the defaults apply and the user is told once.
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtWarning, {mbOK}, 0);
    }

    Trace(u"InitSQLLibrary");
    try {
        SQLUtilInitSQLLibrary();
        m_bSQLClientInstalled = SQLUtilSQLClientInstalled();
    } catch (const std::exception&) {
        m_bSQLClientInstalled = false;
    }
    ApplyOptionsToDisplay(AppOptions());

    m_oDriver = std::make_unique<TQVCompareDriver>();
    m_pTreeModel = new TQVResultTreeModel(this);
    m_pTreeModel->SetStatusIconSet(m_kStatusIconSet);
    m_pTree->setModel(m_pTreeModel);
    m_pTree->setIconSize(QSize(34, 16));
    connect(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMain::tvwMainWChange);
    m_pProgressTimer = new QTimer(this);
    m_pProgressTimer->setInterval(50);
    connect(m_pProgressTimer, &QTimer::timeout, this, [this] {
        if (!m_oRun) return;
        const int iMax = m_oRun->m_iMax;
        if (m_pProgressBar->maximum() != iMax) m_pProgressBar->setMaximum(iMax);
        m_pProgressBar->setValue(std::min<int>(m_oRun->m_iPosition, iMax));
        std::lock_guard<std::mutex> oLock(m_oRun->m_oMutex);
        if (m_oRun->m_bStatusChanged) {
            SetStatusText(m_oRun->m_wsStatus);
            m_oRun->m_bStatusChanged = false;
        }
    });
    ConnectCommands();
    ConnectFeedbackAndWebUpdate();
    CreateNodeCommands();
    CreateDialogs();
    ConnectDialogCommands();
    BuildCompareHistoryMenu();
    BuildMRUMenu();
    RestoreLastComparison();

    m_pSaveFormPos = new TSaveFormPos(this);
    m_pSaveFormPos->SetRegistryKey(c_wsMainFormPositionKey);
    m_pSaveFormPos->SetEnabled(true);
    m_pSaveFormPos->Loaded();

    ClearResultsDisplay();
    ShowStartPrompt();
    UpdateActions();
    Trace(u"FormCreate complete");
}

std::span<const TQVMainActionDef> TfrmMain::ActionTable() {
    static const TQVMainActionDef c_aDefs[] = {
        {mwaFileNew, "actFileNew", "&New Project", "Start a new project", agNew, QKeySequence::New},
        {mwaFileOpen, "actFileOpen", "&Open Project...", "Open a project file", agOpen, QKeySequence::Open},
        {mwaFileSave, "actFileSave", "&Save Project", "Save the project", agSave, QKeySequence::Save},
        {mwaFileSaveAs, "actFileSaveAs", "Save Project &As...", "Save the project under a new name", agSaveAs,
         QKeySequence()},
        {mwaFileClose, "actFileClose", "&Close Project", "Close the project", agClose, QKeySequence()},
        {mwaCompare, "actCompare", "Start &Comparison", "Compare the source with the target", agCompare,
         QKeySequence(Qt::Key_F5)},
        {mwaCompare2, "actCompare2", "&Compare", "Compare the source with the target", agCompare, QKeySequence()},
        {mwaRedoCompare, "actRedoCompare", "Compare &History", "Repeat a previous comparison", -1, QKeySequence()},
        {mwaFileExit, "actFileExit", "E&xit", "Close Kestrova", agExit, QKeySequence(Qt::ALT | Qt::Key_F4)},
        {mwaSelectSourceDatabase, "actSelectSourceDatabase", "Select Source &Database...", "Choose the source database",
         agBrowseDatabase, QKeySequence()},
        {mwaBrowseSourceScript, "actBrowseSourceScript", "Browse for Source &Script...",
         "Choose the source script file", agBrowseScript, QKeySequence()},
        {mwaSelectTargetDatabase, "actSelectTargetDatabase", "Select Target D&atabase...", "Choose the target database",
         agBrowseDatabase, QKeySequence()},
        {mwaBrowseTargetScript, "actBrowseTargetScript", "Browse for Target S&cript...",
         "Choose the target script file", agBrowseScript, QKeySequence()},
        {mwaSwitchSourceAndTarget, "actSwitchSourceAndTarget", "S&witch Source and Target",
         "Swap the source and the target and compare again", agSwitch, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {mwaNodeMakeTargetLikeSource, "actNodeMakeTargetLikeSource", "&Make Target Like Source",
         "Change the target to match the source", agMakeTargetLikeSource, QKeySequence(Qt::CTRL | Qt::Key_M)},
        {mwaNodePreviewChangeFirst, "actNodePreviewChangeFirst", "&Preview Change First",
         "Show the change script before it is applied", agPreview, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {mwaNodeClearWorkingDefaults, "actNodeClearWorkingDefaults", "Clear \"&Working Defaults\"",
         "Forget the working defaults of the tables", -1, QKeySequence()},
        {mwaNodeCompareSQLText, "actNodeCompareSQLText", "Compare SQL &Text",
         "Compare the SQL text of the source and the target side by side", agCompareText,
         QKeySequence(Qt::CTRL | Qt::Key_T)},
        {mwaViewSourceFile, "actViewSourceFile", "View &Source File", "Open the source script file", agViewFile,
         QKeySequence()},
        {mwaViewTargetFile, "actViewTargetFile", "View &Target File", "Open the target script file", agViewFile,
         QKeySequence()},
        {mwaViewExcludedObjects, "actViewExcludedObjects", "View &Excluded Objects List",
         "List the objects the project left out", agExcluded, QKeySequence()},
        {mwaViewShowOnlyDifferentNodes, "actViewShowOnlyDifferentNodes", "Display &Only Different Nodes",
         "Hide the objects that are equal", agOnlyDifferent, QKeySequence()},
        {mwaFileReports, "actFileReports", "&Reports...", "Write a report of the comparison", agReports,
         QKeySequence()},
        {mwaViewProjectOptions, "actViewProjectOptions", "&Project Options...",
         "The object kinds and names the project compares", agProjectOptions, QKeySequence()},
        {mwaViewOptions, "actViewOptions", "&Options...", "Kestrova's options", agOptions, QKeySequence()},
        {mwaViewCommandLine, "actViewCommandLine", "Show Command-Line &Arguments",
         "The arguments Kestrova was started with", -1, QKeySequence()},
        {mwaHelpContents, "actHelpContents", "&Help Contents", "Kestrova's help", agHelp, QKeySequence::HelpContents},
        {mwaContextHelp, "actContextHelp", "&What's This?", "Click on a part of the window to see its help",
         agContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {mwaWebUpdate, "actWebUpdate", "&Web Update", "Look for a newer release of Kestrova", agWebUpdate,
         QKeySequence()},
        {mwaSubmitFeedback, "actSubmitFeedback", "Submit &Feedback...", "Tell us what you think of Kestrova",
         agFeedback, QKeySequence()},
        {mwaHelpAbout, "actHelpAbout", "&About Kestrova...", "Version and copyright", agAbout, QKeySequence()},
    };
    return c_aDefs;
}

void TfrmMain::CreateActions() {
    for (const TQVMainActionDef& oDef : ActionTable()) {
        auto* pAction = new QAction(QString::fromUtf8(oDef.m_sCaption), this);
        pAction->setObjectName(QString::fromLatin1(oDef.m_sName));
        pAction->setStatusTip(QString::fromUtf8(oDef.m_sHint));
        pAction->setToolTip(QString::fromUtf8(oDef.m_sHint));
        if (oDef.m_iGlyph >= 0) pAction->setIcon(ActionIcon(static_cast<TQVActionGlyph>(oDef.m_iGlyph)));
        if (!oDef.m_oShortcut.isEmpty()) pAction->setShortcut(oDef.m_oShortcut);
        addAction(pAction);
        m_aActions[oDef.m_kId] = pAction;
    }
    Action(mwaViewShowOnlyDifferentNodes)->setCheckable(true);
    // Short captions for the tool bar.
    const std::pair<TQVMainAction, const char*> aIconTexts[] = {
        {mwaFileNew, "New"},
        {mwaFileOpen, "Open"},
        {mwaFileSave, "Save"},
        {mwaCompare, "Compare"},
        {mwaSwitchSourceAndTarget, "Switch"},
        {mwaNodeMakeTargetLikeSource, "Apply"},
        {mwaNodePreviewChangeFirst, "Preview"},
        {mwaNodeCompareSQLText, "SQL Text"},
        {mwaViewShowOnlyDifferentNodes, "Differences"},
        {mwaFileReports, "Reports"},
        {mwaViewOptions, "Options"},
        {mwaContextHelp, "What's This"},
    };
    for (const auto& [kAction, sText] : aIconTexts) Action(kAction)->setIconText(QString::fromUtf8(sText));
    Action(mwaCompare2)->setProperty(c_sHelpContext, c_iCompareButtonHelpContext);

    connect(Action(mwaFileExit), &QAction::triggered, this, &QWidget::close);
    connect(Action(mwaContextHelp), &QAction::triggered, this, &TfrmMain::EnterHelpMode);
    connect(Action(mwaViewCommandLine), &QAction::triggered, this, [this] {
        WideString wsText = u"Command-Line Parameters:\r\n";
        for (std::size_t i = 1; i < m_aArguments.size(); ++i) wsText += m_aArguments[i] + u"\r\n";
        VistaMessageDlg(this, wsText, mtInformation, {mbOK}, 0);
    });
}

void TfrmMain::CreateMenus() {
    QMenuBar* pBar = menuBar();
    pBar->setProperty(c_sHelpContext, c_iBarManagerHelpContext);
    QMenu* pFile = pBar->addMenu(QStringLiteral("&File"));
    pFile->setObjectName(QStringLiteral("mnuFile"));
    pFile->addAction(Action(mwaFileNew));
    pFile->addAction(Action(mwaFileOpen));
    m_pReopenMenu = pFile->addMenu(QStringLiteral("&Reopen"));
    m_pReopenMenu->setObjectName(QStringLiteral("itmReopenProject"));
    m_pHistoryMenu = m_pReopenMenu->addMenu(QStringLiteral("&Unsaved"));
    m_pHistoryMenu->setObjectName(QStringLiteral("itmCompareRedoComparison"));
    m_pHistoryMenu->menuAction()->setStatusTip(QStringLiteral("Repeat a previous comparison"));
    m_pReopenMenu->addSeparator();
    pFile->addAction(Action(mwaFileSave));
    pFile->addAction(Action(mwaFileSaveAs));
    pFile->addAction(Action(mwaFileClose));
    pFile->addSeparator();
    pFile->addAction(Action(mwaCompare));
    pFile->addSeparator();
    pFile->addAction(Action(mwaFileExit));

    QMenu* pSelect = pBar->addMenu(QStringLiteral("&Select"));
    pSelect->setObjectName(QStringLiteral("mnuSelect"));
    QMenu* pSource = pSelect->addMenu(QStringLiteral("&Source"));
    pSource->addAction(Action(mwaSelectSourceDatabase));
    pSource->addAction(Action(mwaBrowseSourceScript));
    QMenu* pTarget = pSelect->addMenu(QStringLiteral("&Target"));
    pTarget->addAction(Action(mwaSelectTargetDatabase));
    pTarget->addAction(Action(mwaBrowseTargetScript));
    pSelect->addSeparator();
    pSelect->addAction(Action(mwaSwitchSourceAndTarget));

    QMenu* pNode = pBar->addMenu(QStringLiteral("&Node"));
    pNode->setObjectName(QStringLiteral("mnuNode"));
    pNode->addAction(Action(mwaNodeMakeTargetLikeSource));
    pNode->addAction(Action(mwaNodePreviewChangeFirst));
    pNode->addAction(Action(mwaNodeCompareSQLText));

    QMenu* pView = pBar->addMenu(QStringLiteral("&View"));
    pView->setObjectName(QStringLiteral("mnuView"));
    pView->addAction(Action(mwaViewSourceFile));
    pView->addAction(Action(mwaViewTargetFile));
    pView->addAction(Action(mwaViewExcludedObjects));
    pView->addAction(Action(mwaViewShowOnlyDifferentNodes));
    pView->addSeparator();
    pView->addAction(Action(mwaFileReports));
    pView->addSeparator();
    pView->addAction(Action(mwaViewProjectOptions));
    pView->addAction(Action(mwaViewOptions));
    pView->addSeparator();
    pView->addAction(Action(mwaViewCommandLine));

    QMenu* pHelp = pBar->addMenu(QStringLiteral("&Help"));
    pHelp->setObjectName(QStringLiteral("mnuHelp"));
    pHelp->addAction(Action(mwaHelpContents));
    pHelp->addAction(Action(mwaContextHelp));
    pHelp->addSeparator();
    pHelp->addAction(Action(mwaWebUpdate));
    pHelp->addAction(Action(mwaSubmitFeedback));
    pHelp->addSeparator();
    pHelp->addAction(Action(mwaHelpAbout));

    for (QMenu* pMenu : pBar->findChildren<QMenu*>())
        connect(pMenu, &QMenu::aboutToShow, this, &TfrmMain::UpdateActions);
}

void TfrmMain::CreateToolBar() {
    m_pToolBar = addToolBar(QStringLiteral("Main"));
    m_pToolBar->setObjectName(QStringLiteral("tlbMain"));
    m_pToolBar->setProperty(c_sHelpContext, c_iBarManagerHelpContext);
    m_pToolBar->setMovable(false);
    m_pToolBar->setIconSize(QSize(16, 16));
    for (TQVMainAction k : {mwaFileNew, mwaFileOpen, mwaFileSave}) m_pToolBar->addAction(Action(k));
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(Action(mwaCompare));
    m_pToolBar->addAction(Action(mwaSwitchSourceAndTarget));
    m_pToolBar->addSeparator();
    for (TQVMainAction k : {mwaNodeMakeTargetLikeSource, mwaNodePreviewChangeFirst, mwaNodeCompareSQLText})
        m_pToolBar->addAction(Action(k));
    m_pToolBar->addSeparator();
    for (TQVMainAction k : {mwaViewShowOnlyDifferentNodes, mwaFileReports, mwaViewOptions})
        m_pToolBar->addAction(Action(k));
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(Action(mwaContextHelp));
    // The buttons' names give them their help contexts.
    const std::pair<TQVMainAction, const char*> aButtonNames[] = {
        {mwaFileNew, "tbtFileNew"},
        {mwaFileOpen, "tbtFileOpen"},
        {mwaFileSave, "tbtFileSave"},
        {mwaCompare, "tbtFileCompare"},
        {mwaSwitchSourceAndTarget, "tbtSwitchSourceAndTarget"},
        {mwaViewShowOnlyDifferentNodes, "tbtViewDisplayDifferentNodes"},
        {mwaFileReports, "tbtReports"},
        {mwaViewOptions, "tbtViewOptions"},
        {mwaContextHelp, "tbtContextHelp"},
    };
    for (const auto& [kAction, sButton] : aButtonNames)
        if (QWidget* pButton = m_pToolBar->widgetForAction(Action(kAction)))
            pButton->setObjectName(QString::fromLatin1(sButton));
}

void TfrmMain::CreateCentralArea() {
    auto* pCentral = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pCentral);
    pLayout->setContentsMargins(6, 6, 6, 0);

    // The page control: the selectors, or the two fixed captions of the diff launcher.
    auto* pTop = new QFrame(pCentral);
    pTop->setObjectName(QStringLiteral("pnlBaseTop"));
    auto* pTopLayout = new QVBoxLayout(pTop);
    pTopLayout->setContentsMargins(0, 0, 0, 0);
    m_pPages = new QStackedWidget(pTop);
    m_pPages->setObjectName(QStringLiteral("pgcMain"));
    m_pPages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    pTopLayout->addWidget(m_pPages);

    m_pTabDefault = new QWidget(m_pPages);
    m_pTabDefault->setObjectName(QStringLiteral("tabDefault"));
    auto* pGrid = new QGridLayout(m_pTabDefault);
    pGrid->setContentsMargins(0, 0, 0, 0);
    m_pSelectFile1 = new TfraSelectFile(u"&Source:", u"SourceRefMRUList", m_pTabDefault);
    m_pSelectFile1->setObjectName(QStringLiteral("fraSelectFile1"));
    m_pSelectFile2 = new TfraSelectFile(u"&Target:", u"TargetRefMRUList", m_pTabDefault);
    m_pSelectFile2->setObjectName(QStringLiteral("fraSelectFile2"));
    m_pCompareButton = new QPushButton(QStringLiteral("Compare"), m_pTabDefault);
    m_pCompareButton->setObjectName(QStringLiteral("btnCompare"));
    m_pCompareButton->setIcon(ActionIcon(agCompare));
    m_pCompareButton->setIconSize(QSize(24, 24));
    m_pCompareButton->setMinimumSize(110, 56);
    m_pCompareButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pCompareButton->setToolTip(Action(mwaCompare2)->toolTip());
    connect(m_pCompareButton, &QPushButton::clicked, Action(mwaCompare2), &QAction::trigger);
    pGrid->addWidget(m_pSelectFile1, 0, 0);
    pGrid->addWidget(m_pSelectFile2, 1, 0);
    pGrid->addWidget(m_pCompareButton, 0, 1, 2, 1);
    m_pPages->addWidget(m_pTabDefault);

    m_pTabDiffLauncher = new QWidget(m_pPages);
    m_pTabDiffLauncher->setObjectName(QStringLiteral("tabDiffLauncher"));
    auto* pCaptions = new QFormLayout(m_pTabDiffLauncher);
    m_pSourceCaption = new QLabel(m_pTabDiffLauncher);
    m_pSourceCaption->setObjectName(QStringLiteral("pnlDisplaySourceFileCaption"));
    m_pTargetCaption = new QLabel(m_pTabDiffLauncher);
    m_pTargetCaption->setObjectName(QStringLiteral("pnlDisplayTargetFileCaption"));
    for (QLabel* p : {m_pSourceCaption, m_pTargetCaption}) {
        p->setFrameShape(QFrame::StyledPanel);
        p->setTextFormat(Qt::PlainText);
    }
    pCaptions->addRow(QStringLiteral("Source:"), m_pSourceCaption);
    pCaptions->addRow(QStringLiteral("Target:"), m_pTargetCaption);
    m_pPages->addWidget(m_pTabDiffLauncher);
    pLayout->addWidget(pTop);

    // The bottom area: its caption holds the start prompt while no result is shown.
    m_pBottomInfo = new QFrame(pCentral);
    m_pBottomInfo->setObjectName(QStringLiteral("pnlBaseBottomInfo"));
    m_pBottomInfo->setFrameShape(QFrame::StyledPanel);
    auto* pBottomLayout = new QVBoxLayout(m_pBottomInfo);
    pBottomLayout->setContentsMargins(0, 0, 0, 0);
    m_pBottomInfoCaption = new QLabel(m_pBottomInfo);
    m_pBottomInfoCaption->setObjectName(QStringLiteral("lblBaseBottomInfoCaption"));
    m_pBottomInfoCaption->setAlignment(Qt::AlignCenter);
    m_pBottomInfoCaption->setWordWrap(true);
    m_pBottomInfoCaption->setTextFormat(Qt::PlainText);
    QFont oPromptFont = m_pBottomInfoCaption->font();
    oPromptFont.setBold(true);
    m_pBottomInfoCaption->setFont(oPromptFont);
    m_pBottomInfoCaption->setForegroundRole(QPalette::Mid);
    pBottomLayout->addWidget(m_pBottomInfoCaption, 1);

    m_pResultsPanel = new QWidget(m_pBottomInfo);
    m_pResultsPanel->setObjectName(QStringLiteral("pnlBaseComparisonResults"));
    auto* pResultsLayout = new QVBoxLayout(m_pResultsPanel);
    pResultsLayout->setContentsMargins(0, 0, 0, 0);
    auto* pSplitter = new QSplitter(Qt::Horizontal, m_pResultsPanel);
    m_pTree = new QTreeView(pSplitter);
    m_pTree->setObjectName(QStringLiteral("tvwMainW"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setUniformRowHeights(true);
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    pSplitter->addWidget(m_pTree);

    auto* pDetail = new QWidget(pSplitter);
    pDetail->setObjectName(QStringLiteral("pnlDetail"));
    auto* pDetailLayout = new QVBoxLayout(pDetail);
    pDetailLayout->setContentsMargins(6, 0, 0, 0);
    auto* pItem = new QGroupBox(QStringLiteral("Selected item"), pDetail);
    auto* pForm = new QFormLayout(pItem);
    auto MakeField = [&](const char* p_sName) {
        auto* p = new QLineEdit(pItem);
        p->setObjectName(QString::fromLatin1(p_sName));
        p->setReadOnly(true);
        return p;
    };
    m_pItemName = MakeField("edtItemNameW");
    m_pItemType = MakeField("edtItemTypeW");
    m_pComparisonResult = MakeField("edtComparisonResultW");
    m_pScript1OpType = MakeField("edtScript1OpTypeW");
    m_pScript2OpType = MakeField("edtScript2OpTypeW");
    m_pBrowseScript1 = new QPushButton(QStringLiteral("Browse..."), pItem);
    m_pBrowseScript1->setObjectName(QStringLiteral("btnBrowseScript1"));
    m_pBrowseScript2 = new QPushButton(QStringLiteral("Browse..."), pItem);
    m_pBrowseScript2->setObjectName(QStringLiteral("btnBrowseScript2"));
    auto WithButton = [&](QLineEdit* p_pEdit, QPushButton* p_pButton) {
        auto* pRow = new QWidget(pItem);
        auto* pRowLayout = new QHBoxLayout(pRow);
        pRowLayout->setContentsMargins(0, 0, 0, 0);
        pRowLayout->addWidget(p_pEdit, 1);
        pRowLayout->addWidget(p_pButton);
        p_pButton->setEnabled(false);
        return pRow;
    };
    pForm->addRow(QStringLiteral("Name:"), m_pItemName);
    pForm->addRow(QStringLiteral("Type:"), m_pItemType);
    pForm->addRow(QStringLiteral("Result:"), m_pComparisonResult);
    pForm->addRow(QStringLiteral("Source:"), WithButton(m_pScript1OpType, m_pBrowseScript1));
    pForm->addRow(QStringLiteral("Target:"), WithButton(m_pScript2OpType, m_pBrowseScript2));
    m_pDescription = new QTextEdit(pItem);
    m_pDescription->setObjectName(QStringLiteral("rteDescriptionW"));
    m_pDescription->setReadOnly(true);
    m_pDescription->setAcceptRichText(false);
    pForm->addRow(QStringLiteral("Differences:"), m_pDescription);
    pDetailLayout->addWidget(pItem, 1);

    auto* pKinds = new QGroupBox(QStringLiteral("Compared object kinds"), pDetail);
    auto* pKindsGrid = new QGridLayout(pKinds);
    const std::pair<const char*, const char*> aKinds[] = {
        {"dckStoredProcs", "Stored procedures"},
        {"dckFunctions", "Functions"},
        {"dckViews", "Views"},
        {"dckTables", "Tables"},
        {"dckDefaults", "Defaults"},
        {"dckTriggers", "Triggers"},
        {"dckRules", "Rules"},
        {"dckUDDTs", "UDTs"},
        {"dckExtendedProps", "Extended properties"},
    };
    int i = 0;
    for (const auto& [sName, sCaption] : aKinds) {
        auto* pCheck = new QCheckBox(QString::fromUtf8(sCaption), pKinds);
        pCheck->setObjectName(QString::fromLatin1(sName));
        // Shows the project's choice; the project options dialog changes it.
        pCheck->setAttribute(Qt::WA_TransparentForMouseEvents);
        pCheck->setFocusPolicy(Qt::NoFocus);
        pKindsGrid->addWidget(pCheck, i / 3, i % 3);
        m_aDisplayChecks.push_back(pCheck);
        ++i;
    }
    pDetailLayout->addWidget(pKinds);
    pSplitter->addWidget(pDetail);
    pSplitter->setStretchFactor(0, 3);
    pSplitter->setStretchFactor(1, 2);
    pResultsLayout->addWidget(pSplitter);
    pBottomLayout->addWidget(m_pResultsPanel, 1);
    pLayout->addWidget(m_pBottomInfo, 1);
    setCentralWidget(pCentral);

    connect(m_pSelectFile1, &TfraSelectFile::TextChanged, this, &TfrmMain::UpdateActions);
    connect(m_pSelectFile2, &TfraSelectFile::TextChanged, this, &TfrmMain::UpdateActions);
    connect(Action(mwaBrowseSourceScript), &QAction::triggered, m_pSelectFile1, &TfraSelectFile::actSelectFileExecute);
    connect(Action(mwaBrowseTargetScript), &QAction::triggered, m_pSelectFile2, &TfraSelectFile::actSelectFileExecute);
    connect(Action(mwaSelectSourceDatabase), &QAction::triggered, m_pSelectFile1,
            &TfraSelectFile::actBrowseDatabasesExecute);
    connect(Action(mwaSelectTargetDatabase), &QAction::triggered, m_pSelectFile2,
            &TfraSelectFile::actBrowseDatabasesExecute);
    connect(Action(mwaViewSourceFile), &QAction::triggered, m_pSelectFile1, &TfraSelectFile::actViewFileExecute);
    connect(Action(mwaViewTargetFile), &QAction::triggered, m_pSelectFile2, &TfraSelectFile::actViewFileExecute);
}

void TfrmMain::CreateStatusBar() {
    QStatusBar* pBar = statusBar();
    pBar->setObjectName(QStringLiteral("stbMain"));
    pBar->setSizeGripEnabled(true);
    m_pFeedbackPane = new QLabel(pBar);
    m_pFeedbackPane->setObjectName(QStringLiteral("rzspnFeedback"));
    m_pFeedbackPane->setPixmap(ActionIcon(agFeedback).pixmap(16, 16));
    m_pFeedbackPane->setFrameShape(QFrame::Panel);
    m_pFeedbackPane->setFrameShadow(QFrame::Sunken);
    m_pFeedbackPane->setToolTip(QStringLiteral("Send us your suggestions or report a defect"));
    m_pMessagePane = new QLabel(pBar);
    m_pMessagePane->setObjectName(QStringLiteral("rzspnMessage"));
    m_pMessagePane->setTextFormat(Qt::PlainText);
    m_pMessagePane->setMinimumWidth(200);
    m_pProgressBar = new QProgressBar(pBar);
    m_pProgressBar->setObjectName(QStringLiteral("rzprgProgress"));
    m_pProgressBar->setMaximumWidth(220);
    m_pProgressBar->setTextVisible(true);
    m_pProgressBar->setVisible(false);
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), pBar);
    m_pCancelButton->setObjectName(QStringLiteral("btnCancelComparison"));
    m_pCancelButton->setToolTip(QStringLiteral("Stop the comparison: nothing of it is shown"));
    m_pCancelButton->setVisible(false);
    connect(m_pCancelButton, &QPushButton::clicked, this, [this] {
        if (m_pApplying) {
            m_pApplying->Cancel();
            m_pCancelButton->setEnabled(false);
            SetStatusText(u"Cancelling...");
            return;
        }
        if (!m_oRun) return;
        m_oRun->m_bCancelRequested = true;
        m_pCancelButton->setEnabled(false);
        SetStatusText(u"Cancelling...");
    });
    m_pFillerPane = new QLabel(pBar);
    m_pFillerPane->setObjectName(QStringLiteral("rzspnFiller"));
    pBar->addWidget(m_pFeedbackPane);
    pBar->addWidget(m_pMessagePane, 1);
    pBar->addPermanentWidget(m_pProgressBar);
    pBar->addPermanentWidget(m_pCancelButton);
    pBar->addPermanentWidget(m_pFillerPane);
}

void TfrmMain::ConnectCommands() {
    connect(Action(mwaCompare), &QAction::triggered, this, &TfrmMain::actCompareExecute);
    connect(Action(mwaCompare2), &QAction::triggered, this, &TfrmMain::actCompareExecute);
    connect(Action(mwaSwitchSourceAndTarget), &QAction::triggered, this, [this] {
        actSwitchSourceAndTargetExecute();
        AppContext().SaveCompareProjectState();
    });
    connect(Action(mwaViewShowOnlyDifferentNodes), &QAction::triggered, this,
            &TfrmMain::actViewShowOnlyDifferentNodesExecute);
    connect(Action(mwaFileNew), &QAction::triggered, this, [this] {
        if (AskSaveChanges()) NewProjectAndClear();
    });
    connect(Action(mwaFileOpen), &QAction::triggered, this, [this] {
        if (!AskSaveChanges()) return;
        WideString wsFile;
        if (m_pChooseProjectFile) {
            wsFile = m_pChooseProjectFile(false);
        } else {
            QFileDialog oDialog(this, QStringLiteral("Select Kestrova Project File"));
            oDialog.setFileMode(QFileDialog::ExistingFile);
            oDialog.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Kestrova Project Files (*.kvx)")});
            oDialog.selectNameFilter(QStringLiteral("Kestrova Project Files (*.kvx)"));
            oDialog.setDefaultSuffix(QStringLiteral("kvx"));
            FitFileDialogColumns(oDialog);
            if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
                wsFile = W(oDialog.selectedFiles().front());
        }
        if (wsFile.empty()) return;
        WideString wsProblem;
        bool bLoaded = false;
        try {
            bLoaded = LoadProjectFile(wsFile, wsProblem);
        } catch (const std::exception& e) {
            wsProblem = Utf8ToWide(e.what());
        }
        if (!bLoaded) VistaMessageDlg(this, wsProblem, mtWarning, {mbOK, mbHelp}, 2028);
    });
    connect(Action(mwaFileSave), &QAction::triggered, this, [this] {
        ProjectRefsFromSelectors();
        if (m_sProjectFileName.empty()) {
            SaveProjectAs();
            return;
        }
        try {
            SaveProjectFile(m_sProjectFileName);
        } catch (const std::exception& e) {
            VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        }
    });
    connect(Action(mwaFileSaveAs), &QAction::triggered, this, [this] {
        ProjectRefsFromSelectors();
        SaveProjectAs();
    });
    connect(Action(mwaFileClose), &QAction::triggered, this, [this] {
        if (AskSaveChanges()) CloseProject();
    });
}

// ---- first showing ------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* p_pEvent) {
    QMainWindow::showEvent(p_pEvent);
    if (m_bShownOnce) return;
    m_bShownOnce = true;
    // The first showing's work runs as the next event, inside the message loop, so that
    // what it posts and how it ends the program behave as at any later moment.
    QMetaObject::invokeMethod(this, &TfrmMain::FormShow, Qt::QueuedConnection);
}

void TfrmMain::FormShow() {
    Trace(u"FormShow");
    TQVRunState& oState = RunState();
    m_pCompareButton->setProperty(c_sHelpContext, c_iCompareButtonHelpContext);
    menuBar()->setProperty(c_sHelpContext, c_iBarManagerHelpContext);
    m_sFormBaseCaption = W(windowTitle());

    if (!m_bSQLClientInstalled && AppOptions().IsFirstTimeRunNewVersion())
        VistaMessageDlg(this,
                        u"The SQLDMO or SQLOLE libraries need to be installed in order to generate database scripts.  "
                        u"You should use SQL Server Setup to enable the full capabilities of Kestrova.",
                        mtWarning, {mbOK, mbHelp}, c_iNoSQLClientWarningId);

    HideProgressBar();
    m_oCommandLineRequest = TQVComparisonRequest();

    if (!ProcessCommandLine()) return;
    UpdateActions();

    if (!m_bCommandLineErrorPending) {
        if (!m_oCommandLineRequest.m_wsSourceCaption.empty())
            ShowDiffLauncherPage(m_oCommandLineRequest.m_wsSourceCaption, m_oCommandLineRequest.m_wsTargetCaption);
        else
            ShowDefaultPage();
        if (!oState.g_bBatchMode) ScheduleUpdateCheck();
    } else {
        ShowDefaultPage();
    }
    PostShowUpgradeWarnings();

    ProjectRefsFromSelectors();
    AppContext().SaveProjectState();
    UpdateTitle();
    UpdateProjectOptionsDisplay();
    ShowHintText(u"");
    if (m_aArguments.size() <= 1) ReopenLastProject();
    Trace(u"FormShow complete");
}

bool TfrmMain::ProcessCommandLine() {
    Trace(u"ProcessCommandLine");
    TQVCommandLineResult oCommandLine;
    try {
        oCommandLine = qv::ProcessCommandLine(m_aArguments);
    } catch (const std::exception& e) {
        // A project file that cannot be opened: shown, and the window stays open.
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return true;
    }
    m_oCommandLineRequest = oCommandLine.m_oRequest;
    switch (oCommandLine.m_kRoad) {
        case clrNone: break;
        case clrProjectFile:
        case clrInteractive:
            m_pSelectFile1->SetText(oCommandLine.m_wsSourceText);
            m_pSelectFile2->SetText(oCommandLine.m_wsTargetText);
            break;
        case clrImmediate:
            m_pSelectFile1->SetText(oCommandLine.m_wsSourceText);
            m_pSelectFile2->SetText(oCommandLine.m_wsTargetText);
            PostStartComparison();
            break;
        case clrBatch: PostRunBatch(); break;
        case clrError: SetCommandLineError(oCommandLine.m_wsErrorText, oCommandLine.m_iErrorId); break;
        case clrReset:
            ResetRoad();
            return false;
    }
    return true;
}

void TfrmMain::ResetRoad() {
    // The settings are gone: no window may write its place back on the way out.
    for (TSaveFormPos* pSaver : TSaveFormPos::AllSavers()) pSaver->SetEnabled(false);
    if (m_pSaveFormPos != nullptr) m_pSaveFormPos->SetEnabled(false);
    EndProgram(c_iExitOk);
}

void TfrmMain::ScheduleUpdateCheck() {
    TAppOptions& oOptions = AppOptions();
    const double dNow = NowAsDateTime();
    if (!IsUpdateCheckDue(oOptions.WebUpdateMethod(), oOptions.IsFirstTimeRun(), oOptions.WebUpdateLastCheck(),
                          oOptions.WebUpdateScheduleDays(), dNow))
        return;
    PostCheckForUpdates();
    if (oOptions.WebUpdateMethod() == wumScheduled && !oOptions.IsFirstTimeRun()) {
        oOptions.SetWebUpdateLastCheck(static_cast<double>(static_cast<long long>(dNow)));
        try {
            oOptions.SaveToRegistry();
        } catch (const std::exception&) {
            // The next start checks again.
        }
    }
}

bool IsUpdateCheckDue(TROVerIredevMethod p_kMethod, bool p_bFirstTimeRun, double p_dLastCheck, int p_iDays,
                      double p_dNow) {
    switch (p_kMethod) {
        case wumEveryLaunch: return true;
        case wumScheduled: return p_bFirstTimeRun || p_dLastCheck + p_iDays < p_dNow;
        case wumManual: return p_bFirstTimeRun;
    }
    return false;
}

TQVCompareOptions CurrentCompareOptions() { return CompareOptionsOf(AppOptions(), CurrentProject().Options()); }

TQVChangeScriptSettings CurrentChangeScriptSettings() {
    return ChangeScriptSettingsOf(AppOptions(), CurrentProject().Options());
}

double NowAsDateTime() {
    const QDateTime oNow = QDateTime::currentDateTime();
    const QDate oBase(1899, 12, 30);
    const QTime oTime = oNow.time();
    return static_cast<double>(oBase.daysTo(oNow.date())) + oTime.msecsSinceStartOfDay() / 86400000.0;
}

void TfrmMain::ApplyOptionsToDisplay(const TAppOptions& p_oOptions) {
    m_pSelectFile1->Setup(p_oOptions.DBExplorerIncludeSystemTables(), p_oOptions.SelectButton1IsDatabase(),
                          p_oOptions.DBRefAutoCompletion(), this);
    m_pSelectFile2->Setup(p_oOptions.DBExplorerIncludeSystemTables(), p_oOptions.SelectButton2IsDatabase(),
                          p_oOptions.DBRefAutoCompletion(), this);
    if (!m_bSQLClientInstalled) {
        m_pSelectFile1->DisableDBBrowse();
        m_pSelectFile2->DisableDBBrowse();
    }
    SetStatusIconSet(p_oOptions.LookAndFeelStatusIconSet());
    // The tool bar's look: the plain styles show glyphs only, the richer ones their captions.
    switch (TAppOptions::GetEffectiveLookAndFeel(p_oOptions.LookAndFeel())) {
        case bmsStandard:
        case bmsFlat:
        case bmsEnhanced: m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
        case bmsXP:
        case bmsOffice11:
        case bmsUseLookAndFeel: m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
    }
    // The help pointer reads as its picture (its tip names it): with its caption the bar hid
    // its last commands behind the overflow button at the window's first size.
    if (auto* pHelp = qobject_cast<QToolButton*>(m_pToolBar->widgetForAction(Action(mwaContextHelp))))
        pHelp->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TfrmMain::ShowDefaultPage() {
    RunState().g_bDiffLauncherMode = false;
    m_pPages->setCurrentWidget(m_pTabDefault);
    Action(mwaRedoCompare)->setEnabled(true);
    m_pHistoryMenu->setEnabled(true);
    m_pSelectFile1->EditBox()->setFocus();
    UpdateActions();
}

void TfrmMain::ShowDiffLauncherPage(const WideString& p_wsSourceCaption, const WideString& p_wsTargetCaption) {
    RunState().g_bDiffLauncherMode = true;
    m_pSourceCaption->setText(Q(p_wsSourceCaption));
    m_pTargetCaption->setText(Q(p_wsTargetCaption));
    m_pPages->setCurrentWidget(m_pTabDiffLauncher);
    Action(mwaRedoCompare)->setEnabled(false);
    UpdateActions();
}

// ---- closing --------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* p_pEvent) {
    if (m_bHelpMode) {
        // The close button in help mode asks for its help instead.
        p_pEvent->ignore();
        HelpModeFound(c_iHelpContextClose);
        return;
    }
    if (m_bBusyProcessing || !AskSaveChanges()) {
        p_pEvent->ignore();
        return;
    }
    AppOptions().SetLastProjectWasUnnamed(m_sProjectFileName.empty());
    try {
        AppOptions().SaveToRegistry();
    } catch (const std::exception&) {
        // Settings that cannot be written are lost; closing goes on.
    }
    p_pEvent->accept();
    if (m_pSaveFormPos != nullptr) m_pSaveFormPos->SaveState();
    m_bClosing = true;
    EndProgram(c_iExitOk);
}

void TfrmMain::EndProgram(int p_iExitCode) {
    Trace(u"EndProgram " + IntToWide(p_iExitCode));
    if (m_pEndProgram) m_pEndProgram(p_iExitCode);
}

void TfrmMain::DeleteFilesOnExit() {
    TQVRunState& oState = RunState();
    if (!oState.g_bDeleteFilesOnExit) return;
    // Only the files this run made itself; the user's own scripts are never deleted.
    for (const WideString& wsFile : oState.m_oFilesMadeByProgram) DeleteFileIfExists(wsFile);
}

// ---- the private window messages --------------------------------------------------------------

void TfrmMain::PostRunBatch() { QMetaObject::invokeMethod(this, &TfrmMain::WMRunBatch, Qt::QueuedConnection); }
void TfrmMain::PostStartComparison() {
    QMetaObject::invokeMethod(this, &TfrmMain::WMStartComparison, Qt::QueuedConnection);
}
void TfrmMain::PostCheckForUpdates() {
    QMetaObject::invokeMethod(this, &TfrmMain::WMCheckForUpdates, Qt::QueuedConnection);
}
void TfrmMain::PostCommandLineErrorExit() {
    QMetaObject::invokeMethod(this, &TfrmMain::WMCommandLineErrorExit, Qt::QueuedConnection);
}
void TfrmMain::PostShowUpgradeWarnings() {
    QMetaObject::invokeMethod(this, &TfrmMain::WMShowUpgradeWarnings, Qt::QueuedConnection);
}

void TfrmMain::SetCommandLineError(const WideString& p_wsText, int p_iMessageId) {
    m_bCommandLineErrorPending = true;
    m_wsCommandLineErrorText = p_wsText;
    m_iCommandLineErrorId = p_iMessageId;
    PostCommandLineErrorExit();
}

void TfrmMain::WMRunBatch() {
    Trace(u"WMRunBatch");
    hide();
    TQVCompareDriver oDriver;
    EndProgram(oDriver.RunComparison(m_oCommandLineRequest).Outcome().m_kResult == crSuccess ? c_iExitOk : c_iExitFailed);
}

void TfrmMain::WMStartComparison() {
    Trace(u"WMStartComparison");
    StartComparison(true);
    AppContext().SaveCompareProjectState();
}

void TfrmMain::WMCommandLineErrorExit() {
    if (!m_bCommandLineErrorPending) return;
    // Several posts may be pending; the first one shows the last error and ends the run.
    m_bCommandLineErrorPending = false;
    Trace(u"WMCommandLineErrorExit");
    hide();
    const bool bHelpText = m_iCommandLineErrorId == c_iHelpTextId;
    VistaMessageDlg(this, m_wsCommandLineErrorText, bHelpText ? mtInformation : mtWarning, {mbOK, mbHelp},
                    m_iCommandLineErrorId);
    EndProgram(bHelpText ? c_iExitOk : c_iExitCommandLineError);
}

// ---- status display -------------------------------------------------------------------------

void TfrmMain::SetStatusText(const WideString& p_wsText) {
    m_pMessagePane->setForegroundRole(QPalette::WindowText);
    m_pMessagePane->setText(Q(p_wsText));
}

void TfrmMain::ShowStatus(const WideString& p_wsText) {
    SetStatusText(p_wsText);
    ProcessMessages();
}

void TfrmMain::ShowHintText(const WideString& p_wsText) {
    if (!p_wsText.empty()) {
        SetStatusText(p_wsText);
        return;
    }
    // The idle state of the pane beside the feedback glyph.
    m_pMessagePane->setForegroundRole(QPalette::Dark);
    m_pMessagePane->setText(QStringLiteral("feedback"));
}

void TfrmMain::SetProgressMaximum(int p_iCount) {
    if (p_iCount < 0) throw ERangeError(u"Progress maximum out of range: " + IntToWide(p_iCount));
    m_pProgressBar->setMaximum(p_iCount);
    m_pProgressBar->setValue(0);
    ProcessMessages();
}

void TfrmMain::SetProgressPosition(int p_iPosition) {
    m_pProgressBar->setValue(std::min(std::max(p_iPosition, 0), m_pProgressBar->maximum()));
}

void TfrmMain::ShowProgressBar() {
    m_pProgressBar->setVisible(true);
    ProcessMessages();
}

void TfrmMain::HideProgressBar() {
    m_pProgressBar->setVisible(false);
    SetStatusText(u"");
    ProcessMessages();
}

void TfrmMain::ClearResultsDisplay() {
    // The comparison leaves the screen, and with it everything that acted on it: the tree,
    // the selected node, the preview's Proceed and the commands.
    if (m_pTreeModel != nullptr) {
        ForgetNodeWindows();
        m_bDisableEvents = true;
        m_pTreeModel->Clear();
        m_bDisableEvents = false;
    }
    m_pSelectedNodeData = nullptr;
    ShowDetailOfNode(nullptr);
    m_pResultsPanel->setVisible(false);
    m_pBottomInfoCaption->setVisible(true);
    m_pBottomInfoCaption->clear();
    UpdateActions();
}

void TfrmMain::ShowResultsDisplay() {
    m_pBottomInfoCaption->clear();
    m_pBottomInfoCaption->setVisible(false);
    m_pResultsPanel->setVisible(true);
    UpdateActions();
}

void TfrmMain::ShowStartPrompt() { m_pBottomInfoCaption->setText(Q(c_wsStartPrompt)); }

bool TfrmMain::HasComparisonResult() const { return !m_pResultsPanel->isHidden(); }

void TfrmMain::SetStatusIconSet(TStatusIconSet p_kSet) {
    switch (p_kSet) {
        case sisMissingAndExtra:
        case sisSourceAndTargetDim:
        case sisSourceAndTarget:
            m_kStatusIconSet = p_kSet;
            if (m_pTree != nullptr) m_pTree->viewport()->update();
            return;
    }
    throw EQVKestrovaGeneral(u"Internal Error: Unsupported Status Icon Set");
}

void TfrmMain::UpdateActions() {
    // The one rule for every command: what it can act on is what the window shows now. While
    // a comparison is prepared or run nothing but Exit and About acts; a command on the
    // comparison needs one on screen, and the node commands a node of it.
    const bool bIdle = !m_bBusyProcessing;
    const bool bResult = bIdle && HasComparisonResult();
    for (TQVMainAction k : {mwaViewOptions, mwaHelpContents, mwaContextHelp, mwaWebUpdate, mwaFileOpen, mwaFileNew,
                            mwaFileSave, mwaFileSaveAs, mwaFileClose, mwaViewProjectOptions, mwaSubmitFeedback,
                            mwaViewShowOnlyDifferentNodes})
        Action(k)->setEnabled(bIdle);
    const bool bBothSides = !m_pSelectFile1->Text().empty() && !m_pSelectFile2->Text().empty();
    Action(mwaCompare)->setEnabled(bBothSides && bIdle);
    Action(mwaCompare2)->setEnabled(bBothSides && bIdle);
    m_pCompareButton->setEnabled(bBothSides && bIdle);
    Action(mwaSwitchSourceAndTarget)->setEnabled(bBothSides && bIdle);
    Action(mwaRedoCompare)->setEnabled(bIdle && m_pHistoryMenu->actions().size() >= 2 && !RunState().g_bDiffLauncherMode);
    Action(mwaFileReports)->setEnabled(bResult);
    Action(mwaViewCommandLine)->setEnabled(m_aArguments.size() > 1);
    Action(mwaBrowseSourceScript)->setEnabled(bIdle);
    Action(mwaBrowseTargetScript)->setEnabled(bIdle);
    Action(mwaSelectSourceDatabase)->setEnabled(bIdle && m_pSelectFile1->BrowseDatabasesAction()->isEnabled());
    Action(mwaSelectTargetDatabase)->setEnabled(bIdle && m_pSelectFile2->BrowseDatabasesAction()->isEnabled());
    Action(mwaViewSourceFile)->setEnabled(bIdle);
    Action(mwaViewTargetFile)->setEnabled(bIdle);
    // No help file ships with this build: the contents have nothing to open.
    Action(mwaHelpContents)->setEnabled(false);
    UpdateNodeActions();
    UpdateDialogActions();
}

bool TfrmMain::event(QEvent* p_pEvent) {
    if (p_pEvent->type() == QEvent::StatusTip) {
        // The hints of the menus and tool bar; the status line keeps the work's texts while
        // a comparison runs.
        if (!m_bBusyProcessing) ShowHintText(W(static_cast<QStatusTipEvent*>(p_pEvent)->tip()));
        return true;
    }
    return QMainWindow::event(p_pEvent);
}

// ---- context-help mode ----------------------------------------------------------------------

void TfrmMain::EnterHelpMode() {
    if (m_bHelpMode) return;
    Trace(u"EnterHelpMode");
    m_bHelpMode = true;
    m_bHandled = false;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    QEventLoop oLoop;
    while (m_bHelpMode) oLoop.processEvents(QEventLoop::WaitForMoreEvents);
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    Trace(u"LeaveHelpMode");
}

void TfrmMain::LeaveHelpMode() {
    m_bHelpMode = false;
    // Wakes the help loop's wait.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);
}

void TfrmMain::HelpModeFound(int p_iContext) {
    LeaveHelpMode();
    m_bHandled = true;
    ShowHelpContext(p_iContext);
}

bool TfrmMain::eventFilter(QObject* p_pWatched, QEvent* p_pEvent) {
    if (m_bHelpMode) return HelpModeFilter(p_pWatched, p_pEvent);
    if (p_pWatched == m_pFeedbackPane && FollowFeedbackGlyphMouse(m_pFeedbackPane, p_pEvent))
        ShowFeedbackForm(this, u"Main Form", FeedbackFormData());
    return QMainWindow::eventFilter(p_pWatched, p_pEvent);
}

bool TfrmMain::HelpModeFilter(QObject* p_pWatched, QEvent* p_pEvent) {
    switch (p_pEvent->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(p_pEvent)->key() == Qt::Key_Escape) {
                LeaveHelpMode();
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* pMouse = static_cast<QMouseEvent*>(p_pEvent);
            auto* pWidget = qobject_cast<QWidget*>(p_pWatched);
            if (pWidget == nullptr || pMouse->button() != Qt::LeftButton) return false;
            // Menus open as usual, so that a command can be chosen for its help.
            if (qobject_cast<QMenuBar*>(pWidget) != nullptr || qobject_cast<QMenu*>(pWidget) != nullptr) return false;
            int iContext = EffectiveHelpContext(pWidget);
            if (auto* pButton = qobject_cast<QToolButton*>(pWidget);
                iContext == 0 && pButton != nullptr && pButton->defaultAction())
                iContext = pButton->defaultAction()->property(c_sHelpContext).toInt();
            if (iContext == 0) iContext = HelpContextOf(pWidget);
            if (iContext != 0) HelpModeFound(iContext);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* pMenu = qobject_cast<QMenu*>(p_pWatched);
            if (pMenu == nullptr) return qobject_cast<QMenuBar*>(p_pWatched) == nullptr;
            QAction* pAction = pMenu->actionAt(static_cast<QMouseEvent*>(p_pEvent)->position().toPoint());
            if (pAction == nullptr || pAction->menu() != nullptr) return false;
            // A chosen command: its help, else that of the menus; the command does not run.
            int iContext = pAction->property(c_sHelpContext).toInt();
            if (iContext == 0) iContext = c_iBarManagerHelpContext;
            for (QWidget* p = pMenu; p != nullptr;) {
                auto* pOpen = qobject_cast<QMenu*>(p);
                if (pOpen == nullptr) break;
                pOpen->close();
                p = pOpen->parentWidget();
            }
            HelpModeFound(iContext);
            return true;
        }
        default: return false;
    }
}

}  // namespace qv
