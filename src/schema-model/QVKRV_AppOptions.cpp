// The application options and their key-store layout: see QVKRV_AppOptions.h.
#include "QVKRV_AppOptions.h"

#include <climits>

#include "QVCommonExceptions.h"
#include "QVFormat.h"
#include "QVKeyStore.h"
#include "QVStd.h"
#include "QVWideStd.h"
#include "QVWinStd.h"

#ifndef QV_MAKER_SITE_URL
// The maker's web address is a setting of the build; without one the web-update and
// feedback addresses start empty.
#define QV_MAKER_SITE_URL u""
#endif

namespace qv {

namespace {

// The trace log's default: the file name the option always had, in this user's private
// temporary folder (there is no drive root to write it to here).
WideString DefaultTraceLogFile() {
    // The name is appended without a separator, so the folder text has to end with one. If the
    // folder cannot be had, the bare file name is the fallback, which means the current directory;
    // the exception must not escape, because LoadOptions calls this in the middle of loading.
    try {
        return GetTempFolder() + u"QVKVLOG.TXT";
    } catch (const std::exception&) {
        return u"QVKVLOG.TXT";
    }
}

}  // namespace

namespace {

// The nine kinds of the default project options, as their values are named
// ("DefaultProjectOptionsScriptGenObjects.Defaults" ...), in save order.
struct TKindValue {
    TScriptGenObject m_kKind;
    const char16_t* m_wsName;
};
// Loading and saving both walk this table, so a kind added here is handled by both. The names are
// part of the stored layout: changing one makes the user's earlier choice unreadable and brings
// back the default. Note that sgoUDTs is stored under "UDDTs".
constexpr TKindValue c_akKindValues[] = {
    {sgoDefaults, u"Defaults"}, {sgoFunctions, u"Functions"}, {sgoProcs, u"Procs"},
    {sgoRules, u"Rules"},       {sgoTables, u"Tables"},       {sgoTriggers, u"Triggers"},
    {sgoUDTs, u"UDDTs"},        {sgoViews, u"Views"},         {sgoExtendedProps, u"ExtendedProps"},
};

WideString KindValueName(const TKindValue& p_oKind) {
    // For sgoTables this gives "DefaultProjectOptionsScriptGenObjects.Tables".
    return WideString(u"DefaultProjectOptionsScriptGenObjects.") + p_oKind.m_wsName;
}

void LoadPatterns(const TKeyStore& p_oRegistry, const WideString& p_wsPrefix, TQVStringList& p_oList) {
    // The list is emptied before anything is read, so a store without a count leaves an empty list
    // and not the previous patterns.
    p_oList.Clear();
    const WideString countName = p_wsPrefix + u"Count";
    if (!p_oRegistry.ValueExists(countName)) return;
    const std::int32_t count = ReadRegIntegerDefault(p_oRegistry, countName, 0);
    // With a count of 2 the values read are the prefix followed by "Item0" and "Item1". A zero or
    // negative count, or one stored under another type, reads no items. The texts are stored as
    // hex and decoded here, the reverse of SavePatterns.
    for (std::int32_t i = 0; i < count; ++i) {
        WideString hex = ReadRegStringDefault(p_oRegistry, p_wsPrefix + u"Item" + IntToWide(i), u"");
        p_oList.Add(HexToWideStr(hex));
    }
}

void SavePatterns(TKeyStore& p_oRegistry, const WideString& p_wsPrefix, const TQVStringList& p_oList) {
    // The count decides how many items LoadPatterns reads. When a list shrinks from 3 patterns to
    // 1, only "Item0" is written again, and any older "Item1" and "Item2" are ignored because the
    // count is now 1.
    p_oRegistry.WriteInteger(p_wsPrefix + u"Count", p_oList.Count());
    for (int i = 0; i < p_oList.Count(); ++i)
        p_oRegistry.WriteString(p_wsPrefix + u"Item" + IntToWide(i), WideStrToHex(p_oList.WideStrings(i)));
}

bool HasValueOfType(const TKeyStore& p_oRegistry, WideStringView p_wsName, TKeyStoreDataType p_kType) {
    // Existence is checked before the type is asked for. The read-with-default functions rest on
    // this test: a value stored under an unexpected type is treated like a missing one, so it
    // gives the default and is never read as the wrong type.
    if (!p_oRegistry.ValueExists(p_wsName)) return false;
    return p_oRegistry.GetDataType(p_wsName) == static_cast<std::uint32_t>(p_kType);
}

// A stored integer as one of the enumeration's values; anything outside takes the default.
template <typename E>
E ReadRegEnumDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName, E p_kDefault, E p_kLast) {
    // The value is checked as a signed number before the cast, so a negative or too large one
    // cannot become an invalid enumerator. This works only for enumerations that run without gaps
    // from 0 to p_kLast, and p_kLast must be moved when an enumerator is added at the end.
    std::int32_t value = ReadRegIntegerDefault(p_oRegistry, p_wsName, p_kDefault);
    if (value < 0 || value > static_cast<std::int32_t>(p_kLast)) return p_kDefault;
    return static_cast<E>(value);
}

// A version part as a number; an empty or non-numeric part counts as 0.
std::int32_t VersionPartValue(const WideString& p_wsPart) {
    long long value = 0;
    // The range is tested on the 64-bit value before narrowing: "3000000000" gives 0 and not a
    // wrapped negative number.
    if (!TryWideToInt(p_wsPart, value) || value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// ---- read-with-default ---------------------------------------------------------------------

std::int32_t ReadRegIntegerDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName,
                                   std::int32_t p_iDefault) {
    // Only the type is checked here, not the range: whatever integer is stored is returned, and
    // callers that need limits apply them themselves, as ReadRegEnumDefault does.
    if (!HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtInteger)) return p_iDefault;
    return p_oRegistry.ReadInteger(p_wsName);
}

WideString ReadRegStringDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName,
                                WideStringView p_wsDefault) {
    // Both string types are accepted. A stored empty text counts as a value and is returned as
    // such; the default is used only when the value is missing or has another type.
    if (HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtString) ||
        HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtExpandString))
        return p_oRegistry.ReadString(p_wsName);
    return WideString(p_wsDefault);
}

bool ReadRegBoolDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName, bool p_bDefault) {
    // Booleans are looked for under the integer type, so a text such as "true" stored by hand
    // gives the default.
    if (!HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtInteger)) return p_bDefault;
    return p_oRegistry.ReadBool(p_wsName);
}

// ---- web-update method letters ---------------------------------------------------------------

TROVerIredevMethod StringToWebUpdateMethod(WideStringView p_wsValue) {
    // The length is tested first because the switch below reads character 0, which an empty text
    // does not have.
    if (p_wsValue.size() != 1)
        throw EQVInternalError(FormatWide(
            u"StringToWebUpdateMethod expected a string value of length 1, but instead it "
            u"received \"%s\".",
            {p_wsValue}));
    // Only the exact capitals match; "m" falls through to the exception below. LoadOptions catches
    // that exception and uses wumScheduled.
    switch (p_wsValue[0]) {
        case u'M': return wumManual;
        case u'A': return wumEveryLaunch;
        case u'S': return wumScheduled;
    }
    throw EQVInternalError(FormatWide(
        u"StringToWebUpdateMethod expected either M, A or S, but instead it received \"%s\".",
        {p_wsValue}));
}

WideString WebUpdateMethodToString(TROVerIredevMethod p_kMethod) {
    // The letters are the stored form and must stay the exact reverse of StringToWebUpdateMethod.
    // There is no default case, so a value outside the three falls out of the switch and reaches
    // the exception.
    switch (p_kMethod) {
        case wumManual: return u"M";
        case wumEveryLaunch: return u"A";
        case wumScheduled: return u"S";
    }
    throw EQVInternalError(FormatWide(
        u"WebUpdateMethod constant (%d) not handled by WebUpdateMethodToString",
        {static_cast<int>(p_kMethod)}));
}

// ---- version texts ---------------------------------------------------------------------------

bool ParseVersionText(WideStringView p_wsText, WideString& p_wsMajor, WideString& p_wsMinor,
                      WideString& p_wsThird, WideString& p_wsFourth) {
    constexpr WideStringView c_wsPrefix = u"Kestrova ";
    // The outputs are cleared before the text is examined, so a false result leaves all four
    // empty. For the same reason p_wsText must not be a view of one of the output strings.
    p_wsMajor.clear();
    p_wsMinor.clear();
    p_wsThird.clear();
    p_wsFourth.clear();
    // The comparison is exact, including case and the blank that ends the prefix. A text shorter
    // than the prefix is no problem: substr clamps the length, and the comparison then fails.
    if (p_wsText.substr(0, c_wsPrefix.size()) != c_wsPrefix) return false;
    WideString rest(p_wsText.substr(c_wsPrefix.size()));
    p_wsMajor = ExtractToken(rest, u".");
    p_wsMinor = ExtractToken(rest, u".");
    p_wsThird = ExtractToken(rest, u".");
    p_wsFourth = ExtractToken(rest, u".");
    return true;
}

WideString NormalizeVersionText(WideStringView p_wsText) {
    WideString parts[4];
    if (!ParseVersionText(p_wsText, parts[0], parts[1], parts[2], parts[3])) return u"";
    WideString result;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) result += u'.';
        // Padding makes plain text order agree with number order: "9" would sort after "10", but
        // "00009" sorts before "00010". The parts "7", "1", "2" and "34" become
        // "00007.00001.00002.00034". This holds for parts of up to five digits.
        result += PadLeft(parts[i], u'0', 5);
    }
    return result;
}

bool IsVersionTextNewer(WideStringView p_wsStored, WideStringView p_wsCurrent) {
    const WideString stored = NormalizeVersionText(p_wsStored);
    const WideString current = NormalizeVersionText(p_wsCurrent);
    // A stored text that is missing or lacks the prefix counts as older than any program version,
    // so a first run is reported as a new version. This test comes before the one on the current
    // text.
    if (stored.empty()) return true;
    // The current text is supplied by the program itself, so a bad one is a programming error and
    // raises an exception, unlike a bad stored text.
    if (current.empty())
        throw EQVInternalError(
            FormatWide(u"Unexpected internal error - version string invalid \"%s\"", {p_wsCurrent}));
    // Strictly greater: running the same version again is not newer, and an older program is not
    // either.
    return CompareStr(current, stored) > 0;
}

// ---- TAppOptions -------------------------------------------------------------------------------

TAppOptions::TAppOptions() : m_oDefaultProjectOptions(std::make_unique<TProjectOptions>()) {
    // These four values are the same defaults that LoadOptions uses for the missing values, so an
    // object that has not been loaded yet agrees with a load from an empty store on them. Change
    // them in both places.
    m_bIdentifyUnnamedDefaultNames = true;
    m_bDisabledConstraintsWarnings = true;
    m_bReopenLastProject = true;
    m_kLookAndFeel = bmsOffice11;
}

void TAppOptions::Assign(const TAppOptions& p_oAppOptions) {
    // Assigning an object to itself is a no-op, so the nested project options are never asked to
    // copy from themselves.
    if (&p_oAppOptions == this) return;
    const TAppOptions& src = p_oAppOptions;
    // Every option is copied by hand. A new field has to be added here, and in LoadOptions and
    // SaveToRegistry if it is to be stored; a field left out here silently keeps its old value in
    // the target.
    m_kChangeScriptDestination = src.m_kChangeScriptDestination;
    m_sChangeScriptSpecificFolder = src.m_sChangeScriptSpecificFolder;
    m_sChangeScriptSubfolder = src.m_sChangeScriptSubfolder;
    m_sCompareUtilFileName = src.m_sCompareUtilFileName;
    m_sCompareUtilCommandLine = src.m_sCompareUtilCommandLine;
    m_bCompareUtilEnabled = src.m_bCompareUtilEnabled;
    m_bCompareUtilIgnoreTrailingWhitespace = src.m_bCompareUtilIgnoreTrailingWhitespace;
    m_sExternalEditorFileName = src.m_sExternalEditorFileName;
    m_sEditorCommandLine = src.m_sEditorCommandLine;
    m_bDBRefAutoCompletion = src.m_bDBRefAutoCompletion;
    m_bShowObjectOwnerInTreeView = src.m_bShowObjectOwnerInTreeView;
    m_bFirstTimeRun = src.m_bFirstTimeRun;
    m_bFirstTimeNewVersion = src.m_bFirstTimeNewVersion;
    m_bWebUpdateUseProxy = src.m_bWebUpdateUseProxy;
    m_bWebUpdateDialup = src.m_bWebUpdateDialup;
    m_bSelectButton1IsDatabase = src.m_bSelectButton1IsDatabase;
    m_bSelectButton2IsDatabase = src.m_bSelectButton2IsDatabase;
    m_sFeedbackUserName = src.m_sFeedbackUserName;
    m_sFeedbackEmailAddress = src.m_sFeedbackEmailAddress;
    m_bChangeScriptOutputToOneFile = src.m_bChangeScriptOutputToOneFile;
    m_bChangeScriptUpdateDatabase = src.m_bChangeScriptUpdateDatabase;
    m_bDBExplorerIncludeSystemTables = src.m_bDBExplorerIncludeSystemTables;
    m_bMiscExcludeSystemTables = src.m_bMiscExcludeSystemTables;
    m_bMiscParseCheckConstraints = src.m_bMiscParseCheckConstraints;
    m_bIgnoreDupExtPropsInScript = src.m_bIgnoreDupExtPropsInScript;
    m_bIgnoreComputedTextParenDiffs = src.m_bIgnoreComputedTextParenDiffs;
    m_bMiscTreatCCAsEqual = src.m_bMiscTreatCCAsEqual;
    m_bExternalEditorEnabled = src.m_bExternalEditorEnabled;
    m_bUseDefaultEditor = src.m_bUseDefaultEditor;
    m_bCompareIncludeSupplSQLText = src.m_bCompareIncludeSupplSQLText;
    m_bUseWindowsTempFolder = src.m_bUseWindowsTempFolder;
    m_kLookAndFeelStatusIconSet = src.m_kLookAndFeelStatusIconSet;
    m_kWebUpdateMethod = src.m_kWebUpdateMethod;
    m_kLookAndFeel = src.m_kLookAndFeel;
    m_bUseLineLengthLimit = src.m_bUseLineLengthLimit;
    m_iSQLScriptLineLengthLimit = src.m_iSQLScriptLineLengthLimit;
    m_iADOCommandTimeout = src.m_iADOCommandTimeout;
    m_iWebUpdateScheduleDays = src.m_iWebUpdateScheduleDays;
    m_dtWebUpdateLastCheck = src.m_dtWebUpdateLastCheck;
    m_bDebugLogging = src.m_bDebugLogging;
    m_sDebugLogFile = src.m_sDebugLogFile;
    m_sReportTemplateFolder = src.m_sReportTemplateFolder;
    m_sSpecifiedTempFolder = src.m_sSpecifiedTempFolder;
    m_sWebUpdateProxyServer = src.m_sWebUpdateProxyServer;
    m_sMaxRunVersion = src.m_sMaxRunVersion;
    m_sWebUpdateSiteURL = src.m_sWebUpdateSiteURL;
    m_sFeedbackSiteURL = src.m_sFeedbackSiteURL;
    m_sFeedbackSiteURLExt = src.m_sFeedbackSiteURLExt;
    m_bIncludeFileGroupsInTransform = src.m_bIncludeFileGroupsInTransform;
    m_bIncludeFileGroupsInCompare = src.m_bIncludeFileGroupsInCompare;
    m_bUnicodeParsingErrorWarnings = src.m_bUnicodeParsingErrorWarnings;
    m_bUnicodeWarningDialog = src.m_bUnicodeWarningDialog;
    m_bDisabledConstraintsWarnings = src.m_bDisabledConstraintsWarnings;
    m_bReopenLastProject = src.m_bReopenLastProject;
    // These numbers describe the version that ran before. They are found by LoadMaxRunVersion and
    // not written by SaveToRegistry, so copying is how they reach another options object.
    m_iOldMajorVer = src.m_iOldMajorVer;
    m_iOldMinorVer = src.m_iOldMinorVer;
    m_iOldReleaseVer = src.m_iOldReleaseVer;
    m_iOldBuildVer = src.m_iOldBuildVer;
    m_bLastProjectWasUnnamed = src.m_bLastProjectWasUnnamed;
    m_bIgnoreSimpleConstraintDiffs = src.m_bIgnoreSimpleConstraintDiffs;
    m_bEnableFrameworkLogging = src.m_bEnableFrameworkLogging;
    m_bIdentifyUnnamedDefaultNames = src.m_bIdentifyUnnamedDefaultNames;
    // The content is copied into the object this instance already owns; the pointer is not
    // replaced. The two option objects therefore keep separate project options, and references to
    // this one's stay valid.
    m_oDefaultProjectOptions->Assign(*src.m_oDefaultProjectOptions);
}

TdxBarManagerStyle TAppOptions::GetEffectiveLookAndFeel(TdxBarManagerStyle p_kStyle) {
    // The colour support is asked for on each call and not remembered, so the answer follows the
    // current display.
    return GetEffectiveLookAndFeel(p_kStyle, GetColorsSupported());
}

TdxBarManagerStyle TAppOptions::GetEffectiveLookAndFeel(TdxBarManagerStyle p_kStyle,
                                                        int p_iColorsSupported) {
    // Only the XP and Office 11 styles are replaced: with a value of 2 bmsOffice11 becomes
    // bmsStandard, with 3 it is kept. The result is only returned; the user's stored choice in
    // m_kLookAndFeel does not change.
    if (p_iColorsSupported < 3 && (p_kStyle == bmsXP || p_kStyle == bmsOffice11)) return bmsStandard;
    return p_kStyle;
}

void TAppOptions::LoadFromRegistry(bool p_bFirstCallInSession) {
    // Set before any key is opened: if the options key cannot be opened, LoadOptions does not run
    // and the flag stays true, with the other options as they were.
    m_bFirstTimeRun = true;
    TKeyStore registry;
    registry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    // This has to come before the options key is opened, because it opens and closes a key of its
    // own on the same store object. Later loads in a session skip it, so the new-version flag and
    // the old version numbers keep the result of the first load.
    if (p_bFirstCallInSession) LoadMaxRunVersion(registry);
    // The options are one load: the hive file is looked at once for all of them.
    if (registry.OpenKey(c_wsAppOptionsKey, true)) {
        registry.HoldHiveForReading();
        LoadOptions(registry);
    }
    registry.CloseKey();
}

// The first load of a run compares the newest version that ever ran with this one. Only a
// newer program raises the stored text, so running an older release after a newer one leaves
// it alone. A stored text whose numbers are not numbers counts those numbers as 0.
void TAppOptions::LoadMaxRunVersion(TKeyStore& p_oRegistry) {
    // If the common key cannot be opened, the flag, the stored text and the old version numbers
    // all keep their previous values.
    if (!p_oRegistry.OpenKey(c_wsCommonOptionsKey, true)) return;
    // The member keeps the text as it was before this run, even when the store is raised below, so
    // it can still tell which version ran last.
    m_sMaxRunVersion = ReadRegStringDefault(p_oRegistry, u"MaxRunVersion", u"");
    if (IsVersionTextNewer(m_sMaxRunVersion, c_wsProductVersionText)) {
        m_bFirstTimeNewVersion = true;
        WideString major, minor, third, fourth;
        // Parsing fails when nothing was stored yet or the text lacks the prefix.
        // IsVersionTextNewer also returns true then, so this branch has to set the old numbers to
        // 0 to show that no earlier version is known.
        if (ParseVersionText(m_sMaxRunVersion, major, minor, third, fourth)) {
            m_iOldMajorVer = VersionPartValue(major);
            m_iOldMinorVer = VersionPartValue(minor);
            m_iOldBuildVer = VersionPartValue(third);
            m_iOldReleaseVer = VersionPartValue(fourth);
        } else {
            m_iOldMajorVer = m_iOldMinorVer = m_iOldBuildVer = m_iOldReleaseVer = 0;
        }
        // Written at once and not left to SaveToRegistry, so the next start of the same version
        // finds equal texts and clears the flag, even if the user never saves the options.
        p_oRegistry.WriteString(u"MaxRunVersion", c_wsProductVersionText);
    } else {
        m_bFirstTimeNewVersion = false;
    }
    p_oRegistry.CloseKey();
}

void TAppOptions::LoadOptions(TKeyStore& p_oRegistry) {
    // Expects the options key to be open already. The const reference keeps the reads below from
    // writing to the store; each value that is missing or of the wrong type takes its own default,
    // so one damaged value does not stop the rest.
    const TKeyStore& reg = p_oRegistry;
    auto readBool = [&](const char16_t* p_wsName, bool p_bDefault) {
        return ReadRegBoolDefault(reg, p_wsName, p_bDefault);
    };
    auto readText = [&](const char16_t* p_wsName, WideStringView p_wsDefault = u"") {
        return ReadRegStringDefault(reg, p_wsName, p_wsDefault);
    };

    // SaveToRegistry writes this value on every save, so its absence means that the options were
    // never saved under this key. Only its existence counts here; its content is read further
    // down.
    m_bFirstTimeRun = !reg.ValueExists(u"WebUpdateUseDialup");

    m_kChangeScriptDestination = ReadRegEnumDefault(reg, u"ChangeScriptDestination", csdNoScript,
                                                    csdSpecificFolder);
    // One change-script file is the only form there is; the stored value is not read.
    m_bChangeScriptOutputToOneFile = true;
    m_sChangeScriptSpecificFolder = readText(u"ChangeScriptSpecificFolder");
    m_sChangeScriptSubfolder = readText(u"ChangeScriptSubfolder");
    m_bChangeScriptUpdateDatabase = readBool(u"ChangeScriptUpdateDatabase", true);
    m_bDBExplorerIncludeSystemTables = readBool(u"DBExplorerIncludeSystemTables", false);
    // The default and the upper bound are different enumerators here: a stored number above
    // sisSourceAndTarget gives sisSourceAndTargetDim.
    m_kLookAndFeelStatusIconSet = ReadRegEnumDefault(reg, u"LookAndFeelStatusIconSet",
                                                     sisSourceAndTargetDim, sisSourceAndTarget);
    m_bMiscExcludeSystemTables = readBool(u"MiscExcludeSystemTables", true);
    m_bMiscParseCheckConstraints = readBool(u"MiscParseCheckConstraints", true);
    m_bIgnoreDupExtPropsInScript = readBool(u"IgnoreDupExtPropsInScript", true);
    m_bIgnoreComputedTextParenDiffs = readBool(u"IgnoreComputedTextParenDiffs", true);
    m_bIgnoreSimpleConstraintDiffs = readBool(u"IgnoreSimpleConstraintDiffs", true);
    m_bMiscTreatCCAsEqual = readBool(u"MiscTreatCCAsEqual", false);
    m_bExternalEditorEnabled = readBool(u"ExternalEditorEnabled", false);
    m_bUseDefaultEditor = readBool(u"UseDefaultEditor", true);
    m_sExternalEditorFileName = readText(u"ExternalEditorFileName");
    m_sEditorCommandLine = readText(u"EditorCommandLine");
    m_bCompareUtilEnabled = readBool(u"CompareUtilEnabled", false);
    m_sCompareUtilFileName = readText(u"CompareUtilFileName");
    m_sCompareUtilCommandLine = readText(u"CompareUtilCommandLine");
    m_bCompareUtilIgnoreTrailingWhitespace = readBool(u"CompareUtilIgnoreTrailingWhitespace", true);
    m_bCompareIncludeSupplSQLText = readBool(u"CompareIncludeSupplSQLText", true);
    // A stored integer is taken without a range check; 300 applies only when the value is missing
    // or not an integer. The line length limit (250) and the schedule days (1) work the same way.
    m_iADOCommandTimeout = ReadRegIntegerDefault(reg, u"ADOCommandTimeout", 300);
    m_bUseLineLengthLimit = readBool(u"UseLineLengthLimit", true);
    m_iSQLScriptLineLengthLimit = ReadRegIntegerDefault(reg, u"SQLScriptLineLengthLimit", 250);
    m_iWebUpdateScheduleDays = ReadRegIntegerDefault(reg, u"WebUpdateScheduleDays", 1);
    // A letter that is not one of ours is a damaged value: it takes the default, and the
    // remaining options still load.
    try {
        // A missing value reads as "S", so it ends in wumScheduled just as a damaged one does
        // through the catch.
        m_kWebUpdateMethod = StringToWebUpdateMethod(readText(u"WebUpdateMethod", u"S"));
    } catch (const EQVInternalError&) {
        m_kWebUpdateMethod = wumScheduled;
    }
    m_bWebUpdateUseProxy = readBool(u"WebUpdateUseProxy", false);
    m_sWebUpdateProxyServer = readText(u"WebUpdateProxyServer");
    m_bWebUpdateDialup = readBool(u"WebUpdateUseDialup", false);
    // The date is reset first and read only when the stored value is binary and exactly as long as
    // a double. Anything else leaves 0. The type test comes first, so the binary read runs only on
    // a value known to be binary.
    m_dtWebUpdateLastCheck = 0;
    if (HasValueOfType(reg, u"WebUpdateLastCheck", TKeyStoreDataType::kdtBinary) &&
        reg.ReadBinaryData(u"WebUpdateLastCheck").size() == sizeof(double))
        m_dtWebUpdateLastCheck = reg.ReadDateTime(u"WebUpdateLastCheck");
    m_sWebUpdateSiteURL = readText(u"WebUpdateSiteURL", QV_MAKER_SITE_URL);
    m_sFeedbackSiteURL = readText(u"FeedbackSiteURL", QV_MAKER_SITE_URL);
    m_sFeedbackSiteURLExt = readText(u"FeedbackSiteURLExt", u"/qvscripts/QVWebRedirector.dll");
    m_bUseWindowsTempFolder = readBool(u"UseWindowsTempFolder", true);
    m_sSpecifiedTempFolder = readText(u"SpecifiedTempFolder");
    WideString reportFolder = AppContext().DataFolder();
    // The emptiness test guards back(), which must not be called on an empty string. The slash is
    // added only when needed: a data folder "/data" and one written "/data/" both give
    // "/data/Reports".
    if (reportFolder.empty() || reportFolder.back() != u'/') reportFolder += u'/';
    m_sReportTemplateFolder = readText(u"ReportTemplateFolder", reportFolder + u"Reports");
    m_bSelectButton1IsDatabase = readBool(u"SelectButton1IsDatabase", true);
    m_bSelectButton2IsDatabase = readBool(u"SelectButton2IsDatabase", true);
    m_sFeedbackUserName = readText(u"FeedbackUserName");
    m_sFeedbackEmailAddress = readText(u"FeedbackEmailAddress");
    m_bDBRefAutoCompletion = readBool(u"DBRefAutoCompletion", true);
    m_bShowObjectOwnerInTreeView = readBool(u"ShowObjectOwnerInTreeView", true);
    m_bDebugLogging = readBool(u"TraceLog", false);
    // The default is worked out even when a file name is stored, because arguments are evaluated
    // before the call. A failing temporary folder therefore has to be handled inside
    // DefaultTraceLogFile, or it would end the whole load.
    m_sDebugLogFile = readText(u"TraceLogFile", DefaultTraceLogFile());
    m_bEnableFrameworkLogging = readBool(u"FrameworkLogging", false);
    m_bIdentifyUnnamedDefaultNames = readBool(u"IdentifyUnnamedDefaultNames", true);
    m_bIncludeFileGroupsInTransform = readBool(u"IncludeFileGroupsInTransform", false);
    m_bIncludeFileGroupsInCompare = readBool(u"IncludeFileGroupsInCompare", false);
    m_bUnicodeParsingErrorWarnings = readBool(u"UnicodeParsingErrorWarnings", false);
    m_bUnicodeWarningDialog = readBool(u"UnicodeWarningDialog", false);
    m_bDisabledConstraintsWarnings = readBool(u"DisabledConstraintsWarnings", true);
    m_bReopenLastProject = readBool(u"ReopenLastProject", true);
    // Works on the same open key; the project options are stored next to the others under names
    // with their own prefix.
    LoadDefaultProjectOptions(p_oRegistry);
    m_kLookAndFeel = ReadRegEnumDefault(reg, u"LookAndFeel", bmsOffice11, bmsUseLookAndFeel);
    m_bLastProjectWasUnnamed = readBool(u"LastProjectWasUnnamed", false);
}

// A kind switched off shows as sgoNone in the loaded set, so the set tells that the user
// narrowed the kinds even when the remaining ones are all chosen again later.
void TAppOptions::LoadDefaultProjectOptions(TKeyStore& p_oRegistry) {
    // The owned object is filled in place and not replaced, so references to it held elsewhere
    // remain valid after a reload.
    TProjectOptions& options = *m_oDefaultProjectOptions;
    options.SetScriptGenAllObjects(
        ReadRegBoolDefault(p_oRegistry, u"DefaultProjectOptionsGenAllObjects", false));
    TScriptGenObjectSet kinds;
    for (const TKindValue& kind : c_akKindValues) {
        // With nothing stored, the eight other kinds are on and extended properties are off. The
        // loaded set then holds those eight and also sgoNone, which stands for the one that is
        // off.
        const bool defaultOn = kind.m_kKind != sgoExtendedProps;
        kinds.Include(ReadRegBoolDefault(p_oRegistry, KindValueName(kind), defaultOn) ? kind.m_kKind
                                                                                      : sgoNone);
    }
    options.SetScriptGenObjects(kinds);
    // The lists are handed over to be changed directly; LoadPatterns clears each one first, so
    // patterns from an earlier load do not pile up.
    LoadPatterns(p_oRegistry, u"DefaultProjectOptionsInclude", options.IncludeObjects());
    LoadPatterns(p_oRegistry, u"DefaultProjectOptionsExclude", options.ExcludeObjects());
    options.SetDoNotPreserveDataOnTransform(
        ReadRegBoolDefault(p_oRegistry, u"DefaultProjectOptionsDoNotPreserveDataOnTransform", false));
}

void TAppOptions::SaveDefaultProjectOptions(TKeyStore& p_oRegistry) const {
    const TProjectOptions& options = *m_oDefaultProjectOptions;
    p_oRegistry.WriteBool(u"DefaultProjectOptionsGenAllObjects", options.ScriptGenAllObjects());
    // All nine kinds are written, the ones switched off as false. sgoNone has no value of its own:
    // the next load derives it from the false entries. If all nine are on, it is therefore gone
    // after a save and a load, even if the set still held it before.
    for (const TKindValue& kind : c_akKindValues)
        p_oRegistry.WriteBool(KindValueName(kind), options.ScriptGenObjects().Contains(kind.m_kKind));
    SavePatterns(p_oRegistry, u"DefaultProjectOptionsInclude", options.IncludeObjects());
    SavePatterns(p_oRegistry, u"DefaultProjectOptionsExclude", options.ExcludeObjects());
    p_oRegistry.WriteBool(u"DefaultProjectOptionsDoNotPreserveDataOnTransform",
                          options.DoNotPreserveDataOnTransform());
}

void TAppOptions::SaveToRegistry() const {
    TKeyStore reg;
    reg.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    // A load that cannot open the key keeps the present values quietly, but a save throws, so the
    // caller learns that nothing was stored.
    if (!reg.OpenKey(c_wsAppOptionsKey, true))
        throw EQVRegistryException(u"Unable to open the options key \"" + WideString(c_wsAppOptionsKey) + u"\"");
    // Enumerations are stored as their ordinals, so the order of the enumerators is part of the
    // stored layout: inserting one in the middle would change the meaning of values saved earlier.
    // The value names here must match those in LoadOptions letter for letter, or the option falls
    // back to its default on the next load.
    reg.WriteInteger(u"ChangeScriptDestination", m_kChangeScriptDestination);
    reg.WriteBool(u"ChangeScriptToOneFile", m_bChangeScriptOutputToOneFile);
    reg.WriteString(u"ChangeScriptSpecificFolder", m_sChangeScriptSpecificFolder);
    reg.WriteString(u"ChangeScriptSubfolder", m_sChangeScriptSubfolder);
    reg.WriteBool(u"ChangeScriptUpdateDatabase", m_bChangeScriptUpdateDatabase);
    reg.WriteBool(u"DBExplorerIncludeSystemTables", m_bDBExplorerIncludeSystemTables);
    reg.WriteInteger(u"LookAndFeelStatusIconSet", m_kLookAndFeelStatusIconSet);
    reg.WriteBool(u"MiscExcludeSystemTables", m_bMiscExcludeSystemTables);
    reg.WriteBool(u"MiscParseCheckConstraints", m_bMiscParseCheckConstraints);
    reg.WriteBool(u"IgnoreDupExtPropsInScript", m_bIgnoreDupExtPropsInScript);
    reg.WriteBool(u"IgnoreComputedTextParenDiffs", m_bIgnoreComputedTextParenDiffs);
    reg.WriteBool(u"IgnoreSimpleConstraintDiffs", m_bIgnoreSimpleConstraintDiffs);
    reg.WriteBool(u"MiscTreatCCAsEqual", m_bMiscTreatCCAsEqual);
    reg.WriteBool(u"ExternalEditorEnabled", m_bExternalEditorEnabled);
    reg.WriteBool(u"UseDefaultEditor", m_bUseDefaultEditor);
    reg.WriteString(u"ExternalEditorFileName", m_sExternalEditorFileName);
    reg.WriteString(u"EditorCommandLine", m_sEditorCommandLine);
    reg.WriteBool(u"CompareUtilEnabled", m_bCompareUtilEnabled);
    reg.WriteString(u"CompareUtilFileName", m_sCompareUtilFileName);
    reg.WriteString(u"CompareUtilCommandLine", m_sCompareUtilCommandLine);
    reg.WriteBool(u"CompareUtilIgnoreTrailingWhitespace", m_bCompareUtilIgnoreTrailingWhitespace);
    reg.WriteBool(u"CompareIncludeSupplSQLText", m_bCompareIncludeSupplSQLText);
    reg.WriteInteger(u"ADOCommandTimeout", m_iADOCommandTimeout);
    reg.WriteBool(u"UseLineLengthLimit", m_bUseLineLengthLimit);
    reg.WriteInteger(u"SQLScriptLineLengthLimit", m_iSQLScriptLineLengthLimit);
    reg.WriteInteger(u"WebUpdateScheduleDays", m_iWebUpdateScheduleDays);
    // Stored as a letter and not as an ordinal, so reordering this enumeration does not affect
    // saved options.
    reg.WriteString(u"WebUpdateMethod", WebUpdateMethodToString(m_kWebUpdateMethod));
    reg.WriteBool(u"WebUpdateUseProxy", m_bWebUpdateUseProxy);
    reg.WriteString(u"WebUpdateProxyServer", m_sWebUpdateProxyServer);
    // Besides holding the option, this value marks the options as saved: LoadOptions takes its
    // absence for a first run. Dropping or renaming it would make every start look like the first.
    reg.WriteBool(u"WebUpdateUseDialup", m_bWebUpdateDialup);
    // LoadOptions accepts this only as binary data of the size of a double, so the form written
    // and that check have to change together.
    reg.WriteDateTime(u"WebUpdateLastCheck", m_dtWebUpdateLastCheck);
    reg.WriteString(u"WebUpdateSiteURL", m_sWebUpdateSiteURL);
    reg.WriteString(u"FeedbackSiteURL", m_sFeedbackSiteURL);
    reg.WriteBool(u"UseWindowsTempFolder", m_bUseWindowsTempFolder);
    reg.WriteString(u"SpecifiedTempFolder", m_sSpecifiedTempFolder);
    reg.WriteString(u"ReportTemplateFolder", m_sReportTemplateFolder);
    reg.WriteBool(u"SelectButton1IsDatabase", m_bSelectButton1IsDatabase);
    reg.WriteBool(u"SelectButton2IsDatabase", m_bSelectButton2IsDatabase);
    reg.WriteString(u"FeedbackUserName", m_sFeedbackUserName);
    reg.WriteString(u"FeedbackEmailAddress", m_sFeedbackEmailAddress);
    reg.WriteBool(u"DBRefAutoCompletion", m_bDBRefAutoCompletion);
    reg.WriteBool(u"ShowObjectOwnerInTreeView", m_bShowObjectOwnerInTreeView);
    reg.WriteBool(u"TraceLog", m_bDebugLogging);
    reg.WriteString(u"TraceLogFile", m_sDebugLogFile);
    reg.WriteBool(u"FrameworkLogging", m_bEnableFrameworkLogging);
    reg.WriteBool(u"IdentifyUnnamedDefaultNames", m_bIdentifyUnnamedDefaultNames);
    reg.WriteBool(u"IncludeFileGroupsInTransform", m_bIncludeFileGroupsInTransform);
    reg.WriteBool(u"IncludeFileGroupsInCompare", m_bIncludeFileGroupsInCompare);
    reg.WriteBool(u"UnicodeParsingErrorWarnings", m_bUnicodeParsingErrorWarnings);
    reg.WriteBool(u"UnicodeWarningDialog", m_bUnicodeWarningDialog);
    reg.WriteBool(u"DisabledConstraintsWarnings", m_bDisabledConstraintsWarnings);
    reg.WriteBool(u"ReopenLastProject", m_bReopenLastProject);
    // Must run while the options key is still open, since it writes through the same store object.
    SaveDefaultProjectOptions(reg);
    reg.WriteInteger(u"LookAndFeel", m_kLookAndFeel);
    reg.WriteBool(u"LastProjectWasUnnamed", m_bLastProjectWasUnnamed);
    reg.CloseKey();
}

}  // namespace qv
