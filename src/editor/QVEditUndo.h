// Undo tasks of the editor: text inserted at a position, text deleted from a position, or
// both (overwrite). A task grows while the same kind of edit goes on, is committed when
// something else happens, and can be chained to the task after it (group next) so that one
// undo reverts several. There is no redo; the task list belongs to the document.
#pragma once
#include <memory>

#include "QVText.h"

namespace qv {

// A selected block as stored (actual columns, not ordered).
struct TQVSelectedBlockInfo {
    int m_iStartCol = 0;
    int m_iStartRow = 0;
    int m_iEndCol = 0;
    int m_iEndRow = 0;
};

class TQVUndoTask {
public:
    virtual ~TQVUndoTask() = default;
    // A one-line description for diagnostics.
    virtual WideString GetUndoDisplayInfoWide() const { return u"(base type)"; }
    virtual void Assign(const TQVUndoTask& p_oSource) { m_sDescription = p_oSource.m_sDescription; }

    WideString m_sDescription;
    // The block that was selected when a block deletion was recorded.
    std::unique_ptr<TQVSelectedBlockInfo> m_oSelectedBlockInfo;
    // When the task recorded after this one is undone, this one is undone in the same step.
    bool m_bGroupNext = false;

protected:
    WideString GroupNextText() const { return m_bGroupNext ? u";groupnext" : u""; }
};

// Text inserted at (m_iInsertCol, m_iInsertRow), rows separated by CR LF; the cursor to
// restore is a display column and row.
class TQVInsertUndoTask : public TQVUndoTask {
public:
    WideString GetUndoDisplayInfoWide() const override;
    void Assign(const TQVUndoTask& p_oSource) override;

    int m_iInsertCol = 0;
    int m_iInsertRow = 0;
    int m_iCursorCol = 0;
    int m_iCursorRow = 0;
    WideString m_wsInsertedText;
};

// Typed characters that replaced m_wsDeletedText.
class TQVOverwriteUndoTask : public TQVInsertUndoTask {
public:
    WideString GetUndoDisplayInfoWide() const override;
    void Assign(const TQVUndoTask& p_oSource) override;

    WideString m_wsDeletedText;
};

// Text deleted at (m_iDeleteStartCol, m_iDeleteStartRow).
class TQVDeleteUndoTask : public TQVUndoTask {
public:
    WideString GetUndoDisplayInfoWide() const override;
    void Assign(const TQVUndoTask& p_oSource) override;

    int m_iDeleteStartCol = 0;
    int m_iDeleteStartRow = 0;
    int m_iDeleteCursorCol = 0;
    int m_iDeleteCursorRow = 0;
    WideString m_wsDeletedText;
};

// Characters removed by Backspace; its text grows at the front.
class TQVBackspaceUndoTask : public TQVDeleteUndoTask {
public:
    WideString GetUndoDisplayInfoWide() const override;
};

// "\" doubled, then every CR LF written as the four characters \r\n.
WideString EscapeUndoText(WideStringView p_wsText);

}  // namespace qv
