// The driver of the line comparison engine, the line records, the result rows and the
// phases of equal leading lines, equal trailing lines and key lines.
#include "QVLineCompare.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "QVCommonExceptions.h"
#include "QVCompareBlocks.h"
#include "QVLineSimilarity.h"
#include "QVRowSlab.h"
#include "QVFileNames.h"

namespace qv {

// Turns two texts into one list of rows that pair source lines with target lines. Each entry point
// ends in RunLineComparisonOnLines: equal leading lines become rows at once, equal trailing lines
// are set aside, texts found once per side anchor runs of equal lines, and BuildFinalLineResults
// gets the rest. The phases share two line lists, whose records carry status and partner index,
// and each phase works on what the one before left, so their order matters. Lines are views into
// the whole texts, so the result list must hold those texts while its rows are in use.
bool g_bRecordCompareDebugComments = false;
int g_iCompareDebugSequence = 0;

// With the counter at 4, "key" gives "~key`5" and an empty text gives "`5". The counter is shared
// with MakeDebugComment, so the numbers put line comments and row comments into one common order.
std::string MakeLineDebugComment(const std::string& p_sText) {
    ++g_iCompareDebugSequence;
    std::string s = p_sText.empty() ? std::string() : "~" + p_sText;
    return s + "`" + std::to_string(g_iCompareDebugSequence);
}

std::string MakeDebugComment(const std::string& p_sText) {
    ++g_iCompareDebugSequence;
    return p_sText + "`" + std::to_string(g_iCompareDebugSequence);
}

// Pieces are joined with a bar: "a" followed by "b" becomes "a|b". An empty piece changes nothing,
// so no stray separator can appear.
void AppendDebugPiece(std::string& p_sComment, const std::string& p_sPiece) {
    if (p_sPiece.empty()) return;
    if (!p_sComment.empty()) p_sComment += "|";
    p_sComment += p_sPiece;
}

// Equal texts give the same pointer, so interned texts can be compared by address. The nodes of an
// unordered_set do not move when it grows and nothing is erased here, so the pointer stays valid
// for as long as the static set exists.
const std::string* InternStatusText(const std::string& p_sText) {
    static std::mutex s_oLock;
    static std::unordered_set<std::string> s_oTexts;
    const std::lock_guard<std::mutex> oGuard(s_oLock);
    return &*s_oTexts.insert(p_sText).first;
}

// The cache compares the addresses of base and suffix, not their characters, so a hit builds no
// string. The suffix must therefore be a literal or another buffer whose content never changes;
// reusing a buffer for a new suffix would return the old result.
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
    // The lock is not held while the text is interned. Two threads that miss together may both add
    // an entry, but both entries hold the same interned pointer, so lookups give the same answer.
    const std::string* pResult = InternStatusText(*p_pBase + p_sSuffix);
    const std::lock_guard<std::mutex> oGuard(s_oLock);
    s_aCache.push_back(Entry{p_pBase, p_sSuffix, pResult});
    return pResult;
}

// Each thread keeps its own list keyed by the literal's address, so repeated calls take no lock.
// Two literals with equal text at different addresses get two entries that lead to one interned
// string.
const std::string* InternStatusLiteral(const char* p_sLiteral) {
    thread_local std::vector<std::pair<const char*, const std::string*>> t_aCache;
    for (const auto& [p, pText] : t_aCache)
        if (p == p_sLiteral) return pText;
    const std::string* pText = InternStatusText(p_sLiteral);
    t_aCache.emplace_back(p_sLiteral, pText);
    return pText;
}

namespace {

// Gives functions that return a reference, or rows that store a pointer, an empty string that
// lives beyond the call. Being local to the function, it is created on first use, whatever the
// order in which other statics start.
const std::string& EmptyComment() {
    static const std::string s_sEmpty;
    return s_sEmpty;
}

// A header "M" with an empty old comment, "a" for the source and "b" for the target gives
// "M;S:a;T:b". The labels are added after the test for empty, so a missing part leaves no bare
// label behind.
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

// ---- line texts ----------------------------------------------------------------------------

namespace {

// The caller must have four readable units at p. The copy through memcpy is needed because the
// address need not be aligned for a 64-bit read.
std::uint64_t LoadUnits(const char16_t* p) {
    std::uint64_t k;
    std::memcpy(&k, p, sizeof k);
    return k;
}

// The index of the first unit in which two words of four units differ (x != y).
std::size_t FirstDifferentUnit(std::uint64_t x, std::uint64_t y) {
    if constexpr (std::endian::native == std::endian::little) {
        // In little-endian order the first unit in memory sits in the lowest 16 bits. If the units
        // differ first at index 2, the XOR has between 32 and 47 trailing zeros, and dividing by
        // 16 gives 2.
        return static_cast<std::size_t>(std::countr_zero(x ^ y)) / 16;
    } else {
        // In big-endian order the first unit sits in the highest bits, so the leading zeros are
        // counted instead.
        return static_cast<std::size_t>(std::countl_zero(x ^ y)) / 16;
    }
}

}  // namespace

// The test is bit for bit, with no case folding or normalisation. Unequal lengths end it early,
// and the test for empty keeps the null data pointer of a default view away from memcmp.
bool SameUnits(WideStringView p_wsA, WideStringView p_wsB) {
    return p_wsA.size() == p_wsB.size() &&
           (p_wsA.empty() || std::memcmp(p_wsA.data(), p_wsB.data(), p_wsA.size() * sizeof(char16_t)) == 0);
}

// Works in words of four units and finishes the tail unit by unit. For lengths 10 and 7 the limit
// is 7: one word covers units 0 to 3, then units 4 to 6 are compared singly, so no read passes the
// end of the shorter text.
std::size_t CommonPrefixUnits(WideStringView p_wsA, WideStringView p_wsB) {
    const std::size_t n = std::min(p_wsA.size(), p_wsB.size());
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint64_t x = LoadUnits(p_wsA.data() + i), y = LoadUnits(p_wsB.data() + i);
        if (x != y) return i + FirstDifferentUnit(x, y);
    }
    while (i < n && p_wsA[i] == p_wsB[i]) ++i;
    return i;
}

// Orders by the numeric value of the 16-bit units, independent of locale. When one text is the
// start of the other the shorter comes first, so "ab" sorts before "abc" and only equal texts give
// 0.
int CompareUnits(WideStringView p_wsA, WideStringView p_wsB) {
    const std::size_t i = CommonPrefixUnits(p_wsA, p_wsB);
    if (i < p_wsA.size() && i < p_wsB.size()) return p_wsA[i] < p_wsB[i] ? -1 : 1;
    return p_wsA.size() < p_wsB.size() ? -1 : (p_wsA.size() > p_wsB.size() ? 1 : 0);
}

// ---- line records --------------------------------------------------------------------------

int TQVLineInfoObject::GetStatusLevel(TQVIntermediateCompareStatus p_kStatus) {
    // The ranks run from 0 to 7 without ties. A line near a weak key (3) outranks an isolated key
    // (2) but not the weak key itself (4), and a line near a strong key (6) outranks an upgraded
    // key (5).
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

TQVLineList::TQVLineList(std::vector<WideStringView> p_awsLines, std::size_t p_iFirst)
    : m_awsLines(std::move(p_awsLines)), m_iFirst(std::min(p_iFirst, m_awsLines.size())), m_iCount(m_awsLines.size() - m_iFirst) {
    m_aoInfo.resize(m_iCount);
}

// With recording off the call returns before any string is built, the counter moves or an entry is
// made. With it on, the first comment for a line creates its map entry and later ones are
// appended.
void TQVLineList::AddNewDebugComment(std::size_t p_iIndex, const std::string& p_sText) {
    if (!g_bRecordCompareDebugComments) return;
    AppendDebugPiece(m_oComments[p_iIndex], MakeLineDebugComment(p_sText));
}

// Looks the index up with find, since operator[] would insert an entry and is not available in a
// const method.
const std::string& TQVLineList::DebugComment(std::size_t p_iIndex) const {
    auto it = m_oComments.find(p_iIndex);
    return it != m_oComments.end() ? it->second : EmptyComment();
}

// ---- rows ----------------------------------------------------------------------------------

static_assert(sizeof(TQVCompareLineResult) <= kRowSlotBytes, "a row fits its slot");

// A derived row may be larger than a slot, in which case the general heap serves it. The size
// check is what decides between the two, so operator delete has to repeat it exactly.
void* TQVCompareLineResult::operator new(std::size_t p_iBytes) {
    return p_iBytes <= kRowSlotBytes ? AllocateRowSlot() : ::operator new(p_iBytes);
}

// The size must be the one that operator new saw, or the memory goes back to the wrong allocator.
// When a derived row is deleted through a base pointer, a virtual destructor is what supplies the
// right size.
void TQVCompareLineResult::operator delete(void* p_pRow, std::size_t p_iBytes) noexcept {
    if (!p_pRow) return;
    if (p_iBytes <= kRowSlotBytes)
        FreeRowSlot(p_pRow);
    else
        ::operator delete(p_pRow, p_iBytes);
}

namespace {

// The debug comments of the rows that have one, by row.
class TQVRowDebugComments {
public:
    // The reference outlives the lock. It stays good until the same row's comment is set again or
    // erased, because adding entries for other rows does not move existing map nodes.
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
    // Entries are keyed by the row's address, and a freed slot may come to hold another row, so
    // the entry has to go with its row. The flag spares rows without a comment the lock and the
    // lookup.
    if (m_bHasDebugComment) RowDebugComments().Erase(this);
}

void TQVCompareLineResult::Clear() {
    SetSourceText(WideStringView());
    SetTargetText(WideStringView());
    // A line number of -1 stands for no line on that side.
    m_iSourceLine = m_iTargetLine = -1;
    m_kStatus = clsNone;
    // The status text is read through a pointer, so it is aimed at the shared empty string rather
    // than at null.
    m_pStatusText = &EmptyComment();
    SetDebugComment(std::string());
    m_bHighlight = false;
}

const std::string& TQVCompareLineResult::DebugComment() const {
    return m_bHasDebugComment ? RowDebugComments().Get(this) : EmptyComment();
}

// The flag and the table entry change together: the flag is true exactly while the row has an
// entry. DebugComment and the destructor look at the flag alone, so an entry must not be added or
// removed anywhere else.
void TQVCompareLineResult::SetDebugComment(const std::string& p_sValue) {
    if (!p_sValue.empty()) {
        RowDebugComments().Set(this, p_sValue);
        m_bHasDebugComment = true;
    } else if (m_bHasDebugComment) {
        RowDebugComments().Erase(this);
        m_bHasDebugComment = false;
    }
}

// Copies the pointers to the texts, not the units, so both rows then depend on the same text store
// staying alive. The row's position in its list is left as it was.
void TQVCompareLineResult::Assign(const TQVCompareLineResult& p_oSource) {
    m_pSourceText = p_oSource.m_pSourceText;
    m_iSourceLength = p_oSource.m_iSourceLength;
    m_pTargetText = p_oSource.m_pTargetText;
    m_iTargetLength = p_oSource.m_iTargetLength;
    m_iSourceLine = p_oSource.m_iSourceLine;
    m_iTargetLine = p_oSource.m_iTargetLine;
    m_kStatus = p_oSource.m_kStatus;
    m_pStatusText = p_oSource.m_pStatusText;
    // The comment lives in a table keyed by row address, so it needs its own entry for this row
    // instead of a plain member copy.
    SetDebugComment(p_oSource.DebugComment());
    m_bHighlight = p_oSource.m_bHighlight;
}

void TQVCompareLineResultCopy::Assign(const TQVCompareLineResult& p_oSource) {
    TQVCompareLineResult::Assign(p_oSource);
    // A plain row carries no block number. When one is assigned, the cast yields null and this
    // copy keeps the block number it had.
    if (const auto* pCopy = dynamic_cast<const TQVCompareLineResultCopy*>(&p_oSource)) m_iBlockID = pCopy->m_iBlockID;
}

// Removes the target half so that the row shows a source line alone. The status text is not
// touched, so a caller that wants another tag sets it separately.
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
    // A copy is taken because DebugComment returns a reference to the stored text or to the shared
    // empty string, and the latter must never be changed.
    std::string s = DebugComment();
    AppendDebugPiece(s, MakeDebugComment(p_sText));
    SetDebugComment(s);
}

// The row's present comment becomes the "O:" part of the new one. With "x`1" stored, header "H"
// and source comment "a", the result is "[H;O:x`1;S:a]"; combining again nests that whole bracket
// inside the next.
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
    // A null row gives null, so calls can be chained without a test in between. A negative offset
    // moves towards the start of the list.
    if (!p_pLineResult) return nullptr;
    return Items(p_pLineResult->PositionInList() + p_iOffset);
}

TQVCompareLineResult* TQVLineResultList::FetchNextLineResult(int& p_iIndex) const {
    // The index is advanced before the fetch, so a loop starts with -1 to get row 0, and
    // afterwards the index names the row just returned.
    ++p_iIndex;
    return Items(p_iIndex);
}

int TQVLineResultList::LinesBetween(TQVCompareLineResult* p_pLineResult1, TQVCompareLineResult* p_pLineResult2) const {
    if (!p_pLineResult1 && !p_pLineResult2)
        throw EQVInvalidCall(u"TQVLineResultList.LinesBetween called with LineResult1 = nil & LineResult2 = nil");
    if (!p_pLineResult1) throw EQVInvalidCall(u"TQVLineResultList.LinesBetween called with LineResult1 = nil");
    if (!p_pLineResult2) throw EQVInvalidCall(u"TQVLineResultList.LinesBetween called with LineResult2 = nil");
    // Both end rows are counted: positions 3 and 5 give 3, and a row with itself gives 1. If the
    // second row comes first the result is zero or negative, as positions 5 and 3 give -1.
    return p_pLineResult2->PositionInList() - p_pLineResult1->PositionInList() + 1;
}

WideStringView TQVLineResultList::KeepText(WideString p_wsText) {
    // The text moves into its store before the view is made. A short string keeps its units inside
    // the string object, so a view of the parameter would dangle once the function returns. Moving
    // the shared pointer into the list afterwards leaves the string where it is.
    auto oStore = std::make_shared<const WideString>(std::move(p_wsText));
    WideStringView wsView(*oStore);
    m_aoTextStores.push_back(std::move(oStore));
    return wsView;
}

void TQVLineResultList::Clear() {
    // The rows are dropped before the texts, because their views point into the stores released
    // next.
    TQVPositionAwareItemList::Clear();
    m_aoTextStores.clear();
}

// ---- reading -------------------------------------------------------------------------------

namespace {

// The first line feed in [p, e), or e.
const char16_t* FindLineFeed(const char16_t* p, const char16_t* e) {
#if defined(__SSE2__)
    const __m128i kFeed = _mm_set1_epi16(u'\n');
    // Eight units are loaded at a time, and only while at least eight remain, so the load never
    // reads past e. The plain loop below handles the last zero to seven units.
    for (; e - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int iMask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, kFeed));
        // The mask has two bits for each 16-bit unit. A first match in unit 3 sets bits 6 and 7,
        // so the zero count of 6 divided by 2 gives 3.
        if (iMask != 0) return p + std::countr_zero(static_cast<unsigned>(iMask)) / 2;
    }
#endif
    while (p < e && *p != u'\n') ++p;
    return p;
}

// The lines of a text with p_iLineFeeds line feeds in it.
TQVCompareFileLines SplitLines(std::shared_ptr<const WideString> p_oText, std::size_t p_iLineFeeds) {
    TQVCompareFileLines oLines;
    const WideString& ws = *p_oText;
    // A text with n line feeds has n + 1 lines, the last of them empty if the text ends in a feed:
    // "a\r\nb\n" gives "a", "b" and "". The feed count is used for this reservation alone; the
    // loop below finds the lines for itself.
    oLines.m_awsLines.reserve(p_iLineFeeds + 1);
    AdviseLargeBuffer(oLines.m_awsLines.data(), oLines.m_awsLines.capacity() * sizeof(WideStringView));
    const char16_t* const pBegin = ws.data();
    const char16_t* const pEnd = pBegin + ws.size();
    const char16_t* pStart = pBegin;
    for (const char16_t* p = FindLineFeed(pStart, pEnd); p < pEnd; p = FindLineFeed(pStart, pEnd)) {
        // A carriage return is dropped only directly before a line feed. The test against pStart
        // keeps an empty line from looking back into the line before it. A carriage return
        // elsewhere stays part of the text.
        const char16_t* pLineEnd = p > pStart && p[-1] == u'\r' ? p - 1 : p;
        oLines.m_awsLines.emplace_back(pStart, static_cast<std::size_t>(pLineEnd - pStart));
        pStart = p + 1;
    }
    // The rest after the last feed is a line too, even when it is empty, so an empty text yields
    // one empty line. A carriage return at the very end stays, since no feed follows it.
    oLines.m_awsLines.emplace_back(pStart, static_cast<std::size_t>(pEnd - pStart));
    // Moving the shared pointer hands over ownership without moving the string, so the views made
    // above remain valid for as long as the result holds the text.
    oLines.m_oText = std::move(p_oText);
    return oLines;
}

}  // namespace

TQVCompareFileLines SplitCompareLines(std::shared_ptr<const WideString> p_oText) {
    // The feeds must be counted before the next statement moves the pointer away.
    const std::size_t iFeeds = static_cast<std::size_t>(std::count(p_oText->begin(), p_oText->end(), u'\n'));
    return SplitLines(std::move(p_oText), iFeeds);
}

TQVCompareFileLines ReadCompareFileLines(const WideString& p_sFileName) {
    // The first piece decides the encoding by its leading bytes: FF FE means UTF-16 with the low
    // byte first, EF BB BF means UTF-8, and anything else is read in the ANSI code page. UTF-8
    // without its mark is therefore read as ANSI. A failure to open or read throws EInOutError.
    std::FILE* pFile = std::fopen(WideToFileName(p_sFileName).c_str(), "rb");
    if (!pFile) {
        // The error number is saved first, because building the message may call library functions
        // that overwrite it.
        const int iError = errno;
        throw EInOutError(u"Cannot open file \"" + p_sFileName + u"\". " + Utf8ToWide(std::strerror(iError)));
    }
    long iSize = 0;
    // The size serves only to reserve memory. If seeking fails, or the position comes back as -1,
    // it stays 0 and the buffers grow as the pieces arrive.
    if (std::fseek(pFile, 0, SEEK_END) == 0) iSize = std::max(0L, std::ftell(pFile));
    // Besides returning to the start, rewind clears the stream's error flag, so a failed seek is
    // not taken for a read error after the loop.
    std::rewind(pFile);
    auto oText = std::make_shared<WideString>();
    // The file is decoded in pieces and appended to the text, which is written once; the
    // line feeds are counted on the way.
    enum class Encoding { Unknown,
                          Ansi,
                          Utf16,
                          Utf8 } kEncoding = Encoding::Unknown;
    std::string sUtf8;  // UTF-8 is decoded as a whole: a sequence may cross a piece
    unsigned char aBytes[1 << 16];
    // As many units as aBytes has bytes, which is the most a piece can produce: one unit per byte
    // in the ANSI case, about half of that for UTF-16.
    char16_t aUnits[1 << 16];
    int iPendingByte = -1;  // first byte of a UTF-16 unit split between pieces
    std::size_t iFeeds = 0;
    std::size_t n = 0;
    while ((n = std::fread(aBytes, 1, sizeof aBytes, pFile)) > 0) {
        std::size_t iFrom = 0;
        if (kEncoding == Encoding::Unknown) {
            if (n >= 2 && aBytes[0] == 0xFF && aBytes[1] == 0xFE) {
                kEncoding = Encoding::Utf16;
                // Two bytes make one unit. The mark is included in the size, so the reservation is
                // slightly generous.
                oText->reserve(static_cast<std::size_t>(iSize) / 2);
                AdviseLargeBuffer(oText->data(), oText->capacity() * sizeof(char16_t));
                // The mark is skipped in the first piece alone; iFrom is 0 again for each later
                // one.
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
                // The table is built once, from a string of all 256 byte values, and then indexed
                // by byte. This needs AnsiToWide to give exactly one unit for each byte, in order.
                static const WideString s_wsTable = [] {
                    std::string sAll(256, '\0');
                    for (int i = 0; i < 256; ++i) sAll[i] = static_cast<char>(i);
                    return AnsiToWide(sAll);
                }();
                char16_t* pOut = aUnits;
                unsigned char iHigh = 0;
                // The bytes are OR-ed together so that one test covers the piece: the top bit
                // survives if any byte has it. For example 0x41 | 0xE9 is 0xE9, which is not below
                // 0x80, so the table is used.
                for (unsigned char b : sPiece) iHigh |= b;
                if (iHigh < 0x80) {
                    // Plain ASCII, the same in the code page: widened without the table.
                    for (unsigned char b : sPiece) *pOut++ = b;
                } else {
                    for (unsigned char b : sPiece) *pOut++ = s_wsTable[b];
                }
                oText->append(aUnits, sPiece.size());
                iFeeds += static_cast<std::size_t>(std::count(sPiece.begin(), sPiece.end(), '\n'));
                break;
            }
            // No feeds are counted here, as the text is not decoded until the whole file has been
            // read.
            case Encoding::Utf8: sUtf8.append(sPiece); break;
            case Encoding::Utf16: {
                std::size_t k = 0;
                for (unsigned char b : sPiece) {
                    if (iPendingByte < 0) {
                        iPendingByte = b;
                        continue;
                    }
                    // The earlier byte is the low half: 41 followed by 01 gives 0x0141. A byte
                    // without its partner at the end of a piece waits in iPendingByte and pairs
                    // with the first byte of the next piece.
                    aUnits[k++] = static_cast<char16_t>(iPendingByte | b << 8);
                    iPendingByte = -1;
                }
                oText->append(aUnits, k);
                iFeeds += static_cast<std::size_t>(std::count(aUnits, aUnits + k, u'\n'));
                break;
            }
            case Encoding::Unknown: break;
        }
    }
    // The error state has to be read before fclose, after which the stream may not be used.
    const bool bFailed = std::ferror(pFile) != 0;
    std::fclose(pFile);
    if (bFailed) throw EInOutError(u"Unable to read from file \"" + p_sFileName + u"\"");
    // The byte becomes a unit with a zero high half. iFeeds is not raised even if that unit is a
    // line feed, since the count does no more than size the line vector.
    if (iPendingByte >= 0) oText->push_back(static_cast<char16_t>(iPendingByte));  // an odd last byte
    // This branch goes through SplitCompareLines because the loop counted no feeds for UTF-8.
    if (kEncoding == Encoding::Utf8) {
        *oText = Utf8ToWide(sUtf8);
        return SplitCompareLines(std::move(oText));
    }
    // An empty file also ends here: the loop never ran, the text is empty, and the result is one
    // empty line.
    return SplitLines(std::move(oText), iFeeds);
}

// ---- phase 1 -------------------------------------------------------------------------------

namespace {

TQVCompareLineResult* NewRow(WideStringView p_wsSource, int p_iSourceLine, WideStringView p_wsTarget,
                             int p_iTargetLine, TQVCompareLineStatus p_kStatus, const char* p_sTag) {
    // The caller owns the new row and must pass it on, either to the result list or to a
    // unique_ptr.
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

int ReadFilesAndMatchLeadingLines(std::vector<WideStringView> p_awsSource, std::vector<WideStringView> p_awsTarget,
                                  TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines,
                                  TQVLineResultList& p_oResults) {
    const std::size_t nSource = p_awsSource.size();
    const std::size_t nTarget = p_awsTarget.size();
    std::size_t iStep = 0;
    // The index of the last equal leading line, which stays -1 when the first lines differ
    // already. The driver adds 1 to get the position of the first row after the head.
    int iLast = -1;
    // The equal head needs no line lists: identical files are compared in one pass.
    while (iStep < nSource && iStep < nTarget && SameUnits(p_awsSource[iStep], p_awsTarget[iStep])) {
        const int iLine = static_cast<int>(iStep);
        p_oResults.Add(NewRow(p_awsSource[iStep], iLine, p_awsTarget[iStep], iLine, clsEqual, "=B"));
        iLast = iLine;
        ++iStep;
    }
    // The whole vectors move into the lists and the head is skipped by index, so no line is
    // copied. Rows made above keep working because their views point into the texts, not into
    // these vectors. For identical files both lists come out empty.
    p_oSourceLines = TQVLineList(std::move(p_awsSource), iStep);
    p_oTargetLines = TQVLineList(std::move(p_awsTarget), iStep);
    return iLast;
}

// ---- phase 2 -------------------------------------------------------------------------------

void ExtractMatchingTrailingLines(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines,
                                  std::vector<std::unique_ptr<TQVCompareLineResult>>& p_aoTrailing) {
    // Lines used by the equal head are no longer in the lists, so none can be matched twice. For
    // source A B and target A B B the head takes A and B, the source list is empty, and the last B
    // of the target stays for a later phase.
    while (!p_oSourceLines.empty() && !p_oTargetLines.empty()) {
        const std::size_t s = p_oSourceLines.size() - 1, t = p_oTargetLines.size() - 1;
        if (!SameUnits(p_oSourceLines.Text(s), p_oTargetLines.Text(t))) break;
        // Rows are collected from the bottom up and wait outside the result list, because rows for
        // the lines above them are still to come. Their text and line numbers are taken before the
        // lines are popped.
        p_aoTrailing.emplace_back(
            NewRow(p_oSourceLines.Text(s), p_oSourceLines.Line(s), p_oTargetLines.Text(t), p_oTargetLines.Line(t), clsEqual, ""));
        p_oSourceLines.PopBack();
        p_oTargetLines.PopBack();
    }
}

// ---- phase 3 -------------------------------------------------------------------------------

void ApplyIntermediateStatus(TQVIntermediateCompareStatus p_kStatus, TQVCompareLineResult& p_oRow) {
    // The caller creates rows from source lines, which is why a unique line becomes one found only
    // in the source. The key grades and their neighbours all become equal rows, and just the short
    // tag tells afterwards how a row was matched.
    switch (p_kStatus) {
        case icsUnique:
            p_oRow.SetStatus(clsOnlyInSource);
            p_oRow.SetStatusText("<S");
            return;
        case icsIsolatedKey:
            p_oRow.SetStatus(clsEqual);
            p_oRow.SetStatusText("I");
            return;
        case icsWeakKey:
            p_oRow.SetStatus(clsEqual);
            p_oRow.SetStatusText("=W");
            return;
        case icsUpgradedKey:
            p_oRow.SetStatus(clsEqual);
            p_oRow.SetStatusText("=U");
            return;
        case icsStrongKey:
            p_oRow.SetStatus(clsEqual);
            p_oRow.SetStatusText("=S");
            return;
        case icsMatchNearWeakKey:
            p_oRow.SetStatus(clsEqual);
            p_oRow.SetStatusText("nW");
            return;
        case icsMatchNearStrongKey:
            p_oRow.SetStatus(clsEqual);
            p_oRow.SetStatusText("nS");
            return;
        case icsNone: break;
    }
    p_oRow.SetStatus(clsNone);
    p_oRow.SetStatusText("?");
}

namespace {

std::uint64_t HashLine(WideStringView p_ws) { return std::hash<WideStringView>()(p_ws); }

// Calls p_fLine(index, hash) for each line of the list in order. The hashes are made a few
// lines ahead, and p_fAhead(hash) is called with each as it is made, so that the table
// slot it leads to can be fetched while the lines before it are looked up.
template <class FAhead, class FLine>
void ForEachHashedLine(const TQVLineList& p_oLines, FAhead p_fAhead, FLine p_fLine) {
    constexpr std::size_t kAhead = 8;
    const std::size_t n = p_oLines.size();
    std::uint64_t aiRing[kAhead];
    // Fills the ring for the first eight lines, or for all of them when the list is shorter; in
    // that case the main loop makes no further hashes.
    for (std::size_t k = 0; k < kAhead && k < n; ++k) {
        aiRing[k] = HashLine(p_oLines.Text(k));
        p_fAhead(aiRing[k]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t iHash = aiRing[i % kAhead];
        if (i + kAhead < n) {
            aiRing[i % kAhead] = HashLine(p_oLines.Text(i + kAhead));
            p_fAhead(aiRing[i % kAhead]);
        }
        p_fLine(i, iHash);
    }
}

// How often each source text occurs in each line list: an open-addressing table of the
// distinct source texts. A target text the source lacks cannot be a key and is not kept.
class TQVLineCounts {
public:
    TQVLineCounts(const TQVLineList& p_oSource, const TQVLineList& p_oTarget) : m_oSource(p_oSource) {
        // The capacity is a power of two so that a bit mask can replace the remainder. It allows
        // about a third more slots than source lines: 1000 lines ask for 1312 and get 2048. At
        // least one slot therefore stays free, and Find depends on that to end its search.
        std::size_t iCapacity = 16;
        while (iCapacity < p_oSource.size() + p_oSource.size() / 4 + p_oSource.size() / 16) iCapacity *= 2;
        m_aSlots.assign(iCapacity, Slot{0, -1, -1, 0, 0});
        auto fetch = [this](std::uint64_t p_iHash) { __builtin_prefetch(&m_aSlots[p_iHash & (m_aSlots.size() - 1)]); };
        // The source pass must come first, because it alone claims slots. The target pass then
        // merely looks texts up.
        ForEachHashedLine(p_oSource, fetch, [&](std::size_t i, std::uint64_t p_iHash) {
            Slot* p = Find(p_oSource.Text(i), p_iHash, true);
            // This store completes the claim of a slot that Find returned: until the source index
            // is set, the slot still counts as free. Later lines with the same text leave the
            // first index in place.
            if (p->m_iSource < 0) p->m_iSource = static_cast<int>(i);
            // Counting stops at 2, since all that matters is whether a text occurs once or more
            // often. The 16-bit counter therefore cannot overflow.
            if (p->m_iSourceCount < 2) ++p->m_iSourceCount;
        });
        ForEachHashedLine(p_oTarget, fetch, [&](std::size_t j, std::uint64_t p_iHash) {
            Slot* p = Find(p_oTarget.Text(j), p_iHash, false);
            if (!p) return;
            if (p->m_iTarget < 0) p->m_iTarget = static_cast<int>(j);
            if (p->m_iTargetCount < 2) ++p->m_iTargetCount;
        });
    }
    // Calls p_fKey(source index, target index) for each text that occurs exactly once in
    // each list, in no particular order.
    template <class F>
    void ForEachKey(F p_fKey) const {
        for (const Slot& o : m_aSlots)
            if (o.m_iSourceCount == 1 && o.m_iTargetCount == 1) p_fKey(o.m_iSource, o.m_iTarget);
    }

private:
    struct Slot {
        std::uint32_t m_iHash;
        int m_iSource;                 // first source line with the text; -1 for a free slot
        int m_iTarget;                 // first target line with the text, or -1
        std::uint16_t m_iSourceCount;  // 0, 1, or 2 for more
        std::uint16_t m_iTargetCount;
    };
    // The slot of the text; a free slot is claimed for it when p_bAdd, else nullptr.
    Slot* Find(WideStringView p_ws, std::uint64_t p_iHash, bool p_bAdd) {
        const std::size_t iMask = m_aSlots.size() - 1;
        // The low bits of the hash choose the slot, so the high half serves as tag and can tell
        // apart texts that land close together.
        const auto iTag = static_cast<std::uint32_t>(p_iHash >> 32);
        // On a collision the search moves to the next slot and wraps at the end of the table. A
        // free slot proves the text absent, which holds because slots are never released.
        for (std::size_t i = p_iHash & iMask;; i = (i + 1) & iMask) {
            Slot& o = m_aSlots[i];
            if (o.m_iSource < 0) {
                if (!p_bAdd) return nullptr;
                o.m_iHash = iTag;
                return &o;
            }
            // The tag rejects most other texts without touching their memory. Equal tags can still
            // belong to different texts, so the units decide. The slot stores no text of its own
            // but reads it from the source list through the first line's index.
            if (o.m_iHash == iTag && SameUnits(m_oSource.Text(static_cast<std::size_t>(o.m_iSource)), p_ws)) return &o;
        }
    }
    // The table reads texts through this reference, so the source list must outlive it and keep
    // its lines in place.
    const TQVLineList& m_oSource;
    TQVLargeVector<Slot> m_aSlots;
};

// The keys (texts that occur exactly once in each line list) in source order. Counting by
// hash gives the same keys as walking two sorted copies of the lists.
std::vector<TQVLinePairObject> FindKeys(const TQVLineList& p_oSource, const TQVLineList& p_oTarget) {
    // Indexed by source line, with -1 for a line that is no key. The table delivers keys in slot
    // order, and writing them here puts them in source order without a sort: (5,2) and (1,7) come
    // out as (1,7), (5,2).
    TQVLargeVector<int> aiKeyTarget(p_oSource.size(), -1);
    std::size_t iKeys = 0;
    {
        // The inner block frees the hash table before the key list is allocated, which keeps the
        // two from being in memory together.
        const TQVLineCounts oCounts(p_oSource, p_oTarget);
        oCounts.ForEachKey([&](int i, int j) {
            aiKeyTarget[static_cast<std::size_t>(i)] = j;
            ++iKeys;
        });
    }
    std::vector<TQVLinePairObject> aoKeys;
    aoKeys.reserve(iKeys);
    AdviseLargeBuffer(aoKeys.data(), aoKeys.capacity() * sizeof(TQVLinePairObject));
    for (std::size_t i = 0; i < aiKeyTarget.size(); ++i)
        if (aiKeyTarget[i] >= 0) aoKeys.push_back(TQVLinePairObject{static_cast<int>(i), aiKeyTarget[i]});
    return aoKeys;
}

bool TextBefore(const TQVLineList& p_oSource, const TQVLinePairObject& p_oA, const TQVLinePairObject& p_oB) {
    // Comparing the source texts is enough, as a key has the same text on both sides. No two keys
    // share a text, so the order has no ties.
    return CompareUnits(p_oSource.Text(static_cast<std::size_t>(p_oA.m_iLineIndex1)),
                        p_oSource.Text(static_cast<std::size_t>(p_oB.m_iLineIndex1))) < 0;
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
        const auto is = static_cast<std::size_t>(s), it = static_cast<std::size_t>(t);
        if (p_oSource.Info(is).CompareStatus() != icsNone || p_oTarget.Info(it).CompareStatus() != icsNone ||
            !SameUnits(p_oSource.Text(is), p_oTarget.Text(it)))
            break;
        ++n;
    }
    return n;
}

void CountEqualNeighbourLines(const TQVLineList& p_oSource, const TQVLineList& p_oTarget, const TQVLinePairObject& p_oKey,
                              int& p_iAbove, int& p_iBelow) {
    p_iAbove = p_iBelow = 0;
    // A key whose own line an earlier key has marked gets zero neighbours, and GradeKey then
    // leaves it alone.
    if (p_oSource.Info(p_oKey.m_iLineIndex1).CompareStatus() != icsNone ||
        p_oTarget.Info(p_oKey.m_iLineIndex2).CompareStatus() != icsNone)
        return;
    // Both directions are counted before anything is marked, so they see the same state of the
    // lists.
    p_iAbove = CountNeighbours(p_oSource, p_oTarget, p_oKey.m_iLineIndex1, p_oKey.m_iLineIndex2, -1);
    p_iBelow = CountNeighbours(p_oSource, p_oTarget, p_oKey.m_iLineIndex1, p_oKey.m_iLineIndex2, 1);
}

// Marks p_iCount lines from each start as matched to the line at the same offset.
void MarkMatchedLineRange(TQVLineList& p_oSource, TQVLineList& p_oTarget, int p_iSourceStart, int p_iTargetStart,
                          int p_iCount, TQVIntermediateCompareStatus p_kStatus) {
    // A count of 0 marks nothing, which GradeKey uses for a key with neighbours on one side only.
    // The stored partners are indexes into the other line list, not line numbers of the file.
    for (int i = 0; i < p_iCount; ++i) {
        const auto s = static_cast<std::size_t>(p_iSourceStart + i), t = static_cast<std::size_t>(p_iTargetStart + i);
        TQVLineInfoObject& oS = p_oSource.Info(s);
        oS.UpgradeStatus(p_kStatus);
        oS.SetMatchingIndex(p_iTargetStart + i);
        p_oSource.AddNewDebugComment(s, "MLP1");
        TQVLineInfoObject& oT = p_oTarget.Info(t);
        oT.UpgradeStatus(p_kStatus);
        oT.SetMatchingIndex(p_iSourceStart + i);
        p_oTarget.AddNewDebugComment(t, "MLP2");
    }
}

// Grades a key with p_iAbove equal neighbours above and p_iBelow below that are still
// unmatched, and marks them.
void GradeKey(TQVLineList& p_oSource, TQVLineList& p_oTarget, const TQVLinePairObject& p_oKey, int p_iAbove,
              int p_iBelow) {
    // The key itself is not counted. One neighbour makes it isolated, two to five make it weak,
    // and six or more make it strong; neighbours take the strong grade in the last case alone.
    const int iTotal = p_iAbove + p_iBelow;
    if (iTotal == 0) return;  // not a key after all; phase 4 may still pair it
    TQVIntermediateCompareStatus kKey = icsIsolatedKey;
    TQVIntermediateCompareStatus kNear = icsMatchNearWeakKey;
    if (iTotal > 5) {
        kKey = icsStrongKey;
        kNear = icsMatchNearStrongKey;
    } else if (iTotal >= 2) {
        kKey = icsWeakKey;
    }
    const int s = p_oKey.m_iLineIndex1;
    const int t = p_oKey.m_iLineIndex2;
    // The three calls cover one unbroken stretch. For a source key at 10 with two lines above and
    // three below they mark 8 to 9, then 10, then 11 to 13, with the target lines shifted alike.
    MarkMatchedLineRange(p_oSource, p_oTarget, s - p_iAbove, t - p_iAbove, p_iAbove, kNear);
    MarkMatchedLineRange(p_oSource, p_oTarget, s, t, 1, kKey);
    MarkMatchedLineRange(p_oSource, p_oTarget, s + 1, t + 1, p_iBelow, kNear);
}

// A run: the longest stretch of equal lines at one offset between the sides (target index
// minus source index) around a key, by source index, with the keys in it.
struct TQVKeyRun {
    int m_iFirst;
    int m_iLast;
    int m_iOffset;
    std::size_t m_iFirstKey;  // in the source-ordered key list
    std::size_t m_iKeys;
    int m_iGroup;  // union-find parent among the runs
};

int GroupOf(std::vector<TQVKeyRun>& p_aoRuns, int p_iRun) {
    // A run that is its own parent heads its group. On the way up each visited run is pointed at
    // its grandparent, which shortens the path for later calls.
    while (p_aoRuns[static_cast<std::size_t>(p_iRun)].m_iGroup != p_iRun) {
        TQVKeyRun& o = p_aoRuns[static_cast<std::size_t>(p_iRun)];
        o.m_iGroup = p_aoRuns[static_cast<std::size_t>(o.m_iGroup)].m_iGroup;
        p_iRun = o.m_iGroup;
    }
    return p_iRun;
}

// Joins the groups of runs whose lines overlap on one side, the runs taken in the given
// order of their first line on that side.
void JoinOverlappingRuns(std::vector<TQVKeyRun>& p_aoRuns, const std::vector<int>& p_aiOrder, bool p_bTarget) {
    // iReach is the furthest last line seen so far and iLastRun the run that reaches it. For runs
    // 0-10, 2-4 and 8-12 the third does not touch the second, yet 8 <= 10 joins it to the first.
    long long iReach = -1;
    int iLastRun = -1;
    for (int r : p_aiOrder) {
        const TQVKeyRun& o = p_aoRuns[static_cast<std::size_t>(r)];
        const long long iShift = p_bTarget ? o.m_iOffset : 0;
        if (iLastRun >= 0 && o.m_iFirst + iShift <= iReach) {
            const int a = GroupOf(p_aoRuns, iLastRun), b = GroupOf(p_aoRuns, r);
            // The lower number always becomes the head. The code that lists the groups relies on
            // this, as it must meet a group's head before its other runs.
            if (a != b) p_aoRuns[static_cast<std::size_t>(std::max(a, b))].m_iGroup = std::min(a, b);
        }
        if (o.m_iLast + iShift > iReach) {
            iReach = o.m_iLast + iShift;
            iLastRun = r;
        }
    }
}

// Grades the keys as if one by one in ascending text order. A key's grading reads and marks
// only the lines of its run, so the order matters only among keys whose runs overlap on
// either side: those are graded in text order, group by group. In a group of one run the
// key whose text comes first marks the whole run; the others find their lines marked.
void ExtendKeyMatches(TQVLineList& p_oSource, TQVLineList& p_oTarget, const std::vector<TQVLinePairObject>& p_aoKeys) {
    const auto iSourceCount = static_cast<long long>(p_oSource.size());
    const auto iTargetCount = static_cast<long long>(p_oTarget.size());
    std::vector<TQVKeyRun> aoRuns;
    for (std::size_t k = 0; k < p_aoKeys.size(); ++k) {
        const int s = p_aoKeys[k].m_iLineIndex1, t = p_aoKeys[k].m_iLineIndex2;
        if (!aoRuns.empty()) {
            TQVKeyRun& o = aoRuns.back();
            // A key at the same offset within the last run was already reached when that run was
            // extended, so it is just counted. This saves walking a long run once for each key in
            // it.
            if (o.m_iOffset == t - s && s <= o.m_iLast) {
                ++o.m_iKeys;
                continue;
            }
        }
        // A key's line equals no other line of the other side, so the keys of one run follow
        // each other in source order and lie in no other run.
        long long lo = s, hi = s;
        // Grows the run upwards, then downwards, while both sides still have a line and the texts
        // agree. No status is tested because nothing in the run can be marked yet: grading begins
        // once all runs are known.
        while (lo > 0 && lo + (t - s) > 0 &&
               SameUnits(p_oSource.Text(static_cast<std::size_t>(lo - 1)), p_oTarget.Text(static_cast<std::size_t>(lo - 1 + (t - s)))))
            --lo;
        while (hi + 1 < iSourceCount && hi + 1 + (t - s) < iTargetCount &&
               SameUnits(p_oSource.Text(static_cast<std::size_t>(hi + 1)), p_oTarget.Text(static_cast<std::size_t>(hi + 1 + (t - s)))))
            ++hi;
        const int r = static_cast<int>(aoRuns.size());
        aoRuns.push_back(TQVKeyRun{static_cast<int>(lo), static_cast<int>(hi), t - s, k, 1, r});
    }
    std::vector<int> aiOrder(aoRuns.size());
    // Runs can collide in the source, in the target or in both. The two passes share the same
    // groups, so an overlap on either side is enough to join.
    for (bool bTarget : {false, true}) {
        for (std::size_t r = 0; r < aoRuns.size(); ++r) aiOrder[r] = static_cast<int>(r);
        const long long iShift = bTarget ? 1 : 0;
        std::stable_sort(aiOrder.begin(), aiOrder.end(), [&aoRuns, iShift](int a, int b) {
            const TQVKeyRun& x = aoRuns[static_cast<std::size_t>(a)];
            const TQVKeyRun& y = aoRuns[static_cast<std::size_t>(b)];
            // A shift of 0 orders by first source line. A shift of 1 adds the offset and so orders
            // by first target line.
            return x.m_iFirst + iShift * x.m_iOffset < y.m_iFirst + iShift * y.m_iOffset;
        });
        JoinOverlappingRuns(aoRuns, aiOrder, bTarget);
    }

    // The runs of each group: a group is the run of its lowest number.
    std::vector<int> aiNextInGroup(aoRuns.size(), -1), aiLastInGroup(aoRuns.size(), -1);
    // Builds a chain of runs for each group, in ascending order. For a group of runs 0, 2 and 5
    // the links are 0 to 2 and 2 to 5, and the link of 5 stays -1. The head has the lowest number,
    // so aiLastInGroup is set before another member needs it.
    for (std::size_t r = 0; r < aoRuns.size(); ++r) {
        const auto g = static_cast<std::size_t>(GroupOf(aoRuns, static_cast<int>(r)));
        if (g != r) aiNextInGroup[static_cast<std::size_t>(aiLastInGroup[g])] = static_cast<int>(r);
        aiLastInGroup[g] = static_cast<int>(r);
    }
    std::vector<TQVLinePairObject> aoGroupKeys;
    for (std::size_t r = 0; r < aoRuns.size(); ++r) {
        // Work starts from the head of a group; its other runs are reached through the chain.
        if (aoRuns[r].m_iGroup != static_cast<int>(r)) continue;
        if (aiNextInGroup[r] < 0) {
            const TQVKeyRun& o = aoRuns[r];
            // One key is enough for a run on its own, so a linear search for the smallest text
            // replaces a sort.
            std::size_t iFirst = o.m_iFirstKey;
            for (std::size_t k = o.m_iFirstKey + 1; k < o.m_iFirstKey + o.m_iKeys; ++k)
                if (TextBefore(p_oSource, p_aoKeys[k], p_aoKeys[iFirst])) iFirst = k;
            // Nothing else marks lines of the run: its equal neighbours are the run.
            const int s = p_aoKeys[iFirst].m_iLineIndex1;
            // The counts follow from the run's ends. For a run from 10 to 14 and a key at 12 there
            // are two lines above and two below, four in all, so the key is weak.
            GradeKey(p_oSource, p_oTarget, p_aoKeys[iFirst], s - o.m_iFirst, o.m_iLast - s);
            continue;
        }
        aoGroupKeys.clear();
        for (int q = static_cast<int>(r); q >= 0; q = aiNextInGroup[static_cast<std::size_t>(q)]) {
            const TQVKeyRun& o = aoRuns[static_cast<std::size_t>(q)];
            aoGroupKeys.insert(aoGroupKeys.end(), p_aoKeys.begin() + static_cast<std::ptrdiff_t>(o.m_iFirstKey),
                               p_aoKeys.begin() + static_cast<std::ptrdiff_t>(o.m_iFirstKey + o.m_iKeys));
        }
        std::sort(aoGroupKeys.begin(), aoGroupKeys.end(), [&p_oSource](const TQVLinePairObject& a, const TQVLinePairObject& b) {
            return TextBefore(p_oSource, a, b);
        });
        // Each key is counted afresh just before it is graded, because the marks of earlier keys
        // in the group can cut its neighbours short or take its own line.
        for (const TQVLinePairObject& oKey : aoGroupKeys) {
            int iAbove = 0, iBelow = 0;
            CountEqualNeighbourLines(p_oSource, p_oTarget, oKey, iAbove, iBelow);
            GradeKey(p_oSource, p_oTarget, oKey, iAbove, iBelow);
        }
    }
}

}  // namespace

void MatchUniqueLines(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines, TQVLineResultList& p_oResults) {
    const std::vector<TQVLinePairObject> aoKeys = FindKeys(p_oSourceLines, p_oTargetLines);
    ExtendKeyMatches(p_oSourceLines, p_oTargetLines, aoKeys);
    // Rows are added in source order, so target line numbers can jump back where a block has
    // moved. Lines still without a status produce no row here and are left for
    // BuildFinalLineResults.
    for (std::size_t i = 0; i < p_oSourceLines.size(); ++i) {
        TQVLineInfoObject& oInfo = p_oSourceLines.Info(i);
        if (oInfo.CompareStatus() == icsNone) continue;
        // A marked source line has a partner index, because MarkMatchedLineRange sets status and
        // partner together on both sides.
        const auto j = static_cast<std::size_t>(oInfo.MatchingIndex());
        oInfo.SetMatchedInPhase(lmpCompareLinesPhase);
        p_oTargetLines.Info(j).SetMatchedInPhase(lmpCompareLinesPhase);
        auto* pRow = NewRow(p_oSourceLines.Text(i), p_oSourceLines.Line(i), p_oTargetLines.Text(j),
                            p_oTargetLines.Line(j), clsNone, "");
        ApplyIntermediateStatus(oInfo.CompareStatus(), *pRow);
        p_oResults.Add(pRow);
    }
}

// ---- driver --------------------------------------------------------------------------------

namespace {

void TrimLines(std::vector<WideStringView>& p_awsLines) {
    for (WideStringView& ws : p_awsLines) {
        // Cuts every trailing unit up to and including the space, which covers tabs and other
        // control characters. Just the view is shortened; the stored text stays whole, but the
        // rows will show the trimmed line.
        std::size_t n = ws.size();
        while (n > 0 && ws[n - 1] <= u' ') --n;
        ws = ws.substr(0, n);
    }
}

void DropEmptyLastRow(TQVLineResultList& p_oResults) {
    const int iLast = p_oResults.Count() - 1;
    TQVCompareLineResult* pRow = p_oResults.Items(iLast);
    // Two texts that both end in a line feed each have an empty last line, and those pair up as a
    // row with nothing to show. The null test covers an empty list, where iLast is -1.
    if (pRow && pRow->SourceText().empty() && pRow->TargetText().empty()) p_oResults.Remove(iLast);
}

}  // namespace

void RunLineComparisonOnLines(TQVCompareFileLines p_oSource, TQVCompareFileLines p_oTarget,
                              TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces) {
    if (p_bIgnoreTrailingSpaces) {
        TrimLines(p_oSource.m_awsLines);
        TrimLines(p_oTarget.m_awsLines);
    }
    // The rows made below hold views into these texts and outlive the two parameters, so the
    // result list takes a share in each text first.
    p_oResults.KeepTextStore(p_oSource.m_oText);
    p_oResults.KeepTextStore(p_oTarget.m_oText);
    const bool bOptimize = g_bOptimizeMovedBlocks;

    // Every row shows a line of its own on at least one side: room for all of them at once
    // spares the list its growing copies.
    p_oResults.SetCapacity(p_oResults.Count() + static_cast<int>(p_oSource.m_awsLines.size() + p_oTarget.m_awsLines.size()));
    TQVBlockResultList oBlocks;
    TQVLineList oSourceLines, oTargetLines;
    std::vector<std::unique_ptr<TQVCompareLineResult>> aoTrailing;
    // The line vectors are moved away here, so the capacity above has to be computed before this
    // call.
    const int iLast = ReadFilesAndMatchLeadingLines(std::move(p_oSource.m_awsLines), std::move(p_oTarget.m_awsLines),
                                                    oSourceLines, oTargetLines, p_oResults);
    ExtractMatchingTrailingLines(oSourceLines, oTargetLines, aoTrailing);
    MatchUniqueLines(oSourceLines, oTargetLines, p_oResults);
    // With three equal leading lines iLast is 2, and 3 is passed as the place where the rows of
    // the later phases begin.
    BuildFinalLineResults(oSourceLines, oTargetLines, p_oResults, oBlocks, iLast + 1);
    // The rows have their own views by now, so the line lists and their records can be freed
    // before the last steps.
    oSourceLines = TQVLineList();
    oTargetLines = TQVLineList();
    // The trailing rows are not in the result list yet, so this step does not see them.
    if (bOptimize) OptimizeMovedBlocks(p_oResults, oBlocks);
    // The trailing rows were found from the end: the topmost comes last.
    for (auto it = aoTrailing.rbegin(); it != aoTrailing.rend(); ++it) {
        (*it)->SetStatusText("=E");
        // Ownership passes from the unique_ptr to the result list; without the release the row
        // would be deleted twice.
        p_oResults.Add(it->release());
    }
    // This must follow the trailing rows, because a pair of empty last lines is usually among
    // them.
    DropEmptyLastRow(p_oResults);
}

void RunLineComparison(const WideString& p_sSourceFileName, const WideString& p_sTargetFileName,
                       TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces) {
    // Both files are read before any row is made, so if either read throws, the result list is
    // left as it was.
    TQVCompareFileLines oSource = ReadCompareFileLines(p_sSourceFileName);
    TQVCompareFileLines oTarget = ReadCompareFileLines(p_sTargetFileName);
    RunLineComparisonOnLines(std::move(oSource), std::move(oTarget), p_oResults, p_bIgnoreTrailingSpaces);
}

void RunLineComparisonOnTexts(const WideString& p_wsSourceText, const WideString& p_wsTargetText,
                              TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces) {
    // The texts are copied into shared stores that the result list then holds, so the caller's
    // strings may end before the rows do.
    RunLineComparisonOnLines(SplitCompareLines(std::make_shared<const WideString>(p_wsSourceText)),
                             SplitCompareLines(std::make_shared<const WideString>(p_wsTargetText)), p_oResults,
                             p_bIgnoreTrailingSpaces);
}

}  // namespace qv
