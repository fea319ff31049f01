// Line similarity, pairing of comparison sets and the walk that builds the final rows.
#include "QVLineSimilarity.h"

#include <algorithm>

#include "QVCommonExceptions.h"
#include "QVRowSlab.h"

namespace qv {

// ---- similarity ----------------------------------------------------------------------------

void ComputeCommonPrefixSuffix(WideStringView p_wsLine1, WideStringView p_wsLine2, int& p_iPrefix, int& p_iSuffix) {
    const std::size_t n1 = p_wsLine1.size(), n2 = p_wsLine2.size();
    const std::size_t nMin = std::min(n1, n2);
    std::size_t p = 0;
    while (p < nMin && p_wsLine1[p] == p_wsLine2[p]) ++p;
    // The suffix may only use what the prefix has left on both sides, so the two never overlap and
    // p + s never exceeds the shorter length. For "aaa" and "aa" the prefix takes 2 and the suffix
    // stays 0, although the last characters are equal.
    std::size_t s = 0;
    while (s < n1 - p && s < n2 - p && p_wsLine1[n1 - 1 - s] == p_wsLine2[n2 - 1 - s]) ++s;
    p_iPrefix = static_cast<int>(p);
    p_iSuffix = static_cast<int>(s);
}

namespace {

// The code units of a text with the positions where each occurs: only the units present,
// in ascending order, with a count of the occurrences not yet removed.
class TQVCharOccurrences {
public:
    // Sorting pairs of code and position puts equal codes side by side with their positions
    // ascending, and each change of code opens a new group. "abca" gives the codes a, b, c, the
    // group starts 0, 2, 3, the counts 2, 1, 1 and the positions 0, 3, 1, 2.
    explicit TQVCharOccurrences(WideStringView p_wsText) : m_abRemoved(p_wsText.size(), false), m_aiGroupOf(p_wsText.size()) {
        std::vector<std::pair<char16_t, int>> aPairs(p_wsText.size());
        for (std::size_t i = 0; i < p_wsText.size(); ++i) aPairs[i] = {p_wsText[i], static_cast<int>(i)};
        std::sort(aPairs.begin(), aPairs.end());
        m_aiPositions.reserve(aPairs.size());
        for (std::size_t i = 0; i < aPairs.size(); ++i) {
            if (i == 0 || aPairs[i].first != aPairs[i - 1].first) {
                m_acCodes.push_back(aPairs[i].first);
                m_aiFirst.push_back(static_cast<int>(i));
                m_aiCount.push_back(0);
            }
            ++m_aiCount.back();
            m_aiPositions.push_back(aPairs[i].second);
            m_aiGroupOf[aPairs[i].second] = static_cast<int>(m_acCodes.size() - 1);
        }
        // An end mark behind the last group, so that the range of group g is m_aiFirst[g] up to
        // m_aiFirst[g + 1] for the last group too.
        m_aiFirst.push_back(static_cast<int>(aPairs.size()));
    }

    int GroupCount() const { return static_cast<int>(m_acCodes.size()); }
    char16_t Code(int p_iGroup) const { return m_acCodes[p_iGroup]; }
    int Count(int p_iGroup) const { return m_aiCount[p_iGroup]; }
    // The binary search depends on the ascending order of m_acCodes that the constructor's sort
    // produces. A code that does not occur in the text gives -1.
    int FindGroup(char16_t p_c) const {
        auto it = std::lower_bound(m_acCodes.begin(), m_acCodes.end(), p_c);
        return it != m_acCodes.end() && *it == p_c ? static_cast<int>(it - m_acCodes.begin()) : -1;
    }
    // The one remaining position (0-based) of a group whose count is 1.
    int OnlyPosition(int p_iGroup) const {
        // Removed positions stay in the table and are only flagged, so the group has to be scanned
        // for the one still left. The result is -1 when all of them are gone.
        for (int i = m_aiFirst[p_iGroup]; i < m_aiFirst[p_iGroup + 1]; ++i)
            if (!m_abRemoved[m_aiPositions[i]]) return m_aiPositions[i];
        return -1;
    }
    // Removes the occurrence at a 0-based position; one already removed is ignored.
    void Remove(int p_iPosition) {
        // Runs grown from different anchors can overlap. Without this test a position would lower
        // its group's count twice, and the tests for a count of 1 would go wrong.
        if (m_abRemoved[p_iPosition]) return;
        m_abRemoved[p_iPosition] = true;
        --m_aiCount[m_aiGroupOf[p_iPosition]];
    }

private:
    std::vector<char16_t> m_acCodes;
    std::vector<int> m_aiFirst;
    // Occurrences per group that are not yet removed; the group's range in m_aiPositions keeps its
    // full size.
    std::vector<int> m_aiCount;
    std::vector<int> m_aiPositions;
    std::vector<bool> m_abRemoved;
    // The group of each text position, which lets Remove find the count to lower without a search.
    std::vector<int> m_aiGroupOf;
};

}  // namespace

// Returns the share of the first text, 0 to 1, covered by common runs. A character that occurs
// once in both texts is an anchor, and the run grows from it in both directions while the
// neighbours agree. For "xab" and "aby" the anchor a grows over b, so 2 of 3 characters are
// covered. The measure is relative to the first text, so swapping the arguments can change it.
double ComputeAnchorCoverage(WideStringView p_wsText1, WideStringView p_wsText2) {
    // Also keeps the division at the end from having a zero divisor.
    if (p_wsText1.empty()) return 0;
    TQVCharOccurrences oText1(p_wsText1), oText2(p_wsText2);
    std::vector<bool> abCovered(p_wsText1.size(), false);
    const int n1 = static_cast<int>(p_wsText1.size()), n2 = static_cast<int>(p_wsText2.size());
    // Ascending code order, as a walk over all code values would visit them; a removal can
    // make a code of a higher value unique before the walk reaches it.
    for (int g = 0; g < oText1.GroupCount(); ++g) {
        // The count is read afresh at each step because earlier runs lower it: 0 means the
        // character is already used up, 1 may mean it has just become unique. Groups already
        // passed are not visited again, so the ascending order influences the result.
        if (oText1.Count(g) != 1) continue;
        const int g2 = oText2.FindGroup(oText1.Code(g));
        if (g2 < 0 || oText2.Count(g2) != 1) continue;
        const int p1 = oText1.OnlyPosition(g);
        const int p2 = oText2.OnlyPosition(g2);
        int b = 0;
        while (p1 - b - 1 >= 0 && p2 - b - 1 >= 0 && p_wsText1[p1 - b - 1] == p_wsText2[p2 - b - 1]) ++b;
        int a = 0;
        while (p1 + a + 1 < n1 && p2 + a + 1 < n2 && p_wsText1[p1 + a + 1] == p_wsText2[p2 + a + 1]) ++a;
        // An anchor without an equal neighbour on either side is taken as chance. It is neither
        // counted nor removed.
        if (a == 0 && b == 0) continue;
        // The growing above does not look at removed positions, so a run may reach into an earlier
        // one. Flags instead of a running sum make sure that each character counts once.
        for (int k = p1 - b; k <= p1 + a; ++k) {
            abCovered[k] = true;
            oText1.Remove(k);
        }
        for (int k = p2 - b; k <= p2 + a; ++k) oText2.Remove(k);
    }
    const auto iCovered = std::count(abCovered.begin(), abCovered.end(), true);
    return static_cast<double>(iCovered) / static_cast<double>(n1);
}

// Common prefix and suffix are cut off first and only the differing middles are examined. Kind 3
// means no middle on either side, so the lines are equal (two empty lines included); kind 1 means
// one line is the other with a piece inserted; kind 2 means both middles hold text.
TQVLineSimilarity ComputeLineSimilarity(WideStringView p_wsLine1, WideStringView p_wsLine2) {
    int p = 0, s = 0;
    ComputeCommonPrefixSuffix(p_wsLine1, p_wsLine2, p, s);
    const int l1 = static_cast<int>(p_wsLine1.size()), l2 = static_cast<int>(p_wsLine2.size());
    const WideStringView wsM1 = p_wsLine1.substr(p, l1 - p - s);
    const WideStringView wsM2 = p_wsLine2.substr(p, l2 - p - s);
    TQVLineSimilarity kResult;
    if (wsM1.empty() && wsM2.empty()) {
        kResult.m_fSimilarity = 1.0;
        kResult.m_iKind = 3;
        return kResult;
    }
    if (wsM1.empty() || wsM2.empty()) {
        // The line that still has a middle is the longer one, and its length is above zero, so the
        // division is defined even when the other line is empty.
        const int l = wsM1.empty() ? l2 : l1;
        // A common start weighs more than a common end, and the value may pass 1: "ab" and "abc"
        // give 2 * 2 / 3, about 1.33, while "a" and "ba" give 1.5 / 2 = 0.75. An empty line
        // against a filled one gives 0.
        kResult.m_fSimilarity = (2.0 * p + 1.5 * s) / l;
        kResult.m_iKind = 1;
        return kResult;
    }
    // With equal lengths Line2 counts as the longer.
    const double fLonger = l1 > l2 ? l1 : l2;
    const double fShorter = l1 > l2 ? l2 : l1;
    // r1, the ratio of the lengths, is the most that can be reached, and r2, the share of prefix
    // and suffix, is certain; the coverage of the middles moves the result between them. For
    // "aXYQb" and "aZXYb", r1 is 1, r2 is 2 / 5 and XY covers 2 of the 3 middle characters, so the
    // result is 0.4 + 0.6 * 2 / 3 = 0.8.
    const double r1 = fShorter / fLonger;
    const double r2 = (p + s) / fLonger;
    const double c = ComputeAnchorCoverage(wsM1, wsM2);
    kResult.m_fSimilarity = r2 + (r1 - r2) * c;
    kResult.m_iKind = 2;
    return kResult;
}

// ---- pairing -------------------------------------------------------------------------------

namespace {

// Each side stores the other's position and line number. EmitComparisonSet later follows the
// source side's copy, so both sides must be set together.
void PairLines(TQVComparisonSetLine& p_oSource, TQVComparisonSetLine& p_oTarget, double p_fSimilarity) {
    p_oSource.m_kMatchLineInfo = p_oTarget.m_kLineInfo;
    p_oTarget.m_kMatchLineInfo = p_oSource.m_kLineInfo;
    // A similarity of exactly 1.0 does not prove equal texts: "a" and "ab" reach it, and so do
    // "abcd" and "cdab". The emitting step therefore compares the texts again before it calls a
    // row equal.
    const TQVComparisonSetMatchType kType = p_fSimilarity == 1.0 ? csmFullMatch : csmPartialMatch;
    p_oSource.m_kMatchType = kType;
    p_oTarget.m_kMatchType = kType;
}

bool Similar(const TQVComparisonSet& p_oSet, int i, int j, double& p_fSimilarity) {
    p_fSimilarity = ComputeLineSimilarity(p_oSet.m_oSourceLines[i].m_wsLineText, p_oSet.m_oTargetLines[j].m_wsLineText)
                        .m_fSimilarity;
    // The bound is exclusive. "ab" and "ac" share one of two characters, score exactly 0.5 and are
    // not paired.
    return p_fSimilarity > 0.5;
}

}  // namespace

// Walks both sides from the top and pairs similar lines. On a mismatch it looks up to two source
// lines ahead, then up to two target lines ahead, and gives up if nothing fits; a second pass then
// pairs from the bottom. Lines passed over keep csmNoMatch. Pairs rise on both sides and never
// cross, which EmitComparisonSet depends on. The ranges are inclusive and must not be empty when
// both sides have lines.
void PairComparisonSetLines(TQVComparisonSet& p_oSet, int s0, int s1, int t0, int t1) {
    if (p_oSet.m_oSourceLines.empty() || p_oSet.m_oTargetLines.empty()) return;
    enum class LookAhead { None,
                           Source,
                           Target };
    LookAhead kMode = LookAhead::None;
    int i = s0, j = t0, i0 = s0, j0 = t0, iBudget = 0;
    bool bGaveUp = false;
    for (;;) {
        double f = 0;
        if (Similar(p_oSet, i, j, f)) {
            PairLines(p_oSet.m_oSourceLines[i], p_oSet.m_oTargetLines[j], f);
            kMode = LookAhead::None;
            ++i;
            ++j;
            // One side is used up. What is left on the other stays unmatched, and the pass from
            // the bottom is not needed.
            if (i > s1 || j > t1) break;
            continue;
        }
        if (kMode == LookAhead::None) {
            kMode = LookAhead::Source;
            iBudget = 3;
            i0 = i;
        }
        if (--iBudget == 0) {
            if (kMode == LookAhead::Source) {
                i = i0;
                kMode = LookAhead::Target;
                iBudget = 2;
                j0 = j;
            } else {
                j = j0;
                bGaveUp = true;
                break;
            }
        }
        if (kMode == LookAhead::Source) {
            // The source side ended before its budget did. j is not advanced in this round, so the
            // pair (i0, j0) is tested once more and uses up one unit of the budget, which leaves
            // one target line to look ahead to.
            if (++i > s1) {
                i = i0;
                kMode = LookAhead::Target;
                iBudget = 2;
                j0 = j;
            }
        } else if (++j > t1) {
            j = j0;
            bGaveUp = true;
            break;
        }
    }
    if (!bGaveUp) return;
    // Last line goes with last line, then both move up in step without any look-ahead. The pass
    // stops at the first dissimilar pair or at a line the first pass has paired, so it cannot
    // cross earlier pairs.
    for (i = s1, j = t1; i >= s0 && j >= t0; --i, --j) {
        TQVComparisonSetLine& oS = p_oSet.m_oSourceLines[i];
        TQVComparisonSetLine& oT = p_oSet.m_oTargetLines[j];
        if (oS.m_kMatchType != csmNoMatch || oT.m_kMatchType != csmNoMatch) break;
        double f = 0;
        if (!Similar(p_oSet, i, j, f)) break;
        PairLines(oS, oT, f);
    }
}

// ---- emitting ------------------------------------------------------------------------------

namespace {

// A null side leaves that half of the row as the constructor set it. The tag must be a string
// literal, since it is interned by its address. The caller takes over the new row and has to hand
// it to the result list.
TQVCompareLineResult* NewSetRow(const TQVComparisonSetLine* p_pSource, const TQVComparisonSetLine* p_pTarget,
                                TQVCompareLineStatus p_kStatus, const char* p_sTag) {
    auto* pRow = new TQVCompareLineResult;
    if (p_pSource) {
        pRow->SetSourceText(p_pSource->m_wsLineText);
        pRow->SetSourceLine(p_pSource->m_kLineInfo.LineNumber);
    }
    if (p_pTarget) {
        pRow->SetTargetText(p_pTarget->m_wsLineText);
        pRow->SetTargetLine(p_pTarget->m_kLineInfo.LineNumber);
    }
    pRow->SetStatus(p_kStatus);
    pRow->SetStatusText(p_sTag);
    return pRow;
}

// Collects the rows of one step into one block and adds it to the block list.
class TQVBlockBuilder {
public:
    TQVBlockBuilder(TQVBlockResultList& p_oBlocks, TQVCompareLineStatus p_kStatus, const char* p_sComment)
        : m_oBlocks(p_oBlocks), m_oBlock(new TQVCompareResultBlock) {
        m_oBlock->m_kStatus = p_kStatus;
        m_oBlock->AddNewDebugComment(p_sComment);
    }
    // Deletes the block only if an exception ends the step before Finish. Finish passes the block
    // to the list and clears the pointer, so Take must not be called after it.
    ~TQVBlockBuilder() { delete m_oBlock; }
    void Take(TQVCompareLineResult* p_pRow) { m_oBlock->TakeRow(p_pRow); }
    TQVCompareResultBlock* Finish() {
        TQVCompareResultBlock* p = m_oBlock;
        m_oBlock = nullptr;
        m_oBlocks.Add(p);
        return p;
    }

private:
    TQVBlockResultList& m_oBlocks;
    TQVCompareResultBlock* m_oBlock;
};

}  // namespace

// Turns a paired set into rows and blocks, inserted from p_iRowIndex on; the index ends up behind
// the last new row. Between two pairs the source-only lines come before the target-only ones. If
// S1 is paired with T1 while S0 and T0 are unmatched, the rows are S0, T0, S1/T1, each in a block
// of its own.
void EmitComparisonSet(TQVBlockResultList& p_oBlocks, TQVComparisonSet& p_oSet, TQVLineResultList& p_oResults,
                       int& p_iRowIndex) {
    auto& aoSource = p_oSet.m_oSourceLines;
    auto& aoTarget = p_oSet.m_oTargetLines;
    const int nS = static_cast<int>(aoSource.size()), nT = static_cast<int>(aoTarget.size());
    auto insert = [&](TQVBlockBuilder& p_oBuilder, TQVCompareLineResult* p_pRow) {
        p_oResults.Insert(p_iRowIndex++, p_pRow);
        p_oBuilder.Take(p_pRow);
    };
    int i = 0, j = 0;
    while (i < nS && j < nT) {
        if (aoSource[i].IsNoMatchingLine()) {
            TQVBlockBuilder oBlock(p_oBlocks, clsOnlyInSource, "BFLR-1");
            for (; i < nS && aoSource[i].IsNoMatchingLine(); ++i)
                insert(oBlock, NewSetRow(&aoSource[i], nullptr, clsOnlyInSource, "<S"));
            oBlock.Finish();
        } else if (aoSource[i].m_kMatchLineInfo.LinePos == j) {
            // The block is clsNotEqual as a whole even when some of its rows turn out equal; the
            // exact status is kept per row.
            TQVBlockBuilder oBlock(p_oBlocks, clsNotEqual, "BFLR-2");
            for (; i < nS && j < nT && aoSource[i].m_kMatchLineInfo.LinePos == j; ++i, ++j) {
                // The tag follows the match type and the status follows the texts, so a full match
                // with differing texts is tagged "=P" but gets clsNotEqual.
                const bool bFull = aoSource[i].m_kMatchType == csmFullMatch;
                const TQVCompareLineStatus kStatus =
                    bFull && SameText(aoSource[i].m_wsLineText, aoTarget[j].m_wsLineText) ? clsEqual : clsNotEqual;
                insert(oBlock, NewSetRow(&aoSource[i], &aoTarget[j], kStatus, bFull ? "=P" : "-"));
            }
            oBlock.Finish();
        } else {
            TQVBlockBuilder oBlock(p_oBlocks, clsOnlyInTarget, "BFLR-3");
            // The partner lies behind j because pairs rise on both sides. With a partner before j
            // this branch would emit nothing, and the outer loop would not end.
            const int iPartner = aoSource[i].m_kMatchLineInfo.LinePos;
            for (; j < nT && j < iPartner; ++j) insert(oBlock, NewSetRow(nullptr, &aoTarget[j], clsOnlyInTarget, ">T"));
            oBlock.Finish();
        }
    }
    // The loop above ends as soon as one side is used up, so at most one of the two remainders has
    // lines.
    if (i < nS) {
        TQVBlockBuilder oBlock(p_oBlocks, clsOnlyInSource, "BFLR-5");
        for (; i < nS; ++i) insert(oBlock, NewSetRow(&aoSource[i], nullptr, clsOnlyInSource, "<S"));
        oBlock.Finish();
    }
    if (j < nT) {
        TQVBlockBuilder oBlock(p_oBlocks, clsOnlyInTarget, "BFLR-6");
        for (; j < nT; ++j) insert(oBlock, NewSetRow(nullptr, &aoTarget[j], clsOnlyInTarget, ">T"));
        oBlock.Finish();
    }
}

// ---- the walk ------------------------------------------------------------------------------

namespace {

// Cuts a block to its first p_iN lines on each assigned side.
void TrimBlockTo(TQVCompareResultBlock& p_oBlock, int p_iN) {
    if (p_oBlock.IsSourceStartLineAssigned()) {
        p_oBlock.m_iSourceEndLine = p_oBlock.m_iSourceStartLine + p_iN - 1;
        p_oBlock.m_pSourceEndLineResultRef = p_oBlock.GetSourceLine(p_iN - 1);
    }
    if (p_oBlock.IsTargetStartLineAssigned()) {
        p_oBlock.m_iTargetEndLine = p_oBlock.m_iTargetStartLine + p_iN - 1;
        p_oBlock.m_pTargetEndLineResultRef = p_oBlock.GetTargetLine(p_iN - 1);
    }
}

// Walks the rows already in the result list and fills the gaps between them. The expected lines
// are the next source and target line without a row. Each step either takes rows at m_k or inserts
// rows there, and moves the expected lines on accordingly.
class TQVFinalLineResultsBuilder {
public:
    TQVFinalLineResultsBuilder(TQVLineList& p_oSource, TQVLineList& p_oTarget, TQVLineResultList& p_oResults,
                               TQVBlockResultList& p_oBlocks, int p_iFirstLine)
        : m_oSource(p_oSource), m_oTarget(p_oTarget), m_oResults(p_oResults), m_oBlocks(p_oBlocks), m_iFirst(p_iFirstLine) {}

    // Compares the row at m_k with the expected lines. Steps that insert rows leave m_k on the
    // same row, which is then met again under another case, until a step takes it. Source lines
    // must rise along the list; a row that falls back on the source side ends the walk with an
    // exception.
    void Run() {
        while (m_k < m_oResults.Count()) {
            TQVCompareLineResult* pRow = m_oResults.Items(m_k);
            const int s = pRow->SourceLine(), t = pRow->TargetLine();
            if (s == m_iExpSource && t == m_iExpTarget) {
                ContinueEqualRun();
                continue;
            }
            if (s == m_iExpSource && t > m_iExpTarget) {
                InsertTargetGapRows(t);
            } else if (s == m_iExpSource) {
                HandleOutOfOrderRow();
            } else if (s > m_iExpSource) {
                ProcessComparisonSet(s - 1, t - 1);
            } else {
                throw EQVInternalError(u"BuildFinalLineResults: a row above the expected source line");
            }
        }
        // For an empty list this is the line before m_iFirst, so the last set gets nothing from
        // that side.
        const int iLastSource = m_iFirst + static_cast<int>(m_oSource.size()) - 1;
        const int iLastTarget = m_iFirst + static_cast<int>(m_oTarget.size()) - 1;
        // The last set holds views of the texts, not of the line lists: the lists go before
        // its rows are made, which lowers the peak of two texts with little in common.
        ProcessComparisonSet(iLastSource, iLastTarget, true);
    }

private:
    void ContinueEqualRun() {
        TQVBlockBuilder oBlock(m_oBlocks, clsEqual, "BFLR-8");
        // Remembered as the border that GetFollowingRunBlock must not cross when a later row
        // points back to target lines before this run.
        m_pRunFirstRow = m_oResults.Items(m_k);
        for (; m_k < m_oResults.Count(); ++m_k) {
            TQVCompareLineResult* pRow = m_oResults.Items(m_k);
            if (pRow->SourceLine() != m_iExpSource || pRow->TargetLine() != m_iExpTarget) break;
            oBlock.Take(pRow);
            ++m_iExpSource;
            ++m_iExpTarget;
        }
        oBlock.Finish();
    }

    // Shows the target lines from the expected one up to the line before p_iTargetLine, so
    // expected 5 and a row at 8 give rows for 5, 6 and 7. The resulting block may later become the
    // target half of a moved pair.
    void InsertTargetGapRows(int p_iTargetLine) {
        TQVBlockBuilder oBlock(m_oBlocks, clsOnlyInTarget, "BFLR-9");
        for (int tl = m_iExpTarget; tl < p_iTargetLine; ++tl) {
            auto* pRow = new TQVCompareLineResult;
            pRow->SetTargetText(m_oTarget.Text(static_cast<std::size_t>(tl - m_iFirst)));
            pRow->SetTargetLine(tl);
            pRow->SetStatus(clsOnlyInTarget);
            pRow->SetStatusText(">T");
            m_oResults.Insert(m_k++, pRow);
            oBlock.Take(pRow);
        }
        oBlock.Finish();
        m_iExpTarget = p_iTargetLine;
    }

    // The set of the lines from the expected ones up to the given last lines, paired and
    // emitted at the row index.
    void ProcessComparisonSet(int p_iLastSource, int p_iLastTarget, bool p_bLast = false) {
        m_oSet.Clear();
        // Either range can be empty, with its last line before the expected one, so the size is
        // held at zero before the cast to an unsigned type. Reserving the full count also means
        // that the buffers advised below are the ones the loops fill, without reallocation.
        m_oSet.m_oSourceLines.reserve(static_cast<std::size_t>(std::max(0, p_iLastSource - m_iExpSource + 1)));
        m_oSet.m_oTargetLines.reserve(static_cast<std::size_t>(std::max(0, p_iLastTarget - m_iExpTarget + 1)));
        for (const auto* pSide : {&m_oSet.m_oSourceLines, &m_oSet.m_oTargetLines})
            AdviseLargeBuffer(pSide->data(), pSide->capacity() * sizeof(TQVComparisonSetLine));
        for (int sl = m_iExpSource; sl <= p_iLastSource; ++sl) AddSetLine(m_oSet.m_oSourceLines, m_oSource, sl);
        for (int tl = m_iExpTarget; tl <= p_iLastTarget; ++tl) AddSetLine(m_oSet.m_oTargetLines, m_oTarget, tl);
        m_iExpSource = std::max(m_iExpSource, p_iLastSource + 1);
        m_iExpTarget = std::max(m_iExpTarget, p_iLastTarget + 1);
        if (p_bLast) {
            // These members are references, so the caller's own lists are emptied here.
            m_oSource = TQVLineList();
            m_oTarget = TQVLineList();
        }
        // An empty side gives an upper bound of -1, which is harmless because the pairing returns
        // before it uses the bounds.
        PairComparisonSetLines(m_oSet, 0, static_cast<int>(m_oSet.m_oSourceLines.size()) - 1, 0,
                               static_cast<int>(m_oSet.m_oTargetLines.size()) - 1);
        EmitComparisonSet(m_oBlocks, m_oSet, m_oResults, m_k);
    }

    void AddSetLine(std::vector<TQVComparisonSetLine>& p_aoSide, const TQVLineList& p_oLines, int p_iLine) {
        TQVComparisonSetLine oLine;
        // LinePos is the index within this set, the value the pairing stores and the emitting step
        // compares with its target index; LineNumber is the line in the file.
        oLine.m_kLineInfo.LinePos = static_cast<int>(p_aoSide.size());
        oLine.m_kLineInfo.LineNumber = p_iLine;
        oLine.m_wsLineText = p_oLines.Text(static_cast<std::size_t>(p_iLine - m_iFirst));
        p_aoSide.push_back(oLine);
    }

    // The out-of-order row at k and the rows after it that continue it on both sides, while
    // their target lines were already placed and do not cross the last equal run.
    TQVCompareResultBlock* GetFollowingRunBlock() {
        TQVCompareLineResult* pFirst = m_oResults.Items(m_k);
        const int s = pFirst->SourceLine(), t = pFirst->TargetLine();
        int iLimit = m_iExpTarget;
        if (m_pRunFirstRow && t < m_pRunFirstRow->TargetLine()) iLimit = m_pRunFirstRow->TargetLine();
        int n = 1;
        while (TQVCompareLineResult* pNext = m_oResults.Items(m_k + n)) {
            if (pNext->SourceLine() != s + n || pNext->TargetLine() != t + n || t + n >= iLimit) break;
            ++n;
        }
        TQVCompareLineResult* pLast = m_oResults.Items(m_k + n - 1);
        auto* pBlock = new TQVCompareResultBlock;
        pBlock->AddNewDebugComment("BFLR-GFSB");
        pBlock->m_iSourceStartLine = s;
        pBlock->m_iSourceEndLine = s + n - 1;
        pBlock->m_pSourceStartLineResultRef = pFirst;
        pBlock->m_pSourceEndLineResultRef = pLast;
        pBlock->m_iTargetStartLine = t;
        pBlock->m_iTargetEndLine = t + n - 1;
        // A row that is no longer clsEqual is not used as a target row reference, although the
        // block's target line numbers are set either way.
        if (pFirst->Status() == clsEqual) pBlock->m_pTargetStartLineResultRef = pFirst;
        if (pLast->Status() == clsEqual) pBlock->m_pTargetEndLineResultRef = pLast;
        return pBlock;
    }

    // Handles a row whose target line lies before the expected one. If that line sits in a
    // target-only block and the row is still clsEqual, both places become a moved pair; otherwise
    // the row keeps only its source side. Only the expected source line advances, since the target
    // lines already have rows.
    void HandleOutOfOrderRow() {
        std::unique_ptr<TQVCompareResultBlock> oCandidate(GetFollowingRunBlock());
        TQVCompareResultBlock* pFound = m_oBlocks.FindBlockByTargetLine(oCandidate->m_iTargetStartLine);
        if (pFound && pFound->Status() == clsOnlyInTarget && m_oResults.Items(m_k)->Status() == clsEqual) {
            ResolveWithTargetOnlyBlock(std::move(oCandidate), pFound);
            return;
        }
        // The target line is already shown on a row of its own: the source lines are shown
        // as source-only rows.
        const int iMax = pFound ? std::min(oCandidate->BlockSize(), pFound->BlockSize()) : oCandidate->BlockSize();
        for (int i = 0; i < iMax; ++i) {
            TQVCompareLineResult* pRow = m_oResults.Items(m_k);
            // The first row is converted whatever its status, so that the walk moves on. Later
            // rows with another status are left for the walk to judge on their own.
            if (i > 0 && pRow->Status() != clsEqual) break;
            pRow->MakeLineOnlyInSource();
            pRow->AddNewDebugComment("BFLR10");
            ++m_iExpSource;
            ++m_k;
        }
    }

    // The candidate's target lines are target-only rows of an earlier block: the rows become
    // a moved pair, shown at the source position with the source text and at the target
    // position with the target text.
    void ResolveWithTargetOnlyBlock(std::unique_ptr<TQVCompareResultBlock> p_oCandidate, TQVCompareResultBlock* p_pFound) {
        // The block list takes over the candidate here, so the exit without pairs has to extract
        // it before deleting it.
        TQVCompareResultBlock* pCandidate = p_oCandidate.release();
        pCandidate->m_kStatus = clsMovedOnlySource;
        pCandidate->AddNewDebugComment("RIOB0");
        m_oBlocks.Add(pCandidate);
        const int c = pCandidate->BlockSize();
        const int g = p_pFound->BlockSize();
        const int iFirstTarget = pCandidate->m_iTargetStartLine;

        int iLeading = 0;
        while (iLeading < c) {
            TQVCompareLineResult* pRow = m_oResults.Items(m_k + iLeading);
            if (pRow->TargetLine() >= p_pFound->m_iTargetStartLine) break;
            pRow->MakeLineOnlyInSource();
            pRow->AddNewDebugComment("RIOB1");
            ++m_iExpSource;
            ++iLeading;
        }
        int iSkipped = 0;
        while (iSkipped < g && p_pFound->GetTargetLine(iSkipped)->TargetLine() < iFirstTarget) ++iSkipped;
        int iPairs = 0;
        while (iLeading + iPairs < c && iSkipped + iPairs < g) {
            TQVCompareLineResult* pSource = m_oResults.Items(m_k + iLeading + iPairs);
            TQVCompareLineResult* pTarget = p_pFound->GetTargetLine(iSkipped + iPairs);
            if (pSource->TargetLine() != pTarget->TargetLine()) break;
            // Only the text goes; the row keeps its target line number, and the target row below
            // receives the source line number. Both halves of the move thus know both lines, while
            // each shows the text of its own side.
            pSource->SetTargetText(WideStringView());
            pSource->SetStatus(clsMovedOnlySource);
            pSource->AddNewDebugComment("RIOB3S");
            pTarget->SetStatus(clsMovedOnlyTarget);
            pTarget->SetSourceLine(pSource->SourceLine());
            pTarget->AddNewDebugComment("RIOB3T");
            ++m_iExpSource;
            ++iPairs;
        }
        if (iLeading + iPairs == 0) {
            // Nothing lines up after all: the row is shown on the source side alone.
            delete m_oBlocks.Extract(pCandidate->PositionInList());
            TQVCompareLineResult* pRow = m_oResults.Items(m_k);
            pRow->MakeLineOnlyInSource();
            ++m_iExpSource;
            ++m_k;
            return;
        }
        // Rows after the pairs are looked at again by the walk; the candidate ends with them.
        TrimBlockTo(*pCandidate, iLeading + iPairs);
        if (iLeading > 0) {
            TQVCompareResultBlock* pTop = nullptr;
            pCandidate->SplitOffTop(iLeading, pTop);
            if (!pTop) pTop = pCandidate;  // every row lay above the found block
            pTop->m_kStatus = clsOnlyInSource;
            pTop->ClearTargetRef();
            pTop->AddNewDebugComment("RIOBE4");
        }
        if (iPairs > 0) {
            TQVCompareResultBlock* pPiece = nullptr;
            if (iSkipped > 0) p_pFound->SplitOffTop(iSkipped, pPiece);
            if (iPairs + iSkipped < g) p_pFound->SplitOffBottom(g - iPairs - iSkipped, pPiece);
            p_pFound->m_kStatus = clsMovedOnlyTarget;
            p_pFound->m_iSourceStartLine = pCandidate->m_iSourceStartLine;
            p_pFound->m_iSourceEndLine = pCandidate->m_iSourceEndLine;
            p_pFound->m_pSourceStartLineResultRef = pCandidate->m_pSourceStartLineResultRef;
            p_pFound->m_pSourceEndLineResultRef = pCandidate->m_pSourceEndLineResultRef;
            // The two blocks refer to each other and now cover the same source lines, so either
            // half leads to the other.
            p_pFound->m_pMatchingBlockRef = pCandidate;
            pCandidate->m_pMatchingBlockRef = p_pFound;
        }
        // Matches the increments of m_iExpSource in the loops above, one per row handled. The
        // expected target line stays, as these target lines were shown earlier.
        m_k += iLeading + iPairs;
    }

    TQVLineList& m_oSource;
    TQVLineList& m_oTarget;
    TQVLineResultList& m_oResults;
    TQVBlockResultList& m_oBlocks;
    // The file line number of index 0 in both line lists; it is subtracted whenever a text is
    // fetched by line number.
    const int m_iFirst;
    int m_k = 0;
    // Both expected lines start at 0, not at m_iFirst: the rows of the equal leading lines are
    // already in the list and carry them there as the first equal run.
    int m_iExpSource = 0;
    int m_iExpTarget = 0;
    TQVCompareLineResult* m_pRunFirstRow = nullptr;  // first row of the last equal run
    TQVComparisonSet m_oSet;
};

}  // namespace

// The result list must already hold the rows for all lines before p_iFirstLine, because the line
// lists have no text for them. On return both line lists are empty, and the result list has gained
// the rows for the lines that were still without one.
void BuildFinalLineResults(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines, TQVLineResultList& p_oResults,
                           TQVBlockResultList& p_oBlocks, int p_iFirstLine) {
    TQVFinalLineResultsBuilder(p_oSourceLines, p_oTargetLines, p_oResults, p_oBlocks, p_iFirstLine).Run();
}

}  // namespace qv
