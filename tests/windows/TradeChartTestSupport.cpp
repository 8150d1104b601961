/*
 * Prepares databases and trades for the trade chart tests. The driver list is filled once per
 * process, OpenChartMariaDb needs it before it connects and makes a new database, and
 * WriteChartTrade puts one trade with its product lines into an open database. All three return 1
 * on success and 0 on failure, and OpenChartMariaDb also hands back a failure text.
 */
#include "tests/windows/TradeChartTestSupport.h"

#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/DataBaseTableCtrl.h"
#include "database/ODBCDriverList.h"
#include "database/TradeProductInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinTrialData.h"
#include "tests/support/MariaDbServer.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"

#include <atomic>

#include <unistd.h>

int WriteChartTrade(CDataBaseCtrl* db, const std::wstring& merchantID, const std::wstring& tradeNo,
                    const std::wstring& begin, const std::wstring& end, int status, double total,
                    const std::vector<ChartTestLine>& lines) {
    StandinTradeRow row;
    row.merchantID = merchantID;
    row.tradeNo = tradeNo;
    row.tradeName = L"chart";
    row.tradeAmount = total;
    row.totalAmount = total;
    row.beginTime = begin;
    row.endTime = end;
    row.status = status;
    if (!StandinWriteTradeRow(db, row))
        return 0;
    SYSTEMTIME time{};
    // The begin time alone picks the month table: a trade from 2020-12-31 23:59 to 2021-01-01
    // 00:01 has its lines under year 2020, month 12.
    ParseDateTime(begin, 0, time);
    std::wstring tableName, subName;
    CTradeProductInfoTable_X::MakeTableName(merchantID, time.wYear, time.wMonth, tableName, subName);
    {
        CTradeProductInfoTable_X month;
        if (!month.Open(db, tableName, subName))
            return 0;
    }
    CDataBaseTableCtrl table;
    // After a failure ok stays 0 and the remaining lines are skipped, but Uninit still runs. The
    // trade row written above is not taken back.
    int ok = table.Init(db, tableName, subName) && table.Open();
    for (const ChartTestLine& line : lines) {
        int identity = 0;
        // The whole trade total is divided by the line's own quantity: 10.5 with quantity 2 stores
        // 5.25. The quantity must not be 0.
        ok = ok && table.WriteRow(DataBaseAccessMode_SQL, &identity,
                                  {merchantID, tradeNo, line.productID, line.productName, line.quantity,
                                   total / static_cast<double>(line.quantity), 1.0});
    }
    table.Uninit();
    return ok;
}

int ListChartTestDrivers() {
    // The static keeps the first result, so a failed registration is returned again and not
    // retried.
    static const int listed = [] {
        static CTempFolder folder("brisq-chartwindows");
        std::filesystem::create_directories(folder.Path() / "odbc");
        // Another suite of this program may have chosen the list already: then that one is used.
        SetODBCDriverListFolder(Utf8ToWide((folder.Path() / "odbc").string()));
        PrepareODBCDriverList();
        const std::wstring program = Utf8ToWide(TestProgramFolder().string()) + L"/";
        return RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, program + L"sqlite3odbc.so") == 1 &&
                       RegisterODBCDriver(CDataBaseEngine::kMySQLDriverName, program + L"mysql5odbc.so") == 1
                   ? 1
                   : 0;
    }();
    return listed;
}

int OpenChartMariaDb(CDataBaseCtrl& db, std::string& failure) {
    CMariaDbServer& server = CMariaDbServer::Shared();
    if (!server.IsRunning()) {
        failure = server.Failure();
        return 0;
    }
    if (!ListChartTestDrivers()) {
        failure = "driver list";
        return 0;
    }
    static std::atomic<int> counter{0};
    const std::wstring name = L"brisq_chart_" + std::to_wstring(getpid()) + L"_" + std::to_wstring(counter++);
    db.Init(DataBaseKind_MySQL);
    // The new database does not exist yet, so the connection starts in mysql. The chain stops at
    // the first step that fails.
    if (!db.Open(CDataBaseCtrl::MakeMySQLConnectString(CDataBaseEngine::kMySQLDriverName, L"127.0.0.1",
                                                       server.Port(), Utf8ToWide(server.User()),
                                                       Utf8ToWide(server.Password()), L"mysql")) ||
        !db.CreateDataBase(name) || !db.UseDataBase(name)) {
        std::wstring text;
        db.GetLastErrorText(text);
        failure = WideToUtf8(text);
        return 0;
    }
    return 1;
}
