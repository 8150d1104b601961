/*
 * Fills a caller's package with one request for the account server and turns its result codes into
 * display texts. Each builder opens a CRequestFields on the package with its command and status,
 * chains the named fields and ends with Done(), whose value it returns. Requests made before a
 * login name their own fields; those of a logged-in account begin in SessionRequest, which puts
 * client type, account id and session id in front. Nothing is kept between calls, so the caller
 * supplies these values each time.
 */
#include "protocol/NetProtocol_AccountAuthServer.h"

#include "protocol/NetProtocolCommon.h"
#include "protocol/RequestFields.h"

namespace {
// The start of a request of a logged-in account: ClientType, UserAccountID and UserSessionID.
CRequestFields SessionRequest(CZYKPackageCtrl& package, int command, int code, const std::wstring& clientType,
                              int accountId, const std::wstring& sessionId) {
    // The chain is returned by value and without Done(), so the calling builder can append its own
    // fields and must finish the request itself. It works on the address of the caller's package,
    // which therefore has to outlive the whole chain.
    return CRequestFields(&package, command, code)
        .Text(L"ClientType", clientType)
        .Int(L"UserAccountID", accountId)
        .Text(L"UserSessionID", sessionId);
}
} // namespace

// Shared codes are looked up first, then this server's own 13 to 25, and what remains gets the
// fallback text. Codes above 12 have a meaning only for the server that sent them: 13 is a failed
// account creation here, but a missing trade in the payment service.
std::wstring CNetProtocol_AccountAuthServer::GetResultText(int code) {
    // The order must follow the Result enum from 13 upwards, because a text is found by position
    // alone. An entry inserted in the middle would shift the text of each later code.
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
        // Code 18 reads entry 5, the wrong name or password text; 25 reads entry 12, the last one.
        // The range check above keeps 0, negative codes and 26 upwards out of the table.
        return kTexts[code - 13];
    }
    return kNetUndefinedResultText;
}

// Carries no account or session id, only the client's identity, type and public key.
int CNetProtocol_AccountAuthServer::BuildHandshake(CZYKPackageCtrl& package, int code,
                                                   const std::wstring& identity,
                                                   const std::wstring& clientType,
                                                   const std::wstring& publicKey) {
    return CRequestFields(&package, Command_Handshake, code)
        .Text(L"ClientIdentity", identity)
        .Text(L"ClientType", clientType)
        .Text(L"ClientPubKey", publicKey)
        .Done();
}

// The identity is the sole field, under the same key that the handshake uses.
int CNetProtocol_AccountAuthServer::BuildCloseCryptSession(CZYKPackageCtrl& package, int code,
                                                           const std::wstring& identity) {
    return CRequestFields(&package, Command_CloseCryptSession, code).Text(L"ClientIdentity", identity).Done();
}

int CNetProtocol_AccountAuthServer::BuildSendVerifyCode(CZYKPackageCtrl& package, int code,
                                                        const std::wstring& mobile, int smsEvent) {
    return CRequestFields(&package, Command_SendVerifyCode, code)
        .Text(L"MobileNumber", mobile)
        .Int(L"SMSEvent", smsEvent)
        .Done();
}

// Gender goes out through Flag and the birthday through Time, as in BuildUpdateUserInfo, so both
// requests give these fields the same form.
int CNetProtocol_AccountAuthServer::BuildRegister(CZYKPackageCtrl& package, int code,
                                                  const std::wstring& clientType, const std::wstring& mobile,
                                                  const std::wstring& password, const std::wstring& nickname,
                                                  int gender, const SYSTEMTIME& birthday,
                                                  const std::wstring& email, const std::wstring& regParam,
                                                  const std::wstring& regVerify) {
    return CRequestFields(&package, Command_Register, code)
        .Text(L"ClientType", clientType)
        .Text(L"UserMobile", mobile)
        .Text(L"UserPass", password)
        .Text(L"UserNickname", nickname)
        .Flag(L"UserGender", gender)
        .Time(L"UserBirthday", birthday)
        .Text(L"UserEmail", email)
        .Text(L"RegParam", regParam)
        .Text(L"RegVerify", regVerify)
        .Done();
}

// The key UserCertificat goes out literally, without a final e, and the payment service's login
// uses the same spelling. Correcting it on this side alone would change the name of the field
// sent.
int CNetProtocol_AccountAuthServer::BuildLogin(CZYKPackageCtrl& package, int code,
                                               const std::wstring& clientType, const std::wstring& mobile,
                                               const std::wstring& password, const std::wstring& certificate,
                                               const std::wstring& verifyCode) {
    return CRequestFields(&package, Command_Login, code)
        .Text(L"ClientType", clientType)
        .Text(L"UserMobile", mobile)
        .Text(L"UserPass", password)
        .Text(L"UserCertificat", certificate)
        .Text(L"VerifyCode", verifyCode)
        .Done();
}

// The shared session fields are the entire request, as in BuildGetUserInfo; the two differ only in
// their command.
int CNetProtocol_AccountAuthServer::BuildLogout(CZYKPackageCtrl& package, int code,
                                                const std::wstring& clientType, int accountId,
                                                const std::wstring& sessionId) {
    return SessionRequest(package, Command_Logout, code, clientType, accountId, sessionId).Done();
}

int CNetProtocol_AccountAuthServer::BuildGetUserInfo(CZYKPackageCtrl& package, int code,
                                                     const std::wstring& clientType, int accountId,
                                                     const std::wstring& sessionId) {
    return SessionRequest(package, Command_GetUserInfo, code, clientType, accountId, sessionId).Done();
}

// Sends the full set of profile values and has no way to mark one as unchanged, so the caller
// passes a value for each. The mobile number is not among them.
int CNetProtocol_AccountAuthServer::BuildUpdateUserInfo(
    CZYKPackageCtrl& package, int code, const std::wstring& clientType, int accountId,
    const std::wstring& sessionId, const std::wstring& nickname, int gender, const SYSTEMTIME& birthday,
    const std::wstring& email, const std::wstring& phone, const std::wstring& introduction,
    const std::wstring& signature, int locationId) {
    return SessionRequest(package, Command_UpdateUserInfo, code, clientType, accountId, sessionId)
        .Text(L"UserNickname", nickname)
        .Flag(L"UserGender", gender)
        .Time(L"UserBirthday", birthday)
        .Text(L"UserEmail", email)
        .Text(L"UserPhone", phone)
        .Text(L"UserIntroduction", introduction)
        .Text(L"UserSignature", signature)
        .Int(L"UserLocationInfoID", locationId)
        .Done();
}

// Old and new password travel in the same request, next to the session fields.
int CNetProtocol_AccountAuthServer::BuildChangePassword(CZYKPackageCtrl& package, int code,
                                                        const std::wstring& clientType, int accountId,
                                                        const std::wstring& sessionId,
                                                        const std::wstring& oldPassword,
                                                        const std::wstring& newPassword) {
    return SessionRequest(package, Command_ChangePassword, code, clientType, accountId, sessionId)
        .Text(L"OldPassword", oldPassword)
        .Text(L"NewPassword", newPassword)
        .Done();
}
