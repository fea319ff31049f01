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
#include "QVText.h"

namespace qv {

// A line index outside 0..LineCount-1.
class EQVIndexOutOfRange : public Exception {
public:
    using Exception::Exception;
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

protected:
    // Invalidates the lexer from p_iRow.
    void Invalidate(int p_iRow);
    // Called when the text is replaced as a whole: resets the undo tasks.
    virtual void ResetUndo() {}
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
};

}  // namespace qv
