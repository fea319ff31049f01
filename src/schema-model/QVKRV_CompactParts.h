// Parts of model objects kept small, for schemas of many thousands of objects: a text that
// several objects hold at once, and a part that most objects never have.
#pragma once
#include <cmath>
#include <memory>

#include "QVText.h"
#include "QVVariant.h"

namespace qv {

// A text that several model objects may hold at once: a module's statement text is also its
// text as written, and a copy of an object keeps the text of the original. One copy lives in
// memory; a holder that changes the text gets a copy of its own first.
class TQVSharedText {
public:
    TQVSharedText() = default;
    explicit TQVSharedText(WideString p_wsText) { Set(std::move(p_wsText)); }

    const WideString& Get() const { return m_pText ? *m_pText : Empty(); }
    void Set(WideString p_wsText)
    {
        if (p_wsText.empty())
            m_pText.reset();
        else
            m_pText = std::make_shared<WideString>(std::move(p_wsText));
    }
    // The text to change in place, no longer shared with any other holder.
    WideString& Edit()
    {
        if (!m_pText)
            m_pText = std::make_shared<WideString>();
        else if (m_pText.use_count() > 1)
            m_pText = std::make_shared<WideString>(*m_pText);
        return *m_pText;
    }

private:
    static const WideString& Empty()
    {
        static const WideString s_wsEmpty;
        return s_wsEmpty;
    }

    std::shared_ptr<WideString> m_pText;
};

// A part most objects never have (a collation, an IDENTITY seed, a default value): a pointer
// while unset, the part itself once set. Reads of an unset part give its empty value; setting
// the empty value frees it again. Copies copy the part.
template <class T>
class TQVRarePart {
public:
    TQVRarePart() = default;
    TQVRarePart(const TQVRarePart& p_oOther) : m_pPart(p_oOther.m_pPart ? std::make_unique<T>(*p_oOther.m_pPart) : nullptr) {}
    TQVRarePart& operator=(const TQVRarePart& p_oOther)
    {
        if (this != &p_oOther)
            m_pPart = p_oOther.m_pPart ? std::make_unique<T>(*p_oOther.m_pPart) : nullptr;
        return *this;
    }
    TQVRarePart(TQVRarePart&&) noexcept = default;
    TQVRarePart& operator=(TQVRarePart&&) noexcept = default;

    const T& Get() const { return m_pPart ? *m_pPart : EmptyValue(); }
    void Set(const T& p_oValue)
    {
        if (IsEmptyValue(p_oValue))
            m_pPart.reset();
        else if (m_pPart)
            *m_pPart = p_oValue;
        else
            m_pPart = std::make_unique<T>(p_oValue);
    }

private:
    static const T& EmptyValue();
    static bool IsEmptyValue(const T& p_oValue);

    std::unique_ptr<T> m_pPart;
};

template <>
inline const WideString& TQVRarePart<WideString>::EmptyValue()
{
    static const WideString s_wsEmpty;
    return s_wsEmpty;
}
template <>
inline bool TQVRarePart<WideString>::IsEmptyValue(const WideString& p_wsValue)
{
    return p_wsValue.empty();
}

// The empty value of a default is Null; only a Null with nothing else set counts as unset.
template <>
inline const Variant& TQVRarePart<Variant>::EmptyValue()
{
    static const Variant s_vNull = Variant::OfKind(varNull);
    return s_vNull;
}
template <>
inline bool TQVRarePart<Variant>::IsEmptyValue(const Variant& p_vValue)
{
    return p_vValue.m_iVarType == varNull && p_vValue.m_iInt == 0 && p_vValue.m_dFloat == 0.0 &&
           !std::signbit(p_vValue.m_dFloat) && p_vValue.m_wsText.empty() && p_vValue.m_sText.empty();
}

using TQVRareText = TQVRarePart<WideString>;

}  // namespace qv
