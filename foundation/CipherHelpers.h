#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Byte-level ciphers of the package modes and the text cipher that keeps secrets enciphered in
// memory and in Config.ini. Every function works on caller-owned buffers and returns 1 or 0 with the
// output length through an out-parameter.
//
// Enciphering adds PKCS#7 (AES, 16 bytes) or PKCS#5 (DES, 8 bytes) padding, a whole block when the
// input is already aligned, so the output must hold (length / block + 1) x block bytes; a null input
// only reports that length. Deciphering needs a non-zero multiple of the block, reads the last byte as
// the pad count p (0 when p exceeds the block), zeroes the last p bytes and gives length - p; the
// other pad bytes are not compared.
//
// AES is AES-256 (a 32-byte key). The functions ending in Table use the foundation's own table-driven
// AES and its DES variant; the others use OpenSSL's AES and Crypto++'s standard DES. DES takes the
// first 8 bytes of its key. The OpenSSL ones take an output that is the input buffer itself or does not
// overlap it.

int AesEcbEncryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                       uint8_t* output, size_t& outLength);
int AesEcbDecryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                       uint8_t* output, size_t& outLength);
int AesCbcEncryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                       const uint8_t* iv, uint8_t* output, size_t& outLength);
// The key must be 32 bytes long: the callers check it.
int AesCbcDecryptTable(const uint8_t* iv, uint8_t* output, const uint8_t* input, size_t inputLength,
                       const uint8_t* key, size_t& outLength);

int AesEcbEncrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  uint8_t* output, size_t& outLength);
int AesEcbDecrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  uint8_t* output, size_t& outLength);
int AesCbcEncrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  const uint8_t* iv, uint8_t* output, size_t& outLength);
int AesCbcDecrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  const uint8_t* iv, uint8_t* output, size_t& outLength);

// The DES variant (package mode 7): FIPS 46-3 tables with least-significant-bit-first numbering
// inside bytes, S-box results written least significant bit first and no exchange after round 16.
int DesEcbEncryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                       size_t& outLength);
int DesEcbDecryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                       size_t& outLength);
// Standard DES (FIPS 46-3) through Crypto++ (package mode 8).
int DesEcbEncrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                  size_t& outLength);
int DesEcbDecrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                  size_t& outLength);

// Pair swap then repeating-key XOR (package mode 2); decrypting XORs first. 0 for an empty key.
int SwapXorEncrypt(const uint8_t* input, uint8_t* output, size_t length, const uint8_t* key, size_t keyLength,
                   size_t& outLength);
int SwapXorDecrypt(const uint8_t* input, uint8_t* output, size_t length, const uint8_t* key, size_t keyLength,
                   size_t& outLength);

// Bitwise complement in place (package mode 1); a length of 0 or less changes nothing.
int InvertBytes(uint8_t* buffer, ptrdiff_t length);

// The text cipher: the text's UTF-16LE bytes under AES-256-CBC (own AES), stored as Base64. The key
// text must be 32 bytes in code page 936; the IV is the low byte of each of the first 16 characters
// of the IV text, zero-filled. On failure the out text is left unchanged.
int AesEncryptTextBase64(const std::wstring& text, const std::wstring& keyText, const std::wstring& ivText,
                         std::wstring& out);
int AesDecryptTextBase64(const std::wstring& base64Text, const std::wstring& keyText,
                         const std::wstring& ivText, std::wstring& out);

// The own AES underneath the Table functions.
struct AesKeySchedule {
    int nb = 4;             // block length in words
    int nk = 8;             // key length in words
    int nr = 14;            // rounds
    uint32_t roundKeys[60]; // key bytes in memory order: each word holds four bytes little-endian
};

void EnsureAesTables();
void AesSetEncryptKey(const uint8_t* key, AesKeySchedule* schedule);
// The FIPS 197 equivalent inverse cipher's schedule.
void AesSetDecryptKey(const uint8_t* key, AesKeySchedule* schedule);
// mode 0 ECB, 1 CBC (chaining from iv, or from zero when iv is null; the caller's iv is not changed).
void AesEncryptBlocks(const uint8_t* iv, const uint8_t* input, const AesKeySchedule* schedule,
                      uint8_t* output, size_t blockCount, int mode);
void AesDecryptBlocks(const uint8_t* iv, uint8_t* output, const AesKeySchedule* schedule,
                      const uint8_t* input, size_t blockCount, int mode);

// The DES variant's parts: key set-up, one 8-byte block, and both together.
struct DesSubKeys {
    uint8_t bits[16][48]; // one bit per entry
};
void DesSetKey(const uint8_t* key, DesSubKeys* subKeys);
void DesCryptBlock(const DesSubKeys* subKeys, const uint8_t* input, uint8_t* output, int decrypt);
void DesCrypt(const uint8_t* key, uint8_t* output, const uint8_t* input, int decrypt);
