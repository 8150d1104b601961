#include "foundation/AutoRun.h"
#include "foundation/ComHelpers.h"
#include "foundation/RegisteryCtrl.h"
#include "platform/KeyStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class RegisteryCtrlTest : public ::testing::Test {
protected:
    CTempFolder m_temp{"registry"};
    CScopedEnv m_home{"HOME", m_temp.Path().string()};
    CScopedEnv m_config{"XDG_CONFIG_HOME", (m_temp / "config").string()};
    CScopedEnv m_root{"BRISQPAY_REGISTRY_ROOT", (m_temp / "registry").string()};
    CRegisteryCtrl m_registry;

    void MakeKeys(HKEY parent, std::initializer_list<const wchar_t*> paths) {
        for (const wchar_t* path : paths) {
            HKEY key = m_registry.CreateKey(parent, path);
            ASSERT_NE(key, nullptr) << path;
            RegCloseKey(key);
        }
    }
};

} // namespace

TEST_F(RegisteryCtrlTest, EnumSubKeysListsRelativePathsInPreOrder) {
    MakeKeys(HKEY_LOCAL_MACHINE, {L"SOFTWARE\\Top\\A\\B\\C", L"SOFTWARE\\Top\\D"});
    HKEY top = m_registry.OpenKey(HKEY_LOCAL_MACHINE, L"software\\top");
    ASSERT_NE(top, nullptr);
    std::vector<std::wstring> list;
    EXPECT_EQ(m_registry.EnumSubKeys(top, 1, list, L""), 1);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"A", L"A\\B", L"A\\B\\C", L"D"}));
    list.clear();
    EXPECT_EQ(m_registry.EnumSubKeys(top, 1, list, L"X"), 1);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"X\\A", L"X\\A\\B", L"X\\A\\B\\C", L"X\\D"}));
    list.clear();
    EXPECT_EQ(m_registry.EnumSubKeys(top, 0, list, L"X"), 1);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"X\\A", L"X\\D"}));
    EXPECT_EQ(m_registry.EnumSubKeys(nullptr, 1, list, L""), 0);
    RegCloseKey(top);
}

TEST_F(RegisteryCtrlTest, DeleteKeyTreeRemovesChildrenBeforeParents) {
    MakeKeys(HKEY_LOCAL_MACHINE,
             {L"SOFTWARE\\ODBC\\Drv\\Level1\\Level2a", L"SOFTWARE\\ODBC\\Drv\\Level1\\Level2b",
              L"SOFTWARE\\ODBC\\Drv\\Other", L"SOFTWARE\\ODBC\\Keep"});
    HKEY drv = m_registry.OpenKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\Drv\\Level1\\Level2a");
    ASSERT_EQ(m_registry.SetStringValue(drv, L"Driver", L"/opt/x.so"), 1);
    RegCloseKey(drv);

    // The store refuses to delete a key that still has sub-keys, so the tree only goes when every
    // child is deleted before its parent.
    CKeyStore store;
    EXPECT_EQ(store.DeleteKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\Drv\\Level1"), 0);

    HKEY odbc = m_registry.OpenKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC");
    ASSERT_NE(odbc, nullptr);
    EXPECT_EQ(m_registry.DeleteKeyTree(odbc, L"Drv"), 1);
    EXPECT_EQ(m_registry.OpenKey(odbc, L"Drv"), nullptr);
    std::vector<std::wstring> left;
    EXPECT_EQ(m_registry.EnumSubKeys(odbc, 1, left, L""), 1);
    EXPECT_EQ(left, (std::vector<std::wstring>{L"Keep"}));

    // A missing key: 0, nothing deleted.
    EXPECT_EQ(m_registry.DeleteKeyTree(odbc, L"Missing"), 0);
    EXPECT_EQ(m_registry.DeleteKeyTree(odbc, L""), 0);
    EXPECT_EQ(m_registry.DeleteKeyTree(nullptr, L"Keep"), 0);
    EXPECT_EQ(m_registry.DeleteKeyTree(odbc, L"..\\..\\HKEY_CURRENT_USER"), 0);
    left.clear();
    EXPECT_EQ(m_registry.EnumSubKeys(odbc, 1, left, L""), 1);
    EXPECT_EQ(left, (std::vector<std::wstring>{L"Keep"}));
    RegCloseKey(odbc);
}

TEST_F(RegisteryCtrlTest, StringAndDWordValues) {
    HKEY key = m_registry.CreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Brisq\\");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(m_registry.SetStringValue(key, L"Empty", L""), 1);
    uint32_t type = 0;
    std::string raw;
    ASSERT_EQ(CKeyStore().GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisq", "Empty", type, raw), 1);
    EXPECT_EQ(type, KEYSTORE_SZ);
    EXPECT_EQ(raw, std::string(2, '\0'));
    std::wstring text = L"old";
    EXPECT_EQ(m_registry.QueryStringValue(key, L"Empty", text), 1);
    EXPECT_EQ(text, L"");

    EXPECT_EQ(m_registry.SetStringValue(key, L"名称", L"Brisq支付客户端"), 1);
    EXPECT_EQ(m_registry.QueryStringValue(key, L"名称", text), 1);
    EXPECT_EQ(text, L"Brisq支付客户端");

    // Written by another program without its terminating zero, or with text behind a zero.
    ASSERT_EQ(CKeyStore().SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisq", "Bare", KEYSTORE_SZ,
                                   std::string("a\0b\0c\0", 6)),
              1);
    EXPECT_EQ(m_registry.QueryStringValue(key, L"Bare", text), 1);
    EXPECT_EQ(text, L"abc");
    ASSERT_EQ(CKeyStore().SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisq", "Cut", KEYSTORE_SZ,
                                   std::string("a\0\0\0c\0", 6)),
              1);
    EXPECT_EQ(m_registry.QueryStringValue(key, L"Cut", text), 1);
    EXPECT_EQ(text, L"a");

    EXPECT_EQ(m_registry.SetDWordValue(key, L"UsageCount", 1), 1);
    DWORD number = 0;
    EXPECT_EQ(m_registry.QueryDWordValue(key, L"usagecount", number), 1);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(m_registry.SetDWordValue(key, L"", 5), 1); // the default value
    EXPECT_EQ(m_registry.QueryDWordValue(key, L"", number), 0);

    EXPECT_EQ(m_registry.QueryStringValue(key, L"Missing", text), 0);
    EXPECT_EQ(m_registry.QueryStringValue(key, L"", text), 0);
    EXPECT_EQ(m_registry.DeleteValue(key, L"UsageCount"), 1);
    EXPECT_EQ(m_registry.DeleteValue(key, L"UsageCount"), 0);
    EXPECT_EQ(m_registry.DeleteValue(key, L""), 0);
    EXPECT_EQ(m_registry.SetStringValue(nullptr, L"x", L"y"), 0);
    EXPECT_EQ(m_registry.SetDWordValue(nullptr, L"x", 1), 0);
    EXPECT_EQ(m_registry.OpenKey(nullptr, L"SOFTWARE"), nullptr);
    EXPECT_EQ(m_registry.OpenKey(HKEY_LOCAL_MACHINE, L""), nullptr);
    EXPECT_EQ(m_registry.CreateKey(HKEY_LOCAL_MACHINE, L""), nullptr);
    EXPECT_EQ(m_registry.CloseKey(key), 1);
    EXPECT_EQ(m_registry.CloseKey(nullptr), 1);
    EXPECT_EQ(m_registry.CloseKey(HKEY_LOCAL_MACHINE), 1);
}

TEST_F(RegisteryCtrlTest, AutoRunWritesTheValueAndTheAutostartEntry) {
    const std::wstring program = L"/opt/Brisq Pay/BrisqPayClient";
    ASSERT_EQ(SetAutoRun(L"Brisq支付客户端", program, 1), 1);
    HKEY run = m_registry.OpenKey(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_NE(run, nullptr);
    std::wstring value;
    EXPECT_EQ(m_registry.QueryStringValue(run, L"Brisq支付客户端", value), 1);
    EXPECT_EQ(value, program);
    std::filesystem::path entry = m_temp / "config" / "autostart" / "Brisq支付客户端.desktop";
    std::string text = ReadFileBytes(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/Brisq Pay/BrisqPayClient\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nName=Brisq支付客户端\n"), std::string::npos);

    // Characters the entry format reserves are escaped; a line break is refused.
    ASSERT_EQ(SetAutoRun(L"Odd", L"/opt/a\"$b%c\\d", 1), 1);
    EXPECT_NE(ReadFileBytes(m_temp / "config" / "autostart" / "Odd.desktop")
                  .find("Exec=\"/opt/a\\\\\"\\\\$b%%c\\\\\\\\d\""),
              std::string::npos);
    EXPECT_EQ(SetAutoRun(L"Bad", L"/opt/x\nHidden=true", 1), 0);
    EXPECT_EQ(SetAutoRun(L"../../escape", L"/opt/x", 1), 1);
    EXPECT_TRUE(std::filesystem::exists(m_temp / "config" / "autostart" / "_._.._escape.desktop"));

    EXPECT_EQ(SetAutoRun(L"Brisq支付客户端", L"", 0), 1);
    EXPECT_EQ(m_registry.QueryStringValue(run, L"Brisq支付客户端", value), 0);
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Nothing left to delete: 0, as the registry answers.
    EXPECT_EQ(SetAutoRun(L"Brisq支付系统", L"", 0), 0);
    RegCloseKey(run);
}

TEST(ComHelpersTest, SecondStartOnOneThreadAnswersZero) {
    std::thread([] {
        EXPECT_EQ(InitCom(0), 1);
        EXPECT_EQ(InitCom(0), 0);
        EXPECT_EQ(InitCom(1), 0); // the other model
        EXPECT_EQ(UninitCom(), 1);
        EXPECT_EQ(UninitCom(), 1);
        EXPECT_EQ(InitCom(1), 1);
        EXPECT_EQ(UninitCom(), 1);
    }).join();
    EXPECT_EQ(CRegisteryCtrl().NotifyAssocChanged(), 1);
    EXPECT_EQ(SeedRandom(7), 1);
}

TEST(ComHelpersTest, RegistrationSucceedsOnlyForAFileThatExists) {
    CTempFolder folder("registration");
    const std::filesystem::path control = folder / "MSCHRT20.OCX";
    const std::filesystem::path regFile = folder / "MSCHRT20.REG";
    FILE* file = fopen(control.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fclose(file);
    ASSERT_TRUE(std::filesystem::copy_file(control, regFile));

    EXPECT_EQ(RegisterComServer(control.wstring()), 1);
    EXPECT_EQ(CRegisteryCtrl().ImportRegFile(regFile.wstring(), 1), 1);
    EXPECT_EQ(CRegisteryCtrl().ImportRegFile(regFile.wstring(), 0), 1);
    for (const std::wstring& missing :
         {std::wstring(L"/nowhere/MSCHRT20.OCX"), (folder / "absent.reg").wstring(), folder.Path().wstring(),
          std::wstring()}) {
        EXPECT_EQ(RegisterComServer(missing), 0);
        EXPECT_EQ(CRegisteryCtrl().ImportRegFile(missing, 1), 0);
    }
}
