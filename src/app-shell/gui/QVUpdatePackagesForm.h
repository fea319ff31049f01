// The packages a check found: updates of the installed products on one page (taken all
// together), full installation packages on another; "Download" hands the chosen ones to the
// updater.
#pragma once
#include "QVDialog.h"
#include <memory>
#include <vector>

#include "QVKRV_WebUpdate.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qv {

class TSaveFormPos;
class TfraFeedbackBar;
class TfrmQVUpdateInfo;

class TfrmQVUpdatePackages : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmQVUpdatePackages(QWidget* p_pParent = nullptr);
    ~TfrmQVUpdatePackages() override;

    // Remembers the main window, the parent of the details window.
    void Setup(QWidget* p_pParentForm) { m_oParentForm = p_pParentForm; }
    // A new package list from the location; false when it cannot be had.
    bool LoadUpdates(const WideString& p_wsUpdateServer, const WideString& p_wsLocation);
    // The same for packages found elsewhere (pictures and tests).
    void ShowPackages(std::unique_ptr<TQVSoftwareUpdates> p_oUpdates);
    bool UpdatesAvailable() const { return m_oUpdates && m_oUpdates->Count() > 0; }
    // The ticked updates in list order, then the ticked full packages.
    std::vector<const TQVUpdatePackage*> ChosenPackages() const;

    void actInfoExecute();
    void actDownloadExecute();
    void UpdateActions();

    QTabWidget* pgcMain = nullptr;
    QListWidget* lstUpdates = nullptr;
    QListWidget* lstInstalls = nullptr;
    QPushButton* btnInfo = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnCancel = nullptr;
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    TfrmQVUpdateInfo* frmInfo = nullptr;
    TSaveFormPos* sfpSaveFormPos = nullptr;

private:
    std::unique_ptr<TQVSoftwareUpdates> m_oUpdates;
    QWidget* m_oParentForm = nullptr;
};

}  // namespace qv
