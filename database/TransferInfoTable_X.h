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
    int SelectPage(std::wstring condition, std::wstring orderField, int ascending, int offset, int count,
                   std::vector<TransferInfoRecord*>* records);

    int SelectPageAll(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                      std::wstring orderField, int ascending, int offset, int count,
                      std::vector<TransferInfoRecord*>* records);
    int CountAll(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int* count);
    int SelectPageByTransferNo(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                               std::wstring transferNo, std::wstring orderField, int ascending, int offset,
                               int count, std::vector<TransferInfoRecord*>* records);
    int CountByTransferNo(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                          std::wstring transferNo, int* count);
    int SelectPageByPayMethod(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                              int payMethod, std::wstring orderField, int ascending, int offset, int count,
                              std::vector<TransferInfoRecord*>* records);
    int CountByPayMethod(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int payMethod,
                         int* count);
    int SelectPageByAmount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                           int amountCondition, double amount, double upperAmount, std::wstring orderField,
                           int ascending, int offset, int count, std::vector<TransferInfoRecord*>* records);
    int CountByAmount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                      int amountCondition, double amount, double upperAmount, int* count);
    int SelectPageByAccount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                            std::wstring account, std::wstring orderField, int ascending, int offset,
                            int count, std::vector<TransferInfoRecord*>* records);
    int CountByAccount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                       std::wstring account, int* count);
    int SelectPageByStatus(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int status,
                           std::wstring orderField, int ascending, int offset, int count,
                           std::vector<TransferInfoRecord*>* records);
    int CountByStatus(std::wstring merchantId, std::wstring beginTime, std::wstring endTime, int status,
                      int* count);

private:
    std::wstring Condition(const std::wstring& merchantId, const std::wstring& beginTime,
                           const std::wstring& endTime, const std::wstring& extra);

    CMonthTableCore m_core;
};
