#include "foundation/WinTypes.h"

#include <cstdlib>
#include <cstring>

// Layout: a 32-bit length in characters, then the characters and a terminating zero. The BSTR
// points at the first character.
BSTR SysAllocStringLen(const wchar_t* text, uint32_t length) {
    auto* block = static_cast<char*>(malloc(sizeof(uint64_t) + (size_t(length) + 1) * sizeof(wchar_t)));
    if (block == nullptr) {
        return nullptr;
    }
    auto* header = reinterpret_cast<uint32_t*>(block);
    *header = length;
    auto* chars = reinterpret_cast<wchar_t*>(block + sizeof(uint64_t));
    if (text != nullptr && length != 0) {
        memcpy(chars, text, length * sizeof(wchar_t));
    } else {
        memset(chars, 0, length * sizeof(wchar_t));
    }
    chars[length] = L'\0';
    return chars;
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        free(reinterpret_cast<char*>(text) - sizeof(uint64_t));
    }
}

uint32_t SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(text) - sizeof(uint64_t));
}
