#include "platform/Spawn.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "protocol/ZYKPackageCtrl.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinListener.h"
#include "standin/StandinPaymentService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kProgram = std::string(BRISQ_BINARY_DIR) + "/bin/BrisqPayService";

// Under a sanitizer the programs' resident memory is the sanitizer's (freed memory held back in
// quarantine, shadow memory): it says nothing about what a program keeps.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif

// One package of the payment service (no cipher) as a whole POST to /API.
std::string PackageRequest(const std::function<void(CZYKPackageCtrl&)>& fill) {
    CZYKPackageCtrl package;
    package.Init();
    package.ResetHeader();
    fill(package);
    size_t size = 0;
    package.Pack(nullptr, 0, size, 0, L"");
    std::string bytes(size, '\0');
    package.Pack(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), size, 0, L"");
    bytes.resize(size);
    package.Clear();
    package.Uninit();
    const std::string body =
        "--B\r\nContent-Disposition: form-data; name=\"ZYKPROTOCOL\"\r\n\r\n" + bytes + "\r\n--B--\r\n";
    return "POST /API HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=B\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A client that keeps its connection for every request (so that many requests need no new ports).
class KeepAliveClient {
public:
    explicit KeepAliveClient(unsigned short port) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~KeepAliveClient() {
        if (m_fd >= 0)
            close(m_fd);
    }
    KeepAliveClient(const KeepAliveClient&) = delete;
    KeepAliveClient& operator=(const KeepAliveClient&) = delete;

    // Sends the request and reads its whole reply; true for a 200 reply.
    bool Exchange(const std::string& request) {
        if (m_fd < 0 || !StandinSendAll(m_fd, request.data(), request.size()))
            return false;
        size_t headEnd;
        while ((headEnd = m_pending.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadSome())
                return false;
        }
        const std::string head = m_pending.substr(0, headEnd);
        const size_t at = head.find("Content-Length: ");
        if (at == std::string::npos)
            return false;
        const size_t length = std::stoul(head.substr(at + 16));
        while (m_pending.size() < headEnd + 4 + length) {
            if (!ReadSome())
                return false;
        }
        m_pending.erase(0, headEnd + 4 + length);
        return head.rfind("HTTP/1.1 200", 0) == 0;
    }

private:
    bool ReadSome() {
        char buffer[16384];
        const ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        m_pending.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_pending;
};

// The resident memory of a process in KB; 0 when it cannot be read.
long ResidentKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

} // namespace

// Every field of a received package reads as the value sent, floats and the never-sent numbers too
// (a discount or price sent to the cloud must be visible to a test).
TEST(StandinPackageServerTest, ARecordShowsEveryFieldAsSent) {
    CStandinPaymentService service;
    ASSERT_EQ(1, service.Start());
    KeepAliveClient client(service.Port());
    const uint8_t block[] = {0x00, 0xAB, 0x7F};
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 5;
    time.wDay = 6;
    time.wHour = 10;
    time.wMilliseconds = 250;
    ASSERT_TRUE(client.Exchange(PackageRequest([&](CZYKPackageCtrl& p) {
        p.SetCommand(831);
        p.SetBool(L"Flag", 1);
        p.SetString(L"Text", L"退款");
        p.SetDateTime(L"Time", time);
        p.SetType3(L"Type3", 4000000000u);
        p.SetType4(L"Type4", 4u);
        p.SetType5(L"Type5", 5u);
        p.SetInt(L"Int", -7);
        p.SetFloat(L"Discount", 0.85f);
        p.SetFloat(L"Price", 15.25f);
        p.SetInt64(L"Int64", -5000000000LL);
        p.SetBinary(L"Block", block, sizeof(block));
        p.SetDouble(L"Amount", 12.5);
    })));
    const std::vector<StandinPackageRecord> received = service.Received();
    ASSERT_EQ(1u, received.size());
    const std::map<std::wstring, std::wstring> expected = {
        {L"Flag", L"1"},
        {L"Text", L"退款"},
        {L"Time", L"2024-5-6 10:0:0.250"},
        {L"Type3", L"4000000000"},
        {L"Type4", L"4"},
        {L"Type5", L"5"},
        {L"Int", L"-7"},
        {L"Discount", L"0.85"},
        {L"Price", L"15.25"},
        {L"Int64", L"-5000000000"},
        {L"Block", L"00ab7f"},
        {L"Amount", L"12.5"},
    };
    EXPECT_EQ(expected, received[0].fields);
    service.Stop();
}

// A server that runs for long keeps the latest packages only, counts every one, and shows each to
// its listener as it comes.
TEST(StandinPackageServerTest, KeepsTheLatestPackagesAndCountsAndShowsThemAll) {
    CStandinPaymentService service;
    std::vector<int> heard;
    service.SetReceivedListener([&heard](const StandinPackageRecord& record) {
        heard.push_back(std::stoi(record.fields.at(L"UserAccountID")));
    });
    ASSERT_EQ(1, service.Start());
    KeepAliveClient client(service.Port());
    const int sent = static_cast<int>(CStandinPackageServer::kKeptPackages) + 44;
    for (int i = 1; i <= sent; ++i) {
        ASSERT_TRUE(client.Exchange(PackageRequest([i](CZYKPackageCtrl& p) {
            CNetProtocol_PaymentServer::BuildGetServiceStatus(i, L"S1", 0, &p);
        })));
    }
    service.Stop();
    EXPECT_EQ(sent, service.ReceivedCount(831));
    const std::vector<StandinPackageRecord> kept = service.Received();
    ASSERT_EQ(CStandinPackageServer::kKeptPackages, kept.size());
    EXPECT_EQ(std::to_wstring(sent - static_cast<int>(kept.size()) + 1),
              kept.front().fields.at(L"UserAccountID"));
    EXPECT_EQ(std::to_wstring(sent), kept.back().fields.at(L"UserAccountID"));
    EXPECT_EQ(CStandinHttpServer::kKeptRequests, service.Http().Requests().size());
    ASSERT_EQ(static_cast<size_t>(sent), heard.size());
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(i + 1, heard[static_cast<size_t>(i)]);
    service.ClearReceived();
    EXPECT_EQ(0, service.ReceivedCount(831));
    EXPECT_TRUE(service.Received().empty());
}

// The payment-service program, polled as the console polls it for days: its memory stays flat
// after the first thousand requests, and its journal still holds every request.
TEST(StandinPackageServerTest, TheServiceProgramKeepsItsMemoryFlatUnderManyRequests) {
    CTempFolder folder("brisq-standin-memory");
    const std::string journal = (folder.Path() / "journal.txt").string();
    const unsigned short port = StandinClosedPort();
    SpawnRequest spawn;
    spawn.program = kProgram;
    spawn.arguments = {kProgram, "/execute", "-ip=127.0.0.1", "-port=" + std::to_string(port),
                       "-journal=" + journal};
    spawn.quietStdio = 1;
    int pid = 0, error = 0;
    ASSERT_EQ(1, SpawnProcess(spawn, pid, error)) << error;
    struct Ender {
        int pid;
        ~Ender() {
            kill(pid, SIGTERM);
            int exitCode = 0;
            WaitChildProcess(pid, 5000, exitCode);
        }
    } ender{pid};

    constexpr int kClients = 4;
    constexpr int kFirst = 1000;
    // Under a sanitizer fewer requests, for the journal only.
    constexpr int kTotal = kMemoryTells ? 50000 : 5000;
    std::vector<std::unique_ptr<KeepAliveClient>> clients;
    for (int i = 0; i < 200 && clients.empty(); ++i) { // up to 5 s for the program to listen
        auto probe = std::make_unique<KeepAliveClient>(port);
        if (probe->Exchange(PackageRequest([](CZYKPackageCtrl& p) {
                CNetProtocol_PaymentServer::BuildGetServiceStatus(10001, L"S1", 0, &p);
            })))
            clients.push_back(std::move(probe));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_EQ(1u, clients.size()) << "the program did not answer";
    while (clients.size() < kClients)
        clients.push_back(std::make_unique<KeepAliveClient>(port));
    const std::string request = PackageRequest(
        [](CZYKPackageCtrl& p) { CNetProtocol_PaymentServer::BuildGetServiceStatus(10001, L"S1", 0, &p); });
    // Sends count requests spread over the clients; the number that were answered.
    const auto send = [&](int count) {
        std::atomic<int> answered{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c) {
            threads.emplace_back([&, c] {
                for (int i = c; i < count; i += kClients) {
                    if (!clients[static_cast<size_t>(c)]->Exchange(request))
                        return;
                    ++answered;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        return answered.load();
    };

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kFirst - 1, send(kFirst - 1));
    const long afterFirst = ResidentKb(pid);
    ASSERT_EQ(kTotal - kFirst, send(kTotal - kFirst));
    const long afterAll = ResidentKb(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GT(afterFirst, 0);
    const long growth = afterAll - afterFirst;
    RecordProperty("rss_after_1000_kb", static_cast<int>(afterFirst));
    RecordProperty("rss_after_all_kb", static_cast<int>(afterAll));
    printf("resident memory %ld KB after %d requests, %ld KB after %d (%.1f s)\n", afterFirst, kFirst,
           afterAll, kTotal, seconds);
    // Keeping every request, this grew by 2.5 KB or more a request (over 100 MB here).
    if (kMemoryTells) {
        EXPECT_LT(growth, 8 * 1024) << "KB grown over " << kTotal - kFirst << " requests";
    }

    int lines = 0;
    std::ifstream in(journal);
    std::string line;
    while (std::getline(in, line))
        lines += line.rfind("831\t", 0) == 0 ? 1 : 0;
    EXPECT_EQ(kTotal, lines);
}
