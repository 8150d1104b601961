#pragma once

#include "console/ConsoleWindow.h"

// Stands where the main window goes until it exists: builds and tears down without a window, and
// its Show returns at once, so that a run after the start-up job ends normally.
class CMainPlaceholderWindow : public IConsoleWindow {
public:
    int Init() override;
    int Show() override;
    int Uninit() override;
    int GetShowCount() const { return m_ShowCount; }

private:
    int m_Initialized = 0;
    int m_ShowCount = 0;
};
