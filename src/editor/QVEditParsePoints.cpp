// Parse points: state conversion, names and the ordered list.
#include "QVEditParsePoints.h"

#include "QVCommonExceptions.h"
#include "QVFormat.h"

namespace qv {

// Gives the parse points of QVEditParsePoints.h their behaviour: the lexer state each kind leaves
// behind, the name of each kind, and insertion into a line's ordered list. The state conversion is
// strict and throws on a kind that has no state, while the name conversion accepts every value.
// Add keeps the list sorted, so the last point in it is also the rightmost one.
TQVHiliteParseState TQVParsePoint::ToParseState() const {
    switch (m_kParsePointType) {
        case TQVParsePointType::pptUnknown:
        case TQVParsePointType::pptCommentEnd:
        case TQVParsePointType::pptAfterGo:
        case TQVParsePointType::pptQuoteClose:
            return TQVHiliteParseState::hpsFreeText;
        case TQVParsePointType::pptCommentStart:
            return TQVHiliteParseState::hpsInComment;
        case TQVParsePointType::pptLineComment:
            return TQVHiliteParseState::hpsInLineComment;
        case TQVParsePointType::pptQuoteOpen:
            return TQVHiliteParseState::hpsInQuote;
        // Breaks out to the throw below, which values outside the enumeration reach as well.
        case TQVParsePointType::pptNone:
            break;
    }
    throw EQVInternalError(
        FormatWide(u"Unexpected parse state (%d) - TQVParsePoint.ToParseState can't convert it.",
                   {static_cast<int>(m_kParsePointType)}));
}

WideString ParsePointTypeToStr(TQVParsePointType p_kType) {
    switch (p_kType) {
        case TQVParsePointType::pptUnknown: return u"pptUnknown";
        case TQVParsePointType::pptNone: return u"pptNone";
        case TQVParsePointType::pptCommentStart: return u"pptCommentStart";
        case TQVParsePointType::pptCommentEnd: return u"pptCommentEnd";
        case TQVParsePointType::pptLineComment: return u"pptLineComment";
        case TQVParsePointType::pptAfterGo: return u"pptAfterGo";
        case TQVParsePointType::pptQuoteOpen: return u"pptQuoteOpen";
        case TQVParsePointType::pptQuoteClose: return u"pptQuoteClose";
    }
    // A value outside the enumeration comes back as its number, so diagnostics can still print it.
    return IntToWide(static_cast<int>(p_kType));
}

void TQVParsePoints::Add(std::unique_ptr<TQVParsePoint> p_oPoint) {
    std::size_t iAt = m_oPoints.size();
    while (iAt > 0 && m_oPoints[iAt - 1]->m_iStartCol >= p_oPoint->m_iStartCol) --iAt;
    m_oPoints.insert(m_oPoints.begin() + static_cast<std::ptrdiff_t>(iAt), std::move(p_oPoint));
}

}  // namespace qv
