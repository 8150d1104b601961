/*
 * Runs account requests inside an encrypted session with the server. Init starts the making of an
 * RSA key pair, the first account request waits for it and exchanges it for a session mode and
 * key, and later requests reuse that cached session. Account methods pass a builder and a reply
 * reader to RunSessionRequest, which obtains the session and then uses the base class's request
 * cycle. SetServer and Init come before the first request, since the exchange needs the client
 * identity, the address and the key pair. The public methods take the same lock again while
 * calling one another, which works because the mutex is recursive.
 */
#include "protocol/NetWorkEngine_AccountAuthServer.h"

#include "foundation/RandomText.h"
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "protocol/NetProtocolCommon.h"

#include <openssl/crypto.h>

#include <system_error>

namespace {

using P = CNetProtocol_AccountAuthServer;

// Clearing a string only resets its length and leaves the characters in memory, so they are
// overwritten first. OPENSSL_cleanse is used because a compiler may drop a plain memset on memory
// that is not read again.
void Wipe(std::wstring& text) {
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size() * sizeof(wchar_t));
    }
    text.clear();
}

} // namespace

CNetWorkEngine_AccountAuthServer::CNetWorkEngine_AccountAuthServer() = default;

// A pair still being made is collected first, so that its private key ends up in the member that
// is wiped next. Destruction can therefore block until the key job is done. No session close is
// sent from here; that is left to Uninit.
CNetWorkEngine_AccountAuthServer::~CNetWorkEngine_AccountAuthServer() {
    AwaitClientKeys();
    Wipe(m_ClientPrivateKey);
    Wipe(m_SessionKey);
}

// Only the identity, type and address change. A session already cached is kept and goes on being
// used with the new values.
int CNetWorkEngine_AccountAuthServer::SetServer(std::wstring clientIdentity, std::wstring clientType,
                                                std::wstring host, int port, std::wstring text1,
                                                std::wstring text2) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_ClientIdentity = std::move(clientIdentity);
    m_ClientType = std::move(clientType);
    return CNetWorkEngineBase::SetServer(std::move(host), port, std::move(text1), std::move(text2));
}

int CNetWorkEngine_AccountAuthServer::Init(CVarMemoryPoolCtrl* pool) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // A pair still being made from an earlier Init is taken over and then replaced.
    AwaitClientKeys();
    std::string seed;
    if (!MakeRandomTextA(64, seed, RandomDigits | RandomLower)) {
        OPENSSL_cleanse(seed.data(), seed.size());
        return 0;
    }
    // The old pair is dropped before the new one is started, so a failure cannot leave the engine
    // working with keys from an earlier Init.
    Wipe(m_ClientPublicKey);
    Wipe(m_ClientPrivateKey);
    // The lambda captures nothing and takes its seed by value, so the background thread touches no
    // member, needs no lock and cleanses its own copy. A failed generation returns two empty
    // texts, which AwaitClientKeys reports as 0.
    auto makePair = [](std::string seed) {
        KeyPair pair;
        if (!GenerateRsaKeyPairHex(2048, reinterpret_cast<const uint8_t*>(seed.data()), seed.size(),
                                   pair.publicKey, pair.privateKey)) {
            Wipe(pair.publicKey);
            Wipe(pair.privateKey);
        }
        OPENSSL_cleanse(seed.data(), seed.size());
        return pair;
    };
    KeyPair madeHere;
    try {
        // The async policy starts the work at once on another thread instead of delaying it until
        // get is called. When no thread can be started it throws, and m_KeyJob stays invalid.
        m_KeyJob = std::async(std::launch::async, makePair, seed);
    } catch (const std::system_error&) {
        // No thread to spare: the pair is made here and now.
        madeHere = makePair(seed);
    }
    // This waits until after the catch block, because the fallback there still needs the seed.
    OPENSSL_cleanse(seed.data(), seed.size());
    // An invalid job means the pair was made on this thread, so a failure is already known and
    // makes Init return 0. A failure in the background shows only when the pair is collected.
    if (!m_KeyJob.valid()) {
        if (madeHere.publicKey.empty())
            return 0;
        m_ClientPublicKey = std::move(madeHere.publicKey);
        m_ClientPrivateKey = std::move(madeHere.privateKey);
    }
    return InitEngine(pool, kTimeoutMilliseconds);
}

// The wait happens with m_Lock held, so requests from other threads wait as well; the key job
// never takes this lock and cannot deadlock with it. get leaves the future invalid, so later calls
// skip the wait and just report whether both keys are present.
int CNetWorkEngine_AccountAuthServer::AwaitClientKeys() {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_KeyJob.valid()) {
        KeyPair pair = m_KeyJob.get();
        m_ClientPublicKey = std::move(pair.publicKey);
        Wipe(m_ClientPrivateKey);
        m_ClientPrivateKey = std::move(pair.privateKey);
    }
    return m_ClientPublicKey.empty() || m_ClientPrivateKey.empty() ? 0 : 1;
}

std::wstring CNetWorkEngine_AccountAuthServer::GetClientPublicKey() {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    AwaitClientKeys();
    return m_ClientPublicKey;
}

// Uninit is not virtual in the base class, so a call through a base pointer or reference would
// release the client without sending the close. The close has to come first because it needs the
// client. Its code is dropped, and the release follows whatever the server answers.
int CNetWorkEngine_AccountAuthServer::Uninit() {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_Ready) {
        int code = 0;
        CloseCryptSession(m_ClientIdentity, code);
    }
    return CNetWorkEngineBase::Uninit();
}

// The exchange runs in mode 0 with an empty key and no identity in the header, as there is no
// session yet; the identity travels as a field instead. The server returns the session key
// encrypted for publicKey, so privateKey must be its counterpart. A 0 from the reader below
// becomes the reply parameter error in RunRequest.
int CNetWorkEngine_AccountAuthServer::Handshake(std::wstring clientIdentity, std::wstring clientType,
                                                std::wstring publicKey, std::wstring privateKey, int& mode,
                                                std::wstring& key, int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return RunRequest(
        0, L"", L"", BuildInto(&P::BuildHandshake, clientIdentity, clientType, publicKey),
        [&](const CZYKPackageCtrl& reply) {
            std::wstring echoed;
            int replyMode = 0;
            // The echo ties the answer to this client, and the mode must lie in 0 to 8, so a reply
            // with mode 9 fails the exchange.
            if (!reply.GetString(L"ClientIdentity", echoed) || echoed != clientIdentity ||
                !reply.GetInt(L"ClientCryptMode", replyMode) || replyMode < 0 || replyMode > 8) {
                return 0;
            }
            // mode is written before the key has been checked, so it may be changed although the
            // exchange then fails; key is replaced only on success. OpenCryptSession passes local
            // variables for this reason.
            mode = replyMode;
            const uint8_t* cipher = nullptr;
            size_t cipherLength = 0;
            // One OAEP block of the 2048-bit key: a longer key text does not fit the area.
            if (!reply.GetBinary(L"ClientCryptKey", cipher, cipherLength) || cipherLength == 0 ||
                cipherLength > kRsaBlock) {
                return 0;
            }
            uint8_t area[kCryptKeyArea] = {};
            size_t plainLength = 0;
            if (!RsaOaepDecryptHexKey(privateKey, cipher, cipherLength, area, sizeof area, plainLength)) {
                OPENSSL_cleanse(area, sizeof area);
                return 0;
            }
            size_t units = 0;
            // Counts the UTF-16 units up to a zero unit or the end of the plain text. A
            // 32-character key followed by a zero unit is 66 bytes: the loop stops at units 32 and
            // 64 bytes are converted. A single odd byte at the end is ignored.
            while (2 * units + 1 < plainLength && (area[2 * units] != 0 || area[2 * units + 1] != 0)) {
                ++units;
            }
            std::wstring sessionKey =
                Utf16LEToWide(std::string(reinterpret_cast<const char*>(area), 2 * units));
            OPENSSL_cleanse(area, sizeof area);
            // A session the ciphers would refuse is no session: modes 2 to 8 need 32 key bytes.
            if (replyMode >= 2) {
                std::string narrow = WideToNarrow(sessionKey);
                size_t keyBytes = narrow.size();
                OPENSSL_cleanse(narrow.data(), narrow.size());
                if (keyBytes != 32) {
                    Wipe(sessionKey);
                    return 0;
                }
            }
            // The caller's former key is overwritten before the new one is moved in, since the
            // move alone need not erase it.
            Wipe(key);
            key = std::move(sessionKey);
            return 1;
        },
        code, true);
}

// For callers that need only the session; the reason for a failed exchange is dropped here.
int CNetWorkEngine_AccountAuthServer::GetCryptSession(std::wstring& key, int& mode) {
    int code = 0;
    return OpenCryptSession(key, mode, code);
}

// An empty m_SessionKey is the mark for "no session yet". The lock is held from this test until
// the key is stored, so of two threads arriving together one does the exchange and the other finds
// the result.
int CNetWorkEngine_AccountAuthServer::OpenCryptSession(std::wstring& key, int& mode, int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Stays 0 when no key pair could be made, which lets the caller tell that case from an
    // exchange that was sent and failed.
    code = 0;
    if (m_SessionKey.empty()) {
        if (!AwaitClientKeys())
            return 0;
        int sessionMode = 0;
        std::wstring sessionKey;
        // The results go into locals first, so a failed exchange leaves the cache empty and the
        // next request tries again.
        if (!Handshake(m_ClientIdentity, m_ClientType, m_ClientPublicKey, m_ClientPrivateKey, sessionMode,
                       sessionKey, code)) {
            return 0;
        }
        m_SessionMode = sessionMode;
        m_SessionKey = std::move(sessionKey);
    }
    key = m_SessionKey;
    mode = m_SessionMode;
    return 1;
}

// Like the exchange, this runs in mode 0 without a key, so it works whether or not a session is
// cached. It does not touch the cached mode and key.
int CNetWorkEngine_AccountAuthServer::CloseCryptSession(std::wstring clientIdentity, int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return RunRequest(
        0, L"", L"", BuildInto(&P::BuildCloseCryptSession, clientIdentity),
        [&](const CZYKPackageCtrl& reply) {
            std::wstring echoed;
            return reply.GetString(L"ClientIdentity", echoed) && echoed == clientIdentity ? 1 : 0;
        },
        code, true);
}

// Common path of the account methods. It holds the lock over both the session lookup and the
// request, as RunRequest demands. When the engine is not ready it returns 0 and leaves code
// untouched.
int CNetWorkEngine_AccountAuthServer::RunSessionRequest(const Builder& build, const ReplyReader& read,
                                                        int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Ready) {
        return 0;
    }
    std::wstring key;
    int mode = 0;
    int handshakeCode = 0;
    if (!OpenCryptSession(key, mode, handshakeCode)) {
        // Without an answer from the server the caller learns the network's result: only a key
        // exchange that the server answered and that failed is a handshake error.
        const bool noAnswer =
            handshakeCode >= NetResult_ConnectFailed && handshakeCode <= NetResult_DataBroken;
        // A refused connection gives 5, which is passed on unchanged. A reply whose identity does
        // not match gives 12, and a missing key pair gives 0; both lie outside 5 to 8 and are
        // reported as 24.
        code = noAnswer ? handshakeCode : CNetProtocol_AccountAuthServer::Result_HandshakeError;
        return 0;
    }
    int result = RunRequest(mode, key, m_ClientIdentity, build, read, code, true);
    // key is a copy of the cached session key, so it is wiped here while m_SessionKey stays for
    // the next request.
    Wipe(key);
    return result;
}

// The comparison is exact, including case. Readers return 0 when it fails, before they copy a
// field, so the caller's outputs stay unchanged for a reply meant for another client type.
int CNetWorkEngine_AccountAuthServer::ClientTypeEchoed(const CZYKPackageCtrl& reply) const {
    std::wstring echoed;
    return reply.GetString(L"ClientType", echoed) && echoed == m_ClientType ? 1 : 0;
}

// The request carries no client type, so the mobile number is the value checked in the echo.
// Capturing by reference works here and in the other methods because the reader runs before
// RunSessionRequest returns.
int CNetWorkEngine_AccountAuthServer::SendVerifyCode(std::wstring mobile, int smsEvent, int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildSendVerifyCode, mobile, smsEvent),
        [&](const CZYKPackageCtrl& reply) {
            std::wstring echoed;
            return reply.GetString(L"MobileNumber", echoed) && echoed == mobile ? 1 : 0;
        },
        code);
}

// Only the echoed client type decides about success after a good status. The results of the field
// getters are not examined, so a return of 1 does not prove that each output was present in the
// reply; this also holds for Login, Logout and GetUserInfo.
int CNetWorkEngine_AccountAuthServer::Register(std::wstring mobile, std::wstring password,
                                               std::wstring nickname, int gender, SYSTEMTIME birthday,
                                               std::wstring email, std::wstring regParam,
                                               std::wstring regVerify, int& accountId, SYSTEMTIME& createTime,
                                               std::wstring& certificate, int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildRegister, m_ClientType, mobile, password, nickname, gender, birthday, email,
                  regParam, regVerify),
        [&](const CZYKPackageCtrl& reply) {
            if (!ClientTypeEchoed(reply)) {
                return 0;
            }
            reply.GetInt(L"UserAccountID", accountId);
            reply.GetDateTime(L"UserCreateTime", createTime);
            reply.GetString(L"UserCertificat", certificate);
            return 1;
        },
        code);
}

// Password, certificate and verification code are all handed to the builder; no choice between
// them is made here. The returned account and session ids are what the later account methods take
// as arguments. This session id is separate from the cipher session cached in m_SessionKey.
int CNetWorkEngine_AccountAuthServer::Login(std::wstring mobile, std::wstring password,
                                            std::wstring certificate, std::wstring verifyCode, int& accountId,
                                            std::wstring& sessionId, SYSTEMTIME& loginTime,
                                            std::wstring& newCertificate, int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildLogin, m_ClientType, mobile, password, certificate, verifyCode),
        [&](const CZYKPackageCtrl& reply) {
            if (!ClientTypeEchoed(reply)) {
                return 0;
            }
            reply.GetInt(L"UserAccountID", accountId);
            reply.GetString(L"UserSessionID", sessionId);
            reply.GetDateTime(L"UserLoginTime", loginTime);
            reply.GetString(L"UserCertificatNew", newCertificate);
            return 1;
        },
        code);
}

// Ends the user's login only. The cipher session stays cached, so another Login can follow without
// a new key exchange.
int CNetWorkEngine_AccountAuthServer::Logout(int accountId, std::wstring sessionId, SYSTEMTIME& logoutTime,
                                             int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildLogout, m_ClientType, accountId, sessionId),
        [&](const CZYKPackageCtrl& reply) {
            if (!ClientTypeEchoed(reply)) {
                return 0;
            }
            reply.GetDateTime(L"UserLogoutTime", logoutTime);
            return 1;
        },
        code);
}

int CNetWorkEngine_AccountAuthServer::GetUserInfo(int accountId, std::wstring sessionId,
                                                  std::wstring& nickname, int& gender, SYSTEMTIME& birthday,
                                                  std::wstring& email, std::wstring& phone, int& verify,
                                                  std::wstring& introduction, std::wstring& signature,
                                                  std::wstring& image, std::wstring& imageMd5,
                                                  std::wstring& imageUrl, int& locationId, int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildGetUserInfo, m_ClientType, accountId, sessionId),
        [&](const CZYKPackageCtrl& reply) {
            if (!ClientTypeEchoed(reply)) {
                return 0;
            }
            reply.GetString(L"UserNickname", nickname);
            // Gender is carried as a boolean field although the output is an int, so it must be
            // read with GetBool.
            reply.GetBool(L"UserGender", gender);
            reply.GetDateTime(L"UserBirthday", birthday);
            reply.GetString(L"UserEmail", email);
            reply.GetString(L"UserPhone", phone);
            reply.GetInt(L"UserVerify", verify);
            reply.GetString(L"UserIntroduction", introduction);
            reply.GetString(L"UserSignature", signature);
            reply.GetString(L"UserImage", image);
            reply.GetString(L"UserImageMD5", imageMd5);
            reply.GetString(L"UserImageURL", imageUrl);
            reply.GetInt(L"UserLocationInfoID", locationId);
            return 1;
        },
        code);
}

// There is no way to mark a value as unchanged: each argument goes to the builder, so a caller
// changing one field should pass the current values for the rest. The verify state and the image
// fields that GetUserInfo returns cannot be set here.
int CNetWorkEngine_AccountAuthServer::UpdateUserInfo(int accountId, std::wstring sessionId,
                                                     std::wstring nickname, int gender, SYSTEMTIME birthday,
                                                     std::wstring email, std::wstring phone,
                                                     std::wstring introduction, std::wstring signature,
                                                     int locationId, int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildUpdateUserInfo, m_ClientType, accountId, sessionId, nickname, gender, birthday,
                  email, phone, introduction, signature, locationId),
        [&](const CZYKPackageCtrl& reply) { return ClientTypeEchoed(reply); }, code);
}

// Both passwords travel inside the cipher session. The reply brings no new session id or
// certificate, so success is known only from the return value and code.
int CNetWorkEngine_AccountAuthServer::ChangePassword(int accountId, std::wstring sessionId,
                                                     std::wstring oldPassword, std::wstring newPassword,
                                                     int& code) {
    return RunSessionRequest(
        BuildInto(&P::BuildChangePassword, m_ClientType, accountId, sessionId, oldPassword, newPassword),
        [&](const CZYKPackageCtrl& reply) { return ClientTypeEchoed(reply); }, code);
}
