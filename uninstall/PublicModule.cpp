/*
 * Builds the remover's environment, window and controller, runs the window loop and turns the
 * outcome into an exit code. The window and controller are handed plain pointers to objects built
 * before them, so teardown runs in the opposite order. RunUnInstall drives the whole sequence, and
 * its return paths pass through UninitUnInstall.
 */
#include "uninstall/PublicModule.h"

#include "uninstall/ApplicationEnv.h"
#include "uninstall/MainWindow.h"
#include "uninstall/UnInstallProcessCtrl.h"

CPublicModule::CPublicModule() = default;

CPublicModule::~CPublicModule() {
    DestroyUnInstallObjects();
}

CPublicModule& GetPublicModule() {
    static CPublicModule module;
    return module;
}

int CPublicModule::InitUnInstall(HMODULE instance) {
    const int created = CreateUnInstallObjects(instance);
    m_init = 1;
    return created;
}

// A failure returns with the objects built so far still in place; RunUnInstall then calls
// UninitUnInstall to take them down.
int CPublicModule::CreateUnInstallObjects(HMODULE instance) {
    m_env = std::make_unique<CApplicationEnv>();
    if (!m_env->InitUnInstallEnv(instance)) {
        return 0;
    }
    m_window = std::make_unique<CMainWindow>();
    QWidget* handle = nullptr;
    if (!m_window->CreateUnInstallWindow(m_env.get(), instance, handle)) {
        return 0;
    }
    m_env->SetMainWindowHandle(handle);
    m_controller = std::make_unique<CUnInstallProcessCtrl>();
    m_window->SetController(m_controller.get());
    if (!m_controller->Init(m_env.get(), m_window.get())) {
        return 0;
    }
    return 1;
}

int CPublicModule::UninitUnInstall() {
    m_init = 0;
    return DestroyUnInstallObjects();
}

// Pointers are null after their reset, so a second call, such as the destructor's after
// RunUnInstall, finds nothing to do.
int CPublicModule::DestroyUnInstallObjects() {
    if (m_controller) {
        m_controller->Uninit();
        m_controller.reset();
    }
    if (m_window) {
        // The controller is already deleted here, so the window must drop its pointer before it
        // closes.
        m_window->SetController(nullptr);
        m_window->DestroyUnInstallWindow();
        m_window.reset();
    }
    if (m_env) {
        m_env->UninitUnInstallEnv();
        m_env.reset();
    }
    return 1;
}

int CPublicModule::RunUnInstall(HMODULE instance, int showMode) {
    if (!InitUnInstall(instance)) {
        UninitUnInstall();
        return kUnInstallExitStartFailed;
    }
    if (!m_controller->Start()) {
        // Read before the teardown, which deletes the controller.
        const int failure = m_controller->GetStartFailure();
        m_controller->FreeUninstallInfo();
        UninitUnInstall();
        return failure == CUnInstallProcessCtrl::kRefusedEntry ? kUnInstallExitRefusedEntry
                                                               : kUnInstallExitNoEntry;
    }
    int quitCode = CMainWindow::kQuitNormal;
    m_window->RunUnInstallLoop(showMode, quitCode);
    // The left-over list is looked at after the worker has finished and before FreeUninstallInfo.
    m_controller->WaitForWorker();
    const bool leftOver = !m_controller->GetLeftOver().empty();
    m_controller->FreeUninstallInfo();
    UninitUnInstall();
    if (quitCode != CMainWindow::kQuitFinished) {
        return kUnInstallExitNotRemoved;
    }
    return leftOver ? kUnInstallExitLeftOver : kUnInstallExitRemoved;
}
