/*
 * Exercises CNetWorkEngine_AccountAuthServer against an in-process account server that can be told
 * to spoil its replies. A request needs a crypt session first; the engine sets one up by itself
 * with command 4 on first need and keeps it for later requests. Methods return 1 or 0 and give the
 * reason in a separate code: 3 is success, 12 an echo that does not match, 24 a failed handshake.
 * The fixture starts the server before the engine, which needs its port, and takes them down in
 * reverse.
 */
#include "foundation/VarMemoryPoolCtrl.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinOperatorProcess.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

const std::wstring kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const std::wstring kClientType = L"TESSMORCLIENT";
const std::wstring kMobile = L"13800138000";

class AccountAuthEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, server.Start());
        pool.Init(64, 16, 64, 0.5f);
        accountId = server.AddAccount(kMobile, L"secret-1", L"商户");
        engine = MakeEngine(server.Port());
    }
    // Uninit sends the closing command 5, so the engine goes while the server still runs. The pool
    // goes last because the engine was given a pointer to it.
    void TearDown() override {
        // There is no engine if SetUp stopped early or the test has reset it already.
        if (engine) {
            engine->Uninit();
        }
        engine.reset();
        server.Stop();
        pool.Uninit();
    }
    std::unique_ptr<CNetWorkEngine_AccountAuthServer> MakeEngine(unsigned short port) {
        auto e = std::make_unique<CNetWorkEngine_AccountAuthServer>();
        e->SetServer(kIdentity, kClientType, L"127.0.0.1", port, L"", L"");
        // This succeeds even for a port where nobody listens, because the handshake waits until a
        // request needs it.
        EXPECT_EQ(1, e->Init(&pool));
        e->SetTimeout(2000);
        return e;
    }
    // The outputs land in fixture members, so a test can check that a failed login left them
    // alone.
    int Login(const std::wstring& password, int& code) {
        return engine->Login(kMobile, password, L"", L"", outAccountId, sessionId, loginTime, certificate,
                             code);
    }

    CStandinAccountAuthServer server;
    CVarMemoryPoolCtrl pool;
    std::unique_ptr<CNetWorkEngine_AccountAuthServer> engine;
    int accountId = 0;
    int outAccountId = 0;
    std::wstring sessionId;
    SYSTEMTIME loginTime{};
    std::wstring certificate;
};

} // namespace

TEST_F(AccountAuthEngineTest, HandshakeAndLoginInEveryMode) {
    for (int mode = 0; mode <= 8; ++mode) {
        // The engine learns the mode in its handshake, so the mode is set first and each round
        // uses a new engine.
        server.SetSessionMode(mode);
        auto e = MakeEngine(server.Port());
        std::wstring key;
        // Starting at -1 shows that mode 0 was really reported and not just left over.
        int gotMode = -1;
        ASSERT_EQ(1, e->GetCryptSession(key, gotMode)) << mode;
        EXPECT_EQ(mode, gotMode);
        EXPECT_EQ(32u, key.size());
        EXPECT_EQ(server.SessionKeyOf(kIdentity), key);
        int code = 0;
        int id = 0;
        std::wstring session;
        SYSTEMTIME when{};
        std::wstring cert;
        ASSERT_EQ(1, e->Login(kMobile, L"secret-1", L"", L"", id, session, when, cert, code)) << mode;
        EXPECT_EQ(3, code);
        EXPECT_EQ(accountId, id);
        auto received = server.Received();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(11, received.back().command);
        // The login itself must travel in the agreed mode and under the client's identity, not
        // just the handshake's answer.
        EXPECT_EQ(mode, received.back().mode);
        EXPECT_EQ(kIdentity, received.back().identity);
        e->Uninit();
    }
}

TEST_F(AccountAuthEngineTest, HandshakeCarriesIdentityTypeAndPublicKey) {
    int code = 0;
    ASSERT_EQ(1, engine->SendVerifyCode(kMobile, 1, code));
    auto received = server.Received();
    // A single call yields two records: the handshake it set off, then the request itself.
    ASSERT_EQ(2u, received.size());
    const StandinPackageRecord& hello = received[0];
    EXPECT_EQ(4, hello.command);
    // No session is agreed yet, so the record shows mode 0 and no identity; the identity travels
    // as a field instead.
    EXPECT_EQ(0, hello.mode);
    EXPECT_EQ(L"", hello.identity);
    EXPECT_EQ(3u, hello.fields.size());
    EXPECT_EQ(kIdentity, hello.fields.at(L"ClientIdentity"));
    EXPECT_EQ(kClientType, hello.fields.at(L"ClientType"));
    EXPECT_EQ(engine->GetClientPublicKey(), hello.fields.at(L"ClientPubKey"));
    EXPECT_GT(engine->GetClientPublicKey().size(), 500u);
}

TEST_F(AccountAuthEngineTest, OneHandshakeServesEveryRequest) {
    int code = 0;
    ASSERT_EQ(1, Login(L"secret-1", code));
    ASSERT_EQ(1, engine->SendVerifyCode(kMobile, 1, code));
    // Command 4 is the handshake: the login caused it and the second request used the same
    // session.
    EXPECT_EQ(1, server.ReceivedCount(4));
}

TEST_F(AccountAuthEngineTest, HandshakeEchoMismatchIsTwelveAndIsRetried) {
    server.Faults().onlyCommand = 4;
    server.Faults().wrongEcho = 1;
    int mode = 0;
    std::wstring key;
    int code = 0;
    // Called directly, Handshake reports the mismatch as 12; the same failure inside Login below
    // comes out as 24.
    EXPECT_EQ(0,
              engine->Handshake(kIdentity, kClientType, engine->GetClientPublicKey(), L"", mode, key, code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(0, Login(L"secret-1", code));
    EXPECT_EQ(24, code);
    server.Faults().wrongEcho = 0;
    ASSERT_EQ(1, Login(L"secret-1", code));
    // One direct handshake, one in the failed login and one in the good login: a failure is not
    // remembered, so the next request tries again.
    EXPECT_EQ(3, server.ReceivedCount(4));
}

TEST_F(AccountAuthEngineTest, BadSessionKeysAreTwelve) {
    for (int fault :
         {CStandinAccountAuthServer::CryptKey_OtherPublicKey, CStandinAccountAuthServer::CryptKey_TwoBlocks,
          CStandinAccountAuthServer::CryptKey_Missing, CStandinAccountAuthServer::CryptKey_NoMode}) {
        server.SetCryptKeyFault(fault);
        std::wstring key;
        int mode = 0;
        // One engine goes through all four faults, and each must leave it without a session, so
        // that Login tries a new handshake and ends in 24.
        EXPECT_EQ(0, engine->GetCryptSession(key, mode)) << fault;
        int code = 0;
        EXPECT_EQ(0, Login(L"secret-1", code));
        EXPECT_EQ(24, code) << fault;
    }
    server.SetCryptKeyFault(CStandinAccountAuthServer::CryptKey_Good);
    int code = 0;
    // The same engine works once the server sends a good key, so the earlier failures left nothing
    // behind.
    EXPECT_EQ(1, Login(L"secret-1", code));
}

TEST_F(AccountAuthEngineTest, SessionKeyPaddingIsRemoved) {
    server.SetSessionMode(6);
    server.SetCryptKeyPadding(150);
    std::wstring key;
    int mode = 0;
    ASSERT_EQ(1, engine->GetCryptSession(key, mode));
    // Comparing with the server's own key shows that the padding is gone; the login below shows
    // that the trimmed key is also the one in use.
    EXPECT_EQ(server.SessionKeyOf(kIdentity), key);
    int code = 0;
    EXPECT_EQ(1, Login(L"secret-1", code));
}

// A key exchange that got no answer reports the network's result, so that callers can tell an
// outage from a refusal; one that the server refused is the handshake error.
TEST_F(AccountAuthEngineTest, AKeyExchangeWithoutAnswerKeepsTheNetworkResult) {
    // Nobody listens on this port, so even the key exchange gets no answer.
    auto e = MakeEngine(StandinClosedPort());
    int code = 0;
    int id = 0;
    std::wstring session, cert;
    SYSTEMTIME when{};
    EXPECT_EQ(0, e->Login(kMobile, L"secret-1", L"", L"", id, session, when, cert, code));
    EXPECT_EQ(5, code);
    EXPECT_EQ(L"网络连接失败!", e->GetResultText(code));
    // The second request tries the exchange again and reports 5 as well, not a handshake error.
    EXPECT_EQ(0, e->SendVerifyCode(kMobile, 0, code));
    EXPECT_EQ(5, code);
    e->Uninit();

    // Whatever status the server refuses the handshake with, the caller sees 24; the status itself
    // is not passed on.
    for (int status : {4, 17}) {
        server.Faults().onlyCommand = 4;
        server.Faults().forceStatus = status;
        auto refused = MakeEngine(server.Port());
        EXPECT_EQ(0, refused->Login(kMobile, L"secret-1", L"", L"", id, session, when, cert, code));
        EXPECT_EQ(24, code) << status;
        EXPECT_EQ(L"客户端握手错误!", refused->GetResultText(code));
        refused->Uninit();
    }
    // Without a session no login was ever sent, so no credentials left the engine.
    EXPECT_EQ(0, server.ReceivedCount(11));
}

TEST_F(AccountAuthEngineTest, UninitClosesTheSessionEvenWithoutHandshake) {
    // The closing command goes out although no request was made and no key was ever fetched.
    engine->Uninit();
    EXPECT_EQ(1, server.ReceivedCount(5));
    EXPECT_EQ(0, server.ReceivedCount(4));
    auto received = server.Received();
    EXPECT_EQ(kIdentity, received.back().fields.at(L"ClientIdentity"));
    int code = 7;
    EXPECT_EQ(0, Login(L"secret-1", code));
    // After Uninit, Login fails without writing the code, so callers must not read a reason from
    // it.
    EXPECT_EQ(7, code);
    // With the engine gone, TearDown does not call Uninit a second time.
    engine.reset();
}

TEST_F(AccountAuthEngineTest, CloseCryptSessionChecksItsEcho) {
    int code = 0;
    EXPECT_EQ(1, engine->CloseCryptSession(kIdentity, code));
    EXPECT_EQ(3, code);
    server.Faults().wrongEcho = 1;
    EXPECT_EQ(0, engine->CloseCryptSession(kIdentity, code));
    EXPECT_EQ(12, code);
    // Cleared because Uninit in TearDown closes the session through the same server.
    server.Faults().wrongEcho = 0;
}

TEST_F(AccountAuthEngineTest, RegistrationWithSmsCode) {
    const std::wstring mobile = L"13900139000";
    int code = 0;
    ASSERT_EQ(1, engine->SendVerifyCode(mobile, 0, code));
    // The 0 must match the one given to SendVerifyCode: the server is asked by mobile and by kind
    // of code.
    std::wstring sms = server.LastSmsCode(mobile, 0);
    ASSERT_EQ(6u, sms.size());
    // SYSTEMTIME holds the weekday between month and day, so this is 1 June 1990.
    SYSTEMTIME birthday{1990, 6, 0, 1, 0, 0, 0, 0};
    int id = 0;
    SYSTEMTIME created{};
    std::wstring cert;
    // Seven characters can never equal the six-character code that was sent.
    EXPECT_EQ(0, engine->Register(mobile, L"pw", L"新商户", 1, birthday, L"a@b.cn", L"", L"000000x", id,
                                  created, cert, code));
    EXPECT_EQ(25, code);
    EXPECT_EQ(L"手机验证码验证失败!", engine->GetResultText(code));
    EXPECT_EQ(0, id);
    // The right code is still accepted after the wrong attempt, so a failed try does not use it
    // up.
    ASSERT_EQ(1, engine->Register(mobile, L"pw", L"新商户", 1, birthday, L"a@b.cn", L"", sms, id, created,
                                  cert, code));
    EXPECT_EQ(3, code);
    EXPECT_GT(id, 0);
    EXPECT_EQ(32u, cert.size());
    EXPECT_GT(created.wYear, 2000);
    CStandinAccountAuthServer::Account account;
    ASSERT_EQ(1, server.GetAccount(mobile, account));
    EXPECT_EQ(L"新商户", account.nickname);
    EXPECT_EQ(1, account.gender);
    EXPECT_EQ(1990, account.birthday.wYear);
    // The same mobile again.
    engine->SendVerifyCode(mobile, 0, code);
    EXPECT_EQ(0, engine->Register(mobile, L"pw", L"n", 0, birthday, L"", L"", server.LastSmsCode(mobile, 0),
                                  id, created, cert, code));
    // A fresh code was requested for this call, so the refusal is about the mobile, 15, and not
    // about the code, 25.
    EXPECT_EQ(15, code);
}

TEST_F(AccountAuthEngineTest, LoginResultsAndEchoCheck) {
    int code = 0;
    EXPECT_EQ(0, Login(L"wrong", code));
    EXPECT_EQ(18, code);
    EXPECT_EQ(L"账户名称或密码错误!", engine->GetResultText(code));
    EXPECT_EQ(0, outAccountId);

    server.Faults().onlyCommand = 11;
    server.Faults().wrongEcho = 1;
    EXPECT_EQ(0, Login(L"secret-1", code));
    EXPECT_EQ(12, code);
    // The password was right, yet a reply whose echo does not match must not hand out an account
    // id or a session.
    EXPECT_EQ(0, outAccountId);
    EXPECT_TRUE(sessionId.empty());
    server.Faults().wrongEcho = 0;

    // onlyCommand is still 11, so just the login reply gets the bad checksum and the session stays
    // usable.
    server.Faults().badMd5 = 1;
    EXPECT_EQ(0, Login(L"secret-1", code));
    EXPECT_EQ(8, code);
    server.Faults().badMd5 = 0;

    ASSERT_EQ(1, Login(L"secret-1", code));
    EXPECT_EQ(accountId, outAccountId);
    EXPECT_EQ(32u, sessionId.size());
    EXPECT_EQ(32u, certificate.size());
    // The certificate logs in without the password, and is replaced each time.
    std::wstring first = certificate;
    int id = 0;
    std::wstring session;
    SYSTEMTIME when{};
    // The old certificate was copied to first because this call overwrites certificate with the
    // new one.
    ASSERT_EQ(1, engine->Login(kMobile, L"", first, L"", id, session, when, certificate, code));
    EXPECT_NE(first, certificate);
    // An SMS code given with the login must be the one sent.
    EXPECT_EQ(0, engine->Login(kMobile, L"secret-1", L"", L"123", id, session, when, certificate, code));
    EXPECT_EQ(25, code);
    server.DisableAccount(kMobile);
    EXPECT_EQ(0, Login(L"secret-1", code));
    // The password is still the right one; a disabled account has its own code, apart from 18 for
    // a wrong password and 16 for an unknown mobile.
    EXPECT_EQ(17, code);
    EXPECT_EQ(0, engine->Login(L"10000000000", L"x", L"", L"", id, session, when, certificate, code));
    EXPECT_EQ(16, code);
}

TEST_F(AccountAuthEngineTest, SendVerifyCodeEchoCheck) {
    // Limited to command 9 so that the handshake before it succeeds; otherwise the result would be
    // 24 and not 12.
    server.Faults().onlyCommand = 9;
    server.Faults().wrongEcho = 1;
    int code = 0;
    EXPECT_EQ(0, engine->SendVerifyCode(kMobile, 1, code));
    EXPECT_EQ(12, code);
}

TEST_F(AccountAuthEngineTest, ProfilePasswordAndLogout) {
    int code = 0;
    ASSERT_EQ(1, Login(L"secret-1", code));
    SYSTEMTIME birthday{1985, 2, 0, 3, 0, 0, 0, 0};
    ASSERT_EQ(1, engine->UpdateUserInfo(outAccountId, sessionId, L"新名字", 1, birthday, L"m@x.cn",
                                        L"010-1234", L"介绍", L"签名", 310000, code));
    // The odd starting values show which outputs are written: image must turn from keep into an
    // empty text.
    std::wstring nickname = L"?", email, phone, intro, signature, image = L"keep", md5, url;
    int gender = -1, verify = -1, location = -1;
    SYSTEMTIME born{};
    ASSERT_EQ(1, engine->GetUserInfo(outAccountId, sessionId, nickname, gender, born, email, phone, verify,
                                     intro, signature, image, md5, url, location, code));
    EXPECT_EQ(L"新名字", nickname);
    EXPECT_EQ(1, gender);
    EXPECT_EQ(1985, born.wYear);
    EXPECT_EQ(L"m@x.cn", email);
    EXPECT_EQ(L"010-1234", phone);
    EXPECT_EQ(L"介绍", intro);
    EXPECT_EQ(L"签名", signature);
    EXPECT_EQ(L"", image);
    EXPECT_EQ(310000, location);
    EXPECT_EQ(0, verify);

    // Another account id with this session.
    EXPECT_EQ(0, engine->GetUserInfo(outAccountId + 1, sessionId, nickname, gender, born, email, phone,
                                     verify, intro, signature, image, md5, url, location, code));
    // The session is alive but belongs to another account id, which gives 20 and not the 19 of an
    // ended session.
    EXPECT_EQ(20, code);

    EXPECT_EQ(0, engine->ChangePassword(outAccountId, sessionId, L"not-it", L"secret-2", code));
    EXPECT_EQ(18, code);
    ASSERT_EQ(1, engine->ChangePassword(outAccountId, sessionId, L"secret-1", L"secret-2", code));

    server.Faults().onlyCommand = 15;
    server.Faults().wrongEcho = 1;
    EXPECT_EQ(0, engine->ChangePassword(outAccountId, sessionId, L"secret-2", L"secret-3", code));
    // Code 12 says only that the reply could not be matched, not whether the server changed the
    // password.
    EXPECT_EQ(12, code);
    server.Faults().wrongEcho = 0;

    SYSTEMTIME logout{};
    ASSERT_EQ(1, engine->Logout(outAccountId, sessionId, logout, code));
    EXPECT_GT(logout.wYear, 2000);
    // The first logout ended the session, so using it again gives 19.
    EXPECT_EQ(0, engine->Logout(outAccountId, sessionId, logout, code));
    EXPECT_EQ(19, code);
    // The first password has been replaced, so this fails whichever later one the server now
    // holds.
    EXPECT_EQ(0, Login(L"secret-1", code));
    EXPECT_EQ(18, code);
}

TEST_F(AccountAuthEngineTest, ResultTexts) {
    EXPECT_EQ(L"操作成功!", engine->GetResultText(3));
    EXPECT_EQ(L"用户账户生成失败!", engine->GetResultText(13));
    EXPECT_EQ(L"手机验证码验证失败!", engine->GetResultText(25));
    // 26 lies just past the last known code, and both it and 0 get the fallback text instead of an
    // empty one.
    EXPECT_EQ(L"未定义!", engine->GetResultText(26));
    EXPECT_EQ(L"未定义!", engine->GetResultText(0));
}

TEST_F(AccountAuthEngineTest, StallAndCutBodyInsideTheSession) {
    int code = 0;
    // Logging in first gets the handshake done, so the faults below hit a request inside a running
    // session.
    ASSERT_EQ(1, Login(L"secret-1", code));
    engine->SetTimeout(300);
    // The answer comes after 1200 ms, four times the 300 ms the engine waits.
    server.Http().Faults().delayMillis = 1200;
    EXPECT_EQ(0, Login(L"secret-1", code));
    EXPECT_EQ(7, code);
    server.Http().Faults().delayMillis = 0;
    server.Http().Faults().cutBodyBytes = 130;
    EXPECT_EQ(0, Login(L"secret-1", code));
    // A body that breaks off is reported with the same 7 as an answer that comes too late.
    EXPECT_EQ(7, code);
    server.Http().Faults().cutBodyBytes = -1;
    server.Faults().forceStatus = 4;
    EXPECT_EQ(0, Login(L"secret-1", code));
    // Inside a session the server's status reaches the caller unchanged, whereas a 4 during the
    // handshake would become 24.
    EXPECT_EQ(4, code);
}

TEST(AccountAuthProgramTest, ChildProcessStandInSpeaksModeSeven) {
    CStandinOperatorProcess child;
    ASSERT_EQ(1, child.Start(std::string(BRISQ_BINARY_DIR) + "/standin/brisq-standin-operator", 7));
    CNetWorkEngine_AccountAuthServer e;
    e.SetServer(kIdentity, kClientType, L"127.0.0.1", child.AccountPort(), L"", L"");
    // The engine also works without a shared pool, as the requests below show.
    ASSERT_EQ(1, e.Init(nullptr));
    std::wstring key;
    int mode = -1;
    ASSERT_EQ(1, e.GetCryptSession(key, mode));
    EXPECT_EQ(7, mode);
    int code = 0;
    EXPECT_EQ(1, e.SendVerifyCode(kMobile, 0, code));
    // The engine is closed before the child is stopped, so that its closing command still finds a
    // server.
    e.Uninit();
    EXPECT_EQ(1, child.Stop());
}
