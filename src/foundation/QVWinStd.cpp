// The system routines.
#include "QVWinStd.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "QVFileTypes.h"
#include "QVProcess.h"
#include "QVShell.h"
#include "QVTempFolder.h"
#include "QVVersion.h"
#include "QVFileNames.h"

namespace qv {

// ---- processes and the desktop -----------------------------------------------------------

bool ExecuteCommandLine(const WideString& p_wsCommandLine, bool p_bWait, int& p_iErrorCode, float p_fTimeoutSeconds) {
    std::vector<std::string> aArgs;
    for (const WideString& ws : SplitCommandLine(p_wsCommandLine)) aArgs.push_back(WideToUtf8(ws));
    pid_t iPid = -1;
    const int iError = SpawnProcess(aArgs, iPid);
    // The error code is written only when the start fails. A time-out also returns false but
    // leaves p_iErrorCode as the caller set it, so a caller that must tell the two apart has to
    // preset it.
    if (iError != 0) {
        p_iErrorCode = iError;
        return false;
    }
    if (!p_bWait) {
        // An ended child stays a zombie until its parent collects it, so a program nobody waits
        // for is handed over here.
        ReapInBackground(iPid);
        return true;
    }
    // The cast drops fractions: 1.5 seconds gives 1500, but 0.0005 gives 0, which means no limit
    // and is therefore caught below. A negative time-out also becomes 0 and waits without limit.
    const long long iLimitMs = p_fTimeoutSeconds > 0 ? static_cast<long long>(p_fTimeoutSeconds * 1000.0f) : 0;
    if (p_fTimeoutSeconds > 0 && iLimitMs == 0) {
        // A limit below one millisecond is still a limit, not "wait for ever".
        if (WaitForProcess(iPid, 1)) return true;
        ReapInBackground(iPid);
        return false;
    }
    if (WaitForProcess(iPid, iLimitMs)) return true;
    ReapInBackground(iPid);  // it keeps running; whoever ends it leaves no zombie
    return false;
}

namespace {

std::string FolderOf(const std::string& p_sFileName) {
    std::filesystem::path oPath = std::filesystem::absolute(p_sFileName);
    return oPath.parent_path().string();
}

}  // namespace

bool ExecuteElevated(void* /*p_pParentWindow*/, const WideString& p_wsFileName) {
    if (p_wsFileName.empty()) return false;
    // The program is started in its own folder, so a relative name has to be made absolute against
    // the current folder first.
    const std::string sFile = std::filesystem::absolute(WideToFileName(p_wsFileName)).string();
    return StartElevated(sFile, FolderOf(sFile));
}

bool ShellExecuteFile(void* p_pParentWindow, const WideString& p_wsFileName, const WideString& p_wsVerb) {
    // The longest name that passes has 1023 UTF-16 units. The check comes before the verb is
    // looked at, so it holds for every verb, and the message quotes just the first 200 characters.
    if (p_wsFileName.size() >= 1024)
        throw QVWinStd::EQVInvalidFileName(u"File name \"" + p_wsFileName.substr(0, 200) +
                                           u"...\" too long (max 1024 chars)");
    if (SameText(p_wsVerb, u"runas")) return ExecuteElevated(p_pParentWindow, p_wsFileName);
    if (!SameText(p_wsVerb, u"open")) return false;
    return DesktopOpen(WideToFileName(p_wsFileName));
}

bool ShellOpenFile(void* p_pParentWindow, const WideString& p_wsFileName) {
    return ShellExecuteFile(p_pParentWindow, p_wsFileName, u"open");
}

// The cut counts UTF-16 units before the conversion, so the UTF-8 text can be longer than 255
// bytes.
bool ShellOpenURL(const WideString& p_wsURL) { return DesktopOpen(WideToUtf8(p_wsURL.substr(0, 255))); }

// ---- folders, versions, names ------------------------------------------------------------

WideString GetTempFolder() { return Utf8ToWide(PrivateTempFolder()); }

namespace {

// Guards the record below. Once set, the record is never replaced, so the reference
// WindowsVersionRecord returns stays valid after the lock is released.
std::mutex g_oVersionLock;
std::optional<TOSVersionRecord> g_oVersionRecord;  // read once; NT never on this system

}  // namespace

void GetWindowsVersionInfo() {
    std::lock_guard<std::mutex> oLock(g_oVersionLock);
    // The lock is held during the read, so two threads making the first call cannot both fill the
    // record.
    if (!g_oVersionRecord) g_oVersionRecord = ReadOSVersion();
}

const TOSVersionRecord& WindowsVersionRecord() {
    std::lock_guard<std::mutex> oLock(g_oVersionLock);
    if (!g_oVersionRecord) throw EQVWrongCallSeq(u"GetWindowsVersionInfo must be called before calling WindowsVersionRecord");
    return *g_oVersionRecord;
}

bool IsSubstDrive(char16_t /*p_cDriveLetter*/) {
    std::lock_guard<std::mutex> oLock(g_oVersionLock);
    // The call order is enforced even though the answer does not depend on the record.
    if (!g_oVersionRecord) throw EQVWrongCallSeq(u"GetWindowsVersionInfo must be called before calling IsSubstDrive");
    return false;
}

void GetFileVersion(const WideString& p_wsFileName, int& p_iMajor, int& p_iMinor, int& p_iRelease, int& p_iBuild) {
    // Zeroed first, so each early return below reports 0.0.0.0.
    p_iMajor = p_iMinor = p_iRelease = p_iBuild = 0;
    std::error_code oError;
    // Resolves symbolic links and fails for a file that does not exist; the error code overload
    // turns that into the zero answer instead of an exception.
    const auto oFile = std::filesystem::canonical(WideToFileName(p_wsFileName), oError);
    if (oError) return;
    // This link leads to the running executable. With both sides canonical, a relative name or a
    // symbolic link to the program also matches.
    const auto oSelf = std::filesystem::canonical("/proc/self/exe", oError);
    if (oError || oFile != oSelf) return;
    p_iMajor = QV_VERSION_MAJOR;
    p_iMinor = QV_VERSION_MINOR;
    p_iRelease = QV_VERSION_RELEASE;
    p_iBuild = QV_VERSION_BUILD;
}

WideString GetComputerNameStr() { return Utf8ToWide(HostName()).substr(0, 15); }

int ColorClassOfBitsPerPixel(int p_iBitsPerPixel) {
    // The tests go upward, so each needs only its upper bound: 24 bits fails the first three and
    // stops at the fourth, giving 3.
    if (p_iBitsPerPixel < 4) return 0;
    if (p_iBitsPerPixel < 8) return 1;
    if (p_iBitsPerPixel < 16) return 2;
    if (p_iBitsPerPixel < 32) return 3;
    if (p_iBitsPerPixel == 32) return 4;
    return 5;
}

int GetColorsSupported() { return ColorClassOfBitsPerPixel(DisplayBitsPerPixel()); }

// ---- system family and version -------------------------------------------------------------

WideString WindowsVersionName(TWindowsVersion p_kVersion) {
    switch (p_kVersion) {
        case wvUnknown: return u"Unknown O/S";
        case wvWindows9xUnknown: return u"Windows 9x?";
        case wvWindows95: return u"Windows 95";
        case wvWindows95OSR2: return u"Windows 95 OSR2";
        case wvWindows98: return u"Windows 98";
        case wvWindows98SE: return u"Windows 98 SE";
        case wvWindowsME: return u"Windows Me";
        case wvWindowsNTUnknown: return u"Windows NTx?";
        case wvWindowsNT4: return u"Windows NT 4";
        case wvWindows2000: return u"Windows 2000";
        case wvWindowsXP: return u"Windows XP";
        case wvWindowsServer2003: return u"Windows Server 2003";
    }
    // Every enumerator returns above, so only a number cast to the type gets here. A new
    // enumerator needs its own case, or describing it throws.
    throw EQVNotImplemented(u"Unexpected TWindowsVersion value: " + IntToWide(static_cast<int>(p_kVersion)));
}

TQVOSDetectUtil::TQVOSDetectUtil() {
    const TOSVersionRecord oRecord = ReadOSVersion();
    // The platform id alone decides that everything is unknown; the kernel's numbers still matter
    // to HasAlphaChannelSupport, which looks at nothing else.
    Detect(PlatformOther, oRecord.m_iMajor, oRecord.m_iMinor, oRecord.m_iBuild, WideString());
}

TQVOSDetectUtil::TQVOSDetectUtil(int p_iPlatformId, int p_iMajor, int p_iMinor, int p_iBuild,
                                 const WideString& p_wsServicePack) {
    Detect(p_iPlatformId, p_iMajor, p_iMinor, p_iBuild, p_wsServicePack);
}

void TQVOSDetectUtil::Detect(int p_iPlatformId, int p_iMajor, int p_iMinor, int p_iBuild,
                             const WideString& p_wsServicePack) {
    m_iMajor = p_iMajor;
    m_iMinor = p_iMinor;
    // Refilled only in the NT branch, so for the 9x family the letter selects the version but does
    // not appear in the description.
    m_sServicePackDescription.clear();
    // An empty service pack gives 0, which matches none of the letters tested below.
    const char16_t cFirst = p_wsServicePack.empty() ? 0 : p_wsServicePack[0];
    if (p_iPlatformId == PlatformWin9x) {
        m_kFamilyVersion = wfvWindows9x;
        // Within the 9x family the minor number alone decides; the major number is only stored and
        // printed.
        if (p_iMinor == 0) {
            m_kBaseVersion = wbvWindows95;
            m_kVersion = (cFirst == u'B' || cFirst == u'C') ? wvWindows95OSR2 : wvWindows95;
        } else if (p_iMinor == 10) {
            m_kBaseVersion = wbvWindows98;
            m_kVersion = cFirst == u'A' ? wvWindows98SE : wvWindows98;
        } else if (p_iMinor == 90) {
            m_kBaseVersion = wbvWindowsME;
            m_kVersion = wvWindowsME;
        } else {
            m_kBaseVersion = wbvWindows9xUnknown;
            m_kVersion = wvWindows9xUnknown;
        }
    } else if (p_iPlatformId == PlatformNT) {
        m_kFamilyVersion = wfvWindowsNT;
        if (p_iMajor < 4) {
            m_kBaseVersion = wbvWindowsNT3;
            // The base version records NT 3, but the detailed enumeration has no value for it, so
            // the description says "Windows NTx?".
            m_kVersion = wvWindowsNTUnknown;
        } else if (p_iMajor == 4) {
            m_kBaseVersion = wbvWindowsNT4;
            m_kVersion = wvWindowsNT4;
        } else if (p_iMajor == 5 && p_iMinor == 0) {
            m_kBaseVersion = wbvWindows2000;
            m_kVersion = wvWindows2000;
        } else if (p_iMajor == 5 && p_iMinor == 1) {
            m_kBaseVersion = wbvWindowsXP;
            m_kVersion = wvWindowsXP;
        } else if (p_iMajor == 5 && p_iMinor == 2) {
            m_kBaseVersion = wbvWindowsServer2003;
            m_kVersion = wvWindowsServer2003;
        } else {
            // An NT system outside the list, such as 6.1, keeps the NT family while its base and
            // detailed versions are unknown.
            m_kBaseVersion = wbvUnknown;
            m_kVersion = wvUnknown;
        }
        m_sServicePackDescription = p_wsServicePack;
    } else {
        m_kFamilyVersion = wfvUnknown;
        m_kBaseVersion = wbvUnknown;
        m_kVersion = wvUnknown;
        m_sDescription = u"Unknown O/S";
        // Leaves before the text below is built, so an unknown platform shows no version numbers.
        return;
    }
    // NT with 5, 1, 2600 and "Service Pack 3" gives "Microsoft Windows XP Version 5.1 Build 2600
    // Service Pack 3".
    m_sDescription = u"Microsoft " + WindowsVersionName(m_kVersion) +
                     FormatWide(u" Version %d.%d Build %d", {p_iMajor, p_iMinor, p_iBuild});
    if (!m_sServicePackDescription.empty()) m_sDescription += u" " + m_sServicePackDescription;
}

bool TQVOSDetectUtil::HasAlphaChannelSupport() const {
    // Goes by the numbers alone, not the family: 5.0 gives false, 5.1 and 6.0 give true.
    return (m_iMajor == 5 && m_iMinor >= 1) || m_iMajor >= 6;
}

// ---- file types ----------------------------------------------------------------------------

namespace {

// The extension becomes part of file names and a MIME type, so only plain characters pass.
bool IsPlainExtension(const WideString& p_wsExtension) {
    // Single dots inside are allowed, so "tar.gz" passes while ".gz" and "a..b" do not. A slash
    // fails the character test below, which keeps the probe file inside its folder.
    if (p_wsExtension.empty() || p_wsExtension.size() > 64 || p_wsExtension[0] == u'.') return false;
    if (p_wsExtension.find(u"..") != WideString::npos) return false;
    for (char16_t c : p_wsExtension) {
        const bool bPlain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                            c == u'_' || c == u'-' || c == u'+' || c == u'.';
        if (!bPlain) return false;
    }
    return true;
}

// Deletes the probe file on every way out, when it was created here.
struct ProbeFile {
    std::string m_sPath;
    // Stays false when the file already existed, so a file made by someone else is not deleted.
    bool m_bCreated = false;
    ~ProbeFile() {
        if (m_bCreated) ::unlink(m_sPath.c_str());
    }
};

}  // namespace

bool GetAssociatedApp(const WideString& p_wsExtension, WideString& p_wsProgram) {
    // Cleared before any check, so a false result leaves the program name empty.
    p_wsProgram.clear();
    if (!IsPlainExtension(p_wsExtension)) return false;
    ProbeFile oProbe;
    oProbe.m_sPath = PrivateTempFolder() + "qv__x__x." + WideToUtf8(p_wsExtension);
    // O_EXCL makes the open fail when the name exists, even as a symbolic link, so success proves
    // that this call made the file. O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    const int fd = ::open(oProbe.m_sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        oProbe.m_bCreated = true;
        ::close(fd);
    }
    // Runs even when the open failed, since an existing file serves as well. The probe must still
    // exist here; its destructor deletes it only on return.
    const std::string sEntry = QueryDefaultDesktopEntry(QueryFileMimeType(oProbe.m_sPath));
    if (sEntry.empty()) return false;
    p_wsProgram = Utf8ToWide(sEntry);
    return true;
}

void RegisterFileAssociation(const WideString& p_wsExtension, const WideString& p_wsProgram,
                             const WideString& p_wsDescription) {
    if (!IsPlainExtension(p_wsExtension))
        throw EQVInvalidParameterValue(u"Invalid file extension \"" + p_wsExtension + u"\"");
    const std::string sExtension = WideToUtf8(p_wsExtension);
    // Only the MIME type is lower-cased; the entry name keeps the caller's case. "Abc" gives
    // "application/x-qvx-abc" and "QVX_Abc_File".
    const std::string sMimeType = "application/x-qvx-" + WideToUtf8(LowerCase(p_wsExtension));
    try {
        RegisterDesktopFileType(sExtension, sMimeType, "QVX_" + sExtension + "_File", WideToUtf8(p_wsProgram),
                                WideToUtf8(p_wsDescription));
    } catch (const EInOutError& e) {
        // Only EInOutError is translated, keeping its message; other exceptions pass through
        // unchanged.
        throw EQVRegistryException(e.Message());
    }
}

// ---- debugger output ---------------------------------------------------------------------

namespace {

// Linux reports the tracing process's id in the TracerPid line, 0 when there is none. The offset
// 10 skips the label, and strtol skips the blank after it. If the file cannot be read, the answer
// is false.
bool ReadDebuggerAttached() {
    std::ifstream oStatus("/proc/self/status");
    std::string sLine;
    while (std::getline(oStatus, sLine))
        if (sLine.rfind("TracerPid:", 0) == 0) return std::strtol(sLine.c_str() + 10, nullptr, 10) != 0;
    return false;
}

// The process's status is read at most once a second: the engine writes a line per table,
// and a debugger that attaches sees the output a second later at the most.
bool DebuggerAttached() {
    // Far enough in the past that the first call reads the status even when the clock is near
    // zero.
    static std::atomic<long long> s_iCheckedAt{-1000000};
    static std::atomic<bool> s_bAttached{false};
    const long long iNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    // Acquire pairs with the release store below: a thread that sees the new time also sees the
    // flag stored before it, so the flag must be stored first. Several threads may find the time
    // expired together; each then reads the status itself.
    if (iNow - s_iCheckedAt.load(std::memory_order_acquire) < 1000) return s_bAttached.load(std::memory_order_relaxed);
    const bool bAttached = ReadDebuggerAttached();
    s_bAttached.store(bAttached, std::memory_order_relaxed);
    s_iCheckedAt.store(iNow, std::memory_order_release);
    return bAttached;
}

}  // namespace

bool DebugOutWanted() { return DebuggerAttached(); }

void DebugOut(const WideString& p_wsText) {
    // Checked before the conversion, so a dropped line costs no UTF-8 text.
    if (!DebuggerAttached()) return;
    const std::string sText = WideToUtf8(p_wsText);
    std::fwrite(sText.data(), 1, sText.size(), stderr);
    std::fputc('\n', stderr);
}

void DebugOutFmt(WideStringView p_wsFormat, std::initializer_list<FormatArg> p_aArgs) {
    // The text is formatted before DebugOut checks for a debugger, so frequent callers should ask
    // DebugOutWanted first.
    DebugOut(FormatWide(p_wsFormat, p_aArgs));
}

}  // namespace qv
