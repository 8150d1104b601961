#pragma once

#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/TessmorUser.h"
#include "database/DataBaseEngine.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/console/WindowFixture.h"

#include <filesystem>
#include <memory>
#include <string>

// The world of a settings-window test: the window fixture, a temporary home with Config.ini and
// the console's environment on it, and on demand the settings in a fresh SQLite file through the
// real driver and the operator's merchant logged in on the operator stand-in.
class CSettingsWindowTest : public CWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the operator stand-in with the console's world (call before SetUp's end: override
    // and return true).
    virtual bool NeedsOperator() const { return false; }
    // False: Config.ini is made by the console itself (its first run).
    virtual bool SeedsConfig() const { return true; }
    // Opens the console's settings in a fresh SQLite file and installs them. 1 when open.
    int OpenSettings();
    // Logs the stand-in's merchant in and installs the online account. 1 when logged in.
    int LoginAccount();
    std::wstring ReadConfigValue(const std::wstring& section, const std::wstring& key);

    std::unique_ptr<CConsoleFixture> console;
    CApplicationEnv env;
    CApplicationConfigFile config;
    CDataBaseEngine database;
    CSystemConfig settings;
    CNetWorkEngine_AccountAuthServer accountEngine;
    CNetWorkEngine_SupportServer supportEngine;
    CTessmorUser user;

private:
    int m_bDatabase = 0;
    int m_bUser = 0;
};

// The build's program folder with its trailing "/".
std::wstring SettingsTestProgramPath();
