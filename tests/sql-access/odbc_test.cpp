// Connection requests: every value braced, encryption required and the certificate checked
// for every server, server names as SQL Server tools write them, and the settings that change
// this kept in the key store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "QVKeyStore.h"
#include "QVODBC.h"
#include "QVTestSupport.h"

using namespace qv;

namespace {

class ODBCConnectionString : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1);
        std::ofstream(m_oDir.file("freetds.conf"))
            << "[global]\n\ttds version = 7.4\n\tdump file = /tmp/never\n[Local Box]\n\thost = 127.0.0.1\n\tport = 1600\n"
               "\tencryption = off\n[Other]\n\thost = other.example\n";
        ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("FREETDSCONF"); }
    test::TempDir m_oDir;
};

// The fault: loopback servers (by the name's text) only asked for encryption, and no server's
// certificate was checked.
TEST_F(ODBCConnectionString, EveryServerRequiresEncryptionAndChecksTheCertificate) {
    const TQVODBCSettings oFreeTDS;
    const WideString wsString = u"DRIVER={FreeTDS};Servername={kestrova connection};UID={sa};PWD={p;w=d};Database={Sales};";
    // With encryption required the driver connects through the relay, whose host and port
    // come when it listens: the section holds neither, and the request keeps the server's.
    struct Case {
        const char16_t* m_wsServer;
        const char* m_sSection;  // the connection's section of the private configuration file
        TQVServerAddress m_oTarget;
    } const aCases[] = {
        {u"db.example.com", "", {u"db.example.com", u"", u""}},
        {u"127.0.0.1,1500", "", {u"127.0.0.1", u"", u"1500"}},
        {u"(local)\\SQLEXPRESS", "", {u"127.0.0.1", u"SQLEXPRESS", u""}},
        // A configured server keeps its own section's other lines; the connection's come after them.
        {u"Local Box", "\tencryption = off\n", {u"127.0.0.1", u"", u"1600"}},
    };
    const std::string sTail =
        "\ttds version = 7.4\n\tclient charset = UTF-8\n\tencryption = require\n\tca file = system\n"
        "\tcheck certificate hostname = no\n";
    for (const Case& c : aCases) {
        const TQVConnectionRequest o = BuildConnectionRequest(c.m_wsServer, u"Sales", u"sa", u"p;w=d", oFreeTDS);
        EXPECT_EQ(o.m_wsConnectionString, wsString) << WideToUtf8(c.m_wsServer);
        EXPECT_EQ(o.m_sFreeTDSConfiguration, "[global]\n\ttds version = 7.4\n\tdump file = /tmp/never\n[kestrova connection]\n" +
                                                 std::string(c.m_sSection) + sTail)
            << WideToUtf8(c.m_wsServer);
        EXPECT_TRUE(o.m_bGuarded && o.m_bCheckCertificateName) << WideToUtf8(c.m_wsServer);
        EXPECT_EQ(o.m_oTarget.m_wsHost, c.m_oTarget.m_wsHost) << WideToUtf8(c.m_wsServer);
        EXPECT_EQ(o.m_oTarget.m_wsInstance, c.m_oTarget.m_wsInstance) << WideToUtf8(c.m_wsServer);
        EXPECT_EQ(o.m_oTarget.m_wsPort, c.m_oTarget.m_wsPort) << WideToUtf8(c.m_wsServer);
    }
    // Encryption optional: the driver connects to the server itself and checks the name.
    TQVODBCSettings oRequest;
    oRequest.m_bEncrypt = false;
    const TQVConnectionRequest oDirect = BuildConnectionRequest(u"127.0.0.1,1500", u"", u"sa", u"", oRequest);
    EXPECT_FALSE(oDirect.m_bGuarded);
    EXPECT_NE(oDirect.m_sFreeTDSConfiguration.find("\thost = 127.0.0.1\n\tport = 1500\n"), std::string::npos);
    EXPECT_NE(oDirect.m_sFreeTDSConfiguration.find("\tcheck certificate hostname = yes\n"), std::string::npos);

    TQVODBCSettings oOptional;
    oOptional.m_bEncrypt = false;
    oOptional.m_bTrustServerCertificate = true;
    const std::string sConf = BuildConnectionRequest(u"db.example.com", u"", u"", u"", oOptional).m_sFreeTDSConfiguration;
    EXPECT_NE(sConf.find("\tencryption = request\n"), std::string::npos);
    EXPECT_EQ(sConf.find("ca file"), std::string::npos);
    EXPECT_NE(BuildConnectionString(u"db.example.com", u"", u"", u"", oOptional).find(u";Trusted_Connection={yes};"),
              WideString::npos);
    TQVODBCSettings oOwnAuthority;
    oOwnAuthority.m_wsCAFile = u"/etc/corp/ca.pem";
    EXPECT_NE(BuildConnectionRequest(u"db", u"", u"sa", u"", oOwnAuthority).m_sFreeTDSConfiguration.find("\tca file = /etc/corp/ca.pem\n"),
              std::string::npos);

    // Nothing of a name may become a line of its own in the configuration file.
    for (const WideString ws : {u"db,12x", u"db\nencryption = off", u"db;x", u"db\\inst#x"})
        EXPECT_THROW(BuildConnectionRequest(ws, u"", u"sa", u"", oFreeTDS), EQVODBCError) << WideToUtf8(ws);

    // Another driver takes everything in its connection string and reads doubled braces;
    // FreeTDS does not, so "}" is refused there.
    TQVODBCSettings oOther;
    oOther.m_wsDriver = u"ODBC Driver 18 for SQL Server";
    EXPECT_EQ(QuoteConnectionValue(u"a};Server={evil", oOther.m_wsDriver), u"{a}};Server={evil}");
    const TQVConnectionRequest oDriver18 = BuildConnectionRequest(u"db.example.com,1500", u"", u"sa", u"x", oOther);
    EXPECT_EQ(oDriver18.m_wsConnectionString,
              u"DRIVER={ODBC Driver 18 for SQL Server};Server={db.example.com,1500};Encrypt={yes};"
              u"TrustServerCertificate={no};UID={sa};PWD={x};");
    EXPECT_TRUE(oDriver18.m_sFreeTDSConfiguration.empty());
    EXPECT_THROW(QuoteConnectionValue(u"a};Server={evil", u"FreeTDS"), EQVODBCError);
}

// The key store's values as the README names them, and a server's own entry.
TEST_F(ODBCConnectionString, SettingsFromTheKeyStore) {
    TQVODBCSettings oDefaults = LoadODBCSettings();
    EXPECT_EQ(oDefaults.m_wsDriver, u"FreeTDS");
    EXPECT_TRUE(oDefaults.m_bEncrypt);
    EXPECT_FALSE(oDefaults.m_bTrustServerCertificate);
    EXPECT_TRUE(oDefaults.m_wsCAFile.empty());
    EXPECT_EQ(oDefaults.m_iQueryTimeoutSeconds, 300);
    {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        ASSERT_TRUE(oStore.OpenKey(u"Software\\Quorvane\\Kestrova-2.3\\SQL Server", true));
        oStore.WriteString(u"ODBCDriver", u"  ODBC Driver 18 for SQL Server ");
        oStore.WriteInteger(u"EncryptConnection", 0);
        oStore.WriteString(u"CAFile", u"/etc/corp/ca.pem");
        ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\Kestrova-2.3", false));
        oStore.WriteInteger(u"ADOCommandTimeout", 45);
    }
    const TQVODBCSettings o = LoadODBCSettings();
    EXPECT_EQ(o.m_wsDriver, u"ODBC Driver 18 for SQL Server");
    EXPECT_FALSE(o.m_bEncrypt);
    EXPECT_EQ(o.m_wsCAFile, u"/etc/corp/ca.pem");
    EXPECT_EQ(o.m_iQueryTimeoutSeconds, 45);

    // A server's entry: found by its name in any letter case, and only for that server.
    SaveServerSecurity(u"Prod\\Main", {true, true});
    EXPECT_EQ(LoadServerSecurity(u" prod\\MAIN "), (TQVServerSecurity{true, true}));
    EXPECT_EQ(LoadServerSecurity(u"prod"), TQVServerSecurity());
    EXPECT_TRUE(LoadODBCSettings(u"PROD\\main").m_bTrustServerCertificate);
    EXPECT_FALSE(LoadODBCSettings(u"other").m_bTrustServerCertificate);
    SaveServerSecurity(u"Prod\\Main", {});
    EXPECT_EQ(LoadServerSecurity(u"Prod\\Main"), TQVServerSecurity());
}

// The FreeTDS configuration file: $FREETDSCONF, else ~/.freetds.conf, else the system's.
TEST_F(ODBCConnectionString, ConfigurationFileFallback) {
    const char* pHome = std::getenv("HOME");
    const std::string sOldHome = pHome ? pHome : "";
    EXPECT_EQ(UserFreeTDSConfigurationPath(), m_oDir.file("freetds.conf"));
    ASSERT_EQ(ReadConfiguredServers().size(), 2u);
    EXPECT_EQ(ReadConfiguredServers()[1].m_wsHost, u"other.example");
    ::unsetenv("FREETDSCONF");
    ::setenv("HOME", m_oDir.file("home").c_str(), 1);
    EXPECT_EQ(UserFreeTDSConfigurationPath(), "/etc/freetds/freetds.conf");
    std::filesystem::create_directories(m_oDir.file("home"));
    std::ofstream(m_oDir.file("home/.freetds.conf")) << "[Mine]\n\thost = 127.0.0.1\n";
    EXPECT_EQ(UserFreeTDSConfigurationPath(), m_oDir.file("home/.freetds.conf"));
    ASSERT_EQ(ReadConfiguredServers().size(), 1u);
    EXPECT_EQ(ReadConfiguredServers()[0].m_wsName, u"Mine");
    ::setenv("HOME", sOldHome.c_str(), 1);
}

// The fault: "loopback" was decided by the name's text, so any name starting "127." counted.
TEST_F(ODBCConnectionString, LoopbackByAddress) {
    for (const WideString ws : {u"127.0.0.1", u"127.1.2.3,1433", u"localhost\\INST", u"(local)", u".", u"::1", u"Local Box"})
        EXPECT_TRUE(IsLoopbackServer(ws)) << WideToUtf8(ws);
    for (const WideString ws : {u"10.0.0.5", u"128.0.0.1", u"::ffff:10.0.0.1"})
        EXPECT_FALSE(IsLoopbackServer(ws)) << WideToUtf8(ws);
}

}  // namespace
