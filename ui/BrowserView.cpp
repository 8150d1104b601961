#include "ui/BrowserView.h"

#include "ui/WebEngineBrowserView.h"

#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>

namespace {

BrowserViewFactory& InstalledFactory() {
    static BrowserViewFactory factory;
    return factory;
}

} // namespace

// QtWebEngine's Chromium ends the whole program when root starts it with its sandbox on. The
// sandbox stays on for outside content: run as root, no browser is made (its place stays empty)
// unless the sandbox was switched off on purpose.
int IsWebEngineRefused() {
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox") ||
        QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox")))
        return 0;
    return 1;
}

std::unique_ptr<CBrowserView> CreateBrowserView(QWidget* parent) {
    if (InstalledFactory()) {
        return InstalledFactory()(parent);
    }
    if (IsWebEngineRefused())
        return nullptr;
    return std::make_unique<CWebEngineBrowserView>(parent);
}

BrowserViewFactory SetBrowserViewFactory(BrowserViewFactory factory) {
    BrowserViewFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}
