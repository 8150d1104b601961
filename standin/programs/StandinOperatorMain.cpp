// brisq-standin-operator: runs the operator's account-authentication and support servers on
// loopback until stopped, for trying the console without the outside servers.
//   brisq-standin-operator <account-port> <support-port> [session-mode 0-8]
// Port 0 takes a free port. One line "account <port>" and one line "support <port>" are printed
// once both listen. BRISQ_STANDIN_ACCOUNT="<mobile>:<password>" adds an account at start.
#include "foundation/TextHelpers.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinSupportServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <account-port> <support-port> [session-mode 0-8]\n", argv[0]);
        return 2;
    }
    int accountPort = std::atoi(argv[1]);
    int supportPort = std::atoi(argv[2]);
    int mode = argc > 3 ? std::atoi(argv[3]) : 6;
    if (accountPort < 0 || accountPort > 65535 || supportPort < 0 || supportPort > 65535 || mode < 0 ||
        mode > 8) {
        fprintf(stderr, "ports must be 0 to 65535 and the mode 0 to 8\n");
        return 2;
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    CStandinAccountAuthServer account;
    CStandinSupportServer support;
    account.SetSessionMode(mode);
    if (const char* seed = getenv("BRISQ_STANDIN_ACCOUNT")) {
        std::string text = seed;
        size_t colon = text.find(':');
        if (colon != std::string::npos) {
            account.AddAccount(Utf8ToWide(text.substr(0, colon)), Utf8ToWide(text.substr(colon + 1)),
                               L"Merchant");
        }
    }
    if (!account.Start(static_cast<unsigned short>(accountPort)) ||
        !support.Start(static_cast<unsigned short>(supportPort))) {
        fprintf(stderr, "cannot listen\n");
        return 3;
    }
    printf("account %u\nsupport %u\n", account.Port(), support.Port());
    fflush(stdout);
    while (!g_stop) {
        pause();
    }
    return 0;
}
