// Installing downloaded files. A product file is replaced without a moment in which it is
// missing or half written: the new file is written beside it, the old one stays as the
// ".bak" backup, and the new one is renamed over it. Every replacement of a run is recorded
// so that a failure later in the run can put all of them back.
#pragma once
#include <string>
#include <vector>

#include "QVU_DownloadInfo.h"

namespace qv {

// One replaced file: where it is and what was there before.
struct TQVReplacedFile {
    std::string m_sTarget;
    std::string m_sBackup;
    bool m_bHadTarget = false;
    unsigned m_iMode = 0;  // the replaced file's permissions, set-ID bits included
};

// What the run has replaced so far; RestoreAll undoes it, last first.
class TQVInstallJournal {
public:
    void Add(TQVReplacedFile p_oFile) { m_aFiles.push_back(std::move(p_oFile)); }
    const std::vector<TQVReplacedFile>& Files() const { return m_aFiles; }
    // Puts every backup back over its target (a target that was new is removed). Returns
    // the number of files put back; those that could not be are named in p_aFailed.
    int RestoreAll(std::vector<std::string>& p_aFailed);

private:
    std::vector<TQVReplacedFile> m_aFiles;
};

// The installation folder of a product: the value "<product>_InstallPath" of the local
// machine's key "Software\Quorvane\QVUpdate\Apps"; empty when there is none.
WideString GetInstallPath(const WideString& p_wsProductName);

WideString GetBackupFileName(const WideString& p_wsPath);
WideString GetReplaceFileName(const WideString& p_wsPath);

// A missing file is not in use; otherwise the file is in use when it cannot be renamed
// (and renamed back) in its folder. EQVFileIOError when the rename back fails.
bool IsFileInUse(const std::string& p_sPath);

// Installs one downloaded file and appends its lines to p_wsLog (which it starts anew with
// "Registry app folder = "). Installer packages, and products without an installation
// folder, install nothing and say so in the log; false then. Failures raise; the journal
// then holds everything this run replaced, for RestoreAll.
bool InstallDownloadedFile(const TQVDownloadInfo& p_oInfo, const std::string& p_sDownloadedPath, WideString& p_wsLog,
                           TQVInstallJournal& p_oJournal);

// Replaces folder/name with the downloaded file, keeping the old one as its ".bak".
void ReplaceInstalledFile(const std::string& p_sDownloadedPath, const WideString& p_wsFileName,
                          const WideString& p_wsFolder, WideString& p_wsLog, TQVInstallJournal& p_oJournal);

}  // namespace qv
