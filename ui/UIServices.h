#pragma once

#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <functional>
#include <string>

// The replaceable services of the toolkit: everything a test must answer or observe. Each has a
// real implementation over Qt, installed by default; tests install their own (the test-support
// library holds recording and scripted ones) and put the previous one back afterwards.

// Message boxes: the system's box with a caption, a text, MB_* buttons and icon, answering ID*.
class IUIMessageBoxService {
public:
    virtual ~IUIMessageBoxService() = default;
    virtual int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;
};

// File and folder pickers. Each answers 1 and the chosen path, or 0 when cancelled (path kept).
class IUIFileDialogService {
public:
    virtual ~IUIFileDialogService() = default;
    virtual int BrowseForFolder(HWND owner, const std::wstring& title, std::wstring& path) = 0;
    // filter: description and pattern pairs separated by "|" ("文本文件(*.txt)|*.txt").
    virtual int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                               const std::wstring& filter, std::wstring& path) = 0;
    // The real dialog asks before an existing file is overwritten.
    virtual int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                               const std::wstring& filter, std::wstring& path) = 0;
};

// Opening web and mail addresses with the desktop's handler. The toolkit hands over only http,
// https and mailto addresses (UIOpenUrl checks); 1 when the handler took it.
class IUIShellService {
public:
    virtual ~IUIShellService() = default;
    virtual int OpenUrl(const std::wstring& url) = 0;
};

// The notification-area icon. The real backend is a QSystemTrayIcon; Add, Modify and Delete
// answer 1 when the desktop took the request. Clicks are reported through the handler with
// the mouse message of the system (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK).
class IUITrayBackend {
public:
    virtual ~IUITrayBackend() = default;
    virtual int Add(const HICON& icon, const std::wstring& tip) = 0;
    virtual int Modify(const HICON& icon, const std::wstring& tip) = 0;
    virtual int Delete() = 0;
    virtual void SetClickHandler(std::function<void(UINT mouseMessage)> handler) = 0;
};

// Timers and the clock: the console's periodic work runs through these so that tests can drive
// time. Timers fire on the user-interface thread.
class IUIClock {
public:
    virtual ~IUIClock() = default;
    // A repeating timer; its id (never 0), 0 on failure.
    virtual int StartTimer(unsigned intervalMs, std::function<void()> callback) = 0;
    virtual int StopTimer(int timerId) = 0;
    // Milliseconds on a steady clock.
    virtual int64_t NowMs() = 0;
};

// The installed services (never null). Install* returns the previous one and does not take
// ownership; pass null to put the real one back.
IUIMessageBoxService* UIGetMessageBoxService();
IUIMessageBoxService* UIInstallMessageBoxService(IUIMessageBoxService* service);
IUIFileDialogService* UIGetFileDialogService();
IUIFileDialogService* UIInstallFileDialogService(IUIFileDialogService* service);
IUIShellService* UIGetShellService();
IUIShellService* UIInstallShellService(IUIShellService* service);
// The tray backend factory: each tray icon makes its own backend.
using UITrayBackendFactory = std::function<IUITrayBackend*()>;
IUITrayBackend* UICreateTrayBackend();
UITrayBackendFactory UIInstallTrayBackendFactory(UITrayBackendFactory factory);
IUIClock* UIGetClock();
IUIClock* UIInstallClock(IUIClock* clock);

// The toolkit's message box: through the installed service, on the user-interface thread (from
// any thread). An empty caption gives "信息".
int UIMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption = L"信息",
                 UINT type = MB_OK | MB_ICONINFORMATION);
// Opens an address with the installed shell service when its scheme is http, https or mailto
// (any letter case); anything else is refused with 0.
int UIOpenUrl(const std::wstring& url);
