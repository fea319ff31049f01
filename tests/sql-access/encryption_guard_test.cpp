// The relay between the driver and the server: while it waits for its one connection on
// 127.0.0.1, any local program could connect to its port first and talk to the server through
// it. A connection from another process is ended at once and nothing reaches the server.
#include "QVEncryptionGuard.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace qv {
namespace {

// A port on 127.0.0.1 that takes connections and answers nothing: the server the relay serves.
class TListener {
public:
    TListener() {
        m_iSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t iLength = sizeof oAddress;
        if (m_iSocket >= 0 && ::bind(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) == 0 &&
            ::listen(m_iSocket, 4) == 0 && ::getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &iLength) == 0)
            m_iPort = ntohs(oAddress.sin_port);
    }
    ~TListener() {
        if (m_iSocket >= 0) ::close(m_iSocket);
    }
    int Port() const { return m_iPort; }
    // True when a connection waits to be accepted.
    bool Connected() const {
        pollfd o{m_iSocket, POLLIN, 0};
        return ::poll(&o, 1, 0) == 1;
    }

private:
    int m_iSocket = -1;
    int m_iPort = 0;
};

// In a child process: connects to the port, then waits (at most p_iSeconds) for the other end
// to close. Exit status 0 when it closed, 1 when it stayed open, 2 when no connection was made.
[[noreturn]] void ConnectAndWaitForTheEnd(int p_iPort, int p_iSeconds) {
    const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    oAddress.sin_port = htons(static_cast<std::uint16_t>(p_iPort));
    if (iSocket < 0 || ::connect(iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) != 0) ::_exit(2);
    char aByte = 0;
    pollfd o{iSocket, POLLIN, 0};
    if (::poll(&o, 1, p_iSeconds * 1000) != 1) ::_exit(1);
    ::_exit(::read(iSocket, &aByte, 1) <= 0 ? 0 : 1);
}

TEST(EncryptionGuard, AConnectionFromAnotherProcessIsEndedAndNeverReachesTheServer) {
    TListener oServer;
    ASSERT_GT(oServer.Port(), 0);
    TQVEncryptionGuard oGuard({"127.0.0.1", std::to_string(oServer.Port()), true}, 20);
    const int iRelayPort = oGuard.Port();
    const pid_t iChild = ::fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0) ConnectAndWaitForTheEnd(iRelayPort, 60);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "the relay kept the other program's connection open";
    EXPECT_EQ(oGuard.Verdict(), gvStranger);
    EXPECT_FALSE(oServer.Connected()) << "the relay connected to the server for another program";
}

}  // namespace
}  // namespace qv
