// Looking words up ignoring case in a fixed table of keywords: the table's words are case
// folded once and sorted, a word looked up is folded once and found by binary search. The
// answer is the one a scan comparing each entry with SameText gives: where two entries are the
// same word ignoring case, the earlier one wins.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "QVText.h"

namespace qv {

template <class T>
class TQVWordTable {
public:
    TQVWordTable() = default;
    TQVWordTable(std::initializer_list<std::pair<WideStringView, T>> p_aEntries) {
        for (const auto& oEntry : p_aEntries)
            Add(oEntry.first, oEntry.second);
    }

    // A later entry for a word already held never wins over the earlier one.
    void Add(WideStringView p_wsWord, const T& p_oValue) {
        TEntry oEntry{FoldCase(p_wsWord), p_oValue};
        const auto it = std::upper_bound(m_aEntries.begin(), m_aEntries.end(), oEntry,
                                         [](const TEntry& a, const TEntry& b) { return a.m_wsFolded < b.m_wsFolded; });
        m_aEntries.insert(it, std::move(oEntry));
        m_iLongest = std::max(m_iLongest, p_wsWord.size());
    }

    // The value of the word's entry, or null when the table does not hold the word.
    const T* Find(WideStringView p_wsWord) const {
        if (p_wsWord.empty() || p_wsWord.size() > m_iLongest || p_wsWord.size() > c_iMaxWord)
            return nullptr;
        char16_t aFolded[c_iMaxWord];
        for (size_t i = 0; i < p_wsWord.size(); ++i)
            aFolded[i] = FoldCaseChar(p_wsWord[i]);
        const WideStringView wsFolded(aFolded, p_wsWord.size());
        const auto it = std::lower_bound(m_aEntries.begin(), m_aEntries.end(), wsFolded,
                                         [](const TEntry& a, WideStringView b) { return WideStringView(a.m_wsFolded) < b; });
        if (it == m_aEntries.end() || it->m_wsFolded != wsFolded)
            return nullptr;
        return &it->m_oValue;
    }

private:
    static constexpr size_t c_iMaxWord = 64;
    struct TEntry {
        WideString m_wsFolded;
        T m_oValue;
    };
    std::vector<TEntry> m_aEntries;
    size_t m_iLongest = 0;
};

}  // namespace qv
