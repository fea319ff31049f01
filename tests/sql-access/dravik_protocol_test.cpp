// The result protocol of the console program and how its answers become results and
// errors: line decoding, short and unfinished answers, list counts, the start of a missing
// program, and the error mapping of the 2005-or-newer driver over canned answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QVDMO_Classes.h"
#include "QVDravikProgram.h"
#include "QVTestSupport.h"

using namespace qv;

namespace {

// Each pair holds a line as it is written and the text it stands for. The C++ literals double
// every backslash once more: u"a\\nb" is a, backslash, n, b and must become a, line feed, b. The
// decoder has to take an escaped backslash as one unit from left to right. Turning backslash-n
// into a line feed first would break the path C:\new in two.
TEST(DravikProtocol, DecodeAndEncodeResultLines) {
    const std::pair<const char16_t*, const char16_t*> aCases[] = {
        {u"a\\nb", u"a\nb"},
        {u"a\\r\\nb", u"a\r\nb"},
        {u"a\\\\nb", u"a\\nb"},  // an escaped backslash before "n" stays a backslash and an n
        {u"C:\\\\new", u"C:\\new"},
        {u"x\\y", u"x\\y"},  // a lone backslash stays
        {u"end\\", u"end\\"},
    };
    for (const auto& [wsLine, wsText] : aCases) EXPECT_EQ(DecodeResultLine(wsLine), wsText);
    // Encoding and then decoding must give the text back for any input, here also for a run of
    // three backslashes before an n and for an empty text. The reverse is not promised: a line
    // with one backslash before y and a line with two both decode to the same text.
    for (const WideString ws : {u"SRV\\new", u"a\r\nb\\r", u"\\\\\\n", u""})
        EXPECT_EQ(DecodeResultLine(EncodeResultLine(ws)), ws);
}

// The lines of an answer are told apart by position: error code, exception text, connection text,
// inner connection text, debug text, number of messages, the messages, then the result up to the
// end marker. An answer may reach the marker early, and the places it does not fill stay empty.
TEST(DravikProtocol, AnswersShortUnfinishedAndAfterTheMarker) {
    // Three lines stand before the marker, so the code and the first two texts are filled. The
    // next place would be the inner connection text. It must stay empty and not pick up "ignored",
    // which comes after the marker.
    TDravikAnswer o = DecodeAnswer("permission\r\nboom\r\nconn\r\n~----COMPLETED----~\r\nignored\r\n", u"Op");
    EXPECT_EQ(o.m_kError, dePermissionMissing);
    EXPECT_EQ(o.m_wsExceptionText, u"boom");
    EXPECT_EQ(o.m_wsConnectionExceptionText, u"conn");
    EXPECT_EQ(o.m_wsConnectionInnerExceptionText, u"");
    EXPECT_EQ(o.m_wsDebugInfo, u"");
    EXPECT_TRUE(o.m_aMessages.empty());
    EXPECT_TRUE(o.m_aResult.empty());

    // Answers are UTF-8: names outside any 8-bit code page came back as question marks.
    o = DecodeAnswer("none\r\n\r\n\r\n\r\ndbg\r\n1\r\nNot scripted: x\r\n3\r\nCaf\xC3\xA9\r\n\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB4\xD0\xB0\xD0\xB6\xD0\xB8 \xE8\xB2\xA9\xE5\xA3\xB2\r\nb\\\\c\r\n~----COMPLETED----~\r\n",
                     u"Op");
    // The sixth line, 1, counts the messages, so exactly one line goes to m_aMessages and the rest
    // to m_aResult. The 3 that follows is kept as plain text: DecodeAnswer does not read a
    // result's own item count, which is left to the list operations.
    EXPECT_EQ(o.m_wsDebugInfo, u"dbg");
    EXPECT_EQ(o.m_aMessages, (std::vector<WideString>{u"Not scripted: x"}));
    EXPECT_EQ(o.m_aResult, (std::vector<WideString>{u"3", u"Caf\u00E9", u"Продажи 販売", u"b\\c"}));

    // An answer cut off before the marker is an error of its own, not a short answer; so is
    // one that announces more messages than it holds.
    const std::pair<const char*, const char16_t*> aBroken[] = {
        {"\r\n\r\n", u"The console program did not complete the operation \"GetDatabaseList\": its answer is incomplete"},
        {"none\r\n\r\n\r\n\r\n\r\n5\r\na\r\n~----COMPLETED----~\r\n",
         u"The console program's answer to the operation \"GetDatabaseList\" announces 5 messages but holds 1 lines"},
        {"none\r\n\r\n\r\n\r\n\r\n-1\r\n~----COMPLETED----~\r\n",
         u"The console program's answer to the operation \"GetDatabaseList\" announces -1 messages but holds 0 lines"},
    };
    // Five messages are announced but only "a" stands before the marker, which gives "holds 1
    // lines". A negative count is refused the same way and not taken for zero. The messages quote
    // the operation name handed to DecodeAnswer, so a failure can be traced to its request.
    for (const auto& [sBytes, wsMessage] : aBroken) {
        try {
            DecodeAnswer(sBytes, u"GetDatabaseList");
            // Getting here means nothing was thrown. ADD_FAILURE records that and lets the loop go
            // on with the other answers, where FAIL would leave the test.
            ADD_FAILURE() << sBytes;
        } catch (const ESQLUtilError& e) {
            EXPECT_EQ(e.Message(), wsMessage);
        }
    }
}

// Every answer and every request comes back from its wire form as it was sent: texts with
// line breaks, backslashes and the end marker itself included (a name equal to the end
// marker ended the answer there, and the lines after it were lost).
TEST(DravikProtocol, AnswersAndRequestsRoundTrip) {
    TDravikAnswer oAnswer;
    oAnswer.m_kError = deCertificateRejected;
    oAnswer.m_wsExceptionText = u"line 1\r\nline 2";
    oAnswer.m_wsConnectionExceptionText = u"C:\\new";
    // A text equal to the end marker has to look different on the wire, or the decoder would stop
    // there and lose the debug text, the messages and the result.
    oAnswer.m_wsConnectionInnerExceptionText = c_wsResultEndMarker;
    oAnswer.m_wsDebugInfo = u"Продажи";
    // The second message is empty. On the wire it is a blank line like any other, so only the
    // message count keeps it from being dropped or taken for a result line.
    oAnswer.m_aMessages = {u"Not scripted: hash index [IX_h] of [dbo].[T]", u""};
    oAnswer.m_aResult = {u"2", c_wsResultEndMarker, u"b\nc"};
    // The codes are listed by hand, each going to its word on the wire and back. A new
    // TQVDravikError value belongs in this list too, since a word known to only one direction
    // shows up here as a different code.
    for (TQVDravikError k : {deNone, dePermissionMissing, deViewDefinitionMissing, deLoginFailed, deServerNotFound,
                             deTimeout, deTLSRefused, deCertificateRejected, deConnectionDropped, deOther}) {
        oAnswer.m_kError = k;
        const TDravikAnswer o = DecodeAnswer(EncodeAnswer(oAnswer), u"Op");
        EXPECT_EQ(o.m_kError, k);
        EXPECT_EQ(o.m_wsExceptionText, oAnswer.m_wsExceptionText);
        EXPECT_EQ(o.m_wsConnectionExceptionText, oAnswer.m_wsConnectionExceptionText);
        EXPECT_EQ(o.m_wsConnectionInnerExceptionText, oAnswer.m_wsConnectionInnerExceptionText);
        EXPECT_EQ(o.m_wsDebugInfo, oAnswer.m_wsDebugInfo);
        EXPECT_EQ(o.m_aMessages, oAnswer.m_aMessages);
        EXPECT_EQ(o.m_aResult, oAnswer.m_aResult);
    }

    // The comma in the server name and the quote in the password must reach the parameter list
    // unchanged. EncodeRequest keeps parameters as separate raw strings; quoting happens where the
    // command line is put together.
    const TQVServerLogin oLogin{u"SRV,1433", u"sa", u"pw\"x", {}};
    TDravikScriptDatabaseRequest oScript{oLogin, u"Sales", u"/tmp/a b.sql", u"GO", u"TVQO"};
    TDravikScriptDatabaseRequest oPartial = oScript;
    oPartial.m_bPartial = true;
    // The server's own settings travel with the login, each on or off.
    oPartial.m_oLogin.m_oSecurity = {true, true};
    // One login for each setting alone. With both settings on, as in oPartial, a swap of the two
    // flags would go unnoticed.
    TQVServerLogin oTrusting = oLogin, oOptional = oLogin;
    oTrusting.m_oSecurity.m_bTrustServerCertificate = true;
    oOptional.m_oSecurity.m_bEncryptionOptional = true;
    // The parameters follow the wire order login, password, server, which is not the order of
    // TQVServerLogin, where the server comes first. Requests with a login end with the security
    // settings, and an empty string holds that place when none is on, so the number of parameters
    // stays the same.
    const struct {
        TDravikRequest m_oRequest;
        const char16_t* m_wsOpName;
        std::vector<WideString> m_aParams;
        // Zero-based position of the password in m_aParams, or -1 when the request carries none. A
        // wrong value would send the password the way of an ordinary parameter.
        int m_iSecretIndex;
    } aCases[] = {
        {TDravikEchoRequest{u"IsDravikRegistered"}, u"Echo", {u"IsDravikRegistered"}, -1},
        {TDravikClientLibraryVersionRequest{}, u"GetClientLibraryVersion", {}, -1},
        {TDravikCompatVersionsRequest{u"sv2005;SQL Server 2019"}, u"GetCompatVersionsText", {u"sv2005;SQL Server 2019"}, -1},
        {TDravikVersionInfoRequest{}, u"GetVersionInfo", {}, -1},
        {TDravikVersionFromTextRequest{u"Microsoft SQL Server 2019"}, u"GetVersionFromVersionText", {u"Microsoft SQL Server 2019"}, -1},
        {TDravikServerListRequest{}, u"GetSQLServerList", {}, -1},
        {TDravikDatabaseListRequest{oLogin}, u"GetDatabaseList", {u"sa", u"pw\"x", u"SRV,1433", u""}, 1},
        {TDravikDatabaseListRequest{oTrusting}, u"GetDatabaseList", {u"sa", u"pw\"x", u"SRV,1433", u"trust-certificate"}, 1},
        {TDravikVersionStringRequest{oOptional}, u"VersionString", {u"sa", u"pw\"x", u"SRV,1433", u"encryption-optional"}, 1},
        {oScript, u"ScriptDatabase", {u"sa", u"pw\"x", u"SRV,1433", u"Sales", u"/tmp/a b.sql", u"GO", u"TVQO", u"full", u""}, 1},
        {oPartial, u"ScriptDatabase", {u"sa", u"pw\"x", u"SRV,1433", u"Sales", u"/tmp/a b.sql", u"GO", u"TVQO", u"partial", u"trust-certificate,encryption-optional"}, 1},
    };
    for (const auto& c : aCases) {
        const TDravikCommand oCommand = EncodeRequest(c.m_oRequest);
        EXPECT_EQ(oCommand.m_wsOpName, c.m_wsOpName);
        EXPECT_EQ(oCommand.m_aParams, c.m_aParams) << WideToUtf8(c.m_wsOpName);
        EXPECT_EQ(oCommand.m_iSecretIndex, c.m_iSecretIndex) << WideToUtf8(c.m_wsOpName);
        // The requests are not compared field by field. The same index() shows that the same kind
        // of request came back, and encoding it again to the same parameters shows that its fields
        // survived.
        const TDravikRequest oBack = DecodeRequest(oCommand);
        EXPECT_EQ(oBack.index(), c.m_oRequest.index()) << WideToUtf8(c.m_wsOpName);
        EXPECT_EQ(EncodeRequest(oBack).m_aParams, c.m_aParams) << WideToUtf8(c.m_wsOpName);
    }
    // An operation name outside the known set is refused with an exception and does not fall back
    // to some default request.
    EXPECT_THROW(DecodeRequest(TDravikCommand{u"DropDatabase", {}}), Exception);
}

// A runner that answers from canned result files and records what it was asked.
struct TCannedRunner : TDravikExecutor {
    // The driver gets its runner from a factory and the tests never hold the instance, so the
    // canned bytes, the recorded parameters and the switch are static. They keep their values from
    // one test to the next.
    static inline std::string s_sAnswer;
    static inline std::vector<WideString> s_aParams;
    // When true, Echo is answered from s_sAnswer too, which lets a test play a program that gives
    // the wrong echo. A test that sets it has to put it back.
    static inline bool s_bEchoFromAnswer = false;
    TDravikAnswer Execute(const TDravikCommand& p_oCommand) override {
        // The presence check is answered as a present console program does, unless asked.
        if (p_oCommand.m_wsOpName == u"Echo" && !s_bEchoFromAnswer) {
            TDravikAnswer oAnswer;
            oAnswer.m_aResult = p_oCommand.m_aParams;
            return oAnswer;
        }
        // Recorded after the Echo branch, so a presence check answered above does not overwrite
        // the parameters of the operation a test wants to look at.
        s_aParams = p_oCommand.m_aParams;
        // The bytes go through the real decoder, so a canned answer that is cut off or miscounted
        // raises the same errors as DecodeAnswer does elsewhere.
        return DecodeAnswer(s_sAnswer, p_oCommand.m_wsOpName);
    }
};

// Puts TCannedRunner beneath the driver and collects the debug log. Both hooks are process-wide,
// so they are set before each test of this fixture and taken out after it.
class DravikAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        TQVDMODravik::SetExecutorFactory([] { return std::make_unique<TCannedRunner>(); });
        SetSQLAccessDebugLog([this](const WideString& p_ws) { m_aLog.push_back(p_ws); });
    }
    // The log hook captures the fixture itself. It has to go before the fixture is destroyed, or a
    // later log line would be added to a vector that no longer exists.
    void TearDown() override {
        TQVDMODravik::SetExecutorFactory(nullptr);
        SetSQLAccessDebugLog(nullptr);
    }
    // An answer of the error code, the four error lines, no messages and the result lines.
    static void Answer(const std::string& p_sLines, const std::string& p_sCode = "none") {
        // Walks over four line ends to find where the error lines stop, so that the message count
        // can be put between them and the result. "E1, C, I, D, 0" with the code none becomes
        // none, E1, C, I, D, 0, 0 and the marker: the first 0 counts messages, the second is the
        // result line.
        std::size_t iEnd = 0;
        for (int i = 0; i < 4 && iEnd != std::string::npos; ++i) {
            iEnd = p_sLines.find("\r\n", iEnd);
            if (iEnd != std::string::npos) iEnd += 2;
        }
        // With fewer than four line ends the whole text counts as error lines and the answer has
        // no result lines.
        const std::string sErrors = iEnd == std::string::npos ? p_sLines : p_sLines.substr(0, iEnd);
        const std::string sResult = iEnd == std::string::npos ? std::string() : p_sLines.substr(iEnd);
        TCannedRunner::s_sAnswer = p_sCode + "\r\n" + sErrors + "0\r\n" + sResult + "~----COMPLETED----~\r\n";
    }
    std::vector<WideString> m_aLog;
};

enum TRaised {
    rNone,
    rSMOGeneral,
    rSMOConnection,
    rDMOGeneral,
    rPermission,
    rViewDefinition,
    rLoginFailed,
    rServerNotFound,
    rSecureConnection,
    rSQLUtil
};

// Runs the call and reports which kind of exception ended it, with its message. Handlers are tried
// from top to bottom and the first that fits wins, so a derived class must stand above its base.
// When nothing is raised p_wsMessage is left as it was, and an exception of another kind passes
// through to the caller.
TRaised Classify(const std::function<void()>& p_pCall, WideString& p_wsMessage) {
    try {
        p_pCall();
        return rNone;
    } catch (const EQVSQLSMOGeneralFailure& e) {
        p_wsMessage = e.Message();
        return rSMOGeneral;
    } catch (const EQVSQLDMOGeneralFailure& e) {
        p_wsMessage = e.Message();
        return rDMOGeneral;
    } catch (const EQVSQLSMOConnectionFailure& e) {
        p_wsMessage = e.Message();
        return rSMOConnection;
    } catch (const EQVSQLSMOViewDefinitionMissing& e) {
        p_wsMessage = e.Message();
        return rViewDefinition;
    } catch (const EQVSQLSMOUserPermissionError& e) {
        p_wsMessage = e.Message();
        return rPermission;
    } catch (const ESQLUtilLoginFailed& e) {
        p_wsMessage = e.Message();
        return rLoginFailed;
    } catch (const ESQLUtilServerNotFound& e) {
        p_wsMessage = e.Message();
        return rServerNotFound;
    } catch (const ESQLUtilSecureConnectionFailed& e) {
        p_wsMessage = e.Message();
        return rSecureConnection;
    } catch (const ESQLUtilError& e) {
        p_wsMessage = e.Message();
        return rSQLUtil;
    }
}

TEST_F(DravikAnswers, ErrorMappingOverCannedResultFiles) {
    TQVSQLDMOUtil2005 oDriver;
    std::vector<WideString> aList;
    // The lambdas share one driver and one list by reference. Each stands for a different way of
    // judging an answer: by the exception text alone, by the connection texts as well, by the
    // error code after a failed connection, or by the word true or false that scripting returns.
    auto ServerList = [&] { oDriver.GetSQLServerList(aList); };
    auto VersionFromText = [&] { oDriver.GetSmoSQLVersionFromVersionText(u"Microsoft SQL Server 2019"); };
    auto Compat = [&] { oDriver.Get2008OrNewerCompatVersions(TMSSQLVersions()); };
    auto Version = [&] { oDriver.GetServerVersion(ServerLogin(u"SRV", u"sa", u"pw"), {}); };
    auto Script = [&] {
        oDriver.ScriptSQLDatabase(ServerLogin(u"SRV", u"sa", u"pw"), u"Sales", u"/tmp/x.sql", false, TScriptGenObjectSet{sgoTables}, true, false, {});
    };
    // One canned answer and the outcome it must lead to. m_sAnswer holds the four error lines
    // followed by the result lines, as Answer takes them. The code stands last with a default, so
    // rows without an error code can leave it out.
    struct Case {
        const char* m_sWhat;
        std::function<void()> m_pCall;
        std::string m_sAnswer;
        TRaised m_kRaised;
        const char16_t* m_wsMessage;
        const char* m_sCode = "none";
    };
    const Case aCases[] = {
        {"exception-text check", ServerList, "E1\r\nC\r\nI\r\nD\r\n0\r\n", rSMOGeneral, u"E1 [GetSQLServerList]"},
        {"exception-text check ignores connection texts", ServerList, "\r\nC\r\nI\r\nD\r\n0\r\n", rNone, u""},
        {"full check, exception text", VersionFromText, "E2\r\nC\r\nI\r\nD2\r\nx\r\n", rSMOGeneral,
         u"E2 [GetVersionFromVersionText] D2"},
        {"full check, connection text", Compat, "\r\nC3\r\nI3\r\n\r\nsv2005\r\n", rSMOConnection,
         u"C3; I3 [Get2008OrNewerCompatVersions:GetCompatVersionsText]"},
        {"full check, clean", Compat, "\r\n\r\n\r\n\r\nsv2005\r\n", rNone, u""},
        {"version: login failed", Version, "\r\nFailed to connect to server SRV.\r\nLogin failed for user 'sa'.\r\n\r\n\r\n",
         rLoginFailed, u"Login Failed: Exception=Failed to connect to server SRV.; Inner Exception=Login failed for user 'sa'.",
         "login"},
        // The code decides, not the words: a refused login in other words is still one.
        {"version: login failed in other words", Version, "\r\nFailed to connect to server SRV.\r\nAccess denied\r\n\r\n\r\n",
         rLoginFailed, u"Login Failed: Exception=Failed to connect to server SRV.; Inner Exception=Access denied", "login"},
        {"version: server not found", Version,
         "\r\nFailed to connect to server SRV.\r\nAn error has occurred while establishing a connection to the server: x\r\n\r\n\r\n",
         rServerNotFound,
         u"Specified SQL Server Not Found: Exception=Failed to connect to server SRV.; Inner Exception=An error has "
         u"occurred while establishing a connection to the server: x",
         "server"},
        // The server is there: a rejected certificate or missing encryption is no missing server.
        {"version: certificate rejected", Version, "\r\nFailed to connect to server SRV.\r\ncert\r\n\r\n\r\n",
         rSecureConnection, u"Connection Failed: Exception=Failed to connect to server SRV.; Inner Exception=cert",
         "certificate"},
        {"version: no encryption", Version, "\r\nFailed to connect to server SRV.\r\ntls\r\n\r\n\r\n", rSecureConnection,
         u"Connection Failed: Exception=Failed to connect to server SRV.; Inner Exception=tls", "tls"},
        {"version: other connection failure", Version, "\r\nTimeout expired\r\nnetwork\r\n\r\n\r\n", rSQLUtil,
         u"Connection Failed: Exception=Timeout expired; Inner Exception=network", "dropped"},
        {"version: answered", Version, "\r\n\r\n\r\n\r\nMicrosoft SQL Server 2019\r\n", rNone, u""},
        {"script: permission", Script,
         "The server principal \"bob\" is not able to access the database \"Sales\" under the current security "
         "context.\r\n\r\n\r\n\r\nfalse\r\n",
         rPermission,
         u"The server principal \"bob\" is not able to access the database \"Sales\" under the current security context.",
         "permission"},
        // Only VIEW DEFINITION missing: the one refusal a partial script may pass.
        {"script: view definition", Script, "lacks VIEW DEFINITION\r\n\r\n\r\n\r\nfalse\r\n", rViewDefinition,
         u"lacks VIEW DEFINITION", "viewdefinition"},
        // The words of a permission error without its code: the scripter's text was searched
        // for them, so an object named so turned any failure into a question for another login.
        {"script: permission words without the code", Script,
         "Disk full writing [The server principal is not able to access the database]\r\n\r\n\r\n\r\nfalse\r\n",
         rDMOGeneral, u"Disk full writing [The server principal is not able to access the database]"},
        {"script: other failure", Script, "Disk full\r\nC\r\n\r\n\r\nfalse\r\n", rDMOGeneral, u"Disk full"},
        {"script: true with an exception text", Script, "Warning\r\n\r\n\r\nD\r\ntrue\r\n", rSMOGeneral,
         u"Warning [ScriptDatabase] D"},
        {"script: true", Script, "\r\n\r\n\r\n\r\ntrue\r\n", rNone, u""},
        {"list without result lines", ServerList, "\r\n\r\n\r\n\r\n", rSQLUtil,
         u"Unable to execute operation: GetSQLServerList; Error: \"<UNKNOWN>\""},
        {"list without result lines names the inner text first", ServerList, "E\r\nC\r\nI\r\n\r\n", rSQLUtil,
         u"Unable to execute operation: GetSQLServerList; Error: \"I\""},
        {"single without result line", Version, "\r\n\r\n\r\n\r\n", rSQLUtil,
         u"Unable to execute operation: VersionString; Error: \"<UNKNOWN>\""},
        {"list count beyond its items", ServerList, "\r\n\r\n\r\n\r\n3\r\na\r\n", rSQLUtil,
         u"The console program's answer to the operation \"GetSQLServerList\" announces 3 items but holds 1"},
    };
    for (const Case& c : aCases) {
        Answer(c.m_sAnswer, c.m_sCode);
        // Fresh for each row, because Classify does not touch it when nothing is raised and those
        // rows expect an empty message.
        WideString wsMessage;
        EXPECT_EQ(Classify(c.m_pCall, wsMessage), c.m_kRaised) << c.m_sWhat << ": " << WideToUtf8(wsMessage);
        EXPECT_EQ(wsMessage, c.m_wsMessage) << c.m_sWhat;
    }
    // The password of a scripting run is its second parameter; the letters come last.
    Answer("\r\n\r\n\r\n\r\ntrue\r\n");
    oDriver.ScriptSQLDatabase(ServerLogin(u"SRV", u"sa", u"pw"), u"Sales", u"/tmp/x.sql", true, TScriptGenObjectSet{sgoTables, sgoViews}, true, false, {});
    // The driver was given the server first, yet login and password lead the parameters. The last
    // two are the scope of the script and the security settings, which are empty for this login.
    EXPECT_EQ(TCannedRunner::s_aParams,
              (std::vector<WideString>{u"sa", u"pw", u"SRV", u"Sales", u"/tmp/x.sql", u"GO", u"TVQO", u"full", u""}));
}

// The first result line of a list is its item count. Surplus lines are ignored: 0 followed by
// "stray" is an empty list, and 2 followed by a, b, c gives a and b. A count that is no number
// raises a conversion error and is not read as zero.
TEST_F(DravikAnswers, ListCountsAndInformationalErrors) {
    TDravikAnswer oErrors;
    Answer("\r\n\r\n\r\n\r\n0\r\nstray\r\n");
    EXPECT_TRUE(TQVDMODravik::ExecuteListResultConsoleOp(TDravikServerListRequest{}, oErrors).empty());
    Answer("\r\n\r\n\r\n\r\n2\r\na\r\nb\r\nc\r\n");
    EXPECT_EQ(TQVDMODravik::ExecuteListResultConsoleOp(TDravikServerListRequest{}, oErrors), (std::vector<WideString>{u"a", u"b"}));
    Answer("\r\n\r\n\r\n\r\ntwo\r\n");
    EXPECT_THROW(TQVDMODravik::ExecuteListResultConsoleOp(TDravikServerListRequest{}, oErrors), EConvertError);

    // Informational operations only log their errors.
    EXPECT_TRUE(TQVSQLDMOUtilBase::IsDravikRegistered());
    Answer("lib broken\r\n\r\ninner\r\n\r\n9.0\r\n");
    // The result is still returned although two error texts came with it. Each text goes to the
    // log under its own label, which the two searches look for as complete log lines.
    EXPECT_EQ(TQVSQLDMOUtilBase::GetClientLibraryVersion(), u"9.0");
    EXPECT_NE(std::find(m_aLog.begin(), m_aLog.end(), u"Error in GetClientLibraryVersion: lib broken"), m_aLog.end());
    EXPECT_NE(std::find(m_aLog.begin(), m_aLog.end(), u"Error (connection inner exception) in GetClientLibraryVersion: inner"),
              m_aLog.end());
    // An echo that is not the parameter: no console program.
    TCannedRunner::s_bEchoFromAnswer = true;
    Answer("\r\n\r\n\r\n\r\nsomething else\r\n");
    EXPECT_FALSE(TQVSQLDMOUtilBase::IsDravikRegistered());
    // The switch is static and would otherwise change the presence check in the tests that run
    // later.
    TCannedRunner::s_bEchoFromAnswer = false;
}

// No canned runner is set here, so the default executor really tries to start a program that does
// not exist. The presence check turns that into false and a log line, while an ordinary operation
// raises it as an error.
TEST(DravikStart, MissingProgram) {
    std::vector<WideString> aLog;
    SetSQLAccessDebugLog([&aLog](const WideString& p_ws) { aLog.push_back(p_ws); });
    SetDravikProgramPath(u"/nonexistent/dravik");
    EXPECT_FALSE(TQVSQLDMOUtilBase::IsDravikRegistered());
    ASSERT_FALSE(aLog.empty());
    // rfind with position 0 can only match at the start, so this is a "starts with" test. The text
    // is compared only up to F:, because the id that follows it is not known to the test.
    EXPECT_EQ(aLog.back().rfind(u"Error in IsDravikRegistered: Unable to run /nonexistent/dravik \"F:", 0), 0u);
    TDravikAnswer oErrors;
    try {
        TQVDMODravik::ExecuteSingleResultConsoleOp(TDravikVersionStringRequest{TQVServerLogin{u"", u"lo\"gin", u"Secret-99", {}}},
                                                   oErrors);
        FAIL();
    } catch (const ESQLUtilError& e) {
        const WideString& ws = e.Message();
        EXPECT_EQ(ws.rfind(u"Unable to run /nonexistent/dravik \"F:", 0), 0u);
        // The command line quoted in the error: S:1 points at the password, the quote inside the
        // login is doubled, and the empty server still takes its place as "". The password itself
        // is replaced by (removed).
        EXPECT_NE(ws.find(u"\"S:1\" \"VersionString\" \"lo\"\"gin\" \"(removed)\" \"\""), WideString::npos) << WideToUtf8(ws);
        EXPECT_EQ(ws.find(u"Secret-99"), WideString::npos);
    }
    for (const WideString& ws : aLog) EXPECT_EQ(ws.find(u"Secret-99"), WideString::npos);
    // The path and the log hook outlive the test, and the hook refers to aLog, which ends with
    // this function.
    SetDravikProgramPath(WideString());
    SetSQLAccessDebugLog(nullptr);
}

// The password reaches the console program in a file only its owner can read: a stand-in
// console program answers with the file's mode and text as it found them.
TEST(DravikStart, PasswordHandOverFileIsPrivate) {
    test::TempDir oDir;
    const std::string sProgram = oDir.file("fake-dravik");
    // The script takes the id from its first argument, reads mode and text of the .qvdx_in file
    // and writes a complete answer to .qvdx_out, where the executor looks for it. The stream is a
    // temporary and is closed at the end of the statement; a script still open for writing could
    // not be started.
    std::ofstream(sProgram) << "#!/bin/sh\n"
                               "guid=${1#F:}\n"
                               "folder=\"${TMPDIR:-/tmp}/quorvane-$(id -u)\"\n"
                               "mode=$(stat -c %a \"$folder/$guid.qvdx_in\")\n"
                               "secret=$(cat \"$folder/$guid.qvdx_in\")\n"
                               "printf 'none\\r\\n\\r\\n\\r\\n\\r\\n\\r\\n0\\r\\n%s %s\\r\\n~----COMPLETED----~\\r\\n' \"$mode\" \"$secret\" "
                               "> \"$folder/$guid.qvdx_out\"\n";
    // A file made by a stream has no execute permission, so it has to be added before the program
    // can be started.
    std::filesystem::permissions(sProgram, std::filesystem::perms::owner_all);
    SetDravikProgramPath(Utf8ToWide(sProgram));
    // The 1 marks "pass word" as the secret, which moves it from the command line to the file.
    // Mode 600 lets the owner read and write and nobody else, and the blank shows that the text
    // arrives whole.
    const TDravikAnswer oAnswer = TSmoFileExecutor().Execute(TDravikCommand{u"Echo", {u"x", u"pass word"}, 1});
    EXPECT_EQ(oAnswer.m_aResult, (std::vector<WideString>{u"600 pass word"}));
    SetDravikProgramPath(WideString());
}

}  // namespace

namespace {

// The server's @@VERSION texts of every release the program knows. Azure SQL Database
// reports 12.0, which was taken for SQL Server 2014; 2022 and 2025 were not known by name.
TEST(DravikVersions, EveryReleaseFromItsVersionText) {
    const struct {
        const char16_t* m_wsText;
        const char16_t* m_wsRelease;
    } aCases[] = {
        {u"Microsoft SQL Server 2008 (SP4) - 10.0.6000.29 (X64)", u"SQL Server 2008"},
        {u"Microsoft SQL Server 2008 R2 (SP3) - 10.50.6000.34 (X64)", u"SQL Server 2008 R2"},
        {u"Microsoft SQL Server 2012 (SP4) (KB4018073) - 11.0.7001.0 (X64)", u"SQL Server 2012"},
        {u"Microsoft SQL Server 2014 (SP3) (KB4022619) - 12.0.6024.0 (X64)", u"SQL Server 2014"},
        {u"Microsoft SQL Server 2016 (SP3) (KB5003279) - 13.0.6300.2 (X64)", u"SQL Server 2016"},
        {u"Microsoft SQL Server 2017 (RTM-CU31) (KB5016884) - 14.0.3456.2 (X64)", u"SQL Server 2017"},
        {u"Microsoft SQL Server 2019 (RTM-CU22) (KB5027702) - 15.0.4322.2 (X64)", u"SQL Server 2019"},
        {u"Microsoft SQL Server 2022 (RTM-CU12) (KB5033663) - 16.0.4115.5 (X64)", u"SQL Server 2022"},
        {u"Microsoft SQL Server 2025 (RTM) - 17.0.1000.7 (X64)", u"SQL Server 2025"},
        {u"Microsoft SQL Azure (RTM) - 12.0.2000.8 \n\tOct  2 2024 11:51:41 \n\tCopyright (C) 2022 Microsoft Corporation",
         u"Azure SQL Database"},
        {u"Microsoft SQL Server vNext (CTP) - 17.0.700.9 (X64)", u"SQL Server 2025"},
        {u"Sybase Adaptive Server", u""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(DravikVersionFromVersionText(c.m_wsText), c.m_wsRelease) << WideToUtf8(c.m_wsText);
}

}  // namespace
