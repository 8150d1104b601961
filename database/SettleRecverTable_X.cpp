/*
 * Reads the receivers belonging to a merchant's settlements from a monthly table into plain record
 * structures. One static list describes the table's columns for opening; a second maps result
 * columns to byte positions in the record for reading. Both go to the month-table core, which has
 * to be opened before a select.
 */
#include "database/SettleRecverTable_X.h"

#include "database/DataBaseTableCtrl.h"

#include <cstddef>

namespace {

const std::vector<CMonthColumnSpec>& Columns() {
    static const std::vector<CMonthColumnSpec> columns = {
        {L"MerchantID", DataBaseColumnType_VarChar, 50},
        {L"TradeNo", DataBaseColumnType_VarChar, 50},
        {L"SettleNo", DataBaseColumnType_VarChar, 50},
        {L"RecverNo", DataBaseColumnType_VarChar, 50},
        {L"SettleRecverType", DataBaseColumnType_Integer, 0},
        {L"SettleRecverName", DataBaseColumnType_VarChar, 50},
        {L"SettleRecverAccount", DataBaseColumnType_VarChar, 50},
        {L"SettleRecverAmount", DataBaseColumnType_Double, 0},
        {L"SettleRecverDesc", DataBaseColumnType_VarChar, 80},
        {L"SettleRecverStatus", DataBaseColumnType_Integer, 0},
    };
    return columns;
}

const std::vector<CMonthFieldRead>& Reads() {
    using R = SettleRecverRecord;
    // Each entry ties a column to a record member by offset, so the kind must agree with the
    // member's real type and a text length must fit its buffer. A change to SettleRecverRecord has
    // to be matched here. TradeNo is left out although the table has it, because the select
    // already filters on it.
    static const std::vector<CMonthFieldRead> reads = {
        {L"MerchantID", CMonthFieldRead::Text, offsetof(R, MerchantID), 50},
        {L"SettleNo", CMonthFieldRead::Text, offsetof(R, SettleNo), 50},
        {L"RecverNo", CMonthFieldRead::Text, offsetof(R, RecverNo), 50},
        {L"SettleRecverType", CMonthFieldRead::Int, offsetof(R, SettleRecverType), 0},
        {L"SettleRecverName", CMonthFieldRead::Text, offsetof(R, SettleRecverName), 50},
        {L"SettleRecverAccount", CMonthFieldRead::Text, offsetof(R, SettleRecverAccount), 50},
        {L"SettleRecverAmount", CMonthFieldRead::Double, offsetof(R, SettleRecverAmount), 0},
        {L"SettleRecverDesc", CMonthFieldRead::Text, offsetof(R, SettleRecverDesc), 80},
        {L"SettleRecverStatus", CMonthFieldRead::Int, offsetof(R, SettleRecverStatus), 0},
    };
    return reads;
}

} // namespace

CSettleRecverTable_X::CSettleRecverTable_X() = default;

// Closing happens here as well as on request, so it may run twice on the same core.
CSettleRecverTable_X::~CSettleRecverTable_X() {
    Close();
}

std::wstring CSettleRecverTable_X::MakeTableName(std::wstring merchantId, int year, int month,
                                                 std::wstring& tableName, std::wstring& subName) {
    return CMonthTableCore::MakeTableName(L"SettleRecver_", merchantId, year, month, tableName, subName);
}

int CSettleRecverTable_X::Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName) {
    return m_core.Open(connection, tableName, subName, L"SettleRecverTable", Columns(), {L"SettleNo"});
}

int CSettleRecverTable_X::Close() {
    return m_core.Close();
}

// Returns the open state of the core and creates nothing by itself.
int CSettleRecverTable_X::CreateMonthTable() {
    return m_core.IsOpen() ? 1 : 0;
}

std::wstring CSettleRecverTable_X::GetFullTableName() {
    return m_core.GetFullTableName();
}

// The merchant and trade are always part of the condition. The vector holds raw pointers, so
// clearing or destroying it does not free the records.
int CSettleRecverTable_X::SelectBySettle(std::wstring merchantId, std::wstring tradeNo, std::wstring settleNo,
                                         std::vector<SettleRecverRecord*>* records) {
    std::wstring condition =
        MonthEquals(L"MerchantID", merchantId) + L" And " + MonthEquals(L"TradeNo", tradeNo);
    // An empty settleNo widens the query to every settlement of the trade; a filled one narrows it
    // to that settlement's receivers.
    if (!settleNo.empty()) {
        condition += L" And " + MonthEquals(L"SettleNo", settleNo);
    }
    return m_core.ReadRecords(L"", condition, L"", 1, 0, 0, Reads(), records);
}
