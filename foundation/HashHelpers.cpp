/*
 * Computes SHA-256, HMAC-SHA-256, HMAC-SHA-1 and MD5 digests, and searches for byte sequences. The
 * SHA-256 part is a streaming state: InitSha256, then UpdateSha256 as often as needed, then
 * FinalSha256, which pads and writes the digest. The HMAC code runs on the same state, so data
 * goes in through ctx.sha between InitHmacSha256 and FinalHmacSha256. HMAC-SHA-1 relies on
 * CSha1Ctx, whose buffers also hold the pads. MD5 of memory goes through OpenSSL with a fallback,
 * MD5 of files through Crypto++.
 */
#include "foundation/HashHelpers.h"

#include "foundation/TextHelpers.h"
#include "platform/CrashSafe.h"

#include <algorithm>
#include <cstring>
#include <fstream>

// Must precede md5.h, which otherwise does not provide the CryptoPP::Weak namespace used by
// Md5FileHex.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/files.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>
#include <crypto++/md5.h>
#include <openssl/evp.h>

namespace {

const uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// bits must be 1 to 31; with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
inline uint32_t Ror(uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

// Mixes one full 64-byte block into the eight state words. The words are already assembled in
// big-endian order by UpdateSha256, and all additions wrap modulo 2^32 as the algorithm requires.
void Sha256Block(Sha256Ctx* ctx) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = ctx->block[i];
        // UpdateSha256 ORs bytes into the block, so it has to be zero again before the next one.
        ctx->block[i] = 0;
    }
    // Stretches the 16 message words to 64, one for each round.
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = Ror(w[i - 15], 7) ^ Ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Ror(w[i - 2], 17) ^ Ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = ctx->h[0], b = ctx->h[1], c = ctx->h[2], d = ctx->h[3];
    uint32_t e = ctx->h[4], f = ctx->h[5], g = ctx->h[6], h = ctx->h[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25)) + ((e & f) ^ (~e & g)) + kSha256K[i] + w[i];
        uint32_t t2 = (Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    ctx->h[0] += a;
    ctx->h[1] += b;
    ctx->h[2] += c;
    ctx->h[3] += d;
    ctx->h[4] += e;
    ctx->h[5] += f;
    ctx->h[6] += g;
    ctx->h[7] += h;
}

// Writes through a volatile pointer so that the compiler cannot drop the clearing of memory that
// is not read afterwards.
void Wipe(void* data, size_t length) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        p[i] = 0;
    }
}

template <typename Char> std::basic_string<Char> HexLower(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::basic_string<Char> out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(Char(digits[bytes[i] >> 4]));
        out.push_back(Char(digits[bytes[i] & 15]));
    }
    return out;
}

} // namespace

Sha256Ctx* InitSha256(Sha256Ctx* ctx) {
    static const uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memset(ctx->block, 0, sizeof(ctx->block));
    memcpy(ctx->h, initial, sizeof(initial));
    memset(ctx->bitLength, 0, sizeof(ctx->bitLength));
    return ctx;
}

void UpdateSha256(Sha256Ctx* ctx, const void* bytes, size_t count) {
    if (count == 0) {
        return;
    }
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Bytes already waiting in the block, taken from the bit length before it is raised. After 100
    // bytes the length is 800 bits (0x0320): byte 7 gives 4, the low bit of byte 6 gives 32, and
    // 36 is 100 modulo 64.
    size_t position = ctx->bitLength[7] >> 3 | ((ctx->bitLength[6] & 1) << 5);
    position &= 63;
    // Add 8 x count to the 64-bit big-endian bit length, least significant byte first, with carry.
    uint64_t add = uint64_t(count) << 3;
    unsigned carry = 0;
    for (int i = 7; i >= 0; --i) {
        unsigned sum = unsigned(ctx->bitLength[i]) + unsigned(add & 0xff) + carry;
        ctx->bitLength[i] = uint8_t(sum);
        carry = sum >> 8;
        add >>= 8;
    }
    for (size_t i = 0; i < count; ++i) {
        // The first byte of a word lands in its top bits: position 5 goes to word 1, shifted left
        // by 16.
        ctx->block[position >> 2] |= uint32_t(data[i]) << (24 - 8 * (position & 3));
        if (++position == 64) {
            Sha256Block(ctx);
            position = 0;
        }
    }
}

// Takes a last piece of data, which may be null when count is 0, and finishes the digest. The
// state must be initialised again before another message.
void FinalSha256(size_t count, Sha256Ctx* ctx, const void* bytes) {
    if (count != 0) {
        UpdateSha256(ctx, bytes, count);
    }
    uint8_t run[128] = {0x80};
    size_t r = ((ctx->bitLength[7] >> 3) | ((ctx->bitLength[6] & 1) << 5)) & 63;
    // Padding is 0x80, zeros and the 8-byte length, and must end exactly on a block boundary. With
    // 3 bytes waiting it is 61 long; with 60 waiting the length no longer fits in this block, so
    // it is 68 and fills a second one.
    size_t runLength = r < 56 ? 64 - r : 128 - r;
    // Copied before the padding goes through UpdateSha256, which raises bitLength; the hash needs
    // the length of the message alone.
    memcpy(run + runLength - 8, ctx->bitLength, 8);
    UpdateSha256(ctx, run, runLength);
    for (int i = 0; i < 32; ++i) {
        // Writes the state words in big-endian order: digest byte 5 is word 1 shifted right by 16.
        ctx->digest[i] = uint8_t(ctx->h[i >> 2] >> ((3 - (i & 3)) * 8));
    }
}

void InitHmacSha256(const void* key, size_t keyLength, HmacSha256Ctx* ctx) {
    const uint8_t* keyBytes = static_cast<const uint8_t*>(key);
    Sha256Ctx keyHash;
    // HMAC replaces a key longer than the 64-byte block by its digest. Shorter keys count as
    // padded with zeros, so the rest of the pad stays 0x36.
    if (keyLength > 64) {
        InitSha256(&keyHash);
        FinalSha256(keyLength, &keyHash, key);
        keyBytes = keyHash.digest;
        keyLength = 32;
    }
    memset(ctx->pad, 0x36, sizeof(ctx->pad));
    for (size_t i = 0; i < keyLength; ++i) {
        ctx->pad[i] ^= keyBytes[i];
    }
    // Clears the hashed key only after the loop above, since keyBytes may point into keyHash.
    Wipe(&keyHash, sizeof(keyHash));
    InitSha256(&ctx->sha);
    UpdateSha256(&ctx->sha, ctx->pad, sizeof(ctx->pad));
}

void FinalHmacSha256(HmacSha256Ctx* ctx) {
    FinalSha256(0, &ctx->sha, nullptr);
    // The inner digest is saved because the same SHA-256 state is reused for the outer hash.
    memcpy(ctx->result, ctx->sha.digest, 32);
    for (auto& b : ctx->pad) {
        // Turns the inner pad into the outer one without the key: 0x36 ^ 0x6A is 0x5C, and the key
        // bytes stay XORed in.
        b ^= 0x6A;
    }
    InitSha256(&ctx->sha);
    UpdateSha256(&ctx->sha, ctx->pad, sizeof(ctx->pad));
    FinalSha256(32, &ctx->sha, ctx->result);
    memcpy(ctx->result, ctx->sha.digest, 32);
}

std::string HmacSha256Hex(const std::string& key, const void* data, size_t dataLength) {
    HmacSha256Ctx ctx;
    InitHmacSha256(key.data(), key.size(), &ctx);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Feeding the data in pieces of up to 1024 bytes does not change the digest, as the state
    // carries partial blocks over. 2500 bytes go in as 1024, 1024 and 452.
    for (size_t done = 0; done < dataLength;) {
        size_t piece = std::min<size_t>(1024, dataLength - done);
        UpdateSha256(&ctx.sha, bytes + done, piece);
        done += piece;
    }
    FinalHmacSha256(&ctx);
    std::string hex = HexLower<char>(ctx.result, 32);
    Wipe(&ctx, sizeof(ctx));
    return hex;
}

// Hashes the inner pad and the data, then the outer pad and that 20-byte result. All working
// buffers live in ctx, and output must have room for 20 bytes.
void HmacSha1Digest(size_t keyLength, CSha1Ctx* ctx, const void* data, size_t dataLength, const void* key,
                    uint8_t* output) {
    memset(ctx->m_keyBlock, 0, 64);
    memset(ctx->m_innerPad, 0x36, 64);
    memset(ctx->m_outerPad, 0x5C, 64);
    if (keyLength <= 64) {
        if (keyLength > 0) {
            memcpy(ctx->m_keyBlock, key, keyLength);
        }
    } else {
        // The context first hashes the long key and is then reset for the message, so the key
        // digest is copied out in between.
        ctx->Reset();
        ctx->Update(key, keyLength);
        ctx->Final();
        memcpy(ctx->m_keyBlock, ctx->Digest(), 20);
    }
    for (int i = 0; i < 64; ++i) {
        ctx->m_innerPad[i] ^= ctx->m_keyBlock[i];
        ctx->m_outerPad[i] ^= ctx->m_keyBlock[i];
    }
    ctx->Reset();
    ctx->Update(ctx->m_innerPad, 64);
    if (dataLength > 0) {
        ctx->Update(data, dataLength);
    }
    ctx->Final();
    memcpy(ctx->m_innerDigest, ctx->Digest(), 20);
    ctx->Reset();
    ctx->Update(ctx->m_outerPad, 64);
    ctx->Update(ctx->m_innerDigest, 20);
    ctx->Final();
    memcpy(output, ctx->Digest(), 20);
}

int HmacSha1(const std::string& key, uint8_t* output, const void* data, size_t dataLength) {
    CSha1Ctx ctx;
    uint8_t digest[20];
    HmacSha1Digest(key.size(), &ctx, data, dataLength, key.data(), digest);
    memcpy(output, digest, 20);
    Wipe(digest, sizeof(digest));
    return 1;
}

// output must have room for 16 bytes. The algorithm is fetched once, on the first call, and kept
// for the life of the process. Empty input is passed as "", so data may be null when length is 0.
int Md5Digest(uint8_t* output, const void* data, size_t length) {
    // OpenSSL's MD5 where the library offers it (not in a FIPS-only set-up); otherwise the same digest
    // from the crash handler's portable MD5.
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    unsigned int size = 0;
    if (md5 != nullptr && EVP_Digest(length == 0 ? "" : data, length, output, &size, md5, nullptr) == 1 &&
        size == 16) {
        return 1;
    }
    char hex[33];
    SafeMd5Hex(length == 0 ? "" : data, length, hex);
    // Expects upper-case hexadecimal: the pair "3F" gives 3 << 4 | 15, which is 0x3F.
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (int i = 0; i < 16; ++i) {
        output[i] = uint8_t(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
    }
    return 1;
}

std::string Md5BytesHex(const void* data, size_t length) {
    uint8_t digest[16];
    Md5Digest(digest, data, length);
    return HexLower<char>(digest, 16);
}

std::wstring Md5BytesHexW(const void* data, size_t length) {
    uint8_t digest[16];
    Md5Digest(digest, data, length);
    return HexLower<wchar_t>(digest, 16);
}

// The digest covers the bytes that WideToNarrow produces, not the wide characters themselves.
std::wstring Md5TextHex(const std::wstring& text) {
    std::string narrow = WideToNarrow(text);
    return ToUpperText(Md5BytesHexW(narrow.data(), narrow.size()));
}

std::string Md5StringHex(const std::string& text) {
    return ToUpperTextA(Md5BytesHex(text.data(), text.size()));
}

// Gives 32 upper-case digits, or an empty text when the file cannot be opened or read. An empty
// file still has a digest.
std::wstring Md5FileHex(const std::wstring& path) {
    std::ifstream file(WideToUtf8(path), std::ios::binary);
    if (!file) {
        return std::wstring();
    }
    std::string hex;
    try {
        CryptoPP::Weak::MD5 md5;
        // The true after the stream pumps the whole file through the chain inside this
        // constructor, so hex is complete afterwards. Each filter owns the one attached to it,
        // which is why they are created with new and not deleted here.
        CryptoPP::FileSource source(
            file, true,
            new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true)));
    } catch (const std::exception&) {
        return std::wstring();
    }
    if (file.bad() || hex.size() != 32) {
        return std::wstring();
    }
    return NarrowToWide(hex);
}

// Finds the first occurrence. offset is set only when 1 is returned, and an empty needle counts as
// not found.
int FindBytes(const void* haystack, size_t haystackLength, const void* needle, size_t needleLength,
              size_t& offset) {
    if (haystackLength == 0 || needleLength == 0 || haystackLength < needleLength) {
        return 0;
    }
    const uint8_t* hay = static_cast<const uint8_t*>(haystack);
    const uint8_t* pin = static_cast<const uint8_t*>(needle);
    for (size_t i = 0; i < haystackLength; ++i) {
        if (hay[i] != pin[0]) {
            continue;
        }
        // Fewer bytes are left than the needle has, so no later start can match either; this also
        // keeps memcmp within the haystack. With 10 bytes and a needle of 4, position 6 is the
        // last one compared.
        if (haystackLength - i < needleLength) {
            return 0;
        }
        if (memcmp(hay + i, pin, needleLength) == 0) {
            offset = i;
            return 1;
        }
    }
    return 0;
}
