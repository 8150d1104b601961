#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PayChannelInfo.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinTessmorServer.h"
#include "standin/StandinTrialData.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kClientType = L"TESSMORCLIENT";

// The operator's stand-in with the trial data, and the console's engines in front of it.
class TrialDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pool.Init(64, 16, 64, 0.5f), 1);
        // Fills both servers and reports the account in trial, before either server starts to
        // answer. The tests take mobile, password and merchant from there.
        ASSERT_EQ(StandinAddTrialData(account, cloud, trial), 1);
        // Without this the cloud would not know the session that the account server hands out at
        // sign-in.
        cloud.UseSessionsOf(account);
        ASSERT_EQ(account.Start(), 1);
        ASSERT_EQ(cloud.Start(), 1);
        // The port is asked for after Start, when the server is listening.
        login.SetServer(kIdentity, kClientType, L"127.0.0.1", account.Port(), L"", L"");
        ASSERT_EQ(login.Init(&pool), 1);
        login.SetTimeout(3000);
    }
    void TearDown() override {
        // Clients go before the servers, and the pool goes last because the engines use it. This
        // Uninit also runs after the registration test, which never initialises manage.
        manage.Uninit();
        login.Uninit();
        cloud.Stop();
        account.Stop();
        pool.Uninit();
    }

    StandinTrialAccount trial;
    CStandinAccountAuthServer account;
    CStandinTessmorServer cloud;
    CVarMemoryPoolCtrl pool;
    CNetWorkEngine_AccountAuthServer login;
    CMerchantInfoManage manage;
};

TEST_F(TrialDataTest, TheTrialAccountSignsInAndFindsItsMerchantChannelAndProducts) {
    int accountID = 0, code = 0;
    std::wstring session, certificate;
    SYSTEMTIME when{};
    ASSERT_EQ(
        login.Login(trial.mobile, trial.password, L"", L"", accountID, session, when, certificate, code), 1)
        << code;
    std::wstring key;
    int mode = 0;
    // The key and mode agreed at sign-in are passed on to the merchant list below, so this has to
    // follow a successful Login.
    ASSERT_EQ(login.GetCryptSession(key, mode), 1);

    ASSERT_EQ(manage.Init(&pool), 1);
    CMerchantInfoManage::Session engine;
    ASSERT_EQ(manage.GetSession(engine), 1);
    // The merchant list's engine gets its server before LoadMerchantList, the first call here that
    // needs the cloud.
    engine.engine->SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
    engine.engine->SetTimeout(3000);
    manage.SetSession(kIdentity, accountID, session, kClientType, mode, key);
    ASSERT_EQ(manage.LoadMerchantList(), 1);
    CMerchantInfo* merchant = nullptr;
    ASSERT_EQ(manage.FindMerchant(trial.merchantID, merchant), 1);
    EXPECT_EQ(merchant->GetMerchantName(), trial.merchantName);
    std::wstring publicKey;
    ASSERT_EQ(merchant->GetMerchantPublicKey(publicKey), 1);
    // Searching backwards from position 0 can match just at the start, so 0 means that the key
    // begins with this header.
    EXPECT_EQ(publicKey.rfind(L"-----BEGIN", 0), 0u);

    CPayChannelInfo* channel = nullptr;
    std::wstring error;
    ASSERT_EQ(merchant->GetPayChannel(ZYKPay_PayMethod_ALP, channel, error), 1) << WideToUtf8(error);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetPayChannelStatus(), 1);
    std::wstring part;
    ASSERT_EQ(channel->GetSignKeyPart1(part), 1);
    EXPECT_FALSE(part.empty());

    int products = 0;
    ASSERT_EQ(merchant->LockProductList(products), 1);
    // The lock was taken for the count alone and is given back at once, before the comparison.
    merchant->UnlockProductList();
    EXPECT_EQ(products, 3);
}

TEST_F(TrialDataTest, ANewUserRegistersWithTheSmsCodeTheStandInTells) {
    std::vector<std::tuple<std::wstring, int, std::wstring>> told;
    // Set before the code is requested, since the observer is how the test learns it. It refers to
    // told, which therefore has to be declared first.
    account.SetSmsObserver([&told](const std::wstring& mobile, int smsEvent, const std::wstring& code) {
        told.emplace_back(mobile, smsEvent, code);
    });
    int code = 0;
    ASSERT_EQ(login.SendVerifyCode(L"13900000009", 0, code), 1) << code;
    // An ASSERT, because the lines below read the first entry.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(std::get<0>(told[0]), L"13900000009");
    EXPECT_EQ(std::get<1>(told[0]), 0);
    EXPECT_EQ(std::get<2>(told[0]).size(), 6u);

    int accountID = 0;
    SYSTEMTIME created{};
    std::wstring certificate;
    ASSERT_EQ(login.Register(L"13900000009", L"New2024!", L"新用户", 1, created, L"new@example.com", L"",
                             std::get<2>(told[0]), accountID, created, certificate, code),
              1)
        << code;
    EXPECT_GT(accountID, 0);
}

TEST(TrialMonthTest, AMonthOfTradesUpToNowCountedByTheTable) {
    // Static, so the folder lasts until the program ends and outlives the engine that has its
    // database file open.
    static CTempFolder folder("brisq-trialmonth");
    const std::wstring program = Utf8ToWide(TestProgramFolder().string()) + L"/";
    CDataBaseEngine engine;
    std::wstring error;
    ASSERT_EQ(engine.Init(program, program + L"Resource/"), 1);
    ASSERT_EQ(engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                          Utf8ToWide((folder.Path() / "trial.db").string()), 0, &error),
              1)
        << WideToUtf8(error);
    // A fixed moment in place of the clock, so that the day and minute limits below hold whenever
    // the test runs.
    SYSTEMTIME now{};
    now.wYear = 2026;
    now.wMonth = 12;
    now.wDay = 17;
    now.wHour = 16;
    now.wMinute = 30;
    int written = 0;
    ASSERT_EQ(StandinWriteTrialMonth(engine.GetDataBaseCtrl(), L"MTRIAL0001", now, written), 1);
    // More than 34 trades, that is, over two a day on average for 1 to 17 December.
    EXPECT_GT(written, 17 * 2);

    std::wstring tableName, subName;
    CTradeInfoTable_X::MakeTableName(L"MTRIAL0001", 2026, 12, tableName, subName);
    CTradeInfoTable_X table;
    ASSERT_EQ(table.Open(engine.GetDataBaseCtrl(), tableName, subName), 1);
    int count = 0, today = 0, later = 0;
    double sum = 0;
    // With both time limits left empty the count must equal the number written, so no trade may
    // lie outside this month's table.
    ASSERT_EQ(table.GetTradeStatistics(L"MTRIAL0001", L"", L"", 0, 10, &count, &sum), 1);
    EXPECT_EQ(count, written);
    EXPECT_GT(sum, 0.0);
    ASSERT_EQ(table.GetTradeStatistics(L"MTRIAL0001", L"2026-12-17 00:00:00", L"2026-12-17 23:59:59", 0, 10,
                                       &today, &sum),
              1);
    EXPECT_GT(today, 0);
    // The range begins at 16:31, a minute after the chosen moment of 16:30, and runs to the end of
    // the month.
    ASSERT_EQ(table.CountAll(L"MTRIAL0001", L"ALL", L"2026-12-17 16:31:00", L"2026-12-31 23:59:59", &later),
              1);
    EXPECT_EQ(later, 0); // nothing after now
    // The table works on the engine's connection, so it is closed first.
    table.Close();
    engine.Uninit();
}

} // namespace
