// The web-update client without its windows: the release list "software2.xml" read into the
// packages whose version filters match an installed product, the hand-over file
// "QVUPDATE.TXT" written for the chosen packages, and the updater started with it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVException.h"
#include "QVText.h"

namespace qv {

enum TQVFixCategory { catMinor,
                      catMajor };
enum TQVFixType { typBug,
                  typEnhancement };

struct TQVFixInfo {
    WideString m_sCR;
    WideString m_sDescription;
    TQVFixCategory m_kCategory = catMinor;
    TQVFixType m_kType = typEnhancement;
};

struct TQVUpdateFile {
    std::int32_t m_iFileSize = 0;
    WideString m_sURL;
    WideString m_sName;
    WideString m_sDescription;
    WideString m_sMD5;
};

// One update (for one installed release) or one full installation package.
class TQVUpdatePackage {
public:
    std::vector<std::unique_ptr<TQVUpdateFile>> m_oFiles;
    std::vector<std::unique_ptr<TQVFixInfo>> m_oFixes;
    WideString m_sProductName;
    WideString m_sProductDescription;
    std::int32_t m_iMajorVer = 0, m_iMinorVer = 0, m_iReleaseVer = 0, m_iBuildVer = 0;
    std::int32_t m_iUpdateID = 0;
    double m_dtUpdateDate = 0.0;  // days since 1899-12-30
    bool m_bFullInstall = false;
    bool m_bApplyUpdate = true;
    bool m_bUpgradeMSI = false;
    bool m_bQuietInstall = false;

    void AddFile(std::unique_ptr<TQVUpdateFile> p_oFile) { m_oFiles.push_back(std::move(p_oFile)); }
    void ClearFiles() { m_oFiles.clear(); }
};

// The packages one check found, in the order of the list.
class TQVSoftwareUpdates {
public:
    void Clear() { m_oUpdateList.clear(); }
    int Count() const { return static_cast<int>(m_oUpdateList.size()); }
    TQVUpdatePackage& Item(int p_iIndex) const { return *m_oUpdateList.at(static_cast<std::size_t>(p_iIndex)); }
    void SetUpdateLocation(const WideString& p_wsLocation) { m_sUpdateLocation = p_wsLocation; }
    const WideString& UpdateLocation() const { return m_sUpdateLocation; }

    // Adds the packages of the list that apply to the installed product. The location is an
    // https address (plain http only on this computer), downloaded into the private
    // temporary folder, or a local file. False when the list cannot be had: the download
    // failed, an http address elsewhere, no such file, or a file that does not begin with
    // the two lines of a release list. Errors in the list (not well-formed XML, a bad
    // number or date, a fix without text) raise.
    bool FetchUpdates(const WideString& p_wsProductName, int p_iMajor, int p_iMinor, int p_iRelease, int p_iBuild,
                      int p_iUpdateID, const WideString& p_wsUpdateServer);
    // The same for list bytes already read.
    void ReadUpdates(const std::string& p_sBytes, const WideString& p_wsProductName, int p_iMajor, int p_iMinor,
                     int p_iRelease, int p_iBuild, int p_iUpdateID, const WideString& p_wsUpdateServer);

    std::vector<std::unique_ptr<TQVUpdatePackage>> m_oUpdateList;

private:
    WideString m_sUpdateLocation;
};

// True when the bytes begin with the two exact first lines of a release list.
bool HasReleaseListHeader(const std::string& p_sBytes);
// "*" matches every installed value; an empty value counts as 0; any other a decimal
// number that must equal it (EConvertError when it is none).
bool MatchesVersionFilter(const WideString& p_wsFilter, int p_iInstalled);

// The installed version of the program and of the updater, and the numbers of their last
// installed updates: both are built with this program and carry its version.
struct TQVInstalledProduct {
    WideString m_wsName;
    int m_iMajor = 0, m_iMinor = 0, m_iRelease = 0, m_iBuild = 0;
    int m_iUpdateID = 0;
};
std::vector<TQVInstalledProduct> InstalledProducts();

// Both products' packages into p_oUpdates (emptied first). False when a list cannot be had.
bool LoadSoftwareUpdates(TQVSoftwareUpdates& p_oUpdates, const WideString& p_wsUpdateServer,
                         const WideString& p_wsLocation);

// The hand-over file's text: the version line, then 15 lines for every file of every
// package in order. A line break inside a text becomes a blank, so every record keeps its
// 15 lines. EQVKestrovaGeneral-like Exception when the packages hold no file at all.
std::string BuildHandOverText(const std::vector<const TQVUpdatePackage*>& p_aPackages);
// Writes it as "QVUPDATE.TXT" (mode 0600) into the folder, replacing an older one in one
// step; returns its path. EInOutError when it cannot be written.
std::string WriteHandOverFile(const std::string& p_sFolder, const std::vector<const TQVUpdatePackage*>& p_aPackages);

// True when the user may not write into one of the packages' installation folders (or,
// where the registry names none, into the updater's folder): the updater then runs
// elevated.
bool UpdaterNeedsElevation(const std::vector<const TQVUpdatePackage*>& p_aPackages, const std::string& p_sUpdaterPath);

// Writes the hand-over file into the private temporary folder and starts the updater with
// its path as the one argument, in the updater's folder, without waiting; through pkexec
// only when UpdaterNeedsElevation. False when the updater could not be started (the file
// stays). Errors writing the file raise.
bool RunUpdaterWithPackages(const std::vector<const TQVUpdatePackage*>& p_aPackages, const std::string& p_sUpdaterPath);
// "Unable to execute Quorvane Update, check whether file "<path>" exists."
WideString UpdaterStartFailedMessage(const WideString& p_wsPath);

}  // namespace qv
