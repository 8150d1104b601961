/*
 * Does the mail action's work with the outside: saving an edit on the server and sending
 * notification mails. An edit travels through SendChange and replaces the local fields only after
 * that succeeds. A notice is checked first, then its subject, amount and trade number go to
 * Notify, which fills the body template and sends. The merchant pointer must be set beforehand,
 * since the merchant's ID, name and manager are all read through it.
 */
#include "model/MailAction.h"

#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/NotifySenders.h"
#include "model/NotifyTexts.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

int CMailAction::ModifyMailAction(std::wstring name, int step, int priority, int status,
                                  std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                                  std::wstring userName, std::wstring userPass, std::wstring senderName,
                                  std::wstring senderAddress, std::wstring recverName,
                                  std::wstring recverAddress, std::wstring title, std::wstring content,
                                  std::wstring* errorText) {
    // Captures the parameters by reference, so they must stay intact until SendChange returns; the
    // moves into the fields therefore come after it. The action and merchant IDs come from the
    // object, because an edit does not change them.
    auto request = [&](const CMerchantInfoManage::Session& s, int& code) {
        return s.engine->ModifyMailAction(
            s.account, s.sessionID, s.clientType, m_nActionInfoID, m_pMerchantInfo->GetMerchantID(), name,
            step, priority, status, serverProtocol, serverIP, serverPort, userName, userPass, senderName,
            senderAddress, recverName, recverAddress, title, content, code);
    };
    // The list holds every text of the edit; step, priority, status and port are numbers and
    // travel only in the request.
    if (!SendChange({name, serverProtocol, serverIP, userName, userPass, senderName, senderAddress,
                     recverName, recverAddress, title, content},
                    request, errorText)) {
        userPass.assign(userPass.size(), L'\0');
        return 0;
    }
    // Only name, step, priority and status change here; the merchant and the action's ID are not
    // passed again.
    SetGeneralFields(std::move(name), step, priority, status);
    StoreFields(std::move(serverProtocol), std::move(serverIP), serverPort, std::move(userName), userPass,
                std::move(senderName), std::move(senderAddress), std::move(recverName),
                std::move(recverAddress), std::move(title), std::move(content));
    userPass.assign(userPass.size(), L'\0');
    return 1;
}

int CMailAction::NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) {
    // The amount and trade number are read through this pointer, so a notice without it ends here,
    // before any mail is built.
    if (notice.TradeResult == nullptr) {
        errorText = L"交易通知数据不完整!";
        return 0;
    }
    std::wstring subject = BuildMailSubject(m_pMerchantInfo->GetMerchantName(), notice.TradeNo, 0);
    return Notify(subject, L"SMS_161890600", notice.TradeGuestMobile, notice.TradeProducts,
                  notice.TradeResult->TradeTotalAmount, notice.TradeResult->TradeNo, 0, errorText);
}

int CMailAction::NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) {
    if (notice.RefundResult == nullptr) {
        errorText = L"退款通知数据不完整!";
        return 0;
    }
    std::wstring subject = BuildMailSubject(m_pMerchantInfo->GetMerchantName(), notice.RefundSubject, 1);
    // The amount reported is RefundActual from the result, and the last number, 1, matches the
    // refund form of the subject built above.
    return Notify(subject, L"SMS_162630054", notice.RefundGuestMobile, notice.TradeProducts,
                  notice.RefundResult->RefundActual, notice.RefundResult->TradeNo, 1, errorText);
}

int CMailAction::Notify(const std::wstring& subject, const wchar_t* templateKey,
                        const std::wstring& customerMobile, const std::vector<TradeNotifyProduct*>* products,
                        double amount, const std::wstring& tradeNo, int refund, std::wstring& errorText) {
    std::wstring productText = BuildNotifyProductText(products);
    std::wstring bodyTemplate;
    m_pMerchantInfo->GetMerchantInfoManage()->GetText(templateKey, bodyTemplate);
    std::wstring body = FillMailTemplate(bodyTemplate, customerMobile, m_pMerchantInfo->GetMerchantName(),
                                         productText, amount, tradeNo, refund);
    NotifyMailServer server;
    server.host = m_strMailServerIP;
    server.port = m_nMailServerPort;
    server.userName = m_strMailServerUserName;
    server.userPass = m_MailServerUserPass;
    server.senderName = m_strMailSenderName;
    server.senderAddress = m_strMailSenderAddress;
    // The timeout counts for each SMTP step and not for the whole mail: with the default 3000,
    // four slow steps can together take nearly 12 seconds.
    return SendNotifyMail(server, BuildMailReceivers(m_strMailRecverName, m_strMailRecverAddress), subject,
                          body, errorText, m_nSmtpTimeoutMillis);
}
