// HTTPS for the test server: a certificate authority made for the test run and a server
// certificate for 127.0.0.1, 127.0.0.2 and localhost signed by it (or by itself, for a
// server nobody vouches for), written as PEM files into a folder, and a TTestTransport that
// speaks TLS with them. Needs OpenSSL (link OpenSSL::SSL).
#pragma once
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "QVTestHttpServer.h"

namespace qv::test {

class TTestCertificates {
public:
    // p_bSelfSigned: the server certificate signs itself; the CA file then holds the CA
    // all the same, which does not vouch for it.
    TTestCertificates(const std::string& p_sFolder, bool p_bSelfSigned = false)
        : m_sCAFile(p_sFolder + "/ca.pem") {
        m_pCAKey.reset(EVP_EC_gen("P-256"));
        m_pServerKey.reset(EVP_EC_gen("P-256"));
        if (!m_pCAKey || !m_pServerKey) return;
        m_pCA.reset(Make("Kestrova test CA", m_pCAKey.get(), nullptr, m_pCAKey.get(), true));
        if (p_bSelfSigned)
            m_pServer.reset(Make("127.0.0.1", m_pServerKey.get(), nullptr, m_pServerKey.get(), false));
        else
            m_pServer.reset(Make("127.0.0.1", m_pServerKey.get(), m_pCA.get(), m_pCAKey.get(), false));
        if (!m_pCA || !m_pServer) return;
        FILE* pFile = std::fopen(m_sCAFile.c_str(), "w");
        if (pFile == nullptr) return;
        m_bOk = PEM_write_X509(pFile, m_pCA.get()) == 1;
        m_bOk = std::fclose(pFile) == 0 && m_bOk;
    }

    bool Ok() const { return m_bOk; }
    const std::string& CAFile() const { return m_sCAFile; }
    X509* ServerCertificate() const { return m_pServer.get(); }
    EVP_PKEY* ServerKey() const { return m_pServerKey.get(); }

private:
    struct TKeyFree {
        void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    };
    struct TCertFree {
        void operator()(X509* p) const { X509_free(p); }
    };

    static bool AddExtension(X509* p_pCert, X509* p_pIssuer, int p_iNid, const char* p_sValue) {
        X509V3_CTX oContext;
        X509V3_set_ctx_nodb(&oContext);
        X509V3_set_ctx(&oContext, p_pIssuer, p_pCert, nullptr, nullptr, 0);
        X509_EXTENSION* pExt = X509V3_EXT_conf_nid(nullptr, &oContext, p_iNid, p_sValue);
        if (pExt == nullptr) return false;
        const bool bOk = X509_add_ext(p_pCert, pExt, -1) == 1;
        X509_EXTENSION_free(pExt);
        return bOk;
    }

    // A certificate for p_pKey named p_sName, signed by p_pIssuer's key (itself when none),
    // valid from an hour ago for a day.
    X509* Make(const char* p_sName, EVP_PKEY* p_pKey, X509* p_pIssuer, EVP_PKEY* p_pSigner, bool p_bCA) {
        X509* pCert = X509_new();
        if (pCert == nullptr) return nullptr;
        X509_set_version(pCert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(pCert), ++m_iSerial);
        X509_gmtime_adj(X509_getm_notBefore(pCert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(pCert), 86400);
        X509_set_pubkey(pCert, p_pKey);
        X509_NAME* pName = X509_get_subject_name(pCert);
        X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(p_sName), -1, -1, 0);
        X509_set_issuer_name(pCert, p_pIssuer != nullptr ? X509_get_subject_name(p_pIssuer) : pName);
        X509* pIssuer = p_pIssuer != nullptr ? p_pIssuer : pCert;
        bool bOk = AddExtension(pCert, pIssuer, NID_subject_key_identifier, "hash");
        if (p_bCA) {
            bOk = bOk && AddExtension(pCert, pIssuer, NID_basic_constraints, "critical,CA:TRUE") &&
                  AddExtension(pCert, pIssuer, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            bOk = bOk && AddExtension(pCert, pIssuer, NID_basic_constraints, "critical,CA:FALSE") &&
                  AddExtension(pCert, pIssuer, NID_subject_alt_name, "IP:127.0.0.1,IP:127.0.0.2,DNS:localhost") &&
                  AddExtension(pCert, pIssuer, NID_ext_key_usage, "serverAuth");
        }
        if (!bOk || X509_sign(pCert, p_pSigner, EVP_sha256()) == 0) {
            X509_free(pCert);
            return nullptr;
        }
        return pCert;
    }

    std::string m_sCAFile;
    std::unique_ptr<EVP_PKEY, TKeyFree> m_pCAKey, m_pServerKey;
    std::unique_ptr<X509, TCertFree> m_pCA, m_pServer;
    long m_iSerial = 0;
    bool m_bOk = false;
};

// TLS on each connection, with the server certificate given. A client that refuses the
// certificate ends its connection in the handshake; the server goes on with the next one.
class TTestTlsTransport : public TTestTransport {
public:
    explicit TTestTlsTransport(const TTestCertificates& p_oCertificates) {
        // A write to a client that went away must fail, not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        m_pContext = SSL_CTX_new(TLS_server_method());
        m_bOk = m_pContext != nullptr && p_oCertificates.Ok() &&
                SSL_CTX_use_certificate(m_pContext, p_oCertificates.ServerCertificate()) == 1 &&
                SSL_CTX_use_PrivateKey(m_pContext, p_oCertificates.ServerKey()) == 1;
    }
    ~TTestTlsTransport() override {
        Close();
        if (m_pContext != nullptr) SSL_CTX_free(m_pContext);
    }
    TTestTlsTransport(const TTestTlsTransport&) = delete;
    TTestTlsTransport& operator=(const TTestTlsTransport&) = delete;

    bool Ok() const { return m_bOk; }
    const char* Scheme() const override { return "https"; }

    bool Open(int p_iConn) override {
        if (!m_bOk) return false;
        m_iConn = p_iConn;
        // The handshake and every read wait 2 s at most.
        timeval kWait{2, 0};
        ::setsockopt(p_iConn, SOL_SOCKET, SO_RCVTIMEO, &kWait, sizeof kWait);
        ::setsockopt(p_iConn, SOL_SOCKET, SO_SNDTIMEO, &kWait, sizeof kWait);
        m_pSsl = SSL_new(m_pContext);
        if (m_pSsl == nullptr) return false;
        SSL_set_fd(m_pSsl, p_iConn);
        if (SSL_accept(m_pSsl) == 1) return true;
        ERR_clear_error();
        Close();
        return false;
    }
    ssize_t Recv(char* p_pBuffer, std::size_t p_iSize) override {
        const int n = SSL_read(m_pSsl, p_pBuffer, static_cast<int>(p_iSize));
        if (n <= 0) ERR_clear_error();
        return n;
    }
    ssize_t Send(const char* p_pData, std::size_t p_iSize) override {
        const int n = SSL_write(m_pSsl, p_pData, static_cast<int>(p_iSize));
        if (n <= 0) ERR_clear_error();
        return n;
    }
    void Close() override {
        if (m_pSsl == nullptr) return;
        SSL_shutdown(m_pSsl);
        SSL_free(m_pSsl);
        m_pSsl = nullptr;
        ERR_clear_error();
    }

private:
    SSL_CTX* m_pContext = nullptr;
    SSL* m_pSsl = nullptr;
    bool m_bOk = false;
};

}  // namespace qv::test
