// The foundation's own table-driven AES-256 (FIPS 197). The tables are computed once, on first use.
#include "foundation/CipherHelpers.h"

#include <cstring>
#include <mutex>

namespace {

// Words hold byte 0 of a state column in the low byte. The shared copy is filled once by
// BuildAesTables and only read afterwards.
struct AesTables {
    uint8_t inverse[256];
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    uint32_t roundConstants[10];
    uint32_t encrypt[4][256];     // s combined with 2s, s, s, 3s, and its byte rotations
    uint32_t decrypt[4][256];     // inverse s multiplied by 14, 9, 13, 11, and its byte rotations
    uint32_t lastEncrypt[4][256]; // the S-box shifted into each byte position
    uint32_t lastDecrypt[4][256]; // the inverse S-box likewise
    bool built = false;
};

AesTables g_tables;
std::once_flag g_tablesOnce;

// Multiplies by x in the AES field: a bit shifted out of the top is folded back with 0x1B, so 0x57
// gives 0xAE and 0xAE gives 0x47.
uint8_t XTime(uint8_t value) {
    return uint8_t((value << 1) ^ ((value & 0x80) ? 0x1B : 0));
}

// Adds, by xor, the doublings of a that the bits of b select: 0x57 times 3 is 0x57 xor 0xAE, which
// is 0xF9.
uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

uint8_t Rotl8(uint8_t value, int bits) {
    return uint8_t((value << bits) | (value >> (8 - bits)));
}
// bits must be 1 to 31; 0 would shift by the full 32 bits, which is undefined, so BuildAesTables
// handles rotation 0 apart.
uint32_t Rotl32(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t(b0) | (uint32_t(b1) << 8) | (uint32_t(b2) << 16) | (uint32_t(b3) << 24);
}

// The order matters: the S-box needs the inverses, the inverse S-box needs the S-box, and the
// round tables need both.
void BuildAesTables() {
    AesTables& t = g_tables;
    t.inverse[0] = 0;
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            if (Multiply(uint8_t(a), uint8_t(b)) == 1) {
                t.inverse[a] = uint8_t(b);
                break;
            }
        }
    }
    for (int a = 0; a < 256; ++a) {
        uint8_t b = t.inverse[a];
        // For a = 1 the inverse is 1; it and its four rotations xor to 0x1F, and 0x63 turns that
        // into 0x7C.
        t.sbox[a] = uint8_t(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
    }
    for (int a = 0; a < 256; ++a) {
        t.inverseSbox[t.sbox[a]] = uint8_t(a);
    }
    // Doubling gives 1, 2, 4 and so on to 0x80, then 0x1B and 0x36; the key expansion below reads
    // the first seven.
    uint8_t rc = 1;
    for (auto& constant : t.roundConstants) {
        constant = rc;
        rc = XTime(rc);
    }
    for (int a = 0; a < 256; ++a) {
        uint8_t s = t.sbox[a];
        // One lookup does the S-box and one byte's share of the column mix: a = 0 has s = 0x63 and
        // gives 0xA56363C6.
        uint32_t e = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        uint8_t si = t.inverseSbox[a];
        uint32_t d = Word(Multiply(si, 14), Multiply(si, 9), Multiply(si, 13), Multiply(si, 11));
        for (int r = 0; r < 4; ++r) {
            t.encrypt[r][a] = r == 0 ? e : Rotl32(e, 8 * r);
            t.decrypt[r][a] = r == 0 ? d : Rotl32(d, 8 * r);
            t.lastEncrypt[r][a] = uint32_t(s) << (8 * r);
            t.lastDecrypt[r][a] = uint32_t(si) << (8 * r);
        }
    }
    t.built = true;
}

inline uint8_t B(uint32_t word, int n) {
    return uint8_t(word >> (8 * n));
}

uint32_t LoadWord(const uint8_t* p) {
    return Word(p[0], p[1], p[2], p[3]);
}
void StoreWord(uint32_t w, uint8_t* p) {
    p[0] = B(w, 0);
    p[1] = B(w, 1);
    p[2] = B(w, 2);
    p[3] = B(w, 3);
}

uint32_t SubWord(uint32_t w) {
    const uint8_t* s = g_tables.sbox;
    return Word(s[B(w, 0)], s[B(w, 1)], s[B(w, 2)], s[B(w, 3)]);
}

// Table rounds for all but the last round, which has no column mix. The input is fully loaded
// before output is written, so both may be the same block.
void EncryptBlock(const AesKeySchedule* ks, const uint8_t* in, uint8_t* out) {
    const AesTables& t = g_tables;
    const uint32_t* rk = ks->roundKeys;
    uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c) {
        s[c] = LoadWord(in + 4 * c) ^ rk[c];
    }
    for (int round = 1; round < ks->nr; ++round) {
        rk += 4;
        for (int c = 0; c < 4; ++c) {
            // The rising column index is the row shift: new column 3 takes its bytes from columns
            // 3, 0, 1 and 2. The old columns are still needed until all four new ones are done,
            // hence n.
            n[c] = t.encrypt[0][B(s[c], 0)] ^ t.encrypt[1][B(s[(c + 1) & 3], 1)] ^
                   t.encrypt[2][B(s[(c + 2) & 3], 2)] ^ t.encrypt[3][B(s[(c + 3) & 3], 3)] ^ rk[c];
        }
        memcpy(s, n, sizeof(s));
    }
    rk += 4;
    for (int c = 0; c < 4; ++c) {
        n[c] = t.lastEncrypt[0][B(s[c], 0)] ^ t.lastEncrypt[1][B(s[(c + 1) & 3], 1)] ^
               t.lastEncrypt[2][B(s[(c + 2) & 3], 2)] ^ t.lastEncrypt[3][B(s[(c + 3) & 3], 3)] ^ rk[c];
        StoreWord(n[c], out + 4 * c);
    }
}

// Expects the schedule of AesSetDecryptKey, whose round keys are reversed and already mixed; the
// row shift runs the other way.
void DecryptBlock(const AesKeySchedule* ks, const uint8_t* in, uint8_t* out) {
    const AesTables& t = g_tables;
    const uint32_t* rk = ks->roundKeys;
    uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c) {
        s[c] = LoadWord(in + 4 * c) ^ rk[c];
    }
    for (int round = 1; round < ks->nr; ++round) {
        rk += 4;
        for (int c = 0; c < 4; ++c) {
            n[c] = t.decrypt[0][B(s[c], 0)] ^ t.decrypt[1][B(s[(c + 3) & 3], 1)] ^
                   t.decrypt[2][B(s[(c + 2) & 3], 2)] ^ t.decrypt[3][B(s[(c + 1) & 3], 3)] ^ rk[c];
        }
        memcpy(s, n, sizeof(s));
    }
    rk += 4;
    for (int c = 0; c < 4; ++c) {
        n[c] = t.lastDecrypt[0][B(s[c], 0)] ^ t.lastDecrypt[1][B(s[(c + 3) & 3], 1)] ^
               t.lastDecrypt[2][B(s[(c + 2) & 3], 2)] ^ t.lastDecrypt[3][B(s[(c + 1) & 3], 3)] ^ rk[c];
        StoreWord(n[c], out + 4 * c);
    }
}

} // namespace

void EnsureAesTables() {
    std::call_once(g_tablesOnce, BuildAesTables);
}

// Reads 32 key bytes and fills 60 words, four for each of the 15 round keys.
void AesSetEncryptKey(const uint8_t* key, AesKeySchedule* schedule) {
    EnsureAesTables();
    schedule->nb = 4;
    schedule->nk = 8;
    schedule->nr = 14;
    uint32_t* w = schedule->roundKeys;
    for (int i = 0; i < 8; ++i) {
        w[i] = LoadWord(key + 4 * i);
    }
    for (int i = 8; i < 60; ++i) {
        uint32_t temp = w[i - 1];
        if (i % 8 == 0) {
            // RotWord moves byte 1 to byte 0; in a little-endian word that is a right rotation.
            temp = SubWord((temp >> 8) | (temp << 24)) ^ g_tables.roundConstants[i / 8 - 1];
        } else if (i % 8 == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - 8] ^ temp;
    }
}

void AesSetDecryptKey(const uint8_t* key, AesKeySchedule* schedule) {
    AesSetEncryptKey(key, schedule);
    const AesTables& t = g_tables;
    uint32_t* w = schedule->roundKeys;
    // The decrypt tables contain the inverse S-box, which the S-box lookup cancels, leaving the
    // inverse column mix alone. The first and last round keys stay unmixed.
    for (int i = 4; i < 4 * schedule->nr; ++i) {
        uint32_t v = w[i];
        w[i] = t.decrypt[0][t.sbox[B(v, 0)]] ^ t.decrypt[1][t.sbox[B(v, 1)]] ^ t.decrypt[2][t.sbox[B(v, 2)]] ^
               t.decrypt[3][t.sbox[B(v, 3)]];
    }
    // Exchanges round key j with 14 - j; number 7 stays in place.
    for (int j = 0; j < schedule->nr / 2; ++j) {
        for (int c = 0; c < 4; ++c) {
            std::swap(w[4 * j + c], w[4 * (schedule->nr - j) + c]);
        }
    }
}

// Mode 1 chains: each block is xored with the previous output, the first with iv or zeros. In
// other modes each block stands alone. The input must hold 16 times blockCount bytes, as nothing
// is padded.
void AesEncryptBlocks(const uint8_t* iv, const uint8_t* input, const AesKeySchedule* schedule,
                      uint8_t* output, size_t blockCount, int mode) {
    EnsureAesTables();
    uint8_t chain[16] = {0};
    if (iv != nullptr) {
        memcpy(chain, iv, 16);
    }
    for (size_t b = 0; b < blockCount; ++b) {
        uint8_t block[16];
        memcpy(block, input + 16 * b, 16);
        if (mode == 1) {
            for (int i = 0; i < 16; ++i) {
                block[i] ^= chain[i];
            }
        }
        EncryptBlock(schedule, block, output + 16 * b);
        memcpy(chain, output + 16 * b, 16);
    }
}

void AesDecryptBlocks(const uint8_t* iv, uint8_t* output, const AesKeySchedule* schedule,
                      const uint8_t* input, size_t blockCount, int mode) {
    EnsureAesTables();
    uint8_t chain[16] = {0};
    if (iv != nullptr) {
        memcpy(chain, iv, 16);
    }
    for (size_t b = 0; b < blockCount; ++b) {
        uint8_t cipher[16];
        // Copied first because decrypting in place overwrites the block that the next one is
        // chained with.
        memcpy(cipher, input + 16 * b, 16);
        DecryptBlock(schedule, cipher, output + 16 * b);
        if (mode == 1) {
            for (int i = 0; i < 16; ++i) {
                output[16 * b + i] ^= chain[i];
            }
        }
        memcpy(chain, cipher, 16);
    }
}
