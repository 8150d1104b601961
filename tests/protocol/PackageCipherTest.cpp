/*
 * Checks EncipherPayload and DecipherPayload for modes 0 to 8: round trips, padded lengths, key
 * rules and the refusal of malformed input. Two helpers wrap the buffer handling and turn each
 * call into a Result, so the tests compare plain strings. Several expectations are built by hand
 * or from another mode, which catches errors that a round trip would hide because both directions
 * share them.
 */
#include "protocol/PackageCipher.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kKey = "0123456789abcdefghijklmnopqrstuv"; // 32 bytes

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The bytes stay empty when ok is 0, so a failed call never exposes partial output.
struct Result {
    int ok = 0;
    std::string bytes;
};

Result Encipher(const std::string& plain, int mode, const std::string& key = kKey) {
    // The output can be longer than the input by up to one padding block, so the buffer has to
    // allow for it.
    std::vector<uint8_t> out(plain.size() + kZYKPackageCipherMaxPadding);
    size_t n = 12345;
    Result r;
    r.ok = EncipherPayload(Bytes(plain), plain.size(), Bytes(key), key.size(), out.data(), n, mode);
    if (r.ok) {
        r.bytes.assign(reinterpret_cast<const char*>(out.data()), n);
    }
    return r;
}

Result Decipher(const std::string& cipher, int mode, const std::string& key = kKey) {
    // The extra byte keeps the buffer from being empty when the cipher text is.
    std::vector<uint8_t> out(cipher.size() + 1);
    size_t n = 12345;
    Result r;
    r.ok = DecipherPayload(Bytes(cipher), cipher.size(), Bytes(key), key.size(), out.data(), n, mode);
    if (r.ok) {
        r.bytes.assign(reinterpret_cast<const char*>(out.data()), n);
    }
    return r;
}

} // namespace

TEST(PackageCipherTest, EveryModeRoundTripsEveryLength) {
    for (int mode = 0; mode <= 8; ++mode) {
        // The lengths lie just below, on and just above multiples of the 8 and 16 byte blocks,
        // where padding changes.
        for (size_t length : {1u, 5u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u}) {
            std::string plain(length, '\0');
            for (size_t i = 0; i < length; ++i) {
                plain[i] = static_cast<char>(i * 37 + mode);
            }
            Result e = Encipher(plain, mode);
            ASSERT_EQ(1, e.ok) << "mode " << mode << " length " << length;
            Result d = Decipher(e.bytes, mode);
            ASSERT_EQ(1, d.ok) << "mode " << mode << " length " << length;
            EXPECT_EQ(plain, d.bytes) << "mode " << mode << " length " << length;
            if (mode >= 1) {
                // Only the first plain.size() bytes are compared, since padding alone would make
                // the full strings differ. Mode 0 is left out because its output need not differ.
                EXPECT_NE(plain, e.bytes.substr(0, plain.size())) << "mode " << mode;
            }
        }
    }
}

TEST(PackageCipherTest, TwinModesAgreeAndTheDesVariantDiffers) {
    std::string plain = "The same plain payload of forty-one bytes";
    EXPECT_EQ(Encipher(plain, 3).bytes, Encipher(plain, 4).bytes);
    EXPECT_EQ(Encipher(plain, 5).bytes, Encipher(plain, 6).bytes);
    EXPECT_NE(Encipher(plain, 7).bytes, Encipher(plain, 8).bytes);
    EXPECT_NE(Encipher(plain, 4).bytes, Encipher(plain, 6).bytes);
}

TEST(PackageCipherTest, PaddedLengths) {
    // Padding is always added, so a full last block grows by another: 32 becomes 48 but 31 becomes
    // 32. Modes 7 and 8 do the same with 8 byte blocks. Mode 2 does not pad, so empty input stays
    // empty.
    EXPECT_EQ(48u, Encipher(std::string(32, 'a'), 3).bytes.size());
    EXPECT_EQ(32u, Encipher(std::string(31, 'a'), 3).bytes.size());
    EXPECT_EQ(16u, Encipher(std::string(8, 'a'), 7).bytes.size());
    EXPECT_EQ(8u, Encipher(std::string(7, 'a'), 7).bytes.size());
    EXPECT_EQ(16u, Encipher("", 5).bytes.size());
    EXPECT_EQ(8u, Encipher("", 8).bytes.size());
    EXPECT_EQ(0u, Encipher("", 2).bytes.size());
}

TEST(PackageCipherTest, SwapXorKeepsAnUnpairedLastByte) {
    Result e = Encipher("ABCDE", 2);
    ASSERT_EQ(1, e.ok);
    // Each pair is swapped first and then XORed by output position. The first byte is 'B' ^ '0',
    // that is 0x42 ^ 0x30 = 0x72. 'E' has no partner, so it stays in place and is only XORed.
    std::string expected = {char('B' ^ kKey[0]), char('A' ^ kKey[1]), char('D' ^ kKey[2]),
                            char('C' ^ kKey[3]), char('E' ^ kKey[4])};
    EXPECT_EQ(expected, e.bytes);
    EXPECT_EQ("ABCDE", Decipher(e.bytes, 2).bytes);
}

TEST(PackageCipherTest, KeyRules) {
    // Modes 0 and 1 ignore the key, even an empty one.
    EXPECT_EQ(1, Encipher("abc", 0, "").ok);
    EXPECT_EQ(1, Encipher("abc", 1, "").ok);
    // Mode 1 inverts every bit: 'A' is 0x41 and becomes 0xBE.
    EXPECT_EQ(std::string("\xBE\x9D\xBC", 3), Encipher("AbC", 1, "").bytes);
    for (int mode = 2; mode <= 8; ++mode) {
        EXPECT_EQ(0, Encipher("abc", mode, std::string(31, 'k')).ok) << mode;
        EXPECT_EQ(0, Encipher("abc", mode, std::string(33, 'k')).ok) << mode;
        EXPECT_EQ(0, Encipher("abc", mode, "").ok) << mode;
        // Sixteen bytes are a whole number of blocks for both block sizes, so the short key is
        // what causes the refusal.
        EXPECT_EQ(0, Decipher(std::string(16, 'x'), mode, std::string(31, 'k')).ok) << mode;
    }
    EXPECT_EQ(0, Encipher("abc", 9).ok);
    EXPECT_EQ(0, Decipher("abc", 9).ok);
    EXPECT_EQ(0, Encipher("abc", -1).ok);
}

TEST(PackageCipherTest, DecipherPaddingAndBlockRules) {
    // A block whose plain last byte is 17 fails, 0 gives the full length, 16 gives nothing.
    for (int mode : {3, 4, 5, 6}) {
        for (int last : {17, 0, 16}) {
            std::string plain(15, 'p');
            plain.push_back(static_cast<char>(last));
            // Encipher 16 bytes, keep the first block only: its plain text is exactly `plain`
            // in ECB, and in CBC too since the chain starts from the fixed vector.
            std::string cipher = Encipher(plain, mode).bytes.substr(0, 16);
            Result d = Decipher(cipher, mode);
            if (last == 17) {
                EXPECT_EQ(0, d.ok) << mode;
            } else {
                ASSERT_EQ(1, d.ok) << mode;
                // The last plain byte says how many bytes to drop: 0 leaves 16 and 16 leaves none.
                EXPECT_EQ(size_t(16 - last), d.bytes.size()) << mode;
            }
        }
        // A partial block and an empty input are both refused, as padded cipher text has at least
        // one whole block.
        EXPECT_EQ(0, Decipher(std::string(15, 'x'), mode).ok);
        EXPECT_EQ(0, Decipher("", mode).ok);
    }
    for (int mode : {7, 8}) {
        std::string plain(7, 'p');
        // With 8 byte blocks, 9 is the first padding value that is too large.
        plain.push_back(9);
        EXPECT_EQ(0, Decipher(Encipher(plain, mode).bytes.substr(0, 8), mode).ok) << mode;
        EXPECT_EQ(0, Decipher(std::string(12, 'x'), mode).ok) << mode;
    }
}

TEST(PackageCipherTest, FixedVectorIsTheCbcStart) {
    // Mode 6 of one block equals ECB of (plain XOR vector): the chain starts from the constant.
    std::string plain(16, 'q');
    std::string mixed = plain;
    for (int i = 0; i < 16; ++i) {
        mixed[i] = static_cast<char>(mixed[i] ^ kZYKPackageCipherIV[i]);
    }
    // The second block holds only padding and is chained in mode 6 but not in mode 4, so just the
    // first blocks can match.
    EXPECT_EQ(Encipher(mixed, 4).bytes.substr(0, 16), Encipher(plain, 6).bytes.substr(0, 16));
}
