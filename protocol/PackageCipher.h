#pragma once

#include <cstddef>
#include <cstdint>

// The nine cipher modes of a package payload. Both sides agree on the mode and key beforehand;
// neither travels in the package.
//   0 copy, 1 bitwise complement, 2 pair swap + repeating-key XOR, 3/4 AES-256-ECB (own / library
//   AES), 5/6 AES-256-CBC from the fixed vector (own / library AES), 7 the DES variant in ECB,
//   8 standard DES in ECB. Modes 2 to 8 need exactly 32 key bytes; 7 and 8 use the first 8.

// The fixed initialisation vector of modes 5 and 6, shared with every server that speaks them.
extern const uint8_t kZYKPackageCipherIV[16];

// The most padding any mode adds.
constexpr size_t kZYKPackageCipherMaxPadding = 16;

// The output must hold length + kZYKPackageCipherMaxPadding bytes. 1 and the enciphered length, or
// 0 for a mode above 8 or a key that is not 32 bytes in modes 2 to 8.
int EncipherPayload(const uint8_t* plain, size_t length, const uint8_t* key, size_t keyLength,
                    uint8_t* output, size_t& outLength, int mode);
// The output must hold length bytes. 1 and the plain length, or 0 as above, and in modes 3 to 8
// for a length that is not a multiple of the block or a padding count above the block.
int DecipherPayload(const uint8_t* cipher, size_t length, const uint8_t* key, size_t keyLength,
                    uint8_t* output, size_t& outLength, int mode);
