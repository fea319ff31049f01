#include "QVKRV_App.h"

#include <filesystem>

#include "QVDMO_Dravik.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_CommandLine.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_Logging.h"
#include "QVKRV_TempTextFiles.h"
#include "QVKRV_RunState.h"
#include "QVNewFile.h"
#include "VistaHelper.h"

namespace qv {

namespace {

std::string ForConsole(const WideString& p_wsText) {
    std::string s = WideToUtf8(p_wsText);
    std::string sOut;
    sOut.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) sOut += s[i];
    return sOut;
}

}  // namespace

WideString ProgramFolderOf(const std::string& p_sArg0) {
    std::error_code ec;
    std::filesystem::path oPath = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) oPath = std::filesystem::absolute(p_sArg0, ec);
    std::string s = oPath.parent_path().string();
    if (s.empty() || s.back() != '/') s += '/';
    return Utf8ToWide(s);
}

// An installed program (<prefix>/bin/qvksva) finds the files it ships with in
// <prefix>/share/kestrova/ (the install rules of apps/CMakeLists.txt put them there); the
// build tree has the same folder beside the program's folder (apps/share/kestrova, a link to
// the source tree's data/). Without it the program looks beside itself.
WideString DataFolderOf(const WideString& p_wsProgramFolder) {
    const std::filesystem::path oShare = std::filesystem::path(WideToUtf8(p_wsProgramFolder)) / ".." / "share" / "kestrova";
    std::error_code ec;
    if (!std::filesystem::is_directory(oShare, ec)) return p_wsProgramFolder;
    return Utf8ToWide(std::filesystem::weakly_canonical(oShare, ec).string() + "/");
}

void SetProgramFolders(const std::string& p_sArg0) {
    RunState().g_sProgramFolder = ProgramFolderOf(p_sArg0);
    AppContext().SetProgramFolder(RunState().g_sProgramFolder);
    AppContext().SetDataFolder(DataFolderOf(RunState().g_sProgramFolder));
}

namespace {

void StartUp(const std::string& p_sArg0) {
    SetProgramFolders(p_sArg0);
    try {
        EnsureLogConfigFile();
        ConfigureLogging(GetLogConfigFileName());
    } catch (const std::exception&) {
        // Logging is optional; the run goes on without it.
    }
    try {
        AppOptions().LoadFromRegistry(true);
    } catch (const std::exception&) {
        // Unreadable settings: the defaults apply.
    }
    InstallDBSQLParserFactory();
    SetSQLAccessDebugLog(LogDebug);
}

WideString ExceptionText(const std::exception& p_oError) {
    if (const auto* pOwn = dynamic_cast<const Exception*>(&p_oError)) return pOwn->Message();
    return Utf8ToWide(p_oError.what());
}

// The batch road. Nothing it meets ends the program abruptly: an error that reaches this
// level (a file that cannot be created or written) is shown, added to the error file when
// that one is open, and the run ends with the failure status.
int RunBatch(TQVComparisonRequest p_oRequest) {
    TQVNewFile::RemoveOpenFilesOnSignals();
    TQVCompareDriver oDriver;
    try {
        p_oRequest.TakeCurrentSettings();
        return oDriver.RunComparison(p_oRequest).m_kResult == crSuccess ? c_iExitOk : c_iExitFailed;
    } catch (const std::exception& e) {
        const WideString wsMessage = ExceptionText(e);
        VistaMessageDlg(nullptr, wsMessage, mtError, {mbOK}, 0);
        try {
            oDriver.ErrorFile().AppendLines({wsMessage, u""});
            oDriver.ErrorFile().Close();
        } catch (const std::exception& eErrorFile) {
            VistaMessageDlg(nullptr, ExceptionText(eErrorFile), mtError, {mbOK}, 0);
        }
    }
    return c_iExitFailed;
}

// With -delete: only the files this run made itself are removed.
void DeleteFilesMadeByProgram() {
    TQVRunState& oState = RunState();
    if (!oState.g_bDeleteFilesOnExit) return;
    for (const WideString& wsFile : oState.m_oFilesMadeByProgram) DeleteFileIfExists(wsFile);
}

}  // namespace

int RunProgram(const std::vector<std::string>& p_aArgs, std::ostream& p_oOut, std::ostream& p_oErr) {
    StartUp(p_aArgs.empty() ? std::string() : p_aArgs.front());
    std::vector<WideString> aArguments;
    for (const std::string& s : p_aArgs) aArguments.push_back(Utf8ToWide(s));
    if (aArguments.empty()) aArguments.emplace_back();

    TQVRunState& oState = RunState();
    WideString wsSource, wsTarget;
    TQVComparisonRequest oRequest;
    TQVCommandLineRoad kRoad = clrError;
    try {
        kRoad = ProcessCommandLine(aArguments, wsSource, wsTarget, oRequest);
    } catch (const std::exception& e) {
        p_oErr << e.what() << '\n';
        ShutdownLogging();
        return c_iExitCommandLineError;
    }

    int iExit = c_iExitOk;
    switch (kRoad) {
        case clrError:
            if (oState.g_iCommandLineErrorId == c_iHelpTextId) {
                p_oOut << ForConsole(oState.g_sCommandLineErrorText) << '\n';
            } else {
                p_oErr << ForConsole(oState.g_sCommandLineErrorText) << '\n';
                iExit = c_iExitCommandLineError;
            }
            break;
        case clrReset:
            break;
        case clrBatch:
            iExit = RunBatch(oRequest);
            break;
        default:
            p_oErr << "The Kestrova window needs a display, and none was found; use -batch <source> <target> to "
                      "compare without a window, or -help for the options.\n";
            iExit = c_iExitNoWindow;
            break;
    }
    DeleteFilesMadeByProgram();
    p_oOut.flush();
    p_oErr.flush();
    ShutdownLogging();
    return iExit;
}

}  // namespace qv
