#include "protocol/NetProtocolCommon.h"
#include "protocol/NetProtocol_AccountAuthServer.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "protocol/NetProtocol_SupportServer.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngineBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The request cycle alone, with a builder the test controls.
class CRequestCycleEngine : public CNetWorkEngineBase {
public:
    int Init() { return InitEngine(nullptr, 2000); }
    int Run(const Builder& build, int& code) {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        return RunRequest(
            0, L"", L"", build, [](const CZYKPackageCtrl&) { return 1; }, code, false);
    }
};

// A server on 127.0.0.1 that accepts one connection and, when told to, resets it (closes it with no
// lingering), so that whatever the client sends afterwards fails. The reset waits for the word:
// a reset that came before the client's connect had finished would fail the connect instead.
class CResettingServer {
public:
    CResettingServer() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listen, 1) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            sockaddr_in peer{};
            socklen_t peerLength = sizeof(peer);
            int fd = accept(m_listen, reinterpret_cast<sockaddr*>(&peer), &peerLength);
            if (fd >= 0) {
                m_go.get_future().wait_for(std::chrono::seconds(5));
                linger reset{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                close(fd);
            }
            m_reset.set_value(fd >= 0 ? ntohs(peer.sin_port) : 0);
        });
    }
    ~CResettingServer() {
        if (m_thread.joinable()) {
            shutdown(m_listen, SHUT_RDWR);
            m_thread.join();
        }
        if (m_listen >= 0) {
            close(m_listen);
        }
    }
    unsigned short Port() const { return m_port; }
    // The client's port once its connection has been reset (0 when none came).
    std::future<unsigned short> Reset() { return m_reset.get_future(); }
    // Resets the accepted connection now.
    void ResetNow() { m_go.set_value(); }

private:
    int m_listen = -1;
    unsigned short m_port = 0;
    std::promise<unsigned short> m_reset;
    std::promise<void> m_go;
    std::thread m_thread;
};

// Whether the kernel still lists a connection between the two loopback ports (a connection that
// received its reset is no longer listed).
bool ConnectionListed(unsigned short localPort, unsigned short remotePort) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[32];
    snprintf(wanted, sizeof(wanted), ":%04X ", localPort);
    char remote[32];
    snprintf(remote, sizeof(remote), ":%04X ", remotePort);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer;
        fields >> slot >> local >> peer;
        if ((local + " ").find(wanted) != std::string::npos &&
            (peer + " ").find(remote) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(RequestCycle, ASendThatFailsGivesTheSendResult) {
    CResettingServer server;
    ASSERT_NE(0, server.Port());
    CRequestCycleEngine engine;
    ASSERT_EQ(1, engine.Init());
    engine.SetServer(L"127.0.0.1", server.Port(), L"", L"");
    std::future<unsigned short> reset = server.Reset();
    int built = 0;
    int code = 0;
    // The builder runs once the connection stands; it has the server reset it and lets the request
    // go out only after the reset has arrived.
    EXPECT_EQ(0, engine.Run(
                     [&](CZYKPackageCtrl& request, int) {
                         ++built;
                         server.ResetNow();
                         EXPECT_EQ(std::future_status::ready, reset.wait_for(5s));
                         unsigned short clientPort = reset.get();
                         auto deadline = std::chrono::steady_clock::now() + 5s;
                         while (clientPort != 0 && ConnectionListed(clientPort, server.Port()) &&
                                std::chrono::steady_clock::now() < deadline) {
                             std::this_thread::sleep_for(1ms);
                         }
                         request.SetCommand(1);
                         return request.SetString(L"Data", L"x");
                     },
                     code));
    EXPECT_EQ(1, built);
    EXPECT_EQ(NetResult_SendFailed, code);
    for (const std::wstring& text :
         {CNetProtocol_AccountAuthServer::GetResultText(code),
          CNetProtocol_TessmorServer::GetResultText(code), CNetProtocol_SupportServer::GetResultText(code),
          CNetProtocol_PaymentServer::GetResultText(code)}) {
        EXPECT_EQ(L"发送数据失败!", text);
    }
    engine.Uninit();
}
