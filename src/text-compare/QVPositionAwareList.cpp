// The position-aware list and its items.
#include "QVPositionAwareList.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "QVRowSlab.h"

namespace qv {

namespace {
// Text of the EQVInvalidCall that CheckOwner raises for an item whose owner pointer is null.
const char16_t* const kNotInList = u"Unable to determine item's position in list because item not contained in a list";
}

// ---- item ----------------------------------------------------------------------------------

void TQVPositionAwareItem::CheckOwner() const {
    if (!m_pOwnerListRef) throw EQVInvalidCall(kNotInList);
}

// Trusts the cached index when the list is current or the slot check passes, and otherwise
// renumbers up to this item. Say five items are current and one is inserted at 2: the last valid
// index becomes 2. Asking the item now at 4 renumbers 3 and 4. The item at 5 still caches 4, which
// is in the valid range, but slot lookup finds another item there, so it is renumbered too.
int TQVPositionAwareItem::GetPositionInList() {
    CheckOwner();
    TQVPositionAwareItemList& oList = *m_pOwnerListRef;
    if (!oList.m_bIndexesAreCurrent) {
        // A cached position inside the valid range is right only when the slot holds this
        // item: an insertion above it may have moved it one place down.
        const bool bValid = m_iPositionInList >= 0 && m_iPositionInList <= oList.m_iLastValidIndex &&
                            oList.GetItem(m_iPositionInList) == this;
        if (!bValid) oList.RefreshPositionsUpTo(this);
    }
    return m_iPositionInList;
}

// An offset that leads outside the list gives nullptr through GetItem's range check, for example
// -1 from the item at 0.
TQVPositionAwareItem* TQVPositionAwareItem::GetPeerItem(int p_iOffset) {
    CheckOwner();
    return m_pOwnerListRef->GetItem(GetPositionInList() + p_iOffset);
}

// Passing nullptr matches no item, so the whole list is renumbered before the flag changes.
void TQVPositionAwareItem::Freeze() {
    CheckOwner();
    m_pOwnerListRef->RefreshPositionsUpTo(nullptr);
    m_bFrozen = true;
}

void TQVPositionAwareItem::Unfreeze() {
    CheckOwner();
    m_pOwnerListRef->RefreshPositionsUpTo(nullptr);
    m_bFrozen = false;
}

// ---- list ----------------------------------------------------------------------------------

TQVPositionAwareItemList::~TQVPositionAwareItemList() { Clear(); }

// Only grows; a smaller value is ignored. The gap is moved to the end first so that the slots
// added there simply lengthen it.
void TQVPositionAwareItemList::SetCapacity(int p_iValue) {
    if (p_iValue <= Capacity()) return;
    MoveGapTo(static_cast<std::size_t>(Count()));
    const std::size_t iExtra = static_cast<std::size_t>(p_iValue) - m_aSlots.size();
    m_aSlots.reserve(static_cast<std::size_t>(p_iValue));
    // Placed between reserve, which allocates the buffer, and resize, which writes the new slots.
    AdviseLargeBuffer(m_aSlots.data(), m_aSlots.capacity() * sizeof(TQVPositionAwareItem*));
    m_aSlots.resize(static_cast<std::size_t>(p_iValue), nullptr);
    m_iGapLength += iExtra;
}

// Shifts only the items between the old and new gap start. With slots A B _ _ C D, moving the gap
// from 2 to 1 copies B to slot 3. The old pointer stays behind in slot 1, so gap slots may hold
// leftover pointers and must never be read as items.
void TQVPositionAwareItemList::MoveGapTo(std::size_t p_iIndex) {
    if (p_iIndex == m_iGapStart || m_iGapLength == 0) {
        m_iGapStart = p_iIndex;
        return;
    }
    TQVPositionAwareItem** pSlots = m_aSlots.data();
    if (p_iIndex < m_iGapStart) {
        const std::size_t n = m_iGapStart - p_iIndex;
        std::memmove(pSlots + p_iIndex + m_iGapLength, pSlots + p_iIndex, n * sizeof(*pSlots));
    } else {
        const std::size_t n = p_iIndex - m_iGapStart;
        std::memmove(pSlots + m_iGapStart, pSlots + m_iGapStart + m_iGapLength, n * sizeof(*pSlots));
    }
    m_iGapStart = p_iIndex;
}

void TQVPositionAwareItemList::GrowGap() {
    // The gap goes to the end, then the vector grows by half (at least 16 slots).
    MoveGapTo(static_cast<std::size_t>(Count()));
    // A full list of 16 slots gains 16, one of 40 gains 20.
    const std::size_t iExtra = std::max<std::size_t>(16, m_aSlots.size() / 2);
    m_aSlots.resize(m_aSlots.size() + iExtra, nullptr);
    m_iGapLength += iExtra;
}

TQVPositionAwareItem* TQVPositionAwareItemList::GetItem(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) return nullptr;
    return m_aSlots[Slot(p_iIndex)];
}

void TQVPositionAwareItemList::SetItem(int p_iIndex, TQVPositionAwareItem* p_pItem) {
    if (p_iIndex < 0 || p_iIndex >= Count())
        throw EQVIndexOutOfBounds(u"TQVPositionAwareItemList.SetItem: index out of bounds");
    // Replacing an item shifts no other, so the last valid index and the current flag stay as they
    // are.
    p_pItem->SetPositionInList(p_iIndex);
    p_pItem->SetOwnerListRef(this);
    m_aSlots[Slot(p_iIndex)] = p_pItem;
}

void TQVPositionAwareItemList::RefreshPositionsUpTo(const TQVPositionAwareItem* p_pItem) {
    if (m_bIndexesAreCurrent) return;
    const int iCount = Count();
    for (int i = m_iLastValidIndex + 1; i < iCount; ++i) {
        TQVPositionAwareItem* pItem = m_aSlots[Slot(i)];
        pItem->SetPositionInList(i);
        m_iLastValidIndex = i;
        if (pItem == p_pItem) break;
    }
    // Also reached without a loop pass when Extract has removed the stale tail: the valid range
    // then already covers the list and only the flag is missing.
    if (m_iLastValidIndex >= iCount - 1) {
        m_iLastValidIndex = iCount - 1;
        m_bIndexesAreCurrent = true;
    }
}

int TQVPositionAwareItemList::Add(TQVPositionAwareItem* p_pItem) {
    const int iIndex = Count();
    Insert(iIndex, p_pItem);
    return iIndex;
}

void TQVPositionAwareItemList::Insert(int p_iIndex, TQVPositionAwareItem* p_pItem) {
    const int iCount = Count();
    if (p_iIndex < 0 || p_iIndex > iCount)
        throw EQVIndexOutOfBounds(u"TQVPositionAwareItemList.Insert: index out of bounds");
    p_pItem->SetOwnerListRef(this);
    // Appending to a current list keeps it current, so filling a list from the end never causes
    // renumbering.
    if (m_bIndexesAreCurrent && p_iIndex == iCount) {
        ++m_iLastValidIndex;
        p_pItem->SetPositionInList(m_iLastValidIndex);
    } else if (m_bIndexesAreCurrent) {
        m_bIndexesAreCurrent = false;
        assert(m_iLastValidIndex == iCount - 1 &&
               "LastValidIndex value is incorrect for Insert operation with Index < Count and Indexes Current");
        m_iLastValidIndex = p_iIndex;
        p_pItem->SetPositionInList(p_iIndex);
    } else if (p_iIndex <= m_iLastValidIndex) {
        // Items from here on move down one place, so the valid range shrinks to end at the new
        // item.
        m_iLastValidIndex = p_iIndex;
        p_pItem->SetPositionInList(p_iIndex);
    } else {
        // The items before it are stale as well, so -1 forces a renumbering on the first request.
        p_pItem->SetPositionInList(-1);
    }
    if (m_iGapLength == 0) GrowGap();
    MoveGapTo(static_cast<std::size_t>(p_iIndex));
    m_aSlots[m_iGapStart] = p_pItem;
    ++m_iGapStart;
    --m_iGapLength;
}

TQVPositionAwareItem* TQVPositionAwareItemList::Extract(int p_iIndex) {
    const int iCount = Count();
    if (p_iIndex < 0 || p_iIndex >= iCount)
        throw EQVIndexOutOfBounds(u"TQVPositionAwareItemList.Extract: index out of bounds");
    if (m_bIndexesAreCurrent && p_iIndex == iCount - 1) {
        --m_iLastValidIndex;
    } else if (m_bIndexesAreCurrent) {
        assert(m_iLastValidIndex == iCount - 1 && "Extract: Indexes are current but Last Valid Index < Count!");
        // The items behind the extracted one move up, so only those before it keep right
        // positions.
        m_iLastValidIndex = p_iIndex - 1;
        m_bIndexesAreCurrent = false;
    } else if (p_iIndex <= m_iLastValidIndex) {
        m_iLastValidIndex = p_iIndex - 1;
    }
    // With the gap starting just behind the item, its slot number equals its index, and stepping
    // the gap start back takes the slot into the gap without another move.
    MoveGapTo(static_cast<std::size_t>(p_iIndex) + 1);
    TQVPositionAwareItem* pItem = m_aSlots[p_iIndex];
    m_aSlots[p_iIndex] = nullptr;
    --m_iGapStart;
    ++m_iGapLength;
    pItem->SetOwnerListRef(nullptr);
    pItem->SetPositionInList(-1);
    return pItem;
}

// A bad index throws in Extract before anything is deleted.
void TQVPositionAwareItemList::Remove(int p_iIndex) { delete Extract(p_iIndex); }

void TQVPositionAwareItemList::Clear() {
    const int iCount = Count();
    // Goes through Slot to skip the gap, whose leftover pointers would otherwise be deleted twice.
    for (int i = 0; i < iCount; ++i) delete m_aSlots[Slot(i)];
    m_aSlots.clear();
    m_aSlots.shrink_to_fit();
    m_iGapStart = m_iGapLength = 0;
    m_bIndexesAreCurrent = true;
    m_iLastValidIndex = -1;
}

}  // namespace qv
