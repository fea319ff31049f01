// TQVStringList: an ordered list of texts with one object reference per item, optionally kept
// sorted. Each item is either a text item (8-bit text, Windows-1252) or a wide item (UTF-16);
// the kind decides the variant kind the item reports and which accessor converts.
// The list owns its items; it never owns or frees the objects they refer to.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVPersistent.h"
#include "QVText.h"
#include "QVVariant.h"

namespace qv {

// A conversion to 8-bit text would have replaced characters Windows-1252 cannot hold.
class EQVDataLossDetected : public EQVException {
public:
    using EQVException::EQVException;
};

// The case-sensitive comparison that sorted lists use: ignoring case first, and where two
// texts differ only in case, the code-unit order decides. Every case-sensitive order is thus
// a refinement of the case-insensitive one. Returns <0, 0 or >0.
int CompareWideCaseSensitive(WideStringView p_wsA, WideStringView p_wsB);

// One item: a value plus an object reference that is never owned.
class TQVStringListItem {
public:
    TQVStringListItem() = default;
    virtual ~TQVStringListItem() = default;
    TQVStringListItem(const TQVStringListItem&) = delete;
    TQVStringListItem& operator=(const TQVStringListItem&) = delete;

    void* ObjectRef() const { return m_pObjectRef; }
    void SetObjectRef(void* p_pObjectRef) { m_pObjectRef = p_pObjectRef; }
    // When true, a conversion to 8-bit text that would replace characters raises
    // EQVDataLossDetected instead of returning the replaced text.
    bool CheckDataLoss() const { return m_bCheckDataLoss; }
    void SetCheckDataLoss(bool p_bValue) { m_bCheckDataLoss = p_bValue; }

    Variant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const Variant& p_vValue) { SetAsVariantImpl(p_vValue); }
    std::string AsAnsiString() const { return GetAsAnsiString(); }
    void SetAsAnsiString(const std::string& p_sValue) { SetAsAnsiStringImpl(p_sValue); }
    WideString AsWideString() const { return GetAsWideString(); }
    void SetAsWideString(const WideString& p_wsValue) { SetAsWideStringImpl(p_wsValue); }

    // Case-sensitive comparison of the two items' wide texts.
    virtual int CompareTo(const TQVStringListItem& p_oStringListItem) const;

protected:
    virtual Variant GetAsVariant() const = 0;
    virtual void SetAsVariantImpl(const Variant& p_vValue) = 0;
    virtual std::string GetAsAnsiString() const = 0;
    virtual void SetAsAnsiStringImpl(const std::string& p_sValue) = 0;
    virtual WideString GetAsWideString() const = 0;
    virtual void SetAsWideStringImpl(const WideString& p_wsValue) = 0;

    // 8-bit text of a wide value, refusing loss when CheckDataLoss is on.
    std::string WideToAnsiChecked(const WideString& p_wsValue) const;

private:
    void* m_pObjectRef = nullptr;
    bool m_bCheckDataLoss = true;
};

// Item holding 8-bit text; reports the UTF-16 string kind (258) as its variant.
class TQVStringListStringItem : public TQVStringListItem {
public:
    const std::string& StringValue() const { return m_sStringValue; }
    void SetStringValue(std::string p_sValue) { m_sStringValue = std::move(p_sValue); }

protected:
    Variant GetAsVariant() const override;
    void SetAsVariantImpl(const Variant& p_vValue) override;
    std::string GetAsAnsiString() const override { return m_sStringValue; }
    void SetAsAnsiStringImpl(const std::string& p_sValue) override { m_sStringValue = p_sValue; }
    WideString GetAsWideString() const override { return AnsiToWide(m_sStringValue); }
    void SetAsWideStringImpl(const WideString& p_wsValue) override;

private:
    std::string m_sStringValue;
};

// Item holding wide text; reports the OLE string kind (8) as its variant.
class TQVStringListWideStringItem : public TQVStringListItem {
public:
    const WideString& WideStringValue() const { return m_wsWideStringValue; }
    void SetWideStringValue(WideString p_wsValue) { m_wsWideStringValue = std::move(p_wsValue); }

protected:
    Variant GetAsVariant() const override;
    void SetAsVariantImpl(const Variant& p_vValue) override;
    std::string GetAsAnsiString() const override;
    void SetAsAnsiStringImpl(const std::string& p_sValue) override;
    WideString GetAsWideString() const override { return m_wsWideStringValue; }
    void SetAsWideStringImpl(const WideString& p_wsValue) override { m_wsWideStringValue = p_wsValue; }

private:
    WideString m_wsWideStringValue;
};

// The list. Indices are 0-based. Sorted insertion of wide text keeps the list in order and
// free of duplicates (by CaseSensitive); sorted insertion of 8-bit text orders case-sensitively
// and keeps duplicates, behind the equal ones.
class TQVStringList : public TPersistent {
public:
    TQVStringList() = default;
    ~TQVStringList() override = default;
    TQVStringList(const TQVStringList&) = delete;
    TQVStringList& operator=(const TQVStringList&) = delete;

    WideString ClassName() const override { return u"TQVStringList"; }

    // ---- adding; each returns the index of the item -------------------------------------
    int Add(const WideString& p_wsValue) { return AddObject(p_wsValue, nullptr); }
    int Add(const std::string& p_sValue) { return AddObject(p_sValue, nullptr); }
    int Add(const char16_t* p_wsValue) { return AddObject(WideString(p_wsValue), nullptr); }
    int AddObject(const WideString& p_wsValue, void* p_pObjectRef);
    int AddObject(const std::string& p_sValue, void* p_pObjectRef);
    int AddObject(const char16_t* p_wsValue, void* p_pObjectRef) {
        return AddObject(WideString(p_wsValue), p_pObjectRef);
    }
    // p_iIndex in 0 .. Count, else EQVIndexOutOfBounds.
    void Insert(int p_iIndex, const WideString& p_wsValue);
    void Insert(int p_iIndex, const std::string& p_sValue);
    void InsertObject(int p_iIndex, const WideString& p_wsValue, void* p_pObjectRef);
    void InsertObject(int p_iIndex, const std::string& p_sValue, void* p_pObjectRef);
    // Adds every item of p_oStrings as a wide item with its object.
    void AddStrings(const TQVStringList& p_oStrings);

    // ---- items ---------------------------------------------------------------------------
    int Count() const { return static_cast<int>(m_oList.size()); }
    WideString WideStrings(int p_iIdx) const { return GetWideString(p_iIdx); }
    std::string AnsiStrings(int p_iIdx) const { return GetAnsiString(p_iIdx); }
    void* Objects(int p_iIdx) const { return GetObject(p_iIdx); }
    Variant Items(int p_iIdx) const { return GetItem(p_iIdx); }
    // The item itself (for its kind); the list keeps ownership.
    const TQVStringListItem& Item(int p_iIdx) const;

    virtual WideString GetWideString(int p_iIdx) const;
    virtual void SetWideString(int p_iIdx, const WideString& p_wsValue);
    virtual std::string GetAnsiString(int p_iIdx) const;
    virtual void SetAnsiString(int p_iIdx, const std::string& p_sValue);
    virtual void* GetObject(int p_iIdx) const;
    virtual void SetObject(int p_iIdx, void* p_pObjectRef);
    Variant GetItem(int p_iIdx) const;
    // The 8-bit string kind goes through SetAnsiString, every other kind through SetWideString.
    void SetItem(int p_iIdx, const Variant& p_vValue);

    // ---- searching -------------------------------------------------------------------------
    // First item equal to the value by CaseSensitive, or -1; linear also when sorted.
    int IndexOf(const WideString& p_wsValue) const;
    int IndexOf(const char16_t* p_wsValue) const { return IndexOf(WideString(p_wsValue)); }
    // First item whose text equals the 8-bit value exactly, or -1.
    int IndexOf(const std::string& p_sValue) const;

    // ---- removing --------------------------------------------------------------------------
    void Delete(int p_iIndex);
    void Clear();

    // ---- ordering --------------------------------------------------------------------------
    void Sort();
    bool Sorted() const { return m_bSorted; }
    void SetSorted(bool p_bValue);
    bool CaseSensitive() const { return m_bCaseSensitive; }
    void SetCaseSensitive(bool p_bValue) { m_bCaseSensitive = p_bValue; }
    bool CheckDataLoss() const { return m_bCheckDataLoss; }
    virtual void SetCheckDataLoss(bool p_bValue);

    // ---- other ---------------------------------------------------------------------------
    void Assign(const TPersistent& p_oSource) override;
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual void SetUpdateState(bool /*p_bUpdating*/) {}
    virtual void Exchange(int p_iI, int p_iJ);
    virtual int CompareItems(int p_iI, int p_iJ) const;
    virtual void QuickSort(int p_iLow, int p_iHigh);

private:
    void CheckIndex(int p_iIdx) const;      // 0 .. Count - 1
    void CheckListIndex(int p_iIdx) const;  // the setters' own bound check
    void InsertItem(int p_iIndex, std::unique_ptr<TQVStringListItem> p_oItem);
    int CompareForSearch(const WideString& p_wsA, const WideString& p_wsB) const;

    int FUpdateCount = 0;
    std::vector<std::unique_ptr<TQVStringListItem>> m_oList;
    bool m_bSorted = false;
    bool m_bCheckDataLoss = true;
    bool m_bCaseSensitive = false;
};

}  // namespace qv
