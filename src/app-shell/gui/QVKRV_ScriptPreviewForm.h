// The script preview: a generated change script in the editor before it is applied. The user
// may edit it, copy it, open it in an editor, and press Proceed, which hands the text as it
// now stands to the apply callback the main window set. Modeless; created once and reused.
#pragma once
#include "QVDialog.h"
#include <functional>

#include "QVText.h"

class QLabel;
class QPushButton;

namespace qv {

class TQVEdit;
class TSaveFormPos;
class TfraFeedbackBar;

// The apply callback: the script text (in and out) and the message (out); true on success,
// false with an empty message when the user declined it (nothing to show).
using TApplyMethod = std::function<bool(WideString& p_wsText, WideString& p_wsMessage)>;

// Always holds: the editor shows the last text given, or the user's edit of it.
class TfrmScriptPreview : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmScriptPreview(QWidget* p_pParent = nullptr);

    void SetPreviewText(const WideString& p_wsText);
    const WideString& PreviewText() const { return m_wsPreviewSQL; }
    void SetConvertWarning(bool p_bConvertWarning) { m_bConvertWarning = p_bConvertWarning; }
    // Unset: Proceed shows the internal error and applies nothing.
    TApplyMethod m_pApplyMethod;

    // The buttons' work.
    void btnProceedClick();
    void btnToClipboardClick();
    void btnSQLEditorClick();
    void btnNotepadClick();
    // Writes the editor's text into a new temporary ".sql" file (UTF-16LE with its mark when
    // the text needs it, else ANSI) and returns its name; a write error raises.
    WideString WriteTempScriptFile() const;
    // The informational lines above the buttons, as shown (empty: the panel is hidden).
    QStringList MessageLines() const { return m_aMessageLines; }

    // The feedback bar's callback: the form's name and a sample of the script's lines.
    void GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const;

    TQVEdit* Editor() const { return m_pEditor; }
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    QWidget* MessagePanel() const { return m_pMessagePanel; }

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    void ShowMessages();

    WideString m_wsPreviewSQL;
    bool m_bConvertWarning = false;
    QStringList m_aMessageLines;
    TQVEdit* m_pEditor = nullptr;
    QWidget* m_pMessagePanel = nullptr;
    QLabel* m_pMessage = nullptr;
    TSaveFormPos* m_pSaveFormPos = nullptr;
};

}  // namespace qv
