#pragma once

#include "database/DataBaseEngine.h"

#include <filesystem>
#include <string>

// What the model tests share: a private ODBC driver list (set before the first ODBC handle) and a
// database engine opened on a fresh SQLite file with its default SystemConfig rows.
namespace modeltest {

std::filesystem::path TempRoot();
std::wstring ProgramPath();
// A fresh SQLite file path in the test program's temporary folder.
std::filesystem::path NewSQLitePath(const std::string& stem);
// Inits the engine and opens (creating) a SQLite database for the account; 1 on success.
int OpenEngine(CDataBaseEngine& engine, const std::filesystem::path& file, unsigned accountId);

} // namespace modeltest
