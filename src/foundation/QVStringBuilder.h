// A growable UTF-16 text buffer (TQVCustomStringBuilder) and its descendant with search,
// substring, split and comparison (TQVStringBuilder). Positions are 1-based.
// The capacity starts at 1024 characters (at the text's length for a builder made from a
// text) and grows to the next multiple of 1024 strictly above the need.
#pragma once
#include <initializer_list>

#include "QVCommonExceptions.h"
#include "QVFormat.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// Always: 0 <= m_iLength <= m_iCapacity == m_wsChars.size(); characters 1 .. m_iLength are
// the text, the rest is spare.
class TQVCustomStringBuilder {
public:
    static constexpr int MaxCapacity = 2147483647;

    TQVCustomStringBuilder();
    explicit TQVCustomStringBuilder(WideStringView p_wsValue);
    TQVCustomStringBuilder(const TQVCustomStringBuilder& p_oValue);
    TQVCustomStringBuilder& operator=(const TQVCustomStringBuilder& p_oValue);
    virtual ~TQVCustomStringBuilder() = default;

    // The buffer becomes the text; length and capacity both become its length.
    void Assign(WideStringView p_wsValue);
    // Copies length, capacity and buffer.
    void Assign(const TQVCustomStringBuilder& p_oValue);
    // Grows the capacity to the next multiple of 1024 above p_iMinCapacity when it is below;
    // returns the capacity as it was before the call.
    int EnsureCapacity(int p_iMinCapacity);

    int Length() const { return m_iLength; }
    // A larger length fills the new positions with blanks; a smaller one only cuts.
    void SetLength(int p_iValue);
    int Capacity() const { return m_iCapacity; }
    // ERangeError below the current length.
    void SetCapacity(int p_iValue);
    char16_t GetChar(int p_iIdx) const;
    void SetChar(int p_iIdx, char16_t p_cValue);

    // The one place where text enters at the end; descendants may transform it.
    virtual void AppendChars(const char16_t* p_pChars, int p_iCount);
    virtual bool EqualsChars(const char16_t* p_pChars, int p_iCount) const;
    // p_iIndex in 1 .. Length + 1, else EQVIndexOutOfBounds.
    virtual void InsertChars(const char16_t* p_pChars, int p_iCount, int p_iIndex);

    void Append(WideStringView p_wsValue);
    void Append(const TQVCustomStringBuilder& p_oValue);
    void AppendFormat(WideStringView p_wsFormat, std::initializer_list<FormatArg> p_aArgs);
    void AppendFormat(const TQVCustomStringBuilder& p_oFormat, std::initializer_list<FormatArg> p_aArgs);

    bool Equals(WideStringView p_wsValue) const;
    bool Equals(const TQVCustomStringBuilder& p_oValue) const;

    void Insert(int p_iIndex, WideStringView p_wsValue);
    void Insert(int p_iIndex, const TQVCustomStringBuilder& p_oValue);
    void Remove(int p_iStartIndex, int p_iLength);

    // Every occurrence from left to right, without overlap; a replacement is never searched
    // again. An empty p_wsOldValue raises EQVInvalidCall unless the builder is empty.
    void Replace(WideStringView p_wsOldValue, WideStringView p_wsNewValue);
    void Replace(const TQVCustomStringBuilder& p_oOldValue, const TQVCustomStringBuilder& p_oNewValue);

    WideString ToWideString() const { return m_wsChars.substr(0, m_iLength); }
    WideString ToString() const { return ToWideString(); }
    WideStringView View() const { return WideStringView(m_wsChars.data(), m_iLength); }

protected:
    // Position of p_wsValue in the text, 0 when absent; EQVInvalidCall for an empty value.
    int FindFirst(WideStringView p_wsValue) const;

    int m_iLength = 0;
    int m_iCapacity = 0;
    WideString m_wsChars;
};

class TQVStringBuilder : public TQVCustomStringBuilder {
public:
    using TQVCustomStringBuilder::TQVCustomStringBuilder;

    // The characters StartIndex .. StartIndex + Length - 1; outside the text raises.
    WideString Substring(int p_iStartIndex, int p_iLength) const;
    // The characters from StartIndex to the end; empty beyond the end.
    WideString Substring(int p_iStartIndex) const;
    // 1-based position of the first occurrence (exact), 0 when none; an empty value raises.
    int IndexOf(WideStringView p_wsValue) const { return FindFirst(p_wsValue); }
    int IndexOf(const TQVCustomStringBuilder& p_oValue) const { return FindFirst(p_oValue.View()); }
    // Clears p_oElements and adds the pieces between delimiters (n delimiters give n + 1
    // pieces, empty ones included) as wide items.
    void Split(TQVStringList& p_oElements, WideStringView p_wsDelimiter, bool p_bIgnoreCase) const;
    void Split(TQVStringList& p_oElements, const TQVCustomStringBuilder& p_oDelimiter, bool p_bIgnoreCase) const {
        Split(p_oElements, p_oDelimiter.View(), p_bIgnoreCase);
    }
    bool SameText(WideStringView p_wsValue) const { return qv::SameText(View(), p_wsValue); }
    bool SameText(const TQVCustomStringBuilder& p_oValue) const { return qv::SameText(View(), p_oValue.View()); }
};

}  // namespace qv
