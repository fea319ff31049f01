// Matching two lists of objects or operations by object name.
#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "QVKRV_DBObjects_Names.h"
#include "QVText.h"

namespace qv {

class TQVSQLObjectName;
class TScriptOperation;

// The first list's items whose object names (name part, ignoring case; p_pNameOf gives an
// item's TQVSQLObjectName, or null) also occur in the second list, in name order.
template <class T, class FNameOf>
void MatchByName(const std::vector<T*>& p_oList1, const std::vector<T*>& p_oList2, std::vector<T*>& p_oResult,
                 FNameOf p_pNameOf) {
    auto SortedNames = [&](const std::vector<T*>& p_oList) {
        std::vector<std::pair<WideString, T*>> a;
        for (T* pItem : p_oList) {
            const TQVSQLObjectName* pName = p_pNameOf(pItem);
            a.emplace_back(UpperCase(pName != nullptr ? pName->ObjectNameAsWideString() : WideString()), pItem);
        }
        std::stable_sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        return a;
    };
    const auto a1 = SortedNames(p_oList1);
    const auto a2 = SortedNames(p_oList2);
    std::size_t i = 0, j = 0;
    while (i < a1.size() && j < a2.size()) {
        if (a1[i].first == a2[j].first) {
            p_oResult.push_back(a1[i].second);
            ++i;
            ++j;
        } else if (a1[i].first < a2[j].first) {
            ++i;
        } else {
            ++j;
        }
    }
}
// MatchByName over operations.
void MatchOperationsByName(const std::vector<TScriptOperation*>& p_oList1,
                           const std::vector<TScriptOperation*>& p_oList2,
                           std::vector<TScriptOperation*>& p_oResult);

}  // namespace qv
