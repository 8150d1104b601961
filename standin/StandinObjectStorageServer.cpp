/*
 * Imitates an object storage service in memory: signed HTTP requests store whole objects or build
 * them from uploaded parts, and open uploads and their parts can be listed page by page. The HTTP
 * server passes a request to Handle, which splits the path into bucket and key, has CheckSignature
 * recompute the signature, and then picks the operation from the method and the query names.
 * Objects, uploads and the log of calls share m_mutex, which Handle holds while it works and the
 * accessors take to return copies. An upload goes from initiate through its parts to complete or
 * abort, and both of these remove it.
 */
#include "standin/StandinObjectStorageServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// Two lower-case digits per byte, high half first: the byte 175 gives "af".
std::string Hex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// The result is the 64-character hex text, not the 32 raw digest bytes; StandinBceSignature uses
// that text as a key.
std::string HmacHex(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    return Hex(digest, length);
}

std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(digest, length);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Strips spaces but no tabs: " a b " has its first other character at 1 and its last at 3, so
// substr(1, 3) gives "a b".
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Empty pieces are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty piece.
// CheckSignature relies on this when it counts the fields of the header, and skips empty pieces of
// the query itself.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

std::string IsoTime(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation makes jsoncpp write the value on a single line.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

bool ParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

} // namespace

// Works on bytes, so a multi-byte character becomes several escapes. "a b/c" gives "a%20b/c" with
// keepSlash and "a%20b%2Fc" without. The upper-case digits matter, because the result goes into
// the text that is signed.
std::string StandinUriEncode(const std::string& bytes, bool keepSlash) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

// Signs in two steps: the secret key signs the prefix, and the hex text of that result is the key
// that signs the canonical request. Using the raw digest as the second key would give a different
// signature.
std::string StandinBceSignature(const std::string& secretAccessKey, const std::string& authStringPrefix,
                                const std::string& canonicalRequest) {
    std::string signingKey = HmacHex(secretAccessKey, authStringPrefix);
    return HmacHex(signingKey, canonicalRequest);
}

CStandinObjectStorageServer::CStandinObjectStorageServer() {
    m_server.SetHandler([this](const StandinHttpRequest& request, StandinHttpResponse& response) {
        Handle(request, response);
    });
}

CStandinObjectStorageServer::~CStandinObjectStorageServer() {
    // Stops the server while the members that Handle uses still exist.
    Stop();
}

int CStandinObjectStorageServer::Start(unsigned short port) {
    return m_server.Start(port);
}

void CStandinObjectStorageServer::Stop() {
    m_server.Stop();
}

std::vector<StandinStorageCall> CStandinObjectStorageServer::Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void CStandinObjectStorageServer::ClearCalls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

// The name has the form "bucket/key", as Handle stores it. When there is no such object, bytes
// stays as it was.
bool CStandinObjectStorageServer::Object(const std::string& bucketAndKey, std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_objects.find(bucketAndKey);
    if (it == m_objects.end()) {
        return false;
    }
    bytes = it->second;
    return true;
}

std::vector<std::string> CStandinObjectStorageServer::ObjectNames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& entry : m_objects) {
        names.push_back(entry.first);
    }
    return names;
}

std::map<std::string, CStandinObjectStorageServer::Upload> CStandinObjectStorageServer::Uploads() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uploads;
}

// Takes no lock itself: AddUpload and Handle call it with m_mutex held, which keeps the ids
// distinct. The number is padded to four digits, so 7 gives "standin-upload-0007".
std::string CStandinObjectStorageServer::NewUploadId() {
    char text[40];
    std::snprintf(text, sizeof(text), "standin-upload-%04d", m_nextId++);
    return text;
}

// Creates an open upload without a client request. Its parts are zero bytes numbered from 1: sizes
// 5 and 3 give part 1 with 5 bytes and part 2 with 3. The returned id works in later requests like
// one from an initiate request.
std::string CStandinObjectStorageServer::AddUpload(const std::string& bucket, const std::string& key,
                                                   const std::vector<size_t>& partSizes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string id = NewUploadId();
    Upload& upload = m_uploads[id];
    upload.bucket = bucket;
    upload.key = key;
    upload.initiated = std::time(nullptr);
    int number = 1;
    for (size_t size : partSizes) {
        std::string bytes(size, '\0');
        // Size and MD5 are kept in either case, which is enough for listing parts and checking
        // eTags. Without keepPartBytes the content is dropped, and an object completed from such
        // parts gets no bytes from them.
        upload.parts[number++] = Part{size, Md5Hex(bytes), keepPartBytes.load() ? bytes : std::string()};
    }
    return id;
}

// Rebuilds the signature from the request as received and compares it with the one sent. Returns
// an empty string when they match, otherwise the reason, which Handle puts into the 403 reply. It
// reads the request and settings and takes no lock, since Handle already holds m_mutex.
std::string CStandinObjectStorageServer::CheckSignature(const StandinHttpRequest& request) {
    // The six fields are the scheme, the access key id, the signing time, a field used just as
    // part of the signed prefix, the signed header names separated by ";", and the signature.
    std::vector<std::string> pieces = Split(request.Header("Authorization"), '/');
    if (pieces.size() != 6 || pieces[0] != "bce-auth-v1") {
        return "malformed authorization";
    }
    if (pieces[1] != accessKeyId) {
        return "unknown access key";
    }
    if (request.Header("x-bce-date") != pieces[2]) {
        return "x-bce-date differs from the signed time";
    }
    std::tm signedTime{};
    const char* end = strptime(pieces[2].c_str(), "%Y-%m-%dT%H:%M:%SZ", &signedTime);
    // strptime returns the place where it stopped reading; anything left there means text after
    // the time.
    if (end == nullptr || *end != '\0') {
        return "unreadable time";
    }
    // timegm reads the time as UTC, whatever the local time zone. The difference counts in both
    // directions: with a limit of 300, a time 300 seconds ahead or behind passes and 301 is
    // refused.
    long long skew = static_cast<long long>(timegm(&signedTime)) - static_cast<long long>(std::time(nullptr));
    if (std::llabs(skew) > clockSkewSeconds.load()) {
        return "request time too skewed";
    }
    std::vector<std::string> signedNames = Split(pieces[4], ';');
    // The names are compared as sent, so these two must be listed in lower case, although the
    // header lookup below ignores case.
    if (std::find(signedNames.begin(), signedNames.end(), "host") == signedNames.end() ||
        std::find(signedNames.begin(), signedNames.end(), "x-bce-date") == signedNames.end()) {
        return "host and x-bce-date must be signed";
    }
    std::vector<std::string> headerLines;
    for (const std::string& name : signedNames) {
        // Header returns an empty string for a missing header too, so absence has to be checked
        // separately.
        if (!request.HasHeader(name)) {
            return "signed header missing: " + name;
        }
        // The value is encoded as well, including its colons: a Host header of "a:80" becomes
        // "host:a%3A80".
        headerLines.push_back(StandinUriEncode(Lower(name), false) + ":" +
                              StandinUriEncode(Trim(request.Header(name)), false));
    }
    // Sorting the finished lines makes the result independent of the order in which the client
    // listed the names.
    std::sort(headerLines.begin(), headerLines.end());
    std::vector<std::string> queryForms;
    for (const std::string& piece : Split(request.query, '&')) {
        if (piece.empty()) {
            continue;
        }
        // Decoding and encoding again gives one spelling for equivalent escapes, so "%7e" and "~"
        // sign alike. A name without "=" gets an empty value: "uploads" becomes "uploads=". A "+"
        // stays a plus sign and becomes "%2B".
        size_t equals = piece.find('=');
        std::string name = StandinUrlDecode(piece.substr(0, equals), false);
        std::string value =
            equals == std::string::npos ? "" : StandinUrlDecode(piece.substr(equals + 1), false);
        // A signature sent in the query cannot be part of the text that it signs.
        if (Lower(name) == "authorization") {
            continue;
        }
        queryForms.push_back(StandinUriEncode(name, false) + "=" + StandinUriEncode(value, false));
    }
    std::sort(queryForms.begin(), queryForms.end());
    // The canonical request is the method, the path, the sorted query and the sorted headers,
    // parted by line feeds with none at the end. The path gets the same decoding and encoding as
    // the query but keeps its slashes. An empty query still leaves its empty line.
    std::string canonical =
        request.method + "\n" +
        StandinUriEncode(StandinUrlDecode(request.target.substr(0, request.target.find('?')), false), true) +
        "\n";
    for (size_t i = 0; i < queryForms.size(); ++i) {
        canonical += (i ? "&" : "") + queryForms[i];
    }
    canonical += "\n";
    for (size_t i = 0; i < headerLines.size(); ++i) {
        canonical += (i ? "\n" : "") + headerLines[i];
    }
    // These are the first four fields joined again as they stood in the header, so a change to one
    // of them changes the signing key.
    std::string prefix = pieces[0] + "/" + pieces[1] + "/" + pieces[2] + "/" + pieces[3];
    // The comparison is exact, so the client must send lower-case hex digits as Hex writes them.
    if (StandinBceSignature(secretAccessKey, prefix, canonical) != pieces[5]) {
        return "signature does not match";
    }
    return std::string();
}

// Answers one request and records it. The branches are tried in order and the first match wins, so
// a new operation must stand before a more general branch that would also accept it.
void CStandinObjectStorageServer::Handle(const StandinHttpRequest& request, StandinHttpResponse& response) {
    StandinStorageCall call;
    call.method = request.method;
    call.target = request.target;
    call.size = request.body.size();
    // The number of connections accepted so far, which is higher than this connection's own number
    // if others were opened since.
    call.connection = m_server.ConnectionCount();
    call.authorization = request.Header("Authorization");

    // Sets the reply and the status in the call record together, so the two agree. With a null
    // body neither content nor a content type is set; headers added before, such as an ETag, stay.
    auto answer = [&](int status, const std::string& reason, const Json::Value* body) {
        response.status = status;
        response.reason = reason;
        if (body != nullptr) {
            response.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
            response.body = WriteJson(*body);
        }
        call.status = status;
    };
    auto fail = [&](int status, const std::string& reason, const std::string& code,
                    const std::string& message) {
        Json::Value body(Json::objectValue);
        body["code"] = code;
        body["message"] = message;
        body["requestId"] = "standin-request-" + std::to_string(call.connection);
        answer(status, reason, &body);
    };

    // Held to the end, so requests are handled one at a time and the iterators and Upload pointers
    // below stay valid. The mutex is not recursive: calling an accessor such as Calls or AddUpload
    // from here would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string path = request.path;
    bool objectRequest = false;
    if (path.rfind("/v1/", 0) != 0) {
        fail(404, "Not Found", "NoSuchBucket", "no such bucket");
    } else {
        // Drops the 4 characters of "/v1/". "/v1/photos/a/b.txt" gives bucket "photos" and key
        // "a/b.txt"; "/v1/photos" has no further slash and is a request to the bucket itself. The
        // path is already decoded, so an escaped slash separates too.
        std::string rest = path.substr(4);
        size_t slash = rest.find('/');
        call.bucket = rest.substr(0, slash);
        objectRequest = slash != std::string::npos;
        call.key = objectRequest ? rest.substr(slash + 1) : "";
        std::string reason = CheckSignature(request);
        std::map<std::string, std::string> query;
        for (const auto& [name, value] : StandinParseQuery(request.query, false)) {
            // When a name is repeated, its last value counts.
            query[name] = value;
        }
        // Tests for the name alone, because "uploads" comes without a value. Reading an absent
        // name with query[...] gives an empty string but also adds the name, so has must be asked
        // first.
        auto has = [&](const char* name) { return query.count(name) != 0; };
        // Comes before the operations, so a request with a bad signature changes no object or
        // upload.
        if (!reason.empty()) {
            fail(403, "Forbidden", "SignatureDoesNotMatch", reason);
        } else if (!objectRequest && request.method == "GET" && has("uploads")) {
            call.operation = "listUploads";
            std::string prefix = query["prefix"];
            std::string marker = query["keyMarker"];
            // atoi gives 0 for a missing or unreadable number, which is raised to 1; maxPageSize
            // is the upper bound. Asking for 50 with a maxPageSize of 20 gives 20.
            int limit = std::min(std::max(1, std::atoi(query["maxUploads"].c_str())), maxPageSize.load());
            std::vector<std::pair<std::string, const Upload*>> found;
            std::vector<std::string> ids;
            for (const auto& [id, upload] : m_uploads) {
                // Keeps uploads of this bucket whose key starts with the prefix and comes after
                // the marker. With the delimiter "/" a key that has another slash after the prefix
                // is left out: for the prefix "a/", "a/b" is listed and "a/b/c" is not.
                if (upload.bucket != call.bucket || upload.key.rfind(prefix, 0) != 0 ||
                    (query["delimiter"] == "/" && upload.key.find('/', prefix.size()) != std::string::npos) ||
                    (!marker.empty() && upload.key <= marker)) {
                    continue;
                }
                found.emplace_back(id, &upload);
            }
            // The map is ordered by upload id, but keyMarker continues by key, so the page has to
            // be cut from a list in key order.
            std::sort(found.begin(), found.end(),
                      [](const auto& a, const auto& b) { return a.second->key < b.second->key; });
            Json::Value body(Json::objectValue);
            body["bucket"] = call.bucket;
            body["prefix"] = prefix;
            body["delimiter"] = query["delimiter"];
            body["keyMarker"] = marker;
            body["maxUploads"] = limit;
            // found holds just what lies after the marker: with 5 entries left and a limit of 2,
            // the page is truncated and lists 2.
            body["isTruncated"] = static_cast<int>(found.size()) > limit;
            Json::Value uploads(Json::arrayValue);
            for (int i = 0; i < static_cast<int>(found.size()) && i < limit; ++i) {
                Json::Value item(Json::objectValue);
                item["key"] = found[i].second->key;
                item["uploadId"] = found[i].first;
                item["owner"]["id"] = "standin-owner";
                item["owner"]["displayName"] = "standin";
                item["initiated"] = IsoTime(found[i].second->initiated);
                uploads.append(item);
                // Overwritten on each turn, so it ends as the last key on the page. An empty page
                // has no such field.
                body["nextKeyMarker"] = found[i].second->key;
            }
            body["uploads"] = uploads;
            body["commonPrefixes"] = Json::Value(Json::arrayValue);
            answer(200, "OK", &body);
        } else if (!objectRequest) {
            fail(400, "Bad Request", "InvalidRequest", "unsupported bucket request");
        } else if (request.method == "POST" && has("uploads")) {
            call.operation = "initiate";
            std::string id = NewUploadId();
            Upload& upload = m_uploads[id];
            upload.bucket = call.bucket;
            upload.key = call.key;
            upload.initiated = std::time(nullptr);
            Json::Value body(Json::objectValue);
            body["bucket"] = call.bucket;
            body["key"] = call.key;
            body["uploadId"] = id;
            answer(200, "OK", &body);
        } else if (request.method == "PUT" && has("uploadId")) {
            // Stands before the plain PUT, which would otherwise store the part as a complete
            // object.
            call.operation = "part";
            call.partNumber = std::atoi(query["partNumber"].c_str());
            auto it = m_uploads.find(query["uploadId"]);
            // An id is accepted only together with the key for which the upload was opened.
            if (it == m_uploads.end() || it->second.key != call.key) {
                fail(404, "Not Found", "NoSuchUpload", "no such upload");
            } else if (call.partNumber < 1 || call.partNumber > 10000) {
                fail(400, "Bad Request", "InvalidArgument", "bad part number");
            } else {
                Part part{request.body.size(), Md5Hex(request.body),
                          keepPartBytes.load() ? request.body : ""};
                // Has to come before the move below, which empties part. The header carries the
                // MD5 in quotes, while the part lists hold it without them.
                response.headers.emplace_back("ETag", "\"" + part.md5 + "\"");
                // Sending a part number again replaces the earlier part.
                it->second.parts[call.partNumber] = std::move(part);
                answer(200, "OK", nullptr);
            }
        } else if (request.method == "PUT") {
            call.operation = "put";
            m_objects[call.bucket + "/" + call.key] = request.body;
            // The object is stored either way; the switch lets a client meet a reply without an
            // ETag.
            if (!omitETag.load()) {
                response.headers.emplace_back("ETag", "\"" + Md5Hex(request.body) + "\"");
            }
            answer(200, "OK", nullptr);
        } else if (request.method == "POST" && has("uploadId")) {
            call.operation = "complete";
            auto it = m_uploads.find(query["uploadId"]);
            Json::Value parts;
            if (it == m_uploads.end() || it->second.key != call.key) {
                // isObject must be tested first, because jsoncpp does not allow access by name on
                // an array or a plain value.
                fail(404, "Not Found", "NoSuchUpload", "no such upload");
            } else if (!ParseJson(request.body, parts) || !parts.isObject() || !parts["parts"].isArray() ||
                       parts["parts"].empty()) {
                fail(400, "Bad Request", "MalformedJSON", "bad part list");
            } else {
                std::string bytes;
                std::string md5s;
                int previous = 0;
                std::string problem;
                for (const Json::Value& item : parts["parts"]) {
                    int number = item["partNumber"].asInt();
                    auto part = it->second.parts.find(number);
                    // Numbers must rise strictly from 1, but gaps are allowed: 1, 3 passes, while
                    // 2, 2 or 0 does not. The loop goes on after a problem, so the last one found
                    // is reported.
                    if (number <= previous) {
                        problem = "parts out of order";
                    } else if (part == it->second.parts.end() ||
                               part->second.md5 != item["eTag"].asString()) {
                        problem = "unknown part or wrong eTag: " + std::to_string(number);
                    } else {
                        bytes += part->second.bytes;
                        md5s += part->second.md5;
                    }
                    previous = number;
                }
                // Nothing has been changed up to here, so after a refused list the upload is still
                // open and the client can try again.
                if (!problem.empty()) {
                    fail(400, "Bad Request", "InvalidPart", problem);
                } else {
                    // The MD5 is taken over the joined hex texts of the parts, not over the
                    // object's bytes, and the number of parts follows: three parts give an eTag
                    // ending in "-3".
                    std::string eTag = Md5Hex(md5s) + "-" + std::to_string(parts["parts"].size());
                    m_objects[call.bucket + "/" + call.key] = bytes;
                    // Parts that the list did not name go away with the upload. The iterator is
                    // invalid from here on, so the reply is built from call.
                    m_uploads.erase(it);
                    Json::Value body(Json::objectValue);
                    body["location"] = "http://127.0.0.1/" + call.bucket + "/" + call.key;
                    body["bucket"] = call.bucket;
                    body["key"] = call.key;
                    body["eTag"] = eTag;
                    answer(200, "OK", &body);
                }
            }
        } else if (request.method == "DELETE" && has("uploadId")) {
            call.operation = "abort";
            auto it = m_uploads.find(query["uploadId"]);
            if (it == m_uploads.end() || it->second.key != call.key) {
                fail(404, "Not Found", "NoSuchUpload", "no such upload");
            } else {
                // Removes the upload with its parts; a second abort for the same id gets the 404.
                m_uploads.erase(it);
                answer(204, "No Content", nullptr);
            }
        } else if (request.method == "GET" && has("uploadId")) {
            call.operation = "listParts";
            auto it = m_uploads.find(query["uploadId"]);
            if (it == m_uploads.end() || it->second.key != call.key) {
                fail(404, "Not Found", "NoSuchUpload", "no such upload");
            } else {
                // The marker is the last part number the client already has. A missing one reads
                // as 0, which starts at part 1.
                int marker = std::atoi(query["partNumberMarker"].c_str());
                int limit = std::min(std::max(1, std::atoi(query["maxParts"].c_str())), maxPageSize.load());
                Json::Value body(Json::objectValue);
                body["bucket"] = call.bucket;
                body["key"] = call.key;
                body["uploadId"] = it->first;
                body["partNumberMarker"] = marker;
                body["maxParts"] = limit;
                Json::Value list(Json::arrayValue);
                int count = 0;
                bool truncated = false;
                for (const auto& [number, part] : it->second.parts) {
                    if (number <= marker) {
                        continue;
                    }
                    // Checked before a part is added, so the page counts as truncated just when
                    // another part remains. Visiting parts 1 to 4 in order with a limit of 2 lists
                    // 1 and 2 and stops at 3; the next request with marker 2 lists 3 and 4 and is
                    // not truncated.
                    if (count == limit) {
                        truncated = true;
                        break;
                    }
                    Json::Value item(Json::objectValue);
                    item["partNumber"] = number;
                    item["size"] = static_cast<Json::UInt64>(part.size);
                    item["eTag"] = part.md5;
                    // The time given for a part is the start of its upload.
                    item["lastModified"] = IsoTime(it->second.initiated);
                    list.append(item);
                    body["nextPartNumberMarker"] = number;
                    ++count;
                }
                body["isTruncated"] = truncated;
                body["parts"] = list;
                answer(200, "OK", &body);
            }
        } else {
            fail(400, "Bad Request", "InvalidRequest", "unsupported request");
        }
    }
    // Recorded last, when the status and operation are known, and for refused requests as well.
    m_calls.push_back(call);
    // The calls keep what the tests look at; the copies of the bodies are not needed.
    m_server.ClearRequests();
}
