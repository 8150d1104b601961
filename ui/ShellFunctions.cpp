/*
 * Offers file pickers and address opening as plain calls that mostly answer 1 or 0, and leaves the
 * real work to the replaceable services. The pickers run inside UIInvokeModal and look up the
 * service there, so the one installed when the dialog opens is used. The open and save pickers
 * first cut the filter to its used length, then collect the choice in a local string and write the
 * caller's outputs only on success. The address functions only build the text; UIOpenUrl decides
 * whether it may be opened.
 */
#include "ui/ShellFunctions.h"

#include "foundation/TextHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"

#include <QWidget>

namespace {

// A negative length, or one at or past the end, gives the whole filter, and 0 gives an empty one.
// With "A|*.a|B|*.b", a length of 6 keeps "A|*.a|".
std::wstring UsedFilter(const std::wstring& filter, int filterLength) {
    if (filterLength < 0 || size_t(filterLength) >= filter.size()) {
        return filter;
    }
    return filter.substr(0, size_t(filterLength));
}

} // namespace

int BrowseForFolder(const std::wstring& title, HWND owner, std::wstring& path) {
    return UIInvokeModal([&] { return UIGetFileDialogService()->BrowseForFolder(owner, title, path); });
}

int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, int filterLength, std::wstring& path) {
    const std::wstring used = UsedFilter(filter, filterLength);
    std::wstring chosen;
    const int result = UIInvokeModal(
        [&] { return UIGetFileDialogService()->SelectOpenFile(owner, title, initialFolder, used, chosen); });
    // An empty choice counts as cancelled even if the service answered 1, and path keeps its old
    // text.
    if (result != 1 || chosen.empty()) {
        return 0;
    }
    path = chosen;
    return 1;
}

int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, std::wstring& path) {
    return SelectOpenFile(owner, title, initialFolder, filter, -1, path);
}

int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, int filterLength, std::wstring* path,
                   std::wstring* extension) {
    const std::wstring used = UsedFilter(filter, filterLength);
    std::wstring chosen;
    const int result = UIInvokeModal(
        [&] { return UIGetFileDialogService()->SelectSaveFile(owner, title, initialFolder, used, chosen); });
    if (result != 1 || chosen.empty()) {
        return 0;
    }
    // Either output may be null when the caller has no use for it.
    if (path) {
        *path = chosen;
    }
    if (extension) {
        *extension = GetPathExtension(chosen);
    }
    return 1;
}

int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, std::wstring& path, std::wstring& extension) {
    return SelectSaveFile(owner, title, initialFolder, filter, -1, &path, &extension);
}

int ShellOpen(const std::wstring& target, HWND) {
    return UIOpenUrl(target);
}

int ShellOpenUrl(const std::wstring& url, int asIs) {
    if (asIs == 1) {
        return UIOpenUrl(url);
    }
    const std::wstring lower = ToLowerText(url);
    if (lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0) {
        return UIOpenUrl(url);
    }
    return UIOpenUrl(L"http://" + url);
}

int ShellOpenMail(const std::wstring& address) {
    return UIOpenUrl(L"mailto:" + address);
}

int ShowHostWindow(int show, HWND window) {
    if (window) {
        UIInvoke([&] { window->setVisible(show == 1); });
    }
    return 1;
}

// Cutting to the file name first keeps dots in folder names out of the result: "/a.b/c" gives an
// empty text, "/a.b/c.tar.gz" gives "gz".
std::wstring GetPathExtension(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}
