#pragma once

#include "database/DataBaseCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// What every database test shares: a private ODBC driver list in a temporary folder (set before
// the first ODBC handle), the program folder of the build with its driver links, and helpers to
// open a SQLite file or the test run's MariaDB server.
namespace dbtest {

std::filesystem::path ProgramFolder();
std::filesystem::path TempRoot();
// A fresh file path in the test program's temporary folder.
std::filesystem::path NewSQLitePath(const std::string& stem);

extern const wchar_t* const kSQLiteDriver;
extern const wchar_t* const kMySQLDriver;

// Opens the connection on a SQLite file (created when missing). 1 on success.
int OpenSQLite(CDataBaseCtrl& db, const std::filesystem::path& file);
// Opens the connection on a fresh database of the MariaDB server and switches to it.
int OpenMariaDb(CDataBaseCtrl& db, std::wstring* databaseName = nullptr);

} // namespace dbtest

namespace dbtest {

// Opens db on a fresh SQLite file (kind 2) or a fresh MariaDB database (kind 4).
int OpenDialect(CDataBaseCtrl& db, int kind);
std::string DialectName(int kind);
std::string LastError(CDataBaseCtrl& db);

// A test run once a dialect (the parameter, as for OpenDialect) on a freshly opened connection.
class DialectTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_db.Init(GetParam());
        ASSERT_EQ(OpenDialect(m_db, GetParam()), 1) << LastError(m_db);
    }
    void TearDown() override { m_db.Uninit(); }
    CDataBaseCtrl m_db;
};

} // namespace dbtest
