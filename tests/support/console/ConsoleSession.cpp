/*
 * Drives the real console from login to exit as a user would, and records what it saw. Run builds
 * the console's module, lists the steps and starts a timer, then enters the console's own loop;
 * from there Poll checks whether the next step is ready and queues its action. Because an action
 * may open a modal window and stay inside its loop, it calls Release first, which lets the same
 * timer run the following steps within that loop. Failures are collected in the result, and a
 * deadline for the whole session makes Poll close the windows.
 */
#include "tests/support/console/ConsoleSession.h"

#include "console/LoadWindow.h"
#include "console/LoginWindow.h"
#include "console/MainWindow.h"
#include "console/PublicModule.h"
#include "console/TessmorServiceWindow.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/TessmorService.h"
#include "database/DataBaseEngine.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/WizardWindow.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The console's texts the session looks for or answers.
const wchar_t* const kEnvSetCaption = L"初始运行环境设置";
const wchar_t* const kEnvSetSave = L"保存设置";
const wchar_t* const kMerchantCaption = L"设置商户信息";
const wchar_t* const kServiceCaption = L"支付服务状态";
const wchar_t* const kMenuMerchant = L"商户管理";
const wchar_t* const kMenuService = L"支付服务";
const wchar_t* const kMenuExit = L"退出";
const wchar_t* const kExitQuestion =
    L"当前支付服务正在运行!\n退出控制台后将无法继续监控服务运行情况.\n您确定要退出吗?";
const wchar_t* const kStopQuestion = L"支付服务正在运行,您确定要停止支付服务吗?";

// The payment service's fixed waits that stand for something to wait for.
const int kProgramStartWaitMs = 10000;
const int kProgramExitWaitMs = 3000;
// The loading window is pictured while the job reports this progress.
const int kLoadPictureProgress = 70;

// Accepts a null window, so the steps can ask about windows the console has not made yet.
bool Visible(CWindowsUI_Window* window) {
    QWidget* frame = window != nullptr ? window->GetFrameWidget() : nullptr;
    return frame != nullptr && frame->isVisible();
}

// Nothing is open over the main window (whose loop is the innermost one).
bool NothingOver(CWindowsUI_Window* main) {
    CWindowsUI_Window* modal = UITestModalWindow();
    return modal == nullptr || modal == main;
}

bool ModalIs(const wchar_t* caption) {
    CWindowsUI_Window* modal = UITestModalWindow();
    return modal != nullptr && modal->GetState().caption == caption;
}

QAction* FindAction(QMenu* menu, const QString& text) {
    if (menu == nullptr)
        return nullptr;
    for (QAction* action : menu->actions()) {
        // An entry with a submenu is searched but not matched by its own text, so only an entry
        // that carries out a command is returned. The text must be equal in full, and the first
        // match in menu order wins.
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(action->menu(), text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// 1 when a connection to the address is accepted.
int AddressAccepts(const std::wstring& address, int port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    // Only a numeric IPv4 address is understood; a host name gives 0, as does a refused
    // connection.
    if (inet_pton(AF_INET, WideToUtf8(address).c_str(), &target.sin_addr) != 1)
        return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const int accepted = connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
    close(fd);
    return accepted;
}

// "/opt/a" becomes "/opt/a/", and "/opt/a/" stays as it is. An empty folder stays empty, because
// the callers read that as "not set".
std::wstring FolderWithSlash(const std::wstring& folder) {
    return !folder.empty() && folder.back() != L'/' ? folder + L"/" : folder;
}

class CConsoleSession {
public:
    CConsoleSession(const ConsoleSessionOptions& options, ConsoleSessionResult& result)
        : m_Options(options), m_Result(result) {}

    int Run();

private:
    // ready is asked at each poll until it gives true, and then act runs once from the event loop.
    // When act gives false without having called Release, the step goes back to waiting for ready.
    struct Step {
        std::wstring name;
        std::function<bool()> ready;
        std::function<bool()> act;
    };

    void MakeSteps();
    void Poll();
    void Abort();
    // Lets the next step be polled while the running action waits (in a window's loop).
    void Release();
    void Fail(const std::wstring& text) { m_Result.failures.push_back(text); }
    void Shot(CWindowsUI_Window* window, const wchar_t* name);
    void Menu(const wchar_t* item);
    void ShortenWaits();
    void ServiceWait(int milliseconds);

    // Null as long as the module has no main window. The accessors below build on this, so they
    // can be called at any time during the session.
    CMainWindow* Main() const { return dynamic_cast<CMainWindow*>(m_Module.m_pMainConsoleWindow); }
    CWindowsUI_Window* MainFrame() const { return Main() != nullptr ? Main()->GetWindow() : nullptr; }
    CTessmorServiceWindow* ServiceWindow() const {
        return Main() != nullptr ? Main()->GetServiceWindow() : nullptr;
    }
    // The cast is unchecked and relies on the kWizardWindow slot holding a CWizardWindow.
    CWindowsUI_Window* WizardFrame() const {
        auto* wizard = Main() != nullptr
                           ? static_cast<CWizardWindow*>(Main()->GetOwnedWindow(CMainWindow::kWizardWindow))
                           : nullptr;
        return wizard != nullptr ? wizard->GetWindow() : nullptr;
    }
    CWindowsUI_Window* LoginFrame() const {
        return m_Module.m_pLoginWindow != nullptr ? m_Module.m_pLoginWindow->GetWindow() : nullptr;
    }

    // Both are references, so the caller's options and result must outlive the session.
    const ConsoleSessionOptions& m_Options;
    ConsoleSessionResult& m_Result;
    CPublicModule m_Module;
    CScriptedMessageBoxes m_Boxes;
    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    // The action scheduled or running that the next step waits for (0: none), the last one given
    // out and the one running now.
    int m_PendingAction = 0;
    int m_LastAction = 0;
    int m_CurrentAction = 0;
    Clock::time_point m_Origin;
    Clock::time_point m_Deadline;
    bool m_Aborting = false;
    bool m_Finished = false;
    bool m_FirstRun = false;
    bool m_LoginTyped = false;
    bool m_SkipLogin = false;
    bool m_ExitRefused = false;
    bool m_StopClicked = false;
    // Set just before the session itself closes the console. It tells an intended end from an
    // early one, and Poll starts no further step after it.
    bool m_Ended = false;
    int m_PollBase = 0;
    std::wstring m_ProgramFolder;
    // The loading window's picture: 1 asked by the job's thread, 2 taken (or given up).
    std::atomic<int> m_LoadShot{0};
};

// Does nothing without a pictures folder. A picture that fails is recorded and the session goes
// on, but it can no longer count as completed.
void CConsoleSession::Shot(CWindowsUI_Window* window, const wchar_t* name) {
    if (m_Options.shotsFolder.empty())
        return;
    const std::wstring path = FolderWithSlash(m_Options.shotsFolder) + name + L".png";
    const QImage image = UITestGrabWindowImage(window);
    if (image.isNull())
        Fail(std::wstring(L"no picture of ") + name + L": the window is not shown");
    else if (!image.save(QString::fromStdWString(path), "PNG"))
        Fail(std::wstring(L"no picture of ") + name + L": " + path + L" cannot be written");
    else
        m_Result.shots.push_back(path);
}

void CConsoleSession::Menu(const wchar_t* item) {
    QAction* action =
        Main() != nullptr ? FindAction(Main()->GetMenu(), QString::fromWCharArray(item)) : nullptr;
    if (action == nullptr) {
        Fail(std::wstring(L"the main window's menu has no item ") + item);
        return;
    }
    // Runs the command as the menu bar does; a window it opens runs its loop inside.
    action->trigger();
}

// Replaces the service's sleeps and recognises two of them by their exact length. These become
// waits for the event itself, with a time limit; other lengths are capped at 50 ms, so 200 becomes
// 50 and 20 stays 20. If the service used other lengths for its start and exit waits, they would
// fall into the capped branch and no longer wait for the program.
void CConsoleSession::ServiceWait(int milliseconds) {
    if (milliseconds == kProgramStartWaitMs) {
        // The program launched a moment ago starts listening.
        CSystemConfig* config = m_Module.m_pSystemConfig;
        const std::wstring address = config != nullptr ? config->GetTessmorServiceIP() : L"";
        const int port = config != nullptr ? config->GetTessmorServicePort() : 0;
        WaitUntil([&] { return AddressAccepts(address, port) == 1; }, milliseconds);
    } else if (milliseconds == kProgramExitWaitMs) {
        // The program ends after its exit command.
        const std::filesystem::path folder(WideToUtf8(m_ProgramFolder));
        // The limit is 3000 + 2000 = 5000 ms, more than the service itself would have waited; the
        // wait ends as soon as no program of that folder is left.
        WaitUntil([&] { return ProgramsIn(folder).empty(); }, milliseconds + 2000);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds < 50 ? milliseconds : 50));
    }
}

// Needs the objects that the module's Init creates, so Run calls it afterwards. The login window's
// waits vanish altogether, while the others keep a few milliseconds so that a caller repeating
// them does not spin.
void CConsoleSession::ShortenWaits() {
    m_Module.m_pLoginWindow->SetSleepFunction([](int) {});
    m_Module.m_pTessmorService->SetSleepFunction([this](int milliseconds) { ServiceWait(milliseconds); });
    m_Module.m_pTessmorService->SetStatusSleepFunction(
        [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    if (Main() != nullptr)
        Main()->SetSleepFunction([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    if (ServiceWindow() != nullptr)
        ServiceWindow()->SetSleepFunction(
            [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

void CConsoleSession::MakeSteps() {
    CLoginWindow* login = m_Module.m_pLoginWindow;
    // An action gives false when a control did not take the input yet (the window is not ready
    // for it): it is tried again at a later poll.
    m_Steps.push_back({L"login window", [this] { return Visible(LoginFrame()) || Visible(MainFrame()); },
                       [this, login] {
                           // The step is also ready when the main window is already visible. The
                           // console has then logged in without the window, and the login step
                           // below passes without typing anything.
                           if (!Visible(LoginFrame())) {
                               m_SkipLogin = true; // logged in by itself
                               return true;
                           }
                           m_Result.loginWindowShown = 1;
                           if (UITestType(login->GetMobileEdit(), m_Options.mobile) != 1)
                               return false;
                           // A running countdown means that a code has already been requested, so
                           // the button is not clicked a second time when the step is retried.
                           return login->IsCountingDown() == 1 || UITestClick(login->GetSendButton()) == 1;
                       }});
    m_Steps.push_back({L"login",
                       [this] { return m_SkipLogin || (m_Options.smsCode && !m_Options.smsCode().empty()); },
                       [this, login] {
                           if (m_SkipLogin)
                               return true;
                           // Remembered for Run, which expects a picture of the loading window
                           // only when the session did the login itself.
                           m_LoginTyped = true;
                           // The code is asked for again here, on each try. Without an smsCode
                           // function the step does not become ready, and the deadline ends a
                           // session that needs a login.
                           if (UITestType(login->GetPasswordEdit(), m_Options.password) != 1 ||
                               UITestType(login->GetVerifyCodeEdit(), m_Options.smsCode()) != 1)
                               return false;
                           if (m_Options.autoLogin && UITestSetCheck(login->GetAutoLoginCheck(), 1) != 1)
                               return false;
                           Shot(login->GetWindow(), L"Login");
                           // The first run's database-environment window opens inside this click.
                           Release();
                           // After Release the step can no longer be retried, because later steps
                           // may already have run inside the click. A refused click is therefore
                           // recorded as a failure.
                           if (UITestClick(login->GetLoginButton()) != 1)
                               Fail(L"the login window did not take the login click");
                           return true;
                       }});
    if (m_FirstRun) {
        m_Steps.push_back({L"database environment",
                           [this] { return ModalIs(kEnvSetCaption) || Visible(MainFrame()); },
                           [this] {
                               CWindowsUI_Window* window = UITestModalWindow();
                               // The step also becomes ready when the main window is visible,
                               // which means that the expected window did not appear. That is
                               // recorded, and the session goes on with the next step instead of
                               // waiting for the deadline.
                               if (window == nullptr || window->GetState().caption != kEnvSetCaption) {
                                   Fail(L"the first run showed no database-environment window");
                                   return true;
                               }
                               m_Result.envSetWindowShown = 1;
                               // The defaults: SQLite in the user-data folder.
                               CWindowsUI_Button* save = UITestFind<CWindowsUI_Button>(window, kEnvSetSave);
                               if (save == nullptr || !Visible(window))
                                   return false;
                               Shot(window, L"EnvSet");
                               return UITestClick(save) == 1;
                           }});
    }
    m_Steps.push_back({L"main window", [this] { return Visible(MainFrame()); },
                       [this] {
                           // Measured from the origin in the options or, when none is given, from
                           // the start of Run, with fractions of a millisecond.
                           m_Result.mainWindowShownMs =
                               std::chrono::duration<double, std::milli>(Clock::now() - m_Origin).count();
                           return true;
                       }});
    if (m_FirstRun) {
        // The first run opens the setup wizard over the main window.
        m_Steps.push_back({L"setup wizard", [this] { return Visible(WizardFrame()); },
                           [this] {
                               m_Result.wizardWindowShown = 1;
                               Shot(WizardFrame(), L"Wizard");
                               UITestCloseWindow(WizardFrame());
                               return true;
                           }});
    }
    // On a later run there is no wizard, so the condition holds at once; on a first run it waits
    // until the wizard has gone and no longer covers the picture.
    m_Steps.push_back({L"main window pictured", [this] { return !Visible(WizardFrame()); },
                       [this] {
                           Shot(MainFrame(), L"MainWindow");
                           if (m_Options.stopAtMainWindow) {
                               // Set before the window is closed, so that Run accepts the steps
                               // left over as intended.
                               m_Ended = true;
                               UITestCloseWindow(MainFrame());
                               return true;
                           }
                           // The menu command returns only after the merchant window has closed.
                           // Without Release the next step, which closes that window, would wait
                           // for this action and the action for it.
                           Release();
                           Menu(kMenuMerchant);
                           return true;
                       }});
    m_Steps.push_back({L"merchant window", [this] { return ModalIs(kMerchantCaption); },
                       [this] {
                           CWindowsUI_Window* window = UITestModalWindow();
                           Shot(window, L"MerchantWindow");
                           UITestCloseWindow(window);
                           return true;
                       }});
    m_Steps.push_back({L"service window opened", [this] { return NothingOver(MainFrame()); },
                       [this] {
                           Release();
                           Menu(kMenuService);
                           return true;
                       }});
    m_Steps.push_back({L"service started", [this] { return ModalIs(kServiceCaption); },
                       [this] {
                           CTessmorServiceWindow* window = ServiceWindow();
                           if (UITestPickItem(window->GetMerchantCombo(), m_Options.merchantName) != 1)
                               return false;
                           // Cleared first, because the step is repeated when the start click is
                           // not taken, and the names would otherwise be listed twice.
                           m_Result.serviceMerchants.clear();
                           for (const auto& row : UITestGetRows(window->GetMerchantCombo()))
                               if (!row.empty())
                                   m_Result.serviceMerchants.push_back(row[0]);
                           Shot(window->GetWindow(), L"ServiceWindow_Ready");
                           return UITestClick(window->GetStartButton()) == 1;
                       }});
    m_Steps.push_back({L"service running",
                       [this] {
                           return m_Module.m_pTessmorService->GetServiceState() == 1 &&
                                  !ServiceWindow()->IsWorkerRunning();
                       },
                       [this] {
                           // The count at the moment the service is seen running. With 4 polls so
                           // far, the next step waits for the sixth; without a counter it goes on
                           // at once.
                           m_PollBase = m_Options.statusPolls ? m_Options.statusPolls() : 0;
                           return true;
                       }});
    m_Steps.push_back({L"two status polls",
                       [this] { return !m_Options.statusPolls || m_Options.statusPolls() >= m_PollBase + 2; },
                       [this] {
                           CTessmorServiceWindow* window = ServiceWindow();
                           m_Result.runningStateText = window->GetStateEdit()->GetText();
                           Shot(window->GetWindow(), L"ServiceWindow_Running");
                           Shot(MainFrame(), L"MainWindow_ServiceRunning");
                           UITestCloseWindow(window->GetWindow());
                           return true;
                       }});
    m_Steps.push_back({L"exit refused while the service runs", [this] { return NothingOver(MainFrame()); },
                       [this] {
                           // The answer is scripted before the menu command, since the question
                           // appears while the command runs. Release is not called, so the next
                           // step stays back until the refusal is complete.
                           m_Boxes.Expect(kExitQuestion, IDNO);
                           Menu(kMenuExit);
                           m_ExitRefused = true;
                           return true;
                       }});
    m_Steps.push_back({L"service window opened again",
                       [this] { return m_ExitRefused && Visible(MainFrame()); },
                       [this] {
                           // The answer has to be in place before Release, because the next step
                           // can then run inside the service window's loop and click the stop
                           // button.
                           m_Boxes.Expect(kStopQuestion, IDYES);
                           Release();
                           Menu(kMenuService);
                           return true;
                       }});
    m_Steps.push_back({L"service stop", [this] { return ModalIs(kServiceCaption); },
                       [this] {
                           if (UITestClick(ServiceWindow()->GetStopButton()) != 1)
                               return false;
                           m_StopClicked = true;
                           return true;
                       }});
    m_Steps.push_back({L"service stopped",
                       [this] {
                           // The state is looked at only after the click, and both the window's
                           // worker and the service must have come to rest before the picture is
                           // taken.
                           return m_StopClicked && !ServiceWindow()->IsWorkerRunning() &&
                                  m_Module.m_pTessmorService->IsServiceRunning() == 0;
                       },
                       [this] {
                           Shot(ServiceWindow()->GetWindow(), L"ServiceWindow_Stopped");
                           UITestCloseWindow(ServiceWindow()->GetWindow());
                           return true;
                       }});
    m_Steps.push_back({L"exit", [this] { return NothingOver(MainFrame()); },
                       [this] {
                           // Set before the command, because the console's loop may end as a
                           // result of it and Run then looks at this flag.
                           m_Ended = true;
                           Release();
                           Menu(kMenuExit);
                           return true;
                       }});
}

void CConsoleSession::Abort() {
    // Whatever is open is closed, innermost first, until the console's loops have ended.
    if (CWindowsUI_Window* modal = UITestModalWindow()) {
        // One window is closed per poll, and the next poll looks again. Closing an outer window
        // first would leave the loop of the inner one running.
        UITestCloseWindow(modal);
        return;
    }
    if (Visible(MainFrame()))
        UITestCloseWindow(MainFrame());
    else if (Visible(LoginFrame()))
        UITestCloseWindow(LoginFrame());
}

void CConsoleSession::Poll() {
    // The job's thread only asks for the picture and waits; it is taken here, in the thread that
    // runs the windows. This comes before the checks below, so the job is answered even while the
    // session is aborting.
    if (m_LoadShot.load() == 1) {
        Shot(m_Module.m_pLoadWindow->GetWindow(), L"Load");
        m_LoadShot = 2;
    }
    if (m_Aborting) {
        Abort();
        return;
    }
    // One deadline covers all steps. It is checked before the pending action, so an action stuck
    // in a window's loop does not keep the session from being closed.
    if (Clock::now() > m_Deadline) {
        Fail(L"the session did not reach the step \"" +
             (m_Next < m_Steps.size() ? m_Steps[m_Next].name : std::wstring(L"end")) + L"\" in time");
        m_Aborting = true;
        return;
    }
    // Only one unreleased action exists at a time, and nothing is started once the session has
    // chosen to end.
    if (m_PendingAction != 0 || m_Next >= m_Steps.size() || m_Ended)
        return;
    const size_t index = m_Next;
    if (!m_Steps[index].ready())
        return;
    // Advanced before the action runs, so that a poll in a nested loop already looks at the
    // following step.
    ++m_Next;
    const int token = ++m_LastAction;
    m_PendingAction = token;
    // Run from the event loop on its own: an action that opens a modal window stays inside it
    // (it releases the session first), while this poll goes on in that window's loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, index, token] {
        // The session has left the console's loop, so an action still in the queue must not touch
        // its windows.
        if (m_Finished)
            return;
        // Actions nest: while action 1 waits in a window's loop, action 2 can run there. The outer
        // number is kept and put back, so a later Release in action 1 still refers to action 1.
        const int outer = m_CurrentAction;
        m_CurrentAction = token;
        m_Result.steps.push_back(m_Steps[index].name);
        const bool done = m_Steps[index].act();
        m_CurrentAction = outer;
        // False when the action released itself; the field is then 0 or holds the number of a
        // later action, which must not be cleared. The result of a released action is therefore
        // ignored.
        if (m_PendingAction == token) {
            // Not released: nothing else ran meanwhile, so a step not done yet is simply retried.
            if (!done) {
                m_Next = index;
                m_Result.steps.pop_back();
            }
            m_PendingAction = 0;
        }
    });
}

void CConsoleSession::Release() {
    // Clears only the caller's own number. If a later action is pending by now, it stays pending.
    if (m_PendingAction == m_CurrentAction)
        m_PendingAction = 0;
}

int CConsoleSession::Run() {
    m_Origin = m_Options.origin == Clock::time_point{} ? Clock::now() : m_Options.origin;
    // Installed before the module is built, so that boxes shown while it starts also go to the
    // script. Both ways out of Run below put the previous service back.
    IUIMessageBoxService* previousBoxes = UIInstallMessageBoxService(&m_Boxes);
    const std::wstring folder = FolderWithSlash(m_Options.programFolder);
    if (!folder.empty()) {
        // The replacement has to be registered before Init, which runs the module's steps. The
        // second function undoes the first, so the engine made here is also deleted here.
        m_Module.ReplaceStep(
            L"DataBaseEngine",
            [this, folder] {
                m_Module.m_pDataBaseEngine = new CDataBaseEngine();
                return m_Module.m_pDataBaseEngine->Init(folder, folder + L"Resource/");
            },
            [this] {
                m_Module.m_pDataBaseEngine->Uninit();
                delete m_Module.m_pDataBaseEngine;
                m_Module.m_pDataBaseEngine = nullptr;
            });
    }
    if (m_Module.Init(GetProgramInstance()) != 1) {
        Fail(L"the console could not be built");
        UIInstallMessageBoxService(previousBoxes);
        return 0;
    }
    // The service folder has priority over the program folder; when neither is given, the
    // console's own program path is used. ServiceWait later looks for running programs in this
    // folder.
    m_ProgramFolder = !m_Options.serviceFolder.empty() ? FolderWithSlash(m_Options.serviceFolder) : folder;
    if (!m_ProgramFolder.empty()) {
        // The payment-service program of that folder.
        m_Module.m_pTessmorService->Uninit();
        m_Module.m_pTessmorService->Init(m_Module.m_pMemoryPool, m_ProgramFolder);
    } else if (m_Module.m_pApplicationEnv != nullptr) {
        m_ProgramFolder = m_Module.m_pApplicationEnv->GetProgramPath();
    }
    // Has to be known before MakeSteps, which adds the database-environment and wizard steps only
    // for a first run.
    m_FirstRun = m_Module.m_pConfigFile->IsFirstRun() == 1;
    if (m_Options.shortWaits)
        ShortenWaits();
    if (!m_Options.shotsFolder.empty()) {
        // The job waits at that step until the loading window has been pictured.
        m_Module.m_pLoadWindow->SetStepObserver(nullptr, [this](int percent) {
            if (percent != kLoadPictureProgress)
                return;
            m_LoadShot = 1;
            // Bounded to five seconds, so that the job goes on even when no poll takes the
            // picture.
            const auto until = Clock::now() + std::chrono::seconds(5);
            while (m_LoadShot.load() == 1 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    MakeSteps();
    m_Deadline = Clock::now() + std::chrono::milliseconds(m_Options.timeoutMs);
    auto* timer = new QTimer(QCoreApplication::instance());
    // The timer fires in whichever Qt loop is running, those of modal windows included, which is
    // how the session goes on while an action waits.
    QObject::connect(timer, &QTimer::timeout, timer, [this] { Poll(); });
    timer->start(10);

    int exitCode = -1;
    // Blocks until the console ends; the steps run inside this call.
    m_Module.Run(exitCode);
    timer->stop();
    delete timer;
    // A queued action that never ran does not outlive the session.
    m_Finished = true;
    // Runs the queued actions while the session still exists; with m_Finished set they return at
    // once.
    QCoreApplication::processEvents();
    m_Result.exitCode = exitCode;
    // Catches a console that closed by itself. An intended end has set m_Ended and may leave steps
    // over.
    if (m_Next < m_Steps.size() && !m_Ended)
        Fail(L"the console ended before the step \"" + m_Steps[m_Next].name + L"\"");
    if (m_LoadShot.load() == 0 && !m_Options.shotsFolder.empty() && !m_SkipLogin && m_LoginTyped)
        Fail(L"the loading window was not pictured");
    m_Module.Uninit();
    UIInstallMessageBoxService(previousBoxes);
    // Read after Uninit, so boxes shown during the shutdown are listed too.
    for (const auto& shown : m_Boxes.GetShown())
        m_Result.boxes.push_back(shown.text);
    // Needs both: no recorded failure, and an end that the session itself brought about.
    m_Result.completed = m_Result.failures.empty() && m_Ended ? 1 : 0;
    return m_Result.completed;
}

} // namespace

int RunConsoleSession(const ConsoleSessionOptions& options, ConsoleSessionResult& result) {
    // Starts from an empty result, so a caller can use the same object for several sessions.
    result = ConsoleSessionResult();
    CConsoleSession session(options, result);
    return session.Run();
}

std::vector<int> ReadJournalCommands(const std::wstring& journalFile) {
    std::vector<int> commands;
    std::ifstream journal(WideToUtf8(journalFile));
    std::string line;
    while (std::getline(journal, line)) {
        if (!line.empty())
            commands.push_back(std::atoi(line.c_str()));
    }
    return commands;
}

int CountJournalCommands(const std::wstring& journalFile, int command) {
    int count = 0;
    for (int seen : ReadJournalCommands(journalFile))
        count += seen == command ? 1 : 0;
    return count;
}
