/*
 * Holds the common fields of a notification action and the path its changes take to the server:
 * SendChange checks the texts, obtains the merchant's session and runs the caller's request with
 * it. SetBaseFields must have supplied a merchant before SendChange is used, since the pointer is
 * followed unchecked.
 */
#include "model/BaseAction.h"

#include "model/MerchantInfo.h"
#include "protocol/NetProtocol_TessmorServer.h"

CBaseAction::CBaseAction() = default;

CBaseAction::~CBaseAction() = default;

int CBaseAction::CheckActionTexts(const std::vector<std::wstring>& texts, std::wstring& errorText) {
    for (const std::wstring& text : texts) {
        if (text.find(L"#@1#") != std::wstring::npos || text.find(L"#@2#") != std::wstring::npos) {
            errorText = L"通知动作的内容不能包含\"#@1#\"或\"#@2#\"!";
            return 0;
        }
    }
    return 1;
}

int CBaseAction::SendChange(const std::vector<std::wstring>& texts, const ChangeRequest& request,
                            std::wstring* errorText) {
    std::wstring error;
    if (CheckActionTexts(texts, error)) {
        CMerchantInfoManage::Session session;
        int code = 0;
        // The request runs only once a session was obtained; otherwise code is still 0 when the
        // message is looked up.
        if (m_pMerchantInfo->GetSession(session) && request(session, code)) {
            return 1;
        }
        error = CNetProtocol_TessmorServer::GetResultText(code);
    }
    if (errorText != nullptr) {
        *errorText = error;
    }
    return 0;
}

// Sets identity and general fields together; SetGeneralFields alone leaves merchant, id and type
// as they are. The merchant is not owned.
void CBaseAction::SetBaseFields(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int type,
                                int step, int priority, int status) {
    m_pMerchantInfo = merchant;
    m_nActionInfoID = actionInfoID;
    m_nActionType = type;
    SetGeneralFields(std::move(name), step, priority, status);
}

void CBaseAction::SetGeneralFields(std::wstring name, int step, int priority, int status) {
    m_strActionName = std::move(name);
    m_nActionStep = step;
    m_nActionPriority = priority;
    m_nActionStatus = status;
}
