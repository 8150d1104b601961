/*
 * Computes SHA-1 digests from data that arrives in pieces. Update gathers bytes into 64-byte
 * blocks, Transform mixes each block into the five state words, and Final pads the message and
 * writes the digest. The constructor leaves the object ready for Update. m_count carries the
 * message length and also tells how full m_buffer is.
 */
#include "foundation/Sha1Ctx.h"

#include <cstring>

namespace {

// bits must be 1 to 31, since a shift by 32 is undefined.
inline uint32_t Rol(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

} // namespace

CSha1Ctx::CSha1Ctx() {
    memset(m_buffer, 0, sizeof(m_buffer));
    memset(m_digest, 0, sizeof(m_digest));
    memset(m_workspace, 0, sizeof(m_workspace));
    memset(m_innerPad, 0, sizeof(m_innerPad));
    memset(m_outerPad, 0, sizeof(m_outerPad));
    memset(m_keyBlock, 0, sizeof(m_keyBlock));
    memset(m_innerDigest, 0, sizeof(m_innerDigest));
    Reset();
}

CSha1Ctx::~CSha1Ctx() {
    // Key material passes through the pads and the key block: wipe everything.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(this);
    // The volatile writes must be carried out; a plain memset on a dying object may be optimised
    // away.
    for (size_t i = 0; i < sizeof(*this); ++i) {
        p[i] = 0;
    }
}

void CSha1Ctx::Reset() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_state[4] = 0xC3D2E1F0;
    m_count[0] = 0;
    m_count[1] = 0;
}

void CSha1Ctx::Transform(const uint8_t* block) {
    for (int i = 0; i < 16; ++i) {
        // Reads big-endian whatever the host's byte order: 01 02 03 04 gives 0x01020304.
        m_workspace[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
                         (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t w;
        if (t < 16) {
            w = m_workspace[t];
        } else {
            // Sixteen words serve as a ring for all 80 rounds: modulo 16 the indexes are t-3, t-8,
            // t-14 and t-16. Round 16 reads words 13, 8, 2 and 0, then overwrites word 0.
            w = Rol(m_workspace[(t + 13) & 15] ^ m_workspace[(t + 8) & 15] ^ m_workspace[(t + 2) & 15] ^
                        m_workspace[t & 15],
                    1);
            m_workspace[t & 15] = w;
        }
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t temp = Rol(a, 5) + f + e + k + w;
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = temp;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
}

void CSha1Ctx::Update(const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t used = (m_count[0] >> 3) & 63;
    uint64_t bits = uint64_t(length) << 3;
    uint32_t low = m_count[0] + uint32_t(bits);
    if (low < m_count[0]) {
        ++m_count[1];
    }
    m_count[0] = low;
    m_count[1] += uint32_t(bits >> 32);

    size_t i = 0;
    // With 36 bytes waiting and 100 arriving, 28 complete the buffer, 64 are hashed straight from
    // the input and 8 stay for later.
    if (used + length >= 64) {
        i = 64 - used;
        memcpy(m_buffer + used, bytes, i);
        Transform(m_buffer);
        for (; i + 63 < length; i += 64) {
            Transform(bytes + i);
        }
        used = 0;
    }
    if (length > i) {
        memcpy(m_buffer + used, bytes + i, length - i);
    }
}

void CSha1Ctx::Final() {
    // The length must be saved before padding, because the Update calls below also advance
    // m_count.
    uint8_t count[8];
    for (int i = 0; i < 8; ++i) {
        count[i] = uint8_t(m_count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
    }
    const uint8_t marker = 0x80, zero = 0;
    Update(&marker, 1);
    // Stops at 56 bytes modulo 64, so the 8 length bytes complete the last block. A 3-byte message
    // gets the marker and 52 zeros.
    while ((m_count[0] & 504) != 448) {
        Update(&zero, 1);
    }
    Update(count, 8);
    for (int i = 0; i < 20; ++i) {
        m_digest[i] = uint8_t(m_state[i >> 2] >> ((3 - (i & 3)) * 8));
    }
    memset(m_buffer, 0, sizeof(m_buffer));
    memset(m_workspace, 0, sizeof(m_workspace));
    memset(m_state, 0, sizeof(m_state));
    m_count[0] = 0;
    m_count[1] = 0;
}
