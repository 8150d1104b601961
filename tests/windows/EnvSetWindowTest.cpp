#include "windows/settings/EnvSetWindow.h"

#include "database/DataBaseCtrl.h"
#include "foundation/TextHelpers.h"
#include "tests/support/MariaDbServer.h"
#include "tests/support/TempFolder.h"
#include "tests/windows/SettingsWindowTest.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr int kEngineId = 34006;
constexpr int kFileGroupId = 34007;
constexpr int kPathEditId = 34009;
constexpr int kServerGroupId = 34012;
constexpr int kAddressEditId = 34014;
constexpr int kPortEditId = 34016;
constexpr int kUserEditId = 34018;
constexpr int kPasswordEditId = 34020;

class EnvSetWindowTest : public CSettingsWindowTest {
protected:
    bool SeedsConfig() const override { return false; }
    // The six keys of the database environment as the file holds them.
    std::wstring StoredEnvironment() {
        std::wstring all;
        for (const wchar_t* key : {L"DataBaseType", L"DataBasePath", L"DataBaseIP", L"DataBasePort",
                                   L"DataBaseUserName", L"DataBaseUserPass"})
            all += ReadConfigValue(L"DataBaseEnv", key) + L"|";
        return all;
    }
    void TearDown() override {
        window.Uninit();
        CSettingsWindowTest::TearDown();
    }
    CWindowsUI_TextEdit* Edit(int id) { return UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), id); }
    void Enter(int id, const std::wstring& text) {
        if (text.empty())
            Edit(id)->SetText(L"");
        else
            EXPECT_EQ(UITestType(Edit(id), text), 1);
    }
    void Click(const std::wstring& caption) {
        EXPECT_EQ(UITestClick(UITestFindControl(window.GetWindow(), caption)), 1) << WideToUtf8(caption);
    }
    void PickEngine(int index) {
        EXPECT_EQ(UITestPickItem(UITestFindControl(window.GetWindow(), kEngineId), index), 1);
    }
    bool GroupShown(int id) { return UITestFindControl(window.GetWindow(), id)->GetHwnd()->isVisible(); }
    void EnterServer(const std::wstring& address, const std::wstring& port, const std::wstring& userName,
                     const std::wstring& password) {
        Enter(kAddressEditId, address);
        Enter(kPortEditId, port);
        Enter(kUserEditId, userName);
        Enter(kPasswordEditId, password);
    }
    // Runs steps inside the window's loop, then closes it if the steps did not.
    void RunShown(std::function<void()> steps) {
        ASSERT_EQ(window.Init(nullptr), 1);
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            if (window.GetWindow()->GetFrameWidget()->isVisible())
                UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    CEnvSetWindow window;
};

TEST_F(EnvSetWindowTest, ChecksRunInOrderWithTheirMessages) {
    struct Case {
        int engine; // combo position: 0 SQLite, 1 MySQL, 2 SQL Server
        std::wstring address, port, user, password;
        const wchar_t* message;
    };
    const Case cases[] = {
        {1, L"", L"3306", L"root", L"pw", L"请设置数据库IP地址!"},
        {1, L"db.example.com", L"3306", L"root", L"pw", L"请输入正确的数据库IP地址!"},
        {2, L"10.0.0.256", L"1433", L"sa", L"pw", L"请输入正确的数据库IP地址!"},
        {1, L"localhost", L"", L"root", L"pw", L"请设置数据库PORT端口!"},
        {1, L"localhost", L"33o6", L"root", L"pw", L"请输入正确的数据库PORT端口!"},
        {1, L"127.0.0.1", L"0", L"root", L"pw", L"请输入正确的数据库PORT端口!"},
        {1, L"127.0.0.1", L"65536", L"root", L"pw", L"请输入正确的数据库PORT端口!"},
        {2, L"127.0.0.1", L"1433", L"", L"pw", L"请设置数据库连接账户!"},
        {2, L"127.0.0.1", L"1433", L"sa", L"", L"请设置数据库连接密码!"},
    };
    const std::wstring before = StoredEnvironment();
    RunShown([&] {
        // The default: SQLite with the user-data folder; the server group hidden.
        EXPECT_EQ(UITestGetText(Edit(kPathEditId)), env.GetUserDataPath());
        EXPECT_TRUE(GroupShown(kFileGroupId));
        EXPECT_FALSE(GroupShown(kServerGroupId));
        Edit(kPathEditId)->SetText(L"");
        Click(L"保存设置");
        EXPECT_EQ(services.messageBoxes.LastText(), L"请设置数据库文件保存位置!");
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.address + L"|" + c.port + L"|" + c.user));
            PickEngine(c.engine);
            EXPECT_FALSE(GroupShown(kFileGroupId));
            EXPECT_TRUE(GroupShown(kServerGroupId));
            EnterServer(c.address, c.port, c.user, c.password);
            services.messageBoxes.Clear();
            Click(L"保存设置");
            EXPECT_EQ(services.messageBoxes.LastText(), c.message);
            services.messageBoxes.Clear();
            Click(L"测试连接");
            EXPECT_EQ(services.messageBoxes.LastText(), c.message);
        }
        PickEngine(0);
        EXPECT_TRUE(GroupShown(kFileGroupId));
        EXPECT_FALSE(GroupShown(kServerGroupId));
    });
    // Nothing was written.
    EXPECT_EQ(StoredEnvironment(), before);
}

TEST_F(EnvSetWindowTest, SQLiteFolderIsPickedCreatedAndProbedBeforeTheSixKeysAreWritten) {
    const std::filesystem::path chosen = console->Root() / "trade data";
    const std::filesystem::path blocker = console->Root() / "plain-file";
    std::ofstream(blocker) << "x";
    const std::wstring before = StoredEnvironment();
    RunShown([&] {
        // A folder below a plain file cannot be made: refused, nothing written.
        services.fileDialogs.QueuePath(Utf8ToWide((blocker / "sub").string()));
        Click(L"浏览");
        EXPECT_EQ(UITestGetText(Edit(kPathEditId)), Utf8ToWide((blocker / "sub").string()) + L"/");
        Click(L"保存设置");
        EXPECT_EQ(services.messageBoxes.LastText(), L"数据库文件保存路径无法写入,请重新选择!");
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());
        EXPECT_EQ(StoredEnvironment(), before);
        // Cancelling the picker keeps the folder.
        services.fileDialogs.QueuePath(L"");
        Click(L"浏览");
        EXPECT_EQ(UITestGetText(Edit(kPathEditId)), Utf8ToWide((blocker / "sub").string()) + L"/");

        services.fileDialogs.QueuePath(Utf8ToWide(chosen.string()));
        Click(L"浏览");
        services.messageBoxes.Clear();
        Click(L"保存设置");
        EXPECT_TRUE(services.messageBoxes.GetShown().empty());
        EXPECT_FALSE(window.GetWindow()->GetFrameWidget()->isVisible());
    });
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    EXPECT_TRUE(std::filesystem::is_empty(chosen)); // the probe file is gone
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBaseType"), L"db_sqlite");
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBasePath"), Utf8ToWide(chosen.string()) + L"/");
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBaseIP"), L"");
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBasePort"), L"0");
    EXPECT_FALSE(ReadConfigValue(L"DataBaseEnv", L"DataBaseUserName").empty());
    EXPECT_FALSE(ReadConfigValue(L"DataBaseEnv", L"DataBaseUserPass").empty());
}

// Links planted in the chosen folder, under the names a probe might take, are never written
// through: the file they point at keeps its bytes, and the folder is still found usable.
TEST_F(EnvSetWindowTest, TheFolderProbeNeverWritesThroughAPlantedLink) {
    const std::filesystem::path chosen = console->Root() / "shared data";
    const std::filesystem::path victim = console->Root() / "victim.txt";
    std::filesystem::create_directories(chosen);
    std::ofstream(victim) << "keep";
    const std::vector<std::string> planted = {".BrisqPayProbe-" + std::to_string(getpid()) + ".tmp",
                                              ".BrisqPayProbe.tmp", "BrisqPayProbe.tmp"};
    for (const std::string& name : planted)
        std::filesystem::create_symlink(victim, chosen / name);
    RunShown([&] {
        services.fileDialogs.QueuePath(Utf8ToWide(chosen.string()));
        Click(L"浏览");
        services.messageBoxes.Clear();
        Click(L"保存设置");
        EXPECT_TRUE(services.messageBoxes.GetShown().empty());
    });
    std::ifstream in(victim);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep");
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(chosen)) {
        EXPECT_TRUE(entry.is_symlink()) << entry.path();
        ++left;
    }
    EXPECT_EQ(left, planted.size()) << "the probe file is gone, the planted links stay";
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBasePath"), Utf8ToWide(chosen.string()) + L"/");
}

TEST_F(EnvSetWindowTest, MySQLIsTestedAgainstARealServerAndSavedEnciphered) {
    CMariaDbServer& server = CMariaDbServer::Shared();
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::wstring port = std::to_wstring(server.Port());
    const std::wstring userName = Utf8ToWide(server.User());
    const std::wstring password = Utf8ToWide(server.Password()); // holds ";", "}" and "{"
    const std::wstring before = StoredEnvironment();
    RunShown([&] {
        PickEngine(1);
        // A wrong password with the connection string's own characters in it.
        EnterServer(L"127.0.0.1", port, userName, L"wrong;}{pw");
        Click(L"测试连接");
        EXPECT_TRUE(services.messageBoxes.LastText().rfind(L"测试连接数据库失败!\n", 0) == 0)
            << WideToUtf8(services.messageBoxes.LastText());
        Click(L"保存设置");
        EXPECT_TRUE(services.messageBoxes.LastText().rfind(
                        L"测试连接数据库失败!\n请确保数据库网络与权限可用!", 0) == 0);
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());

        Enter(kPasswordEditId, password);
        Click(L"测试连接");
        EXPECT_EQ(services.messageBoxes.LastText(), L"测试连接数据库成功!");
        EXPECT_EQ(StoredEnvironment(), before);
        Click(L"保存设置");
        EXPECT_FALSE(window.GetWindow()->GetFrameWidget()->isVisible());
    });
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBaseType"), L"db_mysql");
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBaseIP"), L"127.0.0.1");
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBasePort"), port);
    EXPECT_EQ(ReadConfigValue(L"DataBaseEnv", L"DataBasePath"), env.GetUserDataPath());
    // Enciphered in the file, plain when the console reads it back.
    EXPECT_NE(ReadConfigValue(L"DataBaseEnv", L"DataBaseUserPass"), password);
    EXPECT_NE(ReadConfigValue(L"DataBaseEnv", L"DataBaseUserName"), userName);
    CApplicationConfigFile again;
    ASSERT_EQ(again.Open(env.GetDataPath(), env.GetUserDataPath()), 1);
    EXPECT_EQ(again.GetDataBaseType(), DataBaseKind_MySQL);
    EXPECT_EQ(again.GetDataBaseUserName(), userName);
    EXPECT_EQ(again.GetDataBaseUserPass(), password);
    EXPECT_EQ(again.GetDataBasePort(), unsigned(server.Port()));
    again.Close();
}

TEST_F(EnvSetWindowTest, SQLServerThatCannotBeReachedIsReportedAndNothingIsWritten) {
    // FreeTDS against a loopback port where nothing listens.
    std::wstring error;
    EXPECT_EQ(CEnvSetWindow::TestConnection(DataBaseKind_SQLServer, L"127.0.0.1", 1, L"sa", L"pw;}", &error),
              0);
    EXPECT_FALSE(error.empty());
    const std::wstring before = StoredEnvironment();
    RunShown([&] {
        PickEngine(2);
        EnterServer(L"127.0.0.1", L"1", L"sa", L"pw;}");
        Click(L"保存设置");
        EXPECT_TRUE(services.messageBoxes.LastText().rfind(
                        L"测试连接数据库失败!\n请确保数据库网络与权限可用!", 0) == 0);
    });
    EXPECT_EQ(StoredEnvironment(), before);
}

// Asked to, the window opens on what Config.ini holds (the setting the start-up could not open):
// an SQLite folder of the merchant's, or a server with its port and account, the password masked.
TEST_F(EnvSetWindowTest, OpensOnTheStoredSettingWhenAsked) {
    const std::wstring folder = Utf8ToWide((console->Root() / "own data").string()) + L"/";
    ASSERT_EQ(config.SetDataBaseType(DataBaseKind_SQLite), 1);
    ASSERT_EQ(config.SetDataBasePath(folder), 1);
    window.SetOpenOnStoredSetting(1);
    RunShown([&] {
        EXPECT_TRUE(GroupShown(kFileGroupId));
        EXPECT_EQ(UITestGetText(Edit(kPathEditId)), folder);
    });
    window.Uninit();

    ASSERT_EQ(config.SetDataBaseType(DataBaseKind_SQLServer), 1);
    ASSERT_EQ(config.SetDataBaseIP(L"10.0.0.7"), 1);
    ASSERT_EQ(config.SetDataBasePort(14330), 1);
    ASSERT_EQ(config.SetDataBaseUserName(L"sa"), 1);
    ASSERT_EQ(config.SetDataBaseUserPass(L"pw;}"), 1);
    window.SetOpenOnStoredSetting(1);
    RunShown([&] {
        EXPECT_EQ(UITestGetText(UITestFindControl(window.GetWindow(), kEngineId)),
                  L"SQLServer数据库(大型-平台商户)");
        EXPECT_TRUE(GroupShown(kServerGroupId));
        EXPECT_EQ(UITestGetText(Edit(kAddressEditId)), L"10.0.0.7");
        EXPECT_EQ(UITestGetText(Edit(kPortEditId)), L"14330");
        EXPECT_EQ(UITestGetText(Edit(kUserEditId)), L"sa");
        EXPECT_EQ(UITestGetText(Edit(kPasswordEditId)), L"pw;}");
        EXPECT_EQ(static_cast<QLineEdit*>(Edit(kPasswordEditId)->GetHwnd())->echoMode(), QLineEdit::Password);
    });
    window.Uninit();

    // Without being asked: the first run's defaults.
    window.SetOpenOnStoredSetting(0);
    RunShown([&] {
        EXPECT_TRUE(GroupShown(kFileGroupId));
        EXPECT_EQ(UITestGetText(Edit(kPathEditId)), env.GetUserDataPath());
    });
}

TEST_F(EnvSetWindowTest, ShowBeforeInitGivesZero) {
    CEnvSetWindow other;
    EXPECT_EQ(other.Show(), 0);
}

} // namespace
