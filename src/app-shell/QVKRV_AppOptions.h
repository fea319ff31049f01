// The program's settings: TAppOptions (every user option, kept in the current user's key
// store), TProjectOptions and TKVProject (what one comparison project covers), and the
// process-wide settings objects (the options, the current project and its two copies, the
// upgrade warnings, the program folder) in one context that tests can reset. The copy of an
// older release's options and the removal of option keys are in QVKRV_RegistryUpgrade.h.
#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "QVKRV_AppOptionList.h"
#include "QVKRV_CompareOptions.h"
#include "QVSQLUtil_Common.h"
#include "QVText.h"
#include "QVVersion.h"
#include "QVWideStringList.h"

namespace qv {

class TKeyStore;

// ---- registry layout -------------------------------------------------------------------
// Key paths below the current user's root.
inline constexpr const char16_t* c_wsCommonOptionsKey = u"Software\\Quorvane\\Common\\Kestrova\\";
inline constexpr const char16_t* c_wsAppOptionsKey = u"Software\\Quorvane\\Kestrova-2.3";
// The product's own version text, as "MaxRunVersion" holds it.
inline constexpr const char16_t* c_wsProductVersionText = u"Kestrova 2.3";
// The version this build shows the user, from the build's version numbers: the main window's
// title, the about box, System Info, the message log file and feedback all say it.
inline constexpr const char16_t* c_wsVersionNumberText = u"" QV_VERSION_NUMBER_TEXT;    // "2.3.0"
inline constexpr const char16_t* c_wsVersionDisplayText = u"" QV_VERSION_DISPLAY_TEXT;  // "Kestrova 2.3.0 (build 0)"

// ---- enumerations (stored as their ordinal) --------------------------------------------
enum TChangeScriptDestination : std::uint8_t {
    csdNoScript,
    csdInputFolder,
    csdSubfolder,
    csdSpecificFolder,
};
enum TStatusIconSet : std::uint8_t {
    sisMissingAndExtra,
    sisSourceAndTargetDim,
    sisSourceAndTarget,
};
// Stored as one letter: "M", "A", "S".
enum TROVerIredevMethod : std::uint8_t {
    wumManual,
    wumEveryLaunch,
    wumScheduled,
};
// The toolbar style of the look-and-feel option.
enum TdxBarManagerStyle : std::uint8_t {
    bmsStandard,
    bmsEnhanced,
    bmsFlat,
    bmsXP,
    bmsOffice11,
    bmsUseLookAndFeel,
};

// ---- projects --------------------------------------------------------------------------

// Which object kinds a comparison covers and which names its wildcard patterns let in.
class TProjectOptions {
public:
    // Every kind but sgoNone chosen, no patterns, data preserved.
    TProjectOptions();
    virtual ~TProjectOptions() = default;
    TProjectOptions(const TProjectOptions&) = delete;
    TProjectOptions& operator=(const TProjectOptions&) = delete;

    // Both flags, the set and the pattern lists by content.
    void Assign(const TProjectOptions& p_oProjectOptions);
    // Flags and sets equal (sgoNone included), both pattern lists equal item by item
    // (exact, in order).
    bool Equals(const TProjectOptions& p_oProjectOptions) const;

    bool ScriptGenAllObjects() const { return m_bScriptGenAllObjects; }
    void SetScriptGenAllObjects(bool p_bValue) { m_bScriptGenAllObjects = p_bValue; }
    const TScriptGenObjectSet& ScriptGenObjects() const { return m_kScriptGenObjects; }
    void SetScriptGenObjects(const TScriptGenObjectSet& p_kValue) { m_kScriptGenObjects = p_kValue; }
    TQVStringList& IncludeObjects() { return m_oIncludeObjects; }
    const TQVStringList& IncludeObjects() const { return m_oIncludeObjects; }
    TQVStringList& ExcludeObjects() { return m_oExcludeObjects; }
    const TQVStringList& ExcludeObjects() const { return m_oExcludeObjects; }
    bool DoNotPreserveDataOnTransform() const { return m_bDoNotPreserveDataOnTransform; }
    void SetDoNotPreserveDataOnTransform(bool p_bValue) { m_bDoNotPreserveDataOnTransform = p_bValue; }

    // Every kind (sgoDefaults .. sgoExtendedProps) when ScriptGenAllObjects, else the
    // chosen set.
    TScriptGenObjectSet EffectiveScriptGenObjects() const;
    // False when an include pattern does not match, or an exclude pattern matches (wildcards
    // "*" and "?", letters ignoring case). Every include pattern must match.
    bool IsObjectIncluded(WideStringView p_wsText) const;
    // The same for an object of a schema (empty: dbo): a pattern with a point, such as
    // "dbo.usp*", matches "schema.name"; every pattern also matches the name alone.
    bool IsObjectIncluded(WideStringView p_wsSchema, WideStringView p_wsName) const;
    // The pattern lists as the reader of a comparison takes them.
    TQVObjectRules ObjectRules() const;
    // The chosen set, not the effective one.
    bool IsObjectTypeScripted(TScriptGenObject p_kScriptGenObject) const;
    // The effective set lacks one of defaults, procedures, rules, tables, triggers, user
    // types or views (functions and extended properties do not count).
    bool IsPartialComparison() const;

private:
    bool m_bScriptGenAllObjects = false;
    TScriptGenObjectSet m_kScriptGenObjects;
    TQVStringList m_oIncludeObjects;
    TQVStringList m_oExcludeObjects;
    bool m_bDoNotPreserveDataOnTransform = false;
};

// A comparison project: the two sides (script references) and the options.
class TKVProject {
public:
    TKVProject() = default;
    virtual ~TKVProject() = default;
    TKVProject(const TKVProject&) = delete;
    TKVProject& operator=(const TKVProject&) = delete;

    void Assign(const TKVProject& p_oProject);
    // Both references equal (exact) and the options Equals.
    bool Equals(const TKVProject& p_oProject) const;

    const WideString& SourceDBRef() const { return m_sSourceDBRef; }
    void SetSourceDBRef(const WideString& p_wsValue) { m_sSourceDBRef = p_wsValue; }
    const WideString& TargetDBRef() const { return m_sTargetDBRef; }
    void SetTargetDBRef(const WideString& p_wsValue) { m_sTargetDBRef = p_wsValue; }
    TProjectOptions& Options() { return m_oOptions; }
    const TProjectOptions& Options() const { return m_oOptions; }

private:
    WideString m_sSourceDBRef;
    WideString m_sTargetDBRef;
    TProjectOptions m_oOptions;
};

// ---- application options ---------------------------------------------------------------

// How an option is kept in the key store (see QVKRV_AppOptionList.h).
enum TOptionStore : std::uint8_t {
    osLoadAndSave,
    osLoadOnly,   // read, never written back
    osSaveOnly,   // written, while a load always gives the default
    osNotStored,  // found by the first load of a run, not kept
};

// An option's value as its getter returns it and its setter takes it.
template <typename T>
using TOptionArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// Every user setting. Loading never fails on a stored value: a value that is missing, of
// another kind or unreadable takes its default and loading goes on.
class TAppOptions {
public:
    // The values before any load (the list's Initial column: IdentifyUnnamedDefaultNames,
    // DisabledConstraintsWarnings and ReopenLastProject true, LookAndFeel bmsOffice11,
    // everything else zero, false or empty); default project options as a new TProjectOptions.
    TAppOptions();
    ~TAppOptions() = default;
    TAppOptions(const TAppOptions&) = delete;
    TAppOptions& operator=(const TAppOptions&) = delete;

    // Every field; the default project options by content.
    void Assign(const TAppOptions& p_oAppOptions);

    // Reads every option from the key store. With p_bFirstCallInSession it first compares
    // "MaxRunVersion" with this version and raises it (never lowers it); the first-run flags
    // and the old-version numbers come from that step.
    void LoadFromRegistry(bool p_bFirstCallInSession);
    void SaveToRegistry() const;
    // Copies an older release's options into this version's key after an upgrade; warning
    // texts for the user go to p_oWarnings. Defined in QVKRV_RegistryUpgrade.cpp.
    void CopyOldRegistryEntries(std::vector<WideString>& p_oWarnings);

    bool IsFirstTimeRun() const { return m_bFirstTimeRun; }
    bool IsFirstTimeRunNewVersion() const { return m_bFirstTimeNewVersion; }
    const WideString& MaxRunVersion() const { return m_sMaxRunVersion; }

    // bmsXP and bmsOffice11 fall back to bmsStandard on a display below 16 bits per pixel
    // (colour-depth class below 3, GetColorsSupported); every other style is returned
    // unchanged. The second form takes the colour-depth class as given.
    static TdxBarManagerStyle GetEffectiveLookAndFeel(TdxBarManagerStyle p_kStyle);
    static TdxBarManagerStyle GetEffectiveLookAndFeel(TdxBarManagerStyle p_kStyle,
                                                      int p_iColorsSupported);

    TProjectOptions& DefaultProjectOptions() { return *m_oDefaultProjectOptions; }
    const TProjectOptions& DefaultProjectOptions() const { return *m_oDefaultProjectOptions; }

    // One getter Name() and one setter SetName() per row of the list.
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    TOptionArg<Type> Name() const { return Field; }                                                     \
    void Set##Name(TOptionArg<Type> p_Value) { Field = p_Value; }
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION

private:
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    Type Field = Initial;
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    bool m_bFirstTimeRun = false;
    bool m_bFirstTimeNewVersion = false;
    WideString m_sMaxRunVersion;
    std::unique_ptr<TProjectOptions> m_oDefaultProjectOptions;

    void LoadMaxRunVersion(TKeyStore& p_oRegistry);
    void LoadOptions(TKeyStore& p_oRegistry);
    void LoadDefaultProjectOptions(TKeyStore& p_oRegistry);
    void SaveDefaultProjectOptions(TKeyStore& p_oRegistry) const;
};

// The comparison settings the options and the project's rules hold now: what a comparison is
// handed when it starts.
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions);
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject);

// "M", "A", "S" (exact upper case). Anything else raises EQVInternalError with
// "StringToWebUpdateMethod expected a string value of length 1, but instead it received
// "%s"." or "... expected either M, A or S, but instead it received "%s".".
TROVerIredevMethod StringToWebUpdateMethod(WideStringView p_wsValue);
// A value outside the enumeration raises EQVInternalError.
WideString WebUpdateMethodToString(TROVerIredevMethod p_kMethod);

// The stored value when the open key holds it with the expected kind, else the default.
std::int32_t ReadRegIntegerDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName,
                                   std::int32_t p_iDefault);
WideString ReadRegStringDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName,
                                WideStringView p_wsDefault);
bool ReadRegBoolDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName, bool p_bDefault);

// ---- version texts ("Kestrova 2.3") -----------------------------------------------------
// True when the text starts with "Kestrova " (exact case); the rest is cut at "." into up to
// four parts, parts beyond the text empty.
bool ParseVersionText(WideStringView p_wsText, WideString& p_wsMajor, WideString& p_wsMinor,
                      WideString& p_wsThird, WideString& p_wsFourth);
// Four parts zero-filled to 5 characters joined by "."; empty when the text does not parse.
WideString NormalizeVersionText(WideStringView p_wsText);
// True when the current version is newer than the stored one, or the stored text is absent
// or not ours. An unusable current text raises EQVInternalError.
bool IsVersionTextNewer(WideStringView p_wsStored, WideStringView p_wsCurrent);

// ---- logging configuration ----------------------------------------------------------------
enum TSpecialFolder : std::uint8_t {
    sfLocalAppData,  // per-user application data: $XDG_DATA_HOME, else ~/.local/share
};
// The folder's path, empty when it cannot be determined.
WideString GetSpecialFolderPath(TSpecialFolder p_kFolder);
// The per-user configuration file ".../Quorvane/Kestrova/QVKSVA.l4d"; missing folders of
// the path are created.
WideString GetLogConfigFileName();
// "QVKSVA.l4d" in the program's data folder (TAppContext::DataFolder), else beside the
// running program.
WideString GetDefaultLogConfigFileName();
// Copies the program's configuration file to the per-user place when that file is missing;
// an existing file is never touched, and any failure is ignored.
void EnsureLogConfigFile();

// ---- the process-wide settings objects ---------------------------------------------------

// Always holds: the options and the current project exist; the saved-state and the
// comparison-run copies are absent until made.
class TAppContext {
public:
    TAppContext();
    TAppContext(const TAppContext&) = delete;
    TAppContext& operator=(const TAppContext&) = delete;

    TAppOptions& Options() { return *m_oOptions; }
    TKVProject& CurrentProject() { return *m_oCurrentProject; }
    TKVProject* SavedProjectState() { return m_oSavedProjectState.get(); }
    TKVProject* CompareProjectState() { return m_oCompareProjectState.get(); }
    // The folder of the running program; the shell sets it before the first options load.
    const WideString& ProgramFolder() const { return m_wsProgramFolder; }
    void SetProgramFolder(const WideString& p_wsFolder) { m_wsProgramFolder = p_wsFolder; }
    // The folder of the files the program ships with (report templates, the logging
    // configuration, the help file): the program folder unless the shell set another.
    const WideString& DataFolder() const { return m_wsDataFolder.empty() ? m_wsProgramFolder : m_wsDataFolder; }
    void SetDataFolder(const WideString& p_wsFolder) { m_wsDataFolder = p_wsFolder; }
    // Texts CopyOldRegistryEntries adds for the shell to show.
    std::vector<WideString>& UpgradeWarnings() { return m_oUpgradeWarnings; }

    // Frees the current project and makes a new, empty one.
    void NewCurrentProject();
    // Copies the current project into the saved-state copy (made when absent).
    void SaveProjectState();
    // Copies the current project into the comparison-run copy (made when absent).
    void SaveCompareProjectState();
    void ClearCompareProjectState();
    // True without a saved state, else when the current project differs from it.
    bool IsProjectModified() const;

private:
    std::unique_ptr<TAppOptions> m_oOptions;
    std::unique_ptr<TKVProject> m_oCurrentProject;
    std::unique_ptr<TKVProject> m_oSavedProjectState;
    std::unique_ptr<TKVProject> m_oCompareProjectState;
    WideString m_wsProgramFolder;
    WideString m_wsDataFolder;
    std::vector<WideString> m_oUpgradeWarnings;
};

// The one context of the process. No locks: parsing, comparing and the shell share one
// thread.
TAppContext& AppContext();
// Replaces the context by a fresh one (tests; references taken before are invalid).
void ResetAppContext();

// Shorthands for the objects most callers need.
inline TAppOptions& AppOptions() { return AppContext().Options(); }
inline TKVProject& CurrentProject() { return AppContext().CurrentProject(); }

}  // namespace qv
