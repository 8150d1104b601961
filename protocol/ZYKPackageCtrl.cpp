/*
 * Holds named, typed parameters and a small header, and converts them to and from one framed byte
 * package. The setters go through Take, which finds or creates a parameter, and the getters
 * through Find; both refuse until Init has run. Pack writes the parameters in map order, enciphers
 * them and frames the result with markers, lengths and a digest. Unpack checks that frame first,
 * deciphers, and stores each record through the same setters. It adds to the parameters already
 * present, so call Clear before reusing an object for another package.
 */
#include "protocol/ZYKPackageCtrl.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/TextHelpers.h"
#include "protocol/PackageCipher.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Both markers are eight bytes without a closing zero, so compare and copy them by length, not as
// C strings.
const char kStartMarker[8] = {'#', 'Z', 'Y', 'K', 'P', 'K', 'G', '{'};
const char kEndMarker[8] = {'}', 'Z', 'Y', 'K', 'P', 'K', 'G', '$'};

// Byte offsets in the header, all part of the wire format. The identity fills bytes 8 to 42; byte
// 43 stays zero, which puts the command at 44. The eight-byte time runs from 56 to 63, directly
// before the count.
constexpr size_t kOffIdentity = 8;
constexpr size_t kIdentityField = 35; // the identity and its zero byte
constexpr size_t kOffCommand = 44;
constexpr size_t kOffReserved = 48;
constexpr size_t kOffStatus = 52;
constexpr size_t kOffTime = 56;
constexpr size_t kOffCount = 64;
constexpr size_t kOffLength = 68;
constexpr size_t kOffMd5 = 72;

// Writes the lowest byte first whatever the host's byte order: 0x0105 in four bytes becomes 05 01
// 00 00. The shift limits bytes to 8.
void PutLE(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t GetLE(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The cast comes before the shift because a uint8_t would be promoted to int, too narrow
        // for the shifts of an eight-byte value.
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

// The text at p up to its first zero byte, at most max bytes.
std::string TextUpToZero(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0) {
        ++n;
    }
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The value length a fixed-size type must carry; 0 for texts, blocks and unknown types.
size_t FixedValueLength(int type) {
    switch (type) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return 4;
    case 2:
        return 16;
    case 8:
    case 10:
        return 8;
    default:
        return 0;
    }
}

// Zeroes a work buffer before it is released: it held the plain payload.
struct WipedBuffer {
    explicit WipedBuffer(size_t n) : bytes(n, 0) {}
    ~WipedBuffer() {
        if (!bytes.empty()) {
            // The volatile pointer keeps the compiler from dropping these writes as useless just
            // before the memory is released.
            volatile uint8_t* p = bytes.data();
            for (size_t i = 0; i < bytes.size(); ++i) {
                p[i] = 0;
            }
        }
    }
    std::vector<uint8_t> bytes;
};

} // namespace

CZYKPackageCtrl::CZYKPackageCtrl() = default;

CZYKPackageCtrl::~CZYKPackageCtrl() = default;

int CZYKPackageCtrl::Init() {
    // A repeated Init keeps the existing map and its parameters.
    if (m_Params == nullptr) {
        m_Params = new CMapCtrl<std::wstring, CZYKPackageParam*>();
    }
    m_Ready = 1;
    return 1;
}

int CZYKPackageCtrl::Uninit() {
    delete m_Params;
    m_Params = nullptr;
    m_Ready = 0;
    return 1;
}

// Stamps the current time for a new message and leaves the parameters and identity in place; Clear
// instead zeroes the time and deletes the parameters. Neither touches the identity.
int CZYKPackageCtrl::ResetHeader() {
    GetNowTime(m_Time);
    m_Command = 0;
    m_Status = 0;
    return 1;
}

int CZYKPackageCtrl::Clear() {
    m_Time = SYSTEMTIME{};
    m_Command = 0;
    m_Status = 0;
    DeleteParams();
    return 1;
}

int CZYKPackageCtrl::DeleteParams() {
    if (m_Params == nullptr) {
        return 1;
    }
    std::wstring name;
    CZYKPackageParam* param = nullptr;
    // The map holds plain pointers, so the objects are deleted here first. The map must be cleared
    // right after, or its entries would point to freed parameters.
    for (int i = 0; m_Params->GetAt(static_cast<unsigned>(i), name, param); ++i) {
        delete param;
    }
    m_Params->Clear();
    return 1;
}

int CZYKPackageCtrl::SetCommand(int command) {
    m_Command = command;
    return 1;
}

int CZYKPackageCtrl::SetStatus(int status) {
    m_Status = status;
    return 1;
}

int CZYKPackageCtrl::SetIdentity(std::wstring identity) {
    m_Identity = std::move(identity);
    return 1;
}

int CZYKPackageCtrl::SetTime(const SYSTEMTIME& time) {
    m_Time = time;
    return 1;
}

// Returns the parameter of that name, creating it if needed, and sets its type. Setting a name
// again reuses the same object even with another type, so a name occurs once and its last type
// decides which value is read and packed.
CZYKPackageParam* CZYKPackageCtrl::Take(const std::wstring& name, int type) {
    if (!m_Ready || m_Params == nullptr) {
        return nullptr;
    }
    // A name that cannot be narrowed would reach the wire as an empty one, so it is refused; a
    // truly empty name is allowed.
    if (!name.empty() && WideToNarrow(name).empty()) {
        return nullptr;
    }
    CZYKPackageParam* param = nullptr;
    if (!m_Params->Get(name, param)) {
        // The unique_ptr owns the new object until the map has it, so an exception from Add does
        // not leak it.
        auto created = std::make_unique<CZYKPackageParam>(this);
        m_Params->Add(name, created.get());
        param = created.release();
    }
    param->m_Type = type;
    return param;
}

const CZYKPackageParam* CZYKPackageCtrl::Find(const std::wstring& name) const {
    if (!m_Ready || m_Params == nullptr) {
        return nullptr;
    }
    CZYKPackageParam* param = nullptr;
    return m_Params->Get(name, param) ? param : nullptr;
}

int CZYKPackageCtrl::SetBool(std::wstring name, int value) {
    // The numbers given to Take are the type bytes that Pack writes and ParseParams switches on.
    // Renumbering one breaks the exchange with the other side.
    CZYKPackageParam* p = Take(name, 0);
    if (p == nullptr) {
        return 0;
    }
    p->m_Bool = value;
    return 1;
}

int CZYKPackageCtrl::SetString(std::wstring name, std::wstring value) {
    std::string narrow = WideToNarrow(value);
    // An empty result from a non-empty text means the conversion failed. A text that starts with a
    // zero character is excepted, since it can rightly narrow to nothing.
    if (narrow.empty() && !value.empty() && value[0] != 0) {
        return 0;
    }
    return StoreNarrowString(name, narrow);
}

// Takes bytes that are already narrow, so ParseParams can store a received text without a round
// trip through wide characters that might change it.
int CZYKPackageCtrl::StoreNarrowString(const std::wstring& name, const std::string& value) {
    CZYKPackageParam* p = Take(name, 1);
    if (p == nullptr) {
        return 0;
    }
    p->m_String = value;
    return 1;
}

int CZYKPackageCtrl::SetDateTime(std::wstring name, const SYSTEMTIME& value) {
    CZYKPackageParam* p = Take(name, 2);
    if (p == nullptr) {
        return 0;
    }
    p->m_DateTime = value;
    return 1;
}

int CZYKPackageCtrl::SetType3(std::wstring name, uint32_t value) {
    CZYKPackageParam* p = Take(name, 3);
    if (p == nullptr) {
        return 0;
    }
    p->m_Type3 = value;
    return 1;
}

int CZYKPackageCtrl::SetType4(std::wstring name, uint32_t value) {
    CZYKPackageParam* p = Take(name, 4);
    if (p == nullptr) {
        return 0;
    }
    p->m_Type4 = value;
    return 1;
}

int CZYKPackageCtrl::SetType5(std::wstring name, uint32_t value) {
    CZYKPackageParam* p = Take(name, 5);
    if (p == nullptr) {
        return 0;
    }
    p->m_Type5 = value;
    return 1;
}

int CZYKPackageCtrl::SetInt(std::wstring name, int value) {
    CZYKPackageParam* p = Take(name, 6);
    if (p == nullptr) {
        return 0;
    }
    p->m_Int = value;
    return 1;
}

int CZYKPackageCtrl::SetFloat(std::wstring name, float value) {
    CZYKPackageParam* p = Take(name, 7);
    if (p == nullptr) {
        return 0;
    }
    p->m_Float = value;
    return 1;
}

int CZYKPackageCtrl::SetDouble(std::wstring name, double value) {
    CZYKPackageParam* p = Take(name, 10);
    if (p == nullptr) {
        return 0;
    }
    p->m_Double = value;
    return 1;
}

int CZYKPackageCtrl::SetInt64(std::wstring name, int64_t value) {
    CZYKPackageParam* p = Take(name, 8);
    if (p == nullptr) {
        return 0;
    }
    p->m_Int64 = value;
    return 1;
}

int CZYKPackageCtrl::SetBinary(std::wstring name, const void* data, size_t length) {
    if (data == nullptr && length != 0) {
        return 0;
    }
    // The wire gives a value's length four bytes. Both checks come before Take, so a refused block
    // neither creates a parameter nor changes the type of an existing one.
    if (length > std::numeric_limits<uint32_t>::max()) {
        return 0;
    }
    CZYKPackageParam* p = Take(name, 9);
    if (p == nullptr) {
        return 0;
    }
    p->SetBlock(data, length);
    return 1;
}

int CZYKPackageCtrl::GetBool(std::wstring name, int& value) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr || p->m_Type != 0) {
        return 0;
    }
    value = p->m_Bool;
    return 1;
}

int CZYKPackageCtrl::GetString(std::wstring name, std::wstring& value) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr) {
        return 0;
    }
    // Unlike the other typed getters, a parameter of another type counts as found and yields an
    // empty text; only a missing name returns 0.
    value = p->m_Type == 1 ? NarrowToWide(p->m_String) : std::wstring();
    return 1;
}

int CZYKPackageCtrl::GetDateTime(std::wstring name, SYSTEMTIME& value) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr || p->m_Type != 2) {
        return 0;
    }
    value = p->m_DateTime;
    return 1;
}

int CZYKPackageCtrl::GetInt(std::wstring name, int& value) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr || p->m_Type != 6) {
        return 0;
    }
    value = p->m_Int;
    return 1;
}

int CZYKPackageCtrl::GetDouble(std::wstring name, double& value) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr || p->m_Type != 10) {
        return 0;
    }
    value = p->m_Double;
    return 1;
}

int CZYKPackageCtrl::GetBinary(std::wstring name, const uint8_t*& data, size_t& length) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr || p->m_Type != 9) {
        return 0;
    }
    // Hands out a pointer into the parameter, not a copy. Do not keep it past a change or deletion
    // of that parameter.
    data = p->m_Binary;
    length = p->m_BinaryLength;
    return 1;
}

int CZYKPackageCtrl::GetParamCount() const {
    return m_Params == nullptr ? 0 : m_Params->Size();
}

// Walks the parameters in the order Pack uses. Counting the index up from 0 until the result is 0
// visits them all.
int CZYKPackageCtrl::GetParamAt(int index, std::wstring& name, int& type) const {
    CZYKPackageParam* param = nullptr;
    if (m_Params == nullptr || index < 0 || !m_Params->GetAt(static_cast<unsigned>(index), name, param)) {
        return 0;
    }
    type = param->m_Type;
    return 1;
}

// Gives the value alone in its wire form, without type byte, name, length or end mark, so an int
// yields four bytes.
int CZYKPackageCtrl::GetParamBytes(std::wstring name, std::string& bytes) const {
    const CZYKPackageParam* p = Find(name);
    if (p == nullptr) {
        return 0;
    }
    bytes.assign(p->ValueLength(), '\0');
    if (!bytes.empty()) {
        p->WriteValue(reinterpret_cast<uint8_t*>(bytes.data()));
    }
    return 1;
}

// Meant to be called twice: with a null buffer it only reports the size to allocate, then with
// that buffer it writes the package. The second call sets size to the bytes really used, which can
// be less because the first figure includes spare room.
int CZYKPackageCtrl::Pack(uint8_t* buffer, size_t bufferSize, size_t& size, int mode,
                          std::wstring key) const {
    if (!m_Ready || m_Params == nullptr) {
        return 0;
    }
    // The parameters in wire order with their code page 936 names.
    struct Entry {
        std::string name;
        const CZYKPackageParam* param;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(m_Params->Size()));
    uint64_t plainLength = 0;
    {
        std::wstring name;
        CZYKPackageParam* param = nullptr;
        for (unsigned i = 0; m_Params->GetAt(i, name, param); ++i) {
            Entry e{WideToNarrow(name), param};
            // Type byte, name and its zero, four length bytes, value and the two-byte end mark. An
            // int named UserAccountID takes 1 + 13 + 1 + 4 + 4 + 2 = 25 bytes. This sum must match
            // the writing loop below exactly, since the work buffer has no slack.
            plainLength += 1 + e.name.size() + 1 + 4 + param->ValueLength() + 2;
            entries.push_back(std::move(e));
        }
    }
    // Keeps the whole package within 32 bits, because the payload length has a four-byte field.
    // Frame and spare are subtracted from the limit so that they are already accounted for.
    if (plainLength > std::numeric_limits<uint32_t>::max() - kFrameSize - kSpareSize) {
        return 0;
    }
    // The spare must cover the padding a block cipher may add, as EncipherPayload writes straight
    // into this buffer.
    const size_t needed = static_cast<size_t>(plainLength) + kFrameSize + kSpareSize;
    if (buffer == nullptr) {
        size = needed;
        return 1;
    }
    if (bufferSize < needed) {
        return 0;
    }
    std::string identity = WideToNarrow(m_Identity);
    // An identity that is too long is refused, not cut, since the field needs room for its closing
    // zero.
    if ((identity.empty() && !m_Identity.empty() && m_Identity[0] != 0) || identity.size() > kIdentityMax) {
        return 0;
    }

    WipedBuffer work(static_cast<size_t>(plainLength));
    uint8_t* out = work.bytes.data();
    for (const Entry& e : entries) {
        size_t valueLength = e.param->ValueLength();
        *out++ = static_cast<uint8_t>(e.param->m_Type);
        memcpy(out, e.name.data(), e.name.size());
        out += e.name.size();
        *out++ = 0;
        PutLE(out, valueLength, 4);
        out += 4;
        e.param->WriteValue(out);
        out += valueLength;
        *out++ = '#';
        *out++ = '$';
    }

    // Clears the full bufferSize, not just the needed part, so the caller must pass the true size.
    // It also provides the identity's closing zero and the zeros between the header fields.
    memset(buffer, 0, bufferSize);
    memcpy(buffer, kStartMarker, 8);
    PutLE(buffer + kOffStatus, static_cast<uint32_t>(m_Status), 4);
    PutLE(buffer + kOffCommand, static_cast<uint32_t>(m_Command), 4);
    int64_t seconds = 0;
    SystemTimeToUnixTime(m_Time, seconds);
    // The header carries whole seconds, so the milliseconds of m_Time are lost on the way.
    PutLE(buffer + kOffTime, static_cast<uint64_t>(seconds), 8);
    memcpy(buffer + kOffIdentity, identity.data(), identity.size());
    PutLE(buffer + kOffReserved, static_cast<uint32_t>(m_Reserved), 4);
    PutLE(buffer + kOffCount, static_cast<uint32_t>(entries.size()), 4);

    std::string keyBytes = WideToNarrow(key);
    size_t cipherLength = 0;
    if (!EncipherPayload(work.bytes.data(), work.bytes.size(),
                         reinterpret_cast<const uint8_t*>(keyBytes.data()), keyBytes.size(),
                         buffer + kHeaderSize, cipherLength, mode)) {
        return 0;
    }
    // The enciphered length, not the plain one: the receiver uses it to find the end marker, and
    // padding may have made it larger.
    PutLE(buffer + kOffLength, cipherLength, 4);
    // Taken over the enciphered bytes, so the receiver can compare it before deciphering anything.
    std::string md5 = Md5BytesHex(buffer + kHeaderSize, cipherLength);
    memcpy(buffer + kOffMd5, md5.data(), md5.size());
    buffer[kOffMd5 + md5.size()] = 0;
    memcpy(buffer + kHeaderSize + cipherLength, kEndMarker, 8);
    size = cipherLength + kFrameSize;
    return 1;
}

int CZYKPackageCtrl::Unpack(const uint8_t* data, size_t length, std::wstring key, int mode) {
    GetNowTime(m_Time);
    m_Command = 0;
    m_Status = 0;
    // Stricter than the cipher itself: mode 1 uses no key, yet an empty one is refused here too.
    if (mode != 0 && key.empty()) {
        return 0;
    }
    return ParsePackage(data, length, WideToNarrow(key), mode);
}

int CZYKPackageCtrl::ParsePackage(const uint8_t* data, size_t length, const std::string& key, int mode) {
    // No data at all counts as success, with command and status still 0 from Unpack. A caller that
    // expects a message must check for that.
    if (data == nullptr || length == 0) {
        return 1;
    }
    // The length test has to stay first, because the header reads below assume a complete header.
    if (length < kHeaderSize || memcmp(data, kStartMarker, 8) != 0) {
        return 0;
    }
    const uint64_t payloadLength = GetLE(data + kOffLength, 4);
    // The sum is made in 64 bits, so even the largest four-byte length cannot wrap. Extra bytes
    // behind the package are tolerated.
    if (payloadLength + kFrameSize > length) {
        return 0;
    }
    const uint8_t* payload = data + kHeaderSize;
    if (memcmp(payload + payloadLength, kEndMarker, 8) != 0) {
        return 0;
    }
    std::string digest = Md5BytesHex(payload, static_cast<size_t>(payloadLength));
    if (TextUpToZero(data + kOffMd5, kHeaderSize - kOffMd5) != digest) {
        return 0;
    }
    // An identity without its zero byte would run into the fields behind it, and could never be
    // written back: the header is broken.
    if (memchr(data + kOffIdentity, 0, kIdentityField) == nullptr) {
        return 0;
    }
    // The header fields are stored before the payload is deciphered, so they keep the received
    // values even if a later step returns 0.
    m_Command = static_cast<int32_t>(GetLE(data + kOffCommand, 4));
    m_Reserved = static_cast<int32_t>(GetLE(data + kOffReserved, 4));
    m_Status = static_cast<int32_t>(GetLE(data + kOffStatus, 4));
    UnixTimeToSystemTime(static_cast<int64_t>(GetLE(data + kOffTime, 8)), m_Time);
    m_Identity = NarrowToWide(TextUpToZero(data + kOffIdentity, kIdentityField));
    // Without a payload the count field is not consulted and the parameters stay as they are.
    if (payloadLength == 0) {
        return 1;
    }
    // The buffer size comes from the received length and may be too large to allocate; any
    // exception from here on becomes an ordinary 0.
    try {
        WipedBuffer plain(static_cast<size_t>(payloadLength));
        size_t plainLength = 0;
        if (!DecipherPayload(payload, static_cast<size_t>(payloadLength),
                             reinterpret_cast<const uint8_t*>(key.data()), key.size(), plain.bytes.data(),
                             plainLength, mode) ||
            plainLength == 0 || plainLength > plain.bytes.size()) {
            return 0;
        }
        return ParseParams(plain.bytes.data(), plainLength,
                           static_cast<uint32_t>(GetLE(data + kOffCount, 4)));
    } catch (...) {
        return 0;
    }
}

// Reads count records one after the other, checking the remaining length before each read. An int
// named N with value 5 is 06 4E 00, 04 00 00 00, 05 00 00 00, 23 24: 13 bytes. Records stored
// before a failure stay in the map.
int CZYKPackageCtrl::ParseParams(const uint8_t* plain, size_t length, uint32_t count) {
    if (!m_Ready || m_Params == nullptr) {
        return 0;
    }
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos >= length) {
            return 0;
        }
        int type = plain[pos++];
        size_t nameEnd = pos;
        while (nameEnd < length && plain[nameEnd] != 0) {
            ++nameEnd;
        }
        if (nameEnd >= length) {
            return 0;
        }
        std::string narrowName(reinterpret_cast<const char*>(plain + pos), nameEnd - pos);
        pos = nameEnd + 1;
        if (length - pos < 4) {
            return 0;
        }
        const uint64_t valueLength = GetLE(plain + pos, 4);
        pos += 4;
        // The first test ensures that the subtraction in the second cannot wrap. With 6 bytes left
        // a value of 4 fits, leaving 2 for the end mark, while a value of 5 is refused.
        if (valueLength > length - pos || length - pos - valueLength < 2) {
            return 0;
        }
        const uint8_t* value = plain + pos;
        pos += static_cast<size_t>(valueLength);
        if (plain[pos] != '#' || plain[pos + 1] != '$') {
            return 0;
        }
        pos += 2;

        size_t fixed = FixedValueLength(type);
        // Must precede the switch, whose fixed-size cases read 4, 8 or 16 bytes without looking at
        // valueLength.
        if (fixed != 0 && valueLength != fixed) {
            return 0;
        }
        std::wstring name = NarrowToWide(narrowName);
        int stored = 1;
        switch (type) {
        case 0:
            stored = SetBool(name, static_cast<int32_t>(GetLE(value, 4)));
            break;
        case 1: {
            const void* zero = memchr(value, 0, static_cast<size_t>(valueLength));
            // The first zero must be the last byte, so a text with a zero inside is refused, and
            // an empty text has length 1.
            if (valueLength == 0 || zero != value + valueLength - 1) {
                return 0;
            }
            stored = StoreNarrowString(name, std::string(reinterpret_cast<const char*>(value),
                                                         static_cast<size_t>(valueLength - 1)));
            break;
        }
        case 2: {
            SYSTEMTIME t;
            t.wYear = static_cast<uint16_t>(GetLE(value, 2));
            t.wMonth = static_cast<uint16_t>(GetLE(value + 2, 2));
            t.wDayOfWeek = static_cast<uint16_t>(GetLE(value + 4, 2));
            t.wDay = static_cast<uint16_t>(GetLE(value + 6, 2));
            t.wHour = static_cast<uint16_t>(GetLE(value + 8, 2));
            t.wMinute = static_cast<uint16_t>(GetLE(value + 10, 2));
            t.wSecond = static_cast<uint16_t>(GetLE(value + 12, 2));
            t.wMilliseconds = static_cast<uint16_t>(GetLE(value + 14, 2));
            stored = SetDateTime(name, t);
            break;
        }
        case 3:
            stored = SetType3(name, static_cast<uint32_t>(GetLE(value, 4)));
            break;
        case 4:
            stored = SetType4(name, static_cast<uint32_t>(GetLE(value, 4)));
            break;
        case 5:
            stored = SetType5(name, static_cast<uint32_t>(GetLE(value, 4)));
            break;
        case 6:
            stored = SetInt(name, static_cast<int32_t>(GetLE(value, 4)));
            break;
        case 7: {
            // Copies the bit pattern without converting the number: the bytes 00 00 80 3F become
            // 1.0.
            uint32_t bits = static_cast<uint32_t>(GetLE(value, 4));
            float f;
            memcpy(&f, &bits, 4);
            stored = SetFloat(name, f);
            break;
        }
        case 8:
            stored = SetInt64(name, static_cast<int64_t>(GetLE(value, 8)));
            break;
        case 9:
            stored = SetBinary(name, value, static_cast<size_t>(valueLength));
            break;
        case 10: {
            uint64_t bits = GetLE(value, 8);
            double d;
            memcpy(&d, &bits, 8);
            stored = SetDouble(name, d);
            break;
        }
        default:
            break; // an unknown type is stepped over and not stored
        }
        if (!stored) {
            return 0;
        }
    }
    // Each record must have become one parameter. Three records of which two share a name leave a
    // size of 2, and the package is refused; a record of unknown type or a parameter left from
    // earlier upsets the count in the same way.
    return static_cast<uint32_t>(m_Params->Size()) == count ? 1 : 0;
}
