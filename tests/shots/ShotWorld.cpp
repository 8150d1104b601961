#include "tests/shots/ShotWorld.h"

#include "database/DataBaseCtrl.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinTrialData.h"
#include "tests/support/console/PaymentServiceRunner.h"

#include <cstdio>
#include <cstdlib>

SYSTEMTIME ShotNow() {
    SYSTEMTIME now{};
    ParseDateTime(L"2026-12-17 16:30:05", 0, now);
    return now;
}

ShotMerchant StationeryShop() {
    return {L"上海晨光文具店",   L"文具与办公用品的网上商店",    L"个体工商业主",       L"021-5555-0101",
            L"shop@example.com", L"上海市浦东新区世纪大道100号", L"91429620OO6VA1939S", L"PRIVATE-KEY",
            L"PUBLIC-KEY"};
}

CShotWorld::CShotWorld() {
    // SetUp and TearDown are called by hand, as the object is created directly by a shot and no
    // test framework drives it.
    SetUp();
}

CShotWorld::~CShotWorld() {
    if (m_DatabaseOpen) {
        // The callback is detached first, so that stopping the service reports to nobody. All this
        // happens in the destructor's body because m_Folder is declared after the database and is
        // destroyed before it: the SQLite file has to be closed by then.
        service.SetStatusCallback(nullptr, nullptr);
        service.Uninit();
        config.Uninit();
        database.Uninit();
    }
    TearDown();
}

std::wstring CShotWorld::AddMerchant(const ShotMerchant& m) {
    std::wstring id;
    int code = 0;
    // A refusal is only reported on stderr; the shot goes on with whatever id holds, which is
    // empty unless the call wrote to it.
    if (!seed.AddMerchant(kAccount, kSession, kType, m.name, m.desc, m.type, m.phone, m.email, m.address,
                          m.creditCode, m.privateKey, m.publicKey, id, code))
        std::fprintf(stderr, "the stand-in refused the merchant %s (%d)\n", WideToUtf8(m.name).c_str(), code);
    return id;
}

std::wstring CShotWorld::AddProduct(const std::wstring& merchantID, const std::wstring& name,
                                    const std::wstring& desc, float price) {
    std::wstring id;
    int code = 0;
    if (!seed.AddProduct(kAccount, kSession, kType, merchantID, name, desc, price, L"NULL", 1, id, code))
        std::fprintf(stderr, "the stand-in refused the product %s (%d)\n", WideToUtf8(name).c_str(), code);
    return id;
}

bool CShotWorld::OpenDatabase() {
    PrepareConsoleDriverList();
    const std::wstring program = BuildProgramFolder();
    std::wstring error;
    // The chain stops at the first failure. Only Open receives error, so the message printed below
    // has no reason text when an earlier link fails.
    m_DatabaseOpen = database.Init(program, program + L"Resource/") && database.RegisterSQLiteDriver() &&
                     database.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                                   Utf8ToWide((m_Folder.Path() / "console.sqlite").string()), 10001, &error);
    if (!m_DatabaseOpen) {
        std::fprintf(stderr, "the console database of the picture did not open: %s\n",
                     WideToUtf8(error).c_str());
        return false;
    }
    config.Init(&database);
    config.LoadSystemConfig();
    service.Init(&pool, Utf8ToWide(m_Folder.Path().string()));
    service.SetSystemConfig(&config);
    // Installed only after everything has opened, so a failed call leaves these three entries as
    // they were.
    objects.m_pDataBaseEngine = &database;
    objects.m_pSystemConfig = &config;
    objects.m_pTessmorService = &service;
    return true;
}

std::vector<std::wstring> CShotWorld::WriteTrialMonth(const std::wstring& merchantID, int count) {
    const SYSTEMTIME now = ShotNow();
    int written = 0;
    StandinWriteTrialMonth(Connection(), merchantID, now, written);
    std::wstring tableName, subName;
    // The table is chosen by the merchant and by the year and month of ShotNow(), so the query
    // below sees this month's trades only.
    CTradeInfoTable_X::MakeTableName(merchantID, now.wYear, now.wMonth, tableName, subName);
    const std::wstring day = FormatText(32, L"%d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    CTradeInfoTable_X table;
    std::vector<TradeInfoRecord*> records;
    // If the table does not open, records stays empty and so does the result.
    if (table.Open(Connection(), tableName, subName))
        table.SelectPageAll(merchantID, L"ALL", day + L" 00:00:00", day + L" 23:59:59", L"TradeBeginTime", 1,
                            0, count, &records);
    std::vector<std::wstring> numbers;
    for (TradeInfoRecord* record : records) {
        // The number is copied into a string before the record is freed; the records belong to
        // this function after the query.
        numbers.push_back(record->TradeNo);
        free(record);
    }
    table.Close();
    return numbers;
}

void CShotWorld::RestoreService(const std::wstring& merchantID, int running, const std::wstring& started) {
    config.SetTessmorServiceOpenClose(1);
    // With running 2, merchant M1 and start time T the text becomes 2|10001|S1|13800138000||M1|T.
    // The empty fifth field must keep its separators, or the merchant and the time would move one
    // place. Both settings are written before RestoreServiceState, which is called last to take
    // them up.
    config.SetTessmorServiceStatus(std::to_wstring(running) + L"|10001|S1|13800138000||" + merchantID + L"|" +
                                   started);
    service.RestoreServiceState();
}
