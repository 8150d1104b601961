/*
 * Answers package requests posted to "/API" and can spoil the replies on demand. Handle reads the
 * plain header first, because the resolver needs the identity and command to pick the key and mode
 * that unpack the body. The handler then fills a reply, the faults alter it, and it is packed with
 * the same key and mode. Edits to named fields are guarded by the faults' own mutex, while the
 * callbacks and the command log are under the endpoint's.
 */
#include "standin/StandinPackageEndpoint.h"

#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"
#include "standin/StandinFileServer.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

void StandinPackageFaults::OverrideText(const std::wstring& name, const std::wstring& value) {
    std::lock_guard<std::mutex> guard(mutex);
    textOverrides[name] = value;
}

void StandinPackageFaults::OverrideInt(const std::wstring& name, int value) {
    std::lock_guard<std::mutex> guard(mutex);
    intOverrides[name] = value;
}

void StandinPackageFaults::DropField(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(mutex);
    dropped.insert(name);
}

void StandinPackageFaults::ClearEdits() {
    std::lock_guard<std::mutex> guard(mutex);
    textOverrides.clear();
    intOverrides.clear();
    dropped.clear();
}

void StandinPackageFaults::Reset() {
    wrongCommand = 0;
    forceStatus = 0;
    badMd5 = 0;
    wrongEcho = 0;
    // ClearEdits locks the mutex itself, and std::mutex is not recursive, so Reset must not hold
    // it here.
    ClearEdits();
}

namespace {

// Ties Clear and Uninit to scope, so the early returns in Handle still release the package.
struct PackageHolder {
    CZYKPackageCtrl package;
    PackageHolder() { package.Init(); }
    ~PackageHolder() {
        package.Clear();
        package.Uninit();
    }
};

// Copies the readable parameters of one package into another, leaving out the named ones.
void CopyParams(const CZYKPackageCtrl& from, CZYKPackageCtrl& to, const std::set<std::wstring>& leaveOut) {
    for (int i = 0; i < from.GetParamCount(); ++i) {
        std::wstring name;
        int type = 0;
        if (!from.GetParamAt(i, name, type) || leaveOut.count(name) != 0)
            continue;
        switch (type) {
        case 0: {
            int v = 0;
            if (from.GetBool(name, v))
                to.SetBool(name, v);
            break;
        }
        case 1: {
            std::wstring v;
            if (from.GetString(name, v))
                to.SetString(name, v);
            break;
        }
        case 2: {
            SYSTEMTIME v{};
            if (from.GetDateTime(name, v))
                to.SetDateTime(name, v);
            break;
        }
        case 6: {
            int v = 0;
            if (from.GetInt(name, v))
                to.SetInt(name, v);
            break;
        }
        case 9: {
            const uint8_t* data = nullptr;
            size_t length = 0;
            if (from.GetBinary(name, data, length))
                to.SetBinary(name, data, length);
            break;
        }
        case 10: {
            double v = 0;
            if (from.GetDouble(name, v))
                to.SetDouble(name, v);
            break;
        }
        // Parameters of other types are not carried over, so a reply rebuilt to drop one field
        // loses these as well.
        default:
            break;
        }
    }
}

} // namespace

CStandinPackageEndpoint::CStandinPackageEndpoint() {
    m_server.SetHandler([this](const StandinHttpRequest& request, StandinHttpResponse& response) {
        Handle(request, response);
    });
}

CStandinPackageEndpoint::~CStandinPackageEndpoint() {
    // The server's handler captures this, so the server stops before the members that Handle uses
    // are destroyed.
    m_server.Stop();
}

int CStandinPackageEndpoint::Start(unsigned short port) {
    return m_server.Start(port);
}

void CStandinPackageEndpoint::SetKeyResolver(KeyResolver resolver) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_resolver = std::move(resolver);
}

void CStandinPackageEndpoint::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_handler = std::move(handler);
}

std::vector<int> CStandinPackageEndpoint::Commands() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_commands;
}

int CStandinPackageEndpoint::PeekHeader(const std::string& bytes, std::wstring& identity, int& command) {
    if (bytes.size() < CZYKPackageCtrl::kHeaderSize || bytes.compare(0, 8, "#ZYKPKG{") != 0)
        return 0;
    // The identity ends at the first zero byte or after 35 bytes, so a field without a terminator
    // does not run into what follows.
    std::string narrow(bytes.data() + 8, strnlen(bytes.data() + 8, 35));
    identity = NarrowToWide(narrow);
    int32_t value = 0;
    // Copied rather than cast, since the text buffer promises no alignment for an int32_t. The
    // bytes are taken in the host's order.
    std::memcpy(&value, bytes.data() + 44, 4);
    command = value;
    return 1;
}

void CStandinPackageEndpoint::ApplyEdits(CZYKPackageCtrl& reply, const CZYKPackageCtrl& request) {
    // Session "abc" and account 7 come back as "abcX" and 8. The overrides below run later, so
    // they win for the same names.
    if (m_faults.wrongEcho) {
        std::wstring session;
        request.GetString(L"UserSessionID", session);
        int account = 0;
        request.GetInt(L"UserAccountID", account);
        reply.SetString(L"UserSessionID", session + L"X");
        reply.SetInt(L"UserAccountID", account + 1);
    }
    std::lock_guard<std::mutex> guard(m_faults.mutex);
    for (const auto& [name, value] : m_faults.textOverrides)
        reply.SetString(name, value);
    for (const auto& [name, value] : m_faults.intOverrides)
        reply.SetInt(name, value);
}

void CStandinPackageEndpoint::Handle(const StandinHttpRequest& request, StandinHttpResponse& response) {
    int now = ++m_concurrent;
    int seen = m_maxConcurrent.load();
    // Raises the recorded peak without a lock. A failed exchange reloads seen: with now 3 and seen
    // 2, if another thread stores 4 first, seen becomes 4 and the loop ends.
    while (now > seen && !m_maxConcurrent.compare_exchange_weak(seen, now)) {
    }
    // Lowers the count on every way out of Handle, including the error returns.
    struct Leave {
        std::atomic<int>& count;
        ~Leave() { --count; }
    } leave{m_concurrent};
    ++m_requests;
    // The wait comes after the count went up, so held requests overlap and show in the peak.
    if (holdMillis > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMillis.load()));

    response.headers.push_back({"Content-Type", "application/octet-stream"});
    std::vector<StandinFormPart> parts;
    const StandinFormPart* field = nullptr;
    if (request.method == "POST" && request.path == "/API" &&
        StandinParseMultipart(request.Header("Content-Type"), request.body, parts)) {
        for (const StandinFormPart& part : parts) {
            // When the name occurs more than once, the last part wins. The pointer refers into
            // parts, which must not change afterwards.
            if (part.name == "ZYKPROTOCOL")
                field = &part;
        }
    }
    std::wstring identity;
    int command = 0;
    if (field == nullptr || !PeekHeader(field->data, identity, command)) {
        response.status = 400;
        response.reason = "Bad Request";
        return;
    }

    KeyResolver resolver;
    Handler handler;
    {
        // The callbacks are copied so that they run without the lock; a slow one does not block
        // other requests. The command is logged even when the resolver then refuses it.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_commands.push_back(command);
        resolver = m_resolver;
        handler = m_handler;
    }
    std::wstring key;
    int mode = 0;
    // Without a resolver, the key stays empty and the mode 0.
    if (resolver && !resolver(identity, command, key, mode)) {
        response.status = 403;
        response.reason = "Forbidden";
        return;
    }

    PackageHolder in;
    if (!in.package.Unpack(reinterpret_cast<const uint8_t*>(field->data.data()), field->data.size(), key,
                           mode)) {
        response.status = 400;
        response.reason = "Bad Request";
        return;
    }
    PackageHolder out;
    out.package.ResetHeader();
    out.package.SetCommand(in.package.GetCommand());
    // Set before the handler runs, so a handler that leaves the status alone gets the field edits,
    // and one that sets another status skips them.
    out.package.SetStatus(3);
    if (handler)
        handler(in.package, out.package);

    CZYKPackageCtrl* reply = &out.package;
    std::unique_ptr<PackageHolder> filtered;
    // The handler has already run, but its fields are discarded: the reply is a fresh package with
    // only the forced status and the command.
    if (m_faults.forceStatus != 0) {
        filtered = std::make_unique<PackageHolder>();
        filtered->package.ResetHeader();
        filtered->package.SetStatus(m_faults.forceStatus);
        reply = &filtered->package;
    } else if (out.package.GetStatus() == 3) {
        // Edits come before the drop, so a field that is both overridden and dropped is missing
        // from the reply.
        ApplyEdits(out.package, in.package);
        std::set<std::wstring> dropped;
        {
            std::lock_guard<std::mutex> guard(m_faults.mutex);
            dropped = m_faults.dropped;
        }
        if (!dropped.empty()) {
            filtered = std::make_unique<PackageHolder>();
            filtered->package.ResetHeader();
            filtered->package.SetStatus(3);
            CopyParams(out.package, filtered->package, dropped);
            reply = &filtered->package;
        }
    }
    // Set last because a rebuilt package has no command yet. It follows the request, whatever the
    // handler set: command 12 is answered with 12, or 13 under wrongCommand.
    reply->SetCommand(in.package.GetCommand() + (m_faults.wrongCommand ? 1 : 0));

    size_t needed = 0;
    // The first call has no buffer and only yields the size needed; the second one writes, and the
    // text is then cut to the bytes written.
    reply->Pack(nullptr, 0, needed, mode, key);
    std::string bytes(needed, '\0');
    size_t written = 0;
    if (!reply->Pack(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), written, mode, key)) {
        response.status = 500;
        response.reason = "Internal Server Error";
        return;
    }
    bytes.resize(written);
    // Done after packing, so that Pack cannot account for the change. A '0' becomes '1' and
    // anything else '0', so the byte always differs.
    if (m_faults.badMd5 && bytes.size() > 72)
        bytes[72] = bytes[72] == '0' ? '1' : '0';
    response.body = std::move(bytes);
}
