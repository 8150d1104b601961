#pragma once

#include "standin/StandinHttpServer.h"

#include <string>
#include <vector>

// A stand-in that answers every request with the same raw bytes, written in pieces.
void AnswerRaw(CStandinHttpServer& server, const std::string& raw, std::vector<size_t> splitAt = {},
               int pauseMillis = 30);
// Number of open file descriptors of this process.
int CountOpenFds();
