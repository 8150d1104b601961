#pragma once

#include "foundation/WinTypes.h"

#include <string>

class CDataBaseCtrl;
class CStandinAccountAuthServer;
class CStandinTessmorServer;

// Trial data, so that a console tried against the stand-ins has something to show: an account
// with one merchant, an enabled pay channel and products on the operator's stand-in, and trades
// in the console's database.

struct StandinTrialAccount {
    std::wstring mobile = L"13800138000";
    std::wstring password = L"Trial2024!";
    std::wstring nickname = L"试用商户";
    std::wstring merchantID = L"MTRIAL0001";
    std::wstring merchantName = L"布里斯克试用商店";
};

// Adds the account to the account server and gives it, on the cloud server, the merchant (with a
// new key pair), its Alipay channel (enabled) and three products on sale. 1, or 0 when no key
// pair could be made.
int StandinAddTrialData(CStandinAccountAuthServer& account, CStandinTessmorServer& cloud,
                        const StandinTrialAccount& trial);

// One row of a merchant's monthly trade table, as the payment service writes it.
struct StandinTradeRow {
    std::wstring merchantID;
    std::wstring tradeNo;
    std::wstring tradeName;
    double tradeAmount = 0;
    double totalAmount = 0;
    int currency = 0;
    std::wstring beginTime; // "2024-03-05 08:09:10"; the month of the table
    std::wstring endTime;   // "1970-01-01 00:00:00" while not finished
    int payMode = 1;
    int payMethod = 1;
    int status = 13;
    std::wstring guestMobile;
};

// Writes the row into its merchant's table of the month of its begin time (the table is created
// when missing). 1, or 0 when the table or the row could not be written.
int StandinWriteTradeRow(CDataBaseCtrl* connection, const StandinTradeRow& row);

// Trades of the merchant from the first of the month of now up to now, a few each day, of every
// pay method and several states. 1 with the number written, or 0 at the first failed write.
int StandinWriteTrialMonth(CDataBaseCtrl* connection, const std::wstring& merchantID, const SYSTEMTIME& now,
                           int& written);
