// The character histogram.
#include "QVWideStringUtils.h"

namespace qv {

// Keeps a count per code unit in a flat array and the positions in a map of vectors; adding and
// removing change both in step. The array must be zeroed here, because a std::array of int starts
// indeterminate and adding only increments. Loading a text runs through the same add routine, and
// the entry lookups read the map with find, so asking for an absent character creates no list.
TQVWideCharHistogramList::TQVWideCharHistogramList() { m_kCharHistogram.fill(0); }

void TQVWideCharHistogramList::AddWideChar(char16_t p_wcChar, int p_iIndex) {
    ++m_kCharHistogram[p_wcChar];
    m_aoList[p_wcChar].push_back(p_iIndex);
}

void TQVWideCharHistogramList::RemoveWideChar(char16_t p_wcChar, int p_iIndex, bool p_bIgnoreMissing) {
    auto it = m_aoList.find(p_wcChar);
    if (it != m_aoList.end()) {
        std::vector<int>& oList = it->second;
        // Testing before decrementing lets the unsigned index stop at 0. Removing 3 from 3, 7, 3
        // leaves 3, 7.
        for (size_t i = oList.size(); i-- > 0;) {
            if (oList[i] != p_iIndex) continue;
            oList.erase(oList.begin() + i);
            --m_kCharHistogram[p_wcChar];  // only for a position that was there
            return;
        }
    }
    if (!p_bIgnoreMissing)
        throw EQVItemMissing(u"Unable to find char \"" + WideString(1, p_wcChar) + u"\" with index \"" +
                             IntToWide(p_iIndex) + u"\" in histogram list");
}

int TQVWideCharHistogramList::GetWideCharEntryCount(char16_t p_wcChar) const {
    auto it = m_aoList.find(p_wcChar);
    return it == m_aoList.end() ? 0 : static_cast<int>(it->second.size());
}

int TQVWideCharHistogramList::GetWideCharEntry(char16_t p_wcChar, int p_iIndex) const {
    auto it = m_aoList.find(p_wcChar);
    if (it == m_aoList.end())
        throw EQVItemMissing(u"Unable to find histogram entry \"" + WideString(1, p_wcChar) + u"\" (index: " +
                             IntToWide(p_iIndex) + u")");
    // A list emptied by removals stays in the map, so such a character ends here with ERangeError,
    // not EQVItemMissing.
    if (p_iIndex < 0 || p_iIndex >= static_cast<int>(it->second.size()))
        throw ERangeError(ListIndexOutOfBoundsText(p_iIndex));
    return it->second[p_iIndex];
}

void TQVWideCharHistogramList::SetTextAsWideString(WideStringView p_wsText) {
    for (size_t i = 0; i < p_wsText.size(); ++i) AddWideChar(p_wsText[i], static_cast<int>(i) + 1);
}

}  // namespace qv
