// The working-defaults grid: one row per new NOT NULL (or identity) column of a rebuilt
// table, whose typed text is converted (QVKRV_WorkingDefaults.h) and stored in the column.
// The grid window shows these rows; batch mode fills them itself (-autodefaults).
#pragma once
#include <functional>
#include <vector>

#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_ShellServices.h"
#include "QVKRV_WorkingDefaults.h"
#include "QVText.h"

namespace qv {

class TQVWorkingDefaults : public IWorkingDefaultsProvider {
public:
    struct TRow {
        TQVSQLField* m_pField;
        WideString m_wsTable;
        WideString m_wsField;
        WideString m_wsType;
        WideString m_wsValue;
    };

    // Shows a message (the invalid-defaults list, an unhandled type); unset: not shown.
    std::function<void(const WideString&)> m_pShowMessage;
    // The grid window: lets the user type the values into Rows() and answers OK or Cancel.
    // Unset (no window, as in batch mode): the values cannot be asked and the answer is
    // Cancel.
    std::function<TModalResult(TQVWorkingDefaults&)> m_pShowWindow;

    void ClearGrid() override { m_aRows.clear(); }
    // A row for the column: the table's name without owner, the column and its type text.
    void AddField(TQVSQLTable* p_pTable, TQVSQLField* p_pField, TSQLScripter* p_pScripter) override;
    void AddField(const WideString& p_wsTableName, TQVSQLField& p_oField, const WideString& p_wsTypeText);
    std::vector<TRow>& Rows() { return m_aRows; }

    // Converts and stores every row; a row whose text is invalid keeps the column's previous
    // value. False (after the message "Some defaults were invalid:", two line breaks and the
    // conversion messages) when any row was invalid.
    bool ConvertAndStore();
    // The values by type text (AutoWorkingDefaultText); any other type gives a message and 1.
    // Then stored as above.
    void SupplyAutoDefaults() override;
    // The window until its values are all valid or it is cancelled; OK stores the values,
    // Cancel gives every column back the value it held before (also those an OK that left the
    // window open had stored).
    TModalResult ShowModal() override;

private:
    std::vector<TRow> m_aRows;
};

// The one working-defaults grid of the run.
TQVWorkingDefaults& WorkingDefaultsDialog();

}  // namespace qv
