/*
 * Exercises CZYKPackageCtrl from both ends: values are set and packed, and the bytes are read back
 * by a second package or picked apart by offset. The layout is a 112-byte header, the payload
 * records and an 8-byte end marker. The header has the identity at byte 8, the time at 56, the
 * record count at 64, the payload length at 68 and the MD5 text at 72. Package supplies a ready
 * object, PackBytes and Read move the bytes, and Reseal renews the digest after a deliberate
 * change. A refused call returns 0.
 */
#include "foundation/HashHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 32 characters long, which the enciphering modes accept; PackSizeQueryAndBufferRules shows mode 4
// failing with a shorter one.
const std::wstring kKey = L"0123456789abcdefghijklmnopqrstuv";

// A ready package that cleans up after itself.
struct Package {
    CZYKPackageCtrl p;
    Package() {
        // Init has to come first, because setters are refused on a package that is not ready.
        p.Init();
        p.ResetHeader();
    }
    ~Package() {
        p.Clear();
        p.Uninit();
    }
    CZYKPackageCtrl* operator->() { return &p; }
};

// Packs in two calls: a null buffer asks for the size, then a buffer of that size takes the bytes.
// Returns an empty string when the second call fails.
std::string PackBytes(const CZYKPackageCtrl& p, int mode, const std::wstring& key = kKey) {
    size_t size = 0;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(1, p.Pack(nullptr, 0, size, mode, key));
    std::vector<uint8_t> buffer(size);
    size_t written = 0;
    if (!p.Pack(buffer.data(), buffer.size(), written, mode, key)) {
        return std::string();
    }
    // The size query may answer more than is used, so the string is cut to the count that was
    // written.
    return std::string(reinterpret_cast<const char*>(buffer.data()), written);
}

int Read(Package& out, const std::string& bytes, int mode, const std::wstring& key = kKey) {
    return out->Unpack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), key, mode);
}

uint32_t U32(const std::string& bytes, size_t offset) {
    // Copied with memcpy because the offset need not be aligned for a uint32_t. The caller must
    // make sure that four bytes exist there.
    uint32_t v;
    memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Rewrites the MD5 field after the payload was changed on purpose.
void Reseal(std::string& bytes) {
    // The digest covers only the payload, which starts at byte 112. The length field must
    // therefore be right before this is called.
    uint32_t length = U32(bytes, 68);
    std::string md5 = Md5BytesHex(bytes.data() + 112, length);
    memcpy(&bytes[72], md5.data(), 32);
}

} // namespace

TEST(ZYKPackageTest, NotReadyRefusesEverything) {
    CZYKPackageCtrl p;
    // The preset values make it visible that a refused getter leaves its output alone.
    int i = 42;
    std::wstring s = L"keep";
    EXPECT_EQ(0, p.SetInt(L"X", 5));
    EXPECT_EQ(0, p.SetString(L"X", L"v"));
    EXPECT_EQ(0, p.GetInt(L"X", i));
    EXPECT_EQ(0, p.GetString(L"X", s));
    EXPECT_EQ(42, i);
    EXPECT_EQ(L"keep", s);
    size_t size = 0;
    EXPECT_EQ(0, p.Pack(nullptr, 0, size, 0, L""));
    p.Init();
    EXPECT_EQ(1, p.SetInt(L"X", 5));
    p.Clear();
    p.Uninit();
    // Uninit takes the package back to the refusing state, so the successful SetInt above depended
    // on Init alone.
    EXPECT_EQ(0, p.SetInt(L"X", 5));
}

TEST(ZYKPackageTest, EmptyPackageInEveryMode) {
    for (int mode = 0; mode <= 8; ++mode) {
        Package p;
        p->SetCommand(4);
        p->SetStatus(3);
        std::string bytes = PackBytes(p.p, mode);
        Package back;
        if (mode <= 2) {
            // 112 bytes of header and 8 of end marker, with no payload and no padding in modes 0
            // to 2.
            ASSERT_EQ(120u, bytes.size()) << mode;
            EXPECT_EQ(0u, U32(bytes, 68));
            EXPECT_EQ(Md5BytesHex("", 0), bytes.substr(72, 32));
            EXPECT_EQ(1, Read(back, bytes, mode)) << mode;
            EXPECT_EQ(4, back->GetCommand());
            EXPECT_EQ(0, back->GetParamCount());
        } else {
            // One block of padding that deciphers to nothing: the reader refuses it.
            EXPECT_EQ(mode >= 7 ? 128u : 136u, bytes.size()) << mode;
            EXPECT_EQ(0, Read(back, bytes, mode)) << mode;
        }
    }
}

TEST(ZYKPackageTest, NamesAreWrittenInUtf16Order) {
    Package p;
    p->SetInt(L"a", 3);
    p->SetInt(L"_", 4);
    p->SetInt(L"B", 2);
    // The names were set as a, _, B, A but are written by code unit: A is 0x41, B 0x42, _ 0x5F and
    // a 0x61. An order that ignored case would give another sequence.
    p->SetInt(L"A", 1);
    std::string bytes = PackBytes(p.p, 0);
    // Each record: type, name, zero, length 4, value, "#$" = 13 bytes.
    std::string names;
    // Starts behind the header and stops before the 8-byte end marker. Within a record the name is
    // at offset 1 and the closing #$ at 11, which holds only for one-letter names with 4-byte
    // values.
    for (size_t at = 112; at < bytes.size() - 8; at += 13) {
        names.push_back(bytes[at + 1]);
        EXPECT_EQ("#$", bytes.substr(at + 11, 2));
    }
    EXPECT_EQ("AB_a", names);
}

TEST(ZYKPackageTest, SetterReplacesTypeAndValue) {
    Package p;
    p->SetString(L"X", L"text");
    p->SetInt(L"X", 5);
    EXPECT_EQ(1, p->GetParamCount());
    std::wstring name;
    int type = -1;
    ASSERT_EQ(1, p->GetParamAt(0, name, type));
    // 6 is the type number of an int parameter; the text type the name had before is gone.
    EXPECT_EQ(6, type);
    std::string bytes = PackBytes(p.p, 0);
    EXPECT_EQ(1u, U32(bytes, 64));
    Package back;
    ASSERT_EQ(1, Read(back, bytes, 0));
    int value = 0;
    EXPECT_EQ(1, back->GetInt(L"X", value));
    EXPECT_EQ(5, value);
}

TEST(ZYKPackageTest, GettersOfAnotherType) {
    Package p;
    p->SetInt(L"I", 6);
    p->SetString(L"S", L"7");
    std::wstring text = L"untouched";
    // GetString differs from the other getters on a wrong type: it returns 1 and empties the text.
    // A caller cannot tell this from an empty string by the return value.
    EXPECT_EQ(1, p->GetString(L"I", text));
    EXPECT_EQ(L"", text);
    int i = 99;
    EXPECT_EQ(0, p->GetInt(L"S", i));
    EXPECT_EQ(99, i);
    double d = 1.5;
    // Numbers are not converted either: an int parameter is refused as a double, and the output
    // keeps 1.5.
    EXPECT_EQ(0, p->GetDouble(L"I", d));
    EXPECT_EQ(1.5, d);
    int b = 8;
    EXPECT_EQ(0, p->GetBool(L"missing", b));
    EXPECT_EQ(8, b);
}

TEST(ZYKPackageTest, TextOutsideCodePage936IsRefusedNotEmptied) {
    Package p;
    EXPECT_EQ(1, p->SetString(L"T", L"支付宝"));
    // A refused SetString leaves the value stored earlier under that name in place.
    EXPECT_EQ(0, p->SetString(L"T", L"emoji \U0001F600"));
    std::wstring back;
    p->GetString(L"T", back);
    EXPECT_EQ(L"支付宝", back);
    EXPECT_EQ(0, p->SetString(L"U", L"\U0001F600"));
    // The refused name U was not created, so T is still the only parameter.
    EXPECT_EQ(1, p->GetParamCount());
    EXPECT_EQ(1, p->SetString(L"E", L""));
    // An identity that the code page cannot carry, or one too long for its field, is not packed.
    size_t size = 0;
    std::vector<uint8_t> buffer(4096);
    p->SetIdentity(L"\U0001F600");
    EXPECT_EQ(0, p->Pack(buffer.data(), buffer.size(), size, 0, L""));
    // The identity field has 35 bytes and one is needed for the closing zero, so 35 characters
    // fail and 34 pass.
    p->SetIdentity(std::wstring(35, L'I'));
    EXPECT_EQ(0, p->Pack(buffer.data(), buffer.size(), size, 0, L""));
    p->SetIdentity(std::wstring(34, L'I'));
    EXPECT_EQ(1, p->Pack(buffer.data(), buffer.size(), size, 0, L""));
}

TEST(ZYKPackageTest, PackSizeQueryAndBufferRules) {
    Package p;
    p->SetString(L"Name", L"value");   // 1 + 4 + 1 + 4 + 6 + 2 = 18
    p->SetBinary(L"B", "\x01\x02", 2); // 1 + 1 + 1 + 4 + 2 + 2 = 11
    size_t size = 0;
    ASSERT_EQ(1, p->Pack(nullptr, 0, size, 4, kKey));
    // In an enciphering mode the query gives an upper bound: 199 here, although the package turns
    // out to be 152 bytes.
    EXPECT_EQ(18u + 11u + 170u, size);
    std::vector<uint8_t> buffer(size);
    size_t written = 7;
    // The buffer is measured against the bound, so 198 bytes are refused even though 152 would do.
    // The written count keeps its 7.
    EXPECT_EQ(0, p->Pack(buffer.data(), size - 1, written, 4, kKey));
    EXPECT_EQ(7u, written);
    ASSERT_EQ(1, p->Pack(buffer.data(), size, written, 4, kKey));
    // The 29 payload bytes are padded to two blocks of 16, and header and end marker add 120.
    EXPECT_EQ(32u + 120u, written);
    EXPECT_EQ(0, memcmp(buffer.data() + written - 8, "}ZYKPKG$", 8));
    // A cipher failure fails the writer.
    EXPECT_EQ(0, p->Pack(buffer.data(), size, written, 4, L"short key"));
    // The key is good here; the refusal comes from the mode, since the modes end at 8.
    EXPECT_EQ(0, p->Pack(buffer.data(), size, written, 9, kKey));
}

TEST(ZYKPackageTest, EveryTypeRoundTripsInEveryMode) {
    // The third member is the weekday and the fourth the day: Sunday, 5 December 2021. Unlike the
    // time in the header, a DateTime parameter keeps its milliseconds.
    SYSTEMTIME t{2021, 12, 0, 5, 23, 59, 58, 999};
    for (int mode = 0; mode <= 8; ++mode) {
        Package p;
        p->SetIdentity(L"0123456789ABCDEF0123456789ABCDEF");
        p->SetCommand(11);
        p->SetStatus(3);
        // A bool is carried as the int it was given; -7 comes back as -7 and not as 1.
        p->SetBool(L"Bool", -7);
        p->SetString(L"Text", L"商户名称 PayPal");
        p->SetDateTime(L"Time", t);
        p->SetType3(L"T3", 3);
        p->SetType4(L"T4", 4);
        p->SetType5(L"T5", 5);
        p->SetInt(L"Int", -123456);
        p->SetFloat(L"Float", 0.25f);
        // Needs more than 32 bits.
        p->SetInt64(L"Int64", -(1LL << 50));
        p->SetBinary(L"Empty", nullptr, 0);
        // The length is passed because the data has a zero byte in the middle, where a string
        // function would stop.
        p->SetBinary(L"Bytes", "a\0b", 3);
        p->SetDouble(L"Double", 3.141592653589793);
        std::string bytes = PackBytes(p.p, mode);
        ASSERT_FALSE(bytes.empty()) << mode;
        Package back;
        ASSERT_EQ(1, Read(back, bytes, mode)) << mode;
        EXPECT_EQ(L"0123456789ABCDEF0123456789ABCDEF", back->GetIdentity());
        EXPECT_EQ(11, back->GetCommand());
        EXPECT_EQ(3, back->GetStatus());
        EXPECT_EQ(12, back->GetParamCount());
        int b = 0, i = 0;
        std::wstring s;
        SYSTEMTIME rt{};
        double d = 0;
        const uint8_t* data = nullptr;
        // Starts at 99 so that the 0 expected for the empty value must come from GetBinary.
        size_t length = 99;
        EXPECT_EQ(1, back->GetBool(L"Bool", b));
        EXPECT_EQ(-7, b);
        EXPECT_EQ(1, back->GetString(L"Text", s));
        EXPECT_EQ(L"商户名称 PayPal", s);
        EXPECT_EQ(1, back->GetDateTime(L"Time", rt));
        EXPECT_EQ(0, memcmp(&t, &rt, sizeof t));
        EXPECT_EQ(1, back->GetInt(L"Int", i));
        EXPECT_EQ(-123456, i);
        EXPECT_EQ(1, back->GetDouble(L"Double", d));
        EXPECT_EQ(3.141592653589793, d);
        EXPECT_EQ(1, back->GetBinary(L"Empty", data, length));
        EXPECT_EQ(0u, length);
        EXPECT_EQ(1, back->GetBinary(L"Bytes", data, length));
        ASSERT_EQ(3u, length);
        EXPECT_EQ(0, memcmp(data, "a\0b", 3));
        // The package is unchanged by Pack: a second Pack gives the same bytes.
        EXPECT_EQ(bytes, PackBytes(p.p, mode));
    }
}

TEST(ZYKPackageTest, TimeStampIsWallClockTakenAsUtc) {
    Package p;
    SYSTEMTIME t{2020, 1, 4, 2, 3, 4, 5, 678};
    p->SetTime(t);
    std::string bytes = PackBytes(p.p, 0);
    int64_t seconds;
    memcpy(&seconds, bytes.data() + 56, 8);
    EXPECT_EQ(1577934245, seconds); // 2020-01-02 03:04:05 UTC
    Package back;
    ASSERT_EQ(1, Read(back, bytes, 0));
    SYSTEMTIME r = back->GetTime();
    EXPECT_EQ(2020, r.wYear);
    EXPECT_EQ(1, r.wMonth);
    EXPECT_EQ(2, r.wDay);
    EXPECT_EQ(4, r.wDayOfWeek); // a Thursday
    EXPECT_EQ(3, r.wHour);
    EXPECT_EQ(4, r.wMinute);
    EXPECT_EQ(5, r.wSecond);
    // The stamp counts whole seconds, so the 678 milliseconds are lost.
    EXPECT_EQ(0, r.wMilliseconds);
}

TEST(ZYKPackageTest, UnpackStampsAndKeyRule) {
    Package p;
    p->SetCommand(9);
    p->SetStatus(3);
    std::string bytes = PackBytes(p.p, 1);
    Package back;
    // The preset 77 shows that a refused Unpack still resets the command to 0 and does not keep
    // the old one.
    back->SetCommand(77);
    EXPECT_EQ(0, Read(back, bytes, 1, L""));
    EXPECT_EQ(0, back->GetCommand());
    // The bytes were packed with kKey, yet another key reads this package, whose payload is empty.
    EXPECT_EQ(1, Read(back, bytes, 1, L"any"));
    EXPECT_EQ(9, back->GetCommand());
    // No bytes at all reads as an empty package.
    Package none;
    EXPECT_EQ(1, none->Unpack(nullptr, 0, L"", 0));
    EXPECT_EQ(0, none->GetCommand());
    EXPECT_EQ(0, none->GetParamCount());
}

TEST(ZYKPackageTest, ReaderChecks) {
    Package p;
    p->SetInt(L"A", 1);
    p->SetString(L"S", L"abc");
    const std::string good = PackBytes(p.p, 0);
    // Takes the bytes by value and reads them into a new package each time, so one case cannot
    // influence the next.
    auto refused = [](std::string bytes) {
        Package back;
        return Read(back, bytes, 0) == 0;
    };
    EXPECT_FALSE(refused(good));
    // One byte less than the header.
    EXPECT_TRUE(refused(good.substr(0, 111)));
    EXPECT_TRUE(refused(good.substr(0, good.size() - 1)));
    std::string upper = good;
    for (int i = 72; i < 104; ++i) {
        upper[i] = static_cast<char>(toupper(upper[i]));
    }
    // Without a letter in the digest the upper-case copy would be identical and the check below
    // would prove nothing.
    ASSERT_NE(good, upper);
    EXPECT_TRUE(refused(upper));
    // A huge payload length must not wrap around the bounds check.
    std::string huge = good;
    // Added to the 112 header bytes in 32 bits this wraps to 96, which would seem to fit into the
    // 146 bytes of the package.
    uint32_t big = 0xFFFFFFF0u;
    memcpy(&huge[68], &big, 4);
    EXPECT_TRUE(refused(huge));
    // Header count one more than the records.
    std::string more = good;
    more[64] = 3;
    EXPECT_TRUE(refused(more));
    // An identity that fills its field without a zero byte runs into the header behind it.
    std::string identity = good;
    std::fill(identity.begin() + 8, identity.begin() + 43, 'I');
    EXPECT_TRUE(refused(identity));
    identity[42] = 0; // 34 bytes and the zero: the longest identity
    EXPECT_FALSE(refused(identity));
    // Trailing bytes after the end marker are not looked at.
    EXPECT_FALSE(refused(good + "extra"));
    // Turning the text's zero byte into a letter breaks the type-1 rule.
    std::string text = good;
    // The length 4 is given so that the search text includes the zero byte.
    size_t zero = text.find(std::string("abc\0", 4));
    ASSERT_NE(std::string::npos, zero);
    text[zero + 3] = 'd';
    // With a stale digest the package would be refused for its MD5, and the rule for the text
    // would never be reached.
    Reseal(text);
    EXPECT_TRUE(refused(text));
}
