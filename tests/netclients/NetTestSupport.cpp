#include "tests/netclients/NetTestSupport.h"

#include <filesystem>

void AnswerRaw(CStandinHttpServer& server, const std::string& raw, std::vector<size_t> splitAt,
               int pauseMillis) {
    server.SetHandler([raw, splitAt, pauseMillis](const StandinHttpRequest&, StandinHttpResponse& response) {
        response.useRaw = true;
        response.raw = raw;
        response.splitAt = splitAt;
        response.pauseMillis = pauseMillis;
    });
}

int CountOpenFds() {
    int count = 0;
    // The iterator's own open directory is listed too, so compare two counts.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}
