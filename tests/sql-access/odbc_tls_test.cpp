// Encrypted connections through the FreeTDS driver to the stand-in server: the certificate is
// checked against the trusted authorities and the server's name before the login is sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "QVDravikWire.h"
#include "QVEncryptionGuard.h"
#include "QVODBC.h"
#include "QVTdsResponder.h"
#include "QVTempFolder.h"
#include "QVTestCertificates.h"
#include "QVTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

class ODBCTls : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1);
        std::ofstream(m_oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n";
        ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);
        m_oCertificates = MakeTestCertificates(m_oDir.file(""));
        // openssl is a dependency the install script provides: certificates it cannot make are a failure.
        ASSERT_TRUE(m_oCertificates.m_bMade) << "openssl could not make the test certificates";
        m_oSettings.m_wsCAFile = Utf8ToWide(m_oCertificates.m_sAuthority);
        m_oSettings.m_iLoginTimeoutSeconds = 20;
    }
    void TearDown() override { ::unsetenv("FREETDSCONF"); }

    // Connects to the responder and asks for its version; the driver's failure is rethrown.
    WideString Version(TTdsResponder& p_oResponder, const TQVODBCSettings& p_oSettings) {
        TQVODBCConnection oConnection;
        oConnection.Open(BuildConnectionRequest(Utf8ToWide(p_oResponder.ServerName()), u"", u"sa", u"secret", p_oSettings),
                         p_oSettings.m_iLoginTimeoutSeconds);
        return oConnection.ExecuteScalar(u"SELECT @@VERSION");
    }

    TempDir m_oDir;
    TTestCertificates m_oCertificates;
    TQVODBCSettings m_oSettings;
};

TEST_F(ODBCTls, CertificateForTheServerConnects) {
    TTdsResponder oResponder;
    oResponder.SetCertificate(m_oCertificates.m_sGoodCertificate, m_oCertificates.m_sGoodKey);
    oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns v\n@row Microsoft SQL Server 2019 (RTM) - 15.0.2000.5\n");
    oResponder.Start();
    EXPECT_EQ(Version(oResponder, m_oSettings), u"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5");
    EXPECT_EQ(oResponder.CompletedHandshakes(), 1);
    ASSERT_EQ(oResponder.Logins().size(), 1u);
}

// The driver's configuration file of one connection (it names the trusted authorities and
// where the driver connects) lives in the private temporary folder while the driver connects:
// the user's alone whatever the umask, and gone afterwards. It is looked at when the login
// reaches the server, the moment the driver is surely using it.
TEST_F(ODBCTls, TheDriversConfigurationFileIsPrivateWhileItIsUsedAndGoneAfterwards) {
    const char* pOldTemp = std::getenv("TMPDIR");
    const std::string sOldTemp = pOldTemp ? pOldTemp : "";
    std::filesystem::create_directories(m_oDir.file("tmp"));
    ::setenv("TMPDIR", m_oDir.file("tmp").c_str(), 1);
    const std::string sFolder = PrivateTempFolder();
    const mode_t iOldMask = ::umask(0);
    std::mutex oMutex;
    std::vector<std::pair<std::string, unsigned>> aSeen;  // name and mode
    TTdsResponder oResponder;
    oResponder.SetCertificate(m_oCertificates.m_sGoodCertificate, m_oCertificates.m_sGoodKey);
    oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns v\n@row Microsoft SQL Server 2019 (RTM) - 15.0.2000.5\n");
    oResponder.m_fOnLogin = [&] {
        std::lock_guard<std::mutex> oLock(oMutex);
        for (const auto& oEntry : std::filesystem::directory_iterator(sFolder)) {
            struct stat oInfo {};
            if (::lstat(oEntry.path().c_str(), &oInfo) == 0)
                aSeen.emplace_back(oEntry.path().filename().string(), oInfo.st_mode & 07777);
        }
    };
    oResponder.Start();
    EXPECT_EQ(Version(oResponder, m_oSettings), u"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5");
    oResponder.Stop();
    ::umask(iOldMask);
    if (pOldTemp)
        ::setenv("TMPDIR", sOldTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_FALSE(aSeen.empty()) << "no configuration file while the driver connected";
    for (const auto& [sName, iMode] : aSeen) {
        EXPECT_EQ(sName.rfind("freetds-", 0), 0u) << sName;
        EXPECT_EQ(iMode, 0600u) << sName;
    }
    EXPECT_TRUE(std::filesystem::is_empty(sFolder)) << "left behind in " << sFolder;
}

// The fault: the certificate was never checked, so a stand-in with a certificate for another
// name received the login and its password.
TEST_F(ODBCTls, CertificateForAnotherNameIsRefusedBeforeTheLogin) {
    TTdsResponder oResponder;
    oResponder.SetCertificate(m_oCertificates.m_sOtherCertificate, m_oCertificates.m_sOtherKey);
    oResponder.Start();
    try {
        Version(oResponder, m_oSettings);
        ADD_FAILURE() << "connected to a server whose certificate names another host";
    } catch (const EQVODBCError& e) {
        const WideString wsMessage = ExplainODBCError(e, Utf8ToWide(oResponder.ServerName()), u"connecting", m_oSettings);
        EXPECT_NE(wsMessage.find(u"certificate"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_NE(wsMessage.find(u"other.example"), WideString::npos) << WideToUtf8(wsMessage);
    }
    // The message's own look at the certificate sends no login either.
    EXPECT_TRUE(oResponder.Logins().empty()) << "the login reached a server that could not prove its name";

    // The same certificate from an authority nobody trusts (the system's store): refused too.
    TQVODBCSettings oSystemStore = m_oSettings;
    oSystemStore.m_wsCAFile.clear();
    TTdsResponder oSelfMade;
    oSelfMade.SetCertificate(m_oCertificates.m_sGoodCertificate, m_oCertificates.m_sGoodKey);
    oSelfMade.Start();
    EXPECT_THROW(Version(oSelfMade, oSystemStore), EQVODBCError);
    EXPECT_TRUE(oSelfMade.Logins().empty());
}

TEST_F(ODBCTls, TrustServerCertificateLetsAnotherNameThrough) {
    TTdsResponder oResponder;
    oResponder.SetCertificate(m_oCertificates.m_sOtherCertificate, m_oCertificates.m_sOtherKey);
    oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns v\n@row Microsoft SQL Server 2022 - 16.0.1000.6\n");
    oResponder.Start();
    // Kept with the server's entry and read back for that server only.
    SaveServerSecurity(Utf8ToWide(oResponder.ServerName()), {true, false});
    EXPECT_FALSE(LoadODBCSettings(u"127.0.0.1,1").m_bTrustServerCertificate);
    const TQVODBCSettings oTrusting = LoadODBCSettings(Utf8ToWide(oResponder.ServerName()));
    ASSERT_TRUE(oTrusting.m_bTrustServerCertificate);
    EXPECT_EQ(Version(oResponder, oTrusting), u"Microsoft SQL Server 2022 - 16.0.1000.6");
    EXPECT_EQ(oResponder.CompletedHandshakes(), 1);
}

// The fault: loopback servers were only asked for encryption, so one that offered none got
// the password in the clear.
TEST_F(ODBCTls, ServerWithoutEncryptionIsRefusedUnlessOptional) {
    TTdsResponder oResponder;
    oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns v\n@row Microsoft SQL Server 2019 - 15.0.2000.5\n");
    oResponder.Start();
    try {
        Version(oResponder, m_oSettings);
        ADD_FAILURE() << "connected without encryption";
    } catch (const EQVODBCError& e) {
        const WideString wsMessage = ExplainODBCError(e, Utf8ToWide(oResponder.ServerName()), u"connecting", m_oSettings);
        EXPECT_NE(wsMessage.find(u"Encryption: optional"), WideString::npos) << WideToUtf8(wsMessage);
    }
    EXPECT_TRUE(oResponder.Logins().empty());
    SaveServerSecurity(Utf8ToWide(oResponder.ServerName()), {false, true});
    EXPECT_EQ(Version(oResponder, LoadODBCSettings(Utf8ToWide(oResponder.ServerName()))),
              u"Microsoft SQL Server 2019 - 15.0.2000.5");
}

// The fault: with encryption required, the driver took a prelogin answer of "encryption off"
// (login only) and went on in the clear after the login; the answer is not protected, so
// anything on the path could rewrite that one byte and read and change every query. The
// connection now ends before the login, whatever the driver would accept.
TEST_F(ODBCTls, AnAnswerOfEncryptionOffEndsTheConnectionBeforeTheLogin) {
    TTdsResponder oResponder;
    oResponder.SetCertificate(m_oCertificates.m_sGoodCertificate, m_oCertificates.m_sGoodKey);
    oResponder.m_bEncryptLoginOnly = true;
    oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns v\n@row Microsoft SQL Server 2019 - 15.0.2000.5\n");
    oResponder.Start();
    try {
        Version(oResponder, m_oSettings);
        ADD_FAILURE() << "went on after an answer that encrypts the login only";
    } catch (const EQVODBCError& e) {
        TQVDravikError kKind = deNone;
        const WideString wsMessage = ExplainODBCError(e, Utf8ToWide(oResponder.ServerName()), u"connecting", m_oSettings, &kKind);
        EXPECT_NE(wsMessage.find(u"downgrade"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_NE(wsMessage.find(u"encrypt the login only"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_EQ(kKind, deTLSRefused);
    }
    EXPECT_TRUE(oResponder.Logins().empty()) << "the login went out";
    EXPECT_TRUE(oResponder.Batches().empty()) << "a batch reached the server in the clear";
    // With the certificate not checked the answer is refused all the same.
    TQVODBCSettings oTrusting = m_oSettings;
    oTrusting.m_bTrustServerCertificate = true;
    EXPECT_THROW(Version(oResponder, oTrusting), EQVODBCError);
    EXPECT_TRUE(oResponder.Batches().empty());
    // Encryption optional for this server: the user accepted clear traffic, so it connects.
    TQVODBCSettings oOptional = m_oSettings;
    oOptional.m_bEncrypt = false;
    EXPECT_EQ(Version(oResponder, oOptional), u"Microsoft SQL Server 2019 - 15.0.2000.5");
}

// The fault: the relay read the first ENCRYPTION option of the prelogin answer and the driver
// acts on the last, so an answer saying REQUIRED and then OFF passed the check as "required"
// while the driver encrypted the login only and sent every query after it in the clear. Any
// answer that the driver could read otherwise than the check (an option twice, one of unknown
// type, a value outside the answer, no terminator, an answer in two packets) now ends the
// connection before the login.
TEST_F(ODBCTls, AnAnswerTheDriverCouldReadOtherwiseEndsTheConnectionBeforeTheLogin) {
    const struct {
        TTdsResponder::TPreloginForm m_kForm;
        const char16_t* m_wsSays;
    } aCases[] = {
        {TTdsResponder::pfEncryptionTwice, u"the ENCRYPTION option twice"},
        {TTdsResponder::pfUnknownOption, u"an option of unknown type 66"},
        {TTdsResponder::pfValueOutside, u"an option whose value lies outside the answer"},
        {TTdsResponder::pfNoEnd, u"an option whose value lies outside the answer"},  // its data read as options
        {TTdsResponder::pfTwoPackets, u"an answer in more than one packet"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(WideToUtf8(c.m_wsSays));
        TTdsResponder oResponder;
        oResponder.SetCertificate(m_oCertificates.m_sGoodCertificate, m_oCertificates.m_sGoodKey);
        oResponder.m_kPreloginForm = c.m_kForm;
        oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns v\n@row Microsoft SQL Server 2019 - 15.0.2000.5\n");
        oResponder.Start();
        try {
            Version(oResponder, m_oSettings);
            ADD_FAILURE() << "connected";
        } catch (const EQVODBCError& e) {
            TQVDravikError kKind = deNone;
            const WideString wsMessage = ExplainODBCError(e, Utf8ToWide(oResponder.ServerName()), u"connecting", m_oSettings, &kKind);
            EXPECT_NE(wsMessage.find(c.m_wsSays), WideString::npos) << WideToUtf8(wsMessage);
            EXPECT_NE(wsMessage.find(u"downgrade"), WideString::npos) << WideToUtf8(wsMessage);
            EXPECT_EQ(kKind, deTLSRefused);
        }
        EXPECT_TRUE(oResponder.Logins().empty()) << "the login went out";
        EXPECT_TRUE(oResponder.Batches().empty()) << "a batch reached the server";
    }
}

// The prelogin answer is read option by option as the driver reads it.
TEST(PreloginAnswer, ReadAsTheDriverReadsIt) {
    // Header, then VERSION at 16, ENCRYPTION at 22 (its value e), terminator; data follow.
    auto Answer = [](std::vector<unsigned char> p_aBody, unsigned char p_iStatus = 0x01) {
        std::vector<unsigned char> a{0x04, p_iStatus, 0, 0, 0, 0, 1, 0};
        a.insert(a.end(), p_aBody.begin(), p_aBody.end());
        a[3] = static_cast<unsigned char>(a.size());
        return a;
    };
    auto Plain = [](unsigned char e) {
        return std::vector<unsigned char>{0, 0, 11, 0, 6, 1, 0, 17, 0, 1, 0xFF, 15, 0, 7, 0xD0, 0, 0, e};
    };
    const struct {
        const char* m_sWhat;
        std::vector<unsigned char> m_aPacket;
        TQVGuardVerdict m_kVerdict;
    } aCases[] = {
        {"required", Answer(Plain(0x03)), gvPassed},
        {"on", Answer(Plain(0x01)), gvPassed},
        {"off: the login only", Answer(Plain(0x00)), gvLoginOnly},
        {"not supported", Answer(Plain(0x02)), gvNoEncryption},
        {"a value the driver takes for on, unconfirmed", Answer(Plain(0x80)), gvUnclearAnswer},
        {"no ENCRYPTION option", Answer({0, 0, 6, 0, 6, 0xFF, 15, 0, 7, 0xD0, 0, 0}), gvUnclearAnswer},
        {"ENCRYPTION of two bytes", Answer({1, 0, 6, 0, 2, 0xFF, 3, 0}), gvUnclearAnswer},
        {"ENCRYPTION's value inside the list", Answer({1, 0, 0, 0, 1, 0xFF, 3}), gvUnclearAnswer},
        {"VERSION twice", Answer({0, 0, 11, 0, 1, 0, 0, 12, 0, 1, 0xFF, 15, 15}), gvUnclearAnswer},
        {"cut inside an option", Answer({1, 0, 6}), gvUnclearAnswer},
        {"not the last packet", Answer(Plain(0x03), 0x00), gvUnclearAnswer},
        {"not a reply", [&] { auto a = Answer(Plain(0x03)); a[0] = 0x12; return a; }(), gvBadAnswer},
        {"a length that is not the packet's", [&] { auto a = Answer(Plain(0x03)); a[3] = 99; return a; }(), gvBadAnswer},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ReadPreloginAnswer(c.m_aPacket.data(), c.m_aPacket.size()).m_kVerdict, c.m_kVerdict) << c.m_sWhat;
}

// A server named by a configuration section of its own, with its own port: the connection
// and the look at a rejected certificate both go to that port.
TEST_F(ODBCTls, ConfiguredServerWithItsOwnPort) {
    TTdsResponder oResponder;
    oResponder.SetCertificate(m_oCertificates.m_sOtherCertificate, m_oCertificates.m_sOtherKey);
    oResponder.Start();
    std::ofstream(m_oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n[Other]\n\thost = 127.0.0.1\n\tport = "
                                               << oResponder.Port() << "\n";
    try {
        TQVODBCConnection oConnection;
        oConnection.Open(BuildConnectionRequest(u"Other", u"", u"sa", u"secret", m_oSettings), 20);
        ADD_FAILURE() << "connected to a server whose certificate names another host";
    } catch (const EQVODBCError& e) {
        const WideString wsMessage = ExplainODBCError(e, u"Other", u"connecting", m_oSettings);
        EXPECT_NE(wsMessage.find(u"was made for \"other.example"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_EQ(wsMessage.find(u"cannot be reached"), WideString::npos) << WideToUtf8(wsMessage);
    }
    EXPECT_TRUE(oResponder.Logins().empty());
}

}  // namespace
