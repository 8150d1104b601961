/*
 * Builds the uninstaller's single window from a skin archive and layout held as resources, and
 * turns its button clicks and mouse events into controller calls and a quit code.
 * CreateUnInstallWindow must succeed before RunUnInstallLoop, which blocks in a local event loop
 * until PostQuit ends it. Skin notifications reach the On...Notify handlers through delegates,
 * while raw window events go through DispatchUnInstallMessage. The window, the paint manager and
 * the quit state are shared by all of these, and the handlers rely on the control checks made
 * while the skin loads.
 */
#include "uninstall/MainWindow.h"

#include "uninstall/ApplicationEnv.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/SkinDialogBuilderUI.h"
#include "uninstall/SkinEditUI.h"
#include "uninstall/SkinOptionUI.h"
#include "uninstall/SkinPaintManagerUI.h"
#include "uninstall/SkinWindowUI.h"
#include "uninstall/UnInstallHooks.h"
#include "uninstall/UnInstallProcessCtrl.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

// LoadUnInstallSkin looks up every name here and fails when one is absent, so a control renamed or
// dropped in the skin must be changed here too.
const wchar_t* const CMainWindow::kControlNames[] = {
    L"Banner1",           L"CaseLab",      L"CaseReInstall",   L"CaseClearRubbish",  L"CaseUnInstall",
    L"TipBKImage",        L"CaseDesc",     L"TipLab",          L"ConfirmBtn",        L"CancelBtn",
    L"Banner2",           L"CauseLab",     L"CauseCbx1",       L"CauseCbx2",         L"CauseCbx3",
    L"CauseCbx4",         L"CauseCbx5",    L"ContactLab",      L"ContactInfo",       L"UnInstallBtn",
    L"Banner3",           L"ProgressDesc", L"ProgressBKImage", L"ProgressHeadImage", L"ProgressMiddleImage",
    L"ProgressTailImage", L"Banner4",      L"FinishBanner",    L"FinishDesc",        L"FinishBtn",
    L"CloseBtn"};
// Computed after the array's definition because the header declares it without a size, where
// sizeof would not compile.
const int CMainWindow::kControlCount = sizeof(kControlNames) / sizeof(kControlNames[0]);
const wchar_t* const CMainWindow::kContactPlaceholder = L"QQ/电话,希望能与您联系!";

namespace {

// QRect built from two points includes both corners, so the band covers x 0 to 587 and y 0 to 149,
// that is 588 by 150 pixels.
const QRect kBannerBand(QPoint(0, 0), QPoint(587, 149));
const QColor kPlaceholderColor = QColor::fromRgba(0xFF575964);

} // namespace

CMainWindow::CMainWindow() = default;

CMainWindow::~CMainWindow() {
    DestroyUnInstallWindow();
}

// On failure window stays null and m_created stays 0, which makes RunUnInstallLoop refuse to run.
// A window already made by then is kept until DestroyUnInstallWindow or the destructor deletes it.
int CMainWindow::CreateUnInstallWindow(CApplicationEnv* env, HMODULE instance, QWidget*& window) {
    window = nullptr;
    m_env = env;
    m_instance = instance;
    m_title = std::wstring(L"Brisq支付系统") + L" 一键安装";
    m_className = L"ZYKUnInstallWnd";
    // The order matters: the first step loads the icon that the second puts on the window, and the
    // skin needs m_window to exist.
    if (!RegisterUnInstallClass() || !CreateUnInstallHwnd() || !LoadUnInstallSkin()) {
        return 0;
    }
    window = m_window;
    m_created = 1;
    return 1;
}

int CMainWindow::RegisterUnInstallClass() {
    // There are no window classes here: the class name names the window object, and the icon is
    // kept for the window.
    m_icon = QIcon(QStringLiteral(":/uninstall/UnInstall.png"));
    return m_className.empty() ? 0 : 1;
}

int CMainWindow::CreateUnInstallHwnd() {
    m_window = new CSkinWindowUI();
    m_window->setObjectName(QString::fromStdWString(m_className));
    m_window->setWindowTitle(QString::fromStdWString(m_title));
    m_window->setWindowIcon(m_icon);
    m_window->setGeometry(0, 0, 800, 600);
    // The callback captures this, so it has to be cleared before the window is deleted;
    // DestroyUnInstallWindow does that.
    m_window->SetWindowProc([this](QEvent* event) { return DispatchUnInstallMessage(event); });
    CenterWindowOnScreen();
    return 1;
}

void CMainWindow::CenterWindowOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || m_window == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize size = m_window->size();
    // A window of 800 by 600 on a 1920 by 1080 screen at the origin lands at x = (1920 - 800) / 2
    // = 560 and y = 240. A side that is not smaller than the screen's is placed at 0.
    const int x = size.width() < area.width() ? area.left() + (area.width() - size.width()) / 2 : 0;
    const int y = size.height() < area.height() ? area.top() + (area.height() - size.height()) / 2 : 0;
    m_window->move(x, y);
}

void CMainWindow::FailSkin() {
    UnInstallHooks& hooks = GetUnInstallHooks();
    if (hooks.messageBox) {
        hooks.messageBox(m_window, L"加载皮肤数据失败!", 0);
    }
}

int CMainWindow::LoadUnInstallSkin() {
    int size = 0;
    std::string archive;
    if (!LoadResourceById(size, 130, archive)) {
        FailSkin();
        return 0;
    }
    m_paintManager = std::make_unique<CSkinPaintManagerUI>();
    m_paintManager->Init(m_window);
    std::string layout;
    // The archive is handed to the paint manager before the layout is loaded and built, since
    // Create receives that same manager.
    if (!m_paintManager->SetResourceZip(archive) || !LoadResourceById(size, 129, layout)) {
        FailSkin();
        return 0;
    }
    m_builder = std::make_unique<CSkinDialogBuilderUI>();
    QSize windowSize;
    CSkinControlUI* root = m_builder->Create(layout, m_paintManager.get(), m_window, windowSize);
    if (root == nullptr) {
        FailSkin();
        return 0;
    }
    // The layout's size, keeping the corner centred for the first size.
    m_window->resize(windowSize);
    for (int i = 0; i < kControlCount; ++i) {
        if (GetControl(kControlNames[i]) == nullptr) {
            FailSkin();
            return 0;
        }
    }
    // Existence is not enough for these: the casts also prove the control types, which lets
    // OnConfirmBtnNotify use the three options without null checks.
    if (GetOption(L"CaseReInstall") == nullptr || GetOption(L"CaseClearRubbish") == nullptr ||
        GetOption(L"CaseUnInstall") == nullptr || GetContactEdit() == nullptr) {
        FailSkin();
        return 0;
    }
    for (int i = 1; i <= 5; ++i) {
        // The index forms the names CauseCbx1 to CauseCbx5.
        if (GetOption(L"CauseCbx" + std::to_wstring(i)) == nullptr) {
            FailSkin();
            return 0;
        }
    }
    GetControl(L"ConfirmBtn")->AddNotifyDelegate([this](SkinNotifyUI& n) { return OnConfirmBtnNotify(n); });
    GetControl(L"CancelBtn")->AddNotifyDelegate([this](SkinNotifyUI& n) { return OnCancelBtnNotify(n); });
    GetControl(L"ContactInfo")->AddNotifyDelegate([this](SkinNotifyUI& n) { return OnContactInfoNotify(n); });
    GetControl(L"UnInstallBtn")->AddNotifyDelegate([this](SkinNotifyUI& n) {
        return OnUnInstallBtnNotify(n);
    });
    GetControl(L"FinishBtn")->AddNotifyDelegate([this](SkinNotifyUI& n) { return OnFinishBtnNotify(n); });
    GetControl(L"CloseBtn")->AddNotifyDelegate([this](SkinNotifyUI& n) { return OnCloseBtnNotify(n); });
    return 1;
}

int CMainWindow::RunUnInstallLoop(int showMode, int& exitCode) {
    exitCode = kQuitNormal;
    if (!m_created || m_window == nullptr) {
        return 0;
    }
    (void)showMode;
    // A quit requested before the loop starts skips showing the window, and its code is still
    // returned below.
    if (!m_quitPosted) {
        m_window->show();
        // The window itself holds the focus at first, so that no edit clears its placeholder
        // before the user clicks it.
        m_window->setFocus(Qt::OtherFocusReason);
        m_window->activateWindow();
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        // Cleared because the loop is a local object; a later PostQuit must not reach it.
        m_loop = nullptr;
    }
    exitCode = m_quitCode;
    return 1;
}

int CMainWindow::DestroyUnInstallWindow() {
    m_builder.reset();
    if (m_window != nullptr) {
        // Detached first, so that events raised during deletion cannot call back into this object.
        m_window->SetWindowProc(nullptr);
        delete m_window;
        m_window = nullptr;
    }
    m_paintManager.reset();
    m_created = 0;
    return 1;
}

// Gives null before the skin is loaded and after the window is destroyed. The typed getters pass
// that null through their casts and also give null for a control of another type.
CSkinControlUI* CMainWindow::GetControl(const std::wstring& name) const {
    return m_paintManager ? m_paintManager->FindControl(name) : nullptr;
}

CSkinOptionUI* CMainWindow::GetOption(const std::wstring& name) const {
    return dynamic_cast<CSkinOptionUI*>(GetControl(name));
}

CSkinEditUI* CMainWindow::GetContactEdit() const {
    return dynamic_cast<CSkinEditUI*>(GetControl(L"ContactInfo"));
}

// The close is queued, so a click handler returns before the close event hides the window and
// posts the quit.
void CMainWindow::PostClose() {
    if (m_window != nullptr) {
        CSkinWindowUI* window = m_window;
        window->PostCall([window] { window->close(); });
    }
}

void CMainWindow::PostQuit(int code) {
    // The first code wins: after the finish button posts 1, a close event posting 0 changes
    // nothing.
    if (m_quitPosted) {
        return;
    }
    m_quitPosted = 1;
    m_quitCode = code;
    if (m_loop != nullptr) {
        m_loop->exit(code);
    }
}

void CMainWindow::PostToWindow(std::function<void()> call) {
    // Without a window the call is dropped, not kept for later.
    if (m_window != nullptr) {
        m_window->PostCall(std::move(call));
    }
}

bool CMainWindow::DispatchUnInstallMessage(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        // Closing destroys the window of the original, and its destruction ends the loop with 0.
        m_dragging = false;
        m_window->hide();
        PostQuit(kQuitNormal);
        event->accept();
        return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && !m_dragging && kBannerBand.contains(point)) {
            m_dragStart = point;
            m_dragging = true;
            m_moved = false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // An exact comparison, so holding a second button along with the left one also ends the
        // drag.
        if (mouse->buttons() != Qt::LeftButton) {
            m_dragging = false;
            return false;
        }
        const QPoint point = mouse->position().toPoint();
        if (m_dragging && point != m_dragStart) {
            // Positions are relative to the window, so m_dragStart stays fixed. Pressing at (100,
            // 50) and moving to (110, 55) shifts the window by (10, 5), which puts the pointer
            // back at (100, 50) inside it.
            m_window->move(m_window->pos() + (point - m_dragStart));
            m_moved = true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_dragging = false;
        }
        return false;
    default:
        return false;
    }
}

// The options are tested in order and the first one selected decides. Showing the cause page
// leaves the window open.
int CMainWindow::OnConfirmBtnNotify(SkinNotifyUI& notify) {
    if (notify.type != L"click" || m_controller == nullptr) {
        return 0;
    }
    if (GetOption(L"CaseReInstall")->IsSelected()) {
        m_controller->OpenDownloadPage();
        PostClose();
    } else if (GetOption(L"CaseClearRubbish")->IsSelected()) {
        // Nothing is restored; the window stays so that the user can choose again.
        if (m_controller->RestoreInitialState()) {
            PostClose();
        }
    } else if (GetOption(L"CaseUnInstall")->IsSelected()) {
        m_controller->ShowCausePage();
    }
    return 1;
}

int CMainWindow::OnCancelBtnNotify(SkinNotifyUI& notify) {
    if (notify.type != L"click") {
        return 0;
    }
    if (m_controller != nullptr) {
        // Called before the close is queued, so the loop cannot end through this button until the
        // call returns.
        m_controller->WaitForWorker();
    }
    PostClose();
    return 1;
}

int CMainWindow::OnCloseBtnNotify(SkinNotifyUI& notify) {
    if (notify.type != L"click") {
        return 0;
    }
    if (m_controller != nullptr) {
        m_controller->WaitForWorker();
    }
    // Ends the loop directly, without the close event that the cancel button goes through; both
    // give kQuitNormal.
    PostQuit(kQuitNormal);
    return 1;
}

int CMainWindow::OnUnInstallBtnNotify(SkinNotifyUI& notify) {
    if (notify.type != L"click" || m_controller == nullptr) {
        return 0;
    }
    m_controller->StartUninstall();
    return 1;
}

int CMainWindow::OnFinishBtnNotify(SkinNotifyUI& notify) {
    if (notify.type != L"click") {
        return 0;
    }
    // The one place that posts kQuitFinished, which lets the caller of RunUnInstallLoop tell a
    // finished run from a closed window.
    PostQuit(kQuitFinished);
    return 1;
}

int CMainWindow::OnContactInfoNotify(SkinNotifyUI& notify) {
    CSkinEditUI* edit = GetContactEdit();
    if (edit == nullptr) {
        return 0;
    }
    if (notify.type == L"setfocus") {
        // The placeholder is real text in the edit, recognised by comparison alone. Code reading
        // this field must compare with kContactPlaceholder to tell an untouched field from an
        // entry.
        if (edit->GetText() == kContactPlaceholder) {
            edit->SetText(L"");
            edit->SetTextColor(QColor::fromRgba(0xFF000000));
        }
        return 1;
    }
    if (notify.type == L"killfocus") {
        // Only an empty field gets the placeholder and its grey back; a single typed space counts
        // as input and stays.
        if (edit->GetText().empty()) {
            edit->SetText(kContactPlaceholder);
            edit->SetTextColor(kPlaceholderColor);
        }
        return 1;
    }
    return 0;
}
