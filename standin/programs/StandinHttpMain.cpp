// brisq-standin-http: runs the file and picture server or the SMS/domain API on loopback until
// stopped, for trying the console without the outside servers.
//   brisq-standin-http files <root> [port] [cert.pem key.pem]
//   brisq-standin-http cloudapi <access-key-id> [port] [cert.pem key.pem]   (secret from
//   BRISQ_STANDIN_SECRET)
#include "standin/StandinCloudApiServer.h"
#include "standin/StandinFileServer.h"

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
        fprintf(stderr, "usage: %s files <root> [port] [cert key] | cloudapi <key-id> [port] [cert key]\n",
                argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    unsigned short port = argc > 3 ? static_cast<unsigned short>(std::atoi(argv[3])) : 0;
    std::string cert = argc > 5 ? argv[4] : "";
    std::string key = argc > 5 ? argv[5] : "";
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    if (mode == "files") {
        CStandinFileServer server(argv[2]);
        if (!server.Start(port, cert, key)) {
            fprintf(stderr, "cannot listen\n");
            return 3;
        }
        printf("%u\n", server.Port());
        fflush(stdout);
        while (!g_stop) {
            pause();
        }
        return 0;
    }
    if (mode == "cloudapi") {
        const char* secret = getenv("BRISQ_STANDIN_SECRET");
        if (secret == nullptr || *secret == 0) {
            fprintf(stderr, "BRISQ_STANDIN_SECRET is not set\n");
            return 2;
        }
        CStandinCloudApiServer server;
        server.AddAccessKey(argv[2], secret);
        if (!server.Start(port, cert, key)) {
            fprintf(stderr, "cannot listen\n");
            return 3;
        }
        printf("%u\n", server.Port());
        fflush(stdout);
        while (!g_stop) {
            pause();
        }
        return 0;
    }
    fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
