// The package reader on any bytes: the first byte picks the cipher mode, the rest is the package.
// With the first byte's high bit set the harness first seals the package (payload length and MD5
// made to fit), so that the parameter reader is reached. A package the reader accepts must also give
// its parameters back and pack again into bytes that read as the same package, and that pack again
// into the same bytes.
#include "foundation/DateTimeHelpers.h"
#include "foundation/HashHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

bool PackAll(const CZYKPackageCtrl& p, int mode, const std::wstring& key, std::vector<uint8_t>& bytes) {
    size_t needed = 0;
    if (!p.Pack(nullptr, 0, needed, mode, key)) {
        return false;
    }
    bytes.assign(needed, 0);
    size_t written = 0;
    if (!p.Pack(bytes.data(), bytes.size(), written, mode, key)) {
        return false;
    }
    bytes.resize(written);
    return true;
}

int64_t Seconds(const SYSTEMTIME& time) {
    int64_t seconds = 0;
    SystemTimeToUnixTime(time, seconds);
    return seconds;
}

// The header, the parameters' names and types in order, and the values that have getters.
void ExpectSame(const CZYKPackageCtrl& a, const CZYKPackageCtrl& b) {
    if (a.GetCommand() != b.GetCommand() || a.GetStatus() != b.GetStatus() ||
        a.GetReserved() != b.GetReserved() || a.GetIdentity() != b.GetIdentity() ||
        Seconds(a.GetTime()) != Seconds(b.GetTime()) || a.GetParamCount() != b.GetParamCount()) {
        Fail("the header reads back otherwise");
    }
    std::wstring name;
    int type = 0;
    for (int i = 0; a.GetParamAt(i, name, type); ++i) {
        std::wstring otherName;
        int otherType = 0;
        if (!b.GetParamAt(i, otherName, otherType) || otherName != name || otherType != type) {
            Fail("a parameter reads back under another name or type");
        }
        std::wstring text, otherText;
        int number = 0, otherNumber = 0;
        double real = 0, otherReal = 0;
        SYSTEMTIME time{}, otherTime{};
        const uint8_t* block = nullptr;
        const uint8_t* otherBlock = nullptr;
        size_t length = 0, otherLength = 0;
        bool same = true;
        switch (type) {
        case 0:
            same = a.GetBool(name, number) && b.GetBool(name, otherNumber) && number == otherNumber;
            break;
        case 1:
            same = a.GetString(name, text) && b.GetString(name, otherText) && text == otherText;
            break;
        case 2:
            same = a.GetDateTime(name, time) && b.GetDateTime(name, otherTime) &&
                   memcmp(&time, &otherTime, sizeof(time)) == 0;
            break;
        case 6:
            same = a.GetInt(name, number) && b.GetInt(name, otherNumber) && number == otherNumber;
            break;
        case 9:
            same = a.GetBinary(name, block, length) && b.GetBinary(name, otherBlock, otherLength) &&
                   length == otherLength && (length == 0 || memcmp(block, otherBlock, length) == 0);
            break;
        case 10:
            same = a.GetDouble(name, real) && b.GetDouble(name, otherReal) &&
                   memcmp(&real, &otherReal, sizeof(real)) == 0;
            break;
        default:
            break; // compared through the packed bytes
        }
        if (!same) {
            Fail("a parameter's value reads back otherwise");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int mode = (data[0] & 0x7F) % 10; // 9 is no mode at all
    const std::wstring key = L"0123456789abcdefghijklmnopqrstuv";
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 0x80) != 0 && bytes.size() >= 120) {
        uint32_t payload = static_cast<uint32_t>(bytes.size() - 120);
        memcpy(&bytes[68], &payload, 4);
        std::string md5 = Md5BytesHex(bytes.data() + 112, payload);
        memcpy(&bytes[72], md5.data(), 32);
        bytes[104] = 0;
        memcpy(&bytes[112 + payload], "}ZYKPKG$", 8);
    }
    CZYKPackageCtrl p;
    p.Init();
    if (p.Unpack(bytes.data(), bytes.size(), key, mode)) {
        std::wstring name;
        int type = 0;
        for (int i = 0; p.GetParamAt(i, name, type); ++i) {
            std::wstring text;
            int number = 0;
            double real = 0;
            SYSTEMTIME time{};
            const uint8_t* block = nullptr;
            size_t length = 0;
            p.GetString(name, text);
            p.GetInt(name, number);
            p.GetBool(name, number);
            p.GetDouble(name, real);
            p.GetDateTime(name, time);
            p.GetBinary(name, block, length);
        }
        std::vector<uint8_t> packed;
        const bool packs = PackAll(p, mode, key, packed);
        if (!packs && mode != 9) {
            Fail("a package that was read does not pack");
        }
        // Mode 9 enciphers nothing, and the block modes encipher no parameters into a padding block
        // that reads as nothing, which the reader refuses: neither comes back.
        const bool comesBack = packs && !(mode >= 3 && p.GetParamCount() == 0);
        CZYKPackageCtrl again;
        again.Init();
        if (comesBack) {
            if (!again.Unpack(packed.data(), packed.size(), key, mode)) {
                Fail("a packed package does not read");
            }
            ExpectSame(p, again);
            std::vector<uint8_t> repacked;
            if (!PackAll(again, mode, key, repacked) || repacked != packed) {
                Fail("a package read from packed bytes packs into other bytes");
            }
        }
        again.Clear();
        again.Uninit();
    }
    p.Clear();
    p.Uninit();
    return 0;
}
