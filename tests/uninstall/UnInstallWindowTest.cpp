// The remover's window, driven through its real widgets under the offscreen platform: the pages
// in order, the removal and what it leaves, cancelling, the other two choices, the contact field,
// dragging by the banner and the exit codes.
#include "tests/uninstall/UnInstallFixture.h"

#include "foundation/TextHelpers.h"
#include "foundation/NetworkEnvironment.h"
#include "platform/KeyStore.h"
#include "platform/SpecialFolders.h"
#include "uninstall/ApplicationEnv.h"
#include "uninstall/MainWindow.h"
#include "uninstall/PublicModule.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/SkinEditUI.h"
#include "uninstall/SkinOptionUI.h"
#include "uninstall/SkinWindowUI.h"
#include "uninstall/UnInstallHooks.h"
#include "uninstall/UnInstallProcessCtrl.h"
#include "uninstall/UnInstallSettings.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinSupportServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>

namespace fs = std::filesystem;

namespace {

// The names come in the order of kControlNames, so the expected lists must follow that order. A
// control counts only if its window is shown as well, so this needs a running, visible window.
std::vector<std::wstring> VisibleControls(CPublicModule& module) {
    std::vector<std::wstring> names;
    for (int i = 0; i < CMainWindow::kControlCount; ++i) {
        if (module.GetMainWindow()->GetControl(CMainWindow::kControlNames[i])->isVisible()) {
            names.push_back(CMainWindow::kControlNames[i]);
        }
    }
    return names;
}

// Draws the window into a picture in the build folder, replacing the one of the previous run. The
// tests here do not compare these pictures.
void SaveScreen(CPublicModule& module, const std::string& name) {
    const fs::path folder = fs::path(BRISQ_BINARY_DIR) / "uninstall-screens";
    fs::create_directories(folder);
    module.GetMainWindow()->GetWindow()->grab().save(QString::fromStdString((folder / name).string()));
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class UnInstallWindowTest : public UnInstallFixture {};

// Walks through the whole removal with the real widgets and checks it from every side: what each
// page shows, what the two servers received, which programs ended, and which files and keys are
// gone or kept. The script only collects the page lists; they are compared after the program has
// returned.
TEST_F(UnInstallWindowTest, FourPagesInOrderRemoveExactlyTheInstallation) {
    LayOutInstallation();
    // Three cases for the removal: a program that ends when asked, one that has to be forced, and
    // one with the same file name in another folder, which must be left alone.
    const int client = StartProgram(m_install / "BrisqPayClient");
    const int service = StartProgram(m_install / "BRISQPAYSERVICE", true); // ignores SIGTERM
    const int elsewhere = StartProgram(m_elsewhereClient);
    const auto before = Snapshot();

    // The download site and the support server, on loopback.
    CStandinHttpServer site;
    site.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& response) { response.body = "ok"; });
    ASSERT_TRUE(site.Start());
    CStandinSupportServer support;
    ASSERT_TRUE(support.Start());
    // Replaces the function SetUp installed, so the short times are repeated. The ports are read
    // when the remover asks for its settings, which is after both servers have started; the
    // servers are declared before the module and so outlive it.
    GetUnInstallHooks().adjustSettings = [&site, &support](UnInstallSettings& settings) {
        settings.processWaitMs = 400;
        settings.progressStepMs = 1;
        settings.downloadHost = L"127.0.0.1";
        settings.downloadPort = site.Port();
        settings.supportHost = L"127.0.0.1";
        settings.supportPort = support.Port();
    };

    std::vector<std::vector<std::wstring>> pages;
    CPublicModule module;
    // The script runs inside the window's loop, and its last click on the finish button ends that
    // loop, so RunProgram returns with the exit code.
    const int exitCode = RunProgram(module, [&](CPublicModule& m) {
        CSkinWindowUI* window = m.GetMainWindow()->GetWindow();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), QSize(587, 437));
        EXPECT_EQ(window->windowTitle(), QString::fromStdWString(L"Brisq支付系统 一键安装"));
        EXPECT_FALSE(window->windowIcon().isNull());
        EXPECT_EQ(m.GetController()->GetCurrentPage(), 0);
        EXPECT_TRUE(m.GetMainWindow()->GetOption(L"CaseReInstall")->IsSelected());
        pages.push_back(VisibleControls(m));
        SaveScreen(m, "page0.png");

        Click(m, L"CaseUnInstall");
        EXPECT_FALSE(m.GetMainWindow()->GetOption(L"CaseReInstall")->IsSelected());
        Click(m, L"ConfirmBtn");
        // The page changes within the click itself, so no waiting is needed here. Only the last
        // page depends on the worker's progress and has to be waited for.
        EXPECT_EQ(m.GetController()->GetCurrentPage(), 1);
        pages.push_back(VisibleControls(m));
        Click(m, L"CauseCbx2");
        Click(m, L"CauseCbx5");
        SaveScreen(m, "page1.png");

        Click(m, L"UnInstallBtn");
        EXPECT_EQ(m.GetController()->GetCurrentPage(), 2);
        pages.push_back(VisibleControls(m));
        SaveScreen(m, "page2.png");

        ASSERT_TRUE(WaitForPage(m, 3));
        // Gives the window a moment to handle pending events before the page is read and drawn.
        QTest::qWait(20);
        pages.push_back(VisibleControls(m));
        SaveScreen(m, "page3.png");
        // The bar is full: 476 pixels from x 54.
        EXPECT_EQ(m.GetMainWindow()->GetControl(L"ProgressMiddleImage")->geometry(),
                  QRect(QPoint(54, 263), QPoint(529, 279)));
        EXPECT_EQ(m.GetMainWindow()->GetControl(L"ProgressTailImage")->geometry().left(), 530);
        Click(m, L"FinishBtn");
    });
    EXPECT_EQ(exitCode, kUnInstallExitRemoved);

    // Fatal, because the comparisons below use all four lists and a script that stopped early
    // would have filled fewer.
    ASSERT_EQ(pages.size(), 4u);
    // The lists are compared whole, so a control left over from another page fails the test just
    // as a missing one does.
    EXPECT_EQ(pages[0],
              (std::vector<std::wstring>{L"Banner1", L"CaseLab", L"CaseReInstall", L"CaseClearRubbish",
                                         L"CaseUnInstall", L"TipBKImage", L"CaseDesc", L"TipLab",
                                         L"ConfirmBtn", L"CancelBtn", L"CloseBtn"}));
    EXPECT_EQ(pages[1], (std::vector<std::wstring>{L"Banner2", L"CauseLab", L"CauseCbx1", L"CauseCbx2",
                                                   L"CauseCbx3", L"CauseCbx4", L"CauseCbx5", L"ContactLab",
                                                   L"ContactInfo", L"UnInstallBtn", L"CloseBtn"}));
    // Neither a button nor the close control is visible here, so during the progress the window
    // can be ended only by the system's close command.
    EXPECT_EQ(pages[2], (std::vector<std::wstring>{L"Banner3", L"ProgressDesc", L"ProgressBKImage",
                                                   L"ProgressHeadImage", L"ProgressMiddleImage",
                                                   L"ProgressTailImage"}));
    EXPECT_EQ(pages[3],
              (std::vector<std::wstring>{L"Banner4", L"FinishBanner", L"FinishDesc", L"FinishBtn"}));

    // The feedback: boxes 2 and 5, the untouched contact field, signed over type and cause.
    const auto feedback = site.Requests();
    // Exactly one request is allowed, so a repeated report fails too.
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].method, "GET");
    // The boxes appear as plain "2,5", while the contact text is UTF-8 in percent form, where its
    // slash becomes %2F and its comma %2C. The value of signs belongs to exactly these inputs, so
    // choosing other boxes above needs a new expected value here.
    EXPECT_EQ(feedback[0].target,
              "/ios/datacenter.php?function=delsoft&type=uninstall_tests&cause=2,5&content="
              "&contact=QQ%2F%E7%94%B5%E8%AF%9D%2C%E5%B8%8C%E6%9C%9B%E8%83%BD%E4%B8%8E%E6%82%A8%E8%81%94"
              "%E7%B3%BB%21&signs=144f2ef152315b40950db5acd4d87281");
    // The action report: command 7 with its nine fields.
    const auto reports = support.Received();
    // Fatal, because the next line takes a reference to the first record. The list is a local
    // copy, so that reference stays valid to the end of the test.
    ASSERT_EQ(reports.size(), 1u);
    const StandinPackageRecord& report = reports[0];
    EXPECT_EQ(report.command, 7);
    EXPECT_EQ(report.status, 3);
    // The nine names are all looked up below, so this count also rules out a field nobody checks.
    // Looking up a missing name with at() throws, which fails the test.
    EXPECT_EQ(report.fields.size(), 9u);
    EXPECT_EQ(report.fields.at(L"NetWorkService"), L"6");
    EXPECT_EQ(report.types.at(L"NetWorkService"), 6);
    EXPECT_EQ(report.fields.at(L"ProductID"), L"BRISQPAY_PRODUCTID");
    EXPECT_EQ(report.fields.at(L"ProductVersion"), L"V1.1.2.5");
    // This value stands only in the Config.ini that LayOutInstallation writes into the data
    // folder, so the remover has to read it before that folder goes.
    EXPECT_EQ(report.fields.at(L"AccessChannel"), L"CH-TEST");
    EXPECT_EQ(report.fields.at(L"ActionName"), L"卸载产品");
    EXPECT_EQ(report.fields.at(L"ActionDesc"), L"UNINSTALL PRODUCT");
    std::vector<std::wstring> addresses;
    GetLocalIPList(addresses);
    // The addresses depend on the machine, so the expected value comes from the same helper the
    // product offers: the first one found, or an empty text where there is none. The hardware
    // address below is treated alike.
    EXPECT_EQ(report.fields.at(L"DeployIP"), addresses.empty() ? L"" : addresses.front());
    std::vector<std::wstring> macs;
    GetMACAddressList(macs);
    EXPECT_EQ(report.fields.at(L"DeployMAC"), macs.empty() ? L"" : macs.front());
    // Only the type is compared, since the value depends on the clock.
    EXPECT_EQ(report.types.at(L"DeployDateTime"), 2);

    // The trade database was named in the question before anything went.
    ASSERT_FALSE(m_messages.empty());
    // The full path has to appear in the first message, so the user can see which file is meant
    // before answering.
    EXPECT_NE(m_messages[0].find(Utf8ToWide(m_tradeDatabase.string())), std::wstring::npos);

    // The programs in the install folder ended (one only by SIGKILL); the one outside runs on.
    EXPECT_FALSE(IsRunning(client));
    // All three programs are children of this test process, so IsRunning can tell an ended one
    // from a running one even if nobody has collected it yet.
    EXPECT_FALSE(IsRunning(service));
    EXPECT_TRUE(IsRunning(elsewhere));

    // Exactly the installation went.
    const auto after = Snapshot();
    // The snapshots are compared in both directions: what is missing is gathered for the checks
    // below, and an entry that was not there before fails at once.
    std::map<std::string, std::string> removed;
    for (const auto& [path, kind] : before) {
        if (!after.count(path)) {
            removed[path] = kind;
        }
    }
    for (const auto& [path, kind] : after) {
        EXPECT_TRUE(before.count(path)) << "new entry " << path;
    }
    // Looks only at entries that existed before, so a path that was never laid out cannot pass as
    // removed.
    auto isRemoved = [&removed](const std::string& path) { return removed.count(path) == 1; };
    const std::string home = "home/";
    // First half of the proof: nothing went that lies outside the allowed places. rfind with
    // position 0 asks whether the path starts with the text. The slash after BrisqPay matters:
    // without it "opt/BrisqPayBackup/BrisqPayClient" would pass as expected and the loss of the
    // sibling folder would go unnoticed.
    for (const auto& [path, kind] : removed) {
        const bool expected = path.rfind("opt/BrisqPay/", 0) == 0 || path == "opt/BrisqPay" ||
                              path.rfind(home + ".local/share/BrisqPayData", 0) == 0 ||
                              path.rfind(home + ".local/share/applications/Brisq支付系统", 0) == 0 ||
                              path == home + "Desktop/Brisq支付控制台.desktop" ||
                              path == home + ".config/autostart/Brisq支付控制台.desktop" ||
                              path == home + ".config/autostart/Brisq支付系统.desktop" ||
                              path == home + ".config/autostart/Brisq支付客户端.desktop" ||
                              path.rfind("registry/", 0) == 0;
        EXPECT_TRUE(expected) << "removed " << path;
    }
    // Second half: the places themselves have to be gone. The loop above would also accept a run
    // that removed nothing.
    EXPECT_TRUE(isRemoved("opt/BrisqPay"));
    EXPECT_TRUE(isRemoved(home + ".local/share/BrisqPayData"));
    EXPECT_TRUE(isRemoved(home + ".local/share/applications/Brisq支付系统"));
    EXPECT_TRUE(isRemoved(home + "Desktop/Brisq支付控制台.desktop"));
    EXPECT_TRUE(isRemoved(home + ".config/autostart/Brisq支付控制台.desktop"));
    EXPECT_TRUE(isRemoved(home + ".config/autostart/Brisq支付系统.desktop"));
    EXPECT_TRUE(isRemoved(home + ".config/autostart/Brisq支付客户端.desktop"));
    // The traps survive.
    EXPECT_TRUE(fs::exists(m_sibling / "BrisqPayClient"));
    EXPECT_TRUE(fs::exists(m_outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(Root() / "outside2" / "precious.txt"));
    EXPECT_TRUE(fs::exists(m_elsewhereClient));
    EXPECT_TRUE(fs::exists(GetApplicationsFolder() / "other.desktop"));
    EXPECT_TRUE(fs::exists(m_home / ".config/autostart/OtherApp.desktop"));
    EXPECT_TRUE(fs::exists(m_home / "Desktop/notes.txt"));

    CKeyStore store;
    // The loop above accepts any change below registry/, so the key store is checked here key by
    // key: the product's entry and its two run values are gone, the other product's entry and run
    // value remain.
    EXPECT_FALSE(store.KeyExists(kUninstallEntryKey));
    EXPECT_TRUE(store.KeyExists(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"));
    std::string value;
    EXPECT_FALSE(store.GetString(kRunKey, "Brisq支付系统", value));
    EXPECT_FALSE(store.GetString(kRunKey, "Brisq支付客户端", value));
    EXPECT_TRUE(store.GetString(kRunKey, "OtherApp", value));
}

// Leaves the program once from the first page and once from the second. Each run has its own
// block, so the first module is destroyed before the next is created.
TEST_F(UnInstallWindowTest, CancelAndCloseRemoveNothing) {
    LayOutInstallation();
    const auto before = Snapshot();
    {
        CPublicModule module;
        EXPECT_EQ(RunProgram(module, [](CPublicModule& m) { Click(m, L"CancelBtn"); }),
                  kUnInstallExitNotRemoved);
    }
    {
        CPublicModule module;
        EXPECT_EQ(RunProgram(module,
                             [](CPublicModule& m) {
                                 Click(m, L"CaseUnInstall");
                                 Click(m, L"ConfirmBtn");
                                 Click(m, L"CloseBtn");
                             }),
                  kUnInstallExitNotRemoved);
    }
    EXPECT_EQ(Snapshot(), before);
    // The question about the trade database belongs to the removal itself, so leaving on either of
    // these pages must not show any message.
    EXPECT_TRUE(m_messages.empty());
}

// The removal may begin only after the animation, so a window closed early must leave the tree as
// it was. At 200 ms a step, ten seconds are 50 steps, and the close comes about 100 ms in, well
// before the end.
TEST_F(UnInstallWindowTest, ClosingDuringTheProgressStopsTheWorkerBeforeAnyRemoval) {
    LayOutInstallation();
    GetUnInstallHooks().adjustSettings = [](UnInstallSettings& settings) {
        settings.processWaitMs = 400;
        settings.progressStepMs = 200; // ten seconds of animation: room for a slow machine
        settings.downloadHost = L"127.0.0.1";
        settings.downloadPort = 9;
    };
    const auto before = Snapshot();
    CPublicModule module;
    const int exitCode = RunProgram(module, [](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        Click(m, L"UnInstallBtn");
        // Keeps the event loop running so that the progress really starts; a close sent straight
        // after the click would test less.
        QTest::qWait(100);
        EXPECT_EQ(m.GetController()->GetCurrentPage(), 2);
        // The system's close command.
        m.GetMainWindow()->GetWindow()->close();
    });
    EXPECT_EQ(exitCode, kUnInstallExitNotRemoved);
    // The program has returned by now, so an entry removed or added while it was ending would show
    // here as well.
    EXPECT_EQ(Snapshot(), before);
}

// The first run confirms without choosing anything, because the reinstall option is selected from
// the start. Neither choice may change the tree, and both end with the exit code for nothing
// removed.
TEST_F(UnInstallWindowTest, ReinstallOpensTheDownloadPageAndRestoreChangesNothing) {
    LayOutInstallation();
    const auto before = Snapshot();
    {
        CPublicModule module;
        EXPECT_EQ(RunProgram(module, [](CPublicModule& m) { Click(m, L"ConfirmBtn"); }),
                  kUnInstallExitNotRemoved);
    }
    ASSERT_EQ(m_openedUrls.size(), 1u);
    // Host and port are the ones SetUp put into the settings, so the address is built from them
    // and not fixed in the program.
    EXPECT_EQ(m_openedUrls[0], L"http://127.0.0.1:9/software/download.php");
    {
        CPublicModule module;
        EXPECT_EQ(RunProgram(module,
                             [this](CPublicModule& m) {
                                 Click(m, L"CaseClearRubbish");
                                 Click(m, L"ConfirmBtn");
                                 // Lets the window handle its events first, so the checks below
                                 // would notice a close that follows the click with a delay.
                                 QTest::qWait(20);
                                 // Nothing was restored, and the user is told so; the window stays.
                                 ASSERT_EQ(m_messages.size(), 1u);
                                 EXPECT_NE(m_messages[0].find(L"未做任何更改"), std::wstring::npos);
                                 EXPECT_TRUE(m.GetMainWindow()->GetWindow()->isVisible());
                                 EXPECT_EQ(m.GetController()->GetCurrentPage(), 0);
                                 // This choice leaves the window open, so the script has to end
                                 // the program itself.
                                 Click(m, L"CancelBtn");
                             }),
                  kUnInstallExitNotRemoved);
    }
    EXPECT_EQ(Snapshot(), before);
}

// The program has to end before its event loop starts. The script would set the flag from inside
// that loop, so a flag that stays false proves the loop never ran.
TEST_F(UnInstallWindowTest, WithoutTheEntryNoWindowIsShown) {
    LayOutInstallation();
    CKeyStore().DeleteKeyTree(kUninstallEntryKey);
    bool ran = false;
    CPublicModule module;
    EXPECT_EQ(RunProgram(module, [&ran](CPublicModule&) { ran = true; }), kUnInstallExitNoEntry);
    EXPECT_FALSE(ran);
    // The missing entry is told only through the exit code; no message appears.
    EXPECT_TRUE(m_messages.empty());

    // An entry without its "Language" value is no entry either.
    WriteUninstallEntry(Utf8ToWide(m_install.string()), false);
    const auto before = Snapshot();
    CPublicModule second;
    // The entry now has its other ten values, so only the missing language can be the reason for
    // this result.
    EXPECT_EQ(RunProgram(second, [&ran](CPublicModule&) { ran = true; }), kUnInstallExitNoEntry);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UnInstallWindowTest, AMissingSkinIsReportedAndEndsTheProgram) {
    LayOutInstallation();
    // Every resource fails to load, whichever number is asked for, so the start cannot get past
    // the skin.
    GetUnInstallHooks().loadResource = [](int, std::string&) { return 0; };
    CPublicModule module;
    // The script is empty because it must not be reached: the failed start ends the program before
    // its loop.
    EXPECT_EQ(RunProgram(module, [](CPublicModule&) {}), kUnInstallExitStartFailed);
    // One failure gives one message, not one for each resource that could not be read.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], L"加载皮肤数据失败!");
}

// The placeholder is ordinary text in the field, told apart for the user only by its colour.
// GetText therefore returns it, which is why an untouched field sends it along with the feedback.
TEST_F(UnInstallWindowTest, ContactFieldKeepsItsPlaceholderUntilTheUserTypes) {
    LayOutInstallation();
    CPublicModule module;
    RunProgram(module, [](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        CSkinEditUI* edit = m.GetMainWindow()->GetContactEdit();
        // Focus changes reach only the active window.
        m.GetMainWindow()->GetWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m.GetMainWindow()->GetWindow()));
        EXPECT_EQ(edit->GetText(), CMainWindow::kContactPlaceholder);
        EXPECT_EQ(edit->GetTextColor(), QColor::fromRgba(0xFF575964));

        // The click goes to the inner line edit, because that is the widget that takes the focus;
        // gaining it clears the placeholder and turns the text black.
        QTest::mouseClick(edit->GetLineEdit(), Qt::LeftButton);
        EXPECT_EQ(edit->GetText(), L"");
        EXPECT_EQ(edit->GetTextColor(), QColor::fromRgba(0xFF000000));
        // Leaving it empty brings the placeholder back.
        Click(m, L"CauseCbx1");
        EXPECT_EQ(edit->GetText(), CMainWindow::kContactPlaceholder);
        EXPECT_EQ(edit->GetTextColor(), QColor::fromRgba(0xFF575964));

        // A typed text stays after the focus leaves.
        QTest::mouseClick(edit->GetLineEdit(), Qt::LeftButton);
        QTest::keyClicks(edit->GetLineEdit(), "QQ 12345");
        Click(m, L"CauseCbx1");
        // Leaving the field puts the placeholder back only when it is empty, so both the typed
        // text and its black colour have to survive.
        EXPECT_EQ(edit->GetText(), L"QQ 12345");
        EXPECT_EQ(edit->GetTextColor(), QColor::fromRgba(0xFF000000));
        Click(m, L"CloseBtn");
    });
}

// Mouse moves are built by hand here. In a move event the changed button is none, and the held
// ones are passed separately, which is how a drag is recognized. Each global point is worked out
// from where the window stands at that moment.
TEST_F(UnInstallWindowTest, OnlyADragThatStartsOnTheBannerMovesTheWindow) {
    LayOutInstallation();
    CPublicModule module;
    RunProgram(module, [](CPublicModule& m) {
        CSkinWindowUI* window = m.GetMainWindow()->GetWindow();
        // Presses on a banner label reach the window through it.
        QWidget* banner = m.GetMainWindow()->GetControl(L"Banner1");
        QWidget* caseLabel = m.GetMainWindow()->GetControl(L"CaseLab");
        const QPoint start = window->pos();

        QTest::mousePress(caseLabel, Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), caseLabel->mapToGlobal(QPointF(40, 40)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(caseLabel, &move);
        QTest::mouseRelease(caseLabel, Qt::LeftButton, {}, QPoint(40, 40));
        // The same kind of drag on a label below the banner leaves the window where it was.
        EXPECT_EQ(window->pos(), start);

        QTest::mousePress(banner, Qt::LeftButton, {}, QPoint(100, 50));
        QMouseEvent drag(QEvent::MouseMove, QPointF(130, 70), banner->mapToGlobal(QPointF(130, 70)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(banner, &drag);
        // The window follows the pointer by the distance from the press: from (100, 50) to (130,
        // 70) is 30 to the right and 20 down.
        EXPECT_EQ(window->pos(), start + QPoint(30, 20));
        // With another button held as well the drag ends.
        QMouseEvent both(QEvent::MouseMove, QPointF(150, 90), banner->mapToGlobal(QPointF(150, 90)),
                         Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(banner, &both);
        QMouseEvent after(QEvent::MouseMove, QPointF(170, 90), banner->mapToGlobal(QPointF(170, 90)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(banner, &after);
        // The left button alone is held again in the last move, but the drag does not resume. If
        // it were still alive, the pointer would stand 70 and 40 pixels from the pressed point on
        // the banner and the window would have moved on.
        EXPECT_EQ(window->pos(), start + QPoint(30, 20));
        QTest::mouseRelease(banner, Qt::LeftButton, {}, QPoint(170, 90));
        Click(m, L"CancelBtn");
    });
}

// A refusal protects only the trade database. The removal goes on, reaches its last page and
// reports success, although the reports find no server behind the closed ports.
TEST_F(UnInstallWindowTest, DecliningTheQuestionKeepsTheTradeDatabase) {
    LayOutInstallation();
    // The hook reads this when the question comes, so setting it before the run is enough.
    m_questionAnswer = 0;
    CPublicModule module;
    const int exitCode = RunProgram(module, [](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        Click(m, L"UnInstallBtn");
        ASSERT_TRUE(WaitForPage(m, 3));
        Click(m, L"FinishBtn");
    });
    EXPECT_EQ(exitCode, kUnInstallExitRemoved);
    // The database lies deep in the data folder, so the folders above it have to stay as well,
    // while the settings and crash dumps beside them go.
    EXPECT_TRUE(fs::exists(m_tradeDatabase));
    EXPECT_FALSE(fs::exists(m_dataFolder / "Config.ini"));
    EXPECT_FALSE(fs::exists(m_dataFolder / "CrashDump"));
    EXPECT_FALSE(fs::exists(m_install));
}

} // namespace
