// The driver of the line comparison engine, the line records, the result rows and the
// phases of equal leading lines, equal trailing lines and key lines.
#include "QVLineCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "QVCommonExceptions.h"
#include "QVCompareBlocks.h"
#include "QVLineSimilarity.h"
#include "QVRowSlab.h"
#include "QVFileNames.h"

namespace qv {

bool g_bRecordCompareDebugComments = false;
int g_iCompareDebugSequence = 0;

std::string MakeLineDebugComment(const std::string& p_sText) {
    ++g_iCompareDebugSequence;
    std::string s = p_sText.empty() ? std::string() : "~" + p_sText;
    return s + "`" + std::to_string(g_iCompareDebugSequence);
}

std::string MakeDebugComment(const std::string& p_sText) {
    ++g_iCompareDebugSequence;
    return p_sText + "`" + std::to_string(g_iCompareDebugSequence);
}

void AppendDebugPiece(std::string& p_sComment, const std::string& p_sPiece) {
    if (p_sPiece.empty()) return;
    if (!p_sComment.empty()) p_sComment += "|";
    p_sComment += p_sPiece;
}

const std::string* InternStatusText(const std::string& p_sText) {
    static std::mutex s_oLock;
    static std::unordered_set<std::string> s_oTexts;
    const std::lock_guard<std::mutex> oGuard(s_oLock);
    return &*s_oTexts.insert(p_sText).first;
}

const std::string* InternStatusTextWithSuffix(const std::string* p_pBase, const char* p_sSuffix) {
    struct Entry {
        const std::string* m_pBase;
        const char* m_sSuffix;
        const std::string* m_pResult;
    };
    static std::mutex s_oLock;
    static std::vector<Entry> s_aCache;
    {
        const std::lock_guard<std::mutex> oGuard(s_oLock);
        for (const Entry& e : s_aCache)
            if (e.m_pBase == p_pBase && e.m_sSuffix == p_sSuffix) return e.m_pResult;
    }
    const std::string* pResult = InternStatusText(*p_pBase + p_sSuffix);
    const std::lock_guard<std::mutex> oGuard(s_oLock);
    s_aCache.push_back(Entry{p_pBase, p_sSuffix, pResult});
    return pResult;
}

const std::string* InternStatusLiteral(const char* p_sLiteral) {
    thread_local std::vector<std::pair<const char*, const std::string*>> t_aCache;
    for (const auto& [p, pText] : t_aCache)
        if (p == p_sLiteral) return pText;
    const std::string* pText = InternStatusText(p_sLiteral);
    t_aCache.emplace_back(p_sLiteral, pText);
    return pText;
}

namespace {

const std::string& EmptyComment() {
    static const std::string s_sEmpty;
    return s_sEmpty;
}

std::string CombineParts(const std::string& p_sHeader, const std::string& p_sOld, const std::string& p_sS,
                         const std::string& p_sT) {
    std::string s;
    auto add = [&s](const std::string& p_sPart) {
        if (p_sPart.empty()) return;
        if (!s.empty()) s += ";";
        s += p_sPart;
    };
    add(p_sHeader);
    if (!p_sOld.empty()) add("O:" + p_sOld);
    if (!p_sS.empty()) add("S:" + p_sS);
    if (!p_sT.empty()) add("T:" + p_sT);
    return s;
}

}  // namespace

// ---- line records --------------------------------------------------------------------------

void TQVLineInfoObject::Assign(const TQVLineInfoObject& p_oSource) {
    m_iLine = p_oSource.m_iLine;
    m_iTouchCount = p_oSource.m_iTouchCount;
    m_kCompareStatus = p_oSource.m_kCompareStatus;
    m_iMatchingIndex = p_oSource.m_iMatchingIndex;
    m_kMatchedInPhase = p_oSource.m_kMatchedInPhase;
}

void TQVLineInfoObject::Clear() {
    m_iLine = -1;
    m_iTouchCount = 0;
    m_kCompareStatus = icsNone;
    m_iMatchingIndex = -1;
    m_kMatchedInPhase = lmpNotMatched;
}

int TQVLineInfoObject::GetStatusLevel(TQVIntermediateCompareStatus p_kStatus) {
    switch (p_kStatus) {
    case icsNone: return 0;
    case icsUnique: return 1;
    case icsIsolatedKey: return 2;
    case icsWeakKey: return 4;
    case icsUpgradedKey: return 5;
    case icsStrongKey: return 7;
    case icsMatchNearWeakKey: return 3;
    case icsMatchNearStrongKey: return 6;
    }
    return 0;
}

void TQVLineInfoObject::UpgradeStatus(TQVIntermediateCompareStatus p_kNewStatus) {
    if (GetStatusLevel(p_kNewStatus) > GetStatusLevel(m_kCompareStatus)) m_kCompareStatus = p_kNewStatus;
}

void TQVLineInfoObject::AddNewDebugComment(const std::string& p_sText) {
    if (!g_bRecordCompareDebugComments) return;
    if (!m_oDebugComment) m_oDebugComment = std::make_unique<std::string>();
    AppendDebugPiece(*m_oDebugComment, MakeLineDebugComment(p_sText));
}

const std::string& TQVLineInfoObject::DebugComment() const {
    return m_oDebugComment ? *m_oDebugComment : EmptyComment();
}

// ---- rows ----------------------------------------------------------------------------------

static_assert(sizeof(TQVCompareLineResult) <= kRowSlotBytes, "a row fits its slot");

void* TQVCompareLineResult::operator new(std::size_t p_iBytes) {
    return p_iBytes <= kRowSlotBytes ? AllocateRowSlot() : ::operator new(p_iBytes);
}

void TQVCompareLineResult::operator delete(void* p_pRow, std::size_t p_iBytes) noexcept {
    if (!p_pRow) return;
    if (p_iBytes <= kRowSlotBytes) FreeRowSlot(p_pRow);
    else ::operator delete(p_pRow, p_iBytes);
}

namespace {

// The debug comments of the rows that have one, by row.
class TQVRowDebugComments {
public:
    const std::string& Get(const TQVCompareLineResult* p_pRow) {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        auto it = m_oComments.find(p_pRow);
        return it != m_oComments.end() ? it->second : EmptyComment();
    }
    void Set(const TQVCompareLineResult* p_pRow, const std::string& p_sValue) {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        m_oComments[p_pRow] = p_sValue;
    }
    void Erase(const TQVCompareLineResult* p_pRow) {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        m_oComments.erase(p_pRow);
    }

private:
    std::mutex m_oLock;
    std::unordered_map<const TQVCompareLineResult*, std::string> m_oComments;  // nodes stay put
};

TQVRowDebugComments& RowDebugComments() {
    static TQVRowDebugComments* s_pComments = new TQVRowDebugComments;  // outlives every row
    return *s_pComments;
}

}  // namespace

TQVCompareLineResult::~TQVCompareLineResult() {
    if (m_bHasDebugComment) RowDebugComments().Erase(this);
}

void TQVCompareLineResult::Clear() {
    SetSourceText(WideStringView());
    SetTargetText(WideStringView());
    m_iSourceLine = m_iTargetLine = -1;
    m_kStatus = clsNone;
    m_pStatusText = &EmptyComment();
    SetDebugComment(std::string());
    m_bHighlight = false;
}

const std::string& TQVCompareLineResult::DebugComment() const {
    return m_bHasDebugComment ? RowDebugComments().Get(this) : EmptyComment();
}

void TQVCompareLineResult::SetDebugComment(const std::string& p_sValue) {
    if (!p_sValue.empty()) {
        RowDebugComments().Set(this, p_sValue);
        m_bHasDebugComment = true;
    } else if (m_bHasDebugComment) {
        RowDebugComments().Erase(this);
        m_bHasDebugComment = false;
    }
}

void TQVCompareLineResult::Assign(const TQVCompareLineResult& p_oSource) {
    m_pSourceText = p_oSource.m_pSourceText;
    m_iSourceLength = p_oSource.m_iSourceLength;
    m_pTargetText = p_oSource.m_pTargetText;
    m_iTargetLength = p_oSource.m_iTargetLength;
    m_iSourceLine = p_oSource.m_iSourceLine;
    m_iTargetLine = p_oSource.m_iTargetLine;
    m_kStatus = p_oSource.m_kStatus;
    m_pStatusText = p_oSource.m_pStatusText;
    SetDebugComment(p_oSource.DebugComment());
    m_bHighlight = p_oSource.m_bHighlight;
}

void TQVCompareLineResultCopy::Assign(const TQVCompareLineResult& p_oSource) {
    TQVCompareLineResult::Assign(p_oSource);
    if (const auto* pCopy = dynamic_cast<const TQVCompareLineResultCopy*>(&p_oSource)) m_iBlockID = pCopy->m_iBlockID;
}

void TQVCompareLineResult::MakeLineOnlyInSource() {
    m_iTargetLine = -1;
    SetTargetText(WideStringView());
    m_kStatus = clsOnlyInSource;
}

void TQVCompareLineResult::MakeLineOnlyInTarget() {
    m_iSourceLine = -1;
    SetSourceText(WideStringView());
    m_kStatus = clsOnlyInTarget;
}

void TQVCompareLineResult::AddNewDebugComment(const std::string& p_sText) {
    if (!g_bRecordCompareDebugComments) return;
    std::string s = DebugComment();
    AppendDebugPiece(s, MakeDebugComment(p_sText));
    SetDebugComment(s);
}

void TQVCompareLineResult::CombineDebugComments(const std::string& p_sHeader, const std::string& p_sS,
                                                const std::string& p_sT) {
    if (!g_bRecordCompareDebugComments) return;
    std::string s = "[";
    s += CombineParts(p_sHeader, DebugComment(), p_sS, p_sT);
    s += "]";
    SetDebugComment(s);
}

// ---- result list ---------------------------------------------------------------------------

TQVCompareLineResult* TQVLineResultList::GetRelativeLineResult(TQVCompareLineResult* p_pLineResult,
                                                               int p_iOffset) const {
    if (!p_pLineResult) return nullptr;
    return Items(p_pLineResult->PositionInList() + p_iOffset);
}

TQVCompareLineResult* TQVLineResultList::FetchNextLineResult(int& p_iIndex) const {
    ++p_iIndex;
    return Items(p_iIndex);
}

int TQVLineResultList::LinesBetween(TQVCompareLineResult* p_pLineResult1, TQVCompareLineResult* p_pLineResult2) const {
    if (!p_pLineResult1 && !p_pLineResult2)
        throw EQVInvalidCall(u"TQVLineResultList.LinesBetween called with LineResult1 = nil & LineResult2 = nil");
    if (!p_pLineResult1) throw EQVInvalidCall(u"TQVLineResultList.LinesBetween called with LineResult1 = nil");
    if (!p_pLineResult2) throw EQVInvalidCall(u"TQVLineResultList.LinesBetween called with LineResult2 = nil");
    return p_pLineResult2->PositionInList() - p_pLineResult1->PositionInList() + 1;
}

WideStringView TQVLineResultList::KeepText(WideString p_wsText) {
    auto oStore = std::make_shared<const WideString>(std::move(p_wsText));
    WideStringView wsView(*oStore);
    m_aoTextStores.push_back(std::move(oStore));
    return wsView;
}

void TQVLineResultList::Clear() {
    TQVPositionAwareItemList::Clear();
    m_aoTextStores.clear();
}

// ---- reading -------------------------------------------------------------------------------

TQVCompareFileLines SplitCompareLines(std::shared_ptr<const WideString> p_oText) {
    TQVCompareFileLines oLines;
    const WideString& ws = *p_oText;
    oLines.m_awsLines.reserve(static_cast<std::size_t>(std::count(ws.begin(), ws.end(), u'\n')) + 1);
    AdviseLargeBuffer(oLines.m_awsLines.data(), oLines.m_awsLines.capacity() * sizeof(WideStringView));
    std::size_t iStart = 0;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        if (ws[i] != u'\n') continue;
        std::size_t iEnd = i;
        if (iEnd > iStart && ws[iEnd - 1] == u'\r') --iEnd;
        oLines.m_awsLines.emplace_back(ws.data() + iStart, iEnd - iStart);
        iStart = i + 1;
    }
    oLines.m_awsLines.emplace_back(ws.data() + iStart, ws.size() - iStart);
    oLines.m_oText = std::move(p_oText);
    return oLines;
}

TQVCompareFileLines ReadCompareFileLines(const WideString& p_sFileName) {
    std::FILE* pFile = std::fopen(WideToFileName(p_sFileName).c_str(), "rb");
    if (!pFile) {
        const int iError = errno;
        throw EInOutError(u"Cannot open file \"" + p_sFileName + u"\". " + Utf8ToWide(std::strerror(iError)));
    }
    long iSize = 0;
    if (std::fseek(pFile, 0, SEEK_END) == 0) iSize = std::max(0L, std::ftell(pFile));
    std::rewind(pFile);
    auto oText = std::make_shared<WideString>();
    // The file is decoded in pieces straight into the text, which is written once.
    enum class Encoding { Unknown, Ansi, Utf16, Utf8 } kEncoding = Encoding::Unknown;
    std::string sUtf8;  // UTF-8 is decoded as a whole: a sequence may cross a piece
    unsigned char aBytes[1 << 16];
    char16_t aUnits[1 << 16];
    int iPendingByte = -1;  // first byte of a UTF-16 unit split between pieces
    std::size_t n = 0;
    while ((n = std::fread(aBytes, 1, sizeof aBytes, pFile)) > 0) {
        std::size_t iFrom = 0;
        if (kEncoding == Encoding::Unknown) {
            if (n >= 2 && aBytes[0] == 0xFF && aBytes[1] == 0xFE) {
                kEncoding = Encoding::Utf16;
                oText->reserve(static_cast<std::size_t>(iSize) / 2);
                AdviseLargeBuffer(oText->data(), oText->capacity() * sizeof(char16_t));
                iFrom = 2;
            } else if (n >= 3 && aBytes[0] == 0xEF && aBytes[1] == 0xBB && aBytes[2] == 0xBF) {
                kEncoding = Encoding::Utf8;
                sUtf8.reserve(static_cast<std::size_t>(iSize));
                iFrom = 3;
            } else {
                kEncoding = Encoding::Ansi;
                oText->reserve(static_cast<std::size_t>(iSize));
                AdviseLargeBuffer(oText->data(), oText->capacity() * sizeof(char16_t));
            }
        }
        const std::string_view sPiece(reinterpret_cast<const char*>(aBytes) + iFrom, n - iFrom);
        switch (kEncoding) {
        case Encoding::Ansi: {
            static const WideString s_wsTable = [] {
                std::string sAll(256, '\0');
                for (int i = 0; i < 256; ++i) sAll[i] = static_cast<char>(i);
                return AnsiToWide(sAll);
            }();
            // Decoded in place at the end of the text, which has room for the whole file.
            const std::size_t iAt = oText->size();
            oText->resize(iAt + sPiece.size());
            char16_t* pOut = oText->data() + iAt;
            unsigned char iHigh = 0;
            for (unsigned char b : sPiece) iHigh |= b;
            if (iHigh < 0x80) {
                // Plain ASCII, the same in the code page: widened without the table.
                for (unsigned char b : sPiece) *pOut++ = b;
            } else {
                for (unsigned char b : sPiece) *pOut++ = s_wsTable[b];
            }
            break;
        }
        case Encoding::Utf8: sUtf8.append(sPiece); break;
        case Encoding::Utf16: {
            std::size_t k = 0;
            for (unsigned char b : sPiece) {
                if (iPendingByte < 0) {
                    iPendingByte = b;
                    continue;
                }
                aUnits[k++] = static_cast<char16_t>(iPendingByte | b << 8);
                iPendingByte = -1;
            }
            oText->append(aUnits, k);
            break;
        }
        case Encoding::Unknown: break;
        }
    }
    const bool bFailed = std::ferror(pFile) != 0;
    std::fclose(pFile);
    if (bFailed) throw EInOutError(u"Unable to read from file \"" + p_sFileName + u"\"");
    if (iPendingByte >= 0) oText->push_back(static_cast<char16_t>(iPendingByte));  // an odd last byte
    if (kEncoding == Encoding::Utf8) *oText = Utf8ToWide(sUtf8);
    return SplitCompareLines(std::move(oText));
}

// ---- phase 1 -------------------------------------------------------------------------------

namespace {

TQVCompareLineResult* NewRow(WideStringView p_wsSource, int p_iSourceLine, WideStringView p_wsTarget,
                             int p_iTargetLine, TQVCompareLineStatus p_kStatus, const char* p_sTag) {
    auto* pRow = new TQVCompareLineResult;
    pRow->SetSourceText(p_wsSource);
    pRow->SetSourceLine(p_iSourceLine);
    pRow->SetTargetText(p_wsTarget);
    pRow->SetTargetLine(p_iTargetLine);
    pRow->SetStatus(p_kStatus);
    pRow->SetStatusText(p_sTag);
    return pRow;
}

}  // namespace

int ReadFilesAndMatchLeadingLines(const std::vector<WideStringView>& p_awsSource,
                                  const std::vector<WideStringView>& p_awsTarget, TQVLineList& p_oSourceLines,
                                  TQVLineList& p_oTargetLines, TQVLineResultList& p_oResults) {
    const std::size_t nSource = p_awsSource.size();
    const std::size_t nTarget = p_awsTarget.size();
    std::size_t iStep = 0;
    int iLast = -1;
    // The equal head needs no line lists: identical files are compared in one pass.
    while (iStep < nSource && iStep < nTarget && p_awsSource[iStep] == p_awsTarget[iStep]) {
        const int iLine = static_cast<int>(iStep);
        p_oResults.Add(NewRow(p_awsSource[iStep], iLine, p_awsTarget[iStep], iLine, clsEqual, "=B"));
        iLast = iLine;
        ++iStep;
    }
    p_oSourceLines.reserve(nSource - std::min(nSource, iStep));
    p_oTargetLines.reserve(nTarget - std::min(nTarget, iStep));
    AdviseLargeBuffer(p_oSourceLines.data(), p_oSourceLines.capacity() * sizeof(TQVLineEntry));
    AdviseLargeBuffer(p_oTargetLines.data(), p_oTargetLines.capacity() * sizeof(TQVLineEntry));
    for (std::size_t i = iStep; i < nSource; ++i)
        p_oSourceLines.push_back(TQVLineEntry{p_awsSource[i], TQVLineInfoObject(static_cast<int>(i))});
    for (std::size_t i = iStep; i < nTarget; ++i)
        p_oTargetLines.push_back(TQVLineEntry{p_awsTarget[i], TQVLineInfoObject(static_cast<int>(i))});
    return iLast;
}

// ---- phase 2 -------------------------------------------------------------------------------

void ExtractMatchingTrailingLines(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines,
                                  std::vector<std::unique_ptr<TQVCompareLineResult>>& p_aoTrailing) {
    while (!p_oSourceLines.empty() && !p_oTargetLines.empty() &&
           p_oSourceLines.back().m_wsText == p_oTargetLines.back().m_wsText) {
        const TQVLineEntry& oSource = p_oSourceLines.back();
        const TQVLineEntry& oTarget = p_oTargetLines.back();
        p_aoTrailing.emplace_back(NewRow(oSource.m_wsText, oSource.m_oInfo.Line(), oTarget.m_wsText,
                                         oTarget.m_oInfo.Line(), clsEqual, ""));
        p_oSourceLines.pop_back();
        p_oTargetLines.pop_back();
    }
}

// ---- phase 3 -------------------------------------------------------------------------------

void ApplyIntermediateStatus(TQVIntermediateCompareStatus p_kStatus, TQVCompareLineResult& p_oRow) {
    switch (p_kStatus) {
    case icsUnique: p_oRow.SetStatus(clsOnlyInSource); p_oRow.SetStatusText("<S"); return;
    case icsIsolatedKey: p_oRow.SetStatus(clsEqual); p_oRow.SetStatusText("I"); return;
    case icsWeakKey: p_oRow.SetStatus(clsEqual); p_oRow.SetStatusText("=W"); return;
    case icsUpgradedKey: p_oRow.SetStatus(clsEqual); p_oRow.SetStatusText("=U"); return;
    case icsStrongKey: p_oRow.SetStatus(clsEqual); p_oRow.SetStatusText("=S"); return;
    case icsMatchNearWeakKey: p_oRow.SetStatus(clsEqual); p_oRow.SetStatusText("nW"); return;
    case icsMatchNearStrongKey: p_oRow.SetStatus(clsEqual); p_oRow.SetStatusText("nS"); return;
    case icsNone: break;
    }
    p_oRow.SetStatus(clsNone);
    p_oRow.SetStatusText("?");
}

namespace {

std::uint64_t PackUnits(WideStringView p_ws, std::size_t p_iFrom) {
    std::uint64_t k = 0;
    for (std::size_t i = p_iFrom; i < p_iFrom + 4; ++i) k = (k << 16) | (i < p_ws.size() ? p_ws[i] : 0);
    return k;
}

std::uint64_t HashLine(WideStringView p_ws) { return std::hash<WideStringView>()(p_ws); }

// How often each source text occurs in each line list: an open-addressing table of the
// distinct source texts. A target text the source lacks cannot be a key and is not kept.
class TQVLineCounts {
public:
    TQVLineCounts(const TQVLineList& p_oSource, const TQVLineList& p_oTarget) : m_oSource(p_oSource) {
        std::size_t iCapacity = 16;
        while (iCapacity < p_oSource.size() + p_oSource.size() / 2) iCapacity *= 2;
        m_aSlots.assign(iCapacity, Slot{0, -1, -1, 0, 0});
        for (std::size_t i = 0; i < p_oSource.size(); ++i) {
            const WideStringView ws = p_oSource[i].m_wsText;
            Slot* p = Find(ws, HashLine(ws), true);
            if (p->m_iSource < 0) p->m_iSource = static_cast<int>(i);
            if (p->m_iSourceCount < 2) ++p->m_iSourceCount;
        }
        for (std::size_t j = 0; j < p_oTarget.size(); ++j) {
            const WideStringView ws = p_oTarget[j].m_wsText;
            Slot* p = Find(ws, HashLine(ws), false);
            if (!p) continue;
            if (p->m_iTarget < 0) p->m_iTarget = static_cast<int>(j);
            if (p->m_iTargetCount < 2) ++p->m_iTargetCount;
        }
    }
    // Calls p_fKey(source index, target index) for each text that occurs exactly once in
    // each list.
    template <class F>
    void ForEachKey(F p_fKey) const {
        for (const Slot& o : m_aSlots)
            if (o.m_iSourceCount == 1 && o.m_iTargetCount == 1) p_fKey(o.m_iSource, o.m_iTarget);
    }

private:
    struct Slot {
        std::uint32_t m_iHash;
        int m_iSource;  // first source line with the text; -1 for a free slot
        int m_iTarget;  // first target line with the text, or -1
        std::uint16_t m_iSourceCount;  // 0, 1, or 2 for more
        std::uint16_t m_iTargetCount;
    };
    // The slot of the text; a free slot is claimed for it when p_bAdd, else nullptr.
    Slot* Find(WideStringView p_ws, std::uint64_t p_iHash, bool p_bAdd) {
        const std::size_t iMask = m_aSlots.size() - 1;
        const auto iTag = static_cast<std::uint32_t>(p_iHash >> 32);
        for (std::size_t i = p_iHash & iMask;; i = (i + 1) & iMask) {
            Slot& o = m_aSlots[i];
            if (o.m_iSource < 0) {
                if (!p_bAdd) return nullptr;
                o.m_iHash = iTag;
                return &o;
            }
            if (o.m_iHash == iTag && m_oSource[o.m_iSource].m_wsText == p_ws) return &o;
        }
    }
    const TQVLineList& m_oSource;
    TQVLargeVector<Slot> m_aSlots;
};

// A key with its text's first eight code units packed for quick ordering.
struct TQVSortedKey {
    std::uint64_t m_iHead1;
    std::uint64_t m_iHead2;
    WideStringView m_wsText;
    TQVLinePairObject m_oPair;
};

// The keys (texts that occur exactly once in each line list) in ascending ordinal order of
// their texts. Counting by hash gives the same keys as walking two sorted copies of the
// lists; only the keys need sorting.
std::vector<TQVLinePairObject> FindKeys(const TQVLineList& p_oSource, const TQVLineList& p_oTarget) {
    TQVLargeVector<TQVSortedKey> aKeys;
    {
        const TQVLineCounts oCounts(p_oSource, p_oTarget);
        std::size_t iKeys = 0;
        oCounts.ForEachKey([&iKeys](int, int) { ++iKeys; });
        aKeys.reserve(iKeys);
        oCounts.ForEachKey([&](int i, int j) {
            const WideStringView ws = p_oTarget[j].m_wsText;
            aKeys.push_back(TQVSortedKey{PackUnits(ws, 0), PackUnits(ws, 4), ws, TQVLinePairObject{i, j}});
        });
    }
    // Packed heads order like the texts; a shorter text padded with zeros ties with one
    // holding real zeros there, which the full comparison then decides.
    std::sort(aKeys.begin(), aKeys.end(), [](const TQVSortedKey& x, const TQVSortedKey& y) {
        if (x.m_iHead1 != y.m_iHead1) return x.m_iHead1 < y.m_iHead1;
        if (x.m_iHead2 != y.m_iHead2) return x.m_iHead2 < y.m_iHead2;
        // Equal heads of two texts of eight units or more are equal units: the rest decides.
        if (x.m_wsText.size() >= 8 && y.m_wsText.size() >= 8) return x.m_wsText.substr(8) < y.m_wsText.substr(8);
        return x.m_wsText < y.m_wsText;
    });
    std::vector<TQVLinePairObject> aoPairs;
    aoPairs.reserve(aKeys.size());
    AdviseLargeBuffer(aoPairs.data(), aoPairs.capacity() * sizeof(TQVLinePairObject));
    for (const TQVSortedKey& o : aKeys) aoPairs.push_back(o.m_oPair);
    return aoPairs;
}

// The equal neighbours of a key: pairs at offsets p_iStep, 2 p_iStep, ... whose texts agree
// and that are both still unmatched.
int CountNeighbours(const TQVLineList& p_oSource, const TQVLineList& p_oTarget, int p_iSource, int p_iTarget,
                    int p_iStep) {
    int n = 0;
    for (;;) {
        const long long s = p_iSource + static_cast<long long>(n + 1) * p_iStep;
        const long long t = p_iTarget + static_cast<long long>(n + 1) * p_iStep;
        if (s < 0 || t < 0 || s >= static_cast<long long>(p_oSource.size()) ||
            t >= static_cast<long long>(p_oTarget.size()))
            break;
        const TQVLineEntry& oS = p_oSource[static_cast<std::size_t>(s)];
        const TQVLineEntry& oT = p_oTarget[static_cast<std::size_t>(t)];
        if (oS.m_wsText != oT.m_wsText || oS.m_oInfo.CompareStatus() != icsNone ||
            oT.m_oInfo.CompareStatus() != icsNone)
            break;
        ++n;
    }
    return n;
}

void CountEqualNeighbourLines(const TQVLineList& p_oSource, const TQVLineList& p_oTarget, const TQVLinePairObject& p_oKey,
                              int& p_iAbove, int& p_iBelow) {
    p_iAbove = p_iBelow = 0;
    if (p_oSource[p_oKey.m_iLineIndex1].m_oInfo.CompareStatus() != icsNone ||
        p_oTarget[p_oKey.m_iLineIndex2].m_oInfo.CompareStatus() != icsNone)
        return;
    p_iAbove = CountNeighbours(p_oSource, p_oTarget, p_oKey.m_iLineIndex1, p_oKey.m_iLineIndex2, -1);
    p_iBelow = CountNeighbours(p_oSource, p_oTarget, p_oKey.m_iLineIndex1, p_oKey.m_iLineIndex2, 1);
}

// Marks p_iCount lines from each start as matched to the line at the same offset.
void MarkMatchedLineRange(TQVLineList& p_oSource, TQVLineList& p_oTarget, int p_iSourceStart, int p_iTargetStart,
                          int p_iCount, TQVIntermediateCompareStatus p_kStatus) {
    for (int i = 0; i < p_iCount; ++i) {
        TQVLineInfoObject& oS = p_oSource[p_iSourceStart + i].m_oInfo;
        oS.UpgradeStatus(p_kStatus);
        oS.SetMatchingIndex(p_iTargetStart + i);
        oS.AddNewDebugComment("MLP1");
        TQVLineInfoObject& oT = p_oTarget[p_iTargetStart + i].m_oInfo;
        oT.UpgradeStatus(p_kStatus);
        oT.SetMatchingIndex(p_iSourceStart + i);
        oT.AddNewDebugComment("MLP2");
    }
}

void ExtendKeyMatches(TQVLineList& p_oSource, TQVLineList& p_oTarget, const std::vector<TQVLinePairObject>& p_aoKeys) {
    for (const TQVLinePairObject& oKey : p_aoKeys) {
        int iAbove = 0, iBelow = 0;
        CountEqualNeighbourLines(p_oSource, p_oTarget, oKey, iAbove, iBelow);
        const int iTotal = iAbove + iBelow;
        if (iTotal == 0) continue;  // not a key after all; phase 4 may still pair it
        TQVIntermediateCompareStatus kKey = icsIsolatedKey;
        TQVIntermediateCompareStatus kNear = icsMatchNearWeakKey;
        if (iTotal > 5) {
            kKey = icsStrongKey;
            kNear = icsMatchNearStrongKey;
        } else if (iTotal >= 2) {
            kKey = icsWeakKey;
        }
        const int s = oKey.m_iLineIndex1;
        const int t = oKey.m_iLineIndex2;
        MarkMatchedLineRange(p_oSource, p_oTarget, s - iAbove, t - iAbove, iAbove, kNear);
        MarkMatchedLineRange(p_oSource, p_oTarget, s, t, 1, kKey);
        MarkMatchedLineRange(p_oSource, p_oTarget, s + 1, t + 1, iBelow, kNear);
    }
}

}  // namespace

void MatchUniqueLines(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines, TQVLineResultList& p_oResults) {
    const std::vector<TQVLinePairObject> aoKeys = FindKeys(p_oSourceLines, p_oTargetLines);
    ExtendKeyMatches(p_oSourceLines, p_oTargetLines, aoKeys);
    for (TQVLineEntry& oSource : p_oSourceLines) {
        TQVLineInfoObject& oInfo = oSource.m_oInfo;
        if (oInfo.CompareStatus() == icsNone) continue;
        TQVLineEntry& oTarget = p_oTargetLines[oInfo.MatchingIndex()];
        oInfo.SetMatchedInPhase(lmpCompareLinesPhase);
        oTarget.m_oInfo.SetMatchedInPhase(lmpCompareLinesPhase);
        auto* pRow = NewRow(oSource.m_wsText, oInfo.Line(), oTarget.m_wsText, oTarget.m_oInfo.Line(), clsNone, "");
        ApplyIntermediateStatus(oInfo.CompareStatus(), *pRow);
        p_oResults.Add(pRow);
    }
}

// ---- driver --------------------------------------------------------------------------------

namespace {

void TrimLines(std::vector<WideStringView>& p_awsLines) {
    for (WideStringView& ws : p_awsLines) {
        std::size_t n = ws.size();
        while (n > 0 && ws[n - 1] <= u' ') --n;
        ws = ws.substr(0, n);
    }
}

void DropEmptyLastRow(TQVLineResultList& p_oResults) {
    const int iLast = p_oResults.Count() - 1;
    TQVCompareLineResult* pRow = p_oResults.Items(iLast);
    if (pRow && pRow->SourceText().empty() && pRow->TargetText().empty()) p_oResults.Remove(iLast);
}

}  // namespace

void RunLineComparisonOnLines(TQVCompareFileLines p_oSource, TQVCompareFileLines p_oTarget,
                              TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces) {
    if (p_bIgnoreTrailingSpaces) {
        TrimLines(p_oSource.m_awsLines);
        TrimLines(p_oTarget.m_awsLines);
    }
    p_oResults.KeepTextStore(p_oSource.m_oText);
    p_oResults.KeepTextStore(p_oTarget.m_oText);
    const bool bOptimize = g_bOptimizeMovedBlocks;

    // Every row shows a line of its own on at least one side: room for all of them at once
    // spares the list its growing copies.
    p_oResults.SetCapacity(p_oResults.Count() + static_cast<int>(p_oSource.m_awsLines.size() + p_oTarget.m_awsLines.size()));
    TQVBlockResultList oBlocks;
    TQVLineList oSourceLines, oTargetLines;
    std::vector<std::unique_ptr<TQVCompareLineResult>> aoTrailing;
    const int iLast =
        ReadFilesAndMatchLeadingLines(p_oSource.m_awsLines, p_oTarget.m_awsLines, oSourceLines, oTargetLines, p_oResults);
    std::vector<WideStringView>().swap(p_oSource.m_awsLines);
    std::vector<WideStringView>().swap(p_oTarget.m_awsLines);
    ExtractMatchingTrailingLines(oSourceLines, oTargetLines, aoTrailing);
    MatchUniqueLines(oSourceLines, oTargetLines, p_oResults);
    BuildFinalLineResults(oSourceLines, oTargetLines, p_oResults, oBlocks, iLast + 1);
    TQVLineList().swap(oSourceLines);
    TQVLineList().swap(oTargetLines);
    if (bOptimize) OptimizeMovedBlocks(p_oResults, oBlocks);
    // The trailing rows were found from the end: the topmost comes last.
    for (auto it = aoTrailing.rbegin(); it != aoTrailing.rend(); ++it) {
        (*it)->SetStatusText("=E");
        p_oResults.Add(it->release());
    }
    DropEmptyLastRow(p_oResults);
}

void RunLineComparison(const WideString& p_sSourceFileName, const WideString& p_sTargetFileName,
                       TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces) {
    TQVCompareFileLines oSource = ReadCompareFileLines(p_sSourceFileName);
    TQVCompareFileLines oTarget = ReadCompareFileLines(p_sTargetFileName);
    RunLineComparisonOnLines(std::move(oSource), std::move(oTarget), p_oResults, p_bIgnoreTrailingSpaces);
}

void RunLineComparisonOnTexts(const WideString& p_wsSourceText, const WideString& p_wsTargetText,
                              TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces) {
    RunLineComparisonOnLines(SplitCompareLines(std::make_shared<const WideString>(p_wsSourceText)),
                             SplitCompareLines(std::make_shared<const WideString>(p_wsTargetText)), p_oResults,
                             p_bIgnoreTrailingSpaces);
}

}  // namespace qv
