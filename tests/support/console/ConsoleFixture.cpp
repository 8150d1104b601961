#include "tests/support/console/ConsoleFixture.h"

#include "foundation/CipherHelpers.h"
#include "foundation/PrivateProfileCtrl.h"
#include "foundation/TextHelpers.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

CConsoleFixture::CConsoleFixture() {
    SetUp(Options{});
}

CConsoleFixture::CConsoleFixture(const Options& options) {
    SetUp(options);
}

CConsoleFixture::~CConsoleFixture() {
    m_Operator.Stop();
    // The previous provider is put back only when this fixture's is still installed, so one that
    // was set later is left in place.
    if (GetMessageBoxProvider() == &m_MessageBoxes) {
        SetMessageBoxProvider(m_PreviousMessageBoxes);
    }
}

std::string CConsoleFixture::BuiltProgram(const std::string& relative) {
    return std::string(BRISQ_BINARY_DIR) + "/" + relative;
}

std::filesystem::path CConsoleFixture::DataFolder() const {
    return Home() / ".local" / "share" / "BrisqPayData";
}

std::string CConsoleFixture::Request::Field(const std::string& name) const {
    // Fields keep the order of the journal and may repeat; the first match wins. An absent field
    // and an empty one both give an empty string.
    for (const auto& [key, value] : fields) {
        if (key == name) {
            return value;
        }
    }
    return std::string();
}

void CConsoleFixture::SetUp(const Options& options) {
    m_PreviousMessageBoxes = GetMessageBoxProvider();
    SetMessageBoxProvider(&m_MessageBoxes);
    const std::filesystem::path home = Home();
    std::error_code ec;
    std::filesystem::create_directories(home / ".local" / "share", ec);
    std::filesystem::create_directories(home / ".config", ec);
    std::filesystem::create_directories(m_Temp.Path() / "runtime", ec);
    // The XDG rules require a runtime folder that only its owner can access.
    chmod((m_Temp.Path() / "runtime").c_str(), 0700);
    // Each variable is set once and held in m_Env. That member is declared after m_Temp, so the
    // old values return before the folder is removed.
    m_Env.push_back(std::make_unique<CScopedEnv>("HOME", home.string()));
    m_Env.push_back(std::make_unique<CScopedEnv>("XDG_DATA_HOME", (home / ".local" / "share").string()));
    m_Env.push_back(std::make_unique<CScopedEnv>("XDG_CONFIG_HOME", (home / ".config").string()));
    m_Env.push_back(std::make_unique<CScopedEnv>("XDG_RUNTIME_DIR", (m_Temp.Path() / "runtime").string()));
    if (options.seedConfig && !SeedConfig()) {
        ADD_FAILURE() << "Config.ini could not be seeded";
        return;
    }
    if (!options.startOperator) {
        m_Ready = true;
        return;
    }
    m_Env.push_back(std::make_unique<CScopedEnv>("BRISQ_STANDIN_ACCOUNT",
                                                 WideToUtf8(kMobile) + ":" + WideToUtf8(kPassword)));
    m_Env.push_back(std::make_unique<CScopedEnv>("BRISQ_STANDIN_ACCOUNT_IMAGE", options.accountImage));
    m_Env.push_back(
        std::make_unique<CScopedEnv>("BRISQ_STANDIN_JOURNAL", (m_Temp.Path() / "journal.txt").string()));
    if (!m_Operator.Start(BuiltProgram("standin/brisq-standin-operator"), 6)) {
        ADD_FAILURE() << "brisq-standin-operator did not start";
        return;
    }
    const auto address = [](unsigned short port) { return "127.0.0.1:" + std::to_string(port); };
    m_Env.push_back(std::make_unique<CScopedEnv>("BRISQPAY_ACCOUNT_SERVER", address(AccountPort())));
    m_Env.push_back(std::make_unique<CScopedEnv>("BRISQPAY_CLOUD_SERVER", address(CloudPort())));
    m_Env.push_back(std::make_unique<CScopedEnv>("BRISQPAY_SUPPORT_SERVER", address(SupportPort())));
    m_Ready = true;
}

bool CConsoleFixture::SeedConfig() {
    std::error_code ec;
    std::filesystem::create_directories(DataFolder(), ec);
    chmod(DataFolder().c_str(), 0700);
    std::filesystem::create_directories(UserDataFolder(), ec);
    // Uses the same two identities that are written to the Config section below, so the file holds
    // the keys that belong to its enciphered values.
    const auto encipher = [](const std::wstring& text) {
        std::wstring out;
        AesEncryptTextBase64(text, kClientIdentity, kSerivceIdentity, out);
        return out;
    };
    CPrivateProfileCtrl file;
    file.Init();
    file.Create(Utf8ToWide(ConfigPath().string()));
    // The chain stops at the first write that fails, but the file is closed in either case. The
    // slash is appended because the path's own text ends without one.
    bool ok =
        file.WriteString(L"Config", L"SetupDateTime", L"2024-03-05 08:09:10") &&
        file.WriteString(L"Config", L"ClientIdentity", kClientIdentity) &&
        file.WriteString(L"Config", L"SerivceIdentity", kSerivceIdentity) &&
        file.WriteString(L"DataBaseEnv", L"DataBaseType", L"db_sqlite") &&
        file.WriteString(L"DataBaseEnv", L"DataBasePath", Utf8ToWide(UserDataFolder().string()) + L"/") &&
        file.WriteString(L"DataBaseEnv", L"DataBaseIP", L"") &&
        file.WriteString(L"DataBaseEnv", L"DataBasePort", L"0") &&
        file.WriteString(L"DataBaseEnv", L"DataBaseUserName", encipher(L"")) &&
        file.WriteString(L"DataBaseEnv", L"DataBaseUserPass", encipher(L"")) &&
        file.WriteString(L"BrisqPay", L"Certificate", encipher(ReverseText(L"CERT#false#0#NULL#NULL"))) &&
        file.WriteString(L"BrisqPay", L"ManualStart", L"false");
    file.Close();
    file.Uninit();
    return ok;
}

std::vector<CConsoleFixture::Request> CConsoleFixture::StopOperator() {
    m_Operator.Stop();
    std::vector<Request> requests;
    std::ifstream journal(m_Temp.Path() / "journal.txt");
    std::string line;
    while (std::getline(journal, line)) {
        std::stringstream parts(line);
        std::string part;
        Request request;
        int index = 0;
        // The parts are separated by tabs: server, command number, then the fields. A line
        // "account", "7", "a=b=c" gives the server "account", the command 7 and the field a with
        // the value "b=c", since only the first "=" splits. A part without "=" becomes a name with
        // an empty value.
        while (std::getline(parts, part, '\t')) {
            if (index == 0) {
                request.server = part;
            } else if (index == 1) {
                request.command = std::atoi(part.c_str());
            } else {
                const size_t equals = part.find('=');
                request.fields.emplace_back(part.substr(0, equals), equals == std::string::npos
                                                                        ? std::string()
                                                                        : part.substr(equals + 1));
            }
            ++index;
        }
        requests.push_back(request);
    }
    return requests;
}
