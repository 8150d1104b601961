/*
 * Builds a host window inside a parent, puts one component (a chart or a browser view) into its
 * layout, and hands the caller two raw pointers: the component and a small host record. Creation
 * and destruction run their whole bodies through UIInvoke. The caller keeps both pointers until
 * DestroyAxHost deletes what they point to and nulls them.
 */
#include "ui/AxHost.h"

#include "foundation/TextHelpers.h"
#include "ui/BrowserView.h"
#include "ui/ControlHelpers.h"
#include "ui/QtChartControl.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

QFrame* MakeHostWindow(HWND parent, const RECT& rect, DWORD style) {
    auto* frame = new QFrame(parent);
    frame->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    frame->setFrameStyle((style & WS_BORDER) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    auto* layout = new QVBoxLayout(frame);
    // Margins as wide as the frame line keep the component inside the border instead of over it.
    layout->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(),
                               frame->frameWidth());
    layout->setSpacing(0);
    return frame;
}

void ShowHost(QFrame* frame, DWORD style) {
    frame->setVisible((style & WS_VISIBLE) != 0);
}

bool IsWebAddress(const std::wstring& url) {
    const std::wstring lower = ToLowerText(url);
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

template <class T> int DestroyHost(CAxHostWindow** host, T** component) {
    return UIInvoke([&] {
        if (component && *component) {
            delete *component;
            *component = nullptr;
        }
        if (host && *host) {
            // The component goes first, while its host window still exists. The QPointer is null
            // if the parent has already deleted the window, and then this delete does nothing.
            delete (*host)->window.data();
            delete *host;
            *host = nullptr;
        }
        return 1;
    });
}

} // namespace

int CreateChartHost(HWND parent, RECT rect, CChartControl** chart, DWORD style, CAxHostWindow** host) {
    return UIInvoke([&] {
        if (!chart || !host) {
            return 0;
        }
        QFrame* frame = MakeHostWindow(parent, rect, style);
        auto* control = new CQtChartControl(frame);
        frame->layout()->addWidget(control->GetWidget());
        ShowHost(frame, style);
        *chart = control;
        *host = new CAxHostWindow{frame};
        return 1;
    });
}

int CreateWebBrowserHost(HWND parent, RECT rect, const std::wstring& url, CBrowserView** browser, DWORD style,
                         CAxHostWindow** host) {
    return UIInvoke([&] {
        if (!browser || !host) {
            return 0;
        }
        QFrame* frame = MakeHostWindow(parent, rect, style);
        std::unique_ptr<CBrowserView> view = CreateBrowserView(frame);
        if (!view) {
            // No view could be made, for example as root with the sandbox on; the caller's
            // pointers stay untouched.
            delete frame;
            return 0;
        }
        if (QWidget* widget = view->GetWidget()) {
            frame->layout()->addWidget(widget);
        }
        // Set before Navigate, so the first page already has it. Addresses with another scheme,
        // such as file:, are dropped.
        view->SetOnNewWindow([](const std::wstring& address) {
            if (IsWebAddress(address)) {
                UIOpenUrl(address);
            }
        });
        if (!url.empty()) {
            view->Navigate(url);
        }
        ShowHost(frame, style);
        *browser = view.release();
        *host = new CAxHostWindow{frame};
        return 1;
    });
}

int DestroyAxHost(CAxHostWindow** host, CChartControl** chart) {
    return DestroyHost(host, chart);
}

int DestroyAxHost(CAxHostWindow** host, CBrowserView** browser) {
    return DestroyHost(host, browser);
}
