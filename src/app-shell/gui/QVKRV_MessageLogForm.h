// The message log: the parser's and the comparison's messages about the scripts of one
// comparison, one per grid row, grouped under a heading row per script (source, target) when
// they come from more than one, with a note on what they mean; a message can be copied, its
// script opened in an editor at the message's line (the built-in viewer, with the caret at the
// message's column, when no external editor takes a line), and the log saved to a text file.
// Modal; the main window refills it after every comparison with messages.
#pragma once
#include "QVDialog.h"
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
class TfrmMessageLog : public TQVDialog {
    Q_OBJECT
public:
    // A line number of 0 or less: the message names no line; a column of 0 or less: it names
    // none on its line.
    struct TMessage {
        WideString m_wsText;
        int m_iLineNumber = 0;
        WideString m_wsFileName;  // the script the message is about
        bool m_bHeading = false;  // the row names a script and is no message
        int m_iColumn = 0;        // 1-based
    };

    explicit TfrmMessageLog(QWidget* p_pParent = nullptr);

    void SetFileName(const WideString& p_wsFileName);
    // Starts the messages of one script: p_wsSide "Source" or "Target", and its file; the
    // rows added after it belong to it. A second script adds a heading row for each, so both
    // groups show in one log.
    void BeginScript(const WideString& p_wsSide, const WideString& p_wsFileName);
    // What the caption and the line above the list say of the scripts, e.g. "Source script
    // [/x/a.sql]" or "Source script [/x/a.sql] and target script [/x/b.sql]".
    WideString ScriptsText() const;
    // The number of rows that are messages (headings left out).
    int MessageCount() const;
    // Shows the script read-only in the built-in viewer with the caret on its line p_iLine,
    // at its column p_iColumn (1-based; 0: the line's start); replaced by tests.
    std::function<void(const WideString& p_wsFileName, int p_iLine, int p_iColumn)> m_pShowInViewer;
    const WideString& FileName() const { return m_sFileName; }
    void ClearErrors();
    void AddErrorWide(const WideString& p_wsText, int p_iLineNumber, int p_iColumn = 0);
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
    void SetRowText(int p_iRow, const WideString& p_wsText, bool p_bHeading = false);
    void AppendRow(TMessage p_oMessage);
    void ShowInViewer(const WideString& p_wsFileName, int p_iLine, int p_iColumn);
    // The script of the row (the log's file when the row names none or p_iRow is -1).
    const WideString& RowFileName(int p_iRow) const;
    struct TScript {
        WideString m_wsSide;
        WideString m_wsFileName;
    };
    std::vector<TScript> m_aScripts;
    QLabel* m_pScripts = nullptr;

    WideString m_sFileName;
    std::vector<TMessage> m_aMessages;
    QTableWidget* m_pGrid = nullptr;
    QLabel* m_pNote = nullptr;
    TSaveFormPos* m_pSaveFormPos = nullptr;
};

}  // namespace qv
