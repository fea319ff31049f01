// Carrying options over from an older release, copying keys and removing the option keys.
#include <gtest/gtest.h>

#include <cstdlib>

#include "QVKRV_RegistryUpgrade.h"
#include "QVKeyStore.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

std::string Text(const WideString& s) { return WideToUtf8(s); }

// Points the key store at a directory of its own for each test, so the keys one test writes are
// not there in the next.
class RegistryUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.path().c_str(), 1);
        // Both resets, here and in TearDown, run while QV_REGISTRY_DIR is set, so neither of them
        // works on another key store.
        ResetAppContext();
    }
    void TearDown() override {
        ResetAppContext();
        ::unsetenv("QV_REGISTRY_DIR");
    }

    // Opens the key under the current user and creates it when it is missing. A check that a key
    // is absent therefore has to go through KeyExists, since Key would make it.
    static TKeyStore Key(WideStringView p_wsKey) {
        TKeyStore reg;
        reg.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        EXPECT_TRUE(reg.OpenKey(p_wsKey, true));
        return reg;
    }
    static bool KeyExists(WideStringView p_wsKey) {
        TKeyStore reg;
        reg.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        return reg.KeyExists(p_wsKey);
    }
    static void SetMaxRunVersion(const char16_t* p_wsVersion) {
        // The upgrade takes the release that ran before from this text; without it, it finds no
        // old release.
        Key(u"\\Software\\Quorvane\\Common\\Kestrova").WriteString(u"MaxRunVersion", p_wsVersion);
    }

    // The shell's start-up sequence.
    static void StartUp(TAppOptions& p_oOptions, std::vector<WideString>& p_oWarnings) {
        p_oOptions.LoadFromRegistry(true);
        // The first load tells whether this version is new here. The copy then fills the key of
        // the current release, and the second load takes the copied values into the options.
        if (p_oOptions.IsFirstTimeRunNewVersion()) {
            p_oOptions.CopyOldRegistryEntries(p_oWarnings);
            p_oOptions.LoadFromRegistry(false);
        }
    }

    test::TempDir m_oDir;
};

TEST_F(RegistryUpgradeTest, FromReleaseTwoPointTwo) {
    struct Row {
        bool unicodeOn;
        size_t warnings;
    } rows[] = {{true, 1}, {false, 0}};
    for (const Row& row : rows) {
        // Clears what the row before left behind. This also removes the option keys of the
        // releases, but MaxRunVersion stays and is set back to 2.2 in the next line.
        RemoveRegistryEntries(u"\\Software\\Quorvane\\Shell");
        SetMaxRunVersion(u"Kestrova 2.2");
        {
            TKeyStore old = Key(u"\\Software\\Quorvane\\Kestrova-2.2");
            old.WriteInteger(u"ADOCommandTimeout", 77);
            old.WriteBool(u"UnicodeParsingErrorWarnings", row.unicodeOn);
            old.WriteBool(u"UnicodeWarningDialog", false);
            old.WriteBool(u"WebUpdateUseDialup", false);
        }
        TAppOptions options;
        std::vector<WideString> warnings;
        StartUp(options, warnings);
        EXPECT_EQ(options.ADOCommandTimeout(), 77) << "came over from the 2.2 key";
        // Both rows end switched off: in the first the upgrade turned the value from true to false
        // and gave a warning, in the second it was off already.
        EXPECT_FALSE(options.UnicodeParsingErrorWarnings());
        EXPECT_FALSE(options.UnicodeWarningDialog());
        ASSERT_EQ(warnings.size(), row.warnings);
        if (row.warnings) {
            EXPECT_EQ(Text(warnings[0]), Text(c_wsUnicodeUpgradeWarning));
        }

        TKeyStore now = Key(u"\\Software\\Quorvane\\Kestrova-2.3");
        EXPECT_FALSE(now.ReadBool(u"UnicodeParsingErrorWarnings")) << "saved switched off";
        // The old key had no such value, so it cannot have come from the copy.
        EXPECT_TRUE(now.ValueExists(u"LastProjectWasUnnamed")) << "the options were saved";

        TAppOptions nextRun;
        std::vector<WideString> none;
        StartUp(nextRun, none);
        EXPECT_FALSE(nextRun.IsFirstTimeRunNewVersion()) << "the copy happens once";
        EXPECT_TRUE(none.empty());
    }
    EXPECT_NE(Text(c_wsUnicodeUpgradeWarning).find("2.0 settings.  Kestrova 2.0 did not support"),
              std::string::npos);
}

TEST_F(RegistryUpgradeTest, FromReleaseOneCopiesWithoutReloading) {
    SetMaxRunVersion(u"Kestrova 1.8");
    // The key of release 1 has no version in its name.
    Key(u"\\Software\\Quorvane\\Kestrova").WriteInteger(u"ADOCommandTimeout", 12);
    Key(u"\\Software\\Quorvane\\Kestrova").WriteBool(u"UnicodeWarningDialog", true);
    TAppOptions options;
    options.LoadFromRegistry(true);
    ASSERT_TRUE(options.IsFirstTimeRunNewVersion());
    std::vector<WideString> warnings;
    // Called by itself instead of through StartUp, to look at the options between the copy and the
    // second load.
    options.CopyOldRegistryEntries(warnings);
    EXPECT_EQ(options.ADOCommandTimeout(), 300) << "not reloaded by this step";
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(Key(u"\\Software\\Quorvane\\Kestrova-2.3").ReadInteger(u"ADOCommandTimeout"), 12);
    options.LoadFromRegistry(false);
    EXPECT_EQ(options.ADOCommandTimeout(), 12);
    EXPECT_TRUE(options.UnicodeWarningDialog()) << "release 1 options are not adjusted";
}

TEST_F(RegistryUpgradeTest, NothingRecordedCopiesNothing) {
    // A key of release 2.2 is there, but MaxRunVersion is not, so the upgrade has no release to
    // copy from.
    Key(u"\\Software\\Quorvane\\Kestrova-2.2").WriteInteger(u"ADOCommandTimeout", 9);
    TAppOptions options;
    std::vector<WideString> warnings;
    StartUp(options, warnings);
    EXPECT_TRUE(options.IsFirstTimeRunNewVersion());
    EXPECT_EQ(options.OldMajorVer(), 0);
    EXPECT_EQ(options.ADOCommandTimeout(), 300);
    // Key has just created this key if it was missing, so the value is checked and not the key.
    EXPECT_FALSE(Key(u"\\Software\\Quorvane\\Kestrova-2.3").ValueExists(u"ADOCommandTimeout"));
}

TEST_F(RegistryUpgradeTest, CopyRegistryKeyCopiesTheTree) {
    const std::string longBinary(3000, '\x5A');
    {
        TKeyStore src = Key(u"\\Src");
        src.WriteString(u"s", u"text \u03B1");
        src.WriteInteger(u"i", -5);
        src.WriteBinaryData(u"b", longBinary);
        src.WriteExpandString(u"e", u"%HOME%");
        src.WriteMultiString(u"m", {u"a", u"b"});
        Key(u"\\Src\\Child").WriteString(u"c", u"child");
        Key(u"\\Src\\Child\\Grand").WriteInteger(u"g", 1);
        TKeyStore dst = Key(u"\\Dst");
        // The target starts with one name that the source has too and one that it lacks, to tell
        // overwriting from clearing.
        dst.WriteString(u"s", u"old");
        dst.WriteString(u"keep", u"kept");
    }
    TKeyStore reg;
    reg.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    CopyRegistryKey(reg, u"\\Src", u"\\Dst");

    TKeyStore dst = Key(u"\\Dst");
    EXPECT_EQ(Text(dst.ReadString(u"s")), "text \u03B1") << "same names are overwritten";
    EXPECT_EQ(Text(dst.ReadString(u"keep")), "kept") << "other target values stay";
    EXPECT_EQ(dst.ReadInteger(u"i"), -5);
    EXPECT_EQ(dst.ReadBinaryData(u"b"), longBinary) << "a long binary value is copied whole";
    EXPECT_FALSE(dst.ValueExists(u"e")) << "expandable strings are not copied";
    EXPECT_FALSE(dst.ValueExists(u"m"));
    EXPECT_EQ(Text(Key(u"\\Dst\\Child").ReadString(u"c")), "child");
    EXPECT_EQ(Key(u"\\Dst\\Child\\Grand").ReadInteger(u"g"), 1);

    CopyRegistryKey(reg, u"\\Missing", u"\\Other");
    EXPECT_FALSE(KeyExists(u"\\Other")) << "a missing source does nothing";
}

TEST_F(RegistryUpgradeTest, RemoveRegistryEntries) {
    EXPECT_NO_THROW(RemoveRegistryEntries(u"\\Software\\Quorvane\\Shell")) << "no key exists";
    SetMaxRunVersion(u"Kestrova 2.3");
    Key(u"\\Software\\Quorvane\\Shell\\Sub").WriteInteger(u"x", 1);
    for (const char16_t* key : c_awsReleaseOptionKeys) Key(key).WriteInteger(u"v", 1);
    // A key below a release key: the removal has to take the whole tree.
    Key(u"\\Software\\Quorvane\\Kestrova-2.2\\Deep").WriteInteger(u"v", 1);

    RemoveRegistryEntries(u"\\Software\\Quorvane\\Shell");
    EXPECT_FALSE(KeyExists(u"\\Software\\Quorvane\\Shell"));
    // The call names just the Shell key, yet the release keys go with it.
    for (const char16_t* key : c_awsReleaseOptionKeys) EXPECT_FALSE(KeyExists(key)) << Text(key);
    // MaxRunVersion lies outside the removed keys, so a later start still knows which release ran
    // last.
    EXPECT_EQ(Text(Key(u"\\Software\\Quorvane\\Common\\Kestrova").ReadString(u"MaxRunVersion")),
              "Kestrova 2.3");
}

}  // namespace
}  // namespace qv
