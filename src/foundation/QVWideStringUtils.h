// TQVWideCharHistogramList: an index from each UTF-16 code unit to the 1-based positions
// where it occurs in a text, so that all positions of a character are found without
// scanning the text. Position lists exist only for code units that occur.
#pragma once
#include <array>
#include <unordered_map>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVText.h"

namespace qv {

using TQVWideCharHistogram = std::array<int, 65536>;

// Always: the count of a code unit equals the length of its position list.
class TQVWideCharHistogramList {
public:
    TQVWideCharHistogramList();

    void AddWideChar(char16_t p_wcChar, int p_iIndex);
    // Removes the last occurrence of p_iIndex from the code unit's list and lowers its count.
    // A position that is not there changes nothing; unless p_bIgnoreMissing it raises
    // EQVItemMissing "Unable to find char "%s" with index "%d" in histogram list".
    void RemoveWideChar(char16_t p_wcChar, int p_iIndex, bool p_bIgnoreMissing);
    int GetWideCharEntryCount(char16_t p_wcChar) const;
    // The p_iIndex-th position (from 0). No list: EQVItemMissing; beyond the list: ERangeError.
    int GetWideCharEntry(char16_t p_wcChar, int p_iIndex) const;
    TQVWideCharHistogram GetCharHistogram() const { return m_kCharHistogram; }
    // Adds every character of the text with its 1-based position; earlier contents stay.
    void SetTextAsWideString(WideStringView p_wsText);

private:
    std::unordered_map<char16_t, std::vector<int>> m_aoList;
    TQVWideCharHistogram m_kCharHistogram;
};

}  // namespace qv
