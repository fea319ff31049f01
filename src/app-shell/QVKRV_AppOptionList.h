// The list of the user's options: one row per option, from which follow its field in
// TAppOptions with the getter and the setter, its value before any load, its copy, its load
// from the key store (with the value a missing, damaged or out-of-range one takes) and its
// save, the comparison setting it gives and the options dialog's value and control. A new
// option is one new row (and, for the comparison or the dialog, its field there).
//
// QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl)
//   Type          bool, std::int32_t, double (a date), WideString or one of the enumerations
//   Field         the member of TAppOptions; Name() reads it, SetName() writes it
//   Store         osLoadAndSave, osLoadOnly, osSaveOnly (a load gives Default) or osNotStored
//   Key           the value's name below the options key (nullptr when not stored)
//   Initial       the value before any load
//   Default       the value a load gives when none usable is stored
//   Setting       the field of TQVCompareOptions a comparison is handed, or nullptr
//   DialogValue   the field of TOptionsFormValues the options dialog shows, or nullptr (the
//                 dialog's own rules move it, in QVKRV_OptionsValues.cpp)
//   DialogControl the object name of the dialog's control bound to DialogValue, or nullptr
//
// Rows are in the order the values are saved. The version numbers of the first run after an
// upgrade, the first-run flags and the default project options are TAppOptions' own.
#pragma once

// One row per option, as the table above reads.
// clang-format off
#define QV_APP_OPTIONS(QV_OPTION)                                                                                       \
    QV_OPTION(TChangeScriptDestination, m_kChangeScriptDestination, ChangeScriptDestination, osLoadAndSave,             \
              u"ChangeScriptDestination", csdNoScript, csdNoScript, nullptr, &TOptionsFormValues::m_kDestination, nullptr) \
    QV_OPTION(bool, m_bChangeScriptOutputToOneFile, ChangeScriptOutputToOneFile, osSaveOnly, u"ChangeScriptToOneFile",  \
              false, true, nullptr, nullptr, nullptr)                                                                   \
    QV_OPTION(WideString, m_sChangeScriptSpecificFolder, ChangeScriptSpecificFolder, osLoadAndSave,                     \
              u"ChangeScriptSpecificFolder", u"", u"", nullptr, &TOptionsFormValues::m_wsSpecificFolder,                \
              "edtSpecificFolder")                                                                                      \
    QV_OPTION(WideString, m_sChangeScriptSubfolder, ChangeScriptSubfolder, osLoadAndSave, u"ChangeScriptSubfolder", u"", \
              u"", nullptr, &TOptionsFormValues::m_wsSubFolder, "edtSubFolder")                                         \
    QV_OPTION(bool, m_bChangeScriptUpdateDatabase, ChangeScriptUpdateDatabase, osLoadAndSave,                           \
              u"ChangeScriptUpdateDatabase", false, true, nullptr, &TOptionsFormValues::m_bUpdateDatabase,              \
              "chkUpdateDatabase")                                                                                      \
    QV_OPTION(bool, m_bDBExplorerIncludeSystemTables, DBExplorerIncludeSystemTables, osLoadAndSave,                     \
              u"DBExplorerIncludeSystemTables", false, false, nullptr, &TOptionsFormValues::m_bIncludeSystemDatabases,  \
              "chkIncludeSystemDatabases")                                                                              \
    QV_OPTION(TStatusIconSet, m_kLookAndFeelStatusIconSet, LookAndFeelStatusIconSet, osLoadAndSave,                     \
              u"LookAndFeelStatusIconSet", sisMissingAndExtra, sisSourceAndTargetDim, nullptr, nullptr, nullptr)        \
    QV_OPTION(bool, m_bMiscExcludeSystemTables, MiscExcludeSystemTables, osLoadAndSave, u"MiscExcludeSystemTables",     \
              false, true, &TQVCompareOptions::m_bExcludeSystemTables, &TOptionsFormValues::m_bFilterSystemTables,      \
              "chkMiscFilterSystemTables")                                                                              \
    QV_OPTION(bool, m_bMiscParseCheckConstraints, MiscParseCheckConstraints, osLoadAndSave,                             \
              u"MiscParseCheckConstraints", false, true, &TQVCompareOptions::m_bParseCheckConstraints,                  \
              &TOptionsFormValues::m_bParseCheckConstraints, "chkMiscParseCheckConstraints")                            \
    QV_OPTION(bool, m_bIgnoreDupExtPropsInScript, IgnoreDupExtPropsInScript, osLoadAndSave,                             \
              u"IgnoreDupExtPropsInScript", false, true, &TQVCompareOptions::m_bIgnoreDupExtPropsInScript,              \
              &TOptionsFormValues::m_bIgnoreDupExtProps, "chkIgnoreDupExtProps")                                        \
    QV_OPTION(bool, m_bIgnoreComputedTextParenDiffs, IgnoreComputedTextParenDiffs, osLoadAndSave,                       \
              u"IgnoreComputedTextParenDiffs", false, true, &TQVCompareOptions::m_bIgnoreComputedTextParenDiffs,        \
              &TOptionsFormValues::m_bParseComputedCols, "chkParseComputedCols")                                        \
    QV_OPTION(bool, m_bIgnoreSimpleConstraintDiffs, IgnoreSimpleConstraintDiffs, osLoadAndSave,                         \
              u"IgnoreSimpleConstraintDiffs", false, true, &TQVCompareOptions::m_bIgnoreSimpleConstraintDiffs,          \
              &TOptionsFormValues::m_bIgnoreSimpleConstraintDiffs, "chkIgnoreSimpleConstraintDiffs")                    \
    QV_OPTION(bool, m_bMiscTreatCCAsEqual, MiscTreatCCAsEqual, osLoadAndSave, u"MiscTreatCCAsEqual", false, false,      \
              &TQVCompareOptions::m_bTreatCCAsEqual, &TOptionsFormValues::m_bTreatCCAsEqual, "chkMiscTreatCCAsEqual")   \
    QV_OPTION(bool, m_bExternalEditorEnabled, ExternalEditorEnabled, osLoadAndSave, u"ExternalEditorEnabled", false,    \
              false, nullptr, &TOptionsFormValues::m_bUseExternalEditor, "chkUseExternalEditor")                        \
    QV_OPTION(bool, m_bUseDefaultEditor, UseDefaultEditor, osLoadAndSave, u"UseDefaultEditor", false, true, nullptr,    \
              nullptr, nullptr)                                                                                         \
    QV_OPTION(WideString, m_sExternalEditorFileName, ExternalEditorFileName, osLoadAndSave, u"ExternalEditorFileName",  \
              u"", u"", nullptr, &TOptionsFormValues::m_wsExternalEditor, "edtExternalEditor")                          \
    QV_OPTION(WideString, m_sEditorCommandLine, EditorCommandLine, osLoadAndSave, u"EditorCommandLine", u"", u"",       \
              nullptr, &TOptionsFormValues::m_wsEditorCommandLine, "edtEditorCommandLine")                              \
    QV_OPTION(bool, m_bCompareUtilEnabled, CompareUtilEnabled, osLoadAndSave, u"CompareUtilEnabled", false, false,      \
              nullptr, &TOptionsFormValues::m_bUseCompareUtil, "chkUseExternalComparisonUtility")                       \
    QV_OPTION(WideString, m_sCompareUtilFileName, CompareUtilFileName, osLoadAndSave, u"CompareUtilFileName", u"", u"", \
              nullptr, &TOptionsFormValues::m_wsCompareUtil, "edtExternalComparisonUtility")                            \
    QV_OPTION(WideString, m_sCompareUtilCommandLine, CompareUtilCommandLine, osLoadAndSave, u"CompareUtilCommandLine",  \
              u"", u"", nullptr, &TOptionsFormValues::m_wsCompareUtilCommandLine, "edtCommandLineFormat")               \
    QV_OPTION(bool, m_bCompareUtilIgnoreTrailingWhitespace, CompareUtilIgnoreTrailingWhitespace, osLoadAndSave,         \
              u"CompareUtilIgnoreTrailingWhitespace", false, true, nullptr,                                             \
              &TOptionsFormValues::m_bIgnoreTrailingWhitespace, "chkIgnoreTrailingWhitespace")                          \
    QV_OPTION(bool, m_bCompareIncludeSupplSQLText, CompareIncludeSupplSQLText, osLoadAndSave,                           \
              u"CompareIncludeSupplSQLText", false, true, nullptr, &TOptionsFormValues::m_bIncludeSupplSQLText,         \
              "chkIncludeSupplSQLText")                                                                                 \
    QV_OPTION(std::int32_t, m_iADOCommandTimeout, ADOCommandTimeout, osLoadAndSave, u"ADOCommandTimeout", 0, 300,       \
              nullptr, &TOptionsFormValues::m_iCommandTimeout, "rzspnADOCommandTimeout")                                \
    QV_OPTION(bool, m_bUseLineLengthLimit, UseLineLengthLimit, osLoadAndSave, u"UseLineLengthLimit", false, true,       \
              &TQVCompareOptions::m_bUseLineLengthLimit, &TOptionsFormValues::m_bUseLineLengthLimit,                    \
              "chkUseLineLengthLimit")                                                                                  \
    QV_OPTION(std::int32_t, m_iSQLScriptLineLengthLimit, SQLScriptLineLengthLimit, osLoadAndSave,                       \
              u"SQLScriptLineLengthLimit", 0, 250, &TQVCompareOptions::m_iLineLengthLimit,                              \
              &TOptionsFormValues::m_iLineLengthLimit, "rzspnLineLengthLimit")                                          \
    QV_OPTION(std::int32_t, m_iWebUpdateScheduleDays, WebUpdateScheduleDays, osLoadAndSave, u"WebUpdateScheduleDays", 0, \
              1, nullptr, &TOptionsFormValues::m_iScheduledDays, "spnWebUpdateScheduledDays")                           \
    QV_OPTION(TROVerIredevMethod, m_kWebUpdateMethod, WebUpdateMethod, osLoadAndSave, u"WebUpdateMethod", wumManual,    \
              wumScheduled, nullptr, nullptr, nullptr)                                                                  \
    QV_OPTION(bool, m_bWebUpdateUseProxy, WebUpdateUseProxy, osLoadAndSave, u"WebUpdateUseProxy", false, false, nullptr, \
              nullptr, nullptr)                                                                                         \
    QV_OPTION(WideString, m_sWebUpdateProxyServer, WebUpdateProxyServer, osLoadAndSave, u"WebUpdateProxyServer", u"",   \
              u"", nullptr, nullptr, nullptr)                                                                           \
    QV_OPTION(bool, m_bWebUpdateDialup, WebUpdateUseDialup, osLoadAndSave, u"WebUpdateUseDialup", false, false, nullptr, \
              &TOptionsFormValues::m_bDialup, "chkWebUpdateDialup")                                                     \
    QV_OPTION(double, m_dtWebUpdateLastCheck, WebUpdateLastCheck, osLoadAndSave, u"WebUpdateLastCheck", 0.0, 0.0,       \
              nullptr, nullptr, nullptr)                                                                                \
    QV_OPTION(WideString, m_sWebUpdateSiteURL, WebUpdateSiteURL, osLoadAndSave, u"WebUpdateSiteURL", u"",               \
              QV_MAKER_SITE_URL, nullptr, &TOptionsFormValues::m_wsUpdateSiteURL, "edtWebUpdateSiteURL")                \
    QV_OPTION(WideString, m_sFeedbackSiteURL, FeedbackSiteURL, osLoadAndSave, u"FeedbackSiteURL", u"",                  \
              QV_MAKER_SITE_URL, nullptr, &TOptionsFormValues::m_wsFeedbackURL, "edtFeedbackURL")                       \
    QV_OPTION(WideString, m_sFeedbackSiteURLExt, FeedbackSiteURLExt, osLoadOnly, u"FeedbackSiteURLExt", u"",            \
              u"/qvscripts/QVWebRedirector.dll", nullptr, nullptr, nullptr)                                             \
    QV_OPTION(bool, m_bUseWindowsTempFolder, UseWindowsTempFolder, osLoadAndSave, u"UseWindowsTempFolder", false, true, \
              nullptr, &TOptionsFormValues::m_bUseSystemTempFolder, nullptr)                                            \
    QV_OPTION(WideString, m_sSpecifiedTempFolder, SpecifiedTempFolder, osLoadAndSave, u"SpecifiedTempFolder", u"", u"", \
              nullptr, &TOptionsFormValues::m_wsSpecificTempFolder, "edtSpecificTempFolder")                            \
    QV_OPTION(WideString, m_sReportTemplateFolder, ReportTemplateFolder, osLoadAndSave, u"ReportTemplateFolder", u"",   \
              DefaultReportTemplateFolder(), nullptr, &TOptionsFormValues::m_wsReportTemplatesFolder,                   \
              "edtReportTemplatesFolder")                                                                               \
    QV_OPTION(bool, m_bSelectButton1IsDatabase, SelectButton1IsDatabase, osLoadAndSave, u"SelectButton1IsDatabase",     \
              false, true, nullptr, nullptr, nullptr)                                                                   \
    QV_OPTION(bool, m_bSelectButton2IsDatabase, SelectButton2IsDatabase, osLoadAndSave, u"SelectButton2IsDatabase",     \
              false, true, nullptr, nullptr, nullptr)                                                                   \
    QV_OPTION(WideString, m_sFeedbackUserName, FeedbackUserName, osLoadAndSave, u"FeedbackUserName", u"", u"", nullptr, \
              nullptr, nullptr)                                                                                         \
    QV_OPTION(WideString, m_sFeedbackEmailAddress, FeedbackEmailAddress, osLoadAndSave, u"FeedbackEmailAddress", u"",   \
              u"", nullptr, nullptr, nullptr)                                                                           \
    QV_OPTION(bool, m_bDBRefAutoCompletion, DBRefAutoCompletion, osLoadAndSave, u"DBRefAutoCompletion", false, true,    \
              nullptr, &TOptionsFormValues::m_bAutoCompletion, "chkUIMiscAutoCompletion")                               \
    QV_OPTION(bool, m_bShowObjectOwnerInTreeView, ShowObjectOwnerInTreeView, osLoadAndSave,                             \
              u"ShowObjectOwnerInTreeView", false, true, nullptr, nullptr, nullptr)                                     \
    QV_OPTION(bool, m_bDebugLogging, DebugLogging, osLoadAndSave, u"TraceLog", false, false, nullptr, nullptr, nullptr) \
    QV_OPTION(WideString, m_sDebugLogFile, DebugLogFile, osLoadAndSave, u"TraceLogFile", u"", DefaultTraceLogFile(),    \
              nullptr, nullptr, nullptr)                                                                                \
    QV_OPTION(bool, m_bEnableFrameworkLogging, EnableFrameworkLogging, osLoadAndSave, u"FrameworkLogging", false, false, \
              nullptr, nullptr, nullptr)                                                                                \
    QV_OPTION(bool, m_bIdentifyUnnamedDefaultNames, IdentifyUnnamedDefaultNames, osLoadAndSave,                         \
              u"IdentifyUnnamedDefaultNames", true, true, &TQVCompareOptions::m_bIdentifyUnnamedDefaultNames,           \
              &TOptionsFormValues::m_bUnnamedDefaultMatching, "chkUseUnnamedDefaultMatchingLogic")                      \
    QV_OPTION(bool, m_bIncludeFileGroupsInTransform, IncludeFileGroupsInTransform, osLoadAndSave,                       \
              u"IncludeFileGroupsInTransform", false, false, &TQVCompareOptions::m_bFileGroupsInTransform,              \
              &TOptionsFormValues::m_bFileGroupsInTransform, "chkIncludeFileGroupsInTransform")                         \
    QV_OPTION(bool, m_bIncludeFileGroupsInCompare, IncludeFileGroupsInCompare, osLoadAndSave,                           \
              u"IncludeFileGroupsInCompare", false, false, &TQVCompareOptions::m_bFileGroupsInCompare,                  \
              &TOptionsFormValues::m_bFileGroupsInComparison, "chkIncludeFileGroupsInComparison")                       \
    QV_OPTION(bool, m_bUnicodeParsingErrorWarnings, UnicodeParsingErrorWarnings, osLoadAndSave,                         \
              u"UnicodeParsingErrorWarnings", false, false, &TQVCompareOptions::m_bUnicodeParsingErrorWarnings,         \
              &TOptionsFormValues::m_bUnicodeParsingWarning, "chkUnicodeParsingWarning")                                \
    QV_OPTION(bool, m_bUnicodeWarningDialog, UnicodeWarningDialog, osLoadAndSave, u"UnicodeWarningDialog", false, false, \
              nullptr, &TOptionsFormValues::m_bUnicodeWarningDialog, "chkUnicodeWarningDialog")                         \
    QV_OPTION(bool, m_bDisabledConstraintsWarnings, DisabledConstraintsWarnings, osLoadAndSave,                         \
              u"DisabledConstraintsWarnings", true, true, &TQVCompareOptions::m_bDisabledConstraintsWarnings,           \
              &TOptionsFormValues::m_bDisabledConstraintsWarning, "chkDisabledConstraintsWarning")                      \
    QV_OPTION(bool, m_bReopenLastProject, ReopenLastProject, osLoadAndSave, u"ReopenLastProject", true, true, nullptr,  \
              &TOptionsFormValues::m_bReopenLastProject, "chkReopenLastProject")                                        \
    QV_OPTION(TdxBarManagerStyle, m_kLookAndFeel, LookAndFeel, osLoadAndSave, u"LookAndFeel", bmsOffice11, bmsOffice11, \
              nullptr, nullptr, nullptr)                                                                                \
    QV_OPTION(bool, m_bLastProjectWasUnnamed, LastProjectWasUnnamed, osLoadAndSave, u"LastProjectWasUnnamed", false,    \
              false, nullptr, nullptr, nullptr)                                                                         \
    QV_OPTION(std::int32_t, m_iOldMajorVer, OldMajorVer, osNotStored, nullptr, 0, 0, nullptr, nullptr, nullptr)         \
    QV_OPTION(std::int32_t, m_iOldMinorVer, OldMinorVer, osNotStored, nullptr, 0, 0, nullptr, nullptr, nullptr)         \
    QV_OPTION(std::int32_t, m_iOldReleaseVer, OldReleaseVer, osNotStored, nullptr, 0, 0, nullptr, nullptr, nullptr)     \
    QV_OPTION(std::int32_t, m_iOldBuildVer, OldBuildVer, osNotStored, nullptr, 0, 0, nullptr, nullptr, nullptr)

// clang-format on
