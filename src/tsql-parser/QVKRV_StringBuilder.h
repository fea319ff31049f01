// The builder in which the tokenizer accumulates the source text of the statement being read.
// It knows how deeply that text is nested inside string literals and writes every quote it
// receives back as the run of quotes that stands for one quote at that depth, so a statement
// read from inside a quoted string keeps its quote doubling.
#pragma once
#include <cstdint>
#include <cstring>

#include "QVStringBuilder.h"

namespace qv {

// Always: m_iEmbeddedQuoteCount is 2^m_iEmbeddedQuoteLevel (0 before a level was set) and
// m_wsEmbeddedQuoteText holds that many single quotes. Text already stored never changes
// when the level changes; only later appends are affected.
class TQVTokenTextStringBuilder : public TQVStringBuilder {
public:
    TQVTokenTextStringBuilder();

    int EmbeddedQuoteLevel() const { return m_iEmbeddedQuoteLevel; }
    void SetEmbeddedQuoteLevel(int p_iLevel);

    // Append for the tokenizer, which calls it for every token: at level 0 a text that fits
    // the capacity is copied in place, a short one (most tokens) in one or two words.
    void AppendText(WideStringView p_wsText) {
        const auto n = static_cast<long long>(p_wsText.size());
        if (m_iEmbeddedQuoteLevel == 0 && n <= static_cast<long long>(m_iCapacity) - m_iLength) {
            char16_t* pOut = m_wsChars.data() + m_iLength;
            const char16_t* pIn = p_wsText.data();
            if (n == 1)
                pOut[0] = pIn[0];
            else if (n >= 4 && n <= 8)
                CopyHeadAndTail<uint64_t>(pOut, pIn, n);
            else if (n >= 2 && n < 4)
                CopyHeadAndTail<uint32_t>(pOut, pIn, n);
            else
                std::memcpy(pOut, pIn, static_cast<size_t>(n) * sizeof(char16_t));
            m_iLength += static_cast<int>(n);
            return;
        }
        Append(p_wsText);
    }

private:
    // p_iCount units (one to two words of TWord) as the first and the last word, which
    // overlap when the count is less than two words.
    template <typename TWord>
    static void CopyHeadAndTail(char16_t* p_pOut, const char16_t* p_pIn, long long p_iCount) {
        constexpr long long iWordUnits = sizeof(TWord) / sizeof(char16_t);
        TWord iHead = 0;
        TWord iTail = 0;
        std::memcpy(&iHead, p_pIn, sizeof iHead);
        std::memcpy(&iTail, p_pIn + (p_iCount - iWordUnits), sizeof iTail);
        std::memcpy(p_pOut, &iHead, sizeof iHead);
        std::memcpy(p_pOut + (p_iCount - iWordUnits), &iTail, sizeof iTail);
    }

protected:
    // Every Append of the parent passes through here. At a level above 0 each single quote
    // of the appended text is widened to the quote run of that level.
    void AppendChars(const char16_t* p_pChars, int p_iCount) override;

private:
    int m_iEmbeddedQuoteLevel = 0;
    int m_iEmbeddedQuoteCount = 0;
    WideString m_wsEmbeddedQuoteText;
};

}  // namespace qv
