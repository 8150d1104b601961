/*
 * Builds the console's long-lived objects from an ordered table of named steps, runs the login
 * window on them and takes them down in reverse. The constructor only fills the table; Init runs
 * the builds from front to back and stops at the first that returns 0, and only steps marked as
 * built are torn down. A build uses members filled by earlier steps, so the table's order is a
 * dependency order and a step may move only if that still holds. The clipboard and message-box
 * providers and the global application objects are installed before the first step and put back
 * after the last teardown.
 */
#include "console/PublicModule.h"

#include "console/LoadWindow.h"
#include "console/LoginWindow.h"
#include "console/MainWindow.h"
#include "console/RegisterWindow.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationDumpManage.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ConsoleClipboardProvider.h"
#include "console/core/ConsoleExitCodes.h"
#include "console/core/ConsoleMessageBoxProvider.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/ServerSettings.h"
#include "console/core/TessmorService.h"
#include "console/core/TessmorUser.h"
#include "database/DataBaseEngine.h"
#include "database/MerchantMonthTables.h"
#include "foundation/ComHelpers.h"
#include "foundation/RegisteryCtrl.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfoManage.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "ui/WindowsUICtrl.h"
#include "windows/settings/EnvSetWindow.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
// The size-class pool handed to the engines and the merchant manager.
const int kPoolUnitSize = 128;
const int kPoolBlocksPerChunk = 16;
const int kPoolClassCount = 512;
const float kPoolGrowPercent = 30.0f;

// Makes the object and runs its initialisation; an object whose initialisation fails is deleted
// again, so that a failed step leaves nothing behind.
template <class T, class InitFn> int BuildObject(T*& member, InitFn init) {
    // The member is set before init runs, so code called from init can already reach the object
    // through it. When init fails the object is deleted without Uninit, so its Init or destructor
    // has to release whatever was half made.
    member = new T();
    if (!init(*member)) {
        delete member;
        member = nullptr;
        return 0;
    }
    return 1;
}

// A null member is skipped and a destroyed one becomes null, so a second call does nothing. The
// type must have an Uninit.
template <class T> void DestroyObject(T*& member) {
    if (member != nullptr) {
        member->Uninit();
        delete member;
        member = nullptr;
    }
}
} // namespace

CPublicModule& GetPublicModule() {
    // Constructed at the first call and kept until the program exits. Construction only fills the
    // step table; no application object exists before Init or CreateObjects.
    static CPublicModule module;
    return module;
}

CPublicModule::CPublicModule() {
    MakeSteps();
}

// No step is torn down here, so Uninit must have run before the module goes.
CPublicModule::~CPublicModule() = default;

// Appends, so the order of the AddStep calls is the build order. The last field is the built flag,
// which starts at 0; the name is the key that ReplaceStep looks up.
void CPublicModule::AddStep(const wchar_t* name, std::function<int()> build, std::function<void()> teardown) {
    m_Steps.push_back(BuildStep{name, std::move(build), std::move(teardown), 0});
}

// Nothing is built here. The lambdas capture this and read the members only when they run, so the
// table is tied to this one module object and would point at the wrong one in a copy.
void CPublicModule::MakeSteps() {
    // First in the table and therefore last to be torn down: COM stays initialised until every
    // other object is gone.
    AddStep(
        L"Com",
        [] {
            InitCom(0);
            return 1;
        },
        [] { UninitCom(); });
    // The network engines, the service controller and the merchant manager are handed this pool's
    // pointer, so it is built before them and deleted after them.
    AddStep(
        L"MemoryPool",
        [this] {
            return BuildObject(m_pMemoryPool, [](CVarMemoryPoolCtrl& pool) {
                return pool.Init(kPoolUnitSize, kPoolBlocksPerChunk, kPoolClassCount, kPoolGrowPercent);
            });
        },
        [this] { DestroyObject(m_pMemoryPool); });
    AddStep(
        L"ApplicationEnv",
        [this] {
            return BuildObject(m_pApplicationEnv,
                               [this](CApplicationEnv& env) { return env.Init(m_Instance); });
        },
        [this] { DestroyObject(m_pApplicationEnv); });
    AddStep(
        L"DumpManage",
        [this] {
            const int built = BuildObject(m_pDumpManage, [this](CApplicationDumpManage& dump) {
                return dump.Init(m_pApplicationEnv->GetCrashDumpPath(),
                                 m_pApplicationEnv->GetProgramPath() +
                                     m_pApplicationEnv->GetProgramFileName(),
                                 m_pApplicationEnv->m_ProductVersion);
            });
            if (built) {
                // Called on every successful build, not only after a restart; the flag, 0 or 1,
                // tells the two cases apart. Init must therefore have read the arguments before
                // the steps run.
                m_pDumpManage->ShowRestartApology(m_Restarted);
            }
            return built;
        },
        [this] { DestroyObject(m_pDumpManage); });
    AddStep(
        L"ConfigFile",
        [this] {
            return BuildObject(m_pConfigFile, [this](CApplicationConfigFile& config) {
                return config.Open(m_pApplicationEnv->GetDataPath(), m_pApplicationEnv->GetUserDataPath());
            });
        },
        [this] {
            // Written out because this class is shut down with Close, while DestroyObject calls
            // Uninit.
            if (m_pConfigFile != nullptr) {
                m_pConfigFile->Close();
                delete m_pConfigFile;
                m_pConfigFile = nullptr;
            }
        });
    AddStep(
        L"AccountAuthEngine",
        [this] {
            return BuildObject(m_pAccountEngine, [this](CNetWorkEngine_AccountAuthServer& engine) {
                std::wstring host;
                int port = kDefaultServerPort;
                // host and port are passed by reference, the port starting from the default. An
                // address that cannot be had fails the step, and with it the whole start.
                if (!GetServerAddress(Server_AccountAuth, host, port))
                    return 0;
                engine.SetServer(m_pConfigFile->GetClientIdentity(), m_pApplicationEnv->m_ClientType, host,
                                 port, L"", L"");
                return engine.Init(m_pMemoryPool);
            });
        },
        [this] { DestroyObject(m_pAccountEngine); });
    AddStep(
        L"TessmorEngine",
        [this] {
            return BuildObject(m_pTessmorEngine, [this](CNetWorkEngine_TessmorServer& engine) {
                std::wstring host;
                int port = kDefaultServerPort;
                // The address is asked for first, so the engine is not initialised at all without
                // one. Unlike the account and support engines, this one is given its server after
                // Init.
                if (!GetServerAddress(Server_Tessmor, host, port) || !engine.Init(m_pMemoryPool)) {
                    return 0;
                }
                engine.SetServer(host, port, L"", L"");
                return 1;
            });
        },
        [this] { DestroyObject(m_pTessmorEngine); });
    AddStep(
        L"SupportEngine",
        [this] {
            return BuildObject(m_pSupportEngine, [this](CNetWorkEngine_SupportServer& engine) {
                std::wstring host;
                int port = kDefaultServerPort;
                if (!GetServerAddress(Server_Support, host, port))
                    return 0;
                engine.SetServer(host, port, L"", L"");
                return engine.Init(m_pMemoryPool);
            });
        },
        [this] { DestroyObject(m_pSupportEngine); });
    AddStep(
        L"DataBaseEngine",
        [this] {
            return BuildObject(m_pDataBaseEngine, [this](CDataBaseEngine& engine) {
                return engine.Init(m_pApplicationEnv->GetProgramPath(), m_pApplicationEnv->GetResourcePath());
            });
        },
        [this] { DestroyObject(m_pDataBaseEngine); });
    // Every start, before the first connection: the driver manager reads the driver list once per
    // process, so a list that is missing or names another program folder (the program was moved)
    // is written now or never. The results are not conditions of the start.
    AddStep(
        L"ODBCDriverList",
        [this] {
            m_pDataBaseEngine->RegisterSQLiteDriver();
            m_pDataBaseEngine->RegisterMySQLDriver();
            m_pDataBaseEngine->RegisterSQLServerDriver();
            return 1;
        },
        [] {});
    AddStep(
        L"SystemConfig",
        [this] {
            return BuildObject(m_pSystemConfig,
                               [this](CSystemConfig& config) { return config.Init(m_pDataBaseEngine); });
        },
        [this] { DestroyObject(m_pSystemConfig); });
    AddStep(
        L"TessmorService",
        [this] {
            return BuildObject(m_pTessmorService, [this](CTessmorService& service) {
                if (!service.Init(m_pMemoryPool, m_pApplicationEnv->GetProgramPath()))
                    return 0;
                service.SetSystemConfig(m_pSystemConfig);
                // The online account is built after the controller: it is asked at each request.
                service.SetAccountSource([this](int& accountID, std::wstring& sessionID) {
                    // Between this step and the TessmorUser step, and again once that step is torn
                    // down, there is no user. The 0 then leaves both arguments untouched, so the
                    // caller must test the result before using them.
                    if (m_pTessmorUser == nullptr)
                        return 0;
                    accountID = m_pTessmorUser->GetUserAccountID();
                    sessionID = m_pTessmorUser->GetUserSessionID();
                    return 1;
                });
                service.SetManualStartWriter([this](int manualStart) {
                    // The configuration file is built before the controller and closed after it,
                    // so the pointer is null here only if ReplaceStep has swapped that step for
                    // one that leaves it unset.
                    return m_pConfigFile != nullptr ? m_pConfigFile->SetManualStart(manualStart) : 0;
                });
                service.SetMonthTableMaker([this](const std::wstring& merchantID, int year, int month) {
                    return m_pDataBaseEngine != nullptr
                               ? MakeMerchantMonthTables(m_pDataBaseEngine->GetDataBaseCtrl(), merchantID,
                                                         year, month)
                               : 0;
                });
                return 1;
            });
        },
        [this] { DestroyObject(m_pTessmorService); });
    AddStep(
        L"MerchantManage",
        [this] {
            return BuildObject(m_pMerchantManage, [this](CMerchantInfoManage& manage) {
                if (!manage.Init(m_pMemoryPool))
                    return 0;
                // The manager's own engine asks the cloud server the settings name, as the
                // application's engine does.
                int account = 0;
                int mode = 0;
                std::wstring session, type, key;
                CNetWorkEngine_TessmorServer* engine = nullptr;
                // Only the engine is used; the other variables are there because the call fills
                // them all. A manager without an engine does not fail the step.
                if (manage.GetSessionInfo(account, session, type, mode, key, engine) && engine != nullptr) {
                    std::wstring host;
                    int port = kDefaultServerPort;
                    // The result is not tested: the TessmorEngine step asks for the same address
                    // earlier and stops the start when it cannot be had.
                    GetServerAddress(Server_Tessmor, host, port);
                    engine->SetServer(host, port, L"", L"");
                }
                return 1;
            });
        },
        [this] { DestroyObject(m_pMerchantManage); });
    AddStep(
        L"TessmorUser",
        [this] {
            return BuildObject(m_pTessmorUser, [this](CTessmorUser& user) {
                return user.Init(m_pAccountEngine, m_pSupportEngine, m_pApplicationEnv);
            });
        },
        [this] { DestroyObject(m_pTessmorUser); });
    // The date-time window is handed this skin manager, so the step stands before the windows and
    // is torn down after them.
    AddStep(
        L"SkinManager",
        [this] {
            return BuildObject(m_pSkinManager,
                               [this](CWindowsUICtrl& skin) { return skin.Init(m_Instance, L"130", 1); });
        },
        [this] { DestroyObject(m_pSkinManager); });
    // First run only; the results are not conditions of the start.
    AddStep(
        L"FirstRun",
        [this] {
            if (m_pConfigFile->IsFirstRun() == 1) {
                // The file names are appended directly, so the program path has to end with its
                // separator.
                const std::wstring program = m_pApplicationEnv->GetProgramPath();
                RegisterComServer(program + L"MSCHRT20.OCX");
                CRegisteryCtrl registry;
                registry.ImportRegFile(program + L"MSCHRT20.REG", 1);
            }
            return 1;
        },
        [] {});
    // The windows, each built with no owner, in this order: date-time window, login window,
    // registration window, loading window, main window (whose Init builds every other window).
    AddStep(
        L"DateTimeWindow",
        [this] {
            return BuildObject(m_pDateTimeWindow, [this](CDateTimeWindow& window) {
                return window.Init(m_pSkinManager, m_pApplicationEnv->GetAppIcon());
            });
        },
        [this] { DestroyObject(m_pDateTimeWindow); });
    AddStep(
        L"LoginWindow",
        [this] {
            if (!BuildObject(m_pLoginWindow, [](CLoginWindow& window) { return window.Init(); }))
                return 0;
            // The first run asks for the database environment before the start-up job; a database
            // that could not be opened is offered for mending on its own setting.
            m_pLoginWindow->SetEnvSetWindowRunner([](CWindowsUI_Window* owner, int storedSetting) {
                // The window lives for one call only. The stored-setting choice is made after Init
                // and before Show, and the 1 says that the window was shown, not that the user
                // changed anything; 0 means it could not be built.
                CEnvSetWindow window;
                if (!window.Init(owner))
                    return 0;
                window.SetOpenOnStoredSetting(storedSetting);
                window.Show();
                window.Uninit();
                return 1;
            });
            return 1;
        },
        [this] {
            // Its teardown signs the account off from the servers.
            DestroyObject(m_pLoginWindow);
        });
    AddStep(
        L"RegisterWindow",
        [this] {
            if (!BuildObject(m_pRegisterWindow, [](CRegisterWindow& window) { return window.Init(); }))
                return 0;
            // The login window only borrows this pointer; the step keeps the ownership and deletes
            // the window in its teardown.
            m_pLoginWindow->SetRegisterWindow(m_pRegisterWindow);
            return 1;
        },
        [this] {
            // The login window was built earlier and is still alive here, so its borrowed pointer
            // is cleared before the registration window is deleted. The other order would leave it
            // with a dangling pointer.
            if (m_pLoginWindow != nullptr)
                m_pLoginWindow->SetRegisterWindow(nullptr);
            DestroyObject(m_pRegisterWindow);
        });
    AddStep(
        L"LoadWindow",
        [this] {
            if (!BuildObject(m_pLoadWindow, [](CLoadWindow& window) { return window.Init(); }))
                return 0;
            m_pLoginWindow->SetLoadWindow(m_pLoadWindow);
            return 1;
        },
        [this] {
            if (m_pLoginWindow != nullptr)
                m_pLoginWindow->SetLoadWindow(nullptr);
            DestroyObject(m_pLoadWindow);
        });
    // The main window builds every other window; the one-second timer starts with it and goes with
    // the environment.
    AddStep(
        L"MainWindow",
        [this] {
            // BuildObject does not fit, as two members point to the one window. Both are set
            // before Init so that what Init builds can already find the main window through them,
            // and both must be cleared together on failure.
            auto* window = new CMainWindow();
            m_pMainConsoleWindow = window;
            m_pMainWindow = window;
            if (!window->Init() || !m_pApplicationEnv->StartTimer(window->GetHwnd())) {
                // Init may have succeeded with only the timer failing, so the window is
                // uninitialised before it is deleted. StartTimer comes second because it needs the
                // handle of a built window.
                window->Uninit();
                delete window;
                m_pMainConsoleWindow = nullptr;
                m_pMainWindow = nullptr;
                return 0;
            }
            m_pLoginWindow->SetMainWindow(window);
            return 1;
        },
        [this] {
            if (m_pLoginWindow != nullptr)
                m_pLoginWindow->SetMainWindow(nullptr);
            // Cleared first, so that code running during the window's Uninit finds null here
            // instead of a window half torn down. The object itself is deleted once, through the
            // other member.
            m_pMainWindow = nullptr;
            DestroyObject(m_pMainConsoleWindow);
        });
}

std::vector<std::wstring> CPublicModule::GetStepNames() const {
    std::vector<std::wstring> names;
    for (const BuildStep& step : m_Steps) {
        names.push_back(step.name);
    }
    return names;
}

// Exchanges both halves of a step but keeps its place and its built flag. Call it before Init: on
// a step already built, the new teardown would run on what the old build made. An unknown name
// returns 0 and changes nothing.
int CPublicModule::ReplaceStep(const std::wstring& name, std::function<int()> build,
                               std::function<void()> teardown) {
    for (BuildStep& step : m_Steps) {
        if (step.name == name) {
            step.build = std::move(build);
            step.teardown = std::move(teardown);
            return 1;
        }
    }
    return 0;
}

void CPublicModule::InstallProviders() {
    m_ClipboardProvider = std::make_unique<CConsoleClipboardProvider>();
    m_MessageBoxProvider = std::make_unique<CConsoleMessageBoxProvider>();
    // The previous providers are read before the new ones are set; afterwards the getters would
    // return the module's own.
    m_PreviousClipboard = GetClipboardProvider();
    m_PreviousMessageBoxes = GetMessageBoxProvider();
    SetClipboardProvider(m_ClipboardProvider.get());
    SetMessageBoxProvider(m_MessageBoxProvider.get());
}

void CPublicModule::RemoveProviders() {
    // The previous provider comes back only if the module's own is still installed; one that was
    // set in the meantime stays. The module's providers are deleted last, when the global pointers
    // no longer refer to them.
    if (m_ClipboardProvider && GetClipboardProvider() == m_ClipboardProvider.get()) {
        SetClipboardProvider(m_PreviousClipboard);
    }
    if (m_MessageBoxProvider && GetMessageBoxProvider() == m_MessageBoxProvider.get()) {
        SetMessageBoxProvider(m_PreviousMessageBoxes);
    }
    m_PreviousClipboard = nullptr;
    m_PreviousMessageBoxes = nullptr;
    m_ClipboardProvider.reset();
    m_MessageBoxProvider.reset();
}

void CPublicModule::RestoreApplicationObjects() {
    // Another set of objects installed since Init is left in place; only the module's own
    // registration is undone.
    if (&GetApplicationObjects() == this) {
        InstallApplicationObjects(m_pPreviousObjects);
    }
    m_pPreviousObjects = nullptr;
}

int CPublicModule::Init(HINSTANCE instance) {
    m_Instance = instance;
    m_Restarted = 0;
    // Only the restart argument is read; any other argument is ignored.
    if (QCoreApplication::instance() != nullptr) {
        const QStringList arguments = QCoreApplication::arguments();
        // Argument 0 is the program itself, so the word counts only as the first argument after it
        // and in this exact case: "REBOOT" gives 1, while "x REBOOT" or "reboot" gives 0.
        m_Restarted = arguments.size() > 1 && arguments.at(1) == QStringLiteral("REBOOT") ? 1 : 0;
    }
    // Providers and application objects go in before the first step, because a build may already
    // show a message box or look up an object made by an earlier step.
    InstallProviders();
    m_pPreviousObjects = InstallApplicationObjects(this);
    const int result = CreateObjects(instance);
    if (!result) {
        // Undoes the steps that succeeded and then the installations, in the same order as Uninit,
        // so a caller that gets 0 has nothing left to clean up.
        DestroyObjects();
        RestoreApplicationObjects();
        RemoveProviders();
        m_Instance = nullptr;
        return 0;
    }
    m_Initialized = 1;
    return 1;
}

int CPublicModule::CreateObjects(HINSTANCE instance) {
    // Set here too, so that the steps find the instance when this is called without Init.
    m_Instance = instance;
    for (BuildStep& step : m_Steps) {
        if (!step.build()) {
            // The failing step stays unmarked, so its teardown will not run and its build must
            // have cleaned up after itself. If TessmorUser fails, DestroyObjects starts with
            // MerchantManage and works back to Com.
            return 0;
        }
        step.built = 1;
    }
    return 1;
}

int CPublicModule::DestroyObjects() {
    for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it) {
        if (it->built) {
            // The flag is cleared before the teardown runs, so a nested or repeated call skips
            // this step instead of tearing it down twice.
            it->built = 0;
            it->teardown();
        }
    }
    return 1;
}

// The result is 1 in every case; the outcome is in exitCode. The login window is asked about the
// start-up job after Show has returned, so this must finish before Uninit deletes that window.
// Without a login window the run ends at once with the normal code.
int CPublicModule::Run(int& exitCode) {
    exitCode = ConsoleExit_Normal;
    if (m_pLoginWindow != nullptr) {
        m_pLoginWindow->Show();
        // A failed start-up job ends the run like a normal close (the teardown logs out), with
        // its own exit code.
        if (m_pLoginWindow->HasStartupJobFailed())
            exitCode = ConsoleExit_StartupJobFailed;
    }
    return 1;
}

int CPublicModule::Uninit() {
    m_Initialized = 0;
    // The objects go while the providers and the global registration are still in place, since a
    // teardown such as the login window's sign-off may still use them.
    DestroyObjects();
    RestoreApplicationObjects();
    RemoveProviders();
    m_Instance = nullptr;
    return 1;
}

int CPublicModule::Main(HINSTANCE instance) {
    // No Uninit follows a failed Init, which has already undone its own work.
    if (!Init(instance)) {
        return ConsoleExit_BuildFailed;
    }
    // Kept in a local variable, as the login window that decides it is gone after Uninit.
    int exitCode = ConsoleExit_Normal;
    Run(exitCode);
    Uninit();
    return exitCode;
}
