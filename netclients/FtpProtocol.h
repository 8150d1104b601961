#pragma once

#include <string>

// The FTP control dialogue and active-mode data connections over blocking sockets: the routines
// under the FTP back end of the file-transfer facade. Every routine returns 1 or 0; failures leave
// a text in the block's reply text and name the failed step on the standard error stream.

// Byte-count callback of a transfer: the bytes of the transfer so far and the block's argument;
// a result of 0 stops the transfer.
using FtpByteCountCallback = int (*)(unsigned long transferred, void* argument);

constexpr int kFtpDirectionControl = 0;
constexpr int kFtpDirectionWrite = 2;
constexpr int kFtpModeActive = 2;
constexpr int kFtpKindStore = 1;
constexpr int kFtpKindResumedStore = 2;
constexpr int kFtpDefaultTimeoutMillis = 30000;

// One connection, control or data; zero-filled when made.
struct FtpControlBlock {
    char* put = nullptr; // read position in the buffer
    char* get = nullptr; // end of the bytes read
    int socket = 0;      // 0 when none
    int available = 0;
    int freeSpace = 0;
    char* buffer = nullptr; // 1024 bytes on a control connection
    int direction = kFtpDirectionControl;
    FtpControlBlock* controlLink = nullptr; // of a data connection: its control connection
    int mode = 0;
    FtpByteCountCallback byteCountCallback = nullptr;
    void* callbackArgument = nullptr;
    unsigned long bytesTransferred = 0;
    unsigned long byteCountStep = 0;
    unsigned long bytesSinceReport = 0;
    char replyText[256] = {};
    unsigned long restartOffset = 0;
    // Bounds the connect, every reply and send, and the wait for the server's data connection.
    int timeoutMillis = kFtpDefaultTimeoutMillis;
};

int FtpNewControlBlock(FtpControlBlock** holder);
int FtpResetControlBlock(FtpControlBlock** holder);
// Frees the buffer and the block; the holder becomes null.
int FtpFreeControlBlock(FtpControlBlock** holder);
int FtpOpenControl(const char* ipText, FtpControlBlock* control, unsigned short port);
// Refuses a command that holds a CR or LF: a value must never add a command of its own.
int FtpSendCommand(FtpControlBlock* control, const char* command, char expected);
int FtpReadReply(FtpControlBlock* connection, char expected);
int FtpLoginUser(FtpControlBlock* control, const char* user, const char* password);
int FtpOpenTransfer(FtpControlBlock* control, const char* remotePath, int kind, char type,
                    FtpControlBlock** data);
int FtpOpenActiveData(FtpControlBlock* control, const char* command, char type, int direction,
                      FtpControlBlock** data);
// Accepts only a data connection from the control connection's peer.
int FtpAcceptData(FtpControlBlock* control, FtpControlBlock* data);
int FtpCloseData(FtpControlBlock* data, FtpControlBlock* control);
// The local path is the file system's (UTF-8) path; the remote path goes on the wire as given.
// 1 only when every byte of the file went out and the server confirmed the transfer.
int FtpPutFile(FtpControlBlock* control, const std::string& localPath, const char* remotePath,
               unsigned long startOffset, char type);
int FtpTransferFile(FtpControlBlock* control, const std::string& localPath, const char* remotePath, int kind,
                    char type);
int FtpMakeDirectory(FtpControlBlock* control, const char* path);
int FtpQuitControl(FtpControlBlock* control);
