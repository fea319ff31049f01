// Certificates made by a test: an authority of its own and two server certificates signed by
// it, one for this machine's loopback address and "localhost", one for another name. Made
// with the openssl program into the test's folder; nothing is trusted outside the test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVProcess.h"

namespace qv::test {

struct TTestCertificates {
    std::string m_sAuthority;        // the authority's certificate (PEM)
    std::string m_sGoodCertificate;  // for 127.0.0.1 and localhost
    std::string m_sGoodKey;
    std::string m_sOtherCertificate;  // for other.example only
    std::string m_sOtherKey;
    bool m_bMade = false;
};

inline bool RunOpenSsl(const std::vector<std::string>& p_aArgs) {
    std::vector<std::string> aArgv{"openssl"};
    aArgv.insert(aArgv.end(), p_aArgs.begin(), p_aArgs.end());
    std::string sOutput;
    int iExit = -1;
    return qv::RunAndCapture(aArgv, sOutput, iExit, 60000) && iExit == 0;
}

// Makes the certificates in p_sFolder (ending in "/"); m_bMade false when openssl failed.
inline TTestCertificates MakeTestCertificates(const std::string& p_sFolder) {
    TTestCertificates o;
    o.m_sAuthority = p_sFolder + "ca.pem";
    const std::string sAuthorityKey = p_sFolder + "ca.key";
    o.m_sGoodCertificate = p_sFolder + "good.pem";
    o.m_sGoodKey = p_sFolder + "good.key";
    o.m_sOtherCertificate = p_sFolder + "other.pem";
    o.m_sOtherKey = p_sFolder + "other.key";
    auto Server = [&](const std::string& p_sCert, const std::string& p_sKey, const std::string& p_sName,
                      const std::string& p_sAltNames) {
        return RunOpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=" + p_sName, "-keyout",
                           p_sKey, "-out", p_sCert, "-CA", o.m_sAuthority, "-CAkey", sAuthorityKey, "-addext",
                           "subjectAltName=" + p_sAltNames, "-addext", "basicConstraints=critical,CA:FALSE", "-addext",
                           "extendedKeyUsage=serverAuth"});
    };
    o.m_bMade = RunOpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=Test Authority",
                            "-keyout", sAuthorityKey, "-out", o.m_sAuthority, "-addext",
                            "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
                Server(o.m_sGoodCertificate, o.m_sGoodKey, "localhost", "IP:127.0.0.1,DNS:localhost") &&
                Server(o.m_sOtherCertificate, o.m_sOtherKey, "other.example", "DNS:other.example");
    return o;
}

}  // namespace qv::test
