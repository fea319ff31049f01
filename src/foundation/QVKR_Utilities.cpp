// The application's text routines.
#include "QVKR_Utilities.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "QVStd.h"

namespace qv {

// ---- script references ---------------------------------------------------------------------

void ParseScriptRef(const WideString& p_wsText, WideString& p_wsServer, WideString& p_wsDatabase,
                    WideString& p_wsScript, WideString& p_wsFourth, WideString& p_wsFifth) {
    p_wsServer.clear();
    p_wsDatabase.clear();
    p_wsScript = p_wsText;
    if (p_wsText.size() <= 2 || p_wsText.compare(0, 2, u"||") != 0) return;
    WideString wsRest = TrimWide(WideStringView(p_wsText).substr(2));
    p_wsServer = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsDatabase = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsScript = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsFourth = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsFifth = TrimWide(wsRest);
}

void FormatScriptRef(const WideString& p_wsServer, const WideString& p_wsDatabase, const WideString& p_wsScript,
                     const WideString& p_wsFourth, const WideString& p_wsFifth, WideString& p_wsResult) {
    if (p_wsServer.empty() || p_wsDatabase.empty()) {
        p_wsResult = p_wsScript;
        return;
    }
    p_wsResult = u"|| " + p_wsServer + u" | " + p_wsDatabase + u" | " + p_wsScript;
    if (!p_wsFourth.empty() || !p_wsFifth.empty()) p_wsResult += u" | " + p_wsFourth + u" | " + p_wsFifth;
}

void ExpandScriptRefFileName(const WideString& p_wsText, WideString& p_wsResult) {
    WideString wsServer, wsDatabase, wsScript, wsFourth, wsFifth;
    ParseScriptRef(p_wsText, wsServer, wsDatabase, wsScript, wsFourth, wsFifth);
    if (wsScript.empty()) {
        p_wsResult = p_wsText;
        return;
    }
    const std::filesystem::path oFull = std::filesystem::absolute(WideToUtf8(wsScript)).lexically_normal();
    FormatScriptRef(wsServer, wsDatabase, Utf8ToWide(oFull.string()), wsFourth, wsFifth, p_wsResult);
}

// ---- identifier characters -----------------------------------------------------------------

namespace {

struct CodeRange {
    int from, to;
};

// The code units 32 .. 247 that do not count as identifier characters.
constexpr CodeRange kNotFirst[] = {{33, 34},   {37, 64},   {91, 94},   {96, 96},   {123, 130}, {132, 137},
                                   {139, 139}, {141, 141}, {143, 158}, {160, 169}, {171, 180}, {182, 185},
                                   {187, 191}, {215, 215}, {223, 223}, {247, 247}};
constexpr CodeRange kNotFurther[] = {{33, 34},   {37, 47},   {58, 63},   {91, 94},   {96, 96},   {123, 130},
                                     {132, 137}, {139, 139}, {141, 141}, {143, 158}, {160, 169}, {171, 180},
                                     {182, 182}, {184, 185}, {187, 191}, {215, 215}, {223, 223}, {247, 247}};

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
    std::vector<size_t> aClose(iLeading, n);  // n: not closed
    std::vector<size_t> aOpen;
    char16_t cCloser = 0;  // inside a quoted part: the character that ends it
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = p_wsText[i];
        if (cCloser != 0) {
            if (c == cCloser) cCloser = 0;  // a doubled quote closes and reopens at once
            continue;
        }
        if (c == u'\'' || c == u'"') cCloser = c;
        else if (c == u'[') cCloser = u']';
        else if (c == u'(') aOpen.push_back(i);
        else if (c == u')' && !aOpen.empty()) {
            if (aOpen.back() < iLeading) aClose[aOpen.back()] = i;
            aOpen.pop_back();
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
        if (c == u'_') wsResult += u"__";
        else if (c == u'\\') wsResult += u"_b";
        else wsResult += c;
    }
    return wsResult;
}

// ---- values and files ----------------------------------------------------------------------

bool VariantsEqual(const Variant& p_vA, const Variant& p_vB) {
    if (p_vA.VarType() != p_vB.VarType()) return false;
    switch (p_vA.VarType()) {
        case varEmpty:
        case varNull:
            return true;
        case varSmallint:
        case varInteger:
        case varBoolean:
        case varByte:
            return p_vA.m_iInt == p_vB.m_iInt;
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
            return p_vA.m_dFloat == p_vB.m_dFloat;
        case varOleStr:
            return p_vA.m_wsText == p_vB.m_wsText;
        case varString:
            return p_vA.m_sText == p_vB.m_sText;
        default:
            return false;
    }
}

int CountLinesInWideFile(const WideString& p_wsFileName) {
    std::ifstream oFile(WideToUtf8(p_wsFileName), std::ios::binary);
    if (!oFile)
        throw EInOutError(u"Cannot open file \"" + p_wsFileName + u"\". " + Utf8ToWide(std::strerror(errno)));
    // Units (byte pairs 0D 00) are counted from the start of the file, across block
    // boundaries. A block without a zero byte holds none, which is the whole of an 8-bit file.
    constexpr size_t kBlock = 262144;
    std::vector<char> aBuffer(kBlock);
    int iCount = 0;
    bool bHaveLow = false;
    unsigned char cLow = 0;
    while (oFile) {
        oFile.read(aBuffer.data(), kBlock);
        const size_t n = static_cast<size_t>(oFile.gcount());
        const auto* p = reinterpret_cast<const unsigned char*>(aBuffer.data());
        size_t i = 0;
        if (bHaveLow && n > 0) {
            if (cLow == 13 && p[0] == 0)
                ++iCount;
            bHaveLow = false;
            i = 1;
        }
        const size_t iPairsEnd = i + (n - i) / 2 * 2;
        if (std::memchr(p + i, 0, n - i) != nullptr) {
            int iBlockCount = 0;
            for (size_t k = i; k < iPairsEnd; k += 2)
                iBlockCount += static_cast<int>(p[k] == 13) & static_cast<int>(p[k + 1] == 0);
            iCount += iBlockCount;
        }
        if (iPairsEnd < n) {
            cLow = p[iPairsEnd];
            bHaveLow = true;
        }
    }
    return iCount;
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
