/*
 * Sends each message to the provider held in one atomic pointer, or to the standard error stream
 * while that pointer is null. Installing, reading and showing all go through this pointer without
 * a lock, and it does not own the provider.
 */
#include "platform/MessageBoxProvider.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace {
std::atomic<CMessageBoxProvider*> g_messageBoxProvider{nullptr};

// UTF-8 form of wide text, for the standard error stream.
std::string ToUtf8(const std::wstring& text) {
    // Each wide character is taken as a whole code point, and values from 0x110000 up are dropped.
    // For example 0x20AC takes the three-byte branch and becomes E2 82 AC.
    std::string out;
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x110000) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
} // namespace

void SetMessageBoxProvider(CMessageBoxProvider* provider) {
    g_messageBoxProvider.store(provider);
}

CMessageBoxProvider* GetMessageBoxProvider() {
    return g_messageBoxProvider.load();
}

int ShowPlatformMessage(const std::wstring& text, const std::wstring& caption) {
    // The pointer is loaded once, so the null test and the call use the same provider even if
    // another thread replaces it in between.
    if (CMessageBoxProvider* provider = g_messageBoxProvider.load()) {
        return provider->Show(text, caption);
    }
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    // Nobody can press a button here, so the result is that of OK.
    return 1;
}
