/*
 * Shows the messages gathered about one or more SQL scripts in a one-column grid, and opens the
 * script a message belongs to. A caller empties the log with ClearErrors, announces each script
 * with BeginScript and then adds that script's messages with AddErrorWide, in this order, because
 * a message takes its file from the script begun last. The rows live in m_aMessages, and AppendRow
 * keeps the grid in step, so that a grid row is also an index into that vector. Headings are rows
 * too, and the count and the feedback data skip them. The buttons and the double click go through
 * SelectedRow and RowFileName to find the file, then open an external program or the built-in
 * viewer.
 */
#include "QVKRV_MessageLogForm.h"

#include <QAction>
#include <algorithm>
#include <cctype>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QVFileDialogs.h"
#include "QVEditObjects.h"
#include "QVException.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_ExternalPrograms.h"
#include "QVKRV_QtServices.h"
#include "QVSaveFormPos.h"
#include "QVWideStd.h"
#include "QVWinStd.h"
#include "VistaHelper.h"

namespace qv {

namespace {

constexpr const char16_t* c_wsFormPositionKey = u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\MessageLogForm";

// The note as one paragraph. It names no help desk: this build has none to send the log to.
const char* const c_sNote =
    "Note: Often parse errors indicate unusual syntax.  In many cases these parse errors may be ignored and the "
    "comparison results will be fairly accurate.  If you are concerned about the errors displayed above, then please "
    "save this log to a file and check the statements it names.  To view the SQL script you may use the buttons "
    "below, or double-click a message to see its line.";

// A push button in a QDialog is an auto-default one unless told otherwise, and Enter could then
// press it.
QPushButton* Button(const char* p_sName, const QString& p_sCaption) {
    auto* pButton = new QPushButton(p_sCaption);
    pButton->setObjectName(QString::fromLatin1(p_sName));
    pButton->setAutoDefault(false);
    return pButton;
}

}  // namespace

TfrmMessageLog::TfrmMessageLog(QWidget* p_pParent) : TQVDialog(p_pParent, "frmMessageLog", QStringLiteral("Message Log")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(600, 180);
    ApplyVistaFormFont(this);

    m_pGrid = new QTableWidget(1, 1);
    m_pGrid->setObjectName(QStringLiteral("grdLogW"));
    SetHelpContext(m_pGrid, 1015);
    m_pGrid->setHorizontalHeaderLabels({QStringLiteral("Message")});
    m_pGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pGrid->horizontalHeader()->setStretchLastSection(true);
    m_pGrid->verticalHeader()->hide();
    m_pGrid->verticalHeader()->setDefaultSectionSize(18);
    m_pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each message keeps to one line; a text too long for the column ends in an ellipsis, and the
    // tooltip from SetRowText shows it whole.
    m_pGrid->setWordWrap(false);
    m_pGrid->setTextElideMode(Qt::ElideRight);
    connect(m_pGrid, &QTableWidget::cellDoubleClicked, this, [this] { grdLogWDblClick(); });

    auto* pCopy = new QAction(QStringLiteral("&Copy"), this);
    pCopy->setObjectName(QStringLiteral("actEditCopy"));
    pCopy->setShortcut(QKeySequence::Copy);
    // Together with adding the action to the grid, this limits the shortcut to when the grid has
    // the focus, so the selectable labels keep their own copy command.
    pCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(pCopy, &QAction::triggered, this, &TfrmMessageLog::actEditCopyExecute);
    m_pGrid->addAction(pCopy);
    m_pGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pGrid, &QWidget::customContextMenuRequested, this, [this, pCopy](const QPoint& p_oPos) {
        pCopy->setEnabled(!m_aMessages.empty());
        QMenu oMenu(this);
        oMenu.addAction(pCopy);
        // For a scroll area such as this grid the requested position is relative to the viewport,
        // not to the outer widget.
        oMenu.exec(m_pGrid->viewport()->mapToGlobal(p_oPos));
    });

    m_pNote = new QLabel(QString::fromLatin1(c_sNote));
    m_pNote->setObjectName(QStringLiteral("rteInfo"));
    m_pNote->setWordWrap(true);
    m_pNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pNote->setFrameShape(QFrame::StyledPanel);
    m_pNote->setMargin(4);

    QPushButton* pEditor = Button("btnViewSQLScript", QStringLiteral("View SQL Script in Editor"));
    pEditor->setToolTip(QStringLiteral(
        "Open the script in the SQL editor of the options, at the selected message's "
        "line, else in the desktop's program for it"));
    QPushButton* pNotepad = Button("btnViewInNotepad", QStringLiteral("View SQL Script in Text Editor"));
    pNotepad->setToolTip(QStringLiteral(
        "Open the script in the text editor named by $VISUAL or $EDITOR, else the "
        "desktop's program for it"));
    QPushButton* pSave = Button("btnSave", QStringLiteral("&Save"));
    QPushButton* pClose = Button("btnClose", QStringLiteral("&Close"));
    connect(pEditor, &QPushButton::clicked, this, &TfrmMessageLog::btnViewSQLScriptClick);
    connect(pNotepad, &QPushButton::clicked, this, &TfrmMessageLog::btnViewInNotepadClick);
    connect(pSave, &QPushButton::clicked, this, &TfrmMessageLog::btnSaveClick);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pEditor);
    pButtons->addWidget(pNotepad);
    pButtons->addStretch(1);
    pButtons->addWidget(pSave);
    pButtons->addWidget(pClose);
    m_pScripts = new QLabel;
    m_pScripts->setObjectName(QStringLiteral("lblScripts"));
    m_pScripts->setWordWrap(true);
    m_pScripts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(m_pScripts);
    pLayout->addWidget(m_pGrid, 1);
    pLayout->addWidget(m_pNote);
    pLayout->addLayout(pButtons);
    fraFeedbackBar1 = SetPlainContent(pLayout, [this](WideString& p_wsFormName, WideString& p_wsData) {
        GetFeedbackFormData(p_wsFormName, p_wsData);
    });
    resize(640, 416);

    m_pSaveFormPos = KeepPosition(c_wsFormPositionKey);
    // Has to follow the creation of the grid and the scripts label, both of which it resets.
    ClearErrors();
}

// The name serves rows that carry no file of their own, see RowFileName. The caption set here is
// written anew by showEvent.
void TfrmMessageLog::SetFileName(const WideString& p_wsFileName) {
    m_sFileName = p_wsFileName;
    setWindowTitle(QStringLiteral("Message Log - [%1]").arg(QS(p_wsFileName)));
}

// Leaves m_sFileName as it is; BeginScript or SetFileName replaces it.
void TfrmMessageLog::ClearErrors() {
    m_aMessages.clear();
    m_aScripts.clear();
    // One blank row stays in the grid although m_aMessages is empty. SelectedRow allows for it,
    // and the first message fills it.
    m_pGrid->setRowCount(1);
    SetRowText(0, u"");
    m_pScripts->clear();
    m_pScripts->setVisible(false);
}

namespace {

WideString ScriptHeading(const WideString& p_wsSide, const WideString& p_wsFileName) {
    return p_wsSide + u" script: " + p_wsFileName;
}

}  // namespace

// A single script gets no heading; headings appear from the second script on, when rows need
// telling apart. Call it before adding the script's messages, since AddErrorWide gives them the
// file name stored here.
void TfrmMessageLog::BeginScript(const WideString& p_wsSide, const WideString& p_wsFileName) {
    m_sFileName = p_wsFileName;
    m_aScripts.push_back({p_wsSide, p_wsFileName});
    if (m_aScripts.size() == 2) {
        // Two scripts: the first one's rows get their heading in front of them.
        std::vector<TMessage> aFirst = std::move(m_aMessages);
        // Emptied so that AppendRow starts again at row 0 and overwrites the cells. With two
        // messages from the first script, the rows become its heading, the two messages and, from
        // the step after this block, the second script's heading in row 3.
        m_aMessages.clear();
        AppendRow({ScriptHeading(m_aScripts[0].m_wsSide, m_aScripts[0].m_wsFileName), 0, m_aScripts[0].m_wsFileName,
                   true, 0});
        for (TMessage& o : aFirst) AppendRow(std::move(o));
    }
    if (m_aScripts.size() >= 2) AppendRow({ScriptHeading(p_wsSide, p_wsFileName), 0, p_wsFileName, true, 0});
    const QString sText = QS(ScriptsText());
    // The first letter is lowered because the text now continues a sentence: "Messages of the
    // source script [a.sql] and target script [b.sql]".
    m_pScripts->setText(QStringLiteral("Messages of the %1").arg(sText.left(1).toLower() + sText.mid(1)));
    m_pScripts->setVisible(true);
}

// Lowers the first letter of every side but the first, so the result can stand on its own in the
// caption; BeginScript lowers the first one itself.
WideString TfrmMessageLog::ScriptsText() const {
    WideString ws;
    for (const TScript& o : m_aScripts) {
        WideString wsSide = o.m_wsSide;
        if (!ws.empty()) {
            ws += u" and ";
            if (!wsSide.empty()) wsSide[0] = static_cast<char16_t>(std::tolower(static_cast<int>(wsSide[0])));
        }
        ws += wsSide + u" script [" + o.m_wsFileName + u"]";
    }
    return ws;
}

int TfrmMessageLog::MessageCount() const {
    return static_cast<int>(std::count_if(m_aMessages.begin(), m_aMessages.end(),
                                          [](const TMessage& o) { return !o.m_bHeading; }));
}

void TfrmMessageLog::AddErrorWide(const WideString& p_wsText, int p_iLineNumber, int p_iColumn) {
    // Without scripts begun, the rows follow the log's file (SetFileName may change it later).
    AppendRow({p_wsText, p_iLineNumber, m_aScripts.empty() ? WideString() : m_sFileName, false, p_iColumn});
}

// Rows must be added through here: the other methods use a grid row as an index into m_aMessages.
void TfrmMessageLog::AppendRow(TMessage p_oMessage) {
    m_aMessages.push_back(std::move(p_oMessage));
    const int iRow = static_cast<int>(m_aMessages.size()) - 1;
    // Grows the grid when needed and no sooner, so the blank row left by ClearErrors and the rows
    // refilled by BeginScript are reused.
    if (iRow >= m_pGrid->rowCount()) m_pGrid->setRowCount(iRow + 1);
    SetRowText(iRow, m_aMessages.back().m_wsText, m_aMessages.back().m_bHeading);
}

void TfrmMessageLog::SetRowText(int p_iRow, const WideString& p_wsText, bool p_bHeading) {
    auto* pItem = new QTableWidgetItem(QS(p_wsText));
    pItem->setToolTip(QS(p_wsText));
    if (p_bHeading) {
        QFont oFont = pItem->font();
        oFont.setBold(true);
        pItem->setFont(oFont);
    }
    // The grid takes ownership of the item and deletes the one that was in the cell before.
    m_pGrid->setItem(p_iRow, 0, pItem);
}

// Returns -1 when no row is current, and also for the blank row of an empty log, which has no
// entry in m_aMessages.
int TfrmMessageLog::SelectedRow() const {
    const int iRow = m_pGrid->currentRow();
    return iRow >= 0 && iRow < static_cast<int>(m_aMessages.size()) ? iRow : -1;
}

void TfrmMessageLog::GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    p_wsFormName = u"Message Log Form";
    p_wsData.clear();
    const auto itTop = std::find_if(m_aMessages.begin(), m_aMessages.end(), [](const TMessage& o) { return !o.m_bHeading; });
    if (itTop == m_aMessages.end()) return;
    p_wsData = u"Top Log Entry: " + itTop->m_wsText;
    const int iRow = SelectedRow();
    // The selected entry is added if it lies below the top one. With a heading in row 0 and the
    // top message in row 1, selecting row 0 or 1 adds nothing, while row 2 does; the -1 of no
    // selection fails the test too.
    if (iRow > itTop - m_aMessages.begin()) p_wsData += u"\r\nSelected Log Entry: " + m_aMessages[iRow].m_wsText;
}

// The count and the script names are taken at the moment of showing, so the log should be filled
// first. One message from one script gives "Message Log - Source script [a.sql] (1 message)".
void TfrmMessageLog::showEvent(QShowEvent* p_pEvent) {
    // The caption names the scripts, so that two logs in a row are told apart.
    const QString sScripts = m_aScripts.empty() ? QString() : QStringLiteral(" - ") + QS(ScriptsText());
    const int iCount = MessageCount();
    setWindowTitle(QStringLiteral("Message Log%1 (%2 %3)")
                       .arg(sScripts)
                       .arg(iCount)
                       .arg(iCount == 1 ? QStringLiteral("message") : QStringLiteral("messages")));
    // Gives the buttons a row to work on, without disturbing a selection already made.
    if (m_pGrid->currentRow() < 0 && !m_aMessages.empty()) m_pGrid->setCurrentCell(0, 0);
    TQVDialog::showEvent(p_pEvent);
}

void TfrmMessageLog::resizeEvent(QResizeEvent* p_pEvent) {
    QDialog::resizeEvent(p_pEvent);
    // The viewport's width leaves out a vertical scroll bar, so the column fills the visible area
    // exactly.
    m_pGrid->setColumnWidth(0, m_pGrid->viewport()->width());
}

void TfrmMessageLog::actEditCopyExecute() {
    const int iRow = SelectedRow();
    if (iRow < 0) return;
    QApplication::clipboard()->setText(QS(m_aMessages[iRow].m_wsText));
}

void TfrmMessageLog::btnViewSQLScriptClick() {
    const int iRow = SelectedRow();
    const int iLine = iRow >= 0 ? m_aMessages[iRow].m_iLineNumber : 0;
    const WideString& wsFile = RowFileName(iRow);
    const bool bAtLine = iLine > 0;
    const WideString wsCaption = bAtLine ? u"Message at line #" + IntToWide(iLine) : WideString(u"Viewing");
    if (!OpenScriptInEditor(wsFile, wsCaption, bAtLine ? iLine : 1))
        VistaMessageDlg(this, u"Unable to open \"" + wsFile + u"\" in an editor.", mtWarning, {mbOK}, 0);
}

void TfrmMessageLog::grdLogWDblClick() {
    // An external editor that can be told the line gets the double click; otherwise the
    // script opens in the built-in viewer at the message's line.
    const TAppOptions& oOptions = AppOptions();
    if (oOptions.ExternalEditorEnabled()) {
        // The placeholder is found in upper or lower case. When an external editor is enabled but
        // its command line lacks it, the double click does nothing; the code below runs when the
        // external editor is turned off.
        if (UpperCase(oOptions.EditorCommandLine()).find(u"[LINE]") != WideString::npos) btnViewSQLScriptClick();
        return;
    }
    const int iRow = SelectedRow();
    if (iRow < 0 || RowFileName(iRow).empty()) return;
    const TMessage& oMessage = m_aMessages[iRow];
    const int iLine = std::max(1, oMessage.m_iLineNumber);
    // A column belongs to the message's own line.
    const int iColumn = oMessage.m_iLineNumber > 0 ? std::max(0, oMessage.m_iColumn) : 0;
    // An installed function takes the place of the built-in viewer and receives the same file,
    // line and column.
    if (m_pShowInViewer)
        m_pShowInViewer(RowFileName(iRow), iLine, iColumn);
    else
        ShowInViewer(RowFileName(iRow), iLine, iColumn);
}

// Expects an index from SelectedRow: -1 is allowed and gives the log's own file, but the upper
// bound is not checked. The reference points into the log's data, so it must not be kept across a
// change to the messages.
const WideString& TfrmMessageLog::RowFileName(int p_iRow) const {
    if (p_iRow >= 0 && !m_aMessages[p_iRow].m_wsFileName.empty()) return m_aMessages[p_iRow].m_wsFileName;
    return m_sFileName;
}

// Line and column count from 1, and column 0 means none is known. The window is not modal and
// deletes itself when closed, so several scripts can be open side by side.
void TfrmMessageLog::ShowInViewer(const WideString& p_wsFileName, int p_iLine, int p_iColumn) {
    auto* pViewer = new TQVDialog(this, "frmScriptViewer", QS(p_wsFileName + u" - line " + IntToWide(p_iLine)));
    pViewer->setAttribute(Qt::WA_DeleteOnClose);
    pViewer->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* pEditor = new TQVEdit;
    pEditor->setObjectName(QStringLiteral("qvedtScript"));
    pEditor->SetFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    pEditor->SetGutterWidth(45);
    try {
        pEditor->LoadFromFile(p_wsFileName);
    } catch (const Exception& e) {
        // The editor has not been placed in the viewer's layout yet, so deleting the viewer would
        // not delete it as well.
        delete pViewer;
        delete pEditor;
        VistaMessageDlg(this, e.Message(), mtError, {mbOK}, 0);
        return;
    }
    pEditor->SetReadOnly(true);
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(pEditor, 1);
    auto* pClose = new QPushButton(QStringLiteral("&Close"));
    pClose->setObjectName(QStringLiteral("btnClose"));
    connect(pClose, &QPushButton::clicked, pViewer, &QWidget::close);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    pLayout->addLayout(pButtons);
    // Escape closes the viewer wherever the focus is (the editor keeps the key to itself).
    auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), pViewer);
    connect(pEscape, &QShortcut::activated, pViewer, &QWidget::close);
    pViewer->SetPlainContent(pLayout, nullptr);
    pViewer->resize(760, 520);
    pViewer->show();
    // The message's line marked, the caret at its column, a few lines of context above it.
    const int iRow = std::min(p_iLine, std::max(1, pEditor->LineCount())) - 1;
    // Column 5 becomes index 4, while 0 and 1 both mean the start of the line.
    const int iColumn = std::max(0, p_iColumn - 1);  // a character index; a tab is wider on screen
    pEditor->SetCursorPosition(pEditor->Document().ActualToDisplayCol(iRow, iColumn), iRow, true);
    pEditor->SetSelectedBlock(0, iRow, static_cast<int>(pEditor->GetLineWide(iRow).size()), iRow);
    pEditor->DisplaySelectedBlock();
    // Row 79 puts row 74 at the top; rows 0 to 5 show the text from its beginning.
    pEditor->SetTopmostYRow(std::max(0, iRow - 5));
    pEditor->setFocus();
}

// Passes the file without a line, so the selected message decides which script is opened but not
// the place in it.
void TfrmMessageLog::btnViewInNotepadClick() {
    const WideString& wsFile = RowFileName(SelectedRow());
    if (!LaunchTextEditor(wsFile))
        VistaMessageDlg(this, u"Unable to open \"" + wsFile + u"\" in a text editor.", mtWarning, {mbOK}, 0);
}

void TfrmMessageLog::SaveToFile(const WideString& p_wsFileName) const {
    // The product and its build, as the log's first line has always read: "Kestrova 2.3 (build 0) Output".
    WideString wsText = WideString(c_wsProductVersionText) + u" (build " + IntToWide(QV_VERSION_BUILD) + u") Output\r\n";
    // Headings are written like messages, so a saved log of two scripts still shows which rows
    // belong to which.
    for (const TMessage& oMessage : m_aMessages) wsText += oMessage.m_wsText + u"\r\n";
    WriteScriptTextFile(p_wsFileName, wsText);
}

void TfrmMessageLog::btnSaveClick() {
    WideString wsFile;
    if (m_pChooseSaveFile) {
        wsFile = m_pChooseSaveFile();
    } else {
        QFileDialog oDialog(this, QStringLiteral("Save Message Log"));
        oDialog.setAcceptMode(QFileDialog::AcceptSave);
        oDialog.setNameFilter(QStringLiteral("Text Files (*.txt)"));
        oDialog.setDefaultSuffix(QStringLiteral("txt"));
        oDialog.selectFile(QStringLiteral("MessageLog.txt"));
        FitFileDialogColumns(oDialog);
        if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
            wsFile = WS(oDialog.selectedFiles().front());
    }
    // An empty name, from the chooser function or a dialog that was not accepted, saves nothing
    // and shows no message.
    if (wsFile.empty()) return;
    try {
        SaveToFile(wsFile);
    } catch (const Exception& e) {
        VistaMessageDlg(this, e.Message(), mtError, {mbOK}, 0);
    }
}

}  // namespace qv
