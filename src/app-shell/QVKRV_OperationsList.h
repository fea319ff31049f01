// The rows of the script operations browser without a window: one row per operation of a
// parsed script in script order, five text columns, a sort by up to five keys with a
// priority and a direction per column, the search for an operation by name and what the
// details pane shows for a row.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QVKRV_Classes.h"
#include "QVKRV_ScriptOperation.h"

namespace qv {

// One data row: the operation's index in the structure and the five cell texts.
struct TOperationRow {
    int m_iOperationIndex = -1;
    std::array<WideString, 5> m_awsCells;
};

// The "Matching Drop Statement" box: checked, unchecked or in the third (unknown) state.
enum TOperationDropState : std::uint8_t { odsChecked,
                                          odsUnchecked,
                                          odsUnknown };

// What the details pane shows for one operation.
struct TOperationDetails {
    bool m_bContainsUnicode = false;
    bool m_bDropEnabled = false;
    TOperationDropState m_kDropState = odsUnchecked;
    WideString m_wsText;
    int m_iStartLine = 0;
    int m_iEndLine = 0;
};

// Always holds: the priorities are a permutation of 1 to 5; rows refer to operations of the
// owned structure copy.
class TOperationsList {
public:
    static constexpr int c_iColumns = 5;

    TOperationsList();

    // Copies the structure and lists its operations in script order. The sort settings stay
    // as they are and are not applied.
    void SetDBStructure(const TDBStructure& p_oStructure);
    void Clear();
    const TDBStructure* DBStructure() const { return m_oDBStructure.get(); }
    const std::vector<TOperationRow>& Rows() const { return m_oRows; }

    // The header caption of a column: empty, "OPERATION", "OBJECT TYPE", "OWNER",
    // "OBJECT NAME".
    static WideString ColumnCaption(int p_iColumn);
    // "0001" for 1; more than four digits are cut to the first four.
    static WideString RowNumberText(int p_iNumber);

    // A header click: a column not yet first becomes first (the ones before it move back one
    // place) keeping its direction; the first column flips its direction. Then sorts.
    void SortByColumn(int p_iColumn);
    // Sorts the rows by the columns in priority order (case-insensitive; a descending column
    // reverses its order); equal rows keep their order.
    void SortRows();
    int Priority(int p_iColumn) const { return m_aiSortOrder[p_iColumn]; }
    bool Descending(int p_iColumn) const { return m_abDescending[p_iColumn]; }
    int FirstColumn() const;

    // The first row, in the present order, whose operation's name is exactly equal or
    // equivalent to the given one's (names differing only in case do not match); -1 without.
    int FindOperation(const TScriptOperation& p_oOperation) const;
    const TScriptOperation* RowOperation(int p_iRow) const;
    TOperationDetails Details(int p_iRow) const;

private:
    std::unique_ptr<TDBStructure> m_oDBStructure;
    std::vector<TOperationRow> m_oRows;
    std::array<int, c_iColumns> m_aiSortOrder{};
    std::array<bool, c_iColumns> m_abDescending{};
};

}  // namespace qv
