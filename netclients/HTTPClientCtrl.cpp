/*
 * Runs HTTP exchanges over one TCP connection, plain or wrapped in TLS. The expected order is
 * Create, Connect, OpenRequest, the setters and form fields, SendRequestHeader, SendRequestBody,
 * ReceiveResponseHeader, then ReceiveResponseBody until it reports the end. The header and cookie
 * maps serve both directions: receiving a response head wipes what the request put there. Received
 * bytes gather at the front of one fixed buffer, and bytes read past the head stay there as the
 * start of the body. The higher-level commands at the end run a whole exchange themselves and
 * reset the request state afterwards.
 */
#include "netclients/HTTPClientCtrl.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/EncodingHelpers.h"
#include "foundation/FileHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/NumberText.h"
#include "foundation/PathHelpers.h"
#include "foundation/RandomText.h"
#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientHelpers.h"
#include "netclients/NetHelpers.h"
#include "netclients/TlsTrust.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// OpenRequest puts this and the user agent below into each new request; a later SetAccept or
// SetUserAgent replaces them.
const wchar_t* const kDefaultAccept = L"image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                                      L"application/x-shockwave-flash, application/vnd.ms-excel, "
                                      L"application/vnd.ms-powerpoint, application/msword, */*";
const wchar_t* const kDefaultUserAgent = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

void PauseEmptyRead() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// Strict decimal: digits only, at most the cap.
bool ParseDecimal(const std::wstring& text, int64_t cap, int64_t& value) {
    // Eighteen digits at most keep the sum below 10^18, which fits an int64_t, so the loop cannot
    // overflow. Leading zeros count towards the eighteen. The output is written on success only.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    int64_t v = 0;
    for (wchar_t ch : text) {
        if (ch < L'0' || ch > L'9') {
            return false;
        }
        v = v * 10 + (ch - L'0');
    }
    if (v > cap) {
        return false;
    }
    value = v;
    return true;
}

// Printing also empties OpenSSL's error queue for this thread, so the next failure reports its own
// errors alone.
void PrintTlsErrors() {
    ERR_print_errors_fp(stderr);
}

} // namespace

CHTTPClientCtrl::CHTTPClientCtrl() = default;

CHTTPClientCtrl::~CHTTPClientCtrl() {
    if (m_created) {
        Destroy();
    }
}

// A second call on a created object returns 1 and changes nothing, so the TLS choice of the first
// call holds until Destroy.
int CHTTPClientCtrl::Create(int useTls, int /*reserved*/) {
    if (m_created) {
        return 1;
    }
    if (!InitWinSock(2, 2)) {
        return 0;
    }
    m_sendBuffer = new uint8_t[kBufferSize]();
    m_recvBuffer = new uint8_t[kBufferSize]();
    m_socket = new CTCPNetWorkCtrl();
    m_transferTimeout = 5000;
    m_connectTimeout = 5000;
    m_headers = new CMapCtrl<std::wstring, std::wstring>();
    m_formFields = new CMapCtrl<std::wstring, CDataParam*>();
    m_cookies = new CMapCtrl<std::wstring, CookieInfoSKT*>();
    // The flag has to be set before the calls below: ClearFormFields and ResetRequestState return
    // at once without it, and so would the Destroy that undoes a failed TLS set-up.
    m_created = 1;
    ClearFormFields();
    m_headers->Clear();
    ResetRequestState();
    m_useTls = useTls ? 1 : 0;
    if (m_useTls) {
        OPENSSL_init_ssl(0, nullptr);
        const SSL_METHOD* method = TLS_client_method();
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        SSL_CTX* ctx = SSL_CTX_new(method);
        if (ctx == nullptr) {
            PrintTlsErrors();
            Destroy();
            return 0;
        }
        // With this mode a client handshake fails when the server's certificate chain does not
        // verify, so Connect needs no separate check of the verify result.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(ctx);
        std::string extra = GetExtraTrustedCAFile();
        // The extra CA file adds to the default verify paths. If it cannot be loaded the errors
        // are printed and Create still succeeds with the default paths alone.
        if (!extra.empty() && SSL_CTX_load_verify_locations(ctx, extra.c_str(), nullptr) != 1) {
            PrintTlsErrors();
        }
        m_tlsContext = ctx;
    }
    return 1;
}

int CHTTPClientCtrl::Destroy() {
    if (!m_created) {
        return 1;
    }
    // A connection still open is closed here too, so that nothing is left behind.
    Disconnect();
    // Cleared only after Disconnect, which does nothing once the flag is 0. Disconnect has also
    // freed the TLS connection by now, ahead of the context it was made from.
    m_created = 0;
    if (m_tlsContext) {
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tlsContext));
        m_tlsContext = nullptr;
    }
    // This map and the cookie map hold raw pointers, so their records have to go before the map
    // itself does.
    if (m_formFields) {
        DeleteMapRecords(*m_formFields);
        delete m_formFields;
        m_formFields = nullptr;
    }
    delete m_headers;
    m_headers = nullptr;
    if (m_cookies) {
        DeleteMapRecords(*m_cookies);
        delete m_cookies;
        m_cookies = nullptr;
    }
    delete m_socket;
    m_socket = nullptr;
    delete[] m_sendBuffer;
    m_sendBuffer = nullptr;
    delete[] m_recvBuffer;
    m_recvBuffer = nullptr;
    // Pairs with the InitWinSock in Create; the m_created test at the top keeps a repeated Destroy
    // from undoing it twice.
    UninitWinSock();
    return 1;
}

// Only stores the value; the send and receive methods put it on the socket when they next run. A
// negative time becomes 0. The connect time-out, which also bounds the TLS handshake, is not
// affected.
int CHTTPClientCtrl::SetTimeout(int milliseconds) {
    if (!m_created) {
        return 0;
    }
    m_transferTimeout = milliseconds < 0 ? 0 : milliseconds;
    return 1;
}

// Has to run before the socket is closed, because SSL_shutdown still sends its closing message
// through it. SSL_free leaves the socket open, so callers close it themselves. The error queue is
// emptied at the end, since a leftover entry could make a later SSL_get_error report the wrong
// cause.
void CHTTPClientCtrl::FreeTls() {
    if (m_peerCertificate) {
        X509_free(static_cast<X509*>(m_peerCertificate));
        m_peerCertificate = nullptr;
    }
    m_cipherName.clear();
    if (m_tlsConnection) {
        SSL* ssl = static_cast<SSL*>(m_tlsConnection);
        SSL_shutdown(ssl);
        SSL_free(ssl);
        m_tlsConnection = nullptr;
    }
    ERR_clear_error();
}

// Drops any earlier connection first, even if the new one then fails. The last two arguments are
// ignored. After a failure the object is unconnected and can be used for another try.
int CHTTPClientCtrl::Connect(std::wstring host, unsigned short port, std::wstring, std::wstring) {
    if (!m_created) {
        return 0;
    }
    Disconnect();
    std::wstring ip;
    std::wstring hostName;
    // A literal address leaves hostName empty, which later decides the TLS server name and the
    // default Host header. For a name, only the first resolved address is tried.
    if (IsIPv4Text(host)) {
        ip = host;
    } else {
        std::wstring officialName;
        std::wstring alias;
        int addressType = 0;
        std::vector<std::wstring> addresses;
        if (!ResolveHostName(host, officialName, alias, addressType, addresses) || addresses.empty()) {
            return 0;
        }
        ip = addresses.front();
        hostName = host;
    }
    if (!m_socket->CreateSocket()) {
        return 0;
    }
    m_socket->SetConnectTimeout(m_connectTimeout);
    int ok = m_socket->Connect(ip, port);
    if (ok && m_useTls) {
        // Success is withdrawn here and given back only when the handshake completes, so every
        // failing step in between ends in the single clean-up below.
        ok = 0;
        // TLS runs on a blocking socket whose waits are bounded by the socket time-outs.
        if (m_socket->SetBlocking(1) && m_socket->SetRecvTimeout(m_connectTimeout) &&
            m_socket->SetSendTimeout(m_connectTimeout)) {
            SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_tlsContext));
            if (ssl != nullptr) {
                m_tlsConnection = ssl;
                // A name is sent as the TLS server name and the certificate is checked against it.
                // An address is only used for the certificate check, because the server name
                // extension does not allow literal addresses.
                std::string verifyName = WideToNarrow(hostName.empty() ? ip : hostName);
                bool setUp = SSL_set_fd(ssl, m_socket->m_socket) == 1 && !verifyName.empty() &&
                             (hostName.empty() || SSL_set_tlsext_host_name(ssl, verifyName.c_str()) == 1) &&
                             SSL_set1_host(ssl, verifyName.c_str()) == 1;
                if (setUp) {
                    int rc = SSL_connect(ssl);
                    // Read before the outcome is tested, so that after a failed handshake
                    // m_lastVerifyResult still tells whether the certificate was the reason.
                    m_lastVerifyResult = SSL_get_verify_result(ssl);
                    if (rc == 1) {
                        const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl);
                        m_cipherName = cipher ? SSL_CIPHER_get_name(cipher) : "";
                        // This call takes a reference of its own on the certificate, which FreeTls
                        // gives back with X509_free.
                        m_peerCertificate = SSL_get1_peer_certificate(ssl);
                        ok = 1;
                    } else {
                        SSL_get_error(ssl, rc);
                        PrintTlsErrors();
                    }
                }
            }
        }
    }
    // The TLS objects go first because their shutdown still uses the socket. m_connected is
    // already 0 from the Disconnect at the start.
    if (!ok) {
        FreeTls();
        m_socket->CloseSocket();
        return 0;
    }
    m_peerIp = ip;
    m_peerPort = port;
    m_hostName = hostName;
    m_connected = 1;
    return 1;
}

// Returns 1 with no connection open as well, so it can be called at any time. It forgets the peer
// and host name, which SetHost needs for its default value.
int CHTTPClientCtrl::Disconnect() {
    if (!m_created) {
        return 1;
    }
    FreeTls();
    if (m_connected || m_socket->m_open) {
        m_socket->CloseSocket();
    }
    m_connected = 0;
    m_peerIp.clear();
    m_peerPort = 0;
    m_hostName.clear();
    return 1;
}

std::wstring CHTTPClientCtrl::GetCipherName() const {
    return NarrowToWide(m_cipherName);
}

// Resets the buffers, the receive state and the request line and status fields, but not the three
// maps; OpenRequest and ResetRequest clear those separately.
int CHTTPClientCtrl::ResetRequestState() {
    if (!m_created) {
        return 0;
    }
    std::memset(m_sendBuffer, 0, kBufferSize);
    ResetReceiveState();
    m_multipart = 0;
    m_bodyLength = 0;
    bareEmptyFieldNames = 0;
    m_requestMethod.clear();
    m_requestTarget.clear();
    m_protocolVersion.clear();
    m_statusCodeText.clear();
    m_reasonPhrase.clear();
    m_isPost = 0;
    return 1;
}

// Drops all buffered bytes and the chunk progress. The body modes are 0 for a known length, 1 for
// chunked and 2 for reading until the connection ends; 2 holds until a response head says
// otherwise.
void CHTTPClientCtrl::ResetReceiveState() {
    std::memset(m_recvBuffer, 0, kBufferSize);
    m_buffered = 0;
    m_bodyMode = 2;
    m_remaining = 0;
    m_insideChunk = 0;
    m_chunkEndSeen = 0;
    m_lastChunk = 0;
}

int CHTTPClientCtrl::ClearCookies() {
    if (!m_created) {
        return 0;
    }
    DeleteMapRecords(*m_cookies);
    return 1;
}

// Wipes headers, form fields, cookies and request state, so it must come before any setter or Add
// call for the request. It should also follow Connect, because the default Host header is built
// here from the connected peer.
int CHTTPClientCtrl::OpenRequest(std::wstring path, int isPost, std::wstring version) {
    if (!m_created) {
        return 0;
    }
    m_headers->Clear();
    ClearFormFields();
    ClearCookies();
    ResetRequestState();
    m_isPost = isPost ? 1 : 0;
    m_requestMethod = isPost ? L"POST" : L"GET";
    m_protocolVersion = version;
    m_requestTarget = path;
    SetConnection(L"Keep-Alive");
    SetHost(L"");
    SetAccept(kDefaultAccept);
    SetUserAgent(kDefaultUserAgent);
    return 1;
}

// Changes only the word in the request line. Whether form fields travel in the target or in a body
// still depends on the isPost given to OpenRequest.
int CHTTPClientCtrl::SetMethod(std::wstring method) {
    m_requestMethod = std::move(method);
    return 1;
}

// An empty value keeps the header from being sent, since SendRequestHeader leaves such entries
// out. Line breaks and characters that cannot be converted are not noticed here; they make the
// later send fail.
int CHTTPClientCtrl::SetHeader(std::wstring name, std::wstring value) {
    if (!m_created) {
        return 0;
    }
    SetHeaderValue(*m_headers, name, value);
    return 1;
}

int CHTTPClientCtrl::SetConnection(std::wstring value) {
    return SetHeader(L"Connection", value);
}
int CHTTPClientCtrl::SetAccept(std::wstring value) {
    return SetHeader(L"Accept", value);
}
int CHTTPClientCtrl::SetUserAgent(std::wstring value) {
    return SetHeader(L"User-Agent", value);
}
int CHTTPClientCtrl::SetAuthorization(std::wstring value) {
    return SetHeader(L"Authorization", value);
}

int CHTTPClientCtrl::SetHost(std::wstring value) {
    if (!m_created) {
        return 0;
    }
    // An empty value selects the default: the host name given to Connect, or, when that was a
    // literal address, address and port, such as the address followed by ":8080".
    if (value.empty()) {
        value = !m_hostName.empty() ? m_hostName : m_peerIp + L":" + UIntToText(m_peerPort);
    }
    return SetHeader(L"Host", value);
}

// Any value but the exact text "multipart/form-data" is stored as given. That one gets a new
// random boundary on every call, so the header and m_boundaryLine always change together.
int CHTTPClientCtrl::SetContentType(std::wstring value) {
    if (!m_created) {
        return 0;
    }
    if (value == L"multipart/form-data") {
        std::wstring boundary;
        if (!MakeRandomText(32, boundary, RandomDigits | RandomLower)) {
            return 0;
        }
        // Multipart bodies separate their parts with two dashes plus the boundary. The header
        // announces four dashes and the random text, so the separator line starts with six.
        m_boundaryLine = L"------" + boundary;
        value = L"multipart/form-data; boundary=----" + boundary;
    }
    return SetHeader(L"Content-Type", value);
}

int CHTTPClientCtrl::SetContentLength(unsigned length) {
    return SetHeader(L"Content-Length", UIntToText(length));
}

int CHTTPClientCtrl::SetDate(const SYSTEMTIME& time) {
    if (!m_created) {
        return 0;
    }
    int64_t seconds = 0;
    std::wstring text;
    if (!SystemTimeToUnixTime(time, seconds) || !FormatHttpDate(seconds, text)) {
        return 0;
    }
    return SetHeader(L"Date", text);
}

// Asks for "bytes=0-0", a single byte. The answer's Content-Range then carries the full size after
// its slash, which is how GetRemoteFileSize learns it without a download.
int CHTTPClientCtrl::SetProbeRange() {
    return SetHeader(L"Range", FormatText(64, L"bytes=%d-%d", 0, 0));
}

int CHTTPClientCtrl::AddFormText(std::wstring name, std::wstring value) {
    if (!m_created) {
        return 0;
    }
    return SetFormText(*m_formFields, name, value);
}

// Keeps the caller's pointer and does not copy the data, so the memory must stay valid until
// SendRequestBody has returned. Using a name again overwrites the earlier record instead of adding
// a second field.
int CHTTPClientCtrl::AddFormData(std::wstring name, const void* data, int size) {
    if (!m_created) {
        return 0;
    }
    CDataParam* field = nullptr;
    if (!m_formFields->Get(name, field)) {
        field = new CDataParam();
        m_formFields->Add(name, field);
    }
    field->m_kind = 1;
    field->m_data = data;
    field->m_size = size < 0 ? 0 : size;
    return 1;
}

int CHTTPClientCtrl::AddFormFile(std::wstring name, std::wstring fileName, std::wstring contentType,
                                 const void* data, int size) {
    if (!m_created) {
        return 0;
    }
    CDataParam* field = nullptr;
    if (!m_formFields->Get(name, field)) {
        field = new CDataParam();
        m_formFields->Add(name, field);
    }
    return field->SetFile(fileName, contentType, data, size < 0 ? 0 : size);
}

// Zeroes the body length too, so a SendRequestBody after this sends nothing until
// SendRequestHeader has measured a new body. It also switches bareEmptyFieldNames off, so that
// option has to be set again after clearing.
int CHTTPClientCtrl::ClearFormFields() {
    if (!m_created) {
        return 0;
    }
    DeleteMapRecords(*m_formFields);
    m_multipart = 0;
    m_bodyLength = 0;
    bareEmptyFieldNames = 0;
    return 1;
}

// The text fields as name=value joined by "&". Characters that would split the form (and, in a
// request target, the line) are percent-encoded; every other byte goes as it is.
int CHTTPClientCtrl::BuildQueryText(std::string& query, bool forTarget) {
    query.clear();
    bool first = true;
    for (int i = 0; i < m_formFields->Size(); ++i) {
        std::wstring name;
        CDataParam* field = nullptr;
        m_formFields->GetAt(static_cast<unsigned>(i), name, field);
        // Kind 2 is a text field; data and file fields have no place in a query and are passed
        // over.
        if (field->m_kind != 2) {
            continue;
        }
        std::string narrowName;
        std::string narrowValue;
        if (!ToCodePage936(name, narrowName) || !ToCodePage936(field->m_value, narrowValue)) {
            return 0;
        }
        // Tracks whether a field was written, not the loop index, because skipped fields would
        // otherwise leave a stray "&". A data field followed by a=1 and b=2 gives "a=1&b=2".
        if (!first) {
            query += '&';
        }
        first = false;
        query += EscapeFormText(narrowName, forTarget);
        // An empty value normally gives "name="; with bareEmptyFieldNames set to 1 it gives just
        // "name".
        if (!(field->m_value.empty() && bareEmptyFieldNames == 1)) {
            query += '=';
            query += EscapeFormText(narrowValue, forTarget);
        }
    }
    return 1;
}

// Shows the text that SendRequestHeader would put after the "?", built by the same routine. It
// refuses a POST, whose fields go into the body. Without any text field it returns 1 and leaves
// the output as it was.
int CHTTPClientCtrl::GetFormQuery(std::wstring& query) {
    if (!m_created || m_isPost) {
        return 0;
    }
    bool hasText = false;
    for (int i = 0; i < m_formFields->Size(); ++i) {
        std::wstring name;
        CDataParam* field = nullptr;
        m_formFields->GetAt(static_cast<unsigned>(i), name, field);
        hasText = hasText || field->m_kind == 2;
    }
    std::string narrow;
    if (!BuildQueryText(narrow, true)) {
        return 0;
    }
    if (hasText) {
        query = NarrowToWide(narrow);
    }
    return 1;
}

// Writes the form body into whatever sink it is given. It runs twice per POST, once to count the
// bytes for Content-Length and once to fill the buffer, so both passes must see the same fields
// and the same boundary.
template <class Sink> int CHTTPClientCtrl::EmitBody(Sink& sink) {
    std::string boundary;
    if (m_multipart && !ToCodePage936(m_boundaryLine, boundary)) {
        return 0;
    }
    return WriteFormBody(*m_formFields, m_multipart != 0, boundary, sink);
}

namespace {

// Measures a body without storing it. Its three call forms match those of BufferSink, so the same
// writer can drive both.
struct CountingSink {
    uint64_t count = 0;
    void operator()(const std::string& text) { count += text.size(); }
    void operator()(const char* text) { count += std::strlen(text); }
    void operator()(const void*, size_t size) { count += size; }
};

// Fills a fixed buffer and never writes past it. Once a piece does not fit, overflow stays set and
// later non-empty pieces are dropped, so the caller has to test the flag at the end.
struct BufferSink {
    uint8_t* buffer;
    size_t capacity;
    size_t used = 0;
    bool overflow = false;
    void Put(const void* data, size_t size) {
        if (size == 0) {
            return;
        }
        // The room is found by subtraction because used never exceeds capacity, whereas used +
        // size could wrap. With capacity 10 and 8 used, a piece of 2 fits and one of 3 sets
        // overflow. A null pointer with a non-zero size counts as overflow too.
        if (overflow || size > capacity - used || data == nullptr) {
            overflow = true;
            return;
        }
        std::memcpy(buffer + used, data, size);
        used += size;
    }
    void operator()(const std::string& text) { Put(text.data(), text.size()); }
    void operator()(const char* text) { Put(text, std::strlen(text)); }
    void operator()(const void* data, size_t size) { Put(data, size); }
};

} // namespace

// The order matters: the multipart flag picks the content type, and setting that type makes the
// boundary, whose length is part of the count. It replaces any Content-Type and Content-Length the
// caller set.
int CHTTPClientCtrl::PrepareFormBody() {
    m_multipart = HasMultipartFields(*m_formFields);
    SetContentType(m_multipart ? L"multipart/form-data" : L"application/x-www-form-urlencoded");
    CountingSink counter;
    if (!EmitBody(counter) || counter.count > static_cast<uint64_t>(kMaxBodyBytes)) {
        return 0;
    }
    m_bodyLength = static_cast<int>(counter.count);
    return SetContentLength(static_cast<unsigned>(m_bodyLength));
}

// Builds the complete head in memory and sends it in one go, so a value that is refused leaves
// nothing half sent on the connection.
int CHTTPClientCtrl::SendRequestHeader() {
    if (!m_created || !m_connected) {
        return 0;
    }
    m_socket->SetSendTimeout(m_transferTimeout);
    std::wstring target = m_requestTarget;
    std::string narrowTarget;
    if (!ToCodePage936(target, narrowTarget)) {
        return 0;
    }
    // Must come before the header loop below, because it sets the Content-Type and Content-Length
    // headers that the loop writes out.
    if (m_isPost) {
        if (!PrepareFormBody()) {
            return 0;
        }
    } else if (m_formFields->Size() > 0) {
        // The query is added to a local copy, so m_requestTarget stays as given and sending again
        // does not add it twice. Target "/a" with a text field x of value 1 goes out as "/a?x=1".
        std::string query;
        if (!BuildQueryText(query, true)) {
            return 0;
        }
        if (!query.empty()) {
            narrowTarget += "?" + query;
        }
    }
    std::string method;
    std::string version;
    if (!ToCodePage936(m_requestMethod, method) || !ToCodePage936(m_protocolVersion, version)) {
        return 0;
    }
    // A line break in the method, target or version would start header lines of its own.
    if (!IsSafeHeaderText(method) || !IsSafeHeaderText(narrowTarget) || !IsSafeHeaderText(version)) {
        return 0;
    }
    std::string head = method + " " + narrowTarget + " HTTP/" + version + "\r\n";
    for (int i = 0; i < m_headers->Size(); ++i) {
        std::wstring name;
        std::wstring value;
        m_headers->GetAt(static_cast<unsigned>(i), name, value);
        // Headers with an empty value are left out altogether, which lets a caller suppress a
        // default such as Accept.
        if (value.empty()) {
            continue;
        }
        std::string narrowName;
        std::string narrowValue;
        if (!ToCodePage936(name, narrowName) || !ToCodePage936(value, narrowValue) ||
            !IsSafeHeaderText(narrowName) || !IsSafeHeaderText(narrowValue)) {
            return 0;
        }
        head += narrowName + ": " + narrowValue + "\r\n";
    }
    head += "\r\n";
    return SendRaw(head.data(), head.size());
}

// Relies on the body length that SendRequestHeader worked out, so it has to follow that call with
// the form fields unchanged. For a GET or an empty body there is nothing to send and it succeeds.
int CHTTPClientCtrl::SendRequestBody() {
    if (!m_created) {
        return 0;
    }
    m_socket->SetSendTimeout(m_transferTimeout);
    if (!m_isPost) {
        return 1;
    }
    if (m_bodyLength == 0) {
        return 1;
    }
    size_t length = static_cast<size_t>(m_bodyLength);
    std::unique_ptr<uint8_t[]> own;
    uint8_t* buffer = m_sendBuffer;
    // Bodies that fit use the standing send buffer; a larger one gets a temporary buffer of its
    // exact size, freed on every return. Running out of memory gives 0, not an exception.
    if (length > static_cast<size_t>(kBufferSize)) {
        own.reset(new (std::nothrow) uint8_t[length]);
        if (!own) {
            return 0;
        }
        buffer = own.get();
    }
    BufferSink sink{buffer, length};
    // The Content-Length header has already gone out, so a body of any other size would upset the
    // server's reading of the stream. It is refused before a single byte is sent.
    if (!EmitBody(sink) || sink.overflow || sink.used != length) {
        return 0;
    }
    return SendRaw(buffer, length);
}

// The count reported is all or nothing: the full size on success, otherwise 0, even if part of the
// data went out before the failure.
int CHTTPClientCtrl::SendRawData(const void* data, int size, unsigned* sent) {
    if (sent) {
        *sent = 0;
    }
    if (!m_created || !m_connected || size < 0) {
        return 0;
    }
    m_socket->SetSendTimeout(m_transferTimeout);
    if (!SendRaw(data, static_cast<size_t>(size))) {
        return 0;
    }
    if (sent) {
        *sent = static_cast<unsigned>(size);
    }
    return 1;
}

int CHTTPClientCtrl::SendRaw(const void* data, size_t size) {
    if (!m_connected) {
        return 0;
    }
    if (size == 0) {
        return 1;
    }
    if (m_tlsConnection) {
        SSL* ssl = static_cast<SSL*>(m_tlsConnection);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        size_t done = 0;
        while (done < size) {
            // SSL_write takes an int length, so each piece is held to 2^30 bytes. A block of 3 *
            // 2^30 bytes would go out in at least three calls.
            int chunk = static_cast<int>(std::min<size_t>(size - done, 1 << 30));
            int n = SSL_write(ssl, bytes + done, chunk);
            if (n <= 0) {
                PrintTlsErrors();
                return 0;
            }
            done += static_cast<size_t>(n);
        }
        return 1;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        int chunk = static_cast<int>(std::min<size_t>(size - done, 1 << 30));
        unsigned sent = 0;
        if (!m_socket->Send(bytes + done, chunk, &sent)) {
            return 0;
        }
        done += static_cast<size_t>(chunk);
    }
    return 1;
}

// Leaves the connection open, so another request can follow. Unlike OpenRequest it sets no default
// headers and no method, so OpenRequest is needed before the next send.
int CHTTPClientCtrl::ResetRequest() {
    if (!m_created) {
        return 0;
    }
    ClearFormFields();
    m_headers->Clear();
    ResetRequestState();
    ClearCookies();
    return 1;
}

// Appends one read behind the bytes already buffered. It returns the number of new bytes, 0 when
// none came, and -1 on an error, without a connection or with a full buffer; callers have to
// Consume before they can read on from a full one.
int CHTTPClientCtrl::ReadMore() {
    if (!m_connected || m_buffered >= static_cast<size_t>(kBufferSize)) {
        return -1;
    }
    uint8_t* at = m_recvBuffer + m_buffered;
    int room = kBufferSize - static_cast<int>(m_buffered);
    if (m_tlsConnection) {
        SSL* ssl = static_cast<SSL*>(m_tlsConnection);
        int n = SSL_read(ssl, at, room);
        if (n > 0) {
            m_buffered += static_cast<size_t>(n);
            return n;
        }
        // The peer's orderly TLS close counts as an empty read; any other result of zero or less
        // is an error.
        if (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN) {
            return 0;
        }
        PrintTlsErrors();
        return -1;
    }
    unsigned received = 0;
    if (!m_socket->Receive(at, room, &received)) {
        return -1;
    }
    m_buffered += received;
    return static_cast<int>(received);
}

// Keeps the rule that unread bytes start at the front of the buffer. With 10 bytes buffered,
// consuming 4 moves the other 6 to the start. The count is capped so m_buffered cannot wrap below
// zero, and memmove is needed because the ranges overlap.
void CHTTPClientCtrl::Consume(size_t count) {
    count = std::min(count, m_buffered);
    std::memmove(m_recvBuffer, m_recvBuffer + count, m_buffered - count);
    m_buffered -= count;
}

int CHTTPClientCtrl::FindHeader(const std::wstring& name, std::wstring& value) const {
    return FindHeaderValue(*m_headers, name, value);
}

// The version and header map handed to the parser are the ones SendRequestHeader reads, so a
// following request has to start with OpenRequest. Set-Cookie values come back as a list, as one
// response may carry several.
int CHTTPClientCtrl::ParseHeaderText(const std::string& text) {
    std::vector<std::string> setCookies;
    ParseResponseHead(text, m_protocolVersion, m_statusCodeText, m_reasonPhrase, *m_headers, setCookies);
    for (const std::string& value : setCookies) {
        StoreSetCookie(value);
    }
    return 1;
}

int CHTTPClientCtrl::StoreSetCookie(const std::string& value) {
    std::vector<std::wstring> pieces = SplitCookiePieces(value);
    std::erase(pieces, std::wstring());   // an empty piece does not count, not even as the first
    return AddCookie(*m_cookies, pieces); // a second cookie of one name in one response is dropped
}

// Hands out a copy, so the result outlives the next clearing of the cookie map. The output is
// untouched when the name is unknown.
int CHTTPClientCtrl::GetCookie(std::wstring name, CookieInfoSKT& cookie) {
    if (!m_created) {
        return 0;
    }
    CookieInfoSKT* stored = nullptr;
    if (!m_cookies->Get(name, stored)) {
        return 0;
    }
    cookie = *stored;
    return 1;
}

int CHTTPClientCtrl::GetCookieCount() const {
    return m_created ? m_cookies->Size() : 0;
}

int CHTTPClientCtrl::ReceiveResponseHeader() {
    if (!m_created) {
        return 0;
    }
    // Cleared before the connection is checked, so a failed call cannot leave the status, headers
    // or cookies of the previous response behind.
    ResetReceiveState();
    m_headers->Clear();
    ClearCookies();
    m_statusCodeText.clear();
    m_reasonPhrase.clear();
    if (!m_connected) {
        return 0;
    }
    m_socket->SetRecvTimeout(m_transferTimeout);
    int emptyReads = 0;
    for (;;) {
        int n = ReadMore();
        if (n < 0) {
            return 0;
        }
        if (n == 0) {
            // Counts all empty reads while waiting for the head; data in between does not start
            // the count again, unlike in the body readers.
            if (++emptyReads >= 3) {
                return 0;
            }
            continue;
        }
        size_t at = 0;
        // Searches the whole buffer after each read, so an empty line split between two reads is
        // still found.
        if (FindBytes(m_recvBuffer, m_buffered, "\r\n\r\n", 4, at)) {
            std::string head(reinterpret_cast<char*>(m_recvBuffer), at);
            // Takes off the head and its four closing bytes. Whatever remains is the start of the
            // body, which the body readers use before they touch the socket.
            Consume(at + 4);
            ParseHeaderText(head);
            break;
        }
        // A head that fills the whole buffer without its closing empty line is refused, as there
        // is no room to read more.
        if (m_buffered >= static_cast<size_t>(kBufferSize)) {
            return 0;
        }
    }
    std::wstring value;
    if (FindHeader(L"Content-Length", value)) {
        int64_t length = 0;
        if (!ParseDecimal(TrimText(value, L" ", -1, 1), kMaxBodyBytes, length)) {
            return 0; // not a number, or beyond what this client accepts
        }
        m_bodyMode = 0;
        m_remaining = length;
    } else if (FindHeader(L"Transfer-Encoding", value) && ToLowerText(value) == L"chunked") {
        m_bodyMode = 1;
    } else {
        m_bodyMode = 2;
    }
    return 1;
}

// Always returns 1; a missing or non-numeric status shows as code 0. Callers therefore have to
// compare the code itself and cannot rely on the result.
int CHTTPClientCtrl::GetStatusCode(int& code) {
    int64_t value = 0;
    code = (m_created && ParseDecimal(m_statusCodeText, 999999, value)) ? static_cast<int>(value) : 0;
    return 1;
}

int CHTTPClientCtrl::GetHeader(std::wstring name, std::wstring& value) {
    if (!m_created) {
        return 0;
    }
    return FindHeader(name, value);
}

int CHTTPClientCtrl::GetResponseContentLength(int& length) {
    length = 0;
    std::wstring value;
    int64_t parsed = 0;
    if (!m_created || !FindHeader(L"Content-Length", value) ||
        !ParseDecimal(TrimText(value, L" ", -1, 1), kMaxBodyBytes, parsed)) {
        return 0;
    }
    length = static_cast<int>(parsed);
    return 1;
}

// Allows two empty reads in a row with a pause of 30 milliseconds after each and gives up on the
// third. The body readers set the count back to 0 whenever data arrives.
int CHTTPClientCtrl::WaitEmptyRead(int& emptyReads) {
    if (++emptyReads >= 3) {
        return 0;
    }
    PauseEmptyRead();
    return 1;
}

// Delivers the body in pieces over as many calls as the caller needs; progress is kept in the
// object. The finished flag is only ever set to 1, never cleared, so the caller must start it at
// 0. On failure, received still tells how many bytes were stored before it.
int CHTTPClientCtrl::ReceiveResponseBody(void* buffer, unsigned capacity, unsigned& received, int& finished) {
    received = 0;
    if (!m_created) {
        return 0;
    }
    if (capacity > 0 && buffer == nullptr) {
        return 0;
    }
    if (m_connected) {
        m_socket->SetRecvTimeout(m_transferTimeout);
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    switch (m_bodyMode) {
    case 0:
        return ReadBodyByLength(out, capacity, received, finished);
    case 1:
        return ReadBodyChunked(out, capacity, received, finished);
    case 2:
        return ReadBodyToClose(out, capacity, received, finished);
    default:
        return 0;
    }
}

int CHTTPClientCtrl::ReadBodyByLength(uint8_t* out, unsigned capacity, unsigned& received, int& finished) {
    if (capacity == 0) {
        return 1;
    }
    int emptyReads = 0;
    while (m_remaining > 0 && received < capacity) {
        if (m_buffered == 0) {
            int n = ReadMore();
            if (n < 0) {
                return 0;
            }
            if (n == 0) {
                if (!WaitEmptyRead(emptyReads)) {
                    return 0;
                }
                continue;
            }
            emptyReads = 0;
        }
        // The smallest of three limits: bytes buffered, bytes left of the body, room left for the
        // caller. With 500 buffered, 300 left and room for 200, it copies 200 and leaves 100 for
        // the next call.
        size_t n = std::min<size_t>({m_buffered, static_cast<size_t>(m_remaining), capacity - received});
        std::memcpy(out + received, m_recvBuffer, n);
        received += static_cast<unsigned>(n);
        m_remaining -= static_cast<int64_t>(n);
        Consume(n);
        if (m_remaining == 0) {
            finished = 1;
        }
    }
    return 1;
}

// Works as a small state machine: size line, chunk data, the two closing bytes, then the next size
// line. The position is kept in members, so a chunk may span several reads and calls. Chunk
// framing never reaches the caller's buffer.
int CHTTPClientCtrl::ReadBodyChunked(uint8_t* out, unsigned capacity, unsigned& received, int& finished) {
    if (capacity == 0) {
        return 1;
    }
    int emptyReads = 0;
    // A result of 1 means try again, not that bytes came: an empty read that is still tolerated
    // gives 1 too. That is why each caller goes back to test the buffer.
    auto fill = [&]() -> int {
        int n = ReadMore();
        if (n < 0) {
            return 0;
        }
        if (n == 0) {
            return WaitEmptyRead(emptyReads);
        }
        emptyReads = 0;
        return 1;
    };
    for (;;) {
        if (!m_insideChunk) {
            // Lets a call made after the end of the body report the end again without touching the
            // connection.
            if (m_lastChunk) {
                finished = 1;
                return 1;
            }
            size_t lineEnd = 0;
            if (!FindBytes(m_recvBuffer, m_buffered, "\r\n", 2, lineEnd)) {
                if (m_buffered >= static_cast<size_t>(kBufferSize) || !fill()) {
                    return 0;
                }
                continue;
            }
            std::string line(reinterpret_cast<char*>(m_recvBuffer), lineEnd);
            // Anything after a semicolon is a chunk extension and is ignored: "1A;x=1" gives "1A",
            // which is 26 bytes. The added ";" ensures that a line without an extension has a
            // separator to cut at.
            std::string sizeText = TrimTextA(GetTextBeforeA(line + ";", ";"), " ", -1, 1);
            // Leading zeros are dropped so that the limit of eight digits applies to the
            // significant ones. "0000000010" becomes "10", which is 16, and a text of zeros alone
            // becomes "0".
            size_t digits = sizeText.find_first_not_of('0');
            std::string significant = digits == std::string::npos ? "0" : sizeText.substr(digits);
            int size = 0;
            if (sizeText.empty() || significant.size() > 8 ||
                sizeText.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
                !HexTextToInt(NarrowToWide(significant), size) || size < 0 || size > kMaxBodyBytes) {
                return 0;
            }
            Consume(lineEnd + 2);
            m_remaining = size;
            m_insideChunk = 1;
            m_chunkEndSeen = 0;
            // A chunk of size 0 ends the body. Having no data, it goes straight to the check of
            // its two closing bytes.
            m_lastChunk = size == 0 ? 1 : 0;
            continue;
        }
        if (m_remaining > 0) {
            // Stops for a full buffer only while the chunk still has data. If the data ends
            // exactly at the capacity, the loop goes on to the framing, so the end of the body can
            // be reported along with its last bytes.
            if (received >= capacity) {
                return 1;
            }
            if (m_buffered == 0) {
                if (!fill()) {
                    return 0;
                }
                continue;
            }
            size_t n = std::min<size_t>({m_buffered, static_cast<size_t>(m_remaining), capacity - received});
            std::memcpy(out + received, m_recvBuffer, n);
            received += static_cast<unsigned>(n);
            m_remaining -= static_cast<int64_t>(n);
            Consume(n);
            continue;
        }
        // The two bytes after the chunk's data, across reads and calls.
        while (m_chunkEndSeen < 2) {
            if (m_buffered == 0) {
                if (!fill()) {
                    return 0;
                }
                continue;
            }
            char expected = m_chunkEndSeen == 0 ? '\r' : '\n';
            if (static_cast<char>(m_recvBuffer[0]) != expected) {
                return 0;
            }
            Consume(1);
            m_chunkEndSeen++;
        }
        m_insideChunk = 0;
        if (m_lastChunk) {
            finished = 1;
            return 1;
        }
    }
}

int CHTTPClientCtrl::ReadBodyToClose(uint8_t* out, unsigned capacity, unsigned& received, int& finished) {
    if (capacity == 0) {
        finished = 1;
        return 1;
    }
    int emptyReads = 0;
    // Nothing in the stream marks the end in this mode, so a failed read or the third empty read
    // in a row counts as the end and returns 1. When the caller's buffer fills first, the end
    // shows only on a later call.
    while (received < capacity) {
        if (m_buffered == 0) {
            int n = ReadMore();
            if (n < 0) {
                finished = 1;
                return 1;
            }
            if (n == 0) {
                if (!WaitEmptyRead(emptyReads)) {
                    finished = 1;
                    return 1;
                }
                continue;
            }
            emptyReads = 0;
        }
        size_t n = std::min<size_t>(m_buffered, capacity - received);
        std::memcpy(out + received, m_recvBuffer, n);
        received += static_cast<unsigned>(n);
        Consume(n);
    }
    return 1;
}

int CHTTPClientCtrl::ParseURL(std::wstring url, std::wstring& host, int& port, std::wstring& query,
                              std::wstring& folder, std::wstring& fileName) {
    int secure = 0;
    return ParseURL(url, host, port, query, folder, fileName, secure);
}

// Splits an address into its parts. Once the scheme is removed, "host:8443/a/b.txt?x=1" gives host
// "host", port 8443, folder "a/", file name "b.txt" and query "x=1". The folder has no leading
// slash but keeps its closing one.
int CHTTPClientCtrl::ParseURL(std::wstring url, std::wstring& host, int& port, std::wstring& query,
                              std::wstring& folder, std::wstring& fileName, int& secure) {
    url = ReplaceAllText(url, L"\\", L"/");
    secure = 0;
    if (ToLowerText(url.substr(0, 7)) == L"http://") {
        url = url.substr(7);
    } else if (ToLowerText(url.substr(0, 8)) == L"https://") {
        url = url.substr(8);
        secure = 1;
    }
    size_t slash = url.find(L'/');
    if (slash == std::wstring::npos) {
        host = url;
        return 1;
    }
    std::wstring hostPart = url.substr(0, slash);
    std::wstring rest = url.substr(slash + 1);
    size_t colon = hostPart.find(L':');
    if (colon != std::wstring::npos) {
        port = TextToInt(hostPart.substr(colon + 1));
        host = hostPart.substr(0, colon);
    } else {
        port = secure ? 443 : 80;
        host = hostPart;
    }
    // The query is cut off before the last slash is searched for, so a slash inside it, as in
    // "a/b?p=c/d", does not end up in the folder.
    size_t question = rest.find(L'?');
    if (question != std::wstring::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    size_t last = rest.rfind(L'/');
    if (last != std::wstring::npos) {
        folder = rest.substr(0, last + 1);
        fileName = rest.substr(last + 1);
    } else {
        folder.clear();
        fileName = rest;
    }
    return 1;
}

// Reads a value such as "bytes 0-0/1234" as first 0, last 0, total 1234. The last position is
// inclusive, so it must be below the total. An unknown total written as "*" is not a number and
// fails; all outputs are 0 after a failure.
int CHTTPClientCtrl::ParseContentRange(int64_t& first, int64_t& last, int64_t& total) {
    first = last = total = 0;
    std::wstring value;
    if (!m_created || !FindHeader(L"Content-Range", value)) {
        return 0;
    }
    std::wstring rangeText = GetTextAfter(value, L" ");
    std::wstring range = GetTextBefore(rangeText, L"/");
    std::wstring totalText = GetTextAfter(rangeText, L"/");
    std::wstring firstText = GetTextBefore(range, L"-");
    std::wstring lastText = GetTextAfter(range, L"-");
    int64_t f = 0;
    int64_t l = 0;
    int64_t t = 0;
    if (!ParseDecimal(firstText, kMaxBodyBytes, f) || !ParseDecimal(lastText, kMaxBodyBytes, l) ||
        !ParseDecimal(totalText, kMaxBodyBytes, t) || f > l || l >= t) {
        return 0;
    }
    first = f;
    last = l;
    total = t;
    return 1;
}

// Needs an open connection and replaces any request being prepared. A status of 200 or 206 is not
// enough by itself: the size comes from the Content-Range header. The output is written on success
// only.
int CHTTPClientCtrl::GetRemoteFileSize(std::wstring path, int& size) {
    if (!m_created) {
        return 0;
    }
    if (!OpenRequest(path, 0, L"1.1")) {
        return 0;
    }
    SetProbeRange();
    int result = 0;
    int status = 0;
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = 0;
    if (SendRequestHeader() && ReceiveResponseHeader() && GetStatusCode(status) &&
        (status == 206 || status == 200) && ParseContentRange(first, last, total)) {
        size = static_cast<int>(total);
        result = 1;
    }
    ResetRequest();
    return result;
}

int CHTTPClientCtrl::DownloadRange(int& position, int offset, std::wstring path, void* buffer, int capacity) {
    if (!m_created) {
        return 0;
    }
    if (!OpenRequest(path, 0, L"1.1")) {
        return 0;
    }
    int result = 0;
    // The body is a lambda so that each early return still passes through the ResetRequest below
    // it.
    [&] {
        if (offset < 0 || capacity < 0 || (capacity > 0 && buffer == nullptr)) {
            return;
        }
        if (offset > 0) {
            SetHeader(L"Range", L"bytes=" + IntToText(offset) + L"-");
        }
        if (!SendRequestHeader() || !ReceiveResponseHeader()) {
            return;
        }
        int status = 0;
        GetStatusCode(status);
        int64_t toCome = 0;
        int64_t total = 0;
        int64_t writeAt = 0;
        if (offset > 0) {
            int64_t first = 0;
            int64_t last = 0;
            // The range must start where it was asked to, or the bytes would land in the wrong place.
            if ((status != 206 && status != 200) || !ParseContentRange(first, last, total) ||
                first != offset) {
                return;
            }
            // The request asked for everything from the offset on, so the rest of the file is
            // expected. With a total of 1000 and an offset of 400, 600 bytes are to come, and the
            // first lands at index 400.
            toCome = total - first;
            position += offset;
            writeAt = offset;
        } else {
            int length = 0;
            if (status != 200 || !GetResponseContentLength(length) || length <= 0) {
                return;
            }
            toCome = length;
            total = length;
            position = 0;
        }
        if (toCome == 0) {
            result = 1;
            return;
        }
        // The buffer stands for the whole file, not just the part fetched, so in that example its
        // capacity must be at least 1000. An offset beyond the capacity makes the right side
        // negative and is refused as well.
        if (toCome > static_cast<int64_t>(capacity) - writeAt) {
            return;
        }
        uint8_t* out = static_cast<uint8_t*>(buffer);
        while (toCome > 0) {
            // Reading the head may already have brought in some or all of the body. Once the
            // buffer holds everything still due, another read would only wait for bytes the server
            // has no reason to send.
            if (m_buffered < static_cast<size_t>(toCome)) {
                int n = ReadMore();
                if (n <= 0) {
                    return; // a failed read, or the peer closed before every byte came
                }
            }
            size_t step = std::min<size_t>(m_buffered, static_cast<size_t>(toCome));
            std::memcpy(out + writeAt, m_recvBuffer, step);
            writeAt += static_cast<int64_t>(step);
            toCome -= static_cast<int64_t>(step);
            position += static_cast<int>(step);
            // The copy took either the whole buffer or all that was still due, so no byte of this
            // body is lost by emptying it.
            m_buffered = 0;
            // Called after every piece with the total, the file position reached and the size of
            // the piece. A result of 0 makes the download fail, even after the last piece; the
            // bytes already copied stay in the caller's buffer.
            if (progressCallback && progressCallback(0, static_cast<int>(total), static_cast<int>(writeAt),
                                                     static_cast<int>(step), progressContext) == 0) {
                return;
            }
        }
        result = 1;
    }();
    ResetRequest();
    return result;
}

int CHTTPClientCtrl::UploadFileCommand(std::wstring localPath, std::wstring remotePath) {
    if (!m_created || localPath.empty()) {
        return 0;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(WideToUtf8(localPath), ec)) {
        return 0;
    }
    unsigned char* raw = nullptr;
    int size = 0;
    if (!ReadWholeFile(localPath, raw, size)) {
        return 0;
    }
    // Releases the file's bytes with free on every return. They have to live past SendRequestBody,
    // which builds the body from the form fields.
    std::unique_ptr<unsigned char, decltype(&free)> bytes(raw, &free);
    std::wstring folder = GetFolderFromPath(remotePath, L'\\');
    std::wstring name = GetFileNameFromPath(remotePath, L'\\');
    std::wstring extension = GetFileExtension(remotePath, L'\\');
    // The extension is passed on as the content type of the file field, so a path without one
    // still needs some text there.
    if (extension.empty()) {
        extension = L"bin";
    }
    if (!OpenRequest(L"/ZYKUpdateFile", 1, L"1.1")) {
        return 0;
    }
    AddFormText(L"SavePath", folder);
    AddFormText(L"SaveName", name);
    AddFormFile(L"SaveData", localPath, extension, bytes.get(), size);
    int status = 0;
    // The chain stops at the first failing step, and only a status of exactly 200 counts as
    // success. The request is reset either way, before the file's bytes are released.
    int result = SendRequestHeader() && SendRequestBody() && ReceiveResponseHeader() &&
                 GetStatusCode(status) && status == 200;
    ResetRequest();
    return result;
}

// Same exchange as UploadFileCommand, with the folder as the single text field. It needs an open
// connection, and 1 means the server answered with 200.
int CHTTPClientCtrl::CreateDirectoryCommand(std::wstring remoteFolder) {
    if (!m_created) {
        return 0;
    }
    if (!OpenRequest(L"/ZYKCreateDirectory", 1, L"1.1")) {
        return 0;
    }
    AddFormText(L"DirectoryPath", remoteFolder);
    int status = 0;
    int result = SendRequestHeader() && SendRequestBody() && ReceiveResponseHeader() &&
                 GetStatusCode(status) && status == 200;
    ResetRequest();
    return result;
}
