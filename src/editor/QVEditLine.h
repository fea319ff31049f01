// The editor's text as a list of lines, and the incremental lexer that marks in each line
// where block comments, line comments and strings open and close (QVEditParsePoints.h).
// Lexing is lazy: ParseToRow lexes from the first unparsed line down to the row asked for,
// carrying the state from line to line; the owner invalidates with ForceReparseFromRow.
#pragma once
#include <memory>
#include <vector>

#include "QVEditParsePoints.h"
#include "QVText.h"

namespace qv {

// One stored line: its characters without a line break, whether the lexer has seen it
// since the last invalidation, and its parse points (created with the first one).
class TQVEditLine {
public:
    WideString m_wsText;
    bool m_bParsed = false;
    std::unique_ptr<TQVParsePoints> m_oParsePoints;

    TQVEditLine() = default;
    explicit TQVEditLine(WideString p_wsText) : m_wsText(std::move(p_wsText)) {}

    // Leaves the parsed flag alone; the owner invalidates.
    void SetWideText(const WideString& p_wsText) { m_wsText = p_wsText; }
    void AddNewParsePoint(TQVParsePointType p_kType, int p_iStartCol, int p_iEndCol);
    bool HasParsePoints() const { return m_oParsePoints && m_oParsePoints->Count() > 0; }
};

// The lines, row 0 first; owns them.
class TQVEditLines {
public:
    // Set by SetText when the text ended with CR LF or was empty.
    bool m_bTrailingCR = false;

    void Clear() {
        m_oLines.clear();
        m_iLexedThrough = -1;
    }
    int Count() const { return static_cast<int>(m_oLines.size()); }
    // nullptr outside 0..Count-1.
    TQVEditLine* GetLine(int p_iIndex) const {
        if (p_iIndex < 0 || p_iIndex >= Count()) return nullptr;
        return m_oLines[static_cast<std::size_t>(p_iIndex)].get();
    }
    // Frees the line; a bad index does nothing.
    void DeleteLine(int p_iIndex);
    // Inserts a new, unparsed line before p_iIndex (Count appends).
    TQVEditLine* InsertLine(int p_iIndex, WideString p_wsText);
    TQVEditLine* AddLine(WideString p_wsText) { return InsertLine(Count(), std::move(p_wsText)); }

    // The lines joined with CR LF, none after the last.
    WideString GetText() const;
    // Splits at every CR LF; a lone CR or LF stays in its line.
    void SetText(WideStringView p_wsText);

    // The last point of the nearest line above p_iRow that has any; nullptr when none.
    TQVParsePoint* GetParsePointBeforeRow(int p_iRow) const;
    // Every line from p_iRow on becomes unparsed with no points.
    void ForceReparseFromRow(int p_iRow);
    // Lexes from the first unparsed line through p_iToRow.
    void ParseToRow(int p_iToRow);
    void ParseAll() { ParseToRow(Count() - 1); }

private:
    std::vector<std::unique_ptr<TQVEditLine>> m_oLines;
    // The last row that may hold lexer results; every row below it is unparsed.
    int m_iLexedThrough = -1;
};

}  // namespace qv
