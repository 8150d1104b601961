#include "netclients/FTPClientCtrl.h"
#include "standin/StandinFtpServer.h"
#include "standin/StandinHttpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The factor 131 is odd, so the bytes run through all 256 values before repeating: 7, 138, 13 and
// so on. A shift by fewer than 256 bytes therefore changes every byte and cannot pass a content
// comparison.
std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    return bytes;
}

using Step = std::tuple<int, int, int, int>;

// The context must be the address of a vector of Step. The result 1 lets the transfer go on;
// StopAtFirstStep returns 0 to end it.
int RecordStep(int uploading, int fileSize, int bytesDone, int step, void* context) {
    auto* steps = static_cast<std::vector<Step>*>(context);
    steps->emplace_back(uploading, fileSize, bytesDone, step);
    return 1;
}

int StopAtFirstStep(int uploading, int fileSize, int bytesDone, int step, void* context) {
    RecordStep(uploading, fileSize, bytesDone, step, context);
    return 0;
}

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, server.Start());
        ASSERT_EQ(1, FtpNewControlBlock(&ftp.m_control));
        ftp.m_control->byteCountStep = 4096;
        // The block reports to CountProgress with the client as its argument, and the client hands
        // each report on to m_progressCallback, which a test may replace.
        ftp.m_control->byteCountCallback = &CFTPClientCtrl::CountProgress;
        ftp.m_control->callbackArgument = &ftp;
        ftp.m_control->timeoutMillis = 1500;
        ftp.m_initialised = 1;
        ftp.m_progressCallback = &RecordStep;
        ftp.m_progressContext = &steps;
        local = (folder / "picture.bin").wstring();
        content = PatternBytes(10000);
        std::ofstream(folder / "picture.bin", std::ios::binary) << content;
    }
    void TearDown() override {
        // Quitting needs the control block, so it comes before the block is freed. It also runs
        // after tests whose connection failed.
        FtpQuitControl(ftp.m_control);
        FtpFreeControlBlock(&ftp.m_control);
        server.Stop();
    }
    int Connect(const std::wstring& user = L"merchant", const std::wstring& password = L"secret") {
        return ftp.Connect(L"127.0.0.1", server.Port(), user, password);
    }
    std::vector<std::string> CommandsStartingWith(const std::string& verb) {
        std::vector<std::string> found;
        for (const auto& line : server.Commands()) {
            // rfind with position 0 can match only at the start of the line, so a verb inside an
            // argument is not counted.
            if (line.rfind(verb, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    CStandinFtpServer server;
    CFTPClientCtrl ftp;
    CTempFolder folder{"ftp"};
    std::wstring local;
    std::string content;
    std::vector<Step> steps;
};

TEST_F(FtpClientTest, UploadReportsProgressAfterEvery4096BytesAndAtTheEnd) {
    ASSERT_EQ(1, Connect());
    ASSERT_EQ(1, ftp.UploadFile(local, L"shop\\picture.bin", 0));
    // With a step of 4096 the 10000 bytes give calls at 4096 and 8192, then a last one for the
    // remaining 10000 - 8192 = 1808.
    EXPECT_EQ((std::vector<Step>{{1, 10000, 4096, 4096}, {1, 10000, 8192, 4096}, {1, 10000, 10000, 1808}}),
              steps);
    std::string stored;
    ASSERT_TRUE(server.File("shop\\picture.bin", stored));
    EXPECT_EQ(content, stored);
    auto commands = server.Commands();
    ASSERT_EQ(5u, commands.size());
    EXPECT_EQ("USER merchant", commands[0]);
    EXPECT_EQ("PASS secret", commands[1]);
    EXPECT_EQ("TYPE I", commands[2]);
    // The last two numbers of PORT encode the client's listening port, which may differ from run
    // to run, so only the address part is compared.
    EXPECT_EQ(0u, commands[3].rfind("PORT 127,0,0,1,", 0));
    EXPECT_EQ("STOR shop\\picture.bin", commands[4]);
    EXPECT_TRUE(CommandsStartingWith("REST").empty());
}

TEST_F(FtpClientTest, ResumedUploadSendsRestBetweenPortAndStorAndTheRestOfTheFile) {
    ASSERT_EQ(1, Connect());
    ASSERT_EQ(1, ftp.UploadFile(local, L"picture.bin", 6000));
    // From offset 6000 only 4000 bytes are left, less than one step, so there is a single closing
    // call. Its bytesDone counts from the start of the file.
    EXPECT_EQ((std::vector<Step>{{1, 10000, 10000, 4000}}), steps);
    auto commands = server.Commands();
    auto port =
        std::find_if(commands.begin(), commands.end(), [](auto& l) { return l.rfind("PORT", 0) == 0; });
    ASSERT_NE(commands.end(), port);
    ASSERT_LT(port + 2, commands.end());
    EXPECT_EQ("REST 6000", *(port + 1));
    EXPECT_EQ("STOR picture.bin", *(port + 2));
    std::string stored;
    ASSERT_TRUE(server.File("picture.bin", stored));
    ASSERT_EQ(10000u, stored.size());
    EXPECT_EQ(content.substr(6000), stored.substr(6000));
}

TEST_F(FtpClientTest, MultiLineGreetingIsReadWholeAndFoldersAreMade) {
    server.multiLineGreeting = true;
    // Connects through the lower-level calls, so the greeting can still be read from replyText
    // before the login replies.
    ASSERT_EQ(1, FtpOpenControl("127.0.0.1", ftp.m_control, server.Port()));
    EXPECT_STREQ("220 Ready\n", ftp.m_control->replyText);
    ASSERT_EQ(1, FtpLoginUser(ftp.m_control, "merchant", "secret"));
    EXPECT_EQ(1, ftp.CreateDirectory(L"shop\\2024"));
    EXPECT_EQ(std::vector<std::string>{"shop\\2024"}, server.Folders());
    EXPECT_EQ(0, ftp.CreateDirectory(std::wstring(251, L'd')));
}

TEST_F(FtpClientTest, RefusingGreetingLeavesNoSocket) {
    server.greetingCode = 421;
    EXPECT_EQ(0, Connect());
    EXPECT_EQ(0, ftp.m_control->socket);
}

TEST_F(FtpClientTest, UserReply230LogsInWithoutPassword) {
    server.loginWithoutPassword = true;
    ASSERT_EQ(1, Connect());
    EXPECT_TRUE(CommandsStartingWith("PASS").empty());
}

TEST_F(FtpClientTest, WrongPasswordClosedPortAndStalledServerFailWithinTheTimeOut) {
    // One clock covers all three failures. The stalled greeting may use up the 1500 ms time-out,
    // and 4000 ms leaves slack beyond that.
    auto start = Clock::now();
    EXPECT_EQ(0, Connect(L"merchant", L"wrong"));
    EXPECT_EQ(0u, std::string(ftp.m_control->replyText).rfind("530", 0));

    EXPECT_EQ(0, ftp.Connect(L"127.0.0.1", StandinClosedPort(), L"merchant", L"secret"));

    server.stallGreeting = true;
    EXPECT_EQ(0, Connect());
    EXPECT_LT(MillisSince(start), 4000);
}

TEST_F(FtpClientTest, StalledFinalReplyFailsTheUploadWithinTheTimeOut) {
    server.stallAfterStore = true;
    ASSERT_EQ(1, Connect());
    auto start = Clock::now();
    EXPECT_EQ(0, ftp.UploadFile(local, L"picture.bin", 0));
    EXPECT_LT(MillisSince(start), 4000);
}

TEST_F(FtpClientTest, LineBreaksInUserPasswordOrPathAreRefused) {
    EXPECT_EQ(0, Connect(L"merchant\r\nDELE x", L"secret"));
    EXPECT_EQ(0, Connect(L"merchant", L"secret\nDELE x"));
    // A good login comes first, so the refusals below are due to the line breaks and not to a
    // missing connection.
    ASSERT_EQ(1, Connect());
    EXPECT_EQ(0, ftp.UploadFile(local, L"picture.bin\r\nDELE shop", 0));
    EXPECT_EQ(0, ftp.CreateDirectory(L"shop\nDELE x"));
    EXPECT_EQ(0, FtpSendCommand(ftp.m_control, "NOOP\r\nDELE x", '2'));
    for (const auto& line : server.Commands()) {
        EXPECT_EQ(std::string::npos, line.find("DELE")) << line;
    }
}

TEST_F(FtpClientTest, StoppedUploadFailsAfterTheFirstStep) {
    ftp.m_progressCallback = &StopAtFirstStep;
    ASSERT_EQ(1, Connect());
    EXPECT_EQ(0, ftp.UploadFile(local, L"picture.bin", 0));
    EXPECT_EQ((std::vector<Step>{{1, 10000, 4096, 4096}}), steps);
    // The dialogue is still in step: the next command gets its own reply.
    EXPECT_EQ(1, ftp.CreateDirectory(L"after"));
}

TEST_F(FtpClientTest, DataConnectionFromAnotherAddressIsRefused) {
    server.dataFromOtherAddress = true;
    ASSERT_EQ(1, Connect());
    auto start = Clock::now();
    EXPECT_EQ(0, ftp.UploadFile(local, L"picture.bin", 0));
    EXPECT_LT(MillisSince(start), 4000);
    std::string stored;
    EXPECT_FALSE(server.File("picture.bin", stored));
}

TEST_F(FtpClientTest, ServerAnsweringInsteadOfConnectingFailsTheUpload) {
    server.refuseDataConnection = true;
    ASSERT_EQ(1, Connect());
    EXPECT_EQ(0, ftp.UploadFile(local, L"picture.bin", 0));
    EXPECT_EQ(1, ftp.CreateDirectory(L"after"));
}

TEST_F(FtpClientTest, RemotePathOf250BytesFitsAndOf251FailsBeforeAnyDataConnection) {
    ASSERT_EQ(1, Connect());
    std::wstring fits(250, L'p');
    EXPECT_EQ(1, ftp.UploadFile(local, fits, 0));
    size_t ports = CommandsStartingWith("PORT").size();
    EXPECT_EQ(0, ftp.UploadFile(local, fits + L"p", 0));
    EXPECT_EQ(ports, CommandsStartingWith("PORT").size());
    EXPECT_EQ("TYPE I", server.Commands().back());
}

TEST_F(FtpClientTest, MissingLocalFileFails) {
    ASSERT_EQ(1, Connect());
    EXPECT_EQ(0, ftp.UploadFile((folder / "none.bin").wstring(), L"none.bin", 0));
}

} // namespace
