#pragma once

#include "standin/StandinHttpServer.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One request that the object-storage stand-in handled.
struct StandinStorageCall {
    std::string operation; // "put", "initiate", "part", "complete", "abort", "listParts", "listUploads"
    std::string method;
    std::string target; // as on the request line
    std::string bucket;
    std::string key;
    int partNumber = 0;
    size_t size = 0;    // body bytes
    int connection = 0; // how many connections the stand-in had accepted when it came
    int status = 0;     // the status it got
    std::string authorization;
};

// An object-storage service on 127.0.0.1 ("/v1/<bucket>/<key>", path style) that checks every
// request's bce-auth-v1 signature and its time against the clock, and keeps objects, unfinished
// multipart uploads and their parts in memory.
class CStandinObjectStorageServer {
public:
    struct Part {
        size_t size = 0;
        std::string md5;   // lower-case hexadecimal, the part's ETag
        std::string bytes; // empty unless the bytes are kept
    };
    struct Upload {
        std::string bucket;
        std::string key;
        std::time_t initiated = 0;
        std::map<int, Part> parts;
    };

    CStandinObjectStorageServer();
    virtual ~CStandinObjectStorageServer();

    int Start(unsigned short port = 0);
    void Stop();
    unsigned short Port() const { return m_server.Port(); }
    CStandinHttpServer& Http() { return m_server; }

    std::vector<StandinStorageCall> Calls();
    void ClearCalls();
    // Bytes of a stored object ("bucket/key"); false when there is none.
    bool Object(const std::string& bucketAndKey, std::string& bytes);
    std::vector<std::string> ObjectNames();
    std::map<std::string, Upload> Uploads();
    // Puts an unfinished upload in place, with parts of the given sizes (zero bytes); its identifier.
    std::string AddUpload(const std::string& bucket, const std::string& key,
                          const std::vector<size_t>& partSizes);

    std::string accessKeyId = "standin-ak";
    std::string secretAccessKey = "standin-sk";
    std::atomic<bool> keepPartBytes{true};
    std::atomic<bool> omitETag{false};  // answers a stored object without "ETag"
    std::atomic<int> maxPageSize{1000}; // the most entries a listing gives per page
    std::atomic<int> clockSkewSeconds{900};

private:
    void Handle(const StandinHttpRequest& request, StandinHttpResponse& response);
    // An empty text when the signature holds; else the reason.
    std::string CheckSignature(const StandinHttpRequest& request);
    std::string NewUploadId();

    CStandinHttpServer m_server;
    std::mutex m_mutex;
    std::vector<StandinStorageCall> m_calls;
    std::map<std::string, std::string> m_objects;
    std::map<std::string, Upload> m_uploads;
    int m_nextId = 1;
};

// The signature check's percent-encoding (RFC 3986 unreserved characters stay).
std::string StandinUriEncode(const std::string& bytes, bool keepSlash);
// bce-auth-v1 signature of a canonical request, as lower-case hexadecimal.
std::string StandinBceSignature(const std::string& secretAccessKey, const std::string& authStringPrefix,
                                const std::string& canonicalRequest);
