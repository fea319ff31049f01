// Result blocks (runs of consecutive rows with one status, knowing their first and last
// lines and rows on each side and, for moved blocks, the block they match on the other
// side), the block list, and the moved-block optimisation: an equal block crossed by moved
// blocks is shown as moved instead when that gives a shorter display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QVLineCompare.h"

namespace qv {

// A block that cannot answer a question (no side assigned).
class EQVInvalidCompareBlock : public Exception {
public:
    using Exception::Exception;
};

// The process-wide switch of the moved-block optimisation; on from program start.
extern bool g_bOptimizeMovedBlocks;

// Always: a side is assigned when its start line is not -1; its rows are then in the
// result list, the start row above or at the end row.
class TQVCompareResultBlock : public TQVPositionAwareItem {
public:
    TQVCompareResultBlock() = default;
    virtual void Assign(const TQVCompareResultBlock& p_oSource);

    int m_iSourceStartLine = -1;
    int m_iSourceEndLine = -1;
    int m_iTargetStartLine = -1;
    int m_iTargetEndLine = -1;
    TQVCompareLineResult* m_pSourceStartLineResultRef = nullptr;
    TQVCompareLineResult* m_pSourceEndLineResultRef = nullptr;
    TQVCompareLineResult* m_pTargetStartLineResultRef = nullptr;
    TQVCompareLineResult* m_pTargetEndLineResultRef = nullptr;
    std::string m_sDebugComment;
    TQVCompareLineStatus m_kStatus = clsNone;
    TQVCompareResultBlock* m_pMatchingBlockRef = nullptr;

    TQVCompareLineStatus Status() const { return m_kStatus; }
    bool IsSourceStartLineAssigned() const { return m_iSourceStartLine != -1; }
    bool IsSourceEndLineAssigned() const { return m_iSourceEndLine != -1; }
    bool IsTargetStartLineAssigned() const { return m_iTargetStartLine != -1; }
    bool IsTargetEndLineAssigned() const { return m_iTargetEndLine != -1; }
    // The source side's size, else the target side's; EQVInvalidCompareBlock without sides.
    int BlockSize() const;
    int SourceBlockSize() const;
    int TargetBlockSize() const;
    // The row p_iIndex places below the side's first row (0 <= p_iIndex <= side size);
    // nullptr past the end of the result list.
    TQVCompareLineResult* GetSourceLine(int p_iIndex);
    TQVCompareLineResult* GetTargetLine(int p_iIndex);
    // Splits off the first (last) p_iN lines into a copy inserted before (after) the block;
    // p_pTop (p_pBottom) is nullptr when p_iN is not below the block size.
    void SplitOffTop(int p_iN, TQVCompareResultBlock*& p_pTop);
    void SplitOffBottom(int p_iN, TQVCompareResultBlock*& p_pBottom);
    // Positions of the first and last row of the main side; -1 for clsNone.
    int GetMainStartIndex();
    int GetMainEndIndex();
    int GetTopLineIndexLimit();
    int GetBottomLineIndexLimit();
    void ClearSourceRef();
    void ClearTargetRef();
    // Extends the block over a row placed right after its rows: each side the row has
    // starts there when the block has none yet and ends there.
    void TakeRow(TQVCompareLineResult* p_pRow);
    void AddNewDebugComment(const std::string& p_sText);

private:
    // Cuts the block after p_iN lines on each assigned side: p_oUpper keeps lines
    // start..start+N-1, p_oLower the rest.
    static void CutAfter(TQVCompareResultBlock& p_oUpper, TQVCompareResultBlock& p_oLower, int p_iN);
};

class TQVCompareResultBlockCopy : public TQVCompareResultBlock {
public:
    int m_iBlockID = -1;
};

// The blocks of one run in display order; owns its blocks.
class TQVBlockResultList : public TQVPositionAwareItemList {
public:
    TQVCompareResultBlock* Items(int p_iIndex) const { return static_cast<TQVCompareResultBlock*>(GetItem(p_iIndex)); }
    // A new block starting p_iN lines into p_pBlock takes its end and status and is inserted
    // after it; p_pBlock ends before it.
    void SplitUpBlock(TQVLineResultList& p_oLineResults, TQVCompareResultBlock* p_pBlock, int p_iN,
                      TQVCompareResultBlock*& p_pTop, TQVCompareResultBlock*& p_pBottom);
    // Links neighbouring moved blocks (in source start order) with equal source start lines.
    void MatchUpSourceAndTargetBlocks(bool p_bOnlyUnmatched);
    void GetUnmatchedBlockList(std::vector<TQVCompareResultBlock*>& p_aList) const;
    void GetMatchingBlocksOutsideRange(int p_iLow, int p_iHigh, std::vector<TQVCompareResultBlock*>& p_aList) const;
    static void ClearMatchingRefs(const std::vector<TQVCompareResultBlock*>& p_aList);
    void DeleteBlockRange(int p_iLow, int p_iHigh);
    // The first block whose target line range holds p_iTargetLine, or nullptr.
    TQVCompareResultBlock* FindBlockByTargetLine(int p_iTargetLine) const;
};

bool IsMovedStatus(TQVCompareLineStatus p_kStatus);

// ---- moved-block optimisation --------------------------------------------------------------

enum TQVEqualBlockStatus { ebsNone,
                           ebsSubsetIgnore,
                           ebsLowRankIgnore,
                           ebsRearrange,
                           ebsNoRearrange };

// A moved block that crosses an equal block (source below it, target above it).
struct TQVSurroundingMovedBlock {
    int m_iSourceStartRow = -1;
    int m_iSourceEndRow = -1;
    int m_iTargetStartRow = -1;
    int m_iTargetEndRow = -1;
    TQVCompareResultBlock* m_pBlockRef = nullptr;
    int BlockSize() const { return m_iTargetEndRow - m_iTargetStartRow + 1; }
};

// The statistics of one equal block and the moved blocks that cross it.
struct TQVEqualBlockInfo {
    TQVCompareResultBlock* m_pBlockRef = nullptr;
    std::vector<TQVSurroundingMovedBlock> m_oSurroundingMovedBlocks;
    int m_iBottomGap = 0;
    int m_iTopGap = 0;
    int m_iBlockSize = 0;
    int m_iTotalGap = 0;
    int m_iSurroundBlockSize = 0;
    double m_fMoveBlockRatio = 0;
    TQVEqualBlockStatus m_kStatus = ebsNone;
    int m_iOldSize = -1;
    int m_iNewSize = -1;
    int m_iRank = -1;
    // Ranges over the surrounding blocks and their matching blocks: row positions and block
    // list positions.
    int m_iTopIndex = -1;
    int m_iBottomIndex = -1;
    int m_iLowBlock = -1;
    int m_iHighBlock = -1;
    int SizeImprovement() const { return m_iOldSize - m_iNewSize; }
};

// The sizes of the equal and changed blocks summed over the block list: the sum over any
// range of positions at once. Right only while the list is unchanged.
class TQVPairedSizeSums {
public:
    explicit TQVPairedSizeSums(TQVBlockResultList& p_oBlocks);
    // The sum over the positions p_iFrom..p_iTo; 0 when p_iTo < p_iFrom.
    int Between(int p_iFrom, int p_iTo) const;

private:
    std::vector<int> m_aiSums;  // m_aiSums[i]: the blocks before position i
};

// The statistics with the positions as they are now; the blocks between are summed from
// p_pSums when given (it must describe the list as it is), else counted.
void ComputeStats(TQVEqualBlockInfo& p_oInfo, TQVBlockResultList& p_oBlocks, const TQVPairedSizeSums* p_pSums = nullptr);
// Keeps the surrounding blocks of the best-scoring chain that is in order on both sides.
void OptimizeSurroundBlocks(TQVEqualBlockInfo& p_oInfo, TQVBlockResultList& p_oBlocks,
                            const TQVPairedSizeSums* p_pSums = nullptr);
// Score of each surrounding block: its source size plus the scores of every later block
// (by source start) that also comes later by target start; saturating at the int64 limit.
std::vector<std::int64_t> ScoreDependentBlocks(const std::vector<int>& p_aiSourceSizes,
                                               const std::vector<int>& p_aiTargetOrder);
// Drops the first surrounding blocks when the rest gives a greater size improvement (the
// greatest, the fewest dropped on a tie).
void SelectBestSubset(TQVEqualBlockInfo& p_oInfo, TQVBlockResultList& p_oBlocks,
                      const TQVPairedSizeSums* p_pSums = nullptr);
// False (nothing changed) when the rows met a combination the rearrangement cannot place.
bool RearrangeBlocksAroundEquBlock(TQVEqualBlockInfo& p_oInfo, TQVLineResultList& p_oResults,
                                   TQVBlockResultList& p_oBlocks);
void OptimizeMovedBlocks(TQVLineResultList& p_oResults, TQVBlockResultList& p_oBlocks);

}  // namespace qv
