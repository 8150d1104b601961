// Transfer window benchmark: a pass of 1000 tasks through the window against the payment-service
// stand-in program with the window's pauses at zero, against the same requests sent straight
// through the payment-service engine in the same run (half before each pass, half after; best of
// three rounds); and 10,000 tasks imported into the task list and drawn, against the same rows put
// into the list view directly. Prints the times and ratios.
// Run by hand (offscreen): build/default/bench/transfer_bench [tasks] [rows]

#include "database/DataBaseEngine.h"
#include "foundation/TextHelpers.h"
#include "protocol/NetWorkEngine_PaymentServer.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/ControlHelpers.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TransferWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {

const std::wstring kStartQuestion = L"确定要开始处理转账任务吗?";
const std::wstring kPassDone = L"转账任务操作完毕,转账信息已保存,请检查处理结果.";

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window test's world (cloud stand-in, merchant manager, skin, scripted services, shared
// objects) for a program of its own.
class CBenchWorld : public CWindowFixture {
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using CWindowFixture::mainWindow;
    using CWindowFixture::manage;
    using CWindowFixture::objects;
    using CWindowFixture::seed;
    using CWindowFixture::SeedMerchant;
    using CWindowFixture::services;
    using CWindowFixture::skin;
};

std::wstring WriteImport(const std::filesystem::path& path, int count, const wchar_t* account) {
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < count; ++i)
        file << WideToNarrow(
                    FormatText(200, L"基准商户|支付宝账户余额|%d.50|账户唯一标识转账|%ls%05d|NULL|基准转账",
                               1 + i % 500, account, i))
             << "\r\n";
    return Utf8ToWide(path.string());
}

} // namespace

int main(int argc, char** argv) {
    const int tasks = argc > 1 ? atoi(argv[1]) : 1000;
    const int rows = argc > 2 ? atoi(argv[2]) : 10000;
    UITestPrepareEnvironment();
    QApplication app(argc, argv);
    UITestConfigureApplication();
    int result = 0;
    {
        CBenchWorld world;
        world.Start();
        CPaymentServiceRunner runner;
        if (!world.skin || !runner.Init()) {
            fprintf(stderr, "the test world could not be made\n");
            return 1;
        }
        world.objects.m_pTessmorService = &runner.service;
        const std::wstring merchant = world.SeedMerchant(L"基准商户");
        int code = 0;
        world.seed.SetPayChannel(77, L"S-0077", L"TESSMORCLIENT", merchant, 1, L"APP", L"K", L"P1", L"P2",
                                 L"P3", L"", 0, 0, 0, 1, code);
        world.manage.LoadMerchantList();
        std::wstring error;
        if (!runner.StartFor(merchant, error)) {
            fprintf(stderr, "the payment service did not start: %s\n", WideToUtf8(error).c_str());
            return 1;
        }

        // The peer: the same three requests per transfer (submit, a waiting query, the final one)
        // straight through an engine of its own. In each round half of its transfers are made before
        // the window's pass and half after it, so that both meet the service with as many transfers
        // behind it; the best of the rounds counts for each.
        CNetWorkEngine_PaymentServer engine;
        engine.Init(nullptr);
        engine.SetServer(L"127.0.0.1", runner.Port(), L"", L"");
        engine.SetTimeout(10000);
        int peerFailures = 0;
        auto peerTransfers = [&](int from, int to) {
            return Seconds([&] {
                for (int i = from; i < to; ++i) {
                    std::wstring no, token, desc, account, name;
                    int status = 0, type = 0, bank = 0, method = 0, expire = 0;
                    double amount = 0;
                    SYSTEMTIME begin{}, end{};
                    if (!engine.SubmitTransfer(10001, L"S1", merchant, 1, 1 + i % 500 + 0.5, 1, 0,
                                               FormatText(32, L"P%05d", i), L"", L"基准转账", no, token, desc,
                                               &code))
                        ++peerFailures;
                    for (int q = 0; q < 2; ++q) {
                        if (!engine.QueryTransfer(10001, L"S1", merchant, no, token, desc, type, bank,
                                                  account, name, amount, method, expire, begin, end, status,
                                                  &code))
                            ++peerFailures;
                    }
                }
            });
        };

        CTransferWindow window;
        window.Init(&world.mainWindow);
        window.SetSleepFunction([](int) {});
        auto control = [&](int offset) {
            return UITestFindControl(window.GetWindow(), CTransferWindow::kBaseId + offset);
        };
        const std::wstring passFile = WriteImport(runner.Root() / "pass.txt", tasks, L"W");
        const std::wstring listFile = WriteImport(runner.Root() / "list.txt", rows, L"L");
        constexpr int kRounds = 3;
        double pass = 0, peer = 0, import = 0, draw = 0, direct = 0;
        int done = 0, listed = 0;
        UITestWhenShown(window.GetWindow(), [&] {
            auto* list = dynamic_cast<CWindowsUI_ListView*>(control(3));
            for (int round = 0; round < kRounds; ++round) {
                const int first = round * tasks;
                const double before = peerTransfers(first, first + tasks / 2);
                world.services.fileDialogs.QueuePath(passFile);
                UITestClick(control(8));
                world.services.messageBoxes.Expect(kStartQuestion, IDYES);
                const double one = Seconds([&] {
                    UITestClick(control(9));
                    // Waits in an event loop, as the console's own window loop does, until the pass ends.
                    QEventLoop loop;
                    QTimer poll;
                    QObject::connect(&poll, &QTimer::timeout, [&] {
                        if (world.services.messageBoxes.TakeShown(kPassDone, UITextMatch::Exact))
                            loop.quit();
                    });
                    poll.start(5);
                    loop.exec();
                });
                for (int row = 0; row < list->GetCount(); ++row)
                    done += UITestGetCell(list, row, 9) == L"成功转账" ? 1 : 0;
                window.ReleaseTasks();
                const double both = before + peerTransfers(first + tasks / 2, first + tasks);
                pass = round == 0 ? one : std::min(pass, one);
                peer = round == 0 ? both : std::min(peer, both);
            }

            world.services.fileDialogs.QueuePath(listFile);
            import = Seconds([&] { UITestClick(control(8));
        });
        draw = Seconds([&] { UITestGrabWindowImage(window.GetWindow()); });
        listed = list->GetCount();
        window.ReleaseTasks();
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
    engine.Uninit();

    // The peer of the list: the same rows put into a list view of the same columns directly.
    CWindowsUI_Window* bare = world.skin->CreateWindow(99000, L"", L"", L"peer", nullptr, 0, 0, 800, 550);
    CWindowsUI_ListView* list =
        world.skin->CreateListView(bare, 99001, L"VistaListView", LVS_REPORT, 0, 80, 800, 300);
    bare->AddControl(list);
    for (int column = 0; column < 11; ++column)
        list->InsertColumn(column, L"列", 80, column, nullptr);
    bare->Show(0);
    direct = Seconds([&] {
        for (int i = 0; i < rows; ++i) {
            int row = 0;
            list->InsertItem(i, std::to_wstring(i + 1), &row, -1, 0);
            const std::wstring texts[] = {L"----------",
                                          L"基准商户",
                                          L"支付宝",
                                          L"1.50",
                                          L"基准转账",
                                          L"账号唯一标识转账",
                                          FormatText(32, L"L%05d", i),
                                          L"",
                                          L"未提交",
                                          L""};
            int column = 1;
            for (const std::wstring& text : texts)
                list->SetItemText(row, column++, text);
        }
    });
    world.skin->DestroyControl(bare);

    printf(
        "transfer pass: %d tasks through the window in %.3f s (%.2f ms a task, best of %d), %d of %d made\n",
        tasks, pass, pass * 1000 / tasks, kRounds, done, tasks * kRounds);
    printf("  peer, the same requests through the engine: %.3f s (%.2f ms a task), %d failed; window/peer "
           "%.2f\n",
           peer, peer * 1000 / tasks, peerFailures, peer > 0 ? pass / peer : 0);
    printf("task list: %d imported rows in %.3f s (%.1f us a row), drawn in %.3f s\n", listed, import,
           import * 1e6 / (rows > 0 ? rows : 1), draw);
    printf("  peer, the same rows put into a list view directly: %.3f s; import/peer %.2f\n", direct,
           direct > 0 ? import / direct : 0);
    result = done == tasks * kRounds && listed == rows && peerFailures == 0 ? 0 : 1;
    runner.Uninit();
    world.Stop();
}
UITestReleaseSkinManager();
return result;
}
