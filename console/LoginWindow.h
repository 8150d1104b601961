#pragma once

#include "console/ConsoleWindow.h"
#include "console/core/ProgramStarter.h"
#include "ui/WindowsUITypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CLoadWindow;
class CRegisterWindow;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_CheckBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The first window of every run: the merchant logs in to his online account with his mobile
// number, password and an SMS code (or is logged in automatically with the stored certificate),
// then the start-up job prepares the console in the loading window and the main window takes
// over. The job and its counterpart at shutdown, the sign-off, are procedures of this window.
class CLoginWindow : public IConsoleWindow {
public:
    // The code sent in place of the password on an automatic login.
    static constexpr const wchar_t* kAutoLoginCode = L"90697019";
    // Seconds before another SMS code can be asked for.
    static constexpr unsigned kCountdownSeconds = 30;
    static constexpr const wchar_t* kTimerName = L"LoginWindowTimer";
    static constexpr const wchar_t* kJobTitle = L"正在加载运行环境";

    // Shows the database-environment window modally with the owner given (built, shown and torn
    // down in the call): on the first run's defaults, or with storedSetting 1 on the setting that
    // Config.ini holds (the one the start-up could not open). 1 when it was shown, 0 when that
    // window is not available.
    using EnvSetWindowRunner = std::function<int(CWindowsUI_Window* owner, int storedSetting)>;
    // The runner until the application object sets one: the window is not available.
    static int NoEnvSetWindow(CWindowsUI_Window* owner, int storedSetting);
    // The job's fixed waits, in milliseconds.
    using SleepFunction = std::function<void(int milliseconds)>;

    CLoginWindow();
    ~CLoginWindow() override;
    CLoginWindow(const CLoginWindow&) = delete;
    CLoginWindow& operator=(const CLoginWindow&) = delete;

    // Builds the window with the application's objects and registers the countdown's timer
    // callback. 1, or 0 when the window cannot be built.
    int Init() override;
    // The automatic login when a certificate is stored, else the modal login window; then the
    // start-up job and the main window. Returns when the console's interactive life is over: 1,
    // or 0 when not built.
    int Show() override;
    // Signs off (when the job had succeeded), removes the timer callback, destroys the window. 1.
    int Uninit() override;

    // The windows this one hands over to; set by the application object (null: none).
    void SetMainWindow(IConsoleWindow* window) { m_pMainWindow = window; }
    void SetRegisterWindow(CRegisterWindow* window) { m_pRegisterWindow = window; }
    void SetLoadWindow(CLoadWindow* window) { m_pLoadWindow = window; }
    // Until one is set, the first run goes on without the database-environment window.
    void SetEnvSetWindowRunner(EnvSetWindowRunner runner) {
        m_EnvSetWindowRunner = runner ? std::move(runner) : EnvSetWindowRunner(NoEnvSetWindow);
    }
    void SetSleepFunction(SleepFunction sleep) { m_Sleep = std::move(sleep); }
    // How the updater is started; tests record the start instead.
    void SetProgramStarter(ProgramStarter starter) {
        m_StartProgram = starter ? std::move(starter) : ProgramStarter(StartDetachedProgram);
    }

    // The login procedure: the account's login, the stored certificate, the first run's
    // database-environment window. A successful login leaves the start-up job to run next (for an
    // interactive login, once the login window's loop has returned). 1 logged in; 0 with the
    // error text.
    int Login(int autoLogin, std::wstring mobile, std::wstring password, std::wstring certificate,
              std::wstring smsCode, int automatic, std::wstring& error);
    // 1 when the three fields pass, else 0 after the first failure's message.
    int Validate();
    void ClearFields();
    int DestroyWindow();

    // The start-up job (on the loading window's worker) and its counterpart.
    static int LoadThreadProc(void* parameter);
    int LoadEnvironment();
    int CheckServerState(int& code);
    int SignOff();

    // 1 when the start-up job ran and failed: the console then ends through its normal teardown.
    int HasStartupJobFailed() const { return m_bJobFailed; }
    int IsSignedOn() const { return m_bSignedOn.load(); }
    int IsCountingDown() const { return m_bCountdown; }

    static int OnClose(CWindowsUI_Window* window, void* context);
    static void OnTimer(uintptr_t argument, uintptr_t context);
    static int OnSendVerifyCode(CWindowsUI_Button* button, void* context);
    static int OnLogin(CWindowsUI_Button* button, void* context);
    static int OnRegister(CWindowsUI_Button* button, void* context);

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CWindowsUI_TextEdit* GetMobileEdit() const { return m_pMobileEdit; }
    CWindowsUI_TextEdit* GetPasswordEdit() const { return m_pPasswordEdit; }
    CWindowsUI_TextEdit* GetVerifyCodeEdit() const { return m_pVerifyCodeEdit; }
    CWindowsUI_CheckBox* GetAutoLoginCheck() const { return m_pAutoLoginCheck; }
    CWindowsUI_Button* GetSendButton() const { return m_pSendButton; }
    CWindowsUI_Label* GetCountdownLabel() const { return m_pCountdownLabel; }
    CWindowsUI_Button* GetLoginButton() const { return m_pLoginButton; }
    CWindowsUI_Button* GetRegisterButton() const { return m_pRegisterButton; }

private:
    // What the window's loop left to do once it has returned.
    enum NextStep { Next_None, Next_Job, Next_Register };

    int CreateControls();
    void Message(const std::wstring& text);
    void FitCountdown();
    // The start-up job in the loading window, then the main window when it succeeded; a database
    // that could not be opened is told in a box that offers the database-environment window. 1.
    int RunStartupJob();
    int OpenDataBase(std::wstring& error);
    void Sleep(int milliseconds);

    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_Label* m_pMobileLabel = nullptr;
    CWindowsUI_TextEdit* m_pMobileEdit = nullptr;
    CWindowsUI_Button* m_pSendButton = nullptr;
    CWindowsUI_Label* m_pCountdownLabel = nullptr;
    CWindowsUI_Label* m_pPasswordLabel = nullptr;
    CWindowsUI_TextEdit* m_pPasswordEdit = nullptr;
    CWindowsUI_Label* m_pVerifyCodeLabel = nullptr;
    CWindowsUI_TextEdit* m_pVerifyCodeEdit = nullptr;
    CWindowsUI_CheckBox* m_pAutoLoginCheck = nullptr;
    int m_bCountdown = 0;
    unsigned m_nCountdown = 0;
    CWindowsUI_Button* m_pLoginButton = nullptr;
    CWindowsUI_Button* m_pRegisterButton = nullptr;
    std::atomic<int> m_bSignedOn{0};

    NextStep m_Next = Next_None;
    int m_bJobFailed = 0;
    // The job's result, written by the worker and read after its thread has ended.
    std::atomic<int> m_JobResult{0};
    // The failed database step's text, written by the worker before its end (empty: none).
    std::wstring m_DataBaseFailure;
    int m_bTimerAdded = 0;
    IConsoleWindow* m_pMainWindow = nullptr;
    CRegisterWindow* m_pRegisterWindow = nullptr;
    CLoadWindow* m_pLoadWindow = nullptr;
    EnvSetWindowRunner m_EnvSetWindowRunner = NoEnvSetWindow;
    SleepFunction m_Sleep;
    ProgramStarter m_StartProgram = StartDetachedProgram;
};
