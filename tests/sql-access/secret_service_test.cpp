// The login cache against a real Secret Service: each case reruns this program inside a
// private D-Bus session with Debian's keyring daemon, unlocked for the test. Without a
// Secret Service nothing is stored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "QVSQL_LoginHandler.h"
#include "QVSecretStore.h"
#include "QVTestSupport.h"

using namespace qv;

namespace {

bool OnPath(const char* p_sProgram) {
    return std::system(("command -v " + std::string(p_sProgram) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the named case of this program in a session of its own; 0 when it passed. The session
// has a home and runtime folder of its own: the keyring daemon keeps its files and its control
// socket there, and two sessions that shared the user's (two cases run at once, or another
// program's session) met each other's daemon, whose keyring was not on this session's bus.
int RunInKeyringSession(const std::string& p_sCase, const std::string& p_sFolder) {
    char aSelf[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", aSelf, sizeof aSelf - 1);
    if (n <= 0) return -1;
    const std::string sHome = p_sFolder + "/home", sRuntime = p_sFolder + "/runtime";
    for (const std::string& s : {sHome, sRuntime})
        if (::mkdir(s.c_str(), 0700) != 0) return -1;
    const std::string sCommand = "QV_IN_KEYRING_SESSION=1 QV_REGISTRY_DIR='" + p_sFolder + "/registry' HOME='" + sHome +
                                 "' XDG_RUNTIME_DIR='" + sRuntime + "' XDG_DATA_HOME='" + sHome +
                                 "/.local/share' XDG_CONFIG_HOME='" + sHome + "/.config' XDG_CACHE_HOME='" + sHome +
                                 "/.cache' dbus-run-session -- sh -c 'echo -n test-pw | gnome-keyring-daemon --unlock "
                                 "--components=secrets >/dev/null && exec \"$0\" --gtest_filter=" +
                                 p_sCase + "' '" +
                                 std::string(aSelf, n) + "'";
    return std::system(sCommand.c_str());
}

bool InSession() { return std::getenv("QV_IN_KEYRING_SESSION") != nullptr; }

// The running case reruns itself by its own name, so that a renamed case still runs (a name
// typed by hand matched no case after a rename, and the rerun passed without running it).
inline std::string RunningCaseName() {
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(pInfo->test_suite_name()) + "." + pInfo->name();
}

#define QV_IN_KEYRING_SESSION_OR_RERUN()                                                 \
    if (!InSession()) {                                                                  \
        if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon"))              \
            GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed"; \
        test::TempDir oDir;                                                              \
        EXPECT_EQ(RunInKeyringSession(RunningCaseName(), oDir.path().string()), 0);      \
        return;                                                                          \
    }

TEST(SecretService, StoresLooksUpAndClears) {
    QV_IN_KEYRING_SESSION_OR_RERUN();
    auto pStore = CreateSecretServiceStore();
    ASSERT_TRUE(pStore->Available());
    ASSERT_TRUE(pStore->Store(u"Sales Server", "sa|~|p\xc3\xa4ss"));
    std::string sSecret;
    ASSERT_TRUE(pStore->Lookup(u"Sales Server", sSecret));
    EXPECT_EQ(sSecret, "sa|~|p\xc3\xa4ss");
    EXPECT_FALSE(pStore->Lookup(u"sales server", sSecret)) << "server names differing in case share an entry";
    pStore->Clear(u"Sales Server");
    EXPECT_FALSE(pStore->Lookup(u"Sales Server", sSecret));
}

TEST(SecretService, LoginCacheRoundTrip) {
    QV_IN_KEYRING_SESSION_OR_RERUN();
    SetSecretStore(nullptr);
    ASSERT_TRUE(CanRememberLogins());
    ASSERT_TRUE(WriteCachedLogin(u"Reports", u"report-user", u"pa|~|ss"));
    EXPECT_TRUE(HasCachedLogin(u"Reports"));
    WideString wsLogin, wsPassword;
    ASSERT_TRUE(ReadCachedLogin(u"Reports", wsLogin, wsPassword));
    EXPECT_EQ(wsLogin, u"report-user");
    EXPECT_EQ(wsPassword, u"pa|~|ss");
    DeleteCachedLogin(u"Reports");
    EXPECT_FALSE(HasCachedLogin(u"Reports"));
    EXPECT_FALSE(ReadCachedLogin(u"Reports", wsLogin, wsPassword));
}

TEST(SecretService, WithoutOneNothingIsRemembered) {
    test::TempDir oDir;
    ::setenv("QV_REGISTRY_DIR", oDir.file("registry").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + oDir.file("no-bus")).c_str(), 1);
    ::unsetenv("DISPLAY");
    SetSecretStore(nullptr);
    EXPECT_FALSE(CanRememberLogins());
    EXPECT_FALSE(WriteCachedLogin(u"Reports", u"sa", u"secret"));
    EXPECT_FALSE(HasCachedLogin(u"Reports"));
    WideString wsLogin, wsPassword;
    EXPECT_FALSE(ReadCachedLogin(u"Reports", wsLogin, wsPassword));
}

}  // namespace
