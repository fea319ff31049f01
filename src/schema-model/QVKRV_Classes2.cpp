// SQL statement lists: see QVKRV_Classes2.h.
#include "QVKRV_Classes2.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "QVCommonExceptions.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// Copies a template, each "%s" taking the next argument while arguments remain. Nothing
// else is a directive, and the arguments themselves are never scanned.
void AppendFormatted(WideString& p_wsOut, WideStringView p_wsTemplate,
                     const std::vector<WideString>& p_awsArgs, std::size_t& p_iNextArg) {
    // p_iNextArg is the caller's cursor and is advanced here, so a following template goes on with
    // the next argument. With one argument "x", "a %s b %s" becomes "a x b %s": once the arguments
    // are used up, the rest is copied as it stands.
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
        // Only the template is searched, from behind the two characters of the marker, so a "%s"
        // inside an argument just inserted is never taken for a marker.
        i = pos + 2;
    }
}

// The kinds of statement BuildDropSQL lets through; a statement of another kind is left out of the
// list it builds.
const TQVSQLStatementTypes c_kDropStatementTypes{sstDrop, sstDropConstraints, sstInstructions,
                                                 sstComments};

// A statement's text: one byte a character when every one is below 256, as nearly all
// generated SQL is, else two.
TQVSharedText StatementText(WideStringView p_wsSQL) { return TQVSharedText(p_wsSQL); }

// The statements a script repeats in front of every module it creates (the SET options the
// module is read under): one text for all their lines, so that such a line costs no
// allocation. Shared as any copied line is; one that is changed gets a copy of its own.
const TQVSharedText* CommonText(WideStringView p_wsSQL) {
    // A cheap way out for nearly every statement. The four texts are 17, 18, 24 and 25 characters
    // long, so the bounds must be widened if a shorter or longer one is added. The length is
    // tested first, which makes reading the first character valid for empty text too.
    if (p_wsSQL.size() < 17 || p_wsSQL.size() > 25 || p_wsSQL[0] != u'S') return nullptr;
    // Built at the first call that gets this far and kept until the program ends, so the returned
    // pointer stays valid for the caller.
    static const TQVSharedText c_aCommon[] = {StatementText(u"SET ANSI_NULLS ON"), StatementText(u"SET ANSI_NULLS OFF"),
                                              StatementText(u"SET QUOTED_IDENTIFIER ON"),
                                              StatementText(u"SET QUOTED_IDENTIFIER OFF")};
    for (const TQVSharedText& oText : c_aCommon)
        if (oText.View() == p_wsSQL) return &oText;
    return nullptr;
}

}  // namespace

// ---- TQVSQLSimpleStatements --------------------------------------------------------------

void TQVSQLSimpleStatements::CheckIndex(std::int32_t p_iIdx) const {
    // Must run before an index is cast to an unsigned type, where a negative one would turn into a
    // huge position. For an empty list every index is refused, and the highest valid index
    // reported is -1.
    if (p_iIdx < 0 || p_iIdx >= Count())
        throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, Count() - 1));
}

// p_iPos may be 0 to Count() and is not checked here. The text is built before the storage can
// move, so p_wsSQL may view a line of this very list. Room is then taken in both vectors before
// either changes: a failed allocation leaves them equally long, and line i and info i must always
// belong together.
void TQVSQLSimpleStatements::InsertLine(std::int32_t p_iPos, WideStringView p_wsSQL,
                                        TQVSQLStatementType p_kStatementType) {
    const TQVSharedText* pCommon = CommonText(p_wsSQL);
    TQVSharedText text = pCommon ? *pCommon : StatementText(p_wsSQL);
    RoomFor(1);
    m_oTexts.insert(m_oTexts.begin() + p_iPos, std::move(text));
    m_oInfos.insert(m_oInfos.begin() + p_iPos, TQVSQLSimpleStatementInfo(p_kStatementType));
}

// At least doubles when it has to grow, because reserving the exact size would copy the whole list
// for each small addition. With 100 lines and full storage, one more line reserves 200, while 150
// more reserve 250.
void TQVSQLSimpleStatements::RoomFor(std::size_t p_iMore) {
    const std::size_t n = m_oTexts.size() + p_iMore;
    // Both capacities are tested, since nothing forces the two vectors to have grown alike.
    if (n <= m_oTexts.capacity() && n <= m_oInfos.capacity()) return;
    const std::size_t room = std::max(n, 2 * m_oTexts.size());
    m_oTexts.reserve(room);
    m_oInfos.reserve(room);
}

void TQVSQLSimpleStatements::InsertLinesOf(std::size_t p_iPos, const TQVSQLSimpleStatements& p_oFrom) {
    // A vector must not be given a range of itself to insert, because the insertion moves the
    // elements it is still reading. The list's own lines are therefore copied out first, and the
    // list ends up with all of them twice.
    if (&p_oFrom == this) {
        const std::vector<TQVSharedText> texts = m_oTexts;
        const std::vector<TQVSQLSimpleStatementInfo> infos = m_oInfos;
        RoomFor(texts.size());
        m_oTexts.insert(m_oTexts.begin() + static_cast<std::ptrdiff_t>(p_iPos), texts.begin(), texts.end());
        m_oInfos.insert(m_oInfos.begin() + static_cast<std::ptrdiff_t>(p_iPos), infos.begin(), infos.end());
        return;
    }
    RoomFor(p_oFrom.m_oTexts.size());
    m_oTexts.insert(m_oTexts.begin() + static_cast<std::ptrdiff_t>(p_iPos), p_oFrom.m_oTexts.begin(),
                    p_oFrom.m_oTexts.end());
    m_oInfos.insert(m_oInfos.begin() + static_cast<std::ptrdiff_t>(p_iPos), p_oFrom.m_oInfos.begin(),
                    p_oFrom.m_oInfos.end());
}

// Appends the other list's lines and leaves that list without any. When this list is empty the
// vectors just change places and no line is moved. The list itself must not be passed, as it would
// be emptied at the end; AddStatements for a movable list sorts that case out beforehand.
void TQVSQLSimpleStatements::TakeLines(TQVSQLSimpleStatements& p_oFrom) {
    if (m_oTexts.empty()) {
        m_oTexts.swap(p_oFrom.m_oTexts);
        m_oInfos.swap(p_oFrom.m_oInfos);
    } else {
        RoomFor(p_oFrom.m_oTexts.size());
        m_oTexts.insert(m_oTexts.end(), std::make_move_iterator(p_oFrom.m_oTexts.begin()),
                        std::make_move_iterator(p_oFrom.m_oTexts.end()));
        m_oInfos.insert(m_oInfos.end(), p_oFrom.m_oInfos.begin(), p_oFrom.m_oInfos.end());
    }
    p_oFrom.m_oTexts.clear();
    p_oFrom.m_oInfos.clear();
}

// The room must have been reserved by the caller: being noexcept, a failed allocation in here
// would end the program. Rearrange reserves for all lines before its first call. The source's
// batches and groups are not touched, so the caller has to clear those.
void TQVSQLSimpleStatements::MoveLinesIn(TQVSQLSimpleStatements& p_oFrom) noexcept {
    for (TQVSharedText& oText : p_oFrom.m_oTexts) m_oTexts.push_back(std::move(oText));
    m_oInfos.insert(m_oInfos.end(), p_oFrom.m_oInfos.begin(), p_oFrom.m_oInfos.end());
    p_oFrom.m_oTexts.clear();
    p_oFrom.m_oInfos.clear();
}

// Each line is moved once: the lines of a cycle (where one goes, another comes from) follow
// each other round it, the first held aside until the last has moved.
void TQVSQLSimpleStatements::MoveLines(const std::vector<TLineRun>& p_aRuns, std::vector<bool>& p_aMoved) noexcept {
    // Gives the position whose line belongs at p_iTo. The runs must be ordered by target and cover
    // every position from 0 without a gap; the run wanted is then the one before the first that
    // starts beyond p_iTo. For a run of 4 lines going from 10 to 3, target 5 gives 10 + (5 - 3) =
    // 12.
    auto From = [&](std::size_t p_iTo) {
        const auto it = std::upper_bound(p_aRuns.begin(), p_aRuns.end(), p_iTo, [](std::size_t p_i, const TLineRun& p_oRun) {
                            return p_i < static_cast<std::size_t>(p_oRun.m_iTo);
                        }) -
                        1;
        return static_cast<std::size_t>(it->m_iFrom) + (p_iTo - static_cast<std::size_t>(it->m_iTo));
    };
    for (std::size_t iStart = 0; iStart < m_oTexts.size(); ++iStart) {
        // Already placed as part of an earlier cycle; following that cycle again would move its
        // lines a second time.
        if (p_aMoved[iStart]) continue;
        p_aMoved[iStart] = true;
        std::size_t iFrom = From(iStart);
        if (iFrom == iStart) continue;
        // For lines A B C that are to become B C A, A is held aside, B goes to 0, C to 1, and the
        // walk is then back at its start, so A goes to 2. Without holding A, the first move would
        // overwrite it.
        TQVSharedText oText = std::move(m_oTexts[iStart]);
        const TQVSQLSimpleStatementInfo oInfo = m_oInfos[iStart];
        std::size_t iTo = iStart;
        while (iFrom != iStart) {
            m_oTexts[iTo] = std::move(m_oTexts[iFrom]);
            m_oInfos[iTo] = m_oInfos[iFrom];
            iTo = iFrom;
            p_aMoved[iTo] = true;
            iFrom = From(iTo);
        }
        m_oTexts[iTo] = std::move(oText);
        m_oInfos[iTo] = oInfo;
    }
}

// In place: a list that takes many lists in front of it (a whole script put together) grows
// its storage now and then, never once for each.
void TQVSQLSimpleStatements::InsertLinesFirst(const TQVSQLSimpleStatements& p_oFrom) { InsertLinesOf(0, p_oFrom); }

void TQVSQLSimpleStatements::Assign(const TQVSQLSimpleStatements& p_oSQL) {
    // Clearing first would otherwise destroy the very lines that are to be copied.
    if (&p_oSQL == this) return;
    Clear();
    AddStatements(p_oSQL);
}

void TQVSQLSimpleStatements::AddStatement(WideStringView p_wsSQL,
                                          TQVSQLStatementType p_kStatementType) {
    InsertLine(Count(), p_wsSQL, p_kStatementType);
}

// The storage grows as a vector grows, never to the exact size: a list that takes many small
// lists one after another (a key at a time) is copied now and then, not once for each.
void TQVSQLSimpleStatements::AddStatements(const TQVSQLSimpleStatements& p_oStatements) {
    InsertLinesOf(m_oTexts.size(), p_oStatements);
}

void TQVSQLSimpleStatements::AddStatementOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx,
                                            TQVSQLStatementType p_kStatementType) {
    p_oFrom.ItemText(p_iIdx);  // the index checked
    // Only the text comes from the source; the info is made anew with the type the caller gives,
    // whatever type the source line has.
    AddLine(p_oFrom.Text(p_iIdx), TQVSQLSimpleStatementInfo(p_kStatementType));
}

void TQVSQLSimpleStatements::AddStatementFirst(WideStringView p_wsSQL,
                                               TQVSQLStatementType p_kStatementType) {
    InsertLine(0, p_wsSQL, p_kStatementType);
}

void TQVSQLSimpleStatements::AddStatementsFirst(const TQVSQLSimpleStatements& p_oStatements) {
    InsertLinesFirst(p_oStatements);
}

void TQVSQLSimpleStatements::AppendToLast(WideStringView p_wsSQL) {
    if (m_oTexts.empty())
        throw EQVInvalidForEmptyList(
            u"No lines have been added to the list yet, therefore can't \"append to last\".");
    // Another list holding the same text keeps it: this one gets a text of its own.
    TQVSharedText& text = m_oTexts.back();
    // Joined in a string of its own before it is stored, so p_wsSQL may be a part of the text
    // being extended. The statement keeps its type, as its info is not touched.
    WideString joined = text.Get();
    joined += p_wsSQL;
    text.Set(joined);
}

bool TQVSQLSimpleStatements::ContainsWideChars() const {
    return std::any_of(m_oTexts.begin(), m_oTexts.end(),
                       [](const TQVSharedText& text) { return qv::ContainsWideChars(text.View().Units()); });
}

// Both vectors are emptied together, because positions in one are used for the other.
void TQVSQLSimpleStatements::Clear() {
    m_oTexts.clear();
    m_oInfos.clear();
}

// Gives one statement more than there are delimiters, empty ones included: "a;;b" split at ";"
// gives "a", "" and "b", and "a;" gives "a" and "". The delimiters are dropped. An empty text
// leaves an empty list rather than one empty statement.
void TQVSQLSimpleStatements::Split(WideStringView p_wsText, WideStringView p_wsDelimiter,
                                   TQVSQLStatementType p_kStatementType) {
    // An empty delimiter would be found at the same place again and again, and the loop would
    // never end. The test stands before Clear, so a refused call leaves the list as it was.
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

// The delimiter follows every statement, the last one too: "a" and "b" with ";" give "a;b;". An
// empty list gives an empty string without a delimiter.
WideString TQVSQLSimpleStatements::AsWideString(WideStringView p_wsStatementDelimiter) const {
    WideString result;
    for (const TQVSharedText& text : m_oTexts) {
        text.View().AppendTo(result);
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
    // The results are collected aside and the list is cleared only afterwards, so p_oSQL may be
    // this list. Templates "a %s" and "b %s %s" with the arguments "x" and "y" become "a x" and "b
    // y %s".
    std::vector<WideString> formatted;
    std::size_t nextArg = 0;
    // Room at once for the template and every argument left: the text grows no further.
    std::size_t argsLeft = 0;
    for (const WideString& arg : p_awsArgs) argsLeft += arg.size();
    WideString scratch;
    for (const TQVSharedText& line : p_oSQL.m_oTexts) {
        WideString text;
        const WideStringView wsTemplate = line.View().AsUnits(scratch);
        text.reserve(wsTemplate.size() + argsLeft);
        const std::size_t firstArg = nextArg;
        AppendFormatted(text, wsTemplate, p_awsArgs, nextArg);
        // Takes off the arguments this line has used, so that the next line reserves only for
        // those still to come.
        for (std::size_t i = firstArg; i < nextArg; ++i) argsLeft -= p_awsArgs[i].size();
        formatted.push_back(std::move(text));
    }
    Clear();
    // Every result gets the one type passed in; the types of the template's statements are not
    // carried over.
    for (const WideString& text : formatted) AddStatement(text, p_kStatementType);
}

// A list holding a single empty statement counts as empty although its Count() is 1, while two
// empty statements do not. Callers that skip empty lists therefore skip such a one as well.
bool TQVSQLSimpleStatements::IsEmpty() const {
    return m_oTexts.empty() || (m_oTexts.size() == 1 && m_oTexts[0].Empty());
}

WideString TQVSQLSimpleStatements::GetItems(std::int32_t p_iIdx) const { return ItemText(p_iIdx).ToWide(); }

// Replaces the text only; the statement's type and its place in the list remain.
void TQVSQLSimpleStatements::SetItems(std::int32_t p_iIdx, WideStringView p_wsSQL) {
    CheckIndex(p_iIdx);
    m_oTexts[static_cast<std::size_t>(p_iIdx)].Set(p_wsSQL);
}

// The pointer leads into the list's own storage: changes through it change the list, and it must
// not be kept across a call that adds, removes or rearranges statements.
TQVSQLSimpleStatementInfo* TQVSQLSimpleStatements::GetItemInfo(std::int32_t p_iIdx) const {
    CheckIndex(p_iIdx);
    return const_cast<TQVSQLSimpleStatementInfo*>(&m_oInfos[static_cast<std::size_t>(p_iIdx)]);
}

// ---- TQVSQLStatements ----------------------------------------------------------------------

TQVSQLStatements::TQVSQLStatements() {
    // Starts with an open, empty group and an open, empty batch at statement 0, so the first
    // statements need no call to NewBatch. These two are not counted by BatchCount and
    // BatchGroupCount until they hold something.
    m_oBatchGroups.emplace_back(0);
    m_bGroupOpen = true;
    m_oBatches.emplace_back(0);
    m_bBatchOpen = true;
}

// Moving the base takes only the statements out of p_oOther, so its groups, batches and flags can
// still be read afterwards. The final Clear brings its flags back in line with its emptied
// vectors, and it can be filled again.
TQVSQLStatements::TQVSQLStatements(TQVSQLStatements&& p_oOther) noexcept
    : TQVSQLSimpleStatements(std::move(p_oOther)),
      m_oBatchGroups(std::move(p_oOther.m_oBatchGroups)),
      m_oBatches(std::move(p_oOther.m_oBatches)),
      m_bBatchOpen(p_oOther.m_bBatchOpen),
      m_bGroupOpen(p_oOther.m_bGroupOpen) {
    p_oOther.Clear();
}

TQVSQLStatements& TQVSQLStatements::operator=(TQVSQLStatements&& p_oOther) noexcept {
    // Without this test, the Clear at the end would empty the list when it is assigned to itself.
    if (&p_oOther == this) return *this;
    TQVSQLSimpleStatements::operator=(std::move(p_oOther));
    m_oBatchGroups = std::move(p_oOther.m_oBatchGroups);
    m_oBatches = std::move(p_oOther.m_oBatches);
    m_bBatchOpen = p_oOther.m_bBatchOpen;
    m_bGroupOpen = p_oOther.m_bGroupOpen;
    p_oOther.Clear();
    return *this;
}

// Adding a statement does not touch the open batch or group; their last index is brought up to
// date only here. Whoever reads the end of the last batch or group must have come through here
// first, as the counting methods do. A batch opened at 3 gets last index 4 when there are 5
// statements, and 2, one before its start, when there are only 3. An open flag requires a vector
// that is not empty, because back() is used.
void TQVSQLStatements::UpdateCurrentBatchAndGroup() const {
    if (m_bBatchOpen) m_oBatches.back().SetLastStatementIndex(Count() - 1);
    if (m_bGroupOpen) m_oBatchGroups.back().SetLastStatementIndex(Count() - 1);
}

bool TQVSQLStatements::CurrentBatchIsEmpty() const {
    UpdateCurrentBatchAndGroup();
    return m_bBatchOpen && m_oBatches.back().IsEmpty();
}

bool TQVSQLStatements::CurrentBatchGroupIsEmpty() const {
    UpdateCurrentBatchAndGroup();
    return m_bGroupOpen && m_oBatchGroups.back().IsEmpty();
}

// Calling it repeatedly adds nothing while the open batch is still empty. The test also fixes the
// end of the current batch, which must happen before a new one is appended: later updates reach
// only the last element. After Clear no batch is open, the test is false, and a batch is opened.
void TQVSQLStatements::NewBatch() {
    if (CurrentBatchIsEmpty()) return;
    m_oBatches.emplace_back(Count());
    m_bBatchOpen = true;
}

void TQVSQLStatements::NewBatchGroup() {
    if (!CurrentBatchGroupIsEmpty()) {
        m_oBatchGroups.emplace_back(Count());
        m_bGroupOpen = true;
    }
    // A new group always begins with a new batch too, so that no batch reaches across the border
    // between two groups.
    NewBatch();
}

void TQVSQLStatements::MakeOneBatchGroup() {
    // An open, empty group at the end is not counted, so a list with one filled group before it is
    // left untouched.
    if (BatchGroupCount() <= 1) return;
    UpdateCurrentBatchAndGroup();
    // One group over all statements; the batches stay as they are, the last one closed and
    // an empty one open after it, as after copying the statements batch by batch.
    if (!m_bBatchOpen || !m_oBatches.back().IsEmpty()) m_oBatches.emplace_back(Count());
    m_bBatchOpen = true;
    m_oBatchGroups.clear();
    // Groups over 0 to 1 and 2 to 4 become a single one over 0 to 4. It stays open, so statements
    // added next still belong to it.
    m_oBatchGroups.emplace_back(0, Count() - 1);
    m_bGroupOpen = true;
}

void TQVSQLStatements::ShrinkToFit() {
    TQVSQLSimpleStatements::ShrinkToFit();
    m_oBatches.shrink_to_fit();
    m_oBatchGroups.shrink_to_fit();
}

// The open batch at the end is left out while it is empty, but it does stand in m_oBatches. Loops
// over the vector must therefore stop at this count and not at the vector's size. Calling this
// also brings the last batch's end up to date.
std::int32_t TQVSQLStatements::BatchCount() const {
    const bool trailingEmpty = CurrentBatchIsEmpty();
    return static_cast<std::int32_t>(m_oBatches.size()) - (trailingEmpty ? 1 : 0);
}

std::int32_t TQVSQLStatements::BatchGroupCount() const {
    const bool trailingEmpty = CurrentBatchGroupIsEmpty();
    return static_cast<std::int32_t>(m_oBatchGroups.size()) - (trailingEmpty ? 1 : 0);
}

// The reference leads into the vector and is good only until the list's batches change.
const TQVSQLBatch& TQVSQLStatements::GetBatch(std::int32_t p_iIdx) const {
    const std::int32_t n = BatchCount();
    if (p_iIdx < 0 || p_iIdx >= n) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, n - 1));
    return m_oBatches[static_cast<std::size_t>(p_iIdx)];
}

const TQVSQLBatchGroup& TQVSQLStatements::GetBatchGroup(std::int32_t p_iIdx) const {
    const std::int32_t n = BatchGroupCount();
    if (p_iIdx < 0 || p_iIdx >= n) throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIdx, n - 1));
    return m_oBatchGroups[static_cast<std::size_t>(p_iIdx)];
}

// Needed because after Clear neither a group nor a batch is open. The group comes first:
// NewBatchGroup opens a batch along with it, and the second line then has nothing to do.
void TQVSQLStatements::OpenBatchAndGroup() {
    if (!m_bGroupOpen) NewBatchGroup();
    if (!m_bBatchOpen) NewBatch();
}

void TQVSQLStatements::AddStatement(WideStringView p_wsSQL, TQVSQLStatementType p_kStatementType) {
    OpenBatchAndGroup();
    TQVSQLSimpleStatements::AddStatement(p_wsSQL, p_kStatementType);
}

// Keeps the source statement's own type, in contrast to the overload that is given one.
void TQVSQLStatements::AddStatementOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx) {
    p_oFrom.ItemText(p_iIdx);  // the index checked
    AddStatementOf(p_oFrom, p_iIdx, InfoOf(p_oFrom, p_iIdx).StatementType());
}

void TQVSQLStatements::AddStatementOf(const TQVSQLSimpleStatements& p_oFrom, std::int32_t p_iIdx,
                                      TQVSQLStatementType p_kStatementType) {
    p_oFrom.ItemText(p_iIdx);  // the index checked
    // Held in a local copy before anything changes, so the source may be this list, whose storage
    // can move when the line is added.
    TQVSharedText text = TextOf(p_oFrom, p_iIdx);
    OpenBatchAndGroup();
    AddLine(std::move(text), TQVSQLSimpleStatementInfo(p_kStatementType));
}

// Closes the current batch before and after the statement, so what is added next starts another
// batch. Empty text is ignored altogether and does not even close the current batch.
void TQVSQLStatements::AddStatementAsBatch(WideStringView p_wsSQL,
                                           TQVSQLStatementType p_kStatementType) {
    if (p_wsSQL.empty()) return;
    NewBatch();
    AddStatement(p_wsSQL, p_kStatementType);
    NewBatch();
}

void TQVSQLStatements::AddSharedStatementAsBatch(const TQVSharedText& p_oText, TQVSQLStatementType p_kStatementType) {
    if (p_oText.Empty()) return;
    NewBatch();
    // Copied first, since p_oText may be a line of this list and adding to it can move the
    // storage.
    TQVSharedText text = p_oText;
    OpenBatchAndGroup();
    AddLine(std::move(text), TQVSQLSimpleStatementInfo(p_kStatementType));
    NewBatch();
}

// Walks the source's groups and their batches, opening a group and a batch for each;
// with a filter only statements of the chosen types are copied, and since NewBatch and
// NewBatchGroup never close an empty one, groups and batches left empty vanish. The
// statements' texts are shared with the source.
void TQVSQLStatements::CopyBatched(const TQVSQLStatements& p_oSource,
                                   const TQVSQLStatementTypes* p_pkFilter) {
    // The two counts also bring the source's last group and batch up to date, which has to happen
    // before its vectors are read directly below.
    const std::int32_t groupCount = p_oSource.BatchGroupCount();
    const std::int32_t batchCount = p_oSource.BatchCount();
    if (!p_pkFilter) {
        // Everything copied: the walk below would give the source's groups and batches as
        // they are, moved up by the statements in front, so they are copied at once.
        AppendGroupsAndBatchesOf(p_oSource);
        // The groups and batches just appended already refer to these lines, so all of them must
        // follow before anything else uses the list.
        for (std::int32_t i = 0; i < p_oSource.Count(); ++i) AddLineOf(p_oSource, i);
        CloseCopy();
        return;
    }
    // Runs on across all groups, as batches and groups both lie in statement order. With a group
    // ending at 4 and batches 0 to 1, 2 to 4 and 5 to 6, the first two are taken and the third
    // waits for the next group.
    std::int32_t b = 0;
    for (std::int32_t g = 0; g < groupCount; ++g) {
        const std::int32_t groupLast = p_oSource.m_oBatchGroups[static_cast<std::size_t>(g)].LastStatementIndex();
        NewBatchGroup();
        while (b < batchCount && p_oSource.m_oBatches[static_cast<std::size_t>(b)].LastStatementIndex() <= groupLast) {
            const TQVSQLBatch& batch = p_oSource.m_oBatches[static_cast<std::size_t>(b)];
            NewBatch();
            OpenBatchAndGroup();
            for (std::int32_t i = batch.FirstStatementIndex(); i <= batch.LastStatementIndex(); ++i) {
                if (p_pkFilter && !p_pkFilter->Contains(p_oSource.Info(i).StatementType())) continue;
                AddLineOf(p_oSource, i);
            }
            NewBatch();
            ++b;
        }
        NewBatchGroup();
    }
}

// The first of three steps: the groups and batches here, then exactly the source's lines, then
// CloseCopy. In between, the open flags are still set while the last batch is a copied one, so
// UpdateCurrentBatchAndGroup must not run until CloseCopy has appended fresh ones.
void TQVSQLStatements::AppendGroupsAndBatchesOf(const TQVSQLStatements& p_oSource) {
    const std::int32_t groupCount = p_oSource.BatchGroupCount();
    const std::int32_t batchCount = p_oSource.BatchCount();
    NewBatchGroup();  // an open, empty group and batch at the end
    const std::int32_t added = Count();
    // The open, empty pair at the end only served to close what was there before; the source's
    // groups and batches take its place.
    m_oBatchGroups.pop_back();
    m_oBatches.pop_back();
    auto Append = [&](auto& p_aOwn, const auto& p_aSource, std::int32_t p_iCount) {
        for (std::int32_t i = 0; i < p_iCount; ++i) {
            const auto& one = p_aSource[static_cast<std::size_t>(i)];
            // With 10 statements already here, a source batch over 0 to 2 is appended as 10 to 12.
            p_aOwn.emplace_back(one.FirstStatementIndex() + added, one.LastStatementIndex() + added);
        }
    };
    Append(m_oBatchGroups, p_oSource.m_oBatchGroups, groupCount);
    Append(m_oBatches, p_oSource.m_oBatches, batchCount);
}

// Must come after the lines, since the new group and batch start at Count(). It appends them
// without testing for an empty one at the end, so it suits only the end of such a copy.
void TQVSQLStatements::CloseCopy() {
    m_oBatchGroups.emplace_back(Count());
    m_oBatches.emplace_back(Count());
    m_bGroupOpen = true;
    m_bBatchOpen = true;
}

void TQVSQLStatements::AddStatements(TQVSQLStatements&& p_oStatements) {
    // The list itself cannot be moved into itself and goes the copying way, which works on a
    // snapshot. An empty source adds nothing, but is cleared all the same.
    if (&p_oStatements == this || p_oStatements.IsEmpty()) {
        AddStatements(static_cast<const TQVSQLSimpleStatements&>(p_oStatements));
        if (&p_oStatements != this) p_oStatements.Clear();
        return;
    }
    // Has to come before the lines are taken: the offset is this list's count without them, and
    // the source works out the end of its last batch from its own count, which is 0 afterwards.
    AppendGroupsAndBatchesOf(p_oStatements);
    TakeLines(p_oStatements);
    CloseCopy();
    p_oStatements.Clear();
}

void TQVSQLStatements::TakeStatementOf(TQVSQLStatements& p_oFrom, std::int32_t p_iIdx) {
    p_oFrom.ItemText(p_iIdx);  // the index checked
    OpenBatchAndGroup();
    TakeLine(p_oFrom, p_iIdx);
}

// p_bToLastBatch matters for a plain list only, which goes either into the open batch or into a
// group of its own. A source with batches brings its own groups and batches in both cases.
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
    if (!p_bToLastBatch) NewBatchGroup();
    OpenBatchAndGroup();
    TQVSQLSimpleStatements::AddStatements(p_oStatements);
    if (!p_bToLastBatch) NewBatchGroup();
}

void TQVSQLStatements::AddStatements(const TQVSQLSimpleStatements& p_oStatements) {
    AddStatementsImpl(p_oStatements, false);
}

void TQVSQLStatements::AddStatementsToLastBatch(const TQVSQLSimpleStatements& p_oStatements) {
    AddStatementsImpl(p_oStatements, true);
}

// The statement becomes a batch in a group of its own at the front. Empty text adds nothing here,
// because the one-line list then counts as empty, whereas AddStatement does add an empty line.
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
    // The list itself goes through a copy as well, since its indices are shifted while the
    // source's are still being read.
    if (!batched || batched == this) {
        // A plain list goes in as one batch in a group of its own, as AddStatements does.
        TQVSQLStatements converted;
        converted.AddStatements(p_oStatements);
        InsertBatchedFirst(converted);
        return;
    }
    InsertBatchedFirst(*batched);
}

// The source's groups, batches and statements ahead of this list's, which move up by the
// number of statements added.
void TQVSQLStatements::InsertBatchedFirst(const TQVSQLStatements& p_oSource) {
    const auto groupCount = static_cast<std::size_t>(p_oSource.BatchGroupCount());
    const auto batchCount = static_cast<std::size_t>(p_oSource.BatchCount());
    const std::int32_t added = p_oSource.Count();
    UpdateCurrentBatchAndGroup();
    // In place, as the statements are.
    auto Shifted = [&](auto& p_aOwn, const auto& p_aSource, std::size_t p_iCount) {
        // The own entries move up before the source's are put in front, or those would be shifted
        // too. When 5 statements are added, an own batch over 0 to 3 becomes 5 to 8.
        for (auto& one : p_aOwn) {
            one.SetFirstStatementIndex(one.FirstStatementIndex() + added);
            one.SetLastStatementIndex(one.LastStatementIndex() + added);
        }
        // Only the counted entries are taken, so the source's open, empty batch and group do not
        // end up in the middle of this list.
        p_aOwn.insert(p_aOwn.begin(), p_aSource.begin(), p_aSource.begin() + static_cast<std::ptrdiff_t>(p_iCount));
    };
    Shifted(m_oBatchGroups, p_oSource.m_oBatchGroups, groupCount);
    Shifted(m_oBatches, p_oSource.m_oBatches, batchCount);
    // The statements of the source's groups (an empty open batch or group holds none).
    if (p_oSource.Count() > 0) InsertLinesFirst(p_oSource);
}

// Unlike the constructor, this leaves no group or batch at all. The flags must go false together
// with the vectors, or the next update would call back() on an empty vector; OpenBatchAndGroup
// opens new ones when a statement is added.
void TQVSQLStatements::Clear() {
    m_oBatchGroups.clear();
    m_oBatches.clear();
    m_bBatchOpen = false;
    m_bGroupOpen = false;
    TQVSQLSimpleStatements::Clear();
}

// Puts the list together anew from the pieces in their order. A piece is either another list,
// which is emptied and keeps its groups, or neighbouring batches of this list, which become one
// group. Batches in no piece are dropped. With batches A at 0 to 1, B at 2 and C at 3 to 5, the
// pieces C, A give C at 0 to 2 and A at 3 to 4, and B goes.
void TQVSQLStatements::Rearrange(const std::vector<TPiece>& p_aPieces) {
    UpdateCurrentBatchAndGroup();
    const std::int32_t iBatches = BatchCount();
    // Everything is checked and counted, and the room taken, before a statement moves.
    std::vector<bool> aNamed(static_cast<std::size_t>(iBatches), false);
    // The two counts start at 1 for the open, empty batch and group appended at the end.
    std::size_t iTaken = 0, iNewBatches = 1, iNewGroups = 1, iRuns = 0;
    for (const TPiece& oPiece : p_aPieces) {
        if (oPiece.m_pList == this) throw EQVInvalidParameterValue(u"Rearrange: a piece is the list itself");
        if (oPiece.m_pList) {
            if (oPiece.m_pList->IsEmpty()) continue;
            iTaken += static_cast<std::size_t>(oPiece.m_pList->Count());
            iNewBatches += static_cast<std::size_t>(oPiece.m_pList->BatchCount());
            iNewGroups += static_cast<std::size_t>(oPiece.m_pList->BatchGroupCount());
            ++iRuns;
            continue;
        }
        // Written as a subtraction because the sum of first batch and number could exceed the
        // integer range; the tests before it ensure that neither is negative.
        if (oPiece.m_iFirstBatch < 0 || oPiece.m_iBatches < 0 || oPiece.m_iBatches > iBatches - oPiece.m_iFirstBatch)
            throw EQVInvalidParameterValue(u"Rearrange: a piece's batches lie outside the list");
        for (std::int32_t b = oPiece.m_iFirstBatch; b < oPiece.m_iFirstBatch + oPiece.m_iBatches; ++b) {
            // A line can go to one place only, so a batch named twice has no valid target order.
            if (aNamed[static_cast<std::size_t>(b)]) throw EQVInvalidParameterValue(u"Rearrange: a batch is in two pieces");
            aNamed[static_cast<std::size_t>(b)] = true;
        }
        if (oPiece.m_iBatches > 0) {
            iNewBatches += static_cast<std::size_t>(oPiece.m_iBatches);
            ++iNewGroups;
            ++iRuns;
        }
    }
    // Added up in the wider type and then compared, since statement indices are 32-bit and the
    // total must fit them.
    const std::size_t iAll = static_cast<std::size_t>(Count()) + iTaken;
    if (iAll > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EQVInvalidParameterValue(u"Rearrange: too many statements");
    // The statements no piece names go last, to be dropped: a run for each of their batches.
    iRuns += static_cast<std::size_t>(std::count(aNamed.begin(), aNamed.end(), false));
    std::vector<TLineRun> aRuns;
    aRuns.reserve(iRuns);
    std::vector<TQVSQLBatch> aBatches;
    aBatches.reserve(iNewBatches);
    std::vector<TQVSQLBatchGroup> aGroups;
    aGroups.reserve(iNewGroups);
    std::vector<bool> aMoved(iAll, false);
    // The last step that can fail for lack of memory. Everything after it works in room already
    // taken, which the noexcept moves depend on, so a failure up to here leaves this list and the
    // pieces with their statements.
    Reserve(static_cast<std::int32_t>(iAll));

    // The other lists' statements after this list's own, then every one where it goes.
    std::int32_t iTo = 0;
    // Two cursors: iTo is the next free place in the new order, iFrom the place where the next
    // taken list's lines land behind this list's own.
    auto iFrom = static_cast<std::int32_t>(Count());
    for (const TPiece& oPiece : p_aPieces) {
        if (TQVSQLStatements* pList = oPiece.m_pList) {
            if (!pList->IsEmpty()) {
                // Read before the move, like the groups and batches below: MoveLinesIn leaves the
                // source without lines, and its counts would then be wrong.
                const std::int32_t n = pList->Count();
                for (std::int32_t g = 0; g < pList->BatchGroupCount(); ++g)
                    aGroups.emplace_back(pList->m_oBatchGroups[static_cast<std::size_t>(g)].FirstStatementIndex() + iTo,
                                         pList->m_oBatchGroups[static_cast<std::size_t>(g)].LastStatementIndex() + iTo);
                for (std::int32_t b = 0; b < pList->BatchCount(); ++b)
                    aBatches.emplace_back(pList->m_oBatches[static_cast<std::size_t>(b)].FirstStatementIndex() + iTo,
                                          pList->m_oBatches[static_cast<std::size_t>(b)].LastStatementIndex() + iTo);
                aRuns.push_back({iTo, iFrom, n});
                MoveLinesIn(*pList);
                iTo += n;
                iFrom += n;
            }
            // Removes the groups and batches left behind by the move, and also clears a list that
            // was skipped as empty.
            pList->Clear();
            continue;
        }
        if (oPiece.m_iBatches == 0) continue;
        const std::int32_t iFirst = m_oBatches[static_cast<std::size_t>(oPiece.m_iFirstBatch)].FirstStatementIndex();
        const std::int32_t iLast =
            m_oBatches[static_cast<std::size_t>(oPiece.m_iFirstBatch + oPiece.m_iBatches - 1)].LastStatementIndex();
        // One group over the whole piece, whatever groups its batches belonged to before. The old
        // batch indices are still needed for later pieces, so the new ones are gathered in vectors
        // of their own.
        aGroups.emplace_back(iTo, iTo + iLast - iFirst);
        for (std::int32_t b = oPiece.m_iFirstBatch; b < oPiece.m_iFirstBatch + oPiece.m_iBatches; ++b)
            aBatches.emplace_back(m_oBatches[static_cast<std::size_t>(b)].FirstStatementIndex() - iFirst + iTo,
                                  m_oBatches[static_cast<std::size_t>(b)].LastStatementIndex() - iFirst + iTo);
        aRuns.push_back({iTo, iFirst, iLast - iFirst + 1});
        iTo += iLast - iFirst + 1;
    }
    // In the example above this is 5: the lines before it stay, and B's line is sent to 5 to be
    // cut off.
    const std::int32_t iKept = iTo;
    for (std::int32_t b = 0; b < iBatches; ++b) {
        if (aNamed[static_cast<std::size_t>(b)]) continue;
        const TQVSQLBatch& oBatch = m_oBatches[static_cast<std::size_t>(b)];
        const std::int32_t n = oBatch.LastStatementIndex() - oBatch.FirstStatementIndex() + 1;
        // MoveLines needs a source for every position, so the lines to be dropped take part as
        // well; without their runs, the order would not be a complete exchange of places.
        aRuns.push_back({iTo, oBatch.FirstStatementIndex(), n});
        iTo += n;
    }
    MoveLines(aRuns, aMoved);
    DropLinesFrom(iKept);
    // An open, empty group and batch after the last statement, as after a copy.
    aGroups.emplace_back(iKept);
    aBatches.emplace_back(iKept);
    m_oBatchGroups.swap(aGroups);
    m_oBatches.swap(aBatches);
    m_bGroupOpen = true;
    m_bBatchOpen = true;
}

void TQVSQLStatements::FilterStatements(const TQVSQLSimpleStatements& p_oStatements,
                                        const TQVSQLStatementTypes& p_kTypes) {
    // An empty source returns before the target is looked at, so it raises nothing even when this
    // list is filled. A filled list passed as its own source is refused by the next test.
    if (p_oStatements.IsEmpty()) return;
    if (!IsEmpty()) throw EQVInvalidState(u"Target statement list must be empty!");
    auto* batched = dynamic_cast<const TQVSQLStatements*>(&p_oStatements);
    if (!batched) throw EQVInvalidCall(u"Source statement list musn't be simple!");
    CopyBatched(*batched, &p_kTypes);
}

void TQVSQLStatements::BuildDropSQL(const TQVSQLSimpleStatements& p_oStatements) {
    FilterStatements(p_oStatements, c_kDropStatementTypes);
}

// The pieces are views of this list's texts and of the two delimiters, so they are usable only
// while the list stays unchanged and the delimiters' text lives. They are added behind what
// p_aPieces already holds.
void TQVSQLStatements::AppendTextPieces(std::vector<TQVTextSpan>& p_aPieces, WideStringView p_wsBatchDelimiter,
                                        WideStringView p_wsStatementDelimiter) const {
    const std::int32_t n = BatchCount();
    // Two pieces a statement: room for all at once, none left over.
    p_aPieces.reserve(p_aPieces.size() + 2 * static_cast<std::size_t>(Count()));
    for (std::int32_t b = 0; b < n; ++b) {
        const TQVSQLBatch& batch = m_oBatches[static_cast<std::size_t>(b)];
        for (std::int32_t i = batch.FirstStatementIndex(); i <= batch.LastStatementIndex(); ++i) {
            p_aPieces.push_back(Text(i).View());
            // The last statement of a batch is followed by the batch delimiter instead of the
            // statement delimiter. Batches {a, b} and {c} with ";" and "|" give "a;b|c|".
            p_aPieces.push_back(i < batch.LastStatementIndex() ? p_wsStatementDelimiter : p_wsBatchDelimiter);
        }
    }
}

WideString TQVSQLStatements::AsWideString(WideStringView p_wsBatchDelimiter,
                                          WideStringView p_wsStatementDelimiter) const {
    std::vector<TQVTextSpan> pieces;
    AppendTextPieces(pieces, p_wsBatchDelimiter, p_wsStatementDelimiter);
    // The lengths are summed first, so that the result is allocated once and not regrown while a
    // long script is put together.
    std::size_t size = 0;
    for (const TQVTextSpan& piece : pieces) size += piece.size();
    WideString result;
    result.reserve(size);
    for (const TQVTextSpan& piece : pieces) piece.AppendTo(result);
    return result;
}

}  // namespace qv
