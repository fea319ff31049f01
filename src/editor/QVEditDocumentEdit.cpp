// The document's edit operations: typing, Delete, Backspace, Enter, block deletion and
// insertion, indentation, word selection and block moves, each recording its undo tasks.
#include "QVEditDocument.h"

#include "QVFormat.h"

namespace qv {

namespace {

// Applies the user's edits to the stored lines and records undo tasks that can take them back.
// Typing, Delete, Backspace and Enter work through a current task that later steps may extend,
// while block edits, pasting and indentation close that task first and then add finished ones. The
// cursor has a display column, counted in screen cells, and an actual column, an index into the
// stored text; tabs make the two differ. It may also stand past a line's end or below the last
// line, where most edits first write filler. Tasks of one user action are chained through
// m_bGroupNext.
constexpr char16_t kCrLf[] = u"\r\n";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int Length(const WideString& p_ws) { return static_cast<int>(p_ws.size()); }

// A negative count gives an empty string; cast directly to size_t it would become a huge length.
WideString Spaces(int p_iCount) { return WideString(static_cast<std::size_t>(std::max(0, p_iCount)), u' '); }

// Where text inserted at (col, row) ends.
void EndOfInsert(int p_iCol, int p_iRow, WideStringView p_wsText, int& p_iEndCol, int& p_iEndRow) {
    // Only a complete \r\n pair counts as a line break, and each one restarts the column at 0, so
    // just the text after the last break decides the end column. Inserting "ab\r\ncd" at column 3
    // of row 5 ends at column 2 of row 6; "ab" alone would end at column 5 of row 5.
    p_iEndCol = p_iCol;
    p_iEndRow = p_iRow;
    std::size_t iPartStart = 0;
    for (std::size_t i = 0; i + 1 < p_wsText.size(); ++i) {
        if (p_wsText[i] == u'\r' && p_wsText[i + 1] == u'\n') {
            ++p_iEndRow;
            p_iEndCol = 0;
            iPartStart = i + 2;
            ++i;
        }
    }
    p_iEndCol += static_cast<int>(p_wsText.size() - iPartStart);
}

}  // namespace

// Tells whether the task left off exactly where the cursor now stands, which is what lets a
// further step extend it. For an insert that is the end of its text, computed with EndOfInsert
// because the task stores only the start; for a delete it is the start, where the text closed up.
// A task of another kind does not match.
bool TQVEditDocument::TaskEndsAtCursor(const TQVUndoTask& p_oTask) const {
    if (const auto* pInsert = dynamic_cast<const TQVInsertUndoTask*>(&p_oTask)) {
        int iEndCol = 0, iEndRow = 0;
        EndOfInsert(pInsert->m_iInsertCol, pInsert->m_iInsertRow, pInsert->m_wsInsertedText, iEndCol, iEndRow);
        return iEndCol == m_iCursorXActualCol && iEndRow == m_iCursorYRow;
    }
    if (const auto* pDelete = dynamic_cast<const TQVDeleteUndoTask*>(&p_oTask))
        return pDelete->m_iDeleteStartCol == m_iCursorXActualCol && pDelete->m_iDeleteStartRow == m_iCursorYRow;
    return false;
}

// True when the cursor's display column lies past the first cell of the tab it stands on. p_iCells
// is then the number of the tab's cells left of the cursor: a tab that begins at display column 4
// with the cursor at 6 gives 2. On the tab's first cell the result is false and p_iCells is 0.
bool TQVEditDocument::CursorInsideTab(int& p_iCells) const {
    p_iCells = 0;
    const TQVEditLine* pLine = m_oEditLines.GetLine(m_iCursorYRow);
    const int a = m_iCursorXActualCol;
    if (!pLine || a < 0 || a >= Length(pLine->m_wsText) || pLine->m_wsText[static_cast<std::size_t>(a)] != u'\t')
        return false;
    p_iCells = m_iCursorXCol - ActualToDisplayCol(m_iCursorYRow, a);
    return p_iCells > 0;
}

// Makes (p_iCol, p_iRow) a real text position by adding lines and spaces, and returns what was
// added. The filler begins at (p_iFillCol, p_iFillRow), so filler plus the text then inserted
// forms one continuous run that a single insert task can describe. With two lines, the last being
// "abc", a request for column 2 of row 3 starts at column 3 of row 1 and returns two line breaks
// and two spaces.
WideString TQVEditDocument::FillVirtualSpace(int p_iCol, int p_iRow, int& p_iFillCol, int& p_iFillRow) {
    WideString wsFiller;
    // The first line of an empty document adds no line break, so it does not appear in the filler.
    if (LineCount() == 0) m_oEditLines.AddLine(WideString());
    if (p_iRow >= LineCount()) {
        p_iFillRow = LineCount() - 1;
        p_iFillCol = Length(m_oEditLines.GetLine(p_iFillRow)->m_wsText);
        while (LineCount() <= p_iRow) {
            m_oEditLines.AddLine(WideString());
            wsFiller += kCrLf;
        }
    } else {
        p_iFillRow = p_iRow;
        // If the column already lies within the text, the filler stays empty and the start is the
        // requested position itself.
        p_iFillCol = std::min(p_iCol, Length(m_oEditLines.GetLine(p_iRow)->m_wsText));
    }
    WideString& wsText = m_oEditLines.GetLine(p_iRow)->m_wsText;
    if (Length(wsText) < p_iCol) {
        const WideString wsSpaces = Spaces(p_iCol - Length(wsText));
        wsText += wsSpaces;
        wsFiller += wsSpaces;
    }
    return wsFiller;
}

// Changes the lines only; undo tasks, cursor and repainting are up to the caller. The row must
// exist and the column must not exceed its length, which FillVirtualSpace guarantees for new text
// and UndoLastTask checks before it restores deleted text.
void TQVEditDocument::InsertRaw(int p_iCol, int p_iRow, WideStringView p_wsText, int& p_iEndCol, int& p_iEndRow) {
    TQVEditLine* pLine = m_oEditLines.GetLine(p_iRow);
    // The text right of the insert point is set aside, because after a line break it belongs at
    // the end of the last inserted row, not the first.
    const WideString wsTail = pLine->m_wsText.substr(static_cast<std::size_t>(p_iCol));
    pLine->m_wsText.resize(static_cast<std::size_t>(p_iCol));
    int iRow = p_iRow;
    std::size_t iPartStart = 0;
    for (std::size_t i = 0; i + 1 < p_wsText.size(); ++i) {
        if (p_wsText[i] != u'\r' || p_wsText[i + 1] != u'\n') continue;
        m_oEditLines.GetLine(iRow)->m_wsText += p_wsText.substr(iPartStart, i - iPartStart);
        m_oEditLines.InsertLine(++iRow, WideString());
        iPartStart = i + 2;
        ++i;
    }
    WideString& wsLast = m_oEditLines.GetLine(iRow)->m_wsText;
    wsLast += p_wsText.substr(iPartStart);
    p_iEndRow = iRow;
    // The end column is taken before the tail goes back on, so it marks the end of the inserted
    // text and not of the line.
    p_iEndCol = Length(wsLast);
    wsLast += wsTail;
}

// ---- typing ----------------------------------------------------------------------------

bool TQVEditDocument::TypeChar(char16_t p_c) {
    if (!IsTypeable(p_c)) return false;
    // The cursor position is read before anything changes: the task needs the old position for
    // undo, and the next position is computed from it.
    const int iRow = m_iCursorYRow;
    const int d = m_iCursorXCol;
    int a = m_iCursorXActualCol;
    if (iRow < 0) throw EQVInternalError(FormatWide(u"Internal Error: Cursor Y Row = %d, this should never occur.", {iRow}));
    bool bNew = false;
    // An overwrite task is also an insert task, so the steps below fill both kinds through the
    // same pointer. Overwrite mode additionally collects the replaced characters.
    TQVInsertUndoTask* pTask = m_bOverwriteMode ? static_cast<TQVInsertUndoTask*>(&UndoTaskOfKind<TQVOverwriteUndoTask>(bNew))
                                                : &UndoTaskOfKind<TQVInsertUndoTask>(bNew);
    // A continued task keeps its original start and cursor, so undo takes back the whole run of
    // typing and returns the cursor to where the run began.
    if (bNew) {
        pTask->m_iInsertCol = a;
        pTask->m_iInsertRow = iRow;
        pTask->m_iCursorCol = d;
        pTask->m_iCursorRow = iRow;
    }
    int iFirstRow = iRow;
    TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
    if (!pLine) {
        int iFillCol = 0, iFillRow = 0;
        const WideString wsFiller = FillVirtualSpace(a, iRow, iFillCol, iFillRow);
        // The task now starts where the filler starts, which may be a row further up; otherwise
        // undo would leave the added lines behind. Repainting starts from that row too.
        pTask->m_iInsertCol = iFillCol;
        pTask->m_iInsertRow = iFillRow;
        pTask->m_wsInsertedText += wsFiller;
        iFirstRow = iFillRow;
        pLine = m_oEditLines.GetLine(iRow);
    }
    // The edit is made on a copy, so the column conversions below still see the line as it was
    // before the keystroke.
    WideString wsText = pLine->m_wsText;
    const int iOldLength = Length(wsText);
    int iTabCells = 0;
    const bool bInsideTab = CursorInsideTab(iTabCells);
    if (a > iOldLength) {
        // A new task (a continued one ends at the cursor, which lies inside the text).
        pTask->m_iInsertCol = iOldLength;
        const WideString wsSpaces = Spaces(a - iOldLength);
        wsText += wsSpaces;
        pTask->m_wsInsertedText += wsSpaces;
        TQVDisplayLineText oPadded;
        oPadded.SetActualText(wsText);
        // The cursor column of a task is a display column, as UndoLastTask passes it to
        // MoveCursorToDisplayCol. Tabs earlier in the line make it larger than the actual column,
        // so it is measured on the padded line's display text.
        pTask->m_iCursorCol = Length(oPadded.m_wsDisplayText);
    } else if (bInsideTab) {
        // Spaces take the place of the cells left of the cursor and the tab moves behind them.
        // With the cursor 3 cells into a tab, three spaces go in front of it and the typed
        // character follows them at actual column a + 3.
        const WideString wsSpaces = Spaces(iTabCells);
        wsText.insert(static_cast<std::size_t>(a), wsSpaces);
        pTask->m_wsInsertedText += wsSpaces;
        a += iTabCells;
    }
    pTask->m_wsInsertedText += p_c;
    if (m_bOverwriteMode) {
        auto* pOverwrite = dynamic_cast<TQVOverwriteUndoTask*>(pTask);
        if (!pOverwrite) throw EAssertionFailed(u"UndoTask should be overwrite undo task!");
        // A tab under the cursor that still covers more than this cell stays; the typed
        // character goes in front of it.
        bool bReplace = a < iOldLength && !bInsideTab;
        // The cursor is on the tab's first cell here, since the inside case was ruled out above. A
        // tab that is 4 cells wide is therefore kept, and only one that fills a single cell is
        // replaced.
        if (bReplace && wsText[static_cast<std::size_t>(a)] == u'\t') {
            const int iFirst = ActualToDisplayCol(iRow, a);
            bReplace = TabCells(iFirst) - (d - iFirst) <= 1;
        }
        if (bReplace) {
            // Replaced characters are appended in typing order. Typing "XY" over "ab" leaves "XY"
            // as inserted and "ab" as deleted text, and undo swaps one for the other at the task's
            // start.
            pOverwrite->m_wsDeletedText += wsText[static_cast<std::size_t>(a)];
            wsText.erase(static_cast<std::size_t>(a), 1);
        }
    }
    wsText.insert(static_cast<std::size_t>(a), 1, p_c);
    pLine->m_wsText = wsText;
    // A tab can span several cells, so the cursor goes to the actual column behind it. Any other
    // character advances it by one display cell.
    if (p_c == u'\t')
        MoveCursorToActualCol(a + 1, iRow);
    else
        MoveCursorToDisplayCol(d + 1, iRow);
    Invalidate(iFirstRow);
    m_bModified = true;
    return true;
}

// ---- Delete, Backspace, Enter ------------------------------------------------------------

bool TQVEditDocument::DeleteAtCursor() {
    const int iRow = m_iCursorYRow;
    const int d = m_iCursorXCol;
    const int a = m_iCursorXActualCol;
    TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
    if (!pLine) return false;
    WideString& wsText = pLine->m_wsText;
    // At or past the line's end, Delete removes the line break and pulls the next line up.
    if (a >= Length(wsText)) {
        TQVEditLine* pNext = m_oEditLines.GetLine(iRow + 1);
        if (!pNext) return false;  // nothing to join; no filler either
        bool bFiller = false;
        // Past the end, the gap up to the cursor must become real spaces, or the next line's text
        // would attach at the line's end instead of at the cursor. In "ab" with the cursor at
        // column 5, three spaces are added and the joined text starts at column 5.
        if (a > Length(wsText)) {
            bool bNew = false;
            TQVInsertUndoTask& oFiller = UndoTaskOfKind<TQVInsertUndoTask>(bNew);
            if (!bNew)
                throw EAssertionFailed(
                    u"When deleting in the whitespace area at the end of a line the insert of spacing "
                    u"text shouldn't result in bOpChanged = False");
            oFiller.m_iInsertCol = Length(wsText);
            oFiller.m_iInsertRow = iRow;
            oFiller.m_iCursorCol = d;
            oFiller.m_iCursorRow = iRow;
            oFiller.m_wsInsertedText = Spaces(a - Length(wsText));
            wsText += oFiller.m_wsInsertedText;
            bFiller = true;
        }
        wsText += pNext->m_wsText;
        m_oEditLines.DeleteLine(iRow + 1);
        bool bNew = false;
        TQVDeleteUndoTask& oDelete = UndoTaskOfKind<TQVDeleteUndoTask>(bNew);
        if (bNew) {
            oDelete.m_iDeleteStartCol = a;
            oDelete.m_iDeleteStartRow = iRow;
            oDelete.m_iDeleteCursorCol = d;
            oDelete.m_iDeleteCursorRow = iRow;
        }
        // Forward deletion leaves the cursor in place, so each further piece lies behind the
        // previous one and is appended.
        oDelete.m_wsDeletedText += kCrLf;
        // The filler is the last task in the list while the delete is still the current one.
        // Chaining them makes one undo bring back the line break and also remove the spaces.
        if (bFiller) m_oUndoTasks.back()->m_bGroupNext = true;
        Invalidate(iRow);
        m_bModified = true;
        return true;
    }
    bool bNew = false;
    TQVDeleteUndoTask& oDelete = UndoTaskOfKind<TQVDeleteUndoTask>(bNew);
    if (bNew) {
        oDelete.m_iDeleteCursorCol = d;
        oDelete.m_iDeleteCursorRow = iRow;
        oDelete.m_iDeleteStartRow = iRow;
    }
    oDelete.m_bGroupNext = true;
    int iTabCells = 0;
    // This must be asked before the character is erased, because it looks at the tab under the
    // cursor.
    const bool bInsideTab = CursorInsideTab(iTabCells);
    oDelete.m_wsDeletedText += wsText[static_cast<std::size_t>(a)];
    oDelete.m_iDeleteStartCol = a;
    wsText.erase(static_cast<std::size_t>(a), 1);
    // With the cursor 3 cells into a tab, the tab is removed and three spaces take over the cells
    // in front of the cursor. The text that followed the tab then begins at the cursor.
    if (bInsideTab) {
        // The cells before the cursor stay, as spaces.
        bool bNewInsert = false;
        TQVInsertUndoTask& oSpaces = UndoTaskOfKind<TQVInsertUndoTask>(bNewInsert);
        if (!bNewInsert)
            throw EAssertionFailed(
                u"When deleting in a tab character the delete undo op followed by an insert of spaces "
                u"should result in an bOpChanged = true, not false");
        oSpaces.m_iInsertCol = a;
        oSpaces.m_iInsertRow = iRow;
        oSpaces.m_iCursorCol = d;
        oSpaces.m_iCursorRow = iRow;
        oSpaces.m_wsInsertedText = Spaces(iTabCells);
        wsText.insert(static_cast<std::size_t>(a), oSpaces.m_wsInsertedText);
        MoveCursorToActualCol(a + iTabCells, iRow);
        // The spaces end at the cursor, so without closing the task here, characters typed next
        // would be added to it.
        CommitUndoTask();
    }
    Invalidate(iRow);
    m_bModified = true;
    return true;
}

bool TQVEditDocument::Backspace() {
    const int iRow = m_iCursorYRow;
    const int d = m_iCursorXCol;
    const int a = m_iCursorXActualCol;
    if (d == 0 && iRow > 0) {
        TQVEditLine* pPrevious = m_oEditLines.GetLine(iRow - 1);
        TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
        if (!pPrevious) {
            MoveCursorToDisplayCol(0, iRow);
            return false;
        }
        // The old length of the previous line is the join point. It has to be read before the text
        // is appended, as cursor and task both use it.
        const int iJoinCol = Length(pPrevious->m_wsText);
        if (!pLine) {
            // Below the last line there is no line break to remove.
            MoveCursorToActualCol(iJoinCol, iRow - 1);
            return false;
        }
        pPrevious->m_wsText += pLine->m_wsText;
        m_oEditLines.DeleteLine(iRow);
        MoveCursorToActualCol(iJoinCol, iRow - 1);
        // The task continues when the cursor stands at its start, now the join point.
        bool bNew = false;
        TQVBackspaceUndoTask& oTask = UndoTaskOfKind<TQVBackspaceUndoTask>(bNew);
        if (bNew) {
            oTask.m_iDeleteCursorCol = 0;
            oTask.m_iDeleteCursorRow = iRow;
            oTask.m_wsDeletedText = kCrLf;
        } else {
            oTask.m_wsDeletedText.insert(0, kCrLf);
        }
        oTask.m_iDeleteStartCol = iJoinCol;
        oTask.m_iDeleteStartRow = iRow - 1;
        Invalidate(iRow - 1);
        m_bModified = true;
        return true;
    }
    TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
    int iTabCells = 0;
    // A stored character is removed only if the cursor is in the text or right at its end, and not
    // in the middle of a tab.
    if (pLine && a > 0 && a <= Length(pLine->m_wsText) && !CursorInsideTab(iTabCells)) {
        bool bNew = false;
        // The task is fetched before the cursor moves, while the cursor still stands where the
        // preceding Backspace left it; that match is what continues the run.
        TQVBackspaceUndoTask& oTask = UndoTaskOfKind<TQVBackspaceUndoTask>(bNew);
        if (bNew) {
            oTask.m_iDeleteCursorCol = d;
            oTask.m_iDeleteCursorRow = iRow;
            oTask.m_iDeleteStartRow = iRow;
        }
        // Backspace works from right to left, so each character goes in front of the earlier ones:
        // removing "c" and then "b" from "abc" records "bc", which undo can insert as it is.
        oTask.m_wsDeletedText.insert(0, 1, pLine->m_wsText[static_cast<std::size_t>(a - 1)]);
        pLine->m_wsText.erase(static_cast<std::size_t>(a - 1), 1);
        MoveCursorToActualCol(a - 1, iRow);
        oTask.m_iDeleteStartCol = a - 1;
        Invalidate(iRow);
        m_bModified = true;
        return true;
    }
    // Inside a tab or beyond the text there is no character to remove, so the cursor just steps
    // one cell left. False tells the caller that the text is unchanged.
    if (d > 0) MoveCursorToDisplayCol(d - 1, iRow);
    return false;
}

bool TQVEditDocument::InsertLineBreak() {
    const int iRow = m_iCursorYRow;
    const int a = m_iCursorXActualCol;
    bool bNew = false;
    TQVInsertUndoTask& oTask = UndoTaskOfKind<TQVInsertUndoTask>(bNew);
    if (bNew) {
        oTask.m_iInsertCol = a;
        oTask.m_iInsertRow = iRow;
        oTask.m_iCursorCol = m_iCursorXCol;
        oTask.m_iCursorRow = iRow;
    }
    int iFirstRow = iRow;
    if (iRow >= LineCount()) {
        // Below the last line: the rows up to the cursor's are added first.
        int iFillCol = 0, iFillRow = 0;
        // Column 0 is requested on purpose, so only line breaks are added and the cursor's row
        // does not get trailing spaces.
        oTask.m_wsInsertedText += FillVirtualSpace(0, iRow, iFillCol, iFillRow);
        oTask.m_iInsertCol = iFillCol;
        oTask.m_iInsertRow = iFillRow;
        iFirstRow = iFillRow;
    }
    // Beyond the line's end the line is split without filler; the new line is empty.
    TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
    // The split point is limited to the text, which keeps substr in range. Splitting "abcd" at 2
    // leaves "ab" and moves "cd" to the new row.
    const std::size_t iSplit = std::min<std::size_t>(static_cast<std::size_t>(std::max(a, 0)), pLine->m_wsText.size());
    WideString wsRest = pLine->m_wsText.substr(iSplit);
    pLine->m_wsText.resize(iSplit);
    m_oEditLines.InsertLine(iRow + 1, std::move(wsRest));
    oTask.m_wsInsertedText += kCrLf;
    MoveCursorToActualCol(0, iRow + 1);
    Invalidate(iFirstRow);
    m_bModified = true;
    return true;
}

// ---- blocks ------------------------------------------------------------------------------

TQVBlockShift TQVEditDocument::DeleteBlock(bool p_bGroupNext, bool p_bMoveCursor, int p_iCursorCol, int p_iCursorRow) {
    // UndoLastTask takes the current task before the list, so a typing task left open here would
    // be undone ahead of the later block deletion.
    CommitUndoTask();
    TQVBlockShift oShift;
    if (!m_bBlockDisplayed) return oShift;
    const TQVBlockRange r = GetBlockRange();
    // How far text behind the block moves on the block's last row. A block from column 3 to 7 in
    // one row gives -4; one from column 5 to column 2 of a later row gives +3. Callers should use
    // it only when m_bDeleted is set.
    oShift.m_iColumns = r.m_iFirstCol - r.m_iLastCol;
    WideString wsDeleted;
    WideString wsFiller;
    int iFillerCol = 0;
    TQVEditLine* pFirst = m_oEditLines.GetLine(r.m_iFirstRow);
    if (pFirst && r.m_iFirstRow != r.m_iLastRow) {
        WideString wsFirst = pFirst->m_wsText;
        iFillerCol = Length(wsFirst);
        // The block may start beyond the first row's text. The padding goes into a copy, so the
        // line stays untouched if there turns out to be nothing to delete.
        if (Length(wsFirst) < r.m_iFirstCol) {
            wsFiller = Spaces(r.m_iFirstCol - Length(wsFirst));
            wsFirst += wsFiller;
        }
        wsDeleted = wsFirst.substr(static_cast<std::size_t>(r.m_iFirstCol));
        WideString wsTail;
        int iRemoved = 0;
        for (int iRow = r.m_iFirstRow + 1; iRow <= r.m_iLastRow; ++iRow) {
            const TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
            if (!pLine) break;  // rows below the last line hold nothing to delete
            wsDeleted += kCrLf;
            if (iRow < r.m_iLastRow) {
                wsDeleted += pLine->m_wsText;
            } else {
                // The last row may be shorter than the block's end column; then the whole row is
                // taken and no tail remains.
                const std::size_t iCut = std::min<std::size_t>(static_cast<std::size_t>(r.m_iLastCol), pLine->m_wsText.size());
                wsDeleted += pLine->m_wsText.substr(0, iCut);
                wsTail = pLine->m_wsText.substr(iCut);
            }
            ++iRemoved;
        }
        if (!wsDeleted.empty()) {
            // What precedes the block and what follows it become one line. The rows in between are
            // then deleted at the same index each time, because the remaining ones move up.
            pFirst->m_wsText = wsFirst.substr(0, static_cast<std::size_t>(r.m_iFirstCol)) + wsTail;
            for (int i = 0; i < iRemoved; ++i) m_oEditLines.DeleteLine(r.m_iFirstRow + 1);
            oShift.m_iRows = iRemoved;
        }
    } else if (pFirst && Length(pFirst->m_wsText) > r.m_iFirstCol) {
        // The end is limited to the text: in "abcdef" a block from column 2 to 9 removes "cdef".
        const std::size_t iEnd = std::min<std::size_t>(static_cast<std::size_t>(r.m_iLastCol), pFirst->m_wsText.size());
        wsDeleted = pFirst->m_wsText.substr(static_cast<std::size_t>(r.m_iFirstCol), iEnd - static_cast<std::size_t>(r.m_iFirstCol));
        pFirst->m_wsText.erase(static_cast<std::size_t>(r.m_iFirstCol), iEnd - static_cast<std::size_t>(r.m_iFirstCol));
    }
    if (!wsDeleted.empty()) {
        if (!wsFiller.empty()) {
            // The padding gets its own insert task ahead of the delete and is chained to it. Undo
            // first puts the deleted text back, which needs the padding in place, and then removes
            // the padding.
            auto oFiller = std::make_unique<TQVInsertUndoTask>();
            oFiller->m_iInsertCol = iFillerCol;
            oFiller->m_iInsertRow = r.m_iFirstRow;
            oFiller->m_iCursorCol = p_iCursorCol;
            oFiller->m_iCursorRow = p_iCursorRow;
            oFiller->m_wsInsertedText = wsFiller;
            oFiller->m_bGroupNext = true;
            CommitTask(std::move(oFiller));
        }
        auto oDelete = std::make_unique<TQVDeleteUndoTask>();
        oDelete->m_iDeleteStartCol = r.m_iFirstCol;
        oDelete->m_iDeleteStartRow = r.m_iFirstRow;
        oDelete->m_iDeleteCursorCol = p_iCursorCol;
        oDelete->m_iDeleteCursorRow = p_iCursorRow;
        oDelete->m_wsDeletedText = wsDeleted;
        oDelete->m_bGroupNext = p_bGroupNext;
        // The selection is stored with the task so that undo can show the block again along with
        // its text.
        oDelete->m_oSelectedBlockInfo = std::make_unique<TQVSelectedBlockInfo>(
            TQVSelectedBlockInfo{m_iBlockStartCol, m_iBlockStartRow, m_iBlockEndCol, m_iBlockEndRow});
        CommitTask(std::move(oDelete));
        Invalidate(r.m_iFirstRow);
        m_bModified = true;
        oShift.m_bDeleted = true;
    }
    // The selection goes away even if it covered no text.
    HideSelectedBlock();
    if (p_bMoveCursor) MoveCursorToActualCol(r.m_iFirstCol, r.m_iFirstRow);
    return oShift;
}

bool TQVEditDocument::InsertTextAtCursor(WideStringView p_wsText, bool p_bGroupNext, int p_iCursorCol, int p_iCursorRow) {
    CommitUndoTask();
    if (p_wsText.empty()) return false;
    const int iRow = m_iCursorYRow;
    const int a = std::max(0, m_iCursorXActualCol);
    int iFillCol = 0, iFillRow = 0;
    // This makes the cursor position real, as InsertRaw requires. The task below starts at the
    // filler, so one undo removes both filler and text.
    const WideString wsFiller = FillVirtualSpace(a, iRow, iFillCol, iFillRow);
    int iEndCol = 0, iEndRow = 0;
    InsertRaw(a, iRow, p_wsText, iEndCol, iEndRow);
    auto oTask = std::make_unique<TQVInsertUndoTask>();
    oTask->m_iInsertCol = iFillCol;
    oTask->m_iInsertRow = iFillRow;
    oTask->m_iCursorCol = p_iCursorCol;
    oTask->m_iCursorRow = p_iCursorRow;
    oTask->m_wsInsertedText = wsFiller + WideString(p_wsText);
    oTask->m_bGroupNext = p_bGroupNext;
    CommitTask(std::move(oTask));
    MoveCursorToActualCol(iEndCol, iEndRow);
    Invalidate(iFillRow);
    m_bModified = true;
    return true;
}

bool TQVEditDocument::Paste(WideStringView p_wsText) {
    // An empty clipboard leaves the selection alone: deleting it chained to a later task
    // would make that task's undo restore the block too.
    if (p_wsText.empty()) return false;
    // The deletion is chained to the insert that follows, so one undo brings the replaced block
    // back. It also moves the cursor to the block's start, where the text is then inserted.
    if (m_bBlockDisplayed) DeleteBlock(true, true, m_iCursorXCol, m_iCursorYRow);
    return InsertTextAtCursor(p_wsText, false, m_iCursorXCol, m_iCursorYRow);
}

bool TQVEditDocument::IndentBlock() {
    if (!m_bBlockDisplayed) return false;
    CommitUndoTask();
    // A row that the block enters only after column 0 is left out, and the loop also stops before
    // the end row. A block from column 3 of row 2 to row 5 indents rows 3 and 4; starting at
    // column 0 it also includes row 2.
    const int iFrom = m_iBlockStartRow + (m_iBlockStartCol > 0 ? 1 : 0);
    std::vector<std::unique_ptr<TQVUndoTask>> oTasks;
    for (int iRow = iFrom; iRow < m_iBlockEndRow; ++iRow) {
        TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
        if (!pLine) break;
        pLine->m_wsText.insert(0, 1, u'\t');
        auto oTask = std::make_unique<TQVInsertUndoTask>();
        oTask->m_iInsertRow = iRow;
        oTask->m_iCursorRow = iRow;
        oTask->m_wsInsertedText = u"\t";
        oTasks.push_back(std::move(oTask));
    }
    if (oTasks.empty()) return false;
    // Every task but the last is chained to its successor, so one undo handles all rows. The last
    // stays unflagged, or undoing a later edit would run on into this one.
    for (std::size_t i = 0; i + 1 < oTasks.size(); ++i) oTasks[i]->m_bGroupNext = true;
    for (auto& oTask : oTasks) CommitTask(std::move(oTask));
    Invalidate(iFrom);
    m_bModified = true;
    return true;
}

bool TQVEditDocument::UnindentBlock() {
    if (!m_bBlockDisplayed) return false;
    CommitUndoTask();
    const int iFrom = m_iBlockStartRow + (m_iBlockStartCol > 0 ? 1 : 0);
    std::vector<std::unique_ptr<TQVUndoTask>> oTasks;
    for (int iRow = iFrom; iRow < m_iBlockEndRow; ++iRow) {
        TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
        if (!pLine) break;
        const WideString& wsText = pLine->m_wsText;
        // Up to 8 columns are removed, a space costing 1 and a tab the full 8. Two leading tabs
        // lose one. Three spaces and a tab are both removed, since 5 is still left when the tab is
        // reached.
        int iBudget = 8;
        int iCount = 0;
        while (iBudget > 0 && iCount < Length(wsText) && IsBlank(wsText[static_cast<std::size_t>(iCount)])) {
            iBudget -= wsText[static_cast<std::size_t>(iCount)] == u'\t' ? 8 : 1;
            ++iCount;
        }
        // A row without leading blanks gets no task, but the rows after it are still processed.
        if (iCount == 0) continue;
        auto oTask = std::make_unique<TQVDeleteUndoTask>();
        oTask->m_iDeleteStartRow = iRow;
        oTask->m_iDeleteCursorRow = iRow;
        // wsText refers to the line itself, so the removed blanks must be copied before the erase.
        oTask->m_wsDeletedText = wsText.substr(0, static_cast<std::size_t>(iCount));
        pLine->m_wsText.erase(0, static_cast<std::size_t>(iCount));
        oTasks.push_back(std::move(oTask));
    }
    if (oTasks.empty()) return false;
    for (std::size_t i = 0; i + 1 < oTasks.size(); ++i) oTasks[i]->m_bGroupNext = true;
    for (auto& oTask : oTasks) CommitTask(std::move(oTask));
    Invalidate(iFrom);
    m_bModified = true;
    return true;
}

bool TQVEditDocument::SelectWordAt(int p_iCol, int p_iRow) {
    const TQVEditLine* pLine = m_oEditLines.GetLine(p_iRow);
    if (!pLine || pLine->m_wsText.empty()) return false;
    const WideString& wsText = pLine->m_wsText;
    // The character at the column counts first, then the one before it, so a position right behind
    // a word still selects it: column 3 in "foo bar" picks "foo". A word is any run without spaces
    // or tabs, punctuation included.
    int iAt = -1;
    if (p_iCol >= 0 && p_iCol < Length(wsText) && !IsBlank(wsText[static_cast<std::size_t>(p_iCol)]))
        iAt = p_iCol;
    else if (p_iCol > 0 && p_iCol <= Length(wsText) && !IsBlank(wsText[static_cast<std::size_t>(p_iCol - 1)]))
        iAt = p_iCol - 1;
    if (iAt < 0) return false;
    int iStart = iAt;
    while (iStart > 0 && !IsBlank(wsText[static_cast<std::size_t>(iStart - 1)])) --iStart;
    int iEnd = iAt + 1;
    while (iEnd < Length(wsText) && !IsBlank(wsText[static_cast<std::size_t>(iEnd)])) ++iEnd;
    SetSelectedBlock(iStart, p_iRow, iEnd, p_iRow);
    DisplaySelectedBlock();
    return true;
}

bool TQVEditDocument::IsInBlock(int p_iCol, int p_iRow) const {
    if (!m_bBlockDisplayed) return false;
    // The start belongs to the block and the end does not: in a one-row block from column 2 to 5,
    // columns 2 to 4 are inside.
    const TQVBlockRange r = GetBlockRange();
    const bool bAfterStart = p_iRow > r.m_iFirstRow || (p_iRow == r.m_iFirstRow && p_iCol >= r.m_iFirstCol);
    const bool bBeforeEnd = p_iRow < r.m_iLastRow || (p_iRow == r.m_iLastRow && p_iCol < r.m_iLastCol);
    return bAfterStart && bBeforeEnd;
}

bool TQVEditDocument::MoveBlockTo(int p_iCol, int p_iRow, int p_iDragCursorCol, int p_iDragCursorRow) {
    if (!m_bBlockDisplayed) return false;
    const TQVBlockRange r = GetBlockRange();
    // The text is fetched first, because deleting the block removes both the text and the
    // selection.
    const WideString wsText = GetSelText();
    const bool bBefore = p_iRow < r.m_iFirstRow || (p_iRow == r.m_iFirstRow && p_iCol < r.m_iFirstCol);
    if (bBefore) {
        // Cut first: positions before the block do not move.
        DeleteBlock(true, false, p_iDragCursorCol, p_iDragCursorRow);
        MoveCursorToActualCol(p_iCol, p_iRow);
        InsertTextAtCursor(wsText, false, m_iCursorXCol, p_iRow);
        SetSelectedBlock(p_iCol, p_iRow, m_iCursorXActualCol, m_iCursorYRow);
        DisplaySelectedBlock();
        return true;
    }
    // Insert first, then delete the block before it and follow the moved text.
    MoveCursorToActualCol(p_iCol, p_iRow);
    // The target lies behind the block, so inserting there leaves the block's own position valid
    // for the deletion. The insert is chained to that deletion, and one undo reverses both.
    InsertTextAtCursor(wsText, true, m_iCursorXCol, p_iRow);
    int iEndCol = m_iCursorXActualCol;
    int iEndRow = m_iCursorYRow;
    int iStartCol = p_iCol;
    int iStartRow = p_iRow;
    const TQVBlockShift oShift = DeleteBlock(false, false, p_iDragCursorCol, p_iDragCursorRow);
    if (oShift.m_bDeleted) {
        // Columns shift only on the block's last row, so they are compared before the rows are
        // adjusted. Moving "bc" in "abcdef" to column 5 first gives "abcdebcf" with the copy at 5
        // to 7; the shift of -2 makes that 3 to 5 in "adebcf".
        if (iStartRow == r.m_iLastRow) iStartCol += oShift.m_iColumns;
        if (iEndRow == r.m_iLastRow) iEndCol += oShift.m_iColumns;
        iStartRow -= oShift.m_iRows;
        iEndRow -= oShift.m_iRows;
    }
    SetSelectedBlock(iStartCol, iStartRow, iEndCol, iEndRow);
    DisplaySelectedBlock();
    MoveCursorToActualCol(iEndCol, iEndRow);
    return true;
}

// ---- word moves --------------------------------------------------------------------------

bool TQVEditDocument::WordLeft() {
    const int iRow = m_iCursorYRow;
    if (m_iCursorXCol == 0 && iRow == 0) return false;
    if (m_iCursorXActualCol <= 0) {
        const int iPrevious = std::max(0, iRow - 1);
        const TQVEditLine* pPrevious = m_oEditLines.GetLine(iPrevious);
        MoveCursorToActualCol(pPrevious ? Length(pPrevious->m_wsText) : 0, iPrevious);
        return true;
    }
    const TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
    // First the blanks to the left are skipped, then the word before them: in "foo bar  " the
    // cursor goes from column 9 past the blanks to 7 and stops at 4, the start of "bar".
    const WideString wsText = pLine ? pLine->m_wsText : WideString();
    // Positions past the line's end count as blanks.
    int i = std::min(m_iCursorXActualCol, Length(wsText));
    while (i > 0 && IsBlank(wsText[static_cast<std::size_t>(i - 1)])) --i;
    while (i > 0 && !IsBlank(wsText[static_cast<std::size_t>(i - 1)])) --i;
    MoveCursorToActualCol(i, iRow);
    return true;
}

bool TQVEditDocument::WordRight() {
    const int iRow = m_iCursorYRow;
    const TQVEditLine* pLine = m_oEditLines.GetLine(iRow);
    const WideString wsText = pLine ? pLine->m_wsText : WideString();
    int i = m_iCursorXActualCol;
    // From the last character onward, and on an empty or absent line, the move goes to the start
    // of the next row. That row need not exist, as the cursor may stand below the last line.
    if (i >= Length(wsText) - 1) {
        MoveCursorToActualCol(0, iRow + 1);
        return true;
    }
    // The rest of the current word is skipped and then the blanks after it: from column 1 of "foo
    // bar" the cursor passes 3 and stops at 4. Without a further word it stops at the line's end.
    if (!IsBlank(wsText[static_cast<std::size_t>(i)]))
        while (i < Length(wsText) && !IsBlank(wsText[static_cast<std::size_t>(i)])) ++i;
    while (i < Length(wsText) && IsBlank(wsText[static_cast<std::size_t>(i)])) ++i;
    MoveCursorToActualCol(i, iRow);
    return true;
}

}  // namespace qv
