// The login cache and GetServerLogin over the real chain to the TDS responder, with an
// in-memory secret store in place of the desktop's Secret Service.
#include <atomic>
#include <chrono>
#include <map>

#include "QVKeyStore.h"
#include "QVSQL_LoginHandler.h"
#include "QVSecretStore.h"
#include "QVSystemInfo.h"
#include "QVTextCoder.h"
#include "SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

struct MemorySecrets : TQVSecretStore {
    std::map<WideString, std::string>* m_pSecrets;
    bool m_bAvailable;
    MemorySecrets(std::map<WideString, std::string>* p, bool b) : m_pSecrets(p), m_bAvailable(b) {}
    bool Store(const WideString& s, const std::string& v) override {
        if (!m_bAvailable) return false;
        (*m_pSecrets)[s] = v;
        return true;
    }
    bool Lookup(const WideString& s, std::string& v) override {
        auto it = m_pSecrets->find(s);
        if (!m_bAvailable || it == m_pSecrets->end()) return false;
        v = it->second;
        return true;
    }
    void Clear(const WideString& s) override { m_pSecrets->erase(s); }
    bool Available() override { return m_bAvailable; }
};

class LoginCache : public SQLAccessChain {
protected:
    void SetUp() override {
        SQLAccessChain::SetUp();
        UseSecrets(true);
        SetLoginPrompt([this](const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword) {
            m_aPrompts.push_back(p_wsServer);
            if (m_aAnswers.empty()) return false;
            p_wsLogin = m_aAnswers.front().first;
            p_wsPassword = m_aAnswers.front().second;
            m_aAnswers.erase(m_aAnswers.begin());
            return true;
        });
    }
    void TearDown() override {
        SetLoginPrompt(nullptr);
        SetSecretStore(nullptr);
        SQLAccessChain::TearDown();
    }
    void UseSecrets(bool p_bAvailable) { SetSecretStore(std::make_unique<MemorySecrets>(&m_aSecrets, p_bAvailable)); }
    TKeyStore Cache() {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        oStore.OpenKey(kLoginCacheKey, true);
        return oStore;
    }

    std::map<WideString, std::string> m_aSecrets;
    std::vector<WideString> m_aPrompts;
    std::vector<std::pair<WideString, WideString>> m_aAnswers;
};

TEST_F(LoginCache, GoodLoginIsCachedAndUsedWithoutPromptNextTime) {
    m_aAnswers = {{u"sa", u"secret"}};
    WideString wsLogin, wsPassword;
    bool bPrompted = false;
    ASSERT_TRUE(GetServerLogin(Server(), wsLogin, wsPassword, bPrompted, false));
    EXPECT_TRUE(bPrompted);
    EXPECT_EQ(wsLogin, u"sa");
    EXPECT_EQ(m_aPrompts, std::vector<WideString>{Server()});
    // The key store says only that an entry exists; the secret is elsewhere.
    TKeyStore oStore = Cache();
    EXPECT_TRUE(oStore.ValueExists(EncodeText(Server())));
    TKeyStoreValue oValue;
    ASSERT_TRUE(oStore.ReadValue(EncodeText(Server()), oValue));
    EXPECT_EQ(oValue.m_sData.find("secret"), std::string::npos);
    EXPECT_EQ(m_aSecrets[Server()], "sa|~|secret");

    ASSERT_TRUE(GetServerLogin(Server(), wsLogin, wsPassword, bPrompted, false));
    EXPECT_FALSE(bPrompted);
    EXPECT_EQ(wsPassword, u"secret");
    EXPECT_EQ(m_aPrompts.size(), 1u);
    for (const auto& s : m_aLog) EXPECT_EQ(s.find("secret"), std::string::npos) << s;
}

TEST_F(LoginCache, WrongLoginIsNotCachedAndCancelDoesNotRetry) {
    m_aAnswers = {{u"sa", u"wrong-pass"}};
    WideString wsLogin, wsPassword;
    bool bPrompted = false;
    EXPECT_FALSE(GetServerLogin(Server(), wsLogin, wsPassword, bPrompted, false));
    EXPECT_TRUE(bPrompted);
    EXPECT_FALSE(HasCachedLogin(Server()));
    EXPECT_TRUE(m_aSecrets.empty());

    // A cached login that stopped working, then Cancel: the stale login is not tried again.
    WriteCachedLogin(Server(), u"sa", u"old-pass");
    const auto iLogins = m_oResponder.Logins().size();
    EXPECT_FALSE(GetServerLogin(Server(), wsLogin, wsPassword, bPrompted, false));
    EXPECT_EQ(m_oResponder.Logins().size(), iLogins + 1);
    EXPECT_TRUE(bPrompted);
}

// The fault: the test of a cached login ran the console program unwatched, so a comparison
// waiting on a server slow to answer the login showed no step and ignored Cancel until the
// login time-out. The test goes under the comparison's watch: its step is shown, Cancel ends
// it at once, and nothing more is tried or asked. The time counts from the Cancel: starting
// the console program may take seconds on a loaded machine.
TEST_F(LoginCache, TheTestOfACachedLoginGoesUnderTheWatch) {
    using Clock = std::chrono::steady_clock;
    WriteCachedLogin(Server(), u"sa", u"secret");
    m_oResponder.m_iLoginDelayMs = 20000;
    std::vector<WideString> aSteps;
    std::atomic<bool> bCancel{false};
    Clock::time_point tCancel{};
    const TQVConsoleWatch oWatch{[&](const WideString& p_ws) {
                                     aSteps.push_back(p_ws);
                                     if (!bCancel) tCancel = Clock::now();
                                     bCancel = true;
                                 },
                                 [&] { return bCancel.load(); }};
    WideString wsLogin, wsPassword;
    bool bPrompted = false;
    EXPECT_THROW(GetServerLogin(Server(), wsLogin, wsPassword, bPrompted, false, oWatch), ESQLUtilCancelled);
    ASSERT_FALSE(aSteps.empty()) << "the login's test showed no step";
    const auto iSeconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - tCancel).count();
    EXPECT_LT(iSeconds, 10) << "Cancel waited " << iSeconds << " s, for the server's answer";
    EXPECT_FALSE(bPrompted);
    EXPECT_TRUE(m_aPrompts.empty());
}

TEST_F(LoginCache, ForceAlwaysPrompts) {
    WriteCachedLogin(Server(), u"sa", u"secret");
    m_aAnswers = {{u"sa", u"secret"}};
    WideString wsLogin, wsPassword;
    bool bPrompted = false;
    EXPECT_TRUE(GetServerLogin(Server(), wsLogin, wsPassword, bPrompted, true));
    EXPECT_TRUE(bPrompted);
    EXPECT_EQ(m_aPrompts.size(), 1u);
}

TEST_F(LoginCache, OlderEntryMovesIntoTheSecretStoreOnce) {
    Cache().WriteString(EncodeText(Server()), EncodeCachedLogin(u"sa", u"secret"));
    EXPECT_NE(EncodeCachedLogin(u"sa", u"secret").find(u"|~|"), WideString::npos);
    WideString wsLogin, wsPassword;
    ASSERT_TRUE(ReadCachedLogin(Server(), wsLogin, wsPassword));
    EXPECT_EQ(wsLogin, u"sa");
    EXPECT_EQ(wsPassword, u"secret");
    EXPECT_EQ(m_aSecrets[Server()], "sa|~|secret");
    TKeyStoreValue oValue;
    ASSERT_TRUE(Cache().ReadValue(EncodeText(Server()), oValue));
    EXPECT_EQ(oValue.m_iType, static_cast<std::uint32_t>(TKeyStoreDataType::kdtInteger));
    EXPECT_EQ(oValue.m_sData.find("secret"), std::string::npos);
}

TEST_F(LoginCache, WithoutSecretServiceNothingIsRemembered) {
    UseSecrets(false);
    EXPECT_FALSE(CanRememberLogins());
    EXPECT_FALSE(WriteCachedLogin(Server(), u"sa", u"secret"));
    EXPECT_FALSE(HasCachedLogin(Server()));
    // An older entry is still read, and leaves the key store even though it cannot move.
    Cache().WriteString(EncodeText(u"Reports"), EncodeCachedLogin(u"sa", u"pw"));
    WideString wsLogin, wsPassword;
    EXPECT_TRUE(ReadCachedLogin(u"Reports", wsLogin, wsPassword));
    EXPECT_EQ(wsPassword, u"pw");
    EXPECT_FALSE(HasCachedLogin(u"Reports"));
}

TEST(LoginNames, ResolveLocalServerName) {
    const WideString wsHost = Utf8ToWide(HostName());
    struct {
        const char16_t* m_wsIn;
        bool m_bLocal;
    } aCases[] = {
        {u"(Local)", true}, {u"(LOCAL)", true}, {u" . ", true}, {u"(Local)\\SQLEXPRESS", false}, {u" Sales ", false}};
    for (const auto& c : aCases)
        EXPECT_EQ(ResolveLocalServerName(c.m_wsIn), c.m_bLocal ? wsHost : WideString(c.m_wsIn)) << WideToUtf8(c.m_wsIn);
}

}  // namespace
