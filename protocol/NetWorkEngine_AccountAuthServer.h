#pragma once

#include "protocol/NetProtocol_AccountAuthServer.h"
#include "protocol/NetWorkEngineBase.h"

#include <future>
#include <string>

// The engine of the operator's account-authentication server. It owns the console's cryptographic
// session: an RSA-2048 key pair that Init sets making in the background (a start-up need not wait the
// fraction of a second it takes), the key exchange (command 4) that brings the session
// cipher mode and key, cached for the life of the process, and the session close (command 5) at
// Uninit. Every account request runs in that session with the console identity in the package
// header. 10000 ms send and receive time-out.
class CNetWorkEngine_AccountAuthServer : public CNetWorkEngineBase {
public:
    static constexpr int kTimeoutMilliseconds = 10000;
    // The decryption area of the session key: one OAEP block of a 2048-bit key.
    static constexpr size_t kCryptKeyArea = 300;
    static constexpr size_t kRsaBlock = 256;

    CNetWorkEngine_AccountAuthServer();
    ~CNetWorkEngine_AccountAuthServer() override;

    int SetServer(std::wstring clientIdentity, std::wstring clientType, std::wstring host, int port,
                  std::wstring text1, std::wstring text2);
    // Sets the key pair (seeded from the system's random source) making and makes the HTTP client
    // ready. 0 when no seed can be drawn or the client cannot be made; a key pair that cannot be
    // made fails the key exchange.
    int Init(CVarMemoryPoolCtrl* pool);
    // Sends the session close (result not examined), then releases the HTTP client. The cached
    // session stays.
    int Uninit();
    std::wstring GetResultText(int code) const { return CNetProtocol_AccountAuthServer::GetResultText(code); }

    int Handshake(std::wstring clientIdentity, std::wstring clientType, std::wstring publicKey,
                  std::wstring privateKey, int& mode, std::wstring& key, int& code);
    // The cached session, or a handshake to make it; 0 when the handshake fails.
    int GetCryptSession(std::wstring& key, int& mode);
    int CloseCryptSession(std::wstring clientIdentity, int& code);

    int SendVerifyCode(std::wstring mobile, int smsEvent, int& code);
    int Register(std::wstring mobile, std::wstring password, std::wstring nickname, int gender,
                 SYSTEMTIME birthday, std::wstring email, std::wstring regParam, std::wstring regVerify,
                 int& accountId, SYSTEMTIME& createTime, std::wstring& certificate, int& code);
    int Login(std::wstring mobile, std::wstring password, std::wstring certificate, std::wstring verifyCode,
              int& accountId, std::wstring& sessionId, SYSTEMTIME& loginTime, std::wstring& newCertificate,
              int& code);
    int Logout(int accountId, std::wstring sessionId, SYSTEMTIME& logoutTime, int& code);
    int GetUserInfo(int accountId, std::wstring sessionId, std::wstring& nickname, int& gender,
                    SYSTEMTIME& birthday, std::wstring& email, std::wstring& phone, int& verify,
                    std::wstring& introduction, std::wstring& signature, std::wstring& image,
                    std::wstring& imageMd5, std::wstring& imageUrl, int& locationId, int& code);
    int UpdateUserInfo(int accountId, std::wstring sessionId, std::wstring nickname, int gender,
                       SYSTEMTIME birthday, std::wstring email, std::wstring phone, std::wstring introduction,
                       std::wstring signature, int locationId, int& code);
    int ChangePassword(int accountId, std::wstring sessionId, std::wstring oldPassword,
                       std::wstring newPassword, int& code);

    std::wstring GetClientIdentity() const { return m_ClientIdentity; }
    // Waits for the key pair when it is still being made; empty when none could be made.
    std::wstring GetClientPublicKey();

private:
    // GetCryptSession with the key exchange's result code (0 when none was sent).
    int OpenCryptSession(std::wstring& key, int& mode, int& code);
    // An account request inside the session: code 24 without a session, or the network's result
    // (5 to 8) when the key exchange got no answer.
    int RunSessionRequest(const Builder& build, const ReplyReader& read, int& code);
    // The reply must echo the engine's client type.
    int ClientTypeEchoed(const CZYKPackageCtrl& reply) const;
    // Takes the key pair over once it is made (waiting for it); 1 when the engine has one.
    int AwaitClientKeys();

    struct KeyPair {
        std::wstring publicKey;
        std::wstring privateKey;
    };

    std::wstring m_ClientIdentity;
    std::wstring m_ClientType;
    std::wstring m_ClientPublicKey;
    std::wstring m_ClientPrivateKey;
    std::future<KeyPair> m_KeyJob;
    std::wstring m_SessionKey;
    int m_SessionMode = 0;
};
