#pragma once

#include <string>

// The payment enumerations and their texts: the code text travels on the wire, in pay links and in
// HTTP callbacks; the display text is what the windows show. A value outside an enumeration's table
// gives the empty text.

enum ZYKPay_PayMethod : int {
    ZYKPay_PayMethod_NULL = 0,
    ZYKPay_PayMethod_ALP = 1,
    ZYKPay_PayMethod_WXP = 2,
    ZYKPay_PayMethod_PPP = 3,
};

enum ZYKPay_PayMode : int {
    ZYKPay_PayMode_AUTO = 0,
    ZYKPay_PayMode_QR = 1,
    ZYKPay_PayMode_H5W = 2,
    ZYKPay_PayMode_H5N = 3,
    ZYKPay_PayMode_GW = 4,
};

enum ZYKPay_TradeStatus : int {
    ZYKPay_TradeStatus_NULL = 10,
    ZYKPay_TradeStatus_WAIT = 11,
    ZYKPay_TradeStatus_CANCEL = 12,
    ZYKPay_TradeStatus_SUCCESS = 13,
    ZYKPay_TradeStatus_FAILED = 14,
    ZYKPay_TradeStatus_OTHER = 15,
};

enum ZYKPay_RefundStatus : int {
    ZYKPay_RefundStatus_NULL = 20,
    ZYKPay_RefundStatus_WAIT = 21,
    ZYKPay_RefundStatus_CANCEL = 22,
    ZYKPay_RefundStatus_SUCCESS = 23,
    ZYKPay_RefundStatus_FAILED = 24,
    ZYKPay_RefundStatus_OTHER = 25,
};

enum ZYKPay_SettleStatus : int {
    ZYKPay_SettleStatus_NULL = 30,
    ZYKPay_SettleStatus_WAIT = 31,
    ZYKPay_SettleStatus_CANCEL = 32,
    ZYKPay_SettleStatus_SUCCESS = 33,
    ZYKPay_SettleStatus_FAILED = 34,
    ZYKPay_SettleStatus_OTHER = 35,
};

enum ZYKPay_SettleRecverStatus : int {
    ZYKPay_SettleRecverStatus_NULL = 40,
    ZYKPay_SettleRecverStatus_WAIT = 41,
    ZYKPay_SettleRecverStatus_CANCEL = 42,
    ZYKPay_SettleRecverStatus_SUCCESS = 43,
    ZYKPay_SettleRecverStatus_FAILED = 44,
    ZYKPay_SettleRecverStatus_OTHER = 45,
};

enum ZYKPay_TransferStatus : int {
    ZYKPay_TransferStatus_NULL = 50,
    ZYKPay_TransferStatus_WAIT = 51,
    ZYKPay_TransferStatus_CANCEL = 52,
    ZYKPay_TransferStatus_SUCCESS = 53,
    ZYKPay_TransferStatus_FAILED = 54,
    ZYKPay_TransferStatus_OTHER = 55,
};

// How a transfer's receiver is named; a profit-sharing receiver's account kind uses the same numbers.
enum ZYKPay_TransferType : int {
    ZYKPay_TransferType_BankCard = 0,
    ZYKPay_TransferType_AccountID = 1,
    ZYKPay_TransferType_LoginName = 2,
};

enum ZYKPay_Currency : int {
    ZYKPay_Currency_CNY = 0,
    ZYKPay_Currency_AUD = 1,
    ZYKPay_Currency_BRL = 2,
    ZYKPay_Currency_CAD = 3,
    ZYKPay_Currency_CZK = 4,
    ZYKPay_Currency_DKK = 5,
    ZYKPay_Currency_EUR = 6,
    ZYKPay_Currency_HKD = 7,
    ZYKPay_Currency_HUF = 8,
    ZYKPay_Currency_INR = 9,
    ZYKPay_Currency_ILS = 10,
    ZYKPay_Currency_JPY = 11,
    ZYKPay_Currency_MYR = 12,
    ZYKPay_Currency_MXN = 13,
    ZYKPay_Currency_TWD = 14,
    ZYKPay_Currency_NZD = 15,
    ZYKPay_Currency_NOK = 16,
    ZYKPay_Currency_PHP = 17,
    ZYKPay_Currency_PLN = 18,
    ZYKPay_Currency_GBP = 19,
    ZYKPay_Currency_RUB = 20,
    ZYKPay_Currency_SGD = 21,
    ZYKPay_Currency_SEK = 22,
    ZYKPay_Currency_CHF = 23,
    ZYKPay_Currency_THB = 24,
    ZYKPay_Currency_USD = 25,
};

std::wstring GetPayMethodCode(ZYKPay_PayMethod value);
std::wstring GetPayMethodText(ZYKPay_PayMethod value);
std::wstring GetPayModeCode(ZYKPay_PayMode value);
std::wstring GetPayModeText(ZYKPay_PayMode value);
std::wstring GetTradeStatusCode(ZYKPay_TradeStatus value);
std::wstring GetTradeStatusText(ZYKPay_TradeStatus value);
std::wstring GetRefundStatusCode(ZYKPay_RefundStatus value);
std::wstring GetRefundStatusText(ZYKPay_RefundStatus value);
std::wstring GetSettleStatusText(ZYKPay_SettleStatus value);
std::wstring GetSettleRecverStatusText(ZYKPay_SettleRecverStatus value);
std::wstring GetTransferStatusText(ZYKPay_TransferStatus value);
std::wstring GetTransferTypeText(ZYKPay_TransferType value);
// The shorter texts of a profit-sharing receiver's account kind (0 to 2).
std::wstring GetSettleRecverTypeText(int value);
std::wstring GetCurrencyCode(ZYKPay_Currency value);
std::wstring GetCurrencyText(ZYKPay_Currency value);

// Upper-cases the text and compares it with "NULL", "ALP", "WXP", "PPP"; anything else is NULL.
// Blanks are not removed.
ZYKPay_PayMethod ParsePayMethodCode(std::wstring code);
