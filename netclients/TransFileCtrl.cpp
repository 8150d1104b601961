/*
 * Routes uploads and folder creation to the back end that Connect was told to use. Init builds all
 * four back ends and points their progress callbacks at RelayProgress, with the facade as context.
 * Connect stores the transport number and its result, and the later calls switch on that number.
 * Uninit frees whatever exists, so it serves a half-finished Init, the destructor and a repeated
 * call alike.
 */
#include "netclients/TransFileCtrl.h"

#include "netclients/BaiduObjectStorageCtrl.h"
#include "netclients/FTPClientCtrl.h"
#include "netclients/HTTPClientCtrl.h"
#include "netclients/HTTPClientINetCtrl.h"

CTransFileCtrl::~CTransFileCtrl() {
    Uninit();
}

// Without a facade or a listener the answer is 1, so the transfer goes on; a listener's result is
// reduced to 0 or 1.
int CTransFileCtrl::RelayProgress(int kind, int total, int done, int step, void* context) {
    auto* self = static_cast<CTransFileCtrl*>(context);
    if (self == nullptr || self->progressCallback == nullptr) {
        return 1;
    }
    return self->progressCallback(kind, total, done, step, self->progressContext) == 0 ? 0 : 1;
}

// Serves back ends that count in unsigned. The casts to a callback type in Init pick the overload.
int CTransFileCtrl::RelayProgress(int kind, unsigned total, unsigned done, unsigned step, void* context) {
    return RelayProgress(kind, static_cast<int>(total), static_cast<int>(done), static_cast<int>(step),
                         context);
}

// A call while initialised changes nothing. The flag is set last, so a failed step leaves it 0
// after Uninit has freed the earlier back ends.
int CTransFileCtrl::Init() {
    if (m_initialised) {
        return 1;
    }
    m_http = new CHTTPClientCtrl();
    if (!m_http->Create(0)) {
        Uninit();
        return 0;
    }
    m_http->progressCallback = static_cast<HTTPProgressCallback>(&CTransFileCtrl::RelayProgress);
    m_http->progressContext = this;

    m_ftp = new CFTPClientCtrl();
    if (!FtpNewControlBlock(&m_ftp->m_control)) {
        Uninit();
        return 0;
    }
    m_ftp->m_control->byteCountStep = 4096;
    // CountProgress gets the FTP client as its argument, whereas the client's own progress
    // callback gets the facade.
    m_ftp->m_control->byteCountCallback = &CFTPClientCtrl::CountProgress;
    m_ftp->m_control->callbackArgument = m_ftp;
    m_ftp->m_initialised = 1;
    m_ftp->m_progressCallback = static_cast<FTPProgressCallback>(&CTransFileCtrl::RelayProgress);
    m_ftp->m_progressContext = this;

    m_storage = new CBaiduObjectStorageCtrl();
    if (!m_storage->Init()) {
        Uninit();
        return 0;
    }
    m_storage->progressCallback = static_cast<StorageProgressCallback>(&CTransFileCtrl::RelayProgress);
    m_storage->progressContext = this;

    m_inet = new CHTTPClientINetCtrl();
    m_inet->Open();
    m_inet->m_progressCallback = static_cast<TransFileProgressCallback>(&CTransFileCtrl::RelayProgress);
    m_inet->m_progressContext = this;

    m_initialised = 1;
    return 1;
}

// Frees in the reverse order of Init and nulls each pointer, so that a second call finds nothing
// to free.
int CTransFileCtrl::Uninit() {
    m_initialised = 0;
    if (m_inet != nullptr) {
        m_inet->Close();
        delete m_inet;
        m_inet = nullptr;
    }
    if (m_storage != nullptr) {
        m_storage->Uninit();
        delete m_storage;
        m_storage = nullptr;
    }
    if (m_ftp != nullptr) {
        m_ftp->m_initialised = 0;
        // The control block goes first, because the pointer to it lives in the client deleted
        // next.
        FtpFreeControlBlock(&m_ftp->m_control);
        delete m_ftp;
        m_ftp = nullptr;
    }
    if (m_http != nullptr) {
        m_http->Destroy();
        delete m_http;
        m_http = nullptr;
    }
    return 1;
}

int CTransFileCtrl::Connect(std::wstring server, unsigned short port, int transport, std::wstring user,
                            std::wstring password) {
    if (!m_initialised) {
        return 0;
    }
    // Stored before the attempt, so that Disconnect reaches the same back end even after a failed
    // connection.
    m_transport = transport;
    int result = 0;
    switch (transport) {
    case 0:
        m_http->SetTimeout(m_timeoutMillis);
        result = m_http->Connect(server, port);
        break;
    case 1:
        result = m_ftp->Connect(server, port, user, password);
        break;
    case 2:
        if (m_storage->GetHttpClient() != nullptr) {
            m_storage->GetHttpClient()->SetTimeout(m_timeoutMillis);
        }
        result = m_storage->Connect(server, port, user, password);
        break;
    case 3:
        m_inet->SetConnectTimeout(m_timeoutMillis);
        result = m_inet->Connect(server, port, user, password);
        break;
    default:
        return m_connected;
    }
    m_connected = result;
    return result;
}

int CTransFileCtrl::Disconnect() {
    if (!m_initialised) {
        return 1;
    }
    switch (m_transport) {
    case 0:
        m_http->Disconnect();
        break;
    case 1:
        if (m_ftp->m_initialised) {
            FtpQuitControl(m_ftp->m_control);
        }
        break;
    case 2:
        m_storage->Disconnect();
        break;
    case 3:
        m_inet->Disconnect();
        break;
    default:
        break;
    }
    return 1;
}

// FTP and object storage use startOffset; the HTTP transport does not. Transport 3 cannot upload
// and gives 0.
int CTransFileCtrl::UploadFile(std::wstring localPath, std::wstring remotePath, int startOffset) {
    if (!m_initialised || !m_connected) {
        return 0;
    }
    switch (m_transport) {
    case 0:
        return m_http->UploadFileCommand(localPath, remotePath);
    case 1:
        return m_ftp->UploadFile(localPath, remotePath, startOffset);
    case 2:
        // The storage client takes an unsigned offset: without this test, -1 would arrive as
        // 4294967295.
        return startOffset < 0
                   ? 0
                   : m_storage->UploadFile(localPath, remotePath, static_cast<unsigned>(startOffset));
    default:
        return 0;
    }
}

// Transport 3 has no folder command, so it falls to the default and gives 0.
int CTransFileCtrl::CreateDirectory(std::wstring remoteFolder) {
    if (!m_initialised || !m_connected) {
        return 0;
    }
    switch (m_transport) {
    case 0:
        return m_http->CreateDirectoryCommand(remoteFolder);
    case 1:
        return m_ftp->CreateDirectory(remoteFolder);
    case 2:
        return m_storage->CreateFolder(remoteFolder);
    default:
        return 0;
    }
}
