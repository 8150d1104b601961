/*
 * Sends the SMS for a paid or refunded trade and carries edits of the action to the cloud server.
 * NotifyTrade and NotifyRefund reduce their different notices to the same few values and pass them
 * to Notify, which gathers the texts, picks the receivers and sends. ModifySmsgAction goes to the
 * server first and changes the fields afterwards.
 */
#include "model/SmsgAction.h"

#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/NotifySenders.h"
#include "model/NotifyTexts.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

int CSmsgAction::NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) {
    // The amount and the trade number are read through this pointer, so a notice without it ends
    // here with a message and no SMS.
    if (notice.TradeResult == nullptr) {
        errorText = L"交易通知数据不完整!";
        return 0;
    }
    // The 0 marks a payment; NotifyRefund passes 1 and the amount actually refunded.
    return Notify(notice.TradeGuestMobile, notice.TradeProducts, notice.TradeResult->TradeTotalAmount,
                  notice.TradeResult->TradeNo, 0, errorText);
}

int CSmsgAction::NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) {
    if (notice.RefundResult == nullptr) {
        errorText = L"退款通知数据不完整!";
        return 0;
    }
    return Notify(notice.RefundGuestMobile, notice.TradeProducts, notice.RefundResult->RefundActual,
                  notice.RefundResult->TradeNo, 1, errorText);
}

int CSmsgAction::ModifySmsgAction(std::wstring name, int step, int priority, int status,
                                  std::wstring phoneNumber, std::wstring templateCode,
                                  std::wstring previewText, std::wstring signName, std::wstring condition,
                                  std::wstring customParam, std::wstring* errorText) {
    // The lambda reads the parameters by reference, so they may be moved into the fields only
    // after SendChange has returned.
    auto request = [&](const CMerchantInfoManage::Session& s, int& code) {
        return s.engine->ModifySmsgAction(s.account, s.sessionID, s.clientType, m_nActionInfoID,
                                          m_pMerchantInfo->GetMerchantID(), name, step, priority, status,
                                          phoneNumber, templateCode, previewText, signName, condition,
                                          customParam, code);
    };
    if (!SendChange({name, phoneNumber, templateCode, previewText, signName, condition, customParam}, request,
                    errorText)) {
        // The fields still hold the values from before the edit.
        return 0;
    }
    SetGeneralFields(std::move(name), step, priority, status);
    StoreFields(std::move(phoneNumber), std::move(templateCode), std::move(previewText), std::move(signName),
                std::move(condition), std::move(customParam));
    return 1;
}

int CSmsgAction::Notify(const std::wstring& customerMobile, const std::vector<TradeNotifyProduct*>* products,
                        double amount, const std::wstring& tradeNo, int refund, std::wstring& errorText) {
    std::wstring productText = BuildNotifyProductText(products);
    std::wstring signName;
    m_pMerchantInfo->GetMerchantInfoManage()->GetText(L"SMS_SIGNNAME", signName);
    // The template code, both phone numbers and the refund mark together decide who receives the
    // message.
    std::wstring receivers =
        ChooseSmsReceivers(m_strSmsgTemplateCode, m_strSmsgPhoneNumber, customerMobile, refund);
    std::vector<std::wstring> items = BuildSmsTemplateItems(
        customerMobile, m_pMerchantInfo->GetMerchantName(), productText, amount, tradeNo, refund);
    return SendNotifySms(receivers, signName, m_strSmsgTemplateCode, items, errorText);
}
