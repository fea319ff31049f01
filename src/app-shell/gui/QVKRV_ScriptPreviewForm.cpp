/*
 * Shows a change script in an editor and passes the editor's current text to an apply callback
 * when the user proceeds. The callback's answer decides whether the dialog closes as accepted or
 * stays open, with or without a warning. The clipboard and the two external editors also work from
 * the editor's content at the moment of the click, the latter through a temporary file that is not
 * read back. The notes under the editor are rebuilt from the options and the conversion flag at
 * each show, so the flag has to be set before the dialog appears.
 */
#include "QVKRV_ScriptPreviewForm.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "QVEditObjects.h"
#include "QVException.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_ErrorConstants.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_ExternalPrograms.h"
#include "QVKRV_QtServices.h"
#include "QVKRV_AppFolders.h"
#include "QVSaveFormPos.h"
#include "VistaHelper.h"

namespace qv {

namespace {

constexpr const char16_t* c_wsFormPositionKey = u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\ScriptPreviewForm";

QPushButton* Button(const char* p_sName, const QString& p_sCaption, int p_iHelpContext) {
    auto* pButton = new QPushButton(p_sCaption);
    pButton->setObjectName(QString::fromLatin1(p_sName));
    SetHelpContext(pButton, p_iHelpContext);
    // Push buttons in a dialog are auto-default unless told otherwise, and the focused one would
    // then take Enter. Turning this off leaves Enter to the one button made default, Proceed.
    pButton->setAutoDefault(false);
    return pButton;
}

}  // namespace

TfrmScriptPreview::TfrmScriptPreview(QWidget* p_pParent) : TQVDialog(p_pParent, "frmScriptPreview", QStringLiteral("Script Preview")) {
    // This replaces the whole set of window flags, so title, close and maximize have to be named
    // one by one.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(550, 300);
    resize(760, 520);
    ApplyVistaFormFont(this);

    m_pEditor = new TQVEdit;
    m_pEditor->setObjectName(QStringLiteral("qvedtPreview"));
    m_pEditor->SetFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    m_pEditor->SetGutterWidth(45);
    SetHelpContext(m_pEditor, 1067);

    m_pMessagePanel = new QWidget;
    m_pMessagePanel->setObjectName(QStringLiteral("pnlMessages"));
    auto* pMessageLayout = new QVBoxLayout(m_pMessagePanel);
    pMessageLayout->setContentsMargins(4, 4, 4, 4);
    m_pMessage = new QLabel;
    m_pMessage->setObjectName(QStringLiteral("rtfMessage"));
    // The label reads its text as HTML, so ShowMessages must escape whatever it puts in.
    m_pMessage->setTextFormat(Qt::RichText);
    m_pMessage->setWordWrap(true);
    m_pMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pMessageLayout->addWidget(m_pMessage);
    // Stays hidden until ShowMessages has a line to show.
    m_pMessagePanel->setVisible(false);

    QPushButton* pSQLEditor = Button("btnSQLEditor", QStringLiteral("SQL &Editor"), 1069);
    pSQLEditor->setToolTip(QStringLiteral("Open the script in the SQL editor of the options, else the desktop's program for it"));
    QPushButton* pNotepad = Button("btnNotepad", QStringLiteral("&Text Editor"), 1068);
    pNotepad->setToolTip(QStringLiteral(
        "Open the script in the text editor named by $VISUAL or $EDITOR, else the "
        "desktop's program for it"));
    QPushButton* pClipboard = Button("btnToClipboard", QStringLiteral("Clip&board"), 1037);
    QPushButton* pProceed = Button("btnProceed", QStringLiteral("&Proceed"), 1038);
    pProceed->setDefault(true);
    QPushButton* pCancel = Button("btnCancel", QStringLiteral("&Cancel"), 1039);
    connect(pSQLEditor, &QPushButton::clicked, this, &TfrmScriptPreview::btnSQLEditorClick);
    connect(pNotepad, &QPushButton::clicked, this, &TfrmScriptPreview::btnNotepadClick);
    connect(pClipboard, &QPushButton::clicked, this, &TfrmScriptPreview::btnToClipboardClick);
    connect(pProceed, &QPushButton::clicked, this, &TfrmScriptPreview::btnProceedClick);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pSQLEditor);
    pButtons->addWidget(pNotepad);
    pButtons->addWidget(pClipboard);
    pButtons->addStretch(1);
    pButtons->addWidget(pProceed);
    pButtons->addWidget(pCancel);

    auto* pStatus = new QStatusBar;
    pStatus->setObjectName(QStringLiteral("stbMain"));
    pStatus->setSizeGripEnabled(true);
    fraFeedbackBar1 = new TfraFeedbackBar(pStatus);
    // The lambda keeps a plain pointer to this dialog. The bar belongs to the status bar, which
    // becomes a child of the dialog, so it does not outlive what it points to.
    fraFeedbackBar1->SetGetFeedbackFormData(
        [this](WideString& p_wsFormName, WideString& p_wsData) { GetFeedbackFormData(p_wsFormName, p_wsData); });
    pStatus->addWidget(fraFeedbackBar1, 1);

    auto* pBody = new QVBoxLayout;
    pBody->addWidget(m_pEditor, 1);
    pBody->addWidget(m_pMessagePanel);
    pBody->addLayout(pButtons);
    // The feedback bar sits in the window's own status bar, with the size grip.
    SetPlainContent(pBody, nullptr);
    layout()->addWidget(pStatus);

    m_pSaveFormPos = KeepPosition(c_wsFormPositionKey);
}

// The text is kept twice: m_wsPreviewSQL holds it as given, while the buttons read the editor,
// whose content may have changed since.
void TfrmScriptPreview::SetPreviewText(const WideString& p_wsText) {
    m_wsPreviewSQL = p_wsText;
    m_pEditor->SetText(p_wsText);
}

// Joins trimmed lines with "; " until the sample reaches 200 characters. Two lines "SELECT 1" and
// "GO" give "SQL Sample: SELECT 1; GO (complete)". Two lines of 150 characters make 302, so the
// sample is cut to 200 and ends in " ...".
void TfrmScriptPreview::GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    constexpr std::size_t c_iSampleLength = 200;
    p_wsFormName = u"Script Preview Form";
    WideString wsSample;
    int iLine = 0;
    // The length is tested before a line is added, so the last line taken may overshoot the limit.
    // iLine lives outside the loop because the completeness test below needs to know where it
    // stopped.
    for (; iLine < m_pEditor->LineCount() && wsSample.size() < c_iSampleLength; ++iLine) {
        if (iLine > 0) wsSample += u"; ";
        wsSample += TrimWide(m_pEditor->GetLineWide(iLine));
    }
    // Complete only when no line was left out and nothing cut off.
    if (iLine == m_pEditor->LineCount() && wsSample.size() <= c_iSampleLength)
        p_wsData = u"SQL Sample: " + wsSample + u" (complete)";
    else
        p_wsData = u"SQL Sample: " + wsSample.substr(0, c_iSampleLength) + u" ...";
}

// The messages come first, so the panel's visibility is settled before the base class handles the
// show.
void TfrmScriptPreview::showEvent(QShowEvent* p_pEvent) {
    ShowMessages();
    TQVDialog::showEvent(p_pEvent);
}

// Starts from empty lists, so showing the dialog again does not repeat lines. Each message is kept
// twice, as plain text in m_aMessageLines and as escaped HTML for the label. An empty colour means
// bold in the normal text colour.
void TfrmScriptPreview::ShowMessages() {
    m_aMessageLines.clear();
    QStringList aHtml;
    auto Add = [&](const QString& p_sText, const QString& p_sColour) {
        m_aMessageLines << p_sText;
        const QString sText = p_sText.toHtmlEscaped();
        // Both values go into one arg call, which fills the places in a single pass, so a percent
        // sign in the message is not taken for a place marker.
        aHtml << (p_sColour.isEmpty() ? QStringLiteral("<b>%1</b>").arg(sText)
                                      : QStringLiteral("<b><span style=\"color:%1\">%2</span></b>").arg(p_sColour, sText));
    };
    if (m_bConvertWarning)
        Add(QStringLiteral("WARNING: Transform script may fail because of field type conversion issues.  Review it "
                           "and make manual changes if necessary."),
            QStringLiteral("#ff0000"));
    if (!AppOptions().ChangeScriptUpdateDatabase())
        Add(QStringLiteral("Database will not be updated directly (this feature is turned off)"), QString());
    if (AppOptions().ChangeScriptDestination() == csdNoScript)
        Add(QStringLiteral("Script file will not be generated (this feature is turned off)"), QString());
    m_pMessage->setText(aHtml.join(QStringLiteral("<br>")));
    // With no message the panel takes no room and the editor gets the space.
    m_pMessagePanel->setVisible(!m_aMessageLines.isEmpty());
}

// Closes the dialog only when the callback returns true. On false the preview stays open with its
// text untouched, so the user can change the script and proceed again.
void TfrmScriptPreview::btnProceedClick() {
    // Calling an empty std::function would throw, so a dialog set up without a callback reports an
    // internal error and stays open.
    if (!m_pApplyMethod) {
        WideString wsText;
        FormatInternalError(1, u"ScriptPreview.ProceedClick", u"Apply Method is Unassigned", wsText);
        VistaMessageDlg(this, wsText, mtError, {mbOK}, 0);
        return;
    }
    // The callback works on a local copy, so nothing it does to the string reaches the editor.
    WideString wsText = m_pEditor->Text();
    WideString wsMessage;
    if (m_pApplyMethod(wsText, wsMessage)) {
        accept();
        return;
    }
    // Nothing to say: the user declined the change, and the preview stays for another look.
    if (wsMessage.empty()) return;
    VistaMessageDlg(this, u"Unable to proceed: \"" + wsMessage + u"\"", mtWarning, {mbOK}, 0);
}

void TfrmScriptPreview::btnToClipboardClick() {
    // A selection narrows what is copied; without one the whole script is selected first.
    if (!m_pEditor->IsTextSelected()) m_pEditor->SelectAll();
    m_pEditor->CopyToClipboard();
    VistaMessageDlg(this, u"SQL script copied to clipboard.", mtInformation, {mbOK}, 0);
}

// The .sql ending lets the desktop choose a program by file type, and the added line break ends
// the script's last line. A failure leaves as an exception, which both calling handlers catch and
// show.
WideString TfrmScriptPreview::WriteTempScriptFile() const {
    const WideString wsFile = GetWin32TempFileName(false) + u".sql";
    WriteScriptTextFile(wsFile, m_pEditor->Text() + u"\r\n");
    return wsFile;
}

// A failed write ends the handler before any program is started, so no editor is opened on a file
// that was not written.
void TfrmScriptPreview::btnSQLEditorClick() {
    WideString wsFile;
    try {
        wsFile = WriteTempScriptFile();
    } catch (const Exception& e) {
        VistaMessageDlg(this, e.Message(), mtError, {mbOK}, 0);
        return;
    }
    // By now the file exists, so the warning names its path and the user can still open it by
    // hand.
    if (!OpenScriptInEditor(wsFile, u"Preview SQL Script", 1))
        VistaMessageDlg(this, u"Unable to open \"" + wsFile + u"\" in an editor.", mtWarning, {mbOK}, 0);
}

// Follows the same steps as the SQL editor button, with its own temporary file, and differs only
// in the program launched.
void TfrmScriptPreview::btnNotepadClick() {
    WideString wsFile;
    try {
        wsFile = WriteTempScriptFile();
    } catch (const Exception& e) {
        VistaMessageDlg(this, e.Message(), mtError, {mbOK}, 0);
        return;
    }
    if (!LaunchTextEditor(wsFile))
        VistaMessageDlg(this, u"Unable to open \"" + wsFile + u"\" in a text editor.", mtWarning, {mbOK}, 0);
}

}  // namespace qv
