// An owning list whose items know the list that holds them and their own index in it. The
// list keeps its items in a gap buffer, so insertions and removals near the place of the
// last change cost no shifting of the whole tail, and it renumbers lazily: it remembers up
// to which index the cached positions are right and renumbers a stale item only when
// somebody asks for it, and only as far as that item.
#pragma once
#include <cstddef>
#include <vector>

#include "QVCommonExceptions.h"

namespace qv {

class TQVPositionAwareItemList;

// Always: an item is in at most one list; m_pOwnerListRef is that list or nullptr.
class TQVPositionAwareItem {
public:
    TQVPositionAwareItem() = default;
    virtual ~TQVPositionAwareItem() = default;
    TQVPositionAwareItem(const TQVPositionAwareItem&) = delete;
    TQVPositionAwareItem& operator=(const TQVPositionAwareItem&) = delete;

    // The item's index in its list. Raises EQVInvalidCall for an item in no list.
    virtual int GetPositionInList();
    int PositionInList() { return GetPositionInList(); }
    virtual TQVPositionAwareItemList* GetOwnerListRef() const { return m_pOwnerListRef; }
    TQVPositionAwareItemList* OwnerListRef() const { return GetOwnerListRef(); }
    // The item p_iOffset places away in the same list (negative is above), or nullptr.
    TQVPositionAwareItem* GetPeerItem(int p_iOffset);

    void Freeze();
    void Unfreeze();
    bool IsFrozen() const { return m_bFrozen; }

protected:
    friend class TQVPositionAwareItemList;
    virtual void SetPositionInList(int p_iValue) { m_iPositionInList = p_iValue; }
    virtual void SetOwnerListRef(TQVPositionAwareItemList* p_pValue) { m_pOwnerListRef = p_pValue; }

private:
    void CheckOwner() const;

    TQVPositionAwareItemList* m_pOwnerListRef = nullptr;
    int m_iPositionInList = -1;
    bool m_bFrozen = false;
};

// Always: when m_bIndexesAreCurrent, m_iLastValidIndex == Count() - 1 and every cached
// position is right; otherwise the items at 0..m_iLastValidIndex have right positions.
class TQVPositionAwareItemList {
public:
    TQVPositionAwareItemList() = default;
    virtual ~TQVPositionAwareItemList();
    TQVPositionAwareItemList(const TQVPositionAwareItemList&) = delete;
    TQVPositionAwareItemList& operator=(const TQVPositionAwareItemList&) = delete;

    int Count() const { return static_cast<int>(m_aSlots.size() - m_iGapLength); }
    int Capacity() const { return static_cast<int>(m_aSlots.size()); }
    void SetCapacity(int p_iValue);

    // The item at p_iIndex, or nullptr outside the list.
    virtual TQVPositionAwareItem* GetItem(int p_iIndex) const;
    // Stores p_pItem at p_iIndex; the item that was there is neither freed nor detached.
    virtual void SetItem(int p_iIndex, TQVPositionAwareItem* p_pItem);
    // Takes ownership; returns the new index.
    virtual int Add(TQVPositionAwareItem* p_pItem);
    virtual void Clear();
    // Takes ownership; inserts before p_iIndex (Count() appends).
    virtual void Insert(int p_iIndex, TQVPositionAwareItem* p_pItem);
    // Takes the item out without freeing it; the caller owns it again.
    virtual TQVPositionAwareItem* Extract(int p_iIndex);
    virtual void Remove(int p_iIndex);

    bool AreIndexesCurrent() const { return m_bIndexesAreCurrent; }
    int LastValidIndex() const { return m_iLastValidIndex; }

private:
    friend class TQVPositionAwareItem;
    // Renumbers the stale items from the first stale index up to and including p_pItem (all
    // of them for nullptr).
    void RefreshPositionsUpTo(const TQVPositionAwareItem* p_pItem);
    std::size_t Slot(int p_iIndex) const {
        return static_cast<std::size_t>(p_iIndex) < m_iGapStart ? static_cast<std::size_t>(p_iIndex)
                                                                : static_cast<std::size_t>(p_iIndex) + m_iGapLength;
    }
    void MoveGapTo(std::size_t p_iIndex);
    void GrowGap();

    std::vector<TQVPositionAwareItem*> m_aSlots;  // items with a gap of unused slots
    std::size_t m_iGapStart = 0;
    std::size_t m_iGapLength = 0;
    bool m_bIndexesAreCurrent = true;
    int m_iLastValidIndex = -1;
};

}  // namespace qv
