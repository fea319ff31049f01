/*
 * Turns the text typed as a column's default into the Variant a script can use: a quoted literal,
 * a number, a date literal or a binary constant. One ConvertWorkingDefault goes by the type's kind
 * alone; the other takes the full type, adds its range, length and precision checks, and hands
 * many kinds on to the first. Date and time texts pass through ParseDateTime into a
 * TDateTimeValue, from which DateTimeLiteral writes the literal. Text that cannot be read or does
 * not fit ends in an EConvertError. AutoWorkingDefaultText works the other way round, offering a
 * starting text for a type name. Nothing is kept between calls.
 */
#include "QVKRV_WorkingDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "QVException.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_SQLScripter.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// A quote inside the text is doubled so that it does not end the literal: O'Neil with the prefix N
// becomes N'O''Neil', and an empty text becomes N''.
WideString Quoted(const WideString& p_wsPrefix, const WideString& p_wsText) {
    WideString ws = p_wsPrefix + u"'";
    for (char16_t c : p_wsText) {
        ws += c;
        if (c == u'\'') ws += c;
    }
    return ws + u"'";
}

// Never returns, so callers use it as the failing branch and go on as if the value were good. They
// pass the text untrimmed, so the message shows it as typed.
[[noreturn]] void Invalid(const WideString& p_wsText, const char16_t* p_wsWhat) {
    throw EConvertError(u"'" + p_wsText + u"' is not a valid " + p_wsWhat);
}

// Both bounds are inclusive. The range is tested only after the parse succeeded, and blanks around
// the number are ignored.
long long ToInteger(const WideString& p_wsText, long long p_iMin, long long p_iMax) {
    long long i = 0;
    if (!TryWideToInt(TrimWide(p_wsText), i) || i < p_iMin || i > p_iMax) Invalid(p_wsText, u"integer value");
    return i;
}

double ToFloat(const WideString& p_wsText) {
    std::string s = WideToAnsi(TrimWide(p_wsText));
    char* pEnd = nullptr;
    errno = 0;
    // With an empty text strtod is not called and pEnd stays null; the s.empty() test must
    // therefore stay first in the condition below, ahead of *pEnd.
    double d = s.empty() ? 0 : std::strtod(s.c_str(), &pEnd);
    // The whole text must be used up and the value finite; errno catches an overflow such as
    // 1e999. The character list refuses what strtod would accept besides decimal notation, such as
    // 0x1F, inf or nan.
    if (s.empty() || *pEnd != '\0' || errno != 0 || !std::isfinite(d) ||
        s.find_first_not_of("0123456789.+-eE") != std::string::npos)
        Invalid(p_wsText, u"floating point value");
    return d;
}

// Reads digits from p_i on and leaves p_i after the last one taken; false when there is none.
// Digits beyond p_iMaxDigits stay unread for the caller's next test to refuse: "123" read with a
// limit of 2 gives 12 and leaves "3". The callers' limits of 2 and 4 keep the value far from
// overflow.
bool ReadNumber(const WideString& p_ws, std::size_t& p_i, int p_iMaxDigits, int& p_iValue) {
    std::size_t iStart = p_i;
    p_iValue = 0;
    while (p_i < p_ws.size() && p_ws[p_i] >= u'0' && p_ws[p_i] <= u'9' && p_i - iStart < std::size_t(p_iMaxDigits))
        p_iValue = p_iValue * 10 + (p_ws[p_i++] - u'0');
    return p_i > iStart;
}

// Fills up with zeros but never cuts: 7 at width 2 gives "07", and a longer number keeps all its
// digits.
WideString Pad(int p_i, int p_iWidth) {
    WideString ws = IntToWide(p_i);
    while (static_cast<int>(ws.size()) < p_iWidth) ws.insert(ws.begin(), u'0');
    return ws;
}

// Puts the year in the current century, then shifts it by a hundred years if needed, so that it
// ends between 49 years back and 50 years ahead. In 2024, 74 gives 2074, while 75 gives 2075,
// which is more than 50 ahead and becomes 1975.
int ShortYearToFull(int p_iYear) {
    const std::time_t t = std::time(nullptr);
    std::tm oNow{};
    // The current year is taken in UTC, so the window moves on at the UTC new year.
    gmtime_r(&t, &oNow);
    const int iThisYear = oNow.tm_year + 1900;
    int iYear = iThisYear / 100 * 100 + p_iYear;
    if (iYear > iThisYear + 50) iYear -= 100;
    if (iYear <= iThisYear - 50) iYear += 100;
    return iYear;
}

// What a date or time text must hold.
enum TDateTimeShape {
    dtsDate,            // year/month/day
    dtsTime,            // hours:minutes[:seconds[.fraction]]
    dtsDateTime,        // a date, optionally a blank or "T" and a time
    dtsDateTimeOffset,  // as dtsDateTime, optionally an offset: Z, +hh:mm or -hh:mm
};

// ParseDateTime writes straight into these fields and appends to the fraction, so each parse needs
// a fresh value, and after a failed parse the fields may be partly filled. Parts that were not
// typed stay 0, which makes a date without a time midnight.
struct TDateTimeValue {
    int m_iYear = 0, m_iMonth = 0, m_iDay = 0, m_iHour = 0, m_iMinute = 0, m_iSecond = 0;
    // Kept as text so that leading zeros count: .050 must not turn into .50.
    WideString m_wsFraction;  // the digits after the seconds' point
    WideString m_wsOffset;    // "+hh:mm" or "-hh:mm"; empty when none was typed
};

// The program's date form: year/month/day ("-" and "." also separate the parts; eight digits
// yyyymmdd also do), and hours:minutes[:seconds[.fraction]] of up to seven fraction digits.
bool ParseDateTime(const WideString& p_wsText, TDateTimeShape p_kShape, TDateTimeValue& p_oValue) {
    const WideString ws = TrimWide(p_wsText);
    std::size_t i = 0;
    // Takes one character if it is among those given and moves past it; otherwise i stays, so a
    // failed try can be followed by another.
    auto sep = [&](std::initializer_list<char16_t> p_aSeps) {
        if (i < ws.size())
            for (char16_t c : p_aSeps)
                if (ws[i] == c) return ++i, true;
        return false;
    };
    TDateTimeValue& v = p_oValue;
    bool bOk = true;
    if (p_kShape != dtsTime) {
        bOk = ReadNumber(ws, i, 4, v.m_iYear);
        // Four digits with a fifth right behind them mean the yyyymmdd form. The tests for i == 6
        // and i == 8 demand two digits for month and day: "20240131" is read, "2024013" ends at 7
        // and is refused.
        if (bOk && i == 4 && i < ws.size() && ws[i] >= u'0' && ws[i] <= u'9') {
            bOk = ReadNumber(ws, i, 2, v.m_iMonth) && i == 6 && ReadNumber(ws, i, 2, v.m_iDay) && i == 8;
        } else {
            // A year of one or two digits lies within fifty years of today, as the date input
            // of the system reads it ("1/1/1" is 2001-01-01, which every date type can hold).
            if (bOk && i <= 2) v.m_iYear = ShortYearToFull(v.m_iYear);
            // Month and day may have one digit, and the two separators need not be alike:
            // "2024-1/5" is 5 January 2024.
            bOk = bOk && sep({u'/', u'-', u'.'}) && ReadNumber(ws, i, 2, v.m_iMonth) && sep({u'/', u'-', u'.'}) &&
                  ReadNumber(ws, i, 2, v.m_iDay);
        }
    }
    // After a date, a sign or Z starts an offset, not a time, so "2024/01/31Z" has no time to read
    // here. For the shapes without an offset such a rest stays unread and is refused by the final
    // test on i.
    const bool bTime = p_kShape == dtsTime || (p_kShape != dtsDate && bOk && i < ws.size() && ws[i] != u'+' &&
                                               ws[i] != u'-' && ws[i] != u'Z' && ws[i] != u'z');
    if (bOk && bTime) {
        if (p_kShape != dtsTime) bOk = sep({u' ', u'T', u't'});
        // Hours and minutes are both required, each of one or two digits: "9:5" is 09:05.
        bOk = bOk && ReadNumber(ws, i, 2, v.m_iHour) && sep({u':'}) && ReadNumber(ws, i, 2, v.m_iMinute);
        if (bOk && sep({u':'})) {
            bOk = ReadNumber(ws, i, 2, v.m_iSecond);
            if (bOk && sep({u'.'})) {
                while (i < ws.size() && ws[i] >= u'0' && ws[i] <= u'9') v.m_wsFraction += ws[i++];
                // The loop takes every digit, so an eighth one is refused rather than dropped; a
                // point with nothing after it is refused too.
                bOk = !v.m_wsFraction.empty() && v.m_wsFraction.size() <= 7;
            }
        }
    }
    // An offset is optional: with no text left, m_wsOffset stays empty and the literal carries
    // none.
    if (bOk && p_kShape == dtsDateTimeOffset && i < ws.size()) {
        while (i < ws.size() && ws[i] == u' ') ++i;
        if (sep({u'Z', u'z'})) {
            v.m_wsOffset = u"+00:00";
        } else {
            // The sign is noted before sep moves past it, as it is needed again to build the
            // offset.
            const char16_t cSign = i < ws.size() ? ws[i] : u' ';
            int h = 0, n = 0;
            // The limit is 14 hours in minutes, 840: +14:00 passes, +14:01 gives 841 and fails.
            bOk = sep({u'+', u'-'}) && ReadNumber(ws, i, 2, h) && sep({u':'}) && ReadNumber(ws, i, 2, n) &&
                  n < 60 && h * 60 + n <= 14 * 60;
            v.m_wsOffset = WideString(1, cSign) + Pad(h, 2) + u":" + Pad(n, 2);
        }
    }
    // February has 29 here; the leap year test below takes that day away in other years.
    static const int c_aDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p_kShape != dtsTime) {
        const bool bLeap = (v.m_iYear % 4 == 0 && v.m_iYear % 100 != 0) || v.m_iYear % 400 == 0;
        // The month must be tested before it indexes c_aDays. Short-circuiting also keeps the
        // table untouched when an earlier part failed. 29 February passes in 2000 but not in 1900.
        bOk = bOk && v.m_iYear >= 1 && v.m_iMonth >= 1 && v.m_iMonth <= 12 && v.m_iDay >= 1 &&
              v.m_iDay <= c_aDays[v.m_iMonth - 1] && (v.m_iMonth != 2 || v.m_iDay <= 28 || bLeap);
    }
    // Requiring i at the end refuses anything left over. Only upper limits are needed for the
    // time, since ReadNumber gives no negative values.
    return bOk && i == ws.size() && v.m_iHour < 24 && v.m_iMinute < 60 && v.m_iSecond < 60;
}

WideString DatePart(const TDateTimeValue& p_o) { return Pad(p_o.m_iYear, 4) + Pad(p_o.m_iMonth, 2) + Pad(p_o.m_iDay, 2); }
// Seconds are written even when none were typed: "9:5" becomes 09:05:00.
WideString TimePart(const TDateTimeValue& p_o) {
    WideString ws = Pad(p_o.m_iHour, 2) + u":" + Pad(p_o.m_iMinute, 2) + u":" + Pad(p_o.m_iSecond, 2);
    return p_o.m_wsFraction.empty() ? ws : ws + u"." + p_o.m_wsFraction;
}

// The literals the server reads whatever its language and date format: 'yyyymmdd' for a
// date, 'yyyymmdd hh:mm:ss[.f]' for a date and time, 'hh:mm:ss[.f]' for a time, and the
// ISO 8601 form 'yyyy-mm-ddThh:mm:ss[.f][+hh:mm]' for a date and time with an offset.
WideString DateTimeLiteral(const TDateTimeValue& p_o, TDateTimeShape p_kShape) {
    switch (p_kShape) {
        case dtsDate:
            return u"'" + DatePart(p_o) + u"'";
        case dtsTime:
            return u"'" + TimePart(p_o) + u"'";
        case dtsDateTime:
            break;
        case dtsDateTimeOffset:
            return u"'" + Pad(p_o.m_iYear, 4) + u"-" + Pad(p_o.m_iMonth, 2) + u"-" + Pad(p_o.m_iDay, 2) + u"T" +
                   TimePart(p_o) + p_o.m_wsOffset + u"'";
    }
    // Reached by dtsDateTime, which breaks out of the switch: 2024/1/31 9:05 gives '20240131
    // 09:05:00'.
    return u"'" + DatePart(p_o) + u" " + TimePart(p_o) + u"'";
}

WideString ToDateLiteral(const WideString& p_wsText) {
    TDateTimeValue oValue;
    if (!ParseDateTime(p_wsText, dtsDateTime, oValue)) Invalid(p_wsText, u"date and time");
    return DateTimeLiteral(oValue, dtsDateTime);
}

}  // namespace

// Checks only what the kind itself tells; lengths, precision and the narrower ranges need the
// overload that takes a TQVSQLType.
Variant ConvertWorkingDefault(TQVSQLVarType p_kType, const WideString& p_wsText) {
    switch (p_kType) {
        case dbftUnknownOrUDDT:
            // The text goes through as it is, without quotes and untrimmed.
            return Variant::Wide(p_wsText);
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
        case dbftUnicodeText:
            return Variant::Wide(Quoted(u"N", p_wsText));
        case dbftSmallMoney:
        case dbftMoney:
        case dbftReal:
        case dbftFloat:
        case dbftNumeric:
        case dbftDecimal:
            return Variant::Float(ToFloat(p_wsText));
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt:
        case dbftInteger:
            // All four kinds share the 32-bit range here; the other overload narrows bit, tinyint
            // and smallint itself and sends only int this way.
            return Variant::Integer(ToInteger(p_wsText, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()));
        case dbftBigInt:
            return Variant::Integer(ToInteger(p_wsText, std::numeric_limits<long long>::min(),
                                              std::numeric_limits<long long>::max()),
                                    varInt64);
        case dbftDateTime2:
        case dbftDateTime:
        case dbftSmallDateTime:
            return Variant::Wide(ToDateLiteral(p_wsText));
        default:
            // Any kind not named above becomes a quoted literal without the N prefix, varchar and
            // char among them.
            return Variant::Wide(Quoted(u"", p_wsText));
    }
}

namespace {

// Like Invalid, but names the type and what it accepts, as in: '25:00' is not a valid time value
// (...). Callers rely on it not returning.
[[noreturn]] void OutOfRange(const WideString& p_wsText, const WideString& p_wsType, const WideString& p_wsRange) {
    throw EConvertError(u"'" + p_wsText + u"' is not a valid " + p_wsType + u" value (" + p_wsRange + u")");
}

// A number as typed: optional sign, digits, optional point and digits, nothing else. The
// digits that count are those a decimal column must hold: leading zeros of the whole part and
// trailing zeros of the fraction take no place.
bool PlainDecimalDigits(const WideString& p_wsText, int& p_iWhole, int& p_iFraction) {
    // "-007.2500" gives 1 whole digit and 2 fraction digits. False means that something else is in
    // the text, such as an exponent; the counts then cover only the part before it. An empty text
    // would pass with 0 and 0, so callers convert the number first.
    const WideString ws = TrimWide(p_wsText);
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    std::size_t i = !ws.empty() && (ws[0] == u'+' || ws[0] == u'-') ? 1 : 0;
    p_iWhole = p_iFraction = 0;
    // Zeros are skipped only while no other digit has been counted: "007" counts 1, "100" counts
    // 3.
    for (; i < ws.size() && isDigit(ws[i]); ++i)
        if (p_iWhole > 0 || ws[i] != u'0') ++p_iWhole;
    if (i < ws.size() && ws[i] == u'.') {
        const std::size_t iPoint = i;
        // Remembers the last digit that is not 0, so its distance from the point is the number of
        // places needed: 2 for ".2500", 0 for ".000".
        std::size_t iLast = i;
        for (++i; i < ws.size() && isDigit(ws[i]); ++i)
            if (ws[i] != u'0') iLast = i;
        p_iFraction = static_cast<int>(iLast - iPoint);
    }
    return i == ws.size();
}

// The literal of a date or time type; a text it cannot read is refused with the form it takes.
Variant CheckedDateTime(const WideString& p_wsText, const WideString& p_wsType, TDateTimeShape p_kShape) {
    TDateTimeValue oValue;
    if (!ParseDateTime(p_wsText, p_kShape, oValue)) {
        const WideString wsTime = u"hours:minutes[:seconds[.fraction]]";
        OutOfRange(p_wsText, p_wsType,
                   p_kShape == dtsDate   ? WideString(u"year/month/day, 0001/01/01 to 9999/12/31")
                   : p_kShape == dtsTime ? wsTime + u", 00:00:00 to 23:59:59.9999999"
                   : p_kShape == dtsDateTime
                       ? u"year/month/day and a time " + wsTime
                       : u"year/month/day and a time " + wsTime + u", and an offset -14:00 to +14:00");
    }
    return Variant::Wide(DateTimeLiteral(oValue, p_kShape));
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// 32 hexadecimal digits in groups of 8-4-4-4-12, in braces or not; returned without them.
WideString CheckedGuid(const WideString& p_wsText) {
    WideString ws = TrimWide(p_wsText);
    // 38 characters are the 36 of the plain form and two braces; a brace on one side only fails
    // the length test below.
    if (ws.size() == 38 && ws.front() == u'{' && ws.back() == u'}') ws = ws.substr(1, 36);
    bool bOk = ws.size() == 36;
    // The dashes stand after 8, 4, 4 and 4 digits, at 8, 13, 18 and 23. The case of the digits is
    // kept.
    for (std::size_t i = 0; bOk && i < ws.size(); ++i)
        bOk = (i == 8 || i == 13 || i == 18 || i == 23) ? ws[i] == u'-' : IsHexDigit(ws[i]);
    if (!bOk)
        OutOfRange(p_wsText, u"uniqueidentifier",
                   u"32 hexadecimal digits as xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx");
    return ws;
}

// 0x and hexadecimal digits, as many bytes as the column holds.
WideString CheckedBinary(const TQVSQLType& p_oType, const WideString& p_wsType, const WideString& p_wsText) {
    const WideString ws = TrimWide(p_wsText);
    // "0x" alone is accepted and stands for a value of no bytes.
    bool bOk = ws.size() >= 2 && ws[0] == u'0' && (ws[1] == u'x' || ws[1] == u'X');
    for (std::size_t i = 2; bOk && i < ws.size(); ++i) bOk = IsHexDigit(ws[i]);
    // image, the max types and a type without a size have no limit to check.
    const bool bSized = p_oType.FieldType() != dbftImage && !p_oType.MaxSize() && p_oType.Size() > 0;
    const WideString wsRange = bSized ? u"0x and at most " + IntToWide(p_oType.Size() * 2) + u" hexadecimal digits"
                                      : WideString(u"0x and hexadecimal digits");
    // Subtracting 1 instead of 2 for the prefix rounds an odd digit up to a whole byte: "0xAB"
    // gives 3 / 2 = 1 byte, "0xABC" gives 4 / 2 = 2, "0x" gives 0.
    if (!bOk || (bSized && (ws.size() - 1) / 2 > static_cast<std::size_t>(p_oType.Size())))
        OutOfRange(p_wsText, bSized ? p_wsType + u"(" + IntToWide(p_oType.Size()) + u")" : p_wsType, wsRange);
    return ws;
}

// The date of a 'yyyymmdd hh:nn:ss' literal as one number yyyymmdd.
int LiteralDate(const WideString& p_wsLiteral) {
    // Starts at 1 to pass the opening quote. It needs the form with eight unbroken digits, not the
    // dashed one written for an offset. The result orders as dates do and fits an int.
    int iDate = 0;
    for (std::size_t i = 1; i <= 8 && i < p_wsLiteral.size(); ++i) iDate = iDate * 10 + (p_wsLiteral[i] - u'0');
    return iDate;
}

}  // namespace

// Checks the text against the column's own type, so that a bad value is refused here with the
// accepted range in the message.
Variant ConvertWorkingDefault(const TQVSQLType& p_oType, const WideString& p_wsText) {
    const TQVSQLVarType kType = p_oType.FieldType();
    const WideString wsType = SQLVarTypeToCatalogName(kType);
    switch (kType) {
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt: {
            // The server refuses what these columns cannot hold, and the whole rebuild with it.
            const long long iMin = kType == dbftSmallInt ? -32768 : 0;
            const long long iMax = kType == dbftBit ? 1 : kType == dbftTinyInt ? 255
                                                                               : 32767;
            long long i = 0;
            // bit also takes the words the server converts to it.
            if (kType == dbftBit && (SameText(TrimWide(p_wsText), u"true") || SameText(TrimWide(p_wsText), u"false")))
                return Variant::Integer(SameText(TrimWide(p_wsText), u"true") ? 1 : 0);
            if (!TryWideToInt(TrimWide(p_wsText), i) || i < iMin || i > iMax)
                OutOfRange(p_wsText, wsType, IntToWide(iMin) + u" to " + IntToWide(iMax));
            return Variant::Integer(static_cast<std::int32_t>(i));
        }
        case dbftNumeric:
        case dbftDecimal: {
            // Converting first refuses text that is no number, the empty one included, before any
            // digits are counted.
            const Variant v = ConvertWorkingDefault(kType, p_wsText);
            // decimal without a precision is decimal(18, 0).
            const int iPrecision = p_oType.Precision() > 0 ? p_oType.Precision() : 18;
            // Held between 0 and the precision, so the count of whole digits allowed, iPrecision -
            // iScale, is never negative.
            const int iScale = std::min(std::max(p_oType.Scale(), 0), iPrecision);
            int iWhole = 0, iFraction = 0;
            // For decimal(5,2), three whole digits and two places fit: 123.45 and 1.2300 pass,
            // 1234.5 and 1.234 do not. A number with an exponent has no digits to count and is
            // compared by size with 10^3 instead: 9.99e2 passes, 1e3 does not.
            const bool bFits = PlainDecimalDigits(p_wsText, iWhole, iFraction)
                                   ? iWhole <= iPrecision - iScale && iFraction <= iScale
                                   : std::fabs(v.m_dFloat) < std::pow(10.0, iPrecision - iScale);
            if (!bFits)
                OutOfRange(p_wsText, wsType + u"(" + IntToWide(iPrecision) + u"," + IntToWide(iScale) + u")",
                           u"at most " + IntToWide(iPrecision - iScale) + u" digits before the point and " +
                               IntToWide(iScale) + u" after it");
            return v;
        }
        case dbftSmallMoney:
        case dbftMoney:
        case dbftReal: {
            const Variant v = ConvertWorkingDefault(kType, p_wsText);
            const double dMax = kType == dbftSmallMoney ? 214748.3647 : kType == dbftMoney ? 922337203685477.5807
                                                                                           : 3.40e38;
            const WideString wsRange = kType == dbftSmallMoney ? u"-214748.3648 to 214748.3647"
                                       : kType == dbftMoney    ? u"-922337203685477.5808 to 922337203685477.5807"
                                                               : u"-3.40E+38 to 3.40E+38";
            // The test uses the absolute value, while the money types reach one step of 0.0001
            // further below zero than above it; hence the margin. The range of real is symmetric
            // and needs none.
            if (std::fabs(v.m_dFloat) > dMax + (kType == dbftReal ? 0.0 : 0.0001)) OutOfRange(p_wsText, wsType, wsRange);
            return v;
        }
        case dbftVarchar:
        case dbftChar:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
            // The length is that of the text as typed, blanks included and before quotes are
            // doubled: O'Neil counts 6 and does not fit a size of 5.
            if (!p_oType.MaxSize() && p_oType.Size() > 0 && static_cast<int>(p_wsText.size()) > p_oType.Size())
                OutOfRange(p_wsText, wsType + u"(" + IntToWide(p_oType.Size()) + u")",
                           u"at most " + IntToWide(p_oType.Size()) + u" characters");
            return ConvertWorkingDefault(kType, p_wsText);
        case dbftDateTime:
        case dbftSmallDateTime: {
            const bool bSmall = kType == dbftSmallDateTime;
            const WideString wsRange = bSmall ? u"1900/01/01 to 2079/06/06" : u"1753/01/01 to 9999/12/31";
            TDateTimeValue oValue;
            // These types read at most three fraction digits.
            if (!ParseDateTime(p_wsText, dtsDateTime, oValue) || oValue.m_wsFraction.size() > 3)
                OutOfRange(p_wsText, wsType, u"year/month/day and a time, " + wsRange);
            const Variant v = Variant::Wide(DateTimeLiteral(oValue, dtsDateTime));
            const int iDate = LiteralDate(v.m_wsText);
            // Dates compare as plain numbers, both ends included: 1752/12/31 is 17521231, below
            // 17530101, and is refused for datetime.
            if (iDate < (bSmall ? 19000101 : 17530101) || iDate > (bSmall ? 20790606 : 99991231))
                OutOfRange(p_wsText, wsType, wsRange);
            return v;
        }
        case dbftDateTime2:
            return CheckedDateTime(p_wsText, u"datetime2", dtsDateTime);
        case dbftTime:
            return CheckedDateTime(p_wsText, u"time", dtsTime);
        case dbftUnknownOrUDDT:
            // The date types the type list does not know by name.
            if (p_oType.FieldTypeOwnerWideString().empty() || SameText(p_oType.FieldTypeOwnerWideString(), u"sys")) {
                if (SameText(p_oType.StoredFieldTypeWideString(), u"date"))
                    return CheckedDateTime(p_wsText, u"date", dtsDate);
                if (SameText(p_oType.StoredFieldTypeWideString(), u"datetimeoffset"))
                    return CheckedDateTime(p_wsText, u"datetimeoffset", dtsDateTimeOffset);
            }
            return ConvertWorkingDefault(kType, p_wsText);
        case dbftUniqueIdentifier:
            // CheckedGuid has removed any braces and returns no quotes, so they are added here.
            return Variant::Wide(u"'" + CheckedGuid(p_wsText) + u"'");
        case dbftBinary:
        case dbftVarBinary:
        case dbftImage:
            // A binary constant as written: a quoted text would give the bytes of its characters.
            return Variant::Wide(CheckedBinary(p_oType, wsType, p_wsText));
        default:
            return ConvertWorkingDefault(kType, p_wsText);
    }
}

// Gives text in the form a user would type, not a literal; it still has to go through
// ConvertWorkingDefault. An empty string is a real answer, the empty value for character types,
// and differs from nullopt, which means there is no suggestion.
std::optional<WideString> AutoWorkingDefaultText(const WideString& p_wsTypeText) {
    WideString wsType = UpperCase(p_wsTypeText);
    // Only the start is compared, so "VARCHAR(20)" matches VARCHAR, and DATE also covers DATETIME
    // and DATETIME2.
    auto startsWith = [&](const char16_t* p_ws) { return wsType.rfind(p_ws, 0) == 0; };
    if (startsWith(u"VARCHAR") || startsWith(u"CHAR")) return WideString();
    if (startsWith(u"NUMERIC") || startsWith(u"INTEGER")) return WideString(u"1");
    if (startsWith(u"DATE")) return WideString(u"1/1/1");
    // The types whose values are checked give the first value each holds: "1" is none.
    if (startsWith(u"TIME")) return WideString(u"00:00:00");
    if (startsWith(u"UNIQUEIDENTIFIER")) return WideString(u"00000000-0000-0000-0000-000000000000");
    if (startsWith(u"BINARY") || startsWith(u"VARBINARY") || startsWith(u"IMAGE")) return WideString(u"0x");
    return std::nullopt;
}

}  // namespace qv
