// Parse points of the editor's small lexer: the places in one line where a block comment, a
// line comment or a string literal opens or closes, and the lexer state each one leaves.
// The lexer that produces them is TQVEditLines::ParseToRow (QVEditLine.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "QVText.h"

namespace qv {

// What a parse point marks.
enum class TQVParsePointType : std::uint8_t {
    pptUnknown = 0,       // a new point
    pptNone = 1,          // never produced; converting it to a state is an error
    pptCommentStart = 2,  // "/*"
    pptCommentEnd = 3,    // "*/"
    pptLineComment = 4,   // "--"
    pptAfterGo = 5,       // never produced by the lexer; free text after it
    pptQuoteOpen = 6,     // a single quote that opens a string
    pptQuoteClose = 7,    // a single quote that closes a string
};

// The lexer state. The lexer uses the first four; the last two are produced by nothing.
enum class TQVHiliteParseState : std::uint8_t {
    hpsFreeText = 0,
    hpsInComment = 1,
    hpsInLineComment = 2,
    hpsInQuote = 3,
    hpsInTab = 4,
    hpsInSpace = 5,
};

// One marker: its kind and the 1-based columns of its first and last character in the
// line's stored text (equal for a quote, EndCol = StartCol + 1 for the two-character ones).
class TQVParsePoint {
public:
    TQVParsePointType m_kParsePointType = TQVParsePointType::pptUnknown;
    int m_iStartCol = -1;
    int m_iEndCol = -1;

    // The state that holds after this point; EQVInternalError for pptNone or a value
    // outside the enumeration.
    TQVHiliteParseState ToParseState() const;
};

// "pptUnknown" .. "pptQuoteClose".
WideString ParsePointTypeToStr(TQVParsePointType p_kType);

// The points of one line, always in ascending StartCol order; owns them.
class TQVParsePoints {
public:
    // Takes ownership. Scanning from the end, the point goes after the last point whose
    // StartCol is smaller; with equal StartCol it goes before the existing ones.
    void Add(std::unique_ptr<TQVParsePoint> p_oPoint);
    void Clear() { m_oPoints.clear(); }
    int Count() const { return static_cast<int>(m_oPoints.size()); }
    TQVParsePoint* GetItem(int p_iIndex) const { return m_oPoints[static_cast<std::size_t>(p_iIndex)].get(); }
    // nullptr when empty.
    TQVParsePoint* GetLast() const { return m_oPoints.empty() ? nullptr : m_oPoints.back().get(); }

private:
    std::vector<std::unique_ptr<TQVParsePoint>> m_oPoints;
};

}  // namespace qv
