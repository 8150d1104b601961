#pragma once

#include "database/MonthRecords.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// The texts that the trade windows (record list, export, detail, refund, settle detail) show of one
// trade record, and the product text of a trade read from its month's product table.

// The stored end time of a trade that has not finished.
inline constexpr const wchar_t* kUnfinishedTradeTime = L"1970-01-01 00:00:00";

// The name of the merchant with that id in the installed merchant manager; empty when unknown.
std::wstring GetTradeMerchantName(const std::wstring& merchantId);
// The end time, or "----" for a trade that has not finished.
std::wstring GetTradeEndTimeText(const TradeInfoRecord& trade);
// The state as the lists show it: the trade state's text below 20, else the refund state's text.
std::wstring GetTradeListStatusText(int status);
// The state as the dialogs show it: the trade state's text below 20, else the refund state's code.
std::wstring GetTradeDialogStatusText(int status);
// The amount received: zeroText for a refunded trade (23), else TotalAmount with two decimals.
std::wstring GetTradePaidText(const TradeInfoRecord& trade, const wchar_t* zeroText);

// What names a trade, as the dialogs and the export begin with it: record number, merchant name,
// trade name, trade number, pay method and pay mode.
std::vector<std::wstring> GetTradeNameTexts(const TradeInfoRecord& trade);
// The rows every trade dialog begins with, in order: record number, merchant name, trade name, trade
// number, pay method, pay mode, products, amount, currency, start time, end time, state, amount paid
// ("0" for a refunded trade) and the guest's mobile.
std::vector<std::wstring> GetTradeDialogTexts(const TradeInfoRecord& trade, const std::wstring& products);

// The trade's products from the product table of the month in which the trade began, grouped per
// product: "name(xN),name(xN)" with withX 1, "name(N),..." with 0. 1 with the text (empty when the
// trade has no product rows); 0 when the table could not be opened or read, with the database's
// error text in error.
int ReadTradeProductText(CDataBaseCtrl* connection, const TradeInfoRecord& trade, int withX,
                         std::wstring& text, std::wstring& error);
// The same from the console's own database, for the trade numbered tradeNo of the merchant (its
// month from trade).
int ReadTradeProductText(const TradeInfoRecord& trade, const std::wstring& merchantId,
                         const std::wstring& tradeNo, int withX, std::wstring& text, std::wstring& error);

// The connection's last error text (empty without a connection).
std::wstring GetDataBaseErrorText(CDataBaseCtrl* connection);
