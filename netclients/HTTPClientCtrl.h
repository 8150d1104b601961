#pragma once

#include "foundation/MapCtrl.h"
#include "foundation/WinTypes.h"
#include "netclients/DataParam.h"
#include "netclients/TCPNetWorkCtrl.h"

#include <cstdint>
#include <string>

// One cookie of a "Set-Cookie" response header; texts are cut to their capacity.
struct CookieInfoSKT {
    wchar_t name[50];
    wchar_t value[300];
    wchar_t expires[50];
    wchar_t maxAge[20];
    wchar_t path[300];
    wchar_t domain[200];
};

// Progress of a ranged download: (0, total size, position reached in the file, bytes of this step,
// context); returning 0 stops the download.
using HTTPProgressCallback = int (*)(int reserved, int total, int position, int step, void* context);

// The system's own HTTP/1.1 client over a socket, with optional TLS (certificate and host name
// verified). One connection and one request at a time; every call blocks within its time-out.
class CHTTPClientCtrl {
public:
    CHTTPClientCtrl();
    virtual ~CHTTPClientCtrl();
    CHTTPClientCtrl(const CHTTPClientCtrl&) = delete;
    CHTTPClientCtrl& operator=(const CHTTPClientCtrl&) = delete;

    // reserved has no effect.
    int Create(int useTls, int reserved = 0);
    int Destroy();
    int SetTimeout(int milliseconds);
    // The two trailing texts are accepted and not used.
    int Connect(std::wstring host, unsigned short port, std::wstring reserved1 = L"",
                std::wstring reserved2 = L"");
    int Disconnect();

    int OpenRequest(std::wstring path, int isPost, std::wstring version);
    int SetMethod(std::wstring method);
    int SetHeader(std::wstring name, std::wstring value);
    int SetConnection(std::wstring value);
    int SetAccept(std::wstring value);
    int SetUserAgent(std::wstring value);
    int SetAuthorization(std::wstring value);
    int SetHost(std::wstring value);
    int SetContentType(std::wstring value);
    int SetContentLength(unsigned length);
    // The time is taken as UTC.
    int SetDate(const SYSTEMTIME& time);
    // "Range" = "bytes=0-0".
    int SetProbeRange();

    int AddFormText(std::wstring name, std::wstring value);
    // The bytes stay the caller's and must live until SendRequestBody returned.
    int AddFormData(std::wstring name, const void* data, int size);
    int AddFormFile(std::wstring name, std::wstring fileName, std::wstring contentType, const void* data,
                    int size);
    int ClearFormFields();
    int GetFormQuery(std::wstring& query);

    int SendRequestHeader();
    int SendRequestBody();
    int SendRawData(const void* data, int size, unsigned* sent);
    int ResetRequest();

    int ReceiveResponseHeader();
    int GetStatusCode(int& code);
    // Header names compare without regard to case.
    int GetHeader(std::wstring name, std::wstring& value);
    int GetResponseContentLength(int& length);
    int ReceiveResponseBody(void* buffer, unsigned capacity, unsigned& received, int& finished);
    std::wstring GetReasonPhrase() const { return m_reasonPhrase; }
    std::wstring GetProtocolVersion() const { return m_protocolVersion; }
    // The request as it stands (read by the object-storage signer): method, target without the
    // query, and the request headers in name order; null before Create.
    std::wstring GetRequestMethod() const { return m_requestMethod; }
    std::wstring GetRequestTarget() const { return m_requestTarget; }
    const CMapCtrl<std::wstring, std::wstring>* GetRequestHeaders() const { return m_headers; }
    std::wstring GetCipherName() const;
    // The certificate check's result of the last TLS handshake (X509_V_OK when it passed).
    long GetLastVerifyResult() const { return m_lastVerifyResult; }
    // A copy of a cookie of the last response; 0 when there is none of that name.
    int GetCookie(std::wstring name, CookieInfoSKT& cookie);
    int GetCookieCount() const;

    // Splits a URL into host, port, query, folder and file name; only what the URL reaches is
    // written. The port is 80 for "http://" and 443 for "https://" unless the URL names one;
    // secure tells which scheme it was (0 without a scheme).
    static int ParseURL(std::wstring url, std::wstring& host, int& port, std::wstring& query,
                        std::wstring& folder, std::wstring& fileName);
    static int ParseURL(std::wstring url, std::wstring& host, int& port, std::wstring& query,
                        std::wstring& folder, std::wstring& fileName, int& secure);
    // "bytes first-last/total"; 0 (all three 0) when the last response had no "Content-Range".
    int ParseContentRange(int64_t& first, int64_t& last, int64_t& total);
    int GetRemoteFileSize(std::wstring path, int& size);
    int DownloadRange(int& position, int offset, std::wstring path, void* buffer, int capacity);
    int UploadFileCommand(std::wstring localPath, std::wstring remotePath);
    int CreateDirectoryCommand(std::wstring remoteFolder);

    // When 1, a text field with an empty value is written as its bare name in query texts.
    int bareEmptyFieldNames = 0;
    HTTPProgressCallback progressCallback = nullptr;
    void* progressContext = nullptr;

    // Bodies, chunks and ranges above this size are refused.
    static constexpr int64_t kMaxBodyBytes = 1LL << 30;
    static constexpr int kBufferSize = 4096;

private:
    int ResetRequestState();
    // Empties the receive buffer and forgets where the last reply's body stood.
    void ResetReceiveState();
    int ClearCookies();
    int StoreSetCookie(const std::string& value);
    int PrepareFormBody();
    int SendRaw(const void* data, size_t size);
    // -1 failure, 0 peer closed (an empty read), else the byte count read behind the buffered bytes.
    int ReadMore();
    void Consume(size_t count);
    int ParseHeaderText(const std::string& text);
    int FindHeader(const std::wstring& name, std::wstring& value) const;
    int BuildQueryText(std::string& query, bool forTarget);
    template <class Sink> int EmitBody(Sink& sink);
    int ReadBodyByLength(uint8_t* out, unsigned capacity, unsigned& received, int& finished);
    int ReadBodyChunked(uint8_t* out, unsigned capacity, unsigned& received, int& finished);
    int ReadBodyToClose(uint8_t* out, unsigned capacity, unsigned& received, int& finished);
    int WaitEmptyRead(int& emptyReads);
    void FreeTls();

    int m_created = 0;
    int m_transferTimeout = 0;
    int m_connectTimeout = 0;

    int m_useTls = 0;
    void* m_tlsContext = nullptr;      // SSL_CTX
    void* m_tlsConnection = nullptr;   // SSL
    void* m_peerCertificate = nullptr; // X509
    std::string m_cipherName;
    long m_lastVerifyResult = 0;

    std::wstring m_peerIp;
    unsigned short m_peerPort = 0;
    std::wstring m_hostName;
    int m_connected = 0;

    std::wstring m_requestMethod;
    int m_isPost = 0;
    std::wstring m_requestTarget;
    std::wstring m_protocolVersion;
    std::wstring m_boundaryLine;
    CMapCtrl<std::wstring, std::wstring>* m_headers = nullptr;
    CMapCtrl<std::wstring, CDataParam*>* m_formFields = nullptr;
    int m_multipart = 0;
    int m_bodyLength = 0;

    std::wstring m_statusCodeText;
    std::wstring m_reasonPhrase;
    CMapCtrl<std::wstring, CookieInfoSKT*>* m_cookies = nullptr;

    size_t m_buffered = 0;
    int m_bodyMode = 2;
    int64_t m_remaining = 0;
    int m_insideChunk = 0;
    int m_chunkEndSeen = 0;
    int m_lastChunk = 0;

    uint8_t* m_sendBuffer = nullptr;
    uint8_t* m_recvBuffer = nullptr;
    CTCPNetWorkCtrl* m_socket = nullptr;
};
