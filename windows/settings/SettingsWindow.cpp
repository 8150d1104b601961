#include "windows/settings/SettingsWindow.h"

#include "console/core/WindowControls.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"

namespace {

const wchar_t* const kMessageCaption = L"信息";

} // namespace

CSettingsWindow::~CSettingsWindow() {
    DestroyFrame();
}

int CSettingsWindow::Show() {
    if (!m_bCreated)
        return 0;
    return ShowConsoleWindow(m_pWindow);
}

int CSettingsWindow::Uninit() {
    DestroyFrame();
    ForgetControls();
    m_pOwnerWindow = nullptr;
    m_bCreated = 0;
    return 1;
}

int CSettingsWindow::InitWindow(CWindowsUI_Window* ownerWindow) {
    if (m_bCreated)
        return 1;
    m_pOwnerWindow = ownerWindow;
    if (!CreateControls()) {
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CSettingsWindow::CreateFrame(int id, const std::wstring& caption, int width, int height,
                                 WINDOWSUI_WINDOW_CLOSEPROC onClose) {
    m_pWindow = CreateConsoleWindow(id, caption, m_pOwnerWindow, width, height);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(onClose, this);
    return 1;
}

int CSettingsWindow::CreateBannerFrame(int& id, const std::wstring& caption, int width, int height,
                                       WINDOWSUI_WINDOW_CLOSEPROC onClose, const std::wstring& title,
                                       CWindowsUI_Image** picture, CWindowsUI_Label** label) {
    return CreateFrame(id++, caption, width, height, onClose) &&
           AddWindowBanner(m_pWindow, id, kSettingsBannerWidth, title, picture, label);
}

void CSettingsWindow::ShowMessage(const std::wstring& text) const {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
}

void CSettingsWindow::DestroyFrame() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (m_pWindow != nullptr && skin != nullptr)
        skin->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
}
