/*
 * Keeps one package value and turns it into its wire bytes. The code in m_Type picks the field
 * that counts, and ValueLength and WriteValue each switch on it, so a change to one must be
 * matched in the other: WriteValue checks no bounds and needs a buffer of ValueLength bytes. The
 * byte block is raw memory owned by the object, replaced by SetBlock and released by FreeBlock or
 * the destructor.
 */
#include "protocol/ZYKPackageParam.h"

#include <cstring>

namespace {

// Shifting out the lowest byte first makes the result independent of the host's byte order: 0x1234
// with bytes 2 gives 34 12.
void PutLE(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

CZYKPackageParam::CZYKPackageParam(CZYKPackageCtrl* owner) : m_Owner(owner) {}

CZYKPackageParam::~CZYKPackageParam() {
    FreeBlock();
}

void CZYKPackageParam::FreeBlock() {
    delete[] m_Binary;
    m_Binary = nullptr;
    m_BinaryLength = 0;
}

void CZYKPackageParam::SetBlock(const void* data, size_t length) {
    // The copy is made before the old block is freed, so data may point into the current block.
    // Length 0 still allocates one byte, which keeps m_Binary non-null for an empty block.
    uint8_t* copy = new uint8_t[length == 0 ? 1 : length];
    if (length != 0) {
        memcpy(copy, data, length);
    }
    FreeBlock();
    m_Binary = copy;
    m_BinaryLength = length;
}

size_t CZYKPackageParam::ValueLength() const {
    switch (m_Type) {
    case 1:
        // The terminating zero counts too: "abc" takes 4 bytes.
        return m_String.size() + 1;
    case 2:
        return 16;
    case 8:
    case 10:
        return 8;
    case 9:
        return m_BinaryLength;
    default:
        return 4;
    }
}

void CZYKPackageParam::WriteValue(uint8_t* out) const {
    switch (m_Type) {
    case 0:
        PutLE(out, static_cast<uint32_t>(m_Bool), 4);
        break;
    case 1:
        memcpy(out, m_String.data(), m_String.size());
        out[m_String.size()] = 0;
        break;
    case 2: {
        const uint16_t fields[8] = {m_DateTime.wYear,   m_DateTime.wMonth,       m_DateTime.wDayOfWeek,
                                    m_DateTime.wDay,    m_DateTime.wHour,        m_DateTime.wMinute,
                                    m_DateTime.wSecond, m_DateTime.wMilliseconds};
        for (int i = 0; i < 8; ++i) {
            PutLE(out + 2 * i, fields[i], 2);
        }
        break;
    }
    case 3:
        PutLE(out, m_Type3, 4);
        break;
    case 4:
        PutLE(out, m_Type4, 4);
        break;
    case 5:
        PutLE(out, m_Type5, 4);
        break;
    case 6:
        PutLE(out, static_cast<uint32_t>(m_Int), 4);
        break;
    case 7: {
        // Copies the bit pattern; a cast would convert the number and lose its fraction.
        uint32_t bits;
        memcpy(&bits, &m_Float, 4);
        PutLE(out, bits, 4);
        break;
    }
    case 8:
        PutLE(out, static_cast<uint64_t>(m_Int64), 8);
        break;
    case 9:
        if (m_BinaryLength != 0) {
            memcpy(out, m_Binary, m_BinaryLength);
        }
        break;
    case 10: {
        uint64_t bits;
        memcpy(&bits, &m_Double, 8);
        PutLE(out, bits, 8);
        break;
    }
    default:
        break;
    }
}
