// Application options in the key store: defaults, the version check of the first load, the
// round trip through save and load, and damaged stored values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <type_traits>

#include "QVCommonExceptions.h"
#include "QVKRV_AppOptions.h"
#include "QVKeyStore.h"
#include "QVTestSupport.h"
#include "QVWinStd.h"

namespace qv {
namespace {

// Wide texts are compared as UTF-8, so the expected values can be plain narrow literals and a
// failed check prints readable text.
std::string Text(const WideString& s) { return WideToUtf8(s); }

// Each test gets a key store of its own and a fresh settings context.
class AppOptionsTest : public ::testing::Test {
protected:
    // The registry directory is set before the context is reset, so whatever the new context reads
    // comes from this test's own folder. The program folder must follow the reset, because it
    // belongs to the context; the default report folder checked below is derived from it.
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.path().c_str(), 1);
        ResetAppContext();
        AppContext().SetProgramFolder(u"/opt/kestrova");
    }
    // The context is dropped again so that no later test sees this program folder. The temporary
    // directory still exists here: the fixture's members are destroyed only after TearDown.
    void TearDown() override {
        ResetAppContext();
        ::unsetenv("QV_REGISTRY_DIR");
    }

    // Writes values into a key of the current user's hive.
    static TKeyStore OpenKey(const char16_t* p_wsKey) {
        // Several tests write values before any options were saved, so the key has to be created
        // on demand. The check is an EXPECT because a gtest ASSERT cannot be used in a function
        // that returns a value.
        TKeyStore reg;
        reg.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        EXPECT_TRUE(reg.OpenKey(p_wsKey, true));
        return reg;
    }

    test::TempDir m_oDir;
};

// These are the values the constructor gives, and they are not the same as the defaults a load
// gives: the command timeout is 0 here but 300 after loading an empty store, and
// MiscParseCheckConstraints goes from false to true.
TEST_F(AppOptionsTest, ValuesBeforeAnyLoad) {
    TAppOptions options;
    EXPECT_TRUE(options.IdentifyUnnamedDefaultNames());
    EXPECT_TRUE(options.DisabledConstraintsWarnings());
    EXPECT_TRUE(options.ReopenLastProject());
    EXPECT_EQ(options.LookAndFeel(), bmsOffice11);
    EXPECT_FALSE(options.MiscParseCheckConstraints());
    EXPECT_EQ(options.ADOCommandTimeout(), 0);
    EXPECT_EQ(options.OldMajorVer(), 0);
    // A set that was never loaded has no sgoNone; loading an empty store adds it, as the next test
    // shows.
    EXPECT_FALSE(options.DefaultProjectOptions().ScriptGenObjects().Contains(sgoNone));
}

TEST_F(AppOptionsTest, FreshProfileTakesEveryDefault) {
    TAppOptions options;
    // The argument true marks the first load of a run, the one that compares the stored version
    // with this release. With nothing stored, the run counts as new and the old version parts stay
    // 0.
    options.LoadFromRegistry(true);
    EXPECT_TRUE(options.IsFirstTimeRun());
    EXPECT_TRUE(options.IsFirstTimeRunNewVersion());
    EXPECT_EQ(options.OldMajorVer(), 0);
    EXPECT_EQ(options.OldMinorVer(), 0);

    EXPECT_EQ(options.ChangeScriptDestination(), csdNoScript);
    EXPECT_TRUE(options.ChangeScriptOutputToOneFile());
    EXPECT_TRUE(options.ChangeScriptUpdateDatabase());
    EXPECT_TRUE(options.MiscExcludeSystemTables());
    EXPECT_TRUE(options.MiscParseCheckConstraints());
    EXPECT_TRUE(options.IgnoreSimpleConstraintDiffs());
    EXPECT_TRUE(options.UseLineLengthLimit());
    EXPECT_TRUE(options.SelectButton2IsDatabase());
    EXPECT_FALSE(options.DBExplorerIncludeSystemTables());
    EXPECT_FALSE(options.UnicodeWarningDialog());
    EXPECT_FALSE(options.EnableFrameworkLogging());
    EXPECT_EQ(options.LookAndFeelStatusIconSet(), sisSourceAndTargetDim);
    EXPECT_EQ(options.LookAndFeel(), bmsOffice11);
    EXPECT_EQ(options.ADOCommandTimeout(), 300);
    EXPECT_EQ(options.SQLScriptLineLengthLimit(), 250);
    EXPECT_EQ(options.WebUpdateScheduleDays(), 1);
    EXPECT_EQ(options.WebUpdateMethod(), wumScheduled);
    EXPECT_EQ(options.WebUpdateLastCheck(), 0.0);
    EXPECT_EQ(Text(options.FeedbackSiteURLExt()), "/qvscripts/QVWebRedirector.dll");
    // Built from the program folder of SetUp: "/opt/kestrova" followed by "/Reports".
    EXPECT_EQ(Text(options.ReportTemplateFolder()), "/opt/kestrova/Reports");
    // The file the option always named, in the private temporary folder, not at "C:\".
    EXPECT_EQ(Text(options.DebugLogFile()), Text(GetTempFolder()) + "QVKVLOG.TXT");
    EXPECT_EQ(Text(options.FeedbackUserName()), "");

    const TProjectOptions& project = options.DefaultProjectOptions();
    EXPECT_FALSE(project.ScriptGenAllObjects());
    EXPECT_EQ(project.ScriptGenObjects(), TScriptGenObjectSet::Range(sgoNone, sgoViews))
        << "extended properties are off by default, which brings sgoNone in";
    EXPECT_EQ(project.IncludeObjects().Count(), 0);

    // Nothing has been saved yet, so the version found here was written by the load itself.
    TKeyStore reg = OpenKey(c_wsCommonOptionsKey);
    EXPECT_EQ(Text(reg.ReadString(u"MaxRunVersion")), "Kestrova 2.3");

    // The two first-run flags depend on different things. The recorded version alone clears the
    // new-version flag, while IsFirstTimeRun stays true until options have been saved; it is read
    // again here after a save and another load.
    TAppOptions again;
    again.LoadFromRegistry(true);
    EXPECT_FALSE(again.IsFirstTimeRunNewVersion()) << "the version was recorded by the first run";
    EXPECT_TRUE(again.IsFirstTimeRun()) << "the options were never saved";
    again.SaveToRegistry();
    again.LoadFromRegistry(false);
    EXPECT_FALSE(again.IsFirstTimeRun());
}

// Each row stores a version text, loads once and checks both the object and the store. The old
// version parts are filled only when the stored version is older: "Kestrova 2.3" leaves them at 0
// although it could be split into 2 and 3. A newer stored version is never lowered, so "Kestrova
// 2.10" stays in the store.
TEST_F(AppOptionsTest, StoredMaxRunVersion) {
    struct Row {
        const char16_t* stored;
        bool newVersion;
        int major, minor, build, release;
        const char* after;  // "MaxRunVersion" after the load
        const char* why;
    } rows[] = {
        {u"Kestrova 2.2", true, 2, 2, 0, 0, "Kestrova 2.3", "an older release"},
        {u"Kestrova 2.3", false, 0, 0, 0, 0, "Kestrova 2.3", "this release"},
        {u"Kestrova 2.10", false, 0, 0, 0, 0, "Kestrova 2.10", "zero-filled 00010 is newer than 00003"},
        {u"Kestrova 1.5.7.9", true, 1, 5, 7, 9, "Kestrova 2.3", "third part is the build, fourth the release"},
        {u"Other 1.0", true, 0, 0, 0, 0, "Kestrova 2.3", "another product counts as absent"},
        {u"Kestrova2.2", true, 0, 0, 0, 0, "Kestrova 2.3", "no blank after the product name"},
        {u"Kestrova 1.x", true, 1, 0, 0, 0, "Kestrova 2.3", "a part that is no number counts as 0"},
    };
    for (const Row& row : rows) {
        {
            // The inner block ends the key object's life before the options open the same key.
            TKeyStore reg = OpenKey(c_wsCommonOptionsKey);
            reg.WriteString(u"MaxRunVersion", row.stored);
        }
        TAppOptions options;
        ASSERT_NO_THROW(options.LoadFromRegistry(true)) << row.why;
        EXPECT_EQ(options.IsFirstTimeRunNewVersion(), row.newVersion) << row.why;
        EXPECT_EQ(options.OldMajorVer(), row.major) << row.why;
        EXPECT_EQ(options.OldMinorVer(), row.minor) << row.why;
        EXPECT_EQ(options.OldBuildVer(), row.build) << row.why;
        EXPECT_EQ(options.OldReleaseVer(), row.release) << row.why;
        // The object keeps the text it found even when the store has moved on: for the first row
        // it still says "Kestrova 2.2" while the store already holds "Kestrova 2.3".
        EXPECT_EQ(Text(options.MaxRunVersion()), Text(row.stored)) << row.why;
        TKeyStore reg = OpenKey(c_wsCommonOptionsKey);
        EXPECT_EQ(Text(reg.ReadString(u"MaxRunVersion")), row.after) << row.why;

        // A later load of the same run keeps what the first one found.
        options.LoadFromRegistry(false);
        // By now the store holds at least this release, so a fresh comparison would answer false
        // for each row. The upgrade information must therefore survive later loads, or code that
        // runs after a reload would miss it.
        EXPECT_EQ(options.IsFirstTimeRunNewVersion(), row.newVersion) << row.why;
        EXPECT_EQ(options.OldMajorVer(), row.major) << row.why;
    }
}

// Values are set on one object, saved, and read by a second object that shares nothing with it but
// the store. Most differ from their load defaults, so a value that was not saved shows up as a
// default.
TEST_F(AppOptionsTest, SavedOptionsReadBack) {
    TAppOptions saved;
    saved.LoadFromRegistry(true);
    saved.SetChangeScriptDestination(csdSpecificFolder);
    saved.SetChangeScriptOutputToOneFile(false);
    saved.SetChangeScriptSpecificFolder(u"/srv/scripts");
    saved.SetChangeScriptUpdateDatabase(false);
    saved.SetMiscTreatCCAsEqual(true);
    saved.SetCompareUtilCommandLine(u"%1 %2");
    saved.SetADOCommandTimeout(45);
    // Zero must come back as zero and not be taken for a missing value, which would give the
    // default of 250.
    saved.SetSQLScriptLineLengthLimit(0);
    saved.SetWebUpdateMethod(wumEveryLaunch);
    // 45000.75 has an exact binary form, so the comparison after the round trip can demand
    // equality.
    saved.SetWebUpdateLastCheck(45000.75);
    saved.SetWebUpdateUseProxy(true);
    saved.SetWebUpdateProxyServer(u"proxy:8080");
    saved.SetLookAndFeelStatusIconSet(sisSourceAndTarget);
    saved.SetLookAndFeel(bmsXP);
    saved.SetDebugLogging(true);
    saved.SetEnableFrameworkLogging(true);
    // Characters beyond ASCII show that the text survives storage without loss; the include
    // pattern below does the same for list items.
    saved.SetFeedbackUserName(u"J\u00F6rg \u03B1");
    saved.SetFeedbackSiteURLExt(u"/elsewhere");
    saved.SetReportTemplateFolder(u"/tmp/reports");
    saved.SetLastProjectWasUnnamed(true);
    saved.SetUnicodeWarningDialog(true);
    TProjectOptions& project = saved.DefaultProjectOptions();
    project.SetScriptGenAllObjects(true);
    // This range holds the nine real kinds. With none switched off, loading must not add sgoNone.
    project.SetScriptGenObjects(TScriptGenObjectSet::Range(sgoDefaults, sgoExtendedProps));
    project.IncludeObjects().Add(u"Sales*");
    project.IncludeObjects().Add(u"\u65E5\u672C*");
    project.ExcludeObjects().Add(u"tmp?");
    project.SetDoNotPreserveDataOnTransform(true);
    saved.SaveToRegistry();

    TAppOptions loaded;
    loaded.LoadFromRegistry(false);
    EXPECT_EQ(loaded.ChangeScriptDestination(), csdSpecificFolder);
    EXPECT_TRUE(loaded.ChangeScriptOutputToOneFile()) << "always true after a load";
    EXPECT_EQ(Text(loaded.ChangeScriptSpecificFolder()), "/srv/scripts");
    EXPECT_FALSE(loaded.ChangeScriptUpdateDatabase());
    EXPECT_TRUE(loaded.MiscTreatCCAsEqual());
    EXPECT_EQ(Text(loaded.CompareUtilCommandLine()), "%1 %2");
    EXPECT_EQ(loaded.ADOCommandTimeout(), 45);
    EXPECT_EQ(loaded.SQLScriptLineLengthLimit(), 0);
    EXPECT_EQ(loaded.WebUpdateMethod(), wumEveryLaunch);
    EXPECT_EQ(loaded.WebUpdateLastCheck(), 45000.75);
    EXPECT_TRUE(loaded.WebUpdateUseProxy());
    EXPECT_EQ(Text(loaded.WebUpdateProxyServer()), "proxy:8080");
    EXPECT_EQ(loaded.LookAndFeelStatusIconSet(), sisSourceAndTarget);
    EXPECT_EQ(loaded.LookAndFeel(), bmsXP);
    EXPECT_TRUE(loaded.DebugLogging());
    EXPECT_TRUE(loaded.EnableFrameworkLogging());
    EXPECT_EQ(Text(loaded.FeedbackUserName()), "J\u00F6rg \u03B1");
    EXPECT_EQ(Text(loaded.FeedbackSiteURLExt()), "/qvscripts/QVWebRedirector.dll") << "never saved";
    EXPECT_EQ(Text(loaded.ReportTemplateFolder()), "/tmp/reports");
    EXPECT_TRUE(loaded.LastProjectWasUnnamed());
    EXPECT_TRUE(loaded.UnicodeWarningDialog());
    EXPECT_FALSE(loaded.IsFirstTimeRun());

    const TProjectOptions& back = loaded.DefaultProjectOptions();
    EXPECT_TRUE(back.ScriptGenAllObjects());
    EXPECT_EQ(back.ScriptGenObjects(), TScriptGenObjectSet::Range(sgoDefaults, sgoExtendedProps))
        << "all nine kinds on: no sgoNone";
    ASSERT_EQ(back.IncludeObjects().Count(), 2);
    EXPECT_EQ(Text(back.IncludeObjects().WideStrings(1)), "\u65E5\u672C*");
    ASSERT_EQ(back.ExcludeObjects().Count(), 1);
    EXPECT_EQ(Text(back.ExcludeObjects().WideStrings(0)), "tmp?");
    EXPECT_TRUE(back.DoNotPreserveDataOnTransform());

    TKeyStore reg = OpenKey(c_wsAppOptionsKey);
    // The false set above did reach the store, so it is the load that ignores it and answers true.
    EXPECT_FALSE(reg.ReadBool(u"ChangeScriptToOneFile")) << "saved under its own name";
    // List items are stored as four hexadecimal digits for each UTF-16 unit: "Sales*" begins with
    // S as 0053 and ends with * as 002A.
    EXPECT_EQ(Text(reg.ReadString(u"DefaultProjectOptionsIncludeItem0")), "00530061006C00650073002A");
    EXPECT_EQ(Text(reg.ReadString(u"WebUpdateMethod")), "A");
    EXPECT_FALSE(reg.ValueExists(u"FeedbackSiteURLExt"));

    TAppOptions copy;
    // Assign must copy the project options into the copy's own object. If both shared one, a
    // change to the copy's include list would also change the source.
    copy.Assign(loaded);
    EXPECT_EQ(copy.ADOCommandTimeout(), 45);
    EXPECT_TRUE(copy.DefaultProjectOptions().Equals(back));
    EXPECT_NE(&copy.DefaultProjectOptions(), &back) << "copied by content";
}

// The kinds are stored as one flag each, and sgoNone is not among the names written; the load
// derives it as soon as one flag is off. Here Tables is off, so the result is sgoNone and the
// other eight kinds.
TEST_F(AppOptionsTest, KindSwitchedOffBringsNone) {
    {
        TKeyStore reg = OpenKey(c_wsAppOptionsKey);
        for (const char16_t* kind : {u"Defaults", u"Functions", u"Procs", u"Rules", u"Tables",
                                     u"Triggers", u"UDDTs", u"Views", u"ExtendedProps"})
            reg.WriteBool(WideString(u"DefaultProjectOptionsScriptGenObjects.") + kind, true);
        reg.WriteBool(u"DefaultProjectOptionsScriptGenObjects.Tables", false);
        // The count decides how many items are read, not the items present. With a count of 2 and
        // only item 0 stored, the list still gets two entries.
        reg.WriteInteger(u"DefaultProjectOptionsIncludeCount", 2);
        reg.WriteString(u"DefaultProjectOptionsIncludeItem0", u"0041");
        // Item 1 is missing: it reads as the empty pattern.
    }
    TAppOptions options;
    options.LoadFromRegistry(false);
    const TScriptGenObjectSet kinds = options.DefaultProjectOptions().ScriptGenObjects();
    EXPECT_EQ(kinds, TScriptGenObjectSet::Range(sgoNone, sgoExtendedProps) - TScriptGenObjectSet{sgoTables});
    ASSERT_EQ(options.DefaultProjectOptions().IncludeObjects().Count(), 2);
    EXPECT_EQ(Text(options.DefaultProjectOptions().IncludeObjects().WideStrings(0)), "A");
    EXPECT_EQ(Text(options.DefaultProjectOptions().IncludeObjects().WideStrings(1)), "");
}

// A damaged value must never stop the start-up: it takes its default, and the options after
// it still load.
TEST_F(AppOptionsTest, DamagedValuesTakeTheirDefaults) {
    {
        TKeyStore reg = OpenKey(c_wsAppOptionsKey);
        // Each write below damages a value in another way: an unknown letter, text in place of a
        // number, numbers outside an enumeration, three bytes where a double needs eight, and a
        // number in place of text.
        reg.WriteString(u"WebUpdateMethod", u"s");
        reg.WriteString(u"ADOCommandTimeout", u"soon");
        // This one is valid and differs from its default of true, so reading false proves that
        // good values among the damaged ones are still used.
        reg.WriteInteger(u"MiscParseCheckConstraints", 0);
        reg.WriteInteger(u"LookAndFeel", 99);
        reg.WriteInteger(u"ChangeScriptDestination", -1);
        reg.WriteBinaryData(u"WebUpdateLastCheck", "abc");
        reg.WriteInteger(u"FeedbackUserName", 5);
        reg.WriteBool(u"LastProjectWasUnnamed", true);
    }
    TAppOptions options;
    ASSERT_NO_THROW(options.LoadFromRegistry(true));
    EXPECT_EQ(options.WebUpdateMethod(), wumScheduled);
    EXPECT_EQ(options.ADOCommandTimeout(), 300);
    EXPECT_FALSE(options.MiscParseCheckConstraints()) << "a good value still loads";
    EXPECT_EQ(options.LookAndFeel(), bmsOffice11);
    EXPECT_EQ(options.ChangeScriptDestination(), csdNoScript);
    EXPECT_EQ(options.WebUpdateLastCheck(), 0.0);
    EXPECT_EQ(Text(options.FeedbackUserName()), "");
    EXPECT_TRUE(options.LastProjectWasUnnamed()) << "loading went on after the bad letter";
}

TEST(AppOptionsRoutines, WebUpdateMethodLetters) {
    EXPECT_EQ(StringToWebUpdateMethod(u"M"), wumManual);
    EXPECT_EQ(StringToWebUpdateMethod(u"A"), wumEveryLaunch);
    EXPECT_EQ(StringToWebUpdateMethod(u"S"), wumScheduled);
    EXPECT_EQ(Text(WebUpdateMethodToString(wumEveryLaunch)), "A");
    struct Row {
        const char16_t* text;
        const char* message;
    } rows[] = {
        {u"s", "StringToWebUpdateMethod expected either M, A or S, but instead it received \"s\"."},
        {u"", "StringToWebUpdateMethod expected a string value of length 1, but instead it received \"\"."},
        {u"MA", "StringToWebUpdateMethod expected a string value of length 1, but instead it received \"MA\"."},
    };
    // FAIL stands right after the call, so a row that throws nothing fails. The length is checked
    // before the letter: "" and "MA" get the length message, while "s" has the right length and is
    // refused for its case.
    for (const Row& row : rows) {
        try {
            StringToWebUpdateMethod(row.text);
            FAIL() << Text(row.text);
        } catch (const EQVInternalError& e) {
            EXPECT_EQ(Text(e.Message()), row.message);
        }
    }
    try {
        // 7 is not one of the methods, so the conversion has to throw and name the number.
        WebUpdateMethodToString(static_cast<TROVerIredevMethod>(7));
        FAIL();
    } catch (const EQVInternalError& e) {
        EXPECT_EQ(Text(e.Message()), "WebUpdateMethod constant (7) not handled by WebUpdateMethodToString");
    }
}

TEST(AppOptionsRoutines, VersionTexts) {
    // Four parts are each filled with zeros to five digits, and missing parts count as 0. That
    // lets versions be compared as text: 00010 sorts after 00003, where "10" would sort before
    // "3".
    EXPECT_EQ(Text(NormalizeVersionText(u"Kestrova 2.3")), "00002.00003.00000.00000");
    // A part longer than five digits is kept whole, and the fifth part is dropped.
    EXPECT_EQ(Text(NormalizeVersionText(u"Kestrova 123456.1.2.3.4")), "123456.00001.00002.00003");
    EXPECT_EQ(Text(NormalizeVersionText(u"kestrova 2.3")), "") << "the product name is exact";
    // An empty first text stands for no recorded version, and this release is newer than that.
    EXPECT_TRUE(IsVersionTextNewer(u"", u"Kestrova 2.3"));
    EXPECT_FALSE(IsVersionTextNewer(u"Kestrova 2.3", u"Kestrova 2.3"));
    // The first differing part decides: 00002 against 00003 in second place, so the 9 after it
    // does not matter.
    EXPECT_TRUE(IsVersionTextNewer(u"Kestrova 2.2.9", u"Kestrova 2.3"));
    try {
        // The second text must be a valid version. Without the product name it raises an error
        // instead of counting as old.
        IsVersionTextNewer(u"Kestrova 2.2", u"2.3");
        FAIL();
    } catch (const EQVInternalError& e) {
        EXPECT_EQ(Text(e.Message()), "Unexpected internal error - version string invalid \"2.3\"");
    }
}

// A style is replaced by bmsStandard when the second argument is too low for it: 2 is too low for
// bmsXP but enough for bmsFlat, and bmsOffice11 is refused at 0 and kept at 3.
TEST(AppOptionsRoutines, EffectiveLookAndFeel) {
    EXPECT_EQ(TAppOptions::GetEffectiveLookAndFeel(bmsXP, 2), bmsStandard);
    EXPECT_EQ(TAppOptions::GetEffectiveLookAndFeel(bmsOffice11, 0), bmsStandard);
    EXPECT_EQ(TAppOptions::GetEffectiveLookAndFeel(bmsFlat, 2), bmsFlat);
    EXPECT_EQ(TAppOptions::GetEffectiveLookAndFeel(bmsOffice11, 3), bmsOffice11);
}

// A comparison is handed the settings its options hold: before any load they are the
// settings' own first values, and each option of the list that gives a setting changes that
// setting when it changes.
template <typename M>
void ExpectSettingFollows(M p_pSetting, const char* p_sOption, const std::function<void(TAppOptions&)>& p_fTurn) {
    // Options that give no setting pass nullptr. The branch must be dropped at compile time,
    // because a null pointer constant cannot be used as a member pointer.
    if constexpr (!std::is_same_v<M, std::nullptr_t>) {
        TAppOptions options;
        const TQVCompareOptions fresh;
        EXPECT_EQ(CompareOptionsOf(options).*p_pSetting, fresh.*p_pSetting) << p_sOption << " before any load";
        // The options object is new for each call, so the changed setting can come only from this
        // one option.
        p_fTurn(options);
        EXPECT_NE(CompareOptionsOf(options).*p_pSetting, fresh.*p_pSetting) << p_sOption << " changed";
    }
}

template <typename T>
T Turned(T p_Value) {
    // The result only has to differ from the input. It need not be a sensible value for the
    // option, since it is never saved or used for a comparison.
    if constexpr (std::is_same_v<T, bool>)
        return !p_Value;
    else
        return p_Value + 17;
}

TEST_F(AppOptionsTest, ComparisonSettingsFollowTheirOptions) {
// The option list is expanded once with this macro, giving one check per option, so a new entry is
// tested without a change here. The lambda takes auto& so that the setter call depends on a
// template parameter and is skipped for types that are not arithmetic. An option that gives a
// setting must therefore be arithmetic: otherwise nothing is turned and the check for a changed
// setting fails.
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    ExpectSettingFollows(Setting, #Name, [](auto& o) {                                                  \
        if constexpr (std::is_arithmetic_v<Type>) o.Set##Name(Turned(o.Name()));                        \
    });
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    TProjectOptions project;
    project.ExcludeObjects().Add(WideString(u"tmp*"));
    // The exclude pattern is put only into the separate project, not into the options, so finding
    // it in the result shows that the rules come from the project passed in.
    const TQVCompareOptions settings = CompareOptionsOf(TAppOptions(), project);
    ASSERT_EQ(settings.m_oObjectRules.m_aExclude.size(), 1u);
    EXPECT_EQ(Text(settings.m_oObjectRules.m_aExclude[0]), "tmp*");
}

}  // namespace
}  // namespace qv
