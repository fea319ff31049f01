// TQVIntList: an ordered list of signed 32-bit values, each with an untyped data reference
// (never owned) and an integer tag, sortable by value.
#pragma once
#include <vector>

#include "QVCommonExceptions.h"

namespace qv {

struct TQVIntListItem {
    int m_iValue = 0;
    void* m_pData = nullptr;
    int m_iTagIndex = -1;
};

// Indices run from 0 to Count - 1; any other raises ERangeError "List index out of bounds (%d)".
class TQVIntList {
public:
    int Count() const { return static_cast<int>(m_oItems.size()); }

    void Add(int p_iValue) { m_oItems.push_back({p_iValue, nullptr, -1}); }
    int AddObject(int p_iValue, void* p_pObject) { return AddObjectTag(p_iValue, p_pObject, -1); }
    int AddTagIndex(int p_iValue, int p_iTagIndex) { return AddObjectTag(p_iValue, nullptr, p_iTagIndex); }
    int AddObjectTag(int p_iValue, void* p_pObject, int p_iTagIndex);

    int Items(int p_iIndex) const { return GetItem(p_iIndex); }
    void* Objects(int p_iIndex) const { return GetObject(p_iIndex); }
    int TagIndexes(int p_iIndex) const { return GetTagIndex(p_iIndex); }
    int GetItem(int p_iIndex) const { return At(p_iIndex).m_iValue; }
    void SetItem(int p_iIndex, int p_iValue) { At(p_iIndex).m_iValue = p_iValue; }
    void* GetObject(int p_iIndex) const { return At(p_iIndex).m_pData; }
    void SetObject(int p_iIndex, void* p_pObject) { At(p_iIndex).m_pData = p_pObject; }
    int GetTagIndex(int p_iIndex) const { return At(p_iIndex).m_iTagIndex; }
    void SetTagIndex(int p_iIndex, int p_iTagIndex) { At(p_iIndex).m_iTagIndex = p_iTagIndex; }

    void Delete(int p_iIndex);
    void Clear() { m_oItems.clear(); }
    // Orders by value; data and tag move with their value. Equal values keep no order.
    void Sort();

private:
    const TQVIntListItem& At(int p_iIndex) const;
    TQVIntListItem& At(int p_iIndex);
    void QuickSort(int p_iLow, int p_iHigh);

    std::vector<TQVIntListItem> m_oItems;
};

}  // namespace qv
