/*
 * Lets the user pick a merchant and start or stop its payment service from a modal window. A click
 * checks its conditions on the user-interface thread, copies the merchant's identity and hands the
 * slow part to a worker thread. The worker reports its steps through UIInvoke, stores the outcome
 * in the system configuration and adds a log line. RefreshState reads the service and sets the
 * fields and buttons to match, both when the window is shown and when a worker finishes. Init has
 * to succeed before Show does anything, and Uninit waits for the worker before the controls go.
 */
#include "console/TessmorServiceWindow.h"

#include "console/ServiceLog.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/TessmorService.h"
#include "console/core/TessmorUser.h"
#include "console/core/WindowControls.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PayChannelInfo.h"
#include "model/PaymentEnums.h"
#include "model/SystemConfig.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <chrono>

#include <QWidget>

namespace {

// The window's texts, in the order the window uses them.
const wchar_t* const kCaption = L"支付服务状态";
const wchar_t* const kTitle = L"在这里控制支付服务的状态";
const wchar_t* const kMerchantPrompt = L"支付服务商户:";
const wchar_t* const kStatePrompt = L"支付服务状态:";
const wchar_t* const kTimePrompt = L"服务启动时间:";
const wchar_t* const kStepPlaceholder = L"XXXXX";
const wchar_t* const kStartText = L"启动服务";
const wchar_t* const kStopText = L"停止服务";
const wchar_t* const kStateStarted = L"服务已经开启";
// Indexed by the service state, 0 to 3, in step with kStateColours. A further state needs an entry
// in both arrays and a wider range check in RefreshState.
const wchar_t* const kStateNames[] = {L"(停止)", L"(正常)", L"(警告)", L"(错误)"};
const wchar_t* const kStateStopped = L"服务已经停止";
const wchar_t* const kNoStartTime = L"00-00-00 00:00:00";
const wchar_t* const kNoMerchant = L"请选择要启动支付服务的商户!";
const wchar_t* const kNoPayChannel = L"该商户无可用的支付通道,请先对支付通道进行设置!";
const wchar_t* const kIntranetWarning =
    L"注意:检测到您当前可能处于内网环境!\n 这可能会导致手机无法打开支付地址!\n "
    L"实际上线使用请部署至公网运行环境. \n 如您需要帮助请与我们技术支持联系!";
const wchar_t* const kIntranetMark = L"192.168";
const wchar_t* const kStopQuestion = L"支付服务正在运行,您确定要停止支付服务吗?";
const wchar_t* const kStepPrepareStart = L"准备启动支付服务";
const wchar_t* const kStepInitStart = L"开始初始化支付服务";
const wchar_t* const kInitFailed = L"初始化支付服务失败!\n";
const wchar_t* const kStepInitDone = L"初始化支付服务成功";
const wchar_t* const kStepStart = L"开始启动支付服务";
const wchar_t* const kStartFailed = L"启动支付服务失败!\n";
const wchar_t* const kStepSave = L"保存支付服务状态";
const wchar_t* const kStepStarted = L"启动支付服务成功";
// The leading ">" closes the "<" put before the merchant's name, so a merchant named Shop is
// logged as "<Shop>" followed by the rest of this text.
const wchar_t* const kLogStarted = L">启动支付服务成功!";
const wchar_t* const kUnknownMerchant = L"UNKNOWN";
const wchar_t* const kStepPrepareStop = L"准备停止支付服务";
const wchar_t* const kStepEndService = L"开始终止支付服务";
const wchar_t* const kStepEnded = L"停止终止服务成功";
const wchar_t* const kStepRelease = L"开始释放支付服务";
const wchar_t* const kStepStopped = L"停止支付服务成功";
const wchar_t* const kLogStopped = L">停止支付服务成功!";
const wchar_t* const kStoppedStatus = L"NULL";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 5301;
constexpr int kWidth = 500;
constexpr int kHeight = 350;
constexpr ARGB kStateColours[] = {0xFF808080, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000};
constexpr ARGB kStoppedColour = 0xFF808080;
constexpr int kFieldChars = 40;
constexpr int kDropHeight = 100;
constexpr int kPromptX = 60;
constexpr int kFieldX = 170;
constexpr int kFieldWidth = 260;
constexpr int kFieldHeight = 26;
// Rows are placed by their centre: 113, 157 and 201 with the step of 44. A field 26 high in the
// first row therefore has its top at 113 - 13 = 100.
constexpr int kFirstRowCentre = 113;
constexpr int kRowStep = 44;
// The progress bar and both buttons share this top edge, so they must not be visible together;
// ShowProgress hides the buttons when it shows the bar.
constexpr int kProgressY = 250;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 32;

// All parts but the year are padded to two digits, so 9:5:7 reads 09:05:07. The same text goes
// into the window and into the stored service status.
std::wstring StartTimeText(const SYSTEMTIME& time) {
    return FormatText(64, L"%d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                      time.wMinute, time.wSecond);
}

// The online account and the certificate remembered with the login.
struct OnlineAccount {
    int accountID = 0;
    std::wstring sessionID;
    std::wstring mobile;
    // This literal text, not an empty one, is passed to InitService when there is no configuration
    // file or the certificate cannot be loaded.
    std::wstring certificate = L"NULL";
};

// Both sources are optional. Without a user object the account stays 0 with empty texts, and the
// caller still gets a usable structure.
OnlineAccount ReadOnlineAccount() {
    CApplicationObjects& objects = GetApplicationObjects();
    OnlineAccount account;
    if (objects.m_pTessmorUser != nullptr) {
        account.accountID = objects.m_pTessmorUser->GetUserAccountID();
        account.sessionID = objects.m_pTessmorUser->GetUserSessionID();
        account.mobile = objects.m_pTessmorUser->GetUserMobile();
    }
    if (objects.m_pConfigFile != nullptr) {
        int autoLogin = 0;
        unsigned storedAccount = 0;
        std::wstring storedMobile;
        std::wstring certificate;
        // Only the certificate is taken from the file. The account and mobile number stored beside
        // it are read into locals and left there, as those of the user object count.
        if (objects.m_pConfigFile->LoadCertificate(autoLogin, storedAccount, storedMobile, certificate))
            account.certificate = certificate;
    }
    return account;
}

} // namespace

CTessmorServiceWindow::CTessmorServiceWindow() = default;

CTessmorServiceWindow::~CTessmorServiceWindow() {
    Uninit();
}

void CTessmorServiceWindow::SetSleepFunction(SleepFunction sleep) {
    std::lock_guard<std::mutex> guard(m_SleepLock);
    m_Sleep = std::move(sleep);
}

// The function is copied under the lock but called outside it, so a long pause does not hold up
// SetSleepFunction; a replacement takes effect from the next pause.
void CTessmorServiceWindow::Pause(int milliseconds) {
    SleepFunction sleep;
    {
        std::lock_guard<std::mutex> guard(m_SleepLock);
        sleep = m_Sleep;
    }
    if (sleep)
        sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A second Init without an Uninit between gives 0 and leaves the existing window as it is. The log
// may be null, and then no lines are written. Both pointers are only borrowed and have to stay
// valid until Uninit.
int CTessmorServiceWindow::Init(IMainWindowInterface* owner, IServiceLog* log) {
    if (m_bCreated || owner == nullptr || ConsoleSkin() == nullptr)
        return 0;
    // Set before CreateControls, which takes the owner's window as the parent. A failure undoes
    // both pointers and the half-built window, so Init can be tried again.
    m_pOwner = owner;
    m_pLog = log;
    if (!CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        m_pLog = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Stops with 0 at the first control that cannot be made and leaves the clearing up to Init. The
// controls take consecutive identifiers, so inserting one shifts those after it.
int CTessmorServiceWindow::CreateControls() {
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight, 1);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    CWindowsUICtrl* manager = ConsoleSkin();
    CWindowsUI_FontType* font16 = manager->GetFontType(L"宋体16");
    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kTitle, &m_pBanner, &m_pTitleLabel))
        return 0;

    // The prompts are in the fields' font.
    auto makePrompt = [&](const wchar_t* text, int rowCentre) -> CWindowsUI_Label* {
        CWindowsUI_Label* label = AddLabel(m_pWindow, id++, text, kPromptX, 0);
        if (label == nullptr)
            return nullptr;
        // The order matters: the fitted size depends on the font, and centring on the row needs
        // the final height.
        label->SetFont(font16);
        label->FitToText();
        CentreOnRow(label->GetHwnd(), rowCentre);
        return label;
    };
    auto makeField = [&](int rowCentre) -> CWindowsUI_TextEdit* {
        CWindowsUI_TextEdit* edit = AddEdit(m_pWindow, id++, kFieldX, rowCentre - kFieldHeight / 2,
                                            kFieldWidth, kFieldHeight, kFieldChars);
        return MakeValueField(edit) ? edit : nullptr;
    };

    const int merchantRow = kFirstRowCentre;
    const int stateRow = kFirstRowCentre + kRowStep;
    const int timeRow = kFirstRowCentre + 2 * kRowStep;
    if ((m_pMerchantLabel = makePrompt(kMerchantPrompt, merchantRow)) == nullptr)
        return 0;
    m_pMerchantCombo = AddCombo(m_pWindow, id++, kFieldX, merchantRow - kFieldHeight / 2, kFieldWidth,
                                kFieldHeight, kDropHeight);
    if (m_pMerchantCombo == nullptr)
        return 0;
    if ((m_pStateLabel = makePrompt(kStatePrompt, stateRow)) == nullptr)
        return 0;
    if ((m_pStateEdit = makeField(stateRow)) == nullptr)
        return 0;
    if ((m_pTimeLabel = makePrompt(kTimePrompt, timeRow)) == nullptr)
        return 0;
    if ((m_pTimeEdit = makeField(timeRow)) == nullptr)
        return 0;

    m_pProgress = manager->CreateProgress(m_pWindow, id++, L"BlueProgress", 100, 50, kPromptX, kProgressY,
                                          kFieldX + kFieldWidth - kPromptX, 20);
    if (m_pProgress == nullptr)
        return 0;
    m_pWindow->AddControl(m_pProgress);
    // Hidden until ShowProgress, like the step label below; its placeholder text is replaced by
    // the first Step.
    m_pProgress->SetVisible(0);
    m_pStepLabel = manager->CreateLabel(m_pWindow, id++, L"VistaLabel", kStepPlaceholder, kPromptX,
                                        kProgressY + 26, 300, 20);
    if (m_pStepLabel == nullptr)
        return 0;
    m_pWindow->AddControl(m_pStepLabel);
    m_pStepLabel->SetFont(font16);
    m_pStepLabel->SetAlign(0);
    m_pStepLabel->SetTransparent(1);
    m_pStepLabel->SetVisible(0);

    // (500 - 100) / 2 = 200. Both buttons take this same place, and one of them at most is visible
    // at a time.
    const int buttonX = (kWidth - kButtonWidth) / 2;
    m_pStartButton = AddButton(m_pWindow, id++, kStartText, buttonX, kProgressY, kButtonWidth, kButtonHeight,
                               OnStartClick, this);
    if (m_pStartButton == nullptr)
        return 0;
    m_pStopButton = AddButton(m_pWindow, id++, kStopText, buttonX, kProgressY, kButtonWidth, kButtonHeight,
                              OnStopClick, this);
    if (m_pStopButton == nullptr)
        return 0;
    m_pStopButton->SetVisible(0);
    RaiseBannerTitle(m_pTitleLabel);
    return 1;
}

// Works on a half-built window too. The pointers must be cleared along with it, since the worker's
// steps test m_pWindow to learn whether there are still controls to update.
int CTessmorServiceWindow::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pBanner = nullptr;
    m_pTitleLabel = nullptr;
    m_pMerchantLabel = nullptr;
    m_pMerchantCombo = nullptr;
    m_pStateLabel = nullptr;
    m_pStateEdit = nullptr;
    m_pTimeLabel = nullptr;
    m_pTimeEdit = nullptr;
    m_pProgress = nullptr;
    m_pStepLabel = nullptr;
    m_pStartButton = nullptr;
    m_pStopButton = nullptr;
    return 1;
}

int CTessmorServiceWindow::Uninit() {
    // A start or stop finishes even when the window goes: its controls live until it has ended.
    JoinWorker();
    DestroyWindow();
    m_bCreated = 0;
    // The worker reads m_pLog without a lock, which holds only because the join comes before this.
    m_pOwner = nullptr;
    m_pLog = nullptr;
    return 1;
}

int CTessmorServiceWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A window already shown is only raised.
    if (!UIIsModalLoopRunning(m_pWindow)) {
        // The list has to be filled before RefreshState, which selects the running merchant among
        // its items.
        m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
        RefreshState();
    }
    return ShowConsoleWindow(m_pWindow);
}

// The list is emptied here and filled again by the next Show. A worker may still be running at
// this point; it is not waited for and goes on with its own copy of the merchant's ID and name.
int CTessmorServiceWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTessmorServiceWindow*>(context);
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    UIPostQuitMessage(0);
    return 1;
}

int CTessmorServiceWindow::RefreshState() {
    // On another thread the method runs itself again on the user-interface thread and waits for
    // the result, so the worker can call it directly.
    if (!UIIsUIThread())
        return UIInvoke([this] { return RefreshState(); });
    if (!m_bCreated && m_pWindow == nullptr)
        return 0;
    CApplicationObjects& objects = GetApplicationObjects();
    CTessmorService* service = objects.m_pTessmorService;
    // Whether the service runs decides the layout of the window; the state only picks the suffix
    // and colour of a running one.
    const int started = service != nullptr ? service->IsServiceRunning() : 0;
    const int state = service != nullptr ? service->GetServiceState() : 0;
    if (started == 1) {
        const std::wstring merchantID = service->GetServiceMerchantID();
        CMerchantInfo* merchant = nullptr;
        // The items carry merchant pointers as their data, so the running merchant is matched by
        // address, not by ID or name.
        if (objects.m_pMerchantManage != nullptr &&
            objects.m_pMerchantManage->FindMerchant(merchantID, merchant) && merchant != nullptr)
            m_pMerchantCombo->SelectByData(reinterpret_cast<intptr_t>(merchant));
        // Locked while the service runs, which keeps the selection on the running merchant for
        // OnStopClick to read.
        m_pMerchantCombo->SetEnabled(0);
        m_pTimeEdit->SetText(StartTimeText(service->GetServiceStartTime()));
        // State 2, for example, shows kStateStarted with the third name on the third colour. A
        // state outside 0 to 3 gets no suffix and the grey of a stopped service, and the arrays
        // are not read.
        const int known = state >= 0 && state <= 3;
        m_pStateEdit->SetText(std::wstring(kStateStarted) + (known ? kStateNames[state] : L""));
        m_pStateEdit->SetBackColor(known ? kStateColours[state] : kStoppedColour);
        m_pStartButton->SetVisible(0);
        m_pStopButton->SetVisible(1);
    } else {
        // No merchant is preselected, so one has to be chosen for each start. This also drops the
        // choice after a start that failed.
        m_pMerchantCombo->SetSelection(-1);
        m_pMerchantCombo->SetEnabled(1);
        m_pTimeEdit->SetText(kNoStartTime);
        m_pStateEdit->SetText(kStateStopped);
        m_pStateEdit->SetBackColor(kStoppedColour);
        m_pStartButton->SetVisible(1);
        m_pStopButton->SetVisible(0);
    }
    return 1;
}

// Null when nothing is selected or the item cannot be read. The merchant is not owned here, so
// callers copy what the worker needs instead of passing the pointer on.
CMerchantInfo* CTessmorServiceWindow::SelectedMerchant() {
    if (m_pMerchantCombo == nullptr)
        return nullptr;
    const int index = m_pMerchantCombo->GetSelection();
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !m_pMerchantCombo->GetItem(index, text, data))
        return nullptr;
    return reinterpret_cast<CMerchantInfo*>(data);
}

int CTessmorServiceWindow::OnStartClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTessmorServiceWindow*>(context);
    CApplicationObjects& objects = GetApplicationObjects();
    // The flag covers the time a worker is busy; a click then is ignored without a message.
    if (!self->m_bCreated || self->m_bWorkerRunning.load() || objects.m_pTessmorService == nullptr)
        return 1;
    if (objects.m_pTessmorService->GetServiceState() == 1)
        return 1;
    HWND owner = self->m_pWindow->GetHwnd();
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr) {
        UIMessageBox(owner, kNoMerchant, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    // One usable payment method is enough. With one channel of status 1, one of another status and
    // one not found, enabled is 1 and the start goes on. The pointer is declared inside the loop
    // so that a failed lookup cannot pick up the channel found before.
    int enabled = 0;
    for (ZYKPay_PayMethod method : {ZYKPay_PayMethod_ALP, ZYKPay_PayMethod_WXP, ZYKPay_PayMethod_PPP}) {
        CPayChannelInfo* channel = nullptr;
        std::wstring error;
        if (merchant->GetPayChannel(method, channel, error) && channel != nullptr &&
            channel->GetPayChannelStatus() == 1)
            ++enabled;
    }
    if (enabled == 0) {
        UIMessageBox(owner, kNoPayChannel, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    self->CheckIntranet();
    self->StartWorker(&CTessmorServiceWindow::StartThreadProc,
                      WorkerMerchant{merchant->GetMerchantID(), merchant->GetMerchantName()});
    return 1;
}

// A notice only: the start goes on after it. The flag is set whether or not the message appeared,
// so the check runs once in the life of the object, even across Uninit and Init.
int CTessmorServiceWindow::CheckIntranet() {
    if (m_bIntranetWarned)
        return 1;
    if (CSystemConfig* config = GetApplicationObjects().m_pSystemConfig) {
        if (config->GetTessmorDomain().empty() &&
            config->GetTessmorServiceIP().find(kIntranetMark) != std::wstring::npos)
            UIMessageBox(m_pWindow->GetHwnd(), kIntranetWarning, kMessageCaption, MB_OK);
    }
    m_bIntranetWarned = 1;
    return 1;
}

int CTessmorServiceWindow::OnStopClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTessmorServiceWindow*>(context);
    if (!self->m_bCreated || self->m_bWorkerRunning.load())
        return 1;
    if (UIMessageBox(self->m_pWindow->GetHwnd(), kStopQuestion, kMessageCaption, MB_YESNO) != IDYES)
        return 1;
    // With nothing selected this stays empty and the stop still goes ahead; the merchant serves
    // only the log line, which then names kUnknownMerchant.
    WorkerMerchant stopped;
    if (CMerchantInfo* merchant = self->SelectedMerchant())
        stopped = WorkerMerchant{merchant->GetMerchantID(), merchant->GetMerchantName()};
    self->StartWorker(&CTessmorServiceWindow::StopThreadProc, std::move(stopped));
    return 1;
}

void CTessmorServiceWindow::StartWorker(void (CTessmorServiceWindow::*proc)(const WorkerMerchant&),
                                        WorkerMerchant merchant) {
    // The worker before has ended (its button came back only then): reap its thread.
    if (m_Worker.joinable())
        m_Worker.join();
    // Set before the thread exists. Set afterwards, it could overwrite the 0 of a worker that had
    // already ended, and both buttons would stay dead.
    m_bWorkerRunning = 1;
    m_Worker = std::thread([this, proc, merchant = std::move(merchant)] {
        (this->*proc)(merchant);
        // The worker's last act, so a join by the next StartWorker has next to nothing to wait
        // for.
        m_bWorkerRunning = 0;
    });
}

// A plain join on the user-interface thread would deadlock: the worker waits in UIInvoke for that
// thread while the thread waits for the worker.
void CTessmorServiceWindow::JoinWorker() {
    if (!m_Worker.joinable())
        return;
    // The worker's toolkit calls and message boxes are served while it is waited for.
    UIRunBlocking([this] { m_Worker.join(); });
}

// Hiding the progress does not bring a button back, because which one fits depends on the service.
// RefreshState has to follow.
void CTessmorServiceWindow::ShowProgress(int show) {
    UIInvoke([this, show] {
        if (m_pWindow == nullptr)
            return;
        if (show) {
            m_pStartButton->SetVisible(0);
            m_pStopButton->SetVisible(0);
        }
        m_pStepLabel->SetVisible(show);
        m_pProgress->SetVisible(show);
    });
}

// The update runs on the user-interface thread, but the pause runs on the caller's. Called from
// the user-interface thread it would freeze the window for kStepPauseMs.
void CTessmorServiceWindow::Step(const wchar_t* text, int position) {
    UIInvoke([this, text, position] {
        if (m_pWindow == nullptr)
            return;
        m_pStepLabel->SetText(text);
        m_pProgress->SetPos(position);
    });
    Pause(kStepPauseMs);
}

void CTessmorServiceWindow::AddLog(const std::wstring& text) {
    if (m_pLog != nullptr)
        m_pLog->AddServiceLog(text);
}

// Runs on the worker thread: it initialises the service, starts the merchant, then stores and logs
// the success. A failure shows the service's error text and leaves before anything is stored. Each
// way out goes through finish, without which both buttons would stay hidden.
void CTessmorServiceWindow::StartThreadProc(const WorkerMerchant& merchant) {
    CApplicationObjects& objects = GetApplicationObjects();
    CTessmorService* service = objects.m_pTessmorService;
    ShowProgress(1);
    // Valid for the whole procedure, since Uninit joins the worker before it destroys the window.
    const HWND owner = m_pWindow->GetHwnd();
    auto finish = [this] {
        ShowProgress(0);
        RefreshState();
    };
    if (merchant.merchantID.empty() || service == nullptr) {
        finish();
        return;
    }
    Step(kStepPrepareStart, 20);
    Step(kStepInitStart, 40);

    const OnlineAccount account = ReadOnlineAccount();
    std::wstring renewed;
    std::wstring error;
    if (!service->InitService(account.accountID, account.sessionID, account.mobile, account.certificate,
                              renewed, error)) {
        UIMessageBox(owner, kInitFailed + error, kMessageCaption, MB_OK | MB_ICONERROR);
        finish();
        return;
    }
    Step(kStepInitDone, 60);
    Step(kStepStart, 80);

    const std::wstring& merchantID = merchant.merchantID;
    if (!service->StartMerchantService(merchantID, error)) {
        UIMessageBox(owner, kStartFailed + error, kMessageCaption, MB_OK | MB_ICONERROR);
        finish();
        return;
    }

    // Not done with Step, which would pause before the saving; this way the text is up while the
    // status is written, and the pause follows.
    UIInvoke([this] {
        if (m_pWindow != nullptr) {
            m_pStepLabel->SetText(kStepSave);
            m_pProgress->SetPos(90);
        }
    });
    // The status has seven fields parted by "|". Account 7, session S, mobile M and merchant P
    // give "1|7|S|M||P|" and then the start time. Without a configuration object the start still
    // counts as done.
    if (CSystemConfig* config = objects.m_pSystemConfig) {
        config->SetTessmorServiceOpenClose(1);
        // The fifth field stays empty.
        config->SetTessmorServiceStatus(L"1|" + std::to_wstring(account.accountID) + L"|" +
                                        account.sessionID + L"|" + account.mobile + L"||" + merchantID +
                                        L"|" + StartTimeText(service->GetServiceStartTime()));
    }
    Pause(kStepPauseMs);

    UIInvoke([this] {
        if (m_pWindow != nullptr) {
            m_pStepLabel->SetText(kStepStarted);
            m_pProgress->SetPos(100);
        }
    });
    AddLog(L"<" + merchant.merchantName + kLogStarted);
    Pause(kStepPauseMs);
    finish();
}

// Has no early way out, unlike the start: even with no service object it goes through all the
// steps and records the stopped state. The logout comes before the exit that releases the service.
void CTessmorServiceWindow::StopThreadProc(const WorkerMerchant& merchant) {
    CApplicationObjects& objects = GetApplicationObjects();
    CTessmorService* service = objects.m_pTessmorService;
    const std::wstring name =
        !merchant.merchantID.empty() ? merchant.merchantName : std::wstring(kUnknownMerchant);
    ShowProgress(1);
    Step(kStepPrepareStop, 20);
    Step(kStepEndService, 40);
    std::wstring error;
    if (service != nullptr)
        service->LogoutService(0, error);
    Step(kStepEnded, 60);
    Step(kStepRelease, 80);
    if (service != nullptr)
        service->ExitService(0);

    UIInvoke([this] {
        if (m_pWindow != nullptr) {
            m_pStepLabel->SetText(kStepSave);
            m_pProgress->SetPos(90);
        }
    });
    if (CSystemConfig* config = objects.m_pSystemConfig) {
        config->SetTessmorServiceOpenClose(0);
        // Replaces the whole text written at the start, so the account and session fields do not
        // remain in this setting.
        config->SetTessmorServiceStatus(kStoppedStatus);
    }
    Pause(kStepPauseMs);

    UIInvoke([this] {
        if (m_pWindow != nullptr) {
            m_pStepLabel->SetText(kStepStopped);
            m_pProgress->SetPos(100);
        }
    });
    AddLog(L"<" + name + kLogStopped);
    Pause(kStepPauseMs);
    // The progress goes first, then RefreshState shows the start button in the place the bar has
    // left.
    ShowProgress(0);
    RefreshState();
}
