// brisq-standin-operator: runs the operator's account-authentication, support and cloud servers on
// loopback until stopped, for trying the console without the outside servers.
//   brisq-standin-operator <account-port> <support-port> [session-mode 0-8]
//   brisq-standin-operator <account-port> <support-port> <cloud-port> <session-mode 0-8>
// Port 0 takes a free port; in the first form the cloud server takes a free port. The session mode
// defaults to 6. Once all three listen, the lines "account <port>", "support <port>" and
// "cloud <port>" are printed. The cloud server accepts exactly the key exchanges and logins of the
// account server. BRISQ_STANDIN_ACCOUNT="<mobile>:<password>" adds an account at start, and
// BRISQ_STANDIN_ACCOUNT_IMAGE="<file name>|<MD5>|<URL>" gives it a profile picture. With
// BRISQ_STANDIN_JOURNAL=<file> every request the three servers receive is written to that file as
// it comes, one line each: server, command and the fields, separated by tabs.
// BRISQ_STANDIN_TRIAL=1 adds the trial account (see StandinTrialData.h) with its merchant, pay
// channel and products, and prints "trial <mobile> <password> <merchant id>" after the ports.
// Every SMS code the account server would send is printed as "sms <mobile> <event> <code>".
// Test switches: BRISQ_STANDIN_SMS_CODE=<code> makes every SMS code that text;
// BRISQ_STANDIN_CLOUD_CONFIG="<name>=<value>|..." adds public service-config values (cloud command 3);
// BRISQ_STANDIN_CLOUD_REFUSE="<command>:<status>" answers that cloud command with that status.
// Beside the cloud a file server takes the uploads of the service orders: the cloud's upload-server
// reply (command 111) names it, and "files <port>" is printed after the cloud's line. Its folder is
// BRISQ_STANDIN_FILES, else a new folder under the temporary folder, removed when the program
// stops. The cloud also offers the self-deployment package "DEPLOY_SELF".
#include "foundation/TextHelpers.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinFileServer.h"
#include "standin/StandinSupportServer.h"
#include "standin/StandinTessmorServer.h"
#include "standin/StandinTrialData.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// A whole decimal number from low to high; 0 when the text is anything else.
int ParseNumber(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    if (end == text || *end != 0 || number < low || number > high) {
        return 0;
    }
    value = static_cast<int>(number);
    return 1;
}
// The journal of the servers' requests, written as they come; the servers write from their own
// threads. Without a path it writes nothing.
class Journal {
public:
    explicit Journal(const char* path) : m_file(path != nullptr ? fopen(path, "w") : nullptr) {}
    ~Journal() {
        if (m_file != nullptr) {
            fclose(m_file);
        }
    }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    void Follow(const char* server, CStandinPackageServer& source) {
        if (m_file != nullptr) {
            source.SetReceivedListener([this, server](const StandinPackageRecord& record) {
                const std::string line = std::string(server) + "\t" + StandinJournalLine(record) + "\n";
                std::lock_guard<std::mutex> lock(m_mutex);
                fwrite(line.data(), 1, line.size(), m_file);
                fflush(m_file);
            });
        }
    }

private:
    FILE* m_file;
    std::mutex m_mutex;
};
} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        fprintf(stderr,
                "usage: %s <account-port> <support-port> [session-mode 0-8]\n"
                "       %s <account-port> <support-port> <cloud-port> <session-mode 0-8>\n",
                argv[0], argv[0]);
        return 2;
    }
    int accountPort = 0;
    int supportPort = 0;
    int cloudPort = 0;
    int mode = 6;
    bool valid = ParseNumber(argv[1], 0, 65535, accountPort) && ParseNumber(argv[2], 0, 65535, supportPort);
    if (argc == 4) {
        valid = valid && ParseNumber(argv[3], 0, 8, mode);
    } else if (argc == 5) {
        valid = valid && ParseNumber(argv[3], 0, 65535, cloudPort) && ParseNumber(argv[4], 0, 8, mode);
    }
    if (!valid) {
        fprintf(stderr, "ports must be 0 to 65535 and the mode 0 to 8\n");
        return 2;
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    // Declared before the servers: it outlives every request written into it.
    Journal journal(getenv("BRISQ_STANDIN_JOURNAL"));
    // The cloud server asks the account server about sessions: it is declared last, so it stops first.
    CStandinAccountAuthServer account;
    CStandinSupportServer support;
    CStandinTessmorServer cloud;
    journal.Follow("account", account);
    journal.Follow("support", support);
    journal.Follow("cloud", cloud);
    account.SetSessionMode(mode);
    cloud.UseSessionsOf(account);
    if (const char* seed = getenv("BRISQ_STANDIN_ACCOUNT")) {
        std::string text = seed;
        size_t colon = text.find(':');
        if (colon != std::string::npos) {
            const std::wstring mobile = Utf8ToWide(text.substr(0, colon));
            account.AddAccount(mobile, Utf8ToWide(text.substr(colon + 1)), L"Merchant");
            if (const char* image = getenv("BRISQ_STANDIN_ACCOUNT_IMAGE")) {
                std::vector<std::wstring> parts;
                SplitText(Utf8ToWide(image), L"|", parts);
                if (parts.size() == 3) {
                    account.SetAccountImage(mobile, parts[0], parts[1], parts[2]);
                }
            }
        }
    }
    if (const char* code = getenv("BRISQ_STANDIN_SMS_CODE")) {
        account.SetFixedSmsCode(Utf8ToWide(code));
    }
    if (const char* config = getenv("BRISQ_STANDIN_CLOUD_CONFIG")) {
        std::vector<std::wstring> items;
        SplitText(Utf8ToWide(config), L"|", items);
        for (const std::wstring& item : items) {
            const size_t equals = item.find(L'=');
            if (equals != std::wstring::npos) {
                cloud.AddServiceConfig(item.substr(0, equals), item.substr(equals + 1));
            }
        }
    }
    if (const char* refuse = getenv("BRISQ_STANDIN_CLOUD_REFUSE")) {
        int command = 0;
        int status = 0;
        const std::string text = refuse;
        const size_t colon = text.find(':');
        if (colon != std::string::npos && ParseNumber(text.substr(0, colon).c_str(), 1, 65535, command) &&
            ParseNumber(text.substr(colon + 1).c_str(), 1, 65535, status)) {
            cloud.Faults().onlyCommand = command;
            cloud.Faults().forceStatus = status;
        }
    }
    account.SetSmsObserver([](const std::wstring& mobile, int smsEvent, const std::wstring& code) {
        printf("sms %s %d %s\n", WideToUtf8(mobile).c_str(), smsEvent, WideToUtf8(code).c_str());
        fflush(stdout);
    });
    cloud.AddServicePackage({L"3", L"自行部署", L"自己部署搭建", L"0.00", L"", L"", L"DEPLOY_SELF", L"", L"0",
                             L"true", L"OPM0001", L"OPP0003"});
    std::string filesRoot;
    bool ownFilesRoot = false;
    if (const char* folder = getenv("BRISQ_STANDIN_FILES")) {
        filesRoot = folder;
    } else {
        ownFilesRoot = true;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brisq-standin-files-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            filesRoot = pattern;
        }
    }
    std::error_code made;
    if (!filesRoot.empty()) {
        std::filesystem::create_directories(filesRoot, made);
    }
    if (filesRoot.empty() || made) {
        fprintf(stderr, "cannot make the file server's folder\n");
        return 3;
    }
    CStandinFileServer files{std::filesystem::path(filesRoot)};
    StandinTrialAccount trial;
    const char* trialSwitch = getenv("BRISQ_STANDIN_TRIAL");
    const bool withTrial = trialSwitch != nullptr && std::string(trialSwitch) == "1";
    if (withTrial && !StandinAddTrialData(account, cloud, trial)) {
        fprintf(stderr, "cannot make the trial data\n");
        return 3;
    }
    if (!account.Start(static_cast<unsigned short>(accountPort)) ||
        !support.Start(static_cast<unsigned short>(supportPort)) ||
        !cloud.Start(static_cast<unsigned short>(cloudPort)) || !files.Start()) {
        fprintf(stderr, "cannot listen\n");
        return 3;
    }
    cloud.SetUpdateServer(L"StandinFiles", L"127.0.0.1", files.Port(), L"upload", L"upload", L"HTTP");
    printf("account %u\nsupport %u\ncloud %u\nfiles %u\n", account.Port(), support.Port(), cloud.Port(),
           files.Port());
    if (withTrial) {
        printf("trial %s %s %s\n", WideToUtf8(trial.mobile).c_str(), WideToUtf8(trial.password).c_str(),
               WideToUtf8(trial.merchantID).c_str());
    }
    fflush(stdout);
    while (!g_stop) {
        pause();
    }
    cloud.Stop();
    files.Stop();
    if (ownFilesRoot) {
        std::error_code ignored;
        std::filesystem::remove_all(filesRoot, ignored);
    }
    return 0;
}
