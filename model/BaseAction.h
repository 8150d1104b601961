#pragma once

#include "foundation/WinTypes.h"
#include "model/MerchantInfoManage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMerchantInfo;

// One product of a notified trade.
struct TradeNotifyProduct {
    std::wstring ProductID;
    std::wstring ProductName;
    uint32_t Quantity = 0;
};

// The payment result of a trade.
struct TradeResultInfo {
    std::wstring TradeNo; // the number shown to people in SMS and mail
    int TradeStatus = 0;  // ZYKPay_TradeStatus
    std::wstring TradeBuyerID;
    double TradeTotalAmount = 0; // yuan
    std::wstring TradeToken;
};

// The notice of a paid trade, filled by the side that completes trades. Result and products are
// always present; null product entries are skipped.
struct TradeNotifyInfo {
    TradeResultInfo* TradeResult = nullptr;
    std::wstring MerchantID;
    std::wstring TradeNo;
    std::wstring TradeName;
    std::wstring TradePromotion;
    double TradeAmount = 0; // yuan
    int TradeCurrency = 0;  // ZYKPay_Currency
    SYSTEMTIME TradeBeginTime{};
    SYSTEMTIME TradeEndinTime{};
    std::wstring TradeGuestMobile;
    std::wstring TradeCustomParam;
    std::vector<TradeNotifyProduct*>* TradeProducts = nullptr;
    std::wstring TradeTimestamp;
};

// A refund of a trade.
struct RefundResultInfo {
    std::wstring RefundNo;
    std::wstring TradeNo;
    double RefundAmount = 0;
    int RefundCurrency = 0; // ZYKPay_Currency
    std::wstring RefundReason;
    SYSTEMTIME RefundBeginTime{};
    int RefundStatus = 0; // ZYKPay_RefundStatus
    double RefundActual = 0;
    SYSTEMTIME RefundEndinTime{};
};

// The notice of a completed refund.
struct RefundNotifyInfo {
    RefundResultInfo* RefundResult = nullptr;
    std::wstring RefundSubject; // a text of the refunded trade, shown in the refund mail's subject
    std::wstring RefundCustomParam;
    std::wstring RefundGuestMobile;
    std::vector<TradeNotifyProduct*>* TradeProducts = nullptr;
    std::wstring RefundTimestamp;
};

// A notification action of a merchant (mail, SMS or HTTP callback): its common fields and the two
// notify operations that the side completing trades and refunds calls for the enabled actions whose
// step matches the event.
class CBaseAction {
public:
    enum { ActionMail = 1, ActionSmsg = 2, ActionHttp = 3 };
    enum { StepRefund = 1, StepTrade = 2 };

    CBaseAction();
    virtual ~CBaseAction();
    CBaseAction(const CBaseAction&) = delete;
    CBaseAction& operator=(const CBaseAction&) = delete;

    virtual int Reset() = 0;
    // 1 when the notification went out (and, for a callback, was confirmed); errorText says why not.
    virtual int NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) = 0;
    virtual int NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) = 0;

    CMerchantInfo* GetMerchantInfo() const { return m_pMerchantInfo; }
    int GetActionInfoID() const { return m_nActionInfoID; }
    std::wstring GetActionName() const { return m_strActionName; }
    int GetActionType() const { return m_nActionType; }
    int GetActionStep() const { return m_nActionStep; }
    int GetActionStatus() const { return m_nActionStatus; }

    // The cloud server keeps an action list as one text whose records are joined with "#@2#" and
    // whose fields are joined with "#@1#": a field holding either would corrupt the stored list.
    // 1 when every text is storable, else 0 with the message for the window.
    static int CheckActionTexts(const std::vector<std::wstring>& texts, std::wstring& errorText);

protected:
    // A change request of this action on the cloud server: 1 when the server agreed.
    using ChangeRequest = std::function<int(const CMerchantInfoManage::Session& session, int& code)>;
    // Checks the texts, then sends the request with the merchant's session; 0 otherwise, with the
    // check's or the server's message in errorText when given.
    int SendChange(const std::vector<std::wstring>& texts, const ChangeRequest& request,
                   std::wstring* errorText);
    void SetBaseFields(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int type, int step,
                       int priority, int status);
    void SetGeneralFields(std::wstring name, int step, int priority, int status);

    CMerchantInfo* m_pMerchantInfo = nullptr;
    int m_nActionInfoID = 0;
    std::wstring m_strActionName;
    int m_nActionType = 0;
    int m_nActionStep = 0;
    int m_nActionPriority = 0;
    int m_nActionStatus = 0;
};
