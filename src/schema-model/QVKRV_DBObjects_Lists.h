// Index access to the owned lists of the schema model: an index outside the list raises
// EQVIndexOutOfBounds with the system's index text. Internal to the model's sources.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>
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

// Appends the item and returns it. A list's first item makes room for four at once: a table's
// columns and a routine's parameters are mostly few, and growing one slot at a time would
// move them for each of the first ones.
template <class T>
T* Append(std::vector<std::unique_ptr<T>>& p_oList, std::unique_ptr<T> p_oItem) {
    constexpr std::size_t c_iFirstRoom = 4;
    if (p_oList.capacity() == 0)
        p_oList.reserve(c_iFirstRoom);
    p_oList.push_back(std::move(p_oItem));
    return p_oList.back().get();
}

// Gives back the room of a list beyond a few spare slots, once it is filled.
template <class T>
void GiveBackSpareRoom(std::vector<T>& p_oList) {
    constexpr std::size_t c_iSpareKept = 4;
    if (p_oList.capacity() - p_oList.size() > c_iSpareKept)
        p_oList.shrink_to_fit();
}

}  // namespace qv::dbobjects_lists
