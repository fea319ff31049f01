#include "QVKRV_App.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

#include "QVKRV_SQLAccess.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_CommandLine.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_Logging.h"
#include "QVKRV_TempTextFiles.h"
#include "QVKeyStoreFile.h"
#include "QVKRV_RunState.h"
#include "QVNewFile.h"
#include "VistaHelper.h"
#include "QVFileNames.h"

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

std::string FirstExistingPath(const std::vector<std::string>& p_aCandidates) {
    std::error_code ec;
    for (const std::string& s : p_aCandidates)
        if (std::filesystem::exists(s, ec)) return s;
    return std::string();
}

void* OpenProgramModuleEntry(const std::string& p_sName, const char* p_sEntry, std::string& p_sWhy) {
    const std::string sFolder = WideToUtf8(ProgramFolderOf(""));
    const std::vector<std::string> aCandidates = {sFolder + p_sName, sFolder + "../lib/kestrova/" + p_sName};
    const std::string sModule = FirstExistingPath(aCandidates);
    if (sModule.empty()) {
        p_sWhy = "\"" + aCandidates[0] + "\" and \"" + aCandidates[1] + "\" do not exist";
        return nullptr;
    }
    // Bound now: a module from another build fails here, not halfway through its work.
    void* pModule = dlopen(sModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pModule == nullptr) {
        p_sWhy = dlerror();
        return nullptr;
    }
    void* pEntry = dlsym(pModule, p_sEntry);
    if (pEntry == nullptr) p_sWhy = "\"" + sModule + "\" has no entry " + p_sEntry;
    return pEntry;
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
    // A settings file that cannot be used is named once, as a warning, and the run goes on
    // with the defaults.
    SetKeyStoreNoticeHandler([](const WideString& p_wsText) { VistaMessageDlg(nullptr, p_wsText, mtWarning, {mbOK}, 0); });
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
    SetDatabaseDebugLog(LogDebug);
}

WideString ExceptionText(const std::exception& p_oError) {
    if (const auto* pOwn = dynamic_cast<const Exception*>(&p_oError)) return pOwn->Message();
    return Utf8ToWide(p_oError.what());
}

// One version of a file: every write of the batch road gives a new inode, time or size.
struct TFileVersion {
    bool m_bExists = false;
    dev_t m_iDev = 0;
    ino_t m_iIno = 0;
    off_t m_iSize = 0;
    long long m_iMTimeNs = 0;
    bool operator==(const TFileVersion&) const = default;
};

TFileVersion VersionOf(const WideString& p_wsFileName) {
    struct stat o {};
    if (p_wsFileName.empty() || ::stat(WideToFileName(p_wsFileName).c_str(), &o) != 0 || !S_ISREG(o.st_mode)) return {};
    return {true, o.st_dev, o.st_ino, o.st_size, o.st_mtim.tv_sec * 1000000000LL + o.st_mtim.tv_nsec};
}

// The report and the error file a run names without being told: it says where it wrote
// them, so that nobody's ./output.txt is replaced without a word.
class TDefaultFilesNotice {
public:
    TDefaultFilesNotice(const TQVComparisonRequest& p_oRequest, std::ostream& p_oOut) : m_oOut(p_oOut) {
        if (p_oRequest.m_bDefaultOutputFile) m_aFiles.push_back({u"Report", p_oRequest.m_wsOutputFile, {}});
        if (p_oRequest.m_bDefaultErrorsFile) m_aFiles.push_back({u"Error file", p_oRequest.m_wsErrorsFile, {}});
        for (TFile& o : m_aFiles) o.m_oBefore = VersionOf(o.m_wsName);
    }
    ~TDefaultFilesNotice() {
        for (const TFile& o : m_aFiles) {
            const TFileVersion oNow = VersionOf(o.m_wsName);
            if (oNow.m_bExists && !(oNow == o.m_oBefore))
                m_oOut << ForConsole(WideString(o.m_wsWhat) + u" written to \"" + o.m_wsName + u"\"") << '\n';
        }
    }

private:
    struct TFile {
        const char16_t* m_wsWhat;
        WideString m_wsName;
        TFileVersion m_oBefore;
    };
    std::ostream& m_oOut;
    std::vector<TFile> m_aFiles;
};

// The batch road. Nothing it meets ends the program abruptly: an error that reaches this
// level (a file that cannot be created or written) is shown, added to the error file when
// that one is open, and the run ends with the failure status.
int RunBatch(const TQVComparisonRequest& p_oRequest, std::ostream& p_oOut) {
    TQVNewFile::RemoveOpenFilesOnSignals();
    const TDefaultFilesNotice oNotice(p_oRequest, p_oOut);
    TQVCompareDriver oDriver;
    try {
        return oDriver.RunComparison(p_oRequest).Outcome().m_kResult == crSuccess ? c_iExitOk : c_iExitFailed;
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
    for (const std::string& s : p_aArgs) aArguments.push_back(FileNameToWide(s));
    if (aArguments.empty()) aArguments.emplace_back();

    TQVCommandLineResult oCommandLine;
    try {
        oCommandLine = ProcessCommandLine(aArguments);
    } catch (const std::exception& e) {
        p_oErr << e.what() << '\n';
        ShutdownLogging();
        return c_iExitCommandLineError;
    }

    int iExit = c_iExitOk;
    switch (oCommandLine.m_kRoad) {
        case clrError:
            if (oCommandLine.IsHelpText()) {
                p_oOut << ForConsole(oCommandLine.m_wsErrorText) << '\n';
            } else {
                // As every other message of the program on standard error.
                p_oErr << "qvksva: error: " << ForConsole(oCommandLine.m_wsErrorText) << '\n';
                iExit = c_iExitCommandLineError;
            }
            break;
        case clrReset:
            break;
        case clrBatch:
            iExit = RunBatch(oCommandLine.m_oRequest, p_oOut);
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
