// brisq-trial-seed: writes a month of trial trades of a merchant into the console's SQLite
// database, so that a console tried against the stand-ins has trades to show.
//   brisq-trial-seed <program folder> <database file> <merchant id>
// The program folder is the console's (its SQLite ODBC driver is used). A database that already
// holds trades of the merchant in this month is left as it is. Exit codes: 0 done, 2 bad
// arguments, 5 the database cannot be opened, 6 a trade could not be written.
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/SQLText.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinTrialData.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <program folder> <database file> <merchant id>\n", argv[0]);
        return 2;
    }
    const std::wstring folder = Utf8ToWide(std::filesystem::path(argv[1]).string()) + L"/";
    const std::wstring file = Utf8ToWide(argv[2]);
    const std::wstring merchantID = Utf8ToWide(argv[3]);
    if (!IsSQLIdentifier(merchantID)) {
        fprintf(stderr, "the merchant id must be letters, digits and underscores\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ec);
    CDataBaseEngine engine;
    std::wstring error;
    if (!engine.Init(folder, folder + L"Resource/") || !engine.RegisterSQLiteDriver() ||
        !engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"", file, 0,
                     &error)) {
        fprintf(stderr, "cannot open the database %s: %s\n", argv[2], WideToUtf8(error).c_str());
        return 5;
    }
    SYSTEMTIME now{};
    GetNowTime(now);
    std::wstring tableName, subName;
    CTradeInfoTable_X::MakeTableName(merchantID, now.wYear, now.wMonth, tableName, subName);
    CTradeInfoTable_X month;
    int count = 0;
    double sum = 0;
    if (month.Open(engine.GetDataBaseCtrl(), tableName, subName) &&
        month.GetTradeStatistics(merchantID, L"", L"", 0, 10, &count, &sum) && count > 0) {
        month.Close();
        printf("trades %d (already there)\n", count);
        engine.Uninit();
        return 0;
    }
    month.Close();
    int written = 0;
    const int ok = StandinWriteTrialMonth(engine.GetDataBaseCtrl(), merchantID, now, written);
    printf("trades %d\n", written);
    engine.Uninit();
    return ok ? 0 : 6;
}
