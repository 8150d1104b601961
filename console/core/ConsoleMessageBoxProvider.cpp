/*
 * Shows the text in an ownerless information box with OK alone.
 */
#include "console/core/ConsoleMessageBoxProvider.h"

#include "ui/UIServices.h"

int CConsoleMessageBoxProvider::Show(const std::wstring& text, const std::wstring& caption) {
    return UIMessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}
