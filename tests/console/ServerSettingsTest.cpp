/*
 * Checks how GetServerAddress turns a server's environment setting into a host and a port. A
 * CScopedEnv puts each value into the variable that GetServerSettingName names, then the outputs
 * are compared. The first test covers usable and empty values, the second the ones that must be
 * refused.
 */
#include "console/core/ServerSettings.h"
#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerSettingsTest, AddressesComeFromTheSettingsElseTheDefaultsOnPort80) {
    struct Case {
        const char* setting;
        const wchar_t* host;
        int port;
    };
    // 65535 is the last port accepted, and the next test refuses 65536, so the two pin the upper
    // edge from both sides.
    const Case cases[] = {
        {"127.0.0.1:8080", L"127.0.0.1", 8080},
        {"auth.example.cn", L"auth.example.cn", 80},
        {"auth.example.cn:65535", L"auth.example.cn", 65535},
        {"", L"account.brisqpay.cn", 80},
    };
    for (const Case& c : cases) {
        CScopedEnv setting(GetServerSettingName(Server_AccountAuth), c.setting);
        std::wstring host;
        int port = 0;
        EXPECT_EQ(1, GetServerAddress(Server_AccountAuth, host, port));
        EXPECT_EQ(c.host, host) << c.setting;
        EXPECT_EQ(c.port, port) << c.setting;
    }
    // Both settings are in force together, so an answer taken from the wrong server would show as
    // a wrong host or port.
    CScopedEnv cloud(GetServerSettingName(Server_Tessmor), "");
    CScopedEnv support(GetServerSettingName(Server_Support), "10.1.2.3:81");
    std::wstring host;
    int port = 0;
    GetServerAddress(Server_Tessmor, host, port);
    EXPECT_EQ(L"cloud.brisqpay.cn", host);
    EXPECT_EQ(80, port);
    GetServerAddress(Server_Support, host, port);
    EXPECT_EQ(L"10.1.2.3", host);
    EXPECT_EQ(81, port);
}

// A setting that is not an address is told on standard error with its name, and the operator's
// own host is not taken in its place.
TEST(ServerSettingsTest, AMalformedSettingIsReportedAndNeverFallsBackToTheDefault) {
    const char* const malformed[] = {
        "auth.example.cn:0",   "auth.example.cn:65536",
        "auth.example.cn:80x", "evil.cn/path:80",
        "user@evil.cn",        ":8080",
        "127.0.0.1:",          "host name",
    };
    for (ServerKind kind : {Server_AccountAuth, Server_Tessmor, Server_Support}) {
        for (const char* value : malformed) {
            CScopedEnv setting(GetServerSettingName(kind), value);
            // Starts non-empty, so the later comparison with an empty text proves that a refusal
            // clears the host instead of leaving it untouched.
            std::wstring host = L"before";
            int port = 0;
            testing::internal::CaptureStderr();
            EXPECT_EQ(0, GetServerAddress(kind, host, port)) << value;
            const std::string reported = testing::internal::GetCapturedStderr();
            EXPECT_EQ(L"", host) << value;
            // The value must be quoted unchanged: for ":8080" the report holds the variable's name
            // followed by =":8080".
            EXPECT_NE(std::string::npos,
                      reported.find(std::string(GetServerSettingName(kind)) + "=\"" + value))
                << reported;
        }
    }
}

} // namespace
