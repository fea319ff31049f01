#include "QVKRV_MessageLogForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QVException.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_MainFormUtils.h"
#include "QVKRV_QtServices.h"
#include "QVSaveFormPos.h"
#include "QVWideStd.h"
#include "QVWinStd.h"
#include "VistaHelper.h"

namespace qv {

namespace {

constexpr const char16_t* c_wsFormPositionKey = u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\MessageLogForm";

// The note as one paragraph: its three design lines joined without their breaks.
const char* const c_sNote =
    "Note: Often parse errors indicate unusual syntax.  In many cases these parse errors may be ignored and the "
    "comparison results will be fairly accurate.  If you are concerned about the errors displayed above, then please "
    "save this log to a file.  Send this file and a relevant snippet of the offending SQL script to Quorvane support.  "
    "To view the SQL script you may use the buttons below.";

QPushButton* Button(const char* p_sName, const QString& p_sCaption) {
    auto* pButton = new QPushButton(p_sCaption);
    pButton->setObjectName(QString::fromLatin1(p_sName));
    pButton->setAutoDefault(false);
    return pButton;
}

int BuildNumber() {
    int iMajor = 0, iMinor = 0, iRelease = 0, iBuild = 0;
    GetFileVersion(u"/proc/self/exe", iMajor, iMinor, iRelease, iBuild);
    return iBuild;
}

}  // namespace

TfrmMessageLog::TfrmMessageLog(QWidget* p_pParent) : QDialog(p_pParent) {
    setObjectName(QStringLiteral("frmMessageLog"));
    setWindowTitle(QStringLiteral("Message Log"));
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
    m_pGrid->setWordWrap(false);
    m_pGrid->setTextElideMode(Qt::ElideRight);
    connect(m_pGrid, &QTableWidget::cellDoubleClicked, this, [this] { grdLogWDblClick(); });

    auto* pCopy = new QAction(QStringLiteral("&Copy"), this);
    pCopy->setObjectName(QStringLiteral("actEditCopy"));
    pCopy->setShortcut(QKeySequence::Copy);
    pCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(pCopy, &QAction::triggered, this, &TfrmMessageLog::actEditCopyExecute);
    m_pGrid->addAction(pCopy);
    m_pGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pGrid, &QWidget::customContextMenuRequested, this, [this, pCopy](const QPoint& p_oPos) {
        pCopy->setEnabled(!m_aMessages.empty());
        QMenu oMenu(this);
        oMenu.addAction(pCopy);
        oMenu.exec(m_pGrid->viewport()->mapToGlobal(p_oPos));
    });

    m_pNote = new QLabel(QString::fromLatin1(c_sNote));
    m_pNote->setObjectName(QStringLiteral("rteInfo"));
    m_pNote->setWordWrap(true);
    m_pNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pNote->setFrameShape(QFrame::StyledPanel);
    m_pNote->setMargin(4);

    QPushButton* pEditor = Button("btnViewSQLScript", QStringLiteral("View SQL Script in Editor"));
    pEditor->setToolTip(QStringLiteral("Open the script in the SQL editor of the options, at the selected message's "
                                       "line, else in the desktop's program for it"));
    QPushButton* pNotepad = Button("btnViewInNotepad", QStringLiteral("View SQL Script in Notepad"));
    pNotepad->setToolTip(QStringLiteral("Open the script in the text editor named by $VISUAL or $EDITOR, else the "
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
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(m_pGrid, 1);
    pLayout->addWidget(m_pNote);
    pLayout->addLayout(pButtons);
    fraFeedbackBar1 = SetLayoutWithFeedbackBar(this, pLayout, [this](WideString& p_wsFormName, WideString& p_wsData) {
        GetFeedbackFormData(p_wsFormName, p_wsData);
    });
    resize(640, 416);

    m_pSaveFormPos = TSaveFormPos::Attach(this, c_wsFormPositionKey);
    ClearErrors();
}

void TfrmMessageLog::SetFileName(const WideString& p_wsFileName) {
    m_sFileName = p_wsFileName;
    setWindowTitle(QStringLiteral("Message Log - [%1]").arg(QS(p_wsFileName)));
}

void TfrmMessageLog::ClearErrors() {
    m_aMessages.clear();
    m_pGrid->setRowCount(1);
    SetRowText(0, u"");
}

void TfrmMessageLog::AddErrorWide(const WideString& p_wsText, int p_iLineNumber) {
    m_aMessages.push_back({p_wsText, p_iLineNumber});
    const int iRow = static_cast<int>(m_aMessages.size()) - 1;
    if (iRow >= m_pGrid->rowCount()) m_pGrid->setRowCount(iRow + 1);
    SetRowText(iRow, p_wsText);
}

void TfrmMessageLog::SetRowText(int p_iRow, const WideString& p_wsText) {
    auto* pItem = new QTableWidgetItem(QS(p_wsText));
    pItem->setToolTip(QS(p_wsText));
    m_pGrid->setItem(p_iRow, 0, pItem);
}

int TfrmMessageLog::SelectedRow() const {
    const int iRow = m_pGrid->currentRow();
    return iRow >= 0 && iRow < static_cast<int>(m_aMessages.size()) ? iRow : -1;
}

void TfrmMessageLog::GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    p_wsFormName = u"Message Log Form";
    p_wsData.clear();
    if (m_aMessages.empty()) return;
    p_wsData = u"Top Log Entry: " + m_aMessages.front().m_wsText;
    const int iRow = SelectedRow();
    if (iRow > 0) p_wsData += u"\r\nSelected Log Entry: " + m_aMessages[iRow].m_wsText;
}

void TfrmMessageLog::showEvent(QShowEvent* p_pEvent) {
    setWindowTitle(QStringLiteral("Message Log (%1 messages)").arg(m_aMessages.size()));
    if (m_pGrid->currentRow() < 0 && !m_aMessages.empty()) m_pGrid->setCurrentCell(0, 0);
    QDialog::showEvent(p_pEvent);
}

void TfrmMessageLog::resizeEvent(QResizeEvent* p_pEvent) {
    QDialog::resizeEvent(p_pEvent);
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
    const bool bAtLine = iLine > 0;
    const WideString wsCaption = bAtLine ? u"Message at line #" + IntToWide(iLine) : WideString(u"Viewing");
    if (!OpenScriptInEditor(m_sFileName, wsCaption, bAtLine ? iLine : 1))
        VistaMessageDlg(this, u"Unable to open \"" + m_sFileName + u"\" in an editor.", mtWarning, {mbOK}, 0);
}

void TfrmMessageLog::grdLogWDblClick() {
    // Only an editor that can be told the line is worth a double click.
    const TAppOptions& oOptions = AppOptions();
    if (!oOptions.ExternalEditorEnabled() || UpperCase(oOptions.EditorCommandLine()).find(u"[LINE]") == WideString::npos)
        return;
    btnViewSQLScriptClick();
}

void TfrmMessageLog::btnViewInNotepadClick() {
    if (!LaunchTextEditor(m_sFileName))
        VistaMessageDlg(this, u"Unable to open \"" + m_sFileName + u"\" in a text editor.", mtWarning, {mbOK}, 0);
}

void TfrmMessageLog::SaveToFile(const WideString& p_wsFileName) const {
    WideString wsText = WideString(c_wsProductVersionText) + u" (build " + IntToWide(BuildNumber()) + u") Output\r\n";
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
        if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
            wsFile = WS(oDialog.selectedFiles().front());
    }
    if (wsFile.empty()) return;
    try {
        SaveToFile(wsFile);
    } catch (const Exception& e) {
        VistaMessageDlg(this, e.Message(), mtError, {mbOK}, 0);
    }
}

}  // namespace qv
