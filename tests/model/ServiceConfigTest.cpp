#include "foundation/InputValidators.h"
#include "model/SystemConfig.h"
#include "tests/support/CloudFixture.h"

#include <gtest/gtest.h>

namespace {

class ServiceConfigTest : public CCloudFixture {
protected:
    CSystemConfig config;
};

} // namespace

TEST_F(ServiceConfigTest, CloudItemsApplyInOrder) {
    cloud.AddServiceConfig(L"TessmorServiceStatus", L"false");
    cloud.AddServiceConfig(L"TessmorVersionExpired", L"1.0.3.0");
    cloud.AddServiceConfig(L"TessmorWebset", L"https://first.example.com/");
    cloud.AddServiceConfig(L"TessmorWebset", L"https://second.example.com/");
    cloud.AddServiceConfig(L"TessmorUpdateServer", L"upd#10.0.0.9#21#ftp#user#pw#/update");
    cloud.AddServiceConfig(L"TessmorPaymentURL", L"https://pay.example.com/productpay.csp?x=1");
    cloud.AddServiceConfig(L"TessmorFeeMinAmount", L"0.35");
    // An unknown name is skipped and does not make the load fail.
    cloud.AddServiceConfig(L"SomethingElse", L"ignored");
    ASSERT_EQ(config.LoadServiceConfigList(&seed), 1);

    // Starting at -1 exposes a getter that does not write its result.
    int value = -1;
    config.GetRemoteServiceStatus(value);
    EXPECT_EQ(value, 0);
    config.GetTessmorVersionExpired(value);
    // The start-up check: 1.0.2.9 is too old, 1.0.3.0 passes.
    EXPECT_LT(VersionTextToNumber(L"1.0.2.9"), static_cast<uint32_t>(value));
    EXPECT_EQ(VersionTextToNumber(L"1.0.3.0"), static_cast<uint32_t>(value));
    std::wstring text;
    config.GetTessmorWebset(text);
    EXPECT_EQ(text, L"https://second.example.com/");
    config.GetTessmorPaymentURL(text);
    EXPECT_EQ(text, L"https://pay.example.com/productpay.csp?x=1");
    EXPECT_DOUBLE_EQ(config.GetTessmorFeeMinAmount(), 0.35);
    // This item comes after the earlier false, so it decides the status. Its capitals show that
    // letter case does not matter.
    cloud.AddServiceConfig(L"TessmorServiceStatus", L"TRUE");
    ASSERT_EQ(config.LoadServiceConfigList(&seed), 1);
    config.GetRemoteServiceStatus(value);
    EXPECT_EQ(value, 1);
    config.ClearServiceConfigList();
}

TEST_F(ServiceConfigTest, TheUpdateServerTakesSevenPieces) {
    config.Init(nullptr);
    // Six pieces are one too few. The load still returns 1, but the entry is marked as not valid
    // and its port stays 0.
    cloud.AddServiceConfig(L"TessmorUpdateServer", L"only#six#1#ftp#user#pw");
    ASSERT_EQ(config.LoadServiceConfigList(&seed), 1);
    TessmorUpdateServerInfo info{};
    ASSERT_EQ(config.GetUpdateServerInfo(info), 1);
    EXPECT_EQ(info.Valid, 0);
    EXPECT_EQ(info.UpdateServerPort, 0u);
    // The seven-piece item follows the short one and replaces its outcome; the third piece, 21,
    // becomes the numeric port.
    cloud.AddServiceConfig(L"TessmorUpdateServer", L"upd#10.0.0.9#21#ftp#user#pw#/update");
    ASSERT_EQ(config.LoadServiceConfigList(&seed), 1);
    ASSERT_EQ(config.GetUpdateServerInfo(info), 1);
    EXPECT_EQ(info.Valid, 1);
    EXPECT_EQ(info.UpdateServerPort, 21u);
    EXPECT_STREQ(info.UpdateServerProtocol, L"ftp");
    EXPECT_STREQ(info.UpdateServerAction, L"/update");
    config.Uninit();
}

TEST_F(ServiceConfigTest, AFailedRequestKeepsTheDefaults) {
    cloud.AddServiceConfig(L"TessmorServiceStatus", L"0");
    // The request itself fails, so the queued status 0 is not applied.
    FailCommand(3, 4);
    EXPECT_EQ(config.LoadServiceConfigList(&seed), 0);
    int value = -1;
    config.GetRemoteServiceStatus(value);
    // Status 1 and version 1000001 are the values that a newly constructed configuration holds.
    EXPECT_EQ(value, 1);
    config.GetTessmorVersionExpired(value);
    EXPECT_EQ(value, 1000001);
}
