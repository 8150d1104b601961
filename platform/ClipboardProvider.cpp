/*
 * Keeps the installed clipboard provider in one atomic pointer and implements a provider held in
 * memory. In the latter, Open claims the clipboard, SetText needs that claim and Close gives it
 * up, while a mutex guards the fields.
 */
#include "platform/ClipboardProvider.h"

#include <atomic>

namespace {
std::atomic<CClipboardProvider*> g_clipboardProvider{nullptr};
}

void SetClipboardProvider(CClipboardProvider* provider) {
    g_clipboardProvider.store(provider);
}

CClipboardProvider* GetClipboardProvider() {
    return g_clipboardProvider.load();
}

int CMemoryClipboardProvider::Open(void* owner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Open fails even for the same owner, as claims are not counted.
    if (m_open) {
        return 0;
    }
    m_open = 1;
    m_owner = owner;
    return 1;
}

int CMemoryClipboardProvider::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open) {
        return 0;
    }
    m_open = 0;
    m_owner = nullptr;
    return 1;
}

int CMemoryClipboardProvider::SetText(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open) {
        return 0;
    }
    m_text = text;
    // Counts successful sets, including one with an unchanged text.
    ++m_setCount;
    return 1;
}

std::wstring CMemoryClipboardProvider::GetText() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

int CMemoryClipboardProvider::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

int CMemoryClipboardProvider::GetSetCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setCount;
}
