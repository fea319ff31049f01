// SQL statement lists: see QVKRV_Classes2.h.
#include "QVKRV_Classes2.h"

#include <algorithm>

#include "QVCommonExceptions.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// Copies a template, each "%s" taking the next argument while arguments remain. Nothing
// else is a directive, and the arguments themselves are never scanned.
void AppendFormatted(WideString& p_wsOut, WideStringView p_wsTemplate,
                     const std::vector<WideString>& p_awsArgs, std::size_t& p_iNextArg) {
    std::size_t i = 0;
    while (i < p_wsTemplate.size()) {
        if (p_iNextArg >= p_awsArgs.size()) {
            p_wsOut.append(p_wsTemplate.substr(i));
            return;
        }
        std::size_t pos = p_wsTemplate.find(u"%s", i);
        if (pos == WideStringView::npos) {
            p_wsOut.append(p_wsTemplate.substr(i));
            return;
        }
        p_wsOut.append(p_wsTemplate.substr(i, pos - i));
        p_wsOut += p_awsArgs[p_iNextArg++];
        i = pos + 2;
    }
}

const TQVSQLStatementTypes c_kDropStatementTypes{sstDrop, sstDropConstraints, sstInstructions,
                                                 sstComments};

}  // namespace

// ---- TQVSQLSimpleStatements --------------------------------------------------------------

void TQVSQLSimpleStatements::CheckIndex(std::int32_t p_iIdx) const {
    if (p_iIdx < 0 || p_iIdx >= Count())
        throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, Count() - 1));
}

void TQVSQLSimpleStatements::InsertLine(std::int32_t p_iPos, WideStringView p_wsSQL,
                                        TQVSQLStatementType p_kStatementType) {
    TLine line{WideString(p_wsSQL),
               std::make_unique<TQVSQLSimpleStatementInfo>(p_kStatementType)};
    m_oLines.insert(m_oLines.begin() + p_iPos, std::move(line));
}

void TQVSQLSimpleStatements::Assign(const TQVSQLSimpleStatements& p_oSQL) {
    if (&p_oSQL == this) return;
    Clear();
    AddStatements(p_oSQL);
}

void TQVSQLSimpleStatements::AddStatement(WideStringView p_wsSQL,
                                          TQVSQLStatementType p_kStatementType) {
    InsertLine(Count(), p_wsSQL, p_kStatementType);
}

void TQVSQLSimpleStatements::AddStatements(const TQVSQLSimpleStatements& p_oStatements) {
    const std::int32_t n = p_oStatements.Count();  // fixed first: the source may be this list
    for (std::int32_t i = 0; i < n; ++i)
        AddStatement(WideString(p_oStatements.GetItems(i)),
                     p_oStatements.GetItemInfo(i)->StatementType());
}

void TQVSQLSimpleStatements::AddStatementFirst(WideStringView p_wsSQL,
                                               TQVSQLStatementType p_kStatementType) {
    TQVSQLSimpleStatements one;
    one.AddStatement(p_wsSQL, p_kStatementType);
    AddStatementsFirst(one);
}

void TQVSQLSimpleStatements::AddStatementsFirst(const TQVSQLSimpleStatements& p_oStatements) {
    std::vector<TLine> copies;
    for (const TLine& line : p_oStatements.m_oLines)
        copies.push_back({line.m_wsText, std::make_unique<TQVSQLSimpleStatementInfo>(
                                             line.m_oInfo->StatementType())});
    m_oLines.insert(m_oLines.begin(), std::make_move_iterator(copies.begin()),
                    std::make_move_iterator(copies.end()));
}

void TQVSQLSimpleStatements::AppendToLast(WideStringView p_wsSQL) {
    if (m_oLines.empty())
        throw EQVInvalidForEmptyList(
            u"No lines have been added to the list yet, therefore can't \"append to last\".");
    m_oLines.back().m_wsText += p_wsSQL;
}

bool TQVSQLSimpleStatements::ContainsWideChars() const {
    return std::any_of(m_oLines.begin(), m_oLines.end(),
                       [](const TLine& line) { return qv::ContainsWideChars(line.m_wsText); });
}

void TQVSQLSimpleStatements::Clear() { m_oLines.clear(); }

void TQVSQLSimpleStatements::Split(WideStringView p_wsText, WideStringView p_wsDelimiter,
                                   TQVSQLStatementType p_kStatementType) {
    if (p_wsDelimiter.empty())
        throw EQVInvalidParameterValue(u"Split needs a delimiter that is not empty");
    const WideString text(p_wsText);  // the text may be one of this list's own statements
    Clear();
    if (text.empty()) return;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(p_wsDelimiter, start);
        if (pos == WideString::npos) break;
        AddStatement(WideStringView(text).substr(start, pos - start), p_kStatementType);
        start = pos + p_wsDelimiter.size();
    }
    AddStatement(WideStringView(text).substr(start), p_kStatementType);
}

WideString TQVSQLSimpleStatements::AsWideString(WideStringView p_wsStatementDelimiter) const {
    WideString result;
    for (const TLine& line : m_oLines) {
        result += line.m_wsText;
        result += p_wsStatementDelimiter;
    }
    return result;
}

// Each statement is formatted on its own with one argument cursor running across the list,
// which gives the joined-and-split result without a marker that a statement's own text
// could contain.
void TQVSQLSimpleStatements::WideFormat(const TQVSQLSimpleStatements& p_oSQL,
                                        const std::vector<WideString>& p_awsArgs,
                                        TQVSQLStatementType p_kStatementType) {
    std::vector<WideString> formatted;
    std::size_t nextArg = 0;
    for (const TLine& line : p_oSQL.m_oLines) {
        WideString text;
        AppendFormatted(text, line.m_wsText, p_awsArgs, nextArg);
        formatted.push_back(std::move(text));
    }
    Clear();
    for (const WideString& text : formatted) AddStatement(text, p_kStatementType);
}

bool TQVSQLSimpleStatements::IsEmpty() const {
    return m_oLines.empty() || (m_oLines.size() == 1 && m_oLines[0].m_wsText.empty());
}

const WideString& TQVSQLSimpleStatements::GetItems(std::int32_t p_iIdx) const {
    CheckIndex(p_iIdx);
    return m_oLines[static_cast<std::size_t>(p_iIdx)].m_wsText;
}

void TQVSQLSimpleStatements::SetItems(std::int32_t p_iIdx, WideStringView p_wsSQL) {
    CheckIndex(p_iIdx);
    m_oLines[static_cast<std::size_t>(p_iIdx)].m_wsText = WideString(p_wsSQL);
}

TQVSQLSimpleStatementInfo* TQVSQLSimpleStatements::GetItemInfo(std::int32_t p_iIdx) const {
    CheckIndex(p_iIdx);
    return m_oLines[static_cast<std::size_t>(p_iIdx)].m_oInfo.get();
}

// ---- TQVSQLStatements ----------------------------------------------------------------------

TQVSQLStatements::TQVSQLStatements() {
    m_oBatchGroups.push_back(std::make_unique<TQVSQLBatchGroup>(0));
    m_pCurrentBatchGroupRef = m_oBatchGroups.back().get();
    m_oBatches.push_back(std::make_unique<TQVSQLBatch>(0));
    m_pCurrentBatchRef = m_oBatches.back().get();
}

void TQVSQLStatements::UpdateCurrentBatchAndGroup() const {
    if (m_pCurrentBatchRef) m_pCurrentBatchRef->SetLastStatementIndex(Count() - 1);
    if (m_pCurrentBatchGroupRef) m_pCurrentBatchGroupRef->SetLastStatementIndex(Count() - 1);
}

bool TQVSQLStatements::CurrentBatchIsEmpty() const {
    UpdateCurrentBatchAndGroup();
    return m_pCurrentBatchRef && m_pCurrentBatchRef->IsEmpty();
}

bool TQVSQLStatements::CurrentBatchGroupIsEmpty() const {
    UpdateCurrentBatchAndGroup();
    return m_pCurrentBatchGroupRef && m_pCurrentBatchGroupRef->IsEmpty();
}

void TQVSQLStatements::NewBatch() {
    if (CurrentBatchIsEmpty()) return;
    m_oBatches.push_back(std::make_unique<TQVSQLBatch>(Count()));
    m_pCurrentBatchRef = m_oBatches.back().get();
}

void TQVSQLStatements::NewBatchGroup() {
    if (!CurrentBatchGroupIsEmpty()) {
        m_oBatchGroups.push_back(std::make_unique<TQVSQLBatchGroup>(Count()));
        m_pCurrentBatchGroupRef = m_oBatchGroups.back().get();
    }
    NewBatch();
}

void TQVSQLStatements::MakeOneBatchGroup() {
    if (BatchGroupCount() <= 1) return;
    TQVSQLStatements oCopy;
    oCopy.Assign(*this);
    Clear();
    const std::int32_t batchCount = oCopy.BatchCount();
    for (std::int32_t b = 0; b < batchCount; ++b) {
        const TQVSQLBatch& batch = oCopy.GetBatch(b);
        NewBatch();
        for (std::int32_t i = batch.FirstStatementIndex(); i <= batch.LastStatementIndex(); ++i)
            AddStatement(WideString(oCopy.GetItems(i)), oCopy.GetItemInfo(i)->StatementType());
        NewBatch();
    }
}

std::int32_t TQVSQLStatements::BatchCount() const {
    const bool trailingEmpty = CurrentBatchIsEmpty();
    return static_cast<std::int32_t>(m_oBatches.size()) - (trailingEmpty ? 1 : 0);
}

std::int32_t TQVSQLStatements::BatchGroupCount() const {
    const bool trailingEmpty = CurrentBatchGroupIsEmpty();
    return static_cast<std::int32_t>(m_oBatchGroups.size()) - (trailingEmpty ? 1 : 0);
}

const TQVSQLBatch& TQVSQLStatements::GetBatch(std::int32_t p_iIdx) const {
    const std::int32_t n = BatchCount();
    if (p_iIdx < 0 || p_iIdx >= n) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, n - 1));
    return *m_oBatches[static_cast<std::size_t>(p_iIdx)];
}

const TQVSQLBatchGroup& TQVSQLStatements::GetBatchGroup(std::int32_t p_iIdx) const {
    const std::int32_t n = BatchGroupCount();
    if (p_iIdx < 0 || p_iIdx >= n) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, n - 1));
    return *m_oBatchGroups[static_cast<std::size_t>(p_iIdx)];
}

void TQVSQLStatements::AddStatement(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType) {
    if (!m_pCurrentBatchGroupRef) NewBatchGroup();
    if (!m_pCurrentBatchRef) NewBatch();
    TQVSQLSimpleStatements::AddStatement(p_wsSQL, p_kStatementType);
}

void TQVSQLStatements::AddStatementAsBatch(WideStringView p_wsSQL,
                                           TQVSQLStatementType p_kStatementType) {
    if (p_wsSQL.empty()) return;
    NewBatch();
    AddStatement(p_wsSQL, p_kStatementType);
    NewBatch();
}

// Walks the source's groups and their batches, opening a group and a batch for each;
// with a filter only statements of the chosen types are copied, and since NewBatch and
// NewBatchGroup never close an empty one, groups and batches left empty vanish.
void TQVSQLStatements::CopyBatched(const TQVSQLStatements& p_oSource,
                                   const TQVSQLStatementTypes* p_pkFilter) {
    const std::int32_t groupCount = p_oSource.BatchGroupCount();
    const std::int32_t batchCount = p_oSource.BatchCount();
    std::int32_t b = 0;
    for (std::int32_t g = 0; g < groupCount; ++g) {
        const std::int32_t groupLast = p_oSource.GetBatchGroup(g).LastStatementIndex();
        NewBatchGroup();
        while (b < batchCount && p_oSource.GetBatch(b).LastStatementIndex() <= groupLast) {
            const TQVSQLBatch& batch = p_oSource.GetBatch(b);
            NewBatch();
            for (std::int32_t i = batch.FirstStatementIndex(); i <= batch.LastStatementIndex(); ++i) {
                const TQVSQLStatementType type = p_oSource.GetItemInfo(i)->StatementType();
                if (p_pkFilter && !p_pkFilter->Contains(type)) continue;
                AddStatement(WideString(p_oSource.GetItems(i)), type);
            }
            NewBatch();
            ++b;
        }
        NewBatchGroup();
    }
}

void TQVSQLStatements::AddStatementsImpl(const TQVSQLSimpleStatements& p_oStatements,
                                         bool p_bToLastBatch) {
    if (p_oStatements.IsEmpty()) return;
    if (&p_oStatements == this) {  // copying a list into itself works on a snapshot
        TQVSQLStatements snapshot;
        snapshot.Assign(*this);
        AddStatementsImpl(snapshot, p_bToLastBatch);
        return;
    }
    if (auto* batched = dynamic_cast<const TQVSQLStatements*>(&p_oStatements)) {
        CopyBatched(*batched, nullptr);
        return;
    }
    if (p_bToLastBatch) {
        TQVSQLSimpleStatements::AddStatements(p_oStatements);
        return;
    }
    NewBatchGroup();
    TQVSQLSimpleStatements::AddStatements(p_oStatements);
    NewBatchGroup();
}

void TQVSQLStatements::AddStatements(const TQVSQLSimpleStatements& p_oStatements) {
    AddStatementsImpl(p_oStatements, false);
}

void TQVSQLStatements::AddStatementsToLastBatch(const TQVSQLSimpleStatements& p_oStatements) {
    AddStatementsImpl(p_oStatements, true);
}

void TQVSQLStatements::AddStatementFirst(WideStringView p_wsSQL,
                                         TQVSQLStatementType p_kStatementType) {
    TQVSQLStatements one;
    one.AddStatement(p_wsSQL, p_kStatementType);
    AddStatementsFirst(one);
}

void TQVSQLStatements::AddStatementsFirst(const TQVSQLSimpleStatements& p_oStatements) {
    UpdateCurrentBatchAndGroup();
    if (p_oStatements.IsEmpty()) return;
    auto* batched = dynamic_cast<const TQVSQLStatements*>(&p_oStatements);
    if (!batched || batched == this) {
        // A plain list goes in as one batch in a group of its own, as AddStatements does.
        TQVSQLStatements converted;
        converted.AddStatements(p_oStatements);
        InsertBatchedFirst(converted);
        return;
    }
    InsertBatchedFirst(*batched);
}

void TQVSQLStatements::InsertBatchedFirst(const TQVSQLStatements& p_oSource) {
    const std::int32_t groupCount = p_oSource.BatchGroupCount();
    const std::int32_t batchCount = p_oSource.BatchCount();
    const std::int32_t added = p_oSource.Count();
    std::int32_t s = 0;
    std::int32_t b = 0;
    for (std::int32_t gi = 0; gi < groupCount; ++gi) {
        const TQVSQLBatchGroup& group = p_oSource.GetBatchGroup(gi);
        m_oBatchGroups.insert(m_oBatchGroups.begin() + gi,
                              std::make_unique<TQVSQLBatchGroup>(group.FirstStatementIndex(),
                                                                 group.LastStatementIndex()));
        while (b < batchCount &&
               p_oSource.GetBatch(b).LastStatementIndex() <= group.LastStatementIndex()) {
            const TQVSQLBatch& batch = p_oSource.GetBatch(b);
            m_oBatches.insert(m_oBatches.begin() + b,
                              std::make_unique<TQVSQLBatch>(batch.FirstStatementIndex(),
                                                            batch.LastStatementIndex()));
            for (std::int32_t i = batch.FirstStatementIndex(); i <= batch.LastStatementIndex(); ++i)
                InsertLine(s++, p_oSource.GetItems(i), p_oSource.GetItemInfo(i)->StatementType());
            ++b;
        }
    }
    for (std::size_t i = static_cast<std::size_t>(groupCount); i < m_oBatchGroups.size(); ++i) {
        TQVSQLBatchGroup& group = *m_oBatchGroups[i];
        group.SetFirstStatementIndex(group.FirstStatementIndex() + added);
        group.SetLastStatementIndex(group.LastStatementIndex() + added);
    }
    for (std::size_t i = static_cast<std::size_t>(batchCount); i < m_oBatches.size(); ++i) {
        TQVSQLBatch& batch = *m_oBatches[i];
        batch.SetFirstStatementIndex(batch.FirstStatementIndex() + added);
        batch.SetLastStatementIndex(batch.LastStatementIndex() + added);
    }
}

void TQVSQLStatements::Clear() {
    m_oBatchGroups.clear();
    m_oBatches.clear();
    m_pCurrentBatchRef = nullptr;
    m_pCurrentBatchGroupRef = nullptr;
    TQVSQLSimpleStatements::Clear();
}

void TQVSQLStatements::FilterStatements(const TQVSQLSimpleStatements& p_oStatements,
                                        const TQVSQLStatementTypes& p_kTypes) {
    if (p_oStatements.IsEmpty()) return;
    if (!IsEmpty()) throw EQVInvalidState(u"Target statement list must be empty!");
    auto* batched = dynamic_cast<const TQVSQLStatements*>(&p_oStatements);
    if (!batched) throw EQVInvalidCall(u"Source statement list musn't be simple!");
    CopyBatched(*batched, &p_kTypes);
}

void TQVSQLStatements::BuildDropSQL(const TQVSQLSimpleStatements& p_oStatements) {
    FilterStatements(p_oStatements, c_kDropStatementTypes);
}

WideString TQVSQLStatements::AsWideString(WideStringView p_wsBatchDelimiter,
                                          WideStringView p_wsStatementDelimiter) const {
    WideString result;
    const std::int32_t n = BatchCount();
    for (std::int32_t b = 0; b < n; ++b) {
        const TQVSQLBatch& batch = GetBatch(b);
        for (std::int32_t i = batch.FirstStatementIndex(); i <= batch.LastStatementIndex(); ++i) {
            result += GetItems(i);
            result += i < batch.LastStatementIndex() ? p_wsStatementDelimiter : p_wsBatchDelimiter;
        }
    }
    return result;
}

}  // namespace qv
