/*
 * Turns default values typed as text, one per table field, into variants the fields keep for
 * building SQL, and reports the texts that do not fit. Rows are added first; then either the
 * window loop or the automatic filler sets their text and runs the same convert-and-store pass.
 * That pass calls the conversion for a full column type, which checks size, precision or range and
 * leaves the parsing to the conversion by bare type kind. Bad input travels as EConvertError up to
 * the pass, which gathers the messages into one. Character and date results are finished SQL
 * literals with their quotes, while numbers stay numeric.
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

// Doubling each quote keeps the text inside one SQL literal: O'Brien with the prefix N becomes
// N'O''Brien'. Empty text gives an empty literal, not an error.
WideString Quoted(const WideString& p_wsPrefix, const WideString& p_wsText) {
    WideString ws = p_wsPrefix + u"'";
    for (char16_t c : p_wsText) {
        ws += c;
        if (c == u'\'') ws += c;
    }
    return ws + u"'";
}

[[noreturn]] void Invalid(const WideString& p_wsText, const char16_t* p_wsWhat) {
    throw EConvertError(u"'" + p_wsText + u"' is not a valid " + p_wsWhat);
}

// Blanks around the number are accepted, but the error quotes the text as typed. Both limits are
// inclusive.
long long ToInteger(const WideString& p_wsText, long long p_iMin, long long p_iMax) {
    long long i = 0;
    if (!TryWideToInt(TrimWide(p_wsText), i) || i < p_iMin || i > p_iMax) Invalid(p_wsText, u"integer value");
    return i;
}

double ToFloat(const WideString& p_wsText) {
    std::string s = WideToAnsi(TrimWide(p_wsText));
    char* pEnd = nullptr;
    errno = 0;
    double d = s.empty() ? 0 : std::strtod(s.c_str(), &pEnd);
    // The empty test must come first, since pEnd is still null then. The character list refuses
    // forms strtod accepts by itself, such as "inf", "nan" and "0x1F"; errno catches values
    // outside the range of a double.
    if (s.empty() || *pEnd != '\0' || errno != 0 || !std::isfinite(d) ||
        s.find_first_not_of("0123456789.+-eE") != std::string::npos)
        Invalid(p_wsText, u"floating point value");
    return d;
}

// Reads at most p_iMaxDigits digits and leaves p_i behind them; false means no digit stood there.
// Surplus digits are not an error here: in "2024/123/1" the month reads 12 and the caller then
// fails on the 3, where it needs a separator.
bool ReadNumber(const WideString& p_ws, std::size_t& p_i, int p_iMaxDigits, int& p_iValue) {
    std::size_t iStart = p_i;
    p_iValue = 0;
    while (p_i < p_ws.size() && p_ws[p_i] >= u'0' && p_ws[p_i] <= u'9' && p_i - iStart < std::size_t(p_iMaxDigits))
        p_iValue = p_iValue * 10 + (p_ws[p_i++] - u'0');
    return p_i > iStart;
}

WideString Pad(int p_i, int p_iWidth) {
    WideString ws = IntToWide(p_i);
    while (static_cast<int>(ws.size()) < p_iWidth) ws.insert(ws.begin(), u'0');
    return ws;
}

// Picks the century that puts the year between 49 years back and 50 years ahead of the current UTC
// year. With 2024 as the current year, 74 stays 2074, while 75 gives 2075, beyond the limit, and
// becomes 1975. The upward step matters late in a century: in 2060, 5 gives 2005 and becomes 2105.
int ShortYearToFull(int p_iYear) {
    const std::time_t t = std::time(nullptr);
    std::tm oNow{};
    gmtime_r(&t, &oNow);
    const int iThisYear = oNow.tm_year + 1900;
    int iYear = iThisYear / 100 * 100 + p_iYear;
    if (iYear > iThisYear + 50) iYear -= 100;
    if (iYear <= iThisYear - 50) iYear += 100;
    return iYear;
}

// The program's date form: year/month/day, optionally a blank and hours:minutes[:seconds];
// "-" and "." also separate the date parts.
WideString ToDateLiteral(const WideString& p_wsText) {
    WideString ws = TrimWide(p_wsText);
    std::size_t i = 0;
    int y, m, d, h = 0, n = 0, s = 0;
    // Steps over one character when it is among those given; otherwise the position stays put.
    auto sep = [&](std::initializer_list<char16_t> p_aSeps) {
        if (i < ws.size())
            for (char16_t c : p_aSeps)
                if (ws[i] == c) return ++i, true;
        return false;
    };
    // Reading starts at 0, so i is now the number of year digits. "0024" therefore stays the year
    // 24, while "24" gets a century.
    bool bOk = ReadNumber(ws, i, 4, y);
    // A year of one or two digits lies within fifty years of today, as the date input of
    // the system reads it ("1/1/1" is 2001-01-01, which every date type can hold).
    if (bOk && i <= 2) y = ShortYearToFull(y);
    // The chain stops at the first failure and may leave m and d unset, so later tests must look
    // at bOk before using them.
    bOk = bOk && sep({u'/', u'-', u'.'}) && ReadNumber(ws, i, 2, m) && sep({u'/', u'-', u'.'}) &&
          ReadNumber(ws, i, 2, d);
    // A time needs both hours and minutes; seconds default to 0. "2024/2/3 7:5" gives '20240203
    // 07:05:00', and anything left over at the end makes the text invalid.
    if (bOk && i < ws.size()) {
        bOk = sep({u' '}) && ReadNumber(ws, i, 2, h) && sep({u':'}) && ReadNumber(ws, i, 2, n);
        if (bOk && i < ws.size()) bOk = sep({u':'}) && ReadNumber(ws, i, 2, s);
        bOk = bOk && i == ws.size();
    }
    static const int c_aDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes the day table. That table allows 29 days for
    // February, so the last test takes the 29th away outside leap years.
    bOk = bOk && y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= c_aDays[m - 1] && (m != 2 || d <= 28 || bLeap) &&
          h < 24 && n < 60 && s < 60;
    if (!bOk) Invalid(p_wsText, u"date and time");
    // The server reads yyyymmdd without separators the same way under any date format setting.
    // LiteralDate relies on this exact layout, with the opening quote first and eight digits after
    // it.
    return u"'" + Pad(y, 4) + Pad(m, 2) + Pad(d, 2) + u" " + Pad(h, 2) + u":" + Pad(n, 2) + u":" + Pad(s, 2) + u"'";
}

}  // namespace

// Converts by kind alone, without the column's size, precision or narrower range. An unknown or
// user-defined type passes the text on unquoted, and kinds not listed become a plain quoted
// literal.
Variant ConvertWorkingDefault(TQVSQLVarType p_kType, const WideString& p_wsText) {
    switch (p_kType) {
        case dbftUnknownOrUDDT:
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
            // The small integer kinds get only the 32-bit check here; the overload taking a full
            // type applies their own limits.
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
            return Variant::Wide(Quoted(u"", p_wsText));
    }
}

namespace {

[[noreturn]] void OutOfRange(const WideString& p_wsText, const WideString& p_wsType, const WideString& p_wsRange) {
    throw EConvertError(u"'" + p_wsText + u"' is not a valid " + p_wsType + u" value (" + p_wsRange + u")");
}

// A number as typed: optional sign, digits, optional point and digits, nothing else. The
// digits that count are those a decimal column must hold: leading zeros of the whole part and
// trailing zeros of the fraction take no place.
bool PlainDecimalDigits(const WideString& p_wsText, int& p_iWhole, int& p_iFraction) {
    // For "007.250" this counts one whole digit and two fraction digits. It returns false when
    // other characters remain, as in "1e3", and the counts then do not describe the value. Text
    // without digits is not refused here, so the caller converts the text first.
    const WideString ws = TrimWide(p_wsText);
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    std::size_t i = !ws.empty() && (ws[0] == u'+' || ws[0] == u'-') ? 1 : 0;
    p_iWhole = p_iFraction = 0;
    for (; i < ws.size() && isDigit(ws[i]); ++i)
        if (p_iWhole > 0 || ws[i] != u'0') ++p_iWhole;
    if (i < ws.size() && ws[i] == u'.') {
        const std::size_t iPoint = i;
        // Remembers the last nonzero fraction digit; it starts at the point itself, so "1.000"
        // counts no fraction digits.
        std::size_t iLast = i;
        for (++i; i < ws.size() && isDigit(ws[i]); ++i)
            if (ws[i] != u'0') iLast = i;
        p_iFraction = static_cast<int>(iLast - iPoint);
    }
    return i == ws.size();
}

// The date of a 'yyyymmdd hh:nn:ss' literal as one number yyyymmdd.
int LiteralDate(const WideString& p_wsLiteral) {
    int iDate = 0;
    for (std::size_t i = 1; i <= 8 && i < p_wsLiteral.size(); ++i) iDate = iDate * 10 + (p_wsLiteral[i] - u'0');
    return iDate;
}

}  // namespace

// Adds the column's own limits to the conversion by kind, so that a bad value is reported for its
// row instead of failing later on the server.
Variant ConvertWorkingDefault(const TQVSQLType& p_oType, const WideString& p_wsText) {
    const TQVSQLVarType kType = p_oType.FieldType();
    const WideString wsType = SQLVarTypeToCatalogName(kType);
    switch (kType) {
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt: {
            // The server refuses what these columns cannot hold, and the whole rebuild with it.
            const long long iMin = kType == dbftSmallInt ? -32768 : 0;
            const long long iMax = kType == dbftBit ? 1 : kType == dbftTinyInt ? 255 : 32767;
            long long i = 0;
            if (!TryWideToInt(TrimWide(p_wsText), i) || i < iMin || i > iMax)
                OutOfRange(p_wsText, wsType, IntToWide(iMin) + u" to " + IntToWide(iMax));
            return Variant::Integer(static_cast<std::int32_t>(i));
        }
        case dbftNumeric:
        case dbftDecimal: {
            const Variant v = ConvertWorkingDefault(kType, p_wsText);
            // decimal without a precision is decimal(18, 0).
            const int iPrecision = p_oType.Precision() > 0 ? p_oType.Precision() : 18;
            // Keeping the scale between 0 and the precision means the number of whole digits
            // allowed cannot go negative.
            const int iScale = std::min(std::max(p_oType.Scale(), 0), iPrecision);
            int iWhole = 0, iFraction = 0;
            // Decimal(5,2) leaves three whole digits: "999.99" and "1.250" fit, "1000" and "1.255"
            // do not. Counting typed digits keeps rounding in the double out of the decision.
            // Exponent forms are measured by magnitude instead: "9e2" is below 1000 and passes,
            // "1e3" is refused.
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
            const double dMax = kType == dbftSmallMoney ? 214748.3647 : kType == dbftMoney ? 922337203685477.5807 : 3.40e38;
            const WideString wsRange = kType == dbftSmallMoney ? u"-214748.3648 to 214748.3647"
                                       : kType == dbftMoney    ? u"-922337203685477.5808 to 922337203685477.5807"
                                                               : u"-3.40E+38 to 3.40E+38";
            if (std::fabs(v.m_dFloat) > dMax + (kType == dbftReal ? 0.0 : 0.0001)) OutOfRange(p_wsText, wsType, wsRange);
            return v;
        }
        case dbftVarchar:
        case dbftChar:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
            // The length is that of the text as typed, blanks included, before quotes are added or
            // doubled. Types with MaxSize set or without a positive size are not limited.
            if (!p_oType.MaxSize() && p_oType.Size() > 0 && static_cast<int>(p_wsText.size()) > p_oType.Size())
                OutOfRange(p_wsText, wsType + u"(" + IntToWide(p_oType.Size()) + u")",
                           u"at most " + IntToWide(p_oType.Size()) + u" characters");
            return ConvertWorkingDefault(kType, p_wsText);
        case dbftDateTime:
        case dbftSmallDateTime: {
            const Variant v = ConvertWorkingDefault(kType, p_wsText);
            const int iDate = LiteralDate(v.m_wsText);
            const bool bSmall = kType == dbftSmallDateTime;
            // Numbers of the form yyyymmdd sort like the dates themselves, so 1752/12/31 becomes
            // 17521231 and falls below 17530101. The time of day plays no part.
            if (iDate < (bSmall ? 19000101 : 17530101) || iDate > (bSmall ? 20790606 : 99991231))
                OutOfRange(p_wsText, wsType, bSmall ? u"1900/01/01 to 2079/06/06" : u"1753/01/01 to 9999/12/31");
            return v;
        }
        default:
            return ConvertWorkingDefault(kType, p_wsText);
    }
}

// The table and the field must not be null. Dropping the brackets also matters to
// SupplyAutoDefaults, which compares the start of the type text.
void TQVWorkingDefaults::AddField(TQVSQLTable* p_pTable, TQVSQLField* p_pField, TSQLScripter* p_pScripter) {
    // The grid shows the type as a person writes it: "VarChar(5)", not the quoted "[VarChar](5)"
    // of a script (the automatic defaults go by these words).
    WideString wsType;
    for (char16_t c : p_pField->GetFieldTypeTextWide(p_pScripter))
        if (c != u'[' && c != u']') wsType += c;
    AddField(p_pTable->Name()->ObjectNameAsWideString(), *p_pField, TrimWide(wsType));
}

// Shows the window again until the values convert or the user leaves it by something other than
// OK. Without a window callback the result is mrCancel. Cancelling after a failed attempt does not
// undo the fields that attempt already stored.
TModalResult TQVWorkingDefaults::ShowModal() {
    while (true) {
        const TModalResult kResult = m_pShowWindow ? m_pShowWindow(*this) : mrCancel;
        if (kResult != mrOk) return kResult;
        if (ConvertAndStore()) return mrOk;
    }
}

// One shared instance, created on the first call; its rows and callbacks last from one use to the
// next.
TQVWorkingDefaults& WorkingDefaultsDialog() {
    static TQVWorkingDefaults s_oDialog;
    return s_oDialog;
}

void TQVWorkingDefaults::AddField(const WideString& p_wsTableName, TQVSQLField& p_oField,
                                  const WideString& p_wsTypeText) {
    // The row keeps the field's address, not a copy, so the field must outlive the row. Its value
    // starts empty.
    m_aRows.push_back({&p_oField, p_wsTableName, p_oField.NameAsWideString(), p_wsTypeText, {}});
}

bool TQVWorkingDefaults::ConvertAndStore() {
    WideString wsErrors;
    // Each row is tried on its own, so one message can list all the failures. Fields that
    // converted keep their new value even when the result is false; a later pass overwrites them.
    for (TRow& oRow : m_aRows) {
        try {
            oRow.m_pField->SetWorkingDefaultValue(ConvertWorkingDefault(*oRow.m_pField, oRow.m_wsValue));
        } catch (const Exception& e) {
            wsErrors += e.Message() + u"\r\n";
        }
    }
    if (wsErrors.empty()) return true;
    if (m_pShowMessage) m_pShowMessage(u"Some defaults were invalid:\r\n\r\n" + wsErrors);
    return false;
}

// Replaces the text of every row, including anything already typed, and stores the results at
// once. Types are matched by how their text begins, so DATE also covers DateTime and DateTime2. A
// type that matches nothing is reported and still gets "1".
void TQVWorkingDefaults::SupplyAutoDefaults() {
    for (TRow& oRow : m_aRows) {
        WideString wsType = UpperCase(oRow.m_wsType);
        auto startsWith = [&](const char16_t* p_ws) { return wsType.rfind(p_ws, 0) == 0; };
        if (startsWith(u"VARCHAR") || startsWith(u"CHAR")) {
            oRow.m_wsValue.clear();
        } else if (startsWith(u"NUMERIC") || startsWith(u"INTEGER")) {
            oRow.m_wsValue = u"1";
        } else if (startsWith(u"DATE")) {
            oRow.m_wsValue = u"1/1/1";
        } else {
            if (m_pShowMessage)
                m_pShowMessage(u"Type not handled by autodefaults option: " + EscapeWideChars(oRow.m_wsType));
            oRow.m_wsValue = u"1";
        }
    }
    // The result is not passed on; values that fail show up only in the message ConvertAndStore
    // gives.
    ConvertAndStore();
}

}  // namespace qv
