#pragma once

#include <cstdint>
#include <string>

// Orders wide texts as their UTF-16 forms would be ordered code unit by code unit: a character
// above U+FFFF sorts as its surrogate pair, that is after U+D7FF and before U+E000..U+FFFF.
// Texts whose UTF-16 forms are equal (a lone surrogate pair against the character it encodes) are
// ordered by their raw characters, so distinct texts never compare equivalent.
struct Utf16Less {
    bool operator()(const std::wstring& left, const std::wstring& right) const noexcept {
        int order = Compare(left, right);
        if (order != 0) {
            return order < 0;
        }
        return left < right;
    }

    // Negative, zero or positive as the UTF-16 form of left is below, equal to or above that of
    // right. A value outside Unicode sorts after every code unit.
    static int Compare(const std::wstring& left, const std::wstring& right) noexcept {
        UnitReader a(left);
        UnitReader b(right);
        for (;;) {
            bool aEnd = a.AtEnd();
            bool bEnd = b.AtEnd();
            if (aEnd || bEnd) {
                return aEnd == bEnd ? 0 : (aEnd ? -1 : 1);
            }
            uint32_t ua = a.Next();
            uint32_t ub = b.Next();
            if (ua != ub) {
                return ua < ub ? -1 : 1;
            }
        }
    }

private:
    class UnitReader {
    public:
        explicit UnitReader(const std::wstring& text) noexcept : m_Text(text) {}
        bool AtEnd() const noexcept { return m_Pending == 0 && m_Pos >= m_Text.size(); }
        uint32_t Next() noexcept {
            if (m_Pending != 0) {
                uint32_t unit = m_Pending;
                m_Pending = 0;
                return unit;
            }
            uint32_t c = static_cast<uint32_t>(m_Text[m_Pos++]);
            if (c < 0x10000 || c > 0x10FFFF) {
                return c;
            }
            c -= 0x10000;
            m_Pending = 0xDC00 + (c & 0x3FF);
            return 0xD800 + (c >> 10);
        }

    private:
        const std::wstring& m_Text;
        size_t m_Pos = 0;
        uint32_t m_Pending = 0;
    };
};
