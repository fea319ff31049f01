// Token text builder: widens each quote to the quote run of the current nesting level.
#include "QVKRV_StringBuilder.h"

#include <cmath>

namespace qv {

TQVTokenTextStringBuilder::TQVTokenTextStringBuilder() : TQVStringBuilder() {}

void TQVTokenTextStringBuilder::SetEmbeddedQuoteLevel(int p_iLevel) {
    m_iEmbeddedQuoteLevel = p_iLevel;
    // 2^level rounded to the nearest integer: a negative level gives 1 (-1: 0.5) or 0.
    m_iEmbeddedQuoteCount = static_cast<int>(std::lround(std::ldexp(1.0, p_iLevel)));
    m_wsEmbeddedQuoteText.assign(static_cast<size_t>(m_iEmbeddedQuoteCount > 0 ? m_iEmbeddedQuoteCount : 0), u'\'');
}

void TQVTokenTextStringBuilder::AppendChars(const char16_t* p_pChars, int p_iCount) {
    if (m_iEmbeddedQuoteLevel == 0 || p_iCount <= 0) {
        TQVStringBuilder::AppendChars(p_pChars, p_iCount);
        return;
    }
    const std::u16string_view wsText(p_pChars, static_cast<size_t>(p_iCount));
    if (wsText.find(u'\'') == std::u16string_view::npos) {
        TQVStringBuilder::AppendChars(p_pChars, p_iCount);
        return;
    }
    WideString wsWidened;
    wsWidened.reserve(wsText.size() + 8);
    for (char16_t c : wsText) {
        if (c == u'\'')
            wsWidened += m_wsEmbeddedQuoteText;
        else
            wsWidened += c;
    }
    TQVStringBuilder::AppendChars(wsWidened.data(), static_cast<int>(wsWidened.size()));
}

}  // namespace qv
