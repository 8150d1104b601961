/*
 * Makes the dialogs and controls of the trade windows through the skin manager, so that they share
 * one look. The control makers work alike: create through the manager, return null if that fails,
 * attach the control to its window with AddControl, then set its style. Only the dialog maker
 * tests the manager for null; the others expect a manager and a window that exist, so a caller
 * makes the dialog first and stops when it gets null.
 */
#include "windows/trade/TradeWindowControls.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

CWindowsUICtrl* GetTradeSkinManager() {
    return GetApplicationObjects().m_pSkinManager;
}

HICON GetTradeAppIcon() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    // Without an environment object the result is an empty handle, which CreateTradeDialog passes
    // on like any other.
    return env != nullptr ? env->GetAppIcon() : HICON();
}

CWindowsUI_Window* CreateTradeDialog(CWindowsUICtrl* manager, int id, const std::wstring& caption,
                                     CWindowsUI_Window* owner, int width, int height) {
    if (manager == nullptr)
        return nullptr;
    CWindowsUI_Window* window = manager->CreateWindow(id, L"", L"", caption, owner, 0, 0, width, height);
    if (window == nullptr)
        return nullptr;
    // The manager can return a window object whose window was not made. It is given back to the
    // manager here, so a caller that gets null has nothing to clean up.
    if (!window->IsCreated()) {
        manager->DestroyControl(window);
        return nullptr;
    }
    window->SetIcon(GetTradeAppIcon());
    window->SetMinimizeBox(0);
    window->SetMaximizeBox(0);
    window->SetFixedSize(0);
    return window;
}

CWindowsUI_Label* CreateTradeLabel(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id,
                                   const std::wstring& text, int x, int rowCentre) {
    // The 100 by 20 box is provisional; the label gets its real size and place below.
    CWindowsUI_Label* label =
        manager->CreateLabel(window, id, L"VistaLabel", text, x, rowCentre - 10, 100, 20);
    if (label == nullptr)
        return nullptr;
    window->AddControl(label);
    label->SetAlign(0);
    label->SetTransparent(1);
    label->FitToText();
    int width = 0;
    int height = 0;
    GetWindowSize(label->GetHwnd(), &width, &height);
    // FitToText can change the height, so the top is worked out again from the measured one: a row
    // middle of 200 and a height of 16 put it at 192.
    label->GetHwnd()->move(x, rowCentre - height / 2);
    return label;
}

CWindowsUI_TextEdit* CreateTradeEdit(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id, int x, int y,
                                     int width, int height, int readOnly, int maxLength) {
    CWindowsUI_TextEdit* edit =
        manager->CreateTextEdit(window, id, L"VistaTextEdit", L"", x, y, width, height);
    if (edit == nullptr)
        return nullptr;
    window->AddControl(edit);
    edit->SetBorder(1);
    edit->SetFont(manager->GetFontType(L"宋体16"));
    if (readOnly) {
        edit->SetReadOnly(1);
        edit->SetBackColor(kValueFieldColour);
    }
    // A maxLength of 0 or less leaves the control's own limit as it is.
    if (maxLength > 0)
        edit->SetMaxLength(maxLength);
    return edit;
}

CWindowsUI_ComboBox* CreateTradeCombo(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id, int x,
                                      int y, int width, int dropHeight) {
    CWindowsUI_ComboBox* combo =
        manager->CreateComboBox(window, id, L"VistaComboBox", x, y, width, dropHeight);
    if (combo == nullptr)
        return nullptr;
    window->AddControl(combo);
    combo->SetBorder(1);
    combo->SetFont(manager->GetFontType(L"宋体16"));
    combo->SetDropHeight(dropHeight);
    combo->SetSelection(-1);
    return combo;
}

CWindowsUI_Button* CreateTradeButton(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id,
                                     const std::wstring& text, int x, int y, int width, int height,
                                     int (*onClick)(CWindowsUI_Button*, void*), void* context) {
    CWindowsUI_Button* button = manager->CreateButton(window, id, L"BlueButton", text, x, y, width, height);
    if (button == nullptr)
        return nullptr;
    window->AddControl(button);
    // The handler is a plain function, so the object it works for has to travel in context.
    button->SetOnClick(onClick, context);
    return button;
}

int GetTradeControlWidth(CWindowsUI_Label* label) {
    int width = 0;
    int height = 0;
    // A null label counts as width 0.
    if (label != nullptr)
        GetWindowSize(label->GetHwnd(), &width, &height);
    return width;
}
