// The updater's run, step by step as its log tells it.
#include "QVU_Updater.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "MD5.h"
#include "QVWebFetch.h"
#include "QVWinStd.h"

namespace qv {

namespace {

// Carries out one update run in two phases that share the open log, the file list and the byte
// counters. LoadUpdateList comes first: it opens the log, reads the hand-over file and announces
// the steps. Run then creates the download folder, fetches and checks the files, asks for
// confirmation and installs. Installation begins only when no download failed, and the first error
// in it rolls back what was replaced. Errors raised as Exception end at the latest in
// LoadUpdateList or Run, whose return values tell the caller how to go on.
const WideString kCRLF = u"\r\n";

WideString W(const std::string& p_sText) { return Utf8ToWide(p_sText); }
WideString N(long long p_iValue) { return IntToWide(p_iValue); }

std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm k{};
    ::localtime_r(&t, &k);
    return k;
}

}  // namespace

// Drops only the space character, so "d4 1d" and "D41D" compare equal, while a tab or other
// character stays and makes a difference.
WideString NormalizeMD5Text(const WideString& p_wsText) {
    WideString ws;
    for (char16_t c : p_wsText)
        if (c != u' ') ws += c;
    return UpperCase(ws);
}

std::string CreateDownloadFolder(const std::string& p_sTempFolder) {
    return CreateDownloadFolder(p_sTempFolder, LocalNow());
}

std::string CreateDownloadFolder(const std::string& p_sTempFolder, const std::tm& p_kNow) {
    const std::tm& k = p_kNow;
    // The numbers are not padded: tm_mon 2 and tm_min 7 give "3" and "7" in the name. The returned
    // path ends in "/", because callers append the file name directly.
    const std::string sFolder = p_sTempFolder + "QVUpdate_" + std::to_string(k.tm_year + 1900) + "_" +
                                std::to_string(k.tm_mon + 1) + "_" + std::to_string(k.tm_mday) + "_" +
                                std::to_string(k.tm_hour) + "_" + std::to_string(k.tm_min);
    if (::mkdir(sFolder.c_str(), 0700) == 0) return sFolder + "/";
    struct stat oInfo {};
    // A folder of an earlier run in the same minute is used again; anything else is not.
    if (errno == EEXIST && ::lstat(sFolder.c_str(), &oInfo) == 0 && S_ISDIR(oInfo.st_mode) &&
        oInfo.st_uid == ::geteuid())
        return sFolder + "/";
    throw EQVInvalidPathName(u"Unable to create temp folder \"" + W(sFolder) + u"\"");
}

// Expects a flat folder. A subfolder makes unlink fail, which raises with the entries before it
// already deleted and the folder still there.
void DeleteDownloadFolder(const std::string& p_sFolder) {
    std::string sFolder = p_sFolder;
    while (sFolder.size() > 1 && sFolder.back() == '/') sFolder.pop_back();
    DIR* pDir = ::opendir(sFolder.c_str());
    if (pDir == nullptr)
        throw QVWinStd::EQVInvalidFileName(u"Unable to search for files in folder \"" + W(sFolder) + u"\"");
    // The names are collected before anything is deleted, since removing entries while readdir
    // walks the folder may change what it returns.
    std::vector<std::string> aEntries;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string sName = pEntry->d_name;
        if (sName != "." && sName != "..") aEntries.push_back(sFolder + "/" + sName);
    }
    ::closedir(pDir);
    for (const std::string& sPath : aEntries)
        if (::unlink(sPath.c_str()) != 0) throw EQVFileIOError(u"Unable to delete file \"" + W(sPath) + u"\"");
    if (::rmdir(sFolder.c_str()) != 0) throw EQVInvalidPathName(u"Unable to delete temp folder \"" + W(sFolder) + u"\"");
}

TQVUpdater::TQVUpdater(TQVUpdaterUI& p_oUI, std::string p_sTempFolder)
    : m_oUI(p_oUI), m_sTempFolder(std::move(p_sTempFolder)) {
    // The later paths are built by plain concatenation, so the slash is added when the caller left
    // it out.
    if (!m_sTempFolder.empty() && m_sTempFolder.back() != '/') m_sTempFolder += '/';
    m_sLogFile = m_sTempFolder + kUpdateLogFileName;
    m_sHandOverFile = m_sTempFolder + kHandOverFileName;
}

// On success the log stays open for Run to continue and close; on failure it is closed here and
// the list is emptied.
bool TQVUpdater::LoadUpdateList() {
    auto log = [this](const WideString& ws) { m_oLog.Write(ws); };
    try {
        const bool bExisted = m_oLog.Create(m_sLogFile);
        log(bExisted ? u"Existing QVUPDATE.LOG file deleted." : u"New QVUPDATE.LOG file created.");
        const std::tm k = LocalNow();
        char sDate[40];
        std::snprintf(sDate, sizeof sDate, "%04d/%02d/%02d", k.tm_year + 1900, k.tm_mon + 1, k.tm_mday);
        log(u"Installation date: " + W(sDate));
        log(u"Installing files listed in QVUPDATE.TXT file");
        m_oFiles = ReadUpdateList(ReadHandOverFile(m_sHandOverFile), log);
        std::vector<WideString> aSteps;
        // The total counts declared sizes only; a file without one adds 0 and reports no progress
        // later.
        m_iTotalSize = 0;
        for (const auto& oFile : m_oFiles) {
            m_iTotalSize += oFile->m_iFileSize;
            aSteps.push_back(u"Download " + oFile->m_sFileDescription);
        }
        aSteps.push_back(u"Finished.");
        m_oUI.SetSteps(aSteps);
        m_bListLoaded = true;
    } catch (const Exception& e) {
        m_oFiles.clear();
        m_oUI.ErrorBox(e.Message());
    }
    log(m_bListLoaded ? u"Start download user message sent..." : u"Download terminated - App.Terminate");
    if (!m_bListLoaded) m_oLog.Close();
    return m_bListLoaded;
}

bool TQVUpdater::Run() {
    m_oUI.SetProgressTotal(m_iTotalSize > 0 ? m_iTotalSize : 0);
    m_oUI.SetProgressPosition(0);
    m_oUI.ProcessMessages();
    try {
        m_sDownloadFolder = CreateDownloadFolder(m_sTempFolder);
        // False means that at least one file failed, and then nothing is installed, not even the
        // files that passed.
        if (!DownloadAll()) {
            // Each failed download is removed; a folder left empty goes too.
            std::string sFolder = m_sDownloadFolder;
            while (sFolder.size() > 1 && sFolder.back() == '/') sFolder.pop_back();
            // rmdir removes only an empty folder, so downloads that passed their check keep it in
            // place and the log line is skipped.
            if (::rmdir(sFolder.c_str()) == 0) m_oLog.Write(u"Removed the empty download folder " + W(sFolder) + u".");
            m_oUI.ErrorBox(u"Downloads failed.  Updates will not be installed.  Please try again later.");
            m_oLog.Write(u"Downloads failed.");
            m_oLog.Close();
            // True only lets the program end; m_bAllInstalled is still false and carries the
            // failure to the exit status.
            return true;
        }
        m_oLog.Write(u"Downloads succeeded.");
        if (m_oUI.ConfirmInstall()) {
            m_oLog.Write(u"User proceeded with update.");
            m_bAllInstalled = Install();
            // What was installed is copied out of the folder; what was not stays for the user.
            // A folder that cannot be removed now is no failure of the installation.
            if (m_bAllInstalled) {
                // This inner try keeps a cleanup error from reaching the outer handler, which
                // would show an error and return false although the files are installed.
                try {
                    RemoveDownloads();
                } catch (const Exception& e) {
                    m_oLog.Write(u"Exception: " + e.Message());
                }
            }
        } else {
            RemoveDownloads();
        }
    } catch (const Exception& e) {
        m_oLog.Write(u"Exception: " + e.Message());
        m_oLog.Close();
        m_oUI.ErrorBox(e.Message());
        return false;
    }
    m_oLog.Close();
    return true;
}

bool TQVUpdater::DownloadAll() {
    bool bFailed = false;
    // A failed file does not end the loop, so the user sees the state of every step. Steps are
    // 1-based but their images 0-based: the first file is step 1 with image index 0.
    for (std::size_t i = 0; i < m_oFiles.size(); ++i) {
        const TQVDownloadInfo& oInfo = *m_oFiles[i];
        m_oUI.SetCurrentStep(static_cast<int>(i) + 1);
        m_oUI.ProcessMessages();
        const std::string sDestination = m_sDownloadFolder + WideToUtf8(oInfo.m_sFileName);
        bool bOk = false;
        try {
            WideString wsLog;
            bOk = DownloadAndCheckFile(oInfo, sDestination, wsLog);
            m_oLog.Write(wsLog);
        } catch (const Exception& e) {
            m_oUI.ErrorBox(u"Exception \"" + e.Message() + u"\" occurred trying to download file \"" + oInfo.m_sFileURL +
                           u"\"");
            m_oLog.Write(u"Exception: " + e.Message());
        }
        m_oUI.SetStepState(static_cast<int>(i), bOk ? qsiDone : qsiFailed);
        bFailed = bFailed || !bOk;
        // A download that failed its digest is of no use and may be large: it goes.
        if (!bOk && ::unlink(sDestination.c_str()) == 0) m_oLog.Write(u"Removed the download " + W(sDestination) + u".");
    }
    m_oUI.ProgressDone();
    m_oLog.Write(u"Finished downloads.");
    // Selects the closing "Finished." entry: with 3 files it is step 4.
    m_oUI.SetCurrentStep(static_cast<int>(m_oFiles.size()) + 1);
    return !bFailed;
}

bool TQVUpdater::DownloadAndCheckFile(const TQVDownloadInfo& p_oInfo, const std::string& p_sDestination,
                                      WideString& p_wsLog) {
    if (!IsAllowedDownloadURL(p_oInfo.m_sFileURL))
        throw Exception(u"Cannot open URL " + p_oInfo.m_sFileURL +
                        u" (updates are downloaded over https, or over http from this computer only)");
    // Works on a copy, so the size limit of one file does not carry over to the next.
    TQVFetchLimits kLimits = m_kFetchLimits;
    kLimits.m_bSameHostRedirects = true;
    if (p_oInfo.m_iFileSize > 0) kLimits.m_iMaxBytes = p_oInfo.m_iFileSize;
    TQVFetchProgressProc fProgress;
    // Without a declared size fProgress stays empty and the progress position is left alone.
    if (p_oInfo.m_iFileSize > 0) {
        // Each file reports bytes from its own start, captured by value because m_iProgressStart
        // moves on before the fetch begins. With sizes 100 and 200 the second file starts at 100,
        // so 50 bytes of it show as 150, even if the first one failed.
        const std::int64_t iStart = m_iProgressStart;
        fProgress = [this, iStart](std::int32_t p_iBytes) {
            m_oUI.SetProgressPosition(iStart + p_iBytes);
            m_oUI.ProcessMessages();
        };
        m_iProgressStart += p_oInfo.m_iFileSize;
    }
    FetchURLToFile(
        p_oInfo.m_sFileURL, Utf8ToWide(p_sDestination), [this] { m_oUI.ProcessMessages(); }, fProgress,
        kLimits);
    // The digest is taken from the file on disk after the fetch, so it covers what will be
    // installed.
    TMD5 oMD5;
    oMD5.HashFile(p_sDestination);
    const WideString wsDigest = AsciiToWide(MD5DigestToSpacedHex(oMD5.Digest()));
    p_wsLog = u"Internet file retrieved from " + p_oInfo.m_sFileURL + u" to " + W(p_sDestination) + u".";
    if (NormalizeMD5Text(p_oInfo.m_sFileMD5) == NormalizeMD5Text(wsDigest)) {
        p_wsLog += kCRLF + u"MD5s match.";
        return true;
    }
    p_wsLog += kCRLF + u"MD5s don't match." + kCRLF + u"  download file = " + wsDigest + kCRLF +
               u"  expected MD5  = " + p_oInfo.m_sFileMD5;
    return false;
}

void TQVUpdater::RemoveDownloads() {
    m_oLog.Write(u"Clearing out download files in folder " + W(m_sDownloadFolder) + u".");
    DeleteDownloadFolder(m_sDownloadFolder);
    m_oLog.Write(u"Cleared out download files.");
}

bool TQVUpdater::Install() {
    // The journal lives for this call only and gathers the replacements of all files, so an error
    // in the third file also undoes the first two.
    TQVInstallJournal oJournal;
    bool bAll = true;
    for (const auto& oFile : m_oFiles) {
        m_oLog.Write(u"Processing file " + oFile->m_sFileName);
        WideString wsLog;
        try {
            // The call stands before "&& bAll" on purpose: the other way round, one file that
            // installed nothing would make the short circuit skip all later files.
            bAll = InstallDownloadedFile(*oFile, m_sDownloadFolder + WideToUtf8(oFile->m_sFileName), wsLog, oJournal) &&
                   bAll;
        } catch (const Exception& e) {
            // The run installs all of its files or none: what it replaced goes back.
            m_oLog.Write(wsLog);
            std::vector<std::string> aFailed;
            // Runs before the exception is passed on, because the journal is gone once this
            // function is left. Run then logs the message again, shows it and returns false.
            const int iRestored = oJournal.RestoreAll(aFailed);
            m_oLog.Write(u"Installation stopped: " + e.Message());
            m_oLog.Write(u"Restored " + N(iRestored) + u" replaced file(s) from their backups.");
            for (const std::string& s : aFailed) m_oLog.Write(u"Unable to restore \"" + W(s) + u"\".");
            throw;
        }
        m_oLog.Write(wsLog);
    }
    return bAll;
}

}  // namespace qv
