// Parts of model objects kept small, for schemas of many thousands of objects: a text that
// several objects hold at once, and a part that most objects never have.
#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "QVText.h"
#include "QVTextSpan.h"
#include "QVTextHandle.h"
#include "QVVariant.h"

namespace qv {

// A text that several model objects may hold at once: a module's statement text is also its
// text as written, and a copy of an object keeps the text of the original. One copy lives in
// memory, in one block with its count of holders, at one byte per character when every
// character is below 256 (as in most scripts), else at two. Get gives a copy, View the text
// in place; a holder that sets the text gets a block of its own, the others keep theirs.
class TQVSharedText {
public:
    TQVSharedText() = default;
    explicit TQVSharedText(WideStringView p_wsText) { Set(p_wsText); }
    TQVSharedText(const TQVSharedText& p_oOther) noexcept : m_pBlock(p_oOther.m_pBlock) { Hold(); }
    TQVSharedText(TQVSharedText&& p_oOther) noexcept : m_pBlock(p_oOther.m_pBlock) { p_oOther.m_pBlock = nullptr; }
    TQVSharedText& operator=(const TQVSharedText& p_oOther) noexcept {
        TQVSharedText oCopy(p_oOther);
        std::swap(m_pBlock, oCopy.m_pBlock);
        return *this;
    }
    TQVSharedText& operator=(TQVSharedText&& p_oOther) noexcept {
        std::swap(m_pBlock, p_oOther.m_pBlock);
        return *this;
    }
    ~TQVSharedText() { Release(); }

    WideString Get() const;
    // The text where this holder keeps it, at one or two bytes a character (empty for the
    // empty text), as long as this holder keeps it.
    TQVTextSpan View() const {
        if (m_pBlock == nullptr) return {};
        if (m_pBlock->m_bWide) return WideStringView(reinterpret_cast<const char16_t*>(m_pBlock + 1), m_pBlock->m_iLength);
        return TQVTextSpan::OfBytes(reinterpret_cast<const unsigned char*>(m_pBlock + 1), m_pBlock->m_iLength);
    }
    bool Empty() const { return m_pBlock == nullptr; }
    // An empty text frees the block. The text may be a piece of this holder's own.
    void Set(WideStringView p_wsText);
    // text := text + p_wsText, in time of the appended text: a block made by appending has
    // room to grow (its length rounded up to a power of two).
    void Append(WideStringView p_wsText);
    // As Set, at two bytes per character whatever they are, so that the text can be read in
    // place: WideView gives such a text's characters (empty for the empty text) as long as
    // this holder keeps it.
    void SetWide(WideStringView p_wsText);
    WideStringView WideView() const {
        return m_pBlock != nullptr && m_pBlock->m_bWide
                   ? WideStringView(reinterpret_cast<const char16_t*>(m_pBlock + 1), m_pBlock->m_iLength)
                   : WideStringView();
    }

private:
    // The characters follow the block header, one or two bytes each.
    struct TBlock {
        std::atomic<std::uint32_t> m_iHolders;
        bool m_bWide;
        bool m_bRoom = false;  // made by Append: room for RoomFor(m_iLength) characters
        std::size_t m_iLength;
    };
    void Hold() const {
        if (m_pBlock != nullptr)
            m_pBlock->m_iHolders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept {
        TBlock* pBlock = m_pBlock;
        m_pBlock = nullptr;
        if (pBlock != nullptr && pBlock->m_iHolders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free(pBlock);
    }
    // The last holder gives the block back, with the size it was made with.
    static void Free(TBlock* p_pBlock) noexcept;

    TBlock* m_pBlock = nullptr;
};

// A text that many objects hold with the same few values (a table's device, a collation, a
// type name): a value set again on the same thread as one of the last few is held in the
// copy already made, so that a schema whose tables all stand ON [PRIMARY] keeps that text
// once. Eight bytes, nothing made for the empty text; copies share the text.
class TQVRepeatedText {
public:
    TQVRepeatedText() = default;
    explicit TQVRepeatedText(WideStringView p_wsText) { Set(p_wsText); }

    const WideString& Get() const { return m_oText.Get(); }
    bool Empty() const { return m_oText.IsEmpty(); }
    // The text may be a view of this holder's own text.
    void Set(WideStringView p_wsText) {
        if (p_wsText.empty())
            m_oText = TQVTextHandle();
        else
            SetText(p_wsText);
    }

private:
    void SetText(WideStringView p_wsText);

    TQVTextHandle m_oText;
};

// The two texts of a module (procedure, function, trigger, view): its body as tokens, which
// the comparers compare, and as written, which change scripts write. Copies share the texts.
class TQVModuleTexts {
public:
    WideString TokenTextAsWideString() const { return m_oTokenText.Get(); }
    void SetTokenTextAsWideString(WideStringView p_ws) { m_oTokenText.Set(p_ws); }
    WideString VerbatimTextAsWideString() const { return m_oVerbatimText.Get(); }
    void SetVerbatimTextAsWideString(const WideString& p_ws) { m_oVerbatimText.Set(p_ws); }
    const TQVSharedText& VerbatimText() const { return m_oVerbatimText; }
    void SetVerbatimText(const TQVSharedText& p_oText) { m_oVerbatimText = p_oText; }
    // The QUOTED_IDENTIFIER and ANSI_NULLS settings the server keeps with the module, as the
    // script set them before its CREATE (or ALTER); empty where the script did not say.
    const std::optional<bool>& QuotedIdentifier() const { return m_oQuotedIdentifier; }
    const std::optional<bool>& AnsiNulls() const { return m_oAnsiNulls; }
    void SetCreationSettings(std::optional<bool> p_oQuotedIdentifier, std::optional<bool> p_oAnsiNulls) {
        m_oQuotedIdentifier = p_oQuotedIdentifier;
        m_oAnsiNulls = p_oAnsiNulls;
    }

protected:
    TQVSharedText m_oTokenText;
    TQVSharedText m_oVerbatimText;
    std::optional<bool> m_oQuotedIdentifier;
    std::optional<bool> m_oAnsiNulls;
};

// An owned object that copies with its holder: null, or a copy of the other's object.
template <class T>
class TQVCopiedPtr {
public:
    TQVCopiedPtr() = default;
    TQVCopiedPtr(const TQVCopiedPtr& p_oOther) : m_p(p_oOther.m_p ? std::make_unique<T>(*p_oOther.m_p) : nullptr) {}
    TQVCopiedPtr& operator=(const TQVCopiedPtr& p_oOther) {
        if (this != &p_oOther)
            m_p = p_oOther.m_p ? std::make_unique<T>(*p_oOther.m_p) : nullptr;
        return *this;
    }
    TQVCopiedPtr(TQVCopiedPtr&&) noexcept = default;
    TQVCopiedPtr& operator=(TQVCopiedPtr&&) noexcept = default;

    T* get() const { return m_p.get(); }
    T& operator*() const { return *m_p; }
    T* operator->() const { return m_p.get(); }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { m_p.reset(); }
    // Makes a default object when there is none; gives the object.
    T& make() {
        if (!m_p)
            m_p = std::make_unique<T>();
        return *m_p;
    }
    void assign(const T& p_oValue) { m_p = std::make_unique<T>(p_oValue); }
    void adopt(T&& p_oValue) { m_p = std::make_unique<T>(std::move(p_oValue)); }

private:
    std::unique_ptr<T> m_p;
};

// A part most objects never have (a collation, an IDENTITY seed, a default value): a pointer
// while unset, the part itself once set. Reads of an unset part give its empty value; setting
// the empty value frees it again. Copies copy the part.
template <class T>
class TQVRarePart {
public:
    const T& Get() const { return m_pPart ? *m_pPart : EmptyValue(); }
    void Set(const T& p_oValue) {
        if (IsEmptyValue(p_oValue))
            m_pPart.reset();
        else if (m_pPart)
            *m_pPart = p_oValue;
        else
            m_pPart.assign(p_oValue);
    }
    void Set(T&& p_oValue) {
        if (IsEmptyValue(p_oValue))
            m_pPart.reset();
        else if (m_pPart)
            *m_pPart = std::move(p_oValue);
        else
            m_pPart.adopt(std::move(p_oValue));
    }

private:
    static const T& EmptyValue();
    static bool IsEmptyValue(const T& p_oValue);

    TQVCopiedPtr<T> m_pPart;
};

template <>
inline const WideString& TQVRarePart<WideString>::EmptyValue() {
    static const WideString s_wsEmpty;
    return s_wsEmpty;
}
template <>
inline bool TQVRarePart<WideString>::IsEmptyValue(const WideString& p_wsValue) {
    return p_wsValue.empty();
}

// The empty value of a default is Null; only a Null with nothing else set counts as unset.
inline bool IsUnsetVariant(const Variant& p_vValue) {
    return p_vValue.m_iVarType == varNull && p_vValue.m_iInt == 0 && p_vValue.m_dFloat == 0.0 &&
           !std::signbit(p_vValue.m_dFloat) && p_vValue.m_wsText.empty() && p_vValue.m_sText.empty();
}
template <>
inline const Variant& TQVRarePart<Variant>::EmptyValue() {
    static const Variant s_vNull = Variant::OfKind(varNull);
    return s_vNull;
}
template <>
inline bool TQVRarePart<Variant>::IsEmptyValue(const Variant& p_vValue) {
    return IsUnsetVariant(p_vValue);
}

using TQVRareText = TQVRarePart<WideString>;

// Several parts most objects never have, kept together behind one pointer: T is a plain
// struct of parts whose default state is "none set" and which says by Unset() when it is in
// that state again. Reads of an absent group give the default state; copies copy the group.
template <class T>
class TQVRareGroup {
public:
    const T& Get() const { return m_pGroup ? *m_pGroup : Default(); }
    // The group to change through a reference held for a while; it stays made.
    T& Edit() { return m_pGroup.make(); }
    // Changes one part: p_fChange gets the group (made when absent), which is freed again
    // when the change leaves every part unset.
    template <class F>
    void Change(F&& p_fChange) {
        if (!m_pGroup) {
            // Most changes of an absent group set an empty value: tried on a group of the
            // stack first, so that those make nothing.
            T oGroup;
            p_fChange(oGroup);
            if (!oGroup.Unset())
                m_pGroup.adopt(std::move(oGroup));
            return;
        }
        p_fChange(*m_pGroup);
        if (m_pGroup->Unset())
            m_pGroup.reset();
    }

    // As Change, for a change that sets one part to p_oValue: an empty value for an absent
    // group changes nothing, and is not tried on a group.
    template <class V, class F>
    void ChangeTo(const V& p_oValue, F&& p_fChange) {
        if (!m_pGroup && p_oValue.empty())
            return;
        Change(std::forward<F>(p_fChange));
    }

private:
    static const T& Default() {
        static const T s_oDefault;
        return s_oDefault;
    }

    TQVCopiedPtr<T> m_pGroup;
};

}  // namespace qv
