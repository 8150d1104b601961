/*
 * Checks the AES, DES, swap-XOR and text ciphers against stored known answers, against each other
 * and on malformed input. AllCiphers wraps each encipher and decipher pair in one signature, so
 * that CheckVectors and CheckDecryptVectors can run a vector through any pair chosen by name. The
 * functions return 1 or 0 and report the output length through a reference, and the tests verify
 * when that length is written and when it stays untouched. The remaining tests cover padding, key
 * handling and use from several threads.
 */
#include "foundation/CipherHelpers.h"
#include "foundation/TextHelpers.h"
#include "tests/support/KnownAnswers.h"

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The pointer is valid only while the string lives and is not changed.
const uint8_t* P(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Gives repeatable bytes that differ by seed, each sum cut to 8 bits. With seed 1, byte 0 is 7,
// byte 1 is 29 + 7 = 36 and byte 9 is 261 + 7 + 1 = 269, stored as 13.
Bytes Pattern(size_t length, uint8_t seed) {
    Bytes b(length);
    for (size_t i = 0; i < length; ++i) {
        b[i] = uint8_t(i * 29 + seed * 7 + (i >> 3));
    }
    return b;
}

// Every cipher in one shape: input, length, key, IV (ignored by ECB), output, out length.
struct Cipher {
    // Holds the name of the enciphering function and identifies the pair for both directions, so
    // decipher-only checks use it as well.
    const char* name;
    // Block size in bytes, which is also the most that padding can add to an input.
    size_t block;
    std::function<int(const uint8_t*, size_t, const std::string&, const std::string&, uint8_t*, size_t&)>
        encipher;
    std::function<int(const uint8_t*, size_t, const std::string&, const std::string&, uint8_t*, size_t&)>
        decipher;
};

// The wrappers hide differences in the argument lists. The DES functions take no key length, so
// their key string must hold at least 8 bytes, and the CBC ones need an IV of 16 bytes.
std::vector<Cipher> AllCiphers() {
    return {
        {"AesEcbEncryptTable", 16,
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return AesEcbEncryptTable(in, n, P(k), k.size(), out, len);
         },
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return AesEcbDecryptTable(in, n, P(k), k.size(), out, len);
         }},
        {"AesEcbEncrypt", 16,
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return AesEcbEncrypt(in, n, P(k), k.size(), out, len);
         },
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return AesEcbDecrypt(in, n, P(k), k.size(), out, len);
         }},
        {"AesCbcEncryptTable", 16,
         [](auto in, auto n, auto& k, auto& iv, auto out, auto& len) {
             return AesCbcEncryptTable(in, n, P(k), k.size(), P(iv), out, len);
         },
         [](auto in, auto n, auto& k, auto& iv, auto out, auto& len) {
             // This function takes the IV and the output before the input and has no key length
             // parameter. The wrapper therefore answers 0 itself for a key that is not 32 bytes
             // long, before P(k) is read.
             return k.size() == 32 ? AesCbcDecryptTable(P(iv), out, in, n, P(k), len) : 0;
         }},
        {"AesCbcEncrypt", 16,
         [](auto in, auto n, auto& k, auto& iv, auto out, auto& len) {
             return AesCbcEncrypt(in, n, P(k), k.size(), P(iv), out, len);
         },
         [](auto in, auto n, auto& k, auto& iv, auto out, auto& len) {
             return AesCbcDecrypt(in, n, P(k), k.size(), P(iv), out, len);
         }},
        {"DesEcbEncryptTable", 8,
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return DesEcbEncryptTable(in, n, P(k), out, len);
         },
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return DesEcbDecryptTable(in, n, P(k), out, len);
         }},
        {"DesEcbEncrypt", 8,
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return DesEcbEncrypt(in, n, P(k), out, len);
         },
         [](auto in, auto n, auto& k, auto&, auto out, auto& len) {
             return DesEcbDecrypt(in, n, P(k), out, len);
         }},
    };
}

// The returned reference points into the vector passed in, so callers keep that vector in a local
// variable for as long as they use the cipher.
const Cipher& Find(const std::vector<Cipher>& ciphers, const std::string& name) {
    for (const auto& c : ciphers) {
        if (name == c.name) {
            return c;
        }
    }
    // A misspelt name raises an exception, which fails the test instead of silently skipping a
    // cipher.
    throw std::runtime_error(name);
}

// Enciphers with one cipher, checks the bytes, deciphers them with every cipher named in readers.
void CheckVectors(const std::string& kind, const std::vector<std::string>& names) {
    auto ciphers = AllCiphers();
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", kind)) {
        std::string key = v.Bytes("key"), input = v.Bytes("input"), expected = v.Bytes("output");
        // Vectors without an IV are the ECB ones, whose wrappers ignore it; the string only fills
        // the argument.
        std::string iv = v.fields.count("iv") ? v.Bytes("iv") : std::string(16, '\0');
        for (const auto& name : names) {
            const Cipher& c = Find(ciphers, name);
            // Leaves room for a full padding block: a 16-byte AES input gives 32 bytes.
            Bytes out(input.size() + c.block);
            size_t length = 0;
            // A failed ASSERT returns from this helper only, so the calling test goes on with its
            // next check.
            ASSERT_EQ(c.encipher(P(input), input.size(), key, iv, out.data(), length), 1) << name;
            out.resize(length);
            EXPECT_EQ(out, ToBytes(expected)) << name << " length " << input.size();
            // The padded plaintext is exactly as long as the cipher text, so this size is enough
            // before the padding is removed.
            Bytes back(expected.size());
            ASSERT_EQ(c.decipher(P(expected), expected.size(), key, iv, back.data(), length), 1) << name;
            back.resize(length);
            EXPECT_EQ(back, ToBytes(input)) << name << " length " << input.size();
        }
    }
}

// Runs stored cipher texts through the decipher side only, including ones that must be refused.
// Each vector says whether the result is 1 or 0.
void CheckDecryptVectors(const std::string& kind, const std::vector<std::string>& names) {
    auto ciphers = AllCiphers();
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", kind)) {
        std::string key = v.Bytes("key"), input = v.Bytes("input"), expected = v.Bytes("output");
        for (const auto& name : names) {
            const Cipher& c = Find(ciphers, name);
            // The fill value exposes bytes that the function did not write: had the padding merely
            // been left out, 0xEE would remain there instead of 0.
            Bytes out(input.size(), 0xEE);
            // A marker that no real output length here equals, so an untouched length can be
            // recognised after a failure.
            size_t length = 12345;
            int result = c.decipher(P(input), input.size(), key, std::string(16, '\0'), out.data(), length);
            EXPECT_EQ(result, v.Int("result")) << name;
            if (result == 1) {
                EXPECT_EQ(Bytes(out.begin(), out.begin() + long(length)), ToBytes(expected)) << name;
                // For a single 16-byte block holding 13 bytes of text, bytes 13 to 15 must be
                // zero.
                for (size_t i = length; i < out.size(); ++i) {
                    EXPECT_EQ(out[i], 0) << name << ": removed padding is zeroed";
                }
            } else {
                EXPECT_EQ(length, 12345u) << name;
            }
        }
    }
}

} // namespace

TEST(CipherHelpers, AesMatchesKnownAnswersBothImplementations) {
    // Both implementations must meet the same expected bytes, so either can read what the other
    // wrote.
    CheckVectors("aes256-ecb", {"AesEcbEncryptTable", "AesEcbEncrypt"});
    CheckVectors("aes256-cbc", {"AesCbcEncryptTable", "AesCbcEncrypt"});
    CheckDecryptVectors("aes256-ecb-decrypt", {"AesEcbEncryptTable", "AesEcbEncrypt"});
}

TEST(CipherHelpers, DesAndVariantMatchKnownAnswers) {
    CheckVectors("des-ecb", {"DesEcbEncrypt"});
    // The table version of DES is not standard DES and needs vectors of its own; the two cannot
    // read each other's output.
    CheckVectors("des-variant-ecb", {"DesEcbEncryptTable"});
    CheckDecryptVectors("des-ecb-decrypt", {"DesEcbEncrypt"});
    CheckDecryptVectors("des-variant-ecb-decrypt", {"DesEcbEncryptTable"});
}

TEST(CipherHelpers, OwnAesEqualsLibraryAesBothWays) {
    auto ciphers = AllCiphers();
    for (auto [own, library] : {std::pair{"AesEcbEncryptTable", "AesEcbEncrypt"},
                                std::pair{"AesCbcEncryptTable", "AesCbcEncrypt"}}) {
        const Cipher& a = Find(ciphers, own);
        const Cipher& b = Find(ciphers, library);
        // The lengths lie on and around block borders, where the padding size changes.
        for (size_t length : {0u, 1u, 15u, 16u, 17u, 255u, 4096u}) {
            Bytes plain = Pattern(length + 1, uint8_t(length));
            plain.resize(length); // keeps a real buffer: a null input would only ask for the length
            Bytes keyBytes = Pattern(32, 99), ivBytes = Pattern(16, 3);
            std::string key(keyBytes.begin(), keyBytes.end()), iv(ivBytes.begin(), ivBytes.end());
            Bytes outA(length + 16), outB(length + 16);
            size_t lengthA = 0, lengthB = 0;
            ASSERT_EQ(a.encipher(plain.data(), length, key, iv, outA.data(), lengthA), 1);
            ASSERT_EQ(b.encipher(plain.data(), length, key, iv, outB.data(), lengthB), 1);
            // Padding always adds 1 to 16 bytes: 15 gives 16, while 16 and 17 both give 32, and 0
            // gives 16.
            EXPECT_EQ(lengthA, length / 16 * 16 + 16);
            // The whole buffers are compared, not only the used part. At length 17 they hold 33
            // bytes, and the last one must still be the initial zero in both.
            EXPECT_EQ(outA, outB) << own << " " << length;
            Bytes backA(lengthA), backB(lengthB);
            // Each side deciphers what the other one enciphered.
            ASSERT_EQ(a.decipher(outB.data(), lengthB, key, iv, backA.data(), lengthA), 1);
            // lengthB still holds the cipher length here, since the call above changed only
            // lengthA. It goes in by value as the input length and is then overwritten with the
            // plaintext length.
            ASSERT_EQ(b.decipher(outA.data(), lengthB, key, iv, backB.data(), lengthB), 1);
            EXPECT_EQ(Bytes(backA.begin(), backA.begin() + long(lengthA)), plain);
            EXPECT_EQ(Bytes(backB.begin(), backB.begin() + long(lengthB)), plain);
        }
    }
}

TEST(CipherHelpers, OwnAesFips197Example) {
    Bytes key(32), plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    for (int i = 0; i < 32; ++i) {
        key[size_t(i)] = uint8_t(i);
    }
    const Bytes expected = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                            0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
    AesKeySchedule schedule;
    AesSetEncryptKey(key.data(), &schedule);
    // A 256-bit key takes 14 rounds, hence 15 round keys of four words, and word 59 is the last of
    // the 60.
    EXPECT_EQ(schedule.nr, 14);
    // The last round key of this example ends in 6d68de36 (bytes in memory order).
    EXPECT_EQ(schedule.roundKeys[59], 0x36de686du);
    Bytes out(16), back(16);
    AesEncryptBlocks(nullptr, plain.data(), &schedule, out.data(), 1, 0);
    EXPECT_EQ(out, expected);
    // Deciphering needs its own key setup. It overwrites the same schedule, so enciphering has to
    // be finished by now.
    AesSetDecryptKey(key.data(), &schedule);
    // The output comes before the schedule and the input after it, the reverse of
    // AesEncryptBlocks.
    AesDecryptBlocks(nullptr, back.data(), &schedule, out.data(), 1, 0);
    EXPECT_EQ(back, plain);
}

TEST(CipherHelpers, OwnAesTablesBuildOnceAcrossThreads) {
    Bytes key = Pattern(32, 5), plain = Pattern(64, 6);
    // 64 bytes are a whole number of blocks, so a further block of padding makes 80.
    Bytes reference(80);
    size_t length = 0;
    ASSERT_EQ(AesEcbEncrypt(plain.data(), plain.size(), key.data(), 32, reference.data(), length), 1);
    std::vector<std::thread> threads;
    // All result buffers exist before the first thread starts and the vector is not resized
    // afterwards, so each thread can write to its own element without a lock.
    std::vector<Bytes> results(8, Bytes(80));
    for (size_t t = 0; t < results.size(); ++t) {
        // The index is captured by value because the loop changes it while earlier threads may
        // still be running.
        threads.emplace_back([&, t] {
            size_t n = 0;
            AesEcbEncryptTable(plain.data(), plain.size(), key.data(), 32, results[t].data(), n);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& r : results) {
        EXPECT_EQ(r, reference);
    }
}

TEST(CipherHelpers, PaddingLengthsAndLengthQueries) {
    Bytes key = Pattern(32, 1), iv(16, 0), out(64);
    size_t length = 0;
    // With a null input and output the call only reports the length: 31 is rounded up to 32.
    EXPECT_EQ(AesEcbEncryptTable(nullptr, 31, key.data(), 32, nullptr, length), 1);
    EXPECT_EQ(length, 32u);
    // The unusable key length of 7 does not matter to a length query. 32 is already a multiple of
    // 16, so a whole block is added.
    EXPECT_EQ(AesCbcEncrypt(nullptr, 32, key.data(), 7, iv.data(), nullptr, length), 1);
    EXPECT_EQ(length, 48u);
    EXPECT_EQ(DesEcbEncryptTable(nullptr, 8, key.data(), nullptr, length), 1);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(DesEcbEncrypt(nullptr, 7, key.data(), nullptr, length), 1);
    EXPECT_EQ(length, 8u);

    // A 15-byte input gives one block whose last byte deciphers to a pad count of 1.
    Bytes plain = Pattern(15, 2);
    ASSERT_EQ(AesEcbEncrypt(plain.data(), 15, key.data(), 32, out.data(), length), 1);
    ASSERT_EQ(length, 16u);
    Bytes raw(16);
    AesKeySchedule schedule;
    AesSetDecryptKey(key.data(), &schedule);
    // The block function leaves the padding in place, which makes the pad byte visible;
    // AesEcbDecrypt would have removed it.
    AesDecryptBlocks(nullptr, raw.data(), &schedule, out.data(), 1, 0);
    EXPECT_EQ(raw[15], 1);
    // An empty input is one whole block of padding and deciphers to nothing.
    uint8_t empty = 0;
    // A real address with length 0 means an empty text, whereas a null pointer would only ask for
    // the length.
    ASSERT_EQ(DesEcbEncryptTable(&empty, 0, key.data(), out.data(), length), 1);
    ASSERT_EQ(length, 8u);
    ASSERT_EQ(DesEcbDecryptTable(out.data(), 8, key.data(), raw.data(), length), 1);
    EXPECT_EQ(length, 0u);
}

TEST(CipherHelpers, MalformedInputsGiveZero) {
    // The key has 33 bytes so that the longest refused length still lies inside the buffer.
    Bytes key = Pattern(33, 1), iv(16, 0), data = Pattern(48, 4), out(64, 0xEE);
    size_t length = 777;
    // Just below and just above 32, and empty. AesCbcDecryptTable is absent from the calls because
    // it takes no key length.
    for (size_t keyLength : {0u, 31u, 33u}) {
        EXPECT_EQ(AesEcbEncryptTable(data.data(), 16, key.data(), keyLength, out.data(), length), 0);
        EXPECT_EQ(length, 32u) << "the enciphering functions store the length first";
        EXPECT_EQ(AesEcbEncrypt(data.data(), 16, key.data(), keyLength, out.data(), length), 0);
        EXPECT_EQ(AesCbcEncryptTable(data.data(), 16, key.data(), keyLength, iv.data(), out.data(), length),
                  0);
        EXPECT_EQ(AesCbcEncrypt(data.data(), 16, key.data(), keyLength, iv.data(), out.data(), length), 0);
        EXPECT_EQ(AesEcbDecryptTable(data.data(), 16, key.data(), keyLength, out.data(), length), 0);
        EXPECT_EQ(AesEcbDecrypt(data.data(), 16, key.data(), keyLength, out.data(), length), 0);
        EXPECT_EQ(AesCbcDecrypt(data.data(), 16, key.data(), keyLength, iv.data(), out.data(), length), 0);
    }
    auto ciphers = AllCiphers();
    std::string k(key.begin(), key.begin() + 32), v(16, '\0');
    for (const auto& c : ciphers) {
        // For a block of 16 these are 0, 15, 17 and 35 bytes, none of them a positive multiple of
        // the block and all within the 48 bytes of data.
        for (size_t bad : {size_t(0), c.block - 1, c.block + 1, 2 * c.block + 3}) {
            // The marker is set again because the enciphering calls above stored 32 in it.
            length = 777;
            EXPECT_EQ(c.decipher(data.data(), bad, k, v, out.data(), length), 0) << c.name << " " << bad;
            EXPECT_EQ(length, 777u);
        }
        // A null input is refused when deciphering; only the enciphering functions treat it as a
        // length query.
        EXPECT_EQ(c.decipher(nullptr, c.block, k, v, out.data(), length), 0) << c.name;
    }
}

TEST(CipherHelpers, DesVariantDiffersIgnoresParityBitsAndUsesEightKeyBytes) {
    Bytes key = Pattern(32, 8), plain = Pattern(40, 9);
    // 40 bytes are five DES blocks, so padding adds a sixth and gives 48.
    Bytes variant(48), standard(48), other(48), back(48);
    size_t length = 0;
    ASSERT_EQ(DesEcbEncryptTable(plain.data(), plain.size(), key.data(), variant.data(), length), 1);
    ASSERT_EQ(DesEcbEncrypt(plain.data(), plain.size(), key.data(), standard.data(), length), 1);
    EXPECT_NE(variant, standard);

    // The variant drops the most significant bit of each key byte, standard DES the least.
    Bytes flipped = key;
    for (size_t i = 0; i < 8; ++i) {
        // Only the top bits of the first eight bytes change, and the variant must not notice.
        flipped[i] ^= 0x80;
    }
    ASSERT_EQ(DesEcbEncryptTable(plain.data(), plain.size(), flipped.data(), other.data(), length), 1);
    EXPECT_EQ(other, variant);
    flipped = key;
    // One changed low bit is enough to alter the variant's output, so that bit is part of its key.
    flipped[3] ^= 0x01;
    ASSERT_EQ(DesEcbEncryptTable(plain.data(), plain.size(), flipped.data(), other.data(), length), 1);
    EXPECT_NE(other, variant);
    flipped = key;
    for (size_t i = 0; i < 8; ++i) {
        // The same low bits in all eight bytes are parity bits to standard DES and have no effect.
        flipped[i] ^= 0x01;
    }
    ASSERT_EQ(DesEcbEncrypt(plain.data(), plain.size(), flipped.data(), other.data(), length), 1);
    EXPECT_EQ(other, standard);

    // Only the first 8 key bytes take part.
    Bytes shortKey(key.begin(), key.begin() + 8);
    ASSERT_EQ(DesEcbEncryptTable(plain.data(), plain.size(), shortKey.data(), other.data(), length), 1);
    EXPECT_EQ(other, variant);
    ASSERT_EQ(DesEcbEncrypt(plain.data(), plain.size(), shortKey.data(), other.data(), length), 1);
    EXPECT_EQ(other, standard);

    ASSERT_EQ(DesEcbDecryptTable(variant.data(), 48, key.data(), back.data(), length), 1);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + long(length)), plain);
}

TEST(CipherHelpers, SwapXorAndInvert) {
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "swap-xor")) {
        std::string key = v.Bytes("key"), input = v.Bytes("input"), expected = v.Bytes("output");
        Bytes out(input.size()), back(input.size());
        size_t length = 0;
        ASSERT_EQ(SwapXorEncrypt(P(input), out.data(), input.size(), P(key), key.size(), length), 1);
        EXPECT_EQ(length, input.size());
        EXPECT_EQ(out, ToBytes(expected));
        ASSERT_EQ(SwapXorDecrypt(out.data(), back.data(), out.size(), P(key), key.size(), length), 1);
        EXPECT_EQ(back, ToBytes(input));
    }
    // An odd last byte is only XOR-ed.
    const uint8_t in[3] = {1, 2, 3}, key[1] = {0x10};
    uint8_t out[3];
    size_t length = 0;
    // The first pair is swapped to 2, 1 and then XOR-ed with 0x10 to 0x12, 0x11; the single 3
    // becomes 0x13.
    ASSERT_EQ(SwapXorEncrypt(in, out, 3, key, 1, length), 1);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x12, 0x11, 0x13}));
    // An empty key and a null key are both refused.
    EXPECT_EQ(SwapXorEncrypt(in, out, 3, key, 0, length), 0);
    EXPECT_EQ(SwapXorDecrypt(in, out, 3, nullptr, 1, length), 0);

    Bytes buffer = Pattern(33, 1), original = buffer;
    EXPECT_EQ(InvertBytes(buffer.data(), 33), 1);
    EXPECT_EQ(buffer[0], uint8_t(~original[0]));
    // Inverting twice restores the bytes, so one function serves both directions.
    InvertBytes(buffer.data(), 33);
    EXPECT_EQ(buffer, original);
    // A negative length counts as nothing to do: the call succeeds and the buffer stays as it is.
    EXPECT_EQ(InvertBytes(buffer.data(), -5), 1);
    EXPECT_EQ(buffer, original);
}

TEST(CipherHelpers, TextCipherMatchesKnownAnswersAndRoundTrips) {
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "text-cipher")) {
        // The vectors keep their texts as UTF-8 bytes, while the cipher takes wide strings.
        std::wstring text = Utf8ToWide(v.Bytes("text")), key = Utf8ToWide(v.Bytes("keytext"));
        std::wstring iv = Utf8ToWide(v.Bytes("ivtext")), expected = Utf8ToWide(v.Bytes("output"));
        std::wstring out;
        ASSERT_EQ(AesEncryptTextBase64(text, key, iv, out), 1);
        EXPECT_EQ(out, expected);
        // The old content must be replaced by the result, not extended.
        std::wstring back = L"old";
        ASSERT_EQ(AesDecryptTextBase64(expected, key, iv, back), 1);
        EXPECT_EQ(back, text);
    }
}

TEST(CipherHelpers, TextCipherRefusesBadKeysAndDamagedText) {
    // The key must count 32 bytes and not 32 characters; each Chinese character counts two.
    const std::wstring key32 = L"0123456789abcdefABCDEFGHIJ012345", iv = L"8765432109876543";
    std::wstring cipher, out = L"unchanged";
    ASSERT_EQ(AesEncryptTextBase64(L"商户私钥 secret", key32, iv, cipher), 1);
    // The keys count 31, 33 and 4 + 29 = 33 bytes, and the last one 4 + 30 plus the euro sign,
    // which is too long as well.
    for (const std::wstring& bad :
         {key32.substr(0, 31), key32 + L"x", std::wstring(L"中文") + key32.substr(0, 29),
          std::wstring(L"中文") + key32.substr(0, 30).append(L"€")}) {
        EXPECT_EQ(AesEncryptTextBase64(L"text", bad, iv, out), 0);
        EXPECT_EQ(AesDecryptTextBase64(cipher, bad, iv, out), 0);
        EXPECT_EQ(out, L"unchanged");
    }
    // Two Chinese characters count four bytes: 4 + 28 = 32.
    EXPECT_EQ(AesEncryptTextBase64(L"t", std::wstring(L"中文") + key32.substr(0, 28), iv, out), 1);
    out = L"unchanged";
    // Cutting four characters off either end removes one to three bytes, so what is left is no
    // longer a multiple of 16.
    for (const std::wstring& damaged :
         {std::wstring(), std::wstring(L"!!!!"), cipher.substr(0, cipher.size() - 4), cipher.substr(4)}) {
        EXPECT_EQ(AesDecryptTextBase64(damaged, key32, iv, out), 0) << damaged;
        EXPECT_EQ(out, L"unchanged");
    }
    // Line breaks inside the Base64 text are skipped.
    std::wstring broken = cipher.substr(0, 10) + L"\r\n" + cipher.substr(10);
    ASSERT_EQ(AesDecryptTextBase64(broken, key32, iv, out), 1);
    EXPECT_EQ(out, L"商户私钥 secret");
}
