// The feedback form: the user's message, optional name and e-mail address, the calling form's
// name and context data, sent through the feedback service or saved as a text file to be sent
// by hand. One form exists for the whole run and is shown modeless; what the form shows as
// additional data is exactly what is sent.
#pragma once
#include "QVDialog.h"
#include <functional>

#include "QVKRV_Feedback.h"
#include "QVText.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class TSaveFormPos;

class TfrmFeedback : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmFeedback(QWidget* p_pParent = nullptr);

    // Clears the message and keeps the form name and the data for the next showing.
    void SetupForm(const WideString& p_wsFormName, const WideString& p_wsData);
    // The texts as they would be sent now.
    TQVFeedbackSubmission Submission() const;

    void btnSendWebClick();
    void btnSendManualClick();
    // Adds a line break, "Clipboard: ", a line break and the clipboard's text to the
    // additional data, shown at once (and sent only when "Submit Additional Data" is ticked).
    void btnAppendClipboardTextClick();
    void btnResetAdditionalTextClick();

    // Asks for the manual file's name; empty when cancelled. A save dialog unless replaced.
    std::function<WideString()> m_fChooseFileName;

    QPlainTextEdit* rteMessageW = nullptr;
    QLineEdit* edtNameW = nullptr;
    QLineEdit* edtEmailW = nullptr;
    QLineEdit* edtFormW = nullptr;
    QPlainTextEdit* rteAdditionalDataW = nullptr;
    QCheckBox* chkSubmitAdditionalData = nullptr;
    QPushButton* btnAppendClipboardText = nullptr;
    QPushButton* btnResetAdditionalText = nullptr;
    QPushButton* btnSendWeb = nullptr;
    QPushButton* btnSendManual = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    TSaveFormPos* sfpSaveFormPos = nullptr;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    // False (after the box) when the message is empty.
    bool Validate();
    // The save dialog, the file and the box; true when the file was written.
    bool SaveManually();
    void RefreshData();
    void LoadSender();

    WideString m_sFormName;
    WideString m_wsBasicFormData;
    WideString m_wsCurrentFormData;
};

// The shared form (created by InstallFeedbackForm), or null.
TfrmFeedback* SharedFeedbackForm();
// Creates the shared form owned by p_pOwner and lets every feedback bar open it.
void InstallFeedbackForm(QWidget* p_pOwner);
// Fills the form for the caller and shows it: the shared form modeless, else (none made, or a
// modal dialog running) a temporary one modally over p_pParent.
void ShowFeedbackForm(QWidget* p_pParent, const WideString& p_wsFormName, const WideString& p_wsData);

}  // namespace qv
