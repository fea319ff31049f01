// What the core asks of the application shell, as interfaces the shell implements: the
// progress callbacks and the error handler of loading (TSetIntProc and THandleErrorsProc,
// declared with the parser interface) and the working-defaults dialog, which a comparison's
// context (TSourceTargetName) carries with the automatic-defaults switch. The GUI and batch
// mode hand in the real ones; tests hand in the recording ones of tests/support.
#pragma once
#include <cstdint>
#include <vector>

#include "QVKRV_ScriptParserIntf.h"
#include "QVText.h"
#include "VistaHelper.h"

namespace qv {

class TQVSQLTable;
class TQVSQLField;
class TSQLScripter;

// The result of a modal window: the dialog results mrOk, mrCancel, ... of the message boxes.
using TModalResult = int;

// The working-defaults dialog as the table scripts use it: one grid row per column that
// needs a value for copied rows; on OK each row's text, converted to the column's type,
// goes into the column's WorkingDefaultValue.
class IWorkingDefaultsProvider {
public:
    virtual ~IWorkingDefaultsProvider() = default;
    // Empties the grid to its header row ("Table", "Field", "Type", "Default") and one empty
    // data row.
    virtual void ClearGrid() = 0;
    // Appends a row for the column; the column object is kept with the row (not owned).
    virtual void AddField(TQVSQLTable* p_oTable, TQVSQLField* p_oField, TSQLScripter* p_oScripter) = 0;
    // Fills every row's default from its type without showing anything, then stores the
    // values as OK does.
    virtual void SupplyAutoDefaults() = 0;
    // Shows the dialog and waits; mrOk stores the values, any other result leaves them.
    virtual TModalResult ShowModal() = 0;
};

}  // namespace qv
