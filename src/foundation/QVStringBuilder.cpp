// The string builders.
#include "QVStringBuilder.h"

#include <algorithm>

namespace qv {

namespace {
// Size of a new empty builder and the step in which EnsureCapacity grows.
constexpr int kCapacityStep = 1024;
}

// The buffer is filled to full capacity from the start, because m_wsChars.size() has to equal
// m_iCapacity even while the length is 0.
TQVCustomStringBuilder::TQVCustomStringBuilder() : m_iLength(0), m_iCapacity(kCapacityStep), m_wsChars(kCapacityStep, u'\0') {}

// No spare room is left, so the first append grows the buffer: "abc" plus one character goes from
// capacity 3 to 1024.
TQVCustomStringBuilder::TQVCustomStringBuilder(WideStringView p_wsValue) { Assign(p_wsValue); }

TQVCustomStringBuilder::TQVCustomStringBuilder(const TQVCustomStringBuilder& p_oValue)
    : m_iLength(p_oValue.m_iLength), m_iCapacity(p_oValue.m_iCapacity), m_wsChars(p_oValue.m_wsChars) {}

TQVCustomStringBuilder& TQVCustomStringBuilder::operator=(const TQVCustomStringBuilder& p_oValue) {
    Assign(p_oValue);
    return *this;
}

void TQVCustomStringBuilder::Assign(WideStringView p_wsValue) {
    // Replaces the spare part as well, so the capacity can fall: a 10-character text leaves 10,
    // even where it was 1024.
    m_wsChars.assign(p_wsValue.begin(), p_wsValue.end());
    m_iLength = m_iCapacity = static_cast<int>(p_wsValue.size());
}

void TQVCustomStringBuilder::Assign(const TQVCustomStringBuilder& p_oValue) {
    if (&p_oValue == this) return;
    m_wsChars = p_oValue.m_wsChars;
    m_iLength = p_oValue.m_iLength;
    m_iCapacity = p_oValue.m_iCapacity;
}

int TQVCustomStringBuilder::EnsureCapacity(int p_iMinCapacity) {
    const int iOld = m_iCapacity;
    if (m_iCapacity < p_iMinCapacity) {
        // Rounds down to a multiple of 1024 and adds one step: 1500 - 476 + 1024 = 2048, and
        // exactly 1024 also gives 2048. The sum is taken in 64 bits because it can exceed int near
        // MaxCapacity, to which the next line limits it.
        long long iNew = static_cast<long long>(p_iMinCapacity) - p_iMinCapacity % kCapacityStep + kCapacityStep;
        m_iCapacity = static_cast<int>(std::min<long long>(iNew, MaxCapacity));
        // The buffer must be resized together with m_iCapacity; the other methods write up to the
        // capacity without checking the buffer.
        m_wsChars.resize(m_iCapacity, u'\0');
    }
    return iOld;
}

void TQVCustomStringBuilder::SetLength(int p_iValue) {
    if (p_iValue < 0) throw ERangeError(u"Range check error, length " + IntToWide(p_iValue) + u" is negative.");
    if (p_iValue > m_iLength) {
        EnsureCapacity(p_iValue);
        // The spare part may hold zeros or characters left by an earlier cut, so the new positions
        // are overwritten with blanks before they become text.
        std::fill(m_wsChars.begin() + m_iLength, m_wsChars.begin() + p_iValue, u' ');
    }
    m_iLength = p_iValue;
}

void TQVCustomStringBuilder::SetCapacity(int p_iValue) {
    // The length is never negative, so this also stops negative values before they reach resize.
    // Shrinking down to the exact length is allowed.
    if (p_iValue < m_iLength)
        throw ERangeError(u"Unable to set capacity (" + IntToWide(p_iValue) + u") < current length (" +
                          IntToWide(m_iLength) + u")");
    m_wsChars.resize(p_iValue, u'\0');
    m_iCapacity = p_iValue;
}

char16_t TQVCustomStringBuilder::GetChar(int p_iIdx) const {
    // The bound is the length, not the capacity, so spare characters cannot be read.
    if (p_iIdx < 1 || p_iIdx > m_iLength)
        throw EQVIndexOutOfBounds(u"Range check error, GetChar(" + IntToWide(p_iIdx) + u") exceeded bounds [1," +
                                  IntToWide(m_iLength) + u"].");
    return m_wsChars[p_iIdx - 1];
}

void TQVCustomStringBuilder::SetChar(int p_iIdx, char16_t p_cValue) {
    // Same bounds as GetChar, but the exception class is ERangeError here, which matters to
    // callers that catch by type.
    if (p_iIdx < 1 || p_iIdx > m_iLength)
        throw ERangeError(u"Range check error, SetChar(" + IntToWide(p_iIdx) + u") exceeded bounds [1," +
                          IntToWide(m_iLength) + u"].");
    m_wsChars[p_iIdx - 1] = p_cValue;
}

void TQVCustomStringBuilder::AppendChars(const char16_t* p_pChars, int p_iCount) {
    if (p_iCount <= 0) return;
    // Growing may move the buffer, so p_pChars must not point into this builder; Append of a
    // builder copies its source for that reason.
    EnsureCapacity(m_iLength + p_iCount);
    std::copy(p_pChars, p_pChars + p_iCount, m_wsChars.begin() + m_iLength);
    m_iLength += p_iCount;
}

bool TQVCustomStringBuilder::EqualsChars(const char16_t* p_pChars, int p_iCount) const {
    // The length is compared first, so the comparison stays within the text and ignores the spare
    // part.
    return p_iCount == m_iLength && std::equal(p_pChars, p_pChars + p_iCount, m_wsChars.begin());
}

void TQVCustomStringBuilder::InsertChars(const char16_t* p_pChars, int p_iCount, int p_iIndex) {
    // Length + 1 is valid and inserts at the end.
    if (p_iIndex < 1 || p_iIndex > m_iLength + 1)
        throw EQVIndexOutOfBounds(u"Index of " + IntToWide(p_iIndex) + u" is not valid.");
    if (p_iCount <= 0) return;
    // Copy first: the characters may come from this very buffer.
    WideString wsNew(p_pChars, p_pChars + p_iCount);
    EnsureCapacity(m_iLength + p_iCount);
    // The tail moves right over itself, so it is copied from its last character back; a forward
    // copy would overwrite characters not yet moved. Two characters inserted at position 2 of
    // "abcd" move "bcd" from offsets 1..3 to 3..5.
    std::copy_backward(m_wsChars.begin() + (p_iIndex - 1), m_wsChars.begin() + m_iLength,
                       m_wsChars.begin() + m_iLength + p_iCount);
    std::copy(wsNew.begin(), wsNew.end(), m_wsChars.begin() + (p_iIndex - 1));
    m_iLength += p_iCount;
}

void TQVCustomStringBuilder::Append(WideStringView p_wsValue) {
    // Goes through the virtual AppendChars, so a descendant that transforms incoming text sees
    // this text too.
    AppendChars(p_wsValue.data(), static_cast<int>(p_wsValue.size()));
}

void TQVCustomStringBuilder::Append(const TQVCustomStringBuilder& p_oValue) {
    const WideString wsValue = p_oValue.ToWideString();  // the source may be this builder
    AppendChars(wsValue.data(), static_cast<int>(wsValue.size()));
}

void TQVCustomStringBuilder::AppendFormat(WideStringView p_wsFormat, std::initializer_list<FormatArg> p_aArgs) {
    Append(FormatWide(p_wsFormat, p_aArgs));
}

void TQVCustomStringBuilder::AppendFormat(const TQVCustomStringBuilder& p_oFormat, std::initializer_list<FormatArg> p_aArgs) {
    Append(FormatWide(p_oFormat.ToWideString(), p_aArgs));
}

bool TQVCustomStringBuilder::Equals(WideStringView p_wsValue) const {
    return EqualsChars(p_wsValue.data(), static_cast<int>(p_wsValue.size()));
}

bool TQVCustomStringBuilder::Equals(const TQVCustomStringBuilder& p_oValue) const {
    return EqualsChars(p_oValue.m_wsChars.data(), p_oValue.m_iLength);
}

void TQVCustomStringBuilder::Insert(int p_iIndex, WideStringView p_wsValue) {
    InsertChars(p_wsValue.data(), static_cast<int>(p_wsValue.size()), p_iIndex);
}

void TQVCustomStringBuilder::Insert(int p_iIndex, const TQVCustomStringBuilder& p_oValue) {
    // Inserting a builder into itself works because InsertChars copies the characters before it
    // grows or shifts the buffer.
    InsertChars(p_oValue.m_wsChars.data(), p_oValue.m_iLength, p_iIndex);
}

void TQVCustomStringBuilder::Remove(int p_iStartIndex, int p_iLength) {
    if (p_iStartIndex < 1) throw EQVIndexOutOfBounds(u"Index " + IntToWide(p_iStartIndex) + u" is invalid - too low.");
    // Tests the last position to be removed, in 64 bits so that the sum cannot overflow. With
    // length 5, start 4 and length 2 end at 5 and pass; start 5 and length 2 end at 6 and raise.
    if (static_cast<long long>(p_iStartIndex) + p_iLength - 1 > m_iLength)
        throw EQVIndexOutOfBounds(u"Index " + IntToWide(p_iStartIndex) + u" is invalid - too high.");
    if (p_iLength <= 0) return;
    // The tail moves left, so a forward copy is right even where the areas overlap: removing 3
    // from position 2 of "abcdef" moves "ef" and leaves "aef". The capacity stays as it is.
    std::copy(m_wsChars.begin() + (p_iStartIndex - 1 + p_iLength), m_wsChars.begin() + m_iLength,
              m_wsChars.begin() + (p_iStartIndex - 1));
    m_iLength -= p_iLength;
}

int TQVCustomStringBuilder::FindFirst(WideStringView p_wsValue) const {
    if (p_wsValue.empty()) throw EQVInvalidCall(u"IndexOf does not expect an empty string");
    // Searches the view, not m_wsChars, so leftovers in the spare part cannot match.
    size_t iPos = View().find(p_wsValue);
    return iPos == WideStringView::npos ? 0 : static_cast<int>(iPos) + 1;
}

void TQVCustomStringBuilder::Replace(WideStringView p_wsOldValue, WideStringView p_wsNewValue) {
    const WideString wsOld(p_wsOldValue), wsNew(p_wsNewValue);  // either may view this buffer
    TQVCustomStringBuilder oRest(View());
    // Both helpers are plain base builders, so the replacement does not pass through a
    // descendant's AppendChars.
    TQVCustomStringBuilder oResult;
    // Each pass moves the text before the match and the replacement to oResult and keeps only what
    // follows: "aaa" with "aa" replaced by "b" gives "ba". An empty builder skips the loop and
    // with it the empty-value check in FindFirst.
    while (oRest.Length() > 0) {
        int p = oRest.FindFirst(wsOld);
        if (p == 0) {
            oResult.Append(oRest.View());
            break;
        }
        oResult.Append(oRest.View().substr(0, p - 1));
        oResult.Append(wsNew);
        // The copy is needed because the view points into the very buffer that Assign overwrites.
        oRest.Assign(WideString(oRest.View().substr(p - 1 + wsOld.size())));
    }
    // This builder changes only here, so an exception from the search leaves its text intact. All
    // three fields are taken over together to keep size and capacity equal.
    m_wsChars = std::move(oResult.m_wsChars);
    m_iLength = oResult.m_iLength;
    m_iCapacity = oResult.m_iCapacity;
}

void TQVCustomStringBuilder::Replace(const TQVCustomStringBuilder& p_oOldValue, const TQVCustomStringBuilder& p_oNewValue) {
    Replace(p_oOldValue.ToWideString(), p_oNewValue.ToWideString());
}

// ---- TQVStringBuilder ----------------------------------------------------------------------

WideString TQVStringBuilder::Substring(int p_iStartIndex, int p_iLength) const {
    long long iEnd = static_cast<long long>(p_iStartIndex) + p_iLength - 1;
    // A length of 0 is valid up to start Length + 1 and gives an empty text; iEnd is then one
    // below the start.
    if (p_iStartIndex < 1 || iEnd > m_iLength || p_iLength < 0)
        throw EQVIndexOutOfBounds(u"Substring range (" + IntToWide(p_iStartIndex) + u" to " + IntToWide(iEnd) +
                                  u") out of bounds (string length " + IntToWide(m_iLength) + u").");
    return m_wsChars.substr(p_iStartIndex - 1, p_iLength);
}

WideString TQVStringBuilder::Substring(int p_iStartIndex) const {
    // Unlike the two-argument form, this one raises nothing: a start below 1 counts as 1.
    if (p_iStartIndex < 1) p_iStartIndex = 1;
    if (p_iStartIndex > m_iLength) return WideString();
    // The count is given explicitly because the buffer goes on past the text into the spare part.
    return m_wsChars.substr(p_iStartIndex - 1, m_iLength - (p_iStartIndex - 1));
}

void TQVStringBuilder::Split(TQVStringList& p_oElements, WideStringView p_wsDelimiter, bool p_bIgnoreCase) const {
    if (p_wsDelimiter.empty()) throw EQVInvalidCall(u"Split does not expect an empty delimiter");
    const WideString wsDelimiter(p_wsDelimiter);  // the delimiter may view this buffer
    const WideStringView wsText = View();
    auto bSame = [p_bIgnoreCase](char16_t a, char16_t b) {
        return p_bIgnoreCase ? FoldCaseChar(a) == FoldCaseChar(b) : a == b;
    };
    // Cleared only after the delimiter check, so a refused call leaves the caller's list as it
    // was.
    p_oElements.Clear();
    WideString wsCurrent;
    size_t i = 0;
    while (i < wsText.size()) {
        // A delimiter that would run past the end cannot match, which keeps the index i + k below
        // within the text.
        bool bMatch = i + wsDelimiter.size() <= wsText.size();
        for (size_t k = 0; bMatch && k < wsDelimiter.size(); ++k) bMatch = bSame(wsText[i + k], wsDelimiter[k]);
        if (bMatch) {
            p_oElements.Add(wsCurrent);
            wsCurrent.clear();
            // Skips the whole delimiter, so matches never overlap, and two in a row give an empty
            // piece: "a,,b" splits into "a", "" and "b".
            i += wsDelimiter.size();
        } else {
            wsCurrent += wsText[i];
            ++i;
        }
    }
    // The last piece is added even when empty, so an empty text gives one empty item and a
    // trailing delimiter gives an empty last one.
    p_oElements.Add(wsCurrent);
}

}  // namespace qv
