// TQVRegistry: typed values under a hive and base key, defaults, and the hive check.
#include "QVRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "QVTestSupport.h"

namespace qv {
namespace {

// Exercises a registry wrapper whose hives are files in the folder named by QV_REGISTRY_DIR. The
// fixture points that variable at a fresh temporary folder for each test, so nothing carries over
// between them. Values go in through m_oReg and are checked through the same object, a second
// TQVRegistry on the same key, or a bare TKeyStore that shows the stored types and keys.
class RegistryTest : public ::testing::Test {
protected:
    // m_oReg is already constructed when this runs, so the variable can only affect what the
    // object does from here on.
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.path().c_str(), 1);
        m_oReg.SetBaseKey(u"Software\\Quorvane\\Test");
    }
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }

    // Declared before m_oReg and therefore destroyed after it, so the folder outlives the object
    // that works in it.
    test::TempDir m_oDir;
    TQVRegistry m_oReg;
};

TEST_F(RegistryTest, WritesAndReadsEveryType) {
    EXPECT_EQ(m_oReg.RegistryHive(), qvrhCurrentUser);
    m_oReg.WriteString(u"S", u"text");
    m_oReg.WriteInteger(u"I", -7);
    m_oReg.WriteBoolean(u"B", true);
    m_oReg.WriteFloat(u"F", 2.5);
    m_oReg.WriteDateTime(u"D", 36526.5);  // 1 January 2000, noon

    TQVRegistry oOther;
    // The lower-case path must lead to the key written as Software\Quorvane\Test: key names ignore
    // case, and so do value names (u"s" below finds "S").
    oOther.SetBaseKey(u"software\\quorvane\\test");
    EXPECT_EQ(oOther.ReadString(u"S"), u"text");
    EXPECT_EQ(oOther.ReadInteger(u"I"), -7);
    EXPECT_TRUE(oOther.ReadBoolean(u"B"));
    EXPECT_EQ(oOther.ReadFloat(u"F"), 2.5);
    EXPECT_EQ(oOther.ReadDateTime(u"D"), 36526.5);

    // Booleans are 32-bit integers, doubles and date-times 8 bytes of binary data.
    TKeyStore& oStore = oOther.RegistryRef();
    // oStore is the store inside oOther, so the key opened here is the one the direct reads below
    // use.
    oOther.OpenKey();
    EXPECT_EQ(oStore.GetDataType(u"B"), 4u);
    EXPECT_EQ(oStore.ReadInteger(u"B"), 1);
    EXPECT_EQ(oStore.GetDataType(u"D"), 3u);
    EXPECT_EQ(oStore.ReadBinaryData(u"F").size(), 8u);
    EXPECT_TRUE(oOther.ValueExists(u"s"));
    oOther.CloseKey();
}

TEST_F(RegistryTest, ReadsWithDefaults) {
    m_oReg.WriteInteger(u"Have", 3);
    EXPECT_EQ(m_oReg.ReadRegDefault(u"Have", 9), 3);
    EXPECT_EQ(m_oReg.ReadRegDefault(u"Missing", 9), 9);
    EXPECT_EQ(m_oReg.ReadRegDefault(u"Missing", u"dflt"), u"dflt");
    EXPECT_TRUE(m_oReg.ReadRegDefault(u"Missing", true));
    EXPECT_EQ(m_oReg.ReadRegDefault(u"Missing", 1.25), 1.25);
    EXPECT_EQ(m_oReg.ReadRegDefaultDateTime(u"Missing", 100.5), 100.5);
    // A value of another type is an error, not the default.
    EXPECT_THROW(m_oReg.ReadRegDefault(u"Have", u"x"), EKeyStoreError);
}

TEST_F(RegistryTest, ReadingADefaultCreatesTheBaseKey) {
    m_oReg.SetBaseKey(u"Software\\Fresh\\Key");
    EXPECT_EQ(m_oReg.ReadRegDefault(u"Missing", 4), 4);
    TKeyStore oStore;
    // A separate store finds the key by its absolute path, so the read above created it in the
    // shared storage and not just inside m_oReg.
    EXPECT_TRUE(oStore.KeyExists(u"\\Software\\Fresh\\Key"));
}

TEST_F(RegistryTest, MissingValuesAndWrongTypesRaise) {
    EXPECT_THROW(m_oReg.ReadInteger(u"Missing"), EKeyStoreError);
    // The text would parse as a number, yet both numeric reads must raise: stored strings are not
    // converted.
    m_oReg.WriteString(u"S", u"1");
    EXPECT_THROW(m_oReg.ReadInteger(u"S"), EKeyStoreError);
    EXPECT_THROW(m_oReg.ReadFloat(u"S"), EKeyStoreError);
}

TEST_F(RegistryTest, HivesAndTheirRoots) {
    EXPECT_EQ(QVRegistryHiveToHKEY(qvrhClassesRoot), TKeyStoreRoot::ksrClassesRoot);
    EXPECT_EQ(QVRegistryHiveToHKEY(qvrhDynData), TKeyStoreRoot::ksrDynData);
    try {
        QVRegistryHiveToHKEY(static_cast<TQVRegistryHive>(7));
        ADD_FAILURE() << "no error for a hive outside the seven";
    } catch (const EQVRegistryException& e) {
        EXPECT_STREQ(e.what(), "QVRegistryHiveToHKEY: unsupported enumerated value");
    }
    // The local-machine hive is a file of its own.
    m_oReg.SetRegistryHive(qvrhLocalMachine);
    m_oReg.WriteInteger(u"M", 1);
    EXPECT_TRUE(std::filesystem::exists(m_oDir.file("HKEY_LOCAL_MACHINE.reg")));
    // SetUp gave m_oReg a base key in the current-user hive, but with nothing read or written
    // there no file appears.
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("HKEY_CURRENT_USER.reg")));
    // Only the current user and the local machine have hives here.
    m_oReg.SetRegistryHive(qvrhUsers);
    // Selecting the hive above stays outside the try because it succeeds; the error comes with the
    // first access.
    try {
        m_oReg.ReadRegDefault(u"M", 0);
        ADD_FAILURE() << "read from a hive that does not exist here";
    } catch (const EKeyStoreError& e) {
        EXPECT_STREQ(e.what(), "The registry root HKEY_USERS is not available here");
    }
}

}  // namespace
}  // namespace qv
