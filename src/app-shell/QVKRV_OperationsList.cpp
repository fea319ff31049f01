/*
 * Presents the operations of a database structure as rows of text cells that can be sorted by
 * several columns at once. Each row remembers the index of its operation, so sorting moves only
 * the rows and a row still leads back to its operation. The sort state is one priority per column,
 * 1 being the strongest, and the priorities always form a permutation of 1 to the column count;
 * the sorting relies on that. Loading a structure replaces the rows but leaves the sort state
 * alone.
 */
#include "QVKRV_OperationsList.h"

#include <algorithm>

#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Names.h"

namespace qv {

TOperationsList::TOperationsList() {
    for (int c = 0; c < c_iColumns; ++c) m_aiSortOrder[c] = c + 1;
}

void TOperationsList::Clear() {
    m_oRows.clear();
    m_oDBStructure.reset();
}

WideString TOperationsList::ColumnCaption(int p_iColumn) {
    return TGridColumnInfo::ColumnTypeToString(static_cast<TGridColumnType>(p_iColumn));
}

WideString TOperationsList::RowNumberText(int p_iNumber) {
    WideString ws = IntToWide(p_iNumber);
    // Cells are compared as text, so the zeros keep numeric order: 0009 comes before 0010, where 9
    // would come after 10.
    if (ws.size() < 4) ws.insert(0, 4 - ws.size(), u'0');
    return ws.substr(0, 4);
}

void TOperationsList::SetDBStructure(const TDBStructure& p_oStructure) {
    // The rows refer to operations by index into this structure, so both are replaced together.
    m_oDBStructure = p_oStructure.CopyCreate();
    m_oRows.clear();
    const int iCount = m_oDBStructure->GetOperationCount();
    m_oRows.reserve(iCount);
    for (int i = 0; i < iCount; ++i) {
        const TScriptOperation* oOperation = m_oDBStructure->GetOperation(i);
        TOperationRow oRow;
        oRow.m_iOperationIndex = i;
        oRow.m_awsCells[0] = RowNumberText(i + 1);
        oRow.m_awsCells[1] = ScriptOperationTypeToString(oOperation->OperationType());
        oRow.m_awsCells[2] = ScriptOperationTargetTypeToString(oOperation->OperationTargetType());
        // An operation without a name leaves its owner and name cells empty.
        if (const TQVSQLObjectName* oName = oOperation->GetObjectName()) {
            oRow.m_awsCells[3] = oName->OwnerNameAsWideString();
            oRow.m_awsCells[4] = oName->ObjectNameAsWideString();
        }
        m_oRows.push_back(std::move(oRow));
    }
}

int TOperationsList::FirstColumn() const {
    return static_cast<int>(std::find(m_aiSortOrder.begin(), m_aiSortOrder.end(), 1) - m_aiSortOrder.begin());
}

void TOperationsList::SortByColumn(int p_iColumn) {
    if (p_iColumn < 0 || p_iColumn >= c_iColumns) return;
    const int iPriority = m_aiSortOrder[p_iColumn];
    // Choosing the leading column again only reverses its direction; the priorities stay as they
    // are.
    if (iPriority == 1) {
        m_abDescending[p_iColumn] = !m_abDescending[p_iColumn];
    } else {
        // Columns that ranked above the chosen one move down by one and the rest keep their place,
        // so no priority is doubled or lost. With priorities 1, 2, 3, choosing the third column
        // gives 2, 3, 1, and the former leader now decides among equals. The chosen column keeps
        // the direction it last had.
        for (int& iOther : m_aiSortOrder)
            if (iOther < iPriority) ++iOther;
        m_aiSortOrder[p_iColumn] = 1;
    }
    SortRows();
}

void TOperationsList::SortRows() {
    std::array<int, c_iColumns> aiColumns{};
    // Inverts the priorities into a list of columns, strongest first: priorities 2, 3, 1 give the
    // columns 2, 0, 1.
    for (int c = 0; c < c_iColumns; ++c) aiColumns[m_aiSortOrder[c] - 1] = c;
    // Each cell is folded once, not on every comparison.
    std::vector<std::array<WideString, c_iColumns>> oKeys(m_oRows.size());
    for (std::size_t r = 0; r < m_oRows.size(); ++r)
        for (int c = 0; c < c_iColumns; ++c) oKeys[r][c] = FoldCase(m_oRows[r].m_awsCells[c]);
    // Row indexes are sorted instead of the rows, because the keys are found by a row's old
    // position.
    std::vector<std::size_t> oOrder(m_oRows.size());
    for (std::size_t r = 0; r < oOrder.size(); ++r) oOrder[r] = r;
    std::stable_sort(oOrder.begin(), oOrder.end(), [&](std::size_t a, std::size_t b) {
        for (int c : aiColumns) {
            const int iResult = oKeys[a][c].compare(oKeys[b][c]);
            // Both directions compare strictly, as std::stable_sort requires; swapping in "not
            // less" for descending would break it on equal cells. Rows equal in all columns keep
            // their present order.
            if (iResult != 0) return m_abDescending[c] ? iResult > 0 : iResult < 0;
        }
        return false;
    });
    std::vector<TOperationRow> oSorted;
    oSorted.reserve(m_oRows.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (std::size_t r : oOrder) oSorted.push_back(std::move(m_oRows[r]));
    m_oRows = std::move(oSorted);
}

const TScriptOperation* TOperationsList::RowOperation(int p_iRow) const {
    if (!m_oDBStructure || p_iRow < 0 || p_iRow >= static_cast<int>(m_oRows.size())) return nullptr;
    return m_oDBStructure->GetOperation(m_oRows[p_iRow].m_iOperationIndex);
}

// Gives the first match in the present row order, so the result holds only until the next sort.
// Names alone are compared, and an equivalent name counts as much as an exact one.
int TOperationsList::FindOperation(const TScriptOperation& p_oOperation) const {
    for (int r = 0; r < static_cast<int>(m_oRows.size()); ++r) {
        const TNameCompareResult kResult = CompareObjectNames(RowOperation(r)->GetObjectName(), p_oOperation.GetObjectName());
        if (kResult == ncrExact || kResult == ncrEquivalent) return r;
    }
    return -1;
}

TOperationDetails TOperationsList::Details(int p_iRow) const {
    TOperationDetails oDetails;
    const TScriptOperation* oOperation = RowOperation(p_iRow);
    if (!oOperation) return oDetails;
    oDetails.m_bContainsUnicode = oOperation->ContainsUnicodeChars();
    // The drop state is worked out for create operations only; the others keep the defaults of
    // TOperationDetails.
    if (oOperation->OperationType() == soCreate) {
        switch (oOperation->DroppedStatus()) {
            case dstDropped:
                oDetails.m_bDropEnabled = true;
                oDetails.m_kDropState = odsChecked;
                break;
            case dstNotDropped:
                oDetails.m_bDropEnabled = true;
                oDetails.m_kDropState = odsUnchecked;
                break;
            case dstUndefined:
                oDetails.m_bDropEnabled = false;
                oDetails.m_kDropState = odsUnknown;
                break;
        }
    }
    if (const TSQLText* oText = oOperation->GetSQLText()) oDetails.m_wsText = oText->GetTextWide();
    oDetails.m_iStartLine = oOperation->StartLine();
    oDetails.m_iEndLine = oOperation->EndLine();
    return oDetails;
}

}  // namespace qv
