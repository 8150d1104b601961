/*
 * Supplies the default answers behind the replaceable hooks: Qt message boxes, the desktop's
 * browser and the resources built into the program. One static set is created on first use and
 * shared by all callers, and a replacement stays in force until the reset.
 */
#include "uninstall/UnInstallHooks.h"

#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QUrl>

namespace {

int DefaultMessageBox(QWidget* owner, const std::wstring& text, int question) {
    const QString caption = QString::fromStdWString(L"信息");
    if (question) {
        // No is the default button, and any answer but Yes counts as 0.
        return QMessageBox::question(owner, caption, QString::fromStdWString(text),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes
                   ? 1
                   : 0;
    }
    QMessageBox::information(owner, caption, QString::fromStdWString(text), QMessageBox::Ok);
    return 1;
}

int DefaultOpenUrl(const std::wstring& url) {
    const QUrl address(QString::fromStdWString(url), QUrl::StrictMode);
    // Strict parsing makes a malformed address invalid instead of repairing it, and the scheme
    // test keeps file paths and other schemes from reaching the desktop's handlers.
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) {
        return 0;
    }
    return QDesktopServices::openUrl(address) ? 1 : 0;
}

int DefaultLoadResource(int id, std::string& bytes) {
    bytes.clear();
    const char* name = id == 129   ? ":/uninstall/UnInstallSkin.xml"
                       : id == 130 ? ":/uninstall/UnInstallSkin.zip"
                                   : nullptr;
    if (name == nullptr) {
        return 0;
    }
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    // An empty resource counts as missing.
    return bytes.empty() ? 0 : 1;
}

UnInstallHooks MakeDefaults() {
    UnInstallHooks hooks;
    hooks.messageBox = DefaultMessageBox;
    hooks.openUrl = DefaultOpenUrl;
    hooks.loadResource = DefaultLoadResource;
    return hooks;
}

} // namespace

UnInstallHooks& GetUnInstallHooks() {
    static UnInstallHooks hooks = MakeDefaults();
    return hooks;
}

void ResetUnInstallHooks() {
    GetUnInstallHooks() = MakeDefaults();
}

int LoadResourceById(int& size, int id, std::string& bytes) {
    size = 0;
    UnInstallHooks& hooks = GetUnInstallHooks();
    // An unset hook counts as a failed load; bytes are cleared so that no partial data remains.
    if (!hooks.loadResource || !hooks.loadResource(id, bytes)) {
        bytes.clear();
        return 0;
    }
    size = static_cast<int>(bytes.size());
    return 1;
}
