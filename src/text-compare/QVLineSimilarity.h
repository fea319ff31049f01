// Phase 4 of the line comparison engine: the stretches of lines between matched rows are
// paired line by line by a character-level similarity and inserted as rows, grouped in
// result blocks; rows whose target line was already placed become moved rows. Also the
// similarity measure, whose common prefix and suffix the window's line detail reuses.
#pragma once
#include <vector>

#include "QVCompareBlocks.h"

namespace qv {

enum TQVComparisonSetMatchType { csmNoMatch,
                                 csmPartialMatch,
                                 csmFullMatch };

struct TQVComparisonSetLinePosInfo {
    int LinePos = -1;     // index of the line within its side of the set
    int LineNumber = -1;  // line number in its file
};

struct TQVComparisonSetLine {
    TQVComparisonSetLinePosInfo m_kLineInfo;
    TQVComparisonSetLinePosInfo m_kMatchLineInfo;  // the paired line; -1 when unpaired
    WideStringView m_wsLineText;
    TQVComparisonSetMatchType m_kMatchType = csmNoMatch;
    void ClearMatchingLine() { m_kMatchLineInfo = TQVComparisonSetLinePosInfo(); }
    bool IsNoMatchingLine() const { return m_kMatchLineInfo.LinePos == -1 && m_kMatchLineInfo.LineNumber == -1; }
};

// The source and target lines of one stretch between matched rows.
struct TQVComparisonSet {
    std::vector<TQVComparisonSetLine> m_oSourceLines;
    std::vector<TQVComparisonSetLine> m_oTargetLines;
    void Clear() {
        m_oSourceLines.clear();
        m_oTargetLines.clear();
    }
    int MaxLines() const { return static_cast<int>(std::max(m_oSourceLines.size(), m_oTargetLines.size())); }
    int MinLines() const { return static_cast<int>(std::min(m_oSourceLines.size(), m_oTargetLines.size())); }
};

struct TQVLineSimilarity {
    double m_fSimilarity = 0;
    int m_iKind = 0;  // 1 one middle empty, 2 both middles non-empty, 3 identical
};

// Common prefix P and suffix S on UTF-16 code units, case-sensitive; the suffix never
// overlaps the prefix in either text.
void ComputeCommonPrefixSuffix(WideStringView p_wsLine1, WideStringView p_wsLine2, int& p_iPrefix, int& p_iSuffix);
// Share of Text1's characters covered by anchors: characters unique in both texts,
// extended over the agreeing characters around them. Both texts non-empty.
double ComputeAnchorCoverage(WideStringView p_wsText1, WideStringView p_wsText2);
TQVLineSimilarity ComputeLineSimilarity(WideStringView p_wsLine1, WideStringView p_wsLine2);
// Pairs the lines of the set (source s0..s1, target t0..t1) by similarity above 0.5.
void PairComparisonSetLines(TQVComparisonSet& p_oSet, int p_iSourceFirst, int p_iSourceLast, int p_iTargetFirst,
                            int p_iTargetLast);
// Inserts the rows of the paired set at p_iRowIndex, advancing it, one block per run.
void EmitComparisonSet(TQVBlockResultList& p_oBlocks, TQVComparisonSet& p_oSet, TQVLineResultList& p_oResults,
                       int& p_iRowIndex);
// Phase 4 over the rows of phases 1 and 3; p_iFirstLine is the number of the first line
// after the equal leading lines (line n is at line index n - p_iFirstLine). The line lists
// are emptied at the end; the rows refer to the texts, not to them.
void BuildFinalLineResults(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines, TQVLineResultList& p_oResults,
                           TQVBlockResultList& p_oBlocks, int p_iFirstLine);

}  // namespace qv
