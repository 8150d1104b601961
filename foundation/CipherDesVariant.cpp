// The DES variant of package mode 7: the FIPS 46-3 tables applied to bit arrays numbered from the
// least significant bit of each byte, S-box results written least significant bit first, and no
// exchange of the halves after round 16. Single DES: only the first 8 key bytes take part.
#include "foundation/CipherHelpers.h"

#include <cstring>

namespace {

// Entries are input positions counted from 1: the first output bit is bit 58, which is bit 1 of
// byte 7 when both are counted from 0.
const uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Undoes kIp: the first entry is 40 because kIp puts bit 1 in position 40.
const uint8_t kIpInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Spreads 32 bits over 48 by using the edge bits of each group of four twice.
const uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

const uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// The first 28 entries fill one half, the rest the other. Bits 8, 16 and so on to 64 do not occur;
// in this numbering they are the most significant bits of the key bytes, which therefore have no
// effect.
const uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                          35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                          46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Picks 48 of the 56 bits; entries up to 28 read the first half, the others the second.
const uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The steps add up to 28, a full turn, so after round 16 both halves are back where they began.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Indexed by box, row and column; each value is 0 to 15 and yields four bits.
const uint8_t kSboxes[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                    {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                    {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                    {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                   {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                    {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                    {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                    {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                   {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                    {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                    {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                    {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                   {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                    {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                    {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                    {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                   {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                    {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                    {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                    {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                   {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                    {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                    {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                    {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                   {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                    {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                    {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                    {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                   {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                    {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                    {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                    {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Bit n (from 1) of a byte string is bit (n - 1) mod 8, from the least significant, of byte (n - 1) / 8.
void BytesToBits(const uint8_t* bytes, uint8_t* bits, int count) {
    for (int k = 0; k < count; ++k) {
        bits[k] = (bytes[k / 8] >> (k % 8)) & 1;
    }
}

// Inverse of BytesToBits for a count that is a multiple of 8. The bytes are cleared first because
// the bits are or-ed in.
void BitsToBytes(const uint8_t* bits, uint8_t* bytes, int count) {
    memset(bytes, 0, size_t(count / 8));
    for (int k = 0; k < count; ++k) {
        bytes[k / 8] = uint8_t(bytes[k / 8] | (bits[k] << (k % 8)));
    }
}

// in and out must be different arrays, since an entry may read a position already written.
void Permute(const uint8_t* in, uint8_t* out, const uint8_t* table, int count) {
    for (int i = 0; i < count; ++i) {
        out[i] = in[table[i] - 1];
    }
}

// Turns one 28-bit half; with amount 1 the first bit moves to the end.
void RotateLeft(uint8_t* half, int amount) {
    uint8_t copy[28];
    memcpy(copy, half, 28);
    for (int j = 0; j < 28; ++j) {
        half[j] = copy[(j + amount) % 28];
    }
}

// f(R, K) = P(S(E(R) xor K)) into out.
void Feistel(const uint8_t* r, const uint8_t* subKey, uint8_t* out) {
    uint8_t expanded[48];
    Permute(r, expanded, kExpansion, 48);
    for (int i = 0; i < 48; ++i) {
        expanded[i] ^= subKey[i];
    }
    uint8_t sOut[32];
    for (int i = 0; i < 8; ++i) {
        const uint8_t* g = expanded + 6 * i;
        // The outer bits choose the row and the inner four the column: 1 0 1 1 0 1 gives row 3,
        // column 6, which in the first box holds 1, written as 1 0 0 0.
        int row = g[0] * 2 + g[5];
        int column = g[1] * 8 + g[2] * 4 + g[3] * 2 + g[4];
        uint8_t v = kSboxes[i][row][column];
        for (int b = 0; b < 4; ++b) {
            sOut[4 * i + b] = (v >> b) & 1;
        }
    }
    Permute(sOut, out, kPermutation, 32);
}

} // namespace

void DesSetKey(const uint8_t* key, DesSubKeys* subKeys) {
    uint8_t keyBits[64], cd[56];
    BytesToBits(key, keyBits, 64);
    Permute(keyBits, cd, kPc1, 56);
    // The rotations build on each other, so the sub keys have to be made in round order.
    for (int round = 0; round < 16; ++round) {
        RotateLeft(cd, kShifts[round]);
        RotateLeft(cd + 28, kShifts[round]);
        Permute(cd, subKeys->bits[round], kPc2, 48);
    }
    memset(keyBits, 0, sizeof(keyBits));
    memset(cd, 0, sizeof(cd));
}

// A value of decrypt other than 0 walks the sub keys backwards and undoes one round per turn. As
// the halves are not exchanged at the end, running the encrypting branch with reversed keys would
// not decrypt. The input is unpacked first, so output may be the same block.
void DesCryptBlock(const DesSubKeys* subKeys, const uint8_t* input, uint8_t* output, int decrypt) {
    uint8_t inBits[64], lr[64], f[32], next[32];
    BytesToBits(input, inBits, 64);
    Permute(inBits, lr, kIp, 64);
    uint8_t* l = lr;
    uint8_t* r = lr + 32;
    for (int i = 0; i < 16; ++i) {
        if (!decrypt) {
            // (L, R) := (R, L xor f(R, K_i))
            Feistel(r, subKeys->bits[i], f);
            for (int j = 0; j < 32; ++j) {
                next[j] = l[j] ^ f[j];
            }
            // The old right half must move to l before r is overwritten; next holds the new half
            // because its xor needs the old l.
            memcpy(l, r, 32);
            memcpy(r, next, 32);
        } else {
            // (L, R) := (f(L, K_i) xor R, L), i from 16 down to 1
            Feistel(l, subKeys->bits[15 - i], f);
            // After an encrypting round l holds the former r, so f of l gives the value that was
            // xored in, and a second xor removes it.
            for (int j = 0; j < 32; ++j) {
                next[j] = f[j] ^ r[j];
            }
            memcpy(r, l, 32);
            memcpy(l, next, 32);
        }
    }
    uint8_t outBits[64];
    // kIp at the start of decryption cancels this step, so the rounds meet the same halves again.
    Permute(lr, outBits, kIpInverse, 64);
    BitsToBytes(outBits, output, 64);
}

// Handles one 8-byte block and builds the key schedule anew in each call; for several blocks under
// one key, DesSetKey once and DesCryptBlock per block give the same result. Output stands before
// input here, but after it in DesCryptBlock.
void DesCrypt(const uint8_t* key, uint8_t* output, const uint8_t* input, int decrypt) {
    DesSubKeys subKeys;
    DesSetKey(key, &subKeys);
    uint8_t block[8];
    memcpy(block, input, 8);
    DesCryptBlock(&subKeys, block, output, decrypt);
    memset(&subKeys, 0, sizeof(subKeys));
}
