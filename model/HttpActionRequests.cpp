/*
 * Sends trade and refund notices as signed callbacks and saves edits of the action on the cloud
 * server. Both notify methods run the same path: product filter, check of the result pointer,
 * field building, then Callback, which encodes, signs, adds the signature parameters and posts.
 * SignParams fetches the owner's key for the signing step. The owning merchant must be set before
 * signing with a key, sending a refund notice or saving an edit, since m_pMerchantInfo is used
 * there directly.
 */
#include "model/HttpAction.h"

#include "model/HttpCallback.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PaymentEnums.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

#include <algorithm>

// The filter runs before the completeness check, so a notice for other products counts as done
// even when its result is null.
int CHttpAction::NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) {
    if (!MatchCallbackProductFilter(m_strHttpBodyInfo, notice.TradeProducts)) {
        return 1;
    }
    if (notice.TradeResult == nullptr) {
        errorText = L"交易通知数据不完整!";
        return 0;
    }
    std::vector<CallbackField> fields = BuildTradeCallbackFields(
        notice, GetCurrencyCode(static_cast<ZYKPay_Currency>(notice.TradeCurrency)),
        GetTradeStatusCode(static_cast<ZYKPay_TradeStatus>(notice.TradeResult->TradeStatus)));
    return Callback(fields, "Trade", errorText);
}

int CHttpAction::Callback(const std::vector<CallbackField>& fields, const std::string& prefix,
                          std::wstring& errorText) {
    std::vector<std::string> params;
    if (!EncodeCallbackFields(fields, params, errorText)) {
        return 0;
    }
    std::string modeText;
    std::string signature;
    // The signature covers the list as it stands here. The sign mode and signature are added
    // afterwards, so a receiver has to leave both out when it rebuilds the signed text.
    if (!SignParams(m_nHttpSignMode, params, modeText, signature, errorText)) {
        return 0;
    }
    params.push_back(prefix + "SignMode=" + modeText);
    params.push_back(prefix + "Signature=" + signature);
    // The two new entries must be sorted in again: with the prefix "Trade" they land between
    // TradeQuantity and TradeStatus, TradeSignMode first because "M" (0x4D) is below "a" (0x61).
    std::sort(params.begin(), params.end(), LessParamName);
    CallbackTarget target;
    target.protocol = m_strHttpServerProtocol;
    target.host = m_strHttpServerIP;
    target.port = m_nHttpServerPort;
    target.userName = m_strHttpServerUserName;
    target.userPass = m_HttpServerUserPass.Get();
    target.path = m_strHttpAction;
    int result = PostCallback(target, m_nHttpFormat, params,
                              CallbackEncodedNames(fields, prefix + "Signature"), errorText);
    // The plain password is needed only for the exchange, so this copy is overwritten with zeros
    // whatever the result.
    target.userPass.assign(target.userPass.size(), L'\0');
    return result;
}

int CHttpAction::ModifyHttpAction(std::wstring name, int step, int priority, int status,
                                  std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                                  std::wstring userName, std::wstring userPass, std::wstring action,
                                  int signMode, int format, std::wstring bodyInfo, int tryMaxCount,
                                  int tryInterval, std::wstring* errorText) {
    auto request = [&](const CMerchantInfoManage::Session& s, int& code) {
        return s.engine->ModifyHttpAction(s.account, s.sessionID, s.clientType, m_nActionInfoID,
                                          m_pMerchantInfo->GetMerchantID(), name, step, priority, status,
                                          serverProtocol, serverIP, serverPort, userName, userPass, action,
                                          signMode, format, bodyInfo, tryMaxCount, tryInterval, code);
    };
    // The request lambda refers to the parameters themselves, so they may be moved into the fields
    // only after SendChange returns. On failure the stored settings stay as they were.
    if (!SendChange({name, serverProtocol, serverIP, userName, userPass, action, bodyInfo}, request,
                    errorText)) {
        userPass.assign(userPass.size(), L'\0');
        return 0;
    }
    SetGeneralFields(std::move(name), step, priority, status);
    StoreFields(std::move(serverProtocol), std::move(serverIP), serverPort, std::move(userName), userPass,
                std::move(action), signMode, format, std::move(bodyInfo), tryMaxCount, tryInterval);
    userPass.assign(userPass.size(), L'\0');
    return 1;
}

int CHttpAction::SignParams(int signMode, const std::vector<std::string>& params, std::string& modeText,
                            std::string& signature, std::wstring& errorText) {
    std::wstring key;
    // Mode 1 loads the public key and mode 2 the private key; with mode 0 neither is asked for and
    // key stays empty.
    if (signMode == 1 && !m_pMerchantInfo->GetMerchantPublicKey(key)) {
        errorText = L"商户公钥数据加载失败!请重试";
        return 0;
    }
    if (signMode == 2 && !m_pMerchantInfo->GetMerchantPrivateKey(key)) {
        errorText = L"商户私钥数据加载失败!请重试";
        return 0;
    }
    int signedOk =
        SignCallbackText(signMode, JoinCallbackParams(params), key, modeText, signature, errorText);
    key.assign(key.size(), L'\0');
    return signedOk;
}

int CHttpAction::NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) {
    if (!MatchCallbackProductFilter(m_strHttpBodyInfo, notice.TradeProducts)) {
        return 1;
    }
    if (notice.RefundResult == nullptr) {
        errorText = L"退款通知数据不完整!";
        return 0;
    }
    const RefundResultInfo& refund = *notice.RefundResult;
    std::vector<CallbackField> fields =
        BuildRefundCallbackFields(notice, m_pMerchantInfo->GetMerchantID(),
                                  GetCurrencyCode(static_cast<ZYKPay_Currency>(refund.RefundCurrency)),
                                  GetRefundStatusCode(static_cast<ZYKPay_RefundStatus>(refund.RefundStatus)));
    return Callback(fields, "Refund", errorText);
}
