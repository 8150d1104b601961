/*
 * Puts the facade's upload, login and folder calls onto the FTP protocol functions. Each call
 * first checks that the client is initialised and has a control block, then converts its texts,
 * and works on the one connection held in m_control, so Connect has to succeed first. During an
 * upload the transfer loop reports through CountProgress.
 */
#include "netclients/FTPClientCtrl.h"

#include "foundation/FileHelpers.h"
#include "foundation/TextHelpers.h"
#include "netclients/NetHelpers.h"

namespace {

// Code page 936 bytes of a text that may go into a command; 0 for an unconvertible text or one with
// a line break.
int ToCommandText(const std::wstring& text, std::string& narrow) {
    // FTP ends a command at a line break, so a text holding one would be cut into two commands.
    if (text.find_first_of(L"\r\n") != std::wstring::npos) {
        return 0;
    }
    return ToCodePage936(text, narrow);
}

} // namespace

CFTPClientCtrl::~CFTPClientCtrl() {
    m_initialised = 0;
    m_control = nullptr;
    m_progressCallback = nullptr;
    m_progressContext = nullptr;
}

int CFTPClientCtrl::Connect(std::wstring server, unsigned short port, std::wstring user,
                            std::wstring password) {
    if (!m_initialised || m_control == nullptr) {
        return 0;
    }
    std::string narrowServer;
    std::string narrowUser;
    std::string narrowPassword;
    if (!ToCommandText(server, narrowServer) || !ToCommandText(user, narrowUser) ||
        !ToCommandText(password, narrowPassword)) {
        return 0;
    }
    m_control->mode = kFtpModeActive;
    // The login is tried only when the connection stands and the server has greeted.
    int ok = FtpOpenControl(narrowServer.c_str(), m_control, port) &&
             FtpLoginUser(m_control, narrowUser.c_str(), narrowPassword.c_str());
    std::fill(narrowPassword.begin(), narrowPassword.end(), '\0');
    return ok ? 1 : 0;
}

int CFTPClientCtrl::UploadFile(std::wstring localPath, std::wstring remotePath, int startOffset) {
    if (!m_initialised || m_control == nullptr || startOffset < 0) {
        return 0;
    }
    m_uploading = 1;
    int size = 0;
    if (!GetFileLength(localPath, size)) {
        return 0;
    }
    std::string narrowRemote;
    if (!ToCommandText(remotePath, narrowRemote)) {
        return 0;
    }
    m_fileSize = size;
    // A resumed upload counts from its offset, while m_lastCount starts at 0 because the transfer
    // counts only the bytes it sends itself.
    m_bytesDone = startOffset;
    m_lastCount = 0;
    return FtpPutFile(m_control, WideToUtf8(localPath), narrowRemote.c_str(),
                      static_cast<unsigned long>(startOffset), 'I');
}

int CFTPClientCtrl::CreateDirectory(std::wstring remotePath) {
    if (!m_initialised || m_control == nullptr) {
        return 0;
    }
    std::string narrow;
    if (!ToCommandText(remotePath, narrow)) {
        return 0;
    }
    return FtpMakeDirectory(m_control, narrow.c_str());
}

// Turns the running total into steps. Resumed at 5000, totals of 1024 and 2048 give two steps of
// 1024 and m_bytesDone of 6024, then 7048. Without a callback the result 1 lets the transfer go
// on.
int CFTPClientCtrl::CountProgress(unsigned long transferred, void* argument) {
    auto* self = static_cast<CFTPClientCtrl*>(argument);
    if (self == nullptr) {
        return 1;
    }
    int step = static_cast<int>(transferred) - self->m_lastCount;
    self->m_bytesDone += step;
    self->m_lastCount = static_cast<int>(transferred);
    if (self->m_progressCallback != nullptr) {
        return self->m_progressCallback(self->m_uploading, self->m_fileSize, self->m_bytesDone, step,
                                        self->m_progressContext);
    }
    return 1;
}
