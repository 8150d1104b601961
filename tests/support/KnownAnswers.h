#pragma once

#include <map>
#include <string>
#include <vector>

// One line of a known-answer file under tests/vectors: "<kind> name=hex name=hex ...", made by an
// implementation that shares no code with the console.
struct KnownAnswer {
    std::string kind;
    std::map<std::string, std::string> fields; // as written (hexadecimal or a small integer)

    // The bytes of a hexadecimal field (texts are their UTF-8 bytes); fails the test when absent.
    std::string Bytes(const std::string& name) const;
    int Int(const std::string& name) const;
};

// Every line of the given kind from tests/vectors/<file>; fails the test when the file is missing
// or holds none.
std::vector<KnownAnswer> LoadKnownAnswers(const std::string& file, const std::string& kind);
