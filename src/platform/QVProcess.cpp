// Process start, wait and output capture through posix_spawn.
#include "QVProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

// Turns a command line into arguments, starts programs in process groups of their own, and waits
// for them or collects their output. SpawnProcess does the starting and hands back a pid that the
// caller has to reap exactly once, through WaitForProcess or ReapInBackground. RunAndCapture joins
// these steps: it spawns with a pipe as standard output, reads until the end or the deadline, then
// reaps. Apart from the environment passed on to children, the functions share no state.
extern char** environ;

namespace qv {

// Blanks separate arguments only outside quotes, and an unclosed quote runs to the end of the
// text. A pair of quotes with nothing between them still gives an empty argument, because the push
// does not depend on wsArg having content.
std::vector<WideString> SplitCommandLine(WideStringView p_wsCommandLine) {
    std::vector<WideString> aArgs;
    const WideStringView ws = p_wsCommandLine;
    size_t i = 0;
    const size_t n = ws.size();
    auto bBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (true) {
        while (i < n && bBlank(ws[i])) ++i;
        if (i >= n) break;
        WideString wsArg;
        bool bInQuotes = false;
        while (i < n && (bInQuotes || !bBlank(ws[i]))) {
            if (ws[i] == u'\\') {
                size_t iSlashes = 0;
                while (i < n && ws[i] == u'\\') ++iSlashes, ++i;
                // Backslashes are special only in front of a quote: two and a quote give one
                // backslash and a quote that opens or closes, three and a quote give one backslash
                // and a literal quote.
                if (i < n && ws[i] == u'"') {
                    wsArg.append(iSlashes / 2, u'\\');
                    if (iSlashes % 2 == 1) {
                        wsArg += u'"';
                        ++i;
                    }
                    // an even count leaves the quote to the branch below
                } else {
                    wsArg.append(iSlashes, u'\\');
                }
                // Back to the loop condition, since the character after the backslashes may be a
                // blank that ends the argument, or the end of the text.
                continue;
            }
            if (ws[i] == u'"') {
                // Inside quotes a doubled quote is one literal quote and the quoted part goes on:
                // "a""b" becomes a"b.
                if (bInQuotes && i + 1 < n && ws[i + 1] == u'"') {
                    wsArg += u'"';
                    i += 2;
                    continue;
                }
                bInQuotes = !bInQuotes;
                ++i;
                continue;
            }
            wsArg += ws[i++];
        }
        aArgs.push_back(std::move(wsArg));
    }
    return aArgs;
}

// Returns 0 or an error number; p_iPid is -1 on failure. A negative p_iStdoutFd leaves standard
// output as inherited.
int SpawnProcess(const std::vector<std::string>& p_aArgs, pid_t& p_iPid, int p_iStdoutFd,
                 const std::string& p_sWorkFolder) {
    p_iPid = -1;
    if (p_aArgs.empty() || p_aArgs[0].empty()) return ENOENT;
    std::vector<char*> aArgv;
    for (const std::string& s : p_aArgs) aArgv.push_back(const_cast<char*>(s.c_str()));
    aArgv.push_back(nullptr);

    posix_spawn_file_actions_t oActions;
    posix_spawnattr_t oAttr;
    posix_spawn_file_actions_init(&oActions);
    posix_spawnattr_init(&oAttr);
    if (p_iStdoutFd >= 0) posix_spawn_file_actions_adddup2(&oActions, p_iStdoutFd, STDOUT_FILENO);
    // Actions run in the order added, so the dup2 must precede this: it closes every descriptor
    // from 3 up, the original p_iStdoutFd among them.
    posix_spawn_file_actions_addclosefrom_np(&oActions, 3);
    if (!p_sWorkFolder.empty()) posix_spawn_file_actions_addchdir_np(&oActions, p_sWorkFolder.c_str());
    // The child starts with no signal blocked, whatever the caller blocks while it starts it.
    sigset_t kNone;
    sigemptyset(&kNone);
    posix_spawnattr_setsigmask(&oAttr, &kNone);
    posix_spawnattr_setflags(&oAttr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    // Group 0 makes the child the leader of a new group, so signals sent to the caller's group,
    // such as Ctrl+C at a terminal, do not reach it.
    posix_spawnattr_setpgroup(&oAttr, 0);
    const int iResult = posix_spawnp(&p_iPid, aArgv[0], &oActions, &oAttr, aArgv.data(), environ);
    posix_spawnattr_destroy(&oAttr);
    posix_spawn_file_actions_destroy(&oActions);
    if (iResult != 0) p_iPid = -1;
    return iResult;
}

// Collects the exit status on a detached thread so that no zombie remains. The pid must not be
// waited for elsewhere as well.
void ReapInBackground(pid_t p_iPid) {
    if (p_iPid <= 0) return;
    std::thread([p_iPid] {
        int iStatus = 0;
        while (::waitpid(p_iPid, &iStatus, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// A timeout of 0 blocks until the child ends; otherwise it is polled every 5 ms. After a timeout
// the child still runs and still needs reaping. The status is waitpid's raw value, to be read with
// WIFEXITED and the like.
bool WaitForProcess(pid_t p_iPid, long long p_iTimeoutMs, int* p_pStatus) {
    using Clock = std::chrono::steady_clock;
    const auto tEnd = Clock::now() + std::chrono::milliseconds(p_iTimeoutMs);
    int iStatus = 0;
    while (true) {
        const pid_t iDone = ::waitpid(p_iPid, &iStatus, p_iTimeoutMs == 0 ? 0 : WNOHANG);
        if (iDone == p_iPid) {
            if (p_pStatus) *p_pStatus = iStatus;
            return true;
        }
        if (iDone < 0 && errno != EINTR) return false;  // not our child or already reaped
        if (p_iTimeoutMs != 0 && Clock::now() >= tEnd) return false;
        if (p_iTimeoutMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// True means the child was started and reaped, whatever its exit code; p_iExitCode stays -1 when a
// signal ended it. After a timeout the result is false, but p_sOutput keeps what had arrived.
bool RunAndCapture(const std::vector<std::string>& p_aArgs, std::string& p_sOutput, int& p_iExitCode,
                   long long p_iTimeoutMs) {
    p_sOutput.clear();
    p_iExitCode = -1;
    int aPipe[2];
    if (::pipe2(aPipe, O_CLOEXEC) != 0) return false;
    pid_t iPid = -1;
    if (SpawnProcess(p_aArgs, iPid, aPipe[1]) != 0) {
        ::close(aPipe[0]);
        ::close(aPipe[1]);
        return false;
    }
    ::close(aPipe[1]);
    using Clock = std::chrono::steady_clock;
    const auto tEnd = Clock::now() + std::chrono::milliseconds(p_iTimeoutMs);
    bool bTimedOut = false;
    char aBuffer[4096];
    while (true) {
        // One deadline covers all reads: with 1000 ms allowed and 400 used, the next poll gets
        // 600.
        const auto iLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now()).count();
        if (iLeft <= 0) {
            bTimedOut = true;
            break;
        }
        pollfd oPoll{aPipe[0], POLLIN, 0};
        const int iReady = ::poll(&oPoll, 1, static_cast<int>(iLeft));
        if (iReady < 0 && errno == EINTR) continue;
        if (iReady <= 0) {
            bTimedOut = iReady == 0;
            break;
        }
        const ssize_t n = ::read(aPipe[0], aBuffer, sizeof aBuffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file comes only when every write end is closed, which is why the parent closes
        // its own copy right after the spawn.
        if (n <= 0) break;
        p_sOutput.append(aBuffer, static_cast<size_t>(n));
    }
    ::close(aPipe[0]);
    // Must come before the wait below, which has no time limit.
    if (bTimedOut) ::kill(iPid, SIGKILL);
    int iStatus = 0;
    // The wait stands first in the condition so that a killed child is reaped too.
    if (!WaitForProcess(iPid, 0, &iStatus) || bTimedOut) return false;
    if (WIFEXITED(iStatus)) p_iExitCode = WEXITSTATUS(iStatus);
    return true;
}

std::string FindProgramOnPath(const std::string& p_sName) {
    // A name with a slash is checked as it stands, without a search.
    if (p_sName.find('/') != std::string::npos) return ::access(p_sName.c_str(), X_OK) == 0 ? p_sName : std::string();
    const char* sPath = std::getenv("PATH");
    std::string sFolders = sPath ? sPath : "/usr/bin:/bin";
    size_t iStart = 0;
    // For "/usr/bin:/bin" (13 characters) iStart goes 0, 9, 14, and 14 ends the loop. Empty
    // entries are skipped.
    while (iStart <= sFolders.size()) {
        size_t iEnd = sFolders.find(':', iStart);
        if (iEnd == std::string::npos) iEnd = sFolders.size();
        const std::string sFolder = sFolders.substr(iStart, iEnd - iStart);
        if (!sFolder.empty()) {
            const std::string sCandidate = sFolder + "/" + p_sName;
            if (::access(sCandidate.c_str(), X_OK) == 0) return sCandidate;
        }
        iStart = iEnd + 1;
    }
    return std::string();
}

}  // namespace qv
