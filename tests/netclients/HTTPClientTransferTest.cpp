#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientCtrl.h"
#include "standin/StandinFileServer.h"
#include "standin/StandinTestCA.h"
#include "netclients/TlsTrust.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <openssl/x509_vfy.h>

namespace {

// The parent folders come first because an output stream does not create them. The stream closes
// on return, so the file is complete before the server is asked for it.
void WriteFile(const std::filesystem::path& path, const std::string& data) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The step 131 is odd, so the bytes pass through all 256 values before repeating: 7, 138, then 13
// (269 & 0xff). A block written at a wrong offset therefore shows up unless the shift is a
// multiple of 256.
std::string Pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 131 + 7) & 0xff);
    }
    return data;
}

// The file server stand-in over a temporary root, and a connected client.
class HttpTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body, though TearDown still runs. The server starts
        // before its port is read for Connect. Create(0) makes a plain client; the TLS tests pass
        // 1.
        ASSERT_EQ(1, files.Start());
        ASSERT_EQ(1, client.Create(0));
        client.SetTimeout(2000);
        ASSERT_EQ(1, client.Connect(L"127.0.0.1", files.Port()));
    }
    void TearDown() override {
        client.Disconnect();
        client.Destroy();
        files.Stop();
    }

    // Members are destroyed in reverse order, so the folder outlives the server that takes its
    // path.
    CTempFolder root{"brisq-files"};
    CStandinFileServer files{root.Path()};
    CHTTPClientCtrl client;
};

// Handed to the callback through its context pointer. With stopAt at -1 no call number matches,
// and the transfer runs to its end.
struct Progress {
    int calls = 0;
    int stopAt = -1;
    std::vector<std::vector<int>> seen;
};

int OnProgress(int reserved, int total, int position, int step, void* context) {
    auto* p = static_cast<Progress*>(context);
    p->seen.push_back({reserved, total, position, step});
    // The counter is raised before the comparison, so stopAt is the number of the call that
    // answers 0: with 1, the very first one.
    return ++p->calls == p->stopAt ? 0 : 1;
}

} // namespace

TEST_F(HttpTransferTest, RemoteSizeThenWholeDownloadOnOneConnection) {
    std::string data = Pattern(10000);
    WriteFile(root / "update" / "setup.bin", data);
    int size = 0;
    ASSERT_EQ(1, client.GetRemoteFileSize(L"/update/setup.bin", size));
    EXPECT_EQ(10000, size);
    std::vector<char> buffer(static_cast<size_t>(size));
    // Starting at -5 shows that the download sets the position itself: adding to the old value
    // would give 9995.
    int position = -5;
    Progress progress;
    client.progressCallback = OnProgress;
    client.progressContext = &progress;
    ASSERT_EQ(1, client.DownloadRange(position, 0, L"/update/setup.bin", buffer.data(), size));
    EXPECT_EQ(10000, position);
    EXPECT_TRUE(std::string(buffer.data(), buffer.size()) == data);
    ASSERT_FALSE(progress.seen.empty());
    // The last report must say reserved 0, total 10000, position 10000. The step is left out
    // because the size of the last read can vary with how the bytes arrive.
    EXPECT_EQ((std::vector<int>{0, 10000, 10000}),
              std::vector<int>(progress.seen.back().begin(), progress.seen.back().begin() + 3));
}

TEST_F(HttpTransferTest, DownloadFromAnOffsetWritesBehindIt) {
    std::string data = Pattern(1000);
    WriteFile(root / "f.bin", data);
    // The buffer is indexed by file offset, so it needs room for the whole file even when only 900
    // bytes are fetched. The Z bytes reveal a write below offset 100, and the final position is
    // the absolute 1000, not 900.
    std::vector<char> buffer(1000, 'Z');
    int position = 0;
    ASSERT_EQ(1, client.DownloadRange(position, 100, L"/f.bin", buffer.data(), 1000));
    EXPECT_EQ(1000, position);
    EXPECT_EQ(std::string(100, 'Z'), std::string(buffer.data(), 100));
    EXPECT_TRUE(std::string(buffer.data() + 100, 900) == data.substr(100));
    EXPECT_EQ("bytes=100-", files.Server().Requests().back().Header("Range"));
}

TEST_F(HttpTransferTest, ProgressCallbackThatSaysStopEndsAfterOneStep) {
    // The file must be too big for one step, or the position would already be 200000 when the
    // callback says stop.
    WriteFile(root / "big.bin", Pattern(200000));
    std::vector<char> buffer(200000);
    Progress progress;
    progress.stopAt = 1;
    client.progressCallback = OnProgress;
    client.progressContext = &progress;
    int position = 0;
    EXPECT_EQ(0, client.DownloadRange(position, 0, L"/big.bin", buffer.data(), 200000));
    EXPECT_EQ(1, progress.calls);
    // A stopped download returns 0 yet still reports how far it came.
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 200000);
}

TEST_F(HttpTransferTest, DownloadRefusals) {
    WriteFile(root / "f.bin", Pattern(1000));
    std::vector<char> buffer(1000);
    int position = 0;
    // The capacity limit is exact: 999 is one byte short of this file, while 1000 would do.
    EXPECT_EQ(0, client.DownloadRange(position, 0, L"/f.bin", buffer.data(), 999));        // no room
    EXPECT_EQ(0, client.DownloadRange(position, 0, L"/missing.bin", buffer.data(), 1000)); // 404
    int size = 0;
    EXPECT_EQ(0, client.GetRemoteFileSize(L"/missing.bin", size));
    client.Disconnect();
    // The body breaks off halfway, at 500 of 1000 bytes, and the client must report failure
    // instead of passing half a file off as complete.
    files.Server().Faults().cutBodyBytes = 500;
    ASSERT_EQ(1, client.Connect(L"127.0.0.1", files.Port()));
    EXPECT_EQ(0, client.DownloadRange(position, 0, L"/f.bin", buffer.data(), 1000)); // cut short
}

TEST_F(HttpTransferTest, DownloadRefusesARangeThatStartsElsewhere) {
    CStandinHttpServer odd;
    // This handler claims bytes 0-9 whatever was asked. A client that did not compare
    // Content-Range with its own start of 5 would store the byte of offset 0 at buffer[5]; the
    // untouched Z bytes show that the check comes before the first write.
    odd.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) {
        r.status = 206;
        r.headers.emplace_back("Content-Range", "bytes 0-9/10");
        r.body = "0123456789";
    });
    ASSERT_EQ(1, odd.Start());
    client.Disconnect();
    ASSERT_EQ(1, client.Connect(L"127.0.0.1", odd.Port()));
    std::vector<char> buffer(10, 'Z');
    int position = 0;
    EXPECT_EQ(0, client.DownloadRange(position, 5, L"/f", buffer.data(), 10));
    EXPECT_EQ(std::string(10, 'Z'), std::string(buffer.data(), 10));
}

TEST_F(HttpTransferTest, UploadFileCommandSendsFolderNameAndBytes) {
    std::string data = Pattern(3000);
    WriteFile(root / "local" / "photo.jpg", data);
    std::wstring local = NarrowToWide((root / "local" / "photo.jpg").string());
    // The remote name is split at its last backslash: "dir\sub\" with the trailing backslash
    // travels as SavePath and "photo" as SaveName.
    ASSERT_EQ(1, client.UploadFileCommand(local, L"dir\\sub\\photo"));
    StandinHttpRequest got = files.Server().Requests().back();
    EXPECT_EQ("/ZYKUpdateFile", got.target);
    std::vector<StandinFormPart> parts;
    ASSERT_TRUE(StandinParseMultipart(got.Header("Content-Type"), got.body, parts));
    ASSERT_EQ(3u, parts.size());
    EXPECT_EQ("SaveData", parts[0].name);
    EXPECT_EQ((root / "local" / "photo.jpg").string(), parts[0].fileName);
    // The type comes from the remote name, not from the local .jpg: "photo" has no extension and
    // falls back to "bin", while "a.png" below gives "png".
    EXPECT_EQ("bin", parts[0].contentType);
    EXPECT_TRUE(parts[0].data == data);
    EXPECT_EQ("SaveName", parts[1].name);
    EXPECT_EQ("photo", parts[1].data);
    EXPECT_EQ("SavePath", parts[2].name);
    EXPECT_EQ("dir\\sub\\", parts[2].data);
    EXPECT_TRUE(ReadFileBytes(root / "dir" / "sub" / "photo") == data);

    ASSERT_EQ(1, client.UploadFileCommand(local, L"pics\\a.png"));
    std::vector<StandinFormPart> again;
    got = files.Server().Requests().back();
    ASSERT_TRUE(StandinParseMultipart(got.Header("Content-Type"), got.body, again));
    EXPECT_EQ("png", again[0].contentType);
    EXPECT_EQ(0, client.UploadFileCommand(L"", L"x"));
    EXPECT_EQ(0, client.UploadFileCommand(NarrowToWide((root / "nothing").string()), L"x"));
}

TEST_F(HttpTransferTest, LargeUploadToASlowReaderArrivesWhole) {
    // Six megabytes are meant to exceed what the socket buffers hold, so the client has to go on
    // after partial writes while the reader lags. The 300 ms delay stays well under the 2000 ms
    // timeout.
    std::string data = Pattern(6 * 1024 * 1024);
    WriteFile(root / "local" / "big.bin", data);
    files.Server().Faults().readDelayMillis = 300;
    ASSERT_EQ(1,
              client.UploadFileCommand(NarrowToWide((root / "local" / "big.bin").string()), L"up\\big.bin"));
    EXPECT_TRUE(ReadFileBytes(root / "up" / "big.bin") == data);
}

TEST_F(HttpTransferTest, CreateDirectoryCommandSendsTheFolderAsItIs) {
    ASSERT_EQ(1, client.CreateDirectoryCommand(L"dir\\new one\\a+b"));
    StandinHttpRequest got = files.Server().Requests().back();
    // Backslashes and the space go out unescaped, but the plus must become %2B, since a form
    // decoder reads a bare plus as a space and would create "a b".
    EXPECT_EQ("DirectoryPath=dir\\new one\\a%2Bb", got.body);
    EXPECT_EQ("application/x-www-form-urlencoded", got.Header("Content-Type"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "dir" / "new one" / "a+b"));
    EXPECT_EQ(0, client.CreateDirectoryCommand(L"..\\outside"));
}

TEST_F(HttpTransferTest, CommandsFailOnAnErrorStatus) {
    // The exchange itself completes here; the status alone turns the result into 0.
    files.Server().Faults().forceStatus = 500;
    EXPECT_EQ(0, client.CreateDirectoryCommand(L"d"));
}

// TLS against a stand-in with certificates made for this run.
class HttpTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each set has its own CA. "good" and "untrusted" cover the same name and address, so only
        // the issuer tells them apart, while "wrongHost" covers neither the address nor localhost.
        ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, good, "good"));
        ASSERT_EQ(1,
                  StandinMakeTestCertificates(folder.Path(), {"wrong.example"}, {}, wrongHost, "wronghost"));
        ASSERT_EQ(
            1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, untrusted, "other"));
        SetExtraTrustedCAFile(good.caCert + "");
        // Only the first CA is trusted: the "wronghost" server carries a certificate of its own CA,
        // so it is checked for its name with a CA file that holds both.
        std::ofstream both(folder / "both.pem");
        // A PEM file may hold several certificates one after another. The stream closes when SetUp
        // returns, before a test reads the file.
        both << ReadFileBytes(good.caCert) << ReadFileBytes(wrongHost.caCert);
    }
    void TearDown() override { SetExtraTrustedCAFile(""); }

    CTempFolder folder{"brisq-tls"};
    StandinCertFiles good;
    StandinCertFiles wrongHost;
    StandinCertFiles untrusted;
};

TEST_F(HttpTlsTest, VerifiedServerByAddressAndByNameCarriesTheExchange) {
    CStandinHttpServer server;
    server.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) { r.body = "secure"; });
    ASSERT_EQ(1, server.Start(0, good.serverCert, good.serverKey));
    CHTTPClientCtrl client;
    ASSERT_EQ(1, client.Create(1));
    // The order matters for the check after the loop: TLS server names cannot be IP addresses, so
    // the name last seen must come from the localhost round.
    for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
        ASSERT_EQ(1, client.Connect(host, server.Port())) << host;
        EXPECT_FALSE(client.GetCipherName().empty());
        client.OpenRequest(L"/s", 1, L"1.1");
        client.AddFormText(L"a", L"1");
        ASSERT_EQ(1, client.SendRequestHeader());
        ASSERT_EQ(1, client.SendRequestBody());
        ASSERT_EQ(1, client.ReceiveResponseHeader());
        char body[16];
        unsigned received = 0;
        int finished = 0;
        ASSERT_EQ(1, client.ReceiveResponseBody(body, sizeof(body), received, finished));
        EXPECT_EQ("secure", std::string(body, received));
        EXPECT_EQ(1, finished);
        // The request is reset before the client is reused, and the second round's body is again
        // just "a=1".
        client.ResetRequest();
        client.Disconnect();
    }
    EXPECT_EQ("a=1", server.Requests().back().body);
    EXPECT_EQ("localhost", server.LastServerName());
    client.Destroy();
}

TEST_F(HttpTlsTest, WrongHostNameIsRefused) {
    // With both CAs trusted the chain passes, which leaves the name check as the one reason to
    // refuse. An address and a host name give different verify results.
    SetExtraTrustedCAFile((folder / "both.pem").string());
    CStandinHttpServer server;
    ASSERT_EQ(1, server.Start(0, wrongHost.serverCert, wrongHost.serverKey));
    CHTTPClientCtrl client;
    ASSERT_EQ(1, client.Create(1));
    EXPECT_EQ(0, client.Connect(L"127.0.0.1", server.Port()));
    EXPECT_EQ(X509_V_ERR_IP_ADDRESS_MISMATCH, client.GetLastVerifyResult());
    EXPECT_EQ(0, client.Connect(L"localhost", server.Port()));
    EXPECT_EQ(X509_V_ERR_HOSTNAME_MISMATCH, client.GetLastVerifyResult());
    // A refused Connect leaves no connection to send on.
    EXPECT_EQ(0, client.SendRequestHeader());
    client.Destroy();
}

TEST_F(HttpTlsTest, UntrustedCertificateIsRefused) {
    CStandinHttpServer server;
    ASSERT_EQ(1, server.Start(0, untrusted.serverCert, untrusted.serverKey));
    CHTTPClientCtrl client;
    ASSERT_EQ(1, client.Create(1));
    EXPECT_EQ(0, client.Connect(L"127.0.0.1", server.Port()));
    // Names and address match here, so the unknown issuer is what the verify result has to report.
    EXPECT_EQ(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, client.GetLastVerifyResult());
    client.Destroy();
}

TEST_F(HttpTlsTest, PlainServerFailsTheHandshakeWithinTheTimeout) {
    CStandinHttpServer plain;
    ASSERT_EQ(1, plain.Start());
    CHTTPClientCtrl client;
    ASSERT_EQ(1, client.Create(1));
    // The server speaks plain HTTP and cannot answer the TLS greeting. No timeout is set on this
    // client, so its default applies.
    EXPECT_EQ(0, client.Connect(L"127.0.0.1", plain.Port()));
    client.Destroy();
}
