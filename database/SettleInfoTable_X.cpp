/*
 * Looks up the settle record of a trade in a merchant's monthly table, leaving table handling to
 * the shared month-table core. The table name is made first, Open then hands the core that name
 * with the column description, and queries follow on the same core object. Rows are copied field
 * by field into the caller's variables.
 */
#include "database/SettleInfoTable_X.h"

#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseTableCtrl.h"

namespace {

const std::vector<CMonthColumnSpec>& Columns() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The last value is a length for the text columns and 0 for the others.
    static const std::vector<CMonthColumnSpec> columns = {
        {L"MerchantID", DataBaseColumnType_VarChar, 50},
        {L"TradeNo", DataBaseColumnType_VarChar, 50},
        {L"TradeToken", DataBaseColumnType_VarChar, 50},
        {L"TradePayMethod", DataBaseColumnType_Integer, 0},
        {L"SettleNo", DataBaseColumnType_VarChar, 50},
        {L"SettleBeginTime", DataBaseColumnType_DateTime, 0},
        {L"SettleEndinTime", DataBaseColumnType_DateTime, 0},
        {L"SettleExpire", DataBaseColumnType_Integer, 0},
        {L"SettleToken", DataBaseColumnType_VarChar, 50},
        {L"SettleStatus", DataBaseColumnType_Integer, 0},
    };
    return columns;
}

} // namespace

CSettleInfoTable_X::CSettleInfoTable_X() = default;

// Runs even after an explicit Close, so closing has to tolerate being repeated.
CSettleInfoTable_X::~CSettleInfoTable_X() {
    Close();
}

std::wstring CSettleInfoTable_X::MakeTableName(std::wstring merchantId, int year, int month,
                                               std::wstring& tableName, std::wstring& subName) {
    return CMonthTableCore::MakeTableName(L"SettleInfo_", merchantId, year, month, tableName, subName);
}

int CSettleInfoTable_X::Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName) {
    return m_core.Open(connection, tableName, subName, L"SettleInfoTable", Columns(),
                       {L"TradeNo", L"MerchantID,TradeNo", L"SettleNo"});
}

int CSettleInfoTable_X::Close() {
    return m_core.Close();
}

// Issues no create statement itself; it only reports whether the core is open.
int CSettleInfoTable_X::CreateMonthTable() {
    return m_core.IsOpen() ? 1 : 0;
}

std::wstring CSettleInfoTable_X::GetFullTableName() {
    return m_core.GetFullTableName();
}

int CSettleInfoTable_X::SelectByTrade(std::wstring merchantId, std::wstring tradeNo, std::wstring& tradeToken,
                                      int& payMethod, std::wstring& settleNo, SYSTEMTIME& settleBeginTime,
                                      SYSTEMTIME& settleEndinTime, int& settleExpire,
                                      std::wstring& settleToken, int& settleStatus) {
    // Both conditions must hold, so a trade number is matched only within the given merchant.
    std::wstring condition =
        MonthEquals(L"TradeNo", tradeNo) + L" And " + MonthEquals(L"MerchantID", merchantId);
    // The lambda writes to the outputs by reference, so it must not be kept and run after this
    // call returns.
    return m_core.WithSelect(L"", condition, 0, 1, [&](CADORecordset* recordset) {
        if (recordset->GetRecordCount() <= 0) {
            return 0;
        }
        // Fields are read from the current row, so the move comes first; further matching rows are
        // ignored.
        recordset->MoveFirst();
        CADOFields* fields = recordset->GetFields();
        if (fields == nullptr) {
            return 0;
        }
        // A column absent from the result leaves its output as the caller passed it, and the
        // method still returns 1. Callers should therefore initialise the outputs.
        auto text = [&](const wchar_t* name, std::wstring& out) {
            if (CADOField* f = fields->GetItemByName(name)) {
                f->GetString(out);
            }
        };
        auto number = [&](const wchar_t* name, int& out) {
            if (CADOField* f = fields->GetItemByName(name)) {
                f->GetInt(out);
            }
        };
        auto time = [&](const wchar_t* name, SYSTEMTIME& out) {
            if (CADOField* f = fields->GetItemByName(name)) {
                f->GetDateTime(out);
            }
        };
        text(L"TradeToken", tradeToken);
        text(L"SettleNo", settleNo);
        text(L"SettleToken", settleToken);
        number(L"TradePayMethod", payMethod);
        number(L"SettleExpire", settleExpire);
        number(L"SettleStatus", settleStatus);
        time(L"SettleBeginTime", settleBeginTime);
        time(L"SettleEndinTime", settleEndinTime);
        return 1;
    });
}
