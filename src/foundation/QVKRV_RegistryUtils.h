// TQVMRUList: a most-recently-used list of texts with data references, saved to and loaded
// from the values of a registry key: "<name>_Count" and "<name>_Item_<i>" for i from 1.
#pragma once
#include "QVKeyStore.h"
#include "QVWideStringList.h"

namespace qv {

// Base of the objects a TQVMRUList may be asked to free for its owner.
class TQVMRUData {
public:
    virtual ~TQVMRUData() = default;
};

// Always holds: index 0 is the most recent item, and no two items are equal ignoring case
// when every item came in through Add or AddObject. The list never frees a data reference
// unless an operation is told to.
class TQVMRUList {
public:
    TQVMRUList() = default;
    virtual ~TQVMRUList() = default;
    TQVMRUList(const TQVMRUList&) = delete;
    TQVMRUList& operator=(const TQVMRUList&) = delete;

    int Count() const { return m_oList.Count(); }
    // An index outside 0 .. Count - 1 raises EQVIndexOutOfBounds.
    WideString Items(int p_iIndex) const { return m_oList.WideStrings(p_iIndex); }
    TQVMRUData* Objects(int p_iIndex) const;

    int IndexOf(const WideString& p_sItem) const { return m_oList.IndexOf(p_sItem); }
    // Removes an equal item first (reporting it and its data reference, which the caller
    // may free), then puts the item at index 0.
    void AddObject(const WideString& p_sItem, TQVMRUData* p_pObject, bool& p_bItemExists,
                   TQVMRUData*& p_pExistingObject);
    void Add(const WideString& p_sItem, bool& p_bItemExists);
    void Remove(const WideString& p_sItem, bool& p_bItemExists, TQVMRUData*& p_pObject);
    // A negative index gives false; an index at or beyond Count raises EQVIndexOutOfBounds.
    void Delete(int p_iIndex, bool& p_bItemExists, TQVMRUData*& p_pObject);
    // Keeps at most p_iMax items (the most recent); a negative limit keeps none.
    void LimitTo(int p_iMax, bool p_bFreeObjects);
    void Clear(bool p_bFreeObjects);

    // p_oReg has the list's key open. Saving returns whether the count value existed before;
    // item values beyond the new count stay in the key. Loading clears the list (freeing its
    // data references) and returns whether the count value exists.
    virtual bool SaveToRegistry(TKeyStore& p_oReg, const WideString& p_sListName);
    virtual bool LoadFromRegistry(TKeyStore& p_oReg, const WideString& p_sListName);

private:
    TQVStringList m_oList;
};

}  // namespace qv
