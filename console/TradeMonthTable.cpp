/*
 * Opens a merchant's table for one month on the application's shared database connection, and
 * builds the day limits and failure texts that go with its queries. The connection is looked up
 * anew on each call and never kept here.
 */
#include "console/TradeMonthTable.h"

#include "console/core/ApplicationObjects.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/SQLText.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/TextHelpers.h"

namespace {

const wchar_t* const kNoDataBase = L"数据库未连接!";
const wchar_t* const kBadMerchantID = L"商户编号无效!";
const wchar_t* const kTableFailed = L"交易数据表打开失败!";

// Null while the application has no database engine, so callers must test the result.
CDataBaseCtrl* Connection() {
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    return engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
}

} // namespace

// Without a connection the lead text comes back alone.
std::wstring DataBaseFailureText(const std::wstring& lead) {
    std::wstring detail;
    if (CDataBaseCtrl* connection = Connection())
        connection->GetLastErrorText(detail);
    return lead + detail;
}

int OpenTradeMonthTable(const std::wstring& merchantID, const SYSTEMTIME& month, CTradeInfoTable_X& table,
                        std::wstring& error) {
    CDataBaseCtrl* connection = Connection();
    if (connection == nullptr || !connection->IsOpen()) {
        error = kNoDataBase;
        return 0;
    }
    // Checked before MakeTableName, because the id becomes part of the table name.
    if (!IsSQLIdentifier(merchantID)) {
        error = kBadMerchantID;
        return 0;
    }
    std::wstring tableName, subName;
    CTradeInfoTable_X::MakeTableName(merchantID, month.wYear, month.wMonth, tableName, subName);
    if (!table.Open(connection, tableName, subName)) {
        error = DataBaseFailureText(kTableFailed);
        return 0;
    }
    return 1;
}

// Both limits lie within the day. Month 3 and day 5 are padded to "03-05".
void MakeDayRange(const SYSTEMTIME& day, std::wstring& begin, std::wstring& end) {
    begin = FormatText(32, L"%d-%02d-%02d %02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, 0, 0, 0);
    end = FormatText(32, L"%d-%02d-%02d %02d:%02d:%02d", day.wYear, day.wMonth, day.wDay, 23, 59, 59);
}
