/*
 * Fills a mail action from values already at hand, without asking the server. SetMailAction gives
 * the general fields to the base class and the mail fields to StoreFields, which ModifyMailAction
 * also uses, so both routes store the same set.
 */
#include "model/MailAction.h"

CMailAction::CMailAction() = default;

CMailAction::~CMailAction() = default;

void CMailAction::StoreFields(std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                              std::wstring userName, const std::wstring& userPass, std::wstring senderName,
                              std::wstring senderAddress, std::wstring recverName, std::wstring recverAddress,
                              std::wstring title, std::wstring content) {
    m_strMailServerProtocol = std::move(serverProtocol);
    m_strMailServerIP = std::move(serverIP);
    m_nMailServerPort = serverPort;
    m_strMailServerUserName = std::move(userName);
    // The password is passed by reference and not moved, so the caller still has its full text to
    // overwrite afterwards.
    m_MailServerUserPass.Set(userPass);
    m_strMailSenderName = std::move(senderName);
    m_strMailSenderAddress = std::move(senderAddress);
    m_strMailRecverName = std::move(recverName);
    m_strMailRecverAddress = std::move(recverAddress);
    m_strMailTitle = std::move(title);
    m_strMailContent = std::move(content);
}

int CMailAction::SetMailAction(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int step,
                               int priority, int status, std::wstring serverProtocol, std::wstring serverIP,
                               int serverPort, std::wstring userName, std::wstring userPass,
                               std::wstring senderName, std::wstring senderAddress, std::wstring recverName,
                               std::wstring recverAddress, std::wstring title, std::wstring content) {
    SetBaseFields(merchant, actionInfoID, std::move(name), ActionMail, step, priority, status);
    StoreFields(std::move(serverProtocol), std::move(serverIP), serverPort, std::move(userName), userPass,
                std::move(senderName), std::move(senderAddress), std::move(recverName),
                std::move(recverAddress), std::move(title), std::move(content));
    // Overwrites this call's own copy of the password with zeros. It must follow StoreFields,
    // which still reads it.
    userPass.assign(userPass.size(), L'\0');
    return 1;
}

int CMailAction::Reset() {
    // Only the type is reset; the mail fields keep their values until the next StoreFields.
    m_nActionType = 0;
    return 1;
}
