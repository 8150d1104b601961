#pragma once

#include "foundation/WinTypes.h"

#include <mutex>
#include <string>

class CApplicationEnv;
class CNetWorkEngine_AccountAuthServer;
class CNetWorkEngine_SupportServer;

// The merchant's account with the operator's servers: login, the profile and its picture kept on
// disk, profile and password changes, the start log and the logout. Server calls block the calling
// thread; the getters return copies under the object's lock, so the payment-service threads may
// read while the user-interface thread logs in or out.
class CTessmorUser {
public:
    static constexpr const wchar_t* kImageMd5Message = L"用户头像下载MD5校验失败!";
    static constexpr int kSupportService = 6;

    CTessmorUser();
    virtual ~CTessmorUser();
    CTessmorUser(const CTessmorUser&) = delete;
    CTessmorUser& operator=(const CTessmorUser&) = delete;

    // The engines and the environment stay the caller's. 1.
    int Init(CNetWorkEngine_AccountAuthServer* account, CNetWorkEngine_SupportServer* support,
             CApplicationEnv* env);
    // Logs out, then forgets the engines. 1.
    int Uninit();

    // Login (account command 11), the profile (13) and the picture. The picture is not a
    // condition of the login: when it cannot be had the login still succeeds without it. The
    // result code of the login request goes to resultCode when asked for (a refusal of the server
    // tells apart from a failed connection).
    int Login(std::wstring mobile, std::wstring password, std::wstring verifyCode, std::wstring certificate,
              std::wstring& error, int* resultCode = nullptr);
    int GetUserInfo(std::wstring& error);
    // Keeps the local picture equal to the profile's (MD5 compared without regard to letter case):
    // 1 when the file on disk is the profile's picture, else 0 with the error text (empty for a
    // failed download, the MD5 message for a wrong file; the wrong file is removed).
    int SyncUserImage(std::wstring& error);
    // Downloads the whole file at the URL (http or https, the URL's port); buffer from malloc.
    static int DownloadFile(const std::wstring& url, unsigned char*& buffer, int& size, std::wstring& error);
    // birthday: "%d-%02d-%02d %02d:%02d:%02d". The error output always gets the result text.
    int UpdateUserInfo(std::wstring nickname, int gender, std::wstring birthday, std::wstring email,
                       std::wstring& error);
    int ChangePassword(std::wstring oldPassword, std::wstring newPassword, std::wstring& error);
    // Account command 12 only while logged in; then the reset. Never fails. 1.
    int Logout(std::wstring* error = nullptr, int reserved = 0);
    // Support command 4 (result ignored). 1.
    int SubmitStartLog(int eventType, std::wstring content);

    int IsLogin();
    int GetUserAccountID();
    std::wstring GetUserSessionID();
    std::wstring GetUserMobile();
    std::wstring GetClientType();
    std::wstring GetUserCertificat();
    std::wstring GetUserNickname();
    int GetUserGender();
    SYSTEMTIME GetUserBirthday();
    std::wstring GetUserEmail();
    std::wstring GetUserPhone();
    std::wstring GetUserResourcePath();
    // The local picture file; empty while the user has no valid picture (the windows then show
    // their default picture).
    std::wstring GetUserImagePath();
    SYSTEMTIME GetLoginTime();
    SYSTEMTIME GetLogoutTime();
    int SetUserCertificat(std::wstring certificate);

private:
    void ResetLocked();

    std::mutex m_Lock;
    CNetWorkEngine_AccountAuthServer* m_AccountEngine = nullptr;
    CNetWorkEngine_SupportServer* m_SupportEngine = nullptr;
    CApplicationEnv* m_Env = nullptr;

    int m_Initialized = 0;
    int m_Login = 0;
    int m_UserAccountID = 0;
    std::wstring m_UserSessionID;
    std::wstring m_ClientType;
    SYSTEMTIME m_LoginTime{};
    SYSTEMTIME m_LogoutTime{};
    std::wstring m_UserMobile;
    std::wstring m_UserCertificat;
    std::wstring m_UserNickname;
    int m_UserGender = 0;
    SYSTEMTIME m_UserBirthday{};
    std::wstring m_UserEmail;
    std::wstring m_UserPhone;
    int m_UserVerify = 0;
    std::wstring m_UserIntroduction;
    std::wstring m_UserSignature;
    int m_UserLocationID = 0;
    std::wstring m_UserImage;
    std::wstring m_UserImageMD5;
    std::wstring m_UserImageURL;
    std::wstring m_UserImagePath;
    std::wstring m_UserResourcePath;
};
