// General text and number routines: token extraction, padding, left/right/middle parts,
// separators, Boolean and variant texts, byte-size texts, range overlap, hex digits, folder
// creation and the timer-slot count. Texts are UTF-16 and positions 1-based. The error
// classes of this unit (EOutOfTimers, EInvalidFunctionCall, EQVIOError, EVersionError) are
// declared with the others in QVCommonExceptions.h.
#pragma once
#include <initializer_list>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVText.h"
#include "QVVariant.h"

namespace qv {

// ---- numbers and their texts ---------------------------------------------------------------
int IntSign(int p_iValue);  // -1 below 0, else 1
double TruncToDecimals(double p_dValue, int p_iDigits);
// "%0.0f" for a whole value, else "%0.2f" ("." as the decimal separator).
WideString FloatToStrMax2Dec(double p_dValue);
// "n B", "n KB" or "n MB", the fraction truncated to two decimals, never rounded up.
WideString ByteSizeToStr(int p_iBytes);
double MaxFloat(double p_dA, double p_dB);
// The largest value; an empty list is an assertion failure.
int MaxOfIntegers(std::initializer_list<int> p_aValues);
bool IsDecimalNumber(WideStringView p_wsText);
// "0".."9", "A".."F" only; anything else raises EInvalidFunctionCall "Invalid hex char "%s"".
int HexCharToInt(char16_t p_cChar);
// The first four characters as hex digits, most significant first.
int HexToWord(WideStringView p_wsText);

// ---- Booleans and variants -----------------------------------------------------------------
WideString BooleanToStr(bool p_bValue);      // "TRUE" / "FALSE"
bool StrToBoolean(WideStringView p_wsText);  // exactly "TRUE"
// The variant as text; kinds without a text raise EConvertError.
WideString VariantToStr(const Variant& p_vValue);

// ---- texts ---------------------------------------------------------------------------------
WideString ReverseStr(WideStringView p_wsText);
WideString LeftStr(WideStringView p_wsText, int p_iCount);
// The last p_iCount characters; a shorter text is padded on the left with blanks.
WideString RightStr(WideStringView p_wsText, int p_iCount);
// One position: from there to the end; two: that range inclusive; other counts raise
// EInvalidFunctionCall "MidStr can take one or two indices only".
WideString MidStr(WideStringView p_wsText, std::initializer_list<int> p_aIndices);
WideString MidStr(WideStringView p_wsText, const std::vector<int>& p_aIndices);
// Appends p_cFill up to p_iCount characters; a longer text is cut.
WideString PadRight(WideStringView p_wsText, char16_t p_cFill, int p_iCount);
// Prepends p_cFill up to p_iCount characters; never shortens.
WideString PadLeft(WideStringView p_wsText, char16_t p_cFill, int p_iCount);
WideString TrimLineBreaks(WideStringView p_wsText);
WideString TrimLeadingChar(WideStringView p_wsText, char16_t p_cChar);
// Equal after upper-casing only the letters a to z.
bool SameTextUpper(WideStringView p_wsA, WideStringView p_wsB);
void AppendWithSeparator(WideString& p_wsText, WideStringView p_wsSeparator, WideStringView p_wsItem);
void AppendNonEmptyWithSeparator(WideString& p_wsText, WideStringView p_wsSeparator, WideStringView p_wsItem);
// The text before the first separator; p_wsSource loses it and the separator. Without the
// separator the whole source is returned and the source emptied. An empty separator matches
// at once: empty result, source unchanged, found true.
WideString ExtractToken(WideString& p_wsSource, WideStringView p_wsSeparator);
WideString ExtractTokenEx(WideString& p_wsSource, WideStringView p_wsSeparator, bool& p_bFound);
// The text after the last separator; p_wsSource keeps the text before it.
WideString ExtractLastToken(WideString& p_wsSource, WideStringView p_wsSeparator);

// ---- ranges and folders --------------------------------------------------------------------
// False for disjoint ranges (outputs untouched); a start above its end is an assertion failure.
bool GetRangeOverlap(int p_iRange1Start, int p_iRange1End, int p_iRange2Start, int p_iRange2End,
                     int& p_iOverlapStart, int& p_iOverlapEnd);
// Creates every missing folder along a "/"-separated path; a failure raises EQVIOError.
void CreateFolderPath(WideStringView p_wsPath);

// ---- timer slots ---------------------------------------------------------------------------
// 1 .. 10, else EOutOfTimers "Only 10 timers available - can't allocate %d!".
void SetTimerCount(int p_iCount);

}  // namespace qv
