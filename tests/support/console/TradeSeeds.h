#pragma once

#include <string>

class CDataBaseCtrl;

// Rows of the monthly trade, trade-product, profit-sharing and receiver tables, written through the
// table classes (a missing month's table is created first) as the payment service writes them.

// One trade; the month is that of begin.
struct SeedTradeRow {
    std::wstring merchantId;
    std::wstring tradeNo;
    std::wstring begin; // "2024-03-05 10:00:00"
    std::wstring end = L"1970-01-01 00:00:00";
    std::wstring name = L"测试交易";
    std::wstring products; // the TradeProduct column: product ids joined by ","
    double amount = 10.0;
    double total = -1; // TotalAmount; -1: the amount
    int currency = 0;
    int payMethod = 1;
    int payMode = 1;
    int status = 13;
    std::wstring clientIP = L"192.168.1.20";
    std::wstring mobile = L"13800000000";
    std::wstring address = L"上海市浦东新区";
    std::wstring remarks;
    std::wstring link = L"https://pay.example.com/t";
    std::wstring token = L"TOKEN";
    std::wstring buyer = L"buyer@example.com";
    std::wstring customParam;
};
int SeedTrade(CDataBaseCtrl* connection, const SeedTradeRow& trade);

// A product line of a trade in the month of year and month.
int SeedTradeProduct(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
                     const std::wstring& tradeNo, const std::wstring& productId, const std::wstring& name,
                     int quantity, double price);
// The profit-sharing record of a trade.
int SeedSettle(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
               const std::wstring& tradeNo, const std::wstring& settleNo, const std::wstring& begin,
               const std::wstring& end, const std::wstring& token, int status);
// A receiver of a trade's profit sharing.
int SeedSettleRecver(CDataBaseCtrl* connection, const std::wstring& merchantId, int year, int month,
                     const std::wstring& tradeNo, const std::wstring& settleNo, const std::wstring& recverNo,
                     int type, const std::wstring& name, const std::wstring& account, double amount,
                     const std::wstring& desc, int status);
