#include "console/core/ApplicationEnv.h"
#include "console/core/TessmorUser.h"
#include "foundation/HashHelpers.h"
#include "foundation/TextHelpers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "netclients/TlsTrust.h"
#include "standin/StandinHttpProcess.h"
#include "standin/StandinTestCA.h"
#include "tests/support/console/ConsoleFixture.h"
#include "ui/UIResources.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// A PNG signature followed by filler, 8 + 3000 + 12 = 3020 bytes. It cannot be drawn as an image,
// which is enough here because the tests hash and compare bytes.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'p') + "avatar-bytes";

// The account's engines and environment on the operator's stand-in; pictures come from the file
// stand-in over the folder "pictures".
class TessmorUserTest : public ::testing::Test {
protected:
    // Prepares just the picture server. The operator is left to Start, because the picture entry
    // it is given differs from case to case.
    void SetUp() override {
        std::filesystem::create_directories(pictures.Path() / "user");
        std::ofstream(pictures.Path() / "user" / "avatar.png", std::ios::binary) << kPicture;
        ASSERT_EQ(1, files.StartFiles(CConsoleFixture::BuiltProgram("standin/brisq-standin-http"),
                                      pictures.Path().string()));
    }

    std::string PictureUrl(const std::string& name = "avatar.png") const {
        // The path mirrors the folder filled in SetUp, with "pictures" as the root. A name that
        // was not written there makes an address whose file is missing.
        return "http://127.0.0.1:" + std::to_string(files.Port()) + "/user/" + name;
    }

    // Starts the stand-in with the account's picture "<name>|<md5>|<url>" and the objects on it.
    void Start(const std::string& accountImage) {
        fixture = std::make_unique<CConsoleFixture>(CConsoleFixture::Options{true, true, accountImage});
        ASSERT_TRUE(fixture->Ready());
        // Fresh objects: the account engine keeps its crypt session for its whole life.
        env = std::make_unique<CApplicationEnv>();
        pool = std::make_unique<CVarMemoryPoolCtrl>();
        accountEngine = std::make_unique<CNetWorkEngine_AccountAuthServer>();
        supportEngine = std::make_unique<CNetWorkEngine_SupportServer>();
        userObject = std::make_unique<CTessmorUser>();
        // The local reference hides the member pointer of the same name, hence the this-> on the
        // right-hand side.
        CApplicationEnv& env = *this->env;
        CNetWorkEngine_AccountAuthServer& account = *accountEngine;
        CNetWorkEngine_SupportServer& support = *supportEngine;
        ASSERT_EQ(1, env.Init(GetProgramInstance()));
        // The pool has to be ready before the engines receive its address, and TearDown releases
        // it after them for the same reason.
        ASSERT_EQ(1, pool->Init(128, 16, 512, 30.0f));
        // The ports are read from the running fixture, so this cannot move above the Ready check.
        account.SetServer(CConsoleFixture::kClientIdentity, L"TESSMORCLIENT", L"127.0.0.1",
                          fixture->AccountPort(), L"", L"");
        ASSERT_EQ(1, account.Init(pool.get()));
        support.SetServer(L"127.0.0.1", fixture->SupportPort(), L"", L"");
        ASSERT_EQ(1, support.Init(pool.get()));
        // Comes last, so that the user object receives engines and an environment that are already
        // initialised.
        userObject->Init(&account, &support, &env);
    }

    int Login(std::wstring& error) {
        return userObject->Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error);
    }

    // The file name is fixed, whatever name the profile gives the picture: <user
    // data>/<mobile>/UserResource/UserImage.png. It needs the environment, so it may be called
    // after Start but not before.
    std::filesystem::path LocalPicture() const {
        return std::filesystem::path(WideToUtf8(env->GetUserDataPath())) /
               WideToUtf8(CConsoleFixture::kMobile) / "UserResource" / "UserImage.png";
    }

    // Runs twice in tests that call it themselves, once by hand and once from the framework. The
    // check on userObject skips the second Uninit round, and resetting empty pointers does
    // nothing. The user object goes first because it uses the engines.
    void TearDown() override {
        if (userObject) {
            userObject->Uninit();
            accountEngine->Uninit();
            supportEngine->Uninit();
            env->Uninit();
        }
        userObject.reset();
        accountEngine.reset();
        supportEngine.reset();
        pool.reset();
        env.reset();
    }

    // Declared before the file server, so that it is destroyed after the process that serves the
    // folder.
    CTempFolder pictures{"brisq-pictures"};
    CStandinHttpProcess files;
    std::unique_ptr<CConsoleFixture> fixture;
    std::unique_ptr<CApplicationEnv> env;
    std::unique_ptr<CVarMemoryPoolCtrl> pool;
    std::unique_ptr<CNetWorkEngine_AccountAuthServer> accountEngine;
    std::unique_ptr<CNetWorkEngine_SupportServer> supportEngine;
    std::unique_ptr<CTessmorUser> userObject;
};

TEST_F(TessmorUserTest, PictureIsKeptEqualToTheProfilesAndNeverFailsTheLogin) {
    // The same digest in both letter cases: a profile may carry either, and the comparison with
    // the downloaded bytes must accept both.
    const std::string upper = Md5StringHex(kPicture);
    const std::string lower = ToLowerTextA(upper);
    // A well-formed digest of other content, so the download succeeds and the comparison is what
    // fails.
    const std::string other = Md5StringHex("something else");
    struct Case {
        const char* what;
        std::string md5;
        std::string url;
        bool preplace;  // the right picture already lies on disk
        bool haveImage; // the login ends with the picture on disk
    };
    // The case with the picture on disk names a file the server lacks, so it can pass just by
    // keeping the local copy. The last three fail by content, by a missing file and by a refused
    // connection, and must leave no picture behind.
    const Case cases[] = {
        {"downloaded", upper, PictureUrl(), false, true},
        {"lower-case digest", lower, PictureUrl(), false, true},
        {"already on disk", upper, PictureUrl("missing.png"), true, true},
        {"wrong MD5", other, PictureUrl(), false, false},
        {"missing on the server", upper, PictureUrl("missing.png"), false, false},
        {"unreachable server", upper, "http://127.0.0.1:1/user/avatar.png", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start("avatar.png|" + c.md5 + "|" + c.url);
        CTessmorUser& user = *userObject;
        // Has to lie between Start, which makes the path known, and Login, which looks for the
        // picture.
        if (c.preplace) {
            std::filesystem::create_directories(LocalPicture().parent_path());
            std::ofstream(LocalPicture(), std::ios::binary) << kPicture;
        }
        std::wstring error;
        // Expected to succeed in the failing picture cases too: the picture is an extra and must
        // not decide the login.
        EXPECT_EQ(1, Login(error)) << WideToUtf8(error);
        EXPECT_EQ(1, user.IsLogin());
        EXPECT_NE(0, user.GetUserAccountID());
        EXPECT_FALSE(user.GetUserSessionID().empty());
        EXPECT_FALSE(user.GetUserCertificat().empty());
        EXPECT_EQ(L"Merchant", user.GetUserNickname());
        if (c.haveImage) {
            EXPECT_EQ(Utf8ToWide(LocalPicture().string()), user.GetUserImagePath());
            EXPECT_EQ(kPicture, ReadFileBytes(LocalPicture()));
        } else {
            // An empty path and no file belong together, so a rejected download must not stay on
            // disk under the final name.
            EXPECT_EQ(L"", user.GetUserImagePath());
            EXPECT_FALSE(std::filesystem::exists(LocalPicture()));
        }
        TearDown();
        // TearDown leaves the fixture alone, so the operator is ended here before the next Start
        // brings up another with a new picture entry.
        fixture.reset();
    }
}

TEST_F(TessmorUserTest, PictureAddressKeepsItsSchemeAndPort) {
    StandinCertFiles certificates;
    std::filesystem::create_directories(pictures.Path() / "tls");
    ASSERT_EQ(
        1, StandinMakeTestCertificates(pictures.Path() / "tls", {"localhost"}, {"127.0.0.1"}, certificates));
    // The extra CA file is a setting of the whole process. The old value is kept and put back at
    // the end, so that later tests do not inherit this test's certificate authority.
    const std::string trusted = GetExtraTrustedCAFile();
    SetExtraTrustedCAFile(certificates.caCert);
    CStandinHttpProcess secure;
    // Serves the same folder as the plain server but with a certificate, so the cases differ in
    // scheme and port and not in content.
    ASSERT_EQ(1, secure.StartFiles(CConsoleFixture::BuiltProgram("standin/brisq-standin-http"),
                                   pictures.Path().string(), 10000, certificates.serverCert,
                                   certificates.serverKey));
    const std::string md5 = Md5StringHex(kPicture);
    struct Case {
        std::string url;
        bool haveImage;
    };
    // The ftp address points at the plain server, which does hold the picture, so that case fails
    // because of its scheme and not for want of a file.
    const Case cases[] = {
        {"https://127.0.0.1:" + std::to_string(secure.Port()) + "/user/avatar.png", true},
        // Plain HTTP to the TLS port, and a scheme that is no web address, give no picture.
        {"http://127.0.0.1:" + std::to_string(secure.Port()) + "/user/avatar.png", false},
        {"ftp://127.0.0.1:" + std::to_string(files.Port()) + "/user/avatar.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Start("avatar.png|" + md5 + "|" + c.url);
        std::wstring error;
        EXPECT_EQ(1, Login(error)) << WideToUtf8(error);
        EXPECT_EQ(c.haveImage, std::filesystem::exists(LocalPicture()));
        EXPECT_EQ(c.haveImage, !userObject->GetUserImagePath().empty());
        TearDown();
        fixture.reset();
    }
    SetExtraTrustedCAFile(trusted);
}

TEST_F(TessmorUserTest, ProfileAndPasswordChangesReportTheServersText) {
    Start("");
    CTessmorUser& user = *userObject;
    CApplicationEnv& env = *this->env;
    std::wstring error;
    EXPECT_EQ(0, user.Login(CConsoleFixture::kMobile, L"wrong-pass1", L"", L"NULL", error));
    EXPECT_EQ(L"账户名称或密码错误!", error);
    EXPECT_EQ(0, user.IsLogin());
    ASSERT_EQ(1, Login(error));
    const std::wstring resources = user.GetUserResourcePath();
    // Nothing is put between the data path and the mobile number, so the data path has to end with
    // a separator of its own.
    EXPECT_EQ(env.GetUserDataPath() + CConsoleFixture::kMobile + L"/UserResource/", resources);
    EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(resources)));

    error.clear();
    ASSERT_EQ(1, user.UpdateUserInfo(L"新昵称", 1, L"1990-02-03 00:00:00", L"shop@example.com", error));
    // The text parameter is filled on success as well, so a non-empty text is no sign of failure;
    // the return value decides.
    EXPECT_EQ(L"操作成功!", error);
    EXPECT_EQ(L"新昵称", user.GetUserNickname());
    EXPECT_EQ(1990, user.GetUserBirthday().wYear);
    // The server keeps it: a fresh read gives it back.
    ASSERT_EQ(1, user.GetUserInfo(error));
    EXPECT_EQ(L"新昵称", user.GetUserNickname());
    EXPECT_EQ(L"shop@example.com", user.GetUserEmail());
    EXPECT_EQ(1, user.GetUserGender());

    // The refused change must leave the old password in force, which the successful change right
    // after it relies on.
    EXPECT_EQ(0, user.ChangePassword(L"not-the-old1", L"Newpass2024", error));
    EXPECT_EQ(L"账户名称或密码错误!", error);
    EXPECT_EQ(1, user.ChangePassword(CConsoleFixture::kPassword, L"Newpass2024", error));
    EXPECT_EQ(L"操作成功!", error);
    user.Logout();
    // Signing in again with the new password shows that the server took the change, and not just
    // the local object.
    EXPECT_EQ(1, user.Login(CConsoleFixture::kMobile, L"Newpass2024", L"", L"NULL", error))
        << WideToUtf8(error);
}

TEST_F(TessmorUserTest, LogoutOnlyWhenLoggedInAndTheStartLogReachesSupport) {
    Start("");
    CTessmorUser& user = *userObject;
    CApplicationEnv& env = *this->env;
    user.Logout(); // not logged in: nothing is sent
    std::wstring error;
    ASSERT_EQ(1, Login(error));
    // Read before Logout, which sets the account ID back to 0; the log request is compared with it
    // further down.
    const int accountId = user.GetUserAccountID();
    EXPECT_EQ(1, user.SubmitStartLog(2, L"Brisq支付客户端启动"));
    EXPECT_EQ(1, user.Logout());
    EXPECT_EQ(0, user.IsLogin());
    EXPECT_EQ(0, user.GetUserAccountID());
    EXPECT_EQ(L"", user.GetUserSessionID());
    EXPECT_FALSE(user.GetUserCertificat().empty()); // kept for the next login
    user.Logout();

    int logouts = 0;
    int logs = 0;
    // The requests are looked at after the operator has stopped, when the calls above have been
    // made. Three Logout calls must add up to one request, since the first and the last happen
    // while signed out.
    for (const auto& request : fixture->StopOperator()) {
        logouts += request.server == "account" && request.command == 12 ? 1 : 0;
        if (request.server == "support" && request.command == 4) {
            ++logs;
            EXPECT_EQ("2", request.Field("ServiceLogEventType"));
            EXPECT_EQ("Brisq支付客户端启动", request.Field("ServiceLogContent"));
            EXPECT_EQ(BRISQ_PRODUCT_VERSION, request.Field("ServiceLogVersion"));
            EXPECT_EQ(std::to_string(accountId), request.Field("ServiceLogAccountID"));
            // The source is the MAC address and the IP address joined by "#", taken from the same
            // environment the user object was given.
            EXPECT_EQ(WideToUtf8(env.GetMACAddress() + L"#" + env.GetIPAddress()),
                      request.Field("ServiceLogSource"));
            EXPECT_FALSE(request.Field("ServiceLogSessionID").empty());
        }
    }
    EXPECT_EQ(1, logouts);
    EXPECT_EQ(1, logs);
}

} // namespace
