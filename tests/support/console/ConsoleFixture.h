#pragma once

#include "console/core/ConsoleMessageBoxProvider.h"
#include "standin/StandinOperatorProcess.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The console's world for one test: a temporary HOME with its XDG folders, the console's data
// folder with a seeded Config.ini (not a first run), the operator's stand-in
// (brisq-standin-operator) on free loopback ports with one merchant account, the console's server
// settings pointing at it, and the console's message-box provider, so that the messages of the
// lower layers reach the toolkit's (in tests: scripted) boxes. Everything is put back when the
// object goes.
//
//     CConsoleFixture fixture;   // then build the console's objects as the program does
class CConsoleFixture {
public:
    static constexpr const wchar_t* kMobile = L"13800138000";
    static constexpr const wchar_t* kPassword = L"Brisq2024!";
    static constexpr const wchar_t* kClientIdentity = L"5F2A9C3E7B1D4E6F8A0B2C4D6E8F1A3B";
    static constexpr const wchar_t* kSerivceIdentity = L"C1D2E3F4A5B6C7D8E9F0A1B2C3D4E5F6";

    struct Options {
        bool seedConfig = true;    // write Config.ini (else the console's start is a first run)
        bool startOperator = true; // start brisq-standin-operator
        std::string accountImage;  // "<file name>|<MD5>|<URL>" of the account's profile picture
    };
    // One request the operator's stand-in received: server ("account", "support", "cloud"),
    // command and fields.
    struct Request {
        std::string server;
        int command = 0;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string Field(const std::string& name) const;
    };

    CConsoleFixture();
    explicit CConsoleFixture(const Options& options);
    ~CConsoleFixture();
    CConsoleFixture(const CConsoleFixture&) = delete;
    CConsoleFixture& operator=(const CConsoleFixture&) = delete;

    // False when a part could not be set up (the reason was reported as a test failure).
    bool Ready() const { return m_Ready; }
    std::filesystem::path Root() const { return m_Temp.Path(); }
    std::filesystem::path Home() const { return m_Temp.Path() / "home"; }
    // $XDG_DATA_HOME/BrisqPayData/
    std::filesystem::path DataFolder() const;
    std::filesystem::path ConfigPath() const { return DataFolder() / "Config.ini"; }
    std::filesystem::path UserDataFolder() const { return DataFolder() / "UserData"; }

    unsigned short AccountPort() const { return m_Operator.AccountPort(); }
    unsigned short SupportPort() const { return m_Operator.SupportPort(); }
    unsigned short CloudPort() const { return m_Operator.CloudPort(); }
    // Stops the stand-in and gives what it received.
    std::vector<Request> StopOperator();

    // Writes the seeded Config.ini again (the one Options::seedConfig writes).
    bool SeedConfig();

    // A program built beside the tests, e.g. BuiltProgram("standin/brisq-standin-http").
    static std::string BuiltProgram(const std::string& relative);

private:
    void SetUp(const Options& options);

    CTempFolder m_Temp{"brisq-console"};
    std::vector<std::unique_ptr<CScopedEnv>> m_Env;
    CStandinOperatorProcess m_Operator;
    CConsoleMessageBoxProvider m_MessageBoxes;
    CMessageBoxProvider* m_PreviousMessageBoxes = nullptr;
    bool m_Ready = false;
};
