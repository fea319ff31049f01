// The wide-text routines.
#include "QVWideStd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "QVStringBuilder.h"

namespace qv {

// Stateless helpers that convert, search, trim and edit UTF-16 text by code unit, so a surrogate
// pair counts as two characters. Most take views and return a new string, while inserting,
// deleting and line reading write back into the caller's arguments. The integer conversions build
// on one another and share one error function; replacing, inserting and deleting go through a
// TQVStringBuilder. Positions count from 1 with 0 for "not found", except in the SQL skipper,
// which takes and returns 0-based offsets.
bool IsWideCharInArray(char16_t p_cChar, WideStringView p_wsCharacters) {
    return p_wsCharacters.find(p_cChar) != WideStringView::npos;
}

WideString EscapeWideChars(WideStringView p_wsText) {
    WideString wsResult;
    wsResult.reserve(p_wsText.size());
    for (char16_t c : p_wsText) {
        if (c > 255)
            wsResult += u"?{" + IntToWide(c) + u"}";
        else
            wsResult += c;
    }
    return wsResult;
}

namespace {

[[noreturn]] void NotAnInteger(WideStringView p_wsText) {
    throw EConvertError(u"\"" + WideString(p_wsText) + u"\" is not a valid integer value");
}

}  // namespace

long long WideStrToInt64(WideStringView p_wsText) {
    long long iValue = 0;
    if (!TryWideToInt(p_wsText, iValue)) NotAnInteger(p_wsText);
    return iValue;
}

int WideStrToInt(WideStringView p_wsText) {
    long long iValue = WideStrToInt64(p_wsText);
    // The 64-bit value is tested before the cast narrows it: 2147483648 parses, but is one above
    // the largest 32-bit int, so it raises the same error as a text without a number.
    if (iValue < std::numeric_limits<int>::min() || iValue > std::numeric_limits<int>::max()) NotAnInteger(p_wsText);
    return static_cast<int>(iValue);
}

double WideStrToFloat(WideStringView p_wsText) {
    // Only the characters of a decimal number reach strtod, so its hex, "inf" and "nan"
    // forms never come into play; the C locale of this process keeps "." as separator.
    const WideString wsError = u"\"" + WideString(p_wsText) + u"\" is not a valid floating point value";
    std::string sText;
    bool bDigit = false;
    for (char16_t c : p_wsText) {
        const bool bIsDigit = c >= u'0' && c <= u'9';
        if (!bIsDigit && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E') throw EConvertError(wsError);
        bDigit = bDigit || bIsDigit;
        sText += static_cast<char>(c);
    }
    if (!bDigit) throw EConvertError(wsError);
    char* pEnd = nullptr;
    // strtod sets errno on a range error but never clears it, so a leftover ERANGE would make a
    // good number fail.
    errno = 0;
    double dValue = std::strtod(sText.c_str(), &pEnd);
    // The end test catches allowed characters in a wrong order: "1-2" stops at the "-". ERANGE
    // catches "1e999".
    if (pEnd != sText.c_str() + sText.size() || errno == ERANGE) throw EConvertError(wsError);
    return dValue;
}

bool IsDigitsOnlyWide(WideStringView p_wsText) {
    for (char16_t c : p_wsText)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int IndexOf(WideStringView p_wsSubText, WideStringView p_wsText) {
    if (p_wsSubText.empty()) throw EQVInvalidCall(u"IndexOf does not expect an empty string");
    size_t iPos = p_wsText.find(p_wsSubText);
    return iPos == WideStringView::npos ? 0 : static_cast<int>(iPos) + 1;
}

bool StartsWithWide(WideStringView p_wsText, WideStringView p_wsPrefix) { return p_wsText.starts_with(p_wsPrefix); }

bool EndsWithWide(WideStringView p_wsText, WideStringView p_wsSuffix) { return p_wsText.ends_with(p_wsSuffix); }

WideString ReplaceAllWide(WideStringView p_wsText, WideStringView p_wsOld, WideStringView p_wsNew) {
    TQVStringBuilder oBuilder(p_wsText);
    oBuilder.Replace(p_wsOld, p_wsNew);
    return oBuilder.ToWideString();
}

WideString QuotedStrWide(WideStringView p_wsText) {
    WideString wsResult = u"'";
    for (char16_t c : p_wsText) {
        wsResult += c;
        if (c == u'\'') wsResult += c;
    }
    return wsResult + u"'";
}

// i looks for the LF of a blank, CR, LF group and j walks back over the blanks. For "a", two
// blanks, CR, LF, "b" the match is at i = 4 and j goes from 2 to 1, so "a" and a CR LF are copied
// and iCut becomes 5, the index of "b".
WideString TrimLineEndBlanksWide(WideStringView p_wsText) {
    WideString wsResult;
    size_t iCut = 0;  // start of the text behind the previous cut (0-based)
    bool bCut = false;
    for (size_t i = 2; i < p_wsText.size(); ++i) {
        if (p_wsText[i - 2] != u' ' || p_wsText[i - 1] != u'\r' || p_wsText[i] != u'\n') continue;
        size_t j = i - 2;  // first blank of the run, never before the previous cut
        while (j > iCut && p_wsText[j - 1] == u' ') --j;
        wsResult.append(p_wsText.substr(iCut, j - iCut));
        wsResult += u"\r\n";
        iCut = i + 1;
        bCut = true;
    }
    if (!bCut) return TrimWide(p_wsText);
    wsResult.append(p_wsText.substr(iCut));
    return TrimWide(wsResult);
}

int TextIndexInArrayWide(WideStringView p_wsText, const std::vector<WideString>& p_aTexts) {
    for (size_t i = 0; i < p_aTexts.size(); ++i)
        if (SameText(p_aTexts[i], p_wsText)) return static_cast<int>(i) + 1;
    return 0;
}

void InsertWide(WideStringView p_wsValue, WideString& p_wsText, int p_iIndex) {
    TQVStringBuilder oBuilder(p_wsText);
    oBuilder.Insert(p_iIndex, p_wsValue);
    // Assigned only once the builder is done, so an index it refuses leaves the caller's text as
    // it was.
    p_wsText = oBuilder.ToWideString();
}

void DeleteWide(WideString& p_wsText, int p_iIndex, int p_iCount) {
    TQVStringBuilder oBuilder(p_wsText);
    oBuilder.Remove(p_iIndex, p_iCount);
    p_wsText = oBuilder.ToWideString();
}

// Any position below 1 reads from the start, so a loop that went on after -1 would get the first
// line again. A text ending in CR LF takes one more call, which returns an empty line together
// with -1.
void GetNextLineWide(WideStringView p_wsText, int& p_iPosition, WideString& p_wsLine) {
    const size_t iStart = p_iPosition < 1 ? 0 : static_cast<size_t>(p_iPosition - 1);
    if (iStart >= p_wsText.size()) {
        p_wsLine.clear();
        p_iPosition = -1;
        return;
    }
    size_t iBreak = p_wsText.find(u"\r\n", iStart);
    if (iBreak == WideStringView::npos) {
        p_wsLine = WideString(p_wsText.substr(iStart));
        p_iPosition = -1;
        return;
    }
    p_wsLine = WideString(p_wsText.substr(iStart, iBreak - iStart));
    // iBreak is 0-based: two steps pass CR and LF, the third makes the result 1-based. In "ab",
    // CR, LF, "cd" iBreak is 2 and the next position is 5, the "c".
    p_iPosition = static_cast<int>(iBreak) + 3;
}

size_t SkipSQLBlanksAndComments(WideStringView p_wsText, size_t p_iFrom) {
    size_t i = p_iFrom;
    const size_t n = p_wsText.size();
    while (i < n) {
        const char16_t c = p_wsText[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
        } else if (c == u'-' && i + 1 < n && p_wsText[i + 1] == u'-') {
            while (i < n && p_wsText[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && p_wsText[i + 1] == u'*') {
            int iDepth = 0;  // block comments nest
            do {
                if (i + 1 < n && p_wsText[i] == u'/' && p_wsText[i + 1] == u'*') {
                    ++iDepth;
                    i += 2;
                } else if (i + 1 < n && p_wsText[i] == u'*' && p_wsText[i + 1] == u'/') {
                    --iDepth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && iDepth > 0);
        } else {
            break;
        }
    }
    return std::min(i, n);
}

bool ContainsWideChars(WideStringView p_wsText) {
    for (char16_t c : p_wsText)
        if (c > 255) return true;
    return false;
}

bool WildcardMatchWide(WideStringView p_wsMask, WideStringView p_wsText) {
    auto bSame = [](char16_t a, char16_t b) { return FoldCaseChar(a) == FoldCaseChar(b); };
    // Literal prefix. A "*" is never taken literally: it always opens a run.
    while (!p_wsMask.empty() && !p_wsText.empty() && p_wsMask[0] != u'*' && bSame(p_wsMask[0], p_wsText[0])) {
        p_wsMask.remove_prefix(1);
        p_wsText.remove_prefix(1);
    }
    if (p_wsMask.empty()) return p_wsText.empty();
    if (p_wsMask[0] == u'?') return !p_wsText.empty() && WildcardMatchWide(p_wsMask.substr(1), p_wsText.substr(1));
    if (p_wsMask[0] != u'*') return false;
    // A run of "*" and "?": any characters, at least as many as the run holds "?".
    size_t k = 0;
    size_t i = 0;
    for (; i < p_wsMask.size() && (p_wsMask[i] == u'*' || p_wsMask[i] == u'?'); ++i)
        if (p_wsMask[i] == u'?') ++k;
    const WideStringView wsRest = p_wsMask.substr(i);
    if (wsRest.empty()) return p_wsText.size() >= k;
    const char16_t a = wsRest[0];
    // Tries the rest of the mask from the right, wherever its first character fits, leaving at
    // least k characters to the run. For mask "a*?c" and text "abbc" the prefix leaves "bbc", k is
    // 1 and "c" fits at p = 2. For text "ac" only "c" is left, so no p is tried and the match
    // fails.
    for (size_t p = p_wsText.size(); p-- > k;)
        if (bSame(p_wsText[p], a) && WildcardMatchWide(wsRest, p_wsText.substr(p))) return true;
    return false;
}

WideString WideStrToHex(WideStringView p_wsText) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    WideString wsResult;
    wsResult.reserve(p_wsText.size() * 4);
    for (char16_t c : p_wsText)
        for (int iShift = 12; iShift >= 0; iShift -= 4) wsResult += kDigits[(c >> iShift) & 15];
    return wsResult;
}

WideString HexToWideStr(WideStringView p_wsHex) {
    WideString wsResult;
    // Testing i + 4 instead of size - 4 keeps the unsigned arithmetic from wrapping on a text
    // shorter than four digits.
    for (size_t i = 0; i + 4 <= p_wsHex.size(); i += 4)
        wsResult += static_cast<char16_t>(HexToWord(p_wsHex.substr(i, 4)));
    return wsResult;
}

}  // namespace qv
