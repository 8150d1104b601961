/*
 * Sends signed requests to an object storage over one HTTP client that is kept between calls, and
 * uses them to store empty objects that stand for folders. Init must come first, then Connect,
 * which keeps the host and keys; Disconnect works only before Uninit. CreateFolder splits the path
 * and calls PutEmptyObject, which fills a Request for RunRequest. RunRequest sets up the client,
 * has SignRequest compute the authorization from the client's current state, sends header and
 * body, and judges the status. Client and JSON parser are shared by all calls, so each request
 * resets or frees what it used.
 */
#include "netclients/BaiduObjectStorageCtrl.h"
#include "netclients/BaiduObjectStorageRequest.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/JSONAnalysisCtrl.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientCtrl.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>

namespace {

// ReadBody allocates the length that the reply declares, so this caps the allocation at 16 MiB.
constexpr int kMaxReplyBytes = 16 * 1024 * 1024;

// Gives -1 for a character that is no hexadecimal digit, which PercentDecode uses as its test
// before decoding.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Undoes the percent-encoding that the HTTP client puts on query values, so that the signature
// covers the value itself whatever the client escaped.
std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Decodes only a "%" with two hexadecimal digits after it: "%2F" becomes "/", while "100%"
        // and "%zz" are copied as they are. The bound keeps both digits inside the text.
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Removes blanks at both ends but no tabs or line breaks; a text of blanks only becomes empty.
std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The request time: UTC from the clock, whatever zone the machine is set to.
SYSTEMTIME UtcNow() {
    SYSTEMTIME now{};
    UnixTimeToSystemTime(static_cast<int64_t>(std::time(nullptr)), now);
    return now;
}

// Serves both the signature's prefix and the x-bce-date header, so that the two agree to the
// character.
std::string IsoTimestamp(const SYSTEMTIME& time) {
    int64_t seconds = 0;
    std::wstring text;
    SystemTimeToUnixTime(time, seconds);
    FormatIso8601UtcTime(text, seconds);
    return WideToNarrow(text);
}

} // namespace

using namespace BosDetail;

std::string UriEncode(const std::string& bytes, int keepSlash) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    // The bytes are taken as unsigned because isalnum is undefined for negative values and because
    // the shift below must give an index from 0 to 15. Byte 0xE4 becomes "%E4".
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (c == '/' && keepSlash == 1)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

// Uninit also runs after a failed Init, which can leave a client behind without setting
// m_initialised.
CBaiduObjectStorageCtrl::~CBaiduObjectStorageCtrl() {
    if (m_httpClient != nullptr || m_jsonParser != nullptr) {
        Uninit();
    }
    std::fill(m_secretAccessKey.begin(), m_secretAccessKey.end(), L'\0');
}

// May be called again: existing objects are reused and only Create is repeated. When Create fails,
// the client stays allocated for a later Init or Uninit.
int CBaiduObjectStorageCtrl::Init() {
    if (m_httpClient == nullptr) {
        m_httpClient = new CHTTPClientCtrl();
    }
    if (!m_httpClient->Create(0)) {
        return 0;
    }
    if (m_jsonParser == nullptr) {
        m_jsonParser = new CJSONAnalysisCtrl();
    }
    m_initialised = 1;
    return 1;
}

// Leaves the host and the keys in place; Disconnect clears them, and it returns 0 once this has
// run.
int CBaiduObjectStorageCtrl::Uninit() {
    delete m_jsonParser;
    m_jsonParser = nullptr;
    if (m_httpClient != nullptr) {
        m_httpClient->Destroy();
        delete m_httpClient;
        m_httpClient = nullptr;
    }
    m_initialised = 0;
    return 1;
}

int CBaiduObjectStorageCtrl::Connect(std::wstring host, unsigned short port, std::wstring accessKeyId,
                                     std::wstring secretAccessKey) {
    if (!m_initialised) {
        return 0;
    }
    // The values are stored before the connection is tried, so they stay set even when it fails.
    m_host = std::move(host);
    m_port = port;
    m_accessKeyId = std::move(accessKeyId);
    std::fill(m_secretAccessKey.begin(), m_secretAccessKey.end(), L'\0');
    m_secretAccessKey = std::move(secretAccessKey);
    return m_httpClient->Connect(m_host, m_port);
}

int CBaiduObjectStorageCtrl::Disconnect() {
    if (!m_initialised) {
        return 0;
    }
    m_httpClient->Disconnect();
    m_host.clear();
    m_port = 0;
    m_accessKeyId.clear();
    std::fill(m_secretAccessKey.begin(), m_secretAccessKey.end(), L'\0');
    m_secretAccessKey.clear();
    return 1;
}

// "bkt:x\a\b\f.txt?v=1" gives the bucket "bkt", the dir "a/b/" and the name "f.txt": a ":" ends
// the bucket and a "?" ends the rest. The dir keeps its last "/", so dir and name joined form the
// object key. Without any slash the text is only a bucket.
void CBaiduObjectStorageCtrl::SplitRemotePath(const std::wstring& remotePath, std::wstring& bucket,
                                              std::wstring& dir, std::wstring& name) {
    std::wstring path = remotePath;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    size_t slash = path.find(L'/');
    bucket = path.substr(0, slash);
    bucket = bucket.substr(0, bucket.find(L':'));
    dir.clear();
    name.clear();
    if (slash == std::wstring::npos) {
        return;
    }
    std::wstring rest = path.substr(slash + 1);
    rest = rest.substr(0, rest.find(L'?'));
    size_t last = rest.rfind(L'/');
    if (last == std::wstring::npos) {
        name = rest;
    } else {
        dir = rest.substr(0, last + 1);
        name = rest.substr(last + 1);
    }
}

// Reads method, target, query and headers back from the client, so all of them must be set before
// this call, and changing a signed one afterwards invalidates the result. Gives an empty text when
// there is no client or no header list.
std::string CBaiduObjectStorageCtrl::SignRequest(const SYSTEMTIME& time) {
    if (m_httpClient == nullptr || m_httpClient->GetRequestHeaders() == nullptr) {
        return std::string();
    }
    std::string timestamp = IsoTimestamp(time);
    std::string prefix = "bce-auth-v1/" + WideToNarrow(m_accessKeyId) + "/" + timestamp + "/1800";
    std::string secret = WideToNarrow(m_secretAccessKey);
    // The secret signs only the prefix. The resulting hexadecimal text, not the raw digest, is
    // then the key for signing the request itself.
    std::string signingKey = HmacSha256Hex(secret, prefix.data(), prefix.size());
    std::fill(secret.begin(), secret.end(), '\0');

    // Not encoded here, because RunRequest already did so before it opened the request; a second
    // pass would turn "%20" into "%2520".
    std::string canonicalUri = WideToNarrow(m_httpClient->GetRequestTarget());

    std::string canonicalQuery;
    std::wstring query;
    if (m_httpClient->GetFormQuery(query) && !query.empty()) {
        std::vector<std::string> pieces;
        SplitTextA(WideToNarrow(query), "&", pieces);
        std::vector<std::string> forms;
        for (const std::string& piece : pieces) {
            if (piece.empty()) {
                continue;
            }
            // A name without "=" counts as one with an empty value, so "uploads&a=b%2Fc" ends up
            // as "a=b%2Fc&uploads=". Decoding first prevents values from being escaped twice.
            size_t equals = piece.find('=');
            std::string name = PercentDecode(piece.substr(0, equals));
            std::string value =
                equals == std::string::npos ? std::string() : PercentDecode(piece.substr(equals + 1));
            if (ToLowerTextA(name) == "authorization") {
                continue;
            }
            forms.push_back(UriEncode(name, 0) + "=" + UriEncode(value, 0));
        }
        // Sorting makes the text independent of the order in which the fields were added.
        std::sort(forms.begin(), forms.end());
        for (const std::string& form : forms) {
            canonicalQuery += form + "&";
        }
        while (!canonicalQuery.empty() && canonicalQuery.back() == '&') {
            canonicalQuery.pop_back();
        }
    }

    std::string signedHeaders;
    std::vector<std::string> lines;
    const auto* headers = m_httpClient->GetRequestHeaders();
    for (int i = 0; i < headers->Size(); ++i) {
        std::wstring wideName;
        std::wstring wideValue;
        headers->GetAt(static_cast<unsigned>(i), wideName, wideValue);
        std::string name = ToLowerTextA(WideToNarrow(wideName));
        if (wideValue.empty()) {
            continue; // not sent, so never signed
        }
        // Only these headers are signed. Others, such as Date or User-Agent, can change without
        // affecting the signature.
        if (name != "host" && name != "content-length" && name != "content-type" && name != "content-md5" &&
            !IsTextAffixA(name, "x-bce-", 1)) {
            continue;
        }
        signedHeaders += name + ";";
        // The colon between name and value stays plain, while one inside the value is escaped: "
        // a:b " under "x-bce-k" gives "x-bce-k:a%3Ab".
        lines.push_back(UriEncode(name, 0) + ":" + UriEncode(TrimSpaces(WideToNarrow(wideValue)), 0));
    }
    std::sort(lines.begin(), lines.end());
    std::string canonicalHeaders;
    for (const std::string& line : lines) {
        canonicalHeaders += line + "\n";
    }
    while (!canonicalHeaders.empty() && canonicalHeaders.back() == '\n') {
        canonicalHeaders.pop_back();
    }
    if (!signedHeaders.empty()) {
        signedHeaders.pop_back();
    }
    // The four parts keep their places even when empty: without a query, an empty line stands
    // between the path and the headers.
    std::string canonicalRequest = WideToNarrow(m_httpClient->GetRequestMethod()) + "\n" + canonicalUri +
                                   "\n" + canonicalQuery + "\n" + canonicalHeaders;
    std::string signature = HmacSha256Hex(signingKey, canonicalRequest.data(), canonicalRequest.size());
    return prefix + "/" + signedHeaders + "/" + signature;
}

// Relies on the declared length: with none or 0 the body is empty and the result is 1, and above
// the limit the body is empty and the result is 0. A body that ends early is cut to the bytes
// received and still gives 1.
int CBaiduObjectStorageCtrl::ReadBody(std::string& body) {
    body.clear();
    int length = 0;
    m_httpClient->GetResponseContentLength(length);
    if (length <= 0) {
        return 1;
    }
    if (length > kMaxReplyBytes) {
        return 0;
    }
    body.assign(static_cast<size_t>(length), '\0');
    size_t got = 0;
    while (got < body.size()) {
        unsigned received = 0;
        int finished = 0;
        if (!m_httpClient->ReceiveResponseBody(body.data() + got, static_cast<unsigned>(body.size() - got),
                                               received, finished)) {
            break;
        }
        got += received;
        // Stopping at zero bytes keeps the loop from running forever when nothing more arrives.
        if (finished || received == 0) {
            break;
        }
    }
    body.resize(got);
    return 1;
}

// Adds code, message and request id to the status line already in error. A reply that does not
// parse leaves error unchanged.
void CBaiduObjectStorageCtrl::AppendErrorReply(const std::string& body, std::wstring& error) {
    if (!m_jsonParser->Parse(body)) {
        m_jsonParser->Free();
        return;
    }
    const Json::Value& root = *m_jsonParser->GetRoot();
    error += L"code:" + NarrowToWide(MemberText(root, "code")) + L"\n" + L"message:" +
             NarrowToWide(MemberText(root, "message")) + L"\n" + L"requestId:" +
             NarrowToWide(MemberText(root, "requestId"));
    // root points into the parser, so it may be freed only after the texts have been copied out.
    // The parser is shared, hence Free on both paths.
    m_jsonParser->Free();
}

// Returns 1 only for a status in the request's success list. error holds the status line after a
// success too, so a text in it is no sign of failure; when the object is not initialised or the
// request cannot be opened, it is left untouched. A status of 0 means that no reply header was
// received.
int CBaiduObjectStorageCtrl::RunRequest(Request& request, std::wstring& error, std::string& reply,
                                        int& status) {
    reply.clear();
    status = 0;
    if (!m_initialised) {
        return 0;
    }
    std::wstring target = L"/v1/" + request.bucket;
    if (request.objectRequest) {
        target += L"/" + request.key;
    }
    // The path is encoded as UTF-8 with its slashes kept: "/v1/bkt/a b/" becomes "/v1/bkt/a%20b/".
    if (!m_httpClient->OpenRequest(Utf8ToWide(UriEncode(WideToUtf8(target), 1)), 0, L"1.1")) {
        return 0;
    }
    // Resets the client on every way out from here on, early returns included, because the next
    // request uses the same client and must not inherit these headers and fields.
    struct ResetGuard {
        CHTTPClientCtrl* client;
        ~ResetGuard() { client->ResetRequest(); }
    } guard{m_httpClient};

    if (request.method != L"GET") {
        m_httpClient->SetMethod(request.method);
    }
    // One clock reading serves the Date header, x-bce-date and the signature; separate readings
    // could fall into different seconds and disagree.
    SYSTEMTIME time = UtcNow();
    m_httpClient->SetDate(time);
    if (!request.contentType.empty()) {
        m_httpClient->SetContentType(request.contentType);
    }
    if (request.sendLength) {
        m_httpClient->SetContentLength(request.contentLength);
    }
    m_httpClient->SetHeader(L"x-bce-date", NarrowToWide(IsoTimestamp(time)));
    if (request.dropDefaultHeaders) {
        m_httpClient->SetConnection(L"");
        m_httpClient->SetUserAgent(L"");
        m_httpClient->SetAccept(L"");
    }
    if (request.bareEmptyNames) {
        m_httpClient->bareEmptyFieldNames = 1;
    }
    for (const auto& [name, value] : request.query) {
        m_httpClient->AddFormText(name, value);
    }
    // Comes last, when everything that the signature covers has been set. Authorization is itself
    // not among the signed headers.
    m_httpClient->SetAuthorization(NarrowToWide(SignRequest(time)));

    if (!m_httpClient->SendRequestHeader()) {
        error = L"发送请求头数据失败!";
        return 0;
    }
    int sentBody = 1;
    if (request.bodyKind == 0) {
        sentBody = m_httpClient->SendRequestBody();
    } else if (request.bodyKind == 1) {
        constexpr unsigned kPiece = 10240;
        auto scratch = std::make_unique<unsigned char[]>(kPiece);
        const auto* bytes = static_cast<const unsigned char*>(request.body);
        unsigned done = 0;
        // 25000 bytes go out as 10240, 10240 and 4520. The loop tests at its end, so an empty body
        // still makes one call with 0 bytes.
        do {
            unsigned piece = std::min(kPiece, request.bodySize - done);
            std::fill(scratch.get(), scratch.get() + kPiece, 0);
            if (piece > 0) {
                std::copy(bytes + done, bytes + done + piece, scratch.get());
            }
            unsigned sent = 0;
            // A piece that was sent only in part counts as a failure and is not continued.
            if (!m_httpClient->SendRawData(scratch.get(), static_cast<int>(piece), &sent) || sent != piece) {
                sentBody = 0;
                break;
            }
            done += sent;
        } while (done < request.bodySize);
    } else {
        unsigned sent = 0;
        sentBody = m_httpClient->SendRawData(request.body, static_cast<int>(request.bodySize), &sent) &&
                   sent == request.bodySize;
    }
    if (!sentBody) {
        error = L"发送请求体数据失败!";
        return 0;
    }
    if (!m_httpClient->ReceiveResponseHeader()) {
        error = L"接收应答头数据失败!";
        return 0;
    }
    m_httpClient->GetStatusCode(status);
    error =
        L"HTTP:" + UIntToText(static_cast<unsigned>(status)) + L" " + m_httpClient->GetReasonPhrase() + L"\n";
    // The caller's list decides what counts as success. For any other status the body is read as
    // an error reply and added to error.
    if (std::find(request.success.begin(), request.success.end(), status) == request.success.end()) {
        std::string body;
        ReadBody(body);
        AppendErrorReply(body, error);
        return 0;
    }
    // Only noted here; whether a missing ETag is a failure is left to the caller.
    request.hasETag = m_httpClient->GetHeader(L"ETag", request.eTag) != 0;
    if (request.readReply) {
        ReadBody(reply);
    }
    return 1;
}

// Success needs an ETag as well as a good status, so a result of 0 can come with an error text
// that shows a successful status line.
int CBaiduObjectStorageCtrl::PutEmptyObject(std::wstring bucket, std::wstring key, std::wstring& error) {
    Request request;
    request.method = L"PUT";
    request.bucket = bucket;
    request.key = key;
    request.contentType = L"application/octet-stream";
    // The length 0 is sent explicitly, and as content-length is one of the signed headers it is
    // covered by the signature.
    request.sendLength = true;
    request.contentLength = 0;
    std::string reply;
    int status = 0;
    if (!RunRequest(request, error, reply, status)) {
        return 0;
    }
    return request.hasETag ? 1 : 0;
}

// Creates the part of the path up to its last slash and ignores the name: "bkt/a/b/" stores the
// key "a/b/", but "bkt/a/b" stores only "a/". The error text is dropped, so the caller learns just
// 1 or 0.
int CBaiduObjectStorageCtrl::CreateFolder(std::wstring remotePath) {
    std::wstring bucket;
    std::wstring dir;
    std::wstring name;
    SplitRemotePath(remotePath, bucket, dir, name);
    std::wstring error;
    return PutEmptyObject(bucket, dir, error);
}
