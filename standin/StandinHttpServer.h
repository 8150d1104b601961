#pragma once

#include "standin/StandinListener.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// One HTTP/1.1 request as the stand-in received it, bytes unchanged.
struct StandinHttpRequest {
    std::string method;
    std::string target;                                       // as on the request line
    std::string path;                                         // target before "?", percent-decoded
    std::string query;                                        // target after "?", raw
    std::string version;                                      // "1.1"
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order
    std::string rawHead;                                      // request line and headers, with the blank line
    std::string body;

    // First value of a header, name compared without case; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// What a handler answers. With `raw` set the bytes go out exactly as given (malformed replies).
struct StandinHttpResponse {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool useRaw = false;
    std::string raw;
    int framing = 0;   // 0 Content-Length, 1 chunked, 2 until the connection closes
    int chunkSize = 0; // chunked: bytes per chunk (0: one chunk)
    bool lowerCaseHeaderNames = false;
    std::vector<size_t> splitAt; // write the reply in pieces ending at these offsets
    int pauseMillis = 30;        // pause between the pieces
    bool closeAfter = false;
};

// Switches that make the stand-in misbehave the way outside servers do.
struct StandinFaults {
    std::atomic<int> cutBodyBytes{-1};        // >= 0: send only this many body bytes, then close
    std::atomic<bool> noContentLength{false}; // body delimited by closing the connection
    std::atomic<int> delayMillis{0};          // wait before answering
    std::atomic<int> readDelayMillis{0};      // wait before reading a request body (a slow reader)
    std::atomic<bool> chunked{false};         // chunked bodies
    std::atomic<int> chunkSize{0};
    std::atomic<int> forceStatus{0}; // answer with this status instead
    std::atomic<bool> lowerCaseHeaderNames{false};
    std::atomic<bool> splitWrites{false}; // write every reply a few bytes at a time
};

// A small HTTP/1.1 server on 127.0.0.1, or another address of this machine (plain or TLS), that
// hands every request to a handler and keeps a copy of the latest requests it received (so that a
// stand-in serving for days keeps its memory). One thread per connection; keep-alive supported.
class CStandinHttpServer {
public:
    using Handler = std::function<void(const StandinHttpRequest&, StandinHttpResponse&)>;
    // How many of the latest requests Requests() keeps.
    static constexpr size_t kKeptRequests = 256;

    CStandinHttpServer();
    virtual ~CStandinHttpServer();
    CStandinHttpServer(const CStandinHttpServer&) = delete;
    CStandinHttpServer& operator=(const CStandinHttpServer&) = delete;

    // The dotted IPv4 address to listen on from the next Start (127.0.0.1 until set): a loopback
    // address or one of this machine's interface addresses. 0, and the address kept, for anything
    // else or while the server runs.
    int SetBindAddress(const std::string& address);
    std::string BindAddress() const { return m_bindAddress; }
    // port 0 takes a free port; with certificate and key PEM files the server speaks TLS.
    int Start(unsigned short port = 0, const std::string& certFile = "", const std::string& keyFile = "");
    void Stop();
    unsigned short Port() const { return m_port; }
    bool IsTls() const { return m_tls != nullptr; }

    void SetHandler(Handler handler);
    // The latest requests (at most kKeptRequests), oldest first.
    std::vector<StandinHttpRequest> Requests();
    void ClearRequests();
    StandinFaults& Faults() { return m_faults; }
    int ConnectionCount() const { return m_listener.ConnectionCount(); }
    // Connection threads not yet joined.
    int ThreadCount() { return m_listener.ThreadCount(); }
    // The server name (SNI) that the last TLS client asked for.
    std::string LastServerName();

private:
    struct Connection;
    void Serve(int fd);
    bool ReadRequest(Connection& c, StandinHttpRequest& request);
    bool WriteResponse(Connection& c, const StandinHttpRequest& request, StandinHttpResponse& response);

    std::string m_bindAddress = "127.0.0.1";
    unsigned short m_port = 0;
    void* m_tls = nullptr; // SSL_CTX
    std::mutex m_mutex;
    std::deque<StandinHttpRequest> m_requests;
    std::string m_lastServerName;
    Handler m_handler;
    StandinFaults m_faults;
    // Last: its connection threads end before the state they use goes.
    CStandinListener m_listener;
};

// The dotted form of an IPv4 address that a stand-in may listen on: loopback (127.0.0.0/8) or an
// address of one of this machine's interfaces. 0 for anything else (0.0.0.0 and host names too).
int StandinLocalBindAddress(const std::string& address, std::string& dotted);

// A port on 127.0.0.1 where nothing listens (taken free, then released).
unsigned short StandinClosedPort();

// Percent-decoding of a query or form text; "+" is a space when plusIsSpace.
std::string StandinUrlDecode(const std::string& text, bool plusIsSpace);
// name=value pairs of a query or url-encoded form, decoded, in order.
std::vector<std::pair<std::string, std::string>> StandinParseQuery(const std::string& text, bool plusIsSpace);
