/*
 * Runs HTTP exchanges over libcurl and keeps each reply in memory for later reading. The calls go
 * Open, Connect, PrepareRequest, then form fields and SendRequest, or PostData; both senders end
 * in Perform, which blocks until the transfer is over and leaves its outcome in m_exchange.
 * ReceiveResponse then parses the stored header block, and ReadResponseData copies from the stored
 * body, so neither touches the network. m_headers and m_versionText serve both directions: they
 * describe the request until ReceiveResponse overwrites them with the reply's.
 */
#include "netclients/HTTPClientWTPCtrl.h"

#include "foundation/EncodingHelpers.h"
#include "foundation/NumberText.h"
#include "foundation/RandomText.h"
#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientHelpers.h"
#include "netclients/NetHelpers.h"
#include "netclients/TlsTrust.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include <curl/curl.h>

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global set-up belongs to the process, not to one client, so the once flag lets several
// clients open from different threads with a single initialisation.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The escaping of a request's object name: bytes that may not stand raw in a URL become %XX
// (non-ASCII as its UTF-8 bytes); "%" and the characters that structure a query stay.
std::string EscapeObjectName(const std::string& utf8) {
    std::string out;
    for (unsigned char ch : utf8) {
        // The range test comes first and catches a zero byte, which strchr would otherwise match
        // as the end of its list. A space becomes %20, while an existing "%20" passes unchanged,
        // so a text that is escaped already can go through again.
        bool escape = ch <= 0x20 || ch >= 0x7f || std::strchr("\"<>\\^`{|}#", ch) != nullptr;
        if (escape) {
            AppendPercentEscape(out, ch);
        } else {
            out.push_back(static_cast<char>(ch));
        }
    }
    return out;
}

// Perform pastes the host straight into the URL, so characters that would shift its parts, such as
// ":", "/", "@" and "?", are refused. That also rules out bracketed IPv6 addresses, a port written
// into the host and non-ASCII names. 253 is the longest DNS name in text form.
bool IsSafeHostText(const std::string& host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    for (char ch : host) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                  ch == '.' || ch == '-' || ch == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Collects a form body; a field without bytes adds none.
struct StringSink {
    std::string& body;
    void operator()(const std::string& text) { body += text; }
    void operator()(const char* text) { body += text; }
    void operator()(const void* data, size_t size) {
        if (size > 0 && data) {
            body.append(static_cast<const char*>(data), size);
        }
    }
};

// The failures that can strike while the reply is awaited or read. Perform consults this once the
// request is known to have gone out in full.
bool IsReceiveError(CURLcode code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_PARTIAL_FILE ||
           code == CURLE_WEIRD_SERVER_REPLY;
}

} // namespace

// What one request sent and received.
struct CHTTPClientWTPCtrl::Exchange {
    std::string headerBlock;
    bool headerOverflow = false;
    std::string body;
    bool bodyCut = false;
    bool headersSeen = false;
    CURLcode code = CURLE_OK;
    bool requestSent = false;
    size_t bodySize = 0;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    int idleLimitMs = 30000;

    // libcurl hands over one header line at a time and aborts the transfer when the result differs
    // from n. An oversized block therefore still returns n: the transfer runs on, and
    // ReceiveResponse rejects the reply through headerOverflow. With 16380 bytes stored, a line of
    // 10 would make 16390, above 16384, so it is left out and the flag is set.
    static size_t OnHeader(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<Exchange*>(context);
        size_t n = size * count;
        std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line (after a redirect or an interim reply): only the last block counts.
            self->headerBlock.clear();
            self->headerOverflow = false;
        }
        self->headersSeen = true;
        if (self->headerBlock.size() + n > kMaxHeaderBytes) {
            self->headerOverflow = true;
        } else {
            self->headerBlock += line;
        }
        return n;
    }

    // The piece that would cross the limit is dropped whole, so the kept body may end short of
    // kMaxBodyBytes. Returning 0 makes libcurl stop with CURLE_WRITE_ERROR, which Perform turns
    // back into success when bodyCut is set.
    static size_t OnBody(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<Exchange*>(context);
        size_t n = size * count;
        if (self->body.size() + n > kMaxBodyBytes) {
            self->bodyCut = true;
            return 0; // ends the read: nobody here waits for a body this long
        }
        self->body.append(data, n);
        return n;
    }

    // Enforces an idle limit rather than a total one: a change in either byte counter restarts the
    // clock, so a slow but moving transfer may last as long as it needs. With a limit of 30000, an
    // idle time of 30000 ms goes on and 30001 returns 1, which makes libcurl end with
    // CURLE_ABORTED_BY_CALLBACK.
    static int OnProgress(void* context, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* self = static_cast<Exchange*>(context);
        auto now = Clock::now();
        if (down != self->lastDown || up != self->lastUp) {
            self->lastDown = down;
            self->lastUp = up;
            self->lastActivity = now;
            return 0;
        }
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - self->lastActivity).count();
        return idle > self->idleLimitMs ? 1 : 0;
    }
};

CHTTPClientWTPCtrl::CHTTPClientWTPCtrl() = default;

CHTTPClientWTPCtrl::~CHTTPClientWTPCtrl() {
    // m_headers is tested beside m_open because Open allocates the maps before the step that can
    // fail, leaving them to be freed although m_open is still 0.
    if (m_open || m_headers || m_request) {
        Close();
    }
}

int CHTTPClientWTPCtrl::Open() {
    if (m_open) {
        return 1;
    }
    InitCurlOnce();
    m_headers = new CMapCtrl<std::wstring, std::wstring>();
    m_cookies = new CMapCtrl<std::wstring, CookieInfoWTP*>();
    m_formFields = new CMapCtrl<std::wstring, CDataParam*>();
    m_workBuffer = new uint8_t[4096]();
    CURLSH* share = curl_share_init();
    if (share == nullptr) {
        return 0;
    }
    // Just the DNS cache is shared, so a host looked up for one request need not be looked up
    // again for the next, although Perform makes a new easy handle each time.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    m_session = share;
    m_open = 1;
    return 1;
}

// Has no effect before Open. Negative values become 0; for the connect limit, 0 means that
// libcurl's own default applies, while the other two are merged into one idle limit in Perform.
void CHTTPClientWTPCtrl::SetTimeouts(int receiveMs, int connectMs, int sendMs) {
    if (m_session == nullptr) {
        return;
    }
    m_receiveTimeout = receiveMs > 0 ? receiveMs : 0;
    m_connectTimeout = connectMs > 0 ? connectMs : 0;
    m_sendTimeout = sendMs > 0 ? sendMs : 0;
}

// Records the target without opening a connection, so an unreachable server shows up in Perform. A
// refused host or port leaves the previous target in force.
int CHTTPClientWTPCtrl::Connect(std::wstring host, int port, std::wstring, std::wstring, int secure) {
    if (m_session == nullptr) {
        return 0;
    }
    std::string narrowHost = WideToUtf8(host);
    if (!IsSafeHostText(narrowHost) || port <= 0 || port > 65535) {
        return 0;
    }
    m_host = narrowHost;
    m_port = port;
    m_secure = secure ? 1 : 0;
    m_connected = 1;
    return 1;
}

void CHTTPClientWTPCtrl::ClearForm() {
    if (m_formFields) {
        DeleteMapRecords(*m_formFields);
    }
}

void CHTTPClientWTPCtrl::ClearCookies() {
    if (m_cookies) {
        DeleteMapRecords(*m_cookies);
    }
}

// Has to precede AddFormField, since it deletes the fields and cookies of the previous request.
// The old status code and reason remain readable until ReceiveResponse replaces them.
int CHTTPClientWTPCtrl::PrepareRequest(int method, std::wstring path, std::wstring version,
                                       std::wstring referrer, unsigned flags) {
    if (m_headers) {
        m_headers->Clear();
    }
    ClearCookies();
    ClearForm();
    m_method = method;
    m_objectPath = path;
    m_versionText = version;
    m_referrer = referrer;
    m_flags = flags;
    return 1;
}

int CHTTPClientWTPCtrl::AddFormField(std::wstring name, std::wstring value, int encoded) {
    if (!m_open || !SetFormText(*m_formFields, name, value)) {
        return 0;
    }
    CDataParam* field = nullptr;
    // The mark matters for a name=value body: with it "a%20b" is sent as it stands, without it the
    // "%" is encoded and "a%2520b" goes out.
    if (encoded && m_formFields->Get(name, field)) {
        field->m_encoded = 1;
    }
    return 1;
}

int CHTTPClientWTPCtrl::SetHeader(std::wstring name, std::wstring value) {
    if (m_headers == nullptr) {
        return 0;
    }
    SetHeaderValue(*m_headers, name, value);
    return 1;
}

// Chooses the body's form from the fields and stores the matching Content-Type in the header map,
// so it must run before Perform reads that map.
int CHTTPClientWTPCtrl::BuildBody(std::string& body) {
    body.clear();
    StringSink sink{body};
    if (!HasMultipartFields(*m_formFields)) {
        SetHeader(L"Content-Type", L"application/x-www-form-urlencoded");
        return WriteFormBody(*m_formFields, false, std::string(), sink);
    }
    std::wstring boundary;
    if (!MakeRandomText(32, boundary, RandomDigits | RandomLower)) {
        return 0;
    }
    // The header carries the bare boundary while the lines in the body carry it with "--" in
    // front: for a boundary "ab12" the parts open with "--ab12" and the body ends with "--ab12--".
    m_boundaryDelimiter = L"--" + boundary;
    SetHeader(L"Content-Type", L"multipart/form-data; boundary=" + boundary);
    return WriteFormBody(*m_formFields, true, WideToNarrow(m_boundaryDelimiter), sink);
}

int CHTTPClientWTPCtrl::SendRequest() {
    if (!m_open || !m_connected) {
        return 0;
    }
    std::string path = EscapeObjectName(WideToUtf8(m_objectPath));
    if (m_method == 1) {
        std::string body;
        if (!BuildBody(body)) {
            return 0;
        }
        SetHeader(L"Content-Length", UIntToText(static_cast<unsigned>(body.size())));
        return Perform("POST", path, &body);
    }
    std::string query;
    for (int i = 0; i < m_formFields->Size(); ++i) {
        std::wstring name;
        CDataParam* field = nullptr;
        m_formFields->GetAt(static_cast<unsigned>(i), name, field);
        // A query can carry text fields alone, so fields of bytes or files are skipped in a GET.
        if (field->m_kind != 2) {
            continue;
        }
        query += EscapeFormText(WideToUtf8(name), true);
        if (!field->m_value.empty()) {
            query += "=" + EscapeFormText(WideToUtf8(field->m_value), true);
        }
        query += "&";
    }
    if (!query.empty()) {
        // Removes the "&" left after the last field. Fields a=1 and an empty b give "a=1&b&" and
        // then "a=1&b"; a field without a value goes as its name without "=".
        query.pop_back();
        path += "?" + EscapeObjectName(query);
    }
    return Perform("GET", path, nullptr);
}

// Sends the bytes as they are to the path given to PrepareRequest and ignores the form fields. A
// size of 0 makes a POST with an empty body.
int CHTTPClientWTPCtrl::PostData(const void* data, int size) {
    if (!m_open || !m_connected || size < 0 || (size > 0 && data == nullptr)) {
        return 0;
    }
    std::string body(static_cast<const char*>(data), static_cast<size_t>(size));
    return Perform("POST", EscapeObjectName(WideToUtf8(m_objectPath)), &body);
}

// Returns 1 when a reply can be looked at or the request at least went out in full, and 0
// otherwise. A time-out after complete sending thus gives 1 here and 0 from ReceiveResponse, which
// lets a caller tell a request that was not delivered from a missing answer.
int CHTTPClientWTPCtrl::Perform(const char* verb, const std::string& objectName, const std::string* body) {
    // Discards the previous handle together with its reply, so an unread body is gone from here
    // on.
    CloseRequest();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return 0;
    }
    m_request = curl;
    m_exchange = new Exchange();
    Exchange* ex = m_exchange;
    // One limit covers both directions, the larger of the two time-outs. The floor of 1 keeps it
    // positive when both are 0.
    ex->idleLimitMs = std::max(std::max(m_receiveTimeout, m_sendTimeout), 1);

    std::string url = std::string(m_secure ? "https://" : "http://") + m_host + ":" + std::to_string(m_port) +
                      (objectName.empty() || objectName[0] != '/' ? "/" : "") + objectName;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(m_session));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Microsoft Internet Explorer");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // After a 301, 302 or 303 reply to a POST, libcurl by default follows with a GET that carries
    // no body.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    std::string extraCA = GetExtraTrustedCAFile();
    if (!extraCA.empty()) {
        // Setting CAINFO replaces libcurl's default bundle, so the system directory is named as
        // well to keep the usual authorities accepted beside the extra one.
        curl_easy_setopt(curl, CURLOPT_CAINFO, extraCA.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     m_versionText == L"HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (m_connectTimeout > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout));
    }
    if (!m_referrer.empty()) {
        // libcurl copies string options such as this one and the URL, so the temporary may end
        // with the statement.
        curl_easy_setopt(curl, CURLOPT_REFERER, WideToUtf8(m_referrer).c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, ex);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, ex);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Exchange::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, ex);

    // The header map in name order; no Accept, Expect or default content type of the library's own.
    curl_slist* headers = nullptr;
    // A line that stops at the colon tells libcurl to leave that header out. Without "Expect:" a
    // larger POST could first wait for a "100 Continue" reply.
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    bool hasContentType = false;
    for (int i = 0; i < m_headers->Size(); ++i) {
        std::wstring name;
        std::wstring value;
        m_headers->GetAt(static_cast<unsigned>(i), name, value);
        std::string line = WideToNarrow(name) + ": " + WideToNarrow(value);
        // An empty value is skipped because libcurl would read such a line as an order to remove
        // the header. A skipped Content-Type does not count as present below.
        if (!IsSafeHeaderText(line) || value.empty()) {
            continue;
        }
        hasContentType = hasContentType || ToLowerText(name) == L"content-type";
        headers = curl_slist_append(headers, line.c_str());
    }
    // libcurl labels a POST as a URL-encoded form unless told otherwise, which would be wrong for
    // raw bytes from PostData.
    if (body != nullptr && !hasContentType) {
        headers = curl_slist_append(headers, "Content-Type:");
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (body != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size is given outright because the body may contain zero bytes, where libcurl's own
        // measuring would stop.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        // This pointer is not copied by libcurl: the caller's body has to live, unchanged, until
        // curl_easy_perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        ex->bodySize = body->size();
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        (void)verb;
    }
    // Restarted here so that the set-up above does not count as idle time.
    ex->lastActivity = Clock::now();
    ex->code = curl_easy_perform(curl);
    // The list is used during the transfer and can be freed only after it.
    curl_slist_free_all(headers);

    curl_off_t uploaded = 0;
    long requestSize = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestSize);
    // With a body of 100 bytes, an upload count of 60 means the request was not fully sent. A GET
    // has bodySize 0, so there the header bytes alone decide.
    ex->requestSent = requestSize > 0 && static_cast<size_t>(uploaded) >= ex->bodySize;
    if (ex->code == CURLE_WRITE_ERROR && ex->bodyCut) {
        ex->code = CURLE_OK; // a body beyond what is kept: the read ended on purpose
    }
    if (ex->code == CURLE_OK || ex->headersSeen) {
        return 1;
    }
    return (ex->requestSent && IsReceiveError(ex->code)) ? 1 : 0;
}

int CHTTPClientWTPCtrl::FindHeader(const std::wstring& name, std::wstring& value) const {
    return m_headers ? FindHeaderValue(*m_headers, name, value) : 0;
}

int CHTTPClientWTPCtrl::StoreSetCookie(const std::string& value) {
    // The first piece names the cookie even when it is empty; a later cookie of a name already
    // stored is dropped.
    return AddCookie(*m_cookies, SplitCookiePieces(value));
}

// Refuses an exchange that ended in an error even when its headers arrived. Cookies are added to
// those already stored, and PrepareRequest is what empties them, so repeated sends without it keep
// the first cookie of each name.
int CHTTPClientWTPCtrl::ReceiveResponse() {
    if (m_request == nullptr || m_exchange == nullptr || m_headers == nullptr) {
        return 0;
    }
    Exchange* ex = m_exchange;
    if (!ex->headersSeen || ex->headerOverflow || ex->code != CURLE_OK) {
        return 0;
    }
    m_headers->Clear();
    std::vector<std::string> setCookies;
    ParseResponseHead(ex->headerBlock, m_versionText, m_statusCodeText, m_reasonText, *m_headers, setCookies);
    for (const std::string& value : setCookies) {
        StoreSetCookie(value);
    }
    return 1;
}

// Keeps no read position: with a body of 10 bytes and a capacity of 4, repeated calls return the
// same first 4 bytes. On failure size is left untouched. The cast to int fits because OnBody caps
// the body at 1 MiB.
int CHTTPClientWTPCtrl::ReadResponseData(void* buffer, int capacity, int& size) {
    if (m_request == nullptr || m_exchange == nullptr || capacity < 0 ||
        (capacity > 0 && buffer == nullptr)) {
        return 0;
    }
    if (m_exchange->code != CURLE_OK) {
        return 0;
    }
    size_t n = std::min(m_exchange->body.size(), static_cast<size_t>(capacity));
    if (n > 0) {
        std::memcpy(buffer, m_exchange->body.data(), n);
    }
    size = static_cast<int>(n);
    return 1;
}

// Reports a missing or non-numeric code as 0 while still returning 1, so callers have to look at
// code itself. The limit of six digits keeps the number within an int.
int CHTTPClientWTPCtrl::GetStatusCode(int& code) {
    code = 0;
    if (!m_statusCodeText.empty() && m_statusCodeText.size() <= 6 &&
        m_statusCodeText.find_first_not_of(L"0123456789") == std::wstring::npos) {
        code = TextToInt(m_statusCodeText);
    }
    return 1;
}

int CHTTPClientWTPCtrl::GetHeader(std::wstring name, std::wstring& value) {
    return FindHeader(name, value);
}

// Cookies are filed under their stored name, which AddCookie cuts to 49 characters. The caller
// gets a copy that outlasts the next PrepareRequest.
int CHTTPClientWTPCtrl::GetCookie(std::wstring name, CookieInfoWTP& cookie) {
    CookieInfoWTP* stored = nullptr;
    if (m_cookies == nullptr || !m_cookies->Get(name, stored)) {
        return 0;
    }
    cookie = *stored;
    return 1;
}

// The handle goes first because its callbacks point into m_exchange. Repeated calls do no harm;
// parsed headers, cookies and status stay readable, while the body is lost.
int CHTTPClientWTPCtrl::CloseRequest() {
    if (m_request) {
        curl_easy_cleanup(static_cast<CURL*>(m_request));
        m_request = nullptr;
    }
    delete m_exchange;
    m_exchange = nullptr;
    return 1;
}

// Forgets the target but leaves the last exchange in place, so its reply can still be read.
int CHTTPClientWTPCtrl::Disconnect() {
    m_connected = 0;
    m_secure = 0;
    m_host.clear();
    m_port = 0;
    return 1;
}

// The order matters: the request handle has to be gone before curl_share_cleanup, which refuses a
// share still in use, and the records are deleted while their maps can still reach them. The
// target from Connect is not reset here; Disconnect does that.
int CHTTPClientWTPCtrl::Close() {
    m_open = 0;
    CloseRequest();
    ClearForm();
    ClearCookies();
    if (m_headers) {
        m_headers->Clear();
    }
    if (m_session) {
        curl_share_cleanup(static_cast<CURLSH*>(m_session));
        m_session = nullptr;
    }
    delete[] m_workBuffer;
    m_workBuffer = nullptr;
    delete m_headers;
    m_headers = nullptr;
    delete m_cookies;
    m_cookies = nullptr;
    delete m_formFields;
    m_formFields = nullptr;
    return 1;
}
