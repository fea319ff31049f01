#include "QVKRV_Logging.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "QVKRV_App.h"
#include "QVTextFile.h"
#include "QVFileNames.h"

namespace qv {

namespace {
constexpr std::u16string_view c_wsRootPrefix = u"lumolog.rootLogger=";
constexpr std::u16string_view c_wsRootSuffix = u", fileAppender";
constexpr std::u16string_view c_wsFilePrefix = u"lumolog.appender.fileAppender.File=";

bool StartsWith(const WideString& p_ws, std::u16string_view p_wsPrefix) {
    return p_ws.size() >= p_wsPrefix.size() && p_ws.compare(0, p_wsPrefix.size(), p_wsPrefix) == 0;
}

// The logging module's entry points, bound together when it is loaded; m_bOn while a file
// appender is set.
struct TLogModule {
    bool m_bTried = false;
    bool m_bOn = false;
    int (*m_fConfigure)(const char*, const char*) = nullptr;
    void (*m_fDebug)(const char*) = nullptr;
    void (*m_fError)(const char*) = nullptr;
    void (*m_fOff)() = nullptr;
    void (*m_fShutdown)() = nullptr;
};

TLogModule& LogModule() {
    static TLogModule s_oModule;
    return s_oModule;
}

void ReportUnusable(const std::string& p_sWhat) {
    std::cerr << "qvksva: warning: The logging module cannot be used: " << p_sWhat
              << ". Nothing is logged; reinstall the program to log.\n";
}

template <typename F>
bool Bind(void* p_pModule, const char* p_sName, F& p_f, const std::string& p_sModule) {
    p_f = reinterpret_cast<F>(dlsym(p_pModule, p_sName));
    if (p_f == nullptr) ReportUnusable("\"" + p_sModule + "\" has no entry " + p_sName);
    return p_f != nullptr;
}

// Loads the module once per process; false (said once) when it cannot be used.
bool LoadLogModule() {
    TLogModule& o = LogModule();
    if (o.m_bTried) return o.m_fConfigure != nullptr;
    o.m_bTried = true;
    const std::vector<std::string> aCandidates = LogModuleCandidates(WideToUtf8(ProgramFolderOf("")));
    const std::string sModule = FirstExistingPath(aCandidates);
    if (sModule.empty()) {
        ReportUnusable("\"" + aCandidates[0] + "\" and \"" + aCandidates[1] + "\" do not exist");
        return false;
    }
    // Every symbol is bound now: a module from another build fails here, not at the first line logged.
    void* pModule = dlopen(sModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pModule == nullptr) {
        ReportUnusable(dlerror());
        return false;
    }
    TLogModule oBound;
    if (!Bind(pModule, "QVKSVA_LogConfigure", oBound.m_fConfigure, sModule) ||
        !Bind(pModule, "QVKSVA_LogDebug", oBound.m_fDebug, sModule) ||
        !Bind(pModule, "QVKSVA_LogError", oBound.m_fError, sModule) ||
        !Bind(pModule, "QVKSVA_LogOff", oBound.m_fOff, sModule) ||
        !Bind(pModule, "QVKSVA_LogShutdown", oBound.m_fShutdown, sModule))
        return false;
    // The module stays loaded to the end: the logging library's objects are destroyed at exit.
    oBound.m_bTried = true;
    o = oBound;
    return true;
}
}  // namespace

std::vector<std::string> LogModuleCandidates(const std::string& p_sProgramFolder) {
    return {p_sProgramFolder + c_sLogModuleName, p_sProgramFolder + "../lib/kestrova/" + c_sLogModuleName};
}

bool ReadLogConfigFile(const WideString& p_wsFileName, WideString& p_wsLevel, WideString& p_wsLogFile) {
    p_wsLevel.clear();
    p_wsLogFile.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(WideToFileName(p_wsFileName)), ec)) return false;
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Reset();
    while (!oFile.Eof()) {
        WideString wsLine;
        oFile.ReadLn(wsLine);
        if (StartsWith(wsLine, c_wsRootPrefix) && wsLine.size() >= c_wsRootPrefix.size() + c_wsRootSuffix.size() &&
            wsLine.compare(wsLine.size() - c_wsRootSuffix.size(), c_wsRootSuffix.size(), c_wsRootSuffix) == 0)
            p_wsLevel = wsLine.substr(c_wsRootPrefix.size(),
                                      wsLine.size() - c_wsRootPrefix.size() - c_wsRootSuffix.size());
        else if (StartsWith(wsLine, c_wsFilePrefix))
            p_wsLogFile = wsLine.substr(c_wsFilePrefix.size());
    }
    oFile.Close();
    return true;
}

void ConfigureLogging(const WideString& p_wsConfigFile) {
    TLogModule& o = LogModule();
    if (o.m_bOn) o.m_fOff();
    o.m_bOn = false;
    WideString wsLevel, wsLogFile;
    try {
        if (!ReadLogConfigFile(p_wsConfigFile, wsLevel, wsLogFile) || wsLevel.empty() || wsLogFile.empty()) return;
    } catch (const std::exception&) {
        // A configuration that cannot be read leaves logging off; it never stops the program.
        return;
    }
    if (!LoadLogModule()) return;
    // A log file that cannot be opened leaves logging off.
    o.m_bOn = o.m_fConfigure(WideToUtf8(wsLevel).c_str(), WideToUtf8(wsLogFile).c_str()) != 0;
}

void LogDebug(const WideString& p_wsText) {
    const TLogModule& o = LogModule();
    if (o.m_bOn) o.m_fDebug(WideToUtf8(p_wsText).c_str());
}

void LogError(const WideString& p_wsText) {
    const TLogModule& o = LogModule();
    if (o.m_bOn) o.m_fError(WideToUtf8(p_wsText).c_str());
}

void ShutdownLogging() {
    TLogModule& o = LogModule();
    if (o.m_fShutdown != nullptr) o.m_fShutdown();
    o.m_bOn = false;
}

}  // namespace qv
