// URL download against servers on the loopback addresses that the tests start themselves:
// Python's http.server for whole files and a 404, a bare socket server that breaks a
// transfer off, and the test server for redirects and for answers too large or too slow.
#include "QVWebFetch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "QVTestHttpServer.h"
#include "QVTestSupport.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the child
// gets the environment of the test.
extern char** environ;

namespace qv {
namespace {

// python3 -m http.server on 127.0.0.1 and a port the system picks, serving one folder.
class TPythonServer {
public:
    // Starts the server and then waits for the first line it prints, which names the port. Any
    // failure on the way leaves m_iPort at 0, which Running() reports, because a constructor has
    // no return value.
    explicit TPythonServer(const std::string& p_sFolder) {
        int aPipe[2];
        if (::pipe(aPipe) != 0) return;
        posix_spawn_file_actions_t oActions;
        posix_spawn_file_actions_init(&oActions);
        // The child's standard output becomes the write end of the pipe; its standard error still
        // goes where the test's own does.
        posix_spawn_file_actions_adddup2(&oActions, aPipe[1], 1);
        posix_spawn_file_actions_addclose(&oActions, aPipe[0]);
        // Port 0 lets the system choose a free one, so test runs side by side do not collide. "-u"
        // turns off Python's output buffering: without it the line with the port could stay in the
        // child's buffer while the constructor waits for it.
        std::vector<std::string> oArgs{"python3", "-u", "-m", "http.server", "0", "--bind",
                                       "127.0.0.1", "--directory", p_sFolder};
        // posix_spawnp expects an array of char pointers with a null at the end. The pointers lead
        // into the strings of oArgs, which must stay unchanged until the call is done.
        std::vector<char*> oArgv;
        for (std::string& s : oArgs) oArgv.push_back(s.data());
        oArgv.push_back(nullptr);
        // The return value is the error number, 0 for success. On failure the id is set back to
        // -1, so neither the reading loop nor the destructor acts on a process that was never
        // started.
        if (posix_spawnp(&m_iPid, "python3", &oActions, nullptr, oArgv.data(), environ) != 0)
            m_iPid = -1;
        // The parent closes its own write end next, before it reads. While that end were open, a
        // child that died without printing would never produce an end of file, and the loop would
        // wait for good.
        posix_spawn_file_actions_destroy(&oActions);
        ::close(aPipe[1]);
        // "Serving HTTP on 127.0.0.1 port 43210 (http://127.0.0.1:43210/) ..."
        std::string sLine;
        char c;
        while (m_iPid > 0 && ::read(aPipe[0], &c, 1) == 1 && c != '\n') sLine += c;
        ::close(aPipe[0]);
        // The 6 skips " port " itself, and atoi stops at the blank after the digits: "... port
        // 43210 (http" gives 43210.
        std::size_t iPos = sLine.find(" port ");
        if (iPos != std::string::npos) m_iPort = std::atoi(sLine.c_str() + iPos + 6);
    }
    ~TPythonServer() {
        // The guard matters for -1: kill(-1, SIGTERM) would signal every process this user may
        // signal. After the signal, waitpid collects the child so that no zombie stays behind.
        if (m_iPid <= 0) return;
        ::kill(m_iPid, SIGTERM);
        ::waitpid(m_iPid, nullptr, 0);
    }
    // The port is known only once the start line has been read and understood, so it doubles as
    // the sign of success.
    bool Running() const { return m_iPort > 0; }
    WideString Url(const std::string& p_sPath) const {
        return Utf8ToWide("http://127.0.0.1:" + std::to_string(m_iPort) + "/" + p_sPath);
    }

private:
    pid_t m_iPid = -1;
    int m_iPort = 0;
};

// Answers one connection with a fixed response, then closes it.
class TOneShotServer {
public:
    // The socket already listens before the thread starts. A client may therefore connect as soon
    // as the constructor returns; the system queues it until accept is reached.
    explicit TOneShotServer(std::string p_sResponse) : m_sResponse(std::move(p_sResponse)) {
        m_iListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in oAddr{};
        // The port stays 0 from the zero initialisation, so bind picks a free one. getsockname
        // then writes the real address back into oAddr.
        oAddr.sin_family = AF_INET;
        oAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t iLen = sizeof oAddr;
        if (::bind(m_iListen, reinterpret_cast<sockaddr*>(&oAddr), sizeof oAddr) != 0 ||
            ::listen(m_iListen, 1) != 0 ||
            ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&oAddr), &iLen) != 0)
            return;
        // The port arrives in network byte order and is turned round for use in a URL.
        m_iPort = ntohs(oAddr.sin_port);
        // The thread uses members through this, so the object must outlive it; the destructor
        // joins it before anything is torn down.
        m_oThread = std::thread([this] {
            int iConn = ::accept(m_iListen, nullptr, nullptr);
            // accept also returns with an error when the destructor shuts the socket down and no
            // client ever came.
            if (iConn < 0) return;
            // MSG_NOSIGNAL in the send below keeps a client that has already hung up from ending
            // the test program with SIGPIPE.
            char sBuf[4096];
            ::recv(iConn, sBuf, sizeof sBuf, 0);  // the request; its content does not matter
            ::send(iConn, m_sResponse.data(), m_sResponse.size(), MSG_NOSIGNAL);
            ::close(iConn);
        });
    }
    // The order counts: shutdown wakes a thread still waiting in accept, join lets it finish, and
    // only then is the descriptor closed, so the thread cannot meet a number that was given out
    // again.
    ~TOneShotServer() {
        ::shutdown(m_iListen, SHUT_RDWR);
        // No thread exists when the constructor returned early.
        if (m_oThread.joinable()) m_oThread.join();
        ::close(m_iListen);
    }
    WideString Url() const { return Utf8ToWide("http://127.0.0.1:" + std::to_string(m_iPort) + "/f"); }

private:
    std::string m_sResponse;
    int m_iListen = -1;
    int m_iPort = 0;
    std::thread m_oThread;
};

// Looks for the ".part-" that marks a download still under way. The whole path is searched, so the
// folder's own path must not contain that text.
bool LeftoverPartFilesIn(const std::filesystem::path& p_oFolder) {
    for (const auto& oEntry : std::filesystem::directory_iterator(p_oFolder))
        if (oEntry.path().string().find(".part-") != std::string::npos) return true;
    return false;
}

// Each test gets its own Python server: files put into m_oServed can be fetched by name, and
// downloads go to m_oTarget. Fetch collects what the two hooks report, for the tests to compare.
class WebFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_oServed.path());
        m_pServer = std::make_unique<TPythonServer>(m_oServed.path().string());
        // python3 is a dependency the install script provides: a server that does not start is a failure.
        ASSERT_TRUE(m_pServer->Running()) << "python3 -m http.server could not be started";
    }

    // Downloads and records the progress totals and message-hook calls.
    void Fetch(const WideString& p_wsUrl, const std::string& p_sTarget) {
        // The first hook takes no argument and is merely counted; the second gets the number of
        // bytes received so far.
        FetchURLToFile(
            p_wsUrl, Utf8ToWide(p_sTarget), [this] { ++m_iPumps; },
            [this](std::int32_t p_iTotal) { m_oTotals.push_back(p_iTotal); });
    }

    bool LeftoverPartFiles() const { return LeftoverPartFilesIn(m_oTarget.path()); }

    // Members are destroyed in reverse order, so the server declared below is stopped before the
    // folder it serves goes away.
    test::TempDir m_oServed;
    test::TempDir m_oTarget;
    std::unique_ptr<TPythonServer> m_pServer;
    std::vector<std::int32_t> m_oTotals;
    int m_iPumps = 0;
};

TEST_F(WebFetchTest, WholeFileArrivesInBlocksOf64KB) {
    std::string sData;
    // The term i / 251 makes the blocks differ. i * 7 alone repeats every 256 bytes, which divides
    // 65536, so all blocks would start and run alike and a swapped or doubled one would go
    // unnoticed.
    for (int i = 0; i < 150000; ++i) sData += static_cast<char>((i * 7 + i / 251) & 0xFF);
    test::WriteBytes(m_oServed.file("release.bin"), sData);
    const std::string sTarget = m_oTarget.file("release.bin");

    // 150000 bytes are two full blocks of 65536 and a rest of 18928, which gives the running
    // totals 65536, 131072 and 150000.
    Fetch(m_pServer->Url("release.bin"), sTarget);
    EXPECT_EQ(test::ReadBytes(sTarget), sData);
    // One report per block and one more after the final empty read.
    EXPECT_EQ(m_oTotals, (std::vector<std::int32_t>{65536, 131072, 150000, 150000}));
    // The message hook runs as often as the progress report, the one after the last empty read
    // included.
    EXPECT_EQ(m_iPumps, 4);
    EXPECT_FALSE(LeftoverPartFiles());
}

TEST_F(WebFetchTest, EmptyResourceGivesOneReportAndAnEmptyFile) {
    test::WriteBytes(m_oServed.file("empty.txt"), "");
    const std::string sTarget = m_oTarget.file("empty.txt");
    test::WriteBytes(sTarget, "older content");  // emptied by the download
    // With no data there is just the report after the empty read, with a total of 0.
    Fetch(m_pServer->Url("empty.txt"), sTarget);
    EXPECT_TRUE(std::filesystem::exists(sTarget));
    EXPECT_EQ(test::ReadBytes(sTarget), "");
    EXPECT_EQ(m_oTotals, (std::vector<std::int32_t>{0}));
}

TEST_F(WebFetchTest, NotFoundIsAFailureAndLeavesNoFile) {
    const std::string sTarget = m_oTarget.file("missing.txt");
    const WideString wsUrl = m_pServer->Url("missing.txt");
    // A try block instead of EXPECT_THROW, because the text of the message is checked too.
    // ADD_FAILURE catches the case that nothing was thrown.
    try {
        Fetch(wsUrl, sTarget);
        ADD_FAILURE() << "a 404 was taken for a download";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Cannot open URL " + wsUrl + u" (HTTP status 404)");
    }
    EXPECT_FALSE(std::filesystem::exists(sTarget));
    EXPECT_FALSE(LeftoverPartFiles());

    // A file that was there before stays as it was.
    test::WriteBytes(sTarget, "kept");
    EXPECT_THROW(Fetch(wsUrl, sTarget), Exception);
    EXPECT_EQ(test::ReadBytes(sTarget), "kept");
}

TEST_F(WebFetchTest, TargetThatCannotBeCreatedRaisesAnIOError) {
    test::WriteBytes(m_oServed.file("a.txt"), "a");
    // The missing folders are not created for the caller. The error is of the file kind, which
    // sets it apart from a failed transfer.
    EXPECT_THROW(Fetch(m_pServer->Url("a.txt"), m_oTarget.file("no/such/folder/a.txt")),
                 EInOutError);
}

TEST(WebFetchFailureTest, TransferThatBreaksOffLeavesNoFile) {
    // The header promises 1000 bytes, the body has 10, and then the connection closes. The status
    // is 200, so only the missing length can give the failure away.
    TOneShotServer oServer(
        "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"
        "only ten b");
    test::TempDir oDir;
    const std::string sTarget = oDir.file("cut.bin");
    try {
        // Without hooks and limits the download runs on its defaults.
        FetchURLToFile(oServer.Url(), Utf8ToWide(sTarget));
        ADD_FAILURE() << "a cut-off transfer was taken for a download";
    } catch (const Exception& e) {
        // rfind with position 0 finds a match only at the very start, so this is a test for the
        // beginning of the message. The reason behind the colon is left open.
        EXPECT_EQ(e.Message().rfind(u"Download of URL " + oServer.Url() + u" broke off: ", 0), 0u)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(sTarget));
    // An empty folder also means that no partial file was left.
    EXPECT_TRUE(std::filesystem::is_empty(oDir.path()));
}

TEST(WebFetchFailureTest, UnreachableOrForeignUrlsCannotBeOpened) {
    // A port nobody listens on: bind one, note it, close it.
    int iSock = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is 0 here, so bind picks a free one. Once the socket is closed below, a connection
    // to that port is refused.
    sockaddr_in oAddr{};
    oAddr.sin_family = AF_INET;
    oAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t iLen = sizeof oAddr;
    ASSERT_EQ(::bind(iSock, reinterpret_cast<sockaddr*>(&oAddr), sizeof oAddr), 0);
    ::getsockname(iSock, reinterpret_cast<sockaddr*>(&oAddr), &iLen);
    ::close(iSock);
    test::TempDir oDir;
    // An empty reason means the message must end right after the URL; otherwise only its beginning
    // is compared.
    const struct {
        WideString wsUrl;
        WideString wsReason;  // what follows the URL in the message
    } kCases[] = {
        // The reason is libcurl's own.
        {Utf8ToWide("http://127.0.0.1:" + std::to_string(ntohs(oAddr.sin_port)) + "/x"), u": Failed to connect"},
        {Utf8ToWide("file://" + oDir.file("local.txt")), u""},  // only http and https are fetched
        {u"http://updates.example/x", u""},                     // plain http only on this computer
    };
    test::WriteBytes(oDir.file("local.txt"), "secret");
    for (const auto& k : kCases) {
        const std::string sTarget = oDir.file("out.txt");
        try {
            FetchURLToFile(k.wsUrl, Utf8ToWide(sTarget));
            ADD_FAILURE() << "fetched " << WideToUtf8(k.wsUrl);
        } catch (const Exception& e) {
            const WideString wsStart = u"Cannot open URL " + k.wsUrl + k.wsReason;
            if (k.wsReason.empty())
                EXPECT_EQ(e.Message(), wsStart);
            else
                EXPECT_EQ(e.Message().rfind(wsStart, 0), 0u) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(sTarget));
    }
}

TEST(WebFetchRedirectTest, RedirectsAreCheckedBeforeTheyAreFollowed) {
    test::TTestHttpServer oServer(64, std::chrono::seconds(30));
    test::TTestHttpServer oOther(8, std::chrono::seconds(30), "127.0.0.2");
    test::TTestHttpServer oOtherPort(8, std::chrono::seconds(30));
    ASSERT_TRUE(oServer.Running());
    ASSERT_TRUE(oOther.Running());
    ASSERT_TRUE(oOtherPort.Running());
    oOtherPort.Serve("/file", "another server of this host");
    oServer.Redirect("/other-port", oOtherPort.Url("/file"));
    const std::string sHere = oServer.Url("").substr(0, oServer.Url("").find('/', 7));
    oServer.Serve("/file", "the file");
    oOther.Serve("/file", "the other file");
    oServer.Redirect("/once", "/file");
    // /hop1 leads over /hop2 to /hop5 and from there to /file, which makes exactly five redirects,
    // the most that are followed.
    for (int i = 1; i <= 5; ++i) oServer.Redirect("/hop" + std::to_string(i), i < 5 ? "/hop" + std::to_string(i + 1) : "/file");
    oServer.Redirect("/loop", "/loop");
    oServer.Redirect("/other-address", oOther.Url("/file"));
    // The same server under another name of this computer.
    const std::string sLocalhost = "http://localhost:" + oServer.Url("").substr(oServer.Url("").rfind(':') + 1);
    oServer.Redirect("/other-name", sLocalhost + "/file", 301);
    oServer.Redirect("/elsewhere", "http://updates.example/file", 307);
    oServer.Redirect("/nowhere", "", 302);  // a redirect without a place is a refusal

    struct Case {
        const char* sPath;
        bool bSameHost;
        const char* sExpected;  // the file's content, or the end of the message
        const char* sWhy;
    };
    const Case kCases[] = {
        {"/once", true, "the file", "a redirect on the same host"},
        {"/hop1", true, "the file", "five redirects are followed"},
        {"/loop", false, "stopped: more than 5 redirects", "a loop ends after five"},
        {"/other-address", false, "stopped: the server redirects to http://127.0.0.2",
         "plain http elsewhere than this computer is refused after a redirect too"},
        {"/other-name", false, "the file", "another name of this computer, when any host may serve"},
        {"/other-name", true, "stopped: the server redirects to http://localhost", "another host, when it may not"},
        {"/elsewhere", false, "stopped: the server redirects to http://updates.example/file", "plain http to the net"},
        {"/nowhere", false, " (HTTP status 302)", "a redirect that names no place"},
        {"/other-port", false, "another server of this host", "another port, when any host may serve"},
    };
    // The refusal names the target and the place it leads away from. Both hold ports chosen at run
    // time, so the text is put together here.
    const std::string sOtherPort = "stopped: the server redirects to " + oOtherPort.Url("/file") + ", away from " + sHere;
    for (const Case& k : kCases) {
        // A fresh folder for each row, so that it can be checked for being empty after a refusal.
        test::TempDir oDir;
        const std::string sTarget = oDir.file("f.bin");
        TQVFetchLimits kLimits = test::QuickFetchLimits();
        kLimits.m_bSameHostRedirects = k.bSameHost;
        const std::string sExpected = k.sExpected;
        // Both outcomes are compared with the same expected text. A download that should have been
        // refused fails on the content, and a refusal that should have been a download fails on
        // the message.
        try {
            FetchURLToFile(Utf8ToWide(oServer.Url(k.sPath)), Utf8ToWide(sTarget), {}, {}, kLimits);
            EXPECT_EQ(test::ReadBytes(sTarget), sExpected) << k.sWhy;
        } catch (const Exception& e) {
            const std::string sMessage = e.what();
            EXPECT_NE(sMessage.find(sExpected), std::string::npos) << k.sWhy << ": " << sMessage;
            EXPECT_FALSE(std::filesystem::exists(sTarget)) << k.sWhy;
            EXPECT_TRUE(std::filesystem::is_empty(oDir.path())) << k.sWhy;
        }
    }
    // Regression: a loop used to be followed without end, some two thousand requests a
    // second; now the first request and five redirects.
    EXPECT_EQ(oServer.RequestsOf("/loop"), 6);
    // The row for the other address was refused before a connection was made, not after an answer
    // had come.
    EXPECT_EQ(oOther.Requests(), 0);

    // A port is part of the place: the same host on another port is another server, which a
    // download kept to its host does not reach.
    test::TempDir oDir;
    TQVFetchLimits kLimits = test::QuickFetchLimits();
    kLimits.m_bSameHostRedirects = true;
    // The table above has already fetched from this server once, where any host was allowed, so
    // the count is compared with its value before the call and not with 0.
    const int iBefore = oOtherPort.Requests();
    try {
        FetchURLToFile(Utf8ToWide(oServer.Url("/other-port")), Utf8ToWide(oDir.file("f.bin")), {}, {}, kLimits);
        ADD_FAILURE() << "a redirect to another port was followed";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(sOtherPort), std::string::npos) << e.what();
    }
    EXPECT_EQ(oOtherPort.Requests(), iBefore);
    EXPECT_TRUE(std::filesystem::is_empty(oDir.path()));
}

// Each row is stopped by another limit: the announced length, the counted bytes, the speed or the
// total time. All four must give the reason in the message and leave the target file as it was.
TEST(WebFetchLimitsTest, DownloadsTooLargeTooSlowOrTooLongStopAndLeaveNothing) {
    const std::string sKilobyte(1000, 'x');
    struct Case {
        test::TTestHttpServer::TResponse kResponse;
        // With 0 no size limit applies, so the last two rows can stop only for speed or time.
        std::int64_t iMaxBytes;
        const char* sReason;  // what the message gives after "stopped: "
        const char* sWhy;
    };
    // The body is sent piece by piece. 100 pieces of 1000 bytes are far above 15 and 1500. 40
    // pieces at 250 ms and 200 pieces at 50 ms would both take 10 seconds; the first brings only 4
    // bytes a second, the second about 20000, so the second passes the speed check and runs into
    // the total time.
    const Case kCases[] = {
        {{200, sKilobyte, "", 100}, 15, "it is larger than 15 bytes", "a length above the limit is refused at once"},
        {{200, sKilobyte, "", 100, 0, true}, 1500, "it is larger than 1500 bytes", "without a length the data is counted as it comes"},
        {{200, "x", "", 40, 250}, 0, "Operation too slow", "one byte every quarter second"},
        {{200, sKilobyte, "", 200, 50}, 0, "Operation timed out", "fast enough, but without end"},
    };
    for (const Case& k : kCases) {
        test::TTestHttpServer oServer(4, std::chrono::seconds(15));
        ASSERT_TRUE(oServer.Running());
        oServer.Serve("/f", k.kResponse);
        test::TempDir oDir;
        const std::string sTarget = oDir.file("f.bin");
        // A file from before is put in place, to show that a stopped download does not touch it.
        test::WriteBytes(sTarget, "earlier download");
        TQVFetchLimits kLimits = test::QuickFetchLimits();
        kLimits.m_iMaxBytes = k.iMaxBytes;
        // The total time is short to keep the test quick, but the speed check still has to strike
        // first in the row with single bytes.
        kLimits.m_iTimeoutSeconds = 2;
        // The message names the target without its folder, then the URL, then the reason. Only
        // this beginning is compared, as more text may follow.
        const std::string sStart = "Download of \"f.bin\" from URL " + oServer.Url("/f") + " stopped: " + k.sReason;
        try {
            FetchURLToFile(Utf8ToWide(oServer.Url("/f")), Utf8ToWide(sTarget), {}, {}, kLimits);
            ADD_FAILURE() << "downloaded: " << k.sWhy;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(sStart, 0), 0u) << k.sWhy << ": " << e.what();
        }
        // Nothing of the download stays; what was there before is untouched.
        EXPECT_EQ(test::ReadBytes(sTarget), "earlier download") << k.sWhy;
        EXPECT_FALSE(LeftoverPartFilesIn(oDir.path())) << k.sWhy;
    }
    // An error page longer than the limit is the error it is: it was reported as "larger
    // than 15 bytes".
    test::TTestHttpServer oServer(4, std::chrono::seconds(15));
    ASSERT_TRUE(oServer.Running());
    // The error page has 100000 bytes against a limit of 15, so both faults are present at once
    // and the status must win.
    oServer.Serve("/gone", {404, sKilobyte, "", 100});
    test::TempDir oDir;
    TQVFetchLimits kLimits = test::QuickFetchLimits();
    kLimits.m_iMaxBytes = 15;
    try {
        FetchURLToFile(Utf8ToWide(oServer.Url("/gone")), Utf8ToWide(oDir.file("f.bin")), {}, {}, kLimits);
        ADD_FAILURE() << "a 404 was taken for a download";
    } catch (const Exception& e) {
        // The message is compared as a whole, so nothing about the size may follow the status.
        EXPECT_EQ(e.what(), "Cannot open URL " + oServer.Url("/gone") + " (HTTP status 404)");
    }
    EXPECT_TRUE(std::filesystem::is_empty(oDir.path()));
}

}  // namespace
}  // namespace qv
