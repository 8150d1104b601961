#include "ui/BrowserView.h"

#include "ui/WebEngineBrowserView.h"

namespace {

BrowserViewFactory& InstalledFactory() {
    static BrowserViewFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<CBrowserView> CreateBrowserView(QWidget* parent) {
    if (InstalledFactory()) {
        return InstalledFactory()(parent);
    }
    return std::make_unique<CWebEngineBrowserView>(parent);
}

BrowserViewFactory SetBrowserViewFactory(BrowserViewFactory factory) {
    BrowserViewFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}
