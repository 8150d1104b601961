/*
 * Supplies message boxes, file dialogs, address opening, tray icons and timers behind interfaces,
 * with Qt implementations as defaults. Callers fetch a service through its getter, so an installed
 * replacement takes effect from the next fetch; tray backends are instead made new for each
 * request by a factory. The service pointers are atomic, while the factory and the timer table are
 * reached only inside UIInvoke. UIMessageBox and UIOpenUrl add the default caption, the check of
 * the address and the switch to the user-interface thread before they call a service.
 */
#include "ui/UIServices.h"

#include "foundation/TextHelpers.h"
#include "ui/UIThread.h"

#include <atomic>
#include <chrono>
#include <map>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// The owner may be a control deep inside a window; the dialog is attached to the top-level window
// around it. Without an owner the dialog has no parent.
QWidget* DialogParent(HWND owner) {
    return owner ? owner->window() : nullptr;
}

// Builds a fresh box for each call from the packed type value: the low four bits choose the
// buttons, the next four the icon. The two parts are masked separately, so they combine freely.
class QtMessageBoxService : public IUIMessageBoxService {
public:
    int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override {
        QMessageBox box(DialogParent(owner));
        box.setWindowTitle(QString::fromStdWString(caption));
        box.setText(QString::fromStdWString(text));
        switch (type & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        // Links each button to its answer, so the clicked button can be turned straight into an ID
        // value.
        std::map<QAbstractButton*, int> answers;
        // The buttons carry the system's Chinese captions whatever the desktop's language.
        auto add = [&](QMessageBox::StandardButton button, int answer) {
            // The box creates and owns the button; the pointer is used only while the box lives.
            QAbstractButton* added = box.addButton(button);
            switch (answer) {
            case IDOK:
                added->setText(QStringLiteral("确定"));
                break;
            case IDCANCEL:
                added->setText(QStringLiteral("取消"));
                break;
            case IDYES:
                added->setText(QStringLiteral("是"));
                break;
            case IDNO:
                added->setText(QStringLiteral("否"));
                break;
            default:
                break;
            }
            answers[added] = answer;
        };
        // MB_OK and values without a case here get a single OK button, so the box can always be
        // answered.
        switch (type & 0x0F) {
        case MB_OKCANCEL:
            add(QMessageBox::Ok, IDOK);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        case MB_YESNOCANCEL:
            add(QMessageBox::Yes, IDYES);
            add(QMessageBox::No, IDNO);
            add(QMessageBox::Cancel, IDCANCEL);
            break;
        case MB_YESNO:
            add(QMessageBox::Yes, IDYES);
            add(QMessageBox::No, IDNO);
            break;
        default:
            add(QMessageBox::Ok, IDOK);
            break;
        }
        box.exec();
        auto found = answers.find(box.clickedButton());
        if (found != answers.end())
            return found->second;
        // Closed without a button: the box's escape answer.
        return (type & 0x0F) == MB_YESNO ? IDNO : (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
};

// Descriptions and patterns alternate, so the loop takes two parts at a time and drops a last part
// without a partner, such as the empty one after a closing "|". Qt separates patterns by spaces:
// "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
QString QtFilter(const std::wstring& filter) {
    // "文本文件(*.txt)|*.txt|所有文件|*.*" -> "文本文件(*.txt) (*.txt);;所有文件 (*.*)"
    const QStringList parts = QString::fromStdWString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

class QtFileDialogService : public IUIFileDialogService {
public:
    int BrowseForFolder(HWND owner, const std::wstring& title, std::wstring& path) override {
        const QString chosen =
            QFileDialog::getExistingDirectory(DialogParent(owner), QString::fromStdWString(title));
        // QFileDialog reports a cancelled dialog as an empty string; path is then left untouched.
        // The two file pickers below follow the same rule.
        if (chosen.isEmpty())
            return 0;
        path = chosen.toStdWString();
        return 1;
    }
    int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                       const std::wstring& filter, std::wstring& path) override {
        const QString chosen =
            QFileDialog::getOpenFileName(DialogParent(owner), QString::fromStdWString(title),
                                         QString::fromStdWString(initialFolder), QtFilter(filter));
        if (chosen.isEmpty())
            return 0;
        path = chosen.toStdWString();
        return 1;
    }
    int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                       const std::wstring& filter, std::wstring& path) override {
        // QFileDialog asks before overwriting an existing file.
        const QString chosen =
            QFileDialog::getSaveFileName(DialogParent(owner), QString::fromStdWString(title),
                                         QString::fromStdWString(initialFolder), QtFilter(filter));
        if (chosen.isEmpty())
            return 0;
        path = chosen.toStdWString();
        return 1;
    }
};

class QtShellService : public IUIShellService {
public:
    int OpenUrl(const std::wstring& url) override {
        return QDesktopServices::openUrl(QUrl(QString::fromStdWString(url))) ? 1 : 0;
    }
};

// Wraps one QSystemTrayIcon and translates its activation reasons into the mouse messages that
// CTaskBarCtrl::OnMessage expects. Other reasons, such as a middle click, are not reported, and
// nothing is while no handler is set.
class QtTrayBackend : public IUITrayBackend {
public:
    QtTrayBackend() {
        // The icon is both sender and context, so the connection ends with this object's own
        // member and the captured this cannot be used after it.
        QObject::connect(&m_Icon, &QSystemTrayIcon::activated, &m_Icon,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!m_Handler)
                                 return;
                             if (reason == QSystemTrayIcon::Trigger)
                                 m_Handler(WM_LBUTTONDOWN);
                             else if (reason == QSystemTrayIcon::DoubleClick)
                                 m_Handler(WM_LBUTTONDBLCLK);
                             else if (reason == QSystemTrayIcon::Context)
                                 m_Handler(WM_RBUTTONDOWN);
                         });
    }
    int Add(const HICON& icon, const std::wstring& tip) override {
        // Refusing here lets the caller keep its state as hidden and ask again later, when a tray
        // may be present.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return 0;
        m_Icon.setIcon(icon);
        m_Icon.setToolTip(QString::fromStdWString(tip));
        m_Icon.show();
        return m_Icon.isVisible() ? 1 : 0;
    }
    int Modify(const HICON& icon, const std::wstring& tip) override {
        // A hidden icon is not brought back by a change; only Add shows it.
        if (!m_Icon.isVisible())
            return 0;
        m_Icon.setIcon(icon);
        m_Icon.setToolTip(QString::fromStdWString(tip));
        return 1;
    }
    int Delete() override {
        if (!m_Icon.isVisible())
            return 0;
        m_Icon.hide();
        return 1;
    }
    void SetClickHandler(std::function<void(UINT)> handler) override { m_Handler = std::move(handler); }

private:
    QSystemTrayIcon m_Icon;
    std::function<void(UINT)> m_Handler;
};

// Runs callbacks on QTimer objects that live on the user-interface thread, whichever thread asks.
// The identifiers stand for the timers, so callers never hold a QTimer pointer.
class QtClock : public IUIClock {
public:
    int StartTimer(unsigned intervalMs, std::function<void()> callback) override {
        // The lambda may capture the arguments by reference because UIInvoke hands back its result
        // and so has finished before this method returns.
        return UIInvoke([&]() -> int {
            // The application object is the parent, so timers that nobody stopped are deleted with
            // it. A QTimer repeats by default, so the callback runs at each interval until
            // StopTimer.
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setInterval(int(intervalMs));
            QObject::connect(timer, &QTimer::timeout, timer, std::move(callback));
            // Counting up before use makes the first identifier 1, and a stopped timer's number is
            // not given out again by the next start.
            const int id = ++m_nLastId;
            m_Timers[id] = timer;
            timer->start();
            return id;
        });
    }
    int StopTimer(int timerId) override {
        return UIInvoke([&]() -> int {
            // An unknown or already stopped identifier gives 0, so stopping twice does no harm.
            auto found = m_Timers.find(timerId);
            if (found == m_Timers.end())
                return 0;
            found->second->stop();
            // A callback may stop its own timer. Deleting the timer at once would destroy it while
            // its signal is still being delivered, so the deletion waits for the event loop.
            found->second->deleteLater();
            m_Timers.erase(found);
            return 1;
        });
    }
    int64_t NowMs() override {
        // The steady clock does not jump when the system time is set. Its starting point is
        // arbitrary, so only differences between two readings mean anything.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    int m_nLastId = 0;
    // Has no lock of its own: both methods that use it do so inside UIInvoke.
    std::map<int, QTimer*> m_Timers;
};

QtMessageBoxService g_QtMessageBoxes;
QtFileDialogService g_QtFileDialogs;
QtShellService g_QtShell;
QtClock g_QtClock;
// These pointers start at the built-in services and are never null, since installing null puts the
// built-in one back. They own nothing, so an installed service must outlive its use.
std::atomic<IUIMessageBoxService*> g_pMessageBoxes{&g_QtMessageBoxes};
std::atomic<IUIFileDialogService*> g_pFileDialogs{&g_QtFileDialogs};
std::atomic<IUIShellService*> g_pShell{&g_QtShell};
std::atomic<IUIClock*> g_pClock{&g_QtClock};
// Empty means that the Qt tray backend is made.
UITrayBackendFactory g_TrayFactory;

} // namespace

IUIMessageBoxService* UIGetMessageBoxService() {
    return g_pMessageBoxes.load();
}

// Returns the service in use before, so a caller can install its own for a while and then put the
// old one back. The exchange is one atomic step, so no other installation is lost in between. The
// other service installers work alike.
IUIMessageBoxService* UIInstallMessageBoxService(IUIMessageBoxService* service) {
    return g_pMessageBoxes.exchange(service ? service : &g_QtMessageBoxes);
}

IUIFileDialogService* UIGetFileDialogService() {
    return g_pFileDialogs.load();
}

IUIFileDialogService* UIInstallFileDialogService(IUIFileDialogService* service) {
    return g_pFileDialogs.exchange(service ? service : &g_QtFileDialogs);
}

IUIShellService* UIGetShellService() {
    return g_pShell.load();
}

IUIShellService* UIInstallShellService(IUIShellService* service) {
    return g_pShell.exchange(service ? service : &g_QtShell);
}

// The caller owns the new backend and must delete it; CTaskBarCtrl keeps it in a unique_ptr.
IUITrayBackend* UICreateTrayBackend() {
    return UIInvoke([]() -> IUITrayBackend* {
        if (g_TrayFactory)
            return g_TrayFactory();
        return new QtTrayBackend();
    });
}

// An empty result says that the built-in backend was in use; passing it back in restores that
// state.
UITrayBackendFactory UIInstallTrayBackendFactory(UITrayBackendFactory factory) {
    return UIInvoke([&] {
        UITrayBackendFactory previous = g_TrayFactory;
        g_TrayFactory = std::move(factory);
        return previous;
    });
}

IUIClock* UIGetClock() {
    return g_pClock.load();
}

IUIClock* UIInstallClock(IUIClock* clock) {
    return g_pClock.exchange(clock ? clock : &g_QtClock);
}

int UIMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    // The default caption is chosen before the service is called, so a replacement service
    // receives it too.
    const std::wstring shown = caption.empty() ? std::wstring(L"信息") : caption;
    return UIInvokeModal([&] { return UIGetMessageBoxService()->MessageBox(owner, text, shown, type); });
}

int UIOpenUrl(const std::wstring& url) {
    const std::wstring lower = ToLowerText(url);
    const bool allowed = lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0 ||
                         lower.rfind(L"mailto:", 0) == 0;
    if (!allowed)
        return 0;
    return UIInvoke([&] { return UIGetShellService()->OpenUrl(url); });
}
