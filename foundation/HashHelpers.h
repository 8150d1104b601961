#pragma once

#include "foundation/Sha1Ctx.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The foundation's own SHA-256, HMAC-SHA256, HMAC-SHA1 and MD5, the hexadecimal digest texts built on
// them, the MD5 of a file and a byte-string search. No function keeps state between calls.

struct Sha256Ctx {
    uint8_t digest[32];   // written by FinalSha256
    uint32_t block[16];   // bytes are OR-ed in big-endian, so a new block starts all zero
    uint32_t h[8];        // H0..H7
    uint8_t bitLength[8]; // message length in bits, big-endian
};

struct HmacSha256Ctx {
    uint8_t result[32]; // the inner digest between the passes, the HMAC at the end
    uint8_t pad[64];    // the inner pad, turned into the outer pad in place
    Sha256Ctx sha;      // the pass in progress; the caller feeds the message with UpdateSha256
};

struct Md5Ctx {
    uint32_t state[4];
    uint32_t count[2]; // bit count, low word first
    uint8_t buffer[64];
};

Sha256Ctx* InitSha256(Sha256Ctx* ctx);
void UpdateSha256(Sha256Ctx* ctx, const void* bytes, size_t count);
// Absorbs the count trailing bytes first (when count is not 0), then pads; the digest lands in ctx.
void FinalSha256(size_t count, Sha256Ctx* ctx, const void* bytes);

void InitHmacSha256(const void* key, size_t keyLength, HmacSha256Ctx* ctx);
void FinalHmacSha256(HmacSha256Ctx* ctx);
// 64 lower-case hexadecimal characters; the key's bytes are used as they are.
std::string HmacSha256Hex(const std::string& key, const void* data, size_t dataLength);

// HMAC-SHA1 of a message of any length into the 20-byte output.
void HmacSha1Digest(size_t keyLength, CSha1Ctx* ctx, const void* data, size_t dataLength, const void* key,
                    uint8_t* output);
int HmacSha1(const std::string& key, uint8_t* output, const void* data, size_t dataLength);

int Md5Digest(uint8_t* output, const void* data, size_t length);
std::string Md5BytesHex(const void* data, size_t length);   // lower case
std::wstring Md5BytesHexW(const void* data, size_t length); // lower case
std::wstring Md5TextHex(const std::wstring& text);          // upper case, over the code page 936 bytes
std::string Md5StringHex(const std::string& text);          // upper case
// Upper case; an empty text when the file cannot be read.
std::wstring Md5FileHex(const std::wstring& path);

// 1 and the offset of the needle's first occurrence; 0 (offset untouched) when there is none or
// either length is 0.
int FindBytes(const void* haystack, size_t haystackLength, const void* needle, size_t needleLength,
              size_t& offset);
