#pragma once

class CWindowsUI_Window;

// What the lock window asks of the window that it locks (the main window).
class ILockOwner {
public:
    virtual ~ILockOwner() = default;
    // The owner's toolkit window: the lock window's owner.
    virtual CWindowsUI_Window* GetWindow() = 0;
    // 1 while a notification-area icon is shown that can bring the lock window back.
    virtual int IsTrayIconShown() = 0;
    // Called after the right password: clears the locked state and shows the console again.
    virtual int Unlock() = 0;
};
