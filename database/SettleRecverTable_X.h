#pragma once

#include "database/MonthRecords.h"
#include "database/MonthTableCore.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// The monthly profit-sharing receiver table of one merchant ("SettleRecver_").
class CSettleRecverTable_X {
public:
    CSettleRecverTable_X();
    virtual ~CSettleRecverTable_X();
    CSettleRecverTable_X(const CSettleRecverTable_X&) = delete;
    CSettleRecverTable_X& operator=(const CSettleRecverTable_X&) = delete;

    static std::wstring MakeTableName(std::wstring merchantId, int year, int month, std::wstring& tableName,
                                      std::wstring& subName);
    int Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName);
    int Close();
    int CreateMonthTable();
    std::wstring GetFullTableName();

    // An empty settleNo gives the receivers of every settle number of the trade.
    int SelectBySettle(std::wstring merchantId, std::wstring tradeNo, std::wstring settleNo,
                       std::vector<SettleRecverRecord*>* records);

private:
    CMonthTableCore m_core;
};
