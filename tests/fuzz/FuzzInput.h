#pragma once

// Reads a fuzzer's input as a sequence of fields; past the end every byte reads as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

class CFuzzInput {
public:
    CFuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Four bytes, the highest first.
    uint32_t Number() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | Byte();
        }
        return value;
    }
    // Up to count bytes as they stand.
    std::string Bytes(size_t count) {
        count = std::min(count, m_size - std::min(m_pos, m_size));
        std::string bytes(reinterpret_cast<const char*>(m_data + m_pos), count);
        m_pos += count;
        return bytes;
    }
    // [length] then characters: a byte below 0x80 for itself, else that byte and one more for one
    // character from U+0080 up. With wide set, a byte from 0xC0 up and two more give any code from
    // 0 to 0x3FFFFF instead.
    std::wstring Text(bool wide = false) {
        const size_t length = Byte();
        std::wstring text;
        for (size_t i = 0; i < length && !Empty(); ++i) {
            const uint32_t b = Byte();
            if (b < 0x80) {
                text.push_back(wchar_t(b));
            } else if (b < 0xC0 || !wide) {
                text.push_back(wchar_t(0x80 + (((b - 0x80) << 8) | Byte())));
            } else {
                const uint32_t high = Byte();
                text.push_back(wchar_t(((b - 0xC0) << 16) | (high << 8) | Byte()));
            }
        }
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};
