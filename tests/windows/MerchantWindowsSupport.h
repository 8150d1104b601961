#pragma once

#include "console/core/TessmorService.h"
#include "database/DataBaseEngine.h"
#include "model/SystemConfig.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

// What the merchant windows' tests share: the console's settings in a fresh SQLite file through
// the real driver, a payment-service controller that holds the service as running (the service
// lock), key and certificate files made by the openssl program, and a scratch folder.
class CMerchantTestSettings {
public:
    CMerchantTestSettings() = default;
    ~CMerchantTestSettings();
    CMerchantTestSettings(const CMerchantTestSettings&) = delete;
    CMerchantTestSettings& operator=(const CMerchantTestSettings&) = delete;

    // Opens the settings of a new file named after the running test; 1 when they loaded.
    int Open();
    // A controller that took the service as left running from the settings (nothing is started).
    int StartLockedService();

    CDataBaseEngine engine;
    CSystemConfig config;
    CTessmorService service;
};

// This test program's scratch folder (removed when the program ends).
std::filesystem::path MerchantTestFolder();
// A fresh path in the scratch folder with that file name's stem and extension.
std::filesystem::path MerchantTestPath(const std::string& stem, const std::string& extension);

// Runs openssl with the arguments (no shell); 1 when it exited with 0.
int RunOpenssl(const std::vector<std::string>& arguments);
// A PKCS#12 file of a new self-signed certificate and key under the password; legacy 1 uses the
// old algorithms (RC2/3DES) of older issuers. 1 when made.
int MakePkcs12File(const std::filesystem::path& path, const std::string& password, int legacy);

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Runs a program with arguments and gives its standard output; exit code in status.
std::string RunProgram(const std::vector<std::string>& arguments, int& status);
