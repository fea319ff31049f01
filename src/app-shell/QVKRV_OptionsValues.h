// What the options dialog shows and stores, without a window: the values of its controls as
// one record, loaded from the application options and the logging configuration file and
// stored back, the two validation checks, the time-out caption, the style list, the
// logging configuration file itself and the list of apply-changes callbacks. The dialog in
// gui/ only moves these values in and out of its controls.
#pragma once
#include <functional>
#include <vector>

#include "QVKRV_AppOptions.h"
#include "QVText.h"

namespace qv {

// The controls' values. Dependent-control rules are the dialog's; every value is kept
// whether its control is enabled or not.
struct TOptionsFormValues {
    // Synchronization
    TChangeScriptDestination m_kDestination = csdNoScript;
    WideString m_wsSubFolder;
    WideString m_wsSpecificFolder;
    bool m_bUseLineLengthLimit = false;
    int m_iLineLengthLimit = 80;
    bool m_bScriptMultipleFiles = false;
    bool m_bUpdateDatabase = false;
    int m_iCommandTimeout = 0;
    // Database explorer
    bool m_bIncludeSystemDatabases = false;
    // Third party integration
    bool m_bUseCompareUtil = false;
    WideString m_wsCompareUtil;
    WideString m_wsCompareUtilCommandLine;
    bool m_bUseExternalEditor = false;
    WideString m_wsExternalEditor;
    WideString m_wsEditorCommandLine;
    // User interface
    TStatusIconSet m_kIconSet = sisSourceAndTarget;
    bool m_bAutoCompletion = false;
    bool m_bShowOwner = false;
    WideString m_wsLookAndFeel;  // the selected text of the style list
    // Filters
    bool m_bFilterSystemTables = false;
    bool m_bParseCheckConstraints = false;
    bool m_bTreatCCAsEqual = false;
    bool m_bIgnoreDupExtProps = false;
    bool m_bParseComputedCols = false;
    bool m_bIgnoreSimpleConstraintDiffs = false;
    bool m_bUnnamedDefaultMatching = false;
    bool m_bFileGroupsInComparison = false;
    bool m_bFileGroupsInTransform = false;
    // Web update
    bool m_bDialup = false;
    TROVerIredevMethod m_kWebUpdateMethod = wumManual;
    int m_iScheduledDays = 0;
    WideString m_wsUpdateSiteURL;
    WideString m_wsFeedbackURL;
    // Reports
    WideString m_wsReportTemplatesFolder;
    // Debug settings (not filled from the options)
    bool m_bNoDebugLogging = false;
    WideString m_wsLogTraceFile;
    // File management
    bool m_bUseSystemTempFolder = true;
    WideString m_wsSpecificTempFolder;
    bool m_bReopenLastProject = false;
    // Messages
    bool m_bUnicodeParsingWarning = false;
    bool m_bUnicodeWarningDialog = false;
    bool m_bDisabledConstraintsWarning = false;
    bool m_bEnableLogging = false;
    WideString m_wsLogFilePath;
    WideString m_wsLogLevel;  // "FATAL", "ERROR", "WARN", "INFO" or "DEBUG"
    // Text comparison
    bool m_bIncludeSupplSQLText = false;
    bool m_bIgnoreTrailingWhitespace = false;
};

// ---- logging configuration file ------------------------------------------------------------
// The five levels in the order of the dialog's radio buttons.
inline constexpr const char16_t* c_awsLoggingLevels[] = {u"FATAL", u"ERROR", u"WARN", u"INFO", u"DEBUG"};
// The level's position in c_awsLoggingLevels (exact case); any other text raises
// EQVKestrovaGeneral "Unable to set logging level "<level>" on form.".
int LoggingLevelIndex(WideStringView p_wsLevel);
// The seven "lumolog." lines, ANSI, each ending with CR LF; replaces the file.
void WriteLogConfigFile(const WideString& p_wsFileName, const WideString& p_wsLevel, const WideString& p_wsLogFile);
// Removes the file; a missing file is no error.
void DeleteLogConfigFile(const WideString& p_wsFileName);
// The path shown when there is no configuration file: "QVKSVA.log" in the private
// temporary folder.
WideString DefaultLogFilePath();

// ---- captions and styles ------------------------------------------------------------------
// The unit caption beside the command time-out: "seconds (no timeout)", "second",
// "seconds (1 minute)", "seconds (1.50 minutes)", "seconds (1 hour)", "seconds (2.00 hours)"
// or plain "seconds".
WideString TimeoutCaption(int p_iSeconds);
// "Standard", "Enhanced", "Flat", and "XP", "Modern" when the colour-depth class is 3 or more.
std::vector<WideString> LookAndFeelCaptions(int p_iColorsSupported);
// The caption of the effective style: 0 "Standard" .. 4 "Modern", others "Standard".
WideString LookAndFeelToCaption(TdxBarManagerStyle p_kStyle, int p_iColorsSupported);
// "Standard" 0, "Enhanced" 1, "Flat" 2, "XP" 3, any other text 4.
TdxBarManagerStyle CaptionToLookAndFeel(WideStringView p_wsCaption);

// ---- loading, checking, storing -----------------------------------------------------------
// Re-reads the options from the key store and fills the values from them and from the
// logging configuration file (level "WARN" and DefaultLogFilePath without one). A web-update
// method or a logging level that cannot be shown raises EQVKestrovaGeneral.
void LoadOptionsToValues(TAppOptions& p_oOptions, TOptionsFormValues& p_oValues, int p_iColorsSupported);
inline constexpr const char16_t* c_wsSpecificFolderMissing =
    u"Please enter the folder that change scripts are written to (\"Script to specific folder\").";
// The first failing check's message, empty when the values may be stored.
WideString ValidateOptionsValues(const TOptionsFormValues& p_oValues);
// Stores the values into the options, maintains the logging configuration file and saves
// the options to the key store. A change that shows only after a new comparison sets
// p_bChanged and adds its line to p_oMessages.
void SaveValuesToOptions(const TOptionsFormValues& p_oValues, TAppOptions& p_oOptions,
                         std::vector<WideString>& p_oMessages, bool& p_bChanged);

// The callbacks that take changed options to the rest of the program, in registration order.
class TOptionsApplier {
public:
    using TApplyChangesDelegate = std::function<void(TAppOptions&)>;

    void AddApplyChangesDelegate(TApplyChangesDelegate p_fDelegate) { m_oDelegates.push_back(std::move(p_fDelegate)); }
    void ClearApplyChangesDelegates() { m_oDelegates.clear(); }

    // Validates; an invalid set shows its warning and stores nothing. A valid one is stored
    // and the changes needing a new comparison are listed in a message. Either way every
    // callback is called. True when the values were valid.
    bool ApplyChanges(const TOptionsFormValues& p_oValues, TAppOptions& p_oOptions);

private:
    std::vector<TApplyChangesDelegate> m_oDelegates;
};

// Deletes the saved window positions below the application's key and says that none will
// be saved in this run; p_fDisableSavers is called first to switch the open savers off.
void ResetFormPositions(const std::function<void()>& p_fDisableSavers);

}  // namespace qv
