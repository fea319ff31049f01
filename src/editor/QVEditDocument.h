// The editor's document without a window: the lines, the cursor, the selected block and
// the modified and read-only flags, with the text model (set, get, load, save) and the
// mapping of the cursor between display and actual columns. The control (gui/) keeps the
// view (scrolling, fonts, painting) and maps the keyboard and the mouse onto it.
//
// Positions: rows are 0-based line indexes; an actual column is a 0-based position in a
// stored line; a display column a 0-based cell after tab expansion. Cursor and block may lie
// beyond a line's end and below the last line.
#pragma once
#include <memory>

#include "QVCommonExceptions.h"
#include "QVEditLayout.h"
#include "QVEditLine.h"
#include "QVEditUndo.h"
#include "QVText.h"

#include <vector>

namespace qv {

// A line index outside 0..LineCount-1.
class EQVIndexOutOfRange : public Exception {
public:
    using Exception::Exception;
};

// How far positions after a deleted block moved: columns on the block's last row, rows.
struct TQVBlockShift {
    bool m_bDeleted = false;
    int m_iColumns = 0;
    int m_iRows = 0;
};

class TQVEditDocument {
public:
    TQVEditDocument() = default;
    virtual ~TQVEditDocument() = default;
    TQVEditDocument(const TQVEditDocument&) = delete;
    TQVEditDocument& operator=(const TQVEditDocument&) = delete;

    // ---- text ----
    // The lines joined with CR LF, none after the last.
    WideString GetText() const { return m_oEditLines.GetText(); }
    // Replaces the lines and resets undo, block and cursor; Modified stays.
    void SetText(WideStringView p_wsText);
    // Reads a file (FF FE: UTF-16, EF BB BF: UTF-8, else Windows-1252), one line per line
    // read; resets as SetText and clears Modified. Errors pass on; a file that cannot be
    // opened leaves the text unchanged.
    void LoadFromFile(const WideString& p_wsFileName);
    // Every line followed by CR LF, as UTF-16 when a line holds a character above U+00FF,
    // else as Windows-1252; clears Modified.
    void SaveToFile(const WideString& p_wsFileName);
    int LineCount() const { return m_oEditLines.Count(); }
    // EQVIndexOutOfRange outside 0..LineCount-1.
    WideString GetLineWide(int p_iIndex) const;
    // Replaces a line without undo or lexing.
    void SetLineWide(int p_iIndex, const WideString& p_wsText);
    const TQVEditLines& Lines() const { return m_oEditLines; }
    TQVEditLines& Lines() { return m_oEditLines; }

    // ---- selection ----
    void SetSelectedBlock(int p_iStartCol, int p_iStartRow, int p_iEndCol, int p_iEndRow);
    void DisplaySelectedBlock() { m_bBlockDisplayed = true; }
    void HideSelectedBlock() { m_bBlockDisplayed = false; }
    void ClearSelection();
    bool IsTextSelected() const { return m_bBlockDisplayed; }
    // The block in order; EAssertionFailed when no block is displayed.
    TQVBlockRange GetBlockRange() const;
    // The selected text; empty without a block. A missing row counts as empty; a row is
    // taken as padded with spaces up to a column beyond its end.
    WideString GetSelText() const;
    // From column 0 of row 0 to column 0 of row LineCount, displayed.
    void SelectAll();
    int BlockStartCol() const { return m_iBlockStartCol; }
    int BlockStartRow() const { return m_iBlockStartRow; }
    int BlockEndCol() const { return m_iBlockEndCol; }
    int BlockEndRow() const { return m_iBlockEndRow; }

    // ---- cursor ----
    int CursorColumn() const { return m_iCursorXCol; }
    int CursorColIndex() const { return m_iCursorXActualCol; }
    int CursorRow() const { return m_iCursorYRow; }
    // Moves to a display column; the actual column follows (inside a tab: the tab).
    void MoveCursorToDisplayCol(int p_iDisplayCol, int p_iRow);
    void MoveCursorToActualCol(int p_iActualCol, int p_iRow);
    // Column mappings on a row's display text (equal on a missing row).
    int DisplayToActualCol(int p_iRow, int p_iDisplayCol) const;
    int ActualToDisplayCol(int p_iRow, int p_iActualCol) const;
    // The row's text as displayed (tabs expanded); empty for a missing row.
    WideString DisplayText(int p_iRow) const;

    // ---- flags ----
    bool Modified() const { return m_bModified; }
    void SetModified(bool p_bValue) { m_bModified = p_bValue; }
    bool ReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool p_bValue) { m_bReadOnly = p_bValue; }
    bool OverwriteMode() const { return m_bOverwriteMode; }
    void SetOverwriteMode(bool p_bValue) { m_bOverwriteMode = p_bValue; }

    // The first row whose lexer state an edit changed since the last call; -1 when none.
    int TakeFirstChangedRow();

    // ---- editing (QVEditDocumentEdit.cpp) ----
    // Each returns whether the text changed; only a change sets Modified. Read-only mode is
    // the control's to enforce.
    //
    // A tab or a character from 32 to 255, typed at the cursor (overwriting in overwrite
    // mode); other characters are refused.
    static bool IsTypeable(char16_t p_c) { return p_c == u'\t' || (p_c >= 32 && p_c <= 255); }
    bool TypeChar(char16_t p_c);
    // The Delete key without a block: the character at the cursor, or the line break at its
    // line's end.
    bool DeleteAtCursor();
    bool Backspace();
    // Enter: the line splits at the cursor, which goes to the start of the next row.
    bool InsertLineBreak();
    // Deletes the displayed block, recording p_iCursorCol/Row as the cursor to restore;
    // with p_bMoveCursor the cursor goes to the block's start.
    TQVBlockShift DeleteBlock(bool p_bGroupNext, bool p_bMoveCursor, int p_iCursorCol, int p_iCursorRow);
    // Inserts text at the cursor (filling virtual space with spaces and rows) and moves the
    // cursor to its end. Empty text does nothing.
    bool InsertTextAtCursor(WideStringView p_wsText, bool p_bGroupNext, int p_iCursorCol, int p_iCursorRow);
    // A displayed block is replaced by the text; one undo restores both.
    bool Paste(WideStringView p_wsText);
    // Tab and Shift+Tab with a block: the rows wholly inside it.
    bool IndentBlock();
    bool UnindentBlock();
    // The run of non-blanks at or just before actual column p_iCol of p_iRow becomes the
    // displayed block; false when there is none.
    bool SelectWordAt(int p_iCol, int p_iRow);
    // Whether an actual position lies inside the displayed block.
    bool IsInBlock(int p_iCol, int p_iRow) const;
    // Moves the displayed block's text to the actual position, which lies outside it; the
    // moved text becomes the block. p_iDragCursorCol/Row is the cursor when the drag began.
    bool MoveBlockTo(int p_iCol, int p_iRow, int p_iDragCursorCol, int p_iDragCursorRow);
    // Word moves; false when the cursor stays.
    bool WordLeft();
    bool WordRight();

    // ---- undo (QVEditDocumentUndo.cpp) ----
    // Undoes one step (a task and every task chained to it); p_iFirstRow receives the first
    // row it touched. False, and nothing changes, when there is nothing to undo.
    bool Undo(int& p_iFirstRow);
    void CommitUndoTask();
    void ClearUndo();
    // EQVInvalidCall when nothing is committed.
    void SetLastUndoGroupNextFlag(bool p_bValue);
    // Replaces a line's text, recording the change as one delete and one insert.
    void UpdateLineTextWithUndoWide(int p_iRow, const WideString& p_wsText, bool p_bGroupNext);
    // The committed tasks, oldest first, then the current one.
    std::vector<WideString> UndoInfo() const;
    const std::vector<std::unique_ptr<TQVUndoTask>>& UndoTasks() const { return m_oUndoTasks; }
    const TQVUndoTask* CurrentUndoTask() const { return m_oCurrentUndoTask.get(); }

protected:
    // Invalidates the lexer from p_iRow.
    void Invalidate(int p_iRow);
    void ResetUndo() { ClearUndo(); }
    // The current task when it is of kind T (or derived from it); otherwise the current
    // task is committed and a new T becomes current. p_bNew tells which.
    template <class T>
    T& UndoTaskOfKind(bool& p_bNew);
    void CommitTask(std::unique_ptr<TQVUndoTask> p_oTask);
    // Adds rows and spaces so that (col, row) lies in existing text; returns the text added
    // (line breaks, then spaces) and where it began.
    WideString FillVirtualSpace(int p_iCol, int p_iRow, int& p_iFillCol, int& p_iFillRow);
    // Inserts text (rows split at CR LF) at an existing position; returns the end position.
    void InsertRaw(int p_iCol, int p_iRow, WideStringView p_wsText, int& p_iEndCol, int& p_iEndRow);
    // Whether the cursor stands inside a tab's expansion past its first cell; p_iCells the
    // cells between that first cell and the cursor.
    bool CursorInsideTab(int& p_iCells) const;
    void SetCursorActual(int p_iCol, int p_iRow) { MoveCursorToActualCol(p_iCol, p_iRow); }
    bool UndoLastTask(int& p_iFirstRow);
    // Whether the cursor stands where the task's edit would go on: after an insert's text,
    // at a deletion's start. A task is only extended there.
    bool TaskEndsAtCursor(const TQVUndoTask& p_oTask) const;
    void ResetAfterLoad();

    TQVEditLines m_oEditLines;
    int m_iCursorXCol = 0;
    int m_iCursorXActualCol = 0;
    int m_iCursorYRow = 0;
    int m_iBlockStartCol = 0;
    int m_iBlockStartRow = 0;
    int m_iBlockEndCol = 0;
    int m_iBlockEndRow = 0;
    bool m_bBlockDisplayed = false;
    bool m_bModified = false;
    bool m_bReadOnly = false;
    bool m_bOverwriteMode = false;
    int m_iFirstChangedRow = -1;
    std::vector<std::unique_ptr<TQVUndoTask>> m_oUndoTasks;
    std::unique_ptr<TQVUndoTask> m_oCurrentUndoTask;
};

template <class T>
T& TQVEditDocument::UndoTaskOfKind(bool& p_bNew) {
    T* pTask = dynamic_cast<T*>(m_oCurrentUndoTask.get());
    if (pTask && TaskEndsAtCursor(*pTask)) {
        p_bNew = false;
        return *pTask;
    }
    CommitUndoTask();
    m_oCurrentUndoTask = std::make_unique<T>();
    p_bNew = true;
    return static_cast<T&>(*m_oCurrentUndoTask);
}

}  // namespace qv
