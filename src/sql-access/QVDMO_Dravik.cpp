#include "QVDMO_Dravik.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>
#include <signal.h>

#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

#include "QVDravikWire.h"
#include "QVODBC.h"
#include "QVProcess.h"
#include "QVTempFolder.h"

namespace qv {

namespace {

std::function<void(const WideString&)>& DebugLog() {
    static std::function<void(const WideString&)> s_pLog;
    return s_pLog;
}

WideString& DravikPathSetting() {
    static WideString s_wsPath;
    return s_wsPath;
}

int& SilenceLimit() {
    static int s_iSeconds = 0;
    return s_iSeconds;
}

std::function<std::unique_ptr<TDravikExecutor>()>& ExecutorFactory() {
    static std::function<std::unique_ptr<TDravikExecutor>()> s_pFactory;
    return s_pFactory;
}

// A new GUID in its text form without braces: 36 upper-case hex digits and hyphens.
WideString NewGuidText() {
    std::random_device oRandom;
    std::string s;
    static const char* c_sHex = "0123456789ABCDEF";
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) s += '-';
        unsigned iDigit = oRandom() & 0xF;
        if (i == 12) iDigit = 4;                   // version 4
        if (i == 16) iDigit = 8 | (iDigit & 0x3);  // variant
        s += c_sHex[iDigit];
    }
    return AsciiToWide(s);
}

// The command line as a text for messages and the log: each parameter in double quotes with
// its quotes doubled; the secret reads "(removed)".
WideString CommandLineText(const WideString& p_wsProgram, const std::vector<WideString>& p_aArgs) {
    WideString ws = p_wsProgram;
    for (const WideString& wsArg : p_aArgs) {
        ws += u" \"";
        for (char16_t c : wsArg) {
            ws += c;
            if (c == u'"') ws += u'"';
        }
        ws += u'"';
    }
    return ws;
}

void RemoveFile(const std::string& p_sPath) { ::unlink(p_sPath.c_str()); }

// Writes the hand-over file of a secret: created exclusively with mode 0600.
void WriteSecretFile(const std::string& p_sPath, const WideString& p_wsSecret) {
    const int iFd = ::open(p_sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (iFd < 0) throw ESQLUtilError(u"Unable to hand a password to the console program: " + Utf8ToWide(std::strerror(errno)));
    const std::string sBytes = WideToUtf8(EncodeResultLine(p_wsSecret)) + "\n";
    const bool bOk = ::write(iFd, sBytes.data(), sBytes.size()) == static_cast<ssize_t>(sBytes.size());
    ::close(iFd);
    if (!bOk) {
        RemoveFile(p_sPath);
        throw ESQLUtilError(u"Unable to hand a password to the console program");
    }
}

// ---- nothing left running -----------------------------------------------------------------
//
// A signal that ends this program (an interrupt, a termination, a hang-up, a quit) ends the console
// program it waits for as well, with its process group, and removes the files of its run:
// the answer, the password's hand-over file and the driver's configuration files. The
// handler uses only what a signal handler may (kill, waitpid, unlink), on paths made before
// the program was started.

constexpr int c_iRunFiles = 6;
constexpr std::size_t c_iPathMax = 4096;
struct TRunningConsole {
    std::atomic<pid_t> m_iPid{0};
    char m_aFiles[c_iRunFiles][c_iPathMax] = {};
};
TRunningConsole s_oRunning;  // one run at a time: every operation waits for its program
constexpr int c_aEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int c_iEndingSignals = static_cast<int>(std::size(c_aEndingSignals));
struct sigaction s_aOldActions[c_iEndingSignals];

void EndRunningConsole() {
    const pid_t iPid = s_oRunning.m_iPid.exchange(0);
    if (iPid <= 0) return;
    ::kill(-iPid, SIGKILL);
    int iStatus = 0;
    while (::waitpid(iPid, &iStatus, 0) < 0 && errno == EINTR) {
    }
    for (const char* sFile : s_oRunning.m_aFiles)
        if (sFile[0] != '\0') ::unlink(sFile);
}

void OnEndingSignal(int p_iSignal) {
    const int iSaved = errno;
    EndRunningConsole();
    for (int i = 0; i < c_iEndingSignals; ++i)
        if (c_aEndingSignals[i] == p_iSignal) ::sigaction(p_iSignal, &s_aOldActions[i], nullptr);
    errno = iSaved;
    ::raise(p_iSignal);
}

void InstallEndingSignalHandlers() {
    static std::once_flag s_oOnce;
    std::call_once(s_oOnce, [] {
        for (int i = 0; i < c_iEndingSignals; ++i) {
            struct sigaction oAction {};
            oAction.sa_handler = OnEndingSignal;
            sigemptyset(&oAction.sa_mask);
            oAction.sa_flags = SA_RESETHAND;
            ::sigaction(c_aEndingSignals[i], nullptr, &s_aOldActions[i]);
            // A signal this program ignores (started under nohup) stays ignored.
            if (s_aOldActions[i].sa_handler == SIG_IGN && !(s_aOldActions[i].sa_flags & SA_SIGINFO)) continue;
            ::sigaction(c_aEndingSignals[i], &oAction, nullptr);
        }
    });
}

// The files a run of the console program may leave: its answer, the hand-over file, and the
// driver's configuration files it writes while it connects (named after its process).
std::vector<std::string> RunFiles(const std::string& p_sResult, const std::string& p_sSecret, pid_t p_iPid) {
    std::vector<std::string> a{p_sResult, p_sSecret};
    for (int i = 1; static_cast<int>(a.size()) < c_iRunFiles; ++i)
        a.push_back(PrivateTempFolder() + "freetds-" + std::to_string(p_iPid) + "-" + std::to_string(i) + ".conf");
    return a;
}

// Marks the console program as running for the signal handlers while it lives.
struct TRunningMark {
    explicit TRunningMark(pid_t p_iPid, const std::vector<std::string>& p_aFiles) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(c_iRunFiles); ++i) {
            const std::string s = i < p_aFiles.size() && p_aFiles[i].size() < c_iPathMax ? p_aFiles[i] : std::string();
            std::memcpy(s_oRunning.m_aFiles[i], s.c_str(), s.size() + 1);
        }
        s_oRunning.m_iPid = p_iPid;
    }
    ~TRunningMark() { s_oRunning.m_iPid = 0; }
};

}  // namespace

void SetConsoleSilenceLimit(int p_iSeconds) { SilenceLimit() = p_iSeconds < 0 ? 0 : p_iSeconds; }

namespace {

// Ends the console program and its process group, at once and for good.
void EndProcessGroup(pid_t p_iPid) {
    ::kill(-p_iPid, SIGTERM);
    if (!WaitForProcess(p_iPid, 2000)) {
        ::kill(-p_iPid, SIGKILL);
        WaitForProcess(p_iPid, 0);
    }
}

// Waits for the console program, passing its status lines on and asking whether to cancel.
// Returns the last step it named.
WideString WatchProcess(pid_t p_iPid, int p_iOutput, const WideString& p_wsOpName, const TQVConsoleWatch& p_oWatch) {
    using Clock = std::chrono::steady_clock;
    // Unless set: the console program ends each of its steps (a status line each) within its
    // login or query time-out and a few seconds itself, so a run silent for twice both has
    // hung where no time-out reaches (a last resort).
    int iSilence = SilenceLimit();
    if (iSilence == 0) {
        const TQVODBCSettings oSettings = LoadODBCSettings();
        if (oSettings.m_iQueryTimeoutSeconds > 0)
            iSilence = 2 * (oSettings.m_iQueryTimeoutSeconds + oSettings.m_iLoginTimeoutSeconds) + 30;
    }
    auto tLastLine = Clock::now();
    std::string sPending;
    WideString wsStep;
    bool bOpen = true;
    for (;;) {
        if (bOpen) {
            pollfd oPoll{p_iOutput, POLLIN, 0};
            if (::poll(&oPoll, 1, 100) > 0) {
                char aBuffer[4096];
                const ssize_t n = ::read(p_iOutput, aBuffer, sizeof aBuffer);
                if (n <= 0) {
                    bOpen = false;
                } else {
                    sPending.append(aBuffer, static_cast<std::size_t>(n));
                    for (std::size_t iEnd; (iEnd = sPending.find('\n')) != std::string::npos;) {
                        std::string sLine = sPending.substr(0, iEnd);
                        sPending.erase(0, iEnd + 1);
                        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
                        if (sLine.rfind("dravik: ", 0) != 0) continue;
                        wsStep = Utf8ToWide(sLine.substr(8));
                        tLastLine = Clock::now();
                        SQLAccessLogDebug(u"Console program: " + wsStep);
                        if (p_oWatch.m_pProgress) p_oWatch.m_pProgress(wsStep);
                    }
                }
            }
        } else {
            if (WaitForProcess(p_iPid, 100)) return wsStep;
        }
        if (p_oWatch.m_pCancelled && p_oWatch.m_pCancelled()) {
            EndProcessGroup(p_iPid);
            throw ESQLUtilCancelled(u"Cancelled by the user" + (wsStep.empty() ? WideString() : u" while: " + wsStep));
        }
        if (iSilence > 0 && Clock::now() - tLastLine > std::chrono::seconds(iSilence)) {
            EndProcessGroup(p_iPid);
            throw ESQLUtilError(u"The operation \"" + p_wsOpName + u"\" did not finish in time" +
                                (wsStep.empty() ? WideString() : u" (stopped at: " + wsStep + u")") +
                                u"; the server may have stopped answering.");
        }
    }
}

}  // namespace

void SetSQLAccessDebugLog(std::function<void(const WideString&)> p_pLog) { DebugLog() = std::move(p_pLog); }

void SQLAccessLogDebug(const WideString& p_wsText) {
    if (DebugLog()) DebugLog()(p_wsText);
}

void SetDravikProgramPath(const WideString& p_wsPath) { DravikPathSetting() = p_wsPath; }

WideString DravikProgramPath() {
    if (!DravikPathSetting().empty()) return DravikPathSetting();
    std::error_code ec;
    const std::filesystem::path oExe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return Utf8ToWide((oExe.parent_path() / "dravik").string());
}

TDravikAnswer TSmoFileExecutor::Execute(const TDravikCommand& p_oCommand) {
    const WideString& wsOpName = p_oCommand.m_wsOpName;
    const std::vector<WideString>& aParams = p_oCommand.m_aParams;
    const int iSecretIndex = p_oCommand.m_iSecretIndex;
    const WideString wsGuid = NewGuidText();
    const std::string sFolder = PrivateTempFolder();
    const std::string sResultFile = sFolder + WideToUtf8(wsGuid) + ".qvdx_out";
    const std::string sSecretFile = sFolder + WideToUtf8(wsGuid) + ".qvdx_in";
    SQLAccessLogDebug(u"TSmoFileExecutor.Execute - " + wsOpName);

    const WideString wsProgram = DravikProgramPath();
    std::vector<std::string> aArgv{WideToUtf8(wsProgram), "F:" + WideToUtf8(wsGuid)};
    std::vector<WideString> aShown{u"F:" + wsGuid};
    if (iSecretIndex >= 0 && iSecretIndex < static_cast<int>(aParams.size())) {
        aArgv.push_back("S:" + std::to_string(iSecretIndex));
        aShown.push_back(u"S:" + IntToWide(iSecretIndex));
    }
    aArgv.push_back(WideToUtf8(wsOpName));
    aShown.push_back(wsOpName);
    for (std::size_t i = 0; i < aParams.size(); ++i) {
        const bool bSecret = static_cast<int>(i) == iSecretIndex;
        const WideString wsShown = bSecret ? PasswordToLogText(aParams[i]) : aParams[i];
        aArgv.push_back(WideToUtf8(wsShown));
        aShown.push_back(wsShown);
        SQLAccessLogDebug(u"TSmoFileExecutor.Execute - param:" + wsShown);
    }
    const WideString wsCommandLine = CommandLineText(wsProgram, aShown);
    SQLAccessLogDebug(u"TSmoFileExecutor.Execute - execute cmd");

    struct TCleanup {
        std::string m_sResult, m_sSecret;
        ~TCleanup() {
            RemoveFile(m_sResult);
            RemoveFile(m_sSecret);
        }
    } oCleanup{sResultFile, sSecretFile};
    if (iSecretIndex >= 0 && iSecretIndex < static_cast<int>(aParams.size()))
        WriteSecretFile(sSecretFile, aParams[static_cast<std::size_t>(iSecretIndex)]);
    else
        oCleanup.m_sSecret = sFolder + "none";  // nothing of ours to remove

    int aPipe[2];
    if (::pipe2(aPipe, O_CLOEXEC) != 0) throw ESQLUtilError(u"Unable to run " + wsCommandLine);
    InstallEndingSignalHandlers();
    pid_t iPid = 0;
    // Signals that would end this program wait until the console program is marked as running.
    sigset_t kEnding, kOld;
    sigemptyset(&kEnding);
    for (int iSignal : c_aEndingSignals) sigaddset(&kEnding, iSignal);
    ::pthread_sigmask(SIG_BLOCK, &kEnding, &kOld);
    const int iSpawn = SpawnProcess(aArgv, iPid, aPipe[1]);
    std::optional<TRunningMark> oRunning;
    if (iSpawn == 0) oRunning.emplace(iPid, RunFiles(sResultFile, oCleanup.m_sSecret, iPid));
    ::pthread_sigmask(SIG_SETMASK, &kOld, nullptr);
    ::close(aPipe[1]);
    if (iSpawn != 0) {
        ::close(aPipe[0]);
        throw ESQLUtilError(u"Unable to run " + wsCommandLine);
    }
    struct TCloseOutput {
        int m_iFd;
        ~TCloseOutput() { ::close(m_iFd); }
    } oCloseOutput{aPipe[0]};
    try {
        WatchProcess(iPid, aPipe[0], wsOpName, m_oWatch);
    } catch (...) {
        // Ended at a cancel or a time-out: what it may have left goes too.
        oRunning.reset();
        for (const std::string& sFile : RunFiles(sResultFile, oCleanup.m_sSecret, iPid)) RemoveFile(sFile);
        throw;
    }
    oRunning.reset();
    // A run the console program's own watch ended may leave the driver's configuration file.
    for (const std::string& sFile : RunFiles(std::string(), std::string(), iPid))
        if (!sFile.empty()) RemoveFile(sFile);
    SQLAccessLogDebug(u"TSmoFileExecutor.Execute - executed cmd");

    std::ifstream oFile(sResultFile, std::ios::binary);
    if (!oFile)
        throw ESQLUtilError(u"The console program gave no answer to the operation \"" + wsOpName +
                            u"\" (no result file): " + wsCommandLine);
    std::stringstream ss;
    ss << oFile.rdbuf();
    oFile.close();
    TDravikAnswer oAnswer = DecodeAnswer(ss.str(), wsOpName);
    SQLAccessLogDebug(u"TSmoFileExecutor.Execute completed");
    return oAnswer;
}

void TQVDMODravik::SetExecutorFactory(std::function<std::unique_ptr<TDravikExecutor>()> p_pFactory) {
    ExecutorFactory() = std::move(p_pFactory);
}

TDravikAnswer TQVDMODravik::ExecuteConsoleOp(const TDravikRequest& p_oRequest, const TQVConsoleWatch& p_oWatch) {
    std::unique_ptr<TDravikExecutor> pExecutor =
        ExecutorFactory() ? ExecutorFactory()() : std::make_unique<TSmoFileExecutor>(p_oWatch);
    return pExecutor->Execute(EncodeRequest(p_oRequest));
}

namespace {

[[noreturn]] void RaiseNoResult(const WideString& p_wsOpName, const TDravikAnswer& p_oErrors) {
    WideString wsError = !p_oErrors.m_wsConnectionInnerExceptionText.empty() ? p_oErrors.m_wsConnectionInnerExceptionText
                         : !p_oErrors.m_wsExceptionText.empty()              ? p_oErrors.m_wsExceptionText
                         : !p_oErrors.m_wsConnectionExceptionText.empty()    ? p_oErrors.m_wsConnectionExceptionText
                                                                             : WideString(u"<UNKNOWN>");
    throw ESQLUtilError(u"Unable to execute operation: " + p_wsOpName + u"; Error: \"" + wsError + u"\"");
}

}  // namespace

WideString TQVDMODravik::ExecuteSingleResultConsoleOp(const TDravikRequest& p_oRequest, TDravikAnswer& p_oAnswer,
                                                      const TQVConsoleWatch& p_oWatch) {
    p_oAnswer = ExecuteConsoleOp(p_oRequest, p_oWatch);
    if (p_oAnswer.m_aResult.empty()) RaiseNoResult(EncodeRequest(p_oRequest).m_wsOpName, p_oAnswer);
    return p_oAnswer.m_aResult.front();
}

std::vector<WideString> TQVDMODravik::ExecuteListResultConsoleOp(const TDravikRequest& p_oRequest,
                                                                 TDravikAnswer& p_oAnswer) {
    p_oAnswer = ExecuteConsoleOp(p_oRequest);
    const std::vector<WideString>& aResult = p_oAnswer.m_aResult;
    const WideString wsOpName = EncodeRequest(p_oRequest).m_wsOpName;
    if (aResult.empty()) RaiseNoResult(wsOpName, p_oAnswer);
    long long iCount = 0;
    if (!TryWideToInt(aResult.front(), iCount))
        throw EConvertError(u"'" + aResult.front() + u"' is not a valid integer value");
    if (iCount >= static_cast<long long>(aResult.size()))
        throw ESQLUtilError(u"The console program's answer to the operation \"" + wsOpName + u"\" announces " +
                            IntToWide(iCount) + u" items but holds " + IntToWide(static_cast<long long>(aResult.size()) - 1));
    std::vector<WideString> aList;
    for (long long i = 1; i <= iCount; ++i)
        aList.push_back(aResult[static_cast<std::size_t>(i)]);
    return aList;
}

}  // namespace qv
