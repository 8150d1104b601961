/*
 * Serves HTTP/1.1 over plain or TLS sockets and can bend its answers on purpose. The listener
 * hands each accepted socket to Serve, which loops: ReadRequest parses one request, the request is
 * recorded, the handler fills a response, and WriteResponse sends it and says whether the
 * connection may go on. Connection hides the difference between plain and TLS and holds bytes read
 * ahead. The handler, the recorded requests and the last server name are shared and guarded by
 * m_mutex, while the bind address must be chosen before Start.
 */
#include "standin/StandinHttpServer.h"

#include "platform/NetInterfaces.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Checked only while the blank line is still missing, so a head can pass this limit by up to one
// read.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 256 * 1024 * 1024;
// Limits the wait inside one ReadSome call, not the time for a whole request.
constexpr int kIdleMillis = 10000;

std::string Lower(std::string text) {
    for (char& ch : text) {
        // The cast matters: tolower is undefined for negative values, which a plain char above 127
        // can have.
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return text;
}

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return "";
    }
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which StandinUrlDecode uses to leave
// a broken escape alone.
int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

void SleepMillis(int millis) {
    if (millis > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    }
}

} // namespace

// Names match without regard to case, and the first of several equal headers wins. An absent
// header and an empty one both give ""; HasHeader tells them apart.
std::string StandinHttpRequest::Header(const std::string& name) const {
    std::string wanted = Lower(name);
    for (const auto& [key, value] : headers) {
        if (Lower(key) == wanted) {
            return value;
        }
    }
    return "";
}

bool StandinHttpRequest::HasHeader(const std::string& name) const {
    std::string wanted = Lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return Lower(h.first) == wanted; });
}

std::string StandinUrlDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        // An escape needs two hex digits after the percent sign: "%41" becomes 4 * 16 + 1 = 65,
        // "A", while "%4" and "%zz" stay as they are.
        if (ch == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else if (ch == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Splits before decoding, so an encoded "%26" inside a value does not end it. "a=1&&b" gives (a,
// 1) and (b, ""), and "k=a=b" gives k with the value "a=b". Order and repeated names are kept.
std::vector<std::pair<std::string, std::string>> StandinParseQuery(const std::string& text,
                                                                   bool plusIsSpace) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string item = text.substr(start, end - start);
        if (!item.empty()) {
            size_t eq = item.find('=');
            if (eq == std::string::npos) {
                pairs.emplace_back(StandinUrlDecode(item, plusIsSpace), "");
            } else {
                pairs.emplace_back(StandinUrlDecode(item.substr(0, eq), plusIsSpace),
                                   StandinUrlDecode(item.substr(eq + 1), plusIsSpace));
            }
        }
        start = end + 1;
    }
    return pairs;
}

// Accepts IPv4 addresses in 127.x.x.x, or ones found among the machine's own interfaces. dotted is
// written only on success, in the form inet_ntop prints.
int StandinLocalBindAddress(const std::string& address, std::string& dotted) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return 0;
    }
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &parsed, text, sizeof(text));
    if ((ntohl(parsed.s_addr) >> 24) != 127) {
        std::vector<std::string> local;
        GetLocalIPv4Addresses(local);
        if (std::find(local.begin(), local.end(), std::string(text)) == local.end()) {
            return 0;
        }
    }
    dotted = text;
    return 1;
}

// Lets the system pick a free port by binding to port 0, then releases it without ever listening.
// The port is not reserved afterwards. 0 means that no port could be obtained.
unsigned short StandinClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    unsigned short port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        socklen_t length = sizeof(address);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    close(fd);
    return port;
}

// One accepted connection, plain or TLS, with bounded reads.
struct CStandinHttpServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    std::string pending; // bytes read but not used yet
    const std::atomic<bool>* stop = nullptr;

    // Reads some bytes into pending; false on close, error, stop or a long idle wait.
    bool ReadSome() {
        char buffer[16384];
        int waited = 0;
        for (;;) {
            if (stop->load()) {
                return false;
            }
            // Bytes that OpenSSL has already decrypted no longer make the socket readable, so
            // polling with some pending could wait for data that is already here.
            if (ssl == nullptr || SSL_pending(ssl) == 0) {
                pollfd pfd{fd, POLLIN, 0};
                int rc = poll(&pfd, 1, 50);
                if (rc < 0 && errno != EINTR) {
                    return false;
                }
                if (rc <= 0) {
                    // Short polls let the stop flag be seen within about 50 ms. 200 empty ones in
                    // a row reach the idle limit.
                    waited += 50;
                    if (waited >= kIdleMillis) {
                        return false;
                    }
                    continue;
                }
            }
            if (ssl) {
                int n = SSL_read(ssl, buffer, sizeof(buffer));
                if (n <= 0) {
                    return false;
                }
                pending.append(buffer, static_cast<size_t>(n));
                return true;
            }
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }

    bool WriteAll(const char* data, size_t size) {
        if (!ssl) {
            return StandinSendAll(fd, data, size);
        }
        size_t done = 0;
        while (done < size) {
            // SSL_write takes an int length, so a large body goes out in pieces of at most 1 MiB.
            int n = SSL_write(ssl, data + done, static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }
};

// Until SetHandler is called, requests are still recorded and get a 404.
CStandinHttpServer::CStandinHttpServer() {
    m_handler = [](const StandinHttpRequest&, StandinHttpResponse& response) {
        response.status = 404;
        response.reason = "Not Found";
    };
}

CStandinHttpServer::~CStandinHttpServer() {
    Stop();
}

// Refused while listening, because the address is read only in Start. A failed call keeps the
// former address.
int CStandinHttpServer::SetBindAddress(const std::string& address) {
    std::string dotted;
    if (m_listener.IsListening() || !StandinLocalBindAddress(address, dotted)) {
        return 0;
    }
    m_bindAddress = dotted;
    return 1;
}

int CStandinHttpServer::Start(unsigned short port, const std::string& certFile, const std::string& keyFile) {
    if (m_listener.IsListening()) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, m_bindAddress.c_str(), &address.sin_addr) != 1) {
        return 0;
    }
    // An empty certFile means plain HTTP. Otherwise both files must load, or Start fails before a
    // socket is opened.
    if (!certFile.empty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (ctx == nullptr) {
            return 0;
        }
        if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            ERR_clear_error();
            SSL_CTX_free(ctx);
            return 0;
        }
        // Set before the listener starts, because Serve looks at m_tls to decide whether a
        // connection begins with a handshake.
        m_tls = ctx;
    }
    if (!m_listener.Start(address, 64, [this](int fd) { Serve(fd); })) {
        // A failed start keeps no TLS context.
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
        m_tls = nullptr;
        return 0;
    }
    // Read back from the listener, since port 0 leaves the choice to the system.
    m_port = m_listener.Port();
    return 1;
}

void CStandinHttpServer::Stop() {
    if (!m_listener.IsListening()) {
        return;
    }
    // The listener stops before the context is freed, because Serve creates its SSL objects from
    // that context.
    m_listener.Stop();
    if (m_tls) {
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
        m_tls = nullptr;
    }
}

void CStandinHttpServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

// Returns a copy, oldest first. Only the latest kKeptRequests are held, as Serve drops the oldest
// to make room.
std::vector<StandinHttpRequest> CStandinHttpServer::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<StandinHttpRequest>(m_requests.begin(), m_requests.end());
}

std::string CStandinHttpServer::LastServerName() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastServerName;
}

void CStandinHttpServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void CStandinHttpServer::Serve(int fd) {
    Connection c;
    c.fd = fd;
    c.stop = m_listener.StopFlag();
    bool ok = true;
    if (m_tls) {
        // The handshake does not go through ReadSome and its polling, so these socket timeouts
        // keep a silent client from blocking SSL_accept for more than 5 seconds per read or write.
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
        c.ssl = SSL_new(static_cast<SSL_CTX*>(m_tls));
        ok = c.ssl != nullptr && SSL_set_fd(c.ssl, fd) == 1 && SSL_accept(c.ssl) == 1;
        if (ok) {
            const char* name = SSL_get_servername(c.ssl, TLSEXT_NAMETYPE_host_name);
            std::lock_guard<std::mutex> lock(m_mutex);
            // A client that sends no server name resets this to "", so the value belongs to the
            // latest successful handshake.
            m_lastServerName = name ? name : "";
        }
    }
    while (ok && !m_listener.IsStopping()) {
        StandinHttpRequest request;
        if (!ReadRequest(c, request)) {
            break;
        }
        Handler handler;
        {
            // The request is recorded before the handler runs. The handler is copied and called
            // outside the lock, so it may itself call Requests() or SetHandler(); a new handler
            // takes effect with the next request.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_requests.size() >= kKeptRequests) {
                m_requests.pop_front();
            }
            m_requests.push_back(request);
            handler = m_handler;
        }
        StandinHttpResponse response;
        handler(request, response);
        if (!WriteResponse(c, request, response)) {
            break;
        }
    }
    if (c.ssl) {
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
    }
    // OpenSSL keeps its error queue per thread, and entries left by this connection could be
    // mistaken for errors of a later one.
    ERR_clear_error();
}

// Takes one request from the front of c.pending. Bytes past its end stay there for the next call,
// so requests sent back to back are not lost. False ends the connection without an answer.
bool CStandinHttpServer::ReadRequest(Connection& c, StandinHttpRequest& request) {
    size_t headEnd;
    while ((headEnd = c.pending.find("\r\n\r\n")) == std::string::npos) {
        if (c.pending.size() > kMaxHead || !c.ReadSome()) {
            return false;
        }
    }
    request.rawHead = c.pending.substr(0, headEnd + 4);
    c.pending.erase(0, headEnd + 4);
    std::string head = request.rawHead.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // The target is what lies between the first and the last space. "GET /a?b=1 HTTP/1.1" gives
    // the target "/a?b=1", path "/a", query "b=1" and version "1.1". A line with fewer than two
    // spaces is refused.
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) {
        return false;
    }
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string protocol = requestLine.substr(sp2 + 1);
    request.version = protocol.rfind("HTTP/", 0) == 0 ? protocol.substr(5) : protocol;
    size_t question = request.target.find('?');
    // Only the path is decoded, and "+" stays a plus in it; the query is kept raw for
    // StandinParseQuery.
    request.path = StandinUrlDecode(request.target.substr(0, question), false);
    request.query = question == std::string::npos ? "" : request.target.substr(question + 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        if (next == std::string::npos) {
            next = head.size();
        }
        std::string line = head.substr(pos, next - pos);
        size_t colon = line.find(':');
        // Lines without a colon are skipped, though rawHead still shows them.
        if (colon != std::string::npos) {
            request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        pos = next + 2;
    }
    // The body length comes from this header alone; without it the body is empty.
    std::string lengthText = request.Header("Content-Length");
    size_t length = 0;
    if (!lengthText.empty()) {
        length = static_cast<size_t>(std::strtoull(lengthText.c_str(), nullptr, 10));
        if (length > kMaxBody) {
            return false;
        }
    }
    // Waits between head and body, so a client with a large body to send meets a slow reader.
    SleepMillis(m_faults.readDelayMillis.load());
    while (c.pending.size() < length) {
        if (!c.ReadSome()) {
            return false;
        }
    }
    request.body = c.pending.substr(0, length);
    c.pending.erase(0, length);
    return true;
}

// Builds the whole answer in memory, then sends it in one or more writes. Returns true only if
// everything was written and the connection may carry another request.
bool CStandinHttpServer::WriteResponse(Connection& c, const StandinHttpRequest&,
                                       StandinHttpResponse& response) {
    SleepMillis(m_faults.delayMillis.load());
    // The delay may have outlasted a Stop, in which case nothing is sent.
    if (m_listener.IsStopping()) {
        return false;
    }
    std::string out;
    bool closeAfter = response.closeAfter;
    // Raw output skips the header, framing and cut-off steps, but the delay above and the split
    // writes below still apply.
    if (response.useRaw) {
        out = response.raw;
        closeAfter = true;
    } else {
        if (m_faults.forceStatus.load() != 0) {
            response.status = m_faults.forceStatus.load();
            response.reason = "Forced";
        }
        // 0 announces a length, 1 sends chunks, and other values mark the end by closing. The
        // chunked switch is tested last, so it wins over noContentLength.
        int framing = response.framing;
        if (m_faults.noContentLength.load()) {
            framing = 2;
        }
        if (m_faults.chunked.load()) {
            framing = 1;
            response.chunkSize = m_faults.chunkSize.load();
        }
        bool lower = response.lowerCaseHeaderNames || m_faults.lowerCaseHeaderNames.load();
        auto name = [lower](const std::string& text) { return lower ? Lower(text) : text; };
        std::string body = response.body;
        int cut = m_faults.cutBodyBytes.load();
        // Compared with the body before chunking. A negative value turns cutting off, and a value
        // not below the body size has no effect.
        bool cutting = cut >= 0 && static_cast<size_t>(cut) < body.size();
        out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        for (const auto& [key, value] : response.headers) {
            out += name(key) + ": " + value + "\r\n";
        }
        if (framing == 0) {
            out += name("Content-Length") + ": " + std::to_string(body.size()) + "\r\n";
        } else if (framing == 1) {
            out += name("Transfer-Encoding") + ": chunked\r\n";
        } else {
            out += name("Connection") + ": close\r\n";
            closeAfter = true;
        }
        out += "\r\n";
        if (framing == 1) {
            // Without a positive chunk size the body is a single chunk. A 10-byte body with size 4
            // goes out as chunks of 4, 4 and 2, then the closing "0" chunk. An empty body has only
            // that last one.
            size_t step = response.chunkSize > 0 ? static_cast<size_t>(response.chunkSize) : body.size();
            std::string chunks;
            for (size_t pos = 0; pos < body.size(); pos += step) {
                size_t n = std::min(step, body.size() - pos);
                char size[32];
                snprintf(size, sizeof(size), "%zx\r\n", n);
                chunks += size + body.substr(pos, n) + "\r\n";
            }
            chunks += "0\r\n\r\n";
            body = chunks;
        }
        // Cut after the headers are built, so they still promise the full body: 10 bytes cut at 4
        // send "Content-Length: 10", 4 bytes and then a close. With chunks, the cut counts bytes
        // of the encoded stream, size lines included.
        if (cutting) {
            body.resize(static_cast<size_t>(cut));
            closeAfter = true;
        }
        out += body;
    }
    // Positions count from the start of the whole output, head included. The response's own list
    // takes precedence over the splitWrites switch, which for 20 bytes cuts at 7 and 14 and so
    // writes 7, 7 and 6.
    std::vector<size_t> cuts = response.splitAt;
    if (m_faults.splitWrites.load() && cuts.empty()) {
        for (size_t pos = 7; pos < out.size(); pos += 7) {
            cuts.push_back(pos);
        }
    }
    size_t done = 0;
    for (size_t at : cuts) {
        // Cuts have to ascend; one at or before the last, or past the end, is skipped so that no
        // write is empty or out of range.
        if (at <= done || at >= out.size()) {
            continue;
        }
        if (!c.WriteAll(out.data() + done, at - done)) {
            return false;
        }
        done = at;
        SleepMillis(response.pauseMillis);
    }
    if (!c.WriteAll(out.data() + done, out.size() - done)) {
        return false;
    }
    return !closeAfter;
}
