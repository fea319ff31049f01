// The reports dialog: the reports and styles of the templates folder in two drop-down lists,
// the choice of this run preselected, and "Generate Report", which writes the report of the
// comparison result with the chosen style and opens it.
#pragma once
#include <atomic>
#include "QVDialog.h"

#include <functional>

#include "QVKRV_ReportTemplates.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class TSaveFormPos;
class TfraFeedbackBar;

// Always holds: every report item of cboReport refers to a report of m_oReportList, every
// style item of cboReportStyle to a template of the selected report.
class TfrmReporting : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmReporting(QWidget* p_pParent = nullptr);

    // The result tree (not owned) and the references of the comparison it shows.
    void SetupReportInfo(const TQVTreeView* p_pTreeView, const WideString& p_wsSourceDBRef,
                         const WideString& p_wsTargetDBRef);
    // Rebuilds the reports from the options' templates folder (or the folder given); true
    // when at least one report was found.
    bool PopulateReportStyles();
    bool PopulateReportStyles(const WideString& p_wsFolder);

    // Where generated files go and how they are opened; the private temporary folder and the
    // desktop unless set (tests, screenshots).
    std::function<bool(const WideString&)> m_pOpenFile;
    WideString m_wsOutputFolder;
    // Told the path of every report written, before the user is asked to open it (the main
    // window's status line).
    std::function<void(const WideString&)> m_pReportWritten;
    const TQVReportOutcome& LastOutcome() const { return m_oLastOutcome; }

    QComboBox* cboReport;
    QComboBox* cboReportStyle;
    QPushButton* btnGenerateReport;
    QPushButton* btnCancel;
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    TSaveFormPos* sfpSaveFormPos = nullptr;

    // While a report is generated the window goes on answering: Cancel (or closing the
    // dialog) stops the template's transform instead of closing the dialog.
    bool Generating() const { return m_bGenerating; }
    void reject() override;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    void FormShow();
    void FillReportCombo();
    void FillReportStyles(int p_iReport);
    void RestoreSelection();
    void RememberSelection();
    void cboReportChange(int p_iIndex);
    void btnGenerateReportClick();
    // False when generating raised an error (shown; the dialog stays open).
    bool GenerateReport();
    // After a report was written: names it in a box and opens it when the user asks, or
    // says that nothing opens it and offers its path for the clipboard.
    void OfferToOpenReport();

    bool m_bInternal = false;
    TQVReportList m_oReportList;
    const TQVTreeView* m_pTreeViewRef = nullptr;
    WideString m_sSourceDBRef;
    WideString m_sTargetDBRef;
    TQVReportOutcome m_oLastOutcome;
    bool m_bGenerating = false;
    std::atomic<bool> m_bCancel{false};
};

// The main window's report command: sets the dialog up for the result tree, scans the
// templates folder and shows the dialog modally; without templates it tells the user which
// folder holds none. The dialog's result (QDialog::Accepted after a generation).
int RunReportsDialog(TfrmReporting& p_oForm, const TQVTreeView& p_oTree, const WideString& p_wsSourceDBRef,
                     const WideString& p_wsTargetDBRef);

}  // namespace qv
