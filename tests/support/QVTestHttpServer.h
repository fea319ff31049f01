// A small HTTP/1.0 server for tests: listens on a loopback address (127.0.0.1 unless told
// otherwise) on a port the system picks and answers requests from a table of paths (status,
// extra headers and body; any other path gets 404), for GET and for POST, whose request it
// keeps (headers and body) for the test to read. A body may be sent many times over, with a
// pause between the pieces and without a length, for downloads that are too large or too
// slow; a transport (QVTestTls.h) turns it into an HTTPS server.
// It is bounded: it serves at most a fixed number of connections and stops after a fixed
// lifetime, whichever comes first, and a slow answer stops when the server does, so a test
// that goes wrong cannot leave it running.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QVWebFetch.h"

namespace qv::test {

// Download limits small enough for a test against this server: a second of slowness, five
// seconds in all (the program's are 30 s and 30 minutes).
inline TQVFetchLimits QuickFetchLimits() {
    TQVFetchLimits k;
    k.m_iLowSpeedSeconds = 1;
    k.m_iTimeoutSeconds = 5;
    k.m_iConnectTimeoutSeconds = 2;
    return k;
}

// How the server reads and writes one connection: plain TCP here, TLS in QVTestTls.h. The
// server handles one connection at a time.
class TTestTransport {
public:
    virtual ~TTestTransport() = default;
    virtual const char* Scheme() const { return "http"; }
    // Starts the connection; false drops it.
    virtual bool Open(int p_iConn) {
        m_iConn = p_iConn;
        return true;
    }
    // At most p_iSize bytes, waiting up to 2 s; 0 or less at the end or on an error.
    virtual ssize_t Recv(char* p_pBuffer, std::size_t p_iSize) {
        pollfd oPoll{m_iConn, POLLIN, 0};
        if (::poll(&oPoll, 1, 2000) <= 0) return -1;
        return ::recv(m_iConn, p_pBuffer, p_iSize, 0);
    }
    virtual ssize_t Send(const char* p_pData, std::size_t p_iSize) {
        return ::send(m_iConn, p_pData, p_iSize, MSG_NOSIGNAL);
    }
    virtual void Close() {}

protected:
    int m_iConn = -1;
};

class TTestHttpServer {
public:
    struct TResponse {
        int m_iStatus = 200;
        std::string m_sBody;
        std::string m_sHeaders = {};  // extra header lines, each ending in CR LF
        int m_iRepeat = 1;            // the body is sent this many times over
        int m_iPauseMs = 0;           // pause before each piece after the first
        bool m_bNoLength = false;     // no Content-Length: the body ends when the connection does
    };

    // p_pTransport (not owned, outliving the server): how connections are read and written.
    explicit TTestHttpServer(int p_iMaxConnections = 64, std::chrono::seconds p_kLifetime = std::chrono::seconds(60),
                             const char* p_sAddress = "127.0.0.1", TTestTransport* p_pTransport = nullptr)
        : m_iMaxConnections(p_iMaxConnections),
          m_kDeadline(std::chrono::steady_clock::now() + p_kLifetime),
          m_sAddress(p_sAddress),
          m_pTransport(p_pTransport != nullptr ? p_pTransport : &m_oPlain) {
        m_iListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in oAddr{};
        oAddr.sin_family = AF_INET;
        if (::inet_pton(AF_INET, p_sAddress, &oAddr.sin_addr) != 1) return;
        socklen_t iLen = sizeof oAddr;
        if (m_iListen < 0 || ::bind(m_iListen, reinterpret_cast<sockaddr*>(&oAddr), sizeof oAddr) != 0 ||
            ::listen(m_iListen, 8) != 0 || ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&oAddr), &iLen) != 0)
            return;
        m_iPort = ntohs(oAddr.sin_port);
        m_oThread = std::thread([this] { Serve(); });
    }
    ~TTestHttpServer() {
        m_bStop = true;
        if (m_oThread.joinable()) m_oThread.join();
        if (m_iListen >= 0) ::close(m_iListen);
    }
    TTestHttpServer(const TTestHttpServer&) = delete;
    TTestHttpServer& operator=(const TTestHttpServer&) = delete;

    bool Running() const { return m_iPort > 0; }
    void Serve(const std::string& p_sPath, std::string p_sBody, int p_iStatus = 200) {
        Serve(p_sPath, TResponse{p_iStatus, std::move(p_sBody)});
    }
    void Serve(const std::string& p_sPath, TResponse p_kResponse) {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_oRoutes[p_sPath] = std::move(p_kResponse);
    }
    // p_sPath answers with a redirect to p_sLocation.
    void Redirect(const std::string& p_sPath, const std::string& p_sLocation, int p_iStatus = 302) {
        Serve(p_sPath, TResponse{p_iStatus, "moved", "Location: " + p_sLocation + "\r\n"});
    }
    std::string Url(const std::string& p_sPath) const {
        return std::string(m_pTransport->Scheme()) + "://" + m_sAddress + ":" + std::to_string(m_iPort) + p_sPath;
    }
    // The requests of one path so far.
    int RequestsOf(const std::string& p_sPath) {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return static_cast<int>(std::count_if(m_aRequests.begin(), m_aRequests.end(),
                                              [&](const TRequest& r) { return r.Path() == p_sPath; }));
    }
    int Requests() const { return m_iRequests; }

    // A request as it arrived: the request line and headers, and the body.
    struct TRequest {
        std::string m_sHead;
        std::string m_sBody;
        std::string Path() const {
            const std::size_t iStart = m_sHead.find(' ') + 1;
            return m_sHead.substr(iStart, m_sHead.find(' ', iStart) - iStart);
        }
        // The value of a header, its name compared ignoring case; empty when absent.
        std::string Header(const std::string& p_sName) const {
            for (std::size_t i = m_sHead.find("\r\n"); i != std::string::npos; i = m_sHead.find("\r\n", i + 2)) {
                const std::size_t iEnd = m_sHead.find("\r\n", i + 2);
                const std::string sLine = m_sHead.substr(i + 2, iEnd == std::string::npos ? std::string::npos : iEnd - i - 2);
                const std::size_t iColon = sLine.find(':');
                if (iColon == std::string::npos || iColon != p_sName.size()) continue;
                bool bSame = true;
                for (std::size_t k = 0; k < iColon; ++k)
                    bSame = bSame && std::tolower(static_cast<unsigned char>(sLine[k])) ==
                                         std::tolower(static_cast<unsigned char>(p_sName[k]));
                if (!bSame) continue;
                std::size_t iValue = iColon + 1;
                while (iValue < sLine.size() && sLine[iValue] == ' ') ++iValue;
                return sLine.substr(iValue);
            }
            return {};
        }
    };
    std::vector<TRequest> ReceivedRequests() {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_aRequests;
    }

private:
    void Serve() {
        while (!m_bStop && m_iRequests < m_iMaxConnections && std::chrono::steady_clock::now() < m_kDeadline) {
            pollfd oPoll{m_iListen, POLLIN, 0};
            if (::poll(&oPoll, 1, 50) <= 0) continue;
            const int iConn = ::accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (iConn < 0) continue;
            ++m_iRequests;
            if (m_pTransport->Open(iConn)) {
                Answer();
                m_pTransport->Close();
            }
            ::close(iConn);
        }
    }

    void Answer() {
        // The request line and headers, up to the blank line (or 16 KB, or 2 s).
        std::string sRequest;
        char aBuffer[4096];
        while (sRequest.find("\r\n\r\n") == std::string::npos && sRequest.size() < 16384) {
            const ssize_t n = m_pTransport->Recv(aBuffer, sizeof aBuffer);
            if (n <= 0) return;
            sRequest.append(aBuffer, static_cast<std::size_t>(n));
        }
        const std::size_t iHeadEnd = sRequest.find("\r\n\r\n");
        if (iHeadEnd == std::string::npos) return;
        TRequest oRequest{sRequest.substr(0, iHeadEnd), sRequest.substr(iHeadEnd + 4)};
        // The body, as long as Content-Length says (at most 1 MB).
        const std::size_t iLength = std::min<std::size_t>(
            std::strtoul(oRequest.Header("Content-Length").c_str(), nullptr, 10), 1 << 20);
        while (oRequest.m_sBody.size() < iLength) {
            const ssize_t n = m_pTransport->Recv(aBuffer, sizeof aBuffer);
            if (n <= 0) return;
            oRequest.m_sBody.append(aBuffer, static_cast<std::size_t>(n));
        }
        const std::string sPath = oRequest.Path();
        TResponse oResponse{404, "not found"};
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            if (auto it = m_oRoutes.find(sPath); it != m_oRoutes.end()) oResponse = it->second;
            m_aRequests.push_back(std::move(oRequest));
        }
        const std::size_t iTotal = oResponse.m_sBody.size() * static_cast<std::size_t>(std::max(oResponse.m_iRepeat, 0));
        std::string sHead = "HTTP/1.0 " + std::to_string(oResponse.m_iStatus) +
                            (oResponse.m_iStatus == 200 ? " OK" : " Error") +
                            "\r\nContent-Type: application/octet-stream\r\n" + oResponse.m_sHeaders +
                            (oResponse.m_bNoLength ? std::string() : "Content-Length: " + std::to_string(iTotal) + "\r\n") +
                            "Connection: close\r\n\r\n";
        if (oResponse.m_iRepeat == 1 && oResponse.m_iPauseMs == 0) {
            SendAll(sHead + oResponse.m_sBody);
            return;
        }
        if (!SendAll(sHead)) return;
        for (int i = 0; i < oResponse.m_iRepeat && !m_bStop && std::chrono::steady_clock::now() < m_kDeadline; ++i) {
            if (i > 0 && oResponse.m_iPauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(oResponse.m_iPauseMs));
            if (!SendAll(oResponse.m_sBody)) return;  // the client gave up
        }
    }

    bool SendAll(const std::string& p_sData) {
        for (std::size_t iDone = 0; iDone < p_sData.size();) {
            const ssize_t n = m_pTransport->Send(p_sData.data() + iDone, p_sData.size() - iDone);
            if (n <= 0) return false;
            iDone += static_cast<std::size_t>(n);
        }
        return true;
    }

    const int m_iMaxConnections;
    const std::chrono::steady_clock::time_point m_kDeadline;
    const std::string m_sAddress;
    TTestTransport m_oPlain;
    TTestTransport* m_pTransport;
    int m_iListen = -1;
    int m_iPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iRequests{0};
    std::mutex m_oMutex;
    std::map<std::string, TResponse> m_oRoutes;
    std::vector<TRequest> m_aRequests;
    std::thread m_oThread;
};

}  // namespace qv::test
