#include "standin/StandinTrialData.h"

#include "database/DataBaseTableCtrl.h"
#include "database/MonthTableCore.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinTessmorServer.h"

#include <map>

namespace {

struct TrialProduct {
    const wchar_t* id;
    const wchar_t* name;
    const wchar_t* description;
    const wchar_t* price;
};

// The names and prices are repeated in StandinWriteTrialMonth, there with numeric prices; change
// both places together or the trades no longer match the products.
const TrialProduct kProducts[] = {
    {L"PTRIAL0001", L"精品咖啡豆", L"云南小粒咖啡豆 500克", L"88"},
    {L"PTRIAL0002", L"手冲咖啡壶", L"不锈钢细口手冲壶", L"129.5"},
    {L"PTRIAL0003", L"会员月卡", L"门店饮品九折一个月", L"30"},
};

// Takes just the date from day, so its own time fields do not matter. The parts are zero-padded: 5
// March 2024 with 9, 7, 2 gives "2024-03-05 09:07:02".
std::wstring TimeText(const SYSTEMTIME& day, int hour, int minute, int second) {
    return FormatText(32, L"%d-%02d-%02d %02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, hour, minute,
                      second);
}

} // namespace

int StandinAddTrialData(CStandinAccountAuthServer& account, CStandinTessmorServer& cloud,
                        const StandinTrialAccount& trial) {
    std::wstring publicPem, privatePem;
    int maxPlain = 0;
    // The key pair is made before either server is touched, so a failure here leaves no
    // half-filled account behind.
    if (!GenerateRsaKeyPairPem(2048, publicPem, privatePem, maxPlain))
        return 0;
    // The id returned here becomes the owner of each record below, which ties them to this login.
    const int owner = account.AddAccount(trial.mobile, trial.password, trial.nickname);
    cloud.PutRecord(L"Merchant", owner, trial.merchantID, trial.merchantID,
                    {{L"MerchantID", trial.merchantID},
                     {L"MerchantName", trial.merchantName},
                     {L"MerchantDesc", L"试用商户的演示商店"},
                     {L"MerchantType", L"SHOP"},
                     {L"MerchantPhone", L"021-55550000"},
                     {L"MerchantEmail", L"trial@example.com"},
                     {L"MerchantAddress", L"上海市浦东新区"},
                     {L"MerchantCreditCode", L"91310000MA1TRIAL0"},
                     {L"MerchantPrivateKey", privatePem},
                     {L"MerchantPublicKey", publicPem}});
    // The "1" after the # is the pay method and has to agree with PayChannelMethod below.
    cloud.PutRecord(L"PayChannel", owner, trial.merchantID, trial.merchantID + L"#1",
                    {{L"MerchantID", trial.merchantID},
                     {L"PayChannelMethod", L"1"},
                     {L"MchAppID", L"2021000000000001"},
                     {L"MerchantSignKey", L"TRIAL-PART-1#@!@#TRIAL-PART-2#@!@#TRIAL-PART-3#@!@#TRIAL-PART-4"},
                     {L"PayChannelParam1", L"NULL"},
                     {L"PayChannelParam2", L"NULL"},
                     {L"PayChannelParam3", L"NULL"},
                     {L"PayChannelConfig", L""},
                     {L"PayChannelCurrency", L"0"},
                     {L"PayChannelAmountLimit", L"0.00"},
                     {L"PayChannelTradeLimit", L"0.00"},
                     {L"PayChannelStatus", L"true"}});
    for (const TrialProduct& product : kProducts) {
        cloud.PutRecord(L"Product", owner, trial.merchantID, product.id,
                        {{L"MerchantID", trial.merchantID},
                         {L"ProductID", product.id},
                         {L"ProductName", product.name},
                         {L"ProductDesc", product.description},
                         {L"ProductPrice", product.price},
                         {L"ProductParam", L"NULL"},
                         {L"ProductStatus", L"1"}});
    }
    return 1;
}

// The merchant and the year and month of beginTime choose the table, so a row dated in another
// month goes to that month's table. A null connection or an unreadable beginTime gives 0 before
// the database is used.
int StandinWriteTradeRow(CDataBaseCtrl* connection, const StandinTradeRow& row) {
    SYSTEMTIME begin{};
    if (connection == nullptr || !ParseDateTime(row.beginTime, 0, begin))
        return 0;
    std::wstring tableName, subName;
    CTradeInfoTable_X::MakeTableName(row.merchantID, begin.wYear, begin.wMonth, tableName, subName);
    // Opening the month's table object creates the table when it is missing.
    CTradeInfoTable_X month;
    if (!month.Open(connection, tableName, subName))
        return 0;
    month.Close();
    CDataBaseTableCtrl table;
    int ok = table.Init(connection, tableName, subName) && table.Open();
    int identity = 0;
    // The values carry no column names, so their order has to stay that of the table's columns.
    // Nothing is written when Init or Open failed, yet Uninit below still runs.
    ok = ok && table.WriteRow(DataBaseAccessMode_SQL, &identity,
                              {row.merchantID,
                               row.tradeNo,
                               row.tradeName,
                               L"",
                               L"",
                               L"",
                               L"",
                               L"",
                               row.tradeAmount,
                               0.0,
                               row.tradeAmount,
                               row.currency,
                               L"127.0.0.1",
                               row.guestMobile,
                               L"",
                               L"",
                               row.beginTime,
                               row.endTime,
                               30,
                               row.payMode,
                               row.payMethod,
                               L"",
                               row.status,
                               L"",
                               L"",
                               row.totalAmount,
                               L"TOKEN" + row.tradeNo,
                               L"",
                               L"",
                               L""});
    table.Uninit();
    return ok;
}

// Walks from day 1 to today with 3 to 7 trades a day. On day 1 the first trade has serial 1: it
// begins at 10:05:01, takes product (1 + 1) % 3 = 2 at 30.0, quantity 2, and so amounts to 60.
int StandinWriteTrialMonth(CDataBaseCtrl* connection, const std::wstring& merchantID, const SYSTEMTIME& now,
                           int& written) {
    static const wchar_t* const kNames[] = {L"精品咖啡豆", L"手冲咖啡壶", L"会员月卡"};
    static const double kPrices[] = {88.0, 129.5, 30.0};
    // Mostly paid; now and then one waits, failed or was refunded.
    static const int kStates[] = {13, 13, 13, 11, 13, 23, 13, 14, 13, 13};
    // Counts the rows stored so far; when a row fails and the result is 0, it still tells how many
    // went in before.
    written = 0;
    int serial = 0;
    for (int dayNumber = 1; dayNumber <= now.wDay; ++dayNumber) {
        SYSTEMTIME day = now;
        day.wDay = static_cast<uint16_t>(dayNumber);
        const int trades = 3 + (dayNumber * 7) % 5;
        for (int i = 0; i < trades; ++i) {
            const int hour = 9 + (i * 3 + dayNumber) % 12;
            // The remainder by 59 is at most 58, so the end time one minute later stays within the
            // same hour.
            const int minute = (i * 17 + dayNumber * 5) % 59;
            // Drops today's trades that would begin after the present minute. It goes on instead
            // of stopping because the hours wrap around: on day 10 the first trade is at 19 and
            // the second at 10. Skipping before the serial is raised leaves no gaps in the
            // numbers.
            if (dayNumber == now.wDay && (hour > now.wHour || (hour == now.wHour && minute > now.wMinute)))
                continue;
            ++serial;
            const int product = (serial + dayNumber) % 3;
            const int quantity = 1 + serial % 2;
            StandinTradeRow row;
            row.merchantID = merchantID;
            // The serial runs on through the month instead of restarting each day, so numbers
            // differ within a run; serial 21 on 5 March 2024 gives "T2024030500021". The merchant
            // id is not part of it.
            row.tradeNo = FormatText(48, L"T%04d%02d%02d%05d", now.wYear, now.wMonth, dayNumber, serial);
            row.tradeName = kNames[product];
            row.tradeAmount = kPrices[product] * quantity;
            row.totalAmount = row.tradeAmount;
            // Seven of the ten entries are 13. Serial 1 starts at index 1, so the first 11 comes
            // with serial 3, and index 0 is first used by serial 10.
            row.status = kStates[serial % 10];
            row.payMethod = 1 + serial % 3;
            row.payMode = 1 + serial % 4;
            row.currency = row.payMethod == 3 ? 25 : 0;
            row.beginTime = TimeText(day, hour, minute, serial % 60);
            // A trade in status 11 gets this fixed early date as its end, since the column is
            // filled for each row; the others end one minute after they begin.
            row.endTime = row.status == 11 ? std::wstring(L"1970-01-01 00:00:00")
                                           : TimeText(day, hour, (minute + 1) % 60, serial % 60);
            row.guestMobile = FormatText(20, L"1390000%04d", serial % 10000);
            if (!StandinWriteTradeRow(connection, row))
                return 0;
            ++written;
        }
    }
    return 1;
}
