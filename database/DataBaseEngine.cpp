/*
 * Opens one local database of the wanted kind, makes it when it is missing, and keeps a second
 * connection for work on another thread. Open drops the worker connection, connects, finds or
 * creates the database with its settings table, and stores the settings under m_workerLock when
 * all of that has worked. WithWorkerConnection builds its own connection from those stored
 * settings on first use. Init has to succeed before Open does anything, and m_open tells the
 * worker whether the settings may be used.
 */
#include "database/DataBaseEngine.h"

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "database/SystemConfigTable.h"
#include "foundation/TextHelpers.h"

#include <filesystem>

CDataBaseEngine::CDataBaseEngine() = default;

CDataBaseEngine::~CDataBaseEngine() = default;

// Locks m_workerLock, a mutex that is not recursive, so the caller must not hold it. m_open is not
// touched here.
void CDataBaseEngine::ResetSettings() {
    std::lock_guard<std::mutex> guard(m_workerLock);
    m_kind = 0;
    m_port = 0;
    m_driverName.clear();
    m_serverAddress.clear();
    m_userName.clear();
    m_password.clear();
    m_dataBaseName.clear();
}

int CDataBaseEngine::Init(std::wstring programPath, std::wstring resourcePath) {
    m_programPath = std::move(programPath);
    m_resourcePath = std::move(resourcePath);
    m_kind = 0;
    // The connection is built before the table object, because that object is given the engine and
    // reaches the connection through it.
    m_connection = std::make_unique<CDataBaseCtrl>();
    m_connection->Init(0);
    m_systemConfig = std::make_unique<CSystemConfigTable>();
    if (!m_systemConfig->Init(this)) {
        return 0;
    }
    m_initialised = 1;
    return 1;
}

int CDataBaseEngine::Uninit() {
    CloseWorkerConnection();
    m_initialised = 0;
    m_open = 0;
    ResetSettings();
    // The table object goes before the connection it works on.
    if (m_systemConfig != nullptr) {
        m_systemConfig->Uninit();
        m_systemConfig.reset();
    }
    if (m_connection != nullptr) {
        m_connection->Uninit();
        m_connection.reset();
    }
    return 1;
}

int CDataBaseEngine::RegisterDriver(const wchar_t* name, const wchar_t* file) {
    const std::wstring path = m_programPath + file;
    int registered = 0;
    IsODBCDriverRegistered(name, path, registered);
    // Any answer but 1 removes the entry and writes it again with the path under the present
    // program folder, so an entry that no longer fits is replaced rather than kept.
    if (registered == 1) {
        return 1;
    }
    RemoveODBCDriver(name);
    return RegisterODBCDriver(name, path);
}

int CDataBaseEngine::RegisterSQLiteDriver() {
    return RegisterDriver(kSQLiteDriverName, kSQLiteDriverFile);
}

int CDataBaseEngine::RegisterMySQLDriver() {
    return RegisterDriver(kMySQLDriverName, kMySQLDriverFile);
}

int CDataBaseEngine::RegisterSQLServerDriver() {
    // FreeTDS is named by its file in the connection string: no entry is needed.
    return 1;
}

int CDataBaseEngine::Open(int kind, std::wstring driverName, std::wstring serverAddress, int port,
                          std::wstring userName, std::wstring password, std::wstring dataBaseName,
                          unsigned accountId, std::wstring* errorText) {
    if (!m_initialised) {
        return 0;
    }
    // The worker's connection belongs to the database opened before.
    CloseWorkerConnection();
    bool exists = true;
    // The empty database copied for this open; removed again when the open fails, so that the next
    // start does not find a database without its tables.
    std::string copiedFile;
    std::wstring connectString;
    if (kind == DataBaseKind_SQLite) {
        const std::string path = WideToUtf8(dataBaseName);
        std::error_code ec;
        // The error_code overloads report a failure without throwing. copiedFile is set only when
        // the copy worked, so a failed open deletes a file made here and never one that was there
        // before.
        if (!path.empty() && !std::filesystem::exists(path, ec)) {
            if (std::filesystem::copy_file(WideToUtf8(m_resourcePath + kEmptySQLiteFile), path,
                                           std::filesystem::copy_options::overwrite_existing, ec)) {
                copiedFile = path;
            }
            exists = false;
        }
    }
    connectString =
        MakeConnectString(kind, driverName, serverAddress, port, userName, password, dataBaseName);
    // The error text is fetched before Close, while it still belongs to the call that failed. The
    // copied file is removed after Close, when the connection no longer uses it.
    auto fail = [&](bool close) {
        if (errorText != nullptr) {
            m_connection->GetLastErrorText(*errorText);
        }
        // Never left open on the server's first database after a failed switch.
        if (close || !copiedFile.empty()) {
            m_connection->Close();
        }
        if (!copiedFile.empty()) {
            std::error_code ec;
            std::filesystem::remove(copiedFile, ec);
        }
        ResetSettings();
        return 0;
    };
    m_connection->SetKind(kind);
    if (!m_connection->Open(connectString)) {
        return fail(false);
    }
    const bool serverKind = kind != DataBaseKind_SQLite;
    if (serverKind) {
        exists = m_connection->DataBaseExists(dataBaseName) == 1;
    }
    if (!exists) {
        if (!CreateNewDataBase(kind, dataBaseName, accountId)) {
            // For SQLite this passes false, yet the connection is still closed when a file was
            // copied, because fail also looks at copiedFile.
            return fail(serverKind);
        }
    } else {
        if (serverKind && !m_connection->UseDataBase(dataBaseName)) {
            return fail(true);
        }
        // A database whose settings table was never made (left by an open that failed half-way) is
        // completed as a new one would be.
        if (!m_connection->TableExists(kSystemConfigTable) && !m_systemConfig->Create(accountId)) {
            return fail(true);
        }
    }
    m_systemConfig->Open();
    // The worker thread reads these fields under the same lock, so it sees either the old state or
    // the complete new one.
    std::lock_guard<std::mutex> guard(m_workerLock);
    m_kind = kind;
    m_driverName = driverName;
    m_serverAddress = serverAddress;
    m_port = port;
    m_userName = userName;
    m_password = password;
    m_dataBaseName = dataBaseName;
    m_open = 1;
    return 1;
}

int CDataBaseEngine::CreateNewDataBase(int kind, std::wstring dataBaseName, unsigned accountId) {
    if (kind != DataBaseKind_SQLite) {
        if (!m_connection->CreateDataBase(dataBaseName)) {
            return 0;
        }
        // The connection starts in the server's own database; without this switch the settings
        // table would be created there.
        if (!m_connection->UseDataBase(dataBaseName)) {
            return 0;
        }
    }
    return m_systemConfig->Create(accountId) ? 1 : 0;
}

int CDataBaseEngine::CloseDataBase() {
    if (!m_initialised) {
        return 0;
    }
    CloseWorkerConnection();
    {
        std::lock_guard<std::mutex> guard(m_workerLock);
        m_open = 0;
    }
    m_systemConfig->Close();
    m_connection->Close();
    return 1;
}

std::wstring CDataBaseEngine::MakeConnectString(int kind, const std::wstring& driverName,
                                                const std::wstring& serverAddress, int port,
                                                const std::wstring& userName, const std::wstring& password,
                                                const std::wstring& dataBaseName) const {
    if (kind == DataBaseKind_SQLite) {
        return CDataBaseCtrl::MakeSQLiteConnectString(driverName, dataBaseName, password);
    }
    if (kind == DataBaseKind_SQLServer) {
        // A server connection starts in a database that every server has, since the wanted one may
        // not exist yet. Open switches to it afterwards with UseDataBase.
        return CDataBaseCtrl::MakeSQLServerConnectString(serverAddress, port, userName, password, L"master");
    }
    if (kind == DataBaseKind_MySQL) {
        return CDataBaseCtrl::MakeMySQLConnectString(driverName, serverAddress, port, userName, password,
                                                     L"mysql");
    }
    return std::wstring();
}

// Waits for a running WithWorkerConnection call to end, as that holds the lock throughout. Calling
// this from inside its fn would deadlock.
void CDataBaseEngine::CloseWorkerConnection() {
    std::lock_guard<std::mutex> guard(m_workerLock);
    if (m_worker != nullptr) {
        m_worker->Uninit();
        m_worker.reset();
    }
}

int CDataBaseEngine::WithWorkerConnection(const std::function<int(CDataBaseCtrl& connection)>& fn,
                                          std::wstring* errorText) {
    std::lock_guard<std::mutex> guard(m_workerLock);
    if (!m_initialised || !m_open) {
        return 0;
    }
    // A worker whose connection was lost is replaced in the same way as one that was never opened.
    if (m_worker == nullptr || !m_worker->IsOpen()) {
        auto worker = std::make_unique<CDataBaseCtrl>();
        worker->Init(m_kind);
        // SQLite names its file in the connection string, so only the server kinds need
        // UseDataBase. The worker is stored after both steps succeed; a failed one is dropped and
        // the next call tries afresh.
        const bool opened = worker->Open(MakeConnectString(m_kind, m_driverName, m_serverAddress, m_port,
                                                           m_userName, m_password, m_dataBaseName)) &&
                            (m_kind == DataBaseKind_SQLite || worker->UseDataBase(m_dataBaseName));
        if (!opened) {
            if (errorText != nullptr) {
                worker->GetLastErrorText(*errorText);
            }
            worker->Uninit();
            return 0;
        }
        m_worker = std::move(worker);
    }
    // fn runs with m_workerLock held, so it must not call Open, CloseDataBase, Uninit or
    // WithWorkerConnection of this engine.
    return fn(*m_worker);
}
