#include "tests/model/ModelTestEnv.h"

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"

#include <atomic>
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
    return Utf8ToWide((std::filesystem::path(BRISQ_BINARY_DIR) / "bin").string()) + L"/";
}

std::filesystem::path NewSQLitePath(const std::string& stem) {
    static std::atomic<int> counter{0};
    return Root().Path() / (stem + "-" + std::to_string(counter++) + ".sqlite");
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

// The driver list lives in the test's own folder, chosen before any ODBC handle is made.
class DriverListEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::filesystem::create_directories(Root().Path() / "odbc");
        SetODBCDriverListFolder(Utf8ToWide((Root().Path() / "odbc").string()));
        PrepareODBCDriverList();
        // Listed before the first ODBC handle: once unixODBC has made an empty driver list, the
        // engine's own registration finds no driver section to add to.
        RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, ProgramPath() + L"sqlite3odbc.so");
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DriverListEnvironment);

} // namespace

} // namespace modeltest
