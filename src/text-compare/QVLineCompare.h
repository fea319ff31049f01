// The line comparison engine: compares a source text file with a target text file and
// produces one ordered list of result rows for a side-by-side display. This unit holds the
// statuses, the per-line working record, the result row and the result list, and the
// driver with the phases that match equal leading lines, set aside equal trailing lines
// and grade unique lines as keys. Pairing by similarity lives in QVLineSimilarity, result
// blocks and the moved-block optimisation in QVCompareBlocks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QVPositionAwareList.h"
#include "QVRowSlab.h"
#include "QVText.h"

namespace qv {

// Status of a result row or block. clsOutOfRange is used only by the window for rows that
// do not exist.
enum TQVCompareLineStatus {
    clsNone,
    clsNotEqual,
    clsEqual,
    clsOnlyInSource,
    clsOnlyInTarget,
    clsMovedOnlyTarget,
    clsMovedOnlySource,
    clsMovedDownOnlyTarget,
    clsMovedDownOnlySource,
    clsOutOfRange
};

// Status of a line while unique lines are graded; upgraded only to a higher level.
enum TQVIntermediateCompareStatus {
    icsNone,
    icsUnique,
    icsIsolatedKey,
    icsWeakKey,
    icsUpgradedKey,
    icsStrongKey,
    icsMatchNearWeakKey,
    icsMatchNearStrongKey
};

enum TQVLineMatchedPhase { lmpNotMatched,
                           lmpBOForEOFPhase,
                           lmpCompareLinesPhase,
                           lmpBuildFinalLineResultsPhase };

// ---- debug comments ------------------------------------------------------------------------
// The comments record which rule made a row, line or block, for a debug column of the
// window. They cost a text per line, so they are made only while this process-wide switch is
// on (off by default); the sequence number counts every comment made.
extern bool g_bRecordCompareDebugComments;
extern int g_iCompareDebugSequence;
// "~" + text (nothing for an empty text) + "`" + the next sequence number, for line records.
std::string MakeLineDebugComment(const std::string& p_sText);
// Text + "`" + the next sequence number, for rows and blocks.
std::string MakeDebugComment(const std::string& p_sText);
// p_sComment gets p_sPiece after a "|" (nothing when the piece is empty).
void AppendDebugPiece(std::string& p_sComment, const std::string& p_sPiece);

// ---- line texts ----------------------------------------------------------------------------

// Equal UTF-16 texts, compared a machine word at a time.
bool SameUnits(WideStringView p_wsA, WideStringView p_wsB);
// Ordinal order of two UTF-16 texts by code unit (negative, zero or positive).
int CompareUnits(WideStringView p_wsA, WideStringView p_wsB);
// The number of code units both texts share at their start.
std::size_t CommonPrefixUnits(WideStringView p_wsA, WideStringView p_wsB);

// ---- line records --------------------------------------------------------------------------

// Interned status tags: every distinct tag text is kept once for the process, and rows
// refer to it (a row of a large comparison holds no text of its own for its tag).
const std::string* InternStatusText(const std::string& p_sText);
const std::string* InternStatusTextWithSuffix(const std::string* p_pBase, const char* p_sSuffix);
// The same for a string literal, looked up by its address.
const std::string* InternStatusLiteral(const char* p_sLiteral);

// The working state of one line still to be matched; m_iMatchingIndex is the line index in
// the other line list. Kept by value in the line lists, one per line of both files, so it
// holds only what changes: the line's number and text come from its place in the list.
class TQVLineInfoObject {
public:
    TQVLineInfoObject() { Clear(); }
    void Assign(const TQVLineInfoObject& p_oSource) { *this = p_oSource; }
    void Clear() {
        m_iMatchingIndex = -1;
        m_kCompareStatus = icsNone;
        m_kMatchedInPhase = lmpNotMatched;
    }

    // No operation of the engine touches a line more than its status says.
    int TouchCount() const { return 0; }
    TQVIntermediateCompareStatus CompareStatus() const { return static_cast<TQVIntermediateCompareStatus>(m_kCompareStatus); }
    void SetCompareStatus(TQVIntermediateCompareStatus p_kValue) { m_kCompareStatus = static_cast<std::uint8_t>(p_kValue); }
    int MatchingIndex() const { return m_iMatchingIndex; }
    void SetMatchingIndex(int p_iValue) { m_iMatchingIndex = p_iValue; }
    TQVLineMatchedPhase MatchedInPhase() const { return static_cast<TQVLineMatchedPhase>(m_kMatchedInPhase); }
    void SetMatchedInPhase(TQVLineMatchedPhase p_kValue) { m_kMatchedInPhase = static_cast<std::uint8_t>(p_kValue); }
    bool MatchedInPhase0() const { return m_kMatchedInPhase == lmpCompareLinesPhase; }

    // Replaces the status only by one of a higher level.
    void UpgradeStatus(TQVIntermediateCompareStatus p_kNewStatus) {
        if (GetStatusLevel(p_kNewStatus) > GetStatusLevel(CompareStatus())) SetCompareStatus(p_kNewStatus);
    }
    static int GetStatusLevel(TQVIntermediateCompareStatus p_kStatus);

private:
    int m_iMatchingIndex;
    std::uint8_t m_kCompareStatus;
    std::uint8_t m_kMatchedInPhase;
};

// A line list: the lines still to be matched, in file order; the index is the line index.
// It holds the lines of its file from the first line after the equal leading lines on (the
// file's line views, whose line number is their place) and a working state per line;
// equal trailing lines leave it from the end.
class TQVLineList {
public:
    TQVLineList() = default;
    // The lines p_iFirst .. end of p_awsLines, which the list keeps.
    TQVLineList(std::vector<WideStringView> p_awsLines, std::size_t p_iFirst);
    std::size_t size() const { return m_iCount; }
    bool empty() const { return m_iCount == 0; }
    WideStringView Text(std::size_t p_iIndex) const { return m_awsLines[m_iFirst + p_iIndex]; }
    int Line(std::size_t p_iIndex) const { return static_cast<int>(m_iFirst + p_iIndex); }
    TQVLineInfoObject& Info(std::size_t p_iIndex) { return m_aoInfo[p_iIndex]; }
    const TQVLineInfoObject& Info(std::size_t p_iIndex) const { return m_aoInfo[p_iIndex]; }
    void PopBack() { --m_iCount; }
    // "~" text "`" sequence number added to the line's comment, while comments are recorded.
    void AddNewDebugComment(std::size_t p_iIndex, const std::string& p_sText);
    const std::string& DebugComment(std::size_t p_iIndex) const;

private:
    std::vector<WideStringView> m_awsLines;
    std::size_t m_iFirst = 0;
    std::size_t m_iCount = 0;
    TQVLargeVector<TQVLineInfoObject> m_aoInfo;
    std::unordered_map<std::size_t, std::string> m_oComments;  // only while comments are recorded
};

// One key: a line that occurs once in each remaining text.
struct TQVLinePairObject {
    int m_iLineIndex1;  // in the source line list
    int m_iLineIndex2;  // in the target line list
};

// ---- result rows ---------------------------------------------------------------------------

// A text kept as its start and length, as rows keep theirs.
inline void SetTextRef(const char16_t*& p_pText, std::uint32_t& p_iLength, WideStringView p_wsValue) {
    p_pText = p_wsValue.data();
    p_iLength = static_cast<std::uint32_t>(p_wsValue.size());
}

// One result row. The texts are views into text the result list keeps (the files read by
// the engine, or texts given to TQVLineResultList::KeepText). A large comparison holds a row
// per line of both files, so a row keeps its texts as start and length, its status in a
// byte, and its debug comment (rare) in a table beside the rows.
class TQVCompareLineResult : public TQVPositionAwareItem {
public:
    TQVCompareLineResult() { Clear(); }
    ~TQVCompareLineResult() override;
    // Rows are carved from the row slots (QVRowSlab.h); a larger subclass from the heap.
    static void* operator new(std::size_t p_iBytes);
    static void operator delete(void* p_pRow, std::size_t p_iBytes) noexcept;
    virtual void Clear();
    virtual void Assign(const TQVCompareLineResult& p_oSource);

    WideStringView SourceText() const { return WideStringView(m_pSourceText, m_iSourceLength); }
    WideStringView TargetText() const { return WideStringView(m_pTargetText, m_iTargetLength); }
    WideString SourceTextAsWideString() const { return WideString(SourceText()); }
    WideString TargetTextAsWideString() const { return WideString(TargetText()); }
    void SetSourceText(WideStringView p_wsValue) { SetTextRef(m_pSourceText, m_iSourceLength, p_wsValue); }
    void SetTargetText(WideStringView p_wsValue) { SetTextRef(m_pTargetText, m_iTargetLength, p_wsValue); }
    int SourceLine() const { return m_iSourceLine; }
    int TargetLine() const { return m_iTargetLine; }
    void SetSourceLine(int p_iValue) { m_iSourceLine = p_iValue; }
    void SetTargetLine(int p_iValue) { m_iTargetLine = p_iValue; }
    TQVCompareLineStatus Status() const { return static_cast<TQVCompareLineStatus>(m_kStatus); }
    void SetStatus(TQVCompareLineStatus p_kValue) { m_kStatus = static_cast<std::uint8_t>(p_kValue); }
    const std::string& StatusText() const { return *m_pStatusText; }
    void SetStatusText(const std::string& p_sValue) { m_pStatusText = InternStatusText(p_sValue); }
    void SetStatusText(const char* p_sLiteral) { m_pStatusText = InternStatusLiteral(p_sLiteral); }
    const std::string* StatusTextRef() const { return m_pStatusText; }
    void SetStatusTextRef(const std::string* p_pValue) { m_pStatusText = p_pValue; }
    const std::string& DebugComment() const;
    void SetDebugComment(const std::string& p_sValue);
    bool Highlight() const { return m_bHighlight; }
    void SetHighlight(bool p_bValue) { m_bHighlight = p_bValue; }

    bool IsSourceLineAssigned() const { return m_iSourceLine != -1; }
    bool IsTargetLineAssigned() const { return m_iTargetLine != -1; }
    void MakeLineOnlyInSource();
    void MakeLineOnlyInTarget();
    void AddNewDebugComment(const std::string& p_sText);
    // "[" Header;O:old;S:S;T:T "]" with the empty parts left out.
    void CombineDebugComments(const std::string& p_sHeader, const std::string& p_sS, const std::string& p_sT);

private:
    // The small members first: they fill the end of the item's own members.
    std::uint8_t m_kStatus;
    bool m_bHighlight;
    bool m_bHasDebugComment = false;
    std::uint32_t m_iSourceLength;
    std::uint32_t m_iTargetLength;
    const char16_t* m_pSourceText;
    const char16_t* m_pTargetText;
    int m_iSourceLine;
    int m_iTargetLine;
    const std::string* m_pStatusText;
};

// A row copied while rows are rearranged, with the block list position of its block.
class TQVCompareLineResultCopy : public TQVCompareLineResult {
public:
    void Assign(const TQVCompareLineResult& p_oSource) override;
    int BlockID() const { return m_iBlockID; }
    void SetBlockID(int p_iValue) { m_iBlockID = p_iValue; }

private:
    int m_iBlockID = -1;
};

// The engine's output: the rows in display order. Owns the rows and the texts they show.
class TQVLineResultList : public TQVPositionAwareItemList {
public:
    TQVCompareLineResult* Items(int p_iIndex) const { return static_cast<TQVCompareLineResult*>(GetItem(p_iIndex)); }
    // nullptr for nullptr; else the row p_iOffset places from it (nullptr outside the list).
    TQVCompareLineResult* GetRelativeLineResult(TQVCompareLineResult* p_pLineResult, int p_iOffset) const;
    // Increments p_iIndex, then returns the row there or nullptr past the last row.
    TQVCompareLineResult* FetchNextLineResult(int& p_iIndex) const;
    // Position of the second minus position of the first, plus 1; EQVInvalidCall for nullptr.
    int LinesBetween(TQVCompareLineResult* p_pLineResult1, TQVCompareLineResult* p_pLineResult2) const;

    // Keeps a text for the list's lifetime and returns a view of it.
    WideStringView KeepText(WideString p_wsText);
    void KeepTextStore(std::shared_ptr<const WideString> p_oStore) { m_aoTextStores.push_back(std::move(p_oStore)); }
    void Clear() override;

private:
    std::vector<std::shared_ptr<const WideString>> m_aoTextStores;
};

// ---- reading -------------------------------------------------------------------------------

// The lines of one text file as the system's text-file reader returns them: the encoding
// by the leading mark (FF FE UTF-16LE, EF BB BF UTF-8, else Windows-1252), lines ended by
// CR LF or LF (a CR alone stays in the line), and the text after the last line break as a
// last line of its own, empty when the file ends with a line break (an empty file is one
// empty line). The whole file is decoded at once; the lines are views into m_oText.
struct TQVCompareFileLines {
    std::shared_ptr<const WideString> m_oText;
    std::vector<WideStringView> m_awsLines;
};
TQVCompareFileLines ReadCompareFileLines(const WideString& p_sFileName);
// The same for a text in memory.
TQVCompareFileLines SplitCompareLines(std::shared_ptr<const WideString> p_oText);

// ---- driver --------------------------------------------------------------------------------

// Fills the given empty list with the result rows of the comparison of two text files, in
// display order. A file that cannot be read raises EInOutError.
void RunLineComparison(const WideString& p_sSourceFileName, const WideString& p_sTargetFileName,
                       TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces);
// The same for two texts in memory (the window's plain entry and the tests).
void RunLineComparisonOnTexts(const WideString& p_wsSourceText, const WideString& p_wsTargetText,
                              TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces);
// The same for lines already read.
void RunLineComparisonOnLines(TQVCompareFileLines p_oSource, TQVCompareFileLines p_oTarget,
                              TQVLineResultList& p_oResults, bool p_bIgnoreTrailingSpaces);

// The phases of the key-line stage, exposed for the tests.
// Phase 1: rows "=B" for the equal leading lines, the others into the line lists (which keep
// the line views). Returns L,
// the line number of the last equal leading line (-1 when none).
int ReadFilesAndMatchLeadingLines(std::vector<WideStringView> p_awsSource, std::vector<WideStringView> p_awsTarget,
                                  TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines,
                                  TQVLineResultList& p_oResults);
// Phase 2: equal trailing lines leave the line lists and become rows of p_aoTrailing (last
// line first).
void ExtractMatchingTrailingLines(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines,
                                  std::vector<std::unique_ptr<TQVCompareLineResult>>& p_aoTrailing);
// Phase 3: keys graded by their equal neighbours; a row per matched source line.
void MatchUniqueLines(TQVLineList& p_oSourceLines, TQVLineList& p_oTargetLines, TQVLineResultList& p_oResults);
// Row status and tag of an intermediate status.
void ApplyIntermediateStatus(TQVIntermediateCompareStatus p_kStatus, TQVCompareLineResult& p_oRow);

}  // namespace qv
