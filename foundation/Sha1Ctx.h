#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180-4) context with the pads of HMAC-SHA1; HmacSha1Digest streams the message through
// it, so messages of any length are accepted.
class CSha1Ctx {
public:
    CSha1Ctx();
    ~CSha1Ctx();
    CSha1Ctx(const CSha1Ctx&) = delete;
    CSha1Ctx& operator=(const CSha1Ctx&) = delete;

    void Reset();
    void Update(const void* data, size_t length);
    // Writes the 20-byte digest into Digest() and wipes the running state; Reset before reuse.
    void Final();
    const uint8_t* Digest() const { return m_digest; }

private:
    void Transform(const uint8_t* block);

    uint32_t m_state[5];
    uint32_t m_count[2]; // bit count, low word first
    uint8_t m_buffer[64];
    uint8_t m_digest[20];
    uint32_t m_workspace[16];

public:
    uint8_t m_innerPad[64];
    uint8_t m_outerPad[64];
    uint8_t m_keyBlock[64];
    uint8_t m_innerDigest[20];
};
