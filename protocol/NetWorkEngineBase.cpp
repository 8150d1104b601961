/*
 * Carries one request at a time to a server: the package is packed into a buffer, posted over a
 * new connection, and the answer is read whole, unpacked and handed to the caller's reader.
 * RunRequest drives the cycle and calls Connect, Serialize and ReceiveReply in that order, then
 * gives everything back in one clean-up at its end. InitEngine has to succeed before a request can
 * run, and Uninit ends that state. The client, the pool and the server address are shared by all
 * requests, so RunRequest relies on its caller holding m_Lock.
 */
#include "protocol/NetWorkEngineBase.h"

#include "netclients/HTTPClientCtrl.h"
#include "protocol/NetProtocolCommon.h"

#include <cstring>
#include <limits>
#include <memory>

CNetWorkEngineBase::CNetWorkEngineBase() = default;

CNetWorkEngineBase::~CNetWorkEngineBase() {
    // The owner calls Uninit first; a client left behind is still released.
    if (m_HttpClient != nullptr) {
        m_HttpClient->Destroy();
        delete m_HttpClient;
    }
}

int CNetWorkEngineBase::SetServer(std::wstring host, int port, std::wstring text1, std::wstring text2) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Host = std::move(host);
    m_Port = port;
    m_Text1 = std::move(text1);
    m_Text2 = std::move(text2);
    return 1;
}

// A repeated call keeps the existing client and only replaces its time-out and the pool. The
// unique_ptr holds the new client until Create has succeeded, so a failed Create deletes it and
// leaves m_HttpClient null.
int CNetWorkEngineBase::InitEngine(CVarMemoryPoolCtrl* pool, int timeoutMilliseconds) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_HttpClient == nullptr) {
        auto client = std::make_unique<CHTTPClientCtrl>();
        if (!client->Create(0, 0)) {
            return 0;
        }
        m_HttpClient = client.release();
    }
    m_HttpClient->SetTimeout(timeoutMilliseconds);
    m_Pool = pool;
    m_Ready = 1;
    return 1;
}

int CNetWorkEngineBase::Uninit() {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_HttpClient != nullptr) {
        m_HttpClient->Destroy();
        delete m_HttpClient;
        m_HttpClient = nullptr;
    }
    m_Pool = nullptr;
    m_Ready = 0;
    return 1;
}

int CNetWorkEngineBase::SetTimeout(int milliseconds) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Ready || m_HttpClient == nullptr) {
        return 0;
    }
    return m_HttpClient->SetTimeout(milliseconds);
}

// Pack runs twice: with a null buffer it only reports the size needed, then it fills a block of
// that size. Mode and key must be the same in both calls, or the size would not fit the content.
int CNetWorkEngineBase::Serialize(CZYKPackageCtrl* package, int mode, std::wstring key, uint8_t*& buffer,
                                  size_t& bufferSize, size_t& written) {
    buffer = nullptr;
    written = 0;
    size_t needed = 0;
    // The upper limit is there because the pool takes its sizes as unsigned; a larger size would
    // be cut by the cast below.
    if (package == nullptr || !package->Pack(nullptr, 0, needed, mode, key) || needed == 0 ||
        needed > std::numeric_limits<unsigned>::max()) {
        return 0;
    }
    uint8_t* block = nullptr;
    if (m_Pool != nullptr) {
        block = static_cast<uint8_t*>(m_Pool->Alloc(static_cast<unsigned>(needed)));
        if (block == nullptr) {
            return 0;
        }
        memset(block, 0, needed);
    } else {
        block = new uint8_t[needed]();
    }
    size_t size = needed;
    size_t length = 0;
    if (!package->Pack(block, size, length, mode, key)) {
        FreeBuffer(block, size);
        return 0;
    }
    buffer = block;
    // Two sizes go back: bufferSize is what was allocated and is needed to free the block, written
    // is what Pack produced and is what gets sent.
    bufferSize = size;
    written = length;
    return 1;
}

// Whether the block goes to the pool or the heap is decided by m_Pool as it is now, so a buffer
// must be given back before Uninit or InitEngine changes the pool. The content is zeroed first
// because it holds a packed request. Calling it again is harmless, as both arguments are null and
// 0 afterwards.
int CNetWorkEngineBase::FreeBuffer(uint8_t*& buffer, size_t& bufferSize) {
    if (buffer != nullptr && bufferSize != 0) {
        memset(buffer, 0, bufferSize);
        if (m_Pool != nullptr) {
            m_Pool->Free(buffer, static_cast<unsigned>(bufferSize));
        } else {
            delete[] buffer;
        }
    }
    buffer = nullptr;
    bufferSize = 0;
    return 1;
}

int CNetWorkEngineBase::Connect(int& code) {
    if (m_HttpClient == nullptr) {
        code = NetResult_ConnectFailed;
        return 0;
    }
    int ok = m_HttpClient->Connect(m_Host, static_cast<unsigned short>(m_Port), m_Text1, m_Text2);
    code = ok ? NetResult_Success : NetResult_ConnectFailed;
    return ok;
}

int CNetWorkEngineBase::Disconnect() {
    return m_HttpClient == nullptr ? 0 : m_HttpClient->Disconnect();
}

// On failure body and length may still describe an allocated block; the caller hands them to
// FreeReply in either case. The client must exist, as it is not checked here.
int CNetWorkEngineBase::ReceiveReply(uint8_t*& body, size_t& length, bool fromPool) {
    body = nullptr;
    length = 0;
    int announced = 0;
    m_HttpClient->GetResponseContentLength(announced);
    // With the limit of 64 << 20, a reply of 67108864 bytes is still accepted and one of 67108865
    // is refused before anything is allocated.
    if (announced <= 0 || static_cast<int64_t>(announced) > kMaxReplyBytes) {
        return 0;
    }
    size_t total = static_cast<size_t>(announced);
    if (fromPool && m_Pool != nullptr) {
        body = static_cast<uint8_t*>(m_Pool->Alloc(static_cast<unsigned>(total)));
        if (body == nullptr) {
            return 0;
        }
        memset(body, 0, total);
    } else {
        body = new uint8_t[total]();
    }
    length = total;
    size_t got = 0;
    int finished = 0;
    // The body may come in pieces: with 1000 bytes announced, reads of 600 and 400 end with got at
    // 1000 and succeed, while an end after 600 returns 0.
    while (!finished) {
        unsigned received = 0;
        if (!m_HttpClient->ReceiveResponseBody(body + got, static_cast<unsigned>(total - got), received,
                                               finished)) {
            return 0;
        }
        got += received;
        // Without this check a read that brings nothing would loop for ever, and a full buffer
        // would be read into again with no room left.
        if (!finished && (received == 0 || got >= total)) {
            return 0;
        }
    }
    return got == total ? 1 : 0;
}

// fromPool must have the value given to ReceiveReply, and the pool must be unchanged, or the block
// goes back to the wrong allocator.
void CNetWorkEngineBase::FreeReply(uint8_t*& body, size_t& length, bool fromPool) {
    if (body == nullptr) {
        return;
    }
    if (fromPool && m_Pool != nullptr) {
        m_Pool->Free(body, static_cast<unsigned>(length));
    } else {
        delete[] body;
    }
    body = nullptr;
    length = 0;
}

int CNetWorkEngineBase::RunRequest(int mode, const std::wstring& key, const std::wstring& identity,
                                   const Builder& build, const ReplyReader& read, int& code,
                                   bool replyFromPool) {
    // This is the one exit that leaves code untouched, so callers that need a result code must
    // start with a known value.
    if (!m_Ready || m_HttpClient == nullptr) {
        return 0;
    }
    if (!Connect(code)) {
        return 0;
    }
    m_HttpClient->OpenRequest(L"/API", 1, L"1.1");

    int result = 0;
    // These start empty so that the clean-up can run whichever step failed: FreeBuffer and
    // FreeReply free nothing for a null pointer.
    uint8_t* requestBuffer = nullptr;
    size_t requestSize = 0;
    size_t requestLength = 0;
    uint8_t* replyBuffer = nullptr;
    size_t replyLength = 0;
    auto request = std::make_unique<CZYKPackageCtrl>();
    std::unique_ptr<CZYKPackageCtrl> reply;
    request->Init();
    request->ResetHeader();
    if (!identity.empty()) {
        request->SetIdentity(identity);
    }
    // Connect has just set code to success, and that value is what the builder receives as the
    // request's status. A failed build skips Serialize.
    if (!build(*request, code) ||
        !Serialize(request.get(), mode, key, requestBuffer, requestSize, requestLength)) {
        // A value the package cannot carry, or a cipher that refuses the session key: nothing is sent.
        code = NetResult_RequestParamError;
    } else if (!m_HttpClient->AddFormData(L"ZYKPROTOCOL", requestBuffer, static_cast<int>(requestLength)) ||
               !m_HttpClient->SendRequestHeader() || !m_HttpClient->SendRequestBody()) {
        code = NetResult_SendFailed;
    } else if (!m_HttpClient->ReceiveResponseHeader() ||
               !ReceiveReply(replyBuffer, replyLength, replyFromPool)) {
        code = NetResult_ReceiveFailed;
    } else {
        reply = std::make_unique<CZYKPackageCtrl>();
        reply->Init();
        if (!reply->Unpack(replyBuffer, replyLength, key, mode)) {
            // A reply that unpacks correctly but carries another command is not the answer to this
            // request, so its status is not looked at.
            code = NetResult_DataBroken;
        } else if (reply->GetCommand() != request->GetCommand()) {
            code = NetResult_ReplyParamError;
        } else {
            // The server's own status becomes the result code. The reader runs only for success,
            // so the caller's outputs stay as they were after a refusal.
            code = reply->GetStatus();
            if (code == NetResult_Success) {
                if (read(*reply)) {
                    result = 1;
                } else {
                    code = NetResult_ReplyParamError;
                }
            }
        }
    }

    // Each outcome after the connect arrives here, because the branches above set code instead of
    // returning. A new failure case should do the same, or the connection and both buffers are
    // left behind.
    m_HttpClient->ResetRequest();
    m_HttpClient->Disconnect();
    FreeBuffer(requestBuffer, requestSize);
    FreeReply(replyBuffer, replyLength, replyFromPool);
    request->Clear();
    request->Uninit();
    if (reply) {
        reply->Clear();
        reply->Uninit();
    }
    return result;
}
