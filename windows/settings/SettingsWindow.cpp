/*
 * Builds, shows and tears down the frame that the settings dialogs share, and makes their styled
 * buttons. InitWindow stores the owner and calls the derived CreateControls, which makes its frame
 * through CreateFrame or CreateBannerFrame and then fills it. m_bCreated turns 1 only after that
 * has worked, and Show does nothing before then. Uninit resets the same state, so InitWindow can
 * run again.
 */
#include "windows/settings/SettingsWindow.h"

#include "console/core/WindowControls.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_UICollection.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

const wchar_t* const kMessageCaption = L"信息";

} // namespace

CWindowsUI_Button* AddStyledButton(CWindowsUI_UICollection* parent, int id, const wchar_t* style,
                                   const std::wstring& caption, int x, int y, int width, int height,
                                   int (*onClick)(CWindowsUI_Button*, void*), void* context) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    CWindowsUI_Button* button = skin->CreateButton(parent, id, style, caption, x, y, width, height);
    if (button == nullptr)
        return nullptr;
    parent->AddControl(button);
    button->SetFont(skin->GetFontType(L"宋体16"));
    button->SetTextColor(kWindowBlack);
    button->SetOnClick(onClick, context);
    return button;
}

CSettingsWindow::~CSettingsWindow() {
    // ForgetControls is not called here: the derived part is already gone when a base destructor
    // runs, and the function is pure in this class.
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
        // CreateControls may stop halfway, so the frame and the pointers already set go, and a
        // later call starts from nothing.
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CSettingsWindow::CreateFrame(int id, const std::wstring& caption, int width, int height,
                                 int (*onClose)(CWindowsUI_Window*, void*)) {
    m_pWindow = CreateConsoleWindow(id, caption, m_pOwnerWindow, width, height);
    if (m_pWindow == nullptr)
        return 0;
    // The close handlers cast this context back to their own class, so CSettingsWindow has to stay
    // their first base.
    m_pWindow->SetOnClose(onClose, this);
    return 1;
}

int CSettingsWindow::CreateBannerFrame(int& id, const std::wstring& caption, int width, int height,
                                       int (*onClose)(CWindowsUI_Window*, void*), const std::wstring& title,
                                       CWindowsUI_Image** picture, CWindowsUI_Label** label) {
    // The frame takes the first id, and && runs it first, so m_pWindow is set by the time the
    // banner is added.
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
