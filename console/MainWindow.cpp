/*
 * Builds the console's main window with its button bar, menu, pages, tray icon and owned windows,
 * and routes their clicks and commands. Init creates the parts in order, OnShow attaches the clock
 * timer and the service's status callback, and Uninit detaches them and takes the parts down in
 * reverse. Status reports are handled under m_pMutex, may restart a failing service, and hand
 * their display work to the user-interface thread through Post. The flags m_bCreated and m_bActive
 * turn late reports and timer ticks away, and m_pAlive does the same for posted work.
 */
#include "console/MainWindow.h"

#include "console/BaseInfoPage.h"
#include "console/LockWindow.h"
#include "console/PublishInfoPage.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TradeInfoPage.h"
#include "console/TessmorServiceWindow.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MerchantChoosers.h"
#include "console/core/ProgramStarter.h"
#include "console/core/TessmorService.h"
#include "console/core/TessmorUser.h"
#include "foundation/MutexCtrl.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "ui/PopMenuCtrl.h"
#include "ui/ShellFunctions.h"
#include "ui/TaskBarCtrl.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

// The windows of the window libraries, each wired by its entry in MakeOwnedWindows once its
// library has it.
#include "windows/settings/SystemConfigWindow.h"
#include "windows/merchant/MerchantWindow.h"
#include "windows/merchant/PayChannelWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/ServiceOrderWindow.h"
// The service-order wizard, which the qualification hub owns.
#include "windows/settings/BrisqQualyWindow.h"
#include "windows/merchant/ProductWindow.h"
#include "windows/merchant/TradeActionWindow.h"
#include "windows/trade/TradeRecordWindow.h"
#include "windows/trade/TradeChartWindow.h"
#include "windows/settings/SuggestWindow.h"
#include "windows/settings/AboutWindow.h"
#include "windows/settings/DocumentWindow.h"
#include "windows/settings/WizardWindow.h"
#include "windows/settings/ChooseUSWindow.h"
#include "windows/merchant/PromotionWindow.h"
#include "windows/settings/AccountWindow.h"
#include "windows/trade/BillListWindow.h"
#include "windows/trade/TradeSettleWindow.h"
#include "windows/trade/TransferWindow.h"
#include "windows/trade/TransferRecordWindow.h"
#include "windows/merchant/PaymentWindow.h"
// The trade detail window that the latest-trades page opens on a double click.
#include "windows/trade/TradeDetailWindow.h"

#include <chrono>
#include <thread>

#include <QAction>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#ifndef BRISQ_SERVICE_TELEPHONE
#define BRISQ_SERVICE_TELEPHONE L"400-000-0000"
#endif

namespace {

// The main window's texts, in the order the window uses them.
const wchar_t* const kCaptionPrefix = L"Brisq支付系统控制台";
// Nine names of four characters, one for each button and in the order of kBarButtons.
// SpaceNamesUnderButtons searches for the double blank and measures the first name alone, so the
// names must keep equal lengths for the others to line up.
const wchar_t* const kButtonNames =
    L"系统设置  服务状态  商户管理  支付通道  产品管理  联动配置  交易记录  交易统计  需求建议";
const wchar_t* const kUserPrefix = L"Brisq账户:";
const wchar_t* const kWelcome = L"您好!欢迎使用Brisq支付系统!";
const wchar_t* const kComingSoon = L"即将开放,敬请期待!";
const wchar_t* const kOpenServiceQuestionHead =
    L"通过Brisq专家服务,您只需提交企业基本信息\n 由Brisq支付专家为您代理办理支付中心开通与搭建,\n "
    L"免去复杂的申请配置工作,省心省力到手即用!\n 您也可以致电";
const wchar_t* const kOpenServiceQuestionTail =
    L"通过人工方式开通.\n 您现在要开始办理Brisq支付商户开通吗?\n ";
const wchar_t* const kNoLockPassword =
    L"因系统锁定密码未设置,现在无法进行锁定!\n请在系统设置中设置锁定密码后重试!";
const wchar_t* const kExitQuestion =
    L"当前支付服务正在运行!\n退出控制台后将无法继续监控服务运行情况.\n您确定要退出吗?";
const wchar_t* const kRestarting = L"支付服务运行错误,正在尝试恢复";
const wchar_t* const kRestarted = L"支付服务重启成功!";
const wchar_t* const kRestartFailed = L"支付服务重启失败!稍后将重新尝试恢复!";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 5001;
constexpr int kWidth = 1110;
constexpr int kHeight = 768;
constexpr COLORREF kWhite = COLORREF(0x00FFFFFF);
constexpr int kBandHeight = 95;
constexpr int kButtonSize = 64;
constexpr int kButtonTop = 5;
// A step is the 64-wide button plus a gap of 16. Nine buttons take 9 x 80 = 720, the width
// CreateControls gives the label with the names.
constexpr int kButtonStep = 80;

// The button bar: skin style and the window its click shows.
struct BarButton {
    const wchar_t* style;
    // The button keeps this bare pointer as its user data and casts it back on a click, so the
    // text must live as long as the button.
    const wchar_t* window;
};
const BarButton kBarButtons[] = {
    {L"SystemSetButton", CMainWindow::kSystemConfigWindow},
    {L"ServiceMgrButton", CMainWindow::kTessmorServiceWindow},
    {L"MerchantMgrButton", CMainWindow::kMerchantWindow},
    {L"PayChannelButton", CMainWindow::kPayChannelWindow},
    {L"ProductMgrButton", CMainWindow::kProductWindow},
    {L"ActiveMgrButton", CMainWindow::kTradeActionWindow},
    {L"TradeRecordButton", CMainWindow::kTradeRecordWindow},
    {L"TradeChartButton", CMainWindow::kTradeChartWindow},
    {L"SuggestButton", CMainWindow::kSuggestWindow},
};

// The menu bar: menu, item (null: a separator), command id and, for a command that shows an
// owned window, that window.
struct MenuItem {
    const wchar_t* menu;
    const wchar_t* text;
    int id;
    const wchar_t* window;
};
// Rows of one menu must stay together: CreateMenuBar opens a new menu whenever the name differs
// from the row before, so a stray row would make a second menu of the same name. RunCommand
// searches the same table, and a command without a window needs a case in its switch.
const MenuItem kMenuItems[] = {
    {L"系统", L"新手设置向导", CMainWindow::Command_Wizard, CMainWindow::kWizardWindow},
    {L"系统", L"账户管理", CMainWindow::Command_Account, CMainWindow::kAccountWindow},
    {L"系统", L"系统配置", CMainWindow::Command_SystemConfig, CMainWindow::kSystemConfigWindow},
    {L"系统", L"支付服务", CMainWindow::Command_TessmorService, CMainWindow::kTessmorServiceWindow},
    {L"系统", nullptr, 0, nullptr},
    {L"系统", L"锁定系统", CMainWindow::Command_Lock, nullptr},
    {L"系统", L"退出", CMainWindow::Command_Exit, nullptr},
    {L"商户", L"商户管理", CMainWindow::Command_Merchant, CMainWindow::kMerchantWindow},
    {L"商户", L"支付通道", CMainWindow::Command_PayChannel, CMainWindow::kPayChannelWindow},
    {L"产品", L"产品管理", CMainWindow::Command_Product, CMainWindow::kProductWindow},
    {L"产品", L"交易联动", CMainWindow::Command_TradeAction, CMainWindow::kTradeActionWindow},
    {L"产品", L"促销优惠", CMainWindow::Command_Promotion, CMainWindow::kPromotionWindow},
    {L"产品", nullptr, 0, nullptr},
    {L"产品", L"支付入口", CMainWindow::Command_Payment, CMainWindow::kPaymentWindow},
    {L"资金", L"交易分润", CMainWindow::Command_TradeSettle, CMainWindow::kTradeSettleWindow},
    {L"资金", L"余额转账", CMainWindow::Command_Transfer, CMainWindow::kTransferWindow},
    {L"资金", L"资金归集", CMainWindow::Command_FundCollect, nullptr},
    {L"记录", L"交易记录查询", CMainWindow::Command_TradeRecord, CMainWindow::kTradeRecordWindow},
    {L"记录", L"交易图表统计", CMainWindow::Command_TradeChart, CMainWindow::kTradeChartWindow},
    {L"记录", L"交易对账清单", CMainWindow::Command_BillList, CMainWindow::kBillListWindow},
    {L"记录", nullptr, 0, nullptr},
    {L"记录", L"转账记录查询", CMainWindow::Command_TransferRecord, CMainWindow::kTransferRecordWindow},
    {L"服务", L"开通Brisq支付", CMainWindow::Command_OpenService, nullptr},
    {L"帮助", L"为什么选择Brisq支付", CMainWindow::Command_ChooseUS, CMainWindow::kChooseUSWindow},
    {L"帮助", L"接口文档", CMainWindow::Command_Document, CMainWindow::kDocumentWindow},
    {L"帮助", L"意见建议", CMainWindow::Command_Suggest, CMainWindow::kSuggestWindow},
    {L"帮助", L"检查更新", CMainWindow::Command_Update, nullptr},
    {L"帮助", L"关于我们", CMainWindow::Command_About, CMainWindow::kAboutWindow},
};

// The notification-area icon's pictures: item name, tip, icon resource.
struct TrayItem {
    const wchar_t* name;
    const wchar_t* tip;
    unsigned icon;
};
// The names are the keys by which UpdateTrayIcon picks a picture. The rows stand in another order
// than the states, which kTrayItemByState maps: state 2 is ServiceWarn and state 3 is ServiceFail.
const TrayItem kTrayItems[] = {
    {L"ServiceStop", L"Brisq支付服务未启动", 137},
    {L"ServiceStart", L"Brisq支付服务已启动", 136},
    {L"ServiceFail", L"Brisq支付服务异常", 135},
    {L"ServiceWarn", L"Brisq支付服务警告", 138},
};
// The item for each service state.
const wchar_t* const kTrayItemByState[] = {L"ServiceStop", L"ServiceStart", L"ServiceWarn", L"ServiceFail"};

// The pop-up menu: id, text (null: a separator), bitmap resource.
struct PopItem {
    int id;
    const wchar_t* text;
    unsigned bitmap;
};
const PopItem kPopItems[] = {
    {CMainWindow::PopMenu_Show, L"系统显示", 203},    {CMainWindow::PopMenu_Update, L"检查更新", 204},
    {CMainWindow::PopMenu_Website, L"访问官网", 205}, {CMainWindow::PopMenu_Suggest, L"意见建议", 200},
    {CMainWindow::PopMenu_Separator, nullptr, 0},     {CMainWindow::PopMenu_Exit, L"系统退出", 201},
};

QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// The names under the button bar stand two blanks apart so that each falls under its button. In the
// label's font a name with its blanks is narrower than a button step: the characters are spaced
// out until it is one step wide.
void SpaceNamesUnderButtons(CWindowsUI_Label* label) {
    QWidget* widget = label->GetHwnd();
    const std::wstring names = kButtonNames;
    const size_t gap = names.find(L"  ");
    if (widget == nullptr || gap == std::wstring::npos)
        return;
    QFont font = widget->font();
    // For a first name of four characters gap is 4, and six characters are measured, the two
    // blanks included. If they are 68 wide, 80 - 68 = 12 is missing, and each of the six gets 12 /
    // 6 = 2 extra.
    const qreal step = QFontMetricsF(font).horizontalAdvance(ToQString(names.substr(0, gap + 2)));
    // Text that is already a step wide or wider is left alone, since the spacing would become zero
    // or negative and squeeze the characters.
    if (step >= kButtonStep)
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, (kButtonStep - step) / qreal(gap + 2));
    widget->setFont(font);
}

// The online account and the certificate remembered with the login.
void ReadAccount(int& accountID, std::wstring& sessionID, std::wstring& mobile, std::wstring& certificate) {
    CApplicationObjects& objects = GetApplicationObjects();
    accountID = 0;
    sessionID.clear();
    mobile.clear();
    certificate = L"NULL";
    if (objects.m_pTessmorUser != nullptr) {
        accountID = objects.m_pTessmorUser->GetUserAccountID();
        sessionID = objects.m_pTessmorUser->GetUserSessionID();
        mobile = objects.m_pTessmorUser->GetUserMobile();
    }
    if (objects.m_pConfigFile != nullptr) {
        int autoLogin = 0;
        unsigned storedAccount = 0;
        std::wstring storedMobile;
        std::wstring stored;
        if (objects.m_pConfigFile->LoadCertificate(autoLogin, storedAccount, storedMobile, stored))
            certificate = stored;
    }
}

// The trade detail window as the latest-trades page asks for it.
class CTradeDetailView : public ITradeDetailView {
public:
    // Passes the page's calls on to a window held by value, so the window lives exactly as long as
    // the view.
    int Init(CWindowsUI_Window* owner) override { return m_Window.Init(owner); }
    int Show(const TradeInfoRecord& record) override { return m_Window.Show(&record); }
    int Uninit() override { return m_Window.Uninit(); }

private:
    CTradeDetailWindow m_Window;
};

// The latest-trades page's detail window (none while the trade windows lack it).
TradeDetailViewFactory MakeTradeDetailFactory() {
    // Makes a new view at each call and gives its ownership to the caller.
    return [] { return std::unique_ptr<ITradeDetailView>(std::make_unique<CTradeDetailView>()); };
}

// The entry of an owned window of class T with its Show and its teardown; its init is set apart.
template <class T> CMainWindow::OwnedWindow MakeEntry(const wchar_t* name) {
    // The list holds windows of different classes behind void pointers. Show and teardown cast
    // back to T, so the init set for this entry must store a pointer to exactly a T in object.
    CMainWindow::OwnedWindow entry;
    entry.name = name;
    entry.show = [](void* window) { return static_cast<T*>(window)->Show(); };
    entry.destroy = [](void* window) {
        static_cast<T*>(window)->Uninit();
        delete static_cast<T*>(window);
    };
    return entry;
}

// A window of the usual shape: Init(main window), Show, Uninit.
template <class T> CMainWindow::OwnedWindow MakeOwned(const wchar_t* name, IMainWindowInterface* owner) {
    CMainWindow::OwnedWindow entry = MakeEntry<T>(name);
    entry.init = [owner](CMainWindow::OwnedWindow& self) {
        auto* window = new T();
        // Stored before Init is tried: if that fails, CMainWindow::Init stops, and Uninit still
        // finds the object here and destroys it. Storing it only on success would leak the window.
        self.object = window;
        return window->Init(owner);
    };
    return entry;
}

} // namespace

CMainWindow::CMainWindow() : m_StartProgram(StartDetachedProgram), m_pAlive(std::make_shared<int>(1)) {}

CMainWindow::~CMainWindow() {
    // Covers a window that was not torn down before. After an earlier Uninit the list is empty and
    // the pointers are null, so this run finds nothing left to destroy.
    Uninit();
    *m_pAlive = 0;
}

void CMainWindow::SetSleepFunction(SleepFunction sleep) {
    // The lock is needed because Pause may read the function on the user-interface thread and on a
    // worker.
    std::lock_guard<std::mutex> guard(m_SleepLock);
    m_Sleep = std::move(sleep);
}

void CMainWindow::SetProgramStarter(ProgramStarter starter) {
    // An empty starter brings back StartDetachedProgram, so StartUpdater has a function to call in
    // either case.
    m_StartProgram = starter ? std::move(starter) : ProgramStarter(StartDetachedProgram);
}

// Waits in one of three ways: through the function set by SetSleepFunction, by a plain sleep on a
// worker thread, or by a loop that serves calls on the user-interface thread.
void CMainWindow::Pause(int milliseconds) {
    SleepFunction sleep;
    {
        // The function is copied here and called without the lock, so a long pause does not hold
        // up SetSleepFunction or a pause on another thread.
        std::lock_guard<std::mutex> guard(m_SleepLock);
        sleep = m_Sleep;
    }
    if (sleep) {
        sleep(milliseconds);
        return;
    }
    if (!UIIsUIThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // The user-interface thread keeps serving the workers' calls while it pauses.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The steady clock does not jump when the system time is set, so the pause keeps its length.
    // It may end one round late, after the last serving of calls and a 2 ms sleep.
    while (std::chrono::steady_clock::now() < until) {
        UIServeCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Queues work for the thread of the application object, so it runs later even when posted from
// that same thread. Without an application object there is no queue to use, and the work runs at
// once on the caller's thread.
void CMainWindow::Post(std::function<void()> work) {
    if (QCoreApplication::instance() == nullptr) {
        work();
        return;
    }
    // Queued work must not keep the window's flag alive. If the weak pointer no longer locks, the
    // window object is gone; if the value is 0, Uninit has run. In both cases the work is dropped
    // before it touches the window.
    std::weak_ptr<int> alive = m_pAlive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, work = std::move(work)] {
            std::shared_ptr<int> living = alive.lock();
            if (living && *living)
                work();
        },
        Qt::QueuedConnection);
}

// ---- build and teardown ----

int CMainWindow::Init() {
    // A second Init without an Uninit between is refused; the test of m_pWindow also catches an
    // attempt that failed halfway. Parts built before a failure stay until Uninit takes them down.
    if (m_bCreated.load() || m_pWindow != nullptr)
        return 0;
    *m_pAlive = 1;
    if (!CreateControls())
        return 0;
    m_pMutex = std::make_unique<CMutexCtrl>();
    m_pMutex->Create(L"CMainWindow", kMutexName, FALSE, nullptr);
    CreatePages();
    CreateTrayIcon();
    MakeOwnedWindows();
    // The windows are built in list order, and the setup wizard relies on it. The first failure
    // ends Init, and the objects of the later entries stay null.
    for (OwnedWindow& window : m_OwnedWindows) {
        if (!window.init(window))
            return 0;
    }
    // Set last, so that Show, OnClockTimer and OnServiceStatus do nothing until the parts they use
    // exist.
    m_bCreated = 1;
    return 1;
}

// Returns 0 at the first part that cannot be made and leaves what exists by then for
// DestroyWindow.
int CMainWindow::CreateControls() {
    CApplicationObjects& objects = GetApplicationObjects();
    CWindowsUICtrl* manager = objects.m_pSkinManager;
    if (manager == nullptr)
        return 0;
    // With an environment whose version is 1.2 the caption ends in (V1.2); without an environment
    // only the prefix is shown.
    std::wstring caption = kCaptionPrefix;
    if (objects.m_pApplicationEnv != nullptr)
        caption += L"(V" + objects.m_pApplicationEnv->m_ProductVersion + L")";
    m_pWindow =
        manager->CreateWindow(kWindowId, L"", L"BrisqPayClient", caption, nullptr, 0, 0, kWidth, kHeight);
    if (m_pWindow == nullptr || !m_pWindow->IsCreated())
        return 0;
    if (objects.m_pApplicationEnv != nullptr)
        m_pWindow->SetIcon(objects.m_pApplicationEnv->GetAppIcon());
    m_pWindow->SetBackColor(kWhite);
    m_pWindow->SetMaximizeBox(0);
    // The handlers are static functions, so this object goes along as the context and each handler
    // casts it back.
    m_pWindow->SetOnClose(OnClose, this);
    m_pWindow->SetOnShow(OnShow, this);
    m_pWindow->SetOnCommand(OnCommand, this);
    m_pWindow->SetOnUserMessage(OnUserMessage, this);
    m_pWindow->SetOnMinimize([](CWindowsUI_Window*, void*) {}, this);
    m_pWindow->SetOnMaximize([](CWindowsUI_Window*, void*) {}, this);
    m_pWindow->SetOnRestore([](CWindowsUI_Window*, void*) {}, this);
    if (!CreateMenuBar())
        return 0;

    // Ids run on from the window's 5001: the band gets 5002, the nine buttons 5003 to 5011 and the
    // label with the names 5012.
    int id = kWindowId + 1;
    m_pBandLabel = manager->CreateLabel(m_pWindow, id++, L"VistaLabel", L"", 0, 0, kWidth, kBandHeight);
    if (m_pBandLabel == nullptr)
        return 0;
    m_pWindow->AddControl(m_pBandLabel);
    m_pBandLabel->SetAlign(0);
    m_pBandLabel->SetTransparent(1);
    m_pBandLabel->SetBorder(1);
    m_pBandLabel->SetDoubleBorder(1);
    m_pBandLabel->SetEnabled(0);
    // The band lies under the buttons as a backdrop; clicks go through it to them.
    m_pBandLabel->GetHwnd()->setAttribute(Qt::WA_TransparentForMouseEvents);

    int x = 0;
    for (const BarButton& entry : kBarButtons) {
        CWindowsUI_Button* button =
            manager->CreateButton(m_pWindow, id++, entry.style, L"", x, kButtonTop, kButtonSize, kButtonSize);
        if (button == nullptr)
            return 0;
        m_pWindow->AddControl(button);
        button->SetUserData(reinterpret_cast<intptr_t>(entry.window));
        button->SetOnClick(
            [](CWindowsUI_Button* sender, void* context) {
                auto* self = static_cast<CMainWindow*>(context);
                // The window is looked up by name at each click, so the button holds no pointer
                // that the teardown of the owned windows could leave dangling.
                self->ShowOwnedWindow(reinterpret_cast<const wchar_t*>(sender->GetUserData()));
                return 1;
            },
            this);
        m_Buttons.push_back(button);
        x += kButtonStep;
    }

    // The top is 5 + 64 + 4 = 73, just under the buttons; with the height of 20 given here the
    // label ends at 93, inside the band's 95.
    m_pCaptionLabel = manager->CreateLabel(m_pWindow, id++, L"VistaLabel", kButtonNames, 0,
                                           kButtonTop + kButtonSize + 4, 720, 20);
    if (m_pCaptionLabel == nullptr)
        return 0;
    m_pWindow->AddControl(m_pCaptionLabel);
    // The font comes first, because SpaceNamesUnderButtons measures with the widget's current
    // font. FitToText comes after both, so that it meets the final spacing.
    m_pCaptionLabel->SetFont(manager->GetFontType(L"宋体16"));
    SpaceNamesUnderButtons(m_pCaptionLabel);
    m_pCaptionLabel->SetAlign(0);
    m_pCaptionLabel->SetTransparent(1);
    m_pCaptionLabel->FitToText();
    return 1;
}

int CMainWindow::CreateMenuBar() {
    m_pMenu = std::make_unique<QMenu>();
    QMenu* current = nullptr;
    std::wstring currentName;
    for (const MenuItem& item : kMenuItems) {
        // The comparison is by text: the first seven rows share a name and lead to one addMenu,
        // and the eighth, with another name, leads to the next.
        if (current == nullptr || currentName != item.menu) {
            current = m_pMenu->addMenu(ToQString(item.menu));
            currentName = item.menu;
        }
        if (item.text == nullptr) {
            current->addSeparator();
            continue;
        }
        QAction* action = current->addAction(ToQString(item.text));
        // The id ties the action to its row; RunCommand searches the table for it again.
        action->setData(item.id);
    }
    return m_pWindow->SetMenu(m_pMenu.get());
}

// Only registers the pictures, menu items and handlers. The icon appears when UpdateTrayIcon shows
// one of the items, which OnShow asks for if the setting is on.
int CMainWindow::CreateTrayIcon() {
    HINSTANCE module = GetProgramInstance();
    m_pTrayIcon = std::make_unique<CTaskBarCtrl>();
    m_pTrayIcon->Init(GetHwnd());
    for (const TrayItem& item : kTrayItems)
        m_pTrayIcon->AddItem(item.name, item.tip, UILoadIconResource(module, item.icon));
    m_pTrayIcon->SetOnDoubleClick(OnTrayDoubleClick, this);
    m_pTrayIcon->SetOnLeftClick([](CTaskBarCtrl*, HWND, const std::wstring&, void*) {}, this);
    m_pTrayIcon->SetOnRightClick(OnTrayRightClick, this);

    m_pPopMenu = std::make_unique<CPopMenuCtrl>();
    m_pPopMenu->Init(GetHwnd());
    for (const PopItem& item : kPopItems) {
        if (item.text == nullptr) {
            m_pPopMenu->AddSeparator(item.id);
            continue;
        }
        const HBITMAP picture = LoadBitmapResource(module, item.bitmap);
        m_pPopMenu->AddItem(item.id, item.text, picture, picture);
    }
    m_pPopMenu->SetOnCommand(OnPopMenuCommand, this);
    m_pPopMenu->Build();
    return 1;
}

// Hides the icon before its object goes, and clears each pointer so that OnUserMessage,
// UpdateTrayIcon or a second call finds null and does nothing.
void CMainWindow::DestroyTrayIcon() {
    if (m_pPopMenu) {
        m_pPopMenu->DestroyMenu();
        m_pPopMenu->Uninit();
        m_pPopMenu.reset();
    }
    if (m_pTrayIcon) {
        m_pTrayIcon->Hide();
        m_pTrayIcon->Uninit();
        m_pTrayIcon.reset();
    }
}

void CMainWindow::CreatePages() {
    // A page that cannot make its controls stays empty; the window goes on without it.
    m_pBaseInfoPage = std::make_unique<CBaseInfoPage>();
    m_pBaseInfoPage->Init(m_pWindow);
    m_pTradeInfoPage = std::make_unique<CTradeInfoPage>(MakeTradeDetailFactory());
    // Failures on the page become lines of the service log. AddServiceLog takes lines from any
    // thread, so the page is free to report from a worker.
    m_pTradeInfoPage->SetFailureReporter([this](const std::wstring& text) { AddServiceLog(text); });
    // The page is given the base-information page, which is therefore made before it and, in
    // DestroyPages, destroyed after it.
    m_pTradeInfoPage->Init(m_pWindow, m_pBaseInfoPage.get());
    m_pPublishInfoPage = std::make_unique<CPublishInfoPage>();
    m_pPublishInfoPage->Init(m_pWindow);
    m_pServiceInfoPage = std::make_unique<CServiceInfoPage>();
    m_pServiceInfoPage->Init(m_pWindow);
    m_pStatusBarPage = std::make_unique<CStatusBarPage>();
    m_pStatusBarPage->Init(m_pWindow);
}

// Runs in the reverse order of CreatePages and clears each pointer, because RefreshPages,
// WriteServiceLogLine and OnClockTimer test these pointers before they use a page.
void CMainWindow::DestroyPages() {
    if (m_pStatusBarPage) {
        m_pStatusBarPage->Uninit();
        m_pStatusBarPage.reset();
    }
    if (m_pServiceInfoPage) {
        m_pServiceInfoPage->Uninit();
        m_pServiceInfoPage.reset();
    }
    if (m_pPublishInfoPage) {
        m_pPublishInfoPage->Uninit();
        m_pPublishInfoPage.reset();
    }
    if (m_pTradeInfoPage) {
        m_pTradeInfoPage->Uninit();
        m_pTradeInfoPage.reset();
    }
    if (m_pBaseInfoPage) {
        m_pBaseInfoPage->Uninit();
        m_pBaseInfoPage.reset();
    }
}

// Only describes the windows; Init builds them afterwards through each entry's init. The order of
// the add calls is the order of building, and Uninit destroys in reverse, so a window that uses
// another must be added after it.
void CMainWindow::MakeOwnedWindows() {
    CApplicationObjects& objects = GetApplicationObjects();
    m_OwnedWindows.clear();
    auto add = [this](OwnedWindow entry) { m_OwnedWindows.push_back(std::move(entry)); };
    add(MakeOwned<CSystemConfigWindow>(kSystemConfigWindow, this));
    {
        OwnedWindow entry = MakeEntry<CTessmorServiceWindow>(kTessmorServiceWindow);
        entry.init = [this](OwnedWindow& self) {
            auto* window = new CTessmorServiceWindow();
            self.object = window;
            // Init takes two arguments here and the main window fills both, so the one-argument
            // form in MakeOwned does not fit.
            return window->Init(this, this);
        };
        add(std::move(entry));
    }
    add(MakeOwned<CMerchantWindow>(kMerchantWindow, this));
    add(MakeOwned<CPayChannelWindow>(kPayChannelWindow, this));
    {
        OwnedWindow entry = MakeEntry<CQualyApplyWindow>(kQualyApplyWindow);
        entry.init = [this](OwnedWindow& self) {
            auto* hub = new CQualyApplyWindow();
            self.object = hub;
            // The hub owns the service-order wizard from here on.
            hub->SetServiceOrderWindow(new CBrisqQualyWindow());
            // The wizard is handed over before Init, so the hub has it from the start.
            // AskOpenService reaches it through the hub, because it has no entry of its own in the
            // list.
            return hub->Init(this);
        };
        add(std::move(entry));
    }
    add(MakeOwned<CProductWindow>(kProductWindow, this));
    add(MakeOwned<CTradeActionWindow>(kTradeActionWindow, this));
    add(MakeOwned<CTradeRecordWindow>(kTradeRecordWindow, this));
    add(MakeOwned<CTradeChartWindow>(kTradeChartWindow, this));
    add(MakeOwned<CSuggestWindow>(kSuggestWindow, this));
    add(MakeOwned<CAboutWindow>(kAboutWindow, this));
    {
        OwnedWindow entry = MakeEntry<CLockWindow>(kLockWindow);
        // Read while the list is made and copied into the init function, which runs later. An
        // object that does not exist by now reaches the lock window as null, and a missing
        // environment gives an empty icon.
        CSystemConfig* config = objects.m_pSystemConfig;
        CWindowsUICtrl* manager = objects.m_pSkinManager;
        const HICON icon =
            objects.m_pApplicationEnv != nullptr ? objects.m_pApplicationEnv->GetAppIcon() : HICON();
        entry.init = [this, config, manager, icon](OwnedWindow& self) {
            auto* window = new CLockWindow();
            self.object = window;
            return window->Init(this, config, manager, icon);
        };
        add(std::move(entry));
    }
    add(MakeOwned<CDocumentWindow>(kDocumentWindow, this));
    {
        // Every row opens the main window's own window object: the windows of the other
        // libraries through this window, the hub, the documents and the about window given here
        // (they are built before the wizard).
        OwnedWindow entry = MakeEntry<CWizardWindow>(kWizardWindow);
        entry.init = [this](OwnedWindow& self) {
            auto* wizard = new CWizardWindow();
            self.object = wizard;
            if (!wizard->Init(this))
                return 0;
            CQualyApplyWindow* hub = nullptr;
            CDocumentWindow* documents = nullptr;
            CAboutWindow* about = nullptr;
            // GetOwnedWindow returns an untyped pointer, so each cast must name the very class its
            // entry was made with. Moving one of the three entries below the wizard would make its
            // lookup null here.
            hub = static_cast<CQualyApplyWindow*>(GetOwnedWindow(kQualyApplyWindow));
            documents = static_cast<CDocumentWindow*>(GetOwnedWindow(kDocumentWindow));
            about = static_cast<CAboutWindow*>(GetOwnedWindow(kAboutWindow));
            wizard->SetTargets(this, hub, documents, about);
            return 1;
        };
        add(std::move(entry));
    }
    add(MakeOwned<CChooseUSWindow>(kChooseUSWindow, this));
    add(MakeOwned<CPromotionWindow>(kPromotionWindow, this));
    add(MakeOwned<CAccountWindow>(kAccountWindow, this));
    add(MakeOwned<CBillListWindow>(kBillListWindow, this));
    add(MakeOwned<CTradeSettleWindow>(kTradeSettleWindow, this));
    add(MakeOwned<CTransferWindow>(kTransferWindow, this));
    add(MakeOwned<CTransferRecordWindow>(kTransferRecordWindow, this));
    add(MakeOwned<CPaymentWindow>(kPaymentWindow, this));
}

int CMainWindow::Uninit() {
    // Cleared first, so that a timer tick, a new report or a call of Show returns at once while
    // the parts are taken down.
    m_bCreated = 0;
    // No status report reaches the window or its pages once their teardown has begun.
    if (!m_bExitSequenceRun && m_pMutex)
        StopPeriodicWork();
    // Needed after ExitSequence too: the callback is detached by then, but a report may still be
    // running, and it uses the pages and the mutex that go further down.
    WaitForStatusReports();

    // Last built goes first: the setup wizard, for one, is destroyed before the hub, the document
    // window and the about window it was given. An entry whose init was never run has a null
    // object and is skipped.
    for (auto it = m_OwnedWindows.rbegin(); it != m_OwnedWindows.rend(); ++it) {
        if (it->object != nullptr)
            it->destroy(it->object);
        it->object = nullptr;
    }
    m_OwnedWindows.clear();
    DestroyTrayIcon();
    DestroyPages();
    if (m_pMutex) {
        m_pMutex->Close();
        m_pMutex.reset();
    }
    // Lines and updates still on their way are for a window that is gone.
    *m_pAlive = 0;
    {
        // Another thread may be adding a line at this moment, so the queue is emptied under its
        // lock.
        std::lock_guard<std::mutex> guard(m_LogLock);
        m_PendingLog.clear();
    }
    m_ServiceLog.clear();
    // The window goes after the pages, the tray icon and the owned windows, since those were set
    // up on it.
    DestroyWindow();
    m_bExitSequenceRun = 0;
    m_bLocked = 0;
    return 1;
}

int CMainWindow::DestroyWindow() {
    CWindowsUICtrl* manager = GetApplicationObjects().m_pSkinManager;
    // Only the window itself is destroyed by a call; the pointers to the band, the label and the
    // buttons are just cleared, so that nothing uses them afterwards.
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pBandLabel = nullptr;
    m_pCaptionLabel = nullptr;
    m_Buttons.clear();
    // The menu bar used the menu's actions: the menu goes after the window.
    m_pMenu.reset();
    return 1;
}

// Detaches the clock timer and the status callback. OnServiceStatus holds the same mutex for its
// whole run, so taking it here waits for a report in progress; a report that gets the mutex
// afterwards sees m_bActive at 0 and leaves.
void CMainWindow::StopPeriodicWork() {
    const int locked = UIWaitForMutex(*m_pMutex, INFINITE);
    m_bActive = 0;
    CApplicationObjects& objects = GetApplicationObjects();
    if (objects.m_pApplicationEnv != nullptr && objects.m_pApplicationEnv->m_CallBackList != nullptr)
        objects.m_pApplicationEnv->m_CallBackList->RemoveCallBack(kTimerName);
    if (objects.m_pTessmorService != nullptr)
        objects.m_pTessmorService->SetStatusCallback(nullptr, nullptr);
    // This class takes the results 0 and 1 to mean that the mutex is held. The detaching above is
    // done on any result, the unlock only if the mutex was taken.
    if (locked == 0 || locked == 1)
        m_pMutex->Unlock();
}

void CMainWindow::WaitForStatusReports() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    if (service == nullptr)
        return;
    // A report taken before the callback was detached may still be on its way: it finds the
    // window inactive, but it must end before the window goes.
    while (service->GetStatusReportsRunning() > 0) {
        UIServeCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// ---- operations ----

int CMainWindow::Show() {
    // Refused before Init has finished and once Uninit has begun. The timer and the status
    // callback are attached not here but in OnShow.
    if (!m_bCreated.load())
        return 0;
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    return 1;
}

HWND CMainWindow::GetHwnd() {
    return m_pWindow != nullptr ? m_pWindow->GetHwnd() : nullptr;
}

int CMainWindow::FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                                  int includeReserved) {
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return ::FillMerchantList(GetApplicationObjects().m_pMerchantManage, listBox, comboBox, includeReserved);
}

int CMainWindow::ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) {
    // Without the leading :: this method would call itself without end, since the free function
    // takes the same two arguments.
    return ::ClearMerchantList(listBox, comboBox);
}

// Null means an unknown name or a window whose init has not stored its object yet. The caller has
// to know the class behind the name and cast to it.
void* CMainWindow::GetOwnedWindow(const std::wstring& name) {
    for (OwnedWindow& window : m_OwnedWindows) {
        if (window.name == name)
            return window.object;
    }
    return nullptr;
}

CTessmorServiceWindow* CMainWindow::GetServiceWindow() {
    return static_cast<CTessmorServiceWindow*>(GetOwnedWindow(kTessmorServiceWindow));
}

CLockWindow* CMainWindow::GetLockWindow() {
    return static_cast<CLockWindow*>(GetOwnedWindow(kLockWindow));
}

// Returns what the window's own Show returns, or 0 when the name is unknown or the window is not
// built.
int CMainWindow::ShowOwnedWindow(const std::wstring& name) {
    for (OwnedWindow& window : m_OwnedWindows) {
        if (window.name == name && window.object != nullptr)
            return window.show(window.object);
    }
    return 0;
}

// Each way out returns 1, so the result does not tell whether the system was locked. Without a
// lock password a message appears and the main window stays visible.
int CMainWindow::Lock() {
    CSystemConfig* config = GetApplicationObjects().m_pSystemConfig;
    if (config == nullptr || config->GetTessmorLockPassword().empty()) {
        UIMessageBox(GetHwnd(), kNoLockPassword, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    CLockWindow* lockWindow = GetLockWindow();
    if (lockWindow == nullptr)
        return 1;
    // Set before the lock window shows, so that from then on BringUp leads to the lock window and
    // not to the hidden main window.
    m_bLocked = 1;
    m_pWindow->SetVisible(0);
    lockWindow->Show();
    return 1;
}

int CMainWindow::Unlock() {
    m_bLocked = 0;
    if (m_pWindow != nullptr) {
        m_pWindow->SetVisible(1);
        m_pWindow->BringToFront();
    }
    return 1;
}

int CMainWindow::IsTrayIconShown() {
    return m_pTrayIcon && m_pTrayIcon->IsShown() ? 1 : 0;
}

int CMainWindow::Exit() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    // The question is asked only while the service state is 1. A refusal returns 1 as well, so the
    // caller cannot tell it from an exit.
    if (service != nullptr && service->GetServiceState() == 1 &&
        UIMessageBox(GetHwnd(), kExitQuestion, kMessageCaption, MB_YESNO) != IDYES)
        return 1;
    // Runs before the quit is posted, so that the detaching is tried while the main loop still
    // exists.
    ExitSequence();
    // The main loop ends; the payment service is neither stopped nor started.
    CUIQuitTargetScope scope(m_pWindow);
    UIPostQuitMessage(0);
    return 1;
}

// Works under the mutex like StopPeriodicWork, but also hides the tray icon and pauses. If the
// mutex cannot be taken it changes nothing and leaves m_bExitSequenceRun unset, so that Uninit
// does the detaching.
int CMainWindow::ExitSequence() {
    if (!m_pMutex)
        return 1;
    const int locked = UIWaitForMutex(*m_pMutex, INFINITE);
    if (locked != 0 && locked != 1)
        return 1;
    m_bActive = 0;
    HideTrayIcon();
    CApplicationObjects& objects = GetApplicationObjects();
    if (objects.m_pApplicationEnv != nullptr && objects.m_pApplicationEnv->m_CallBackList != nullptr)
        objects.m_pApplicationEnv->m_CallBackList->RemoveCallBack(kTimerName);
    if (objects.m_pTessmorService != nullptr)
        objects.m_pTessmorService->SetStatusCallback(nullptr, nullptr);
    m_bExitSequenceRun = 1;
    // The mutex stays held during the pause: a report that comes in meanwhile waits for it and
    // then finds the window inactive.
    Pause(kExitPauseMs);
    m_pMutex->Unlock();
    return 1;
}

int CMainWindow::StartUpdater() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    if (env == nullptr)
        return 0;
    // The free function is given m_StartProgram, so SetProgramStarter decides how the updater is
    // launched.
    return ::StartUpdater(m_StartProgram, env->GetProgramPath());
}

int CMainWindow::AskOpenService() {
    const std::wstring question =
        std::wstring(kOpenServiceQuestionHead) + BRISQ_SERVICE_TELEPHONE + kOpenServiceQuestionTail;
    if (UIMessageBox(GetHwnd(), question, kMessageCaption, MB_YESNO) != IDYES)
        return 1;
    // The service-order window belongs to the hub and is reached through it; if either is missing,
    // a yes shows nothing.
    if (auto* hub = static_cast<CQualyApplyWindow*>(GetOwnedWindow(kQualyApplyWindow))) {
        if (auto* orders = hub->GetServiceOrderWindow())
            orders->Show();
    }
    return 1;
}

// Looks first for a table row with a window, then handles the commands that need something else.
// Command_QualyApply has its case here because no menu row carries it. Unknown ids do nothing and
// also return 1.
int CMainWindow::RunCommand(int commandId) {
    for (const MenuItem& item : kMenuItems) {
        // Rows without a window are passed over, so their ids go on to the switch and a
        // separator's 0 does not match.
        if (item.window != nullptr && item.id == commandId) {
            ShowOwnedWindow(item.window);
            return 1;
        }
    }
    switch (commandId) {
    case Command_Lock:
        return Lock();
    case Command_Exit:
        return Exit();
    case Command_FundCollect:
        UIMessageBox(GetHwnd(), kComingSoon, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    case Command_OpenService:
        return AskOpenService();
    case Command_QualyApply:
        ShowOwnedWindow(kQualyApplyWindow);
        return 1;
    case Command_Update:
        StartUpdater();
        return 1;
    default:
        return 1;
    }
}

int CMainWindow::OnCommand(CWindowsUI_Window*, int, WPARAM wParam, LPARAM, void* context) {
    auto* self = static_cast<CMainWindow*>(context);
    // Only the low 16 bits carry the id: 0x00010005 gives 5.
    const int commandId = int(LOWORD(wParam));
    // The pop-up menu is asked first, and an id it takes does not reach RunCommand.
    if (self->m_pPopMenu && self->m_pPopMenu->OnCommand(WM_COMMAND, commandId))
        return 1;
    self->RunCommand(commandId);
    return 1;
}

void CMainWindow::OnShow(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CMainWindow*>(context);
    CApplicationObjects& objects = GetApplicationObjects();
    // The list gets this object's address as a number, and OnClockTimer turns it back into a
    // pointer. The entry must therefore be removed before the object goes, which ExitSequence and
    // StopPeriodicWork do.
    if (objects.m_pApplicationEnv != nullptr && objects.m_pApplicationEnv->m_CallBackList != nullptr)
        objects.m_pApplicationEnv->m_CallBackList->AddCallBack(kTimerName, reinterpret_cast<uintptr_t>(self),
                                                               OnClockTimer);
    if (objects.m_pTessmorService != nullptr) {
        // The callback is set before the poll is requested, so that the poll's report has a
        // receiver.
        objects.m_pTessmorService->SetStatusCallback(OnServiceStatus, self);
        objects.m_pTessmorService->RequestStatusPoll();
    }
    if (objects.m_pTessmorUser != nullptr) {
        // With nickname A and mobile 123 the prefix is followed by A(123). The text is kept in the
        // window even if there is no status bar page to show it.
        self->m_StatusUserText = kUserPrefix + objects.m_pTessmorUser->GetUserNickname() + L"(" +
                                 objects.m_pTessmorUser->GetUserMobile() + L")";
        if (self->m_pStatusBarPage)
            self->m_pStatusBarPage->SetUserText(self->m_StatusUserText);
    }
    self->AddServiceLog(kWelcome);
    // Starts at 0, so the tray icon appears only if the setting can be read and is 1.
    int taskBarIcon = 0;
    if (objects.m_pSystemConfig != nullptr && objects.m_pSystemConfig->GetTessmorTaskBarICO(taskBarIcon) &&
        taskBarIcon == 1)
        self->UpdateTrayIcon();
    // From here on reports and timer ticks are acted on; while the flag is 0, OnServiceStatus and
    // OnClockTimer turn them away.
    self->m_bActive = 1;
    self->m_bExitSequenceRun = 0;
    // On the first run the wizard opens beside the main window once that is on the screen.
    if (objects.m_pConfigFile != nullptr && objects.m_pConfigFile->IsFirstRun() == 1)
        self->Post([self] { self->ShowOwnedWindow(kWizardWindow); });
}

// Closing asks no question and does not run ExitSequence, unlike the exit command. The callbacks
// are then detached by Uninit, through StopPeriodicWork.
int CMainWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}

// ---- service log ----

int CMainWindow::AddServiceLog(const std::wstring& text) {
    {
        // A line from the user-interface thread goes through the queue too, so that lines keep the
        // order in which they came in.
        std::lock_guard<std::mutex> guard(m_LogLock);
        m_PendingLog.push_back(text);
    }
    // The page and m_ServiceLog are written on the user-interface thread: a worker posts the flush
    // and goes on without waiting.
    if (UIIsUIThread())
        FlushServiceLog();
    else
        Post([this] { FlushServiceLog(); });
    return 1;
}

// Takes one line at a time and lets go of the lock before writing it, so other threads can add
// lines meanwhile. Those are written in the same loop, and a flush that was posted for them finds
// the queue empty and ends.
void CMainWindow::FlushServiceLog() {
    for (;;) {
        std::wstring line;
        {
            std::lock_guard<std::mutex> guard(m_LogLock);
            if (m_PendingLog.empty())
                return;
            line = std::move(m_PendingLog.front());
            m_PendingLog.pop_front();
        }
        WriteServiceLogLine(line);
    }
}

void CMainWindow::WriteServiceLogLine(const std::wstring& text) {
    // The page shows the line with its time; the window keeps the same 30 lines without it.
    if (m_pServiceInfoPage)
        m_pServiceInfoPage->AddLine(text);
    // At 30 lines the oldest is removed before the new one is added, so the count goes from 30 to
    // 29 and back and does not pass 30.
    if (m_ServiceLog.size() >= size_t(kServiceLogLines))
        m_ServiceLog.pop_front();
    if (text.empty())
        return;
    m_ServiceLog.push_back(text);
}

std::vector<std::wstring> CMainWindow::GetServiceLog() {
    // Lines still in the queue are written first, so that the copy includes them. m_ServiceLog has
    // no lock of its own, so call this on the user-interface thread.
    FlushServiceLog();
    return std::vector<std::wstring>(m_ServiceLog.begin(), m_ServiceLog.end());
}

// ---- tray icon, pop-up menu and clock ----

int CMainWindow::UpdateTrayIcon() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    if (!m_pTrayIcon || service == nullptr)
        return 1;
    const int state = service->GetServiceState();
    // Keeps the index inside the four entries of kTrayItemByState. State 1 shows ServiceStart; a
    // number outside 0 to 3 leaves the icon as it is.
    if (state >= 0 && state <= 3)
        m_pTrayIcon->ShowItem(kTrayItemByState[state]);
    return 1;
}

// UpdateTrayIcon would make a hidden icon appear, so status reports come through here and change
// only an icon that is already shown.
int CMainWindow::RefreshTrayIcon() {
    if (m_pTrayIcon && m_pTrayIcon->IsShown())
        UpdateTrayIcon();
    return 1;
}

int CMainWindow::HideTrayIcon() {
    if (m_pTrayIcon)
        m_pTrayIcon->Hide();
    return 1;
}

void CMainWindow::OnUserMessage(CWindowsUI_Window*, UINT message, WPARAM wParam, LPARAM lParam,
                                void* context) {
    // The tray icon was set up on this window, so the window's user messages are passed to it; it
    // holds the click handlers set in CreateTrayIcon.
    auto* self = static_cast<CMainWindow*>(context);
    if (self->m_pTrayIcon)
        self->m_pTrayIcon->OnMessage(message, wParam, lParam);
}

// Both the double click on the tray icon and the pop-up's show command lead here. While the system
// is locked they bring up the lock window, so the main window stays hidden until Unlock.
int CMainWindow::BringUp() {
    if (!m_bLocked) {
        if (m_pWindow != nullptr) {
            m_pWindow->SetVisible(1);
            m_pWindow->BringToFront();
        }
        return 1;
    }
    if (CLockWindow* lockWindow = GetLockWindow()) {
        lockWindow->Show();
        if (lockWindow->GetWindow() != nullptr)
            lockWindow->GetWindow()->BringToFront();
    }
    return 1;
}

void CMainWindow::OnTrayDoubleClick(CTaskBarCtrl*, HWND, const std::wstring&, void* context) {
    static_cast<CMainWindow*>(context)->BringUp();
}

void CMainWindow::OnTrayRightClick(CTaskBarCtrl*, HWND, const std::wstring&, void* context) {
    auto* self = static_cast<CMainWindow*>(context);
    if (self->m_pPopMenu)
        self->m_pPopMenu->Show();
}

void CMainWindow::OnPopMenuCommand(CPopMenuCtrl*, HWND, int commandId, const std::wstring&, void* context) {
    auto* self = static_cast<CMainWindow*>(context);
    switch (commandId) {
    case PopMenu_Show:
        self->BringUp();
        break;
    case PopMenu_Website: {
        std::wstring webset;
        // The address is read from the configuration at each click and not kept by the window.
        if (CSystemConfig* config = GetApplicationObjects().m_pSystemConfig)
            config->GetTessmorWebset(webset);
        ShellOpenUrl(webset, 0);
        break;
    }
    case PopMenu_Suggest:
        self->ShowOwnedWindow(kSuggestWindow);
        break;
    case PopMenu_Exit:
        // Takes the same way as the menu bar's exit, with its question while the service state is
        // 1.
        self->Exit();
        break;
    default: // the pop-up's "检查更新" has no action
        break;
    }
}

// Both arguments are addresses passed as numbers: the first of a SYSTEMTIME, the second of the
// window registered in OnShow. A tick without a time, or one outside the active period, is
// ignored.
void CMainWindow::OnClockTimer(uintptr_t argument, uintptr_t context) {
    auto* self = reinterpret_cast<CMainWindow*>(context);
    if (!self->m_bCreated.load() || !self->m_bActive.load() || argument == 0)
        return;
    const SYSTEMTIME& now = *reinterpret_cast<const SYSTEMTIME*>(argument);
    // Month, day and time are padded to two digits, so 9:05:03 is written 09:05:03. With a
    // four-digit year the text has 19 characters.
    self->m_StatusTimeText = FormatText(64, L"%d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay,
                                        now.wHour, now.wMinute, now.wSecond);
    if (self->m_pStatusBarPage)
        self->m_pStatusBarPage->SetTimeText(self->m_StatusTimeText);
}

// ---- the guard ----

int CMainWindow::OnServiceStatus(int started, int state, int, std::wstring merchantID,
                                 const std::vector<std::wstring>& recentTrades,
                                 const std::vector<std::wstring>&, void* context) {
    // Handles one report from start to end under the mutex: the guard, then the totals, then the
    // posted display work. A restart sends its reports through this same method on the same
    // thread, so the mutex must let its holder take it again.
    auto* self = static_cast<CMainWindow*>(context);
    // Tested before the mutex is touched, because Uninit clears this flag first and removes the
    // mutex later.
    if (!self->m_bCreated.load())
        return 0;
    const int locked = UIWaitForMutex(*self->m_pMutex, INFINITE);
    if (locked != 0 && locked != 1)
        return 1;
    // Tested once the mutex is held, since ExitSequence or StopPeriodicWork may have run while
    // this report was waiting for it.
    if (!self->m_bActive.load()) {
        self->m_pMutex->Unlock();
        return 1;
    }
    if (started == 1)
        self->Guard(started, state, merchantID);
    // The totals are counted here, in full, off the user-interface thread and through the database
    // engine's worker connection: the refresh there only shows them.
    if (self->m_pBaseInfoPage)
        self->m_pBaseInfoPage->UpdateReportTotals();
    // Pages and icon are refreshed on the user-interface thread; nothing here waits for it.
    self->Post([self, merchantID, recentTrades] {
        // The posted function holds its own copies of the id and the trades, because it may run
        // after this call has returned and the caller's list is gone.
        self->RefreshPages(merchantID, recentTrades);
        self->RefreshTrayIcon();
    });
    self->m_pMutex->Unlock();
    return 1;
}

// Counts error reports in a row: state 3 adds a step and any other state goes back to 0. If the
// step were 10 and the threshold 30, the third error report in a row would reach it, while 3, 3,
// 1, 3 would end at 10.
int CMainWindow::Guard(int, int state, const std::wstring& merchantID) {
    if (state == 3)
        m_nGuardErrorCount += kGuardErrorStep;
    else
        m_nGuardErrorCount = 0;
    if (m_nGuardErrorCount < m_nGuardThreshold)
        return 1;
    // Stays 0 without a configuration, which counts as the guard being off.
    int guardOn = 0;
    if (CSystemConfig* config = GetApplicationObjects().m_pSystemConfig)
        config->GetTessmorServiceGuard(guardOn);
    if (guardOn == 1)
        RestartService(merchantID);
    // Counting starts again whether or not a restart was made, so after a failed restart a new run
    // of error reports is needed before the next attempt.
    m_nGuardErrorCount = 0;
    return 1;
}

// Logs the service out, signs in again with the current account and starts the merchant's service,
// with pauses between the steps. Called from Guard, it runs with the mutex held, so teardown and
// GetGuardErrorCount wait until it ends. It returns 1 only if both InitService and
// StartMerchantService succeed.
int CMainWindow::RestartService(const std::wstring& merchantID) {
    CApplicationObjects& objects = GetApplicationObjects();
    CTessmorService* service = objects.m_pTessmorService;
    if (service == nullptr)
        return 0;
    std::wstring error;
    // The logout and the start report their states through this same callback on this thread.
    service->LogoutService(1, error);
    AddServiceLog(kRestarting);
    Pause(kRestartLogoutPauseMs);
    int accountID = 0;
    std::wstring sessionID, mobile, certificate;
    ReadAccount(accountID, sessionID, mobile, certificate);
    std::wstring renewed;
    const int initialised = service->InitService(accountID, sessionID, mobile, certificate, renewed, error);
    // A renewed certificate is kept even if InitService failed, since the test does not look at
    // its result.
    if (!renewed.empty() && objects.m_pTessmorUser != nullptr)
        objects.m_pTessmorUser->SetUserCertificat(renewed);
    int restarted = 0;
    if (initialised) {
        Pause(kRestartStartPauseMs);
        if (service->StartMerchantService(merchantID, error)) {
            // Success is logged only after this further pause; a failed start is logged at once.
            Pause(kRestartStartPauseMs);
            restarted = 1;
        }
    }
    AddServiceLog(restarted ? kRestarted : kRestartFailed);
    return restarted;
}

// Waits for a report in progress, which may include a whole restart with its pauses. Before Init
// and after Uninit there is no mutex, and the number is read directly.
uint32_t CMainWindow::GetGuardErrorCount() {
    if (!m_pMutex)
        return m_nGuardErrorCount;
    const int locked = UIWaitForMutex(*m_pMutex, INFINITE);
    const uint32_t count = m_nGuardErrorCount;
    if (locked == 0 || locked == 1)
        m_pMutex->Unlock();
    return count;
}

void CMainWindow::RefreshPages(const std::wstring& merchantID,
                               const std::vector<std::wstring>& recentTrades) {
    // The summary shows the totals the report counted; the latest-trades page adds nothing to them.
    if (m_pBaseInfoPage)
        m_pBaseInfoPage->Refresh();
    if (m_pTradeInfoPage)
        m_pTradeInfoPage->Refresh(merchantID, recentTrades);
}

// ---- the setup wizard's targets ----

int CMainWindow::ShowMerchantWindow() {
    // The setup wizard is given this window in SetTargets and can open other windows through these
    // methods without knowing their names. Like ShowOwnedWindow, they return 0 for a window that
    // is not built.
    return ShowOwnedWindow(kMerchantWindow);
}

int CMainWindow::ShowProductWindow() {
    return ShowOwnedWindow(kProductWindow);
}

int CMainWindow::ShowPayChannelWindow() {
    return ShowOwnedWindow(kPayChannelWindow);
}

int CMainWindow::ShowTessmorServiceWindow() {
    return ShowOwnedWindow(kTessmorServiceWindow);
}

int CMainWindow::ShowPaymentWindow() {
    return ShowOwnedWindow(kPaymentWindow);
}

int CMainWindow::ShowPromotionWindow() {
    return ShowOwnedWindow(kPromotionWindow);
}

int CMainWindow::ShowTradeActionWindow() {
    return ShowOwnedWindow(kTradeActionWindow);
}
