// Required encryption that nothing on the path can switch off. The prelogin answer of a
// server, which says whether the connection is encrypted, is not protected by anything: a
// driver that accepts "encrypt the login only" as an answer to "encryption required" sends
// every query after the login in the clear. So the driver connects to a relay on 127.0.0.1
// instead of the server, and the relay passes the bytes on unchanged once the server's answer
// turns encryption on for the whole connection, and ends the connection otherwise, before
// the login. Since the driver then connects to 127.0.0.1, the relay also checks that the
// certificate the server presents in its handshake names the server (the driver still
// checks that the certificate comes from a trusted authority and that the server holds its
// key).
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "QVText.h"

namespace qv {

// What the relay found; gvPending until the server's answer was read.
enum TQVGuardVerdict : int {
    gvPending,
    gvPassed,             // encryption on for the whole connection (and the certificate names the server)
    gvLoginOnly,          // the answer offered to encrypt the login only
    gvNoEncryption,       // the answer said the server cannot encrypt
    gvBadAnswer,          // no readable prelogin answer
    gvUnclearAnswer,      // an answer the driver may read otherwise than the relay (QVPreloginReading)
    gvWrongName,          // the certificate names another host
    gvCertificateUnseen,  // the handshake did not show the certificate (a protocol version that hides it)
    gvUnreachable,        // the server could not be reached
    gvStranger,           // a connection that was not the driver's came to the relay
};

struct TQVGuardTarget {
    std::string m_sHost;
    std::string m_sPort;
    bool m_bCheckName = true;  // the certificate must name m_sHost
};

// A server's prelogin answer read option by option as the driver (FreeTDS 1.3) reads it: it
// takes the first packet alone, walks the option list to its terminator, fails on an option
// that lies outside the packet, and acts on the last ENCRYPTION option it meets. The relay
// lets an answer pass only when that reading leaves nothing to interpretation: one packet,
// each option known and given once, its data after the list and inside the packet, and an
// ENCRYPTION value of ON or REQUIRED.
struct TQVPreloginReading {
    TQVGuardVerdict m_kVerdict = gvBadAnswer;  // gvPassed, gvLoginOnly, gvNoEncryption, gvUnclearAnswer, gvBadAnswer
    std::string m_sWhy;                        // for gvUnclearAnswer: what made it unclear
};
// p_pPacket: the first packet of the answer, its header included.
TQVPreloginReading ReadPreloginAnswer(const unsigned char* p_pPacket, std::size_t p_iSize);

// The names a certificate (DER) was made for: its subject's common name and its alternative
// DNS names and IP addresses, joined by ", ".
WideString CertificateNames(const unsigned char* p_pDer, std::size_t p_iSize);

// The TCP port of a named instance, as the SQL Server Browser of the host answers (UDP 1434);
// empty when it does not answer within p_iTimeoutSeconds.
std::string ResolveInstancePort(const std::string& p_sHost, const std::string& p_sInstance, int p_iTimeoutSeconds);

class TQVEncryptionGuard {
public:
    // Listens on 127.0.0.1 for the driver's one connection, for at most p_iTimeoutSeconds
    // until the server's answer and certificate have been seen.
    TQVEncryptionGuard(TQVGuardTarget p_oTarget, int p_iTimeoutSeconds);
    ~TQVEncryptionGuard();
    TQVEncryptionGuard(const TQVEncryptionGuard&) = delete;
    TQVEncryptionGuard& operator=(const TQVEncryptionGuard&) = delete;

    int Port() const { return m_iPort; }
    TQVGuardVerdict Verdict() const { return m_kVerdict; }
    // The names of the certificate, when it named another host.
    WideString CertificateNames() const;
    // What made the answer unclear (gvUnclearAnswer).
    WideString UnclearReason() const { return Utf8ToWide(m_sWhy); }

private:
    void Run();
    bool Relay(int p_iClient, int p_iServer);

    TQVGuardTarget m_oTarget;
    int m_iTimeoutSeconds;
    int m_iListen = -1;
    int m_iPort = 0;
    int m_aWake[2] = {-1, -1};
    std::atomic<TQVGuardVerdict> m_kVerdict{gvPending};
    std::string m_sNames;
    std::string m_sWhy;
    std::thread m_oThread;
};

}  // namespace qv
