// What the core asks of the application shell, as interfaces the shell implements: the
// progress callbacks and the error handler of loading (TSetIntProc and THandleErrorsProc,
// declared with the parser interface) and the working-defaults dialog, which a comparison's
// context (TSourceTargetName) carries with the automatic-defaults switch. The GUI and batch
// mode hand in the real ones; the recording implementations here stand in for them in tests.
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

// ---- recording implementations for tests -----------------------------------------------------

// Stands in for the main window's progress bar. A negative value is refused with
// ERangeError, as the progress bar refuses it.
class TRecordingProgress {
public:
    TSetIntProc SetMaxProc();
    TSetIntProc SetPosProc();

    std::int32_t Max() const { return m_iMax; }
    std::int32_t Position() const { return m_iPosition; }
    // Every accepted call in order: "max N" or "pos N".
    const std::vector<std::string>& Calls() const { return m_asCalls; }

private:
    std::int32_t m_iMax = 0;
    std::int32_t m_iPosition = 0;
    std::vector<std::string> m_asCalls;
};

// Stands in for the message-log window: keeps copies of the texts and line numbers of a
// non-empty list (the list and its objects die right after the call); an empty list does
// nothing.
class TRecordingErrorsHandler {
public:
    struct TEntry {
        WideString m_wsText;
        std::int32_t m_iLineNumber;
    };
    THandleErrorsProc Handler();

    const WideString& FileName() const { return m_wsFileName; }
    const std::vector<TEntry>& Entries() const { return m_aoEntries; }
    int ShownCount() const { return m_iShown; }

private:
    WideString m_wsFileName;
    std::vector<TEntry> m_aoEntries;
    int m_iShown = 0;
};

// A dialog that answers with a scripted result and records what it was asked.
class TScriptedWorkingDefaults : public IWorkingDefaultsProvider {
public:
    struct TRow {
        TQVSQLTable* m_oTable;
        TQVSQLField* m_oField;
    };
    explicit TScriptedWorkingDefaults(TModalResult p_kAnswer = mrOk) : m_kAnswer(p_kAnswer) {}

    void ClearGrid() override { m_aoRows.clear(); }
    void AddField(TQVSQLTable* p_oTable, TQVSQLField* p_oField, TSQLScripter*) override {
        m_aoRows.push_back({p_oTable, p_oField});
    }
    void SupplyAutoDefaults() override { ++m_iAutoDefaultsCalls; }
    TModalResult ShowModal() override {
        ++m_iShowModalCalls;
        return m_kAnswer;
    }

    const std::vector<TRow>& Rows() const { return m_aoRows; }
    int AutoDefaultsCalls() const { return m_iAutoDefaultsCalls; }
    int ShowModalCalls() const { return m_iShowModalCalls; }

private:
    TModalResult m_kAnswer;
    std::vector<TRow> m_aoRows;
    int m_iAutoDefaultsCalls = 0;
    int m_iShowModalCalls = 0;
};

}  // namespace qv
