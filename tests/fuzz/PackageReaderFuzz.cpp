// The package reader on any bytes: the first byte picks the cipher mode, the rest is the package.
// With the first byte's high bit set the harness first seals the package (payload length and MD5
// made to fit), so that the parameter reader is reached. A package the reader accepts must also give
// its parameters back and pack again.
#include "foundation/HashHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <cstring>

#include <cstddef>
#include <cstdint>
#include <vector>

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
        size_t needed = 0;
        if (p.Pack(nullptr, 0, needed, mode, key)) {
            std::vector<uint8_t> buffer(needed);
            size_t written = 0;
            if (p.Pack(buffer.data(), buffer.size(), written, mode, key)) {
                CZYKPackageCtrl again;
                again.Init();
                again.Unpack(buffer.data(), written, key, mode);
                again.Clear();
                again.Uninit();
            }
        }
    }
    p.Clear();
    p.Uninit();
    return 0;
}
