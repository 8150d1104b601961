#pragma once

#include "model/BaseAction.h"
#include "model/HttpCallback.h"
#include "model/SecretText.h"

#include <string>
#include <vector>

// A notification action that posts a signed callback to the merchant's own web server when a trade
// is paid or refunded: sorted parameters, signed "NULL", "MD5" or "RSA_SHA256", as a form or a JSON
// body; one attempt, confirmed by a reply "succeed" or "ok".
class CHttpAction : public CBaseAction {
public:
    CHttpAction();
    ~CHttpAction() override;

    int SetHttpAction(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int step, int priority,
                      int status, std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                      std::wstring userName, std::wstring userPass, std::wstring action, int signMode,
                      int format, std::wstring bodyInfo, int tryMaxCount, int tryInterval);
    // Saves the edit on the cloud server (command 51) and takes it over only when the server agreed.
    int ModifyHttpAction(std::wstring name, int step, int priority, int status, std::wstring serverProtocol,
                         std::wstring serverIP, int serverPort, std::wstring userName, std::wstring userPass,
                         std::wstring action, int signMode, int format, std::wstring bodyInfo,
                         int tryMaxCount, int tryInterval, std::wstring* errorText);

    int Reset() override;
    // 1 when the merchant's server confirmed the callback, or when the product filter skipped it.
    int NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) override;
    int NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) override;

    // Unsigned byte-wise order, a prefix first: the order of the parameter list.
    static bool LessParamName(const std::string& left, const std::string& right);
    // The sign-mode text and signature of the sorted list with the owner's key. 0 with the message
    // when the key cannot be had or signing fails: the callback is then not sent.
    int SignParams(int signMode, const std::vector<std::string>& params, std::string& modeText,
                   std::string& signature, std::wstring& errorText);

    std::wstring GetHttpServerProtocol() const { return m_strHttpServerProtocol; }
    std::wstring GetHttpServerIP() const { return m_strHttpServerIP; }
    int GetHttpServerPort() const { return m_nHttpServerPort; }
    std::wstring GetHttpAction() const { return m_strHttpAction; }
    int GetHttpSignMode() const { return m_nHttpSignMode; }
    int GetHttpFormat() const { return m_nHttpFormat; }
    std::wstring GetHttpBodyInfo() const { return m_strHttpBodyInfo; }

private:
    void StoreFields(std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                     std::wstring userName, const std::wstring& userPass, std::wstring action, int signMode,
                     int format, std::wstring bodyInfo, int tryMaxCount, int tryInterval);
    int Callback(const std::vector<CallbackField>& fields, const std::string& prefix,
                 std::wstring& errorText);

    std::wstring m_strHttpServerProtocol;
    std::wstring m_strHttpServerIP;
    int m_nHttpServerPort = 0;
    std::wstring m_strHttpServerUserName;
    CSecretText m_HttpServerUserPass;
    std::wstring m_strHttpAction;
    int m_nHttpSignMode = 0;
    int m_nHttpFormat = 0;
    std::wstring m_strHttpBodyInfo;
    int m_nHttpTryMaxCount = 0;
    int m_nHttpTryInterval = 0;
};
