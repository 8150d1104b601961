#include "tests/support/CloudFixture.h"

namespace {

// Fields not set here stay zero, so Day(1) is 1 March 2026 at 08:00:00 exactly.
SYSTEMTIME Day(int day) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = 8;
    return t;
}

} // namespace

void CCloudFixture::SetUp() {
    ASSERT_EQ(pool.Init(64, 16, 64, 0.5f), 1);
    ASSERT_EQ(cloud.Start(), 1);
    cloud.AcceptCryptSession(kIdentity, kMode, kKey);
    cloud.AcceptLogin(kAccount, kSession);
    ASSERT_EQ(seed.Init(&pool), 1);
    seed.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
    seed.SetTimeout(3000);
    seed.SetSession(kIdentity, kType, kKey, kMode);
    // An ASSERT inside StartManager leaves that function alone and not SetUp, so it is kept as the
    // last step.
    StartManager(manage);
}

void CCloudFixture::TearDown() {
    manage.Uninit();
    seed.Uninit();
    cloud.Stop();
    pool.Uninit();
}

void CCloudFixture::StartManager(CMerchantInfoManage& target) {
    ASSERT_EQ(target.Init(&pool), 1);
    CMerchantInfoManage::Session session;
    ASSERT_EQ(target.GetSession(session), 1);
    session.engine->SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
    session.engine->SetTimeout(3000);
    target.SetSession(kIdentity, kAccount, kSession, kType, kMode, kKey);
}

std::wstring CCloudFixture::SeedMerchant(const std::wstring& name, const std::wstring& privateKey,
                                         const std::wstring& publicKey) {
    // EXPECT lets the test run on after a refusal, with code printed in the message; the id is
    // then whatever the call left, starting from empty. The other Seed methods work the same way.
    std::wstring id;
    int code = 0;
    EXPECT_EQ(seed.AddMerchant(kAccount, kSession, kType, name, L"desc of " + name, L"SHOP", L"021-5555",
                               L"shop@example.com", L"上海", L"91310000MA1", privateKey, publicKey, id, code),
              1)
        << code;
    return id;
}

std::wstring CCloudFixture::SeedProduct(const std::wstring& merchantID, const std::wstring& name,
                                        float price) {
    std::wstring id;
    int code = 0;
    EXPECT_EQ(seed.AddProduct(kAccount, kSession, kType, merchantID, name, L"产品说明", price, L"NULL", 1, id,
                              code),
              1)
        << code;
    return id;
}

std::wstring CCloudFixture::SeedPromotion(const std::wstring& merchantID, const std::wstring& name,
                                          int priority) {
    std::wstring id;
    int code = 0;
    // The promotion runs from 1 to 28 March 2026, so a test that depends on it being current has
    // to mind the date.
    EXPECT_EQ(seed.AddPromotion(kAccount, kSession, kType, merchantID, name, priority, Day(1), Day(28),
                                L"ALL#@#GreaterEqual#100.00", 0.9f, 1, id, code),
              1)
        << code;
    return id;
}

std::wstring CCloudFixture::SeedTradeSettle(const std::wstring& merchantID, const std::wstring& name,
                                            int payMethod, const std::wstring& recvConfig) {
    std::wstring id;
    int code = 0;
    EXPECT_EQ(seed.AddTradeSettle(kAccount, kSession, kType, merchantID, name, L"分润说明",
                                  L"ALL#@#NULL#0.00", payMethod, recvConfig, 1, id, code),
              1)
        << code;
    return id;
}

int CCloudFixture::SeedHttpAction(const std::wstring& merchantID, const std::wstring& name) {
    // The action ids are numbers, starting from 0 here, where the other records have text ids.
    int id = 0, code = 0;
    EXPECT_EQ(seed.AddHttpAction(kAccount, kSession, kType, name, 2, 1, 1, L"http", L"127.0.0.1", 8080, L"",
                                 L"", L"/notify", 1, 1, L"ALL", 3, 5, merchantID, id, code),
              1)
        << code;
    return id;
}

int CCloudFixture::SeedMailAction(const std::wstring& merchantID, const std::wstring& name) {
    int id = 0, code = 0;
    EXPECT_EQ(seed.AddMailAction(kAccount, kSession, kType, name, 2, 1, 1, L"smtp", L"127.0.0.1", 25, L"user",
                                 L"pass", L"店铺", L"shop@example.com", L"店主", L"owner@example.com",
                                 L"新订单", L"内容", merchantID, id, code),
              1)
        << code;
    return id;
}

int CCloudFixture::SeedSmsgAction(const std::wstring& merchantID, const std::wstring& name) {
    int id = 0, code = 0;
    EXPECT_EQ(seed.AddSmsgAction(kAccount, kSession, kType, name, 2, 1, 1, L"13800138000", L"SMS_165115763",
                                 L"预览", L"签名", L"", L"", merchantID, id, code),
              1)
        << code;
    return id;
}

void CCloudFixture::FailCommand(int command, int status) {
    // The command is set before the status, so the status is not in force for a wider set of
    // commands in between.
    cloud.Faults().onlyCommand = command;
    cloud.Faults().forceStatus = status;
}

void CCloudFixture::StopFailing() {
    // The status is cleared first: a command of 0 stands for all commands, and a status still set
    // would then hit every request.
    cloud.Faults().forceStatus = 0;
    cloud.Faults().onlyCommand = 0;
}

void CCloudFixture::BreakSession(CMerchantInfoManage& target) {
    // The session id alone differs from StartManager's values. The seed engine keeps its good
    // session, so records can still be planted while the target is refused.
    target.SetSession(kIdentity, kAccount, L"S-wrong", kType, kMode, kKey);
}

void CCloudFixture::RestoreSession(CMerchantInfoManage& target) {
    target.SetSession(kIdentity, kAccount, kSession, kType, kMode, kKey);
}
