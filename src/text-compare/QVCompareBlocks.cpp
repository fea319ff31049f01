// Result blocks, the block list and the moved-block optimisation.
#include "QVCompareBlocks.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <unordered_set>

#include "QVCommonExceptions.h"
#include "QVFormat.h"
#include "QVRowSlab.h"
#include "QVStd.h"

namespace qv {

bool g_bOptimizeMovedBlocks = true;

// Moved text has one block where it was in the source and one where it is in the target. The two
// "Down" statuses are those the rearrangement below gives to rows it writes on one side only.
bool IsMovedStatus(TQVCompareLineStatus p_kStatus) {
    return p_kStatus == clsMovedOnlyTarget || p_kStatus == clsMovedOnlySource || p_kStatus == clsMovedDownOnlyTarget ||
           p_kStatus == clsMovedDownOnlySource;
}

// ---- blocks --------------------------------------------------------------------------------

void TQVCompareResultBlock::Assign(const TQVCompareResultBlock& p_oSource) {
    // Copies the ranges, row references, status, comment and partner, but not the place in a list.
    // The partner is copied one way: its own reference still names the block it named before.
    m_iSourceStartLine = p_oSource.m_iSourceStartLine;
    m_iSourceEndLine = p_oSource.m_iSourceEndLine;
    m_iTargetStartLine = p_oSource.m_iTargetStartLine;
    m_iTargetEndLine = p_oSource.m_iTargetEndLine;
    m_pSourceStartLineResultRef = p_oSource.m_pSourceStartLineResultRef;
    m_pSourceEndLineResultRef = p_oSource.m_pSourceEndLineResultRef;
    m_pTargetStartLineResultRef = p_oSource.m_pTargetStartLineResultRef;
    m_pTargetEndLineResultRef = p_oSource.m_pTargetEndLineResultRef;
    m_sDebugComment = p_oSource.m_sDebugComment;
    m_kStatus = p_oSource.m_kStatus;
    m_pMatchingBlockRef = p_oSource.m_pMatchingBlockRef;
}

int TQVCompareResultBlock::BlockSize() const {
    if (IsSourceStartLineAssigned()) return m_iSourceEndLine - m_iSourceStartLine + 1;
    if (IsTargetStartLineAssigned()) return m_iTargetEndLine - m_iTargetStartLine + 1;
    throw EQVInvalidCompareBlock(u"Unable to compute block size for invalid block");
}

int TQVCompareResultBlock::SourceBlockSize() const {
    return IsSourceStartLineAssigned() ? m_iSourceEndLine - m_iSourceStartLine + 1 : 0;
}

int TQVCompareResultBlock::TargetBlockSize() const {
    return IsTargetStartLineAssigned() ? m_iTargetEndLine - m_iTargetStartLine + 1 : 0;
}

namespace {

// An index equal to the size is allowed and gives the row just after the block. CutAfter depends
// on this: it shortens the upper block to n lines first and then asks for row n as the start of
// the lower one.
TQVCompareLineResult* RowBelow(TQVCompareLineResult* p_pStart, int p_iIndex, int p_iSize) {
    if (p_iIndex < 0 || p_iIndex > p_iSize)
        throw ERangeError(FormatWide(u"Line Index invalid: %d, should be between %d and %d", {p_iIndex, 0, p_iSize}));
    // A block can have line numbers without row references, since RearrangeBlocksAroundEquBlock
    // clears references to rows it rewrites. The result is then null, not an exception.
    if (!p_pStart) return nullptr;
    return static_cast<TQVCompareLineResult*>(p_pStart->GetPeerItem(p_iIndex));
}

}  // namespace

TQVCompareLineResult* TQVCompareResultBlock::GetSourceLine(int p_iIndex) {
    if (!IsSourceStartLineAssigned()) throw ERangeError(u"Out of range - no source lines");
    return RowBelow(m_pSourceStartLineResultRef, p_iIndex, SourceBlockSize());
}

TQVCompareLineResult* TQVCompareResultBlock::GetTargetLine(int p_iIndex) {
    if (!IsTargetStartLineAssigned()) throw ERangeError(u"Out of range - no target lines");
    return RowBelow(m_pTargetStartLineResultRef, p_iIndex, TargetBlockSize());
}

void TQVCompareResultBlock::CutAfter(TQVCompareResultBlock& p_oUpper, TQVCompareResultBlock& p_oLower, int p_iN) {
    if (p_oUpper.IsSourceStartLineAssigned()) {
        p_oUpper.m_iSourceEndLine = p_oUpper.m_iSourceStartLine + p_iN - 1;
        p_oUpper.m_pSourceEndLineResultRef = p_oUpper.GetSourceLine(p_iN - 1);
        p_oUpper.AddNewDebugComment("CNBS1");
        p_oLower.m_iSourceStartLine = p_oUpper.m_iSourceEndLine + 1;
        p_oLower.m_pSourceStartLineResultRef = p_oUpper.GetSourceLine(p_iN);
        p_oLower.AddNewDebugComment("CNBS3");
    }
    if (p_oUpper.IsTargetStartLineAssigned()) {
        p_oUpper.m_iTargetEndLine = p_oUpper.m_iTargetStartLine + p_iN - 1;
        p_oUpper.m_pTargetEndLineResultRef = p_oUpper.GetTargetLine(p_iN - 1);
        p_oUpper.AddNewDebugComment("CNBS2");
        p_oLower.m_iTargetStartLine = p_oUpper.m_iTargetEndLine + 1;
        p_oLower.m_pTargetStartLineResultRef = p_oUpper.GetTargetLine(p_iN);
        p_oLower.AddNewDebugComment("CNBS4");
    }
}

// Moves the first p_iN lines into a new block placed directly before this one, which keeps the
// rest. The block must be in a list. When either part would be empty nothing changes and p_pTop is
// null, so callers have to test it. The new block names the same partner as this one, while the
// partner goes on naming this block.
void TQVCompareResultBlock::SplitOffTop(int p_iN, TQVCompareResultBlock*& p_pTop) {
    p_pTop = nullptr;
    if (p_iN <= 0 || p_iN >= BlockSize()) return;
    auto* pTop = new TQVCompareResultBlock;
    pTop->Assign(*this);
    CutAfter(*pTop, *this, p_iN);
    OwnerListRef()->Insert(PositionInList(), pTop);
    p_pTop = pTop;
}

// The counterpart of SplitOffTop: the last p_iN lines go into a new block directly after this one.
void TQVCompareResultBlock::SplitOffBottom(int p_iN, TQVCompareResultBlock*& p_pBottom) {
    p_pBottom = nullptr;
    if (p_iN <= 0 || p_iN >= BlockSize()) return;
    auto* pBottom = new TQVCompareResultBlock;
    pBottom->Assign(*this);
    // The cut is counted from the top: the last 2 lines of a block of 5 are split off by cutting
    // after 3. The size is taken before CutAfter shortens this block.
    CutAfter(*this, *pBottom, BlockSize() - p_iN);
    OwnerListRef()->Insert(PositionInList() + 1, pBottom);
    p_pBottom = pBottom;
}

namespace {

// The main side is the one whose rows give the block its position. Equal and changed blocks have
// both sides and count as source here, so code that asks for their rows gets the source
// references.
bool IsSourceMainStatus(TQVCompareLineStatus p_kStatus) {
    return p_kStatus == clsNotEqual || p_kStatus == clsEqual || p_kStatus == clsOnlyInSource ||
           p_kStatus == clsMovedOnlySource || p_kStatus == clsMovedDownOnlySource;
}

bool IsTargetMainStatus(TQVCompareLineStatus p_kStatus) {
    return p_kStatus == clsOnlyInTarget || p_kStatus == clsMovedOnlyTarget || p_kStatus == clsMovedDownOnlyTarget;
}

// Gives -1 for a missing reference and for a row that is in no list, so callers can treat both as
// "no position".
int RowPosition(TQVCompareLineResult* p_pRow) {
    return p_pRow && p_pRow->OwnerListRef() ? p_pRow->PositionInList() : -1;
}

}  // namespace

// The index in the line list of the block's first row on its main side, or -1 for clsNone or a
// missing row. A status that belongs to neither side, such as clsOutOfRange, throws.
int TQVCompareResultBlock::GetMainStartIndex() {
    if (m_kStatus == clsNone) return -1;
    if (IsSourceMainStatus(m_kStatus)) return RowPosition(m_pSourceStartLineResultRef);
    if (IsTargetMainStatus(m_kStatus)) return RowPosition(m_pTargetStartLineResultRef);
    throw EQVNotImplemented(FormatWide(u"Unexpected enum value: %d", {static_cast<int>(m_kStatus)}));
}

int TQVCompareResultBlock::GetMainEndIndex() {
    if (m_kStatus == clsNone) return -1;
    if (IsSourceMainStatus(m_kStatus)) return RowPosition(m_pSourceEndLineResultRef);
    if (IsTargetMainStatus(m_kStatus)) return RowPosition(m_pTargetEndLineResultRef);
    throw EQVNotImplemented(FormatWide(u"Unexpected enum value: %d", {static_cast<int>(m_kStatus)}));
}

// The uppermost row the block touches. A moved block has rows in two places, so both sides are
// looked at: source start at row 40 and target start at row 12 give 12.
int TQVCompareResultBlock::GetTopLineIndexLimit() {
    if (m_kStatus == clsNone) throw EQVInvalidCompareBlock(u"GetTopLineIndexLimit expects Status <> None");
    if (m_kStatus == clsOutOfRange)
        throw EQVInvalidCompareBlock(
            FormatWide(u"GetTopLineIndexLimit: unexpected enum val = %d", {static_cast<int>(m_kStatus)}));
    if (!IsMovedStatus(m_kStatus)) return GetMainStartIndex();
    const int a = RowPosition(m_pSourceStartLineResultRef), b = RowPosition(m_pTargetStartLineResultRef);
    // A missing side is -1 and would win the minimum, so it is set aside first.
    // GetBottomLineIndexLimit needs no such step, because -1 loses a maximum.
    if (a < 0) return b;
    return b < 0 ? a : std::min(a, b);
}

int TQVCompareResultBlock::GetBottomLineIndexLimit() {
    if (m_kStatus == clsNone) throw EQVInvalidCompareBlock(u"GetBottomLineIndexLimit expects Status <> None");
    if (m_kStatus == clsOutOfRange)
        throw EQVInvalidCompareBlock(
            FormatWide(u"GetBottomLineIndexLimit: Unexpected enum value = %d", {static_cast<int>(m_kStatus)}));
    if (!IsMovedStatus(m_kStatus)) return GetMainEndIndex();
    return std::max(RowPosition(m_pSourceEndLineResultRef), RowPosition(m_pTargetEndLineResultRef));
}

// Taking one side away also ends the partnership on this block's part. The partner's reference
// back is not touched here; ClearMatchingRefs clears both ends.
void TQVCompareResultBlock::ClearSourceRef() {
    m_iSourceStartLine = m_iSourceEndLine = -1;
    m_pSourceStartLineResultRef = m_pSourceEndLineResultRef = nullptr;
    m_pMatchingBlockRef = nullptr;
}

void TQVCompareResultBlock::ClearTargetRef() {
    m_iTargetStartLine = m_iTargetEndLine = -1;
    m_pTargetStartLineResultRef = m_pTargetEndLineResultRef = nullptr;
    m_pMatchingBlockRef = nullptr;
}

// Extends the block by one row, so rows must be given from top to bottom: the first row with a
// line on a side fixes that side's start and each later one moves its end. A moved row can carry
// both line numbers, and its block then gets both ranges, which LinkWithPending compares.
void TQVCompareResultBlock::TakeRow(TQVCompareLineResult* p_pRow) {
    if (p_pRow->IsSourceLineAssigned()) {
        if (!IsSourceStartLineAssigned()) {
            m_iSourceStartLine = p_pRow->SourceLine();
            m_pSourceStartLineResultRef = p_pRow;
        }
        m_iSourceEndLine = p_pRow->SourceLine();
        m_pSourceEndLineResultRef = p_pRow;
    }
    if (p_pRow->IsTargetLineAssigned()) {
        if (!IsTargetStartLineAssigned()) {
            m_iTargetStartLine = p_pRow->TargetLine();
            m_pTargetStartLineResultRef = p_pRow;
        }
        m_iTargetEndLine = p_pRow->TargetLine();
        m_pTargetEndLineResultRef = p_pRow;
    }
}

void TQVCompareResultBlock::AddNewDebugComment(const std::string& p_sText) {
    if (!g_bRecordCompareDebugComments) return;
    AppendDebugPiece(m_sDebugComment, MakeDebugComment(p_sText));
}

// ---- block list ----------------------------------------------------------------------------

void TQVBlockResultList::SplitUpBlock(TQVLineResultList&, TQVCompareResultBlock* p_pBlock, int p_iN,
                                      TQVCompareResultBlock*& p_pTop, TQVCompareResultBlock*& p_pBottom) {
    // p_pBlock stays in place as the top part with p_iN lines, and a new block after it takes the
    // rest. p_iN has to lie between 1 and the size less 1; unlike SplitOffTop, this does not test
    // it. The new block starts without a partner and with a debug comment of its own.
    p_pTop = p_pBlock;
    p_pBottom = nullptr;
    auto* pBottom = new TQVCompareResultBlock;
    pBottom->Assign(*p_pBlock);
    pBottom->m_sDebugComment.clear();
    pBottom->AddNewDebugComment("BFLR-7");
    pBottom->m_pMatchingBlockRef = nullptr;
    if (p_pBlock->IsSourceStartLineAssigned()) {
        pBottom->m_iSourceStartLine = p_pBlock->m_iSourceStartLine + p_iN;
        pBottom->m_pSourceStartLineResultRef = p_pBlock->GetSourceLine(p_iN);
        p_pBlock->m_iSourceEndLine = pBottom->m_iSourceStartLine - 1;
        p_pBlock->m_pSourceEndLineResultRef = p_pBlock->GetSourceLine(p_iN - 1);
    }
    if (p_pBlock->IsTargetStartLineAssigned()) {
        pBottom->m_iTargetStartLine = p_pBlock->m_iTargetStartLine + p_iN;
        pBottom->m_pTargetStartLineResultRef = p_pBlock->GetTargetLine(p_iN);
        p_pBlock->m_iTargetEndLine = pBottom->m_iTargetStartLine - 1;
        p_pBlock->m_pTargetEndLineResultRef = p_pBlock->GetTargetLine(p_iN - 1);
    }
    Insert(p_pBlock->PositionInList() + 1, pBottom);
    p_pBottom = pBottom;
}

// Pairs moved blocks by their source start line, which both halves of a moved text carry. After
// sorting, the halves are neighbours: starts 5, 9, 9, 20 link the two 9s and leave the others as
// they were. With p_bOnlyUnmatched, blocks that already have a partner are left out, so their
// links survive.
void TQVBlockResultList::MatchUpSourceAndTargetBlocks(bool p_bOnlyUnmatched) {
    std::vector<TQVCompareResultBlock*> aMoved;
    for (int i = 0; i < Count(); ++i) {
        TQVCompareResultBlock* p = Items(i);
        if (IsMovedStatus(p->m_kStatus) && (!p_bOnlyUnmatched || !p->m_pMatchingBlockRef)) aMoved.push_back(p);
    }
    std::stable_sort(aMoved.begin(), aMoved.end(), [](const TQVCompareResultBlock* a, const TQVCompareResultBlock* b) {
        return a->m_iSourceStartLine < b->m_iSourceStartLine;
    });
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < aMoved.size();) {
        if (aMoved[i]->m_iSourceStartLine == aMoved[i + 1]->m_iSourceStartLine) {
            aMoved[i]->m_pMatchingBlockRef = aMoved[i + 1];
            aMoved[i + 1]->m_pMatchingBlockRef = aMoved[i];
            // Skips both halves, so that a third block with the same start cannot take the second
            // one away from the first.
            i += 2;
        } else {
            ++i;
        }
    }
}

// Appends to the list given and does not empty it first.
void TQVBlockResultList::GetUnmatchedBlockList(std::vector<TQVCompareResultBlock*>& p_aList) const {
    for (int i = 0; i < Count(); ++i) {
        TQVCompareResultBlock* p = Items(i);
        if (IsMovedStatus(p->m_kStatus) && !p->m_pMatchingBlockRef) p_aList.push_back(p);
    }
}

// Both bounds are inclusive. It collects the partners, not the blocks of the range, and must run
// while the range is still in the list, because it reads positions and references.
void TQVBlockResultList::GetMatchingBlocksOutsideRange(int p_iLow, int p_iHigh,
                                                       std::vector<TQVCompareResultBlock*>& p_aList) const {
    for (int i = p_iLow; i <= p_iHigh; ++i) {
        TQVCompareResultBlock* pMatch = Items(i) ? Items(i)->m_pMatchingBlockRef : nullptr;
        if (!pMatch) continue;
        const int iPos = pMatch->PositionInList();
        if (iPos < p_iLow || iPos > p_iHigh) p_aList.push_back(pMatch);
    }
}

void TQVBlockResultList::ClearMatchingRefs(const std::vector<TQVCompareResultBlock*>& p_aList) {
    for (TQVCompareResultBlock* p : p_aList) {
        // The partner's reference is cleared only if it names this block; a partner linked to
        // another block meanwhile keeps that link.
        if (p->m_pMatchingBlockRef && p->m_pMatchingBlockRef->m_pMatchingBlockRef == p)
            p->m_pMatchingBlockRef->m_pMatchingBlockRef = nullptr;
        p->m_pMatchingBlockRef = nullptr;
    }
}

void TQVBlockResultList::DeleteBlockRange(int p_iLow, int p_iHigh) {
    // From the top index down, so that each removal leaves the indices still to be removed
    // unchanged. References from outside to these blocks have to be cleared beforehand, as
    // RearrangeBlocksAroundEquBlock does.
    for (int i = p_iHigh; i >= p_iLow; --i) Remove(i);
}

// Goes by the target range, not the status. Where both halves of a moved text carry that range,
// the one that comes first in the list is returned. Null when no block covers the line.
TQVCompareResultBlock* TQVBlockResultList::FindBlockByTargetLine(int p_iTargetLine) const {
    for (int i = 0; i < Count(); ++i) {
        TQVCompareResultBlock* p = Items(i);
        if (p->IsTargetStartLineAssigned() && p->m_iTargetStartLine <= p_iTargetLine && p_iTargetLine <= p->m_iTargetEndLine)
            return p;
    }
    return nullptr;
}

// ---- statistics ----------------------------------------------------------------------------

TQVPairedSizeSums::TQVPairedSizeSums(TQVBlockResultList& p_oBlocks) : m_aiSums(p_oBlocks.Count() + 1, 0) {
    // Entry i holds the size of the equal and changed blocks before block i; others add nothing.
    // Blocks equal 3, moved 4, changed 2 give 0, 3, 3, 5, so the sum over blocks 1 to 2 is 5 - 3 =
    // 2. The sums hold only while the block list stays as it is.
    for (int i = 0; i < p_oBlocks.Count(); ++i) {
        TQVCompareResultBlock* p = p_oBlocks.Items(i);
        const bool bPaired = p->m_kStatus == clsNotEqual || p->m_kStatus == clsEqual;
        m_aiSums[i + 1] = m_aiSums[i] + (bPaired ? p->BlockSize() : 0);
    }
}

int TQVPairedSizeSums::Between(int p_iFrom, int p_iTo) const {
    // An empty range is a normal call: ApplyStats makes one when the equal block stands at the
    // edge of the extent.
    if (p_iTo < p_iFrom) return 0;
    return m_aiSums[static_cast<std::size_t>(p_iTo) + 1] - m_aiSums[static_cast<std::size_t>(p_iFrom)];
}

namespace {

// The rows and block positions that surrounding moved blocks and their matching blocks
// span, and the size of the moved blocks. Joining two extents gives the extent of both.
struct TQVSurroundExtent {
    // The starting values are neutral for the minimum and maximum in Join, so joining an empty
    // extent changes nothing.
    int m_iTop = INT_MAX;
    int m_iBottom = -1;
    int m_iLow = INT_MAX;
    int m_iHigh = -1;
    int m_iSurround = 0;
    void Join(const TQVSurroundExtent& p_o) {
        m_iTop = std::min(m_iTop, p_o.m_iTop);
        m_iBottom = std::max(m_iBottom, p_o.m_iBottom);
        m_iLow = std::min(m_iLow, p_o.m_iLow);
        m_iHigh = std::max(m_iHigh, p_o.m_iHigh);
        // Sizes add up while the bounds only widen, so a moved block must be joined no more than
        // once.
        m_iSurround += p_o.m_iSurround;
    }
};

TQVSurroundExtent ExtentOf(const TQVSurroundingMovedBlock& p_oMoved) {
    TQVSurroundExtent o;
    // The extent covers the moved block and its partner on the other side of the equal block.
    // Without a partner it spans the one half alone.
    for (TQVCompareResultBlock* p : {p_oMoved.m_pBlockRef, p_oMoved.m_pBlockRef->m_pMatchingBlockRef}) {
        if (!p) continue;
        const int iStart = p->GetMainStartIndex(), iEnd = p->GetMainEndIndex();
        // A start of -1 means there is no row and would wrongly become the top. For the end, the
        // maximum already ignores it.
        if (iStart >= 0) o.m_iTop = std::min(o.m_iTop, iStart);
        o.m_iBottom = std::max(o.m_iBottom, iEnd);
        const int iPos = p->PositionInList();
        o.m_iLow = std::min(o.m_iLow, iPos);
        o.m_iHigh = std::max(o.m_iHigh, iPos);
    }
    // Counted once for both halves, since they hold the same lines; the formulas in ApplyStats
    // double it where both are displayed.
    o.m_iSurround = p_oMoved.BlockSize();
    return o;
}

// The statistics of the equal block with the surrounding blocks of extent p_oExtent. The
// equal and changed blocks in the extent's block range are summed from p_pSums when given
// (it must describe the list as it is), else counted.
void ApplyStats(TQVEqualBlockInfo& p_oInfo, const TQVSurroundExtent& p_oExtent, TQVBlockResultList& p_oBlocks,
                const TQVPairedSizeSums* p_pSums) {
    const int iTop = p_oExtent.m_iTop, iBottom = p_oExtent.m_iBottom;
    const int iLow = p_oExtent.m_iLow, iHigh = p_oExtent.m_iHigh, iSurround = p_oExtent.m_iSurround;
    TQVCompareResultBlock& oEqual = *p_oInfo.m_pBlockRef;
    const int iEqualPos = oEqual.PositionInList();
    int iAbove = 0, iBelow = 0;
    if (p_pSums) {
        // The limits leave out the equal block itself, whose size enters the formulas separately.
        iAbove = p_pSums->Between(iLow, std::min(iHigh, iEqualPos - 1));
        iBelow = p_pSums->Between(std::max(iLow, iEqualPos + 1), iHigh);
    } else {
        for (int i = iLow; i <= iHigh; ++i) {
            if (i == iEqualPos) continue;
            TQVCompareResultBlock* p = p_oBlocks.Items(i);
            if (p->m_kStatus != clsNotEqual && p->m_kStatus != clsEqual) continue;
            (i < iEqualPos ? iAbove : iBelow) += p->BlockSize();
        }
    }
    p_oInfo.m_iTopIndex = iTop;
    p_oInfo.m_iBottomIndex = iBottom;
    p_oInfo.m_iLowBlock = iLow;
    p_oInfo.m_iHighBlock = iHigh;
    p_oInfo.m_iSurroundBlockSize = iSurround;
    // The gaps are the rows beside the equal block that do not belong to the surrounding blocks.
    // With moved rows 10 to 13, the equal block at 15 to 16 and the moved rows' other half at 18
    // to 21, the size is 4, the top gap (15 - 10) - 4 = 1 and the bottom gap (21 - 16) - 4 = 1.
    p_oInfo.m_iTopGap = (oEqual.GetMainStartIndex() - iTop) - iSurround;
    p_oInfo.m_iBottomGap = (iBottom - oEqual.GetMainEndIndex()) - iSurround;
    p_oInfo.m_iTotalGap = p_oInfo.m_iTopGap + p_oInfo.m_iBottomGap + p_oInfo.m_iBlockSize;
    // The rows now: both halves of the moved blocks, the gaps and the equal block once. In the
    // example above 8 + 1 + 1 + 2 = 12, which is rows 10 to 21.
    p_oInfo.m_iOldSize = 2 * iSurround + p_oInfo.m_iTopGap + p_oInfo.m_iBottomGap + p_oInfo.m_iBlockSize;
    // The rows after a rearrangement: the equal block twice, the moved blocks once, and equal or
    // changed rows in the gaps once more, because they too are split into two halves. With none of
    // those in the gaps the example gives 4 + 1 + 1 + 4 = 10, a ratio of about 0.83.
    p_oInfo.m_iNewSize = 2 * p_oInfo.m_iBlockSize + p_oInfo.m_iTopGap + iAbove + p_oInfo.m_iBottomGap + iBelow + iSurround;
    // Infinity keeps an empty extent from passing the "less than 1.0" test in OptimizeMovedBlocks.
    p_oInfo.m_fMoveBlockRatio =
        p_oInfo.m_iOldSize != 0 ? static_cast<double>(p_oInfo.m_iNewSize) / p_oInfo.m_iOldSize
                                : std::numeric_limits<double>::infinity();
}

}  // namespace

// Fills the statistics from the current positions of the blocks, so they are out of date once rows
// or blocks are inserted or removed. With no surrounding blocks the old statistics stay as they
// are.
void ComputeStats(TQVEqualBlockInfo& p_oInfo, TQVBlockResultList& p_oBlocks, const TQVPairedSizeSums* p_pSums) {
    if (p_oInfo.m_oSurroundingMovedBlocks.empty()) return;
    TQVSurroundExtent oExtent;
    for (const TQVSurroundingMovedBlock& oMoved : p_oInfo.m_oSurroundingMovedBlocks) oExtent.Join(ExtentOf(oMoved));
    ApplyStats(p_oInfo, oExtent, p_oBlocks, p_pSums);
}

// The items come in source order, with their places in target order beside them. An item scores
// its own size plus the scores of the later items that also come later in the target. Sizes 2, 3,
// 1 with target places 0, 2, 1 score 6, 3, 1: the second item does not count the third, whose
// place 1 is before its own 2.
std::vector<std::int64_t> ScoreDependentBlocks(const std::vector<int>& p_aiSourceSizes,
                                               const std::vector<int>& p_aiTargetOrder) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::size_t m = p_aiSourceSizes.size();
    std::vector<std::int64_t> aiScores(m, 0);
    // Each item's score is computed once, from the items after it (a chain of m blocks in
    // order on both sides scores about 2^m, hence the saturation).
    for (std::size_t i = m; i-- > 0;) {
        std::int64_t iScore = p_aiSourceSizes[i];
        for (std::size_t j = i + 1; j < m; ++j) {
            if (p_aiTargetOrder[j] <= p_aiTargetOrder[i]) continue;
            // The test comes before the addition, because overflow of a signed integer is
            // undefined. A score that would pass the limit stays at it.
            iScore = aiScores[j] > kMax - iScore ? kMax : iScore + aiScores[j];
        }
        aiScores[i] = iScore;
    }
    return aiScores;
}

// Keeps the moved block with the best score and those that follow it on both sides, and drops the
// rest. Moved blocks can become equal rows together only if they come in the same order in source
// and target. The statistics are then computed anew for the smaller list.
void OptimizeSurroundBlocks(TQVEqualBlockInfo& p_oInfo, TQVBlockResultList& p_oBlocks,
                            const TQVPairedSizeSums* p_pSums) {
    auto& aoMoved = p_oInfo.m_oSurroundingMovedBlocks;
    const std::size_t m = aoMoved.size();
    if (m == 0) return;
    std::vector<int> aiBySource(m), aiByTarget(m);
    for (std::size_t p = 0; p < m; ++p) aiBySource[p] = aiByTarget[p] = static_cast<int>(p);
    std::stable_sort(aiBySource.begin(), aiBySource.end(),
                     [&aoMoved](int a, int b) { return aoMoved[a].m_iSourceStartRow < aoMoved[b].m_iSourceStartRow; });
    std::stable_sort(aiByTarget.begin(), aiByTarget.end(),
                     [&aoMoved](int a, int b) { return aoMoved[a].m_iTargetStartRow < aoMoved[b].m_iTargetStartRow; });
    std::vector<int> aiTargetPos(m);
    // Turns the order round: aiByTarget gives the block at a place, aiTargetPos the place of a
    // block.
    for (std::size_t i = 0; i < m; ++i) aiTargetPos[aiByTarget[i]] = static_cast<int>(i);
    std::vector<int> aiSizes(m), aiTargetOrder(m);
    for (std::size_t i = 0; i < m; ++i) {
        const TQVSurroundingMovedBlock& o = aoMoved[aiBySource[i]];
        aiSizes[i] = o.m_iSourceEndRow - o.m_iSourceStartRow + 1;
        aiTargetOrder[i] = aiTargetPos[aiBySource[i]];
    }
    const std::vector<std::int64_t> aiScores = ScoreDependentBlocks(aiSizes, aiTargetOrder);
    // Only a greater score replaces the best, so among equals the first in source order wins.
    std::size_t iBest = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (aiScores[i] > aiScores[iBest]) iBest = i;
    std::vector<bool> abOnPath(m, false);
    // The indices i and j run in source order, while the flags belong to positions in aoMoved;
    // aiBySource translates between them.
    abOnPath[aiBySource[iBest]] = true;
    for (std::size_t j = iBest + 1; j < m; ++j)
        if (aiTargetOrder[j] > aiTargetOrder[iBest]) abOnPath[aiBySource[j]] = true;
    std::vector<TQVSurroundingMovedBlock> aoKept;
    // Going through the original positions keeps the list's order, on which SelectBestSubset
    // depends when it drops blocks from the front.
    for (std::size_t p = 0; p < m; ++p)
        if (abOnPath[p]) aoKept.push_back(aoMoved[p]);
    aoMoved.swap(aoKept);
    ComputeStats(p_oInfo, p_oBlocks, p_pSums);
}

void SelectBestSubset(TQVEqualBlockInfo& p_oInfo, TQVBlockResultList& p_oBlocks, const TQVPairedSizeSums* p_pSums) {
    // The subsets tried are the list without its first 1, 2, ... blocks; the extent of each
    // is joined from the end, so every subset costs the same few steps.
    auto& aoMoved = p_oInfo.m_oSurroundingMovedBlocks;
    const std::size_t m = aoMoved.size();
    // Slot i holds the extent of blocks i to the last, and slot m the empty extent from which the
    // joining starts.
    std::vector<TQVSurroundExtent> aoFromEnd(m + 1);
    for (std::size_t i = m; i-- > 0;) {
        aoFromEnd[i] = aoFromEnd[i + 1];
        aoFromEnd[i].Join(ExtentOf(aoMoved[i]));
    }
    std::size_t iBestStart = 0;
    // The whole list is the mark to beat, so p_oInfo must already have its statistics. Only a real
    // gain replaces it; on a tie the longer list stays.
    int iBestImprovement = p_oInfo.SizeImprovement();
    TQVEqualBlockInfo oWorking;
    // ApplyStats reads the equal block and its size from the info, so the working copy needs these
    // two before the first call.
    oWorking.m_pBlockRef = p_oInfo.m_pBlockRef;
    oWorking.m_iBlockSize = p_oInfo.m_iBlockSize;
    // The list left without any block keeps the statistics of the one before: never better.
    for (std::size_t iStart = 1; iStart < m; ++iStart) {
        ApplyStats(oWorking, aoFromEnd[iStart], p_oBlocks, p_pSums);
        if (oWorking.SizeImprovement() > iBestImprovement) {
            iBestImprovement = oWorking.SizeImprovement();
            iBestStart = iStart;
        }
    }
    // Nothing was dropped, so the list and the statistics in p_oInfo still agree.
    if (iBestStart == 0) return;
    aoMoved.erase(aoMoved.begin(), aoMoved.begin() + static_cast<std::ptrdiff_t>(iBestStart));
    ApplyStats(p_oInfo, aoFromEnd[iBestStart], p_oBlocks, p_pSums);
}

// ---- rearrangement -------------------------------------------------------------------------

namespace {

// The values of one row while the rows around an equal block are rewritten. A range can
// hold most rows of a large comparison, so the value is small: its debug comment, which
// only a run that records comments has, is kept beside the values.
struct TQVRowValue {
    // The texts are referred to by pointer and length, so the memory behind them has to stay valid
    // until Store has run.
    const char16_t* m_pSource = nullptr;
    const char16_t* m_pTarget = nullptr;
    std::uint32_t m_iSourceLength = 0;
    std::uint32_t m_iTargetLength = 0;
    int m_iSourceLine = -1;
    int m_iTargetLine = -1;
    const std::string* m_pTag = nullptr;
    // The index in the block list, before the rearrangement, of the block the row came from; -1
    // when no block covered it. It later decides where new blocks begin.
    int m_iBlockID = -1;
    int m_iComment = -1;  // in the comments beside the values; -1 for none
    TQVCompareLineStatus m_kStatus = clsNone;
    bool m_bHighlight = false;

    void SetSource(WideStringView p_ws) { SetTextRef(m_pSource, m_iSourceLength, p_ws); }
    void SetTarget(WideStringView p_ws) { SetTextRef(m_pTarget, m_iTargetLength, p_ws); }
};

// The debug comments of the values that have one.
class TQVRowComments {
public:
    void Take(TQVRowValue& p_oValue, const std::string& p_sComment) {
        if (p_sComment.empty()) return;
        // The value keeps an index and not a pointer, because the vector may move its strings as
        // it grows.
        p_oValue.m_iComment = static_cast<int>(m_asComments.size());
        m_asComments.push_back(p_sComment);
    }
    void Add(TQVRowValue& p_oValue, const char* p_sText) {
        if (!g_bRecordCompareDebugComments) return;
        // A value whose row had no comment gets its slot with the first piece added.
        if (p_oValue.m_iComment < 0) {
            p_oValue.m_iComment = static_cast<int>(m_asComments.size());
            m_asComments.emplace_back();
        }
        AppendDebugPiece(m_asComments[static_cast<std::size_t>(p_oValue.m_iComment)], MakeDebugComment(p_sText));
    }
    const std::string& Of(const TQVRowValue& p_oValue) const {
        static const std::string s_sNone;
        return p_oValue.m_iComment < 0 ? s_sNone : m_asComments[static_cast<std::size_t>(p_oValue.m_iComment)];
    }

private:
    std::vector<std::string> m_asComments;
};

// Overwrites the row's values one by one, the debug comment included, so that an existing row can
// be reused. The block ID is not stored, as it only serves the building of the new blocks.
void Store(const TQVRowValue& p_oValue, const TQVRowComments& p_oComments, TQVCompareLineResult& p_oRow) {
    p_oRow.SetSourceText(WideStringView(p_oValue.m_pSource, p_oValue.m_iSourceLength));
    p_oRow.SetTargetText(WideStringView(p_oValue.m_pTarget, p_oValue.m_iTargetLength));
    p_oRow.SetSourceLine(p_oValue.m_iSourceLine);
    p_oRow.SetTargetLine(p_oValue.m_iTargetLine);
    p_oRow.SetStatus(p_oValue.m_kStatus);
    p_oRow.SetStatusTextRef(p_oValue.m_pTag);
    p_oRow.SetDebugComment(p_oComments.Of(p_oValue));
    p_oRow.SetHighlight(p_oValue.m_bHighlight);
}

bool IsTargetSideStatus(TQVCompareLineStatus k) {
    return k == clsOnlyInTarget || k == clsMovedOnlyTarget || k == clsMovedDownOnlyTarget;
}
// Unlike IsSourceMainStatus this leaves out equal and changed rows, which have both sides and are
// handled first in Step.
bool IsSourceSideStatus(TQVCompareLineStatus k) {
    return k == clsOnlyInSource || k == clsMovedOnlySource || k == clsMovedDownOnlySource;
}

// The walk that writes the rows of the range anew: the equal block's rows on their source
// side at the top and on their target side at the bottom, the crossing moved blocks as
// equal rows in between. False when the rows meet a combination it cannot place.
class TQVRearrangeWalk {
public:
    // Reads the rows p_iTop .. p_iTop + p_aiBlockID.size() - 1 of the list, which it does
    // not change; writes the new rows into its output.
    TQVRearrangeWalk(const TQVLineResultList& p_oRows, int p_iTop, const TQVLargeVector<int>& p_aiBlockID,
                     std::vector<TQVSurroundingMovedBlock> p_aoBySource, std::vector<TQVSurroundingMovedBlock> p_aoByTarget)
        : m_oRows(p_oRows), m_iTop(p_iTop), m_aiBlockID(p_aiBlockID), m_aoBySource(std::move(p_aoBySource)), m_aoByTarget(std::move(p_aoByTarget)) {}

    // Writes the rows into the output; first the walk is made without writing, to learn how
    // many there are. A walk that fails has made its debug comments all the same, as the
    // one that writes makes them.
    bool Run() {
        const bool bPlaced = Walk(true);
        if (bPlaced) m_aoOut.reserve(m_iWritten);
        // The call stands before bPlaced so that the second walk is made even when the first has
        // failed. Both take the same way, because the steps depend on the rows and cursors and not
        // on the output.
        return Walk(false) && bPlaced;
    }
    TQVLargeVector<TQVRowValue>& Output() { return m_aoOut; }
    const TQVRowComments& Comments() const { return m_oComments; }

private:
    bool Walk(bool p_bCount) {
        m_bCount = p_bCount;
        // Both passes start from the same state. The debug comments are not reset, which is why
        // the counting pass must not add any.
        m_si = m_ti = m_iSourceBlock = m_iTargetBlock = m_iWritten = 0;
        const std::size_t n = m_aiBlockID.size();
        while (m_si < n || m_ti < n) {
            // The cursors and the count of rows written only grow, so an unchanged sum means the
            // step did nothing; without this test the loop would not end.
            const std::size_t iBefore = m_si + m_ti + m_iWritten;
            if (!Step()) return false;
            if (m_si + m_ti + m_iWritten == iBefore) return false;  // no progress
        }
        return true;
    }
    void Write(TQVRowValue&& p_oValue) {
        ++m_iWritten;
        if (!m_bCount) m_aoOut.push_back(p_oValue);
    }
    const TQVCompareLineResult& Row(std::size_t i) const { return *m_oRows.Items(m_iTop + static_cast<int>(i)); }
    TQVRowValue In(std::size_t i) {
        const TQVCompareLineResult& oRow = Row(i);
        TQVRowValue o;
        o.SetSource(oRow.SourceText());
        o.SetTarget(oRow.TargetText());
        o.m_iSourceLine = oRow.SourceLine();
        o.m_iTargetLine = oRow.TargetLine();
        o.m_kStatus = oRow.Status();
        o.m_pTag = oRow.StatusTextRef();
        // Taken in the writing pass only, otherwise each comment would be stored twice.
        if (!m_bCount) m_oComments.Take(o, oRow.DebugComment());
        o.m_bHighlight = oRow.Highlight();
        o.m_iBlockID = m_aiBlockID[i];
        return o;
    }
    void AddComment(TQVRowValue& p_oValue, const char* p_sText) {
        if (!m_bCount) m_oComments.Add(p_oValue, p_sText);
    }
    // Past the end the status is clsNone, which matches none of the cases in Step. Its loops can
    // therefore run up to the end of the range without a bounds test of their own.
    TQVCompareLineStatus StatusAt(std::size_t i) const { return i < m_aiBlockID.size() ? Row(i).Status() : clsNone; }
    // The first crossing block not yet written, or null when there are none left.
    const TQVSurroundingMovedBlock* CurrentBySource() const {
        return m_iSourceBlock < m_aoBySource.size() ? &m_aoBySource[m_iSourceBlock] : nullptr;
    }
    const TQVSurroundingMovedBlock* CurrentByTarget() const {
        return m_iTargetBlock < m_aoByTarget.size() ? &m_aoByTarget[m_iTargetBlock] : nullptr;
    }
    // Reads the row, so i must lie within the range; the callers have checked its status or bounds
    // before. m_iSourceStartRow holds a source line number, as OptimizeMovedBlocks fills it, and
    // not an index into the rows.
    bool AtSourceBlockStart(std::size_t i) const {
        const TQVSurroundingMovedBlock* p = CurrentBySource();
        return p && Row(i).SourceLine() == p->m_iSourceStartRow;
    }
    bool AtTargetBlockStart(std::size_t i) const {
        const TQVSurroundingMovedBlock* p = CurrentByTarget();
        return p && Row(i).TargetLine() == p->m_iTargetStartRow;
    }

    // Makes one move with the first case that fits. The source cursor m_si and the target cursor
    // m_ti pass over the same rows, and each skips rows of the other side. Take moved target rows
    // T1 T2, an equal row E and moved source rows S1 S2: m_si skips T1 T2 and writes the source
    // half of E, then both cursors stand at the moved text and write two equal rows, then m_ti
    // writes the target half of E and skips S1 S2. Five rows become four.
    bool Step() {
        const TQVCompareLineStatus s = StatusAt(m_si), t = StatusAt(m_ti);
        if (s == clsNotEqual || s == clsEqual) {
            TQVRowValue o = In(m_si++);
            // Only the text goes. The target line number stays, so that the two halves can later
            // be recognised as partners by their line numbers.
            o.SetTarget(WideStringView());
            o.m_kStatus = clsMovedDownOnlySource;
            o.m_pTag = InternStatusTextWithSuffix(o.m_pTag, "(rearranged: M-O-S)");
            Write(std::move(o));
            return true;
        }
        if (t == clsNotEqual || t == clsEqual) {
            // The target half may follow only after the source cursor has passed this row and
            // written the source half; otherwise the halves would come out in the wrong order.
            if (m_si <= m_ti) return false;
            TQVRowValue o = In(m_ti++);
            o.SetSource(WideStringView());
            o.m_kStatus = clsMovedDownOnlyTarget;
            o.m_pTag = InternStatusTextWithSuffix(o.m_pTag, "(rearranged: M-O-S T)");
            AddComment(o, "OMB4B");
            Write(std::move(o));
            return true;
        }
        // These rows are not lost: the target cursor writes them when it reaches them.
        if (IsTargetSideStatus(s)) {
            while (IsTargetSideStatus(StatusAt(m_si))) ++m_si;
            return true;
        }
        if (IsSourceSideStatus(t)) {
            ++m_ti;
            return true;
        }
        if (s == clsOnlyInSource) {
            for (bool bFirst = true; StatusAt(m_si) == clsOnlyInSource; bFirst = false) {
                // Stops before a crossing block so that the next step can look at it afresh. The
                // first row is exempt, which guarantees that the step moves on.
                if (!bFirst && AtSourceBlockStart(m_si)) break;
                TQVRowValue o = In(m_si++);
                AddComment(o, "FCL4");
                Write(std::move(o));
            }
            return true;
        }
        if (t == clsOnlyInTarget) {
            for (bool bFirst = true; StatusAt(m_ti) == clsOnlyInTarget; bFirst = false) {
                if (!bFirst && AtTargetBlockStart(m_ti)) break;
                TQVRowValue o = In(m_ti++);
                AddComment(o, "FCL5");
                Write(std::move(o));
            }
            return true;
        }
        if (s == clsMovedOnlySource) {
            // A moved target row carries the source line it came from, so equal source lines mean
            // that both cursors stand at the same moved text.
            if (m_ti < m_aiBlockID.size() && Row(m_si).SourceLine() == Row(m_ti).SourceLine() &&
                AtSourceBlockStart(m_si))
                return WriteSurroundingBlockAsEqual();
            std::size_t iWritten = 0;
            // Writes moved rows that do not belong to the current crossing block. It stops before
            // the start of that block, except when the target cursor is not at a moved row: then
            // there is nothing to pair with, and the row is written on its own.
            while (StatusAt(m_si) == clsMovedOnlySource && !(iWritten > 0 && AtSourceBlockStart(m_si)) &&
                   !(AtSourceBlockStart(m_si) && t == clsMovedOnlyTarget)) {
                TQVRowValue o = In(m_si++);
                o.m_kStatus = clsMovedDownOnlySource;
                o.m_pTag = InternStatusTextWithSuffix(o.m_pTag, "(rearranged: Non Surr M-O-S 2)");
                AddComment(o, "FCL1");
                Write(std::move(o));
                ++iWritten;
            }
            if (iWritten > 0 || t != clsMovedOnlyTarget) return true;
            // The source cursor waits at a crossing block's start: the target side goes first.
        }
        // Reached when the source cursor cannot go on: it is past the end or waits at a crossing
        // block. Moved target rows before that block's counterpart are written on their own.
        if (t == clsMovedOnlyTarget) {
            for (bool bFirst = true; StatusAt(m_ti) == clsMovedOnlyTarget; bFirst = false) {
                if (!bFirst && AtTargetBlockStart(m_ti)) break;
                TQVRowValue o = In(m_ti++);
                o.m_kStatus = clsMovedDownOnlyTarget;
                o.m_pTag = InternStatusTextWithSuffix(o.m_pTag, "(rearranged: Non Surr M-O-S)");
                AddComment(o, "FCL7");
                Write(std::move(o));
            }
            return true;
        }
        // No case fits, for example when the source cursor stands on a clsMovedDownOnlySource row
        // and the target cursor is past the end. The whole walk then fails.
        return false;
    }

    // The rows of the current crossing block under both cursors become equal rows.
    bool WriteSurroundingBlockAsEqual() {
        const int iSize = CurrentBySource()->BlockSize();
        for (int r = 0; r < iSize; ++r) {
            // Each pair of rows must still be the two halves of the same source line. If another
            // row lies in between, the walk fails, and rows written so far are dropped with it.
            if (StatusAt(m_si) != clsMovedOnlySource || StatusAt(m_ti) != clsMovedOnlyTarget ||
                Row(m_si).SourceLine() != Row(m_ti).SourceLine())
                return false;
            // Status text, highlight and both line numbers come from the source row; only the
            // target text is fetched from the other half.
            TQVRowValue o = In(m_si);
            o.SetTarget(Row(m_ti).TargetText());
            o.m_kStatus = clsEqual;
            o.m_pTag = InternStatusTextWithSuffix(o.m_pTag, "(rearranged: Moved->Equal)");
            AddComment(o, "FCL3");
            Write(std::move(o));
            ++m_si;
            ++m_ti;
        }
        // Both places advance together, so crossing blocks are expected in the same order on both
        // sides, which is what OptimizeSurroundBlocks aims at.
        ++m_iSourceBlock;
        ++m_iTargetBlock;
        return true;
    }

    const TQVLineResultList& m_oRows;
    const int m_iTop;
    // A reference to the caller's vector, which must outlive the walk.
    const TQVLargeVector<int>& m_aiBlockID;
    std::vector<TQVSurroundingMovedBlock> m_aoBySource;
    std::vector<TQVSurroundingMovedBlock> m_aoByTarget;
    TQVLargeVector<TQVRowValue> m_aoOut;
    TQVRowComments m_oComments;
    bool m_bCount = false;
    std::size_t m_iWritten = 0;
    // The two cursors count from m_iTop, not from the start of the line list.
    std::size_t m_si = 0;
    std::size_t m_ti = 0;
    std::size_t m_iSourceBlock = 0;
    std::size_t m_iTargetBlock = 0;
};

// Looks for the other half of a moved block: the same start lines in source and target, but the
// opposite main side. When found, the two are linked in both directions and the waiting one leaves
// the list. On false the caller adds the block to the list itself.
bool LinkWithPending(TQVCompareResultBlock* p_pBlock, std::vector<TQVCompareResultBlock*>& p_aPending) {
    for (auto it = p_aPending.begin(); it != p_aPending.end(); ++it) {
        TQVCompareResultBlock* p = *it;
        if (p->m_iSourceStartLine == p_pBlock->m_iSourceStartLine &&
            p->m_iTargetStartLine == p_pBlock->m_iTargetStartLine &&
            IsSourceMainStatus(p->m_kStatus) != IsSourceMainStatus(p_pBlock->m_kStatus)) {
            p->m_pMatchingBlockRef = p_pBlock;
            p_pBlock->m_pMatchingBlockRef = p;
            p_aPending.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

// Rewrites the rows and blocks between the outermost surrounding moved blocks. Up to the commit
// nothing but the statistics in p_oInfo changes, so a false result leaves rows and blocks as they
// were. After it, block pointers into the range are invalid, the equal block's own included.
bool RearrangeBlocksAroundEquBlock(TQVEqualBlockInfo& p_oInfo, TQVLineResultList& p_oResults,
                                   TQVBlockResultList& p_oBlocks) {
    if (p_oInfo.m_oSurroundingMovedBlocks.empty()) return false;
    ComputeStats(p_oInfo, p_oBlocks);  // positions as they are now, after earlier rearrangements
    const int iTop = p_oInfo.m_iTopIndex, iBottom = p_oInfo.m_iBottomIndex;
    const int iLow = p_oInfo.m_iLowBlock, iHigh = p_oInfo.m_iHighBlock;
    if (iTop < 0 || iBottom < iTop) return false;

    std::vector<TQVSurroundingMovedBlock> aoBySource = p_oInfo.m_oSurroundingMovedBlocks;
    std::vector<TQVSurroundingMovedBlock> aoByTarget = p_oInfo.m_oSurroundingMovedBlocks;
    std::stable_sort(aoBySource.begin(), aoBySource.end(), [](const auto& a, const auto& b) {
        return a.m_iSourceStartRow < b.m_iSourceStartRow;
    });
    std::stable_sort(aoByTarget.begin(), aoByTarget.end(), [](const auto& a, const auto& b) {
        return a.m_iTargetStartRow < b.m_iTargetStartRow;
    });

    const int n = iBottom - iTop + 1;
    TQVLargeVector<int> aiBlockID(n, -1);
    for (int b = iLow; b <= iHigh; ++b) {
        TQVCompareResultBlock* p = p_oBlocks.Items(b);
        if (p->m_kStatus == clsNone) continue;
        // Cut to the range, since a block may reach beyond the rows being rewritten. Moved blocks
        // mark the rows of their main side only.
        const int iStart = std::max(p->GetMainStartIndex(), iTop), iEnd = std::min(p->GetMainEndIndex(), iBottom);
        for (int r = iStart; r <= iEnd && r >= 0; ++r) aiBlockID[r - iTop] = b;
    }
    TQVRearrangeWalk oWalk(p_oResults, iTop, aiBlockID, std::move(aoBySource), std::move(aoByTarget));
    if (!oWalk.Run()) return false;  // the rows stay as they were
    TQVLargeVector<TQVRowValue>& aoOut = oWalk.Output();
    // A row with no line on either side belongs to neither text and is left out of the result.
    aoOut.erase(std::remove_if(aoOut.begin(), aoOut.end(),
                               [](const TQVRowValue& o) { return o.m_iSourceLine == -1 && o.m_iTargetLine == -1; }),
                aoOut.end());

    // Commit: blocks of the range out, their partners outside waiting for new partners.
    std::vector<TQVCompareResultBlock*> aPending;
    // The partners are collected before the deletion, while the references that lead to them still
    // exist.
    p_oBlocks.GetMatchingBlocksOutsideRange(iLow, iHigh, aPending);
    TQVBlockResultList::ClearMatchingRefs(aPending);
    p_oBlocks.DeleteBlockRange(iLow, iHigh);
    // Blocks outside the range may refer to rows of it on their other side; those rows are
    // rewritten, so the references go.
    for (int b = 0; b < p_oBlocks.Count(); ++b) {
        TQVCompareResultBlock* p = p_oBlocks.Items(b);
        for (TQVCompareLineResult** pp : {&p->m_pSourceStartLineResultRef, &p->m_pSourceEndLineResultRef,
                                          &p->m_pTargetStartLineResultRef, &p->m_pTargetEndLineResultRef}) {
            // Must come before the rows are stored, inserted or removed, because iTop and iBottom
            // describe the old positions. A reference that is already null gives -1 and is passed
            // over.
            const int iPos = RowPosition(*pp);
            if (iPos >= iTop && iPos <= iBottom) *pp = nullptr;
        }
    }

    // Existing rows are reused, extra ones inserted and surplus ones removed. With n = 5 and 4 new
    // rows, four rows are overwritten and the fifth goes; with 6 new rows the last one is
    // inserted.
    const int nOut = static_cast<int>(aoOut.size());
    for (int i = 0; i < nOut; ++i) {
        if (i < n) {
            Store(aoOut[i], oWalk.Comments(), *p_oResults.Items(iTop + i));
        } else {
            auto* pRow = new TQVCompareLineResult;
            Store(aoOut[i], oWalk.Comments(), *pRow);
            pRow->AddNewDebugComment("FCL6");
            p_oResults.Insert(iTop + i, pRow);
        }
    }
    // The index stays the same, because each removal moves the next surplus row into its place.
    for (int i = nOut; i < n; ++i) p_oResults.Remove(iTop + nOut);

    // The new blocks go in where the deleted range began, so the blocks stay in the order of their
    // rows.
    int iNextBlock = iLow;
    TQVCompareResultBlockCopy* pCurrent = nullptr;
    for (int i = 0; i < nOut; ++i) {
        TQVCompareLineResult* pRow = p_oResults.Items(iTop + i);
        // A new block starts when the status or the former block changes. Neighbouring rows of
        // equal status that came from different blocks therefore stay apart.
        if (!pCurrent || pCurrent->m_kStatus != aoOut[i].m_kStatus || pCurrent->m_iBlockID != aoOut[i].m_iBlockID) {
            if (pCurrent && IsMovedStatus(pCurrent->m_kStatus) && !LinkWithPending(pCurrent, aPending))
                aPending.push_back(pCurrent);
            pCurrent = new TQVCompareResultBlockCopy;
            pCurrent->m_kStatus = aoOut[i].m_kStatus;
            pCurrent->m_iBlockID = aoOut[i].m_iBlockID;
            p_oBlocks.Insert(iNextBlock++, pCurrent);
        }
        pCurrent->TakeRow(pRow);
    }
    // The loop links a moved block when the next one starts; the last block has no next one and is
    // handled here.
    if (pCurrent && IsMovedStatus(pCurrent->m_kStatus) && !LinkWithPending(pCurrent, aPending)) aPending.push_back(pCurrent);
    // Blocks still without a partner are paired by source start line alone; links made above are
    // left as they are.
    p_oBlocks.MatchUpSourceAndTargetBlocks(true);
    return true;
}

// ---- the phase -----------------------------------------------------------------------------

namespace {

// Where the block ranges of two planned rearrangements overlap, only the one with the greater
// improvement stays, since the first to run would replace blocks the other refers to. The loser
// becomes ebsLowRankIgnore.
void ResolveOverlappingRearrangements(std::vector<TQVEqualBlockInfo>& p_aoInfos) {
    std::vector<TQVEqualBlockInfo*> aCandidates;
    for (TQVEqualBlockInfo& o : p_aoInfos)
        if (o.m_kStatus == ebsRearrange && o.SizeImprovement() > 0) aCandidates.push_back(&o);
    std::stable_sort(aCandidates.begin(), aCandidates.end(), [](const TQVEqualBlockInfo* a, const TQVEqualBlockInfo* b) {
        return a->SizeImprovement() < b->SizeImprovement();
    });
    const int iCount = static_cast<int>(aCandidates.size());
    // After the ascending sort, improvements 4, 6 and 9 get the ranks 3, 2 and 1. The ranks are
    // distinct even for equal improvements, so each comparison below has a loser.
    for (int i = 0; i < iCount; ++i) aCandidates[i]->m_iRank = iCount - i;  // greatest improvement: 1
    // Sorted again by the first block of the range, so that the loop can compare neighbours.
    std::stable_sort(aCandidates.begin(), aCandidates.end(), [](const TQVEqualBlockInfo* a, const TQVEqualBlockInfo* b) {
        return a->m_iLowBlock < b->m_iLowBlock;
    });
    std::size_t i = 0;
    while (i + 1 < aCandidates.size()) {
        TQVEqualBlockInfo* a = aCandidates[i];
        TQVEqualBlockInfo* b = aCandidates[i + 1];
        int iStart = 0, iEnd = 0;
        if (!GetRangeOverlap(a->m_iLowBlock, a->m_iHighBlock, b->m_iLowBlock, b->m_iHighBlock, iStart, iEnd)) {
            ++i;
            continue;
        }
        if (a->m_iRank > b->m_iRank) {
            a->m_kStatus = ebsLowRankIgnore;
            aCandidates.erase(aCandidates.begin() + static_cast<std::ptrdiff_t>(i));
            // With a gone, b has a new neighbour before it, so the loop goes back one to compare
            // the two. When b is dropped instead, i stays and a meets the next candidate.
            if (i > 0) --i;
        } else {
            b->m_kStatus = ebsLowRankIgnore;
            aCandidates.erase(aCandidates.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }
}

}  // namespace

// Turns text that was moved across an equal block into equal rows and displays the equal block as
// moved instead, wherever that takes fewer rows. It first finds the moved blocks that cross each
// equal block and rates them, then settles overlaps, and only then changes rows. The rating reads
// the partner links as the caller left them, since they are paired anew only after it.
void OptimizeMovedBlocks(TQVLineResultList& p_oResults, TQVBlockResultList& p_oBlocks) {
    std::vector<TQVEqualBlockInfo> aoInfos;
    for (int i = 0; i < p_oBlocks.Count(); ++i) {
        TQVCompareResultBlock* p = p_oBlocks.Items(i);
        if (p->m_kStatus == clsEqual) {
            p->AddNewDebugComment("OMB1B");
            TQVEqualBlockInfo o;
            o.m_pBlockRef = p;
            o.m_iBlockSize = p->m_iSourceEndLine - p->m_iSourceStartLine + 1;
            aoInfos.push_back(std::move(o));
        } else {
            p->AddNewDebugComment("OMB2B");
        }
    }
    if (!aoInfos.empty()) {
        // The block list stays as it is until the rearrangements below.
        const TQVPairedSizeSums oSums(p_oBlocks);
        std::size_t iCurrent = 0;
        aoInfos[0].m_kStatus = ebsNoRearrange;
        // The moved target blocks met so far that crossed the last equal block, or came after it,
        // in list order.
        std::vector<TQVSurroundingMovedBlock> aoPending;
        for (int i = 0; i < p_oBlocks.Count() && iCurrent < aoInfos.size(); ++i) {
            TQVCompareResultBlock* p = p_oBlocks.Items(i);
            if (p->m_kStatus == clsMovedOnlyTarget) {
                p->AddNewDebugComment("OMB3B");
                aoPending.push_back(TQVSurroundingMovedBlock{p->m_iSourceStartLine, p->m_iSourceEndLine,
                                                             p->m_iTargetStartLine, p->m_iTargetEndLine, p});
            }
            TQVEqualBlockInfo& oInfo = aoInfos[iCurrent];
            if (p != oInfo.m_pBlockRef) continue;
            p->AddNewDebugComment("OMB4C");
            int iDropped = 0;
            std::vector<TQVSurroundingMovedBlock> aoKept;
            // Backwards, so that the moved block nearest the equal block comes first in its list.
            // SelectBestSubset therefore drops blocks from the nearest outwards.
            for (auto it = aoPending.rbegin(); it != aoPending.rend(); ++it) {
                // The text crosses the equal block when its source lies below and its target
                // above. For an equal block with source 10 to 12 and target 20 to 22, a moved
                // block from source 30 to 34 to target 5 to 9 does: 30 > 12 and 9 < 20.
                if (it->m_iSourceStartRow > p->m_iSourceEndLine && it->m_iTargetEndRow < p->m_iTargetStartLine) {
                    oInfo.m_oSurroundingMovedBlocks.push_back(*it);
                    aoKept.push_back(*it);
                } else {
                    ++iDropped;
                }
            }
            // Turned round again to restore list order. Blocks that did not cross are not tried
            // with later equal blocks.
            aoPending.assign(aoKept.rbegin(), aoKept.rend());
            ComputeStats(oInfo, p_oBlocks, &oSums);
            // Nothing dropped means that whatever crossed the previous equal block crosses this
            // one too, so the previous one gives way, even if it was already marked for
            // rearrangement.
            if (iDropped == 0 && iCurrent > 0) {
                aoInfos[iCurrent - 1].m_kStatus = ebsSubsetIgnore;
                aoInfos[iCurrent - 1].m_pBlockRef->AddNewDebugComment("OMB7");
            }
            // The order matters: this step leaves blocks in a consistent order with fresh
            // statistics, which SelectBestSubset takes as its mark to beat.
            OptimizeSurroundBlocks(oInfo, p_oBlocks, &oSums);
            SelectBestSubset(oInfo, p_oBlocks, &oSums);
            // A ratio below 1.0 means fewer rows than before. The list is tested too, because with
            // no surrounding blocks the ratio was never computed.
            if (!oInfo.m_oSurroundingMovedBlocks.empty() && oInfo.m_fMoveBlockRatio < 1.0) {
                oInfo.m_kStatus = ebsRearrange;
                p->AddNewDebugComment("OMB8");
            }
            if (++iCurrent < aoInfos.size()) aoInfos[iCurrent].m_kStatus = ebsNoRearrange;
        }
    }
    // Pairs the moved blocks anew, since each rearrangement takes the extent of its range from the
    // partners.
    p_oBlocks.MatchUpSourceAndTargetBlocks(false);
    ResolveOverlappingRearrangements(aoInfos);
    for (TQVEqualBlockInfo& oInfo : aoInfos) {
        if (oInfo.m_kStatus != ebsRearrange) continue;
        // An earlier rearrangement may have rebuilt the blocks this one refers to.
        std::unordered_set<const TQVCompareResultBlock*> oLive;
        // The set is built again for each rearrangement, because the one before may have deleted
        // blocks. Only addresses are compared; a block is not read until it has been found in the
        // list.
        for (int i = 0; i < p_oBlocks.Count(); ++i) oLive.insert(p_oBlocks.Items(i));
        bool bLive = oLive.count(oInfo.m_pBlockRef) > 0;
        for (const TQVSurroundingMovedBlock& o : oInfo.m_oSurroundingMovedBlocks) bLive = bLive && oLive.count(o.m_pBlockRef);
        if (!bLive) continue;
        oInfo.m_pBlockRef->AddNewDebugComment("OMB9");
        // A false result needs no handling: the rows stay as they were and the next equal block is
        // tried.
        RearrangeBlocksAroundEquBlock(oInfo, p_oResults, p_oBlocks);
    }
}

}  // namespace qv
