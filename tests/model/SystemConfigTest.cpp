/*
 * Tests the configuration stored in the SystemConfig table, from the constructor's defaults
 * through loading and changing rows to the lock password. Each fixture test works on its own
 * SQLite file, and a second engine and configuration on that file show what was really written.
 * Setters write to the database first and change the field in memory only when that succeeds. The
 * lock password is kept as a salted hash, and a clear one found in the table is replaced by its
 * hash.
 */
#include "model/SystemConfig.h"

#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "model/LockPasswordHash.h"
#include "tests/model/ModelTestEnv.h"

#include <gtest/gtest.h>

namespace {

class SystemConfigFixture : public ::testing::Test {
protected:
    // Init only attaches the engine; nothing is read until a test calls LoadSystemConfig. This
    // lets tests alter rows before they are loaded.
    void SetUp() override {
        m_file = modeltest::NewSQLitePath("config");
        ASSERT_EQ(modeltest::OpenEngine(m_engine, m_file, 4242), 1);
        m_config.Init(&m_engine);
    }
    void TearDown() override {
        // The configuration lets go of the engine before the engine is closed.
        m_config.Uninit();
        m_engine.Uninit();
    }
    int Execute(const std::wstring& statement) {
        return m_engine.GetDataBaseCtrl()->Execute(statement, nullptr);
    }
    // This changes only the table. A configuration that is already loaded does not see it until
    // the next load.
    void SetRow(const std::wstring& name, const std::wstring& value) {
        ASSERT_EQ(Execute(L"Update SystemConfig Set SystemConfigValue='" + value +
                          L"' Where SystemConfigName='" + name + L"'"),
                  1);
    }
    // A second engine and configuration over the same file: what the next start of the console reads.
    void Reload(CSystemConfig& config, CDataBaseEngine& engine) {
        // It opens the file kept by SetUp, not a new one, so the rows written before are still
        // there. The caller closes both objects, the configuration first.
        ASSERT_EQ(modeltest::OpenEngine(engine, m_file, 4242), 1);
        config.Init(&engine);
        ASSERT_EQ(config.LoadSystemConfig(), 1);
    }

    std::filesystem::path m_file;
    CDataBaseEngine m_engine;
    CSystemConfig m_config;
};

} // namespace

TEST(SystemConfig, ConstructorDefaults) {
    CSystemConfig config;
    int value = -1;
    config.GetRemoteServiceStatus(value);
    EXPECT_EQ(value, 1);
    config.GetTessmorVersionExpired(value);
    EXPECT_EQ(value, 1000001);
    config.GetTessmorTaskBarICO(value);
    EXPECT_EQ(value, 0);
    // The port is 0 without a database; 8888 comes from the default row.
    EXPECT_EQ(config.GetTessmorServicePort(), 0);
    std::wstring url;
    config.GetTessmorPaymentURL(url);
    EXPECT_NE(url.find(L"/productpay.csp?MerchantID=@MerchantID&TradeProduct=@TradeProduct&TradeQuantity="
                       L"@TradeQuantity"),
              std::wstring::npos);
    std::wstring webset;
    config.GetTessmorWebset(webset);
    // The link in the advert is built from the current website address, so the two have to agree.
    EXPECT_EQ(config.GetTessmorTradeAdvert(),
              L"<br><a href=\"" + webset + L"\" target=\"_blank\">此交易付款采用Brisq支付实现</a>");
    // No engine was attached, so loading and setting both return 0 and the domain stays empty.
    EXPECT_EQ(config.LoadSystemConfig(), 0);
    EXPECT_EQ(config.SetTessmorDomain(L"pay.example.com"), 0);
    EXPECT_EQ(config.GetTessmorDomain(), L"");
}

TEST_F(SystemConfigFixture, DefaultRowsLoad) {
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    int flag = -1;
    EXPECT_EQ(m_config.GetTessmorServicePort(), 8888);
    EXPECT_EQ(m_config.GetTessmorServiceMode(), L"Process");
    m_config.GetTessmorTaskBarICO(flag);
    EXPECT_EQ(flag, 1);
    m_config.GetTessmorAutoStart(flag);
    EXPECT_EQ(flag, 1);
    m_config.GetTessmorServiceGuard(flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(m_config.GetTessmorServiceOpenClose(), 0);
    EXPECT_EQ(m_config.GetTessmorServiceStatus(), L"NULL");
    EXPECT_EQ(m_config.GetTessmorDomain(), L"");
    EXPECT_EQ(m_config.GetTessmorLockPassword(), L"");
    EXPECT_EQ(m_config.GetDataBaseVersion(), L"01000001");
    // The account number is the one given when the database was opened.
    EXPECT_EQ(m_config.GetUserAccountID(), 4242u);
    // The address is checked only for not being empty, because no fixed value is expected.
    EXPECT_FALSE(m_config.GetTessmorServiceIP().empty());
}

// Odd values do not make the load fail. A port that is not a number becomes 0, TRUE in capitals
// counts as set, and yes counts as not set.
TEST_F(SystemConfigFixture, OddRowValues) {
    SetRow(L"TessmorServicePort", L"abc");
    SetRow(L"TessmorAutoStart", L"TRUE");
    SetRow(L"TessmorServiceGuard", L"yes");
    SetRow(L"TessmorServiceOpenClose", L"1");
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    int flag = -1;
    EXPECT_EQ(m_config.GetTessmorServicePort(), 0);
    m_config.GetTessmorAutoStart(flag);
    EXPECT_EQ(flag, 1);
    m_config.GetTessmorServiceGuard(flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(m_config.GetTessmorServiceOpenClose(), 1);
}

// A deleted row and a row with status 0 are treated alike: the field keeps its constructor value.
// Both would be nonzero from their default rows, so the zeros prove that the rows were not used.
TEST_F(SystemConfigFixture, MissingAndDisabledRowsKeepTheirFields) {
    ASSERT_EQ(Execute(L"Delete From SystemConfig Where SystemConfigName='TessmorTaskBarICO'"), 1);
    ASSERT_EQ(
        Execute(L"Update SystemConfig Set SystemConfigStatus=0 Where SystemConfigName='TessmorServicePort'"),
        1);
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    int flag = -1;
    m_config.GetTessmorTaskBarICO(flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(m_config.GetTessmorServicePort(), 0);
    // The rows that remain are still loaded.
    EXPECT_EQ(m_config.GetTessmorServiceMode(), L"Process");
}

TEST_F(SystemConfigFixture, ChangedSettingsSurviveAReload) {
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    EXPECT_EQ(m_config.SetTessmorDomain(L"pay.example.com"), 1);
    EXPECT_EQ(m_config.SetTessmorServiceIP(L"10.0.0.5"), 1);
    EXPECT_EQ(m_config.SetTessmorServicePort(9090), 1);
    EXPECT_EQ(m_config.SetTessmorServiceMode(L"Service"), 1);
    EXPECT_EQ(m_config.SetTessmorAutoStart(0), 1);
    EXPECT_EQ(m_config.SetTessmorServiceGuard(0), 1);
    // The switch knows only 0 and 1, so 7 is stored and read back as 1.
    EXPECT_EQ(m_config.SetTessmorServiceOpenClose(7), 1);
    // The single quote has to reach the table as data; unescaped, it would end the SQL text and
    // break the update.
    EXPECT_EQ(m_config.SetTessmorServiceStatus(L"a|b|c'd|e|f|g|h"), 1);
    EXPECT_EQ(m_config.GetTessmorServiceOpenClose(), 1);

    CDataBaseEngine engine;
    CSystemConfig config;
    Reload(config, engine);
    int flag = -1;
    EXPECT_EQ(config.GetTessmorDomain(), L"pay.example.com");
    EXPECT_EQ(config.GetTessmorServiceIP(), L"10.0.0.5");
    EXPECT_EQ(config.GetTessmorServicePort(), 9090);
    EXPECT_EQ(config.GetTessmorServiceMode(), L"Service");
    config.GetTessmorAutoStart(flag);
    EXPECT_EQ(flag, 0);
    config.GetTessmorServiceGuard(flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(config.GetTessmorServiceOpenClose(), 1);
    EXPECT_EQ(config.GetTessmorServiceStatus(), L"a|b|c'd|e|f|g|h");
    config.Uninit();
    engine.Uninit();
}

TEST_F(SystemConfigFixture, AFailedWriteReturnsZeroAndKeepsTheValue) {
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    // Without its table every write fails, while the values loaded before stay in memory. Port
    // 8888 must therefore survive the attempt to set 1234.
    ASSERT_EQ(Execute(L"Drop Table SystemConfig"), 1);
    EXPECT_EQ(m_config.SetTessmorServicePort(1234), 0);
    EXPECT_EQ(m_config.GetTessmorServicePort(), 8888);
    EXPECT_EQ(m_config.SetTessmorDomain(L"x.example.com"), 0);
    EXPECT_EQ(m_config.GetTessmorDomain(), L"");
    EXPECT_EQ(m_config.SetTessmorLockPassword(L"secret"), 0);
    EXPECT_EQ(m_config.GetTessmorLockPassword(), L"");
}

TEST_F(SystemConfigFixture, LockPasswordIsStoredAsASaltedHash) {
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    // With no password set, even an empty entry does not match, so an unset password is not the
    // same as an empty one.
    EXPECT_EQ(m_config.CheckTessmorLockPassword(L""), 0);
    ASSERT_EQ(m_config.SetTessmorLockPassword(L"锁定密码1"), 1);
    const std::wstring stored = m_config.GetTessmorLockPassword();
    // Searching backwards from position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(stored.rfind(L"PBKDF2-SHA256$", 0), 0u);
    // The stored text must not contain the password itself.
    EXPECT_EQ(stored.find(L"锁定密码1"), std::wstring::npos);
    EXPECT_EQ(m_config.CheckTessmorLockPassword(L"锁定密码1"), 1);
    EXPECT_EQ(m_config.CheckTessmorLockPassword(L"锁定密码2"), 0);
    EXPECT_EQ(m_config.CheckTessmorLockPassword(L""), 0);

    // The same password twice gives two different salts.
    ASSERT_EQ(m_config.SetTessmorLockPassword(L"锁定密码1"), 1);
    EXPECT_NE(m_config.GetTessmorLockPassword(), stored);

    CDataBaseEngine engine;
    CSystemConfig config;
    Reload(config, engine);
    EXPECT_EQ(config.CheckTessmorLockPassword(L"锁定密码1"), 1);
    // An empty password removes the lock: the stored value becomes empty instead of a hash of
    // nothing.
    EXPECT_EQ(config.SetTessmorLockPassword(L""), 1);
    EXPECT_EQ(config.GetTessmorLockPassword(), L"");
    EXPECT_EQ(config.CheckTessmorLockPassword(L""), 0);
    config.Uninit();
    engine.Uninit();
}

TEST_F(SystemConfigFixture, ALegacyClearPasswordIsRehashed) {
    SetRow(L"TessmorLockPassword", L"old-pass");
    ASSERT_EQ(m_config.LoadSystemConfig(), 1);
    // Loading alone has already replaced the clear text, before any password was checked.
    EXPECT_EQ(IsLockPasswordHash(m_config.GetTessmorLockPassword()), 1);
    EXPECT_EQ(m_config.CheckTessmorLockPassword(L"old-pass"), 1);

    // When the rehash cannot be written, the clear value is accepted and rehashed at the check.
    CDataBaseEngine engine;
    CSystemConfig config;
    // A new file is needed because the first one already holds the hash.
    ASSERT_EQ(modeltest::OpenEngine(engine, modeltest::NewSQLitePath("legacy"), 1), 1);
    config.Init(&engine);
    ASSERT_EQ(engine.GetDataBaseCtrl()->Execute(L"Update SystemConfig Set SystemConfigValue='old-pass' Where "
                                                L"SystemConfigName='TessmorLockPassword'",
                                                nullptr),
              1);
    // The trigger makes updates fail while reads still work. It is created after the clear
    // password has been written, as it would block that update too.
    ASSERT_EQ(engine.GetDataBaseCtrl()->Execute(L"Create Trigger NoWrite Before Update On SystemConfig Begin "
                                                L"Select Raise(Abort, 'read only'); End",
                                                nullptr),
              1);
    // A rehash that cannot be written does not fail the load, and the clear value stays in use.
    ASSERT_EQ(config.LoadSystemConfig(), 1);
    EXPECT_EQ(config.GetTessmorLockPassword(), L"old-pass");
    ASSERT_EQ(engine.GetDataBaseCtrl()->Execute(L"Drop Trigger NoWrite", nullptr), 1);
    // Only the case of the last letter differs. The wrong entry is refused and must not trigger a
    // rehash.
    EXPECT_EQ(config.CheckTessmorLockPassword(L"old-pasS"), 0);
    EXPECT_EQ(config.GetTessmorLockPassword(), L"old-pass");
    // With the trigger gone, the first correct entry is accepted and replaced by its hash in the
    // same call; the next check then runs against the hash.
    EXPECT_EQ(config.CheckTessmorLockPassword(L"old-pass"), 1);
    EXPECT_EQ(IsLockPasswordHash(config.GetTessmorLockPassword()), 1);
    EXPECT_EQ(config.CheckTessmorLockPassword(L"old-pass"), 1);
    config.Uninit();
    engine.Uninit();
}

TEST(LockPasswordHash, MalformedStoredFormsNeverMatch) {
    // The count of 1000 rounds is low to keep the test quick.
    const std::wstring good = MakeLockPasswordHash(L"pw", 1000);
    ASSERT_EQ(IsLockPasswordHash(good), 1);
    EXPECT_EQ(VerifyLockPasswordHash(L"pw", good), 1);
    // The samples cover an empty text, missing pieces, a count of zero, a count too large for 32
    // bits, a hash cut short by four characters and an extra piece at the end. Each must be
    // refused both as a form and as a match.
    const std::wstring bad[] = {L"",
                                L"PBKDF2-SHA256$",
                                L"PBKDF2-SHA256$0$AAAAAAAAAAAAAAAAAAAAAA==$AAAA",
                                L"PBKDF2-SHA256$99999999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAA",
                                good.substr(0, good.size() - 4),
                                good + L"$x"};
    for (const auto& stored : bad) {
        EXPECT_EQ(IsLockPasswordHash(stored), 0) << stored;
        EXPECT_EQ(VerifyLockPasswordHash(L"pw", stored), 0) << stored;
    }
}
