/*
 * Receives packages over HTTP, unpacks and records them, and sends back the packed answer of a
 * subclass. The HTTP server passes each request to Handle, which takes the package out of the
 * form, asks ChooseCipher for mode and key, stores the fields as text through Render and lets
 * Answer fill the reply. The fault switches then alter the status, command, echo, MD5 text or
 * announced length. One mutex is held from the cipher choice to the end of the request, so
 * packages are handled one at a time and the overrides and the listener run under that lock.
 */
#include "standin/StandinPackageServer.h"

#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// The parameter's wire bytes read as an unsigned little-endian number of that many bytes.
template <typename T> T WireNumber(const CZYKPackageCtrl& p, const std::wstring& name) {
    std::string bytes;
    T value{};
    // A field that is absent or has another width reads as 0.
    if (p.GetParamBytes(name, bytes) && bytes.size() == sizeof(T)) {
        // Starts at the highest byte and shifts down to the lowest, so the result does not depend
        // on the host's byte order: 2C 01 00 00 gives 0x0000012C, which is 300.
        for (size_t k = sizeof(T); k-- > 0;) {
            value = static_cast<T>((value << 8) | static_cast<uint8_t>(bytes[k]));
        }
    }
    return value;
}

std::wstring Render(const CZYKPackageCtrl& p, const std::wstring& name, int type) {
    wchar_t text[64];
    int i = 0;
    switch (type) {
    case 3:
    case 4:
    case 5:
        return std::to_wstring(WireNumber<uint32_t>(p, name));
    case 8:
        return std::to_wstring(static_cast<int64_t>(WireNumber<uint64_t>(p, name)));
    case 7: {
        // to_chars without a precision gives the shortest text that reads back as the same float,
        // so 0.1f becomes "0.1". It writes no terminating zero, hence the string is built up to
        // result.ptr.
        char shortest[64];
        const auto result = std::to_chars(shortest, shortest + sizeof(shortest),
                                          std::bit_cast<float>(WireNumber<uint32_t>(p, name)));
        return std::wstring(shortest, result.ptr);
    }
    case 0:
        p.GetBool(name, i);
        return std::to_wstring(i);
    case 6:
        p.GetInt(name, i);
        return std::to_wstring(i);
    case 10: {
        double d = 0;
        p.GetDouble(name, d);
        // Seventeen significant digits bring back the same double but are not the shortest text:
        // 0.1 becomes 0.10000000000000001.
        swprintf(text, 64, L"%.17g", d);
        return text;
    }
    case 2: {
        SYSTEMTIME t{};
        p.GetDateTime(name, t);
        // Nothing is zero-padded, and the last number is a count of milliseconds, not a decimal
        // fraction: ".7" means 7 ms.
        swprintf(text, 64, L"%d-%d-%d %d:%d:%d.%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                 t.wMilliseconds);
        return text;
    }
    case 9: {
        const uint8_t* data = nullptr;
        size_t length = 0;
        p.GetBinary(name, data, length);
        std::wstring hex;
        for (size_t k = 0; k < length; ++k) {
            swprintf(text, 64, L"%02x", data[k]);
            hex += text;
        }
        return hex;
    }
    default: {
        std::wstring s;
        p.GetString(name, s);
        return s;
    }
    }
}

} // namespace

// The fields come from a std::map, so they appear sorted by name and not in package order. Command
// 832 with TradeNo T1 gives "832", a tab and "TradeNo=T1".
std::string StandinJournalLine(const StandinPackageRecord& record) {
    std::string line = std::to_string(record.command);
    for (const auto& [name, value] : record.fields) {
        line += "\t" + WideToUtf8(name) + "=" + WideToUtf8(value);
    }
    return line;
}

CStandinPackageServer::CStandinPackageServer() {
    m_Http.SetHandler([this](const StandinHttpRequest& request, StandinHttpResponse& response) {
        Handle(request, response);
    });
}

// The record list and the listener are declared after m_Http and so are destroyed before it; the
// server has to stop while they still exist.
CStandinPackageServer::~CStandinPackageServer() {
    m_Http.Stop();
}

int CStandinPackageServer::Start(unsigned short port) {
    return m_Http.Start(port);
}

void CStandinPackageServer::Stop() {
    m_Http.Stop();
}

std::vector<StandinPackageRecord> CStandinPackageServer::Received() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return std::vector<StandinPackageRecord>(m_Received.begin(), m_Received.end());
}

void CStandinPackageServer::ClearReceived() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Received.clear();
    m_ReceivedCounts.clear();
}

int CStandinPackageServer::ReceivedCount(int command) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    const auto it = m_ReceivedCounts.find(command);
    return it == m_ReceivedCounts.end() ? 0 : it->second;
}

void CStandinPackageServer::SetReceivedListener(ReceivedListener listener) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Listener = std::move(listener);
}

// Does nothing here, so the wrongEcho switch has an effect only in a subclass that overrides this.
void CStandinPackageServer::BreakEcho(int, CZYKPackageCtrl&) {}

int CStandinPackageServer::ExtractFormField(const StandinHttpRequest& request, const std::string& name,
                                            std::string& value) {
    std::string type = request.Header("Content-Type");
    size_t b = type.find("boundary=");
    if (b == std::string::npos) {
        return 0;
    }
    std::string delimiter = "--" + type.substr(b + 9);
    std::string marker = "name=\"" + name + "\"";
    size_t at = request.body.find(marker);
    if (at == std::string::npos) {
        return 0;
    }
    size_t start = request.body.find("\r\n\r\n", at);
    if (start == std::string::npos) {
        return 0;
    }
    start += 4;
    // The line break before the delimiter belongs to the delimiter, so it is searched for together
    // with it and stays out of the value. The value may hold zero bytes, since only positions in
    // the string are used.
    size_t end = request.body.find("\r\n" + delimiter, start);
    if (end == std::string::npos) {
        return 0;
    }
    value = request.body.substr(start, end - start);
    return 1;
}

void CStandinPackageServer::Handle(const StandinHttpRequest& request, StandinHttpResponse& response) {
    std::string bytes;
    // The length check has to come before the reads at fixed header offsets below.
    if (request.method != "POST" || request.path != "/API" ||
        !ExtractFormField(request, "ZYKPROTOCOL", bytes) || bytes.size() < CZYKPackageCtrl::kHeaderSize) {
        response.status = 400;
        response.reason = "Bad Request";
        return;
    }
    int32_t command = 0;
    memcpy(&command, bytes.data() + 44, 4);
    // The identity field need not end in a zero: strnlen stops after 35 bytes at the latest.
    std::wstring identity = NarrowToWide(std::string(bytes.data() + 8, strnlen(bytes.data() + 8, 35)));

    // The mutex is not recursive, so ChooseCipher, Answer and the listener must not call Received,
    // ReceivedCount or anything else that locks it.
    std::lock_guard<std::mutex> guard(m_Mutex);
    int mode = 0;
    std::wstring key;
    ChooseCipher(command, identity, mode, key);

    CZYKPackageCtrl in;
    CZYKPackageCtrl out;
    in.Init();
    out.Init();
    out.ResetHeader();
    out.SetCommand(command);
    // This status stays when the package cannot be unpacked. Nothing is recorded and Answer is not
    // called then, but a reply is still packed and sent.
    int status = 8;
    if (in.Unpack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), key, mode)) {
        StandinPackageRecord record;
        record.command = in.GetCommand();
        record.status = in.GetStatus();
        record.mode = mode;
        record.identity = in.GetIdentity();
        std::wstring name;
        int type = 0;
        for (int i = 0; in.GetParamAt(i, name, type); ++i) {
            record.fields[name] = Render(in, name, type);
            record.types[name] = type;
        }
        // The listener has to run before the record is moved into the list below.
        if (m_Listener) {
            m_Listener(record);
        }
        ++m_ReceivedCounts[record.command];
        // Only the list is bounded, not the counts: after 300 packages of one command the list
        // holds 256 and the count is 300.
        if (m_Received.size() >= kKeptPackages) {
            m_Received.pop_front();
        }
        m_Received.push_back(std::move(record));
        status = Answer(in, out);
    }

    bool faulted = m_Faults.onlyCommand.load() == 0 || m_Faults.onlyCommand.load() == command;
    // Answer has already run, so a forced status changes what the client is told but not what the
    // subclass did.
    if (faulted && m_Faults.forceStatus.load() != 0) {
        status = m_Faults.forceStatus.load();
    }
    out.SetStatus(status);
    if (faulted && m_Faults.wrongCommand.load()) {
        out.SetCommand(command + 1);
    }
    if (faulted && m_Faults.wrongEcho.load()) {
        BreakEcho(command, out);
    }
    size_t size = 0;
    // The first call has no buffer and only yields the size; the second one writes the package.
    out.Pack(nullptr, 0, size, mode, key);
    std::string reply(size, '\0');
    if (!out.Pack(reinterpret_cast<uint8_t*>(reply.data()), reply.size(), size, mode, key)) {
        size = 0;
    }
    reply.resize(size);
    if (faulted && m_Faults.badMd5.load() && reply.size() > 72) {
        // Done on the packed bytes. Swapping to '1' or '0' makes the character differ whatever it
        // was.
        reply[72] = reply[72] == '0' ? '1' : '0';
    }
    in.Clear();
    in.Uninit();
    out.Clear();
    out.Uninit();

    response.headers.push_back({"Content-Type", "application/octet-stream"});
    int64_t announced = m_Faults.announceLength.load();
    if (faulted && announced != 0) {
        response.useRaw = true;
        // The raw reply carries a length that need not match the body: with 1000 announced and 200
        // bytes sent, the client waits for 800 more.
        response.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(announced) + "\r\n\r\n" + reply;
        return;
    }
    response.body = std::move(reply);
}
