// BrisqPayService: the local payment service as a loopback stand-in.
//   BrisqPayService /install -ip=<address> -port=<port> [options]   records the service
//   BrisqPayService /execute -ip=<address> -port=<port> [options]   serves until exit or SIGTERM
//   BrisqPayService /uninstall                                      removes the service record
// Options (kept in the service record by /install):
//   -certificate=<text>        only this login certificate is accepted
//   -transfer-states=51,51,53  states a transfer goes through on its queries
//   -transfer-limit=<yuan>     transfers of this amount or more are refused
//   -demo-merchant=<id> -demo-trades=<n>   paid trades of today for that merchant
// Fault switches: -fault-wrong-command, -fault-wrong-echo, -fault-bad-md5, -fault-status=<code>,
//   -fault-delay=<ms>, -fault-cut-body=<bytes>, -fault-no-content-length
// It listens on 127.0.0.1 whatever address is given. Exit codes: 0 normal end, 2 bad arguments,
// 3 cannot listen, 4 the service record cannot be written or removed.
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/ServiceTable.h"
#include "platform/SpecialFolders.h"
#include "standin/StandinPaymentService.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

int Install(const Arguments& args) {
    if (PortOf(args) < 0 || args.values.count("ip") == 0) {
        fprintf(stderr, "/install needs -ip=<address> -port=<port>\n");
        return 2;
    }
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

int Execute(const Arguments& args) {
    int port = PortOf(args);
    if (port < 0 || args.values.count("ip") == 0) {
        fprintf(stderr, "/execute needs -ip=<address> -port=<port>\n");
        return 2;
    }
    CStandinPaymentService service;
    auto value = [&](const char* name) {
        auto it = args.values.find(name);
        return it == args.values.end() ? std::string() : it->second;
    };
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
    service.SetExitCallback([&exitAsked] { exitAsked = true; });
    if (!service.Start(static_cast<unsigned short>(port))) {
        fprintf(stderr, "cannot listen on port %d\n", port);
        return 3;
    }
    while (!g_stop && !exitAsked)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
