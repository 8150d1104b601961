#pragma once

#include "database/MonthTableCore.h"
#include "foundation/WinTypes.h"

#include <string>

class CDataBaseCtrl;

// The monthly profit-sharing table of one merchant ("SettleInfo_"): the settle record of a trade.
class CSettleInfoTable_X {
public:
    CSettleInfoTable_X();
    virtual ~CSettleInfoTable_X();
    CSettleInfoTable_X(const CSettleInfoTable_X&) = delete;
    CSettleInfoTable_X& operator=(const CSettleInfoTable_X&) = delete;

    static std::wstring MakeTableName(std::wstring merchantId, int year, int month, std::wstring& tableName,
                                      std::wstring& subName);
    int Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName);
    int Close();
    int CreateMonthTable();
    std::wstring GetFullTableName();

    // 1 when the trade's first settle row was read into the outputs; 0 (outputs untouched) when
    // there is none or the query failed.
    int SelectByTrade(std::wstring merchantId, std::wstring tradeNo, std::wstring& tradeToken, int& payMethod,
                      std::wstring& settleNo, SYSTEMTIME& settleBeginTime, SYSTEMTIME& settleEndinTime,
                      int& settleExpire, std::wstring& settleToken, int& settleStatus);

private:
    CMonthTableCore m_core;
};
