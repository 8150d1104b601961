#include "netclients/TransFileCtrl.h"
#include "standin/StandinFileServer.h"
#include "standin/StandinFtpServer.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinObjectStorageServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Step = std::tuple<int, int, int, int>;

struct Recorder {
    std::vector<Step> steps;
    int stopAfter = -1; // answer 0 once this many steps were seen
    // Static, so that it fits a plain function pointer; the context argument carries the Recorder
    // back in.
    static int Callback(int kind, int total, int done, int step, void* context) {
        auto* self = static_cast<Recorder*>(context);
        self->steps.emplace_back(kind, total, done, step);
        // The step is stored before the count is tested, so stopAfter = 1 answers 0 on the very
        // first step.
        return self->stopAfter >= 0 && static_cast<int>(self->steps.size()) >= self->stopAfter ? 0 : 1;
    }
};

class TransFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.assign(10000, '\0');
        for (size_t i = 0; i < content.size(); ++i) {
            // 251 does not divide the 4096-byte FTP block: the second block starts at 4096 % 251 =
            // 80, so swapped blocks would be noticed.
            content[i] = static_cast<char>(i % 251);
        }
        std::ofstream(folder / "photo.bin", std::ios::binary) << content;
        local = (folder / "photo.bin").wstring();
        transfer.progressCallback = &Recorder::Callback;
        transfer.progressContext = &recorder;
    }
    // The recorder is declared last and destroyed first, so the transfer is shut down here while
    // its callback context still exists.
    void TearDown() override { transfer.Uninit(); }

    CTempFolder folder{"transfer"};
    std::string content;
    std::wstring local;
    CTransFileCtrl transfer;
    Recorder recorder;
};

TEST_F(TransFileTest, NothingWorksBeforeInitOrConnect) {
    EXPECT_EQ(0, transfer.Connect(L"127.0.0.1", 21, 1, L"u", L"p"));
    EXPECT_EQ(0, transfer.UploadFile(local, L"photo.bin", 0));
    EXPECT_EQ(0, transfer.CreateDirectory(L"dir"));
    // Disconnecting without a connection counts as success.
    EXPECT_EQ(1, transfer.Disconnect());
    ASSERT_EQ(1, transfer.Init());
    EXPECT_EQ(0, transfer.UploadFile(local, L"photo.bin", 0));
    EXPECT_EQ(0, transfer.CreateDirectory(L"dir"));
}

TEST_F(TransFileTest, ConnectOnlyTransportConnectsButTransfersNothing) {
    CStandinHttpServer server;
    ASSERT_EQ(1, server.Start());
    ASSERT_EQ(1, transfer.Init());
    EXPECT_EQ(1, transfer.Connect(L"127.0.0.1", server.Port(), 3, L"user", L"password"));
    EXPECT_EQ(0, transfer.UploadFile(local, L"photo.bin", 0));
    EXPECT_EQ(0, transfer.CreateDirectory(L"dir"));
    // An unknown transport connects nothing and answers the previous result.
    EXPECT_EQ(1, transfer.Connect(L"127.0.0.1", server.Port(), 5, L"", L""));
    EXPECT_EQ(1, transfer.Disconnect());
    EXPECT_EQ(0, transfer.Connect(L"127.0.0.1", StandinClosedPort(), 3, L"", L""));
    // The same unknown transport now answers 0, because the connect before it failed.
    EXPECT_EQ(0, transfer.Connect(L"127.0.0.1", server.Port(), 5, L"", L""));
}

TEST_F(TransFileTest, FtpTransportRelaysProgressAndStopsWhenAsked) {
    CStandinFtpServer server;
    ASSERT_EQ(1, server.Start());
    ASSERT_EQ(1, transfer.Init());
    ASSERT_EQ(1, transfer.Connect(L"127.0.0.1", server.Port(), 1, L"merchant", L"secret"));
    EXPECT_EQ(1, transfer.CreateDirectory(L"shop"));
    ASSERT_EQ(1, transfer.UploadFile(local, L"shop\\photo.bin", 0));
    // Each step holds kind, total, bytes done so far and bytes in this step: 4096 + 4096 + 1808 =
    // 10000.
    EXPECT_EQ((std::vector<Step>{{1, 10000, 4096, 4096}, {1, 10000, 8192, 4096}, {1, 10000, 10000, 1808}}),
              recorder.steps);
    std::string stored;
    ASSERT_TRUE(server.File("shop\\photo.bin", stored));
    EXPECT_EQ(content, stored);

    recorder.steps.clear();
    recorder.stopAfter = 1;
    // The callback's 0 ends the upload after one block and makes it return 0.
    EXPECT_EQ(0, transfer.UploadFile(local, L"shop\\stopped.bin", 0));
    EXPECT_EQ((std::vector<Step>{{1, 10000, 4096, 4096}}), recorder.steps);
    EXPECT_EQ(1, transfer.Disconnect());
    // The stopped upload does not keep Disconnect from taking leave of the server properly.
    EXPECT_EQ("QUIT", server.Commands().back());
}

TEST_F(TransFileTest, ObjectStorageTransportUploadsAndMakesFolders) {
    CStandinObjectStorageServer server;
    ASSERT_EQ(1, server.Start());
    ASSERT_EQ(1, transfer.Init());
    ASSERT_EQ(1, transfer.Connect(L"127.0.0.1", server.Port(), 2, L"standin-ak", L"standin-sk"));
    EXPECT_EQ(1, transfer.CreateDirectory(L"bucket\\shop\\"));
    ASSERT_EQ(1, transfer.UploadFile(local, L"bucket\\shop\\photo.bin", 0));
    // Here the whole file is reported as one step, not in blocks as with FTP.
    EXPECT_EQ((std::vector<Step>{{1, 10000, 10000, 10000}}), recorder.steps);
    std::string stored;
    // Backslashes have become slashes in the object name, with the bucket as its first part.
    ASSERT_TRUE(server.Object("bucket/shop/photo.bin", stored));
    EXPECT_EQ(content, stored);
    // A folder is an object whose name ends in a slash.
    EXPECT_TRUE(server.Object("bucket/shop/", stored));
    EXPECT_EQ(1, transfer.Disconnect());
    // The wrong key may be refused by either call; the upload is tried only if Connect answered 1.
    EXPECT_EQ(0, transfer.Connect(L"127.0.0.1", server.Port(), 2, L"standin-ak", L"wrong") &&
                     transfer.UploadFile(local, L"bucket\\x.bin", 0));
}

TEST_F(TransFileTest, HttpTransportUsesTheFileServerCommands) {
    CTempFolder root{"fileserver"};
    CStandinFileServer server(root.Path());
    ASSERT_EQ(1, server.Start());
    ASSERT_EQ(1, transfer.Init());
    ASSERT_EQ(1, transfer.Connect(L"127.0.0.1", server.Port(), 0, L"", L""));
    EXPECT_EQ(1, transfer.CreateDirectory(L"shop\\2024\\"));
    // One call has made both levels below the server's root.
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "shop" / "2024"));
    ASSERT_EQ(1, transfer.UploadFile(local, L"shop\\2024\\photo.bin", 0));
    EXPECT_EQ(content, ReadFileBytes(root.Path() / "shop" / "2024" / "photo.bin"));
}

} // namespace
