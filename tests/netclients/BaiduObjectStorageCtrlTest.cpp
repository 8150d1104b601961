/*
 * Drives CBaiduObjectStorageCtrl against a local storage server that records the calls it gets.
 * The signing tests build requests and compare their signatures with stored answers, without
 * sending them. The fixture tests upload files from a temporary folder and then read the server's
 * call list, stored objects and unfinished uploads to see how a file was cut, resumed, aborted or
 * stopped. A normal upload runs as initiate, numbered parts and complete, and what remains in
 * Uploads() shows that the last step was not reached.
 */
#include "foundation/TextHelpers.h"
#include "netclients/BaiduObjectStorageCtrl.h"
#include "netclients/HTTPClientCtrl.h"
#include "standin/StandinObjectStorageServer.h"
#include "tests/support/KnownAnswers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <json/json.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMiB = 1024 * 1024;
// The size at which uploads are expected to be cut: 12 MiB gives parts of 5, 5 and 2 MiB.
constexpr size_t kPart = 5 * kMiB;

// The steady clock is used because changes to the system time must not affect the measured span.
long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The quotient shifts the values from one 4096-byte block to the next: byte 0 is 0 and byte 4096
// is 1. The pattern repeats after 1 MiB, so two 5 MiB parts hold equal bytes and their order has
// to be read from the part numbers.
std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    }
    return bytes;
}

// Returns copies in the order the server recorded them, so the result stays valid when the
// argument is a temporary from server.Calls().
std::vector<StandinStorageCall> CallsOf(const std::vector<StandinStorageCall>& calls,
                                        const std::string& operation) {
    std::vector<StandinStorageCall> found;
    for (const auto& call : calls) {
        if (call.operation == operation) {
            found.push_back(call);
        }
    }
    return found;
}

// Records the progress reports of an upload. The callback is a static function, so the object
// reaches it through the context pointer and must outlive the upload. Returning 0 asks the upload
// to stop; with keepGoing left false that happens at the first report.
struct StopAfterFirst {
    static int Callback(int kind, unsigned total, unsigned done, unsigned step, void* context) {
        auto* self = static_cast<StopAfterFirst*>(context);
        self->steps.push_back({kind, total, done, step});
        return self->keepGoing ? 1 : 0;
    }
    struct Step {
        int kind;
        unsigned total, done, step;
    };
    std::vector<Step> steps;
    bool keepGoing = false;
};

class ObjectStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to run before Connect, which needs its port.
        ASSERT_EQ(1, server.Start());
        ASSERT_EQ(1, storage.Init());
        // Limits the wait to 3000 milliseconds, so a server that does not answer fails the test
        // instead of hanging it.
        storage.GetHttpClient()->SetTimeout(3000);
        ASSERT_EQ(1, Connect());
    }
    void TearDown() override {
        storage.Disconnect();
        storage.Uninit();
        server.Stop();
    }
    // The default secret is the one the server accepts. Connect also succeeds with a wrong one,
    // which is noticed only when a signed request is refused.
    int Connect(const std::wstring& secret = L"standin-sk") {
        return storage.Connect(L"127.0.0.1", server.Port(), L"standin-ak", secret);
    }
    std::wstring WriteFile(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the caller gets the path.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).wstring();
    }

    CStandinObjectStorageServer server;
    CBaiduObjectStorageCtrl storage;
    CTempFolder folder{"bos"};
};

TEST(ObjectStorageSigningTest, SignatureReproducesTheKnownAnswers) {
    CStandinObjectStorageServer server;
    // The server is here so that Connect succeeds; the requests below are signed but not sent.
    ASSERT_EQ(1, server.Start());
    CBaiduObjectStorageCtrl storage;
    ASSERT_EQ(1, storage.Init());
    ASSERT_EQ(1, storage.Connect(L"127.0.0.1", server.Port(), L"0b0f67dfb88244b289b72b142befad0c",
                                 L"bad522c2126a4618a8125f4b6cf6356f"));
    // A fixed time makes the signature repeatable. It must name the same moment as the x-bce-date
    // header set below, 2024-03-05T08:09:10Z.
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = 8;
    time.wMinute = 9;
    time.wSecond = 10;
    CHTTPClientCtrl* http = storage.GetHttpClient();
    std::map<std::string, std::string> expected;
    for (const auto& answer : LoadKnownAnswers("storage_vectors.txt", "bce-signature")) {
        expected[answer.Bytes("name")] = answer.Bytes("authorization");
    }

    // The path is handed over already encoded, with %20 for the space.
    ASSERT_EQ(1, http->OpenRequest(L"/v1/bucket/folder/photo%20one.jpg", 0, L"1.1"));
    http->SetMethod(L"PUT");
    // Replaces the address of the connection as the host that enters the signature, since host is
    // among the signed headers.
    http->SetHost(L"bj.bcebos.com");
    http->SetDate(time);
    http->SetContentType(L"application/octet-stream");
    http->SetContentLength(8);
    http->SetHeader(L"x-bce-date", L"2024-03-05T08:09:10Z");
    http->AddFormText(L"uploadId", L"abc");
    http->AddFormText(L"partNumber", L"3");
    http->AddFormText(L"Authorization", L"ignored");
    std::string part = storage.SignRequest(time);
    // Only the start is compared here, which makes a wrong time or header list readable before the
    // full comparison. The signed header names are in lower case, sorted and joined by ';', and
    // the date set through SetDate is not among them.
    EXPECT_EQ(0u, part.rfind("bce-auth-v1/0b0f67dfb88244b289b72b142befad0c/2024-03-05T08:09:10Z/1800/"
                             "content-length;content-type;host;x-bce-date/",
                             0))
        << part;
    EXPECT_EQ(expected["part"], part);
    // Clears the first request so that its headers and form fields cannot enter the second
    // signature.
    http->ResetRequest();

    ASSERT_EQ(1, http->OpenRequest(L"/v1/bucket/a%40b%2Ac~d.jpg", 0, L"1.1"));
    http->SetMethod(L"POST");
    http->SetHost(L"bj.bcebos.com");
    http->SetContentType(L"application/octet-stream");
    http->SetContentLength(0);
    http->SetHeader(L"x-bce-date", L"2024-03-05T08:09:10Z");
    http->SetHeader(L"x-bce-meta-note", L"  shop/2024  ");
    http->SetConnection(L"");
    http->bareEmptyFieldNames = 1;
    http->AddFormText(L"uploads", L"");
    EXPECT_EQ(expected["initiate"], storage.SignRequest(time));
    storage.Uninit();
}

TEST(ObjectStorageSigningTest, UriEncodingAndRemotePaths) {
    // The second argument 1 keeps '/' for whole paths, and 0 turns it into %2F. Bytes outside
    // ASCII are encoded one by one, so the three UTF-8 bytes of one character give three escapes.
    EXPECT_EQ("a%20b/~%40%2A-._Z9", UriEncode("a b/~@*-._Z9", 1));
    EXPECT_EQ("a%2Fb%E4%B8%AD", UriEncode("a/b\xE4\xB8\xAD", 0));
    // The expected split: backslashes count as slashes, a port after the bucket and a query after
    // the name are dropped, and the folder part has no leading slash but keeps its closing one.
    // Without text after the last slash the name is empty.
    struct Case {
        std::wstring path, bucket, dir, name;
    } cases[] = {
        {L"bucket/a/b/c.jpg", L"bucket", L"a/b/", L"c.jpg"},
        {L"bucket\\a\\c.jpg", L"bucket", L"a/", L"c.jpg"},
        {L"bucket", L"bucket", L"", L""},
        {L"bucket/", L"bucket", L"", L""},
        {L"bucket:8080/x.jpg?v=1", L"bucket", L"", L"x.jpg"},
        {L"bucket/shop/2024/", L"bucket", L"shop/2024/", L""},
    };
    for (const auto& c : cases) {
        std::wstring bucket, dir, name;
        CBaiduObjectStorageCtrl::SplitRemotePath(c.path, bucket, dir, name);
        EXPECT_EQ(c.bucket, bucket) << WideToUtf8(c.path);
        EXPECT_EQ(c.dir, dir) << WideToUtf8(c.path);
        EXPECT_EQ(c.name, name) << WideToUtf8(c.path);
    }
}

TEST_F(ObjectStorageTest, FoldersAreEmptyObjectsWhoseKeysEndWithASlash) {
    EXPECT_EQ(1, storage.CreateFolder(L"bucket"));
    EXPECT_EQ(1, storage.CreateFolder(L"bucket/shop/2024/"));
    // What follows the last separator counts as a file name and is dropped, so this creates
    // "shop/" and not a folder called "logo one.png".
    EXPECT_EQ(1, storage.CreateFolder(L"bucket\\shop\\logo one.png"));
    auto calls = server.Calls();
    // One request per call: the parent "shop/" is not created on the way to "shop/2024/".
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("/v1/bucket/", calls[0].target);
    EXPECT_EQ("/v1/bucket/shop/2024/", calls[1].target);
    EXPECT_EQ("/v1/bucket/shop/", calls[2].target);
    EXPECT_EQ((std::vector<std::string>{"bucket/", "bucket/shop/", "bucket/shop/2024/"}),
              server.ObjectNames());
}

TEST_F(ObjectStorageTest, RefusalsAndMissingETagAreReportedInTheErrorText) {
    // The server accepts the object but sends no ETag, and the call must still fail. The error
    // text then shows the status 200, so that status alone does not mean success.
    server.omitETag = true;
    std::wstring error;
    EXPECT_EQ(0, storage.PutEmptyObject(L"bucket", L"a/", error));
    EXPECT_EQ(L"HTTP:200 OK\n", error);

    server.omitETag = false;
    storage.Disconnect();
    ASSERT_EQ(1, Connect(L"wrong-secret"));
    EXPECT_EQ(0, storage.PutEmptyObject(L"bucket", L"a/", error));
    // Compares just the beginning, because the request id ends in a part that the test does not
    // fix.
    EXPECT_EQ(
        0u, error.rfind(L"HTTP:403 Forbidden\ncode:SignatureDoesNotMatch\nmessage:signature does not match\n"
                        L"requestId:standin-request-",
                        0))
        << WideToUtf8(error);
    EXPECT_EQ(0, storage.UploadFile(WriteFile("a.bin", "abc"), L"bucket/a.bin", 0));
}

TEST_F(ObjectStorageTest, TwelveMebibytesGoUpAsParts5And5And2InOrder) {
    std::string content = PatternBytes(12 * kMiB);
    StopAfterFirst progress;
    progress.keepGoing = true;
    // Both members are set before the upload starts; the context is what Callback casts back to
    // StopAfterFirst.
    storage.progressCallback = &StopAfterFirst::Callback;
    storage.progressContext = &progress;
    ASSERT_EQ(1, storage.UploadFile(WriteFile("big.bin", content), L"bucket/shop/big.bin", 0));
    auto calls = server.Calls();
    auto parts = CallsOf(calls, "part");
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(3u, parts.size());
    EXPECT_EQ(1, parts[0].partNumber);
    EXPECT_EQ(kPart, parts[0].size);
    EXPECT_EQ(2, parts[1].partNumber);
    EXPECT_EQ(kPart, parts[1].size);
    EXPECT_EQ(3, parts[2].partNumber);
    EXPECT_EQ(2 * kMiB, parts[2].size);
    ASSERT_EQ(1u, CallsOf(calls, "complete").size());
    EXPECT_EQ("complete", calls.back().operation);
    std::string stored;
    ASSERT_TRUE(server.Object("bucket/shop/big.bin", stored));
    // Compared inside EXPECT_TRUE so that a failure does not print 12 MiB of bytes, as EXPECT_EQ
    // would try to.
    EXPECT_TRUE(stored == content);
    EXPECT_TRUE(server.Uploads().empty());
    ASSERT_EQ(3u, progress.steps.size());
    // done adds up over the parts, here 5, 10 and 12 MiB, while step is the size of the latest
    // part and total stays at the file size.
    EXPECT_EQ(12 * kMiB, progress.steps[2].done);
    EXPECT_EQ(2 * kMiB, progress.steps[2].step);
    EXPECT_EQ(12 * kMiB, progress.steps[0].total);
}

TEST_F(ObjectStorageTest, ExactlyOnePartAndAnEmptyFile) {
    std::string content = PatternBytes(kPart);
    ASSERT_EQ(1, storage.UploadFile(WriteFile("five.bin", content), L"bucket/five.bin", 0));
    auto parts = CallsOf(server.Calls(), "part");
    // A file that ends exactly on a part boundary must not be followed by an empty second part.
    ASSERT_EQ(1u, parts.size());
    EXPECT_EQ(kPart, parts[0].size);

    server.ClearCalls();
    // An empty file has no part to send: the upload is initiated but not completed, the call gives
    // 0, and one unfinished upload stays on the server.
    EXPECT_EQ(0, storage.UploadFile(WriteFile("empty.bin", ""), L"bucket/empty.bin", 0));
    auto calls = server.Calls();
    EXPECT_EQ(1u, CallsOf(calls, "initiate").size());
    EXPECT_TRUE(CallsOf(calls, "complete").empty());
    EXPECT_EQ(1u, server.Uploads().size());
}

TEST_F(ObjectStorageTest, ResumeAtSevenMebibytesContinuesWithPartTwo) {
    std::string content = PatternBytes(12 * kMiB);
    std::wstring local = WriteFile("resume.bin", content);
    server.AddUpload("bucket", "shop/resume.bin", {kPart});
    // The offset is taken back to the start of its part: 7 MiB lies in the second part, so sending
    // restarts at 5 MiB. That leaves part 2 with 5 MiB and part 3 with 2 MiB.
    ASSERT_EQ(1, storage.UploadFile(local, L"bucket/shop/resume.bin", 7 * kMiB));
    auto calls = server.Calls();
    EXPECT_TRUE(CallsOf(calls, "initiate").empty());
    auto parts = CallsOf(calls, "part");
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(2, parts[0].partNumber);
    EXPECT_EQ(kPart, parts[0].size);
    EXPECT_EQ(3, parts[1].partNumber);
    EXPECT_EQ(2 * kMiB, parts[1].size);
    std::string stored;
    ASSERT_TRUE(server.Object("bucket/shop/resume.bin", stored));
    ASSERT_EQ(content.size(), stored.size());
    // The first part was set up on the server by its size alone, so only the bytes from 5 MiB
    // onwards can be compared with the file.
    EXPECT_TRUE(stored.substr(kPart) == content.substr(kPart));

    // Without a listed part the upload continues at the same offset with part number 1.
    server.ClearCalls();
    // An unfinished upload with an empty part list: the number falls back to 1, yet the offset is
    // still 5 MiB, so again 5 and 2 MiB are sent.
    server.AddUpload("bucket", "shop/again.bin", {});
    EXPECT_EQ(1, storage.UploadFile(local, L"bucket/shop/again.bin", 7 * kMiB));
    parts = CallsOf(server.Calls(), "part");
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(1, parts[0].partNumber);
    EXPECT_EQ(kPart, parts[0].size);
}

TEST_F(ObjectStorageTest, TwentyThreePartsReconnectBeforeParts10And20) {
    // Spares the server from holding about 110 MiB that this test does not look at.
    server.keepPartBytes = false;
    std::filesystem::path path = folder / "huge.bin";
    { std::ofstream(path, std::ios::binary).put('x'); }
    // Growing a one-byte file is quicker than writing its content. 22 full parts and 1000 bytes
    // make 23 parts, the last one 1000 bytes long.
    std::filesystem::resize_file(path, 22 * kPart + 1000);
    ASSERT_EQ(1, storage.UploadFile(path.wstring(), L"bucket/huge.bin", 0));
    auto parts = CallsOf(server.Calls(), "part");
    ASSERT_EQ(23u, parts.size());
    EXPECT_EQ(1000u, parts[22].size);
    int first = parts[0].connection;
    for (const auto& part : parts) {
        // Parts 1 to 9 use the first connection, 10 to 19 the next and 20 to 23 the third. The
        // numbers must rise by exactly one, so an additional reconnect would fail the test as
        // well.
        int expected = part.partNumber < 10 ? first : part.partNumber < 20 ? first + 1 : first + 2;
        EXPECT_EQ(expected, part.connection) << "part " << part.partNumber;
    }
}

TEST_F(ObjectStorageTest, NewUploadAbortsTheUnfinishedUploadOfTheSameKey) {
    server.AddUpload("bucket", "a/b/c.jpg", {kPart});
    server.AddUpload("bucket", "a/b/other.jpg", {});
    std::vector<MultipartUploadInfo*> uploads;
    std::wstring error;
    ASSERT_EQ(1, storage.ListAllMultipartUploads(L"bucket", L"a/b/", uploads, error));
    ASSERT_EQ(2u, uploads.size());
    // The listed key is relative to the folder that was asked for, without "a/b/".
    EXPECT_EQ(L"c.jpg", uploads[0]->key);
    EXPECT_EQ(L"standin-owner", uploads[0]->ownerId);
    EXPECT_NE(0, uploads[0]->initiated.wYear);
    // The vector holds plain pointers, so the caller has to release the records.
    CBaiduObjectStorageCtrl::FreeRecords(uploads);

    // Offset 0 starts anew, which first aborts the unfinished upload of c.jpg. other.jpg shares
    // the folder but has another key and must survive.
    ASSERT_EQ(1, storage.UploadFile(WriteFile("c.jpg", "picture"), L"bucket/a/b/c.jpg", 0));
    auto aborts = CallsOf(server.Calls(), "abort");
    ASSERT_EQ(1u, aborts.size());
    auto remaining = server.Uploads();
    ASSERT_EQ(1u, remaining.size());
    EXPECT_EQ("a/b/other.jpg", remaining.begin()->second.key);
}

TEST_F(ObjectStorageTest, ListingsFollowTheirMarkersPageByPage) {
    // With two entries a page, the six uploads need three list requests and the five parts are
    // spread over pages too.
    server.maxPageSize = 2;
    for (const char* key : {"p/k1", "p/k2", "p/k3", "p/k4", "p/k5"}) {
        server.AddUpload("bucket", key, {});
    }
    std::string id = server.AddUpload("bucket", "p/parts.bin", {10, 20, 30, 40, 50});
    server.ClearCalls();
    std::vector<MultipartUploadInfo*> uploads;
    std::wstring error;
    ASSERT_EQ(1, storage.ListAllMultipartUploads(L"bucket", L"p/", uploads, error));
    EXPECT_EQ(6u, uploads.size());
    CBaiduObjectStorageCtrl::FreeRecords(uploads);
    auto lists = CallsOf(server.Calls(), "listUploads");
    ASSERT_EQ(3u, lists.size());
    // The second page starts after the last key of the first one. The '&' in the search text makes
    // sure the marker ends at "k2".
    EXPECT_NE(std::string::npos, lists[1].target.find("keyMarker=p/k2&")) << lists[1].target;

    std::vector<UploadPartInfo*> parts;
    ASSERT_EQ(1, storage.ListAllParts(L"bucket", L"p/", L"parts.bin", Utf8ToWide(id), parts, error));
    ASSERT_EQ(5u, parts.size());
    EXPECT_EQ(5u, parts[4]->partNumber);
    EXPECT_EQ(50u, parts[4]->size);
    // 32 characters means the tag is kept without quotation marks, which would make it 34.
    EXPECT_EQ(32u, parts[0]->eTag.size());
    CBaiduObjectStorageCtrl::FreeRecords(parts);
}

TEST_F(ObjectStorageTest, StopByTheProgressCallbackLeavesTheUploadUnfinishedAndFails) {
    StopAfterFirst progress;
    storage.progressCallback = &StopAfterFirst::Callback;
    storage.progressContext = &progress;
    EXPECT_EQ(0, storage.UploadFile(WriteFile("stop.bin", PatternBytes(12 * kMiB)), L"bucket/stop.bin", 0));
    // The callback answers 0 at its first report, so no second one may follow. The part already
    // sent stays on the server as an unfinished upload.
    EXPECT_EQ(1u, progress.steps.size());
    EXPECT_TRUE(CallsOf(server.Calls(), "complete").empty());
    EXPECT_EQ(1u, server.Uploads().size());
}

TEST_F(ObjectStorageTest, ReadOnlyFileUploadsAndTheTimeIsTrueUtcInAnyZone) {
    std::wstring local = WriteFile("readonly.bin", "read only");
    // With only the owner's read permission, the upload works only if it opens the file without
    // asking for write access.
    std::filesystem::permissions(std::filesystem::path(WideToUtf8(local)),
                                 std::filesystem::perms::owner_read);
    CScopedEnv zone("TZ", "America/New_York");
    // The C library picks up the changed TZ here. New York is hours away from UTC, so a local time
    // sent as UTC would miss the 60-second limit by far.
    tzset();
    EXPECT_EQ(1, storage.UploadFile(local, L"bucket/readonly.bin", 0));
    auto calls = server.Calls();
    ASSERT_FALSE(calls.empty());
    // "bce-auth-v1/<ak>/<time>/..." carries the request time.
    std::string stamp = calls.back().authorization.substr(std::string("bce-auth-v1/standin-ak/").size(), 20);
    std::tm parsed{};
    ASSERT_NE(nullptr, strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parsed));
    // timegm reads the fields as UTC whatever TZ says; mktime would apply the zone set above.
    EXPECT_LT(
        std::llabs(static_cast<long long>(timegm(&parsed)) - static_cast<long long>(std::time(nullptr))), 60);
}

TEST_F(ObjectStorageTest, ClosedPortAndStalledServerFailWithinTheTimeOut) {
    storage.Disconnect();
    auto start = Clock::now();
    // Nothing listens on this port, so Connect itself fails. The same object must be able to
    // connect again right after.
    EXPECT_EQ(0, storage.Connect(L"127.0.0.1", StandinClosedPort(), L"standin-ak", L"standin-sk"));
    ASSERT_EQ(1, Connect());
    // 800 milliseconds is well below the server's delay of 3000, so the client has to give up
    // first. The delay is set after Connect has succeeded.
    storage.GetHttpClient()->SetTimeout(800);
    server.Http().Faults().delayMillis = 3000;
    EXPECT_EQ(0, storage.UploadFile(WriteFile("slow.bin", "slow"), L"bucket/slow.bin", 0));
    // The span covers the failed Connect as well as the stalled upload, and together they must
    // stay below the delay of a single answer.
    EXPECT_LT(MillisSince(start), 3000);
}

} // namespace
