// Asking a server for its certificate without trusting it, to say in a message why the
// driver refused it: the prelogin exchange of the TDS protocol asks for encryption, the TLS
// handshake runs inside prelogin packets as the protocol has it, and the connection is closed
// as soon as the certificate is known. No login is ever sent on this connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "QVEncryptionGuard.h"
#include "QVODBC.h"

namespace qv {

namespace {

using Bytes = std::vector<unsigned char>;

// The state of one probe, shared by the socket helpers and the two GnuTLS callbacks. m_tEnd is one
// deadline for all waits together. m_aIn holds the body of the last message read and m_iInPos how
// much of it GnuTLS has taken; m_aOut collects handshake bytes until Pull sends them. The
// destructor releases session and socket on the early returns.
struct TProbeLink {
    int m_iSocket = -1;
    std::chrono::steady_clock::time_point m_tEnd;
    gnutls_session_t m_pSession = nullptr;
    Bytes m_aIn;
    std::size_t m_iInPos = 0;
    Bytes m_aOut;
    ~TProbeLink() {
        if (m_pSession) gnutls_deinit(m_pSession);
        if (m_iSocket >= 0) ::close(m_iSocket);
    }
};

// Waits only for what is left until m_tEnd, so a server that sends byte by byte cannot stretch the
// probe. An error or hang-up on the socket also ends the wait with true; the socket call that
// follows then reports it.
bool WaitFor(TProbeLink& p_o, short p_iEvents) {
    const auto iLeft = std::chrono::duration_cast<std::chrono::milliseconds>(p_o.m_tEnd - std::chrono::steady_clock::now()).count();
    if (iLeft <= 0) return false;
    pollfd oPoll{p_o.m_iSocket, p_iEvents, 0};
    return ::poll(&oPoll, 1, static_cast<int>(iLeft)) > 0;
}

bool SendAll(TProbeLink& p_o, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        if (!WaitFor(p_o, POLLOUT)) return false;
        // The socket does not block, so a call may take only part of the data and the loop goes on
        // with the rest. MSG_NOSIGNAL turns a connection closed by the server into an error return
        // instead of a SIGPIPE that could end the process.
        const ssize_t w = ::send(p_o.m_iSocket, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool RecvAll(TProbeLink& p_o, unsigned char* p, std::size_t n) {
    while (n > 0) {
        if (!WaitFor(p_o, POLLIN)) return false;
        const ssize_t r = ::recv(p_o.m_iSocket, p, n, 0);
        // Zero means the server closed the connection before the n bytes were complete.
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Splits the body into packets of at most 4096 bytes, 8 of them header. The length field counts
// the header and has its high byte first; the second byte is 1 on the last packet only. A body of
// 5000 bytes goes out as 4088 bytes with length 0x1000 and 912 bytes with length 0x0398. An empty
// body still sends one packet.
bool SendPacket(TProbeLink& p_o, const Bytes& p_aBody) {
    for (std::size_t iPos = 0; iPos < p_aBody.size() || iPos == 0;) {
        const std::size_t n = std::min<std::size_t>(4088, p_aBody.size() - iPos);
        const bool bLast = iPos + n == p_aBody.size();
        Bytes a{0x12, static_cast<unsigned char>(bLast ? 1 : 0), static_cast<unsigned char>((n + 8) >> 8),
                static_cast<unsigned char>((n + 8) & 0xFF), 0, 0, 1, 0};
        a.insert(a.end(), p_aBody.begin() + static_cast<std::ptrdiff_t>(iPos),
                 p_aBody.begin() + static_cast<std::ptrdiff_t>(iPos + n));
        if (!SendAll(p_o, a.data(), a.size())) return false;
        iPos += n;
        if (bLast) break;
    }
    return true;
}

// Joins packet bodies until a header has the last-packet bit set. The limit of 64 packets bounds
// the memory a server can make the probe use. A length below 8 would not even cover the header and
// would make the subtraction below wrap around.
bool ReadPacketMessage(TProbeLink& p_o, Bytes& p_aBody) {
    p_aBody.clear();
    for (int iPackets = 0; iPackets < 64; ++iPackets) {
        unsigned char aHeader[8];
        if (!RecvAll(p_o, aHeader, 8)) return false;
        const std::size_t iLength = (static_cast<std::size_t>(aHeader[2]) << 8) | aHeader[3];
        if (iLength < 8) return false;
        const std::size_t iOld = p_aBody.size();
        p_aBody.resize(iOld + iLength - 8);
        if (!RecvAll(p_o, p_aBody.data() + iOld, iLength - 8)) return false;
        if (aHeader[1] & 0x01) return true;
    }
    return false;
}

// GnuTLS reads only when it needs the server's answer, so this is the moment to send what Push has
// collected, as one message. Handing out less than asked for is allowed: of a 1200-byte message a
// first read may take 5 bytes, and the other 1195 wait at m_iInPos.
ssize_t Pull(gnutls_transport_ptr_t p, void* p_pBuffer, std::size_t p_iCount) {
    TProbeLink& o = *static_cast<TProbeLink*>(p);
    if (!o.m_aOut.empty()) {
        const bool bSent = SendPacket(o, o.m_aOut);
        o.m_aOut.clear();
        if (!bSent) return gnutls_transport_set_errno(o.m_pSession, ECONNRESET), -1;
    }
    if (o.m_iInPos == o.m_aIn.size()) {
        o.m_iInPos = 0;
        // An empty message is treated as a failure, because a return of 0 would tell GnuTLS that
        // the connection has ended.
        if (!ReadPacketMessage(o, o.m_aIn) || o.m_aIn.empty()) return gnutls_transport_set_errno(o.m_pSession, ECONNRESET), -1;
    }
    const std::size_t n = std::min(p_iCount, o.m_aIn.size() - o.m_iInPos);
    std::memcpy(p_pBuffer, o.m_aIn.data() + o.m_iInPos, n);
    o.m_iInPos += n;
    return static_cast<ssize_t>(n);
}

// Only collects and so cannot fail on the network; a send error shows up in the next Pull. Bytes
// pushed after the last Pull are not sent, but by then the server's certificate has already come
// in.
ssize_t Push(gnutls_transport_ptr_t p, const void* p_pData, std::size_t p_iCount) {
    TProbeLink& o = *static_cast<TProbeLink*>(p);
    const auto* pBytes = static_cast<const unsigned char*>(p_pData);
    o.m_aOut.insert(o.m_aOut.end(), pBytes, pBytes + p_iCount);
    return static_cast<ssize_t>(p_iCount);
}

bool ConnectTo(TProbeLink& p_o, const std::string& p_sHost, const std::string& p_sPort) {
    addrinfo oHints{};
    oHints.ai_family = AF_UNSPEC;
    oHints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (::getaddrinfo(p_sHost.c_str(), p_sPort.c_str(), &oHints, &pList) != 0) return false;
    bool bConnected = false;
    for (const addrinfo* p = pList; p && !bConnected; p = p->ai_next) {
        const int iSocket = ::socket(p->ai_family, p->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, p->ai_protocol);
        if (iSocket < 0) continue;
        // Set before the connect, since WaitFor polls the socket stored in the link.
        p_o.m_iSocket = iSocket;
        if (::connect(iSocket, p->ai_addr, p->ai_addrlen) == 0 || (errno == EINPROGRESS && WaitFor(p_o, POLLOUT))) {
            int iError = 0;
            socklen_t iLength = sizeof iError;
            // A writable socket only says that the attempt is over; SO_ERROR tells whether it
            // succeeded.
            bConnected = ::getsockopt(iSocket, SOL_SOCKET, SO_ERROR, &iError, &iLength) == 0 && iError == 0;
        }
        if (!bConnected) {
            ::close(iSocket);
            // Keeps the destructor from closing the same descriptor again.
            p_o.m_iSocket = -1;
        }
    }
    ::freeaddrinfo(pList);
    return bConnected;
}

}  // namespace

// Each early return hands back what was learned so far: nothing set means no complete answer came,
// m_bAnswered alone that there was an answer but no certificate. An empty m_wsProblem beside a
// certificate means that no problem text was obtained.
TQVCertificateProbe ProbeServerCertificate(const WideString& p_wsServer, const TQVODBCSettings& p_oSettings) {
    TQVCertificateProbe oProbe;
    // The host and port the connection went to: those of the server's configuration section
    // when it has one.
    const TQVServerAddress oTarget = ServerTarget(p_wsServer);
    WideString wsHost = oTarget.m_wsHost;
    // An IPv6 address may stand in brackets, as in "[::1]"; getaddrinfo wants it without them.
    if (wsHost.size() > 2 && wsHost.front() == u'[' && wsHost.back() == u']') wsHost = wsHost.substr(1, wsHost.size() - 2);
    WideString wsPort = oTarget.m_wsPort;
    // A port given outright wins over an instance name; 1433 is used only when there is neither.
    if (wsPort.empty() && !oTarget.m_wsInstance.empty()) {
        wsPort = Utf8ToWide(ResolveInstancePort(WideToUtf8(wsHost), WideToUtf8(oTarget.m_wsInstance), 3));
        if (wsPort.empty()) return oProbe;  // port not known here
    }
    if (wsPort.empty()) wsPort = u"1433";
    TProbeLink oLink;
    // The login timeout, held between 1 and 30 seconds: 0 gives 1, 15 stays 15, 120 gives 30.
    oLink.m_tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, std::min(p_oSettings.m_iLoginTimeoutSeconds, 30)));
    const std::string sHost = WideToUtf8(wsHost);
    if (!ConnectTo(oLink, sHost, WideToUtf8(wsPort))) return oProbe;

    // PRELOGIN: VERSION and ENCRYPTION (on), then the terminator.
    const Bytes aPrelogin{0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF,
                          0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
    Bytes aAnswer;
    if (!SendPacket(oLink, aPrelogin) || !ReadPacketMessage(oLink, aAnswer)) return oProbe;
    oProbe.m_bAnswered = true;
    int iEncryption = -1;
    // Each entry takes five bytes: the option, a two-byte offset and a two-byte length, high byte
    // first. Offsets count from the start of the body, so 0x00 0x1A points at byte 26. The size
    // checks keep a cut or false table from being read past its end.
    for (std::size_t i = 0; i + 4 < aAnswer.size() && aAnswer[i] != 0xFF; i += 5) {
        const std::size_t iOffset = (static_cast<std::size_t>(aAnswer[i + 1]) << 8) | aAnswer[i + 2];
        if (aAnswer[i] == 0x01 && iOffset < aAnswer.size()) iEncryption = aAnswer[iOffset];
    }
    if (iEncryption == 0x02) {
        oProbe.m_bNoEncryption = true;
        return oProbe;
    }
    // Still -1: the answer held no usable encryption option, so no handshake is tried.
    if (iEncryption < 0) return oProbe;

    // No verify callback is set, so the handshake also completes with a certificate that fails the
    // check. That is needed here, as such a certificate is the one to be described; the check
    // follows by hand below.
    gnutls_certificate_credentials_t pCredentials = nullptr;
    gnutls_certificate_allocate_credentials(&pCredentials);
    if (p_oSettings.m_wsCAFile.empty())
        gnutls_certificate_set_x509_system_trust(pCredentials);
    else
        gnutls_certificate_set_x509_trust_file(pCredentials, WideToUtf8(p_oSettings.m_wsCAFile).c_str(), GNUTLS_X509_FMT_PEM);
    gnutls_init(&oLink.m_pSession, GNUTLS_CLIENT);
    gnutls_set_default_priority(oLink.m_pSession);
    gnutls_credentials_set(oLink.m_pSession, GNUTLS_CRD_CERTIFICATE, pCredentials);
    gnutls_transport_set_ptr(oLink.m_pSession, &oLink);
    gnutls_transport_set_push_function(oLink.m_pSession, Push);
    gnutls_transport_set_pull_function(oLink.m_pSession, Pull);
    // The pull function waits itself, up to the probe's end.
    gnutls_transport_set_pull_timeout_function(oLink.m_pSession, [](gnutls_transport_ptr_t, unsigned) { return 1; });
    // The server name extension carries DNS names only, so IPv4 addresses and names with a colon
    // (IPv6) are left out.
    if (inet_addr(sHost.c_str()) == INADDR_NONE && sHost.find(':') == std::string::npos)
        gnutls_server_name_set(oLink.m_pSession, GNUTLS_NAME_DNS, sHost.c_str(), sHost.size());
    int iRc;
    // Non-fatal results such as a warning alert are simply tried again. The loop still ends at the
    // deadline, because Pull then reports ECONNRESET, which is fatal.
    do {
        iRc = gnutls_handshake(oLink.m_pSession);
    } while (iRc < 0 && !gnutls_error_is_fatal(iRc));
    unsigned iCount = 0;
    const gnutls_datum_t* pPeers = iRc == 0 ? gnutls_certificate_get_peers(oLink.m_pSession, &iCount) : nullptr;
    if (pPeers && iCount > 0) {
        oProbe.m_bHaveCertificate = true;
        // The first certificate of the chain is the server's own.
        oProbe.m_wsNames = CertificateNames(pPeers[0].data, pPeers[0].size);
        unsigned iStatus = 0;
        // A return of 0 only says that the check could be carried out; its outcome, host name
        // included, is in iStatus, where 0 means no objection.
        if (gnutls_certificate_verify_peers3(oLink.m_pSession, sHost.c_str(), &iStatus) == 0 && iStatus != 0) {
            gnutls_datum_t oText{};
            if (gnutls_certificate_verification_status_print(iStatus, GNUTLS_CRT_X509, &oText, 0) == 0) {
                oProbe.m_wsProblem = Utf8ToWide(std::string(reinterpret_cast<const char*>(oText.data), oText.size));
                gnutls_free(oText.data);
            }
        }
    }
    // The session refers to the credentials without copying them, so it has to go first. Clearing
    // the pointer keeps the destructor from releasing it twice.
    gnutls_deinit(oLink.m_pSession);
    oLink.m_pSession = nullptr;
    gnutls_certificate_free_credentials(pCredentials);
    return oProbe;
}

}  // namespace qv
