// The general routines.
#include "QVStd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "QVFormat.h"
#include "QVFileNames.h"

namespace qv {

namespace {

// Upper bound that SetTimerCount checks; it is also printed in that routine's error text.
constexpr int kMaxTimers = 10;
int g_iTimerCount = 1;  // set to 1 at start-up; nothing else reads it

// Shortest text that reads back as the same double, "." as decimal separator.
WideString ShortestFloatText(double p_dValue) {
    char aBuffer[64];
    // Tries 1 to 17 significant digits and stops at the first text that strtod turns back into the
    // same value: 0.1 stops at one digit, 1.0 / 3 at sixteen. Seventeen digits identify any IEEE
    // double, so the last pass leaves a usable text even without a break.
    for (int iPrecision = 1; iPrecision <= 17; ++iPrecision) {
        std::snprintf(aBuffer, sizeof aBuffer, "%.*g", iPrecision, p_dValue);
        if (std::strtod(aBuffer, nullptr) == p_dValue) break;
    }
    return AsciiToWide(aBuffer);
}

// A date as days since 1899-12-30 with the time as fraction: "yyyy/mm/dd", and
// " hh:nn:ss" when the time of day is not midnight.
WideString DateTimeText(double p_dValue) {
    // floor, not truncation, keeps the fraction at 0 or above for negative values too: -1.25
    // becomes day -2 with fraction 0.75, which prints as 18:00:00.
    double dDays = std::floor(p_dValue);
    long long iSeconds = std::llround((p_dValue - dDays) * 86400.0);
    // Rounding to whole seconds can reach a full day: 0.999999 * 86400 is 86399.91 and rounds to
    // 86400. The carry turns that into midnight of the next day, so the hour never prints as 24.
    if (iSeconds >= 86400) {
        dDays += 1;
        iSeconds -= 86400;
    }
    // Civil date from a day count (days since 1970-01-01 = days - 25569).
    long long z = static_cast<long long>(dDays) - 25569 + 719468;
    // An era is 400 years or 146097 days, counted from 1 March of year 0. Integer division rounds
    // toward zero, so a negative z is shifted first to round down; doe then stays within 0 ..
    // 146096.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Year within the era, 0 .. 399, with the leap days taken out before dividing by 365. Traced
    // for day 25569: z = 719468, era = 4, doe = 135080, yoe = 369, y = 1969, doy = 306, mp = 10, d
    // = 1, m = 1, and the year step below gives 1970/01/01.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years run from March here, so the leap day comes last and cannot shift the other months; mp
    // is 0 for March and 11 for February.
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the civil year after the March-based one.
    if (m <= 2) ++y;
    char aBuffer[128];
    if (iSeconds == 0)
        std::snprintf(aBuffer, sizeof aBuffer, "%04lld/%02lld/%02lld", y, m, d);
    else
        std::snprintf(aBuffer, sizeof aBuffer, "%04lld/%02lld/%02lld %02lld:%02lld:%02lld", y, m, d, iSeconds / 3600,
                      iSeconds / 60 % 60, iSeconds % 60);
    return AsciiToWide(aBuffer);
}

}  // namespace

// ---- numbers -------------------------------------------------------------------------------

int IntSign(int p_iValue) { return p_iValue < 0 ? -1 : 1; }

// Scales, cuts toward zero and scales back: -1.239 with two digits goes through -123.9 and -123 to
// -1.23.
double TruncToDecimals(double p_dValue, int p_iDigits) {
    double dFactor = std::pow(10.0, p_iDigits);
    return std::trunc(p_dValue * dFactor) / dFactor;
}

WideString FloatToStrMax2Dec(double p_dValue) {
    // A whole value prints without decimals, any other with exactly two: 2 gives "2", 1.5 gives
    // "1.50".
    if (p_dValue == std::trunc(p_dValue)) return FormatWide(u"%.0f", {p_dValue});
    return FormatWide(u"%.2f", {p_dValue});
}

WideString ByteSizeToStr(int p_iBytes) {
    if (p_iBytes < 1024) return IntToWide(p_iBytes) + u" B";
    // Truncating first keeps the two-decimal format from rounding up to the next unit: 1048575
    // bytes are 1023.999 KB and print as "1023.99 KB", not "1024.00 KB". 1536 bytes print as "1.50
    // KB".
    if (p_iBytes < 1048576) return FloatToStrMax2Dec(TruncToDecimals(p_iBytes / 1024.0, 2)) + u" KB";
    return FloatToStrMax2Dec(TruncToDecimals(p_iBytes / 1048576.0, 2)) + u" MB";
}

// A comparison with NaN is false, so p_dB is returned when either value is NaN.
double MaxFloat(double p_dA, double p_dB) { return p_dA > p_dB ? p_dA : p_dB; }

int MaxOfIntegers(std::initializer_list<int> p_aValues) {
    // std::max on an empty list is undefined behaviour, so the empty case has to be stopped here.
    if (p_aValues.size() == 0) throw EAssertionFailed(u"MaxOfIntegers needs at least one value");
    return std::max(p_aValues);
}

// Accepts digits with at most one point, which may lead or trail (".5", "5."). A sign, a blank or
// an exponent makes it false.
bool IsDecimalNumber(WideStringView p_wsText) {
    if (p_wsText.empty()) return false;
    int iPoints = 0;
    for (char16_t c : p_wsText) {
        if (c == u'.') {
            if (++iPoints > 1) return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

int HexCharToInt(char16_t p_cChar) {
    if (p_cChar >= u'0' && p_cChar <= u'9') return p_cChar - u'0';
    if (p_cChar >= u'A' && p_cChar <= u'F') return p_cChar - u'A' + 10;
    throw EInvalidFunctionCall(u"Invalid hex char \"" + WideString(1, p_cChar) + u"\"");
}

int HexToWord(WideStringView p_wsText) {
    // The loop below indexes four characters without a check of its own, so shorter texts must be
    // refused first. Characters after the fourth are ignored.
    if (p_wsText.size() < 4) throw EInvalidFunctionCall(u"Invalid hex char \"\"");
    int iResult = 0;
    // Each digit shifts the earlier ones up by 16: "01AF" runs through 0, 1, 26 and 431. The
    // result lies in 0 .. 65535.
    for (int i = 0; i < 4; ++i) iResult = iResult * 16 + HexCharToInt(p_wsText[i]);
    return iResult;
}

// ---- Booleans and variants -----------------------------------------------------------------

WideString BooleanToStr(bool p_bValue) { return p_bValue ? u"TRUE" : u"FALSE"; }

// Other texts, "true" included, read as false without an error, so this does not validate its
// input.
bool StrToBoolean(WideStringView p_wsText) { return p_wsText == u"TRUE"; }

// The type code decides which field holds the value: m_iInt, m_dFloat, m_wsText or m_sText. A new
// kind needs its own case, otherwise it ends in the default error.
WideString VariantToStr(const Variant& p_vValue) {
    switch (p_vValue.VarType()) {
        // Both give an empty text, so the result cannot tell them apart from an empty string
        // value.
        case varEmpty:
        case varNull:
            return WideString();
        case varSmallint:
        case varInteger:
        case varByte:
            return IntToWide(p_vValue.m_iInt);
        case varSingle:
        case varDouble:
        case varCurrency:
            return ShortestFloatText(p_vValue.m_dFloat);
        case varDate:
            return DateTimeText(p_vValue.m_dFloat);
        case varOleStr:
            return p_vValue.m_wsText;
        case varString:
            return AnsiToWide(p_vValue.m_sText);
        case varBoolean:
            // These are not the texts of BooleanToStr: StrToBoolean would read "Y" as false.
            return p_vValue.m_iInt != 0 ? u"Y" : u"N";
        case varDispatch:
            throw EConvertError(u"Cannot convert Dispatch interface variant to string!");
        case varError:
            throw EConvertError(u"Cannot convert error variant to string!");
        case varVariant:
        case varUnknown:
            throw EConvertError(u"Cannot convert variant or unknown variant to string!");
        case varTypeMask:
        case varArray:
        case varByRef:
            throw EConvertError(u"Cannot convert typemask, array or byref variant to string!");
        default:
            throw EConvertError(u"Could not identify variant type - cannot convert variant to string!");
    }
}

// ---- texts ---------------------------------------------------------------------------------

WideString ReverseStr(WideStringView p_wsText) { return WideString(p_wsText.rbegin(), p_wsText.rend()); }

WideString LeftStr(WideStringView p_wsText, int p_iCount) {
    // Must come before the cast, which would turn a negative count into a huge one. A count beyond
    // the text needs no check, as substr stops at the end.
    if (p_iCount <= 0) return WideString();
    return WideString(p_wsText.substr(0, static_cast<size_t>(p_iCount)));
}

WideString RightStr(WideStringView p_wsText, int p_iCount) {
    if (p_iCount <= 0) return WideString();
    const size_t n = static_cast<size_t>(p_iCount);
    if (p_wsText.size() >= n) return WideString(p_wsText.substr(p_wsText.size() - n));
    // "abc" with a count of 5 gets two blanks in front, so the result has exactly p_iCount
    // characters.
    return WideString(n - p_wsText.size(), u' ') + WideString(p_wsText);
}

WideString MidStr(WideStringView p_wsText, const std::vector<int>& p_aIndices) {
    if (p_aIndices.size() != 1 && p_aIndices.size() != 2)
        throw EInvalidFunctionCall(u"MidStr can take one or two indices only");
    // Signed 64-bit arithmetic lets negative positions compare correctly with the length.
    const long long iLength = static_cast<long long>(p_wsText.size());
    // Positions outside the text are clamped, not refused. "hello" with {2, 4} becomes substr(1,
    // 3), "ell"; with {0, 99} it returns the whole text.
    long long iFrom = std::max(p_aIndices[0], 1);
    long long iTo = p_aIndices.size() == 2 ? std::min<long long>(p_aIndices[1], iLength) : iLength;
    // Catches an empty text, a start past the end and a reversed range, so substr below always
    // gets a valid offset.
    if (iFrom > iTo) return WideString();
    return WideString(p_wsText.substr(iFrom - 1, iTo - iFrom + 1));
}

WideString MidStr(WideStringView p_wsText, std::initializer_list<int> p_aIndices) {
    // Building the vector selects the other overload; passing the list on would call this one
    // again.
    return MidStr(p_wsText, std::vector<int>(p_aIndices));
}

WideString PadRight(WideStringView p_wsText, char16_t p_cFill, int p_iCount) {
    // A negative count acts as 0, which here cuts the text to nothing.
    const size_t n = static_cast<size_t>(std::max(p_iCount, 0));
    if (p_wsText.size() >= n) return WideString(p_wsText.substr(0, n));
    return WideString(p_wsText) + WideString(n - p_wsText.size(), p_cFill);
}

WideString PadLeft(WideStringView p_wsText, char16_t p_cFill, int p_iCount) {
    // A negative count acts as 0 and so returns the text unchanged.
    const size_t n = static_cast<size_t>(std::max(p_iCount, 0));
    if (p_wsText.size() >= n) return WideString(p_wsText);
    return WideString(n - p_wsText.size(), p_cFill) + WideString(p_wsText);
}

WideString TrimLineBreaks(WideStringView p_wsText) {
    auto bBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    // The end is trimmed first and then bounds the start, so a text of line breaks alone becomes
    // empty. Breaks inside the text stay.
    size_t iEnd = p_wsText.size();
    while (iEnd > 0 && bBreak(p_wsText[iEnd - 1])) --iEnd;
    size_t iStart = 0;
    while (iStart < iEnd && bBreak(p_wsText[iStart])) ++iStart;
    return WideString(p_wsText.substr(iStart, iEnd - iStart));
}

WideString TrimLeadingChar(WideStringView p_wsText, char16_t p_cChar) {
    size_t i = 0;
    while (i < p_wsText.size() && p_wsText[i] == p_cChar) ++i;
    return WideString(p_wsText.substr(i));
}

bool SameTextUpper(WideStringView p_wsA, WideStringView p_wsB) {
    // Equal lengths are needed before the loop may index both texts with one counter.
    if (p_wsA.size() != p_wsB.size()) return false;
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    for (size_t i = 0; i < p_wsA.size(); ++i)
        if (upper(p_wsA[i]) != upper(p_wsB[i])) return false;
    return true;
}

void AppendWithSeparator(WideString& p_wsText, WideStringView p_wsSeparator, WideStringView p_wsItem) {
    // The text itself tells whether a separator is due, so an empty item added to an empty text
    // leaves no trace: "" and then "a" give "a", without a leading separator.
    if (!p_wsText.empty()) p_wsText += p_wsSeparator;
    p_wsText += p_wsItem;
}

void AppendNonEmptyWithSeparator(WideString& p_wsText, WideStringView p_wsSeparator, WideStringView p_wsItem) {
    if (p_wsItem.empty()) return;
    AppendWithSeparator(p_wsText, p_wsSeparator, p_wsItem);
}

// p_bFound tells a last piece from one that a separator ended. "a,b" yields "a" with true and
// leaves "b"; the next call yields "b" with false and leaves nothing.
WideString ExtractTokenEx(WideString& p_wsSource, WideStringView p_wsSeparator, bool& p_bFound) {
    if (p_wsSeparator.empty()) {
        p_bFound = true;
        return WideString();
    }
    // The sliding window of the separator's length stops at the first full match, which is
    // the first occurrence.
    size_t iPos = p_wsSource.find(p_wsSeparator);
    if (iPos == WideString::npos) {
        p_bFound = false;
        WideString wsResult = std::move(p_wsSource);
        // A moved-from string has an unspecified value; clearing it guarantees the empty source
        // that loops such as the one in CreateFolderPath end on.
        p_wsSource.clear();
        return wsResult;
    }
    p_bFound = true;
    WideString wsResult = p_wsSource.substr(0, iPos);
    p_wsSource.erase(0, iPos + p_wsSeparator.size());
    return wsResult;
}

WideString ExtractToken(WideString& p_wsSource, WideStringView p_wsSeparator) {
    bool bFound = false;
    return ExtractTokenEx(p_wsSource, p_wsSeparator, bFound);
}

// The last separator is the first one in the reversed text, so ExtractToken can do the search.
// "a/b/c" reversed is "c/b/a"; that gives "c" and leaves "b/a", which turns back into "a/b".
// Without a separator the whole text is returned and the source emptied.
WideString ExtractLastToken(WideString& p_wsSource, WideStringView p_wsSeparator) {
    WideString wsReversed = ReverseStr(p_wsSource);
    // The separator has to be reversed as well, or one of several characters would not match.
    WideString wsToken = ExtractToken(wsReversed, ReverseStr(p_wsSeparator));
    p_wsSource = ReverseStr(wsReversed);
    return ReverseStr(wsToken);
}

// ---- ranges and folders --------------------------------------------------------------------

bool GetRangeOverlap(int p_iRange1Start, int p_iRange1End, int p_iRange2Start, int p_iRange2End,
                     int& p_iOverlapStart, int& p_iOverlapEnd) {
    if (p_iRange1Start > p_iRange1End) throw EAssertionFailed(u"Range1Start > Range1End!");
    if (p_iRange2Start > p_iRange2End) throw EAssertionFailed(u"Range2Start > Range2End!");
    // Both ends belong to their range, so touching ranges overlap: 1..5 and 5..9 give 5..5.
    if (p_iRange1End < p_iRange2Start || p_iRange2End < p_iRange1Start) return false;
    p_iOverlapStart = std::max(p_iRange1Start, p_iRange2Start);
    p_iOverlapEnd = std::min(p_iRange1End, p_iRange2End);
    return true;
}

void CreateFolderPath(WideStringView p_wsPath) {
    WideString wsRest(p_wsPath);
    WideString wsFolder;
    while (!wsRest.empty()) {
        // wsFolder grows by one level per pass: "/a/b" is tried as "/", "/a/" and "/a/b/". The
        // leading slash yields an empty first token, which keeps the path absolute.
        wsFolder += ExtractToken(wsRest, u"/");
        wsFolder += u'/';
        const std::string sFolder = WideToFileName(wsFolder);
        struct stat oInfo {};
        if (::stat(sFolder.c_str(), &oInfo) == 0) continue;
        // EEXIST is no failure: another process may have created the folder since the stat call.
        // The mode 0777 is reduced by the process's umask.
        if (::mkdir(sFolder.c_str(), 0777) != 0 && errno != EEXIST)
            throw EQVIOError(u"MkDir threw an exception trying to create folder \"" + wsFolder +
                             u"\".  Error returned was \"" + Utf8ToWide(std::strerror(errno)) + u"\"");
    }
}

// ---- timer slots ---------------------------------------------------------------------------

void SetTimerCount(int p_iCount) {
    // Checked before storing, so a refused count leaves the previous one in place.
    if (p_iCount < 1 || p_iCount > kMaxTimers)
        throw EOutOfTimers(u"Only " + IntToWide(kMaxTimers) + u" timers available - can't allocate " +
                           IntToWide(p_iCount) + u"!");
    g_iTimerCount = p_iCount;
}

}  // namespace qv
