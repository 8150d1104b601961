#pragma once

#include "foundation/SystemEnvironment.h"

#include <memory>

class CApplicationEnv;
class CMainWindow;
class CUnInstallProcessCtrl;

// The remover's exit codes: 0 when the product was removed and the user left through
// "卸载完成"; 5 when the removal finished the same way but something was left (the finish page
// listed what); 1 when the user left without removing anything; the others for each failure.
enum UnInstallExitCode {
    kUnInstallExitRemoved = 0,
    kUnInstallExitNotRemoved = 1,
    kUnInstallExitNoEntry = 2,
    kUnInstallExitRefusedEntry = 3,
    kUnInstallExitStartFailed = 4,
    kUnInstallExitLeftOver = 5,
};

// The remover's application object: owns the environment, the window and the controller, built
// in that order and destroyed in the opposite order. Shares only the name with the console's.
class CPublicModule {
public:
    CPublicModule();
    virtual ~CPublicModule();
    CPublicModule(const CPublicModule&) = delete;
    CPublicModule& operator=(const CPublicModule&) = delete;

    int InitUnInstall(HMODULE instance);
    int CreateUnInstallObjects(HMODULE instance);
    int UninitUnInstall();
    int DestroyUnInstallObjects();

    // The whole program: start-up, the entry, the window's loop, the wait for the worker and the
    // shutdown. Returns the exit code.
    int RunUnInstall(HMODULE instance, int showMode);

    CApplicationEnv* GetEnv() const { return m_env.get(); }
    CMainWindow* GetMainWindow() const { return m_window.get(); }
    CUnInstallProcessCtrl* GetController() const { return m_controller.get(); }

private:
    int m_init = 0;
    std::unique_ptr<CApplicationEnv> m_env;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CUnInstallProcessCtrl> m_controller;
};

// The program's one application object.
CPublicModule& GetPublicModule();
