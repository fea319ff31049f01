// Index access to the owned lists of the schema model: an index outside the list raises
// EQVIndexOutOfBounds with the system's index text. Internal to the model's sources.
#pragma once
#include <memory>
#include <vector>

#include "QVCommonExceptions.h"

namespace qv::dbobjects_lists {

inline void CheckListIndex(int p_iIndex, size_t p_iCount) {
    if (p_iIndex < 0 || static_cast<size_t>(p_iIndex) >= p_iCount)
        throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIndex, static_cast<long long>(p_iCount) - 1));
}

template <class T>
T* ItemAt(const std::vector<std::unique_ptr<T>>& p_oList, int p_iIndex) {
    CheckListIndex(p_iIndex, p_oList.size());
    return p_oList[static_cast<size_t>(p_iIndex)].get();
}

}  // namespace qv::dbobjects_lists
