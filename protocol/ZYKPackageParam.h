#pragma once

#include "foundation/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CZYKPackageCtrl;

// One named, typed value of a package. The name is the key in the package's map. Type codes:
// 0 flag, 1 code page 936 text, 2 SYSTEMTIME, 3/4/5 opaque 4-byte values, 6 int32, 7 float,
// 8 int64, 9 byte block, 10 double.
class CZYKPackageParam {
public:
    explicit CZYKPackageParam(CZYKPackageCtrl* owner = nullptr);
    virtual ~CZYKPackageParam();
    CZYKPackageParam(const CZYKPackageParam&) = delete;
    CZYKPackageParam& operator=(const CZYKPackageParam&) = delete;

    // Replaces the block with a private copy of the bytes (an empty block for length 0).
    void SetBlock(const void* data, size_t length);
    void FreeBlock();
    // The number of value bytes on the wire.
    size_t ValueLength() const;
    // Writes the value bytes (ValueLength of them).
    void WriteValue(uint8_t* out) const;

    CZYKPackageCtrl* m_Owner = nullptr;
    int32_t m_Type = 0;
    int32_t m_Bool = 0;
    std::string m_String; // code page 936, without the terminating zero
    SYSTEMTIME m_DateTime{};
    uint32_t m_Type3 = 0;
    uint32_t m_Type4 = 0;
    uint32_t m_Type5 = 0;
    int32_t m_Int = 0;
    float m_Float = 0.0f;
    double m_Double = 0.0;
    int64_t m_Int64 = 0;
    uint8_t* m_Binary = nullptr;
    size_t m_BinaryLength = 0;
};
