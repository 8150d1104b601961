#pragma once

#include "foundation/VarMemoryPoolCtrl.h"
#include "protocol/ZYKPackageCtrl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CHTTPClientCtrl;

// What the engines of the operator's servers share: the server address, the HTTP client, the
// request buffers and the request cycle (one POST of one package to "/API" in the form field
// ZYKPROTOCOL, one package back, a connection per request). Requests are serialised by a lock, so
// callers on several threads wait their turn.
class CNetWorkEngineBase {
public:
    // Replies that announce more bytes than this are refused with code 7.
    static constexpr int64_t kMaxReplyBytes = 64LL << 20;

    CNetWorkEngineBase();
    virtual ~CNetWorkEngineBase();
    CNetWorkEngineBase(const CNetWorkEngineBase&) = delete;
    CNetWorkEngineBase& operator=(const CNetWorkEngineBase&) = delete;

    // The two trailing texts go to the HTTP client's connect, which does not use them.
    int SetServer(std::wstring host, int port, std::wstring text1, std::wstring text2);
    // Destroys the HTTP client, forgets the pool, not ready; 1.
    int Uninit();
    // Send and receive time-out of the following requests, in milliseconds; 0 when not ready.
    int SetTimeout(int milliseconds);
    int IsReady() const { return m_Ready; }

    // Packs the package into a buffer sized by Pack's size query, from the pool (or the heap
    // without one). On failure the buffer is given back and buffer and written are null and 0.
    int Serialize(CZYKPackageCtrl* package, int mode, std::wstring key, uint8_t*& buffer, size_t& bufferSize,
                  size_t& written);
    // Gives a Serialize buffer back and zeroes both; 1.
    int FreeBuffer(uint8_t*& buffer, size_t& bufferSize);
    // code := 3 connected, 5 not.
    int Connect(int& code);
    int Disconnect();

protected:
    // Fills the request package (command, status, fields); 0 when a value cannot be sent.
    using Builder = std::function<int(CZYKPackageCtrl& request, int code)>;
    // Runs after a reply with status 3: checks the echoed fields and copies the reply fields;
    // 0 for a mismatch (code 12).
    using ReplyReader = std::function<int(const CZYKPackageCtrl& reply)>;
    // Runs after a reply of the request's command whose status is not 3, for requests that take
    // the server's explanation of a refusal; the status stays the result code.
    using RefusalReader = std::function<void(const CZYKPackageCtrl& reply, int status)>;

    // A Builder that calls a protocol builder with the given values, then the status and the
    // request (the order of the cloud and payment-service builders). The values are held by
    // reference: use the Builder within the statement that makes it.
    template <class... Params, class... Values>
    static auto Build(int (*build)(Params...), const Values&... values) {
        return [build, &values...](CZYKPackageCtrl& request, int status) {
            return build(values..., status, &request);
        };
    }
    // The same for builders that take the request and the status first (support and account servers).
    template <class... Params, class... Values>
    static auto BuildInto(int (*build)(CZYKPackageCtrl&, int, Params...), const Values&... values) {
        return [build, &values...](CZYKPackageCtrl& request, int status) {
            return build(request, status, values...);
        };
    }

    int InitEngine(CVarMemoryPoolCtrl* pool, int timeoutMilliseconds);
    // One request through the whole cycle. The caller holds m_Lock. Returns 1 only for a reply with
    // status 3 that passed the reader; code holds the result in every case but "not ready". A reply
    // of the right command with another status goes to readRefusal, when one is given.
    int RunRequest(int mode, const std::wstring& key, const std::wstring& identity, const Builder& build,
                   const ReplyReader& read, int& code, bool replyFromPool,
                   const RefusalReader& readRefusal = RefusalReader());

    std::recursive_mutex m_Lock;
    int m_Ready = 0;
    std::wstring m_Host;
    int m_Port = 0;
    std::wstring m_Text1;
    std::wstring m_Text2;
    CHTTPClientCtrl* m_HttpClient = nullptr;
    CVarMemoryPoolCtrl* m_Pool = nullptr;

private:
    // Reads the whole reply body; 0 for a missing or oversized length or a short body.
    int ReceiveReply(uint8_t*& body, size_t& length, bool fromPool);
    void FreeReply(uint8_t*& body, size_t& length, bool fromPool);
};
