// The message log: the parser's messages about one script, one per grid row, with a note on
// what they mean; a message can be copied, the script opened in an editor at the message's
// line, and the log saved to a text file. Modal; the main window refills it for every
// script with messages.
#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "QVText.h"

class QLabel;
class QTableWidget;

namespace qv {

class TSaveFormPos;
class TfraFeedbackBar;

// Always holds: the grid has a header and at least one data row (empty after ClearErrors);
// Messages() holds exactly the filled rows.
class TfrmMessageLog : public QDialog {
    Q_OBJECT
public:
    // A line number of 0 or less: the message names no line.
    struct TMessage {
        WideString m_wsText;
        int m_iLineNumber = 0;
    };

    explicit TfrmMessageLog(QWidget* p_pParent = nullptr);

    void SetFileName(const WideString& p_wsFileName);
    const WideString& FileName() const { return m_sFileName; }
    void ClearErrors();
    void AddErrorWide(const WideString& p_wsText, int p_iLineNumber);
    const std::vector<TMessage>& Messages() const { return m_aMessages; }

    // The buttons' and the grid's work; the row is the selected one.
    void btnViewSQLScriptClick();
    void btnViewInNotepadClick();
    void btnSaveClick();
    void grdLogWDblClick();
    void actEditCopyExecute();
    // The log file: the program's version line, then one line per message.
    void SaveToFile(const WideString& p_wsFileName) const;
    // Chooses the file Save writes; the save dialog unless replaced (tests). Empty: cancelled.
    std::function<WideString()> m_pChooseSaveFile;

    QTableWidget* Grid() const { return m_pGrid; }
    int SelectedRow() const;
    // The feedback bar's callback: the form's name, the top message and the selected one.
    void GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const;
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;

protected:
    void showEvent(QShowEvent* p_pEvent) override;
    void resizeEvent(QResizeEvent* p_pEvent) override;

private:
    void SetRowText(int p_iRow, const WideString& p_wsText);

    WideString m_sFileName;
    std::vector<TMessage> m_aMessages;
    QTableWidget* m_pGrid = nullptr;
    QLabel* m_pNote = nullptr;
    TSaveFormPos* m_pSaveFormPos = nullptr;
};

}  // namespace qv
