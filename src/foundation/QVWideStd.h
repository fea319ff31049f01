// Wide-text (UTF-16) routines used on SQL text: trimming, line splitting, quoting, search,
// insertion and deletion, the test for characters above 255, escapes for messages, hex texts
// and the wildcard match of include and exclude patterns. Positions are 1-based; "exact"
// compares code unit by code unit, "ignoring case" folds case first.
// TrimWide comes from QVText.h and MidStr from QVStd.h: text is UTF-16 there too, so the
// wide forms are the same routines.
#pragma once
#include <vector>

#include "QVCommonExceptions.h"
#include "QVStd.h"
#include "QVText.h"

namespace qv {

bool IsWideCharInArray(char16_t p_cChar, WideStringView p_wsCharacters);
// Every character above 255 as "?{code}"; others unchanged.
WideString EscapeWideChars(WideStringView p_wsText);
inline WideString WideToSafeString(WideStringView p_wsText) { return EscapeWideChars(p_wsText); }

inline WideString ExtractTokenWide(WideString& p_wsSource, WideStringView p_wsSeparator) {
    return ExtractToken(p_wsSource, p_wsSeparator);
}
inline WideString ExtractTokenWideEx(WideString& p_wsSource, WideStringView p_wsSeparator, bool& p_bFound) {
    return ExtractTokenEx(p_wsSource, p_wsSeparator, p_bFound);
}

// Decimal conversions; a bad text raises EConvertError.
int WideStrToInt(WideStringView p_wsText);
long long WideStrToInt64(WideStringView p_wsText);
// "." is the decimal separator; an exponent is allowed.
double WideStrToFloat(WideStringView p_wsText);
inline WideString IntToWideStr(long long p_iValue) { return IntToWide(p_iValue); }

bool IsDigitsOnlyWide(WideStringView p_wsText);  // true for the empty text
inline WideString LeftStrWide(WideStringView p_wsText, int p_iCount) { return LeftStr(p_wsText, p_iCount); }
inline WideString RightStrWide(WideStringView p_wsText, int p_iCount) { return RightStr(p_wsText, p_iCount); }
inline WideString PadLeftWide(WideStringView p_wsText, char16_t p_cFill, int p_iCount) {
    return PadLeft(p_wsText, p_cFill, p_iCount);
}
inline WideString PadRightWide(WideStringView p_wsText, char16_t p_cFill, int p_iCount) {
    return PadRight(p_wsText, p_cFill, p_iCount);
}

// Position of the first occurrence of p_wsSubText in p_wsText (exact), 0 when none; an empty
// p_wsSubText raises EQVInvalidCall "IndexOf does not expect an empty string".
int IndexOf(WideStringView p_wsSubText, WideStringView p_wsText);
bool StartsWithWide(WideStringView p_wsText, WideStringView p_wsPrefix);
// A text shorter than the suffix never ends with it.
bool EndsWithWide(WideStringView p_wsText, WideStringView p_wsSuffix);
// Every occurrence, left to right, never rescanning a replacement; an empty p_wsOld raises
// EQVInvalidCall unless p_wsText is empty.
WideString ReplaceAllWide(WideStringView p_wsText, WideStringView p_wsOld, WideStringView p_wsNew);
// 'text' with every single quote inside doubled.
WideString QuotedStrWide(WideStringView p_wsText);
inline WideString TrimLineBreaksWide(WideStringView p_wsText) { return TrimLineBreaks(p_wsText); }
// Removes the blanks (code 32 only) that stand before each CR LF, then TrimWide.
WideString TrimLineEndBlanksWide(WideStringView p_wsText);
// 1-based index of the first element equal to the text ignoring case, 0 when none.
int TextIndexInArrayWide(WideStringView p_wsText, const std::vector<WideString>& p_aTexts);
// Inserts at 1 .. length + 1, else EQVIndexOutOfBounds "Index of %d is not valid.".
void InsertWide(WideStringView p_wsValue, WideString& p_wsText, int p_iIndex);
// Deletes p_iCount characters from p_iIndex, with the builder's Remove errors.
void DeleteWide(WideString& p_wsText, int p_iIndex, int p_iCount);
// The line from p_iPosition up to the next CR LF; p_iPosition moves behind the LF, or becomes
// -1 when no CR LF follows (the line is then the rest). Callers stop at -1.
void GetNextLineWide(WideStringView p_wsText, int& p_iPosition, WideString& p_wsLine);
bool ContainsWideChars(WideStringView p_wsText);  // a character above 255 occurs
// The position of the first character from p_iFrom on that is neither a blank (space, tab,
// CR, LF) nor inside a T-SQL comment (-- to the line's end, /* */ nested); the text's length
// when there is none.
size_t SkipSQLBlanksAndComments(WideStringView p_wsText, size_t p_iFrom);
inline void AppendWithSeparatorWide(WideString& p_wsText, WideStringView p_wsSeparator, WideStringView p_wsItem) {
    AppendWithSeparator(p_wsText, p_wsSeparator, p_wsItem);
}
// "*" any run of characters, "?" exactly one, others themselves ignoring case. A run of "*"
// and "?" stands for at least as many characters as it holds "?".
bool WildcardMatchWide(WideStringView p_wsMask, WideStringView p_wsText);
// Each character as four upper-case hex digits.
WideString WideStrToHex(WideStringView p_wsText);
// Each complete group of four upper-case hex digits to one character; a shorter rest is ignored.
WideString HexToWideStr(WideStringView p_wsHex);

}  // namespace qv
