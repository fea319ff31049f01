// UTF-16 text helpers: see QVText.h.
#include "QVText.h"

#include <algorithm>
#include <limits>

#include "QVCaseTables.h"
#include "QVFileNames.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Windows-1252 bytes 80 to 9F; the undefined ones map to the same control code.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Binary search, so the table must be sorted by its from member in ascending order. A character
// without an entry maps to itself.
char16_t Lookup(const casetables::CasePair* p_pTable, std::size_t p_iCount, char16_t p_c) {
    const casetables::CasePair* end = p_pTable + p_iCount;
    const casetables::CasePair* it = std::lower_bound(
        p_pTable, end, p_c, [](const casetables::CasePair& p, char16_t c) { return p.from < c; });
    if (it != end && it->from == p_c) return it->to;
    return p_c;
}

}  // namespace

void AppendUtf8(std::string& p_sOut, char32_t p_c) {
    if (p_c < 0x80) {
        p_sOut.push_back(static_cast<char>(p_c));
    } else if (p_c < 0x800) {
        p_sOut.push_back(static_cast<char>(0xC0 | (p_c >> 6)));
        p_sOut.push_back(static_cast<char>(0x80 | (p_c & 0x3F)));
    } else if (p_c < 0x10000) {
        // U+20AC, for example, gives E2 (0xE0 | 2), 82 (0x80 | 2) and AC (0x80 | 0x2C).
        p_sOut.push_back(static_cast<char>(0xE0 | (p_c >> 12)));
        p_sOut.push_back(static_cast<char>(0x80 | ((p_c >> 6) & 0x3F)));
        p_sOut.push_back(static_cast<char>(0x80 | (p_c & 0x3F)));
    } else {
        p_sOut.push_back(static_cast<char>(0xF0 | (p_c >> 18)));
        p_sOut.push_back(static_cast<char>(0x80 | ((p_c >> 12) & 0x3F)));
        p_sOut.push_back(static_cast<char>(0x80 | ((p_c >> 6) & 0x3F)));
        p_sOut.push_back(static_cast<char>(0x80 | (p_c & 0x3F)));
    }
}

namespace {

void AppendUtf16(WideString& p_wsOut, char32_t p_c) {
    if (p_c < 0x10000) {
        p_wsOut.push_back(static_cast<char16_t>(p_c));
    } else {
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
        // 0x200, give DE00.
        p_c -= 0x10000;
        p_wsOut.push_back(static_cast<char16_t>(0xD800 + (p_c >> 10)));
        p_wsOut.push_back(static_cast<char16_t>(0xDC00 + (p_c & 0x3FF)));
    }
}

}  // namespace

namespace {

// Malformed sequences become U+FFFD, or with p_bKeepBytes each of their bytes the lone
// surrogate U+DC00 + byte.
WideString DecodeUtf8(std::string_view p_sText, bool p_bKeepBytes) {
    WideString out;
    // The byte count is an upper limit for the units: a malformed byte gives one unit, and even a
    // four-byte sequence gives only two.
    out.reserve(p_sText.size());
    std::size_t i = 0;
    const std::size_t n = p_sText.size();
    auto Malformed = [&](unsigned char b) { out.push_back(p_bKeepBytes ? char16_t(0xDC00 + b) : char16_t(0xFFFD)); };
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(p_sText[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            Malformed(b);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text; a sequence cut off by the end is
        // malformed and none of its missing bytes is read.
        bool ok = i + extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(p_sText[i + k]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        // Smallest value that needs each number of continuation bytes. Anything below it is an
        // overlong form, such as C0 80 for 0, and is refused.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Only the lead byte is given up and decoding resumes at the next one, so E2 82 41 gives
        // two replacements and then "A". Encoded surrogates are refused too: with p_bKeepBytes, ED
        // B2 80 becomes DCED DCB2 DC80 and not a bare DC80, which would be written back as the
        // single byte 80.
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            Malformed(b);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += extra + 1;
    }
    return out;
}

std::string EncodeUtf8(WideStringView p_wsText, bool p_bKeepBytes) {
    std::string out;
    out.reserve(p_wsText.size());
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        char32_t c = p_wsText[i];
        // A proper pair is tested first, so its low half is never mistaken for a kept byte. D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < p_wsText.size() && p_wsText[i + 1] >= 0xDC00 &&
            p_wsText[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p_wsText[i + 1] - 0xDC00);
            ++i;
        } else if (p_bKeepBytes && c >= 0xDC80 && c <= 0xDCFF) {
            // Undoes what DecodeUtf8 did to a malformed byte: DCFF becomes FF again. The range
            // starts at DC80 because a byte below 80 is never malformed.
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

WideString Utf8ToWide(std::string_view p_sText) { return DecodeUtf8(p_sText, false); }

std::string WideToUtf8(WideStringView p_wsText) { return EncodeUtf8(p_wsText, false); }

// Together with WideToFileName this is lossless: a name that is not valid UTF-8 still comes back
// byte for byte, so the file can be found again.
WideString FileNameToWide(std::string_view p_sName) { return DecodeUtf8(p_sName, true); }

std::string WideToFileName(WideStringView p_wsName) { return EncodeUtf8(p_wsName, true); }

WideString AnsiToWide(std::string_view p_sText) {
    WideString out;
    out.resize(p_sText.size());
    for (std::size_t i = 0; i < p_sText.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(p_sText[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kAnsiHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

bool WideCharToAnsi(char16_t p_c, char& p_cOut) {
    // Units 80 to 9F are left to the table, since most of those bytes stand for other characters:
    // U+20AC is found at index 0 and gives byte 80, while U+0080 is not in the table and has no
    // byte.
    if (p_c < 0x80 || (p_c >= 0xA0 && p_c <= 0xFF)) {
        p_cOut = static_cast<char>(p_c);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        if (kAnsiHigh[k] == p_c) {
            p_cOut = static_cast<char>(0x80 + k);
            return true;
        }
    }
    return false;
}

// Each input character is looked at once, so an "&" already part of an entity is escaped again:
// "&lt;" becomes "&amp;lt;". The apostrophe passes unchanged, so an attribute value must stand in
// double quotes.
std::string XmlEscape(std::string_view p_sText) {
    std::string s;
    for (char c : p_sText) {
        switch (c) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            default: s += c;
        }
    }
    return s;
}

std::string WideToAnsi(WideStringView p_wsText, char p_cDefault, bool* p_pbLost) {
    std::string out;
    // One byte per unit is the most that can be needed; a replaced surrogate pair uses only one
    // for two units, so the text is cut to the count written at the end.
    out.resize(p_wsText.size());
    std::size_t o = 0;
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        char c;
        if (WideCharToAnsi(p_wsText[i], c)) {
            out[o++] = c;
            continue;
        }
        // A surrogate pair is one character and gets one default character.
        if (p_wsText[i] >= 0xD800 && p_wsText[i] <= 0xDBFF && i + 1 < p_wsText.size() &&
            p_wsText[i + 1] >= 0xDC00 && p_wsText[i + 1] <= 0xDFFF)
            ++i;
        out[o++] = p_cDefault;
        // The flag is only ever set, not cleared, so the caller must start it at false and can
        // gather the result of several calls in it.
        if (p_pbLost) *p_pbLost = true;
    }
    out.resize(o);
    return out;
}

bool IsAnsiRepresentable(WideStringView p_wsText) {
    char c;
    for (char16_t w : p_wsText)
        if (!WideCharToAnsi(w, c)) return false;
    return true;
}

WideString AsciiToWide(std::string_view p_sText) {
    // Each char is converted to a unit as it is, without decoding. Bytes above 127 must not come
    // in: where char is signed they would turn into units such as FFC3.
    return WideString(p_sText.begin(), p_sText.end());
}

char16_t FoldCaseChar(char16_t p_c) {
    // ASCII is settled here without a search, so the table is consulted only from U+0080 on.
    if (p_c < 0x80) return (p_c >= u'A' && p_c <= u'Z') ? static_cast<char16_t>(p_c + 32) : p_c;
    return Lookup(casetables::kFold, casetables::kFoldCount, p_c);
}

char16_t UpperCaseChar(char16_t p_c) {
    if (p_c < 0x80) return (p_c >= u'a' && p_c <= u'z') ? static_cast<char16_t>(p_c - 32) : p_c;
    return Lookup(casetables::kUpper, casetables::kUpperCount, p_c);
}

char16_t LowerCaseChar(char16_t p_c) {
    if (p_c < 0x80) return (p_c >= u'A' && p_c <= u'Z') ? static_cast<char16_t>(p_c + 32) : p_c;
    return Lookup(casetables::kLower, casetables::kLowerCount, p_c);
}

// Mapped unit by unit, so the length never changes. SameText relies on that when it rejects texts
// of different lengths without folding them.
WideString FoldCase(WideStringView p_wsText) {
    WideString out(p_wsText);
    for (char16_t& c : out) c = FoldCaseChar(c);
    return out;
}

WideString UpperCase(WideStringView p_wsText) {
    WideString out(p_wsText);
    for (char16_t& c : out) c = UpperCaseChar(c);
    return out;
}

WideString LowerCase(WideStringView p_wsText) {
    WideString out(p_wsText);
    for (char16_t& c : out) c = LowerCaseChar(c);
    return out;
}

namespace {
// FoldCaseChar with ASCII handled in line: names and keys are nearly always ASCII.
inline char16_t FoldCaseFast(char16_t p_c) {
    if (p_c < 0x80) return (p_c >= u'A' && p_c <= u'Z') ? static_cast<char16_t>(p_c + 32) : p_c;
    return FoldCaseChar(p_c);
}
inline char16_t UpperCaseFast(char16_t p_c) {
    if (p_c < 0x80) return (p_c >= u'a' && p_c <= u'z') ? static_cast<char16_t>(p_c - 32) : p_c;
    return UpperCaseChar(p_c);
}
}  // namespace

// The first pair of units that still differs after folding decides; if there is none, the shorter
// text comes first. Folding goes to lower case, so "_" (5F) sorts before "A", which counts as "a"
// (61), although "A" itself is 41.
int CompareText(WideStringView p_wsA, WideStringView p_wsB) {
    const std::size_t n = std::min(p_wsA.size(), p_wsB.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (p_wsA[i] == p_wsB[i]) continue;
        char16_t a = FoldCaseFast(p_wsA[i]);
        char16_t b = FoldCaseFast(p_wsB[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (p_wsA.size() == p_wsB.size()) return 0;
    return p_wsA.size() < p_wsB.size() ? -1 : 1;
}

// The loop runs over the length of p_wsA and indexes p_wsB without a check, so the caller must
// have compared the lengths, as SameText does.
bool SameTextOfEqualLength(WideStringView p_wsA, WideStringView p_wsB) {
    const std::size_t n = p_wsA.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t a = p_wsA[i];
        const char16_t b = p_wsB[i];
        if (a == b) continue;
        // The OR is below 0x80 only when both units are, so one test covers the two. A pair with
        // just one ASCII unit goes on to the folding below.
        if ((a | b) < 0x80) {
            // Two different ASCII units match only as the two cases of one letter.
            const char16_t lower = static_cast<char16_t>(a | 0x20);
            // Setting bit 0x20 makes "A" and "a" equal, but also "@" (40) and "`" (60); the range
            // check keeps such non-letters apart.
            if (lower != (b | 0x20) || lower < u'a' || lower > u'z') return false;
            continue;
        }
        if (FoldCaseFast(a) != FoldCaseFast(b)) return false;
    }
    return true;
}

bool SameUpperCase(WideStringView p_wsA, WideStringView p_wsB) {
    if (p_wsA.size() != p_wsB.size()) return false;
    for (std::size_t i = 0; i < p_wsA.size(); ++i)
        if (p_wsA[i] != p_wsB[i] && UpperCaseFast(p_wsA[i]) != UpperCaseFast(p_wsB[i])) return false;
    return true;
}

int CompareStr(WideStringView p_wsA, WideStringView p_wsB) {
    // The order is that of code units, not of characters: a surrogate pair (from D800) sorts
    // before U+E000 to U+FFFF.
    int r = p_wsA.compare(p_wsB);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

WideString IntToWide(long long p_iValue) { return AsciiToWide(std::to_string(p_iValue)); }
WideString UIntToWide(unsigned long long p_iValue) { return AsciiToWide(std::to_string(p_iValue)); }

// p_iValue is written only on success, so a caller's preset value survives a refused text.
bool TryWideToInt(WideStringView p_wsText, long long& p_iValue) {
    std::size_t i = 0;
    bool neg = false;
    if (i < p_wsText.size() && (p_wsText[i] == u'-' || p_wsText[i] == u'+')) {
        neg = p_wsText[i] == u'-';
        ++i;
    }
    // Refuses an empty text and a sign with no digit after it.
    if (i >= p_wsText.size()) return false;
    unsigned long long v = 0;
    // The digits are gathered as an unsigned magnitude, which may be one larger for a negative
    // number: 9223372036854775808 against 9223372036854775807.
    const unsigned long long limit =
        neg ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1
            : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    for (; i < p_wsText.size(); ++i) {
        char16_t c = p_wsText[i];
        if (c < u'0' || c > u'9') return false;
        unsigned d = c - u'0';
        // Tested before multiplying, so v itself never overflows. With the positive limit and v =
        // 922337203685477580, the digit 7 passes, as (limit - 7) / 10 equals v, while 8 gives one
        // less and is refused.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // The negation is done on the unsigned value, because the magnitude of the smallest long long
    // has no positive signed counterpart to negate.
    p_iValue = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

WideString TrimLeftWide(WideStringView p_wsText) {
    std::size_t i = 0;
    while (i < p_wsText.size() && IsWhiteChar(p_wsText[i])) ++i;
    // For a text of nothing but whitespace i equals the size, which substr accepts and answers
    // with an empty view.
    return WideString(p_wsText.substr(i));
}

WideString TrimRightWide(WideStringView p_wsText) {
    std::size_t n = p_wsText.size();
    while (n > 0 && IsWhiteChar(p_wsText[n - 1])) --n;
    return WideString(p_wsText.substr(0, n));
}

WideString TrimWide(WideStringView p_wsText) {
    // The end is trimmed first and then limits the search from the start, so n - i cannot go below
    // zero; a text of only whitespace leaves both at 0.
    std::size_t n = p_wsText.size();
    while (n > 0 && IsWhiteChar(p_wsText[n - 1])) --n;
    std::size_t i = 0;
    while (i < n && IsWhiteChar(p_wsText[i])) ++i;
    return WideString(p_wsText.substr(i, n - i));
}

// ---- one byte per character ----------------------------------------------------------

// Sixteen units at a time where the processor offers it; a text shorter than sixteen one at
// a time.
bool NarrowToLatin1(const char16_t* p_pUnits, std::size_t p_iCount, unsigned char* p_pOut) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Selects the upper byte of each unit. What it finds is gathered in oAbove over all blocks and
    // tested once after them, so the loop needs no branch for a unit that does not fit.
    const __m128i oHighBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    __m128i oAbove = _mm_setzero_si128();
    for (; i + 16 <= p_iCount; i += 16) {
        const __m128i oLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pUnits + i));
        const __m128i oHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pUnits + i + 8));
        oAbove = _mm_or_si128(oAbove, _mm_and_si128(_mm_or_si128(oLow, oHigh), oHighBytes));
        // The pack saturates: units up to 00FF keep their value, while larger ones become FF or,
        // from 8000 on, 0. Those wrong bytes do no harm, since oAbove has already recorded the
        // unit and the result will be false.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p_pOut + i), _mm_packus_epi16(oLow, oHigh));
    }
    // The rest of a text of sixteen or more as its last sixteen units, which overlap units
    // already copied.
    if (i < p_iCount && p_iCount >= 16) {
        // With 20 units the loop copies 0 to 15 and this block 4 to 19. Units 4 to 15 are read
        // again from the source, so p_pOut must not overlap p_pUnits.
        const std::size_t iLast = p_iCount - 16;
        const __m128i oLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pUnits + iLast));
        const __m128i oHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pUnits + iLast + 8));
        oAbove = _mm_or_si128(oAbove, _mm_and_si128(_mm_or_si128(oLow, oHigh), oHighBytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p_pOut + iLast), _mm_packus_epi16(oLow, oHigh));
        i = p_iCount;
    }
    // Each zero byte of oAbove sets one bit of the mask; all sixteen set means that no unit had
    // anything in its upper byte.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(oAbove, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    // Handles texts shorter than sixteen, or the whole text without SSE2. After the blocks above
    // there is nothing left to do and cAbove stays 0, which gives true.
    char16_t cAbove = 0;
    for (; i < p_iCount; ++i) {
        cAbove |= p_pUnits[i];
        p_pOut[i] = static_cast<unsigned char>(p_pUnits[i]);
    }
    return cAbove <= 0xFF;
}

#if defined(__SSE2__)
namespace {
// Sixteen bytes widened to sixteen units of the same values; gives the bytes.
inline __m128i WidenSixteen(const unsigned char* p_pBytes, char16_t* p_pOut) {
    const __m128i oZero = _mm_setzero_si128();
    const __m128i oBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pBytes));
    // Interleaving with zeros puts each byte in the low half of a unit, as the processor is
    // little-endian: 41 becomes 0041. The first eight bytes go to p_pOut, the other eight behind
    // them.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p_pOut), _mm_unpacklo_epi8(oBytes, oZero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p_pOut + 8), _mm_unpackhi_epi8(oBytes, oZero));
    return oBytes;
}
}  // namespace
#endif

void WidenLatin1(const unsigned char* p_pBytes, std::size_t p_iCount, char16_t* p_pOut) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= p_iCount; i += 16)
        WidenSixteen(p_pBytes + i, p_pOut + i);
    // The rest of a text of sixteen or more as the last sixteen, which overlap units already
    // written with the same values.
    if (i < p_iCount && p_iCount >= 16) {
        // With 20 bytes this widens bytes 4 to 19 in one step instead of the last four singly. It
        // needs at least sixteen, or the start would lie before the text.
        WidenSixteen(p_pBytes + (p_iCount - 16), p_pOut + (p_iCount - 16));
        return;
    }
#endif
    for (; i < p_iCount; ++i)
        p_pOut[i] = p_pBytes[i];
}

// Widened sixteen at a time, the block that holds the first byte above 127 included.
std::size_t WidenAsciiPrefix(const unsigned char* p_pBytes, std::size_t p_iCount, char16_t* p_pOut) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= p_iCount; i += 16) {
        // Bit k of the mask is the top bit of byte k, so the lowest set bit is the first byte
        // above 127: a mask of 0x28 gives 3, and the prefix ends at i + 3.
        const int iHigh = _mm_movemask_epi8(WidenSixteen(p_pBytes + i, p_pOut + i));
        if (iHigh != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(iHigh)));
    }
    // The rest of a run of sixteen or more as the last sixteen bytes, which overlap bytes
    // already found below 128: a byte above 127 among them stands at or after i.
    if (i < p_iCount && p_iCount >= 16) {
        const std::size_t iLast = p_iCount - 16;
        const int iHigh = _mm_movemask_epi8(WidenSixteen(p_pBytes + iLast, p_pOut + iLast));
        // The index counts from iLast, not from i. With 20 bytes and the first high one at 18,
        // iLast is 4, the lowest set bit is 14 and the result is 18.
        return iHigh != 0 ? iLast + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(iHigh))) : p_iCount;
    }
#endif
    // Unlike the blocks above, this loop stops before it writes a unit for the high byte.
    for (; i < p_iCount && p_pBytes[i] < 0x80; ++i)
        p_pOut[i] = p_pBytes[i];
    return i;
}

}  // namespace qv
