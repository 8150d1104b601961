#pragma once

#include "netclients/FtpProtocol.h"

#include <string>

// Progress of an upload: (upload flag, file size, bytes done, bytes of this step, context); a
// result of 0 stops the upload.
using FTPProgressCallback = int (*)(int uploading, int fileSize, int bytesDone, int step, void* context);

// The FTP back end of the file-transfer facade: logs in, stores files (from the start or resumed
// at an offset) in binary mode over active-mode data connections, and makes folders.
class CFTPClientCtrl {
public:
    CFTPClientCtrl() = default;
    // Clears the fields; the control block is the facade's to free.
    virtual ~CFTPClientCtrl();

    // Texts travel as code page 936; a text that cannot, or that holds a CR or LF, is refused.
    int Connect(std::wstring server, unsigned short port, std::wstring user, std::wstring password);
    int UploadFile(std::wstring localPath, std::wstring remotePath, int startOffset);
    int CreateDirectory(std::wstring remotePath);
    // The byte-count callback of the control block; argument is the CFTPClientCtrl.
    static int CountProgress(unsigned long transferred, void* argument);

    int m_initialised = 0;
    FtpControlBlock* m_control = nullptr;
    int m_uploading = 0;
    int m_fileSize = 0;
    int m_bytesDone = 0;
    int m_lastCount = 0;
    FTPProgressCallback m_progressCallback = nullptr;
    void* m_progressContext = nullptr;
};
