/*
 * Stands between the driver and the server on a loopback socket and lets the connection go on only
 * after judging the server's prelogin answer and, when asked, its certificate. The constructor
 * opens the wake pipe and the listener and starts the thread of Run, which takes one connection,
 * joins it to the server, checks the answer, follows the handshake and then leaves both sockets to
 * Relay. The waits of Run before Relay share one deadline; Relay has none. The destructor's byte
 * in the wake pipe is not read back, so it ends the current wait and later ones too. The thread
 * writes the reason and name texts before it stores the verdict they belong to.
 */
#include "QVEncryptionGuard.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace qv {

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Prelogin's ENCRYPTION option: what the server answers.
constexpr unsigned char c_iEncryptOff = 0x00, c_iEncryptOn = 0x01, c_iEncryptNotSupported = 0x02, c_iEncryptRequired = 0x03;
// During the handshake the TLS records travel inside packets of this type, so Run checks for it
// before it unwraps a body.
constexpr unsigned char c_iPacketPrelogin = 0x12;

// The steady clock keeps the deadline unaffected by changes of the system time. The cast cuts off
// fractions, so 0.9 ms left gives 0, which the callers take as time-out.
int MillisecondsLeft(Clock::time_point p_tEnd) {
    const auto i = std::chrono::duration_cast<std::chrono::milliseconds>(p_tEnd - Clock::now()).count();
    return i <= 0 ? 0 : static_cast<int>(i);
}

// Waits for p_iEvents on the descriptor or for the wake pipe; false on time-out, on the wake
// pipe or on an error.
bool WaitFor(int p_iFd, short p_iEvents, int p_iWake, Clock::time_point p_tEnd) {
    // The time left is computed anew on each turn, so that signals interrupting poll cannot
    // stretch the wait past p_tEnd.
    for (;;) {
        pollfd a[2] = {{p_iFd, p_iEvents, 0}, {p_iWake, POLLIN, 0}};
        const int iLeft = MillisecondsLeft(p_tEnd);
        if (iLeft == 0) return false;
        const int n = ::poll(a, 2, iLeft);
        if (n < 0 && errno == EINTR) continue;
        // The wake pipe is looked at before the descriptor: a stop wins even when data is ready.
        if (n <= 0 || (a[1].revents & POLLIN)) return false;
        // A hang-up or an error counts as ready, so that the caller's next recv or SO_ERROR query
        // tells what happened.
        return (a[0].revents & (p_iEvents | POLLHUP | POLLERR)) != 0;
    }
}

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// false result; without it SIGPIPE would by default end the whole process.
bool SendAll(int p_iFd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(p_iFd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// One TDS packet (header and body) from the descriptor, before the end.
bool ReadPacket(int p_iFd, int p_iWake, Clock::time_point p_tEnd, Bytes& p_aPacket) {
    // The 8-byte header is read first, because only it tells how long the packet is.
    p_aPacket.assign(8, 0);
    std::size_t iHave = 0, iWant = 8;
    while (iHave < iWant) {
        if (!WaitFor(p_iFd, POLLIN, p_iWake, p_tEnd)) return false;
        const ssize_t r = ::recv(p_iFd, p_aPacket.data() + iHave, iWant - iHave, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        iHave += static_cast<std::size_t>(r);
        // Bytes 2 and 3 give the length, high byte first and header included: 0x01 0x2C is 300, so
        // 292 bytes are still to come. A packet of exactly 8 bytes leaves iWant at 8 and ends the
        // loop.
        if (iHave == 8 && iWant == 8) {
            iWant = (static_cast<std::size_t>(p_aPacket[2]) << 8) | p_aPacket[3];
            // A length below the header's own size is refused; callers rely on at least 8 bytes
            // when they skip the header.
            if (iWant < 8) return false;
            p_aPacket.resize(iWant);
        }
    }
    return true;
}

// Reads the server's side of a TLS handshake as it passes (its records inside prelogin
// packets) up to the server's certificate.
class THandshakeReader {
public:
    // hsMore asks for the next packet; the other two end the reading, with the certificate in hand
    // or with the finding that it cannot be seen.
    enum TState { hsMore,
                  hsCertificate,
                  hsHidden };
    // Takes the body of one prelogin packet from the server.
    TState Take(const Bytes& p_aBody) {
        // Packets and TLS records need not end together, so bytes of an unfinished record stay
        // here until the next call.
        m_aRecords.insert(m_aRecords.end(), p_aBody.begin(), p_aBody.end());
        while (m_aRecords.size() >= 5) {
            // A record starts with its type, two version bytes and a two-byte length: 16 03 03 00
            // 7A is a handshake record (type 22) of 122 bytes, complete once 127 bytes are there.
            const std::size_t iLength = (static_cast<std::size_t>(m_aRecords[3]) << 8) | m_aRecords[4];
            if (m_aRecords.size() < 5 + iLength) break;
            const unsigned char iType = m_aRecords[0];
            // Handshake content is collected; an alert (21) is dropped from the buffer but still
            // travels on, since Run forwards the whole packet.
            if (iType == 22) {
                m_aHandshake.insert(m_aHandshake.end(), m_aRecords.begin() + 5, m_aRecords.begin() + 5 + static_cast<std::ptrdiff_t>(iLength));
            } else if (iType != 21) {
                return hsHidden;  // cipher change or data before the certificate
            }
            m_aRecords.erase(m_aRecords.begin(), m_aRecords.begin() + 5 + static_cast<std::ptrdiff_t>(iLength));
            // One record may hold several handshake messages and one message may span records, so
            // messages are cut from their own buffer.
            const TState k = Messages();
            if (k != hsMore) return k;
        }
        // The lengths come from the server; the limit of 1 MiB keeps an unfinished message from
        // filling the memory.
        return m_aHandshake.size() + m_aRecords.size() > (1u << 20) ? hsHidden : hsMore;
    }
    // Holds the DER bytes once Take has returned hsCertificate, and is empty before.
    const Bytes& Certificate() const { return m_aCertificate; }

private:
    // Takes complete messages off the front of m_aHandshake: a type byte, a three-byte length,
    // then the body. An incomplete one stays for the next record.
    TState Messages() {
        while (m_aHandshake.size() >= 4) {
            const std::size_t iLength = (static_cast<std::size_t>(m_aHandshake[1]) << 16) |
                                        (static_cast<std::size_t>(m_aHandshake[2]) << 8) | m_aHandshake[3];
            if (m_aHandshake.size() < 4 + iLength) return hsMore;
            const Bytes aBody(m_aHandshake.begin() + 4, m_aHandshake.begin() + 4 + static_cast<std::ptrdiff_t>(iLength));
            const unsigned char iType = m_aHandshake[0];
            m_aHandshake.erase(m_aHandshake.begin(), m_aHandshake.begin() + 4 + static_cast<std::ptrdiff_t>(iLength));
            if (iType == 2 && SelectsHiddenVersion(aBody)) return hsHidden;
            if (iType == 11) {
                // certificate_list<3>, then each certificate<3>; the first is the server's.
                if (aBody.size() < 6) return hsHidden;
                // Bytes 0 to 2 are the length of the whole list, 3 to 5 that of the first
                // certificate: 00 04 B0 means 1200 bytes, so the body must hold at least 1206.
                const std::size_t n = (static_cast<std::size_t>(aBody[3]) << 16) | (static_cast<std::size_t>(aBody[4]) << 8) | aBody[5];
                if (n == 0 || 6 + n > aBody.size()) return hsHidden;
                m_aCertificate.assign(aBody.begin() + 6, aBody.begin() + 6 + static_cast<std::ptrdiff_t>(n));
                return hsCertificate;
            }
            if (iType == 14) return hsHidden;  // the hello ended without a certificate
        }
        return hsMore;
    }
    // A server hello that selects a version whose certificate travels encrypted (1.3).
    static bool SelectsHiddenVersion(const Bytes& p_a) {
        // Two version bytes and 32 random bytes come first, which puts the length of the session
        // id at index 34. A hello too short for it counts as hidden, and so is refused.
        std::size_t i = 2 + 32;
        if (i >= p_a.size()) return true;
        i += 1 + p_a[i];                       // session id
        i += 2 + 1;                            // cipher suite, compression
        if (i + 2 > p_a.size()) return false;  // no extensions
        // The announced end of the extensions is clipped to the body, so that a false length
        // cannot lead the loop outside it.
        const std::size_t iEnd = std::min(p_a.size(), i + 2 + ((static_cast<std::size_t>(p_a[i]) << 8) | p_a[i + 1]));
        for (i += 2; i + 4 <= iEnd;) {
            const unsigned iType = (static_cast<unsigned>(p_a[i]) << 8) | p_a[i + 1];
            const std::size_t iLength = (static_cast<std::size_t>(p_a[i + 2]) << 8) | p_a[i + 3];
            // Extension 43 (supported_versions) holds the version really chosen, since a 1.3 hello
            // still shows 1.2 in its old version field. 03 04 gives true, 03 03 gives false; a
            // hello without the extension has chosen 1.2 or older.
            if (iType == 43 && iLength >= 2 && i + 6 <= iEnd) return !(p_a[i + 4] == 3 && p_a[i + 5] <= 3);
            i += 4 + iLength;
        }
        return false;
    }
    Bytes m_aRecords, m_aHandshake, m_aCertificate;
};

// The accepted connection comes from a socket of this process (the driver's), not from some
// other program that found the port first.
bool IsOwnConnection(int p_iAccepted, int p_iListenPort) {
    // The peer address of the accepted socket is the local address of the socket that connected,
    // so the search is for a descriptor of this process bound to that address.
    sockaddr_in oPeer{};
    socklen_t iLength = sizeof oPeer;
    if (::getpeername(p_iAccepted, reinterpret_cast<sockaddr*>(&oPeer), &iLength) != 0 || oPeer.sin_family != AF_INET)
        return false;
    DIR* pDir = ::opendir("/proc/self/fd");
    if (!pDir) return false;
    bool bOwn = false;
    while (const dirent* p = ::readdir(pDir)) {
        char* pEnd = nullptr;
        const long iFd = std::strtol(p->d_name, &pEnd, 10);
        // The entries "." and ".." stop the number conversion at their dot and are skipped here,
        // as is the accepted socket itself.
        if (*pEnd != '\0' || iFd == p_iAccepted) continue;
        sockaddr_in oLocal{}, oRemote{};
        socklen_t i1 = sizeof oLocal, i2 = sizeof oRemote;
        if (::getsockname(static_cast<int>(iFd), reinterpret_cast<sockaddr*>(&oLocal), &i1) != 0 || oLocal.sin_family != AF_INET)
            continue;
        if (::getpeername(static_cast<int>(iFd), reinterpret_cast<sockaddr*>(&oRemote), &i2) != 0) continue;
        // The ports from the two sockets are both in network order and compare directly;
        // p_iListenPort is in host order, hence ntohs on that side.
        if (oLocal.sin_port == oPeer.sin_port && oLocal.sin_addr.s_addr == oPeer.sin_addr.s_addr &&
            ntohs(oRemote.sin_port) == p_iListenPort) {
            bOwn = true;
            break;
        }
    }
    ::closedir(pDir);
    return bOwn;
}

// Tries the resolved addresses in order until one connects, all under the same deadline. The
// caller owns the returned socket; -1 means none could be reached.
int ConnectTo(const std::string& p_sHost, const std::string& p_sPort, int p_iWake, Clock::time_point p_tEnd) {
    addrinfo oHints{};
    oHints.ai_family = AF_UNSPEC;
    oHints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (::getaddrinfo(p_sHost.c_str(), p_sPort.c_str(), &oHints, &pList) != 0) return -1;
    int iResult = -1;
    for (const addrinfo* p = pList; p && iResult < 0; p = p->ai_next) {
        // Non-blocking, so that a slow connect can be ended by the deadline or the wake pipe.
        const int iSocket = ::socket(p->ai_family, p->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, p->ai_protocol);
        if (iSocket < 0) continue;
        if (::connect(iSocket, p->ai_addr, p->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && WaitFor(iSocket, POLLOUT, p_iWake, p_tEnd))) {
            int iError = 0;
            socklen_t iLength = sizeof iError;
            // A refused connection makes the socket ready as well; only SO_ERROR tells success
            // from failure.
            if (::getsockopt(iSocket, SOL_SOCKET, SO_ERROR, &iError, &iLength) == 0 && iError == 0) iResult = iSocket;
        }
        if (iResult < 0) ::close(iSocket);
    }
    ::freeaddrinfo(pList);
    // Back to blocking, because SendAll takes a full send buffer on a non-blocking socket for a
    // failure.
    if (iResult >= 0) ::fcntl(iResult, F_SETFL, ::fcntl(iResult, F_GETFL) & ~O_NONBLOCK);
    return iResult;
}

}  // namespace

TQVPreloginReading ReadPreloginAnswer(const unsigned char* p_pPacket, std::size_t p_iSize) {
    TQVPreloginReading oReading;
    auto Unclear = [&oReading](std::string p_sWhy) {
        oReading.m_kVerdict = gvUnclearAnswer;
        oReading.m_sWhy = std::move(p_sWhy);
        return oReading;
    };
    // Whatever is no whole server packet (type 0x04, with its length equal to the size given)
    // keeps the default gvBadAnswer. Flaws found inside the packet give gvUnclearAnswer and a
    // reason.
    if (p_iSize < 8) return oReading;
    const std::size_t iPacket = (static_cast<std::size_t>(p_pPacket[2]) << 8) | p_pPacket[3];
    if (p_pPacket[0] != 0x04 || iPacket != p_iSize) return oReading;
    // The driver reads the first packet only: an answer continued in another would be read
    // in part by it, and the rest taken for the encryption handshake.
    if (!(p_pPacket[1] & 0x01)) return Unclear("an answer in more than one packet");
    // Option offsets count from the end of the header, so pointer and length leave it out.
    const unsigned char* p = p_pPacket + 8;
    const std::size_t iLength = p_iSize - 8;
    // VERSION, ENCRYPTION, INSTOPT, THREADID, MARS, TRACEID, FEDAUTHREQUIRED, NONCEOPT.
    constexpr unsigned c_iKnownOptions = 8;
    bool aSeen[c_iKnownOptions] = {};
    std::size_t iFirstData = iLength;
    // No byte can give -1, so it stands for an option that was not there.
    int iEncryption = -1;
    std::size_t i = 0;
    // An entry is a type byte, a two-byte offset and a two-byte size. With VERSION 00 00 0B 00 06
    // and ENCRYPTION 01 00 11 00 01, the end mark FF is at 10, the version at 11 to 16 and the
    // encryption byte at 17.
    for (;; i += 5) {
        if (i >= iLength) return Unclear("an option list without its end");
        const unsigned iType = p[i];
        if (iType == 0xFF) break;
        if (i + 4 >= iLength) return Unclear("an option list cut off inside an option");
        const std::size_t iOffset = (static_cast<std::size_t>(p[i + 1]) << 8) | p[i + 2];
        const std::size_t iSize = (static_cast<std::size_t>(p[i + 3]) << 8) | p[i + 4];
        if (iOffset > iLength || iOffset + iSize > iLength) return Unclear("an option whose value lies outside the answer");
        if (iType >= c_iKnownOptions) return Unclear("an option of unknown type " + std::to_string(iType));
        if (aSeen[iType]) return Unclear(iType == 1 ? "the ENCRYPTION option twice" : "option " + std::to_string(iType) + " twice");
        aSeen[iType] = true;
        // An option without data has no place to protect, so its offset does not count.
        if (iSize > 0) iFirstData = std::min(iFirstData, iOffset);
        if (iType == 1) {
            if (iSize != 1) return Unclear("an ENCRYPTION option of " + std::to_string(iSize) + " bytes");
            iEncryption = p[iOffset];
        }
    }
    // Here i is the index of the end mark, so data must start after it. In the example above the
    // first data is at 11 and i is 10, which passes.
    if (iFirstData <= i) return Unclear("an option whose value lies inside the option list");
    switch (iEncryption) {
        case c_iEncryptOn:
        case c_iEncryptRequired: oReading.m_kVerdict = gvPassed; break;
        case c_iEncryptOff: oReading.m_kVerdict = gvLoginOnly; break;
        case c_iEncryptNotSupported: oReading.m_kVerdict = gvNoEncryption; break;
        case -1: return Unclear("no ENCRYPTION option");
        default: return Unclear("an ENCRYPTION value of " + std::to_string(iEncryption));
    }
    return oReading;
}

// A certificate that cannot be parsed gives an empty text.
WideString CertificateNames(const unsigned char* p_pDer, std::size_t p_iSize) {
    gnutls_x509_crt_t pCertificate = nullptr;
    gnutls_x509_crt_init(&pCertificate);
    WideString wsNames;
    auto Add = [&wsNames](const std::string& p_s) {
        const WideString ws = Utf8ToWide(p_s);
        // Commas around both texts make only whole names match: "sql" is still added when "sql01"
        // is already there, a second "sql01" is not.
        if (ws.empty() || (u", " + wsNames + u",").find(u", " + ws + u",") != WideString::npos) return;
        if (!wsNames.empty()) wsNames += u", ";
        wsNames += ws;
    };
    const gnutls_datum_t oDer{const_cast<unsigned char*>(p_pDer), static_cast<unsigned>(p_iSize)};
    if (gnutls_x509_crt_import(pCertificate, &oDer, GNUTLS_X509_FMT_DER) == 0) {
        char aBuffer[1024];
        std::size_t iSize = sizeof aBuffer;
        if (gnutls_x509_crt_get_dn_by_oid(pCertificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0, aBuffer, &iSize) == 0)
            Add(std::string(aBuffer, iSize));
        for (unsigned i = 0; i < 32; ++i) {
            // The call overwrites iSize with the length of the name, so it is set back to the
            // buffer's size on each turn.
            iSize = sizeof aBuffer;
            const int iType = gnutls_x509_crt_get_subject_alt_name(pCertificate, i, aBuffer, &iSize, nullptr);
            if (iType < 0) break;
            if (iType == GNUTLS_SAN_DNSNAME) {
                Add(std::string(aBuffer, iSize));
            } else if (iType == GNUTLS_SAN_IPADDRESS && (iSize == 4 || iSize == 16)) {
                char aText[INET6_ADDRSTRLEN] = {0};
                ::inet_ntop(iSize == 4 ? AF_INET : AF_INET6, aBuffer, aText, sizeof aText);
                Add(aText);
            }
        }
    }
    gnutls_x509_crt_deinit(pCertificate);
    return wsNames;
}

// Asks the first resolved address only. Each failure on the way, from the name lookup to a port
// that is not a number, ends in an empty text.
std::string ResolveInstancePort(const std::string& p_sHost, const std::string& p_sInstance, int p_iTimeoutSeconds) {
    addrinfo oHints{};
    oHints.ai_family = AF_UNSPEC;
    oHints.ai_socktype = SOCK_DGRAM;
    addrinfo* pList = nullptr;
    if (::getaddrinfo(p_sHost.c_str(), "1434", &oHints, &pList) != 0 || !pList) return std::string();
    const int iSocket = ::socket(pList->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::string sPort;
    // Connecting a UDP socket sends nothing; it fixes the peer, so that recv takes datagrams from
    // that address only.
    if (iSocket >= 0 && ::connect(iSocket, pList->ai_addr, pList->ai_addrlen) == 0) {
        // CLNT_UCAST_INST: 0x04 and the instance name; the answer: 0x05, its length, and
        // "ServerName;...;InstanceName;...;tcp;<port>;;".
        std::string sRequest = "\x04" + p_sInstance;
        // The request ends with a zero byte: for an instance SQLDEV it is 04, the six letters and
        // 00, 8 bytes in all.
        sRequest += '\0';
        if (::send(iSocket, sRequest.data(), sRequest.size(), 0) == static_cast<ssize_t>(sRequest.size())) {
            pollfd oPoll{iSocket, POLLIN, 0};
            char aAnswer[4096];
            // A time-out of zero or less still waits one second.
            if (::poll(&oPoll, 1, 1000 * std::max(1, p_iTimeoutSeconds)) > 0) {
                const ssize_t n = ::recv(iSocket, aAnswer, sizeof aAnswer, 0);
                if (n > 3 && aAnswer[0] == 0x05) {
                    const std::string sText(aAnswer + 3, static_cast<std::size_t>(n - 3));
                    const std::size_t i = sText.find(";tcp;");
                    if (i != std::string::npos) {
                        const std::size_t iEnd = sText.find(';', i + 5);
                        // The five characters of ";tcp;" are skipped and the text up to the next
                        // semicolon is taken: ";tcp;49721;;" gives "49721".
                        sPort = sText.substr(i + 5, iEnd == std::string::npos ? std::string::npos : iEnd - i - 5);
                        if (sPort.empty() || sPort.find_first_not_of("0123456789") != std::string::npos) sPort.clear();
                    }
                }
            }
        }
    }
    if (iSocket >= 0) ::close(iSocket);
    ::freeaddrinfo(pList);
    return sPort;
}

// A time-out of zero or less becomes 15 seconds.
TQVEncryptionGuard::TQVEncryptionGuard(TQVGuardTarget p_oTarget, int p_iTimeoutSeconds)
    : m_oTarget(std::move(p_oTarget)), m_iTimeoutSeconds(p_iTimeoutSeconds > 0 ? p_iTimeoutSeconds : 15) {
    if (::pipe2(m_aWake, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    m_iListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    // The port stays 0, which lets the system choose a free one; getsockname below reads which it
    // was.
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t iLength = sizeof oAddress;
    if (m_iListen < 0 || ::bind(m_iListen, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) != 0 ||
        ::listen(m_iListen, 4) != 0 || ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&oAddress), &iLength) != 0) {
        // A constructor that throws gets no destructor call, so the descriptors are closed by
        // hand.
        if (m_iListen >= 0) ::close(m_iListen);
        ::close(m_aWake[0]);
        ::close(m_aWake[1]);
        throw std::runtime_error("listen");
    }
    m_iPort = ntohs(oAddress.sin_port);
    // Started last: Run uses the port, the listener and the pipe from its first steps.
    m_oThread = std::thread([this] { Run(); });
}

// The order matters: wake the thread, wait for its end, then close. Closed earlier, a descriptor
// number could be given out again while the thread still uses it.
TQVEncryptionGuard::~TQVEncryptionGuard() {
    const char c = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_aWake[1], &c, 1);
    if (m_oThread.joinable()) m_oThread.join();
    ::close(m_iListen);
    ::close(m_aWake[0]);
    ::close(m_aWake[1]);
}

// m_sNames is a plain string written by the thread, so call this only after Verdict has returned a
// value other than gvPending.
WideString TQVEncryptionGuard::CertificateNames() const { return Utf8ToWide(m_sNames); }

// Each refusal stores its verdict before it closes the client, so that the driver's failed
// connection finds the reason already in place.
void TQVEncryptionGuard::Run() {
    const Clock::time_point tEnd = Clock::now() + std::chrono::seconds(m_iTimeoutSeconds);
    // When no connection comes in time, or the object is destroyed first, the verdict stays
    // gvPending.
    if (!WaitFor(m_iListen, POLLIN, m_aWake[0], tEnd)) return;
    const int iClient = ::accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (iClient < 0) return;
    if (!IsOwnConnection(iClient, m_iPort)) {
        m_kVerdict = gvStranger;
        ::close(iClient);
        return;
    }
    const int iServer = ConnectTo(m_oTarget.m_sHost, m_oTarget.m_sPort, m_aWake[0], tEnd);
    if (iServer < 0) {
        m_kVerdict = gvUnreachable;
        ::close(iClient);
        return;
    }
    // The driver's prelogin request passes as it is; the server's answer decides.
    Bytes aPacket;
    // Stays in force when the request cannot be forwarded or the server closes or is silent
    // instead of answering.
    TQVGuardVerdict kVerdict = gvBadAnswer;
    bool bRequestSent = false;
    // The request may span packets; bit 0x01 of the status byte marks its last one and ends the
    // loop.
    while (ReadPacket(iClient, m_aWake[0], tEnd, aPacket) && SendAll(iServer, aPacket.data(), aPacket.size()))
        if (aPacket[1] & 0x01) {
            bRequestSent = true;
            break;
        }
    // The answer's first packet decides, read as the driver reads it.
    Bytes aRawAnswer;
    if (bRequestSent && ReadPacket(iServer, m_aWake[0], tEnd, aPacket)) {
        // Kept apart, because aPacket is filled again during the handshake while this answer still
        // has to go to the driver.
        aRawAnswer = aPacket;
        const TQVPreloginReading oReading = ReadPreloginAnswer(aRawAnswer.data(), aRawAnswer.size());
        kVerdict = oReading.m_kVerdict;
        m_sWhy = oReading.m_sWhy;
    }
    // None of the answer has reached the driver yet, so it cannot go on to the login.
    if (kVerdict != gvPassed) {
        m_kVerdict = kVerdict;
        ::close(iClient);
        ::close(iServer);
        return;
    }
    // The answer goes on as the server wrote it.
    bool bOk = SendAll(iClient, aRawAnswer.data(), aRawAnswer.size());
    // Without the name check the handshake is not read here and simply passes through Relay.
    if (bOk && m_oTarget.m_bCheckName) {
        // The server's handshake packets go on one by one, the one that completes its
        // certificate only once the certificate names the server.
        THandshakeReader oReader;
        THandshakeReader::TState kState = THandshakeReader::hsMore;
        bool bClientOpen = true;
        while (bOk && kState == THandshakeReader::hsMore) {
            // The driver's handshake packets pass while the server's are read.
            pollfd a[3] = {{iClient, POLLIN, 0}, {iServer, POLLIN, 0}, {m_aWake[0], POLLIN, 0}};
            const int iLeft = MillisecondsLeft(tEnd);
            if (iLeft == 0 || ::poll(a, 3, iLeft) <= 0 || (a[2].revents & POLLIN)) {
                bOk = false;
                break;
            }
            if (bClientOpen && (a[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                unsigned char aBuffer[16384];
                const ssize_t r = ::recv(iClient, aBuffer, sizeof aBuffer, 0);
                if (r <= 0 || !SendAll(iServer, aBuffer, static_cast<std::size_t>(r))) bOk = false;
            }
            if (bOk && (a[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                // A packet of another type cannot be followed to a certificate. It counts as
                // hidden, as does a failed read, and is not forwarded.
                if (!ReadPacket(iServer, m_aWake[0], tEnd, aPacket) || aPacket[0] != c_iPacketPrelogin) {
                    kState = THandshakeReader::hsHidden;
                    break;
                }
                kState = oReader.Take(Bytes(aPacket.begin() + 8, aPacket.end()));
                if (kState == THandshakeReader::hsCertificate) {
                    gnutls_x509_crt_t pCertificate = nullptr;
                    gnutls_x509_crt_init(&pCertificate);
                    const gnutls_datum_t oDer{const_cast<unsigned char*>(oReader.Certificate().data()),
                                              static_cast<unsigned>(oReader.Certificate().size())};
                    const bool bRead = gnutls_x509_crt_import(pCertificate, &oDer, GNUTLS_X509_FMT_DER) == 0;
                    // An unreadable certificate counts as not named: the verdict is gvWrongName
                    // and the names stay empty.
                    const bool bNamed = bRead && gnutls_x509_crt_check_hostname(pCertificate, m_oTarget.m_sHost.c_str()) != 0;
                    // The qv:: is needed, because inside the class the plain name finds the member
                    // without parameters.
                    if (bRead)
                        m_sNames = WideToUtf8(qv::CertificateNames(oReader.Certificate().data(), oReader.Certificate().size()));
                    gnutls_x509_crt_deinit(pCertificate);
                    if (!bNamed) {
                        m_kVerdict = gvWrongName;
                        ::close(iClient);
                        ::close(iServer);
                        return;
                    }
                }
                // The packet was held back until now, so the driver gets the one completing the
                // certificate only after the name matched.
                if (kState != THandshakeReader::hsHidden) bOk = SendAll(iClient, aPacket.data(), aPacket.size());
            }
        }
        if (kState == THandshakeReader::hsHidden) {
            m_kVerdict = gvCertificateUnseen;
            ::close(iClient);
            ::close(iServer);
            return;
        }
    }
    // A time-out, a wake-up or a side that closed during the handshake also ends here, as
    // gvBadAnswer.
    if (!bOk) {
        m_kVerdict = gvBadAnswer;
        ::close(iClient);
        ::close(iServer);
        return;
    }
    // Stored before Relay, which returns only when the connection ends.
    m_kVerdict = gvPassed;
    Relay(iClient, iServer);
    ::close(iClient);
    ::close(iServer);
}

// Copies bytes both ways without looking at them. False means stopped by the wake pipe or a poll
// failure, true that a side closed or could no longer be written to; Run closes both sockets in
// either case.
bool TQVEncryptionGuard::Relay(int p_iClient, int p_iServer) {
    unsigned char aBuffer[16384];
    for (;;) {
        pollfd a[3] = {{p_iClient, POLLIN, 0}, {p_iServer, POLLIN, 0}, {m_aWake[0], POLLIN, 0}};
        // No time limit: a connection may stay idle for as long as the driver keeps it.
        const int n = ::poll(a, 3, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (a[2].revents & POLLIN)) return false;
        for (int i = 0; i < 2; ++i) {
            if (!(a[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t r = ::recv(a[i].fd, aBuffer, sizeof aBuffer, 0);
            if (r < 0 && errno == EINTR) continue;
            // Index 1 - i is the opposite side. After a hang-up recv still hands out the bytes
            // already received, and these are passed on before its 0 ends the relay.
            if (r <= 0 || !SendAll(a[1 - i].fd, aBuffer, static_cast<std::size_t>(r))) return true;
        }
    }
}

}  // namespace qv
