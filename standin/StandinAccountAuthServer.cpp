/*
 * Answers the account protocol from memory: handshakes, SMS codes, registration, login and profile
 * commands, with settings that change or spoil chosen replies. Answer dispatches on the request's
 * command, fills the reply and returns the status, 3 meaning success. A handshake stores a cipher
 * session under the client identity, where ChooseCipher finds the mode and key for later commands.
 * A login stores a session id, which CheckSession demands for commands 12 to 15. The setters and
 * lookups lock m_Mutex around this state, while Answer and its helpers take no lock themselves.
 */
#include "standin/StandinAccountAuthServer.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/RandomText.h"
#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace {

// Turns each pair of hex digits into one byte: "3082" gives the bytes 30 and 82. An odd number of
// digits gives an empty result, which AnswerHandshake handles like an absent public key.
std::string HexToBytes(const std::string& hex) {
    std::string out;
    if (hex.size() % 2 != 0) {
        return out;
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// RSAES-OAEP with SHA-1 (and MGF1 with SHA-1) under the key; empty on failure.
std::string OaepEncrypt(EVP_PKEY* key, const std::string& plain) {
    // The unique_ptr frees the context on every return path. The padding must be set before the
    // two digests, because those settings apply to OAEP only, and the last call, with a null
    // output, just asks for the buffer size.
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                                    EVP_PKEY_CTX_free);
    size_t length = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &length, reinterpret_cast<const uint8_t*>(plain.data()),
                         plain.size()) <= 0) {
        return std::string();
    }
    std::string out(length, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<uint8_t*>(out.data()), &length,
                         reinterpret_cast<const uint8_t*>(plain.data()), plain.size()) <= 0) {
        return std::string();
    }
    // The size query gives an upper bound and the real call sets the actual length, so the text is
    // cut to what was written.
    out.resize(length);
    return out;
}

std::wstring RandomText(int count, int flags) {
    std::wstring text;
    MakeRandomText(count, text, flags);
    return text;
}

} // namespace

CStandinAccountAuthServer::CStandinAccountAuthServer() = default;

CStandinAccountAuthServer::~CStandinAccountAuthServer() {
    // Stop comes before the key is released, because AnswerHandshake may encrypt with m_OtherKey.
    // The key stays null unless the other-key fault was used, and EVP_PKEY_free accepts null.
    Stop();
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_OtherKey));
}

// Applies to handshakes answered from now on. Each session keeps its own copy of the mode, so
// clients already registered go on with the old one.
void CStandinAccountAuthServer::SetSessionMode(int mode) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_SessionMode = mode;
}

// Sets how many bytes AnswerHandshake appends to the session key before encrypting; 0 or less
// appends none. The sum must fit one OAEP block: with a 2048-bit key and SHA-1 that is 214 bytes,
// so after the 64 key bytes a count above 150 makes the handshake answer 4.
void CStandinAccountAuthServer::SetCryptKeyPadding(int count) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Padding = count;
}

// Stays in force for every later handshake until it is set again. The faults alter only what the
// reply carries; the session itself is still stored with its true key and mode.
void CStandinAccountAuthServer::SetCryptKeyFault(int fault) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_CryptKeyFault = fault;
}

void CStandinAccountAuthServer::SetRegisterPaused(bool paused) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_RegisterPaused = paused;
}

// An empty code brings back random six-digit codes. Codes already issued stay as they are.
void CStandinAccountAuthServer::SetFixedSmsCode(const std::wstring& code) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_FixedSmsCode = code;
}

// Adds an account without the SMS code that command 10 asks for. A mobile number already present
// is overwritten under a new id, so login sessions of the old id then fail in CheckSession with
// status 16.
int CStandinAccountAuthServer::AddAccount(const std::wstring& mobile, const std::wstring& password,
                                          const std::wstring& nickname) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    Account account;
    account.id = m_NextAccountId++;
    account.mobile = mobile;
    account.password = password;
    account.nickname = nickname;
    account.phone = mobile;
    account.certificate = RandomText(32, RandomDigits | RandomUpper);
    GetNowTime(account.createTime);
    m_Accounts[mobile] = account;
    return account.id;
}

void CStandinAccountAuthServer::DisableAccount(const std::wstring& mobile) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (Account* a = FindAccount(mobile)) {
        a->disabled = true;
    }
}

void CStandinAccountAuthServer::SetAccountImage(const std::wstring& mobile, const std::wstring& image,
                                                const std::wstring& imageMd5, const std::wstring& imageUrl) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (Account* a = FindAccount(mobile)) {
        a->image = image;
        a->imageMd5 = imageMd5;
        a->imageUrl = imageUrl;
    }
}

// Hands out a copy, so the caller can read it without the lock and later commands do not change
// it.
int CStandinAccountAuthServer::GetAccount(const std::wstring& mobile, Account& account) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    Account* a = FindAccount(mobile);
    if (a == nullptr) {
        return 0;
    }
    account = *a;
    return 1;
}

void CStandinAccountAuthServer::SetSmsObserver(
    std::function<void(const std::wstring& mobile, int smsEvent, const std::wstring& code)> observer) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_SmsObserver = std::move(observer);
}

// Gives an empty text when no code was issued for this number and event, or when a registration or
// login has already used it up.
std::wstring CStandinAccountAuthServer::LastSmsCode(const std::wstring& mobile, int smsEvent) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto it = m_SmsCodes.find(mobile + L"#" + std::to_wstring(smsEvent));
    return it == m_SmsCodes.end() ? std::wstring() : it->second;
}

std::wstring CStandinAccountAuthServer::SessionKeyOf(const std::wstring& identity) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto it = m_CryptSessions.find(identity);
    return it == m_CryptSessions.end() ? std::wstring() : it->second.key;
}

// On 0 the outputs keep their old values. The session's key and mode are copied under one lock, so
// they belong to the same handshake even if the client registers again meanwhile.
int CStandinAccountAuthServer::FindCryptSession(const std::wstring& identity, int& mode, std::wstring& key) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto it = m_CryptSessions.find(identity);
    if (identity.empty() || it == m_CryptSessions.end()) {
        return 0;
    }
    mode = it->second.mode;
    key = it->second.key;
    return 1;
}

int CStandinAccountAuthServer::FindLoginSession(const std::wstring& sessionId, int& accountId) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto it = m_LoginSessions.find(sessionId);
    if (sessionId.empty() || it == m_LoginSessions.end()) {
        return 0;
    }
    accountId = it->second;
    return 1;
}

// Counts cipher sessions, one per client identity, and not logins: a second handshake of the same
// identity leaves the number unchanged.
int CStandinAccountAuthServer::SessionCount() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return static_cast<int>(m_CryptSessions.size());
}

// Must not lock m_Mutex itself, because its callers may already hold it and a std::mutex cannot be
// taken twice by one thread. The pointer leads into m_Accounts, so changes made through it are
// kept, and it must not be used after the entry is erased.
CStandinAccountAuthServer::Account* CStandinAccountAuthServer::FindAccount(const std::wstring& mobile) {
    auto it = m_Accounts.find(mobile);
    return it == m_Accounts.end() ? nullptr : &it->second;
}

void CStandinAccountAuthServer::ChooseCipher(int command, const std::wstring& identity, int& mode,
                                             std::wstring& key) {
    mode = 0;
    key.clear();
    // Opening and closing a session go unenciphered: at command 4 the client has no key yet. An
    // identity without a session leaves with the same mode 0 and empty key.
    if (command == 4 || command == 5) {
        return;
    }
    auto it = m_CryptSessions.find(identity);
    if (it != m_CryptSessions.end()) {
        mode = it->second.mode;
        key = it->second.key;
    }
}

// Creates a session key, encrypts it under the public key the client sent and returns both key and
// mode in the reply. The result is a status: 11 for an absent identity or unreadable public key, 4
// when encryption fails, otherwise 3.
int CStandinAccountAuthServer::AnswerHandshake(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    std::wstring identity;
    std::wstring publicKeyHex;
    request.GetString(L"ClientIdentity", identity);
    request.GetString(L"ClientPubKey", publicKeyHex);
    std::string der = HexToBytes(WideToNarrow(publicKeyHex));
    // d2i_PUBKEY moves the pointer it is given past the bytes it reads, so it gets a separate one.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(der.data());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        der.empty() ? nullptr : d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())), EVP_PKEY_free);
    if (identity.empty() || !publicKey) {
        return 11;
    }
    CryptSession session;
    session.mode = m_SessionMode;
    session.key = RandomText(32, RandomDigits | RandomUpper | RandomLower);
    std::string plain = WideToUtf16LE(session.key);
    // The last byte holds the count and the others are filler: a padding of 16 appends fifteen 5A
    // bytes and one 10 byte, so 64 key bytes become 80.
    if (m_Padding > 0) {
        plain.append(static_cast<size_t>(m_Padding - 1), '\x5A');
        plain.push_back(static_cast<char>(m_Padding));
    }
    EVP_PKEY* encryptWith = publicKey.get();
    if (m_CryptKeyFault == CryptKey_OtherPublicKey) {
        // The foreign key is generated on first use and then kept, since making an RSA key is
        // slow. The client cannot decrypt the result with its own private key.
        if (m_OtherKey == nullptr) {
            m_OtherKey = EVP_RSA_gen(2048);
        }
        encryptWith = static_cast<EVP_PKEY*>(m_OtherKey);
    }
    std::string cipher = OaepEncrypt(encryptWith, plain);
    if (cipher.empty()) {
        return 4;
    }
    if (m_CryptKeyFault == CryptKey_TwoBlocks) {
        // OAEP is randomized, so the second block differs from the first although both hold the
        // same plain text. A 2048-bit key gives 512 bytes in place of 256.
        cipher += OaepEncrypt(encryptWith, plain);
    }
    reply.SetString(L"ClientIdentity", identity);
    if (m_CryptKeyFault != CryptKey_NoMode) {
        reply.SetInt(L"ClientCryptMode", session.mode);
    }
    if (m_CryptKeyFault != CryptKey_Missing) {
        reply.SetBinary(L"ClientCryptKey", cipher.data(), cipher.size());
    }
    // Stored only once encryption has succeeded, so a failed handshake leaves an earlier session
    // of this identity untouched. A successful one replaces it, and the old key stops working.
    m_CryptSessions[identity] = session;
    return 3;
}

// Gives 1 and the account when the session id is known and belongs to the account id in the
// request. Otherwise gives 0 and sets status to 19 for an unknown session, 20 for another
// account's session or 16 for an account that no longer exists. On success status is left alone.
int CStandinAccountAuthServer::CheckSession(const CZYKPackageCtrl& request, Account*& account, int& status) {
    int accountId = 0;
    std::wstring sessionId;
    request.GetInt(L"UserAccountID", accountId);
    request.GetString(L"UserSessionID", sessionId);
    auto it = m_LoginSessions.find(sessionId);
    if (sessionId.empty() || it == m_LoginSessions.end()) {
        status = 19;
        return 0;
    }
    if (it->second != accountId) {
        status = 20;
        return 0;
    }
    // Accounts are keyed by mobile number while sessions hold the id, hence the search through all
    // of them.
    for (auto& [mobile, a] : m_Accounts) {
        if (a.id == accountId) {
            account = &a;
            return 1;
        }
    }
    status = 16;
    return 0;
}

// Each case returns its status at the first failed check, so the order of the checks decides which
// status a client sees when several things are wrong.
int CStandinAccountAuthServer::Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    int command = request.GetCommand();
    std::wstring clientType;
    request.GetString(L"ClientType", clientType);
    // The client type is echoed before the command runs, so replies that report an error carry it
    // too.
    if (command >= 10 && command <= 15) {
        reply.SetString(L"ClientType", clientType);
    }
    switch (command) {
    case 4:
        return AnswerHandshake(request, reply);
    case 5: {
        std::wstring identity;
        request.GetString(L"ClientIdentity", identity);
        // Closing an unknown identity is no error: erase does nothing and the answer is still 3.
        m_CryptSessions.erase(identity);
        reply.SetString(L"ClientIdentity", identity);
        return 3;
    }
    case 9: {
        std::wstring mobile;
        int smsEvent = 0;
        request.GetString(L"MobileNumber", mobile);
        request.GetInt(L"SMSEvent", smsEvent);
        if (mobile.empty()) {
            return 11;
        }
        const std::wstring code = m_FixedSmsCode.empty() ? RandomText(6, RandomDigits) : m_FixedSmsCode;
        // The key joins number and event, so codes for registration (event 0) and login (event 1)
        // do not disturb each other. A repeated request replaces the earlier code, and only the
        // newest one is accepted.
        m_SmsCodes[mobile + L"#" + std::to_wstring(smsEvent)] = code;
        if (m_SmsObserver) {
            m_SmsObserver(mobile, smsEvent, code);
        }
        reply.SetString(L"MobileNumber", mobile);
        return 3;
    }
    case 10: {
        std::wstring mobile, password, verify;
        request.GetString(L"UserMobile", mobile);
        request.GetString(L"UserPass", password);
        request.GetString(L"RegVerify", verify);
        if (m_RegisterPaused) {
            return 21;
        }
        if (mobile.empty() || password.empty()) {
            return 11;
        }
        if (FindAccount(mobile) != nullptr) {
            return 15;
        }
        auto code = m_SmsCodes.find(mobile + L"#0");
        if (code == m_SmsCodes.end() || code->second != verify) {
            return 25;
        }
        // A code works once. It is erased only after it matched, so a wrong attempt answers 25 and
        // leaves the code usable.
        m_SmsCodes.erase(code);
        Account account;
        account.id = m_NextAccountId++;
        account.mobile = mobile;
        account.password = password;
        // Getters leave the output untouched for an absent parameter, so optional profile fields
        // keep the defaults of a new Account.
        request.GetString(L"UserNickname", account.nickname);
        request.GetBool(L"UserGender", account.gender);
        request.GetDateTime(L"UserBirthday", account.birthday);
        request.GetString(L"UserEmail", account.email);
        account.phone = mobile;
        account.certificate = RandomText(32, RandomDigits | RandomUpper);
        GetNowTime(account.createTime);
        m_Accounts[mobile] = account;
        reply.SetInt(L"UserAccountID", account.id);
        reply.SetDateTime(L"UserCreateTime", account.createTime);
        reply.SetString(L"UserCertificat", account.certificate);
        return 3;
    }
    case 11: {
        std::wstring mobile, password, certificate, verify;
        request.GetString(L"UserMobile", mobile);
        request.GetString(L"UserPass", password);
        request.GetString(L"UserCertificat", certificate);
        request.GetString(L"VerifyCode", verify);
        Account* account = FindAccount(mobile);
        if (account == nullptr) {
            return 16;
        }
        if (account->disabled) {
            return 17;
        }
        // An empty certificate never counts as a match, so a request without one is judged by its
        // password. A wrong certificate with the right password still logs in.
        bool byCertificate = !certificate.empty() && certificate == account->certificate;
        if (!byCertificate && password != account->password) {
            return 18;
        }
        // A login with the stored certificate (the automatic login) asks for no SMS code.
        if (!byCertificate && !verify.empty()) {
            // Reached only for a password login that sends a code; a request without one skips
            // this check.
            auto code = m_SmsCodes.find(mobile + L"#1");
            if (code == m_SmsCodes.end() || code->second != verify) {
                return 25;
            }
            m_SmsCodes.erase(code);
        }
        std::wstring sessionId = RandomText(32, RandomDigits | RandomLower);
        m_LoginSessions[sessionId] = account->id;
        // Each login replaces the certificate, so the one just used is no longer valid and the
        // client must keep UserCertificatNew for its next automatic login. Sessions opened earlier
        // stay valid.
        account->certificate = RandomText(32, RandomDigits | RandomUpper);
        SYSTEMTIME now{};
        GetNowTime(now);
        reply.SetInt(L"UserAccountID", account->id);
        reply.SetString(L"UserSessionID", sessionId);
        reply.SetDateTime(L"UserLoginTime", now);
        reply.SetString(L"UserCertificatNew", account->certificate);
        return 3;
    }
    case 12:
    case 13:
    case 14:
    case 15: {
        Account* account = nullptr;
        int status = 3;
        // One check serves all four commands, and on failure its status becomes the answer before
        // anything is read or changed.
        if (!CheckSession(request, account, status)) {
            return status;
        }
        if (command == 12) {
            std::wstring sessionId;
            request.GetString(L"UserSessionID", sessionId);
            m_LoginSessions.erase(sessionId);
            SYSTEMTIME now{};
            GetNowTime(now);
            reply.SetDateTime(L"UserLogoutTime", now);
        } else if (command == 13) {
            reply.SetString(L"UserNickname", account->nickname);
            reply.SetBool(L"UserGender", account->gender);
            reply.SetDateTime(L"UserBirthday", account->birthday);
            reply.SetString(L"UserEmail", account->email);
            reply.SetString(L"UserPhone", account->phone);
            reply.SetInt(L"UserVerify", account->verify);
            reply.SetString(L"UserIntroduction", account->introduction);
            reply.SetString(L"UserSignature", account->signature);
            reply.SetString(L"UserImage", account->image);
            reply.SetString(L"UserImageMD5", account->imageMd5);
            reply.SetString(L"UserImageURL", account->imageUrl);
            reply.SetInt(L"UserLocationInfoID", account->locationId);
        } else if (command == 14) {
            // Writes straight into the stored account. Parameters the request leaves out keep
            // their old values, so a client can send just the fields it wants to change.
            request.GetString(L"UserNickname", account->nickname);
            request.GetBool(L"UserGender", account->gender);
            request.GetDateTime(L"UserBirthday", account->birthday);
            request.GetString(L"UserEmail", account->email);
            request.GetString(L"UserPhone", account->phone);
            request.GetString(L"UserIntroduction", account->introduction);
            request.GetString(L"UserSignature", account->signature);
            request.GetInt(L"UserLocationInfoID", account->locationId);
        } else {
            std::wstring oldPassword, newPassword;
            request.GetString(L"OldPassword", oldPassword);
            request.GetString(L"NewPassword", newPassword);
            // The old password is checked first, so a wrong one answers 18 even when the new one
            // is empty. Login sessions survive the change.
            if (oldPassword != account->password) {
                return 18;
            }
            if (newPassword.empty()) {
                return 11;
            }
            account->password = newPassword;
        }
        return 3;
    }
    default:
        return 10;
    }
}

// Overwrites the value that Answer echoes from the request, so that it no longer matches what the
// client sent. It has to run after Answer, which writes the same names and would otherwise put the
// right value back.
void CStandinAccountAuthServer::BreakEcho(int command, CZYKPackageCtrl& reply) {
    switch (command) {
    case 4:
    case 5:
        reply.SetString(L"ClientIdentity", L"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
        break;
    case 9:
        reply.SetString(L"MobileNumber", L"00000000000");
        break;
    default:
        reply.SetString(L"ClientType", L"OTHERCLIENT");
        break;
    }
}
