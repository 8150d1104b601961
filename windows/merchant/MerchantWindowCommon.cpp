#include "windows/merchant/MerchantWindowCommon.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorService.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "ui/ShellFunctions.h"
#include "ui/UIResources.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QListWidget>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kBannerPicture = 140;
constexpr int kBannerHeight = 80;
constexpr ARGB kWhite = 0xFFFFFFFF;

} // namespace

int IsPaymentServiceRunning() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    return service != nullptr && service->IsServiceRunning() ? 1 : 0;
}

HICON GetWindowIcon() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    return env != nullptr ? env->GetAppIcon() : HICON();
}

HINSTANCE GetWindowModule() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    HINSTANCE module = env != nullptr ? env->GetInstance() : HINSTANCE();
    return module != HINSTANCE() ? module : GetProgramInstance();
}

int AddWindowBanner(CWindowsUICtrl* manager, CWindowsUI_Window* window, int& id, int width,
                    const std::wstring& title, CWindowsUI_Image*& picture, CWindowsUI_Label*& label) {
    picture = manager->CreateImage(window, id++, L"VistaImage", 1, 0, 0, width, kBannerHeight);
    if (picture == nullptr)
        return 0;
    window->AddControl(picture);
    picture->SetBorder(0);
    picture->LoadFromResource(GetWindowModule(), kBannerPicture);
    label = manager->CreateLabel(window, id++, L"VistaLabel", title, 20, 0, width - 40, 30);
    if (label == nullptr)
        return 0;
    window->AddControl(label);
    label->SetFont(manager->GetFontType(L"宋体24B"));
    label->SetTextColor(kWhite);
    label->SetAlign(0);
    label->SetTransparent(1);
    label->FitToText();
    if (QWidget* widget = label->GetHwnd()) {
        widget->move(widget->x(), (kBannerHeight - widget->height()) / 2);
        // The window stacks the picture above later controls; the title lies on it.
        widget->raise();
    }
    return 1;
}

void RaiseBannerTitle(CWindowsUI_Label* title) {
    if (title != nullptr && title->GetHwnd() != nullptr)
        title->GetHwnd()->raise();
}

CWindowsUI_Label* AddFieldLabel(CWindowsUICtrl* manager, CWindowsUI_UICollection* parent, int id,
                                const std::wstring& text, int x, int y) {
    CWindowsUI_Label* label = manager->CreateLabel(parent, id, L"VistaLabel", text, x, y, 100, 20);
    if (label == nullptr)
        return nullptr;
    parent->AddControl(label);
    label->SetAlign(0);
    label->SetTransparent(1);
    label->FitToText();
    return label;
}

CWindowsUI_TextEdit* AddFieldEdit(CWindowsUICtrl* manager, CWindowsUI_UICollection* parent, int id, int x,
                                  int y, int width, int maxChars) {
    CWindowsUI_TextEdit* edit = manager->CreateTextEdit(parent, id, L"VistaTextEdit", L"", x, y, width, 25);
    if (edit == nullptr)
        return nullptr;
    parent->AddControl(edit);
    edit->SetFont(manager->GetFontType(L"宋体16"));
    edit->SetBorder(1);
    edit->SetMaxLength(maxChars);
    return edit;
}

int ListSelection(CWindowsUI_ListBox* list, int inSelChange) {
    int index = list->GetSelection();
    if (index < 0 && inSelChange) {
        if (auto* widget = qobject_cast<QListWidget*>(list->GetHwnd()))
            index = widget->currentRow();
    }
    return index;
}

intptr_t SelectedListData(CWindowsUI_ListBox* list, int inSelChange, int& index) {
    index = ListSelection(list, inSelChange);
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !list->GetItem(index, text, data))
        return 0;
    return data;
}

int IsGbkText(const std::wstring& text, std::wstring& refused) {
    if (text.empty() || !WideToNarrow(text).empty())
        return 1;
    for (wchar_t c : text) {
        if (WideToNarrow(std::wstring(1, c)).empty()) {
            refused.assign(1, c);
            return 0;
        }
    }
    return 1;
}

std::wstring GbkRefusal(const std::wstring& fieldName, const std::wstring& refused) {
    return fieldName + L"不允许使用字符:" + refused;
}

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
    std::wstring refused;
    if (!IsGbkText(text, refused) || !IsListFieldText(text, refused)) {
        message = GbkRefusal(fieldName, refused);
        return 0;
    }
    return 1;
}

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
    while (!host.empty() && host.back() == L'/')
        host.pop_back();
    return ShellOpenUrl(host + path, 0);
}

int WriteOwnerOnlyFile(const std::wstring& path, const std::string& bytes) {
    const std::string narrow = WideToUtf8(path);
    if (narrow.empty())
        return 0;
    const int fd = open(narrow.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    // An existing file keeps its mode through O_CREAT: narrow it before the key goes in.
    int ok = fchmod(fd, 0600) == 0;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = 0;
        else
            written += static_cast<size_t>(n);
    }
    if (close(fd) != 0)
        ok = 0;
    return ok;
}
