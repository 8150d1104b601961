/*
 * Puts rows straight into the month tables so that a window test has data to show. Each Seed
 * function lists a row's values in column order and hands them to WriteRow, which derives the
 * table's name from merchant, year and month, lets the table class open it, and then writes
 * through a generic table object. The result is 0 when a step fails.
 */
#include "tests/support/console/TradeSeeds.h"

#include "database/DataBaseTableCtrl.h"
#include "database/SettleInfoTable_X.h"
#include "database/SettleRecverTable_X.h"
#include "database/TradeInfoTable_X.h"
#include "database/TradeProductInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"

namespace {

// Creates the month table with its class, then writes the row.
template <class Table>
int WriteRow(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
             const CDataBaseTableValues& values) {
    std::wstring tableName, subName;
    Table::MakeTableName(merchantId, year, month, tableName, subName);
    {
        // This object lives just for the inner block, so it is gone before the generic object
        // opens the same table.
        Table table;
        if (!table.Open(connection, tableName, subName))
            return 0;
    }
    CDataBaseTableCtrl rows;
    // The && chain stops at the first failure, so a table that did not open is not written to;
    // Uninit still runs on each path.
    int ok = rows.Init(connection, tableName, subName) && rows.Open();
    int identity = 0;
    ok = ok && rows.WriteRow(0, &identity, values);
    rows.Uninit();
    return ok;
}

} // namespace

int SeedTrade(CDataBaseCtrl* connection, const SeedTradeRow& t) {
    SYSTEMTIME begun{};
    // The month table follows from begin: "2024-03-05 10:00:00" gives year 2024 and month 3.
    ParseDateTime(t.begin, 0, begun);
    // A negative total means "same as the amount": the default -1 with amount 10.0 stores 10.0,
    // while a total of 0 is stored as 0.
    const double total = t.total < 0 ? t.amount : t.total;
    // The values carry no column names, so a value's place in this list decides its column.
    return WriteRow<CTradeInfoTable_X>(connection, t.merchantId, begun.wYear, begun.wMonth,
                                       {t.merchantId, t.tradeNo,     t.name,     L"",      t.products,
                                        L"S1",        L"O1",         L"T1",      t.amount, 0.0,
                                        t.amount,     t.currency,    t.clientIP, t.mobile, t.address,
                                        t.remarks,    t.begin,       t.end,      30,       t.payMode,
                                        t.payMethod,  t.customParam, t.status,   L"",      t.link,
                                        total,        t.token,       t.buyer,    L"",      L""});
}

int SeedTradeProduct(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
                     const std::wstring& tradeNo, const std::wstring& productId, const std::wstring& name,
                     int quantity, double price) {
    return WriteRow<CTradeProductInfoTable_X>(connection, merchantId, year, month,
                                              {merchantId, tradeNo, productId, name, quantity, price, 1.0});
}

int SeedSettle(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
               const std::wstring& tradeNo, const std::wstring& settleNo, const std::wstring& begin,
               const std::wstring& end, const std::wstring& token, int status) {
    return WriteRow<CSettleInfoTable_X>(
        connection, merchantId, year, month,
        {merchantId, tradeNo, L"TRADETOKEN", 1, settleNo, begin, end, 30, token, status});
}

int SeedSettleRecver(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
                     const std::wstring& tradeNo, const std::wstring& settleNo, const std::wstring& recverNo,
                     int type, const std::wstring& name, const std::wstring& account, double amount,
                     const std::wstring& desc, int status) {
    return WriteRow<CSettleRecverTable_X>(
        connection, merchantId, year, month,
        {merchantId, tradeNo, settleNo, recverNo, type, name, account, amount, desc, status});
}
