// The console program and the TDS responder for the tests of SQL Server access: each test
// gets its own registry folder, FreeTDS configuration and responder on a free port.
#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "QVDMO_Classes.h"
#include "QVODBC.h"
#include "QVSecretStore.h"
#include "QVTdsResponder.h"
#include "QVTestSupport.h"

namespace qv::test {

inline std::string DravikPath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"; }

class SQLAccessChain : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1);
        m_oResponder.LoadFixtureFile(std::string(QV_TEST_SOURCE_DIR) + "/data/server.fixture");
        // A batch nobody expected fails its test instead of reading as an empty answer.
        m_oResponder.m_bUnknownQueryIsError = true;
        m_oResponder.Start();
        std::ofstream(m_oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n[Sales Server]\n\thost = 127.0.0.1\n\tport = "
                                                   << m_oResponder.Port() << "\n[Reports]\n\thost = reports.example.com\n";
        ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);
        // The stand-in server offers no encryption: the entries of its two names say
        // "Encryption: optional" (the tests of encryption give it a certificate).
        SaveServerSecurity(Server(), {false, true});
        SaveServerSecurity(u"Sales Server", {false, true});
        SetDravikProgramPath(Utf8ToWide(DravikPath()));
        SetSQLAccessDebugLog([this](const WideString& p_ws) { m_aLog.push_back(WideToUtf8(p_ws)); });
        ResetSQLDMO();
    }
    void TearDown() override {
        SetSQLAccessDebugLog(nullptr);
        SetDravikProgramPath(WideString());
        ::unsetenv("FREETDSCONF");
    }
    WideString Server() const { return Utf8ToWide(m_oResponder.ServerName()); }

    TempDir m_oDir;
    TTdsResponder m_oResponder;
    std::vector<std::string> m_aLog;
};

// A secret store in memory that is always there: the cache's road without a desktop service.
struct TMemorySecrets : TQVSecretStore {
    std::map<WideString, std::string> m_aSecrets;
    bool Store(const WideString& s, const std::string& v) override { return m_aSecrets[s] = v, true; }
    bool Lookup(const WideString& s, std::string& v) override {
        auto it = m_aSecrets.find(s);
        return it != m_aSecrets.end() && (v = it->second, true);
    }
    void Clear(const WideString& s) override { m_aSecrets.erase(s); }
    bool Available() override { return true; }
};

}  // namespace qv::test
