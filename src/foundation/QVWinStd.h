// The system routines the rest of the program calls: starting programs (plain, with
// administrative rights, through the desktop), the temporary folder, the system's version
// and its description, drive mapping, the display's colour depth, the computer name, a
// program's version numbers and debugger output.
//
// Here every program is started with an argument vector (see QVProcess.h), never through a
// shell; the temporary folder is the private per-user folder of QVTempFolder.h; the system
// version comes from uname; version numbers are the ones compiled into this build.
#pragma once
#include <initializer_list>
#include <string>

#include "QVCommonExceptions.h"
#include "QVFormat.h"
#include "QVSystemInfo.h"
#include "QVText.h"

namespace qv {

namespace QVWinStd {
// An unusable file name given to the system routines (distinct from the common one).
class EQVInvalidFileName : public EQVException {
public:
    using EQVException::EQVException;
};
}  // namespace QVWinStd

// A routine called before the one it depends on.
class EQVWrongCallSeq : public Exception {
public:
    using Exception::Exception;
};

// ---- processes and the desktop ---------------------------------------------------------
// Splits the command line into arguments (Windows quoting rules) and starts the program with
// them. A failed start gives false with the system's error code in p_iErrorCode (ENOENT, 2,
// for a missing program). With p_bWait it waits for the end, at most p_fTimeoutSeconds
// (0: no limit); a time-out gives false and the program keeps running.
bool ExecuteCommandLine(const WideString& p_wsCommandLine, bool p_bWait, int& p_iErrorCode, float p_fTimeoutSeconds);
// Starts the program with administrative rights (pkexec where installed, else plainly) in
// its own folder, without waiting; true when it was started.
bool ExecuteElevated(void* p_pParentWindow, const WideString& p_wsFileName);
// Opens the file with the desktop's program. A name of 1024 characters or more raises
// QVWinStd::EQVInvalidFileName "File name "%s" too long (max 1024 chars)". The verbs here
// are "open" and "runas"; any other gives false.
bool ShellExecuteFile(void* p_pParentWindow, const WideString& p_wsFileName, const WideString& p_wsVerb);
bool ShellOpenFile(void* p_pParentWindow, const WideString& p_wsFileName);
// Opens an http, https or mailto address, or a document, with the desktop's program; at most
// the first 255 characters are passed.
bool ShellOpenURL(const WideString& p_wsURL);

// ---- folders, versions, names ------------------------------------------------------------
// The private temporary folder with its trailing "/"; EInOutError when it cannot be made.
WideString GetTempFolder();
// Reads the system version on its first call; later calls do nothing.
void GetWindowsVersionInfo();
// The record read by GetWindowsVersionInfo; EQVWrongCallSeq before it.
const TOSVersionRecord& WindowsVersionRecord();
// Drive mapping does not exist here, so no drive is a SUBST drive. Before
// GetWindowsVersionInfo: EQVWrongCallSeq "GetWindowsVersionInfo must be called before
// calling IsSubstDrive".
bool IsSubstDrive(char16_t p_cDriveLetter);
// The version numbers compiled into this build when the file is the running program; all
// four 0 for any other file.
void GetFileVersion(const WideString& p_wsFileName, int& p_iMajor, int& p_iMinor, int& p_iRelease, int& p_iBuild);
// The host name, at most 15 characters.
WideString GetComputerNameStr();
// The display's colour-depth class: 0 below 4 bits per pixel, 1 for 4-7, 2 for 8-15,
// 3 for 16-31, 4 for exactly 32, 5 above.
int GetColorsSupported();
int ColorClassOfBitsPerPixel(int p_iBitsPerPixel);

// ---- system family and version -----------------------------------------------------------
enum TWindowsFamilyVersion { wfvUnknown,
                             wfvWindows9x,
                             wfvWindowsNT };
enum TWindowsBaseVersion {
    wbvUnknown,
    wbvWindows95,
    wbvWindows98,
    wbvWindowsME,
    wbvWindows9xUnknown,
    wbvWindowsNT3,
    wbvWindowsNT4,
    wbvWindows2000,
    wbvWindowsXP,
    wbvWindowsServer2003
};
enum TWindowsVersion {
    wvUnknown,
    wvWindows9xUnknown,
    wvWindows95,
    wvWindows95OSR2,
    wvWindows98,
    wvWindows98SE,
    wvWindowsME,
    wvWindowsNTUnknown,
    wvWindowsNT4,
    wvWindows2000,
    wvWindowsXP,
    wvWindowsServer2003
};
// "Windows 95" and so on; a value outside the enumeration raises EQVNotImplemented
// "Unexpected TWindowsVersion value: %d".
WideString WindowsVersionName(TWindowsVersion p_kVersion);

// The family, base version, version and description of a system. Platform ids: 1 for the
// 9x family, 2 for NT, anything else (this system) is unknown: "Unknown O/S".
class TQVOSDetectUtil {
public:
    static constexpr int PlatformWin9x = 1;
    static constexpr int PlatformNT = 2;
    static constexpr int PlatformOther = 0;

    // From the running system (an unknown platform here, with the kernel's version numbers).
    TQVOSDetectUtil();
    TQVOSDetectUtil(int p_iPlatformId, int p_iMajor, int p_iMinor, int p_iBuild, const WideString& p_wsServicePack);
    virtual ~TQVOSDetectUtil() = default;

    TWindowsFamilyVersion FamilyVersion() const { return m_kFamilyVersion; }
    TWindowsBaseVersion BaseVersion() const { return m_kBaseVersion; }
    TWindowsVersion Version() const { return m_kVersion; }
    const WideString& Description() const { return m_sDescription; }
    const WideString& ServicePackDescription() const { return m_sServicePackDescription; }
    // Version 5.1 and later.
    bool HasAlphaChannelSupport() const;

private:
    void Detect(int p_iPlatformId, int p_iMajor, int p_iMinor, int p_iBuild, const WideString& p_wsServicePack);

    TWindowsFamilyVersion m_kFamilyVersion = wfvUnknown;
    TWindowsBaseVersion m_kBaseVersion = wbvUnknown;
    TWindowsVersion m_kVersion = wvUnknown;
    WideString m_sDescription;
    WideString m_sServicePackDescription;
    int m_iMajor = 0;
    int m_iMinor = 0;
};

// ---- file types ----------------------------------------------------------------------------
// The desktop's default program for files with the extension (without its dot): a probe file
// "qv__x__x.<extension>" in the temporary folder is created when missing (and then deleted
// again), and xdg-mime names the desktop entry that opens it. True with p_wsProgram the full
// path of that entry's ".desktop" file; false when there is none, when xdg-mime is missing,
// or for an extension with characters other than letters, digits, "_", "-", "+" and ".".
bool GetAssociatedApp(const WideString& p_wsExtension, WideString& p_wsProgram);
// Makes the program the user's default for the extension: MIME type
// "application/x-qvx-<extension>" with the description, desktop entry
// "QVX_<extension>_File.desktop" starting the program with the file, both in the user's data
// folder. An unusable extension raises EQVInvalidParameterValue; a step the desktop refuses
// raises EQVRegistryException, the earlier steps stay done.
void RegisterFileAssociation(const WideString& p_wsExtension, const WideString& p_wsProgram,
                             const WideString& p_wsDescription);

// ---- debugger output ---------------------------------------------------------------------
// Written to standard error while a debugger is attached to the process, else dropped.
void DebugOut(const WideString& p_wsText);
// True while DebugOut writes: a caller that makes its line for each of many objects asks
// first, so that no line is made to be dropped.
bool DebugOutWanted();
void DebugOutFmt(WideStringView p_wsFormat, std::initializer_list<FormatArg> p_aArgs);

}  // namespace qv
