/*
 * Drives CTCPNetWorkCtrl over real loopback sockets, with the test holding the far end so that it
 * can stay silent, read late or close at a chosen moment. Connected binds a Listener, connects the
 * client and then accepts, in that order, which gives a test both ends of one connection. Lower
 * time limits sit just under the configured wait and upper limits are generous, to allow for a
 * loaded machine. The DataParam tests at the end use no network and settle how a field changes
 * between text and file.
 */
#include "netclients/DataParam.h"
#include "netclients/TCPNetWorkCtrl.h"
#include "standin/StandinHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A listening socket on 127.0.0.1 whose connections the test accepts itself.
struct Listener {
    int fd = -1;
    unsigned short port = 0;
    explicit Listener(int backlog = 8) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, so the kernel picks a free one; getsockname below reads it
        // back.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(fd, backlog);
        socklen_t len = sizeof(a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
    int Accept() { return accept(fd, nullptr, nullptr); }
};

struct Connected {
    Listener listener;
    CTCPNetWorkCtrl tcp;
    int peer = -1;
    Connected() {
        EXPECT_EQ(1, tcp.CreateSocket());
        EXPECT_EQ(1, tcp.Connect(L"127.0.0.1", listener.port));
        // The kernel completes the handshake into the listen backlog, so Connect can return before
        // this accept and one thread does both.
        peer = listener.Accept();
    }
    ~Connected() {
        // A test that closes the peer itself sets it to -1, or a second close could hit a
        // descriptor number already used again.
        if (peer >= 0) {
            close(peer);
        }
        tcp.CloseSocket();
    }
};

} // namespace

TEST(TCPNetWorkCtrl, StartsWithThreeSecondWaitsAndSplitsMilliseconds) {
    CTCPNetWorkCtrl tcp;
    EXPECT_EQ(0, tcp.m_socket);
    EXPECT_EQ(0, tcp.m_open);
    EXPECT_EQ(3, tcp.m_connectTimeoutSeconds);
    EXPECT_EQ(3, tcp.m_recvTimeoutSeconds);
    EXPECT_EQ(3, tcp.m_sendTimeoutSeconds);

    Connected c;
    ASSERT_EQ(1, c.tcp.SetRecvTimeout(2500));
    EXPECT_EQ(2, c.tcp.m_recvTimeoutSeconds);
    EXPECT_EQ(500, c.tcp.m_recvTimeoutMillis);
    timeval tv{};
    socklen_t len = sizeof(tv);
    ASSERT_EQ(0, getsockopt(c.tcp.m_socket, SOL_SOCKET, SO_RCVTIMEO, &tv, &len));
    // 2500 ms is kept as 2 s and 500 ms, and the kernel must hold the same sum: 2 * 1000 + 500000
    // / 1000.
    EXPECT_EQ(2500, tv.tv_sec * 1000 + tv.tv_usec / 1000);
    ASSERT_EQ(1, c.tcp.SetSendTimeout(1200));
    EXPECT_EQ(1, c.tcp.m_sendTimeoutSeconds);
    EXPECT_EQ(200, c.tcp.m_sendTimeoutMillis);
}

TEST(TCPNetWorkCtrl, ReceiveWaitRunsOutWithoutTouchingTheCount) {
    Connected c;
    c.tcp.SetRecvTimeout(300);
    char buffer[16];
    unsigned received = 777;
    auto start = Clock::now();
    // Nothing was sent, so this waits out the 300 ms; 777 could not come from a 16-byte buffer and
    // so proves the count was not written.
    EXPECT_EQ(0, c.tcp.Receive(buffer, sizeof(buffer), &received));
    EXPECT_EQ(777u, received);
    EXPECT_GE(MillisSince(start), 280);
    EXPECT_LT(MillisSince(start), 2000);
}

TEST(TCPNetWorkCtrl, ReceiveGivesDataThenZeroBytesWhenThePeerCloses) {
    Connected c;
    ASSERT_EQ(5, send(c.peer, "hello", 5, 0));
    char buffer[16];
    unsigned received = 0;
    ASSERT_EQ(1, c.tcp.Receive(buffer, sizeof(buffer), &received));
    EXPECT_EQ(std::string("hello"), std::string(buffer, received));
    close(c.peer);
    c.peer = -1;
    // An orderly close is a success with zero bytes, unlike a timeout, which returns 0. Starting
    // from 99 shows that the zero is really written.
    received = 99;
    EXPECT_EQ(1, c.tcp.Receive(buffer, sizeof(buffer), &received));
    EXPECT_EQ(0u, received);
}

TEST(TCPNetWorkCtrl, SendCompletesAPartialSendToASlowReader) {
    Connected c;
    // 12 MiB is meant to outgrow the socket buffers, so Send has to carry on after a partial write
    // while the reader sleeps.
    std::string data(12 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7 + 3);
    }
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let the send buffer fill
        char buffer[65536];
        while (got.size() < data.size()) {
            ssize_t n = recv(c.peer, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
    });
    c.tcp.SetSendTimeout(3000);
    unsigned sent = 0;
    EXPECT_EQ(1, c.tcp.Send(data.data(), static_cast<int>(data.size()), &sent));
    EXPECT_EQ(data.size(), sent);
    // The reader fills got without a lock, so it may be compared only after the join.
    reader.join();
    EXPECT_TRUE(got == data);
}

TEST(TCPNetWorkCtrl, SendGivesUpWhenTheBufferStaysFullForTheSendTimeout) {
    Connected c;
    c.tcp.SetSendTimeout(400);
    std::string data(16 * 1024 * 1024, 'x');
    unsigned sent = 0;
    auto start = Clock::now();
    // Nobody reads the peer, so the buffers take part of the data and then stop; the call fails,
    // yet sent still tells how much went out.
    EXPECT_EQ(0, c.tcp.Send(data.data(), static_cast<int>(data.size()), &sent));
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, data.size());
    EXPECT_GE(MillisSince(start), 380);
    EXPECT_LT(MillisSince(start), 5000);
}

TEST(TCPNetWorkCtrl, SendToAClosedPeerFailsWithoutSigpipe) {
    Connected c;
    close(c.peer);
    c.peer = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string data(1024 * 1024, 'x');
    unsigned sent = 0;
    int result = 1;
    // The first send after the close may still be taken into the buffer and only then be answered
    // with a reset, hence several tries.
    for (int i = 0; i < 5 && result == 1; ++i) {
        result = c.tcp.Send(data.data(), static_cast<int>(data.size()), &sent);
    }
    EXPECT_EQ(0, result); // still alive: the broken pipe is a failure, not a signal
}

TEST(TCPNetWorkCtrl, ConnectFailsAtOnceOnAClosedPortAndOnBadAddresses) {
    CTCPNetWorkCtrl tcp;
    ASSERT_EQ(1, tcp.CreateSocket());
    auto start = Clock::now();
    EXPECT_EQ(0, tcp.Connect(L"127.0.0.1", StandinClosedPort()));
    EXPECT_LT(MillisSince(start), 2000);
    // Five parts, a host name and a part above 255 are all turned down: only a dotted IPv4 address
    // is accepted.
    EXPECT_EQ(0, tcp.Connect(L"127.0.0.1.5", 80));
    EXPECT_EQ(0, tcp.Connect(L"localhost", 80));
    EXPECT_EQ(0, tcp.Connect(L"300.1.1.1", 80));
    tcp.CloseSocket();
}

TEST(TCPNetWorkCtrl, ConnectWaitIsBoundedByTheConnectTimeout) {
    // A listener with a full backlog lets further handshakes hang.
    Listener full(0);
    std::vector<std::unique_ptr<CTCPNetWorkCtrl>> fillers;
    bool hung = false;
    for (int i = 0; i < 8 && !hung; ++i) {
        auto tcp = std::make_unique<CTCPNetWorkCtrl>();
        ASSERT_EQ(1, tcp->CreateSocket());
        tcp->SetConnectTimeout(300);
        auto start = Clock::now();
        int rc = tcp->Connect(L"127.0.0.1", full.port);
        long long took = MillisSince(start);
        EXPECT_LT(took, 2000);
        // A failure counts as a hang only if it used up nearly the whole 300 ms; a quick refusal
        // does not.
        if (rc == 0) {
            hung = took >= 280;
        }
        // The clients are kept until the loop ends, because their open connections are what fill
        // the backlog.
        fillers.push_back(std::move(tcp));
    }
    for (auto& tcp : fillers) {
        tcp->CloseSocket();
    }
    if (!hung) {
        GTEST_SKIP() << "the kernel accepted every handshake";
    }
}

TEST(DataParam, GetFileOnATextFieldChangesNothing) {
    CDataParam field;
    EXPECT_EQ(2, field.m_kind);
    field.SetText(L"v");
    std::wstring name = L"keep";
    std::wstring type = L"keep";
    // The field's own address serves as a recognisable pointer, so an overwritten output would
    // show.
    const void* data = &field;
    int size = 42;
    EXPECT_EQ(0, field.GetFile(name, type, data, size));
    EXPECT_EQ(L"keep", name);
    EXPECT_EQ(L"keep", type);
    EXPECT_EQ(&field, data);
    EXPECT_EQ(42, size);
}

TEST(DataParam, SetTextTurnsAFileIntoTextKeepingTheOldBytes) {
    CDataParam field;
    const char bytes[] = "abc";
    field.SetFile(L"a.bin", L"bin", bytes, 3);
    std::wstring name;
    std::wstring type;
    const void* data = nullptr;
    int size = 0;
    ASSERT_EQ(1, field.GetFile(name, type, data, size));
    EXPECT_EQ(L"a.bin", name);
    EXPECT_EQ(3, size);
    // Only the kind and the value change. GetFile must therefore decide by the kind, since the old
    // pointer and size are still there.
    field.SetText(L"now text");
    EXPECT_EQ(2, field.m_kind);
    EXPECT_EQ(L"now text", field.m_value);
    EXPECT_EQ(L"bin", field.m_contentType);
    // The same address comes back, so the field holds the caller's pointer and not a copy; the
    // bytes must outlive its use.
    EXPECT_EQ(bytes, field.m_data);
    EXPECT_EQ(3, field.m_size);
    EXPECT_EQ(0, field.GetFile(name, type, data, size));
}
