#pragma once

#include "console/core/MainWindowInterface.h"

class CWindowsUI_Window;

// What the settings windows lay out alike beyond the console's window-building steps.

// The banner picture is stretched over this width in every settings window; a narrower window cuts
// it off at its right edge.
inline constexpr int kSettingsBannerWidth = 500;
// The height of the edits and combo boxes on a form row.
inline constexpr int kSettingsFieldHeight = 26;

// The main window's toolkit window (null without a main window).
inline CWindowsUI_Window* SettingsOwnerWindow(IMainWindowInterface* mainWindow) {
    return mainWindow != nullptr ? mainWindow->GetWindow() : nullptr;
}
