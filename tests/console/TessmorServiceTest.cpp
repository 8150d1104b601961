/*
 * Drives a CTessmorService through the life of the payment program: log in, serve a merchant,
 * poll, log out, end the program and take it up again after a console restart. What the service
 * should answer is scripted through control lines, and a test then checks returned texts, running
 * processes, recorded waits, status reports or database rows. Reports can arrive from the status
 * thread, so they are gathered under a lock, and a test notes how many it has seen before it
 * triggers the next change. A start has two steps in fixed order, InitService and then
 * StartMerchantService; a logout stops the serving, and ExitService ends the process.
 */
#include "console/core/TessmorService.h"

#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/MerchantMonthTables.h"
#include "database/TradeInfoTable_X.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "platform/ServiceTable.h"
#include "platform/Spawn.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinPaymentService.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/ui/UITestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <signal.h>

namespace {

namespace fs = std::filesystem;

// One call of the status callback, copied so that it can be read after the callback has returned.
// Across these tests state 0 goes with a stopped service, 1 with serving the expected merchant, 2
// with serving another merchant, and 3 with not serving or not answering. The callback's two
// string lists are not kept.
struct StatusReport {
    int started;
    int state;
    int accountID;
    std::wstring merchantID;
};

// A console's view of the payment service (CPaymentServiceRunner: its settings in a real SQLite
// database, the controller with its program folder holding a copy of the stand-in program, the
// service table and data root in the test's folder, the controller's waits turned into waits for
// what they stand for), with the controller's status reports collected.
class TessmorServiceTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body but still run TearDown. The paths
    // and the port are read after Init and copied into the fixture for short names in the tests.
    void SetUp() override {
        ASSERT_EQ(1, m_runner.Init());
        m_root = m_runner.Root();
        m_programFolder = m_runner.ProgramFolder();
        m_databaseFile = m_runner.DataBaseFile();
        m_port = m_runner.Port();
        m_service.SetStatusCallback(&TessmorServiceTest::Collect, this);
    }

    // Ends the runner while m_lock and m_reports still exist: they are declared after m_runner and
    // so are destroyed before it, and a late report would need them.
    void TearDown() override { m_runner.Uninit(); }

    int OpenConsoleDataBase(CDataBaseEngine& engine) { return m_runner.OpenDataBase(engine); }

    // Readies a further controller the way the runner readies its own, reporting into the same
    // list. It returns void because the ASSERT macros need that, and a failure leaves only this
    // helper, not the calling test.
    void Prepare(CTessmorService& service, CSystemConfig& config) {
        ASSERT_EQ(1, service.Init(nullptr, Utf8ToWide(m_programFolder.string())));
        m_runner.Prepare(service, config);
        service.SetStatusCallback(&TessmorServiceTest::Collect, this);
    }

    // Static because the service takes a plain function with a context pointer; the fixture passes
    // itself as that context. It runs on whichever thread makes the report, hence the lock.
    static int Collect(int started, int state, int accountID, std::wstring merchantID,
                       const std::vector<std::wstring>&, const std::vector<std::wstring>&, void* context) {
        auto* self = static_cast<TessmorServiceTest*>(context);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_reports.push_back({started, state, accountID, merchantID});
        return 1;
    }

    // Hands out a copy taken under the lock, so a test can index it freely while the status thread
    // goes on appending. The copy does not grow; call again to see later reports.
    std::vector<StatusReport> Reports() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }
    std::vector<int> Waits() { return m_runner.Waits(); }
    // Waits for a report of the state after the reports seen so far.
    bool WaitForState(int state, size_t after) {
        // Takes a fresh copy at each try and skips the entries before the given index. With 5
        // reports seen, only index 5 and later count, so an old report of the same state cannot
        // satisfy the wait. This works because reports are only ever appended.
        return WaitUntil([&] {
            auto reports = Reports();
            for (size_t i = after; i < reports.size(); ++i) {
                if (reports[i].state == state)
                    return true;
            }
            return false;
        });
    }

    void WriteControl(const std::vector<std::string>& lines) { m_runner.WriteControl(lines); }

    // Does both steps of a start: the login, which launches or reaches the program and returns a
    // certificate, and then the start for one merchant. The service's error text is added to the
    // failure message.
    void StartFor(CTessmorService& service, const std::wstring& merchant) {
        std::wstring certificate, error;
        ASSERT_EQ(1, service.InitService(10001, L"S1", L"13800000000", L"CERT", certificate, error))
            << WideToUtf8(error);
        EXPECT_FALSE(certificate.empty());
        ASSERT_EQ(1, service.StartMerchantService(merchant, error)) << WideToUtf8(error);
    }

    // Declared first, so it is built before the runner and outlives it; message boxes raised by
    // the controller are recorded here.
    CUITestServices m_ui;
    CPaymentServiceRunner m_runner;
    // These three references bind to members of m_runner, so m_runner has to stay declared above
    // them.
    CDataBaseEngine& m_engine = m_runner.engine;
    CSystemConfig& m_config = m_runner.config;
    CTessmorService& m_service = m_runner.service;
    fs::path m_root;
    fs::path m_programFolder;
    fs::path m_databaseFile;
    unsigned short m_port = 0;

    // Guards m_reports, which the status thread and the test thread both use.
    std::mutex m_lock;
    std::vector<StatusReport> m_reports;
};

// Takes the expected text from the protocol's own table, so the tests pin the result code and not
// its wording.
std::wstring ResultText(int code) {
    return CNetProtocol_PaymentServer::GetResultText(code);
}

} // namespace

TEST_F(TessmorServiceTest, ProcessModeStartsPollsStopsAndEnds) {
    m_service.StartStatusThread();
    ASSERT_TRUE(WaitForState(0, 0)) << "the first turn polls a stopped service";
    EXPECT_EQ(0, m_service.IsServiceRunning());

    StartFor(m_service, L"M1");
    auto programs = ProgramsIn(m_programFolder);
    ASSERT_EQ(1u, programs.size());
    // The program gets its own full path as argument zero, then the verb, the address and the port
    // from the settings.
    EXPECT_EQ((std::vector<std::string>{(m_programFolder / "BrisqPayService").string(), "/execute",
                                        "-ip=127.0.0.1", "-port=" + std::to_string(m_port)}),
              programs[0].arguments);
    EXPECT_EQ(1, m_service.IsServiceRunning());
    EXPECT_EQ(1, m_service.GetServiceState());
    EXPECT_EQ(L"M1", m_service.GetServiceMerchantID());
    EXPECT_NE(0, m_service.GetServiceStartTime().wYear);

    // Polls: the true state, then what the service scripts: another merchant, not serving, again
    // the true state.
    size_t seen = Reports().size();
    // Waits for a poll made after the start, since the earlier reports include the stopped state.
    ASSERT_TRUE(WaitForState(1, seen));
    // Counted before the script is written, so both scripted states must land at or after this
    // index.
    seen = Reports().size();
    WriteControl({"status-script=OTHER-MERCHANT,STOP"});
    ASSERT_TRUE(WaitForState(2, seen));
    ASSERT_TRUE(WaitForState(3, seen));
    auto reports = Reports();
    size_t two = seen;
    // Ends because the wait above has already seen a 2 at or after this index. The ASSERT that
    // follows keeps the read of the next entry inside the copy.
    while (reports[two].state != 2)
        ++two;
    ASSERT_LT(two + 1, reports.size());
    EXPECT_EQ(3, reports[two + 1].state) << "the states come in the order the service gave them";
    // Begins behind the scripted pair: with the 2 at index 4 and the 3 at index 5, the search for
    // the true state starts at index 6.
    ASSERT_TRUE(WaitForState(1, two + 2));
    // The copy was taken before the last wait, so its last entry may be the scripted 3 itself. The
    // started flag, account and merchant describe what the console started and do not follow the
    // scripted states.
    EXPECT_EQ(1, reports.back().started);
    EXPECT_EQ(10001, reports.back().accountID);
    EXPECT_EQ(L"M1", reports.back().merchantID);

    std::wstring error;
    // The 0 lets the logout clear the started flag as well; the guard's restart further down
    // passes 1 to keep it.
    ASSERT_EQ(1, m_service.LogoutService(0, error)) << WideToUtf8(error);
    EXPECT_EQ(0, m_service.IsServiceRunning());
    EXPECT_EQ(0, m_service.GetServiceState());
    EXPECT_EQ(L"", m_service.GetServiceMerchantID());
    seen = Reports().size();
    // Asks for a poll at once instead of waiting for the thread's next regular one.
    m_service.RequestStatusPoll();
    ASSERT_TRUE(WaitForState(0, seen));
    ASSERT_EQ(1u, ProgramsIn(m_programFolder).size()) << "a logout leaves the program running";

    EXPECT_EQ(1, m_service.ExitService(0));
    EXPECT_TRUE(ProgramsIn(m_programFolder).empty());
    EXPECT_FALSE(PortAccepts(m_port));
    auto waits = Waits();
    // The whole life of the program costs these two waits. The status thread's one-second sleeps
    // are not among them, although the thread ran throughout.
    EXPECT_EQ((std::vector<int>{10000, 3000}), waits);
    m_service.StopStatusThread();
    // Message boxes belong to failed starts; a normal run shows none.
    EXPECT_TRUE(m_ui.messageBoxes.GetShown().empty());
}

TEST_F(TessmorServiceTest, RefusedLoginAndMerchantStartEndTheProgram) {
    // Written before the login, so the program launched by InitService already finds the one
    // certificate it accepts.
    WriteControl({"certificate=GOOD"});
    std::wstring certificate, error;
    EXPECT_EQ(0, m_service.InitService(10001, L"S1", L"13800000000", L"BAD", certificate, error));
    EXPECT_EQ(ResultText(15), error);
    EXPECT_EQ(L"", certificate);
    // A refused login does not leave the freshly launched program behind: the controller shows a
    // message and ends it.
    EXPECT_TRUE(ProgramsIn(m_programFolder).empty());
    ASSERT_EQ(1u, m_ui.messageBoxes.GetShown().size());
    EXPECT_EQ(L"初始化支付服务失败!即将进行关闭", m_ui.messageBoxes.GetShown()[0].text);
    EXPECT_EQ(L"信息", m_ui.messageBoxes.GetShown()[0].caption);

    // The failed login does not block the next one, which launches the program anew. The refusal
    // now comes from the second step, for an empty merchant, and again ends the program.
    ASSERT_EQ(1, m_service.InitService(10001, L"S1", L"13800000000", L"GOOD", certificate, error));
    EXPECT_EQ(0, m_service.StartMerchantService(L"", error));
    EXPECT_EQ(ResultText(11), error);
    EXPECT_EQ(L"启动支付服务失败!即将进行关闭", m_ui.messageBoxes.LastText());
    EXPECT_TRUE(ProgramsIn(m_programFolder).empty());
    EXPECT_EQ(0, m_service.IsServiceRunning());
}

TEST_F(TessmorServiceTest, OnlyOurProgramIsKilledAndCounted) {
    // The same program in another folder, started by someone else.
    fs::path elsewhere = m_root / "elsewhere";
    PlaceProgram(elsewhere);
    unsigned short otherPort = StandinClosedPort();
    int otherPid = 0, error = 0;
    // Started directly and not through the controller, with the same name and verb but another
    // folder and port, so only the folder can tell the two programs apart.
    ASSERT_EQ(1, SpawnDetached(
                     (elsewhere / "BrisqPayService").string(),
                     {"BrisqPayService", "/execute", "-ip=127.0.0.1", "-port=" + std::to_string(otherPort)},
                     elsewhere.string(), otherPid, error));
    // Waits until the other copy listens, so it is fully up when the controller starts and ends
    // its own.
    ASSERT_TRUE(WaitUntil([&] { return PortAccepts(otherPort); }));

    StartFor(m_service, L"M1");
    EXPECT_EQ(1, m_service.ExitService(0));
    EXPECT_TRUE(ProgramsIn(m_programFolder).empty());
    EXPECT_EQ(1u, ProgramsIn(elsewhere).size()) << "a same-named program elsewhere is left alone";

    // A mode that launches nothing: the copy elsewhere does not count as our service.
    m_config.SetTessmorServiceMode(L"Manual");
    std::wstring certificate, text;
    EXPECT_EQ(0, m_service.InitService(10001, L"S1", L"13800000000", L"CERT", certificate, text));
    EXPECT_EQ(L"支付进程启动失败!", text);
    EXPECT_EQ(1u, ProgramsIn(elsewhere).size());
    // ExitService leaves this copy alone, so the test has to end it itself.
    kill(otherPid, SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return ProgramsIn(elsewhere).empty(); }));
}

TEST_F(TessmorServiceTest, AddressesThatAreNotPlainIPv4AreRefusedBeforeAnyLaunch) {
    // The address becomes part of the program's command line, so only four plain numbers of at
    // most 255 pass. The cases are an empty text, a host name, a fifth part, an added argument, a
    // number of 256, a stray quote and a whole option.
    for (const wchar_t* address : {L"", L"localhost", L"1.2.3.4.5", L"127.0.0.1 -port=1", L"127.0.0.256",
                                   L"127.0.0.1\"", L"-ip=127.0.0.1"}) {
        SCOPED_TRACE(WideToUtf8(address));
        m_config.SetTessmorServiceIP(address);
        std::wstring certificate, error;
        EXPECT_EQ(0, m_service.InitService(10001, L"S1", L"13800000000", L"CERT", certificate, error));
        EXPECT_EQ(L"支付服务地址或端口设置错误!", error);
    }
    EXPECT_TRUE(Waits().empty()) << "nothing was launched or waited for";
}

TEST_F(TessmorServiceTest, ServiceModeInstallsStartsAndStops) {
    m_config.SetTessmorServiceMode(L"Service");
    // Opens the same table folder the controller uses, so the test reads the very record the
    // controller writes.
    CServiceTable table(m_root / "registry");
    StartFor(m_service, L"M1");
    EXPECT_EQ(1, table.IsInstalled("BrisqPayService"));
    std::string program;
    std::vector<std::string> arguments;
    ASSERT_EQ(1, table.ReadRecord("BrisqPayService", program, arguments));
    // The record keeps the program apart from its arguments, so unlike a process's argument list
    // this one starts with the verb.
    EXPECT_EQ((std::vector<std::string>{"/execute", "-ip=127.0.0.1", "-port=" + std::to_string(m_port)}),
              arguments);
    int state = 0, pid = 0;
    table.Query("BrisqPayService", state, pid);
    EXPECT_EQ(CServiceTable::kRunning, state);
    EXPECT_EQ((std::vector<int>{1000, 1000, 10000}), Waits()) << "one install round, one start";
    // Each start attempt adds a 1 and then a 0, so a single start leaves one pair.
    EXPECT_EQ((std::vector<int>{1, 0}), m_runner.ManualStarts());

    std::wstring error;
    EXPECT_EQ(1, m_service.LogoutService(0, error));
    EXPECT_EQ(1, m_service.ExitService(0));
    table.Query("BrisqPayService", state, pid);
    EXPECT_NE(CServiceTable::kRunning, state);
    EXPECT_TRUE(ProgramsIn(m_programFolder).empty());
}

TEST_F(TessmorServiceTest, ServiceModeGivesUpAfterItsRounds) {
    m_config.SetTessmorServiceMode(L"Service");
    std::wstring certificate, error;
    // The program refuses to install a service on an address that is not this machine's: three
    // install runs one second apart.
    m_config.SetTessmorServiceIP(L"192.0.2.1");
    EXPECT_EQ(0, m_service.InitService(10001, L"S1", L"13800000000", L"CERT", certificate, error));
    EXPECT_EQ(L"安装支付服务失败!", error);
    EXPECT_EQ((std::vector<int>{1000, 1000, 1000}), Waits());

    // An installed service whose program cannot be started: four start attempts, then the
    // program is run to uninstall it.
    m_config.SetTessmorServiceIP(L"127.0.0.1");
    // Drops the three install waits, so the count below covers only the start attempts.
    m_runner.ClearWaits();
    CServiceTable table(m_root / "registry");
    fs::path broken = m_programFolder / "Broken";
    std::ofstream(broken) << "not a program";
    // The file can be executed while the record is installed and loses that right before
    // InitService. The controller therefore finds an installed service and goes straight to
    // starting it, which fails each time.
    fs::permissions(broken, fs::perms::owner_all);
    ASSERT_EQ(1, table.Install("BrisqPayService", broken.string(), {"/execute"}));
    fs::permissions(broken, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(0, m_service.InitService(10001, L"S1", L"13800000000", L"CERT", certificate, error));
    EXPECT_EQ(L"启动支付服务失败!", error);
    // Four attempts give four waits after them and three between them: 4 + 3 = 7, with no install
    // wait among them.
    EXPECT_EQ(std::vector<int>(7, 1000), Waits()) << "after each attempt, and between attempts";
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}), m_runner.ManualStarts());
    EXPECT_TRUE(WaitUntil([&] { return table.IsInstalled("BrisqPayService") == 0; }))
        << "the uninstall run removes the record";
}

TEST_F(TessmorServiceTest, MoneyOperationsForwardResultsAndTexts) {
    // The service is given the console's own database file, which is why the tables read at the
    // end show its work. Each transfer line names an account, a verdict, the states that
    // successive queries return, and a text; "refuse:4" makes the service answer with result code
    // 4.
    WriteControl({"trade-db=" + m_databaseFile.string(), "demo-merchant=M1", "demo-trades=3",
                  "transfer-script=6222000011112222|refuse:4||余额不足,请充值",
                  "transfer-script=6222000033334444|accept|51;51;53|"});
    StartFor(m_service, L"M1");
    SYSTEMTIME now{};
    GetNowTime(now);
    // Demo trade numbers are DEMO, the day and a four-digit serial. On 5 March 2026 the first is
    // DEMO202603050001. The trades checked below have amounts of 20 for serial 2 and 30 for serial
    // 3.
    const std::wstring day = FormatText(32, L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    const std::wstring first = L"DEMO" + day + L"0001";
    const std::wstring second = L"DEMO" + day + L"0002";
    std::wstring error;

    // 830
    std::wstring refundNo;
    ASSERT_EQ(
        1, m_service.RefundTrade(L"M1", first, L"TOKEN" + first, L"", 10.0, 0, L"顾客退货", refundNo, error))
        << WideToUtf8(error);
    EXPECT_FALSE(refundNo.empty());
    // The same trade again: the first refund went through, so this one is refused with the text of
    // result 4.
    EXPECT_EQ(0, m_service.RefundTrade(L"M1", first, L"", L"", 10.0, 0, L"再退", refundNo, error));
    EXPECT_EQ(ResultText(4), error);
    EXPECT_EQ(0, m_service.RefundTrade(L"M1", L"NOSUCH", L"", L"", 1.0, 0, L"", refundNo, error));
    EXPECT_EQ(L"交易不存在!", error);

    // 832
    int status = 0;
    double amount = 0;
    std::wstring link, token, buyer;
    ASSERT_EQ(1, m_service.QueryTrade(L"M1", second, status, link, amount, token, buyer, error));
    // 13 is the status of a trade that has not been touched; the refunded one reads 21 below.
    EXPECT_EQ(13, status);
    EXPECT_DOUBLE_EQ(20.0, amount);
    EXPECT_EQ(L"TOKEN" + second, token);
    ASSERT_EQ(1, m_service.QueryTrade(L"M1", first, status, link, amount, token, buyer, error));
    EXPECT_EQ(21, status);
    // The trade exists but belongs to M1, so asking for it as M2 gives a result of its own and not
    // the text for an unknown trade.
    EXPECT_EQ(0, m_service.QueryTrade(L"M2", first, status, link, amount, token, buyer, error));
    EXPECT_EQ(ResultText(16), error);

    // 834
    SYSTEMTIME today = now;
    // Cuts the time of day off, leaving midnight of today as the bill's day.
    today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
    ASSERT_EQ(1, m_service.DownloadBill(L"M1", 2, today, Utf8ToWide(m_root.string()), error));
    EXPECT_TRUE(fs::exists(CStandinPaymentService::BillFilePath(m_root, 2, today)));
    // SYSTEMTIME puts the day of the week third, so this is 1 January 2001, a day without trades.
    SYSTEMTIME yesterday{2001, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(0, m_service.DownloadBill(L"M1", 2, yesterday, Utf8ToWide(m_root.string()), error));
    EXPECT_EQ(L"不存在交易账单,没有交易记录!", error);

    // 835
    std::wstring desc, transferNo, transferToken;
    EXPECT_EQ(0, m_service.SubmitTransfer(L"M1", 1, 100.0, 1, 0, L"6222000011112222", L"张三", L"货款", desc,
                                          transferNo, transferToken, error));
    // A refusal speaks twice: desc carries the scripted text and error the text of the result
    // code, while no transfer number is given out.
    EXPECT_EQ(L"余额不足,请充值", desc);
    EXPECT_EQ(ResultText(4), error);
    EXPECT_EQ(L"", transferNo);
    ASSERT_EQ(1, m_service.SubmitTransfer(L"M1", 1, 88.5, 1, 0, L"6222000033334444", L"李四", L"货款", desc,
                                          transferNo, transferToken, error));
    EXPECT_FALSE(transferNo.empty());

    // 836: 51, 51, then 53 and it stays.
    std::vector<int> states;
    // Each query takes the script one step further and the last state repeats, so four queries
    // show both the steps and the staying. The outputs are declared inside the loop, so nothing is
    // carried over from the query before.
    for (int i = 0; i < 4; ++i) {
        std::wstring queriedToken, queriedDesc, account, realName;
        int type = 0, bankType = -1, method = 0, expire = 0, transferStatus = 0;
        double transferAmount = 0;
        SYSTEMTIME begin{}, end{};
        ASSERT_EQ(1, m_service.QueryTransfer(L"M1", transferNo, queriedToken, queriedDesc, type, bankType,
                                             account, realName, transferAmount, method, expire, begin, end,
                                             transferStatus, error));
        EXPECT_EQ(L"李四", realName);
        EXPECT_DOUBLE_EQ(88.5, transferAmount);
        EXPECT_EQ(transferToken, queriedToken);
        states.push_back(transferStatus);
    }
    EXPECT_EQ((std::vector<int>{51, 51, 53, 53}), states);
    std::wstring queriedToken, queriedDesc, account, realName;
    int type = 0, bankType = 0, method = 0, expire = 0, transferStatus = 0;
    double transferAmount = 0;
    SYSTEMTIME begin{}, end{};
    EXPECT_EQ(0, m_service.QueryTransfer(L"M1", L"TF-NONE", queriedToken, queriedDesc, type, bankType,
                                         account, realName, transferAmount, method, expire, begin, end,
                                         transferStatus, error));
    EXPECT_EQ(L"不存在转账任务,没有转账记录!", error);

    // What the service did is in the month tables of the console's database.
    std::wstring tableName, subName;
    CTradeInfoTable_X trades;
    // Trades are kept in one table per merchant and month; this fills the two name parts that Open
    // takes.
    CTradeInfoTable_X::MakeTableName(L"M1", now.wYear, now.wMonth, tableName, subName);
    ASSERT_EQ(1, trades.Open(m_engine.GetDataBaseCtrl(), tableName, subName));
    std::vector<TradeInfoRecord*> rows;
    // The time range is wide enough for any trade of the table, and the checks below rely on the
    // rows coming in order of trade number.
    ASSERT_EQ(1, trades.SelectPageAll(L"M1", L"ALL", L"2000-01-01 00:00:00", L"2999-12-31 23:59:59",
                                      L"TradeNo", 1, 0, 20, &rows));
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(first, rows[0]->TradeNo);
    EXPECT_EQ(21, rows[0]->TradeStatus) << "the refund marks the trade";
    EXPECT_EQ(13, rows[1]->TradeStatus);
    EXPECT_DOUBLE_EQ(30.0, rows[2]->TotalAmount);
    // The rows belong to the caller once selected and are released with free, not delete.
    for (TradeInfoRecord* row : rows)
        free(row);
    trades.Close();

    CTransferInfoTable_X transfers;
    CTransferInfoTable_X::MakeTableName(L"M1", now.wYear, now.wMonth, tableName, subName);
    ASSERT_EQ(1, transfers.Open(m_engine.GetDataBaseCtrl(), tableName, subName));
    std::vector<TransferInfoRecord*> moves;
    ASSERT_EQ(1, transfers.SelectPageAll(L"M1", L"2000-01-01 00:00:00", L"2999-12-31 23:59:59", L"", 1, 0, 20,
                                         &moves));
    ASSERT_EQ(1u, moves.size()) << "a refused transfer was never made";
    EXPECT_EQ(transferNo, moves[0]->TransferNo);
    EXPECT_EQ(53, moves[0]->TransferStatus);
    EXPECT_NE(1970, moves[0]->TransferEndinTime.wYear);
    for (TransferInfoRecord* move : moves)
        free(move);
    transfers.Close();
}

TEST_F(TessmorServiceTest, RestoredControllerReachesTheRunningService) {
    WriteControl({"trade-db=" + m_databaseFile.string(), "demo-merchant=M1", "demo-trades=2"});
    StartFor(m_service, L"M1");
    // What the service window stores once the service runs.
    const SYSTEMTIME started = m_service.GetServiceStartTime();
    m_config.SetTessmorServiceOpenClose(1);
    // Seven fields parted by bars: the state, the account, two more login values, an empty field,
    // the merchant and the start time. The empty one still counts as a field.
    m_config.SetTessmorServiceStatus(L"1|10001|S1|13800000000||M1|" + FormatDateTime(started, 0));
    // The console ends without stopping the service.
    m_service.Uninit();
    ASSERT_EQ(1u, ProgramsIn(m_programFolder).size());

    // The next run of the console reads its settings from the database and restores.
    CDataBaseEngine engine;
    // A second engine on the same file, so the settings can only come from what was stored and not
    // from the first console's memory.
    ASSERT_EQ(1, OpenConsoleDataBase(engine));
    CSystemConfig config;
    config.Init(&engine);
    ASSERT_EQ(1, config.LoadSystemConfig());
    {
        // Lives in an inner block so that it is gone before the settings and the engine it uses
        // are ended.
        CTessmorService restored;
        Prepare(restored, config);
        // Takes over the running program from the stored text, without a new login or launch.
        ASSERT_EQ(1, restored.RestoreServiceState());
        EXPECT_EQ(1, restored.IsServiceRunning());
        EXPECT_EQ(1, restored.GetServiceState());
        EXPECT_EQ(L"M1", restored.GetServiceMerchantID());
        EXPECT_EQ(0, CompareDateTime(started, restored.GetServiceStartTime()));

        SYSTEMTIME now{};
        GetNowTime(now);
        const std::wstring trade = FormatText(64, L"DEMO%04d%02d%02d0001", now.wYear, now.wMonth, now.wDay);
        std::wstring refundNo, error;
        // An operation right after the restore shows that the controller can really talk to the
        // service and has not merely copied the stored values.
        ASSERT_EQ(1, restored.RefundTrade(L"M1", trade, L"", L"", 10.0, 0, L"重启后退款", refundNo, error))
            << WideToUtf8(error);
        EXPECT_FALSE(refundNo.empty());

        size_t seen = Reports().size();
        restored.StartStatusThread();
        ASSERT_TRUE(WaitForState(1, seen)) << "the status thread polls the restored service";
        restored.StopStatusThread();

        EXPECT_EQ(1, restored.LogoutService(0, error)) << WideToUtf8(error);
        EXPECT_EQ(1u, ProgramsIn(m_programFolder).size()) << "the logout reached the service: no kill";
        EXPECT_EQ(1, restored.ExitService(0));
        EXPECT_TRUE(ProgramsIn(m_programFolder).empty());

        std::wstring tableName, subName;
        CTradeInfoTable_X trades;
        CTradeInfoTable_X::MakeTableName(L"M1", now.wYear, now.wMonth, tableName, subName);
        ASSERT_EQ(1, trades.Open(engine.GetDataBaseCtrl(), tableName, subName));
        int count = 0;
        ASSERT_EQ(1, trades.CountByStatus(L"M1", L"ALL", L"2000-01-01 00:00:00", L"2999-12-31 23:59:59", 21,
                                          &count));
        // Of the two demo trades one was refunded, so just one carries status 21.
        EXPECT_EQ(1, count);
        trades.Close();
        restored.Uninit();
    }
    // The settings were set up on the engine, so they are ended before it.
    config.Uninit();
    engine.Uninit();
}

TEST_F(TessmorServiceTest, StoredStateIsRestoredOnlyWithSevenFields) {
    // One stored pair of settings and what the restored controller must then answer.
    struct Case {
        int openClose;
        const wchar_t* stored;
        int started;
        int state;
        const wchar_t* merchant;
    };
    // The started flag follows openClose alone, while state and merchant need exactly seven
    // fields. Six fields, eight fields or the text NULL give started 1, state 0 and no merchant.
    // With seven fields the first one is taken as the state, so "3|..." restores 3. An openClose
    // of 0 ignores even a complete text.
    const Case cases[] = {
        {1, L"1|10001|S1|138||M1|2026-01-02 03:04:05", 1, 1, L"M1"},
        {1, L"3|10001|S1|138||M1|2026-01-02 03:04:05", 1, 3, L"M1"},
        {1, L"1|10001|S1|138||M1", 1, 0, L""},
        {1, L"1|10001|S1|138||M1|2026-01-02 03:04:05|x", 1, 0, L""},
        {1, L"NULL", 1, 0, L""},
        {0, L"1|10001|S1|138||M1|2026-01-02 03:04:05", 0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.stored));
        m_config.SetTessmorServiceOpenClose(c.openClose);
        m_config.SetTessmorServiceStatus(c.stored);
        CTessmorService restored;
        Prepare(restored, m_config);
        size_t seen = Reports().size();
        EXPECT_EQ(1, restored.RestoreServiceState());
        EXPECT_EQ(c.started, restored.IsServiceRunning());
        EXPECT_EQ(c.state, restored.GetServiceState());
        EXPECT_EQ(c.merchant, restored.GetServiceMerchantID());
        // Exactly one more report, looked up right after the call without waiting, so the restore
        // itself makes it before it returns.
        EXPECT_EQ(seen + 1, Reports().size()) << "the restore reports its state";
        restored.Uninit();
    }
}

TEST_F(TessmorServiceTest, DeadServiceIsReportedAndRestartedAsTheGuardDoes) {
    StartFor(m_service, L"M1");
    m_service.StartStatusThread();
    size_t seen = Reports().size();
    // Makes the running program end by itself, without the controller taking part.
    WriteControl({"die=1"});
    ASSERT_TRUE(WaitUntil([&] { return ProgramsIn(m_programFolder).empty(); }));
    ASSERT_TRUE(WaitForState(3, seen)) << "polls of a dead service report an error";

    // The guard's restart: logout keeping the started flag, then start again.
    std::wstring error;
    // Nobody answers any more, so the logout fails with the text of result 5. It still clears the
    // state and the merchant, and the 1 keeps the started flag.
    EXPECT_EQ(0, m_service.LogoutService(1, error));
    EXPECT_EQ(ResultText(5), error);
    EXPECT_EQ(1, m_service.IsServiceRunning());
    EXPECT_EQ(0, m_service.GetServiceState());
    EXPECT_EQ(L"", m_service.GetServiceMerchantID());
    // The control file still tells the program to die, so a program started with it in place would
    // end again.
    fs::remove(m_programFolder / "BrisqPayService.control");
    StartFor(m_service, L"M1");
    seen = Reports().size();
    m_service.RequestStatusPoll();
    ASSERT_TRUE(WaitForState(1, seen));
    EXPECT_EQ(1u, ProgramsIn(m_programFolder).size());
    m_service.StopStatusThread();
}

TEST_F(TessmorServiceTest, CallersOnSeveralThreadsShareTheController) {
    WriteControl({"demo-merchant=M1", "demo-trades=1"});
    StartFor(m_service, L"M1");
    m_service.StartStatusThread();
    SYSTEMTIME now{};
    GetNowTime(now);
    const std::wstring trade = FormatText(64, L"DEMO%04d%02d%02d0001", now.wYear, now.wMonth, now.wDay);
    // Atomic because two query threads and the test thread all add to it; it is checked once,
    // after the joins.
    std::atomic<int> failures{0};
    auto query = [&] {
        for (int i = 0; i < 15; ++i) {
            int status = 0;
            double amount = 0;
            std::wstring link, token, buyer, error;
            if (!m_service.QueryTrade(L"M1", trade, status, link, amount, token, buyer, error) ||
                status != 13)
                ++failures;
            // Keeps the status thread polling between the queries, so it competes with them for
            // the controller.
            m_service.RequestStatusPoll();
        }
    };
    // Two threads make 15 queries each, 30 in all, while the test thread reads the state 50 times.
    // A poll or a query must not make the started flag or the merchant waver for a reader.
    std::thread first(query), second(query);
    for (int i = 0; i < 50; ++i) {
        if (m_service.IsServiceRunning() != 1 || m_service.GetServiceMerchantID() != L"M1")
            ++failures;
        // The results of these two calls are not looked at; they are here to read shared state
        // alongside the other threads.
        m_service.GetServiceState();
        m_service.GetServiceStartTime();
    }
    // Both threads use locals of this test by reference, so they have to end before the test does.
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());
    m_service.StopStatusThread();
}

TEST_F(TessmorServiceTest, StatusThreadPollsOnItsFirstTurnThenEveryEleventh) {
    // Turns counted by the status thread's one-second sleeps; each report notes how many passed.
    std::atomic<int> turns{0};
    std::mutex lock;
    std::vector<int> reportedAt;
    // Set before the thread starts, so its first sleep is already counted. The short real sleep
    // keeps the loop from spinning.
    m_service.SetStatusSleepFunction([&](int ms) {
        EXPECT_EQ(1000, ms);
        if (++turns == 25)
            m_service.RequestStatusPoll(); // the next turn polls at once
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    struct Context {
        std::atomic<int>* turns;
        std::mutex* lock;
        std::vector<int>* reportedAt;
    } context{&turns, &lock, &reportedAt};
    // Replaces the fixture's callback, because each report must note the turn it came in. A lambda
    // without captures converts to the plain function the service takes, so the counters travel
    // through the context pointer.
    m_service.SetStatusCallback(
        [](int, int state, int, std::wstring, const std::vector<std::wstring>&,
           const std::vector<std::wstring>&, void* data) {
            auto* c = static_cast<Context*>(data);
            std::lock_guard<std::mutex> guard(*c->lock);
            // A state other than 0 is stored as -1, which cannot match the expected turns, so a
            // wrong state fails the comparison below.
            c->reportedAt->push_back(state == 0 ? c->turns->load() : -1);
            return 1;
        },
        &context);
    m_service.StartStatusThread();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return reportedAt.size() >= 4;
    }));
    // The thread has to stop before the context goes out of scope; the callback is then removed so
    // that nothing reports through the dead pointer.
    m_service.StopStatusThread();
    m_service.SetStatusCallback(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(lock);
    // Polls fall after 0, 11 and 22 sleeps. The next regular one would be at 33, but the request
    // made in sleep 25 brings it forward to 25. Further polls may follow before the stop, so only
    // the first four are compared.
    EXPECT_EQ((std::vector<int>{0, 11, 22, 25}),
              std::vector<int>(reportedAt.begin(), reportedAt.begin() + 4));
}

TEST_F(TessmorServiceTest, TheMonthsTheServiceWritesAreMadeBeforeItStartsAndOnEachPoll) {
    struct Made {
        std::wstring merchant;
        int year, month;
        bool statusThread;
    };
    std::mutex lock;
    std::vector<Made> made;
    const std::thread::id starter = std::this_thread::get_id();
    int serviceRunningAtFirst = -1;
    // Notes each request and then really makes the tables, so the start goes on as usual. It is
    // called on the starting thread and on the status thread, hence the lock around the list.
    m_service.SetMonthTableMaker([&](const std::wstring& merchant, int year, int month) {
        std::lock_guard<std::mutex> guard(lock);
        if (made.empty())
            serviceRunningAtFirst = m_service.IsServiceRunning();
        made.push_back({merchant, year, month, std::this_thread::get_id() != starter});
        return MakeMerchantMonthTables(m_engine.GetDataBaseCtrl(), merchant, year, month);
    });
    SYSTEMTIME now{};
    GetNowTime(now);
    // December rolls over into January of the next year: 2026-12 is followed by 2027-1.
    const int nextYear = now.wMonth == 12 ? now.wYear + 1 : now.wYear;
    const int nextMonth = now.wMonth == 12 ? 1 : now.wMonth + 1;
    StartFor(m_service, L"M1");
    {
        std::lock_guard<std::mutex> guard(lock);
        // One start asks for two months, the current one first and then the next.
        ASSERT_EQ(2u, made.size());
        EXPECT_EQ(0, serviceRunningAtFirst) << "made before the service was started for the merchant";
        EXPECT_EQ(L"M1", made[0].merchant);
        EXPECT_EQ(now.wYear, made[0].year);
        EXPECT_EQ(now.wMonth, made[0].month);
        EXPECT_EQ(nextYear, made[1].year);
        EXPECT_EQ(nextMonth, made[1].month);
    }
    std::wstring tableName, subName;
    // Checks both kinds of table for both months. MakeTableName returns the full name, which is
    // what TableExists is asked for.
    for (int i = 0; i < 2; i++) {
        const std::wstring full = CTradeInfoTable_X::MakeTableName(
            L"M1", i == 0 ? now.wYear : nextYear, i == 0 ? now.wMonth : nextMonth, tableName, subName);
        EXPECT_EQ(1, m_engine.GetDataBaseCtrl()->TableExists(full)) << WideToUtf8(full);
        EXPECT_EQ(1, m_engine.GetDataBaseCtrl()->TableExists(CTransferInfoTable_X::MakeTableName(
                         L"M1", i == 0 ? now.wYear : nextYear, i == 0 ? now.wMonth : nextMonth, tableName,
                         subName)));
    }
    // The status thread's polls ask again for this month and the next.
    const size_t seen = Reports().size();
    m_service.StartStatusThread();
    ASSERT_TRUE(WaitForState(1, seen));
    m_service.StopStatusThread();
    {
        std::lock_guard<std::mutex> guard(lock);
        // Two requests from the start and two from the first poll make at least four; more polls
        // may have run before the stop. Entries 2 and 3 are that first poll's current and next
        // month.
        ASSERT_GE(made.size(), 4u);
        EXPECT_TRUE(made[2].statusThread);
        EXPECT_EQ(nextMonth, made[3].month);
    }
    std::wstring error;
    EXPECT_EQ(1, m_service.LogoutService(0, error)) << WideToUtf8(error);
    EXPECT_EQ(1, m_service.ExitService(0));
    // The maker holds references to locals of this test, so it is taken out before they go.
    m_service.SetMonthTableMaker(nullptr);
}
