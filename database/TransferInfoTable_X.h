#pragma once

#include "database/MonthRecords.h"
#include "database/MonthTableCore.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// The monthly transfer table of one merchant ("TransferInfo_"): searches by six conditions with
// their counts.
class CTransferInfoTable_X {
public:
    CTransferInfoTable_X();
    virtual ~CTransferInfoTable_X();
    CTransferInfoTable_X(const CTransferInfoTable_X&) = delete;
    CTransferInfoTable_X& operator=(const CTransferInfoTable_X&) = delete;

    static std::wstring MakeTableName(std::wstring merchantId, int year, int month, std::wstring& tableName,
                                      std::wstring& subName);
    int Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName);
    int Close();
    int CreateMonthTable();
    std::wstring GetFullTableName();

    int MakeBaseCondition(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                          std::wstring& condition);
    // The page queries: rows in the order field's order with the identity breaking ties. total is
    // the family's count for the same inputs (from its count query), or -1 to have a page other
    // than the first counted first; a page in the back half is read from the other end.
    int SelectPage(std::wstring condition, std::wstring orderField, int ascending, int offset, int count,
                   std::vector<TransferInfoRecord*>* records, int total = -1);

    int SelectPageAll(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                      std::wstring orderField, int ascending, int offset, int count,
                      std::vector<TransferInfoRecord*>* records, int total = -1);
    int CountAll(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int* count);
    int SelectPageByTransferNo(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                               std::wstring transferNo, std::wstring orderField, int ascending, int offset,
                               int count, std::vector<TransferInfoRecord*>* records, int total = -1);
    int CountByTransferNo(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                          std::wstring transferNo, int* count);
    int SelectPageByPayMethod(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                              int payMethod, std::wstring orderField, int ascending, int offset, int count,
                              std::vector<TransferInfoRecord*>* records, int total = -1);
    int CountByPayMethod(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int payMethod,
                         int* count);
    int SelectPageByAmount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                           int amountCondition, double amount, double upperAmount, std::wstring orderField,
                           int ascending, int offset, int count, std::vector<TransferInfoRecord*>* records,
                           int total = -1);
    int CountByAmount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                      int amountCondition, double amount, double upperAmount, int* count);
    int SelectPageByAccount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                            std::wstring account, std::wstring orderField, int ascending, int offset,
                            int count, std::vector<TransferInfoRecord*>* records, int total = -1);
    int CountByAccount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                       std::wstring account, int* count);
    int SelectPageByStatus(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int status,
                           std::wstring orderField, int ascending, int offset, int count,
                           std::vector<TransferInfoRecord*>* records, int total = -1);
    int CountByStatus(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int status,
                      int* count);

private:
    std::wstring Condition(const std::wstring& merchantId, const std::wstring& beginTime,
                           const std::wstring& endTime, const std::wstring& extra);
    // A page of a family, its rows reached as read (MonthRead) says; an order of few values is read
    // value by value, its rows counted as countRead says.
    int Page(const std::wstring& condition, const std::wstring& orderField, int ascending, int offset,
             int count, std::vector<TransferInfoRecord*>* records, int total, int read, int countRead);

    CMonthTableCore m_core;
};
