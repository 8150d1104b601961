/*
 * Gives a test program its own ODBC driver list through a GoogleTest environment, and supplies the
 * program folder and numbered file paths.
 */
#include "tests/support/ODBCTestDrivers.h"

#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"

#include <atomic>

std::filesystem::path TestProgramFolder() {
    return std::filesystem::path(BRISQ_BINARY_DIR) / "bin";
}

CODBCDriverListEnvironment::CODBCDriverListEnvironment(std::function<std::filesystem::path()> folder,
                                                       std::vector<ODBCTestDriver> drivers)
    : m_folder(std::move(folder)), m_drivers(std::move(drivers)) {}

void CODBCDriverListEnvironment::SetUp() {
    const std::filesystem::path folder = m_folder();
    // The folder must exist and be set before the list is prepared, and the list must be prepared
    // before drivers are registered in it.
    std::filesystem::create_directories(folder);
    SetODBCDriverListFolder(Utf8ToWide(folder.string()));
    PrepareODBCDriverList();
    for (const ODBCTestDriver& driver : m_drivers) {
        RegisterODBCDriver(driver.name, Utf8ToWide((TestProgramFolder() / driver.library).string()));
    }
}

std::filesystem::path NewNumberedPath(const std::filesystem::path& folder, const std::string& stem,
                                      const std::string& extension) {
    // One counter serves all folders and stems; being atomic, it gives threads different numbers.
    static std::atomic<int> counter{0};
    return folder / (stem + "-" + std::to_string(counter++) + extension);
}
