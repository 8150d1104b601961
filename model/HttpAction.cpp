/*
 * Fills an HTTP callback action with its settings and gives the order of its parameter texts.
 * SetHttpAction sets the general fields through the base class and the server fields through
 * StoreFields, which ModifyHttpAction reuses once an edit has been accepted. Nothing here contacts
 * a server; the stored values are read when a callback is sent.
 */
#include "model/HttpAction.h"

CHttpAction::CHttpAction() = default;

CHttpAction::~CHttpAction() = default;

// The password comes by reference while the other texts are moved, so the caller still holds its
// own copy and can overwrite it afterwards.
void CHttpAction::StoreFields(std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                              std::wstring userName, const std::wstring& userPass, std::wstring action,
                              int signMode, int format, std::wstring bodyInfo, int tryMaxCount,
                              int tryInterval) {
    m_strHttpServerProtocol = std::move(serverProtocol);
    m_strHttpServerIP = std::move(serverIP);
    m_nHttpServerPort = serverPort;
    m_strHttpServerUserName = std::move(userName);
    m_HttpServerUserPass.Set(userPass);
    m_strHttpAction = std::move(action);
    m_nHttpSignMode = signMode;
    m_nHttpFormat = format;
    m_strHttpBodyInfo = std::move(bodyInfo);
    m_nHttpTryMaxCount = tryMaxCount;
    m_nHttpTryInterval = tryInterval;
}

int CHttpAction::SetHttpAction(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int step,
                               int priority, int status, std::wstring serverProtocol, std::wstring serverIP,
                               int serverPort, std::wstring userName, std::wstring userPass,
                               std::wstring action, int signMode, int format, std::wstring bodyInfo,
                               int tryMaxCount, int tryInterval) {
    SetBaseFields(merchant, actionInfoID, std::move(name), ActionHttp, step, priority, status);
    StoreFields(std::move(serverProtocol), std::move(serverIP), serverPort, std::move(userName), userPass,
                std::move(action), signMode, format, std::move(bodyInfo), tryMaxCount, tryInterval);
    userPass.assign(userPass.size(), L'\0');
    return 1;
}

// Only the action type goes back to 0; the HTTP fields keep their values.
int CHttpAction::Reset() {
    m_nActionType = 0;
    return 1;
}

bool CHttpAction::LessParamName(const std::string& left, const std::string& right) {
    return LessCallbackParam(left, right);
}
