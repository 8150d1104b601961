/*
 * Supplies building blocks for windows and dialogs: controls created in the console skin, list
 * filling and lookup, text checks, opening a web page and writing a private file. The creating
 * functions return null or 0 when the skin, the parent or the control is unavailable, so a caller
 * can abandon its build. Lists keep object pointers as row data, which is what the lookup
 * functions return and compare.
 */
#include "windows/merchant/MerchantWindowCommon.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "model/SystemConfig.h"
#include "ui/ControlHelpers.h"
#include "ui/ShellFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr wchar_t kFormFont[] = L"宋体16";

} // namespace

CWindowsUI_Label* AddServiceNotice(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x,
                                   int y) {
    CWindowsUI_Label* notice = AddLabel(parent, id, text, x, y);
    if (notice == nullptr)
        return nullptr;
    notice->SetTextColor(kWindowRed);
    notice->SetVisible(0);
    return notice;
}

// The service state is read once, so the notice and the buttons cannot disagree: one side shows
// while the other hides. Null entries are skipped, and the state is returned.
int ShowServiceLock(CWindowsUI_Label* notice, std::initializer_list<CWindowsUI_Button*> buttons) {
    const int locked = IsPaymentServiceRunning();
    if (notice != nullptr)
        notice->SetVisible(locked);
    for (CWindowsUI_Button* button : buttons) {
        if (button != nullptr)
            button->SetVisible(!locked);
    }
    return locked;
}

CWindowsUI_Image* AddDialogPicture(CWindowsUI_Window* window, int id, unsigned resource) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || window == nullptr)
        return nullptr;
    CWindowsUI_Image* picture = skin->CreateImage(window, id, L"VistaImage", 1, 15, 15, 64, 64);
    if (picture == nullptr)
        return nullptr;
    window->AddControl(picture);
    picture->SetBorder(0);
    picture->LoadFromResource(ConsoleModule(), resource);
    return picture;
}

// Creates two unchecked options side by side: with x = 100 they start at 100 and 190, 10 apart at
// a width of 80. id advances by one for each, including one that fails; if the second fails, first
// is already set.
int AddStatusOptions(CWindowsUI_UICollection* parent, int& id, const wchar_t* firstText,
                     const wchar_t* secondText, int x, int y, int group, CWindowsUI_OptionButton*& first,
                     CWindowsUI_OptionButton*& second) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || parent == nullptr)
        return 0;
    CWindowsUI_OptionButton** options[] = {&first, &second};
    const wchar_t* texts[] = {firstText, secondText};
    for (int i = 0; i < 2; ++i) {
        CWindowsUI_OptionButton* option =
            skin->CreateOptionButton(parent, id++, L"BlueOptionButton", texts[i], x + 90 * i, y, 80, 30);
        if (option == nullptr)
            return 0;
        parent->AddControl(option);
        option->SetTabStyle(0);
        if (group)
            option->SetGroup(1);
        option->SetCheck(0);
        *options[i] = option;
    }
    return 1;
}

CWindowsUI_ListBox* AddNameList(CWindowsUI_Window* window, int id, int x, int y, int width, int height,
                                int (*onSelChange)(CWindowsUI_ListBox*, void*), void* context) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr || window == nullptr)
        return nullptr;
    CWindowsUI_ListBox* list = skin->CreateListBox(window, id, L"VistaListBox", x, y, width, height);
    if (list == nullptr)
        return nullptr;
    window->AddControl(list);
    list->SetFont(skin->GetFontType(kFormFont));
    list->SetOnSelChange(onSelChange, context);
    return list;
}

// Returns 0 when the product list could not be locked, so each lock taken is released below. An
// empty list still gives 1. The rows keep raw product pointers after the unlock and must not
// outlive the products.
int AddProductRows(CWindowsUI_ListBox* list, CMerchantInfo* merchant, int& loaded) {
    loaded = 0;
    int count = 0;
    if (list == nullptr || merchant == nullptr || !merchant->LockProductList(count))
        return 0;
    for (int i = 0; i < count; ++i) {
        CProductInfo* product = nullptr;
        if (merchant->GetProductAt(i, product) && product != nullptr)
            list->AddItem(product->GetProductName(), reinterpret_cast<intptr_t>(product));
    }
    merchant->UnlockProductList();
    loaded = merchant->IsProductListLoaded() ? 1 : 0;
    return 1;
}

CWindowsUI_ListView* AddReportList(CWindowsUI_Window* window, int id, int x, int y, int width, int height,
                                   CWindowsUI_ImageList* icons, const ReportColumn* columns,
                                   int columnCount) {
    CWindowsUI_ListView* list = AddRecordList(window, id, LVS_REPORT, x, y, width, height);
    if (list == nullptr)
        return nullptr;
    list->SetImageList(icons, 1);
    for (int column = 0; column < columnCount; ++column) {
        int added = 0;
        list->InsertColumn(column, columns[column].title, columns[column].width, column, added);
    }
    return list;
}

// 0 stands for a bad row or a failed read as well as for data that is 0, so callers need non-zero
// row data to tell them apart.
intptr_t ReportRowData(CWindowsUI_ListView* list, int row) {
    std::wstring text;
    intptr_t data = 0;
    int image = -1;
    if (list == nullptr || row < 0 || !list->GetItem(row, text, data, image))
        return 0;
    return data;
}

int FindReportRow(CWindowsUI_ListView* list, intptr_t data) {
    const int count = list != nullptr ? list->GetCount() : 0;
    for (int row = 0; row < count; ++row) {
        if (ReportRowData(list, row) == data)
            return row;
    }
    return -1;
}

// These two separators may not occur inside a field: "a#@1#b" is refused. With both present,
// refused names the first in this list, not the first in the text; on success it is left
// unchanged.
int IsListFieldText(const std::wstring& text, std::wstring& refused) {
    for (const wchar_t* separator : {L"#@1#", L"#@2#"}) {
        if (text.find(separator) != std::wstring::npos) {
            refused = separator;
            return 0;
        }
    }
    return 1;
}

int CheckStoredText(const std::wstring& fieldName, const std::wstring& text, std::wstring& message) {
    std::wstring refused = FindRefusedCharacter(text);
    // The separator test runs only if no refused character was found, so the first finding is the
    // one reported.
    if (!refused.empty() || !IsListFieldText(text, refused)) {
        message = RefusedCharacterText(fieldName, refused);
        return 0;
    }
    return 1;
}

// Selects the first item that starts with text, ignoring case: "ab" matches "ABC" but not "cab",
// since rfind with position 0 looks at the start alone. Empty text selects nothing, though it
// would match the first item.
int SelectComboByPrefix(CWindowsUI_ComboBox* combo, const std::wstring& text) {
    if (combo == nullptr || text.empty())
        return 0;
    const std::wstring wanted = ToLowerText(text);
    const int count = combo->GetCount();
    for (int i = 0; i < count; ++i) {
        std::wstring item;
        intptr_t data = 0;
        if (combo->GetItem(i, item, data) && ToLowerText(item).rfind(wanted, 0) == 0)
            return combo->SetSelection(i);
    }
    return 0;
}

int OpenDocumentPage(const std::wstring& path) {
    std::wstring host;
    if (CSystemConfig* config = GetApplicationObjects().m_pSystemConfig)
        config->GetTessmorWebset(host);
    if (host.empty())
        host = CSystemConfig::kDefaultWebset;
    // Trailing slashes are dropped so that a path beginning with "/" joins with a single one:
    // "host//" and "/page" give "host/page".
    while (!host.empty() && host.back() == L'/')
        host.pop_back();
    return ShellOpenUrl(host + path, 0);
}

int WriteOwnerOnlyFile(const std::wstring& path, const std::string& bytes) {
    const std::string narrow = WideToUtf8(path);
    if (narrow.empty())
        return 0;
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of programs started later. O_TRUNC empties an existing file at
    // once, so a later failure can leave it empty or partial.
    const int fd = open(narrow.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    // An existing file keeps its mode through O_CREAT: narrow it before the key goes in.
    int ok = fchmod(fd, 0600) == 0;
    size_t written = 0;
    // write may take fewer bytes than asked: after 1000 of 1700, the next round sends the
    // remaining 700. An interrupted call is repeated, while a result of 0 counts as failure and so
    // cannot loop forever.
    while (ok && written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = 0;
        else
            written += static_cast<size_t>(n);
    }
    // Some file systems report a write error only on close, so its result counts too.
    if (close(fd) != 0)
        ok = 0;
    return ok;
}
