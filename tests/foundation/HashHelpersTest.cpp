/*
 * Compares the MD5, SHA-1, SHA-256 and HMAC functions with fixed digests, with OpenSSL on the same
 * input and with stored known answers, and also tests a byte search. The small helpers bring every
 * digest to hex text so that results from different interfaces can be compared directly. Generated
 * inputs are repeatable, and their lengths sit around the places where block handling changes.
 */
#include "foundation/HashHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/CrashSafe.h"
#include "tests/support/KnownAnswers.h"
#include "tests/support/TempFolder.h"

#include <fstream>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// The high half of a byte comes first: 0xAB gives 10 and 11, hence "ab". The digits are lower
// case, so upper-case results need converting before they are compared.
std::string Hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The i >> 8 term keeps blocks of 256 bytes from repeating: with seed 1, byte 0 is 17 and byte 256
// is 18. A block hashed twice or skipped thus changes the digest. The seed gives keys other bytes
// than the messages.
std::string Pattern(size_t length, uint8_t seed = 1) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        s[i] = char(uint8_t(i * 131 + seed * 17 + (i >> 8)));
    }
    return s;
}

// The buffer fits the longest digest OpenSSL knows, and length tells how many bytes were really
// written.
std::string OpenSslDigest(const char* name, const std::string& data) {
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, EVP_get_digestbyname(name), nullptr);
    return Hex(out, length);
}

std::string OpenSslHmac(const char* name, const std::string& key, const std::string& data) {
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_get_digestbyname(name), key.data(), int(key.size()),
         reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, &length);
    return Hex(out, length);
}

// The context must go through Init, Update and Final in that order before digest is read. Final
// can also take trailing bytes, with their count first; here there are none.
std::string OwnSha256(const std::string& data) {
    Sha256Ctx ctx;
    InitSha256(&ctx);
    UpdateSha256(&ctx, data.data(), data.size());
    FinalSha256(0, &ctx, nullptr);
    return Hex(ctx.digest, 32);
}

// This context needs no separate start call, but Digest is read only after Final.
std::string OwnSha1(const std::string& data) {
    CSha1Ctx ctx;
    ctx.Update(data.data(), data.size());
    ctx.Final();
    return Hex(ctx.Digest(), 20);
}

// The hashes work on 64-byte blocks and padding adds at least 9 bytes. A message of 55 bytes still
// fits one block (55 + 9 = 64), while 56 needs a second; 119 and 120 do the same one block later.
// 4032 is exactly 63 blocks.
const size_t kLengths[] = {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 4032, 4033, 70000};

} // namespace

TEST(HashHelpers, StandardEmptyDigests) {
    EXPECT_EQ(OwnSha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(OwnSha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Md5BytesHex("", 0), "d41d8cd98f00b204e9800998ecf8427e");
    // Letter case depends on the function: Md5TextHex and Md5StringHex give upper case,
    // Md5BytesHex and Md5BytesHexW lower case.
    EXPECT_EQ(Md5TextHex(L""), L"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5StringHex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5BytesHexW("abc", 3), L"900150983cd24fb0d6963f7d28e17f72");
}

TEST(HashHelpers, DigestsEqualOpenSslAcrossBlockBoundaries) {
    for (size_t length : kLengths) {
        std::string data = Pattern(length);
        EXPECT_EQ(OwnSha256(data), OpenSslDigest("SHA256", data)) << length;
        EXPECT_EQ(OwnSha1(data), OpenSslDigest("SHA1", data)) << length;
        EXPECT_EQ(Md5BytesHex(data.data(), data.size()), OpenSslDigest("MD5", data)) << length;
        // The portable MD5 that stands in where OpenSSL offers none gives the same digest.
        char portable[33];
        // The buffer holds 32 digits and the closing zero. This function writes upper case, so it
        // is compared with Md5StringHex.
        SafeMd5Hex(data.data(), data.size(), portable);
        EXPECT_EQ(Md5StringHex(data), portable) << length;
    }
}

TEST(HashHelpers, Sha256PiecewiseAndTrailingBytesAgree) {
    std::string data = Pattern(3001);
    Sha256Ctx ctx;
    InitSha256(&ctx);
    size_t done = 0;
    // The running totals are 1, 63, 127, 134 and 1134: a block is left one byte short twice, then
    // filled across calls, and the last piece spans many blocks.
    for (size_t piece : {1u, 62u, 64u, 7u, 1000u}) {
        UpdateSha256(&ctx, data.data() + done, piece);
        done += piece;
    }
    // The remaining 3001 - 1134 = 1867 bytes go in through Final, which must treat them just as
    // Update would.
    FinalSha256(data.size() - done, &ctx, data.data() + done);
    EXPECT_EQ(Hex(ctx.digest, 32), OpenSslDigest("SHA256", data));
    // A reset context starts over.
    InitSha256(&ctx);
    FinalSha256(3, &ctx, "abc");
    EXPECT_EQ(Hex(ctx.digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(HashHelpers, HmacsEqualOpenSslForKeyAndMessageLengths) {
    // HMAC pads a key of up to 64 bytes with zeros and hashes a longer one first, so 64 and 65
    // take different paths.
    for (size_t keyLength : {0u, 20u, 63u, 64u, 65u, 131u}) {
        std::string key = Pattern(keyLength, 9);
        for (size_t length : kLengths) {
            std::string data = Pattern(length);
            EXPECT_EQ(HmacSha256Hex(key, data.data(), data.size()), OpenSslHmac("SHA256", key, data))
                << keyLength << " " << length;
            uint8_t out[20];
            // The SHA-1 form writes 20 raw bytes to the caller's buffer, whereas the SHA-256 form
            // returns hex text.
            EXPECT_EQ(HmacSha1(key, out, data.data(), data.size()), 1);
            EXPECT_EQ(Hex(out, 20), OpenSslHmac("SHA1", key, data)) << keyLength << " " << length;
        }
    }
}

TEST(HashHelpers, Md5TextHexDigestsCodePage936Bytes) {
    // "中文" in code page 936 is D6 D0 CE C4.
    const char gbk[] = "\xD6\xD0\xCE\xC4";
    // The wide text is converted to code page 936 before hashing, so UTF-8 or UTF-16 bytes would
    // give another digest. ASCII text is the same in code page 936, as the next check shows.
    EXPECT_EQ(Md5TextHex(L"中文"), ToUpperText(Md5BytesHexW(gbk, 4)));
    EXPECT_EQ(Md5TextHex(L"abc"), L"900150983CD24FB0D6963F7D28E17F72");
}

TEST(HashHelpers, Md5FileHexStreamsWholeFile) {
    CTempFolder folder;
    std::string data = Pattern(200000);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is hashed.
    std::ofstream(folder / "头像.png", std::ios::binary).write(data.data(), std::streamsize(data.size()));
    std::wstring path = Utf8ToWide((folder / "头像.png").string());
    EXPECT_EQ(Md5FileHex(path), ToUpperText(Md5BytesHexW(data.data(), data.size())));
    // A file that cannot be read, or a folder in its place, gives an empty text and not the digest
    // of empty data.
    EXPECT_EQ(Md5FileHex(path + L".missing"), L"");
    EXPECT_EQ(Md5FileHex(Utf8ToWide(folder.Path().string())), L"");
}

TEST(HashHelpers, FindBytesCases) {
    // The first line has 15 characters, so the first "\r\n" is at 15, the blank line at 21 and
    // "body" at 25. The text ends in a lone "\r", so a needle that needs "\n" after it would run
    // past the end.
    const std::string hay = "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody\r";
    struct Case {
        std::string needle;
        int found;
        size_t offset;
    } cases[] = {
        {"HTTP", 1, 0},   {"\r\n\r\n", 1, 21}, {"body\r", 1, 25}, {"\r\n", 1, 15}, {"\r\n\r\nbody\r\n", 0, 0},
        {"dy\r\n", 0, 0}, {"x", 0, 0},
    };
    for (const auto& c : cases) {
        // A start value that no match can produce shows that a miss leaves the offset alone.
        size_t offset = 999;
        EXPECT_EQ(FindBytes(hay.data(), hay.size(), c.needle.data(), c.needle.size(), offset), c.found)
            << c.needle;
        EXPECT_EQ(offset, c.found ? c.offset : 999u) << c.needle;
    }
    // An empty text, a needle longer than the text and an empty needle all count as not found.
    size_t offset = 7;
    EXPECT_EQ(FindBytes(hay.data(), 0, "H", 1, offset), 0);
    EXPECT_EQ(FindBytes("ab", 2, "abc", 3, offset), 0);
    EXPECT_EQ(FindBytes("ab", 2, "", 0, offset), 0);
    EXPECT_EQ(offset, 7u);
}

TEST(HashHelpers, KnownAnswers) {
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "hmac-sha256")) {
        std::string key = v.Bytes("key"), data = v.Bytes("input");
        EXPECT_EQ(HmacSha256Hex(key, data.data(), data.size()), v.fields.at("output")) << data.size();
    }
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "hmac-sha1")) {
        std::string key = v.Bytes("key"), data = v.Bytes("input");
        uint8_t out[20];
        // The buffer has no contents if the call fails, so the test stops before reading it.
        ASSERT_EQ(HmacSha1(key, out, data.data(), data.size()), 1);
        EXPECT_EQ(Hex(out, 20), v.fields.at("output")) << key.size() << " " << data.size();
    }
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "md5")) {
        std::string data = v.Bytes("input");
        EXPECT_EQ(Md5BytesHex(data.data(), data.size()), v.fields.at("output"));
        EXPECT_EQ(Md5StringHex(data), ToUpperTextA(v.fields.at("output")));
    }
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "sha1")) {
        EXPECT_EQ(OwnSha1(v.Bytes("input")), v.fields.at("output"));
    }
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "sha256")) {
        EXPECT_EQ(OwnSha256(v.Bytes("input")), v.fields.at("output"));
    }
}
