// Most-recently-used list and its registry layout.
#include "QVKRV_RegistryUtils.h"

namespace qv {

namespace {
// Keeps a list ordered from newest to oldest and stores its texts, but not its data references,
// under value names built from the list name. Adding goes through Remove and then inserts at the
// front, which is what keeps items unique. Removal hands the data reference back to the caller,
// while LimitTo and Clear free it on request.
WideString CountValueName(const WideString& p_sListName) { return p_sListName + u"_Count"; }
WideString ItemValueName(const WideString& p_sListName, int p_iPosition) {
    return p_sListName + u"_Item_" + IntToWide(p_iPosition);
}
}  // namespace

TQVMRUData* TQVMRUList::Objects(int p_iIndex) const {
    return static_cast<TQVMRUData*>(m_oList.Objects(p_iIndex));
}

void TQVMRUList::AddObject(const WideString& p_sItem, TQVMRUData* p_pObject,
                           bool& p_bItemExists, TQVMRUData*& p_pExistingObject) {
    Remove(p_sItem, p_bItemExists, p_pExistingObject);
    m_oList.InsertObject(0, p_sItem, p_pObject);
}

void TQVMRUList::Add(const WideString& p_sItem, bool& p_bItemExists) {
    TQVMRUData* pExisting = nullptr;
    AddObject(p_sItem, nullptr, p_bItemExists, pExisting);
}

void TQVMRUList::Remove(const WideString& p_sItem, bool& p_bItemExists, TQVMRUData*& p_pObject) {
    p_bItemExists = false;
    p_pObject = nullptr;
    int iIndex = IndexOf(p_sItem);
    if (iIndex < 0) return;
    Delete(iIndex, p_bItemExists, p_pObject);
}

void TQVMRUList::Delete(int p_iIndex, bool& p_bItemExists, TQVMRUData*& p_pObject) {
    // Both results are set before anything can return or raise, so a failed call leaves false and
    // null.
    p_bItemExists = false;
    p_pObject = nullptr;
    if (p_iIndex < 0) return;
    // Read before the deletion, because the entry holding the pointer is gone afterwards.
    TQVMRUData* pObject = Objects(p_iIndex);  // raises for an index beyond the list
    m_oList.Delete(p_iIndex);
    p_bItemExists = true;
    p_pObject = pObject;
}

void TQVMRUList::LimitTo(int p_iMax, bool p_bFreeObjects) {
    // Without this, a negative limit would keep the loop running on an empty list and ask for
    // index -1.
    if (p_iMax < 0) p_iMax = 0;
    while (Count() > p_iMax) {
        const int iLast = Count() - 1;
        TQVMRUData* pObject = Objects(iLast);
        m_oList.Delete(iLast);
        if (p_bFreeObjects) delete pObject;
    }
}

void TQVMRUList::Clear(bool p_bFreeObjects) {
    if (p_bFreeObjects)
        for (int i = 0; i < Count(); ++i) delete Objects(i);
    m_oList.Clear();
}

bool TQVMRUList::SaveToRegistry(TKeyStore& p_oReg, const WideString& p_sListName) {
    // Must be asked before the write below, which creates the value.
    const bool bExisted = p_oReg.ValueExists(CountValueName(p_sListName));
    p_oReg.WriteInteger(CountValueName(p_sListName), Count());
    for (int i = 0; i < Count(); ++i) p_oReg.WriteString(ItemValueName(p_sListName, i + 1), Items(i));
    return bExisted;
}

bool TQVMRUList::LoadFromRegistry(TKeyStore& p_oReg, const WideString& p_sListName) {
    // Done before the count is checked, so a key without a saved list leaves this one empty.
    Clear(true);
    if (!p_oReg.ValueExists(CountValueName(p_sListName))) return false;
    const int iCount = p_oReg.ReadInteger(CountValueName(p_sListName));
    for (int i = 1; i <= iCount; ++i) {
        const WideString sName = ItemValueName(p_sListName, i);
        // Uses m_oList.Add because this class's own Add inserts at index 0 and would reverse the
        // saved order. Missing item values are skipped, so Count may end below the stored count.
        if (p_oReg.ValueExists(sName)) m_oList.Add(p_oReg.ReadString(sName));
    }
    return true;
}

}  // namespace qv
