#pragma once

#include "foundation/WinTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CHTTPClientCtrl;
class CJSONAnalysisCtrl;

// Progress of an object-storage upload: (1, file size, bytes done, bytes of this part, context); a
// result of 0 stops the upload.
using StorageProgressCallback = int (*)(int kind, unsigned total, unsigned done, unsigned step,
                                        void* context);

// One unfinished multipart upload from a listing; texts are cut to their capacity less one.
struct MultipartUploadInfo {
    std::wstring key;              // 512: the object key without the listing's prefix
    std::wstring uploadId;         // 50
    std::wstring ownerId;          // 50
    std::wstring ownerDisplayName; // 100
    SYSTEMTIME initiated{};        // China time (UTC+8)
};

// One uploaded part.
struct UploadPartInfo {
    uint32_t partNumber = 0;
    SYSTEMTIME lastModified{};
    std::wstring eTag; // 50, without surrounding quotes
    uint32_t size = 0;
};

// Percent-encoding of the signature and the request path: A-Z a-z 0-9 - . _ ~ stay, and "/" when
// keepSlash is 1; every other byte becomes "%" and two upper-case hexadecimal digits.
std::string UriEncode(const std::string& bytes, int keepSlash);

// The client of the object storage (path-style buckets under "/v1/" on the endpoint, plain HTTP),
// every request signed with bce-auth-v1 (HMAC-SHA256): the empty object of a folder and the
// multipart upload of files in parts of 5 MiB, with resume and a periodic reconnection.
class CBaiduObjectStorageCtrl {
public:
    static constexpr unsigned kPartSize = 5242880;
    static constexpr unsigned kListPageSize = 30;

    CBaiduObjectStorageCtrl() = default;
    virtual ~CBaiduObjectStorageCtrl();
    CBaiduObjectStorageCtrl(const CBaiduObjectStorageCtrl&) = delete;
    CBaiduObjectStorageCtrl& operator=(const CBaiduObjectStorageCtrl&) = delete;

    int Init();
    int Uninit();
    int Connect(std::wstring host, unsigned short port, std::wstring accessKeyId,
                std::wstring secretAccessKey);
    int Disconnect();
    // The "Authorization" value for the request that the HTTP client holds now; time is UTC.
    std::string SignRequest(const SYSTEMTIME& time);

    int PutEmptyObject(std::wstring bucket, std::wstring key, std::wstring& error);
    int CreateFolder(std::wstring remotePath);

    int ListMultipartUploads(std::wstring bucket, std::wstring prefix, unsigned maxUploads,
                             std::wstring keyMarker, std::vector<MultipartUploadInfo*>& list,
                             std::wstring& error, int& finished, std::wstring& nextKeyMarker);
    int ListAllMultipartUploads(std::wstring bucket, std::wstring prefix,
                                std::vector<MultipartUploadInfo*>& list, std::wstring& error);
    int InitiateMultipartUpload(std::wstring bucket, std::wstring dir, std::wstring name,
                                std::wstring& uploadId, std::wstring& error);
    int UploadPart(std::wstring bucket, std::wstring dir, std::wstring name, std::wstring uploadId,
                   unsigned partNumber, const void* data, unsigned size, std::wstring& error,
                   std::wstring& eTag);
    int CompleteMultipartUpload(std::wstring bucket, std::wstring dir, std::wstring name,
                                std::wstring uploadId, const std::vector<UploadPartInfo*>& parts,
                                std::wstring& eTag, std::wstring& error);
    int AbortMultipartUpload(std::wstring bucket, std::wstring dir, std::wstring name, std::wstring uploadId,
                             std::wstring& error);
    int ListParts(std::wstring bucket, std::wstring dir, std::wstring name, std::wstring uploadId,
                  unsigned maxParts, std::wstring partNumberMarker, std::vector<UploadPartInfo*>& parts,
                  std::wstring& error, int& finished, std::wstring& nextPartNumberMarker);
    int ListAllParts(std::wstring bucket, std::wstring dir, std::wstring name, std::wstring uploadId,
                     std::vector<UploadPartInfo*>& parts, std::wstring& error);
    int AbortPendingUploads(std::wstring bucket, std::wstring dir, std::wstring name);
    int FindPendingUpload(std::wstring bucket, std::wstring dir, std::wstring name, std::wstring& uploadId);
    // 1 only when the whole file was stored: a failure or a stop by the progress callback gives 0
    // and leaves the upload unfinished on the service, to be resumed or aborted later.
    int UploadFile(std::wstring localPath, std::wstring remotePath, unsigned resumeOffset);

    // Splits a remote path ("bucket/dir/.../name", "\" taken as "/") into its three pieces.
    static void SplitRemotePath(const std::wstring& remotePath, std::wstring& bucket, std::wstring& dir,
                                std::wstring& name);
    template <class T> static void FreeRecords(std::vector<T*>& list) {
        for (T* record : list) {
            delete record;
        }
        list.clear();
    }

    CHTTPClientCtrl* GetHttpClient() { return m_httpClient; }

    StorageProgressCallback progressCallback = nullptr;
    void* progressContext = nullptr;

private:
    struct Request;
    int RunRequest(Request& request, std::wstring& error, std::string& reply, int& status);
    int ReadBody(std::string& body);
    void AppendErrorReply(const std::string& body, std::wstring& error);

    int m_initialised = 0;
    std::wstring m_host;
    unsigned short m_port = 0;
    std::wstring m_accessKeyId;
    std::wstring m_secretAccessKey;
    CHTTPClientCtrl* m_httpClient = nullptr;
    CJSONAnalysisCtrl* m_jsonParser = nullptr;
};
