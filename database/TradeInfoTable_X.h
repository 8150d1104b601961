#pragma once

#include "database/MonthRecords.h"
#include "database/MonthTableCore.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// The monthly trade table of one merchant ("TradeInfo_" + merchant + "D%04d%02d"): searches by
// seven conditions with their counts, the latest trades by number, and the trade statistics.
class CTradeInfoTable_X {
public:
    CTradeInfoTable_X();
    virtual ~CTradeInfoTable_X();
    CTradeInfoTable_X(const CTradeInfoTable_X&) = delete;
    CTradeInfoTable_X& operator=(const CTradeInfoTable_X&) = delete;

    static std::wstring MakeTableName(std::wstring merchantId, int year, int month, std::wstring& tableName,
                                      std::wstring& subName);
    int Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName);
    int Close();
    int CreateMonthTable();
    std::wstring GetFullTableName();

    int MakeBaseCondition(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                          std::wstring endTime, std::wstring& condition);
    // The page queries: rows in the order field's order with the identity breaking ties. total is
    // the family's count for the same inputs (from its count query), or -1 to have a page other
    // than the first counted first; a page in the back half is read from the other end.
    int SelectPage(std::wstring condition, std::wstring orderField, int ascending, int offset, int count,
                   std::vector<TradeInfoRecord*>* records, int total = -1);

    int SelectPageAll(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                      std::wstring endTime, std::wstring orderField, int ascending, int offset, int count,
                      std::vector<TradeInfoRecord*>* records, int total = -1);
    int CountAll(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                 std::wstring endTime, int* count);
    int SelectPageByTradeNo(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                            std::wstring endTime, std::wstring tradeNo, std::wstring orderField,
                            int ascending, int offset, int count, std::vector<TradeInfoRecord*>* records,
                            int total = -1);
    int CountByTradeNo(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                       std::wstring endTime, std::wstring tradeNo, int* count);
    int SelectPageByPayMethod(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                              std::wstring endTime, int payMethod, std::wstring orderField, int ascending,
                              int offset, int count, std::vector<TradeInfoRecord*>* records, int total = -1);
    int CountByPayMethod(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                         std::wstring endTime, int payMethod, int* count);
    int SelectPageByPayMode(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                            std::wstring endTime, int payMode, std::wstring orderField, int ascending,
                            int offset, int count, std::vector<TradeInfoRecord*>* records, int total = -1);
    int CountByPayMode(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                       std::wstring endTime, int payMode, int* count);
    int SelectPageByStatus(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                           std::wstring endTime, int status, std::wstring orderField, int ascending,
                           int offset, int count, std::vector<TradeInfoRecord*>* records, int total = -1);
    int CountByStatus(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                      std::wstring endTime, int status, int* count);
    int SelectPageByGuestMobile(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                std::wstring endTime, std::wstring mobile, std::wstring orderField,
                                int ascending, int offset, int count, std::vector<TradeInfoRecord*>* records,
                                int total = -1);
    int CountByGuestMobile(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                           std::wstring endTime, std::wstring mobile, int* count);
    int SelectPageByAmount(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                           std::wstring endTime, int amountCondition, double amount, double upperAmount,
                           std::wstring orderField, int ascending, int offset, int count,
                           std::vector<TradeInfoRecord*>* records, int total = -1);
    int CountByAmount(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                      std::wstring endTime, int amountCondition, double amount, double upperAmount,
                      int* count);

    // An empty list matches nothing: 1 and no records, without a query.
    int SelectByTradeNoList(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                            std::wstring endTime, std::vector<std::wstring> tradeNos, std::wstring orderField,
                            int ascending, int offset, int count, std::vector<TradeInfoRecord*>* records);
    int GetTradeStatistics(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                           int payMethod, int status, int* tradeCount, double* totalAmount);
    // The merchant's trades of the whole table and those of them in the range (TradeBeginTime from
    // beginTime, TradeEndinTime up to endTime), every state: their numbers and the sums of their
    // TotalAmount, in one statement. 1, or 0 with the outputs untouched.
    int GetMonthAndDayStatistics(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                                 int* tradeCount, double* totalAmount, int* rangeCount, double* rangeAmount);

private:
    std::wstring Condition(const std::wstring& merchantId, const std::wstring& productId,
                           const std::wstring& beginTime, const std::wstring& endTime,
                           const std::wstring& extra);
    // A page of a family, its rows reached as read (MonthRead) says; an order of few values is read
    // value by value, its rows counted as countRead says (Plain: not so).
    int Page(const std::wstring& condition, const std::wstring& orderField, int ascending, int offset,
             int count, std::vector<TradeInfoRecord*>* records, int total = -1, int read = MonthRead_Plain,
             int countRead = MonthRead_Plain);

    CMonthTableCore m_core;
    CDataBaseCtrl* m_connection = nullptr;
};
