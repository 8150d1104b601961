#include "standin/StandinPaymentService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One request on a connection of its own; the time until the whole answer is read, or a negative
// time when it was not answered. The connection ends with a reset so that no port waits in
// TIME_WAIT.
double AskOnce(unsigned short port) {
    const auto start = Clock::now();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    double answered = -1;
    static const std::string request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        std::string reply;
        char buffer[1024];
        for (;;) {
            const size_t head = reply.find("\r\n\r\n");
            if (head != std::string::npos) {
                const size_t at = reply.find("Content-Length: ");
                const size_t length = at == std::string::npos ? 0 : std::stoul(reply.substr(at + 16));
                if (reply.size() >= head + 4 + length) {
                    answered = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    break;
                }
            }
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            reply.append(buffer, size_t(n));
        }
    }
    linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    close(fd);
    return answered;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

// The payment-service stand-in runs for days: each finished connection's thread is let go, so the
// fifty-thousandth request is answered as the first ones were.
TEST(StandinListenerTest, ManyConnectionsAreAnsweredAsFastAsTheFirst) {
    CStandinPaymentService service;
    ASSERT_EQ(1, service.Start());
    constexpr int kRequests = 50000;
    constexpr int kSample = 1000;
    std::vector<double> first, last;
    int unanswered = 0;
    for (int i = 0; i < kRequests; ++i) {
        const double ms = AskOnce(service.Port());
        if (ms < 0) {
            ASSERT_LT(++unanswered, 10) << "request " << i << " was not answered";
            continue;
        }
        if (i < kSample)
            first.push_back(ms);
        else if (i >= kRequests - kSample)
            last.push_back(ms);
    }
    EXPECT_EQ(0, unanswered);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(last.empty());
    // Medians of a thousand each, with room for a loaded machine: a listener that keeps its threads
    // has stopped answering long before.
    EXPECT_LT(Median(last), 3 * Median(first) + 2.0)
        << "first " << Median(first) << " ms, last " << Median(last) << " ms";
    // The threads of the ended connections are joined while the listener runs.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (service.Http().ThreadCount() > 4 && Clock::now() < deadline)
        usleep(10000);
    EXPECT_LE(service.Http().ThreadCount(), 4);
    EXPECT_EQ(kRequests, service.Http().ConnectionCount());
    service.Stop();
}
