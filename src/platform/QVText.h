// UTF-16 text helpers shared by every subsystem: conversions between UTF-16, UTF-8 and the
// fixed ANSI code page (Windows-1252), locale-free case mapping and case-insensitive
// comparison, and small number/text conversions. Nothing here depends on the C locale.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

using WideString = std::u16string;
using WideStringView = std::u16string_view;

// ---- conversions -----------------------------------------------------------------------
// UTF-8 to UTF-16; malformed sequences become U+FFFD.
WideString Utf8ToWide(std::string_view p_sText);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string WideToUtf8(WideStringView p_wsText);
// The UTF-8 bytes of one character appended to p_sOut.
void AppendUtf8(std::string& p_sOut, char32_t p_c);

// Windows-1252 to UTF-16. The five bytes the code page leaves undefined (81 8D 8F 90 9D)
// map to the control characters of the same value, so every byte round-trips.
WideString AnsiToWide(std::string_view p_sText);
// UTF-16 to Windows-1252. A character the code page cannot hold becomes p_cDefault;
// p_pbLost (when given) is set to true when that happened at least once.
std::string WideToAnsi(WideStringView p_wsText, char p_cDefault = '?', bool* p_pbLost = nullptr);
// True when every character of the text has a Windows-1252 byte.
bool IsAnsiRepresentable(WideStringView p_wsText);
// One UTF-16 unit to its Windows-1252 byte; false when the code page has none.
bool WideCharToAnsi(char16_t p_c, char& p_cOut);

// Plain ASCII text to UTF-16 (for literals and numbers).
WideString AsciiToWide(std::string_view p_sText);
// UTF-8 text for an XML attribute value or element content: & < > " as entity references.
std::string XmlEscape(std::string_view p_sText);

// ---- case ----------------------------------------------------------------------------
char16_t FoldCaseChar(char16_t p_c);
char16_t UpperCaseChar(char16_t p_c);
char16_t LowerCaseChar(char16_t p_c);
WideString FoldCase(WideStringView p_wsText);
WideString UpperCase(WideStringView p_wsText);
WideString LowerCase(WideStringView p_wsText);

// Case-insensitive ordinal comparison: simple case folding, then code-unit order.
// Returns <0, 0 or >0.
int CompareText(WideStringView p_wsA, WideStringView p_wsB);
// SameText for two texts of the same length.
bool SameTextOfEqualLength(WideStringView p_wsA, WideStringView p_wsB);
// Texts of different lengths never match: that answer needs no call.
inline bool SameText(WideStringView p_wsA, WideStringView p_wsB) {
    return p_wsA.size() == p_wsB.size() && SameTextOfEqualLength(p_wsA, p_wsB);
}
// UpperCase(a) == UpperCase(b), without building either.
bool SameUpperCase(WideStringView p_wsA, WideStringView p_wsB);
// Case-sensitive ordinal comparison.
int CompareStr(WideStringView p_wsA, WideStringView p_wsB);

// Functor for ordered containers keyed by case-insensitive text.
struct TextLess {
    bool operator()(WideStringView a, WideStringView b) const { return CompareText(a, b) < 0; }
};

// ---- numbers -------------------------------------------------------------------------
WideString IntToWide(long long p_iValue);
WideString UIntToWide(unsigned long long p_iValue);
// Strict decimal conversion with optional leading sign; false on anything else or overflow.
bool TryWideToInt(WideStringView p_wsText, long long& p_iValue);

// ---- whitespace ------------------------------------------------------------------------
// Whitespace as the system means it: blank, tab, CR, LF, VT, FF (and anything <= U+0020).
inline bool IsWhiteChar(char16_t p_c) { return p_c <= u' '; }
WideString TrimWide(WideStringView p_wsText);
WideString TrimLeftWide(WideStringView p_wsText);
WideString TrimRightWide(WideStringView p_wsText);

// ---- one byte per character ------------------------------------------------------------
// Copies p_iCount UTF-16 units to bytes when every unit is below 256 and gives true; gives
// false when one is not (the bytes written are then of no use).
bool NarrowToLatin1(const char16_t* p_pUnits, std::size_t p_iCount, unsigned char* p_pOut);
// Copies p_iCount bytes to UTF-16 units of the same values.
void WidenLatin1(const unsigned char* p_pBytes, std::size_t p_iCount, char16_t* p_pOut);
// Copies the leading run of bytes below 128 to UTF-16 units of the same values and gives its
// length; the units after it, up to p_iCount, may have been written too.
std::size_t WidenAsciiPrefix(const unsigned char* p_pBytes, std::size_t p_iCount, char16_t* p_pOut);

}  // namespace qv
