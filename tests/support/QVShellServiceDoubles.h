// Recording stand-ins for the shell seams of the core (QVKRV_ShellServices.h): the progress
// bar, the message-log window and the working-defaults dialog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QVException.h"
#include "QVKRV_ParseMessages.h"
#include "QVKRV_ShellServices.h"
#include "QVWideStringList.h"

namespace qv {

// Stands in for the main window's progress bar. A negative value is refused with
// ERangeError, as the progress bar refuses it.
class TRecordingProgress {
public:
    TSetIntProc SetMaxProc() {
        return [this](std::int32_t p_iValue) {
            RefuseNegative(p_iValue);
            m_iMax = p_iValue;
            m_asCalls.push_back("max " + std::to_string(p_iValue));
        };
    }
    TSetIntProc SetPosProc() {
        return [this](std::int32_t p_iValue) {
            RefuseNegative(p_iValue);
            m_iPosition = p_iValue;
            m_asCalls.push_back("pos " + std::to_string(p_iValue));
        };
    }

    std::int32_t Max() const { return m_iMax; }
    std::int32_t Position() const { return m_iPosition; }
    // Every accepted call in order: "max N" or "pos N".
    const std::vector<std::string>& Calls() const { return m_asCalls; }

private:
    static void RefuseNegative(std::int32_t p_iValue) {
        if (p_iValue < 0) throw ERangeError(u"Range check error: " + IntToWide(p_iValue));
    }

    std::int32_t m_iMax = 0;
    std::int32_t m_iPosition = 0;
    std::vector<std::string> m_asCalls;
};

// Stands in for the message-log window: keeps copies of the lines and line numbers of a
// non-empty list (the list dies right after the call); an empty list does nothing.
class TRecordingErrorsHandler {
public:
    struct TEntry {
        WideString m_wsText;
        std::int32_t m_iLineNumber;
    };
    THandleErrorsProc Handler() {
        return [this](const std::vector<TQVParseMessage>& p_aMessages, const WideString& p_sFileName) {
            if (p_aMessages.empty()) return;
            m_wsFileName = p_sFileName;
            m_aoEntries.clear();
            for (const TQVParseMessage& oMessage : p_aMessages)
                m_aoEntries.push_back({ParseMessageLine(oMessage), oMessage.m_iLine});
            ++m_iShown;
        };
    }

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
