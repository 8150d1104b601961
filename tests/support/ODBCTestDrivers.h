#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// The build's program folder, where the ODBC driver links of the system's file names live.
std::filesystem::path TestProgramFolder();

// A driver of a private ODBC driver list: its name and its library in the program folder.
struct ODBCTestDriver {
    std::wstring name;
    std::string library;
};

// Makes a private ODBC driver list in a folder and lists the drivers in it, before any test makes
// an ODBC handle: once unixODBC has made an empty driver list, a later registration finds no driver
// section to add to. The folder is asked for when the test program starts its tests.
class CODBCDriverListEnvironment : public ::testing::Environment {
public:
    CODBCDriverListEnvironment(std::function<std::filesystem::path()> folder,
                               std::vector<ODBCTestDriver> drivers);
    void SetUp() override;

private:
    std::function<std::filesystem::path()> m_folder;
    std::vector<ODBCTestDriver> m_drivers;
};

// A fresh file path in a folder: the stem, a number counted for the test program, the extension.
std::filesystem::path NewNumberedPath(const std::filesystem::path& folder, const std::string& stem,
                                      const std::string& extension);
