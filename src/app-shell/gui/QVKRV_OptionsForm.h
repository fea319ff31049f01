// TfrmOptions: the application options on eleven pages chosen through a navigation bar.
// Each showing reloads the options from the key store and the logging configuration file;
// OK and Apply validate, store and call every registered apply-changes callback.
#pragma once
#include "QVDialog.h"
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "QVKRV_OptionsValues.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QGroupBox;

namespace qv {

class TQVNavigationBar;
class TSaveFormPos;
class TfraFeedbackBar;
struct TQVImageList;

class TfrmOptions : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* p_pParent = nullptr);
    ~TfrmOptions() override;

    void AddApplyChangesDelegate(TOptionsApplier::TApplyChangesDelegate p_fDelegate) {
        m_oApplier.AddApplyChangesDelegate(std::move(p_fDelegate));
    }
    void ClearApplyChangesDelegates() { m_oApplier.ClearApplyChangesDelegates(); }
    // Called by "Reset Form Startup Positions" to switch every window-position saver off.
    void SetDisableFormPositionSavers(std::function<void()> p_fDisable) { m_fDisableSavers = std::move(p_fDisable); }

    // Shows the page of a navigation item key ("USER_INTERFACE", ...); other keys do nothing.
    void ShowPage(const QString& p_sKey);
    QWidget* CurrentPage() const;
    QStringList PageKeys() const;
    TQVNavigationBar* NavigationBar() const { return m_pNavigation; }

    // The steps of a showing without the window (tests and the screenshots use it).
    void PrepareShow();
    void LoadOptionsToForm();
    // Validates and stores; true when the values were valid.
    bool ApplyChanges();

    TOptionsFormValues ReadForm() const;
    void WriteForm(const TOptionsFormValues& p_oValues);

    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    TSaveFormPos* sfpSaveFormPos = nullptr;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    QWidget* BuildPage(const char* p_sName, const QString& p_sTitle, QWidget* p_pContent);
    QWidget* SynchronizationPage();
    QWidget* DatabaseExplorerPage();
    QWidget* IntegrationPage();
    QWidget* UserInterfacePage();
    QWidget* FiltersPage();
    QWidget* WebUpdatePage();
    QWidget* ReportsPage();
    QWidget* DebugPage();
    QWidget* FileManagementPage();
    QWidget* MessagesPage();
    QWidget* TextComparisonPage();
    // Each control states once how its value goes into it (WriteForm) and back out (ReadForm),
    // in page order; a binding without a writer is only read back.
    struct TBinding {
        std::function<void(const TOptionsFormValues&)> m_fWrite;
        std::function<void(TOptionsFormValues&)> m_fRead;
    };
    void Bind(std::function<void(const TOptionsFormValues&)> p_fWrite,
              std::function<void(TOptionsFormValues&)> p_fRead);
    void Bind(QCheckBox* p_pCheck, bool TOptionsFormValues::*p_pValue);
    void Bind(QLineEdit* p_pEdit, WideString TOptionsFormValues::*p_pValue);
    void Bind(QSpinBox* p_pSpin, int TOptionsFormValues::*p_pValue);
    // The control of that object name (a check box, an edit or a spin box by the value's kind).
    void Bind(const char* p_sControl, bool TOptionsFormValues::*p_pValue);
    void Bind(const char* p_sControl, WideString TOptionsFormValues::*p_pValue);
    void Bind(const char* p_sControl, int TOptionsFormValues::*p_pValue);
    // Every option of the list that names a dialog value and its control.
    void BindListedOptions();
    template <typename C, typename M>
    void BindListed(C p_sControl, M p_pValue);
    template <typename C>
    C* ListedControl(const char* p_sControl) const;
    void BuildNavigation();
    void ApplyDependentRules();
    void UpdateTimeoutCaption();
    void Connect(QWidget* p_pControl);
    void BrowseFile(QLineEdit* p_pEdit);
    void BrowseFolder(QLineEdit* p_pEdit);
    void OnOK();
    void OnResetFormPositions();

    TOptionsApplier m_oApplier;
    std::function<void()> m_fDisableSavers;
    std::unique_ptr<TQVImageList> m_oImages;
    TQVNavigationBar* m_pNavigation = nullptr;
    QStackedWidget* m_pPages = nullptr;
    std::map<QString, QWidget*> m_oPageOfKey;
    bool m_bDebugSectionRemoved = false;
    std::vector<TBinding> m_oBindings;

    // Synchronization
    QRadioButton* m_pNoScript = nullptr;
    QRadioButton* m_pInputFolder = nullptr;
    QRadioButton* m_pSubfolder = nullptr;
    QLineEdit* m_pSubFolderEdit = nullptr;
    QRadioButton* m_pSpecificFolder = nullptr;
    QLineEdit* m_pSpecificFolderEdit = nullptr;
    QCheckBox* m_pUseLineLengthLimit = nullptr;
    QSpinBox* m_pLineLengthLimit = nullptr;
    QCheckBox* m_pScriptMultipleFiles = nullptr;
    QCheckBox* m_pUpdateDatabase = nullptr;
    QSpinBox* m_pCommandTimeout = nullptr;
    QLabel* m_pTimeoutCaption = nullptr;
    // Database explorer
    QCheckBox* m_pIncludeSystemDatabases = nullptr;
    // Integration
    QCheckBox* m_pUseCompareUtil = nullptr;
    QLineEdit* m_pCompareUtil = nullptr;
    QPushButton* m_pBrowseCompareUtil = nullptr;
    QLineEdit* m_pCompareCommandLine = nullptr;
    QCheckBox* m_pUseEditor = nullptr;
    QLineEdit* m_pEditor = nullptr;
    QPushButton* m_pBrowseEditor = nullptr;
    QLineEdit* m_pEditorCommandLine = nullptr;
    // User interface
    QRadioButton* m_pMissingExtraIcons = nullptr;
    QRadioButton* m_pSourceTargetIcons = nullptr;
    QRadioButton* m_pSourceTargetIconsDim = nullptr;
    QCheckBox* m_pAutoCompletion = nullptr;
    QCheckBox* m_pShowOwner = nullptr;
    QComboBox* m_pLookAndFeel = nullptr;
    // Filters
    QCheckBox* m_pFilterSystemTables = nullptr;
    QCheckBox* m_pParseCheckConstraints = nullptr;
    QCheckBox* m_pTreatCCAsEqual = nullptr;
    QCheckBox* m_pIgnoreDupExtProps = nullptr;
    QCheckBox* m_pParseComputedCols = nullptr;
    QCheckBox* m_pIgnoreSimpleConstraintDiffs = nullptr;
    QCheckBox* m_pUnnamedDefaults = nullptr;
    QCheckBox* m_pFileGroupsInComparison = nullptr;
    QCheckBox* m_pFileGroupsInTransform = nullptr;
    // Web update
    QCheckBox* m_pDialup = nullptr;
    QRadioButton* m_pNoUpdateChecks = nullptr;
    QRadioButton* m_pRegularChecks = nullptr;
    QSpinBox* m_pScheduledDays = nullptr;
    QRadioButton* m_pCheckEveryTime = nullptr;
    QLineEdit* m_pUpdateSiteURL = nullptr;
    QLineEdit* m_pFeedbackURL = nullptr;
    // Reports
    QLineEdit* m_pReportTemplatesFolder = nullptr;
    // Debug
    QRadioButton* m_pNoDebugLogging = nullptr;
    QRadioButton* m_pLogTraceToFile = nullptr;
    QLineEdit* m_pLogTraceFile = nullptr;
    // File management
    QRadioButton* m_pUseSystemTemp = nullptr;
    QRadioButton* m_pUseSpecificTemp = nullptr;
    QLineEdit* m_pSpecificTemp = nullptr;
    QCheckBox* m_pReopenLastProject = nullptr;
    // Messages
    QCheckBox* m_pUnicodeParsingWarning = nullptr;
    QCheckBox* m_pUnicodeWarningDialog = nullptr;
    QCheckBox* m_pDisabledConstraintsWarning = nullptr;
    QCheckBox* m_pEnableLogging = nullptr;
    QLineEdit* m_pLogFilePath = nullptr;
    QGroupBox* m_pLoggingLevelGroup = nullptr;
    QRadioButton* m_apLevels[5] = {};
    // Text comparison
    QCheckBox* m_pIncludeSupplSQLText = nullptr;
    QCheckBox* m_pIgnoreTrailingWhitespace = nullptr;
};

}  // namespace qv
