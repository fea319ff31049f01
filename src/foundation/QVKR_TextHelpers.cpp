// The application's text routines.
#include "QVKR_TextHelpers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "QVStd.h"

namespace qv {

// ---- identifier characters -----------------------------------------------------------------

namespace {

struct CodeRange {
    int from, to;
};

// The code units 32 .. 247 that do not count as identifier characters.
constexpr CodeRange kNotFirst[] = {{33, 34}, {37, 64}, {91, 94}, {96, 96}, {123, 130}, {132, 137}, {139, 139}, {141, 141}, {143, 158}, {160, 169}, {171, 180}, {182, 185}, {187, 191}, {215, 215}, {223, 223}, {247, 247}};
constexpr CodeRange kNotFurther[] = {{33, 34}, {37, 47}, {58, 63}, {91, 94}, {96, 96}, {123, 130}, {132, 137}, {139, 139}, {141, 141}, {143, 158}, {160, 169}, {171, 180}, {182, 182}, {184, 185}, {187, 191}, {215, 215}, {223, 223}, {247, 247}};

template <size_t N>
constexpr std::array<bool, 256> MakeTable(const CodeRange (&p_aRanges)[N]) {
    std::array<bool, 256> aPasses{};
    for (auto& b : aPasses) b = true;
    for (const CodeRange& r : p_aRanges)
        for (int c = r.from; c <= r.to; ++c) aPasses[c] = false;
    return aPasses;
}

constexpr std::array<bool, 256> kFirstPasses = MakeTable(kNotFirst);
constexpr std::array<bool, 256> kFurtherPasses = MakeTable(kNotFurther);

bool Passes(char16_t p_c, bool p_bFirst) {
    if (p_c > 255) return true;
    return p_bFirst ? kFirstPasses[p_c] : kFurtherPasses[p_c];
}

}  // namespace

bool IsIdentifierChar(WideStringView p_wsText, bool p_bFirst) {
    return p_wsText.size() == 1 && Passes(p_wsText[0], p_bFirst);
}

bool ContainsOnlyIdentifierChars(WideStringView p_wsText) {
    for (char16_t c : p_wsText)
        if (!Passes(c, false)) return false;
    return true;
}

// ---- SQL fragments -------------------------------------------------------------------------

namespace {

// How many of the "(" that start the text are each closed by the ")" at the mirrored place
// at its end, skipping what stands in single or double quotes and in brackets: "((a))"
// gives 2, "(a) + (b)" gives 0. One pass over the text, however deep the nesting.
size_t EnclosingPairCount(WideStringView p_wsText) {
    const size_t n = p_wsText.size();
    size_t iLeading = 0;
    while (iLeading < n && p_wsText[iLeading] == u'(') ++iLeading;
    if (iLeading == 0) return 0;
    // The leading "(" at index d stands at depth d + 1 and is closed where the depth first
    // falls from d + 1 to d: every "(" opened after it is closed before. Most texts (a
    // default "(0)") have one or two, kept without an allocation.
    constexpr size_t c_iKeptAtHand = 8;
    size_t aCloseAtHand[c_iKeptAtHand];
    std::vector<size_t> aCloseFar;
    size_t* aClose = aCloseAtHand;
    if (iLeading > c_iKeptAtHand) {
        aCloseFar.resize(iLeading);
        aClose = aCloseFar.data();
    }
    std::fill(aClose, aClose + iLeading, n);  // n: not closed
    size_t iDepth = 0;
    char16_t cCloser = 0;  // inside a quoted part: the character that ends it
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = p_wsText[i];
        if (cCloser != 0) {
            if (c == cCloser) cCloser = 0;  // a doubled quote closes and reopens at once
            continue;
        }
        if (c == u'\'' || c == u'"')
            cCloser = c;
        else if (c == u'[')
            cCloser = u']';
        else if (c == u'(')
            ++iDepth;
        else if (c == u')' && iDepth > 0) {
            --iDepth;
            if (iDepth < iLeading && aClose[iDepth] == n) aClose[iDepth] = i;
        }
    }
    size_t k = 0;
    while (k < iLeading && 2 * k + 2 < n && aClose[k] == n - 1 - k) ++k;
    return k;
}

}  // namespace

void StripOuterParentheses(WideString& p_wsText) {
    const size_t iPairs = EnclosingPairCount(p_wsText);
    if (iPairs == 0) return;
    p_wsText.erase(p_wsText.size() - iPairs);
    p_wsText.erase(0, iPairs);
}

void StripSingleQuotes(WideString& p_wsText) {
    if (p_wsText.size() > 2 && p_wsText.front() == u'\'' && p_wsText.back() == u'\'')
        p_wsText = p_wsText.substr(1, p_wsText.size() - 2);
}

WideString CollapseWhitespace(WideStringView p_wsText) {
    WideString wsResult;
    wsResult.reserve(p_wsText.size());
    for (size_t i = 0; i < p_wsText.size(); ++i) {
        char16_t c = p_wsText[i];
        if (c == u'\r' && i + 1 < p_wsText.size() && p_wsText[i + 1] == u'\n') {
            c = u' ';
            ++i;
        } else if (c == u'\t') {
            c = u' ';
        }
        if (c == u' ' && !wsResult.empty() && wsResult.back() == u' ') continue;
        wsResult += c;
    }
    return wsResult;
}

bool IsTextInArray(WideStringView p_wsText, const std::vector<WideString>& p_aTexts) {
    for (const WideString& ws : p_aTexts)
        if (SameText(ws, p_wsText)) return true;
    return false;
}

WideString JoinWithCommas(const TQVStringList& p_oList) {
    WideString wsResult;
    for (int i = 0; i < p_oList.Count(); ++i) {
        if (i > 0) wsResult += u", ";
        wsResult += p_oList.WideStrings(i);
    }
    return wsResult;
}

int CharCodeSum(WideStringView p_wsText) {
    long long iSum = 0;
    for (char16_t c : p_wsText) {
        iSum += c;
        if (iSum > std::numeric_limits<int>::max()) throw ERangeError(u"Integer overflow");
    }
    return static_cast<int>(iSum);
}

WideString EscapeForFileName(WideStringView p_wsText) {
    WideString wsResult;
    for (char16_t c : p_wsText) {
        if (c == u'_')
            wsResult += u"__";
        else if (c == u'\\')
            wsResult += u"_b";
        else
            wsResult += c;
    }
    return wsResult;
}

WideString TStringUtils::WrapText(WideStringView p_wsText, int p_iWidth, WideStringView p_wsIndent) {
    if (p_iWidth <= 0 || static_cast<int>(p_wsText.size()) <= p_iWidth) return WideString(p_wsText);
    auto bBreakAfter = [](char16_t c) { return c == u' ' || c == u',' || c == u'-' || c == u'.'; };
    WideString wsResult;
    WideStringView wsRest = p_wsText;
    bool bFirst = true;
    while (!wsRest.empty()) {
        size_t iTake = wsRest.size();
        if (static_cast<int>(wsRest.size()) > p_iWidth) {
            iTake = static_cast<size_t>(p_iWidth);
            for (size_t i = iTake; i-- > 0;) {
                if (bBreakAfter(wsRest[i])) {
                    iTake = i + 1;
                    break;
                }
            }
        }
        if (!bFirst) {
            wsResult += u"\r\n";
            wsResult += p_wsIndent;
        }
        wsResult += wsRest.substr(0, iTake);
        wsRest.remove_prefix(iTake);
        bFirst = false;
    }
    return wsResult;
}

}  // namespace qv
