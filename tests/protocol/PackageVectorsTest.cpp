// The package codec against packages written by an implementation that shares no code with it
// (tests/vectors/make_package_vectors.py).
#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"
#include "tests/support/KnownAnswers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One parameter as the vector file describes it. For type 1 the value includes the closing zero
// byte, which the helpers cut off before comparing or setting text.
struct VectorParam {
    int type;
    std::string name;
    std::string value; // the wire bytes
};

// Turns two digits into one byte, so "0a00" gives 0x0A and 0x00. A single digit left at the end is
// ignored.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Splits "type:name:hex" items separated by semicolons. For example "6:n:2a000000" gives type 6,
// name n and four bytes that read as the integer 42. An empty text gives no parameters, and a
// semicolon after the last item is harmless. Names cannot contain a colon or a semicolon.
std::vector<VectorParam> ParseParams(const std::string& text) {
    std::vector<VectorParam> params;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string item = text.substr(start, end - start);
        size_t a = item.find(':');
        size_t b = item.find(':', a + 1);
        params.push_back(
            {std::stoi(item.substr(0, a)), item.substr(a + 1, b - a - 1), FromHex(item.substr(b + 1))});
        start = end + 1;
    }
    return params;
}

template <class T> T LE(const std::string& bytes) {
    T v{};
    // Copying avoids a misaligned read from the string's buffer. The bytes are taken in the host's
    // order, and the string must hold at least sizeof v of them.
    memcpy(&v, bytes.data(), sizeof v);
    return v;
}

// Sets one described parameter through the public setters.
void SetParam(CZYKPackageCtrl& p, const VectorParam& v) {
    std::wstring name = Utf8ToWide(v.name);
    switch (v.type) {
    case 0:
        p.SetBool(name, LE<int32_t>(v.value));
        break;
    case 1:
        // The value is passed without its closing zero byte, so a type 1 value must have at least
        // one byte.
        ASSERT_EQ(1, p.SetString(name, NarrowToWide(v.value.substr(0, v.value.size() - 1))));
        break;
    case 2:
        p.SetDateTime(name, LE<SYSTEMTIME>(v.value));
        break;
    case 3:
        p.SetType3(name, LE<uint32_t>(v.value));
        break;
    case 4:
        p.SetType4(name, LE<uint32_t>(v.value));
        break;
    case 5:
        p.SetType5(name, LE<uint32_t>(v.value));
        break;
    case 6:
        p.SetInt(name, LE<int32_t>(v.value));
        break;
    case 7:
        p.SetFloat(name, LE<float>(v.value));
        break;
    case 8:
        p.SetInt64(name, LE<int64_t>(v.value));
        break;
    case 9:
        p.SetBinary(name, v.value.data(), v.value.size());
        break;
    case 10:
        p.SetDouble(name, LE<double>(v.value));
        break;
    default:
        // An unknown type fails the test instead of being skipped, which would leave the package
        // short of a parameter.
        FAIL() << "type " << v.type;
    }
}

// Checks what the getters of each type give back against the described wire value.
void CheckParam(const CZYKPackageCtrl& p, const VectorParam& v) {
    std::wstring name = Utf8ToWide(v.name);
    int i = 0;
    std::wstring s;
    SYSTEMTIME t{};
    double d = 0;
    const uint8_t* data = nullptr;
    size_t length = 0;
    switch (v.type) {
    case 0:
        ASSERT_EQ(1, p.GetBool(name, i));
        EXPECT_EQ(LE<int32_t>(v.value), i);
        break;
    case 1:
        ASSERT_EQ(1, p.GetString(name, s));
        EXPECT_EQ(NarrowToWide(v.value.substr(0, v.value.size() - 1)), s);
        break;
    case 2:
        ASSERT_EQ(1, p.GetDateTime(name, t));
        // All 16 bytes of the SYSTEMTIME are compared, including the weekday and the milliseconds.
        EXPECT_EQ(0, memcmp(&t, v.value.data(), 16));
        break;
    case 6:
        ASSERT_EQ(1, p.GetInt(name, i));
        EXPECT_EQ(LE<int32_t>(v.value), i);
        break;
    case 9:
        ASSERT_EQ(1, p.GetBinary(name, data, length));
        // Building the string from pointer and length keeps zero bytes inside the data and
        // compares the length as well.
        EXPECT_EQ(v.value, std::string(reinterpret_cast<const char*>(data), length));
        break;
    case 10:
        ASSERT_EQ(1, p.GetDouble(name, d));
        // Exact equality is right here because the double is carried as raw bytes and never passes
        // through text or arithmetic.
        EXPECT_EQ(LE<double>(v.value), d);
        break;
    // The remaining types are looked up by walking the parameters until GetParamAt returns 0. This
    // confirms that the name occurs with the right type; the value is not compared.
    default: {
        std::wstring n;
        int type = -1;
        bool found = false;
        for (int k = 0; p.GetParamAt(k, n, type); ++k) {
            found = found || (n == name && type == v.type);
        }
        EXPECT_TRUE(found) << v.name;
    }
    }
}

SYSTEMTIME ParseStamp(const std::string& text) {
    int y, mo, d, h, mi, s;
    EXPECT_EQ(6, sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s));
    // SYSTEMTIME has the weekday between month and day, hence the 0 in third place. The last 0 is
    // the milliseconds, which the text does not carry.
    return SYSTEMTIME{uint16_t(y), uint16_t(mo), 0, uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
}

// Pack and Unpack take the key as wide text, while the vector file gives it as bytes.
std::wstring KeyOf(const KnownAnswer& a) {
    return NarrowToWide(a.Bytes("key"));
}

} // namespace

TEST(PackageVectorsTest, WriterMatchesTheIndependentPackagesByteForByte) {
    int count = 0;
    for (const KnownAnswer& a : LoadKnownAnswers("package_vectors.txt", "package")) {
        CZYKPackageCtrl p;
        p.Init();
        // The header fields and the time stamp come from the vector. A stamp taken from the clock
        // would make a byte for byte match impossible.
        p.SetIdentity(NarrowToWide(a.Bytes("identity")));
        p.SetCommand(a.Int("command"));
        p.SetStatus(a.Int("status"));
        p.SetTime(ParseStamp(a.Bytes("stamp")));
        // Parameters are set in the order of the vector, since their order shows in the packed
        // bytes.
        for (const VectorParam& v : ParseParams(a.Bytes("params"))) {
            SetParam(p, v);
        }
        size_t size = 0;
        // The first call has no buffer and only reports the size needed; the second one writes
        // into a buffer of exactly that size.
        ASSERT_EQ(1, p.Pack(nullptr, 0, size, a.Int("mode"), KeyOf(a)));
        std::vector<uint8_t> buffer(size);
        ASSERT_EQ(1, p.Pack(buffer.data(), buffer.size(), size, a.Int("mode"), KeyOf(a)));
        std::string expected = a.Bytes("output");
        EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(buffer.data()), size))
            << "mode " << a.Int("mode") << " command " << a.Int("command");
        p.Clear();
        p.Uninit();
        ++count;
    }
    // Guards against a vector file that loads empty or cut short, in which case the loop would
    // pass without checking much.
    EXPECT_GE(count, 45);
}

TEST(PackageVectorsTest, ReaderTakesTheIndependentPackages) {
    for (const KnownAnswer& a : LoadKnownAnswers("package_vectors.txt", "package")) {
        std::string bytes = a.Bytes("output");
        CZYKPackageCtrl p;
        p.Init();
        int ok =
            p.Unpack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), KeyOf(a), a.Int("mode"));
        // Not every package in the file has to be readable: the vector states the expected result,
        // and the contents are checked only after a successful read.
        ASSERT_EQ(a.Int("readable"), ok) << "mode " << a.Int("mode");
        if (ok) {
            EXPECT_EQ(NarrowToWide(a.Bytes("identity")), p.GetIdentity());
            EXPECT_EQ(a.Int("command"), p.GetCommand());
            EXPECT_EQ(a.Int("status"), p.GetStatus());
            SYSTEMTIME want = ParseStamp(a.Bytes("stamp"));
            SYSTEMTIME got = p.GetTime();
            EXPECT_EQ(want.wYear, got.wYear);
            EXPECT_EQ(want.wMonth, got.wMonth);
            EXPECT_EQ(want.wDay, got.wDay);
            EXPECT_EQ(want.wSecond, got.wSecond);
            std::vector<VectorParam> params = ParseParams(a.Bytes("params"));
            // CheckParam looks up just the parameters it expects, so the count is what reveals
            // surplus ones.
            EXPECT_EQ(static_cast<int>(params.size()), p.GetParamCount());
            for (const VectorParam& v : params) {
                CheckParam(p, v);
            }
        }
        p.Clear();
        p.Uninit();
    }
}

TEST(PackageVectorsTest, ReaderRefusesEveryBrokenRule) {
    for (const KnownAnswer& a : LoadKnownAnswers("package_vectors.txt", "package-bad")) {
        std::string bytes = a.Bytes("input");
        CZYKPackageCtrl p;
        p.Init();
        // A wrongly accepted package is reported with the vector's own reason, and the loop goes
        // on, so one run lists all the rules that failed.
        EXPECT_EQ(0, p.Unpack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), KeyOf(a),
                              a.Int("mode")))
            << a.Bytes("why");
        p.Clear();
        p.Uninit();
    }
}

TEST(PackageVectorsTest, ReaderTakesWhatTheConsoleNeverWrites) {
    for (const KnownAnswer& a : LoadKnownAnswers("package_vectors.txt", "package-odd")) {
        std::string bytes = a.Bytes("input");
        CZYKPackageCtrl p;
        p.Init();
        // Stops at the first package that is refused, because the checks below need a package that
        // was read.
        ASSERT_EQ(1, p.Unpack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), KeyOf(a),
                              a.Int("mode")));
        // The reserved field is compared with the vector's value, so the reader has to hand it on
        // rather than drop it.
        EXPECT_EQ(a.Int("reserved"), p.GetReserved());
        for (const VectorParam& v : ParseParams(a.Bytes("params"))) {
            CheckParam(p, v);
        }
        p.Clear();
        p.Uninit();
    }
}
