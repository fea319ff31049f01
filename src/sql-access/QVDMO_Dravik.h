// The console program's side of this program: one run of the console program per
// request, its answer read from a result file in the private temporary folder (the records
// and their format are in QVDravikWire.h).
//
// The console program is started by its absolute path (beside this program unless set),
// with an argument vector: "F:" + G, the operation and the parameters, where G is a new
// GUID; a secret parameter (a password) never stands among them: its place reads
// "(removed)", an argument "S:" + its index tells the console program to read it from the
// hand-over file G + ".qvdx_in" in the private temporary folder (mode 0600, deleted as soon
// as it is read). The console program writes G + ".qvdx_out" there, exclusively.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QVDMO_Exceptions.h"
#include "QVDravikWire.h"
#include "QVText.h"

namespace qv {

// The debug log of SQL Server access; the shell installs its log here. Callers remove every
// secret from the text first.
void SetSQLAccessDebugLog(std::function<void(const WideString&)> p_pLog);
void SQLAccessLogDebug(const WideString& p_wsText);

// The console program's full path; empty: "dravik" in the folder of the running program.
void SetDravikProgramPath(const WideString& p_wsPath);
WideString DravikProgramPath();

// The console program's run was cancelled by the user; it was ended at once.
class ESQLUtilCancelled : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
};

// Who watches a run of the console program, given with the call that asks for the run: the
// comparison whose database side is scripted (the window's status line and Cancel button,
// or batch mode's standard error); a run asked for without one is not watched. The console
// program writes each step as a line "dravik: " + text on its standard output; each goes to
// m_pProgress as it comes. m_pCancelled is asked every tenth of a second while the program
// runs (from the thread that waits for it); true ends the program at once and raises
// ESQLUtilCancelled. Unset parts are not called.
struct TQVConsoleWatch {
    std::function<void(const WideString&)> m_pProgress;
    std::function<bool()> m_pCancelled;
};
// The console program is ended when it writes no line for this long (seconds; 0: never);
// set from the login and query time-outs.
void SetConsoleSilenceLimit(int p_iSeconds);

// Runs one command of the console program and returns its answer.
class TDravikExecutor {
public:
    virtual ~TDravikExecutor() = default;
    virtual TDravikAnswer Execute(const TDravikCommand& p_oCommand) = 0;
};

// The console program itself, its run under the watch.
class TSmoFileExecutor : public TDravikExecutor {
public:
    explicit TSmoFileExecutor(TQVConsoleWatch p_oWatch = {}) : m_oWatch(std::move(p_oWatch)) {}
    TDravikAnswer Execute(const TDravikCommand& p_oCommand) override;

private:
    TQVConsoleWatch m_oWatch;
};

class TQVDMODravik {
public:
    // Runs the request with a fresh result-file runner under the watch (or the one set for
    // tests, which watches nothing).
    static TDravikAnswer ExecuteConsoleOp(const TDravikRequest& p_oRequest, const TQVConsoleWatch& p_oWatch = {});
    // The first result line; p_oAnswer receives the whole answer. No result line raises
    // ESQLUtilError "Unable to execute operation: ..." as the list form does.
    static WideString ExecuteSingleResultConsoleOp(const TDravikRequest& p_oRequest, TDravikAnswer& p_oAnswer,
                                                   const TQVConsoleWatch& p_oWatch = {});
    // Result line 1 is the count N, lines 2 to N+1 the items.
    static std::vector<WideString> ExecuteListResultConsoleOp(const TDravikRequest& p_oRequest,
                                                              TDravikAnswer& p_oAnswer);

    // Tests put a runner of their own in place of the result-file runner (nullptr: back).
    static void SetExecutorFactory(std::function<std::unique_ptr<TDravikExecutor>()> p_pFactory);
};

}  // namespace qv
