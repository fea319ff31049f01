// The integer list.
#include "QVClasses.h"

#include <utility>

namespace qv {

// Stores each value with its data pointer and tag in one vector element, so erasing or swapping
// moves all three together. Both At forms share one range check, which Delete also relies on.
int TQVIntList::AddObjectTag(int p_iValue, void* p_pObject, int p_iTagIndex) {
    m_oItems.push_back({p_iValue, p_pObject, p_iTagIndex});
    return Count() - 1;
}

const TQVIntListItem& TQVIntList::At(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) throw ERangeError(ListIndexOutOfBoundsText(p_iIndex));
    return m_oItems[p_iIndex];
}

TQVIntListItem& TQVIntList::At(int p_iIndex) {
    return const_cast<TQVIntListItem&>(static_cast<const TQVIntList&>(*this).At(p_iIndex));
}

void TQVIntList::Delete(int p_iIndex) {
    // Called only for its range check, since erasing past the end is undefined.
    At(p_iIndex);
    m_oItems.erase(m_oItems.begin() + p_iIndex);
}

void TQVIntList::Sort() {
    if (Count() > 1) QuickSort(0, Count() - 1);
}

void TQVIntList::QuickSort(int p_iLow, int p_iHigh) {
    // With 3, 1, 2 the pivot is 1; one swap gives 1, 3, 2 and leaves i = 1, j = 0, so only indices
    // 1 to 2 are sorted again.
    const int v = m_oItems[(p_iLow + p_iHigh) / 2].m_iValue;
    int i = p_iLow, j = p_iHigh;
    do {
        while (m_oItems[i].m_iValue < v) ++i;
        while (m_oItems[j].m_iValue > v) --j;
        if (i <= j) {
            std::swap(m_oItems[i], m_oItems[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (j > p_iLow) QuickSort(p_iLow, j);
    if (i < p_iHigh) QuickSort(i, p_iHigh);
}

}  // namespace qv
