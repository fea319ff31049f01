// The document's undo list: committing tasks and undoing a step of chained tasks.
#include "QVEditDocument.h"

#include "QVFormat.h"

namespace qv {

// Keeps the document's undo history and plays it back. The newest step may still be open as the
// current task, while finished tasks sit in a list with the latest at the back. Undo takes the
// open task first, then the back of the list, and goes on as long as the task now at the back is
// flagged as chained to the one just undone. Tasks hold plain positions, so they are valid only
// when undone in exactly the reverse order of the edits.
void TQVEditDocument::CommitTask(std::unique_ptr<TQVUndoTask> p_oTask) { m_oUndoTasks.push_back(std::move(p_oTask)); }

void TQVEditDocument::CommitUndoTask() {
    // Moving the pointer out leaves no current task, so the next edit starts a new one and a
    // second call does nothing.
    if (m_oCurrentUndoTask) CommitTask(std::move(m_oCurrentUndoTask));
}

void TQVEditDocument::ClearUndo() {
    m_oCurrentUndoTask.reset();
    m_oUndoTasks.clear();
}

void TQVEditDocument::SetLastUndoGroupNextFlag(bool p_bValue) {
    // Only finished tasks are considered. A task still open has to be committed first, or the flag
    // lands on the one before it.
    if (m_oUndoTasks.empty())
        throw EQVInvalidCall(u"Unable to find an undo operation in order to set \"Group Next\" value.");
    m_oUndoTasks.back()->m_bGroupNext = p_bValue;
}

std::vector<WideString> TQVEditDocument::UndoInfo() const {
    std::vector<WideString> oInfo;
    // Listed from oldest to newest with the open task last, the reverse of the order in which Undo
    // takes them.
    for (const auto& oTask : m_oUndoTasks) oInfo.push_back(oTask->GetUndoDisplayInfoWide());
    if (m_oCurrentUndoTask) oInfo.push_back(m_oCurrentUndoTask->GetUndoDisplayInfoWide());
    return oInfo;
}

namespace {

// Removes text inserted at (col, row) part by part; each part must stand there exactly.
void RemoveInserted(TQVEditLines& p_oLines, int p_iCol, int p_iRow, const WideString& p_wsText) {
    // Row and column stay fixed throughout: once a part is erased and the next line joined on, the
    // next part stands at the same place. For "ab\r\ncd" at column 3, "ab" is erased, the
    // following line is pulled up, and "cd" is then found at column 3 as well.
    std::size_t iPartStart = 0;
    while (true) {
        const std::size_t iBreak = p_wsText.find(u"\r\n", iPartStart);
        const WideString wsPart = p_wsText.substr(iPartStart, iBreak == WideString::npos ? WideString::npos : iBreak - iPartStart);
        TQVEditLine* pLine = p_oLines.GetLine(p_iRow);
        WideString wsFound;
        // A column past the line's end would make substr throw, so the found text stays empty
        // there and still matches an empty part.
        if (pLine && p_iCol <= static_cast<int>(pLine->m_wsText.size()))
            wsFound = pLine->m_wsText.substr(static_cast<std::size_t>(p_iCol), wsPart.size());
        if (wsFound != wsPart)
            throw EQVInternalError(
                FormatWide(u"Unexpected condition, undoing text insert of \"%s\"(%d) but \"%s\"(%d) found instead.",
                           {wsPart, static_cast<int>(wsPart.size()), wsFound, static_cast<int>(wsFound.size())}));
        if (pLine && !wsPart.empty()) pLine->m_wsText.erase(static_cast<std::size_t>(p_iCol), wsPart.size());
        if (iBreak == WideString::npos) return;
        TQVEditLine* pNext = p_oLines.GetLine(p_iRow + 1);
        if (pLine && pNext) {
            pLine->m_wsText += pNext->m_wsText;
            p_oLines.DeleteLine(p_iRow + 1);
        }
        iPartStart = iBreak + 2;
    }
}

}  // namespace

bool TQVEditDocument::UndoLastTask(int& p_iFirstRow) {
    p_iFirstRow = -1;
    bool bUndone = false;
    do {
        // Taking the open task also clears it, so the following rounds of the loop draw from the
        // list.
        std::unique_ptr<TQVUndoTask> oTask = std::move(m_oCurrentUndoTask);
        if (!oTask) {
            if (m_oUndoTasks.empty()) break;
            oTask = std::move(m_oUndoTasks.back());
            m_oUndoTasks.pop_back();
        }
        int iRow = 0;
        if (const auto* pDelete = dynamic_cast<const TQVDeleteUndoTask*>(oTask.get())) {
            // InsertRaw relies on an existing row and a column within its text, so both are
            // checked before anything is changed.
            const TQVEditLine* pLine = m_oEditLines.GetLine(pDelete->m_iDeleteStartRow);
            if (!pLine)
                throw EAssertionFailed(u"Unexpected condition - undo delete resulted in inserting text beyond last row!");
            if (pDelete->m_iDeleteStartCol > static_cast<int>(pLine->m_wsText.size()))
                throw EAssertionFailed(u"Unexpected condition - undo delete resulted in inserting text beyond end of line!");
            int iEndCol = 0, iEndRow = 0;
            InsertRaw(pDelete->m_iDeleteStartCol, pDelete->m_iDeleteStartRow, pDelete->m_wsDeletedText, iEndCol, iEndRow);
            MoveCursorToDisplayCol(pDelete->m_iDeleteCursorCol, pDelete->m_iDeleteCursorRow);
            iRow = pDelete->m_iDeleteStartRow;
        } else if (const auto* pInsert = dynamic_cast<const TQVInsertUndoTask*>(oTask.get())) {
            RemoveInserted(m_oEditLines, pInsert->m_iInsertCol, pInsert->m_iInsertRow, pInsert->m_wsInsertedText);
            const auto* pOverwrite = dynamic_cast<const TQVOverwriteUndoTask*>(pInsert);
            // The typed text is already gone here, so the characters it replaced go back in at the
            // same place.
            if (pOverwrite && !pOverwrite->m_wsDeletedText.empty()) {
                int iEndCol = 0, iEndRow = 0;
                InsertRaw(pInsert->m_iInsertCol, pInsert->m_iInsertRow, pOverwrite->m_wsDeletedText, iEndCol, iEndRow);
            }
            MoveCursorToDisplayCol(pInsert->m_iCursorCol, pInsert->m_iCursorRow);
            iRow = pInsert->m_iInsertRow;
        }
        // This runs for each task of a chain, so the task undone last decides whether a block is
        // shown.
        if (const TQVSelectedBlockInfo* pBlock = oTask->m_oSelectedBlockInfo.get()) {
            SetSelectedBlock(pBlock->m_iStartCol, pBlock->m_iStartRow, pBlock->m_iEndCol, pBlock->m_iEndRow);
            DisplaySelectedBlock();
        } else {
            HideSelectedBlock();
        }
        // The topmost row touched by the chain is kept, so that Undo can repaint from there.
        p_iFirstRow = p_iFirstRow < 0 ? iRow : std::min(p_iFirstRow, iRow);
        bUndone = true;
    } while (!m_oUndoTasks.empty() && m_oUndoTasks.back()->m_bGroupNext);
    return bUndone;
}

bool TQVEditDocument::Undo(int& p_iFirstRow) {
    if (!UndoLastTask(p_iFirstRow)) return false;
    Invalidate(p_iFirstRow);
    // Undoing is itself a change to the text, so the document counts as modified afterwards.
    m_bModified = true;
    return true;
}

void TQVEditDocument::UpdateLineTextWithUndoWide(int p_iRow, const WideString& p_wsText, bool p_bGroupNext) {
    CommitUndoTask();
    const WideString wsOld = GetLineWide(p_iRow);
    const WideString& wsNew = p_wsText;
    // p: the first 1-based position where the texts differ; then both ends move back while
    // they agree and stay at or after p.
    int p = 1;
    while (p <= static_cast<int>(std::min(wsOld.size(), wsNew.size())) &&
           wsOld[static_cast<std::size_t>(p - 1)] == wsNew[static_cast<std::size_t>(p - 1)])
        ++p;
    int iOldEnd = static_cast<int>(wsOld.size());
    int iNewEnd = static_cast<int>(wsNew.size());
    while (iOldEnd > p && iNewEnd > p &&
           wsOld[static_cast<std::size_t>(iOldEnd - 1)] == wsNew[static_cast<std::size_t>(iNewEnd - 1)]) {
        --iOldEnd;
        --iNewEnd;
    }
    // Cuts out positions p to iEnd, counted from 1 and both included; an end before p gives an
    // empty string. Changing "foo bar" to "foo car" gives p = 5 and both ends 5, so "b" and "c"
    // are recorded. The ends never pass p, so "ab" to "aXb" records "b" and "Xb".
    auto Part = [p](const WideString& ws, int iEnd) {
        return iEnd >= p ? ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(iEnd - p + 1)) : WideString();
    };
    auto oDelete = std::make_unique<TQVDeleteUndoTask>();
    // The removal is recorded first and chained to the insert, so one undo takes out the new part
    // and then puts the old one back at the same column.
    oDelete->m_bGroupNext = true;
    oDelete->m_iDeleteStartCol = p - 1;
    oDelete->m_iDeleteStartRow = p_iRow;
    oDelete->m_iDeleteCursorCol = p - 1;
    oDelete->m_iDeleteCursorRow = p_iRow;
    oDelete->m_wsDeletedText = Part(wsOld, iOldEnd);
    CommitTask(std::move(oDelete));
    auto oInsert = std::make_unique<TQVInsertUndoTask>();
    oInsert->m_iInsertCol = p - 1;
    oInsert->m_iInsertRow = p_iRow;
    oInsert->m_iCursorCol = std::max(0, iNewEnd - 1);
    oInsert->m_iCursorRow = p_iRow;
    oInsert->m_wsInsertedText = Part(wsNew, iNewEnd);
    oInsert->m_bGroupNext = p_bGroupNext;
    CommitTask(std::move(oInsert));
    // The row must exist, as the line is used without a check. The whole text is replaced at once;
    // the two tasks only describe the difference.
    m_oEditLines.GetLine(p_iRow)->SetWideText(wsNew);
    m_bModified = true;
}

}  // namespace qv
