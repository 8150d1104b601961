// BrisqPayService: the local payment service as a loopback stand-in.
//   BrisqPayService /install -ip=<address> -port=<port> [options]   records the service
//   BrisqPayService /execute -ip=<address> -port=<port> [options]   serves until exit or SIGTERM
//   BrisqPayService /uninstall                                      removes the service record
// Options (kept in the service record by /install):
//   -certificate=<text>        only this login certificate is accepted
//   -transfer-states=51,51,53  states a transfer goes through on its queries
//   -transfer-limit=<yuan>     transfers of this amount or more are refused
//   -demo-merchant=<id> -demo-trades=<n>   paid trades of today for that merchant
//   -trade-db=<file>           the console's SQLite database: trades, refunds and transfers go
//                              into its monthly tables (drivers from the program's folder)
//   -status-script=STOP,OTHER-MERCHANT,OTHER-ACCOUNT,BROKEN   what the next status requests answer
//   -transfer-script=<account>|<submit>|<states>|<description>   (repeatable) the transfers to
//       that account: submit "accept", "refuse:<status>", "broken" (taken, reply broken),
//       "stall:<ms>", "close" (stop listening after the answer), joined by ","; states "51;51;53"
//       (a 0 breaks that query's reply); the description goes into TransferResultDesc
//   -journal=<file>            every request received is appended to the file as it comes, one line
//                              each: the command and the fields, separated by tabs
//   -control=<file>            read again whenever it is written, one "key=value" a line: die=1 (end
//       at once, as a crash would), closed=1|0 (stop or resume listening), status-script=,
//       transfer-script= (one a line, replacing the earlier ones), fault-status=, fault-wrong-echo=,
//       fault-wrong-command=, fault-only-command=, fault-delay=
// Fault switches: -fault-wrong-command, -fault-wrong-echo, -fault-bad-md5, -fault-status=<code>,
//   -fault-delay=<ms>, -fault-cut-body=<bytes>, -fault-no-content-length
// It listens on the -ip address, which must be a loopback address or an address of this machine.
// Exit codes: 0 normal end, 2 bad arguments, 3 cannot listen, 4 the service record cannot be
// written or removed, 5 the trade database cannot be opened.
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/ServiceTable.h"
#include "platform/SpecialFolders.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinPaymentService.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

const char* const kServiceName = "BrisqPayService";

struct Arguments {
    std::string action;
    std::map<std::string, std::string> values;
    std::vector<std::string> options; // everything after the action, as given
};

int ParseArguments(int argc, char** argv, Arguments& out) {
    if (argc < 2)
        return 0;
    out.action = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-')
            return 0;
        out.options.push_back(arg);
        size_t eq = arg.find('=');
        out.values[arg.substr(1, eq == std::string::npos ? std::string::npos : eq - 1)] =
            eq == std::string::npos ? "1" : arg.substr(eq + 1);
    }
    return 1;
}

int PortOf(const Arguments& args) {
    auto it = args.values.find("port");
    if (it == args.values.end())
        return -1;
    char* end = nullptr;
    long port = strtol(it->second.c_str(), &end, 10);
    return (end != nullptr && *end == 0 && port > 0 && port < 65536) ? static_cast<int>(port) : -1;
}

// The -ip address when this machine can listen on it; 0 (with a message) otherwise.
int ListenAddressOf(const Arguments& args, std::string& address) {
    auto it = args.values.find("ip");
    if (it == args.values.end())
        return 0;
    if (!StandinLocalBindAddress(it->second, address)) {
        fprintf(stderr, "-ip=%s is neither a loopback address nor an address of this machine\n",
                it->second.c_str());
        return 0;
    }
    return 1;
}

int Install(const Arguments& args) {
    if (PortOf(args) < 0 || args.values.count("ip") == 0) {
        fprintf(stderr, "/install needs -ip=<address> -port=<port>\n");
        return 2;
    }
    std::string address;
    if (!ListenAddressOf(args, address))
        return 2;
    std::string program = GetProgramFilePath();
    if (program.empty())
        return 4;
    std::vector<std::string> arguments{"/execute"};
    arguments.insert(arguments.end(), args.options.begin(), args.options.end());
    CServiceTable table;
    if (table.IsInstalled(kServiceName))
        table.Uninstall(kServiceName);
    return table.Install(kServiceName, program, arguments) ? 0 : 4;
}

int Uninstall() {
    CServiceTable table;
    if (!table.IsInstalled(kServiceName))
        return 0;
    return table.Uninstall(kServiceName) ? 0 : 4;
}

std::vector<int> ParseStates(const std::string& text) {
    std::vector<int> states;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty())
            states.push_back(atoi(piece.c_str()));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return states;
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

// "<account>|<submit>|<states>|<description>"; 0 for a malformed script.
int ParseTransferScript(const std::string& text, std::wstring& account, StandinTransferScript& script) {
    std::vector<std::string> fields = SplitOn(text, '|');
    if (fields.size() < 2 || fields.size() > 4 || fields[0].empty())
        return 0;
    account = Utf8ToWide(fields[0]);
    script = StandinTransferScript();
    for (const std::string& word : SplitOn(fields[1], ',')) {
        if (word == "accept") {
            script.submitStatus = 3;
        } else if (word.rfind("refuse:", 0) == 0) {
            script.submitStatus = atoi(word.c_str() + 7);
        } else if (word == "broken") {
            script.submitAnswered = 0;
        } else if (word.rfind("stall:", 0) == 0) {
            script.stallMillis = atoi(word.c_str() + 6);
        } else if (word == "close") {
            script.closePortAfter = 1;
        } else {
            return 0;
        }
    }
    if (fields.size() > 2 && !fields[2].empty()) {
        for (const std::string& state : SplitOn(fields[2], ';'))
            script.states.push_back(atoi(state.c_str()));
    }
    if (fields.size() > 3)
        script.resultDesc = Utf8ToWide(fields[3]);
    return 1;
}

std::vector<std::wstring> ParseStatusScript(const std::string& text) {
    std::vector<std::wstring> script;
    if (!text.empty()) {
        for (const std::string& entry : SplitOn(text, ','))
            script.push_back(Utf8ToWide(entry));
    }
    return script;
}

// The switches of a control file as the service follows them.
struct ControlState {
    int die = 0;
    int closed = 0;
};

// Applies the control file's lines; the ones it does not name keep their values.
ControlState ApplyControlFile(const std::string& path, CStandinPaymentService& service) {
    ControlState control;
    std::ifstream file(path);
    std::string line;
    std::vector<std::pair<std::wstring, StandinTransferScript>> scripts;
    bool haveScripts = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (key == "die") {
            control.die = atoi(value.c_str());
        } else if (key == "closed") {
            control.closed = atoi(value.c_str());
        } else if (key == "status-script") {
            service.SetStatusScript(ParseStatusScript(value));
        } else if (key == "transfer-script") {
            haveScripts = true;
            std::wstring account;
            StandinTransferScript script;
            if (ParseTransferScript(value, account, script))
                scripts.emplace_back(account, script);
        } else if (key == "fault-status") {
            service.Faults().forceStatus = atoi(value.c_str());
        } else if (key == "fault-wrong-echo") {
            service.Faults().wrongEcho = atoi(value.c_str());
        } else if (key == "fault-wrong-command") {
            service.Faults().wrongCommand = atoi(value.c_str());
        } else if (key == "fault-only-command") {
            service.Faults().onlyCommand = atoi(value.c_str());
        } else if (key == "fault-delay") {
            service.Http().Faults().delayMillis = atoi(value.c_str());
        }
    }
    if (haveScripts) {
        service.ClearTransferScripts();
        for (const auto& [account, script] : scripts)
            service.SetTransferScript(account, script);
    }
    return control;
}

// What tells a changed control file: its inode, modification time and content (a file written
// again within one clock tick keeps its time); empty when it cannot be read.
std::string FileStamp(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::string();
    std::ifstream file(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + ":" + content;
}

// Appends a request to the journal as it comes (one line: command, then "name=value" fields,
// separated by tabs).
void WriteJournal(FILE* journal, const StandinPackageRecord& record) {
    const std::string line = StandinJournalLine(record) + "\n";
    fwrite(line.data(), 1, line.size(), journal);
    fflush(journal);
}

// Opens the console's database file with the drivers of this program's folder.
int OpenTradeDataBase(CDataBaseEngine& engine, const std::string& file) {
    std::filesystem::path program = GetProgramFilePath();
    std::wstring folder = Utf8ToWide(program.parent_path().string()) + L"/";
    std::wstring error;
    if (!engine.Init(folder, folder + L"Resource/") || !engine.RegisterSQLiteDriver() ||
        !engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                     Utf8ToWide(file), 0, &error)) {
        fprintf(stderr, "cannot open the trade database %s: %s\n", file.c_str(), WideToUtf8(error).c_str());
        return 0;
    }
    return 1;
}

// Adds the control file's "key=value" lines as options where the arguments do not give the key
// (transfer scripts are added in any case).
void MergeControlOptions(const std::string& path, Arguments& args) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        if (key == "transfer-script") {
            args.options.push_back("-" + line);
        } else if (args.values.count(key) == 0) {
            args.values[key] = line.substr(eq + 1);
        }
    }
}

int Serve(const Arguments& args, const std::string& address, int port, const std::string& controlFile);

int Execute(const Arguments& args) {
    int port = PortOf(args);
    if (port < 0 || args.values.count("ip") == 0) {
        fprintf(stderr, "/execute needs -ip=<address> -port=<port>\n");
        return 2;
    }
    std::string address;
    if (!ListenAddressOf(args, address))
        return 2;
    // The control file: -control, else the program file's name + ".control" (the console starts
    // the service with the address and port only); it may appear later. Its lines also give the
    // options that the arguments leave out.
    std::string controlFile;
    if (args.values.count("control") != 0) {
        controlFile = args.values.at("control");
    } else {
        controlFile = GetProgramFilePath().string() + ".control";
    }
    Arguments merged = args;
    if (!controlFile.empty())
        MergeControlOptions(controlFile, merged);
    return Serve(merged, address, port, controlFile);
}

int Serve(const Arguments& args, const std::string& address, int port, const std::string& controlFile) {
    auto value = [&](const char* name) {
        auto it = args.values.find(name);
        return it == args.values.end() ? std::string() : it->second;
    };
    // Before the service: the journal outlives every request written into it.
    std::unique_ptr<FILE, int (*)(FILE*)> journalFile(nullptr, fclose);
    if (!value("journal").empty()) {
        journalFile.reset(fopen(value("journal").c_str(), "a"));
        if (!journalFile) {
            fprintf(stderr, "cannot write the journal %s\n", value("journal").c_str());
            return 2;
        }
    }
    CStandinPaymentService service;
    service.Http().SetBindAddress(address);
    if (FILE* const journal = journalFile.get())
        service.SetReceivedListener(
            [journal](const StandinPackageRecord& record) { WriteJournal(journal, record); });
    CDataBaseEngine database;
    std::unique_ptr<CStandinMonthTableSink> sink;
    if (!value("trade-db").empty()) {
        if (!OpenTradeDataBase(database, value("trade-db")))
            return 5;
        sink = std::make_unique<CStandinMonthTableSink>(database.GetDataBaseCtrl());
        service.SetTradeSink(sink.get());
    }
    service.SetStatusScript(ParseStatusScript(value("status-script")));
    for (const std::string& option : args.options) {
        if (option.rfind("-transfer-script=", 0) != 0)
            continue;
        std::wstring account;
        StandinTransferScript script;
        if (!ParseTransferScript(option.substr(17), account, script)) {
            fprintf(stderr, "bad %s\n", option.c_str());
            return 2;
        }
        service.SetTransferScript(account, script);
    }
    if (!value("certificate").empty())
        service.SetExpectedCertificate(Utf8ToWide(value("certificate")));
    if (!value("transfer-states").empty())
        service.SetTransferStates(ParseStates(value("transfer-states")));
    if (!value("transfer-limit").empty())
        service.SetTransferLimit(atof(value("transfer-limit").c_str()));
    if (!value("demo-merchant").empty()) {
        int count = atoi(value("demo-trades").c_str());
        SYSTEMTIME now{};
        GetNowTime(now);
        for (int i = 1; i <= count; ++i) {
            StandinTrade trade;
            trade.merchantID = Utf8ToWide(value("demo-merchant"));
            wchar_t number[32];
            swprintf(number, 32, L"DEMO%04d%02d%02d%04d", now.wYear, now.wMonth, now.wDay, i);
            trade.tradeNo = number;
            static const wchar_t* const kNames[] = {L"精品咖啡豆", L"手冲咖啡壶", L"会员月卡"};
            trade.tradeName = kNames[i % 3];
            trade.tradeToken = L"TOKEN" + trade.tradeNo;
            trade.tradeLink = L"http://127.0.0.1/pay/" + trade.tradeNo;
            trade.tradeBuyer = L"buyer" + std::to_wstring(i);
            trade.payMethod = 1 + (i % 2);
            trade.totalAmount = i * 10.0;
            trade.tradeTime = now;
            service.AddTrade(trade);
        }
    }
    StandinPackageFaults& faults = service.Faults();
    faults.wrongCommand = value("fault-wrong-command").empty() ? 0 : 1;
    faults.wrongEcho = value("fault-wrong-echo").empty() ? 0 : 1;
    faults.badMd5 = value("fault-bad-md5").empty() ? 0 : 1;
    faults.forceStatus = atoi(value("fault-status").c_str());
    StandinFaults& transport = service.Http().Faults();
    transport.delayMillis = atoi(value("fault-delay").c_str());
    if (!value("fault-cut-body").empty())
        transport.cutBodyBytes = atoi(value("fault-cut-body").c_str());
    transport.noContentLength = !value("fault-no-content-length").empty();

    std::atomic<bool> exitAsked{false};
    std::atomic<bool> closeAsked{false};
    service.SetExitCallback([&exitAsked] { exitAsked = true; });
    service.SetPortCloseCallback([&closeAsked] { closeAsked = true; });
    std::string controlStamp;
    ControlState control;
    if (!FileStamp(controlFile).empty()) {
        controlStamp = FileStamp(controlFile);
        control = ApplyControlFile(controlFile, service);
    }
    bool listening = false;
    if (!control.closed) {
        if (!service.Start(static_cast<unsigned short>(port))) {
            fprintf(stderr, "cannot listen on %s port %d\n", address.c_str(), port);
            return 3;
        }
        listening = true;
    }
    while (!g_stop && !exitAsked) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (FileStamp(controlFile) != controlStamp) {
            controlStamp = FileStamp(controlFile);
            control = ApplyControlFile(controlFile, service);
        }
        if (control.die) // ends as a crash would: no answer, no clean-up
            kill(getpid(), SIGKILL);
        if (closeAsked.exchange(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the answer leaves first
            control.closed = 1;
        }
        if (control.closed && listening) {
            service.Stop();
            listening = false;
        } else if (!control.closed && !listening) {
            // Another program may hold the freed port for a moment (a test probing for free ports).
            int started = service.Start(static_cast<unsigned short>(port));
            for (int attempt = 0; attempt < 60 && !started; ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                started = service.Start(static_cast<unsigned short>(port));
            }
            if (!started) {
                fprintf(stderr, "cannot listen on %s port %d again\n", address.c_str(), port);
                return 3;
            }
            listening = true;
        }
    }
    if (exitAsked) // let the answer to the exit command leave first
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    service.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    Arguments args;
    if (!ParseArguments(argc, argv, args)) {
        fprintf(stderr, "usage: %s /install|/execute -ip=<address> -port=<port> [options] | /uninstall\n",
                argv[0]);
        return 2;
    }
    if (args.action == "/install")
        return Install(args);
    if (args.action == "/uninstall")
        return Uninstall();
    if (args.action == "/execute")
        return Execute(args);
    fprintf(stderr, "unknown action %s\n", args.action.c_str());
    return 2;
}
