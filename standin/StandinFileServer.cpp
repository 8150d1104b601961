/*
 * Answers HTTP requests from a folder on disk. CStandinHttpServer calls Handle through the handler
 * set in the constructor, and Handle picks an upload, a directory command, a GET or a 405. Each of
 * those three handlers turns its remote path into a local one with MapRemotePath, whose empty
 * result means refusal. Upload bodies go through StandinParseMultipart first. Nothing is cached
 * between requests, so what one request writes, a later one reads back from disk.
 */
#include "standin/StandinFileServer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// The reason phrase doubles as the body. Headers added earlier, such as the session cookie, stay
// in place.
std::string Status(StandinHttpResponse& response, int status, const std::string& reason) {
    response.status = status;
    response.reason = reason;
    response.body = reason;
    return reason;
}

// The comparison is case-sensitive: "a.png" gives image/png, while "a.PNG" falls through to
// application/octet-stream.
std::string ContentTypeOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (ext == ".png") {
        return "image/png";
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        return "image/jpeg";
    }
    if (ext == ".gif") {
        return "image/gif";
    }
    if (ext == ".txt") {
        return "text/plain";
    }
    return "application/octet-stream";
}

// Returns the text between key=" and the next quote, so key "name" on name="SavePath" gives
// SavePath. The first match wins; a missing key and a missing closing quote both give "".
std::string Attribute(const std::string& header, const std::string& key) {
    std::string wanted = key + "=\"";
    size_t pos = header.find(wanted);
    if (pos == std::string::npos) {
        return "";
    }
    pos += wanted.size();
    size_t end = header.find('"', pos);
    return end == std::string::npos ? "" : header.substr(pos, end - pos);
}

} // namespace

// Walks from delimiter to delimiter. With boundary=XY the body must start with --XY and end with
// --XY-- and a CRLF, with nothing before or after. On false, parts may already hold the parts read
// so far, so the caller must not use them.
bool StandinParseMultipart(const std::string& contentType, const std::string& body,
                           std::vector<StandinFormPart>& parts) {
    size_t b = contentType.find("boundary=");
    if (b == std::string::npos) {
        return false;
    }
    // Everything after "boundary=" (9 characters) is taken, so the boundary has to be the last
    // parameter, and quotes would count as part of it.
    std::string boundary = contentType.substr(b + 9);
    std::string delimiter = "--" + boundary;
    size_t pos = 0;
    if (body.compare(0, delimiter.size(), delimiter) != 0) {
        return false;
    }
    // At the top of each pass pos stands on a delimiter that has already matched, which keeps the
    // compares below inside the body.
    for (;;) {
        pos += delimiter.size();
        if (body.compare(pos, 4, "--\r\n") == 0) {
            return pos + 4 == body.size();
        }
        if (body.compare(pos, 2, "\r\n") != 0) {
            return false;
        }
        pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) {
            return false;
        }
        std::string head = body.substr(pos, headEnd - pos);
        size_t dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter. Searching for both together
        // keeps a CRLF at the end of the data itself and lets the delimiter text pass as data when
        // no CRLF precedes it.
        size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string::npos) {
            return false;
        }
        StandinFormPart part;
        part.name = Attribute(head, "name");
        part.fileName = Attribute(head, "filename");
        size_t ct = head.find("Content-Type: ");
        if (ct != std::string::npos) {
            // The last header line has no CRLF inside head, so npos here means the value runs to
            // the end.
            size_t end = head.find("\r\n", ct);
            part.contentType =
                head.substr(ct + 14, end == std::string::npos ? std::string::npos : end - ct - 14);
        }
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // Skips only the CRLF, so that pos lands on the next delimiter as the loop expects.
        pos = next + 2;
    }
}

// The handler captures this, so the object must stay where it is while the server runs. m_root is
// declared before m_server and therefore outlives it during destruction.
CStandinFileServer::CStandinFileServer(std::filesystem::path root) : m_root(std::move(root)) {
    m_server.SetHandler([this](const StandinHttpRequest& request, StandinHttpResponse& response) {
        Handle(request, response);
    });
}

int CStandinFileServer::Start(unsigned short port, const std::string& certFile, const std::string& keyFile) {
    return m_server.Start(port, certFile, keyFile);
}

// Rebuilds the path piece by piece: "dir\sub\" becomes "dir/sub/", then the pieces dir, sub and an
// empty one, and ends as root/dir/sub. An empty remote path maps to the root itself.
std::filesystem::path CStandinFileServer::MapRemotePath(const std::string& remote) const {
    std::string text = remote;
    for (char& ch : text) {
        if (ch == '\\') {
            ch = '/';
        }
    }
    std::filesystem::path relative;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string piece = text.substr(start, end - start);
        // Refused wherever it stands, so "a/../b" fails too although it would end up under the
        // root.
        if (piece == "..") {
            return {};
        }
        // Dropping empty pieces absorbs leading, doubled and trailing slashes. A leading slash
        // must not survive, because joining an absolute path to m_root would replace the root.
        if (!piece.empty() && piece != ".") {
            relative /= piece;
        }
        start = end + 1;
    }
    return m_root / relative;
}

void CStandinFileServer::Handle(const StandinHttpRequest& request, StandinHttpResponse& response) {
    // Added before the dispatch so that refusals carry the cookie as well.
    response.headers.emplace_back("Set-Cookie", "ZYKSESSION=standin; path=/; HttpOnly");
    if (request.method == "POST" && request.path == "/ZYKUpdateFile") {
        HandleUpload(request, response);
    } else if (request.method == "POST" && request.path == "/ZYKCreateDirectory") {
        HandleCreateDirectory(request, response);
    } else if (request.method == "GET") {
        HandleGet(request, response);
    } else {
        Status(response, 405, "Method Not Allowed");
    }
}

void CStandinFileServer::HandleGet(const StandinHttpRequest& request, StandinHttpResponse& response) {
    std::filesystem::path local = MapRemotePath(request.path);
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing. A folder is
    // not a regular file and gets 404 too.
    if (local.empty() || !std::filesystem::is_regular_file(local, ec)) {
        Status(response, 404, "Not Found");
        return;
    }
    std::ifstream in(local, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    response.headers.emplace_back("Content-Type", ContentTypeOf(local));
    std::string range = request.Header("Range");
    if (range.empty()) {
        response.body = std::move(data);
        return;
    }
    unsigned long long first = 0;
    unsigned long long last = 0;
    bool openEnd = false;
    if (range.rfind("bytes=", 0) != 0) {
        Status(response, 416, "Range Not Satisfiable");
        return;
    }
    std::string rangeText = range.substr(6);
    size_t dash = rangeText.find('-');
    // A suffix range such as "bytes=-5" has its dash at position 0 and is refused.
    if (dash == std::string::npos || dash == 0) {
        Status(response, 416, "Range Not Satisfiable");
        return;
    }
    first = std::strtoull(rangeText.substr(0, dash).c_str(), nullptr, 10);
    if (dash + 1 == rangeText.size()) {
        openEnd = true;
    } else {
        last = std::strtoull(rangeText.substr(dash + 1).c_str(), nullptr, 10);
    }
    if (data.empty() || first >= data.size()) {
        Status(response, 416, "Range Not Satisfiable");
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(data.size()));
        return;
    }
    // last is inclusive. On a 10-byte file both "bytes=7-" and "bytes=7-99" end at 9, which gives
    // 9 - 7 + 1 = 3 bytes and "bytes 7-9/10".
    if (openEnd || last >= data.size()) {
        last = data.size() - 1;
    }
    response.status = 206;
    response.reason = "Partial Content";
    response.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                       std::to_string(last) + "/" +
                                                       std::to_string(data.size()));
    response.body = data.substr(first, last - first + 1);
}

void CStandinFileServer::HandleUpload(const StandinHttpRequest& request, StandinHttpResponse& response) {
    std::vector<StandinFormPart> parts;
    if (!StandinParseMultipart(request.Header("Content-Type"), request.body, parts)) {
        Status(response, 400, "Bad Request");
        return;
    }
    std::string savePath;
    std::string saveName;
    // Points into parts, which must not change until the file is written. When a field is
    // repeated, its last occurrence wins.
    const StandinFormPart* data = nullptr;
    for (const auto& part : parts) {
        if (part.name == "SavePath") {
            savePath = part.data;
        } else if (part.name == "SaveName") {
            saveName = part.data;
        } else if (part.name == "SaveData") {
            data = &part;
        }
    }
    std::filesystem::path folder = MapRemotePath(savePath);
    // SaveName has to be a bare file name, since it is joined to the folder without passing
    // through MapRemotePath. An empty SavePath is allowed and means the root.
    if (data == nullptr || saveName.empty() || folder.empty() ||
        saveName.find_first_of("/\\") != std::string::npos || saveName == "..") {
        Status(response, 400, "Bad Request");
        return;
    }
    std::error_code ec;
    // ec is not checked here: without the folder the open below fails, and the stream test then
    // answers 500.
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(folder / saveName, std::ios::binary | std::ios::trunc);
    out.write(data->data.data(), static_cast<std::streamsize>(data->data.size()));
    if (!out) {
        Status(response, 500, "Internal Server Error");
        return;
    }
    Status(response, 200, "OK");
}

void CStandinFileServer::HandleCreateDirectory(const StandinHttpRequest& request,
                                               StandinHttpResponse& response) {
    std::string folderText;
    for (const auto& [name, value] : StandinParseQuery(request.body, true)) {
        if (name == "DirectoryPath") {
            folderText = value;
        }
    }
    std::filesystem::path folder = MapRemotePath(folderText);
    std::error_code ec;
    // Unlike an upload, this command needs a path that is not empty. A folder that already exists
    // is no error for create_directories, so repeating the command still gives 200.
    if (folderText.empty() || folder.empty()) {
        Status(response, 400, "Bad Request");
        return;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Status(response, 500, "Internal Server Error");
        return;
    }
    Status(response, 200, "OK");
}
