/*
 * Creates the windows, header band and form-row controls that settings windows are put together
 * from, and holds a few layout and text helpers. The control builders follow one path: the skin
 * manager creates the control, a null result is handed on as failure, and the parent then takes
 * the control through AddControl before it is styled. Positions are given as the vertical centre
 * of a row, so controls of different heights line up. Apart from CreateSettingsWindow, the
 * builders use the skin manager without testing it, so it has to exist before they are called.
 */
#include "windows/settings/SettingsControls.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "foundation/TextHelpers.h"
#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

constexpr unsigned kBannerPicture = 140;
constexpr unsigned kAppIconResource = 107;
constexpr int kBannerWidth = 500;
constexpr int kBannerHeight = 80;
constexpr int kDropHeight = 100;

} // namespace

CWindowsUICtrl* SettingsSkin() {
    return GetApplicationObjects().m_pSkinManager;
}

// Prefers the icon of the application environment and loads the one in the program's resources
// while that environment is missing or not yet initialised.
HICON SettingsAppIcon() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    if (env != nullptr && env->IsInitialized())
        return env->GetAppIcon();
    return UILoadIconResource(GetProgramInstance(), kAppIconResource);
}

CWindowsUI_Window* SettingsOwnerWindow(IMainWindowInterface* mainWindow) {
    return mainWindow != nullptr ? mainWindow->GetWindow() : nullptr;
}

// Returns a window that really exists, or null. Its position of 0, 0 is provisional, as
// ShowSettingsWindow centres it.
CWindowsUI_Window* CreateSettingsWindow(int id, const std::wstring& caption, CWindowsUI_Window* owner,
                                        int width, int height) {
    CWindowsUICtrl* skin = SettingsSkin();
    if (skin == nullptr)
        return nullptr;
    CWindowsUI_Window* window = skin->CreateWindow(id, L"", L"", caption, owner, 0, 0, width, height);
    if (window == nullptr)
        return nullptr;
    // The toolkit can hand back an object whose window was not created. It is destroyed here
    // because the caller gets only null and could not release it.
    if (!window->IsCreated()) {
        skin->DestroyControl(window);
        return nullptr;
    }
    window->SetIcon(SettingsAppIcon());
    window->SetMinimizeBox(0);
    window->SetMaximizeBox(0);
    window->SetFixedSize(0);
    return window;
}

// Uses two ids and leaves id at the next free one. band and label may be null, and they are
// written only when both controls were made.
int AddHeaderBand(CWindowsUI_Window* window, int& id, const std::wstring& heading, CWindowsUI_Image** band,
                  CWindowsUI_Label** label) {
    CWindowsUICtrl* skin = SettingsSkin();
    // The band is wider than most windows, which cut it off at the right.
    CWindowsUI_Image* picture =
        skin->CreateImage(window, id++, L"VistaImage", 1, 0, 0, kBannerWidth, kBannerHeight);
    if (picture == nullptr)
        return 0;
    window->AddControl(picture);
    picture->LoadFromResource(GetProgramInstance(), kBannerPicture);
    CWindowsUI_Label* title = skin->CreateLabel(window, id++, L"VistaLabel", heading, 20, 0, 300, 30);
    if (title == nullptr)
        return 0;
    window->AddControl(title);
    title->SetFont(skin->GetFontType(L"宋体24B"));
    title->SetTextColor(kSettingsWhite);
    title->SetAlign(0);
    title->SetTransparent(1);
    // The order matters: the font decides the fitted size, and CentreOnRow measures that size to
    // put the heading at 40, the middle of the 80 high band.
    title->FitToText();
    CentreOnRow(title->GetHwnd(), kBannerHeight / 2);
    if (band != nullptr)
        *band = picture;
    if (label != nullptr)
        *label = title;
    return 1;
}

// The 100 by 20 size is only a start: FitToText changes it to suit the text, so the label is
// centred again afterwards.
CWindowsUI_Label* AddRowLabel(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x,
                              int rowCentre) {
    CWindowsUICtrl* skin = SettingsSkin();
    CWindowsUI_Label* label = skin->CreateLabel(parent, id, L"VistaLabel", text, x, rowCentre - 10, 100, 20);
    if (label == nullptr)
        return nullptr;
    parent->AddControl(label);
    label->SetAlign(0);
    label->SetTransparent(1);
    label->FitToText();
    CentreOnRow(label->GetHwnd(), rowCentre);
    return label;
}

CWindowsUI_TextEdit* AddRowEdit(CWindowsUI_UICollection* parent, int id, int x, int rowCentre, int width,
                                int maxLength) {
    CWindowsUICtrl* skin = SettingsSkin();
    constexpr int kHeight = 26;
    CWindowsUI_TextEdit* edit =
        skin->CreateTextEdit(parent, id, L"VistaTextEdit", L"", x, rowCentre - kHeight / 2, width, kHeight);
    if (edit == nullptr)
        return nullptr;
    parent->AddControl(edit);
    edit->SetFont(skin->GetFontType(L"宋体16"));
    edit->SetBorder(1);
    edit->SetMaxLength(maxLength);
    return edit;
}

// Accepts null, so the result of AddRowEdit can be passed straight in; a failed edit then gives 0.
int MakeValueField(CWindowsUI_TextEdit* edit) {
    if (edit == nullptr)
        return 0;
    edit->SetReadOnly(1);
    edit->SetBackColor(kSettingsLightYellow);
    return 1;
}

// The closed box is 26 high; kDropHeight sets the height of the opened list separately.
CWindowsUI_ComboBox* AddRowCombo(CWindowsUI_UICollection* parent, int id, int x, int rowCentre, int width) {
    CWindowsUICtrl* skin = SettingsSkin();
    constexpr int kHeight = 26;
    CWindowsUI_ComboBox* combo =
        skin->CreateComboBox(parent, id, L"VistaComboBox", x, rowCentre - kHeight / 2, width, kHeight);
    if (combo == nullptr)
        return nullptr;
    parent->AddControl(combo);
    combo->SetFont(skin->GetFontType(L"宋体16"));
    combo->SetBorder(1);
    combo->SetDropHeight(kDropHeight);
    return combo;
}

// Halving rounds down: a button 25 high on row 100 starts at 88 and has its extra pixel below the
// centre.
CWindowsUI_Button* AddRowButton(CWindowsUI_UICollection* parent, int id, const std::wstring& caption, int x,
                                int rowCentre, int width, int height) {
    CWindowsUICtrl* skin = SettingsSkin();
    CWindowsUI_Button* button =
        skin->CreateButton(parent, id, L"BlueButton", caption, x, rowCentre - height / 2, width, height);
    if (button == nullptr)
        return nullptr;
    parent->AddControl(button);
    return button;
}

// Gives the first free x after the control, in its parent's coordinates, for placing a neighbour:
// x 20 and width 80 give 100.
int RightOf(HWND control) {
    if (control == nullptr)
        return 0;
    return control->x() + control->width();
}

// Moves the control vertically only. It uses the current height, so call it after the last change
// of size: a height of 17 on row 190 puts the top at 182.
void CentreOnRow(HWND control, int rowCentre) {
    if (control == nullptr)
        return;
    int width = 0;
    int height = 0;
    GetWindowSize(control, &width, &height);
    control->move(control->x(), rowCentre - height / 2);
}

// A window whose modal loop is already running is only brought forward, so Show is not entered a
// second time for it; that still counts as success.
int ShowSettingsWindow(CWindowsUI_Window* window) {
    if (window == nullptr)
        return 0;
    if (UIIsModalLoopRunning(window)) {
        window->BringToFront();
        return 1;
    }
    window->CenterOnScreen();
    window->Show(1);
    return 1;
}

// Tells whether the text can be converted by WideToNarrow. An empty result stands for failure
// there, which is why empty text has to be answered beforehand.
int IsCodePage936Text(const std::wstring& text) {
    if (text.empty())
        return 1;
    // A zero character would cut the text short on its way out.
    if (text.find(L'\0') != std::wstring::npos)
        return 0;
    return WideToNarrow(text).empty() ? 0 : 1;
}
