/*
 * Describes one merchant's monthly table of trade lines to the shared month-table core and reads
 * the products of one trade from it. Two static lists carry the layout: one gives the columns and
 * types for opening the table, the other tells where each column goes in a TradeProductInfoRecord.
 * Open hands the names and columns to m_core, and QueryTradeProducts then builds its SQL text and
 * reads through that same core.
 */
#include "database/TradeProductInfoTable_X.h"

#include "database/DataBaseTableCtrl.h"

#include <cstddef>

namespace {

const wchar_t* const kPrefix = L"TradeProductInfo_";

const std::vector<CMonthColumnSpec>& Columns() {
    static const std::vector<CMonthColumnSpec> columns = {
        {L"MerchantID", DataBaseColumnType_VarChar, 50}, {L"TradeNo", DataBaseColumnType_VarChar, 50},
        {L"ProductID", DataBaseColumnType_VarChar, 50},  {L"ProductName", DataBaseColumnType_VarChar, 120},
        {L"Quantity", DataBaseColumnType_Integer, 50},   {L"Price", DataBaseColumnType_Double, 0},
        {L"Discount", DataBaseColumnType_Double, 0},
    };
    return columns;
}

// Text widths repeat those of Columns (50, or 120 for ProductName), so change both together. The
// kind has to match the member's C++ type, since offsetof gives only a byte position; Discount is
// therefore Float although its column is Double.
const std::vector<CMonthFieldRead>& Reads() {
    using R = TradeProductInfoRecord;
    static const std::vector<CMonthFieldRead> reads = {
        {L"MerchantID", CMonthFieldRead::Text, offsetof(R, MerchantID), 50},
        {L"TradeNo", CMonthFieldRead::Text, offsetof(R, TradeNo), 50},
        {L"ProductID", CMonthFieldRead::Text, offsetof(R, ProductID), 50},
        {L"ProductName", CMonthFieldRead::Text, offsetof(R, ProductName), 120},
        {L"Quantity", CMonthFieldRead::Int, offsetof(R, Quantity), 0},
        {L"Price", CMonthFieldRead::Double, offsetof(R, Price), 0},
        {L"Discount", CMonthFieldRead::Float, offsetof(R, Discount), 0},
    };
    return reads;
}

} // namespace

CTradeProductInfoTable_X::CTradeProductInfoTable_X() = default;

CTradeProductInfoTable_X::~CTradeProductInfoTable_X() {
    Close();
}

std::wstring CTradeProductInfoTable_X::MakeTableName(std::wstring merchantId, int year, int month,
                                                     std::wstring& tableName, std::wstring& subName) {
    return CMonthTableCore::MakeTableName(kPrefix, merchantId, year, month, tableName, subName);
}

int CTradeProductInfoTable_X::Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName) {
    return m_core.Open(connection, tableName, subName, L"TradeProductInfoTable", Columns(),
                       {L"ProductID", L"TradeNo,ProductID"});
}

int CTradeProductInfoTable_X::Close() {
    return m_core.Close();
}

// Creates nothing itself: 1 if the core is open, otherwise 0.
int CTradeProductInfoTable_X::CreateMonthTable() {
    return m_core.IsOpen() ? 1 : 0;
}

std::wstring CTradeProductInfoTable_X::GetFullTableName() {
    return m_core.GetFullTableName();
}

int CTradeProductInfoTable_X::QueryTradeProducts(std::wstring merchantId, std::wstring tradeNo, int grouped,
                                                 std::vector<TradeProductInfoRecord*>* records) {
    std::wstring condition =
        MonthEquals(L"MerchantID", merchantId) + L" And " + MonthEquals(L"TradeNo", tradeNo);
    std::wstring fields;
    if (grouped == 1) {
        // The grouping travels at the end of the condition text, so nothing may be joined to it
        // with And afterwards.
        condition += L" Group By MerchantID,TradeNo,ProductID,ProductName ";
        // The sums keep the stored column names, so Reads serves both forms. Two lines of one
        // product with quantities 2 and 3 come back as one row with Quantity 5.
        fields = L"MerchantID,TradeNo,ProductID,ProductName,SUM(Quantity) as Quantity,SUM(Price) as Price,"
                 L"SUM(Discount) as Discount";
    }
    return m_core.ReadRecords(fields, condition, L"", 1, 0, 0, Reads(), records);
}
