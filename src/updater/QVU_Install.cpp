// File replacement with a backup, and putting backups back.
#include "QVU_Install.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "QVKeyStore.h"

namespace qv {

namespace {

const WideString kCRLF = u"\r\n";

WideString W(const std::string& p_sText) { return Utf8ToWide(p_sText); }

[[noreturn]] void FailIO(const WideString& p_wsWhat, const std::string& p_sPath, int p_iErr) {
    throw EQVFileIOError(p_wsWhat + u" \"" + W(p_sPath) + u"\": " + W(std::strerror(p_iErr)));
}

bool Exists(const std::string& p_sPath) {
    struct stat oInfo {};
    return ::lstat(p_sPath.c_str(), &oInfo) == 0;
}

// Copies p_sSource into a new file beside p_sTarget and returns its name; the copy has the
// permissions p_iMode and is on disk when this returns.
std::string StageCopy(const std::string& p_sSource, const std::string& p_sTarget, mode_t p_iMode) {
    const int iIn = ::open(p_sSource.c_str(), O_RDONLY | O_CLOEXEC);
    if (iIn < 0) FailIO(u"Unable to read file", p_sSource, errno);
    std::string sStaged = p_sTarget + ".new-XXXXXX";
    const int iOut = ::mkostemp(sStaged.data(), O_CLOEXEC);
    if (iOut < 0) {
        const int iErr = errno;
        ::close(iIn);
        FailIO(u"Unable to create file", p_sTarget + ".new", iErr);
    }
    auto fail = [&](const WideString& what, const std::string& path) {
        const int iErr = errno;
        ::close(iIn);
        ::close(iOut);
        ::unlink(sStaged.c_str());
        FailIO(what, path, iErr);
    };
    char aBuffer[65536];
    for (;;) {
        ssize_t n = ::read(iIn, aBuffer, sizeof aBuffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(u"Unable to read file", p_sSource);
        if (n == 0) break;
        for (ssize_t iDone = 0; iDone < n;) {
            const ssize_t w = ::write(iOut, aBuffer + iDone, static_cast<std::size_t>(n - iDone));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) fail(u"Unable to write file", sStaged);
            iDone += w;
        }
    }
    if (::fchmod(iOut, p_iMode) != 0 || ::fsync(iOut) != 0) fail(u"Unable to write file", sStaged);
    ::close(iIn);
    ::close(iOut);
    return sStaged;
}

// The backup keeps the installed file: a second name for it where possible, so the target
// never goes missing; a copy on file systems without such names.
void KeepBackup(const std::string& p_sTarget, const std::string& p_sBackup) {
    if (::link(p_sTarget.c_str(), p_sBackup.c_str()) == 0) return;
    std::error_code oError;
    if (std::filesystem::is_regular_file(p_sTarget, oError) &&
        std::filesystem::copy_file(p_sTarget, p_sBackup, std::filesystem::copy_options::none, oError))
        return;
    FailIO(u"Unable to keep backup file", p_sBackup, oError ? oError.value() : errno);
}

// The permissions of a file that is new in the folder. The hand-over file gives none, so a
// program (an ELF file, or a script that names its interpreter) may run, and anything else
// is read by all and written by its owner.
mode_t NewFileMode(const std::string& p_sDownloaded) {
    char aStart[4] = {};
    ssize_t n = 0;
    const int iFd = ::open(p_sDownloaded.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd >= 0) {
        n = ::read(iFd, aStart, sizeof aStart);
        ::close(iFd);
    }
    const bool bElf = n == 4 && std::memcmp(aStart,
                                            "\x7f"
                                            "ELF",
                                            4) == 0;
    const bool bScript = n >= 2 && aStart[0] == '#' && aStart[1] == '!';
    return bElf || bScript ? 0755 : 0644;
}

}  // namespace

int TQVInstallJournal::RestoreAll(std::vector<std::string>& p_aFailed) {
    int iRestored = 0;
    for (auto it = m_aFiles.rbegin(); it != m_aFiles.rend(); ++it) {
        // The backup lost its set-user-ID and set-group-ID bits; put back, it has its own again.
        const bool bOk = it->m_bHadTarget ? ::chmod(it->m_sBackup.c_str(), it->m_iMode) == 0 &&
                                                ::rename(it->m_sBackup.c_str(), it->m_sTarget.c_str()) == 0
                                          : ::unlink(it->m_sTarget.c_str()) == 0;
        if (bOk)
            ++iRestored;
        else
            p_aFailed.push_back(it->m_sTarget);
    }
    m_aFiles.clear();
    return iRestored;
}

WideString GetInstallPath(const WideString& p_wsProductName) {
    try {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
        if (!oStore.OpenKeyReadOnly(u"\\Software\\Quorvane\\QVUpdate\\Apps")) return {};
        const WideString wsName = p_wsProductName + u"_InstallPath";
        if (!oStore.ValueExists(wsName)) return {};
        return oStore.ReadString(wsName);
    } catch (const EKeyStoreError&) {
        return {};
    }
}

WideString GetBackupFileName(const WideString& p_wsPath) { return p_wsPath + u".bak"; }
WideString GetReplaceFileName(const WideString& p_wsPath) { return p_wsPath + u".repl"; }

bool IsFileInUse(const std::string& p_sPath) {
    if (!Exists(p_sPath)) return false;
    // The test name is one this call made for itself, so no file that happens to lie in the
    // folder can stand in its way.
    std::string sTest = p_sPath + ".renametest-XXXXXX";
    const int iFd = ::mkostemp(sTest.data(), O_CLOEXEC);
    if (iFd < 0) FailIO(u"Unable to create file", p_sPath + ".renametest", errno);
    ::close(iFd);
    if (::rename(p_sPath.c_str(), sTest.c_str()) != 0) {
        ::unlink(sTest.c_str());
        return true;
    }
    if (::rename(sTest.c_str(), p_sPath.c_str()) != 0)
        throw EQVFileIOError(u"Unable to rename file back to \"" + W(p_sPath) + u"\" - exception \"RenameFile returned false\"");
    return false;
}

bool InstallDownloadedFile(const TQVDownloadInfo& p_oInfo, const std::string& p_sDownloadedPath, WideString& p_wsLog,
                           TQVInstallJournal& p_oJournal) {
    const WideString wsFolder = GetInstallPath(p_oInfo.m_sProductName);
    p_wsLog = u"Registry app folder = " + wsFolder;
    if (p_oInfo.m_bFullInstall) {
        // Installer packages need the Windows Installer, which this system does not have.
        p_wsLog += kCRLF + u"Installer package not installed: installer packages cannot be run on this system (" +
                   p_oInfo.m_sFileName + u")";
        return false;
    }
    if (wsFolder.empty()) {
        p_wsLog += kCRLF + u"File not installed: no installation folder is registered for product \"" +
                   p_oInfo.m_sProductName + u"\" (" + p_oInfo.m_sFileName + u")";
        return false;
    }
    ReplaceInstalledFile(p_sDownloadedPath, p_oInfo.m_sFileName, wsFolder, p_wsLog, p_oJournal);
    return true;
}

void ReplaceInstalledFile(const std::string& p_sDownloadedPath, const WideString& p_wsFileName,
                          const WideString& p_wsFolder, WideString& p_wsLog, TQVInstallJournal& p_oJournal) {
    // The target lies in the installation folder, whatever the name says.
    if (!IsPlainFileName(p_wsFileName))
        throw EQVInvalidPathName(u"Refusing file name \"" + p_wsFileName + u"\": only a plain file name is accepted");
    std::string sFolder = WideToUtf8(p_wsFolder);
    if (sFolder.empty() || sFolder.front() != '/')
        throw EQVInvalidPathName(u"Refusing installation folder \"" + p_wsFolder + u"\": it is not a full path");
    if (sFolder.back() != '/') sFolder += '/';
    const std::string sTarget = sFolder + WideToUtf8(p_wsFileName);
    const std::string sBackup = WideToUtf8(GetBackupFileName(Utf8ToWide(sTarget)));
    p_wsLog += kCRLF + u"Backup file name = " + W(sBackup);

    // Only a plain file is replaced, and its permissions carry over without set-user-ID or
    // set-group-ID: a link would hand the new file the permissions of whatever it points at.
    struct stat oTarget {};
    const bool bHadTarget = ::lstat(sTarget.c_str(), &oTarget) == 0;
    if (bHadTarget && S_ISLNK(oTarget.st_mode))
        throw EQVInvalidPathName(u"Refusing to replace \"" + W(sTarget) + u"\": it is a symbolic link");
    if (bHadTarget && !S_ISREG(oTarget.st_mode))
        throw EQVInvalidPathName(u"Refusing to replace \"" + W(sTarget) + u"\": it is not a regular file");
    const mode_t iMode = bHadTarget ? (oTarget.st_mode & 0777) : NewFileMode(p_sDownloadedPath);

    if (Exists(sBackup)) {
        p_wsLog += kCRLF + u"Backup file exists.";
        if (::unlink(sBackup.c_str()) != 0) FailIO(u"Unable to delete file", sBackup, errno);
        p_wsLog += kCRLF + u"Deleted backup file.";
    }
    // A file this system cannot rename cannot be replaced either; there is no replacement
    // at the next restart here.
    if (IsFileInUse(sTarget)) throw EQVFileIOError(u"File in use: " + W(sTarget));
    p_wsLog += kCRLF + u"File not in use.";

    const std::string sStaged = StageCopy(p_sDownloadedPath, sTarget, iMode);
    try {
        if (bHadTarget) KeepBackup(sTarget, sBackup);
        if (::rename(sStaged.c_str(), sTarget.c_str()) != 0) FailIO(u"Unable to replace file", sTarget, errno);
    } catch (...) {
        ::unlink(sStaged.c_str());
        if (bHadTarget) ::unlink(sBackup.c_str());
        throw;
    }
    // The old program stays as the backup without its set-user-ID and set-group-ID bits: a
    // replaced program must not go on running with another user's rights under a new name.
    if (bHadTarget && (oTarget.st_mode & (S_ISUID | S_ISGID)) != 0 && ::chmod(sBackup.c_str(), oTarget.st_mode & 0777) != 0)
        p_wsLog += kCRLF + u"Unable to take the set-ID bits off the backup file: " + W(std::strerror(errno));
    p_oJournal.Add({sTarget, sBackup, bHadTarget, static_cast<unsigned>(oTarget.st_mode & 07777)});
    p_wsLog += kCRLF + u"File copied from " + W(p_sDownloadedPath) + u" to " + W(sTarget);
}

}  // namespace qv
