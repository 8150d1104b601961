/*
 * Shows web pages in a QtWebEngine widget and turns Qt's asynchronous page events and script runs
 * into stored callbacks and one blocking call. CallFunction takes its script text from
 * BuildCallScript, which quotes the name and arguments with JsonString, and then waits in a nested
 * event loop for the answer object. The Qt parent can delete the widget first, so it is held in a
 * QPointer that is tested for null before use.
 */
#include "ui/WebEngineBrowserView.h"

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QWebEngineProfile* SharedProfile() {
    // The application owns the profile and deletes it at its end; the QPointer then turns null, so
    // a dead pointer is never returned.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // No storage name: off the record.
        profile = new QWebEngineProfile(QCoreApplication::instance());
    }
    return profile;
}

// A JSON string literal of the text: quotes, backslashes, control characters and the two
// line separators that end a script line are escaped.
std::wstring JsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\t':
            out += L"\\t";
            break;
        default:
            if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == 0x7F) {
                // Values that get here need four hex digits at most: 1 becomes a backslash and
                // u0001, six characters plus the terminator.
                wchar_t buffer[8];
                swprintf(buffer, 8, L"\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += L"\"";
    return out;
}

} // namespace

CWebEngineBrowserView::CWebEngineBrowserView(QWidget* parent) {
    m_view = new QWebEngineView(parent);
    // The page is a child of the view and goes with it. The view is also the context of both
    // connections, so the handlers that capture this end with it.
    auto* page = new QWebEnginePage(SharedProfile(), m_view);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
        if (m_onLoadFinished) {
            m_onLoadFinished(ok);
        }
    });
    QObject::connect(page, &QWebEnginePage::newWindowRequested, m_view,
                     [this](QWebEngineNewWindowRequest& request) {
                         // Not opened in a page of ours: the new window is cancelled.
                         if (m_onNewWindow) {
                             m_onNewWindow(request.requestedUrl().toString().toStdWString());
                         }
                     });
}

CWebEngineBrowserView::~CWebEngineBrowserView() {
    // If the Qt parent has already deleted the view, the pointer is null and the delete does
    // nothing.
    delete m_view.data();
}

QWidget* CWebEngineBrowserView::GetWidget() {
    return m_view.data();
}

int CWebEngineBrowserView::Navigate(const std::wstring& url) {
    if (!m_view) {
        return 0;
    }
    m_view->setUrl(QUrl(QString::fromStdWString(url)));
    return 1;
}

std::wstring CWebEngineBrowserView::GetUrl() {
    return m_view ? m_view->url().toString().toStdWString() : std::wstring();
}

// List order is kept: args[0] becomes the function's first argument, so a caller with another
// order reverses the list beforehand. Arguments arrive as strings: "1" and "2" give ["1","2"],
// which a plus in the function joins to "12". An undefined or null result becomes empty text.
std::wstring CWebEngineBrowserView::BuildCallScript(const std::wstring& name,
                                                    const std::vector<std::wstring>& args) {
    std::wstring list;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) {
            list += L",";
        }
        list += JsonString(args[i]);
    }
    return L"(function(){var f=window[" + JsonString(name) +
           L"];if(typeof f!=='function'){return {ok:false};}"
           L"try{var r=f.apply(window,[" +
           list +
           L"]);return {ok:true,result:(r===undefined||r===null)?'':String(r)};}"
           L"catch(e){return {ok:false};}})()";
}

int CWebEngineBrowserView::CallFunction(const std::wstring& name, const std::vector<std::wstring>& args,
                                        std::wstring& result, int timeoutMs) {
    if (!m_view || name.empty()) {
        return 0;
    }
    struct Answer {
        bool done = false;
        bool ok = false;
        QString text;
        QPointer<QEventLoop> loop;
    };
    // Shared with the script callback, which can still run after the time-out, when this call's
    // locals are gone.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    m_view->page()->runJavaScript(QString::fromStdWString(BuildCallScript(name, args)),
                                  [answer](const QVariant& value) {
                                      QVariantMap map = value.toMap();
                                      answer->done = true;
                                      answer->ok = map.value(QStringLiteral("ok")).toBool();
                                      answer->text = map.value(QStringLiteral("result")).toString();
                                      if (answer->loop) {
                                          answer->loop->quit();
                                      }
                                  });
    // Quitting a loop that is not yet running has no effect, so after an immediate answer exec
    // would wait out the whole time-out.
    if (!answer->done) {
        QTimer::singleShot(timeoutMs > 0 ? timeoutMs : 0, &loop, &QEventLoop::quit);
        // User input is held back, but timers and page signals still run, so the stored callbacks
        // can be entered during this wait.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    answer->loop = nullptr;
    // On a time-out, an unknown function or a script exception, result keeps its old value.
    if (!answer->done || !answer->ok) {
        return 0;
    }
    result = answer->text.toStdWString();
    return 1;
}

void CWebEngineBrowserView::SetOnLoadFinished(std::function<void(bool ok)> callback) {
    m_onLoadFinished = std::move(callback);
}

void CWebEngineBrowserView::SetOnNewWindow(std::function<void(const std::wstring& url)> callback) {
    m_onNewWindow = std::move(callback);
}
