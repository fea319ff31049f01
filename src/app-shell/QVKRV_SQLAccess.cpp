#include "QVKRV_SQLAccess.h"

#include "QVKRV_App.h"

// Defined only where the database access is linked in; the program itself leaves it out
// (a weak reference pulls nothing from the libraries) and opens the module instead.
extern "C" qv::TQVSQLAccess* QVKSVA_SQLAccessInProcess() __attribute__((weak));

namespace qv {

namespace {

constexpr const char* c_sSQLModuleName = "qvksva-sql.so";
constexpr const char* c_sSQLModuleEntry = "QVKSVA_SQLAccessInProcess";

struct TSQLAccessState {
    TQVSQLAccess* m_pAccess = nullptr;
    std::function<void(const WideString&)> m_pLog;
};

TSQLAccessState& State() {
    static TSQLAccessState s_oState;
    return s_oState;
}

[[noreturn]] void Unusable(const std::string& p_sWhat) {
    throw Exception(u"The database module cannot be used: " + Utf8ToWide(p_sWhat) +
                    u". Reinstall the program to compare or change databases; script files are compared without it.");
}

TQVSQLAccess* OpenModule() {
    std::string sWhy;
    void* pEntry = OpenProgramModuleEntry(c_sSQLModuleName, c_sSQLModuleEntry, sWhy);
    if (pEntry == nullptr) Unusable(sWhy);
    // The module binds to the program's own core (the program exports it), so both share one
    // set of settings, message boxes and logins.
    return reinterpret_cast<TQVSQLAccess* (*)()>(pEntry)();
}

}  // namespace

TQVSQLAccess& SQLAccess() {
    TSQLAccessState& o = State();
    if (o.m_pAccess != nullptr) return *o.m_pAccess;
    if (QVKSVA_SQLAccessInProcess != nullptr) {
        // Linked in: the log was handed to it as it was set.
        o.m_pAccess = QVKSVA_SQLAccessInProcess();
        return *o.m_pAccess;
    }
    TQVSQLAccess* pAccess = OpenModule();
    if (o.m_pLog) pAccess->SetDebugLog(o.m_pLog);
    o.m_pAccess = pAccess;
    return *pAccess;
}

namespace {

// Opened (or linked in): the access takes the setting now.
bool AccessIsOpen() { return State().m_pAccess != nullptr || QVKSVA_SQLAccessInProcess != nullptr; }

}  // namespace

void SetDatabaseDebugLog(std::function<void(const WideString&)> p_pLog) {
    if (AccessIsOpen()) return SQLAccess().SetDebugLog(std::move(p_pLog));
    State().m_pLog = std::move(p_pLog);
}

}  // namespace qv
