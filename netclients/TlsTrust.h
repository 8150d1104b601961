#pragma once

#include <string>

// Which certificate authorities the TLS clients trust: the system's store always, plus one PEM
// file that the program may add (the test CA of the stand-ins). Safe from any thread.

void SetExtraTrustedCAFile(const std::string& pemFile);
std::string GetExtraTrustedCAFile();
