/*
 * Reads known-answer vectors from text files in the source tree and turns them into values a test
 * can compare with. LoadKnownAnswers keeps the lines of one kind and stores their fields as text;
 * Bytes and Int convert a field only when a test asks for it. Missing fields and empty results are
 * reported as GoogleTest failures.
 */
#include "tests/support/KnownAnswers.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

std::string KnownAnswer::Bytes(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end() || it->second.size() % 2 != 0) {
        ADD_FAILURE() << kind << ": no hexadecimal field " << name;
        return std::string();
    }
    std::string out;
    for (size_t i = 0; i < it->second.size(); i += 2) {
        // Two digits give one byte, so "0aff" becomes the bytes 0x0A and 0xFF.
        out.push_back(char(std::stoi(it->second.substr(i, 2), nullptr, 16)));
    }
    return out;
}

int KnownAnswer::Int(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) {
        ADD_FAILURE() << kind << ": no field " << name;
        return -1;
    }
    return std::stoi(it->second);
}

std::vector<KnownAnswer> LoadKnownAnswers(const std::string& file, const std::string& kind) {
    std::vector<KnownAnswer> answers;
    std::ifstream in(SourcePath("tests/vectors/" + file));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        KnownAnswer answer;
        if (!(words >> answer.kind) || answer.kind != kind) {
            continue;
        }
        std::string word;
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq != std::string::npos) {
                // The first "=" splits the word, and a name given twice keeps its last value.
                answer.fields[word.substr(0, eq)] = word.substr(eq + 1);
            }
        }
        answers.push_back(std::move(answer));
    }
    EXPECT_FALSE(answers.empty()) << "no " << kind << " lines in tests/vectors/" << file;
    return answers;
}
