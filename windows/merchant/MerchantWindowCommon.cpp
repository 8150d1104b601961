#include "windows/merchant/MerchantWindowCommon.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "ui/ShellFunctions.h"
#include "ui/WindowsUI_ComboBox.h"

#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!refused.empty() || !IsListFieldText(text, refused)) {
        message = RefusedCharacterText(fieldName, refused);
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
