/*
 * Signs a user in through the account engine and holds the session, profile and picture path as
 * fields guarded by m_Lock. Server calls and downloads run outside that lock: a method copies what
 * it needs under the lock, makes the call, then locks again to store the answer. Init must supply
 * the engines first. Login stores the session, GetUserInfo uses it to fill in the profile, and
 * SyncUserImage uses the profile to bring the picture file up to date. Logout reports to the
 * server and clears the session and profile.
 */
#include "console/core/TessmorUser.h"

#include "console/core/ApplicationEnv.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/FileHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/PathHelpers.h"
#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientCtrl.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
// Where a picture failure is written: the address without its query (which may carry tokens).
std::string PictureAddress(const std::wstring& url) {
    return WideToUtf8(url.substr(0, url.find(L'?')));
}
} // namespace

CTessmorUser::CTessmorUser() {
    // No lock is needed here, since no other thread can know the object yet.
    ResetLocked();
}

CTessmorUser::~CTessmorUser() = default;

// Apart from the constructor, the caller must hold m_Lock. The engines, m_Env, m_ClientType and
// m_UserCertificat are left alone, so the certificate outlives a logout. m_Initialized is cleared
// too, which Logout has to undo.
void CTessmorUser::ResetLocked() {
    m_Initialized = 0;
    m_Login = 0;
    m_UserAccountID = 0;
    m_UserSessionID.clear();
    m_UserMobile.clear();
    m_LoginTime = SYSTEMTIME{};
    m_LogoutTime = SYSTEMTIME{};
    m_UserNickname.clear();
    m_UserGender = 0;
    m_UserBirthday = SYSTEMTIME{};
    m_UserEmail.clear();
    m_UserPhone.clear();
    m_UserVerify = 0;
    m_UserIntroduction.clear();
    m_UserSignature.clear();
    m_UserLocationID = 0;
    m_UserImage.clear();
    m_UserImageMD5.clear();
    m_UserImageURL.clear();
    m_UserImagePath.clear();
    m_UserResourcePath.clear();
}

int CTessmorUser::Init(CNetWorkEngine_AccountAuthServer* account, CNetWorkEngine_SupportServer* support,
                       CApplicationEnv* env) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_AccountEngine = account;
    m_SupportEngine = support;
    m_Env = env;
    m_Initialized = 1;
    return 1;
}

int CTessmorUser::Uninit() {
    // Must come before the lock and before the pointers are cleared: Logout takes m_Lock itself,
    // which is not recursive, and needs the account engine to tell the server.
    Logout();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Initialized = 0;
    m_AccountEngine = nullptr;
    m_SupportEngine = nullptr;
    m_Env = nullptr;
    return 1;
}

// Works in stages: the server login, storing the session, the profile, the picture, and last the
// login flag. A failed login request or profile request ends it with 0. Without an engine it
// returns 0 and leaves error and resultCode untouched.
int CTessmorUser::Login(std::wstring mobile, std::wstring password, std::wstring verifyCode,
                        std::wstring certificate, std::wstring& error, int* resultCode) {
    if (m_AccountEngine == nullptr) {
        return 0;
    }
    int accountId = 0;
    std::wstring sessionId;
    SYSTEMTIME loginTime{};
    std::wstring newCertificate;
    int code = 0;
    if (!m_AccountEngine->Login(mobile, password, certificate, verifyCode, accountId, sessionId, loginTime,
                                newCertificate, code)) {
        if (resultCode != nullptr) {
            *resultCode = code;
        }
        error = m_AccountEngine->GetResultText(code);
        return 0;
    }
    // The code belongs to the login request alone. If the profile request fails later, the method
    // returns 0 while resultCode still holds the code of the login that succeeded.
    if (resultCode != nullptr) {
        *resultCode = code;
    }
    std::wstring resourcePath;
    {
        // The session has to be stored before GetUserInfo runs, because that method takes the
        // account id and session id from the members, not from parameters.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_UserAccountID = accountId;
        m_UserSessionID = sessionId;
        m_LoginTime = loginTime;
        m_UserCertificat = newCertificate;
        m_UserMobile = mobile;
        m_ClientType = CApplicationEnv::kClientType;
        // No separator is put between the data path and the mobile number, so the data path has to
        // bring its own. Without an environment the folder is relative to the working directory.
        m_UserResourcePath =
            (m_Env != nullptr ? m_Env->GetUserDataPath() : std::wstring()) + mobile + L"/UserResource/";
        resourcePath = m_UserResourcePath;
    }
    // The folder must exist before SyncUserImage writes into it. The result is not checked here; a
    // missing folder shows up later as a failed picture write.
    CreateDirectoryTree(resourcePath);
    if (!GetUserInfo(error)) {
        return 0;
    }
    // A separate text keeps a picture failure out of the caller's error, since the login goes on
    // to succeed.
    std::wstring imageError;
    if (!SyncUserImage(imageError)) {
        // The picture is no condition of the login: the windows show the default picture.
        std::wstring url;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            url = m_UserImageURL;
        }
        // DownloadFile refuses an empty address, so a profile without a picture address can end up
        // here as well; that case is not logged.
        if (!url.empty()) {
            std::fprintf(stderr, "BrisqPay: 用户头像同步失败(%s) %s\n", WideToUtf8(imageError).c_str(),
                         PictureAddress(url).c_str());
        }
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    // Set last, so on a fresh login IsLogin turns 1 only after the profile is stored and the
    // picture has been tried.
    m_Login = 1;
    return 1;
}

int CTessmorUser::GetUserInfo(std::wstring& error) {
    if (m_AccountEngine == nullptr) {
        return 0;
    }
    int accountId = 0;
    std::wstring sessionId;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        accountId = m_UserAccountID;
        sessionId = m_UserSessionID;
    }
    // The answer goes into locals first, so a refused request leaves the stored profile as it was.
    std::wstring nickname, email, phone, introduction, signature, image, imageMd5, imageUrl;
    int gender = 0;
    int verify = 0;
    int locationId = 0;
    int code = 0;
    SYSTEMTIME birthday{};
    if (!m_AccountEngine->GetUserInfo(accountId, sessionId, nickname, gender, birthday, email, phone, verify,
                                      introduction, signature, image, imageMd5, imageUrl, locationId, code)) {
        error = m_AccountEngine->GetResultText(code);
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_UserNickname = nickname;
    m_UserGender = gender;
    m_UserBirthday = birthday;
    m_UserEmail = email;
    m_UserPhone = phone;
    m_UserVerify = verify;
    m_UserIntroduction = introduction;
    m_UserSignature = signature;
    m_UserImage = image;
    m_UserImageMD5 = imageMd5;
    m_UserImageURL = imageUrl;
    m_UserLocationID = locationId;
    return 1;
}

// Reuses the file on disk when its MD5 matches the profile's, otherwise downloads it, writes it
// and checks the written file. It relies on Login having set m_UserResourcePath and GetUserInfo
// having set the picture fields.
int CTessmorUser::SyncUserImage(std::wstring& error) {
    std::wstring path, md5, url;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Cleared first, so each failing return below leaves the path empty; it is set again only
        // after an MD5 match.
        m_UserImagePath.clear();
        // The base name is fixed and only the extension comes from the profile, so a new picture
        // with the same extension overwrites the old one.
        path = m_UserResourcePath + L"UserImage." + GetFileExtension(m_UserImage, L'/');
        // The comparisons below are exact, so the profile's MD5 is brought to upper case to match
        // the form expected from Md5FileHex.
        md5 = ToUpperText(m_UserImageMD5);
        url = m_UserImageURL;
    }
    // An empty MD5 never counts as a match here, so such a profile goes on to the download.
    if (IsFileExist(path) && !md5.empty() && Md5FileHex(path) == md5) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_UserImagePath = path;
        return 1;
    }
    unsigned char* buffer = nullptr;
    int size = 0;
    if (!DownloadFile(url, buffer, size, error)) {
        return 0;
    }
    const int written = WriteWholeFile(path, buffer, size);
    free(buffer);
    // The hash is taken from the file on disk rather than the buffer, so a damaged write is caught
    // too. A failed write and a wrong hash give the same message.
    if (!written || Md5FileHex(path) != md5) {
        std::error_code ec;
        // The error_code form does not throw, so a file that cannot be removed does not change the
        // outcome.
        std::filesystem::remove(WideToUtf8(path), ec);
        error = kImageMd5Message;
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_UserImagePath = path;
    return 1;
}

// On success the caller owns buffer and must release it with free. On failure buffer is null and
// size is 0.
int CTessmorUser::DownloadFile(const std::wstring& url, unsigned char*& buffer, int& size,
                               std::wstring& error) {
    (void)error;
    buffer = nullptr;
    size = 0;
    const std::wstring scheme =
        ToLowerText(url.substr(0, url.find(L"://") == std::wstring::npos ? 0 : url.find(L"://")));
    if (url.empty() || (!scheme.empty() && scheme != L"http" && scheme != L"https")) {
        return 0;
    }
    std::wstring host, query, folder, fileName;
    int port = 80;
    int secure = 0;
    CHTTPClientCtrl::ParseURL(url, host, port, query, folder, fileName, secure);
    // The range check protects the cast to unsigned short below: port 65616 would otherwise
    // silently become 80.
    if (host.empty() || port <= 0 || port > 65535) {
        return 0;
    }
    // Only the leading slash is added, so folder must end with its own. Folder "img/", file
    // "a.png" and query "v=2" give "/img/a.png?v=2".
    std::wstring path = L"/" + folder + fileName;
    if (!query.empty()) {
        path += L"?" + query;
    }
    CHTTPClientCtrl client;
    if (!client.Create(secure)) {
        return 0;
    }
    int result = 0;
    if (client.Connect(host, static_cast<unsigned short>(port))) {
        int remoteSize = 0;
        // The size is asked for first because the buffer is allocated to fit it; an unknown or
        // zero size counts as a failure.
        if (client.GetRemoteFileSize(path, remoteSize) && remoteSize > 0) {
            auto* bytes = static_cast<unsigned char*>(calloc(static_cast<size_t>(remoteSize), 1));
            int position = 0;
            if (bytes != nullptr && client.DownloadRange(position, 0, path, bytes, remoteSize)) {
                buffer = bytes;
                size = remoteSize;
                result = 1;
            } else {
                // The bytes were not handed to the caller, so they are released here; free also
                // accepts the null of a failed calloc.
                free(bytes);
            }
        }
        client.Disconnect();
    }
    client.Destroy();
    return result;
}

int CTessmorUser::UpdateUserInfo(std::wstring nickname, int gender, std::wstring birthday, std::wstring email,
                                 std::wstring& error) {
    if (m_AccountEngine == nullptr) {
        return 0;
    }
    SYSTEMTIME birthTime{};
    ParseDateTime(birthday, 0, birthTime);
    int accountId = 0;
    int locationId = 0;
    std::wstring sessionId, phone, introduction, signature;
    {
        // The request also carries fields the caller does not edit. They are sent back with their
        // stored values alongside the new ones.
        std::lock_guard<std::mutex> lock(m_Lock);
        accountId = m_UserAccountID;
        sessionId = m_UserSessionID;
        phone = m_UserPhone;
        introduction = m_UserIntroduction;
        signature = m_UserSignature;
        locationId = m_UserLocationID;
    }
    int code = 0;
    const int result =
        m_AccountEngine->UpdateUserInfo(accountId, sessionId, nickname, gender, birthTime, email, phone,
                                        introduction, signature, locationId, code);
    error = m_AccountEngine->GetResultText(code);
    // The local copy changes only after the server has accepted the update, so the getters do not
    // show refused values.
    if (result) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_UserNickname = nickname;
        m_UserGender = gender;
        m_UserBirthday = birthTime;
        m_UserEmail = email;
    }
    return result;
}

int CTessmorUser::ChangePassword(std::wstring oldPassword, std::wstring newPassword, std::wstring& error) {
    if (m_AccountEngine == nullptr) {
        return 0;
    }
    // Each getter takes m_Lock itself, so this method must not be called with the lock held.
    int accountId = GetUserAccountID();
    std::wstring sessionId = GetUserSessionID();
    int code = 0;
    const int result = m_AccountEngine->ChangePassword(accountId, sessionId, oldPassword, newPassword, code);
    error = m_AccountEngine->GetResultText(code);
    return result;
}

int CTessmorUser::Logout(std::wstring* error, int reserved) {
    (void)error;
    (void)reserved;
    int accountId = 0;
    std::wstring sessionId;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Without a login nothing is sent or cleared, so a repeated call, such as the one from
        // Uninit, does no harm.
        if (!m_Login) {
            return 1;
        }
        accountId = m_UserAccountID;
        sessionId = m_UserSessionID;
    }
    SYSTEMTIME logoutTime{};
    int code = 0;
    if (m_AccountEngine != nullptr) {
        // The result is ignored: the local session is cleared even when the server cannot be
        // reached.
        m_AccountEngine->Logout(accountId, sessionId, logoutTime, code);
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    // ResetLocked also clears m_Initialized and m_LogoutTime, so the first is saved and put back,
    // and the logout time is written only after the reset.
    const int initialized = m_Initialized;
    ResetLocked();
    m_Initialized = initialized;
    m_LogoutTime = logoutTime;
    m_Login = 0;
    return 1;
}

// Does not require a login: before the first one it sends account id 0 and an empty session id.
// Without a support engine it does nothing and still returns 1.
int CTessmorUser::SubmitStartLog(int eventType, std::wstring content) {
    if (m_SupportEngine == nullptr) {
        return 1;
    }
    int accountId = 0;
    std::wstring sessionId;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        accountId = m_UserAccountID;
        sessionId = m_UserSessionID;
    }
    std::wstring source, version;
    if (m_Env != nullptr) {
        // The source is the MAC address and the IP address joined by "#"; without an environment
        // both source and version are sent empty.
        source = m_Env->GetMACAddress() + L"#" + m_Env->GetIPAddress();
        version = m_Env->m_ProductVersion;
    }
    SYSTEMTIME now{};
    GetNowTime(now);
    int code = 0;
    m_SupportEngine->SubmitServiceLog(kSupportService, now, sessionId, eventType, source, accountId, version,
                                      content, code);
    return 1;
}

// The return value is copied before the lock guard is destroyed, so callers get a consistent copy.
// Two getters called in a row may still straddle a login or logout on another thread.
#define TESSMORUSER_GETTER(type, name, member)                                                               \
    type CTessmorUser::name() {                                                                              \
        std::lock_guard<std::mutex> lock(m_Lock);                                                            \
        return member;                                                                                       \
    }

TESSMORUSER_GETTER(int, IsLogin, m_Login)
TESSMORUSER_GETTER(int, GetUserAccountID, m_UserAccountID)
TESSMORUSER_GETTER(std::wstring, GetUserSessionID, m_UserSessionID)
TESSMORUSER_GETTER(std::wstring, GetUserMobile, m_UserMobile)
TESSMORUSER_GETTER(std::wstring, GetClientType, m_ClientType)
TESSMORUSER_GETTER(std::wstring, GetUserCertificat, m_UserCertificat)
TESSMORUSER_GETTER(std::wstring, GetUserNickname, m_UserNickname)
TESSMORUSER_GETTER(int, GetUserGender, m_UserGender)
TESSMORUSER_GETTER(SYSTEMTIME, GetUserBirthday, m_UserBirthday)
TESSMORUSER_GETTER(std::wstring, GetUserEmail, m_UserEmail)
TESSMORUSER_GETTER(std::wstring, GetUserPhone, m_UserPhone)
TESSMORUSER_GETTER(std::wstring, GetUserResourcePath, m_UserResourcePath)
TESSMORUSER_GETTER(std::wstring, GetUserImagePath, m_UserImagePath)
TESSMORUSER_GETTER(SYSTEMTIME, GetLoginTime, m_LoginTime)
TESSMORUSER_GETTER(SYSTEMTIME, GetLogoutTime, m_LogoutTime)

#undef TESSMORUSER_GETTER

int CTessmorUser::SetUserCertificat(std::wstring certificate) {
    // The value stays until the next call or the next accepted login replaces it; a logout does
    // not clear it.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_UserCertificat = certificate;
    return 1;
}
