/*
 * Speaks the client side of FTP over plain sockets: it opens and logs in a control connection,
 * stores files over active-mode data connections and makes folders. FtpNewControlBlock comes
 * first, then FtpOpenControl and FtpLoginUser; after that FtpPutFile runs a whole upload through
 * FtpOpenTransfer, StreamFile and FtpCloseData. Commands and replies must alternate strictly, so
 * each command reads its reply, and a data connection that was opened also owes a final one. The
 * control block carries the state between calls: socket, read buffer, restart offset, callback
 * settings and replyText, which holds the last server line or a local error text.
 */
#include "netclients/FtpProtocol.h"

#include "foundation/NetworkEnvironment.h"

#include <openssl/crypto.h>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kControlBufferSize = 1024;
constexpr int kCommandBufferSize = 256;
constexpr size_t kTransferBlock = 1024;

void ReportError(const char* step) {
    perror(step);
}

// Local errors go into the same field as the server's replies, so callers find the reason for a
// failure in one place. Longer texts are cut to fit.
void SetReplyText(FtpControlBlock* block, const char* text) {
    std::snprintf(block->replyText, sizeof(block->replyText), "%s", text);
}

// In this code 0 stands for "no socket". Setting it after the close makes a second call do
// nothing.
void CloseSocketFd(int& fd) {
    if (fd > 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    fd = 0;
}

// Bounds each later send and recv on its own, not a whole transfer. 2500 ms becomes 2 seconds and
// 500000 microseconds.
void SetSocketTimeouts(int fd, int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

int MillisLeft(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    // A negative time-out would make poll wait without limit, so a deadline already passed counts
    // as 0.
    return left < 0 ? 0 : static_cast<int>(left);
}

// Connects a blocking socket within the time-out; errno tells the cause of a failure.
int ConnectWithin(int fd, const sockaddr_in& address, int milliseconds) {
    // The socket is made non-blocking for the attempt, so that poll can limit the wait; the former
    // flags are put back before returning.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return 0;
    }
    int ok = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        ok = 1;
    } else if (errno == EINPROGRESS) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            pollfd pfd{fd, POLLOUT, 0};
            // The time left is worked out anew on each pass, so interruptions by signals do not
            // lengthen the wait.
            int rc = poll(&pfd, 1, MillisLeft(deadline));
            if (rc < 0 && errno == EINTR) {
                continue;
            }
            if (rc == 0) {
                // poll does not set errno when time runs out, yet the caller prints the cause from
                // it.
                errno = ETIMEDOUT;
            } else if (rc > 0) {
                int error = 0;
                socklen_t length = sizeof(error);
                // A socket also turns writable when the connection attempt has failed; SO_ERROR
                // tells the two apart.
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                    ok = 1;
                } else {
                    errno = error;
                }
            }
            break;
        }
    }
    // Restoring the flags may overwrite errno, which must still name the cause of the connect
    // failure.
    int saved = errno;
    fcntl(fd, F_SETFL, flags);
    errno = saved;
    return ok;
}

int SendAll(int fd, const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error result instead of a SIGPIPE that could end the process.
        ssize_t n = send(fd, bytes + done, length - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    return 1;
}

// One line into the reply text (at most 255 characters; the rest of a longer line is dropped). A
// CR LF at its end is kept as one LF.
int ReadLine(FtpControlBlock* connection) {
    size_t used = 0;
    char* text = connection->replyText;
    for (;;) {
        // put is the next byte to hand out and get the end of the received bytes. Bytes behind a
        // line stay in the buffer for the next call, since one recv may bring several lines.
        if (connection->put == connection->get) {
            ssize_t n;
            do {
                n = recv(connection->socket, connection->buffer, kControlBufferSize, 0);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                ReportError("read");
            }
            // An error, a time-out or a closed connection empties the buffer and leaves the part
            // of the line read so far as a terminated text.
            if (n <= 0) {
                connection->put = connection->get = connection->buffer;
                connection->available = 0;
                connection->freeSpace = kControlBufferSize;
                text[used] = '\0';
                return 0;
            }
            connection->put = connection->buffer;
            connection->get = connection->buffer + n;
        }
        char c = *connection->put++;
        connection->available = static_cast<int>(connection->get - connection->put);
        connection->freeSpace = kControlBufferSize - connection->available;
        if (c == '\n') {
            // "220 ready" followed by CR LF is stored as "220 ready" and one LF.
            if (used > 0 && text[used - 1] == '\r') {
                --used;
            }
            // One byte is held back for the terminator; a line that already fills the text goes
            // without its LF.
            if (used < sizeof(connection->replyText) - 1) {
                text[used++] = '\n';
            }
            text[used] = '\0';
            return 1;
        }
        if (used < sizeof(connection->replyText) - 1) {
            text[used++] = c;
        }
    }
}

bool HasLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

// The transfer loop of an upload: streams the file in 1024-byte blocks and reports every step.
// 1 only when the whole file went out.
int StreamFile(FILE* file, FtpControlBlock* data) {
    char block[kTransferBlock];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof(block), file);
        // fread gives 0 both at the end and on an error; ferror tells which. An empty file
        // therefore succeeds without a progress report.
        if (n == 0) {
            return std::ferror(file) ? 0 : 1;
        }
        if (!SendAll(data->socket, block, n)) {
            ReportError("write");
            return 0;
        }
        data->bytesTransferred += n;
        // A step of 0 switches reporting off even when a callback is set.
        if (data->byteCountCallback != nullptr && data->byteCountStep != 0) {
            data->bytesSinceReport += n;
            // feof turns true only after a read that came up short: of 2500 bytes, the third block
            // with its 452 bytes sets it. A last short block is thus reported even when the step
            // is not reached.
            bool atEnd = std::feof(file) != 0;
            if (data->bytesSinceReport >= data->byteCountStep || atEnd) {
                data->bytesSinceReport = 0;
                if (!data->byteCountCallback(data->bytesTransferred, data->callbackArgument)) {
                    // Stopped by the caller: the file is stored only when nothing was left.
                    return atEnd ? 1 : 0;
                }
            }
        }
    }
}

// Takes over the open file and closes it on both paths, so the callers must not close it again
// after this call.
int UploadOpenedFile(FtpControlBlock* control, FILE* file, const char* remotePath, int kind, char type) {
    FtpControlBlock* data = nullptr;
    if (!FtpOpenTransfer(control, remotePath, kind, type, &data)) {
        std::fclose(file);
        return 0;
    }
    int complete = StreamFile(file, data);
    std::fflush(file);
    std::fclose(file);
    // The final reply is read in every case so that the dialogue stays in step; a stopped or short
    // upload is still a failure whatever the server answers.
    int closed = FtpCloseData(data, control);
    // Both halves are needed: the file was sent to its end, and the server confirmed it with a 2xx
    // reply.
    return complete && closed ? 1 : 0;
}

} // namespace

// Allocates a control block with its read buffer and resets it. The holder is written only on
// success, and the caller later releases the block with FtpFreeControlBlock.
int FtpNewControlBlock(FtpControlBlock** holder) {
    if (holder == nullptr) {
        return 0;
    }
    InitWinSock(1, 1);
    auto* block = new (std::nothrow) FtpControlBlock();
    char* buffer = block ? static_cast<char*>(std::calloc(1, kControlBufferSize)) : nullptr;
    // Covers both failed allocations, as buffer stays null when the block itself could not be
    // made; deleting a null block does nothing.
    if (buffer == nullptr) {
        delete block;
        ReportError("calloc");
        return 0;
    }
    block->buffer = buffer;
    *holder = block;
    return FtpResetControlBlock(holder);
}

// Sets the block back to its unconnected state. The socket number is dropped without closing it,
// so no connection may be open at this point. The callback settings are cleared too and must be
// set afterwards, while mode and timeoutMillis keep their values.
int FtpResetControlBlock(FtpControlBlock** holder) {
    if (holder == nullptr || *holder == nullptr) {
        return 0;
    }
    FtpControlBlock* block = *holder;
    block->direction = kFtpDirectionControl;
    block->controlLink = nullptr;
    block->byteCountCallback = nullptr;
    block->callbackArgument = nullptr;
    block->bytesTransferred = 0;
    block->byteCountStep = 0;
    block->bytesSinceReport = 0;
    block->restartOffset = 0;
    block->socket = 0;
    block->put = block->get = block->buffer;
    block->available = 0;
    block->freeSpace = kControlBufferSize;
    return 1;
}

// Closes the connection and releases buffer and block. The holder is set to null, so a second call
// finds nothing to do and also returns 1.
int FtpFreeControlBlock(FtpControlBlock** holder) {
    if (holder == nullptr || *holder == nullptr) {
        return 1;
    }
    CloseSocketFd((*holder)->socket);
    // The buffer came from calloc and the block from new, so each goes back by its own way.
    std::free((*holder)->buffer);
    delete *holder;
    *holder = nullptr;
    return 1;
}

// Connects and waits for the server's greeting. The address must be IPv4 in dotted form, as no
// host name is looked up. Callback settings, mode and time-out survive the call.
int FtpOpenControl(const char* ipText, FtpControlBlock* control, unsigned short port) {
    if (control == nullptr || ipText == nullptr) {
        return 0;
    }
    // A connection still open from before is closed first, and the buffer is emptied below so that
    // none of its bytes are read as a reply of the new server.
    CloseSocketFd(control->socket);
    control->direction = kFtpDirectionControl;
    control->controlLink = nullptr;
    control->bytesTransferred = 0;
    control->bytesSinceReport = 0;
    control->restartOffset = 0;
    control->put = control->get = control->buffer;
    control->available = 0;
    control->freeSpace = kControlBufferSize;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port travels in network byte order, hence htons.
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, ipText, &address.sin_addr) != 1) {
        SetReplyText(control, "invalid server address");
        return 0;
    }
    // SOCK_CLOEXEC keeps the socket from being passed on to programs that this process starts.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        ReportError("socket");
        std::printf("error number:%ld \n", static_cast<long>(errno));
        return 0;
    }
    int on = 1;
    // Both steps share one failure path, which names the step and closes the socket;
    // control->socket has not been set by then.
    const char* failedStep = nullptr;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        failedStep = "setsockopt";
    } else if (!ConnectWithin(fd, address, control->timeoutMillis)) {
        failedStep = "connect";
    }
    if (failedStep != nullptr) {
        ReportError(failedStep);
        std::printf("error number:%ld \n", static_cast<long>(errno));
        std::fflush(stdout);
        close(fd);
        return 0;
    }
    SetSocketTimeouts(fd, control->timeoutMillis);
    control->socket = fd;
    // The server speaks first. Its greeting has to be read here, or the first command would take
    // it for its own reply.
    if (!FtpReadReply(control, '2')) {
        CloseSocketFd(control->socket);
        return 0;
    }
    return 1;
}

// Sends one command and reads its reply; 1 means that the first digit of the reply code is the
// expected one. When a reply came, replyText keeps it, so a caller can look at a different answer.
int FtpSendCommand(FtpControlBlock* control, const char* command, char expected) {
    if (control == nullptr || command == nullptr || control->socket <= 0 ||
        control->direction != kFtpDirectionControl) {
        return 0;
    }
    // A line break inside the command would make the server see two commands and answer twice, and
    // every later reply would be matched to the wrong command.
    if (HasLineBreak(command)) {
        SetReplyText(control, "command refused: line break in a value");
        return 0;
    }
    // A command of up to 255 characters, its CR LF and the terminator.
    char line[kCommandBufferSize + 2];
    int length = std::snprintf(line, sizeof(line), "%s\r\n", command);
    if (length < 0 || length >= static_cast<int>(sizeof(line))) {
        SetReplyText(control, "command too long");
        return 0;
    }
    ssize_t n;
    do {
        n = send(control->socket, line, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // The line may hold the password (PASS).
    OPENSSL_cleanse(line, sizeof(line));
    if (n <= 0) {
        ReportError("write");
        return 0;
    }
    return FtpReadReply(control, expected);
}

// Reads one whole reply, however many lines it has, and compares the first digit of its code: '2'
// done, '3' more input needed, '1' transfer starting.
int FtpReadReply(FtpControlBlock* connection, char expected) {
    if (connection == nullptr || connection->socket <= 0 || connection->buffer == nullptr) {
        return 0;
    }
    if (!ReadLine(connection)) {
        std::fprintf(stderr, "Control socket read failed\n");
        return 0;
    }
    // A dash after the code opens a reply of several lines: "230-Welcome" runs on until a line
    // starts with "230 ". The lines between are read and dropped, and replyText ends up with the
    // last one.
    if (std::strlen(connection->replyText) > 3 && connection->replyText[3] == '-') {
        char marker[5];
        std::memcpy(marker, connection->replyText, 3);
        marker[3] = ' ';
        marker[4] = '\0';
        do {
            if (!ReadLine(connection)) {
                std::fprintf(stderr, "Control socket read failed\n");
                return 0;
            }
        } while (std::strncmp(connection->replyText, marker, 4) != 0);
    }
    // Only the first digit counts, so 226 and 250 both satisfy '2'.
    return connection->replyText[0] == expected ? 1 : 0;
}

int FtpLoginUser(FtpControlBlock* control, const char* user, const char* password) {
    if (control == nullptr || user == nullptr || password == nullptr) {
        return 0;
    }
    // Five characters of "USER " or "PASS ", up to 57 of the value and the terminator make 63,
    // which fits the 64 bytes of command.
    if (std::strlen(user) > 57 || std::strlen(password) > 57) {
        SetReplyText(control, "user or password too long");
        return 0;
    }
    if (HasLineBreak(user) || HasLineBreak(password)) {
        SetReplyText(control, "line break in user or password");
        return 0;
    }
    char command[64];
    std::snprintf(command, sizeof(command), "USER %s", user);
    if (!FtpSendCommand(control, command, '3')) {
        // A server that needs no password answers USER with 2xx at once; that reply is still in
        // replyText and counts as a login.
        return control->replyText[0] == '2' ? 1 : 0;
    }
    std::snprintf(command, sizeof(command), "PASS %s", password);
    int ok = FtpSendCommand(control, command, '2');
    std::memset(command, 0, sizeof(command));
    return ok;
}

// Prepares an upload up to the point where bytes can be sent: it sets the type, sends the store
// command and waits for the server's data connection. On success *data is a new block that
// FtpCloseData must release.
int FtpOpenTransfer(FtpControlBlock* control, const char* remotePath, int kind, char type,
                    FtpControlBlock** data) {
    if (control == nullptr || remotePath == nullptr || data == nullptr) {
        return 0;
    }
    // kind is only checked here. Whether the store resumes depends on control->restartOffset,
    // which FtpOpenActiveData turns into a REST command.
    if (kind != kFtpKindStore && kind != kFtpKindResumedStore) {
        return 0;
    }
    char command[kCommandBufferSize];
    std::snprintf(command, sizeof(command), "TYPE %c", type);
    if (!FtpSendCommand(control, command, '2')) {
        return 0;
    }
    if (HasLineBreak(remotePath)) {
        SetReplyText(control, "line break in remote path");
        return 0;
    }
    int length = std::snprintf(command, sizeof(command), "STOR %s", remotePath);
    // "STOR " takes five of the 255 characters that FtpSendCommand can send, which leaves 250 for
    // the path.
    if (length < 0 || length > 255 || length >= static_cast<int>(sizeof(command))) {
        SetReplyText(control, "remote path too long");
        return 0;
    }
    if (!FtpOpenActiveData(control, command, type, kFtpDirectionWrite, data)) {
        return 0;
    }
    if (!FtpAcceptData(control, *data)) {
        // No data connection was made, so controlLink is still null and FtpCloseData releases the
        // block without waiting for a final reply.
        FtpCloseData(*data, control);
        *data = nullptr;
        return 0;
    }
    return 1;
}

// Sets up active mode: a listening socket is made and announced with PORT, then the transfer
// command is sent. It must listen before the server hears of it, because the server may connect at
// once. The returned block holds the listener until FtpAcceptData replaces it.
int FtpOpenActiveData(FtpControlBlock* control, const char* command, char /*type*/, int direction,
                      FtpControlBlock** data) {
    if (control == nullptr || command == nullptr || data == nullptr ||
        control->direction != kFtpDirectionControl || control->socket <= 0) {
        return 0;
    }
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    // The local address of the control connection is one the server already reaches, so the data
    // connection is offered on the same one.
    if (getsockname(control->socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ReportError("getsockname");
        return 0;
    }
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (listener < 0) {
        ReportError("socket");
        return 0;
    }
    int on = 1;
    linger off{0, 0};
    if (setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
        setsockopt(listener, SOL_SOCKET, SO_LINGER, &off, sizeof(off)) != 0) {
        ReportError("setsockopt");
        close(listener);
        return 0;
    }
    // Port 0 lets the system choose a free port; the second getsockname below reads back which one
    // it chose.
    local.sin_port = 0;
    if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        ReportError("bind");
        close(listener);
        return 0;
    }
    if (listen(listener, 1) != 0) {
        ReportError("listen");
        close(listener);
        return 0;
    }
    length = sizeof(local);
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ReportError("getsockname");
        close(listener);
        return 0;
    }
    // The address is stored in network byte order, so its bytes can be printed in turn. The port
    // is split into high and low byte: 50000 is sent as 195,80, since 195 * 256 + 80 = 50000.
    const auto* address = reinterpret_cast<const unsigned char*>(&local.sin_addr.s_addr);
    unsigned short port = ntohs(local.sin_port);
    char portCommand[kCommandBufferSize];
    std::snprintf(portCommand, sizeof(portCommand), "PORT %hhu,%hhu,%hhu,%hhu,%hhu,%hhu", address[0],
                  address[1], address[2], address[3], static_cast<unsigned char>(port >> 8),
                  static_cast<unsigned char>(port & 0xFF));
    FtpControlBlock* block = nullptr;
    bool ok = FtpSendCommand(control, portCommand, '2') != 0;
    // REST applies to the transfer command that follows it, so it is sent after PORT and directly
    // before that command. The server answers with 3xx because it awaits the transfer.
    if (ok && control->restartOffset != 0) {
        char restCommand[kCommandBufferSize];
        std::snprintf(restCommand, sizeof(restCommand), "REST %lu", control->restartOffset);
        ok = FtpSendCommand(control, restCommand, '3') != 0;
    }
    if (ok) {
        // Allocated before the transfer command goes out, so a lack of memory cannot leave the
        // server with a transfer already begun.
        block = new (std::nothrow) FtpControlBlock();
        if (block == nullptr) {
            ReportError("calloc");
            ok = false;
        }
    }
    // A 1xx reply announces that the server is opening the data connection; the closing 2xx
    // follows only after the data.
    if (ok && !FtpSendCommand(control, command, '1')) {
        ok = false;
    }
    if (!ok) {
        close(listener);
        delete block;
        return 0;
    }
    block->socket = listener;
    block->direction = direction;
    block->controlLink = nullptr;
    block->mode = control->mode;
    block->timeoutMillis = control->timeoutMillis;
    block->byteCountStep = control->byteCountStep;
    block->callbackArgument = control->callbackArgument;
    // The callback is passed on only with a step set; the counters of the new block start afresh
    // for each transfer.
    if (control->byteCountStep != 0) {
        block->byteCountCallback = control->byteCountCallback;
    }
    *data = block;
    return 1;
}

// Waits for the server to connect and swaps the listener in data->socket for the accepted
// connection. On a failure inside the wait the listener is closed, but the block remains for the
// caller to release.
int FtpAcceptData(FtpControlBlock* control, FtpControlBlock* data) {
    if (control == nullptr || data == nullptr) {
        return 0;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(control->socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        ReportError("getpeername");
        CloseSocketFd(data->socket);
        return 0;
    }
    int listener = data->socket;
    // One deadline covers the whole wait, so refused connections and signals do not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(control->timeoutMillis);
    for (;;) {
        // The control connection is watched as well, because a server that cannot connect reports
        // it there; waiting on the listener alone would use up the whole time-out.
        pollfd fds[2] = {{control->socket, POLLIN, 0}, {listener, POLLIN, 0}};
        int rc = poll(fds, 2, MillisLeft(deadline));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0) {
            SetReplyText(control, std::strerror(errno));
            CloseSocketFd(data->socket);
            return 0;
        }
        if (rc == 0) {
            SetReplyText(control, "timed out waiting for connection");
            CloseSocketFd(data->socket);
            return 0;
        }
        // The listener is looked at first, so a connection that has arrived counts even when a
        // control message came at the same moment.
        if (fds[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            int accepted = accept4(listener, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
            if (accepted < 0) {
                SetReplyText(control, std::strerror(errno));
                CloseSocketFd(data->socket);
                return 0;
            }
            if (from.sin_addr.s_addr != peer.sin_addr.s_addr) {
                // Only the server we talk to may deliver the data connection.
                std::fprintf(stderr, "data connection from a foreign address refused\n");
                close(accepted);
                continue;
            }
            // One connection is all a transfer needs, so the listener is closed before its place
            // in the block is taken.
            CloseSocketFd(data->socket);
            SetSocketTimeouts(accepted, control->timeoutMillis);
            data->socket = accepted;
            // The link marks a data connection that was really made; FtpCloseData waits for a
            // final reply only when it is set.
            data->controlLink = control;
            return 1;
        }
        // The server answered instead of connecting.
        CloseSocketFd(data->socket);
        // Read for its text, which tells in replyText why no connection came, and to take the
        // reply off the stream. The result is 0 whatever it says.
        FtpReadReply(control, '1');
        return 0;
    }
}

// Closes and frees a data block, then reads the server's final reply. The pointer is invalid
// afterwards, except when the direction check refuses the block and leaves it untouched.
int FtpCloseData(FtpControlBlock* data, FtpControlBlock* control) {
    if (data == nullptr) {
        return 0;
    }
    if (data->direction != kFtpDirectionWrite && data->direction != 1) {
        return 0;
    }
    std::free(data->buffer);
    data->buffer = nullptr;
    // In stream mode the closed connection is what tells the server that the file has ended, so it
    // must come before the wait for the reply; the other way round both sides would wait.
    CloseSocketFd(data->socket);
    // Copied first, because the block is deleted before the reply is read.
    FtpControlBlock* link = data->controlLink;
    delete data;
    if (link != nullptr) {
        return FtpReadReply(control != nullptr ? control : link, '2');
    }
    return 1;
}

// Stores one file, from its start or from startOffset. The offset reaches the server through
// control->restartOffset.
int FtpPutFile(FtpControlBlock* control, const std::string& localPath, const char* remotePath,
               unsigned long startOffset, char type) {
    if (control == nullptr || remotePath == nullptr) {
        return 0;
    }
    // Written on every call, so a new upload from the start also clears the offset left by an
    // earlier resumed one.
    control->restartOffset = startOffset;
    if (startOffset != 0) {
        return FtpTransferFile(control, localPath, remotePath, kFtpKindResumedStore, type);
    }
    FILE* file = std::fopen(localPath.c_str(), "rb");
    if (file == nullptr) {
        SetReplyText(control, std::strerror(errno));
        return 0;
    }
    return UploadOpenedFile(control, file, remotePath, kFtpKindStore, type);
}

int FtpTransferFile(FtpControlBlock* control, const std::string& localPath, const char* remotePath, int kind,
                    char type) {
    if (control == nullptr || remotePath == nullptr) {
        return 0;
    }
    FILE* file = std::fopen(localPath.c_str(), "rb");
    if (file == nullptr) {
        SetReplyText(control, std::strerror(errno));
        return 0;
    }
    // The local file has to start at the same offset that REST gives the server, or the two halves
    // would not fit together.
    if (std::fseek(file, static_cast<long>(control->restartOffset), SEEK_SET) != 0) {
        SetReplyText(control, std::strerror(errno));
        std::fclose(file);
        return 0;
    }
    return UploadOpenedFile(control, file, remotePath, kind, type);
}

int FtpMakeDirectory(FtpControlBlock* control, const char* path) {
    // "MKD " and 250 characters make 254, which stays within the 255 that FtpSendCommand accepts.
    if (control == nullptr || path == nullptr || std::strlen(path) > 250) {
        return 0;
    }
    char command[kCommandBufferSize];
    std::snprintf(command, sizeof(command), "MKD %s", path);
    // Any reply other than 2xx gives 0, including a refusal because the folder exists already.
    return FtpSendCommand(control, command, '2');
}

// Says goodbye and closes the connection, whatever the server answers. The block itself stays
// allocated and can be used for FtpOpenControl again.
int FtpQuitControl(FtpControlBlock* control) {
    if (control == nullptr || control->direction != kFtpDirectionControl) {
        return 0;
    }
    if (control->socket <= 0) {
        SetReplyText(control, "error: no anwser from server\n");
        return 0;
    }
    // Emptied first, because the result is judged by this text: a 2xx left from an earlier command
    // would otherwise pass for the answer to QUIT when sending fails.
    control->replyText[0] = '\0';
    FtpSendCommand(control, "QUIT", '2');
    int ok = control->replyText[0] == '2' ? 1 : 0;
    // The socket number is forgotten with the socket, so that no later call can reach a reused one.
    CloseSocketFd(control->socket);
    return ok;
}
