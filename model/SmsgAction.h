#pragma once

#include "model/BaseAction.h"

#include <string>

// A notification action that sends a templated SMS through the cloud SMS API when a trade is paid or
// refunded: to the merchant's numbers or to the customer, as the template says.
class CSmsgAction : public CBaseAction {
public:
    CSmsgAction();
    ~CSmsgAction() override;

    int SetSmsgAction(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int step, int priority,
                      int status, std::wstring phoneNumber, std::wstring templateCode,
                      std::wstring previewText, std::wstring signName, std::wstring condition,
                      std::wstring customParam);
    // Saves the edit on the cloud server (command 61) and takes it over only when the server agreed.
    int ModifySmsgAction(std::wstring name, int step, int priority, int status, std::wstring phoneNumber,
                         std::wstring templateCode, std::wstring previewText, std::wstring signName,
                         std::wstring condition, std::wstring customParam, std::wstring* errorText);

    int Reset() override;
    // 1 when the SMS provider accepted the message.
    int NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) override;
    int NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) override;

    std::wstring GetSmsgPhoneNumber() const { return m_strSmsgPhoneNumber; }
    std::wstring GetSmsgTemplateCode() const { return m_strSmsgTemplateCode; }

private:
    void StoreFields(std::wstring phoneNumber, std::wstring templateCode, std::wstring previewText,
                     std::wstring signName, std::wstring condition, std::wstring customParam);
    int Notify(const std::wstring& customerMobile, const std::vector<TradeNotifyProduct*>* products,
               double amount, const std::wstring& tradeNo, int refund, std::wstring& errorText);

    std::wstring m_strSmsgPhoneNumber;
    std::wstring m_strSmsgTemplateCode;
    std::wstring m_strSmsgPreviewText;
    std::wstring m_strSmsgSignName;
    std::wstring m_strSmsgCondition;
    std::wstring m_strSmsgCustomParam;
};
