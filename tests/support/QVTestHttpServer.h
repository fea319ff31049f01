// A small HTTP/1.0 server for tests: listens on 127.0.0.1 on a port the system picks and
// answers requests from a table of paths (status and body; any other path gets 404), for
// GET and for POST, whose request it keeps (headers and body) for the test to read.
// It is bounded: it serves at most a fixed number of connections and stops after a fixed
// lifetime, whichever comes first, so a test that goes wrong cannot leave it running.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

namespace qv::test {

class TTestHttpServer {
public:
    struct TResponse {
        int m_iStatus = 200;
        std::string m_sBody;
    };

    explicit TTestHttpServer(int p_iMaxConnections = 64, std::chrono::seconds p_kLifetime = std::chrono::seconds(60))
        : m_iMaxConnections(p_iMaxConnections), m_kDeadline(std::chrono::steady_clock::now() + p_kLifetime) {
        m_iListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in oAddr{};
        oAddr.sin_family = AF_INET;
        oAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_oRoutes[p_sPath] = {p_iStatus, std::move(p_sBody)};
    }
    std::string Url(const std::string& p_sPath) const {
        return "http://127.0.0.1:" + std::to_string(m_iPort) + p_sPath;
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
            Answer(iConn);
            ::close(iConn);
        }
    }

    void Answer(int p_iConn) {
        // The request line and headers, up to the blank line (or 16 KB, or 2 s).
        std::string sRequest;
        char aBuffer[4096];
        while (sRequest.find("\r\n\r\n") == std::string::npos && sRequest.size() < 16384) {
            pollfd oPoll{p_iConn, POLLIN, 0};
            if (::poll(&oPoll, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(p_iConn, aBuffer, sizeof aBuffer, 0);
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
            pollfd oPoll{p_iConn, POLLIN, 0};
            if (::poll(&oPoll, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(p_iConn, aBuffer, sizeof aBuffer, 0);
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
        std::string sReply = "HTTP/1.0 " + std::to_string(oResponse.m_iStatus) +
                             (oResponse.m_iStatus == 200 ? " OK" : " Error") +
                             "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(oResponse.m_sBody.size()) + "\r\nConnection: close\r\n\r\n" +
                             oResponse.m_sBody;
        for (std::size_t iDone = 0; iDone < sReply.size();) {
            const ssize_t n = ::send(p_iConn, sReply.data() + iDone, sReply.size() - iDone, MSG_NOSIGNAL);
            if (n <= 0) return;
            iDone += static_cast<std::size_t>(n);
        }
    }

    const int m_iMaxConnections;
    const std::chrono::steady_clock::time_point m_kDeadline;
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
