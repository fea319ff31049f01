// TfrmMain: the updater's small always-on-top window at the bottom right of the screen: one
// step per file and "Finished.", and a segmented progress bar. When first shown it posts
// itself the start of the run, which downloads, checks, asks and installs (TQVUpdater).
#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "QVImageList.h"
#include "QVStepListPanel.h"
#include "QVU_LedProgressBar.h"
#include "QVU_UpdateDialog.h"
#include "QVU_Updater.h"

namespace qv {

class TfrmMain : public QWidget, public TQVUpdaterUI {
    Q_OBJECT
public:
    enum class TBoxKind { Error,
                          Information };
    using TMessageSink = std::function<void(TBoxKind, const QString&)>;
    using TConfirm = std::function<bool()>;

    // p_sTempFolder: the private temporary folder, where the hand-over file and log live.
    explicit TfrmMain(const std::string& p_sTempFolder, QWidget* p_pParent = nullptr);

    // Reads the hand-over file; the window then has its size and place. False: the run
    // cannot go on and the program ends.
    bool LoadUpdateList();
    // Message boxes and the confirmation; by default real boxes and TdlgUpdate.
    void SetMessageSink(TMessageSink p_fSink) { m_fMessages = std::move(p_fSink); }
    void SetConfirm(TConfirm p_fConfirm) { m_fConfirm = std::move(p_fConfirm); }
    // Whether the window starts the run when first shown (the screenshots show it idle).
    void SetAutoStart(bool p_bValue) { m_bAutoStart = p_bValue; }

    TQVStepListPanel* pnlSteps = nullptr;
    TQVLedProgressBar* prgDownloadProgress = nullptr;
    TdlgUpdate* dlgUpdate = nullptr;
    const TQVUpdater& Updater() const { return m_oUpdater; }
    void SetHandOverFile(const std::string& p_sPath) { m_oUpdater.SetHandOverFile(p_sPath); }

    // TQVUpdaterUI
    void SetSteps(const std::vector<WideString>& p_aSteps) override;
    void SetCurrentStep(int p_iStep) override;
    void SetStepState(int p_iIndex, int p_iImage) override;
    void SetProgressTotal(std::int64_t p_iTotal) override;
    void SetProgressPosition(std::int64_t p_iPosition) override;
    void ProgressDone() override;
    void ProcessMessages() override;
    void ErrorBox(const WideString& p_wsText) override;
    void InfoBox(const WideString& p_wsText) override;
    bool ConfirmInstall() override;

signals:
    // The run is over; true when the program may end now.
    void RunEnded(bool p_bEnd);

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    void StartDownload();
    void TimerTick();

    TQVUpdater m_oUpdater;
    TQVImageList imlStatuses;
    QTimer tmrMain;
    std::int64_t m_iTotal = 0;
    bool m_bStarted = false;
    bool m_bAutoStart = true;
    TMessageSink m_fMessages;
    TConfirm m_fConfirm;
};

// The program's life once its window exists: reads the hand-over file, shows the window and
// runs the event loop until the run ends, or after an error until the user closes the
// window. Returns the exit status: 0 only when every file of the list was installed, 1
// otherwise (a list that cannot be read, a failed download, Cancel, a file not installed).
// Needs a QApplication.
int RunUpdaterWindow(TfrmMain& p_oMain);

// The done and failed pictures of the step list (16 x 16).
TQVImageList UpdaterStatusImages();

}  // namespace qv
