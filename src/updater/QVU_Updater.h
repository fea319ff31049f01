// The updater's run: read the hand-over file into one step per file, download each file into
// a download folder of its own, check its MD5 digest, ask for confirmation, install every
// file, and log each step in "QVUPDATE.LOG". What it needs of a window it asks through
// TQVUpdaterUI, so the whole run also works, and is tested, without one.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "QVU_DownloadInfo.h"
#include "QVU_Install.h"
#include "QVU_Log.h"
#include "QVU_UpdateList.h"
#include "QVWebFetch.h"

namespace qv {

// The window's side of the run.
class TQVUpdaterUI {
public:
    virtual ~TQVUpdaterUI() = default;
    // The steps: one per file and "Finished."; the state images by 0-based step.
    virtual void SetSteps(const std::vector<WideString>& p_aSteps) = 0;
    virtual void SetCurrentStep(int p_iStep) = 0;  // 1-based
    virtual void SetStepState(int p_iIndex, int p_iImage) = 0;
    // The progress bar in bytes; a total of 0 means sizes are unknown (the bar cycles).
    virtual void SetProgressTotal(std::int64_t p_iTotal) = 0;
    virtual void SetProgressPosition(std::int64_t p_iPosition) = 0;
    virtual void ProgressDone() = 0;
    virtual void ProcessMessages() = 0;
    virtual void ErrorBox(const WideString& p_wsText) = 0;
    virtual void InfoBox(const WideString& p_wsText) = 0;
    // The confirmation dialog: true to install.
    virtual bool ConfirmInstall() = 0;
};

enum TQVStepImage { qsiDone = 0,
                    qsiFailed = 1 };

class TQVUpdater {
public:
    // p_sTempFolder: the private temporary folder with a trailing "/".
    TQVUpdater(TQVUpdaterUI& p_oUI, std::string p_sTempFolder);

    // The hand-over file; without one set, "QVUPDATE.TXT" in the temporary folder.
    void SetHandOverFile(std::string p_sPath) { m_sHandOverFile = std::move(p_sPath); }
    const std::string& HandOverFile() const { return m_sHandOverFile; }
    // Reads the hand-over file and creates the log. False when the run cannot go on (the
    // reason was shown and logged, with "Download terminated - App.Terminate").
    bool LoadUpdateList();
    // Downloads, checks, confirms and installs. False when an error stopped the run (the
    // window then stays until the user closes it); true when the program may end.
    bool Run();
    // After Run: every file of the list was installed (the program's exit status is 0 only
    // then).
    bool AllInstalled() const { return m_bAllInstalled; }
    // The limits of every download; by default the program's values (see TQVFetchLimits).
    // Whatever they say, a redirect keeps the scheme and host of the file's URL, and a file
    // that declares its size may not bring more.
    void SetFetchLimits(const TQVFetchLimits& p_kLimits) { m_kFetchLimits = p_kLimits; }

    const std::vector<std::unique_ptr<TQVDownloadInfo>>& Files() const { return m_oFiles; }
    const std::string& LogFile() const { return m_sLogFile; }
    const std::string& DownloadFolder() const { return m_sDownloadFolder; }
    std::int64_t TotalSize() const { return m_iTotalSize; }

private:
    bool DownloadAll();
    // True when every file was installed.
    bool Install();
    void RemoveDownloads();
    bool DownloadAndCheckFile(const TQVDownloadInfo& p_oInfo, const std::string& p_sDestination, WideString& p_wsLog);

    TQVUpdaterUI& m_oUI;
    std::string m_sTempFolder;
    std::string m_sLogFile;
    std::string m_sHandOverFile;
    std::string m_sDownloadFolder;
    TQVUpdateLog m_oLog;
    std::vector<std::unique_ptr<TQVDownloadInfo>> m_oFiles;
    std::int64_t m_iTotalSize = 0;
    std::int64_t m_iProgressStart = 0;
    TQVFetchLimits m_kFetchLimits;
    bool m_bListLoaded = false;
    bool m_bAllInstalled = false;
};

// "QVUpdate_<year>_<month>_<day>_<hour>_<minute>" in the temporary folder, created when
// missing. EQVInvalidPathName when it cannot be created.
std::string CreateDownloadFolder(const std::string& p_sTempFolder);
// The same for the given local time.
std::string CreateDownloadFolder(const std::string& p_sTempFolder, const std::tm& p_kNow);
// Removes the folder and the files in it.
void DeleteDownloadFolder(const std::string& p_sFolder);
// The digest text without blanks, in upper case.
WideString NormalizeMD5Text(const WideString& p_wsText);

}  // namespace qv
