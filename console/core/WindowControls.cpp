/*
 * Builds the console's windows and form controls through the installed skin and answers small
 * questions about selections and text. The Add functions share one path: fetch the skin, create
 * the control, hand it to its parent with AddControl, then style it; a missing skin or parent ends
 * in null before anything is created. Placement on a row relies on a control's real size, so
 * labels are fitted to their text before CentreOnRow moves them. The selection helpers report
 * "nothing chosen" apart from the item's data, and the text helpers test whether a text converts
 * to the narrow code page.
 */
#include "console/core/WindowControls.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorService.h"
#include "foundation/TextHelpers.h"
#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QListWidget>
#include <QWidget>

namespace {

constexpr unsigned kBannerPicture = 140;
constexpr unsigned kAppIconResource = 107;
constexpr wchar_t kFormFont[] = L"宋体16";
constexpr wchar_t kBannerFont[] = L"宋体24B";

} // namespace

CWindowsUICtrl* ConsoleSkin() {
    return GetApplicationObjects().m_pSkinManager;
}

// The environment's icon is taken only after that object is initialised; before that, or without
// an environment, the icon comes from the program's resources, so windows made early in the start
// still ask for one.
HICON ConsoleAppIcon() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    if (env != nullptr && env->IsInitialized())
        return env->GetAppIcon();
    return UILoadIconResource(GetProgramInstance(), kAppIconResource);
}

// An environment may exist without an instance handle yet, so its answer is tested too and not
// only the pointer.
HINSTANCE ConsoleModule() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    HINSTANCE module = env != nullptr ? env->GetInstance() : HINSTANCE();
    return module != HINSTANCE() ? module : GetProgramInstance();
}

int IsPaymentServiceRunning() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    return service != nullptr && service->IsServiceRunning() ? 1 : 0;
}

CWindowsUI_Window* CreateConsoleWindow(int id, const std::wstring& caption, CWindowsUI_Window* owner,
                                       int width, int height, int fixedSize) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr)
        return nullptr;
    CWindowsUI_Window* window = skin->CreateWindow(id, L"", L"", caption, owner, 0, 0, width, height);
    if (window == nullptr)
        return nullptr;
    // The skin can return an object whose window was not created. Such an object has to go back
    // through DestroyControl, since the caller gets null and could not release it.
    if (!window->IsCreated()) {
        skin->DestroyControl(window);
        return nullptr;
    }
    window->SetIcon(ConsoleAppIcon());
    window->SetMinimizeBox(0);
    window->SetMaximizeBox(0);
    window->SetFixedSize(fixedSize);
    return window;
}

// The counter id is advanced in the caller: starting at 100, the picture takes 100, the title 101,
// and the caller goes on with 102. A number is used up even when its control could not be made. If
// only the title fails, the result is 0 but the band stays in the window and has already been
// stored in picture.
int AddWindowBanner(CWindowsUI_Window* window, int& id, int bandWidth, const std::wstring& title,
                    CWindowsUI_Image** picture, CWindowsUI_Label** label) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || window == nullptr)
        return 0;
    CWindowsUI_Image* band =
        skin->CreateImage(window, id++, L"VistaImage", 1, 0, 0, bandWidth, kWindowBannerHeight);
    if (band == nullptr)
        return 0;
    window->AddControl(band);
    band->SetBorder(0);
    band->LoadFromResource(ConsoleModule(), kBannerPicture);
    if (picture != nullptr)
        *picture = band;
    CWindowsUI_Label* text = skin->CreateLabel(window, id++, L"VistaLabel", title, 20, 0, 300, 30);
    if (text == nullptr)
        return 0;
    window->AddControl(text);
    text->SetFont(skin->GetFontType(kBannerFont));
    text->SetTextColor(kWindowWhite);
    text->SetAlign(0);
    text->SetTransparent(1);
    // Fitting comes before centring because CentreOnRow uses the height the label has at that
    // moment. With the band 80 high the middle is 40, so a title fitted to 24 pixels gets its top
    // at 28.
    text->FitToText();
    CentreOnRow(text->GetHwnd(), kWindowBannerHeight / 2);
    RaiseBannerTitle(text);
    if (label != nullptr)
        *label = text;
    return 1;
}

// Changes only the stacking order, so it can be repeated after later controls are added. A null
// title or one without a widget is ignored, which lets a caller pass on the result of a failed
// banner.
void RaiseBannerTitle(CWindowsUI_Label* title) {
    if (title != nullptr && title->GetHwnd() != nullptr)
        title->GetHwnd()->raise();
}

CWindowsUI_Label* AddLabel(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x, int y) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    // The size 100 by 20 is only a starting value; FitToText below replaces it with the size of
    // the text.
    CWindowsUI_Label* label = skin->CreateLabel(parent, id, L"VistaLabel", text, x, y, 100, 20);
    if (label == nullptr)
        return nullptr;
    parent->AddControl(label);
    label->SetAlign(0);
    label->SetTransparent(1);
    label->FitToText();
    return label;
}

// The label starts at rowCentre - 10, half its initial height of 20, and is centred again once its
// fitted height is known. For rowCentre 100 it is made at 90; if the text needs 16 pixels, it ends
// at 92.
CWindowsUI_Label* AddRowLabel(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x,
                              int rowCentre) {
    CWindowsUI_Label* label = AddLabel(parent, id, text, x, rowCentre - 10);
    if (label != nullptr)
        CentreOnRow(label->GetHwnd(), rowCentre);
    return label;
}

CWindowsUI_TextEdit* AddEdit(CWindowsUI_UICollection* parent, int id, int x, int y, int width, int height,
                             int maxLength) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    CWindowsUI_TextEdit* edit = skin->CreateTextEdit(parent, id, L"VistaTextEdit", L"", x, y, width, height);
    if (edit == nullptr)
        return nullptr;
    parent->AddControl(edit);
    edit->SetFont(skin->GetFontType(kFormFont));
    edit->SetBorder(1);
    // Zero and negative lengths both skip the call, so neither reaches the control as a limit.
    if (maxLength > 0)
        edit->SetMaxLength(maxLength);
    return edit;
}

// Accepts the null that AddEdit returns on failure, so the two calls can be chained without a test
// between them.
int MakeValueField(CWindowsUI_TextEdit* edit) {
    if (edit == nullptr)
        return 0;
    edit->SetReadOnly(1);
    edit->SetBackColor(kValueFieldColour);
    return 1;
}

CWindowsUI_ComboBox* AddCombo(CWindowsUI_UICollection* parent, int id, int x, int y, int width, int height,
                              int dropHeight) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    CWindowsUI_ComboBox* combo = skin->CreateComboBox(parent, id, L"VistaComboBox", x, y, width, height);
    if (combo == nullptr)
        return nullptr;
    parent->AddControl(combo);
    combo->SetFont(skin->GetFontType(kFormFont));
    combo->SetBorder(1);
    combo->SetDropHeight(dropHeight);
    // Nothing is preselected, so SelectedComboData reports found as 0 until an item is chosen.
    combo->SetSelection(-1);
    return combo;
}

CWindowsUI_Button* AddButton(CWindowsUI_UICollection* parent, int id, const std::wstring& caption, int x,
                             int y, int width, int height, int (*onClick)(CWindowsUI_Button*, void*),
                             void* context) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    CWindowsUI_Button* button = skin->CreateButton(parent, id, L"BlueButton", caption, x, y, width, height);
    if (button == nullptr)
        return nullptr;
    parent->AddControl(button);
    // Without a handler the context is dropped as well; a caller that sets the handler later has
    // to give the context again.
    if (onClick != nullptr)
        button->SetOnClick(onClick, context);
    return button;
}

// The position is in the parent's coordinates, like the x of the Add functions: a control at 20
// with width 60 gives 80, from where the next one on the row can be placed.
int RightOf(HWND control) {
    if (control == nullptr)
        return 0;
    return control->x() + control->width();
}

void CentreOnRow(HWND control, int rowCentre) {
    if (control == nullptr)
        return;
    int width = 0;
    int height = 0;
    GetWindowSize(control, &width, &height);
    // Only y changes. The half height is rounded down, so a control 25 high on row 100 gets its
    // top at 88.
    control->move(control->x(), rowCentre - height / 2);
}

int ControlWidth(HWND control) {
    int width = 0;
    int height = 0;
    if (control != nullptr)
        GetWindowSize(control, &width, &height);
    return width;
}

int ShowConsoleWindow(CWindowsUI_Window* window) {
    if (window == nullptr)
        return 0;
    // A window whose modal loop is already running must not be shown again, as that would start a
    // second loop for it; it also keeps the place the user moved it to, because centring is
    // skipped.
    if (UIIsModalLoopRunning(window)) {
        window->BringToFront();
        return 1;
    }
    window->CenterOnScreen();
    window->Show(1);
    return 1;
}

int ListSelection(CWindowsUI_ListBox* list, int inSelChange) {
    if (list == nullptr)
        return -1;
    int index = list->GetSelection();
    // While a selection change is being handled, the list may not report the new row as selected
    // yet, but Qt's current row can already point to it. The fallback is used only on request,
    // because outside a change the current row may be one that is not selected. It can also be -1,
    // so callers still have to test the result.
    if (index < 0 && inSelChange) {
        if (auto* widget = qobject_cast<QListWidget*>(list->GetHwnd()))
            index = widget->currentRow();
    }
    return index;
}

// Zero can be real item data, so callers must judge by index and not by the result. A row whose
// item cannot be read is treated like no row: index goes back to -1.
intptr_t SelectedListData(CWindowsUI_ListBox* list, int inSelChange, int& index) {
    index = ListSelection(list, inSelChange);
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !list->GetItem(index, text, data)) {
        index = -1;
        return 0;
    }
    return data;
}

// As zero is possible data, found is what separates an item holding 0 from no choice. It is set
// before the null test, so it is valid on every return.
intptr_t SelectedComboData(CWindowsUI_ComboBox* combo, int& found) {
    found = 0;
    if (combo == nullptr)
        return 0;
    std::wstring text;
    intptr_t data = 0;
    const int index = combo->GetSelection();
    found = index >= 0 && combo->GetItem(index, text, data) ? 1 : 0;
    return found ? data : 0;
}

int IsCodePage936Text(const std::wstring& text) {
    if (text.empty())
        return 1;
    // The zero character is looked for first, since the conversion test below asks only whether
    // anything came out.
    if (text.find(L'\0') != std::wstring::npos)
        return 0;
    // The text is known not to be empty here, so an empty conversion result means that it could
    // not be converted.
    return WideToNarrow(text).empty() ? 0 : 1;
}

// The whole text is tested once, and single characters are converted only if that test failed.
// Refused characters are checked in either case: "12-3" with "-" refused gives "-" although the
// text fits. A zero character comes back as a string of length one, so callers should test for
// emptiness and not compare with an empty C string.
std::wstring FindRefusedCharacter(const std::wstring& text, const std::wstring& refused) {
    const bool fits = IsCodePage936Text(text) != 0;
    for (wchar_t c : text) {
        if (refused.find(c) != std::wstring::npos)
            return std::wstring(1, c);
        if (!fits && (c == L'\0' || WideToNarrow(std::wstring(1, c)).empty()))
            return std::wstring(1, c);
    }
    return std::wstring();
}

std::wstring RefusedCharacterText(const std::wstring& fieldName, const std::wstring& character) {
    return fieldName + L"不允许使用字符:" + character;
}

// extraStyle goes to the list view unchanged; the settings below are applied on top of it for
// every list made here.
CWindowsUI_ListView* AddRecordList(CWindowsUI_UICollection* parent, int id, int extraStyle, int x, int y,
                                   int width, int height) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    CWindowsUI_ListView* list =
        skin->CreateListView(parent, id, L"VistaListView", extraStyle, x, y, width, height);
    if (list == nullptr)
        return nullptr;
    parent->AddControl(list);
    list->SetHeaderDragDrop(1);
    list->SetFullRowSelect(1);
    list->SetBorder(1);
    list->SetGridLines(1);
    return list;
}

CWindowsUI_TextArea* AddTextArea(CWindowsUI_UICollection* parent, int id, int x, int y, int width, int height,
                                 int extraStyle, int valueField, int formFont) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return nullptr;
    CWindowsUI_TextArea* area =
        skin->CreateTextArea(parent, id, L"VistaTextArea", L"", x, y, width, height, extraStyle);
    if (area == nullptr)
        return nullptr;
    parent->AddControl(area);
    // With formFont 0 no font is set and the area keeps the one it was created with.
    if (formFont)
        area->SetFont(skin->GetFontType(kFormFont));
    area->SetBorder(1);
    if (valueField) {
        area->SetReadOnly(1);
        area->SetBackColor(kValueFieldColour);
    }
    return area;
}
