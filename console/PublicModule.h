#pragma once

#include "console/core/ApplicationObjects.h"
#include "ui/WindowsUITypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CApplicationConfigFile;
class CClipboardProvider;
class CMessageBoxProvider;
class CApplicationDumpManage;
class CApplicationEnv;
class CConsoleClipboardProvider;
class CConsoleMessageBoxProvider;
class CDataBaseEngine;
class CMerchantInfoManage;
class CNetWorkEngine_AccountAuthServer;
class CNetWorkEngine_SupportServer;
class CNetWorkEngine_TessmorServer;
class CSystemConfig;
class CTessmorService;
class CTessmorUser;
class CVarMemoryPoolCtrl;
class CWindowsUICtrl;
class CLoadWindow;
class CLoginWindow;
class CRegisterWindow;
class IConsoleWindow;

// The console's application object: it owns every long-lived object, builds them in a fixed
// order at start, hands control to the login window and tears everything down in the reverse
// order. A build step that fails stops the build, and what was built until then is torn down
// again, in reverse.
class CPublicModule : public CApplicationObjects {
public:
    // One build step and its teardown. A step's teardown runs only when its build succeeded.
    struct BuildStep {
        std::wstring name;
        std::function<int()> build;
        std::function<void()> teardown;
        int built = 0;
    };

    CPublicModule();
    // Does not tear down: that is Uninit's work.
    virtual ~CPublicModule();
    CPublicModule(const CPublicModule&) = delete;
    CPublicModule& operator=(const CPublicModule&) = delete;

    // Installs the clipboard and message-box providers (the ones before come back at Uninit) and
    // the application objects, and builds every object. 0 when a step failed (nothing is left
    // built then).
    int Init(HINSTANCE instance);
    // Shows the login window, which runs the console's interactive life; the exit code is set
    // when it returns. 1.
    int Run(int& exitCode);
    // Tears every object down, in the reverse order of the build. 1.
    int Uninit();
    // The program: Init, Run, Uninit; the process's exit code (ConsoleExitCode).
    int Main(HINSTANCE instance);

    int CreateObjects(HINSTANCE instance);
    int DestroyObjects();

    int IsInitialized() const { return m_Initialized; }
    // 1 when the program was started with the restart argument "REBOOT" (after a crash).
    int IsRestarted() const { return m_Restarted; }

    // The build steps by name, in build order.
    std::vector<std::wstring> GetStepNames() const;
    // Puts another build and teardown in place of a named step (tests inject faults with it). 0
    // when there is no such step.
    int ReplaceStep(const std::wstring& name, std::function<int()> build, std::function<void()> teardown);

    // The console's own windows outside the main window (null until built); the other objects are
    // the application objects.
    CLoginWindow* m_pLoginWindow = nullptr;
    CRegisterWindow* m_pRegisterWindow = nullptr;
    CLoadWindow* m_pLoadWindow = nullptr;
    // The main window (also installed as the application objects' main window); null until built.
    IConsoleWindow* m_pMainConsoleWindow = nullptr;

private:
    void MakeSteps();
    void AddStep(const wchar_t* name, std::function<int()> build, std::function<void()> teardown);
    void InstallProviders();
    void RemoveProviders();
    void RestoreApplicationObjects();

    std::vector<BuildStep> m_Steps;
    int m_Initialized = 0;
    int m_Restarted = 0;
    HINSTANCE m_Instance = nullptr;
    std::unique_ptr<CConsoleClipboardProvider> m_ClipboardProvider;
    std::unique_ptr<CConsoleMessageBoxProvider> m_MessageBoxProvider;
    CClipboardProvider* m_PreviousClipboard = nullptr;
    CMessageBoxProvider* m_PreviousMessageBoxes = nullptr;
    CApplicationObjects* m_pPreviousObjects = nullptr;
    // What the login window hands over to until the main window is built.
};

// The console's one application object.
CPublicModule& GetPublicModule();
