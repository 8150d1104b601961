/*
 * Declares the static request builders of the account server with the command and result numbers
 * they work with. A caller picks a builder, hands it a package and the current status code, and
 * checks the return value before using the package; GetResultText later turns a result code into
 * text. The class holds no data, so account id and session id are arguments of each request that
 * needs them.
 */
#pragma once

#include "foundation/WinTypes.h"
#include "protocol/ZYKPackageCtrl.h"

#include <string>

// Request builders and result texts of the operator's account-authentication server. Every builder
// sets the command, the status (the current result code) and its fields, and returns 0 when a text
// cannot be carried in code page 936.
class CNetProtocol_AccountAuthServer {
public:
    // These numbers are sent as the request's command, so they must stay equal to what the server
    // expects. The numbers 6 to 8 have no builder in this class.
    enum Command {
        Command_Handshake = 4,
        Command_CloseCryptSession = 5,
        Command_SendVerifyCode = 9,
        Command_Register = 10,
        Command_Login = 11,
        Command_Logout = 12,
        Command_GetUserInfo = 13,
        Command_UpdateUserInfo = 14,
        Command_ChangePassword = 15,
    };
    // Continues after the shared codes, which end at 12. A new value also needs a text at position
    // code - 13 of the table in GetResultText and a higher upper bound there; otherwise it shows
    // the fallback text.
    enum Result {
        Result_AccountCreateFailed = 13,
        Result_RegisterStopped = 14,
        Result_MobileTaken = 15,
        Result_NoAccount = 16,
        Result_AccountDisabled = 17,
        Result_WrongPassword = 18,
        Result_NotLoggedIn = 19,
        Result_SessionError = 20,
        Result_RegisterPaused = 21,
        Result_InviteCodeError = 22,
        Result_NoTrade = 23,
        Result_HandshakeError = 24,
        Result_VerifyCodeError = 25,
    };

    // Codes 1 to 25; "未定义!" for every other code.
    static std::wstring GetResultText(int code);

    // This builder and the next three, up to BuildRegister, take no account id or session id, and
    // neither does BuildLogin.
    static int BuildHandshake(CZYKPackageCtrl& package, int code, const std::wstring& identity,
                              const std::wstring& clientType, const std::wstring& publicKey);
    static int BuildCloseCryptSession(CZYKPackageCtrl& package, int code, const std::wstring& identity);
    static int BuildSendVerifyCode(CZYKPackageCtrl& package, int code, const std::wstring& mobile,
                                   int smsEvent);
    static int BuildRegister(CZYKPackageCtrl& package, int code, const std::wstring& clientType,
                             const std::wstring& mobile, const std::wstring& password,
                             const std::wstring& nickname, int gender, const SYSTEMTIME& birthday,
                             const std::wstring& email, const std::wstring& regParam,
                             const std::wstring& regVerify);
    static int BuildLogin(CZYKPackageCtrl& package, int code, const std::wstring& clientType,
                          const std::wstring& mobile, const std::wstring& password,
                          const std::wstring& certificate, const std::wstring& verifyCode);
    // From here on the builders take clientType, accountId and sessionId in this order, and these
    // become the first three fields of the request.
    static int BuildLogout(CZYKPackageCtrl& package, int code, const std::wstring& clientType, int accountId,
                           const std::wstring& sessionId);
    static int BuildGetUserInfo(CZYKPackageCtrl& package, int code, const std::wstring& clientType,
                                int accountId, const std::wstring& sessionId);
    static int BuildUpdateUserInfo(CZYKPackageCtrl& package, int code, const std::wstring& clientType,
                                   int accountId, const std::wstring& sessionId, const std::wstring& nickname,
                                   int gender, const SYSTEMTIME& birthday, const std::wstring& email,
                                   const std::wstring& phone, const std::wstring& introduction,
                                   const std::wstring& signature, int locationId);
    static int BuildChangePassword(CZYKPackageCtrl& package, int code, const std::wstring& clientType,
                                   int accountId, const std::wstring& sessionId,
                                   const std::wstring& oldPassword, const std::wstring& newPassword);
};
