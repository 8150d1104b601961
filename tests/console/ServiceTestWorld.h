#pragma once

#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/TessmorService.h"
#include "console/core/TessmorUser.h"
#include "database/DataBaseEngine.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/console/WindowFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A window test's world with the payment service in it: the cloud stand-in and the merchant
// manager (CWindowFixture), the operator's stand-in with an account logged in (the online account),
// Config.ini, the settings in a real SQLite database, and the payment-service controller whose
// program folder holds a copy of the BrisqPayService stand-in on a free loopback port. The
// controller's waits become waits for what they stand for (the program listening, the program
// ending). All of it is installed in `objects`.
class CServiceWorldFixture : public CWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A merchant on the cloud stand-in with an enabled Alipay channel (0: no channel at all).
    std::wstring SeedServedMerchant(const std::wstring& name, int channelStatus = 1);
    // Writes the stand-in program's control file.
    void WriteControl(const std::vector<std::string>& lines);
    // The controller's waits so far.
    std::vector<int> ControllerWaits();

    CTempFolder root{"brisq-service-world"};
    std::filesystem::path programFolder;
    unsigned short port = 0;
    std::unique_ptr<CConsoleFixture> console;
    std::unique_ptr<CScopedEnv> registryEnv;
    CApplicationEnv env;
    CApplicationConfigFile configFile;
    CVarMemoryPoolCtrl userPool;
    CNetWorkEngine_AccountAuthServer accountEngine;
    CNetWorkEngine_SupportServer supportEngine;
    CTessmorUser user;
    CDataBaseEngine database;
    CSystemConfig config;
    CTessmorService service;

private:
    std::mutex m_lock;
    std::vector<int> m_waits;
};
