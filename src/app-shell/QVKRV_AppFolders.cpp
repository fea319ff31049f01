#include "QVKRV_AppFolders.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "QVCommonExceptions.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_RunState.h"
#include "QVKeyStore.h"
#include "QVWinStd.h"
#include "QVFileNames.h"

namespace qv {

namespace {

bool FolderExists(const WideString& p_wsFolder) {
    std::error_code ec;
    return !p_wsFolder.empty() && std::filesystem::is_directory(std::filesystem::path(WideToFileName(p_wsFolder)), ec);
}

WideString WithSeparator(WideString p_ws) {
    if (!p_ws.empty() && p_ws.back() != u'/') p_ws += u'/';
    return p_ws;
}

WideString SystemTempFolder() {
    try {
        return GetTempFolder();
    } catch (const std::exception&) {
        return WideString();
    }
}

}  // namespace

WideString GetUpdaterEXEPath() {
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
    if (oStore.OpenKeyReadOnly(u"Software\\Quorvane\\QVUpdate") && oStore.ValueExists(u"QVUpdateEXEPath"))
        return oStore.ReadString(u"QVUpdateEXEPath");
    return WithSeparator(RunState().g_sProgramFolder) + u"qvupdate";
}

WideString FormatAppVersionValueName(const WideString& p_wsProduct, int p_iMajor, int p_iMinor, int p_iRelease,
                                     int p_iBuild, const WideString& p_wsSuffix) {
    return p_wsProduct + u"_" + IntToWide(p_iMajor) + u"_" + IntToWide(p_iMinor) + u"_" + IntToWide(p_iRelease) +
           u"_" + IntToWide(p_iBuild) + u"_" + p_wsSuffix;
}

int GetInstalledUpdateID(const WideString& p_wsProduct, int p_iMajor, int p_iMinor, int p_iRelease, int p_iBuild) {
    const WideString wsName = FormatAppVersionValueName(p_wsProduct, p_iMajor, p_iMinor, p_iRelease, p_iBuild, u"UpdateID");
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
    if (!oStore.OpenKeyReadOnly(u"Software\\Quorvane\\QVUpdate\\Apps") || !oStore.ValueExists(wsName)) return 0;
    return oStore.ReadInteger(wsName);
}

WideString SetupHelpFile() {
    const WideString wsFile = WithSeparator(AppContext().DataFolder()) + u"KSVAMAIN.CHM";
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(WideToFileName(wsFile)), ec) ? wsFile : WideString();
}

WideString GetAppTempFolder() {
    if (AppOptions().UseWindowsTempFolder()) return SystemTempFolder();
    return AppOptions().SpecifiedTempFolder();
}

WideString GetWin32TempFileName(bool p_bKeepFile) {
    WideString wsFolder;
    if (!AppOptions().UseWindowsTempFolder() && FolderExists(AppOptions().SpecifiedTempFolder()))
        wsFolder = AppOptions().SpecifiedTempFolder();
    if (wsFolder.empty()) wsFolder = SystemTempFolder();
    if (wsFolder.empty())
        throw EQVInternalError(
            u"Unexpected error occurred in GetWin32TempFileName - Error resulted in blank temp folder name.");
    if (!FolderExists(wsFolder)) throw EQVInvalidFileName(u"Temp folder doesn't exist: \"" + wsFolder + u"\"");
    std::string sTemplate = WideToFileName(WithSeparator(wsFolder)) + "KSVXXXXXX.tmp";
    const int iFd = ::mkstemps(sTemplate.data(), 4);
    if (iFd < 0)
        throw EQVInternalError(u"Win32 error #" + IntToWide(errno) + u" occurred in " +
                               u"GetTempFileName - Error resulted " + u"in invalid file name.");
    ::close(iFd);
    if (!p_bKeepFile) ::unlink(sTemplate.c_str());
    return FileNameToWide(sTemplate);
}

}  // namespace qv
