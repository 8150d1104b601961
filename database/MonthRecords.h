#pragma once

#include "foundation/WinTypes.h"

// One row of a monthly record table each, as the table classes read them. Allocated zero-filled
// with malloc by the table classes and freed by the caller with free. Text fields hold at most
// their size less one characters; a longer stored text is cut.

struct TradeInfoRecord {
    int ID;
    wchar_t MerchantID[50];
    wchar_t TradeNo[50];
    wchar_t TradeName[120];
    wchar_t TradePromotion[120];
    wchar_t TradeStoreID[30];
    wchar_t TradeOperatorID[30];
    wchar_t TradeTerminalID[30];
    double OrigalPrice;
    double OfferAmount;
    double TradeAmount;
    int TradeCurrency;
    wchar_t TradeClientIP[20];
    wchar_t TradeGuestMobile[20];
    wchar_t TradeGuestAddress[100];
    wchar_t TradeGuestRemarks[200];
    wchar_t TradeBeginTime[30];
    wchar_t TradeEndinTime[30];
    int TradeExpire;
    int TradePayMode;
    int TradePayMethod;
    int TradeStatus;
    wchar_t TradeLink[300];
    double TotalAmount;
    wchar_t TradeToken[50];
    wchar_t TradeBuyer[130];
    wchar_t TradeCustomParam[500];
    wchar_t TradeNotifyURL[300];
    wchar_t TradeReturnURL[300];
    wchar_t TradeOption[50];
};

struct TradeProductInfoRecord {
    int ID;
    wchar_t MerchantID[50];
    wchar_t TradeNo[50];
    wchar_t ProductID[50];
    wchar_t ProductName[120];
    int Quantity;
    double Price;
    float Discount;
};

struct SettleRecverRecord {
    int ID;
    wchar_t MerchantID[50];
    wchar_t SettleNo[50];
    wchar_t RecverNo[50];
    int SettleRecverType;
    wchar_t SettleRecverName[50];
    wchar_t SettleRecverAccount[50];
    double SettleRecverAmount;
    wchar_t SettleRecverDesc[80];
    int SettleRecverStatus;
};

struct TransferInfoRecord {
    int ID;
    wchar_t MerchantID[50];
    wchar_t TransferNo[50];
    int TransferPayMethod;
    double TransferAmount;
    wchar_t TransferDesc[100];
    int TransferType;
    int TransferBankType;
    wchar_t TransferAccount[100];
    wchar_t TransferRealName[80];
    SYSTEMTIME TransferBeginTime;
    SYSTEMTIME TransferEndinTime;
    int TransferExpire;
    wchar_t TransferToken[50];
    int TransferStatus;
};
