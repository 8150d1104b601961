#pragma once

#include "foundation/WinTypes.h"
#include "standin/StandinPackageServer.h"

#include <functional>
#include <map>
#include <string>

// The operator's account-authentication server on loopback: the key exchange (4) in any of the
// nine cipher modes, the session close (5), SMS codes (9), registration (10), login (11), logout
// (12), the profile (13, 14) and the password (15). Accounts, certificates, login sessions and SMS
// codes are held in memory.
class CStandinAccountAuthServer : public CStandinPackageServer {
public:
    // How the key exchange may go wrong.
    enum CryptKeyFault {
        CryptKey_Good = 0,
        CryptKey_OtherPublicKey = 1, // enciphered under a key pair the console does not hold
        CryptKey_TwoBlocks = 2,      // longer than one RSA block
        CryptKey_Missing = 3,        // no ClientCryptKey in the reply
        CryptKey_NoMode = 4,         // no ClientCryptMode in the reply
    };

    struct Account {
        int id = 0;
        std::wstring mobile;
        std::wstring password;
        std::wstring nickname;
        int gender = 0;
        SYSTEMTIME birthday{};
        std::wstring email;
        std::wstring phone;
        int verify = 0;
        std::wstring introduction;
        std::wstring signature;
        int locationId = 0;
        std::wstring image;    // UserImage: the picture's file name
        std::wstring imageMd5; // UserImageMD5
        std::wstring imageUrl; // UserImageURL
        std::wstring certificate;
        SYSTEMTIME createTime{};
        bool disabled = false;
    };

    CStandinAccountAuthServer();
    ~CStandinAccountAuthServer() override;

    // The cipher mode handed out by the next key exchanges (0 to 8).
    void SetSessionMode(int mode);
    // Bytes appended to the UTF-16LE session key before it is enciphered; the last of them holds
    // their count (0: none).
    void SetCryptKeyPadding(int count);
    void SetCryptKeyFault(int fault);
    // Registration answers 21 while paused.
    void SetRegisterPaused(bool paused);
    // Every SMS code sent from now on is this text (empty: random codes again).
    void SetFixedSmsCode(const std::wstring& code);

    // Adds an account; returns its id.
    int AddAccount(const std::wstring& mobile, const std::wstring& password, const std::wstring& nickname);
    void DisableAccount(const std::wstring& mobile);
    // The picture the profile (13) names for the account.
    void SetAccountImage(const std::wstring& mobile, const std::wstring& image, const std::wstring& imageMd5,
                         const std::wstring& imageUrl);
    int GetAccount(const std::wstring& mobile, Account& account);
    // Told every SMS code the server would send (mobile number, SMS event, code), under the server's
    // lock: it must not call the server.
    void SetSmsObserver(
        std::function<void(const std::wstring& mobile, int smsEvent, const std::wstring& code)> observer);
    // The last SMS code sent to a mobile number for an event; empty when none.
    std::wstring LastSmsCode(const std::wstring& mobile, int smsEvent);
    // The session key given to a console identity; empty when none.
    std::wstring SessionKeyOf(const std::wstring& identity);
    // The cipher mode and session key of a console identity's key exchange; 0 when it has none (never
    // exchanged, or closed).
    int FindCryptSession(const std::wstring& identity, int& mode, std::wstring& key);
    // The account that a login session id belongs to; 0 when no login issued it or it was logged out.
    int FindLoginSession(const std::wstring& sessionId, int& accountId);
    int SessionCount();

protected:
    void ChooseCipher(int command, const std::wstring& identity, int& mode, std::wstring& key) override;
    int Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) override;
    void BreakEcho(int command, CZYKPackageCtrl& reply) override;

private:
    struct CryptSession {
        int mode = 0;
        std::wstring key;
    };
    int AnswerHandshake(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply);
    // The account of a logged-in session: 0 and the status (19 or 20) when the session does not hold.
    int CheckSession(const CZYKPackageCtrl& request, Account*& account, int& status);
    Account* FindAccount(const std::wstring& mobile);

    int m_SessionMode = 0;
    int m_Padding = 0;
    int m_CryptKeyFault = CryptKey_Good;
    bool m_RegisterPaused = false;
    std::wstring m_FixedSmsCode;
    int m_NextAccountId = 10001;
    std::map<std::wstring, CryptSession> m_CryptSessions; // by console identity
    std::map<std::wstring, Account> m_Accounts;           // by mobile number
    std::map<std::wstring, int> m_LoginSessions;          // session id -> account id
    std::map<std::wstring, std::wstring> m_SmsCodes;      // mobile + "#" + event -> code
    std::function<void(const std::wstring&, int, const std::wstring&)> m_SmsObserver;
    void* m_OtherKey = nullptr; // EVP_PKEY of the wrong-key fault
};
