#pragma once

#include "platform/ClipboardProvider.h"

#include <mutex>

// The clipboard of the code below the user interface over the desktop's clipboard (Qt's). One
// owner at a time; the text is put on the clipboard by the user-interface thread, from any thread.
class CConsoleClipboardProvider : public CClipboardProvider {
public:
    int Open(void* owner) override;
    int Close() override;
    int SetText(const std::wstring& text) override;

private:
    std::mutex m_Lock;
    int m_Open = 0;
    void* m_Owner = nullptr;
};
