// Descriptions and copies of the undo tasks.
#include "QVEditUndo.h"

#include "QVFormat.h"

namespace qv {

// Describes undo tasks as one line of text and copies one task into another. The descriptions pass
// their text through EscapeUndoText, so a CR LF inside it does not break the line. Each Assign
// calls its base class first and then copies its own fields only if the source has them, which a
// dynamic_cast decides. A source of another kind therefore hands over just the shared part and
// leaves the remaining fields as they were.
WideString EscapeUndoText(WideStringView p_wsText) {
    WideString ws;
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        const char16_t c = p_wsText[i];
        // Doubling the backslash keeps a typed \r\n distinguishable from a real line break.
        if (c == u'\\') {
            ws += u"\\\\";
        } else if (c == u'\r' && i + 1 < p_wsText.size() && p_wsText[i + 1] == u'\n') {
            ws += u"\\r\\n";
            // Skips the LF, which the escape just written already covers; a lone CR or LF is
            // copied unchanged.
            ++i;
        } else {
            ws += c;
        }
    }
    return ws;
}

// The count is taken from the raw text, not the escaped one: "a", CR, LF counts as 3 chars.
WideString TQVInsertUndoTask::GetUndoDisplayInfoWide() const {
    return FormatWide(u"(insert \"%s\" at %d,%d; cursor at %d,%d; chars: %d%s)",
                      {EscapeUndoText(m_wsInsertedText), m_iInsertCol, m_iInsertRow, m_iCursorCol, m_iCursorRow,
                       static_cast<int>(m_wsInsertedText.size()), GroupNextText()});
}

void TQVInsertUndoTask::Assign(const TQVUndoTask& p_oSource) {
    // The base copies only the description; the selected block and the group flag of this task
    // stay as they are.
    TQVUndoTask::Assign(p_oSource);
    if (const auto* pInsert = dynamic_cast<const TQVInsertUndoTask*>(&p_oSource)) {
        m_iInsertCol = pInsert->m_iInsertCol;
        m_iInsertRow = pInsert->m_iInsertRow;
        m_iCursorCol = pInsert->m_iCursorCol;
        m_iCursorRow = pInsert->m_iCursorRow;
        m_wsInsertedText = pInsert->m_wsInsertedText;
    }
}

WideString TQVOverwriteUndoTask::GetUndoDisplayInfoWide() const {
    return FormatWide(u"(del \"%s\", ins \"%s\" at %d,%d; cursor at %d,%d; chars: %d%s)",
                      {EscapeUndoText(m_wsDeletedText), EscapeUndoText(m_wsInsertedText), m_iInsertCol, m_iInsertRow,
                       m_iCursorCol, m_iCursorRow, static_cast<int>(m_wsInsertedText.size()), GroupNextText()});
}

// Goes through the insert version, so a plain insert task as source still fills the position,
// cursor and inserted text, and the deleted text is kept.
void TQVOverwriteUndoTask::Assign(const TQVUndoTask& p_oSource) {
    TQVInsertUndoTask::Assign(p_oSource);
    if (const auto* pOverwrite = dynamic_cast<const TQVOverwriteUndoTask*>(&p_oSource))
        m_wsDeletedText = pOverwrite->m_wsDeletedText;
}

WideString TQVDeleteUndoTask::GetUndoDisplayInfoWide() const {
    return FormatWide(u"(delete \"%s\" at %d,%d; cursor at %d,%d; chars: %d%s)",
                      {EscapeUndoText(m_wsDeletedText), m_iDeleteStartCol, m_iDeleteStartRow, m_iDeleteCursorCol,
                       m_iDeleteCursorRow, static_cast<int>(m_wsDeletedText.size()), GroupNextText()});
}

void TQVDeleteUndoTask::Assign(const TQVUndoTask& p_oSource) {
    TQVUndoTask::Assign(p_oSource);
    if (const auto* pDelete = dynamic_cast<const TQVDeleteUndoTask*>(&p_oSource)) {
        m_iDeleteStartCol = pDelete->m_iDeleteStartCol;
        m_iDeleteStartRow = pDelete->m_iDeleteStartRow;
        m_iDeleteCursorCol = pDelete->m_iDeleteCursorCol;
        m_iDeleteCursorRow = pDelete->m_iDeleteCursorRow;
        m_wsDeletedText = pDelete->m_wsDeletedText;
    }
}

// Differs from the delete task only in its wording; copying uses the inherited Assign.
WideString TQVBackspaceUndoTask::GetUndoDisplayInfoWide() const {
    return FormatWide(u"(backspace delete \"%s\" at %d,%d; cursor at %d,%d; chars: %d%s)",
                      {EscapeUndoText(m_wsDeletedText), m_iDeleteStartCol, m_iDeleteStartRow, m_iDeleteCursorCol,
                       m_iDeleteCursorRow, static_cast<int>(m_wsDeletedText.size()), GroupNextText()});
}

}  // namespace qv
