// The feedback form and its two roads: the web service and the file sent by hand.
#include "QVKRV_FeedbackForm.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "QVFileDialogs.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_QtServices.h"
#include "QVNewFile.h"
#include "QVSaveFormPos.h"
#include "VistaHelper.h"

namespace qv {

namespace {

QPointer<TfrmFeedback>& SharedForm() {
    static QPointer<TfrmFeedback> s_pForm;
    return s_pForm;
}

QPushButton* NamedButton(const char* p_sName, const QString& p_sCaption, const QString& p_sHint = QString()) {
    auto* p = new QPushButton(p_sCaption);
    p->setObjectName(QString::fromLatin1(p_sName));
    if (!p_sHint.isEmpty()) p->setToolTip(p_sHint);
    p->setAutoDefault(false);
    return p;
}

}  // namespace

TfrmFeedback::TfrmFeedback(QWidget* p_pParent) : TQVDialog(p_pParent, "frmFeedback", QStringLiteral("Feedback")) {
    // A window of its own in the task bar, not a tool window of its owner.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* pLayout = new QVBoxLayout;

    QVBoxLayout* pRequired = nullptr;
    pLayout->addWidget(VGroup(QStringLiteral("Required:"), pRequired), 2);
    rteMessageW = new QPlainTextEdit;
    rteMessageW->setObjectName(QStringLiteral("rteMessageW"));
    rteMessageW->setPlaceholderText(QStringLiteral("Your message: a suggestion, or what went wrong and how"));
    rteMessageW->setTabChangesFocus(true);
    pRequired->addWidget(rteMessageW);

    QVBoxLayout* pOptional = nullptr;
    pLayout->addWidget(VGroup(QStringLiteral("Optional:"), pOptional));
    auto* pSender = new QFormLayout;
    edtNameW = NamedEdit("edtNameW");
    edtEmailW = NamedEdit("edtEmailW");
    pSender->addRow(LabelFor(QStringLiteral("&Name:"), edtNameW), edtNameW);
    pSender->addRow(LabelFor(QStringLiteral("&E-mail:"), edtEmailW), edtEmailW);
    pOptional->addLayout(pSender);
    pOptional->addWidget(NoteLabel(QStringLiteral("To remain anonymous simply leave these edit boxes blank.")));

    QVBoxLayout* pContext = nullptr;
    pLayout->addWidget(VGroup(QStringLiteral("Context / System Information:"), pContext), 1);
    pContext->addWidget(NoteLabel(QStringLiteral(
        "This information will be sent with the submission, use the check boxes below to fine tune this.")));
    auto* pFields = new QFormLayout;
    edtFormW = NamedEdit("edtFormW");
    edtFormW->setReadOnly(true);
    rteAdditionalDataW = new QPlainTextEdit;
    rteAdditionalDataW->setObjectName(QStringLiteral("rteAdditionalDataW"));
    rteAdditionalDataW->setReadOnly(true);
    rteAdditionalDataW->setBackgroundRole(QPalette::Button);
    rteAdditionalDataW->viewport()->setBackgroundRole(QPalette::Button);
    rteAdditionalDataW->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rteAdditionalDataW->setMinimumHeight(60);
    pFields->addRow(LabelFor(QStringLiteral("Form / Dialog:"), edtFormW), edtFormW);
    pFields->addRow(LabelFor(QStringLiteral("Additional Data:"), rteAdditionalDataW), rteAdditionalDataW);
    pContext->addLayout(pFields);
    auto* pChoices = new QHBoxLayout;
    chkSubmitAdditionalData = NamedCheck("chkSubmitAdditionalData", QStringLiteral("Submit Additional &Data"));
    // Kept back until the user has seen what it holds.
    chkSubmitAdditionalData->setChecked(false);
    btnAppendClipboardText = NamedButton("btnAppendClipboardText", QStringLiteral("Append C&lipboard Text"),
                                         QStringLiteral("add the clipboard's text to the additional data"));
    btnResetAdditionalText = NamedButton("btnResetAdditionalText", QStringLiteral("&Reset"));
    pChoices->addWidget(chkSubmitAdditionalData);
    pChoices->addStretch(1);
    pChoices->addWidget(btnAppendClipboardText);
    pChoices->addWidget(btnResetAdditionalText);
    pContext->addLayout(pChoices);

    auto* pButtons = new QHBoxLayout;
    btnSendWeb = NamedButton("btnSendWeb", QStringLiteral("&Send (Web)"), QStringLiteral("send feedback data via the web"));
    btnSendManual = NamedButton("btnSendManual", QStringLiteral("Send (&Manual)"),
                                QStringLiteral("send feedback manually (creates a text file)"));
    btnCancel = NamedButton("btnCancel", QStringLiteral("&Cancel"));
    btnHelp = NamedButton("btnHelp", QStringLiteral("&Help"));
    SetHelpContext(btnHelp, 1103);
    pButtons->addWidget(btnHelp);
    pButtons->addStretch(1);
    pButtons->addWidget(btnSendWeb);
    pButtons->addWidget(btnSendManual);
    pButtons->addWidget(btnCancel);
    // The feedback form is where feedback goes: it carries no bar of its own.
    SetContent(pLayout, pButtons, nullptr);

    connect(btnSendWeb, &QPushButton::clicked, this, &TfrmFeedback::btnSendWebClick);
    connect(btnSendManual, &QPushButton::clicked, this, &TfrmFeedback::btnSendManualClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(1103); });
    connect(btnAppendClipboardText, &QPushButton::clicked, this, &TfrmFeedback::btnAppendClipboardTextClick);
    connect(btnResetAdditionalText, &QPushButton::clicked, this, &TfrmFeedback::btnResetAdditionalTextClick);
    connect(chkSubmitAdditionalData, &QCheckBox::toggled, this, &TfrmFeedback::RefreshData);

    m_fChooseFileName = [this]() -> WideString {
        QFileDialog oDialog(this, QStringLiteral("Save Feedback File"), QString(),
                            QStringLiteral("Text Files (*.txt);;All Files (*)"));
        oDialog.setAcceptMode(QFileDialog::AcceptSave);
        oDialog.setDefaultSuffix(QStringLiteral("txt"));
        oDialog.selectFile(QStringLiteral("Feedback.txt"));
        FitFileDialogColumns(oDialog);
        return oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty()
                   ? WS(oDialog.selectedFiles().front())
                   : WideString();
    };

    resize(520, 560);
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\FeedbackForm");
    m_wsCurrentFormData.clear();
}

void TfrmFeedback::SetupForm(const WideString& p_wsFormName, const WideString& p_wsData) {
    rteMessageW->clear();
    m_sFormName = p_wsFormName;
    m_wsBasicFormData = p_wsData;
    m_wsCurrentFormData = p_wsData;
    chkSubmitAdditionalData->setChecked(false);
    edtFormW->setText(QS(m_sFormName));
    RefreshData();
}

void TfrmFeedback::showEvent(QShowEvent* p_pEvent) {
    TQVDialog::showEvent(p_pEvent);
    edtFormW->setText(QS(m_sFormName));
    RefreshData();
    LoadSender();
    rteMessageW->setFocus();
}

void TfrmFeedback::RefreshData() {
    rteAdditionalDataW->setPlainText(QS(chkSubmitAdditionalData->isChecked() ? m_wsCurrentFormData
                                                                             : WideString(c_wsOptOut)));
}

void TfrmFeedback::LoadSender() {
    const TAppOptions& oOptions = AppOptions();
    const bool bKnown = !oOptions.FeedbackUserName().empty();
    edtNameW->setText(bKnown ? QS(oOptions.FeedbackUserName()) : QString());
    edtEmailW->setText(bKnown ? QS(oOptions.FeedbackEmailAddress()) : QString());
}

void TfrmFeedback::btnAppendClipboardTextClick() {
    m_wsCurrentFormData += u"\r\nClipboard: \r\n" + WS(QApplication::clipboard()->text());
    RefreshData();
}

void TfrmFeedback::btnResetAdditionalTextClick() {
    m_wsCurrentFormData = m_wsBasicFormData;
    RefreshData();
    LoadSender();
}

TQVFeedbackSubmission TfrmFeedback::Submission() const {
    TQVFeedbackSubmission k;
    k.m_wsAppName = FeedbackAppName();
    k.m_wsMessage = WS(rteMessageW->toPlainText());
    k.m_wsFormName = WS(edtFormW->text());
    k.m_wsCustomerName = WS(edtNameW->text());
    k.m_wsEmailAddress = WS(edtEmailW->text());
    k.m_wsFormData = WS(rteAdditionalDataW->toPlainText());
    return k;
}

bool TfrmFeedback::Validate() {
    if (!IsFeedbackMessageEmpty(WS(rteMessageW->toPlainText()))) return true;
    VistaMessageDlg(this, u"Message text is mandatory.", mtInformation, {mbOK, mbHelp}, 2045);
    rteMessageW->setFocus();
    return false;
}

void TfrmFeedback::btnSendWebClick() {
    if (!Validate()) return;
    TAppOptions& oOptions = AppOptions();
    if (TrimWide(oOptions.FeedbackSiteURL()).empty()) {
        // Said before anything is tried: a request to a bare path only failed with a
        // client-side error naming that path.
        if (VistaMessageDlg(this, c_wsNoFeedbackAddressMessage, mtConfirmation, {mbYes, mbNo}, 0) == mrYes &&
            SaveManually())
            accept();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TQVFeedbackResult k =
        SendFeedbackViaWeb(oOptions.FeedbackSiteURL() + oOptions.FeedbackSiteURLExt(), Submission());
    QApplication::restoreOverrideCursor();
    switch (k.m_kOutcome) {
        case fboReceived:
            VistaMessageDlg(this, k.MessageText(), mtInformation, {mbOK}, k.HelpContext());
            oOptions.SetFeedbackUserName(WS(edtNameW->text()));
            oOptions.SetFeedbackEmailAddress(WS(edtEmailW->text()));
            try {
                oOptions.SaveToRegistry();
            } catch (const std::exception& e) {
                VistaMessageDlg(this, Utf8ToWide(e.what()), mtWarning, {mbOK}, 0);
            }
            accept();
            return;
        case fboNotSent:
            if (VistaMessageDlg(this, k.MessageText(), mtConfirmation, {mbYes, mbNo}, k.HelpContext()) == mrYes &&
                SaveManually())
                accept();
            return;
        case fboServerException:
        case fboServerError:
        case fboClientError:
            // The form stays open so that the user can send it by hand.
            VistaMessageDlg(this, k.MessageText(), mtError, {mbOK}, k.HelpContext());
            return;
    }
}

void TfrmFeedback::btnSendManualClick() {
    if (Validate() && SaveManually()) accept();
}

bool TfrmFeedback::SaveManually() {
    const WideString wsFile = m_fChooseFileName ? m_fChooseFileName() : WideString();
    if (wsFile.empty()) {
        VistaMessageDlg(this, u"Save feedback text file cancelled.", mtInformation, {mbOK}, 2046);
        return false;
    }
    try {
        WriteNewFile(wsFile, BuildFeedbackFileText(Submission()));
    } catch (const std::exception& e) {
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return false;
    }
    VistaMessageDlg(this, ManualFeedbackMessage(wsFile), mtInformation, {mbOK}, 2047);
    return true;
}

TfrmFeedback* SharedFeedbackForm() { return SharedForm().data(); }

void InstallFeedbackForm(QWidget* p_pOwner) {
    if (SharedForm().isNull()) SharedForm() = new TfrmFeedback(p_pOwner);
    TfraFeedbackBar::ShowFeedbackFormProc() = &ShowFeedbackForm;
}

void ShowFeedbackForm(QWidget* p_pParent, const WideString& p_wsFormName, const WideString& p_wsData) {
    // While a modal dialog runs, a modeless window could not be reached: the feedback then
    // comes in a temporary form over the dialog.
    TfrmFeedback* pShared = SharedFeedbackForm();
    if (pShared != nullptr && QApplication::activeModalWidget() == nullptr) {
        pShared->SetupForm(p_wsFormName, p_wsData);
        pShared->show();
        pShared->raise();
        pShared->activateWindow();
        return;
    }
    TfrmFeedback oForm(p_pParent);
    oForm.sfpSaveFormPos->SetEnabled(false);
    oForm.SetupForm(p_wsFormName, p_wsData);
    oForm.exec();
}

}  // namespace qv
