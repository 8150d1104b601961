#pragma once

#include "model/ConditionText.h"
#include "model/PaymentEnums.h"

#include <string>

class CMerchantInfo;

// One receiver of a profit-sharing rule; made zero-filled with the C heap (calloc) and freed by
// whoever holds the list it is in. Names and accounts hold at most 49 characters.
struct SettleRecverInfo {
    wchar_t RecverName[50];
    wchar_t RecverAccount[50];
    int RecverFixed; // 1: the amount is a fixed sum in yuan; 0: a percentage of the trade
    double RecverAmount;
};

// One profit-sharing rule of a merchant: trades of its pay method that meet its condition pass a
// fixed sum or a percentage on to each receiver. Condition and receivers are kept as texts.
class CTradeSettleInfo {
public:
    CTradeSettleInfo();
    virtual ~CTradeSettleInfo();
    CTradeSettleInfo(const CTradeSettleInfo&) = delete;
    CTradeSettleInfo& operator=(const CTradeSettleInfo&) = delete;

    // The receiver text: items "name|account|amount|$" (fixed) or "...|%" (percentage) joined by
    // "#"; null elements are skipped. 0, and the text left as it was, when a name or account holds
    // "|", "#" or "," (it would not read back).
    static int FormatRecvConfig(const CVectorCtrl<SettleRecverInfo*>& receivers, std::wstring& text);
    // Appends one new record per non-empty item (the list is not emptied first); longer names and
    // accounts are cut to 49 characters, missing fields are empty. 1.
    static int ParseRecvConfig(const std::wstring& text, CVectorCtrl<SettleRecverInfo*>& receivers);
    static int FormatCondition(const CVectorCtrl<std::wstring>& products,
                               const CMapCtrl<CompareMode, double>& amounts, std::wstring& text);
    static int ParseCondition(const std::wstring& text, CVectorCtrl<std::wstring>& products,
                              CMapCtrl<CompareMode, double>& amounts);
    // Frees every record of the list with the C heap and empties it. 1.
    static int FreeRecvList(CVectorCtrl<SettleRecverInfo*>& receivers);

    int Init(CMerchantInfo* owner);
    int Uninit();
    int SetTradeSettleInfo(std::wstring tradeSettleID, std::wstring tradeSettleName,
                           std::wstring tradeSettleDesc, std::wstring tradeSettleCondition,
                           ZYKPay_PayMethod tradeSettlePayMethod, std::wstring tradeSettleRecvConfig,
                           int tradeSettleStatus);
    int Clear();

    std::wstring GetTradeSettleID() const { return m_TradeSettleID; }
    std::wstring GetTradeSettleName() const { return m_TradeSettleName; }
    std::wstring GetTradeSettleDesc() const { return m_TradeSettleDesc; }
    std::wstring GetTradeSettleCondition() const { return m_TradeSettleCondition; }
    std::wstring GetTradeSettleRecvConfig() const { return m_TradeSettleRecvConfig; }
    int GetTradeSettlePayMethod() const { return m_TradeSettlePayMethod; }
    int GetTradeSettleStatus() const { return m_TradeSettleStatus; }
    CMerchantInfo* GetMerchantInfo() const { return m_owner; }
    int IsLoaded() const { return m_loaded; }

    // Saves the rule on the cloud server (command 126), then takes the values over; 1, or 0 with
    // the result text and the rule as it was.
    int ModifyTradeSettle(std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                          std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                          std::wstring tradeSettleRecvConfig, int tradeSettleStatus, std::wstring& error);

private:
    int m_initialised = 0;
    int m_loaded = 0;
    CMerchantInfo* m_owner = nullptr;
    std::wstring m_TradeSettleID;
    std::wstring m_TradeSettleName;
    std::wstring m_TradeSettleDesc;
    std::wstring m_TradeSettleCondition;
    ZYKPay_PayMethod m_TradeSettlePayMethod = ZYKPay_PayMethod_NULL;
    std::wstring m_TradeSettleRecvConfig;
    int m_TradeSettleStatus = 0;
};
