// SQL statement lists: every piece of generated SQL is collected here before it becomes
// text. TQVSQLSimpleStatements is a plain ordered list of statements, each tagged with a
// TQVSQLStatementType; TQVSQLStatements groups the same statements into batches (closed by
// the batch delimiter when rendered) and batch groups (copied, inserted first and filtered
// as units). Which type a statement gets is the change-script engine's choice.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "QVEnumSet.h"
#include "QVKRV_CompactParts.h"
#include "QVText.h"
#include "QVTextSpan.h"

namespace qv {

// The order is significant: the shell orders and filters whole scripts by these types.
enum TQVSQLStatementType : std::uint8_t {
    sstCreate,
    sstAddConstraints,
    sstDrop,
    sstDropConstraints,
    sstAlter,
    sstAlterAppend,      // ALTER that adds to an object (ALTER TABLE ... ADD)
    sstTransferSetup,    // the temporary table of a data transfer
    sstDataTransfer,     // the data copy
    sstTransferCleanup,  // dropping and renaming after a transfer
    sstInstructions,     // SET options and other instructions
    sstComments,
};
using TQVSQLStatementTypes = TQVEnumSet<TQVSQLStatementType, sstComments + 1>;

// What a list keeps about one statement besides its text: a plain value (no virtual
// functions), so that a statement's line costs no more than its text's pointer and its type.
class TQVSQLSimpleStatementInfo {
public:
    explicit TQVSQLSimpleStatementInfo(TQVSQLStatementType p_kStatementType = sstCreate)
        : m_kStatementType(p_kStatementType) {}
    void Assign(const TQVSQLSimpleStatementInfo& p_oItemInfo) {
        m_kStatementType = p_oItemInfo.m_kStatementType;
    }

    TQVSQLStatementType StatementType() const { return m_kStatementType; }
    void SetStatementType(TQVSQLStatementType p_kType) { m_kStatementType = p_kType; }

private:
    TQVSQLStatementType m_kStatementType;
};

// An ordered list of statements. Each statement has exactly one info object, made when the
// statement is added and freed with it. Indices are 0-based; an index outside the list
// raises EQVIndexOutOfBounds.
class TQVSQLSimpleStatements {
public:
    TQVSQLSimpleStatements() = default;
    virtual ~TQVSQLSimpleStatements() = default;
    TQVSQLSimpleStatements(const TQVSQLSimpleStatements&) = delete;
    TQVSQLSimpleStatements& operator=(const TQVSQLSimpleStatements&) = delete;
    TQVSQLSimpleStatements(TQVSQLSimpleStatements&&) = default;
    TQVSQLSimpleStatements& operator=(TQVSQLSimpleStatements&&) = default;

    // Clear, then AddStatements of p_oSQL.
    virtual void Assign(const TQVSQLSimpleStatements& p_oSQL);
    // Appends one statement; empty text is accepted.
    virtual void AddStatement(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType);
    // Appends every statement of another list in order, each with its own type.
    virtual void AddStatements(const TQVSQLSimpleStatements& p_oStatements);
    // Appends statement p_iIdx of another list with the type given, its text shared with it.
    virtual void AddStatementOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx,
                                TQVSQLStatementType p_kStatementType);
    virtual void AddStatementFirst(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType);
    // Inserts copies of the other list's statements ahead of all existing ones, in their
    // own order.
    virtual void AddStatementsFirst(const TQVSQLSimpleStatements& p_oStatements);
    // Appends text to the last statement; EQVInvalidForEmptyList on an empty list.
    virtual void AppendToLast(WideStringView p_wsSQL);
    // True when any statement holds a character above 255.
    virtual bool ContainsWideChars() const;
    virtual void Clear();
    // Room for this many statements in all, so that a list filled to a known size grows
    // once.
    void Reserve(std::int32_t p_iStatements) {
        m_oTexts.reserve(static_cast<std::size_t>(std::max(p_iStatements, 0)));
        m_oInfos.reserve(static_cast<std::size_t>(std::max(p_iStatements, 0)));
    }
    // Gives back the room beyond the statements held, which a list filled by many appends
    // has grown.
    void ShrinkToFit() {
        m_oTexts.shrink_to_fit();
        m_oInfos.shrink_to_fit();
    }
    // Replaces the content by the pieces of p_wsText cut at p_wsDelimiter: n delimiters
    // give n + 1 statements (empty pieces kept); the empty text gives no statement. The
    // delimiter must not be empty (EQVInvalidParameterValue).
    virtual void Split(WideStringView p_wsText, WideStringView p_wsDelimiter,
                       TQVSQLStatementType p_kStatementType);

    // Every statement followed by the delimiter (the last one too).
    WideString AsWideString(WideStringView p_wsStatementDelimiter) const;

    // Fills this list (cleared first) with the statements of the template list p_oSQL, each
    // "%s" taking the next of p_awsArgs, and every statement getting p_kStatementType.
    // Templates are program text with their placeholders ahead of any text that came from
    // a script or a user: once the arguments are used up nothing further is read as a
    // directive, and a "%" that is not "%s" is always copied unchanged. So CHECK texts,
    // defaults and LIKE patterns ('A%', '%d') reach the SQL as they were, and an argument
    // is never scanned for directives.
    void WideFormat(const TQVSQLSimpleStatements& p_oSQL, const std::vector<WideString>& p_awsArgs,
                    TQVSQLStatementType p_kStatementType);

    // No statement, or exactly one whose text is empty.
    bool IsEmpty() const;

    // A copy of the statement's text.
    WideString GetItems(std::int32_t p_iIdx) const;
    // The statement's text where the list keeps it, at one byte a character when every
    // character is below 256, else at two: valid while the statement is neither changed nor
    // removed.
    TQVTextSpan ItemText(std::int32_t p_iIdx) const {
        if (p_iIdx < 0 || p_iIdx >= Count()) CheckIndex(p_iIdx);  // raises
        return m_oTexts[static_cast<std::size_t>(p_iIdx)].View();
    }
    // The statement's text as UTF-16 units: where the list keeps it when it keeps it so,
    // else widened into p_wsScratch. Valid while the statement is neither changed nor
    // removed and p_wsScratch is neither changed nor dropped.
    WideStringView ItemView(std::int32_t p_iIdx, WideString& p_wsScratch) const {
        return ItemText(p_iIdx).AsUnits(p_wsScratch);
    }
    void SetItems(std::int32_t p_iIdx, WideStringView p_wsSQL);
    TQVSQLSimpleStatementInfo* GetItemInfo(std::int32_t p_iIdx) const;
    WideString Items(std::int32_t p_iIdx) const { return GetItems(p_iIdx); }
    TQVSQLSimpleStatementInfo* ItemInfo(std::int32_t p_iIdx) const { return GetItemInfo(p_iIdx); }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_oTexts.size()); }

protected:
    // Inserts one statement with a new info object at a position of the line list.
    void InsertLine(std::int32_t p_iPos, WideStringView p_wsSQL,
                    TQVSQLStatementType p_kStatementType);

    // Appends a statement of another list, its text shared, with the info given. The text
    // is taken before the room is made: it may be one of this list's own.
    void AddLine(TQVSharedText p_oText, TQVSQLSimpleStatementInfo p_oInfo) {
        RoomFor(1);
        m_oTexts.push_back(std::move(p_oText));
        m_oInfos.push_back(p_oInfo);
    }
    void AddLineOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx) {
        AddLine(p_oFrom.Text(p_iIdx), p_oFrom.Info(p_iIdx));
    }
    // Appends every line of another list, moved: that list is left without any.
    void TakeLines(TQVSQLSimpleStatements& p_oFrom);
    // Appends line p_iIdx of another list, moved out of it: that line of p_oFrom is left
    // without a text.
    void TakeLine(TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx) {
        RoomFor(1);
        m_oTexts.push_back(std::move(p_oFrom.m_oTexts[static_cast<std::size_t>(p_iIdx)]));
        m_oInfos.push_back(p_oFrom.Info(p_iIdx));
    }
    // Puts copies of the other list's lines (texts shared) ahead of all existing ones.
    void InsertLinesFirst(const TQVSQLSimpleStatements& p_oFrom);
    // A run of lines that moves: the p_iCount lines from m_iFrom on go to m_iTo on.
    struct TLineRun {
        std::int32_t m_iTo, m_iFrom, m_iCount;
    };
    // Every line moved where its run puts it, in place, each line once: the runs, in the
    // order of m_iTo, cover every line once as where it goes and once as where it comes from.
    // p_aMoved holds a flag for every line, all false.
    void MoveLines(const std::vector<TLineRun>& p_aRuns, std::vector<bool>& p_aMoved) noexcept;
    // Appends every line of another list, moved, within the room this list has (Reserve):
    // that list is left without any.
    void MoveLinesIn(TQVSQLSimpleStatements& p_oFrom) noexcept;
    // The lines from p_iCount on removed.
    void DropLinesFrom(std::int32_t p_iCount) {
        m_oTexts.erase(m_oTexts.begin() + p_iCount, m_oTexts.end());
        m_oInfos.erase(m_oInfos.begin() + p_iCount, m_oInfos.end());
    }
    const TQVSharedText& Text(std::int32_t p_iIdx) const { return m_oTexts[static_cast<std::size_t>(p_iIdx)]; }
    TQVSQLSimpleStatementInfo Info(std::int32_t p_iIdx) const { return m_oInfos[static_cast<std::size_t>(p_iIdx)]; }
    static const TQVSharedText& TextOf(const TQVSQLSimpleStatements& p_oList, std::int32_t p_iIdx) {
        return p_oList.Text(p_iIdx);
    }
    static TQVSQLSimpleStatementInfo InfoOf(const TQVSQLSimpleStatements& p_oList, std::int32_t p_iIdx) {
        return p_oList.Info(p_iIdx);
    }

private:
    void CheckIndex(std::int32_t p_iIdx) const;
    // Room in both vectors for p_iMore lines more, grown as a vector grows, so that the
    // inserts that follow cannot fail with one vector changed and not the other.
    void RoomFor(std::size_t p_iMore);
    // Inserts copies of every line of p_oFrom (texts shared) at p_iPos; p_oFrom may be this
    // list.
    void InsertLinesOf(std::size_t p_iPos, const TQVSQLSimpleStatements& p_oFrom);

    // Statement i is the text m_oTexts[i], shared by the lists it is copied into (copied
    // again only when one of them changes it), with the info m_oInfos[i]: a word and a byte
    // a statement, the text's characters in one block with its count of holders.
    std::vector<TQVSharedText> m_oTexts;
    std::vector<TQVSQLSimpleStatementInfo> m_oInfos;
};

// A run of statements, both indices inclusive; empty when first > last. A plain value of
// two numbers: a list holds one per batch and one per group.
class TQVSQLBatch {
public:
    TQVSQLBatch() : m_iFirstStatementIndex(-1), m_iLastStatementIndex(-1) {}
    explicit TQVSQLBatch(std::int32_t p_iIndex)
        : m_iFirstStatementIndex(p_iIndex), m_iLastStatementIndex(p_iIndex) {}
    TQVSQLBatch(std::int32_t p_iFirst, std::int32_t p_iLast)
        : m_iFirstStatementIndex(p_iFirst), m_iLastStatementIndex(p_iLast) {}
    void Assign(const TQVSQLBatch& p_oSQLBatch) {
        m_iFirstStatementIndex = p_oSQLBatch.m_iFirstStatementIndex;
        m_iLastStatementIndex = p_oSQLBatch.m_iLastStatementIndex;
    }

    std::int32_t FirstStatementIndex() const { return m_iFirstStatementIndex; }
    std::int32_t LastStatementIndex() const { return m_iLastStatementIndex; }
    void SetFirstStatementIndex(std::int32_t p_iIndex) { m_iFirstStatementIndex = p_iIndex; }
    void SetLastStatementIndex(std::int32_t p_iIndex) { m_iLastStatementIndex = p_iIndex; }
    bool IsEmpty() const { return m_iFirstStatementIndex > m_iLastStatementIndex; }

private:
    std::int32_t m_iFirstStatementIndex;
    std::int32_t m_iLastStatementIndex;
};

// A run of batches; its indices span the statements of all its batches.
class TQVSQLBatchGroup : public TQVSQLBatch {
public:
    using TQVSQLBatch::TQVSQLBatch;
};

// A statement list in batches and batch groups. Always holds: batches follow each other
// without gaps or overlaps and every statement lies in exactly one batch; every batch lies
// inside one group; the open batch and the open group end at the last statement; only the
// open batch and the open group can be empty, and an empty one is never counted, rendered
// or copied. NewBatch and NewBatchGroup may be called freely: they never make an empty one.
class TQVSQLStatements : public TQVSQLSimpleStatements {
public:
    // One open, empty group and batch, both starting at index 0.
    TQVSQLStatements();
    // The moved-from list is left empty, as after Clear.
    TQVSQLStatements(TQVSQLStatements&& p_oOther) noexcept;
    TQVSQLStatements& operator=(TQVSQLStatements&& p_oOther) noexcept;

    // Opens a group and a batch first when none is open (after Clear).
    void AddStatement(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType) override;
    // A batched source is copied with its batches and groups; a plain list becomes one
    // batch in a group of its own. An IsEmpty source adds nothing.
    void AddStatements(const TQVSQLSimpleStatements& p_oStatements) override;
    // As AddStatements, the statements moved rather than shared: p_oStatements is left
    // empty, as after Clear (unless it is this list).
    void AddStatements(TQVSQLStatements&& p_oStatements);
    // As AddStatements, but a plain list's statements join the open batch.
    void AddStatementsToLastBatch(const TQVSQLSimpleStatements& p_oStatements);
    // The statement becomes a batch and a group of its own ahead of everything.
    void AddStatementFirst(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType) override;
    // Inserts the source's groups, batches and statements ahead of everything; a plain
    // source goes in as one batch in a group of its own.
    void AddStatementsFirst(const TQVSQLSimpleStatements& p_oStatements) override;
    // Frees all groups and batches and removes all statements; the next AddStatement opens
    // a new group and batch.
    void Clear() override;

    // Appends statement p_iIdx of another list with its type, its text shared with it.
    void AddStatementOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx);
    // Opens a group and a batch first when none is open (after Clear).
    void AddStatementOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx,
                        TQVSQLStatementType p_kStatementType) override;
    // As AddStatementOf, the statement moved out of p_oFrom: that statement of p_oFrom is
    // left without a text, and p_oFrom is fit only to be cleared, assigned or dropped, once
    // every statement wanted is taken from it.
    void TakeStatementOf(TQVSQLStatements& p_oFrom, std::int32_t p_iIdx);
    // For a non-empty text: NewBatch, AddStatement, NewBatch; empty text adds nothing.
    void AddStatementAsBatch(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType);
    // As AddStatementAsBatch of the text p_oText holds, the statement holding that text with
    // its other holders (a module's text as the model keeps it) instead of a copy: the text
    // must be kept as AddStatement keeps one, at one byte a character unless one is above 255.
    void AddSharedStatementAsBatch(const TQVSharedText& p_oText, TQVSQLStatementType p_kStatementType);
    // Closes the open batch and opens one at the next statement; nothing while it is empty.
    void NewBatch();
    // Closes the open group (when it holds statements) and opens one, then NewBatch.
    void NewBatchGroup();
    // Joins every group into one, the batches and statements kept as they are.
    void MakeOneBatchGroup();
    // The room beyond the statements, batches and groups held given back; the list takes
    // statements on as before.
    void ShrinkToFit();

    // Fills this empty list with the statements of a batched list whose type is in
    // p_kTypes, keeping batches and groups; those left without statements vanish.
    // EQVInvalidState when this list is not empty, EQVInvalidCall for a plain source.
    void FilterStatements(const TQVSQLSimpleStatements& p_oStatements,
                          const TQVSQLStatementTypes& p_kTypes);
    // The dropping steps of a script with its instructions and comments.
    void BuildDropSQL(const TQVSQLSimpleStatements& p_oStatements);

    using TQVSQLSimpleStatements::AsWideString;
    // What Rearrange makes a list of: a run of the list's own batches, which becomes a group
    // of its own (nothing for no batch), or the statements of another list, moved in with
    // their batches and groups (nothing when it IsEmpty); that list is left empty, as after
    // Clear.
    struct TPiece {
        std::int32_t m_iFirstBatch = 0, m_iBatches = 0;
        TQVSQLStatements* m_pList = nullptr;
    };
    // The list made again of the pieces, in their order, in place: each statement is moved
    // where it goes, with no second list of them, so that a whole script put in another order
    // takes little more memory than it holds. The statements of batches no piece names are
    // dropped. A batch outside the list or in two pieces, or a piece that is this list,
    // raises EQVInvalidParameterValue, and memory running out raises before anything is
    // changed: the list and the pieces' lists stay as they were.
    void Rearrange(const std::vector<TPiece>& p_aPieces);

    // Per batch: its statements joined by the statement delimiter, then the batch
    // delimiter. Groups leave no trace in the text.
    WideString AsWideString(WideStringView p_wsBatchDelimiter,
                            WideStringView p_wsStatementDelimiter) const;
    // The pieces AsWideString joins (each statement, then its delimiter), appended in order
    // as views into this list (at one or two bytes a character, as each statement is kept)
    // and the delimiters: valid while neither changes.
    void AppendTextPieces(std::vector<TQVTextSpan>& p_aPieces, WideStringView p_wsBatchDelimiter,
                          WideStringView p_wsStatementDelimiter) const;

    const TQVSQLBatch& GetBatch(std::int32_t p_iIdx) const;
    const TQVSQLBatchGroup& GetBatchGroup(std::int32_t p_iIdx) const;
    const TQVSQLBatch& Batches(std::int32_t p_iIdx) const { return GetBatch(p_iIdx); }
    const TQVSQLBatchGroup& BatchGroups(std::int32_t p_iIdx) const { return GetBatchGroup(p_iIdx); }
    std::int32_t BatchCount() const;
    std::int32_t BatchGroupCount() const;
    // Brings the open batch and group up to the last statement; every reader calls it.
    void UpdateCurrentBatchAndGroup() const;
    bool CurrentBatchIsEmpty() const;
    bool CurrentBatchGroupIsEmpty() const;

private:
    void CopyBatched(const TQVSQLStatements& p_oSource, const TQVSQLStatementTypes* p_pkFilter);
    // The source's groups and batches after this list's, moved up by its statements, for
    // the source's statements about to be appended; CloseCopy, once they are, opens an
    // empty group and batch after them.
    void AppendGroupsAndBatchesOf(const TQVSQLStatements& p_oSource);
    void CloseCopy();
    void AddStatementsImpl(const TQVSQLSimpleStatements& p_oStatements, bool p_bToLastBatch);
    void InsertBatchedFirst(const TQVSQLStatements& p_oSource);
    // Opens a group and a batch when none is open.
    void OpenBatchAndGroup();

    // The open batch and group are the last ones when m_bBatchOpen / m_bGroupOpen (their
    // last index kept up to date by UpdateCurrentBatchAndGroup).
    mutable std::vector<TQVSQLBatchGroup> m_oBatchGroups;
    mutable std::vector<TQVSQLBatch> m_oBatches;
    bool m_bBatchOpen = false;
    bool m_bGroupOpen = false;
};

}  // namespace qv
