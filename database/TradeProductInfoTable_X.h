#pragma once

#include "database/MonthRecords.h"
#include "database/MonthTableCore.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// The monthly trade-product table of one merchant ("TradeProductInfo_"): the products of a trade.
class CTradeProductInfoTable_X {
public:
    CTradeProductInfoTable_X();
    virtual ~CTradeProductInfoTable_X();
    CTradeProductInfoTable_X(const CTradeProductInfoTable_X&) = delete;
    CTradeProductInfoTable_X& operator=(const CTradeProductInfoTable_X&) = delete;

    static std::wstring MakeTableName(std::wstring merchantId, int year, int month, std::wstring& tableName,
                                      std::wstring& subName);
    int Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName);
    int Close();
    int CreateMonthTable();
    std::wstring GetFullTableName();

    // grouped 1: one row per product with quantity, price and discount summed (grouped by the four
    // text columns, a form every dialect accepts); otherwise every product line as stored.
    int QueryTradeProducts(std::wstring merchantId, std::wstring tradeNo, int grouped,
                           std::vector<TradeProductInfoRecord*>* records);

private:
    CMonthTableCore m_core;
};
