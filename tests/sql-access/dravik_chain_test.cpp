// The real chain: this program -> dravik -> unixODBC -> FreeTDS -> TDS responder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "QVKeyStore.h"
#include "QVProcess.h"
#include "QVODBC.h"
#include "QVTempFolder.h"
#include "QVTestCertificates.h"
#include "SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

using DravikChain = SQLAccessChain;

// The test authority, trusted for every server (the key store's "CAFile").
void TrustTestAuthority(const TTestCertificates& p_oCertificates) {
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"Software\\Quorvane\\Kestrova-2.3\\SQL Server", true));
    oStore.WriteString(u"CAFile", Utf8ToWide(p_oCertificates.m_sAuthority));
    oStore.CloseKey();
}

std::string BatchProgram() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva"; }

// A batch run with these arguments, its standard error joined to its standard output.
bool RunBatch(const std::vector<std::string>& p_aArgs, std::string& p_sOutput, int& p_iExit) {
    std::vector<std::string> aArgs{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", BatchProgram(), "-batch"};
    aArgs.insert(aArgs.end(), p_aArgs.begin(), p_aArgs.end());
    return RunAndCapture(aArgs, p_sOutput, p_iExit, 120000);
}

TEST_F(DravikChain, EchoAndVersions) {
    EXPECT_TRUE(TQVSQLDMOUtilBase::IsDravikRegistered());
    EXPECT_NE(TQVSQLDMOUtilBase::GetClientLibraryVersion().find(u"FreeTDS"), WideString::npos);
    EXPECT_NE(TQVSQLDMOUtilBase::GetSmoLibVersionInfo().find(u"Kestrova console program"), WideString::npos);

    // Detection: the console program, and every release it names.
    const TMSSQLVersions kInstalled = SQLUtilSQLClientVersionsInstalled();
    EXPECT_EQ(kInstalled.ToString(),
              u"sv2005;SQL Server 2008;SQL Server 2008 R2;SQL Server 2012;SQL Server 2014;SQL Server 2016;"
              u"SQL Server 2017;SQL Server 2019;SQL Server 2022;SQL Server 2025;Azure SQL Database");
    EXPECT_TRUE(SQLUtilSQLClientInstalled());

    // The server's version text names a release after 2005: the console program's name.
    SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Server(), u"sa", u"secret"));
    EXPECT_EQ(SQLDMO().TargetDBSQLVersion(), TMSSQLVersion(u"SQL Server 2019"));
    EXPECT_EQ(SQLDMO().GetCompatibleVersions(SQLDMO().SQLVersions()).Contains(SQLDMO().TargetDBSQLVersion()), true);
}

TEST_F(DravikChain, ServerListHoldsTheConfiguredServers) {
    std::vector<WideString> aServers;
    SQLUtilGetSQLServerList(aServers);
    EXPECT_EQ(aServers, (std::vector<WideString>{u"Sales Server", u"Reports"}));
    // A configured name is connected to through its section.
    std::vector<WideString> aDatabases;
    SQLUtilGetDatabaseList(ServerLogin(u"Sales Server", u"sa", u"secret"), aDatabases);
    EXPECT_EQ(aDatabases.size(), 5u);
}

TEST_F(DravikChain, DatabaseList) {
    std::vector<WideString> aDatabases;
    SQLUtilGetDatabaseList(ServerLogin(Server(), u"sa", u"secret"), aDatabases);
    EXPECT_EQ(aDatabases, (std::vector<WideString>{u"master", u"model", u"msdb", u"Sales", u"tempdb"}));
}

TEST_F(DravikChain, WrongPasswordAndUnknownServer) {
    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Server(), u"sa", u"wrong-pass"));
        FAIL() << "no error";
    } catch (const ESQLUtilLoginFailed& e) {
        EXPECT_EQ(e.Message(), u"Login failed - Server=\"" + Server() +
                                   u"\", Login=\"sa\", Password=\"(removed)\". SQL Error=\"Login Failed: "
                                   u"Exception=Failed to connect to server " +
                                   Server() + u".; Inner Exception=Login failed for user 'sa'.; Unable to connect to data source\"");
    }
    EXPECT_FALSE(SQLUtilCheckSQLLogin(ServerLogin(Server(), u"sa", u"wrong-pass")));
    EXPECT_TRUE(SQLUtilCheckSQLLogin(ServerLogin(Server(), u"sa", u"secret")));

    // Nothing listens on this port (the responder's own, after it stopped).
    const WideString wsGone = Server();
    m_oResponder.Stop();
    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(wsGone, u"sa", u"secret"));
        FAIL() << "no error";
    } catch (const ESQLUtilServerNotFound& e) {
        EXPECT_EQ(e.Message().rfind(u"Server not found - Server=\"" + wsGone + u"\". SQL Error=\"Specified SQL Server Not "
                                                                               u"Found: Exception=Failed to connect to server " +
                                        wsGone +
                                        u".; Inner Exception=An error has occurred while establishing a connection to the server: ",
                                    0),
                  0u)
            << WideToUtf8(e.Message());
    }
}

// The fault: a server whose certificate was rejected, or which offers no encryption, was
// reported as "Server not found - ... Specified SQL Server Not Found": the server was there,
// and what was wrong with it lay buried in the inner text.
TEST_F(DravikChain, ARejectedCertificateOrMissingEncryptionIsNoMissingServer) {
    const TTestCertificates oCertificates = MakeTestCertificates(m_oDir.file(""));
    ASSERT_TRUE(oCertificates.m_bMade) << "openssl (a dependency of the tests) could not make the test certificates";
    ASSERT_NO_FATAL_FAILURE(TrustTestAuthority(oCertificates));
    TTdsResponder oOther;
    oOther.SetCertificate(oCertificates.m_sOtherCertificate, oCertificates.m_sOtherKey);
    oOther.Start();
    SaveServerSecurity(Server(), {false, false});  // the stand-in without TLS, encryption required
    const struct {
        const char* m_sWhy;
        WideString m_wsServer;
        const char16_t* m_wsSays;
    } aCases[] = {
        {"a certificate made for another name", Utf8ToWide(oOther.ServerName()), u"was rejected: it was made for \"other.example"},
        {"a server without encryption", Server(), u"does not offer encryption"},
    };
    for (const auto& c : aCases) {
        try {
            SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(c.m_wsServer, u"sa", u"secret"));
            ADD_FAILURE() << c.m_sWhy << ": connected";
        } catch (const ESQLUtilServerNotFound& e) {
            ADD_FAILURE() << c.m_sWhy << ": reported as a missing server: " << WideToUtf8(e.Message());
        } catch (const ESQLUtilError& e) {
            EXPECT_NE(e.Message().find(c.m_wsSays), WideString::npos) << c.m_sWhy << ": " << WideToUtf8(e.Message());
            EXPECT_EQ(e.Message().find(u"Not Found"), WideString::npos) << c.m_sWhy << ": " << WideToUtf8(e.Message());
        }
    }
    EXPECT_TRUE(oOther.Logins().empty()) << "nothing was sent to the server that could not prove its name";
}

// The fault: with encryption required, a prelogin answer of "encryption off" (the login only)
// was taken, and the whole catalog was read in the clear from whoever rewrote that answer,
// with exit status 0. The same with an answer that carries ENCRYPTION twice, REQUIRED and then
// OFF: the check read the first, the driver acts on the last. Now the batch run ends with the
// failure status and a message naming the downgrade, and no batch reaches the stand-in.
TEST_F(DravikChain, AnEncryptionOffAnswerEndsTheBatchRunBeforeAnyBatch) {
    if (!std::filesystem::exists(BatchProgram())) GTEST_SKIP() << "build the qvksva target for batch mode";
    const TTestCertificates oCertificates = MakeTestCertificates(m_oDir.file(""));
    ASSERT_TRUE(oCertificates.m_bMade) << "openssl (a dependency of the tests) could not make the test certificates";
    ASSERT_NO_FATAL_FAILURE(TrustTestAuthority(oCertificates));
    for (const bool bTwice : {false, true}) {
        SCOPED_TRACE(bTwice ? "ENCRYPTION twice" : "encryption off");
        TTdsResponder oForged;
        oForged.SetCertificate(oCertificates.m_sGoodCertificate, oCertificates.m_sGoodKey);
        oForged.m_bEncryptLoginOnly = !bTwice;
        if (bTwice) oForged.m_kPreloginForm = TTdsResponder::pfEncryptionTwice;
        oForged.LoadFixtureFile(std::string(QV_TEST_SOURCE_DIR) + "/data/server.fixture");
        oForged.Start();
        const std::string sTarget = m_oDir.file("target.sql");
        std::ofstream(sTarget) << "CREATE TABLE dbo.T (a int)\nGO\n";
        std::string sOutput;
        int iExit = -1;
        ASSERT_TRUE(RunBatch({"||" + oForged.ServerName() + "|Sales||sa|secret", sTarget, "-o", m_oDir.file("report.txt"),
                              "-e", m_oDir.file("errors.txt")},
                             sOutput, iExit));
        EXPECT_EQ(iExit, 1) << sOutput;
        EXPECT_NE(sOutput.find("downgrade"), std::string::npos) << sOutput;
        const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
        EXPECT_NE(sErrors.find("downgrade"), std::string::npos) << "the error file lacks the cause:\n"
                                                                << sErrors;
        EXPECT_TRUE(oForged.Batches().empty()) << "a batch reached the server in the clear";
        EXPECT_TRUE(oForged.Logins().empty());
    }
}

// With "Trust server certificate" set, a batch run says once, on standard error and in the
// error file, that the certificate was not checked.
TEST_F(DravikChain, ABatchRunSaysOnceThatATrustedCertificateWasNotChecked) {
    if (!std::filesystem::exists(BatchProgram())) GTEST_SKIP() << "build the qvksva target for batch mode";
    const TTestCertificates oCertificates = MakeTestCertificates(m_oDir.file(""));
    ASSERT_TRUE(oCertificates.m_bMade) << "openssl (a dependency of the tests) could not make the test certificates";
    TTdsResponder oOther;
    oOther.SetCertificate(oCertificates.m_sOtherCertificate, oCertificates.m_sOtherKey);
    oOther.LoadFixtureFile(std::string(QV_TEST_SOURCE_DIR) + "/data/server.fixture");
    oOther.Start();
    SaveServerSecurity(Utf8ToWide(oOther.ServerName()), {true, false});
    const std::string sTarget = m_oDir.file("target.sql");
    std::ofstream(sTarget) << "CREATE TABLE dbo.T (a int)\nGO\n";
    const std::string sRef = "||" + oOther.ServerName() + "|Sales||sa|secret";
    std::string sOutput;
    int iExit = -1;
    ASSERT_TRUE(RunBatch({sRef, sRef, "-o", m_oDir.file("report.txt"), "-e", m_oDir.file("errors.txt")}, sOutput, iExit));
    auto Count = [](const std::string& s, const std::string& p) {
        std::size_t n = 0;
        for (std::size_t i = s.find(p); i != std::string::npos; i = s.find(p, i + 1)) ++n;
        return n;
    };
    EXPECT_EQ(Count(sOutput, "was not checked"), 1u) << sOutput;
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_EQ(Count(sErrors, "was not checked"), 1u) << sErrors;
    EXPECT_GE(oOther.CompletedHandshakes(), 1);
}

// The fault: a server that completed the TLS handshake and closed the connection at the login
// was said to have a rejected certificate, and "Nothing was sent to the server"; the login had
// been sent and the certificate was good.
TEST_F(DravikChain, AConnectionDroppedAtTheLoginBlamesNoCertificate) {
    const TTestCertificates oCertificates = MakeTestCertificates(m_oDir.file(""));
    ASSERT_TRUE(oCertificates.m_bMade) << "openssl (a dependency of the tests) could not make the test certificates";
    ASSERT_NO_FATAL_FAILURE(TrustTestAuthority(oCertificates));
    TTdsResponder oDropping;
    oDropping.SetCertificate(oCertificates.m_sGoodCertificate, oCertificates.m_sGoodKey);
    oDropping.m_bDropAtLogin = true;
    oDropping.Start();
    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Utf8ToWide(oDropping.ServerName()), u"sa", u"secret"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().find(u"certificate"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_EQ(e.Message().find(u"Nothing was sent"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_NE(e.Message().find(u"was lost while logging in"), WideString::npos) << WideToUtf8(e.Message());
    }
    EXPECT_GE(oDropping.CompletedHandshakes(), 1);
    // The fault: without encryption (optional for the server) the same drop was headed as a
    // server that could not be reached, behind a firewall.
    TTdsResponder oPlain;
    oPlain.m_bDropAtLogin = true;
    oPlain.Start();
    SaveServerSecurity(Utf8ToWide(oPlain.ServerName()), {false, true});
    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Utf8ToWide(oPlain.ServerName()), u"sa", u"secret"));
        ADD_FAILURE() << "no error";
    } catch (const ESQLUtilServerNotFound& e) {
        ADD_FAILURE() << "reported as a server that cannot be reached: " << WideToUtf8(e.Message());
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(u"was lost while logging in"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_EQ(e.Message().find(u"firewall"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_EQ(e.Message().find(u"does not offer encryption"), WideString::npos) << WideToUtf8(e.Message());
    }
}

// The fault: a login that timed out advised raising the command time-out, which does not
// govern the login; the message names the fixed login time-out.
TEST_F(DravikChain, ALoginTimeOutNamesTheLoginTimeOut) {
    m_oResponder.m_iLoginDelayMs = 19000;  // longer than the login time-out of 15 seconds
    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Server(), u"sa", u"secret"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(u"login time-out of 15 seconds"), WideString::npos) << WideToUtf8(e.Message());
        EXPECT_EQ(e.Message().find(u"raise the command time-out"), WideString::npos) << WideToUtf8(e.Message());
    }
}

// The console program read the server's connection settings from the key store itself, so a
// run could connect otherwise than the login value it was given said (a setting the key
// store did not take, or changed meanwhile). The stand-in offers no encryption.
TEST_F(DravikChain, TheRunConnectsAsItsLoginValueSays) {
    TQVServerLogin oLogin = ServerLogin(Server(), u"sa", u"secret");
    ASSERT_TRUE(oLogin.m_oSecurity.m_bEncryptionOptional) << "the stand-in's entry";
    SaveServerSecurity(Server(), {false, false});
    std::vector<WideString> aDatabases;
    EXPECT_NO_THROW(TQVSQLDMOUtil2005().GetDatabaseList(oLogin, aDatabases)) << "the login value says optional";
    EXPECT_FALSE(aDatabases.empty());

    SaveServerSecurity(Server(), {false, true});
    oLogin.m_oSecurity.m_bEncryptionOptional = false;
    aDatabases.clear();
    try {
        TQVSQLDMOUtil2005().GetDatabaseList(oLogin, aDatabases);
        ADD_FAILURE() << "connected without encryption where the login value requires it";
    } catch (const std::exception& e) {
        const auto* pOwn = dynamic_cast<const Exception*>(&e);
        ASSERT_NE(pOwn, nullptr) << e.what();
        EXPECT_NE(pOwn->Message().find(u"does not offer encryption"), WideString::npos) << WideToUtf8(pOwn->Message());
    }
    EXPECT_TRUE(aDatabases.empty());
}

// The console program's argument list never holds the password; the hand-over file is
// private and gone once read; no log line, message or file holds it.
TEST_F(DravikChain, PasswordNeverOnTheCommandLineOrInTheLog) {
    const std::string sPassword = "Pa55-w0rd-7731";
    m_oResponder.m_sPassword = sPassword;
    // The console program's command line is read while its login waits at the server: it
    // runs then for certain, however short its run (a watch of /proc every few milliseconds
    // could miss it, or see another test's run).
    std::mutex oMutex;
    std::vector<std::string> aCommandLines;
    m_oResponder.m_fOnLogin = [&] {
        std::lock_guard<std::mutex> oLock(oMutex);
        for (const auto& oEntry : std::filesystem::directory_iterator("/proc")) {
            const std::string sName = oEntry.path().filename().string();
            if (sName.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string sStat = ReadBytes(oEntry.path().string() + "/stat");
            const std::size_t iEnd = sStat.rfind(')');
            int iParent = 0;
            if (iEnd == std::string::npos || std::sscanf(sStat.c_str() + iEnd + 1, " %*c %d", &iParent) != 1 ||
                iParent != ::getpid())
                continue;
            const std::string sLine = ReadBytes(oEntry.path().string() + "/cmdline");
            if (sLine.find("dravik") != std::string::npos) aCommandLines.push_back(sLine);
        }
    };
    SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Server(), u"sa", Utf8ToWide(sPassword)));
    m_oResponder.m_fOnLogin = nullptr;
    ASSERT_FALSE(aCommandLines.empty()) << "the console program was not seen running";
    for (const std::string& s : aCommandLines) {
        EXPECT_EQ(s.find(sPassword), std::string::npos) << s;
        EXPECT_NE(s.find("(removed)"), std::string::npos);
    }
    ASSERT_FALSE(m_oResponder.Logins().empty());
    EXPECT_EQ(m_oResponder.Logins().back().second, sPassword) << "the password reached the server";
    for (const std::string& s : m_aLog) EXPECT_EQ(s.find(sPassword), std::string::npos) << s;
    // No file of the private folder is left holding it.
    for (const auto& oEntry : std::filesystem::directory_iterator(PrivateTempFolder()))
        EXPECT_EQ(ReadBytes(oEntry.path().string()).find(sPassword), std::string::npos) << oEntry.path();

    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(Server(), u"sa", u"not-" + Utf8ToWide(sPassword)));
    } catch (const Exception& e) {
        EXPECT_EQ(WideToUtf8(e.Message()).find(sPassword), std::string::npos);
    }
}

// Connection values in braces: a password with ";" and "=" reaches the server whole and adds
// no attribute.
TEST_F(DravikChain, ConnectionValuesCannotAddAttributes) {
    m_oResponder.m_sPassword = "a;Server=elsewhere;b=";
    EXPECT_TRUE(SQLUtilCheckSQLLogin(ServerLogin(Server(), u"sa", u"a;Server=elsewhere;b=")));
    EXPECT_EQ(m_oResponder.Logins().back().second, "a;Server=elsewhere;b=");
}

}  // namespace
