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
    // The trace log is optional, so a temporary folder that cannot be found does not raise an
    // error here. The bare file name is used instead, which is relative to the current directory.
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
    // The kind to include in the set, and below it the last part of its value name.
    TScriptGenObject m_kKind;
    const char16_t* m_wsName;
};
// Load and save both walk this table, so a kind is read under the same name it was written.
// Changing a text here leaves values already stored under the old name unread. Note that sgoUDTs
// is stored as "UDDTs".
constexpr TKindValue c_akKindValues[] = {
    {sgoDefaults, u"Defaults"},
    {sgoFunctions, u"Functions"},
    {sgoProcs, u"Procs"},
    {sgoRules, u"Rules"},
    {sgoTables, u"Tables"},
    {sgoTriggers, u"Triggers"},
    {sgoUDTs, u"UDDTs"},
    {sgoViews, u"Views"},
    {sgoExtendedProps, u"ExtendedProps"},
};

WideString KindValueName(const TKindValue& p_oKind) {
    return WideString(u"DefaultProjectOptionsScriptGenObjects.") + p_oKind.m_wsName;
}

// A list is stored as "<prefix>Count" plus one hex text per pattern, "<prefix>Item0",
// "<prefix>Item1" and so on. The list is cleared first, so a missing count leaves it empty rather
// than with its earlier patterns. A count of the wrong kind reads as 0, and with 0 or a negative
// count the loop does not run.
void LoadPatterns(const TKeyStore& p_oRegistry, const WideString& p_wsPrefix, TQVStringList& p_oList) {
    p_oList.Clear();
    const WideString countName = p_wsPrefix + u"Count";
    if (!p_oRegistry.ValueExists(countName)) return;
    const std::int32_t count = ReadRegIntegerDefault(p_oRegistry, countName, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        WideString hex = ReadRegStringDefault(p_oRegistry, p_wsPrefix + u"Item" + IntToWide(i), u"");
        p_oList.Add(HexToWideStr(hex));
    }
}

// Items past the new count are not deleted, and the count keeps them from being read. After saving
// three patterns and then one, Item1 and Item2 are still in the key, but LoadPatterns stops after
// Item0.
void SavePatterns(TKeyStore& p_oRegistry, const WideString& p_wsPrefix, const TQVStringList& p_oList) {
    p_oRegistry.WriteInteger(p_wsPrefix + u"Count", p_oList.Count());
    for (int i = 0; i < p_oList.Count(); ++i)
        p_oRegistry.WriteString(p_wsPrefix + u"Item" + IntToWide(i), WideStrToHex(p_oList.WideStrings(i)));
}

// The typed reads below go through this test first, so a value of another kind leads to the
// default instead of a read of the wrong type.
bool HasValueOfType(const TKeyStore& p_oRegistry, WideStringView p_wsName, TKeyStoreDataType p_kType) {
    if (!p_oRegistry.ValueExists(p_wsName)) return false;
    return p_oRegistry.GetDataType(p_wsName) == static_cast<std::uint32_t>(p_kType);
}

// A stored integer as one of the enumeration's values; anything outside takes the default.
template <typename E>
E ReadRegEnumDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName, E p_kDefault, E p_kLast) {
    // The range is tested on the full integer, before the cast. The enumerations are one byte
    // wide, so a stored 256 would otherwise turn into 0 and pass as the first value. With
    // csdSpecificFolder (3) as the last value, 3 is kept while 4 and -1 give the default. The test
    // relies on the values running from 0 without gaps.
    std::int32_t value = ReadRegIntegerDefault(p_oRegistry, p_wsName, p_kDefault);
    if (value < 0 || value > static_cast<std::int32_t>(p_kLast)) return p_kDefault;
    return static_cast<E>(value);
}

// One option read with its default and written, by the value's kind. An enumeration is kept
// as its ordinal, the web-update method as its letter, a date as its eight bytes.
TChangeScriptDestination LastValue(TChangeScriptDestination) { return csdSpecificFolder; }
// The argument only selects the overload; its value is not used. An enumerator added at the end of
// one of these enumerations must be named here too, or its stored ordinal is taken as out of range
// and loads as the default.
TStatusIconSet LastValue(TStatusIconSet) { return sisSourceAndTarget; }
TdxBarManagerStyle LastValue(TdxBarManagerStyle) { return bmsUseLookAndFeel; }

// The type of the default selects the overload, which is why LoadOptions converts each default to
// the option's own type before the call.
bool ReadOption(const TKeyStore& p_oRegistry, const char16_t* p_wsName, bool p_bDefault) {
    return ReadRegBoolDefault(p_oRegistry, p_wsName, p_bDefault);
}
std::int32_t ReadOption(const TKeyStore& p_oRegistry, const char16_t* p_wsName, std::int32_t p_iDefault) {
    return ReadRegIntegerDefault(p_oRegistry, p_wsName, p_iDefault);
}
WideString ReadOption(const TKeyStore& p_oRegistry, const char16_t* p_wsName, const WideString& p_wsDefault) {
    return ReadRegStringDefault(p_oRegistry, p_wsName, p_wsDefault);
}
// A date counts only as a binary value of exactly eight bytes, the size of a double. Any other
// kind or length gives the default, so ReadDateTime is not called on a value it cannot fill a
// double from.
double ReadOption(const TKeyStore& p_oRegistry, const char16_t* p_wsName, double p_dtDefault) {
    if (HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtBinary) &&
        p_oRegistry.ReadBinaryData(p_wsName).size() == sizeof(double))
        return p_oRegistry.ReadDateTime(p_wsName);
    return p_dtDefault;
}
// A letter that is not one of ours is a damaged value: it takes the default, and the
// remaining options still load.
TROVerIredevMethod ReadOption(const TKeyStore& p_oRegistry, const char16_t* p_wsName, TROVerIredevMethod p_kDefault) {
    // The default goes in as its letter, so a missing value comes back through the same conversion
    // as a stored one.
    try {
        return StringToWebUpdateMethod(ReadRegStringDefault(p_oRegistry, p_wsName, WebUpdateMethodToString(p_kDefault)));
    } catch (const EQVInternalError&) {
        return p_kDefault;
    }
}
// Takes the enumerations kept as ordinals. The web-update method has a plain overload above, which
// is preferred to a template on an equal match. A new enumeration type needs its own LastValue,
// otherwise this does not compile.
template <typename E>
requires std::is_enum_v<E>
    E ReadOption(const TKeyStore& p_oRegistry, const char16_t* p_wsName, E p_kDefault) {
    return ReadRegEnumDefault(p_oRegistry, p_wsName, p_kDefault, LastValue(p_kDefault));
}

// The type of the field selects the overload, as in ReadOption. Each overload must write the kind
// its reader accepts, or the option would load as its default every time.
void WriteOption(TKeyStore& p_oRegistry, const char16_t* p_wsName, bool p_bValue) {
    p_oRegistry.WriteBool(p_wsName, p_bValue);
}
void WriteOption(TKeyStore& p_oRegistry, const char16_t* p_wsName, std::int32_t p_iValue) {
    p_oRegistry.WriteInteger(p_wsName, p_iValue);
}
void WriteOption(TKeyStore& p_oRegistry, const char16_t* p_wsName, const WideString& p_wsValue) {
    p_oRegistry.WriteString(p_wsName, p_wsValue);
}
void WriteOption(TKeyStore& p_oRegistry, const char16_t* p_wsName, double p_dtValue) {
    p_oRegistry.WriteDateTime(p_wsName, p_dtValue);
}
// A value outside the enumeration raises EQVInternalError from the conversion, before anything is
// written for this option.
void WriteOption(TKeyStore& p_oRegistry, const char16_t* p_wsName, TROVerIredevMethod p_kValue) {
    p_oRegistry.WriteString(p_wsName, WebUpdateMethodToString(p_kValue));
}
// The ordinal is the stored form, so reordering an enumeration changes the meaning of values
// already in the key.
template <typename E>
requires std::is_enum_v<E>
void WriteOption(TKeyStore& p_oRegistry, const char16_t* p_wsName, E p_kValue) {
    p_oRegistry.WriteInteger(p_wsName, static_cast<std::int32_t>(p_kValue));
}

// The default report folder: "Reports" in the program's data folder.
WideString DefaultReportTemplateFolder() {
    // The separator is added only when the folder does not already end with one. The test for an
    // empty text comes first because back() needs at least one character.
    WideString reportFolder = AppContext().DataFolder();
    if (reportFolder.empty() || reportFolder.back() != u'/') reportFolder += u'/';
    return reportFolder + u"Reports";
}

// A version part as a number; an empty or non-numeric part counts as 0.
std::int32_t VersionPartValue(const WideString& p_wsPart) {
    // The number is read in a wider type and checked before it is narrowed, so a part such as
    // "3000000000" gives 0 and not a wrapped negative number.
    long long value = 0;
    if (!TryWideToInt(p_wsPart, value) || value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// ---- read-with-default ---------------------------------------------------------------------

std::int32_t ReadRegIntegerDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName,
                                   std::int32_t p_iDefault) {
    // There is no conversion between kinds: a number stored as text gives the default.
    if (!HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtInteger)) return p_iDefault;
    return p_oRegistry.ReadInteger(p_wsName);
}

WideString ReadRegStringDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName,
                                WideStringView p_wsDefault) {
    // Both string kinds are accepted, plain and expandable.
    if (HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtString) ||
        HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtExpandString))
        return p_oRegistry.ReadString(p_wsName);
    return WideString(p_wsDefault);
}

bool ReadRegBoolDefault(const TKeyStore& p_oRegistry, WideStringView p_wsName, bool p_bDefault) {
    // A flag is kept as an integer, so that is the kind tested for.
    if (!HasValueOfType(p_oRegistry, p_wsName, TKeyStoreDataType::kdtInteger)) return p_bDefault;
    return p_oRegistry.ReadBool(p_wsName);
}

// ---- web-update method letters ---------------------------------------------------------------

TROVerIredevMethod StringToWebUpdateMethod(WideStringView p_wsValue) {
    // The length is checked first so that the index below has a character to read.
    if (p_wsValue.size() != 1)
        throw EQVInternalError(FormatWide(
            u"StringToWebUpdateMethod expected a string value of length 1, but instead it "
            u"received \"%s\".",
            {p_wsValue}));
    switch (p_wsValue[0]) {
        case u'M': return wumManual;
        case u'A': return wumEveryLaunch;
        case u'S': return wumScheduled;
    }
    // Reached by any other single character, lower-case "m", "a" and "s" included.
    throw EQVInternalError(FormatWide(
        u"StringToWebUpdateMethod expected either M, A or S, but instead it received \"%s\".",
        {p_wsValue}));
}

WideString WebUpdateMethodToString(TROVerIredevMethod p_kMethod) {
    switch (p_kMethod) {
        case wumManual: return u"M";
        case wumEveryLaunch: return u"A";
        case wumScheduled: return u"S";
    }
    // The switch has no default branch; a number cast to the enumeration from outside its three
    // values ends up here.
    throw EQVInternalError(FormatWide(
        u"WebUpdateMethod constant (%d) not handled by WebUpdateMethodToString",
        {static_cast<int>(p_kMethod)}));
}

// ---- version texts ---------------------------------------------------------------------------

bool ParseVersionText(WideStringView p_wsText, WideString& p_wsMajor, WideString& p_wsMinor,
                      WideString& p_wsThird, WideString& p_wsFourth) {
    // The space belongs to the prefix, so the first part starts directly with the number. The
    // outputs are cleared before the test, so a text that is refused leaves all four empty.
    // "Kestrova 2.3" gives "2", "3" and two empty parts.
    constexpr WideStringView c_wsPrefix = u"Kestrova ";
    p_wsMajor.clear();
    p_wsMinor.clear();
    p_wsThird.clear();
    p_wsFourth.clear();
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
        result += PadLeft(parts[i], u'0', 5);
    }
    return result;
}

bool IsVersionTextNewer(WideStringView p_wsStored, WideStringView p_wsCurrent) {
    const WideString stored = NormalizeVersionText(p_wsStored);
    const WideString current = NormalizeVersionText(p_wsCurrent);
    // A stored text that does not parse settles the answer before the current one is looked at.
    if (stored.empty()) return true;
    if (current.empty())
        throw EQVInternalError(
            FormatWide(u"Unexpected internal error - version string invalid \"%s\"", {p_wsCurrent}));
    // Strictly greater, so a second run of the same version does not count as new.
    return CompareStr(current, stored) > 0;
}

// ---- TAppOptions -------------------------------------------------------------------------------

TAppOptions::TAppOptions() : m_oDefaultProjectOptions(std::make_unique<TProjectOptions>()) {}

void TAppOptions::Assign(const TAppOptions& p_oAppOptions) {
    // The macro below writes one assignment per row of the option list, so a new row is copied
    // without a change here. Members that are not rows must be added by hand, like those after the
    // list.
    if (&p_oAppOptions == this) return;
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    Field = p_oAppOptions.Field;
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    m_bFirstTimeRun = p_oAppOptions.m_bFirstTimeRun;
    m_bFirstTimeNewVersion = p_oAppOptions.m_bFirstTimeNewVersion;
    m_sMaxRunVersion = p_oAppOptions.m_sMaxRunVersion;
    // The contents are copied into this object's own TProjectOptions. The two objects share
    // nothing through the pointer, and references from DefaultProjectOptions() stay valid.
    m_oDefaultProjectOptions->Assign(*p_oAppOptions.m_oDefaultProjectOptions);
}

TdxBarManagerStyle TAppOptions::GetEffectiveLookAndFeel(TdxBarManagerStyle p_kStyle) {
    return GetEffectiveLookAndFeel(p_kStyle, GetColorsSupported());
}

TdxBarManagerStyle TAppOptions::GetEffectiveLookAndFeel(TdxBarManagerStyle p_kStyle,
                                                        int p_iColorsSupported) {
    // For example, class 2 turns bmsXP into bmsStandard but leaves bmsFlat as it is.
    if (p_iColorsSupported < 3 && (p_kStyle == bmsXP || p_kStyle == bmsOffice11)) return bmsStandard;
    return p_kStyle;
}

// The version step opens and closes its own key on the same store object, so it has to finish
// before the options key is opened. If the options key cannot be opened, the options keep the
// values they had and the run counts as the first.
void TAppOptions::LoadFromRegistry(bool p_bFirstCallInSession) {
    m_bFirstTimeRun = true;
    TKeyStore registry;
    registry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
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
    // Without the common key the version flag, text and numbers stay as they were.
    if (!p_oRegistry.OpenKey(c_wsCommonOptionsKey, true)) return;
    m_sMaxRunVersion = ReadRegStringDefault(p_oRegistry, u"MaxRunVersion", u"");
    if (IsVersionTextNewer(m_sMaxRunVersion, c_wsProductVersionText)) {
        m_bFirstTimeNewVersion = true;
        WideString major, minor, third, fourth;
        // The old numbers come from the text read above, before the key is overwritten. With
        // "Kestrova 1.9" stored they become 1, 9, 0 and 0. The member is not updated after the
        // write, so MaxRunVersion() still returns "Kestrova 1.9" for the rest of this run.
        if (ParseVersionText(m_sMaxRunVersion, major, minor, third, fourth)) {
            m_iOldMajorVer = VersionPartValue(major);
            m_iOldMinorVer = VersionPartValue(minor);
            m_iOldBuildVer = VersionPartValue(third);
            m_iOldReleaseVer = VersionPartValue(fourth);
        } else {
            // The case of a first installation, or of a stored text without the product prefix.
            m_iOldMajorVer = m_iOldMinorVer = m_iOldBuildVer = m_iOldReleaseVer = 0;
        }
        p_oRegistry.WriteString(u"MaxRunVersion", c_wsProductVersionText);
    } else {
        m_bFirstTimeNewVersion = false;
    }
    p_oRegistry.CloseKey();
}

void TAppOptions::LoadOptions(TKeyStore& p_oRegistry) {
    const TKeyStore& reg = p_oRegistry;
    // The presence of this one value shows that the key already holds options; what it contains
    // does not matter here.
    m_bFirstTimeRun = !reg.ValueExists(u"WebUpdateUseDialup");
// Each row becomes one read or one reset. A save-only option goes back to its default on every
// load. An osNotStored row matches neither branch and keeps its value, so the old-version numbers
// set by LoadMaxRunVersion survive this step. Both branches are compiled for each row, so every
// option type needs a ReadOption overload.
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    if (Store == osLoadAndSave || Store == osLoadOnly)                                                  \
        Field = ReadOption(reg, Key, Type(Default));                                                    \
    else if (Store == osSaveOnly)                                                                       \
        Field = Default;
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    LoadDefaultProjectOptions(p_oRegistry);
}

// A kind switched off shows as sgoNone in the loaded set, so the set tells that the user
// narrowed the kinds even when the remaining ones are all chosen again later.
void TAppOptions::LoadDefaultProjectOptions(TKeyStore& p_oRegistry) {
    TProjectOptions& options = *m_oDefaultProjectOptions;
    options.SetScriptGenAllObjects(
        ReadRegBoolDefault(p_oRegistry, u"DefaultProjectOptionsGenAllObjects", false));
    TScriptGenObjectSet kinds;
    for (const TKindValue& kind : c_akKindValues) {
        // Extended properties are the one kind that is off unless the key says otherwise. With
        // nothing stored, the set therefore holds the eight other kinds and sgoNone.
        const bool defaultOn = kind.m_kKind != sgoExtendedProps;
        kinds.Include(ReadRegBoolDefault(p_oRegistry, KindValueName(kind), defaultOn) ? kind.m_kKind
                                                                                      : sgoNone);
    }
    options.SetScriptGenObjects(kinds);
    // The accessors return references, so the lists are filled in place and their earlier patterns
    // are dropped.
    LoadPatterns(p_oRegistry, u"DefaultProjectOptionsInclude", options.IncludeObjects());
    LoadPatterns(p_oRegistry, u"DefaultProjectOptionsExclude", options.ExcludeObjects());
    options.SetDoNotPreserveDataOnTransform(
        ReadRegBoolDefault(p_oRegistry, u"DefaultProjectOptionsDoNotPreserveDataOnTransform", false));
}

// sgoNone has no entry in the kind table and is not written. The next load puts it back when at
// least one kind is stored as off.
void TAppOptions::SaveDefaultProjectOptions(TKeyStore& p_oRegistry) const {
    const TProjectOptions& options = *m_oDefaultProjectOptions;
    p_oRegistry.WriteBool(u"DefaultProjectOptionsGenAllObjects", options.ScriptGenAllObjects());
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
    // A load falls back quietly when its key does not open, but a save raises an error, so the
    // caller learns that the settings were not kept.
    if (!reg.OpenKey(c_wsAppOptionsKey, true))
        throw EQVRegistryException(u"Unable to open the options key \"" + WideString(c_wsAppOptionsKey) + u"\"");
// Load-only and not-stored rows are skipped. "MaxRunVersion" is not written here either;
// LoadMaxRunVersion does that itself.
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    if (Store == osLoadAndSave || Store == osSaveOnly) WriteOption(reg, Key, Field);
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    SaveDefaultProjectOptions(reg);
    reg.CloseKey();
}

// ---- the comparison settings -----------------------------------------------------------------

namespace {

// The Setting column holds either a pointer to a member of TQVCompareOptions or nullptr for an
// option that does not affect a comparison. For nullptr the assignment is discarded at compile
// time, where it would not be valid code.
template <typename M, typename V>
void TakeSetting(TQVCompareOptions& p_oSettings, M p_pSetting, const V& p_Value) {
    if constexpr (!std::is_same_v<M, std::nullptr_t>) p_oSettings.*p_pSetting = p_Value;
}

}  // namespace

// Values are read through the getters because this is not a member of TAppOptions. Settings that
// no row points to keep what TQVCompareOptions starts with.
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions) {
    TQVCompareOptions oResult;
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    TakeSetting(oResult, Setting, p_oOptions.Name());
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    return oResult;
}

// Adds the project's include and exclude patterns, which the form above leaves at their initial
// state.
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject) {
    TQVCompareOptions oResult = CompareOptionsOf(p_oOptions);
    oResult.m_oObjectRules = p_oProject.ObjectRules();
    return oResult;
}

}  // namespace qv
