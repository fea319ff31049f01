// Working defaults: the values that fill a new NOT NULL (or identity) column of a rebuilt
// table for the copied rows. One row per such column; the typed texts are converted by the
// column's type and stored in the column object, where the table scripts find them. The
// grid window shows these rows; batch mode fills them itself (-autodefaults).
#pragma once
#include <functional>
#include <vector>

#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_ShellServices.h"
#include "QVText.h"

namespace qv {

inline constexpr const char16_t* c_wsWorkingDefaultsAborted =
    u"User aborted operation - didn't supply working defaults";

// The stored value of a typed text: text types become SQL literals with their quotes
// doubled ('...' or N'...', other non-numeric types '...'), numbers are checked and stored
// as numbers, dates as the literal 'yyyymmdd hh:nn:ss'; a user type keeps the text as it
// is. A text not valid for the type raises EConvertError naming it.
Variant ConvertWorkingDefault(TQVSQLVarType p_kType, const WideString& p_wsText);
// The same, checked against what the column can hold, so that no value reaches the server
// that it must refuse: bit 0 to 1, tinyint 0 to 255, smallint -32768 to 32767, decimal and
// numeric within their precision and scale, money, smallmoney and real within their range,
// character types within their length, datetime and smalldatetime within their dates. A
// value outside raises EConvertError naming the type and what it holds.
Variant ConvertWorkingDefault(const TQVSQLType& p_oType, const WideString& p_wsText);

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
    // The values by type text: VARCHAR or CHAR an empty text, NUMERIC or INTEGER 1, DATE
    // 1/1/1, TIME 00:00:00, UNIQUEIDENTIFIER the zero GUID, BINARY, VARBINARY or IMAGE 0x;
    // any other type gives a message and 1. Then stored as above.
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
