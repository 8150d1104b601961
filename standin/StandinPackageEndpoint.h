#pragma once

#include "standin/StandinHttpServer.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

class CZYKPackageCtrl;

// Switches that make a package server misbehave: the reply of another command, a given status,
// a damaged MD5, reply fields replaced, given another value or left out. The transport faults
// (delay, cut body, no Content-Length) are those of the HTTP server underneath.
struct StandinPackageFaults {
    std::atomic<int> wrongCommand{0}; // reply with the request's command + 1
    std::atomic<int> forceStatus{0};  // reply with this status and no fields (0: off)
    std::atomic<int> badMd5{0};       // damage the MD5 text of the reply
    std::atomic<int> wrongEcho{0};    // echo another UserSessionID and UserAccountID

    // Applied to every reply with status 3 after the handler ran. Thread-safe.
    void OverrideText(const std::wstring& name, const std::wstring& value);
    void OverrideInt(const std::wstring& name, int value);
    void DropField(const std::wstring& name);
    void ClearEdits();
    void Reset();

    std::mutex mutex;
    std::map<std::wstring, std::wstring> textOverrides;
    std::map<std::wstring, int> intOverrides;
    std::set<std::wstring> dropped;
};

// A server that speaks the package protocol over HTTP: it takes the package from the form field
// ZYKPROTOCOL of a POST to "/API", unpacks it with the key and mode that the key resolver gives for
// the sender's identity, lets the handler fill the reply (preset to the request's command and
// status 3) and sends the reply packed with the same key and mode.
class CStandinPackageEndpoint {
public:
    // Fills key and mode for a request from this identity and command; 0 refuses the request
    // (answered with HTTP 403 and no package).
    using KeyResolver =
        std::function<int(const std::wstring& identity, int command, std::wstring& key, int& mode)>;
    // Fills the reply; its result is ignored.
    using Handler = std::function<void(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply)>;

    CStandinPackageEndpoint();
    virtual ~CStandinPackageEndpoint();
    CStandinPackageEndpoint(const CStandinPackageEndpoint&) = delete;
    CStandinPackageEndpoint& operator=(const CStandinPackageEndpoint&) = delete;

    int Start(unsigned short port = 0);
    void Stop() { m_server.Stop(); }
    unsigned short Port() const { return m_server.Port(); }
    CStandinHttpServer& Server() { return m_server; }
    StandinPackageFaults& Faults() { return m_faults; }

    void SetKeyResolver(KeyResolver resolver);
    void SetHandler(Handler handler);

    // Requests answered so far, and the most that were ever being answered at one time.
    int RequestCount() const { return m_requests.load(); }
    int MaxConcurrent() const { return m_maxConcurrent.load(); }
    // The commands of the requests received, in arrival order.
    std::vector<int> Commands();
    // Each request is held this long before it is answered (counts as being answered).
    std::atomic<int> holdMillis{0};

    // The sender identity and command of a packed request, read from its header; 0 when the bytes
    // are no package.
    static int PeekHeader(const std::string& bytes, std::wstring& identity, int& command);

private:
    void Handle(const StandinHttpRequest& request, StandinHttpResponse& response);
    void ApplyEdits(CZYKPackageCtrl& reply, const CZYKPackageCtrl& request);

    CStandinHttpServer m_server;
    StandinPackageFaults m_faults;
    std::mutex m_mutex;
    KeyResolver m_resolver;
    Handler m_handler;
    std::vector<int> m_commands;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_concurrent{0};
    std::atomic<int> m_maxConcurrent{0};
};
