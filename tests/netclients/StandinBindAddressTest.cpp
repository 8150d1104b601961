#include "platform/NetInterfaces.h"
#include "standin/StandinHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// 1 when a TCP connection to address:port opens (loopback answers or refuses at once).
int CanConnect(const char* address, unsigned short port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address, &to.sin_addr);
    int ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0 ? 1 : 0;
    close(fd);
    return ok;
}

TEST(StandinBindAddressTest, OnlyLoopbackAndAddressesOfThisMachineAreTaken) {
    CStandinHttpServer server;
    EXPECT_EQ("127.0.0.1", server.BindAddress());
    for (const char* refused : {"0.0.0.0", "192.0.2.1", "255.255.255.255", "localhost", "127.1", "", "::1",
                                "127.0.0.1 ", "127.0.0.256"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(0, server.SetBindAddress(refused));
        EXPECT_EQ("127.0.0.1", server.BindAddress());
    }
    EXPECT_EQ(1, server.SetBindAddress("127.0.0.2"));
    EXPECT_EQ("127.0.0.2", server.BindAddress());
    // An address of one of this machine's interfaces is taken (it is not listened on here).
    std::vector<std::string> local;
    if (GetLocalIPv4Addresses(local)) {
        std::string dotted;
        EXPECT_EQ(1, StandinLocalBindAddress(local.front(), dotted));
        EXPECT_EQ(local.front(), dotted);
    }
}

TEST(StandinBindAddressTest, ServerListensOnTheChosenLoopbackAddressOnly) {
    CStandinHttpServer server;
    ASSERT_EQ(1, server.SetBindAddress("127.0.0.2"));
    ASSERT_EQ(1, server.Start());
    EXPECT_EQ(0, server.SetBindAddress("127.0.0.1")); // not while it runs
    EXPECT_EQ(1, CanConnect("127.0.0.2", server.Port()));
    EXPECT_EQ(0, CanConnect("127.0.0.1", server.Port()));
    server.Stop();

    // Back to the default address on the next start.
    ASSERT_EQ(1, server.SetBindAddress("127.0.0.1"));
    ASSERT_EQ(1, server.Start());
    EXPECT_EQ(1, CanConnect("127.0.0.1", server.Port()));
    server.Stop();
}

} // namespace
