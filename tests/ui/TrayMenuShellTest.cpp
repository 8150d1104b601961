/*
 * Checks the tray icon, popup menu, shell calls, file dialogs, embedded browser and control hosts
 * by comparing their results with what test services and fake browser views recorded. Tray
 * messages and menu commands pass through the fixture's window, whose handlers forward them to the
 * object that tray or menu points at; that object then calls the test's callback. A test therefore
 * sets the pointer before it fires anything and clears it before its local object ends. The
 * remaining tests call the functions directly, queueing dialog answers first where a dialog is
 * involved.
 */
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestMain.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/AxHost.h"
#include "ui/ChartControl.h"
#include "ui/ControlHelpers.h"
#include "ui/PopMenuCtrl.h"
#include "ui/ShellFunctions.h"
#include "ui/TaskBarCtrl.h"
#include "ui/WebBrowserCtrl.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

class TrayMenuShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = UITestSkinManager();
        ASSERT_NE(manager, nullptr);
        window = manager->CreateWindow(5000, L"", L"BrisqPayClient", L"主窗口", nullptr, 0, 0, 400, 300);
        window->SetOnUserMessage(OnUserMessage, this);
        window->SetOnCommand(OnCommand, this);
        window->Show(0);
    }
    void TearDown() override {
        manager->DestroyControl(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void OnUserMessage(CWindowsUI_Window*, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
        auto* self = static_cast<TrayMenuShellTest*>(context);
        // The window can receive messages in tests that have no tray, where the pointer stays
        // null.
        if (self->tray) {
            self->tray->OnMessage(message, wParam, lParam);
        }
    }
    static int OnCommand(CWindowsUI_Window*, int, WPARAM wParam, LPARAM, void* context) {
        auto* self = static_cast<TrayMenuShellTest*>(context);
        // The low word of wParam carries the command id, as usual for WM_COMMAND. Without a menu
        // the command counts as not handled.
        return self->menu ? self->menu->OnCommand(WM_COMMAND, int(LOWORD(wParam))) : 0;
    }
    static void OnTray(CTaskBarCtrl*, HWND, const std::wstring& name, void* context) {
        static_cast<TrayMenuShellTest*>(context)->events.push_back(name);
    }

    // A member, so it exists before SetUp creates the window and is still there when TearDown
    // destroys it.
    CUITestServices services;
    CWindowsUICtrl* manager = nullptr;
    CWindowsUI_Window* window = nullptr;
    // Borrowed pointers to locals of the running test. TearDown destroys the window after those
    // locals are gone, so each must be null again by then.
    CTaskBarCtrl* tray = nullptr;
    CPopMenuCtrl* menu = nullptr;
    std::vector<std::wstring> events;
};

} // namespace

TEST_F(TrayMenuShellTest, TrayAddsOnceModifiesOnSwitchAndRemembersARefusedAdd) {
    CTaskBarCtrl icon;
    tray = &icon;
    ASSERT_EQ(icon.Init(window->GetHwnd()), 1);
    // Init obtains one backend, through which the test refuses requests and simulates clicks.
    ASSERT_EQ(services.trays.size(), 1u);
    CRecordingTrayBackend* backend = services.trays[0];
    ASSERT_EQ(icon.AddItem(L"RUN", L"支付服务运行中", QIcon()), 1);
    ASSERT_EQ(icon.AddItem(L"STOP", std::wstring(100, L'停'), QIcon()), 1);
    // Names are unique: a second "RUN" is refused.
    EXPECT_EQ(icon.AddItem(L"RUN", L"重复", QIcon()), 0);
    EXPECT_EQ(icon.ShowItem(L"NONE"), 0);
    EXPECT_EQ(icon.Hide(), 1) << "nothing shown";

    // A refused add leaves the icon hidden, and the next show asks again.
    backend->SetRefuse(1);
    EXPECT_EQ(icon.ShowItem(L"RUN"), 0);
    EXPECT_EQ(icon.IsShown(), 0);
    backend->SetRefuse(0);
    EXPECT_EQ(icon.ShowItem(L"RUN"), 1);
    EXPECT_EQ(icon.ShowItem(L"RUN"), 1);
    EXPECT_EQ(icon.ShowItem(L"STOP"), 1);
    const auto calls = backend->GetCalls();
    // Four shows of known items give three requests: the refused add, the repeated add, nothing
    // for "RUN" when it is already shown, and a modify for the switch to "STOP".
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].request, L"add");
    EXPECT_EQ(calls[1].request, L"add");
    EXPECT_EQ(calls[2].request, L"modify");
    // The tip was given with 100 characters and reaches the backend with 63.
    EXPECT_EQ(calls[2].tip, std::wstring(63, L'停'));
    EXPECT_EQ(icon.GetShownName(), L"STOP");

    // Clicks reach the owner window as message 6709 and are reported with the shown name; a
    // double click comes after its first press.
    icon.SetOnLeftClick(OnTray, this);
    icon.SetOnDoubleClick(OnTray, this);
    icon.SetOnRightClick(OnTray, this);
    backend->Click(WM_LBUTTONDOWN);
    backend->Click(WM_LBUTTONDBLCLK);
    backend->Click(WM_RBUTTONDOWN);
    // The clicks come back by way of the window's message handler, so the test runs events until
    // all three have arrived.
    ASSERT_TRUE(UITestWaitFor([&] { return events.size() == 3; }));
    EXPECT_EQ(events, (std::vector<std::wstring>{L"STOP", L"STOP", L"STOP"}));
    // Another message number is not the icon's own, and 0 says that it was not handled.
    EXPECT_EQ(icon.OnMessage(WM_USER + 1, 1, WM_LBUTTONDOWN), 0);

    // A refused removal keeps the icon counted as shown.
    backend->SetRefuse(1);
    EXPECT_EQ(icon.Hide(), 0);
    EXPECT_EQ(icon.IsShown(), 1);
    backend->SetRefuse(0);
    EXPECT_EQ(icon.Hide(), 1);
    EXPECT_EQ(icon.IsShown(), 0);
    icon.Uninit();
    tray = nullptr;
}

TEST_F(TrayMenuShellTest, MenuItemsStandInCommandOrderAndTheChoiceReachesTheOwner) {
    CPopMenuCtrl popup;
    menu = &popup;
    ASSERT_EQ(popup.Init(window->GetHwnd()), 1);
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_EQ(popup.AddItem(32830, L"退出程序", HBITMAP(), HBITMAP()), 1);
    // A separator carries an id as well, and that id alone decides where it stands.
    ASSERT_EQ(popup.AddSeparator(32829), 1);
    ASSERT_EQ(popup.AddItem(32801, L"显示主界面", picture, picture), 1);
    ASSERT_EQ(popup.AddItem(32802, L"只有一个图", picture, HBITMAP()), 1);
    EXPECT_EQ(popup.AddItem(32801, L"重复", HBITMAP(), HBITMAP()), 0);
    EXPECT_EQ(popup.Show(), 0) << "not built";
    ASSERT_EQ(popup.Build(), 1);
    const QList<QAction*> actions = popup.GetMenu()->actions();
    // Added as 32830, 32829, 32801, 32802, the entries are sorted by id when built: 32801, 32802,
    // the separator 32829, then 32830.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("显示主界面"));
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->icon().isNull()) << "one picture of two gives none";
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("退出程序"));

    std::vector<std::pair<int, std::wstring>> chosen;
    popup.SetOnCommand(
        [](CPopMenuCtrl*, HWND, int id, const std::wstring& text, void* context) {
            static_cast<std::vector<std::pair<int, std::wstring>>*>(context)->push_back({id, text});
        },
        &chosen);
    // Scheduled before Show because it acts on the popup that Show opens. Index 3 is the entry
    // with the highest id, 32830.
    UITestLater([&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        shown->actions()[3]->trigger();
        // Triggering an action from code does not close its menu, so it is hidden explicitly.
        shown->hide();
    });
    EXPECT_EQ(popup.Show(), 1);
    // The choice travels through the window's OnCommand handler to the menu, which is why the menu
    // pointer was set first.
    ASSERT_TRUE(UITestWaitFor([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen[0].first, 32830);
    EXPECT_EQ(chosen[0].second, L"退出程序");
    // An id that no entry has is left unhandled.
    EXPECT_EQ(popup.OnCommand(WM_COMMAND, 12345), 0);
    popup.DestroyMenu();
    popup.Uninit();
    menu = nullptr;
}

TEST_F(TrayMenuShellTest, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        std::wstring url;
        int asIs;
        // Expected return value; opened is compared only when this is 1.
        int result;
        std::wstring opened;
    };
    const Case cases[] = {
        {L"www.brisqpay.cn/help", 0, 1, L"http://www.brisqpay.cn/help"},
        {L"HTTPS://pay.example.cn", 0, 1, L"HTTPS://pay.example.cn"},
        {L"http://127.0.0.1:8888/tradepayment", 1, 1, L"http://127.0.0.1:8888/tradepayment"},
        {L"file:///etc/passwd", 1, 0, L""},
        {L"javascript:alert(1)", 1, 0, L""},
    };
    for (const Case& c : cases) {
        // The record grows over all cases, so each one is measured against the count before its
        // own call.
        const size_t before = services.shell.GetOpened().size();
        EXPECT_EQ(ShellOpenUrl(c.url, c.asIs), c.result) << std::string(c.url.begin(), c.url.end());
        const auto opened = services.shell.GetOpened();
        if (c.result) {
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back(), c.opened);
        } else {
            EXPECT_EQ(opened.size(), before);
        }
    }
    EXPECT_EQ(ShellOpenMail(L"service@brisqpay.cn"), 1);
    EXPECT_EQ(services.shell.GetOpened().back(), L"mailto:service@brisqpay.cn");
    // A path to a program is refused, even with an owner window given.
    EXPECT_EQ(ShellOpen(L"/usr/bin/xterm", window->GetHwnd()), 0);
}

TEST_F(TrayMenuShellTest, DialogsPassTheirAnswersAndTheSaveExtension) {
    std::wstring path = L"kept";
    services.fileDialogs.QueuePath(L"");
    EXPECT_EQ(
        SelectOpenFile(window->GetHwnd(), L"导入", L"/tmp", L"文本文件(*.txt)|*.txt|全部|*.*", 17, path), 0);
    EXPECT_EQ(path, L"kept");
    // The 17 in the call is the length of filter to use: 4 characters of name, 7 of bracketed
    // pattern, 1 bar and 5 of "*.txt". The entry for all files lies beyond it.
    ASSERT_EQ(services.fileDialogs.GetAsked().back().filter, L"文本文件(*.txt)|*.txt");

    std::wstring extension = L"old";
    services.fileDialogs.QueuePath(L"/tmp/导出/record.2020.xls");
    ASSERT_EQ(SelectSaveFile(window->GetHwnd(), L"导出", L"/tmp", L"网页(*.html)|*.html", path, extension),
              1);
    EXPECT_EQ(path, L"/tmp/导出/record.2020.xls");
    // Only the part after the last dot counts, so "2020" is not taken as part of the extension.
    EXPECT_EQ(extension, L"xls");
    // The dot stands in the folder name here, and must not make "0/record" the extension.
    services.fileDialogs.QueuePath(L"/tmp/v1.0/record");
    ASSERT_EQ(SelectSaveFile(window->GetHwnd(), L"导出", L"/tmp", L"", path, extension), 1);
    EXPECT_EQ(extension, L"") << "a name typed without an extension";

    services.fileDialogs.QueuePath(L"/tmp/账单");
    ASSERT_EQ(BrowseForFolder(L"选择文件夹", window->GetHwnd(), path), 1);
    EXPECT_EQ(path, L"/tmp/账单");
}

TEST_F(TrayMenuShellTest, EmbeddedBrowserCallsScriptsInTheSystemsOrderAndClosesOnNewWindow) {
    // Must stand before the browser is created, so that Create receives a fake view.
    CFakeBrowserScope fakes;
    int closes = 0;
    window->SetOnClose(
        [](CWindowsUI_Window*, void* context) {
            ++*static_cast<int*>(context);
            return 0;
        },
        &closes);
    CWebBrowserCtrl browser;
    ASSERT_EQ(browser.Create(RECT{10, 10, 390, 290}, window->GetHwnd()), 1);
    ASSERT_EQ(fakes.views.size(), 1u);
    CFakeBrowserView* view = fakes.views[0];
    // RECT holds edges while QRect holds a size: 390 - 10 gives 380 and 290 - 10 gives 280.
    EXPECT_EQ(browser.GetBrowserWindow()->geometry(), QRect(10, 10, 380, 280));
    int completes = 0;
    browser.SetOnDocumentComplete([](CWebBrowserCtrl*, void* context) { ++*static_cast<int*>(context); },
                                  &completes);
    ASSERT_EQ(browser.Navigate(L"file:///Resource/DefaultPage.html"), 1);
    view->FinishLoad();
    // Navigate alone does not report completion; the handler runs when the view finishes loading.
    EXPECT_EQ(completes, 1);

    view->SetScriptFunction(L"Join", [](const std::vector<std::wstring>& args, std::wstring& result) {
        // Joins the arguments in the order they arrive, which makes that order visible in the
        // result.
        result = args.at(0) + L"," + args.at(1);
        return true;
    });
    std::wstring result;
    ASSERT_EQ(browser.CallScript(L"Join", {L"a", L"b"}, result), 1);
    // CallScript hands its arguments over last first: {a, b} arrives as b, a.
    EXPECT_EQ(result, L"b,a");
    // A function the page does not have gives 0.
    EXPECT_EQ(browser.CallScript(L"GetTradeStatus", {}, result), 0);

    // A new window: a web address goes to the desktop, anything else is dropped; the window
    // holding the browser is asked to close either way.
    view->RequestNewWindow(L"https://pay.example.cn/order");
    view->RequestNewWindow(L"file:///etc/passwd");
    // Both requests ask the window to close, including the one whose address is dropped.
    ASSERT_TRUE(UITestWaitFor([&] { return closes == 2; }));
    EXPECT_EQ(services.shell.GetOpened(), std::vector<std::wstring>{L"https://pay.example.cn/order"});
}

TEST_F(TrayMenuShellTest, HostsMakeAChartAndABrowserAndDestroyThem) {
    CFakeBrowserScope fakes;
    CChartControl* chart = nullptr;
    CAxHostWindow* host = nullptr;
    ASSERT_EQ(CreateChartHost(window->GetHwnd(), RECT{20, 10, 380, 200}, &chart,
                              WS_CHILD | WS_VISIBLE | WS_BORDER, &host),
              1);
    ASSERT_NE(chart, nullptr);
    // Edges turned into a size again: 380 - 20 is 360 and 200 - 10 is 190.
    EXPECT_EQ(host->window->geometry(), QRect(20, 10, 360, 190));
    EXPECT_TRUE(host->window->isVisible());
    EXPECT_EQ(chart->SetEnabled(1), 1);
    EXPECT_EQ(chart->SetChartType(2), 1);
    // Takes the addresses of both pointers and nulls them, so no stale pointer stays behind and
    // host can be used again below.
    EXPECT_EQ(DestroyAxHost(&host, &chart), 1);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(chart, nullptr);

    CBrowserView* browser = nullptr;
    ASSERT_EQ(CreateWebBrowserHost(window->GetHwnd(), RECT{5, 12, 370, 190},
                                   L"http://news.example.cn/wap.html", &browser, WS_CHILD | WS_VISIBLE,
                                   &host),
              1);
    ASSERT_EQ(fakes.views.size(), 1u);
    // Creating the host already navigates to the given address, exactly once.
    EXPECT_EQ(fakes.views[0]->navigations, std::vector<std::wstring>{L"http://news.example.cn/wap.html"});
    EXPECT_EQ(DestroyAxHost(&host, &browser), 1);
    EXPECT_EQ(browser, nullptr);
}
