// Change scripts on a database target over ODBC, against the TDS responder.
#include "QVKRV_ODBCExecutor.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <signal.h>
#include <unistd.h>
#include <thread>

#include "AppShellTestSupport.h"
#include "QVDMO_Classes.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVODBC.h"
#include "QVKeyStore.h"
#include "QVTdsResponder.h"
#include "QVTestCertificates.h"
#include "QVShellTestDoubles.h"

namespace qv::test {
namespace {

std::string DravikPath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"; }

class ODBCExecutorTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);  // no configured servers
        m_oResponder.LoadFixtureFile(Data("apply.fixture"));
        m_oResponder.Start();
        // The stand-in server offers no encryption: its entry says "Encryption: optional".
        SaveServerSecurity(Utf8ToWide(m_oResponder.ServerName()), {false, true});
    }
    void TearDown() override {
        ::unsetenv("FREETDSCONF");
        AppShellTest::TearDown();
    }
    TQVTargetDatabase Target(const std::string& p_sPassword = "secret") const {
        return TargetDatabaseFromRef(u"||" + Utf8ToWide(m_oResponder.ServerName()) + u"|Sales||sa|" +
                                     Utf8ToWide(p_sPassword));
    }
    TTdsResponder m_oResponder;
};

struct OneNodeTree {
    TQVTreeView m_oTree;
    TQVTreeNode* m_pRoot;
    TQVTreeNode* m_pNode;
    OneNodeTree() {
        m_pRoot = m_oTree.AddRoot(u"FULL SCRIPT");
        m_pNode = m_pRoot->AddChild(u"One");
        for (TQVTreeNode* p : {m_pRoot, m_pNode}) {
            TTreeViewCompareResultData oData;
            oData.SetCompareStatus(iesDifferent);
            p->SetData(std::move(oData));
            p->SetStateIndex(2);
        }
    }
};

TEST_F(ODBCExecutorTest, SecondOfThreeBatchesFails) {
    OneNodeTree t;
    TQVODBCScriptExecutor oExecutor(Target(), 30);
    TQVChangeScriptFiles oFiles;
    oFiles.m_bBatchMode = true;
    oFiles.m_wsAlterSQLFile = Utf8ToWide(m_oDir.file("alt.sql"));
    const WideString wsScript =
        u"CREATE TABLE dbo.One (a int)\r\nGO\r\nINSERT INTO dbo.Missing VALUES (1)\r\nGO\r\nCREATE TABLE dbo.Three (a int)";
    WideString wsMessage;
    EXPECT_FALSE(ApplyChange(t.m_pNode, wsScript, wsMessage, {&oExecutor, true, true}, oFiles));

    EXPECT_EQ(m_oResponder.Batches(),
              (std::vector<std::string>{"CREATE TABLE dbo.One (a int)", "INSERT INTO dbo.Missing VALUES (1)"}))
        << "batch 1 ran, batch 3 did not";
    EXPECT_EQ(m_oResponder.Databases().back(), "Sales");
    // The fault: the message and the change-script file said only that batch 2 failed, as if
    // nothing had run; batch 1 ran and stays.
    EXPECT_EQ(wsMessage,
              u"Change failed - Batch 2 failed: Invalid object name 'dbo.Missing'. (the batch begins: "
              u"\"INSERT INTO dbo.Missing VALUES (1)\") Batch 1 of 3 ran before batch 2 and is not undone. Batch 3 "
              u"was not run.");
    EXPECT_EQ(oExecutor.Messages(), std::vector<WideString>{u"Table One made"}) << "PRINT output is no error";
    EXPECT_EQ(t.m_pNode->StateIndex(), 10);
    EXPECT_EQ(t.m_pNode->Data()->CompareStatus(), iesMadeEqualOrFailed);
    EXPECT_EQ(ReadBytes(m_oDir.file("alt.sql")),
              "\r\n/* TRANSFORM OPERATION FAILED FOR THE FOLLOWING SQL STATEMENTS */\r\n\r\n/* Batch 1 of 3 ran before batch 2 "
              "and is not undone. Batch 3 was not run. */\r\n" +
                  WideToUtf8(wsScript) + "\r\n");
}

// The fault: a prelogin answer carrying ENCRYPTION twice (REQUIRED, then OFF) passed the
// relay as "required" while the driver encrypted only the login: whoever rewrote the answer
// received the change script's batches in the clear and the change read "applied". Now the
// connection ends before the login and no batch is sent.
TEST_F(ODBCExecutorTest, AnAnswerWithEncryptionTwiceRunsNoBatch) {
    const TTestCertificates oCertificates = MakeTestCertificates(m_oDir.file(""));
    ASSERT_TRUE(oCertificates.m_bMade) << "openssl (a dependency of the tests) could not make the test certificates";
    TKeyStore oStore;
    ASSERT_TRUE(oStore.OpenKey(u"Software\\Quorvane\\Kestrova-2.3\\SQL Server", true));
    oStore.WriteString(u"CAFile", Utf8ToWide(oCertificates.m_sAuthority));
    oStore.CloseKey();
    TTdsResponder oForged;
    oForged.SetCertificate(oCertificates.m_sGoodCertificate, oCertificates.m_sGoodKey);
    oForged.m_kPreloginForm = TTdsResponder::pfEncryptionTwice;
    oForged.Start();
    OneNodeTree t;
    TQVODBCScriptExecutor oExecutor(TargetDatabaseFromRef(u"||" + Utf8ToWide(oForged.ServerName()) + u"|Sales||sa|secret"), 30);
    TQVChangeScriptFiles oFiles;
    WideString wsMessage;
    EXPECT_FALSE(ApplyChange(t.m_pNode, u"DROP TABLE dbo.One\r\nGO\r\nCREATE TABLE dbo.One (a int)", wsMessage,
                             {&oExecutor, true, true}, oFiles));
    EXPECT_NE(wsMessage.find(u"the ENCRYPTION option twice"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_NE(wsMessage.find(u"downgrade"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_TRUE(oForged.Logins().empty()) << "the login went out";
    EXPECT_TRUE(oForged.Batches().empty()) << "a batch reached the server in the clear";
}

TEST_F(ODBCExecutorTest, WrongPasswordFailsTheChangeWithoutShowingIt) {
    OneNodeTree t;
    TQVODBCScriptExecutor oExecutor(Target("Not-The-Password"), 30);
    TQVChangeScriptFiles oFiles;
    WideString wsMessage;
    EXPECT_FALSE(ApplyChange(t.m_pNode, u"CREATE TABLE dbo.One (a int)", wsMessage, {&oExecutor, true, true}, oFiles));
    EXPECT_NE(wsMessage.find(u"Login failed for user 'sa'"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_EQ(wsMessage.find(u"Not-The-Password"), WideString::npos);
    EXPECT_TRUE(m_oResponder.Batches().empty());
}

// The fault: the executor relied on the driver's query time-out alone, which waits for
// silence: a server that trickled its answer a byte a second kept a batch going for as long
// as it liked (600 s with a 5 s time-out), and a stalled one ended only at twice the
// time-out. Each batch now ends within the command time-out and the grace, its outcome
// unknown, and the batches after it are not run.
TEST_F(ODBCExecutorTest, ATricklingOrStalledServerEndsTheBatchWithinTheTimeOut) {
    constexpr int c_iTimeout = 2;
    for (const bool bTrickle : {true, false}) {
        SCOPED_TRACE(bTrickle ? "trickling" : "stalled");
        TTdsResponder oSlow;
        (bTrickle ? oSlow.m_sTrickleOnQueryPrefix : oSlow.m_sStallOnQueryPrefix) = "UPDATE dbo.Slow";
        oSlow.Start();
        SaveServerSecurity(Utf8ToWide(oSlow.ServerName()), {false, true});
        OneNodeTree t;
        TQVODBCScriptExecutor oExecutor(TargetDatabaseFromRef(u"||" + Utf8ToWide(oSlow.ServerName()) + u"|Sales||sa|secret"),
                                        c_iTimeout);
        TQVChangeScriptFiles oFiles;
        WideString wsMessage;
        EXPECT_FALSE(ApplyChange(t.m_pNode, u"CREATE TABLE dbo.One (a int)\r\nGO\r\nUPDATE dbo.Slow SET a = 1\r\nGO\r\nDROP TABLE dbo.One",
                                 wsMessage, {&oExecutor, true, true}, oFiles));
        const auto tEnd = std::chrono::steady_clock::now();
        ASSERT_EQ(oSlow.StalledBatches(), 1);
        const double fSeconds = std::chrono::duration<double>(tEnd - oSlow.LastStallStart()).count();
        std::printf("%s server: the batch ended %.1f s after it reached the server (time-out %d s)\n",
                    bTrickle ? "trickling" : "stalled", fSeconds, c_iTimeout);
        EXPECT_LT(fSeconds, c_iTimeout + TQVODBCScriptExecutor::c_iBatchGraceSeconds + 3.0);
        EXPECT_NE(wsMessage.find(u"Batch 2"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_NE(wsMessage.find(u"outcome is unknown"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_EQ(wsMessage.find(u"try again"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_NE(wsMessage.find(u"Batch 1 of 3 ran before batch 2"), WideString::npos) << WideToUtf8(wsMessage);
        EXPECT_EQ(oSlow.Batches().size(), 2u) << "the batch after it was not run";
    }
}

// Cancel, from another thread (the window's button), ends the batch that waits at once.
TEST_F(ODBCExecutorTest, CancelEndsTheRunningBatchAtOnce) {
    TTdsResponder oSlow;
    oSlow.m_sStallOnQueryPrefix = "UPDATE dbo.Slow";
    oSlow.Start();
    SaveServerSecurity(Utf8ToWide(oSlow.ServerName()), {false, true});
    TQVODBCScriptExecutor oExecutor(TargetDatabaseFromRef(u"||" + Utf8ToWide(oSlow.ServerName()) + u"|Sales||sa|secret"), 600);
    std::thread oCancel([&] {
        for (int i = 0; i < 300 && oSlow.StalledBatches() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        oExecutor.Cancel();
    });
    OneNodeTree t;
    TQVChangeScriptFiles oFiles;
    WideString wsMessage;
    EXPECT_FALSE(ApplyChange(t.m_pNode, u"UPDATE dbo.Slow SET a = 1\r\nGO\r\nDROP TABLE dbo.One", wsMessage,
                             {&oExecutor, true, true}, oFiles));
    const auto tEnd = std::chrono::steady_clock::now();
    oCancel.join();
    ASSERT_EQ(oSlow.StalledBatches(), 1);
    EXPECT_LT(std::chrono::duration<double>(tEnd - oSlow.LastStallStart()).count(), 5.0);
    EXPECT_NE(wsMessage.find(u"cancelled by the user"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_NE(wsMessage.find(u"outcome is unknown"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_EQ(oSlow.Batches().size(), 1u);
}

// The fault: an interrupt while a run without a window applied its change ended the program
// at once, with no error file saying what had run. While a change is applied the ending
// signals now cancel the batch, and the run goes on to its error path.
TEST_F(ODBCExecutorTest, AnInterruptWhileApplyingCancelsTheBatch) {
    TTdsResponder oSlow;
    oSlow.m_sStallOnQueryPrefix = "UPDATE dbo.Slow";
    oSlow.Start();
    SaveServerSecurity(Utf8ToWide(oSlow.ServerName()), {false, true});
    TQVODBCScriptExecutor oExecutor(TargetDatabaseFromRef(u"||" + Utf8ToWide(oSlow.ServerName()) + u"|Sales||sa|secret"), 600);
    OneNodeTree t;
    TQVChangeScriptFiles oFiles;
    WideString wsMessage;
    {
        TQVCancelOnEndingSignals oSignals(&oExecutor);
        std::thread oInterrupt([&] {
            for (int i = 0; i < 300 && oSlow.StalledBatches() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(::getpid(), SIGINT);
        });
        EXPECT_FALSE(ApplyChange(t.m_pNode, u"CREATE TABLE dbo.One (a int)\r\nGO\r\nUPDATE dbo.Slow SET a = 1",
                                 wsMessage, {&oExecutor, true, true}, oFiles));
        oInterrupt.join();
        EXPECT_EQ(TQVCancelOnEndingSignals::Received(), SIGINT);
    }
    EXPECT_NE(wsMessage.find(u"Batch 2 was cancelled"), WideString::npos) << WideToUtf8(wsMessage);
    EXPECT_NE(wsMessage.find(u"Batch 1 of 2 ran before batch 2"), WideString::npos) << WideToUtf8(wsMessage);
    // The handler of before is back.
    struct sigaction oNow {};
    ::sigaction(SIGINT, nullptr, &oNow);
    EXPECT_EQ(oNow.sa_handler, SIG_DFL);
}

TEST_F(ODBCExecutorTest, ProcedureNameIsQuoted) {
    const std::pair<const char16_t*, const char16_t*> aCases[] = {
        {u"p", u"[p]"},
        {u"dbo.p", u"[dbo].[p]"},
        {u"[dbo].[my proc]", u"[dbo].[my proc]"},
        {u"[a]]b].c", u"[a]]b].[c]"},
        {u"p; DROP TABLE t --", u"[p; DROP TABLE t --]"},
    };
    for (const auto& [wsName, wsQuoted] : aCases) EXPECT_EQ(QuoteProcedureName(wsName), wsQuoted) << WideToUtf8(wsName);

    TQVODBCScriptExecutor oExecutor(Target(), 30);
    WideString wsError;
    EXPECT_TRUE(ExecuteProcedureOnTarget(oExecutor, u"dbo.p]; DROP TABLE x", wsError)) << WideToUtf8(wsError);
    EXPECT_EQ(m_oResponder.Batches().back(), "EXEC [dbo].[p]]; DROP TABLE x]");

    TQVODBCScriptExecutor oNoServer(TargetDatabaseFromRef(u"/tmp/x.sql"), 30);
    EXPECT_FALSE(ExecuteProcedureOnTarget(oNoServer, u"p", wsError));
    EXPECT_EQ(wsError, u"");
}

// Batch mode with -altersql and a database target: the change runs on the database.
// Scripting the database itself is answered here by a stand-in that writes the target script.
class ScriptingStandIn : public TDravikExecutor {
public:
    TDravikAnswer Execute(const TDravikCommand& p_oCommand) override {
        if (p_oCommand.m_wsOpName != u"ScriptDatabase") return TSmoFileExecutor().Execute(p_oCommand);
        std::filesystem::copy_file(Example("target.sql"), WideToUtf8(p_oCommand.m_aParams.at(4)),
                                   std::filesystem::copy_options::overwrite_existing);
        TDravikAnswer oAnswer;
        oAnswer.m_aResult = {u"true"};
        return oAnswer;
    }
};

TEST_F(ODBCExecutorTest, BatchAltersqlAppliesToDatabaseTarget) {
    if (!std::filesystem::exists(DravikPath())) GTEST_SKIP() << "build the dravik target first";
    InstallDBSQLParserFactory();
    SetDravikProgramPath(Utf8ToWide(DravikPath()));
    ResetSQLDMO();
    TQVDMODravik::SetExecutorFactory([] { return std::make_unique<ScriptingStandIn>(); });
    m_oRun.m_wsTransformPath = u"\\FULL SCRIPT";
    m_oRun.m_wsAlterSQLFile = Utf8ToWide(m_oDir.file("alt.sql"));
    m_oRun.m_bAutoDefaults = true;
    m_oRun.m_bDisableWarnings = true;  // the change drops dbo.AuditLog with its rows
    AppOptions().SetChangeScriptUpdateDatabase(true);

    TQVCompareDriver oDriver;
    const WideString wsTarget = u"||" + Utf8ToWide(m_oResponder.ServerName()) + u"|Sales|" +
                                Utf8ToWide(m_oDir.file("target_db.sql")) + u"|sa|secret";
    const TQVComparisonResult kResult =
        RunRequest(oDriver, Utf8ToWide(Example("source.sql")), wsTarget, true, Utf8ToWide(m_oDir.file("report.txt")),
                   Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun)
            .Outcome()
            .m_kResult;
    TQVDMODravik::SetExecutorFactory(nullptr);
    SetDravikProgramPath(WideString());
    EXPECT_EQ(kResult, crSuccess) << ReadBytes(m_oDir.file("errors.txt")) << m_oMessages.str();

    const std::string sAlt = ReadBytes(m_oDir.file("alt.sql"));
    EXPECT_EQ(sAlt.rfind("\r\n/* Transform operation succeeded for  the following SQL statements */\r\n\r\n"
                         "-- Table [dbo].[AuditLog] is dropped with its rows\r\n\r\n",
                         0),
              0u)
        << sAlt;
    // Every batch of the change reached the database, after the version query of scripting.
    const std::vector<std::string> aBatches = m_oResponder.Batches();
    ASSERT_GT(aBatches.size(), 2u);
    EXPECT_EQ(aBatches.front(), "SELECT @@VERSION");
    bool bSawDrop = false;
    for (const std::string& s : aBatches) bSawDrop = bSawDrop || s.find("DROP CONSTRAINT [FK_Orders_Customer]") != std::string::npos;
    EXPECT_TRUE(bSawDrop);
    EXPECT_EQ(ReadBytes(m_oDir.file("errors.txt")).find("secret"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
