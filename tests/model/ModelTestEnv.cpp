#include "tests/model/ModelTestEnv.h"

#include "database/DataBaseCtrl.h"
#include "foundation/TextHelpers.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace modeltest {

static CTempFolder& Root() {
    static CTempFolder folder("brisq-modeltest");
    return folder;
}

std::filesystem::path TempRoot() {
    return Root().Path();
}

std::wstring ProgramPath() {
    return Utf8ToWide(TestProgramFolder().string()) + L"/";
}

std::filesystem::path NewSQLitePath(const std::string& stem) {
    return NewNumberedPath(Root().Path(), stem, ".sqlite");
}

int OpenEngine(CDataBaseEngine& engine, const std::filesystem::path& file, unsigned accountId) {
    if (!engine.Init(ProgramPath(), ProgramPath() + L"Resource/")) {
        ADD_FAILURE() << "engine init";
        return 0;
    }
    if (!engine.RegisterSQLiteDriver()) {
        ADD_FAILURE() << "driver registration";
        return 0;
    }
    std::wstring error;
    if (!engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                     Utf8ToWide(file.string()), accountId, &error)) {
        ADD_FAILURE() << "opening " << file << ": " << WideToUtf8(error);
        return 0;
    }
    return 1;
}

namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CODBCDriverListEnvironment(
    [] { return Root().Path() / "odbc"; }, {{CDataBaseEngine::kSQLiteDriverName, "sqlite3odbc.so"}}));

} // namespace

} // namespace modeltest
