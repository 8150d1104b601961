#pragma once

#include <mutex>
#include <string>

// The clipboard as code below the user interface reaches it. The user interface installs its own
// provider (over the toolkit's clipboard) at start-up; tests install the memory one below.
class CClipboardProvider {
public:
    virtual ~CClipboardProvider() = default;
    // Takes the clipboard for the owner window (null: none); 0 while another owner holds it.
    virtual int Open(void* owner) = 0;
    virtual int Close() = 0;
    // Replaces the clipboard's content by the text; only between Open and Close.
    virtual int SetText(const std::wstring& text) = 0;
};

// The installed provider, or null. The caller keeps the provider alive while it is installed.
void SetClipboardProvider(CClipboardProvider* provider);
CClipboardProvider* GetClipboardProvider();

// A clipboard in memory: one owner at a time, the last text set.
class CMemoryClipboardProvider : public CClipboardProvider {
public:
    int Open(void* owner) override;
    int Close() override;
    int SetText(const std::wstring& text) override;

    std::wstring GetText() const;
    int IsOpen() const;
    int GetSetCount() const;

private:
    mutable std::mutex m_mutex;
    int m_open = 0;
    void* m_owner = nullptr;
    std::wstring m_text;
    int m_setCount = 0;
};
