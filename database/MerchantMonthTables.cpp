/*
 * Gives a merchant its five tables for one month: each is looked up by its full name and, when
 * missing, made by opening it through its table class and closing it again.
 */
#include "database/MerchantMonthTables.h"

#include "database/DataBaseCtrl.h"
#include "database/SettleInfoTable_X.h"
#include "database/SettleRecverTable_X.h"
#include "database/TradeInfoTable_X.h"
#include "database/TradeProductInfoTable_X.h"
#include "database/TransferInfoTable_X.h"

namespace {

template <typename Table>
int MakeIfMissing(CDataBaseCtrl* connection, const std::wstring& merchantID, int year, int month) {
    std::wstring tableName, subName;
    const std::wstring full = Table::MakeTableName(merchantID, year, month, tableName, subName);
    if (connection->TableExists(full) == 1) {
        return 1;
    }
    Table table;
    const int made = table.Open(connection, tableName, subName);
    // Close runs after a failed Open too; the result of Open is what the caller gets.
    table.Close();
    return made;
}

} // namespace

int MakeMerchantMonthTables(CDataBaseCtrl* connection, const std::wstring& merchantID, int year, int month) {
    if (connection == nullptr || merchantID.empty()) {
        return 0;
    }
    int made = MakeIfMissing<CTradeInfoTable_X>(connection, merchantID, year, month);
    // Unlike &&, &= still runs the next call after a failure, so one failing table does not stop
    // the others, yet a single 0 makes the final result 0.
    made &= MakeIfMissing<CTradeProductInfoTable_X>(connection, merchantID, year, month);
    made &= MakeIfMissing<CSettleInfoTable_X>(connection, merchantID, year, month);
    made &= MakeIfMissing<CSettleRecverTable_X>(connection, merchantID, year, month);
    made &= MakeIfMissing<CTransferInfoTable_X>(connection, merchantID, year, month);
    return made;
}
