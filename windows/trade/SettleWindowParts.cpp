/*
 * Supplies the small helpers that the profit-sharing windows build on. The control makers all work
 * alike: the UI manager creates the control, a null result goes straight back to the caller, and
 * otherwise the control is added to the window and styled. The remaining functions look up the
 * application's service, icon and module, read a combo's selection, and find and report characters
 * a text may not contain. Nothing is kept between calls.
 */
#include "windows/trade/SettleWindowParts.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorService.h"
#include "foundation/TextHelpers.h"
#include "ui/UIResources.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace settleui {

int IsServiceRunning() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    return service != nullptr && service->IsServiceRunning() ? 1 : 0;
}

HICON WindowIcon() {
    // The environment object may not exist; the result is then an empty handle, which callers must
    // accept.
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    return env != nullptr ? env->GetAppIcon() : HICON();
}

HINSTANCE WindowModule() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    HINSTANCE module = env != nullptr ? env->GetInstance() : HINSTANCE();
    // Falls back to the program's own instance both when there is no environment and when the
    // environment holds no instance.
    return module != HINSTANCE() ? module : GetProgramInstance();
}

CWindowsUI_Label* AddLabel(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, const std::wstring& text,
                           int x, int y) {
    // The 100 by 20 size is only a start; FitToText below replaces it once the label has its text
    // and style.
    CWindowsUI_Label* label = ui->CreateLabel(window, id, L"VistaLabel", text, x, y, 100, 20);
    if (label == nullptr)
        return nullptr;
    window->AddControl(label);
    label->SetAlign(0);
    label->SetTransparent(1);
    label->FitToText();
    return label;
}

CWindowsUI_TextEdit* AddEdit(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, int x, int y, int width,
                             int maxChars) {
    CWindowsUI_TextEdit* edit = ui->CreateTextEdit(window, id, L"VistaTextEdit", L"", x, y, width, 25);
    if (edit == nullptr)
        return nullptr;
    window->AddControl(edit);
    edit->SetFont(ui->GetFontType(L"宋体16"));
    edit->SetBorder(1);
    // Zero or a negative limit sets no maximum length.
    if (maxChars > 0)
        edit->SetMaxLength(maxChars);
    return edit;
}

CWindowsUI_TextEdit* AddReadOnlyEdit(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, int x, int y,
                                     int width, int maxChars) {
    CWindowsUI_TextEdit* edit = AddEdit(ui, window, id, x, y, width, maxChars);
    // AddEdit may have returned null, which is passed on unchanged.
    if (edit != nullptr) {
        edit->SetReadOnly(1);
        edit->SetBackColor(kReadOnlyBack);
    }
    return edit;
}

CWindowsUI_ComboBox* AddCombo(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, int x, int y,
                              int width) {
    // The list starts empty; the caller adds the items and their data, which SelectedData later
    // reads back.
    CWindowsUI_ComboBox* combo = ui->CreateComboBox(window, id, L"VistaComboBox", x, y, width, 100);
    if (combo == nullptr)
        return nullptr;
    window->AddControl(combo);
    combo->SetFont(ui->GetFontType(L"宋体16"));
    combo->SetBorder(1);
    combo->SetDropHeight(100);
    return combo;
}

CWindowsUI_Button* AddButton(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, const std::wstring& text,
                             int x, int y, int width, int height) {
    CWindowsUI_Button* button = ui->CreateButton(window, id, L"BlueButton", text, x, y, width, height);
    // A null button is returned without being added, so callers have to test the result.
    if (button != nullptr)
        window->AddControl(button);
    return button;
}

intptr_t SelectedData(CWindowsUI_ComboBox* combo, int& found) {
    std::wstring text;
    intptr_t data = 0;
    const int index = combo->GetSelection();
    // GetItem is asked only for a valid index, and its failure also counts as not found. An item
    // may carry the data 0 itself, so callers must test found and not the returned value.
    found = index >= 0 && combo->GetItem(index, text, data) ? 1 : 0;
    return found ? data : 0;
}

std::wstring FindRefusedChar(const std::wstring& text, const std::wstring& refused) {
    for (wchar_t c : text) {
        // An empty conversion result marks a character that the narrow code page cannot hold. Each
        // character is converted alone, because in a whole text one lost character would not show
        // as an empty result.
        if (refused.find(c) != std::wstring::npos || WideToNarrow(std::wstring(1, c)).empty())
            return std::wstring(1, c);
    }
    return std::wstring();
}

std::wstring RefusedCharText(const std::wstring& fieldName, const std::wstring& character) {
    return fieldName + L"不允许使用字符:" + character;
}

} // namespace settleui
