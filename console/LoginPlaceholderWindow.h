#pragma once

#include "console/ConsoleWindow.h"

// Stands where the login window goes until it exists: builds and tears down without a window;
// its Show shows the main window when one is set, as the login does after a successful start.
class CLoginPlaceholderWindow : public IConsoleWindow {
public:
    int Init() override;
    int Show() override;
    int Uninit() override;
    int GetShowCount() const { return m_ShowCount; }
    void SetMainWindow(IConsoleWindow* mainWindow) { m_pMainWindow = mainWindow; }

private:
    int m_Initialized = 0;
    int m_ShowCount = 0;
    IConsoleWindow* m_pMainWindow = nullptr;
};
