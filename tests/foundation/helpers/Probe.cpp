// A small program that the process and service tests start:
//   brisq_probe sleep <seconds> [ignore-term]   sleeps (bounded), optionally ignoring SIGTERM
//   brisq_probe echo <file> [args...]           writes its folder and arguments, one a line; exit 7
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0) {
        if (argc >= 4 && std::strcmp(argv[3], "ignore-term") == 0) {
            std::signal(SIGTERM, SIG_IGN);
        }
        const int seconds = std::atoi(argv[2]);
        for (int i = 0; i < seconds * 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "echo") == 0) {
        std::ofstream out(argv[2]);
        char folder[4096];
        out << (getcwd(folder, sizeof(folder)) ? folder : "?") << "\n";
        for (int i = 3; i < argc; ++i) {
            out << argv[i] << "\n";
        }
        return 7;
    }
    return 2;
}
