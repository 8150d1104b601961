#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "tests/database/DataBaseTestEnv.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string JournalMode(const std::string& file) {
    sqlite3* raw = nullptr;
    std::string mode;
    if (sqlite3_open(file.c_str(), &raw) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    return mode;
}

// A second process writes one row as the payment service does (its own connection, a busy timeout
// of 1 s); its exit code is 0 when the insert committed.
int WriteInOtherProcess(const std::string& file, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open(file.c_str(), &raw);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(raw, 1000);
            rc = sqlite3_exec(raw, "Insert Into Trades(Amount) Values(12.5)", nullptr, nullptr, nullptr);
        }
        sqlite3_close(raw);
        _exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(SharedTradeFile, TheConsoleTurnsTheFileToWalAndItsLongReadsHoldNoWriterUp) {
    const std::string file = dbtest::NewSQLitePath("shared").string();
    {
        // A file as an older console left it: a rollback journal.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw,
                         "PRAGMA journal_mode=DELETE; Create Table Trades(ID Integer Primary Key, Amount "
                         "Real); Insert Into Trades(Amount) Values(1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    ASSERT_EQ(JournalMode(file), "delete");
    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLite);
    ASSERT_EQ(dbtest::OpenSQLite(db, file), 1) << dbtest::LastError(db);
    EXPECT_EQ(JournalMode(file), "wal");

    // A read of the console that lasts longer than the writer's busy timeout: a read transaction
    // held open across the writer's whole insert.
    ASSERT_EQ(db.Execute(L"BEGIN", nullptr), 1) << dbtest::LastError(db);
    std::unique_ptr<CADORecordset> read(db.OpenRecordset(L"Select Count(*) as RowCount From Trades"));
    ASSERT_NE(read, nullptr) << dbtest::LastError(db);
    double seconds = 0;
    EXPECT_EQ(WriteInOtherProcess(file, seconds), 0);
    EXPECT_LT(seconds, 0.5);
    read->Close();
    EXPECT_EQ(db.Execute(L"COMMIT", nullptr), 1);

    // The console sees the row and writes as well.
    EXPECT_EQ(db.Execute(L"Insert Into Trades(Amount) Values(3)", nullptr), 1) << dbtest::LastError(db);
    std::unique_ptr<CADORecordset> after(db.OpenRecordset(L"Select Count(*) as RowCount From Trades"));
    ASSERT_NE(after, nullptr);
    after->MoveFirst();
    int rows = 0;
    after->GetFields()->GetItemByName(L"RowCount")->GetInt(rows);
    EXPECT_EQ(rows, 3);
    after->Close();
    db.Uninit();
}
