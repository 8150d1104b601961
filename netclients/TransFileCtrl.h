#pragma once

#include <string>

class CHTTPClientCtrl;
class CFTPClientCtrl;
class CBaiduObjectStorageCtrl;
class CHTTPClientINetCtrl;

// Progress of a transfer: (back end's kind, total, done, bytes of this step, context); a result
// of 0 stops the transfer.
using TransFileProgressCallback = int (*)(int, int, int, int, void*);

// Uploads files and makes folders on the operator's file server over one of four transports
// chosen at connection: 0 the socket HTTP client, 1 FTP, 2 object storage, 3 a connect-only check.
class CTransFileCtrl {
public:
    CTransFileCtrl() = default;
    virtual ~CTransFileCtrl();
    CTransFileCtrl(const CTransFileCtrl&) = delete;
    CTransFileCtrl& operator=(const CTransFileCtrl&) = delete;

    int Init();
    int Uninit();
    int Connect(std::wstring server, unsigned short port, int transport, std::wstring user,
                std::wstring password);
    int Disconnect();
    int UploadFile(std::wstring localPath, std::wstring remotePath, int startOffset);
    int CreateDirectory(std::wstring remoteFolder);

    // The back ends report here; the context is the facade.
    static int RelayProgress(int kind, int total, int done, int step, void* context);
    static int RelayProgress(int kind, unsigned total, unsigned done, unsigned step, void* context);

    // Applied to the HTTP, object-storage and connect-only back ends when connecting.
    int m_timeoutMillis = 5000;
    TransFileProgressCallback progressCallback = nullptr;
    void* progressContext = nullptr;

private:
    int m_initialised = 0;
    int m_connected = 0;
    int m_transport = 0;
    CHTTPClientCtrl* m_http = nullptr;
    CFTPClientCtrl* m_ftp = nullptr;
    CBaiduObjectStorageCtrl* m_storage = nullptr;
    CHTTPClientINetCtrl* m_inet = nullptr;
};
