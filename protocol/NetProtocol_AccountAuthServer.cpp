#include "protocol/NetProtocol_AccountAuthServer.h"

#include "protocol/NetProtocolCommon.h"

std::wstring CNetProtocol_AccountAuthServer::GetResultText(int code) {
    static const wchar_t* const kTexts[] = {
        L"用户账户生成失败!",   L"用户账户停止注册!",   L"手机已被注册使用!", L"用户账户不存在!",
        L"用户账户已经停用!",   L"账户名称或密码错误!", L"账户未登录!",       L"账户会话验证错误!",
        L"新账户注册已被暂停!", L"账户注册邀请码错误!", L"交易不存在!",       L"客户端握手错误!",
        L"手机验证码验证失败!",
    };
    std::wstring text;
    if (GetCommonResultText(code, text)) {
        return text;
    }
    if (code >= 13 && code <= 25) {
        return kTexts[code - 13];
    }
    return kNetUndefinedResultText;
}

int CNetProtocol_AccountAuthServer::BuildHandshake(CZYKPackageCtrl& package, int code,
                                                   const std::wstring& identity,
                                                   const std::wstring& clientType,
                                                   const std::wstring& publicKey) {
    package.SetCommand(Command_Handshake);
    package.SetStatus(code);
    return package.SetString(L"ClientIdentity", identity) && package.SetString(L"ClientType", clientType) &&
           package.SetString(L"ClientPubKey", publicKey);
}

int CNetProtocol_AccountAuthServer::BuildCloseCryptSession(CZYKPackageCtrl& package, int code,
                                                           const std::wstring& identity) {
    package.SetCommand(Command_CloseCryptSession);
    package.SetStatus(code);
    return package.SetString(L"ClientIdentity", identity);
}

int CNetProtocol_AccountAuthServer::BuildSendVerifyCode(CZYKPackageCtrl& package, int code,
                                                        const std::wstring& mobile, int smsEvent) {
    package.SetCommand(Command_SendVerifyCode);
    package.SetStatus(code);
    return package.SetString(L"MobileNumber", mobile) && package.SetInt(L"SMSEvent", smsEvent);
}

int CNetProtocol_AccountAuthServer::BuildRegister(CZYKPackageCtrl& package, int code,
                                                  const std::wstring& clientType, const std::wstring& mobile,
                                                  const std::wstring& password, const std::wstring& nickname,
                                                  int gender, const SYSTEMTIME& birthday,
                                                  const std::wstring& email, const std::wstring& regParam,
                                                  const std::wstring& regVerify) {
    package.SetCommand(Command_Register);
    package.SetStatus(code);
    return package.SetString(L"ClientType", clientType) && package.SetString(L"UserMobile", mobile) &&
           package.SetString(L"UserPass", password) && package.SetString(L"UserNickname", nickname) &&
           package.SetBool(L"UserGender", gender) && package.SetDateTime(L"UserBirthday", birthday) &&
           package.SetString(L"UserEmail", email) && package.SetString(L"RegParam", regParam) &&
           package.SetString(L"RegVerify", regVerify);
}

int CNetProtocol_AccountAuthServer::BuildLogin(CZYKPackageCtrl& package, int code,
                                               const std::wstring& clientType, const std::wstring& mobile,
                                               const std::wstring& password, const std::wstring& certificate,
                                               const std::wstring& verifyCode) {
    package.SetCommand(Command_Login);
    package.SetStatus(code);
    return package.SetString(L"ClientType", clientType) && package.SetString(L"UserMobile", mobile) &&
           package.SetString(L"UserPass", password) && package.SetString(L"UserCertificat", certificate) &&
           package.SetString(L"VerifyCode", verifyCode);
}

int CNetProtocol_AccountAuthServer::BuildLogout(CZYKPackageCtrl& package, int code,
                                                const std::wstring& clientType, int accountId,
                                                const std::wstring& sessionId) {
    package.SetCommand(Command_Logout);
    package.SetStatus(code);
    return package.SetString(L"ClientType", clientType) && package.SetInt(L"UserAccountID", accountId) &&
           package.SetString(L"UserSessionID", sessionId);
}

int CNetProtocol_AccountAuthServer::BuildGetUserInfo(CZYKPackageCtrl& package, int code,
                                                     const std::wstring& clientType, int accountId,
                                                     const std::wstring& sessionId) {
    package.SetCommand(Command_GetUserInfo);
    package.SetStatus(code);
    return package.SetString(L"ClientType", clientType) && package.SetInt(L"UserAccountID", accountId) &&
           package.SetString(L"UserSessionID", sessionId);
}

int CNetProtocol_AccountAuthServer::BuildUpdateUserInfo(
    CZYKPackageCtrl& package, int code, const std::wstring& clientType, int accountId,
    const std::wstring& sessionId, const std::wstring& nickname, int gender, const SYSTEMTIME& birthday,
    const std::wstring& email, const std::wstring& phone, const std::wstring& introduction,
    const std::wstring& signature, int locationId) {
    package.SetCommand(Command_UpdateUserInfo);
    package.SetStatus(code);
    return package.SetString(L"ClientType", clientType) && package.SetInt(L"UserAccountID", accountId) &&
           package.SetString(L"UserSessionID", sessionId) && package.SetString(L"UserNickname", nickname) &&
           package.SetBool(L"UserGender", gender) && package.SetDateTime(L"UserBirthday", birthday) &&
           package.SetString(L"UserEmail", email) && package.SetString(L"UserPhone", phone) &&
           package.SetString(L"UserIntroduction", introduction) &&
           package.SetString(L"UserSignature", signature) &&
           package.SetInt(L"UserLocationInfoID", locationId);
}

int CNetProtocol_AccountAuthServer::BuildChangePassword(CZYKPackageCtrl& package, int code,
                                                        const std::wstring& clientType, int accountId,
                                                        const std::wstring& sessionId,
                                                        const std::wstring& oldPassword,
                                                        const std::wstring& newPassword) {
    package.SetCommand(Command_ChangePassword);
    package.SetStatus(code);
    return package.SetString(L"ClientType", clientType) && package.SetInt(L"UserAccountID", accountId) &&
           package.SetString(L"UserSessionID", sessionId) && package.SetString(L"OldPassword", oldPassword) &&
           package.SetString(L"NewPassword", newPassword);
}
