// The string list and its two item kinds.
#include "QVWideStringList.h"

#include <type_traits>
#include <utility>

namespace qv {

// Keeps an ordered list of owned items, each holding 8-bit or wide text and an unowned object
// pointer. Adding and inserting build an item with MakeItem and pass it through InsertItem;
// comparisons read the items' wide text, so both kinds can stand in one list. The sorted flag
// steers where AddObject puts a value, while inserting by index and replacing a text keep the
// place the caller named. Sorting uses the case-sensitive order, whereas m_bCaseSensitive decides
// how wide values are searched and which count as duplicates. AddStrings and Assign bracket their
// work with a nested update count.
int CompareWideCaseSensitive(WideStringView p_wsA, WideStringView p_wsB) {
    int iResult = CompareText(p_wsA, p_wsB);
    if (iResult != 0) return iResult;
    return CompareStr(p_wsA, p_wsB);
}

// ---- items -------------------------------------------------------------------------------

int TQVStringListItem::CompareTo(const TQVStringListItem& p_oStringListItem) const {
    return CompareWideCaseSensitive(AsWideString(), p_oStringListItem.AsWideString());
}

std::string TQVStringListItem::WideToAnsiChecked(const WideString& p_wsValue) const {
    bool bLost = false;
    std::string sResult = WideToAnsi(p_wsValue, '?', &bLost);
    // By now WideToAnsi has put "?" for what it could not convert; with the check off, that text
    // is returned as it is.
    if (bLost && m_bCheckDataLoss) throw EQVDataLossDetected(u"Unicode data will be lost in conversion");
    return sResult;
}

Variant TQVStringListStringItem::GetAsVariant() const {
    return Variant::Wide(AnsiToWide(m_sStringValue), varUString);
}

void TQVStringListStringItem::SetAsVariantImpl(const Variant& p_vValue) {
    if (p_vValue.VarType() == varString) {
        m_sStringValue = p_vValue.m_sText;
        return;
    }
    SetAsWideStringImpl(p_vValue.TextAsWide());
}

void TQVStringListStringItem::SetAsWideStringImpl(const WideString& p_wsValue) {
    // The conversion runs before the assignment, so a refused value leaves the old text in place.
    m_sStringValue = WideToAnsiChecked(p_wsValue);
}

Variant TQVStringListWideStringItem::GetAsVariant() const {
    return Variant::Wide(m_wsWideStringValue, varOleStr);
}

void TQVStringListWideStringItem::SetAsVariantImpl(const Variant& p_vValue) {
    m_wsWideStringValue = p_vValue.TextAsWide();
}

std::string TQVStringListWideStringItem::GetAsAnsiString() const {
    return WideToAnsiChecked(m_wsWideStringValue);
}

void TQVStringListWideStringItem::SetAsAnsiStringImpl(const std::string& p_sValue) {
    m_wsWideStringValue = AnsiToWide(p_sValue);
}

// ---- list --------------------------------------------------------------------------------

namespace {

template <class TItem, class TValue>
std::unique_ptr<TQVStringListItem> MakeItem(const TValue& p_value, void* p_pObjectRef, bool p_bCheckDataLoss) {
    auto oItem = std::make_unique<TItem>();
    // if constexpr drops the other branch at compile time. Each item class has only one of the two
    // setters, so a plain if would not compile.
    if constexpr (std::is_same_v<TItem, TQVStringListStringItem>)
        oItem->SetStringValue(p_value);
    else
        oItem->SetWideStringValue(p_value);
    oItem->SetObjectRef(p_pObjectRef);
    oItem->SetCheckDataLoss(p_bCheckDataLoss);
    return oItem;
}

}  // namespace

void TQVStringList::CheckIndex(int p_iIdx) const {
    // Same range as CheckListIndex but another exception type: the getters and Delete raise
    // EQVIndexOutOfBounds, the setters ERangeError.
    if (p_iIdx < 0 || p_iIdx >= Count()) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, Count() - 1));
}

void TQVStringList::CheckListIndex(int p_iIdx) const {
    if (p_iIdx < 0 || p_iIdx >= Count())
        throw ERangeError(ListIndexOutOfBoundsText(p_iIdx));
}

void TQVStringList::InsertItem(int p_iIndex, std::unique_ptr<TQVStringListItem> p_oItem) {
    // An index equal to Count() is allowed and appends. On a throw p_oItem still owns the item and
    // frees it.
    if (p_iIndex < 0 || p_iIndex > Count())
        throw ERangeError(ListIndexOutOfBoundsText(p_iIndex));
    m_oList.insert(m_oList.begin() + p_iIndex, std::move(p_oItem));
}

int TQVStringList::CompareForSearch(const WideString& p_wsA, const WideString& p_wsB) const {
    return m_bCaseSensitive ? CompareWideCaseSensitive(p_wsA, p_wsB) : CompareText(p_wsA, p_wsB);
}

int TQVStringList::AddObject(const WideString& p_wsValue, void* p_pObjectRef) {
    int iIndex = Count();
    if (m_bSorted) {
        // The first item not below the value: an equal one is the answer, else insert there.
        for (int i = 0; i < Count(); ++i) {
            int iCompare = CompareForSearch(m_oList[i]->AsWideString(), p_wsValue);
            // The existing item stays as it is and p_pObjectRef is dropped. In a list sorted as
            // "A", "a", adding "a" returns 0 when case is ignored and 1 when it counts.
            if (iCompare == 0) return i;
            if (iCompare > 0) {
                iIndex = i;
                break;
            }
        }
    }
    InsertItem(iIndex, MakeItem<TQVStringListWideStringItem>(p_wsValue, p_pObjectRef, m_bCheckDataLoss));
    return iIndex;
}

int TQVStringList::AddObject(const std::string& p_sValue, void* p_pObjectRef) {
    int iIndex = Count();
    if (m_bSorted) {
        // Always case-sensitive, and equal values go behind the existing ones.
        WideString wsValue = AnsiToWide(p_sValue);
        for (int i = 0; i < Count(); ++i) {
            if (CompareWideCaseSensitive(m_oList[i]->AsWideString(), wsValue) > 0) {
                iIndex = i;
                break;
            }
        }
    }
    InsertItem(iIndex, MakeItem<TQVStringListStringItem>(p_sValue, p_pObjectRef, m_bCheckDataLoss));
    return iIndex;
}

void TQVStringList::Insert(int p_iIndex, const WideString& p_wsValue) {
    // Checked here so that a bad index raises EQVIndexOutOfBounds; InsertObject called directly
    // raises ERangeError from InsertItem.
    if (p_iIndex < 0 || p_iIndex > Count()) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIndex, Count()));
    InsertObject(p_iIndex, p_wsValue, nullptr);
}

void TQVStringList::Insert(int p_iIndex, const std::string& p_sValue) {
    if (p_iIndex < 0 || p_iIndex > Count()) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIndex, Count()));
    InsertObject(p_iIndex, p_sValue, nullptr);
}

void TQVStringList::InsertObject(int p_iIndex, const WideString& p_wsValue, void* p_pObjectRef) {
    InsertItem(p_iIndex, MakeItem<TQVStringListWideStringItem>(p_wsValue, p_pObjectRef, m_bCheckDataLoss));
}

void TQVStringList::InsertObject(int p_iIndex, const std::string& p_sValue, void* p_pObjectRef) {
    InsertItem(p_iIndex, MakeItem<TQVStringListStringItem>(p_sValue, p_pObjectRef, m_bCheckDataLoss));
}

void TQVStringList::AddStrings(const TQVStringList& p_oStrings) {
    BeginUpdate();
    try {
        // The count is taken once: p_oStrings may be this very list.
        const int iCount = p_oStrings.Count();
        for (int i = 0; i < iCount; ++i)
            AddObject(p_oStrings.m_oList[i]->AsWideString(), p_oStrings.m_oList[i]->ObjectRef());
    } catch (...) {
        // Balances BeginUpdate when an add throws, or the count would not return to 0 and
        // SetUpdateState(false) would not follow. Items added up to then stay.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

const TQVStringListItem& TQVStringList::Item(int p_iIdx) const {
    CheckIndex(p_iIdx);
    return *m_oList[p_iIdx];
}

WideString TQVStringList::GetWideString(int p_iIdx) const {
    CheckIndex(p_iIdx);
    return m_oList[p_iIdx]->AsWideString();
}

std::string TQVStringList::GetAnsiString(int p_iIdx) const {
    CheckIndex(p_iIdx);
    return m_oList[p_iIdx]->AsAnsiString();
}

void* TQVStringList::GetObject(int p_iIdx) const {
    CheckIndex(p_iIdx);
    return m_oList[p_iIdx]->ObjectRef();
}

Variant TQVStringList::GetItem(int p_iIdx) const {
    CheckIndex(p_iIdx);
    return m_oList[p_iIdx]->AsVariant();
}

void TQVStringList::SetObject(int p_iIdx, void* p_pObjectRef) {
    CheckListIndex(p_iIdx);
    m_oList[p_iIdx]->SetObjectRef(p_pObjectRef);
}

void TQVStringList::SetWideString(int p_iIdx, const WideString& p_wsValue) {
    CheckListIndex(p_iIdx);
    // An item of the same kind is changed in place and so keeps its object and its data-loss
    // setting.
    if (auto* pItem = dynamic_cast<TQVStringListWideStringItem*>(m_oList[p_iIdx].get())) {
        pItem->SetWideStringValue(p_wsValue);
        return;
    }
    // A change of kind makes a fresh item: no object, data-loss check on.
    m_oList[p_iIdx] = MakeItem<TQVStringListWideStringItem>(p_wsValue, nullptr, true);
}

void TQVStringList::SetAnsiString(int p_iIdx, const std::string& p_sValue) {
    CheckListIndex(p_iIdx);
    if (auto* pItem = dynamic_cast<TQVStringListStringItem*>(m_oList[p_iIdx].get())) {
        pItem->SetStringValue(p_sValue);
        return;
    }
    m_oList[p_iIdx] = MakeItem<TQVStringListStringItem>(p_sValue, nullptr, true);
}

void TQVStringList::SetItem(int p_iIdx, const Variant& p_vValue) {
    if (p_vValue.VarType() == varString)
        SetAnsiString(p_iIdx, p_vValue.m_sText);
    else
        SetWideString(p_iIdx, p_vValue.TextAsWide());
}

int TQVStringList::IndexOf(const WideString& p_wsValue) const {
    for (int i = 0; i < Count(); ++i) {
        const WideString wsItem = m_oList[i]->AsWideString();
        bool bEqual = m_bCaseSensitive ? wsItem == p_wsValue : SameText(wsItem, p_wsValue);
        if (bEqual) return i;
    }
    return -1;
}

// m_bCaseSensitive plays no part here: in a list holding "ABC" the 8-bit "abc" gives -1, while the
// wide overload finds it when case is ignored.
int TQVStringList::IndexOf(const std::string& p_sValue) const {
    const WideString wsValue = AnsiToWide(p_sValue);
    for (int i = 0; i < Count(); ++i)
        if (m_oList[i]->AsWideString() == wsValue) return i;
    return -1;
}

void TQVStringList::Delete(int p_iIndex) {
    CheckIndex(p_iIndex);
    m_oList.erase(m_oList.begin() + p_iIndex);
}

void TQVStringList::Clear() { m_oList.clear(); }

void TQVStringList::Sort() {
    // A list flagged as sorted is not sorted again. The count test matters because QuickSort
    // compares items before it tests its bounds, so it must not get an empty range.
    if (!m_bSorted && Count() > 1) QuickSort(0, Count() - 1);
}

void TQVStringList::SetSorted(bool p_bValue) {
    if (p_bValue == m_bSorted) return;
    // Must come before the flag is set, since Sort does nothing once m_bSorted is true. Switching
    // the flag off leaves the order alone.
    if (p_bValue) Sort();
    m_bSorted = p_bValue;
}

void TQVStringList::SetCheckDataLoss(bool p_bValue) {
    if (p_bValue == m_bCheckDataLoss) return;
    for (auto& oItem : m_oList) oItem->SetCheckDataLoss(p_bValue);
    m_bCheckDataLoss = p_bValue;
}

void TQVStringList::Assign(const TPersistent& p_oSource) {
    const auto* pSource = dynamic_cast<const TQVStringList*>(&p_oSource);
    if (pSource == nullptr) {
        TPersistent::Assign(p_oSource);
        return;
    }
    if (pSource == this) return;  // clearing first would lose the very items to copy
    BeginUpdate();
    try {
        Clear();
        // The flags are set before AddStrings because AddObject reads them for each item. The
        // copies are wide items, even where the source held 8-bit ones.
        m_bSorted = pSource->m_bSorted;
        m_bCheckDataLoss = pSource->m_bCheckDataLoss;
        m_bCaseSensitive = pSource->m_bCaseSensitive;
        AddStrings(*pSource);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Only the outermost pair calls SetUpdateState: during Assign the count goes to 1, to 2 inside
// AddStrings, then back to 0, with one call at each end.
void TQVStringList::BeginUpdate() {
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TQVStringList::EndUpdate() {
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

void TQVStringList::Exchange(int p_iI, int p_iJ) { std::swap(m_oList[p_iI], m_oList[p_iJ]); }

int TQVStringList::CompareItems(int p_iI, int p_iJ) const { return m_oList[p_iI]->CompareTo(*m_oList[p_iJ]); }

// Partitions around the middle item, recurses into the left part and loops on the right one. Both
// bounds must be valid indices, and equal items may change their relative order.
void TQVStringList::QuickSort(int p_iLow, int p_iHigh) {
    int iLow = p_iLow;
    do {
        int i = iLow;
        int j = p_iHigh;
        int p = (iLow + p_iHigh) / 2;
        do {
            while (CompareItems(i, p) < 0) ++i;
            while (CompareItems(j, p) > 0) --j;
            if (i <= j) {
                // CompareItems takes indices, so p must follow the pivot when a swap moves it, or
                // the rest of the pass would compare with another item. For "c", "a", "b" p starts
                // at 1; the swap of i = 0 and j = 1 moves "a" to the front and p becomes 0.
                Exchange(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (iLow < j) QuickSort(iLow, j);
        iLow = i;
    } while (iLow < p_iHigh);
}

}  // namespace qv
