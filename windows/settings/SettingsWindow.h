#pragma once

#include "console/core/MainWindowInterface.h"

#include <string>

class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_UICollection;
class CWindowsUI_Window;

// The banner picture is stretched over this width in every settings window; a narrower window cuts
// it off at its right edge.
inline constexpr int kSettingsBannerWidth = 500;
// The height of the edits and combo boxes on a form row.
inline constexpr int kSettingsFieldHeight = 26;

// The main window's toolkit window (null without a main window).
inline CWindowsUI_Window* SettingsOwnerWindow(IMainWindowInterface* mainWindow) {
    return mainWindow != nullptr ? mainWindow->GetWindow() : nullptr;
}

// A button of the skin's style (blue, back, forward, reset) in the form's font with black text,
// clicking to onClick with context.
CWindowsUI_Button* AddStyledButton(CWindowsUI_UICollection* parent, int id, const wchar_t* style,
                                   const std::wstring& caption, int x, int y, int width, int height,
                                   int (*onClick)(CWindowsUI_Button*, void*), void* context);

// The life every settings window shares: built once over its owner's window, run modally in the
// middle of the screen (raised when it shows already), taken down with all its controls. A window
// makes its controls in CreateControls and forgets them in ForgetControls. User-interface thread
// only.
class CSettingsWindow {
public:
    virtual ~CSettingsWindow();
    CSettingsWindow(const CSettingsWindow&) = delete;
    CSettingsWindow& operator=(const CSettingsWindow&) = delete;

    // Centres the window and runs it modally; 1 once closed, 0 when not built.
    virtual int Show();
    // Takes the window and its controls down; Init builds it again.
    virtual int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

protected:
    CSettingsWindow() = default;

    // Builds the window once over ownerWindow: 1 when it is built (now or before); on a failure
    // nothing is left of it and 0.
    int InitWindow(CWindowsUI_Window* ownerWindow);
    // The window's frame: a console window over the owner's, closing through onClose. 1 when made.
    int CreateFrame(int id, const std::wstring& caption, int width, int height,
                    int (*onClose)(CWindowsUI_Window*, void*));
    // The frame with the settings banner and its title across its top; ids are taken from id on.
    int CreateBannerFrame(int& id, const std::wstring& caption, int width, int height,
                          int (*onClose)(CWindowsUI_Window*, void*), const std::wstring& title,
                          CWindowsUI_Image** picture, CWindowsUI_Label** label);
    // An information box over the window.
    void ShowMessage(const std::wstring& text) const;

    virtual int CreateControls() = 0;
    // The window took its controls down with it: the pointers to them go.
    virtual void ForgetControls() = 0;

    int m_bCreated = 0;
    CWindowsUI_Window* m_pOwnerWindow = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;

private:
    void DestroyFrame();
};
