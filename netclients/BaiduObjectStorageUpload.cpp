/*
 * Uploads files to the object store in numbered parts and looks after uploads that were left open.
 * UploadFile drives the work: it starts a new upload or finds a pending one, sends the file block
 * by block, and closes the upload by sending back the list of part numbers and ETags. The other
 * methods each fill a Request, hand it to RunRequest and read the reply through the shared
 * m_jsonParser, whose tree is valid only until Free. The listing methods append records allocated
 * with new; whoever owns the vector frees them with FreeRecords, also after a failure.
 */
#include "foundation/FileIOCtrl.h"
#include "foundation/JSONAnalysisCtrl.h"
#include "foundation/NumberText.h"
#include "netclients/BaiduObjectStorageCtrl.h"
#include "netclients/BaiduObjectStorageRequest.h"
#include "netclients/HTTPClientCtrl.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

using namespace BosDetail;

namespace {

// Drops the quotes at both ends, as an ETag header arrives quoted: "abc" in quotes becomes abc. A
// text made only of quotes becomes empty.
std::wstring TrimQuotes(std::wstring text) {
    while (!text.empty() && text.front() == L'"') {
        text.erase(0, 1);
    }
    while (!text.empty() && text.back() == L'"') {
        text.pop_back();
    }
    return text;
}

// Removes the prefix from the start of the key, again while it is still there.
std::wstring StripPrefix(std::wstring key, const std::wstring& prefix) {
    // An empty prefix matches at the start of every key and erases nothing, so without this exit
    // the loop below would not end.
    if (prefix.empty()) {
        return key;
    }
    // Each pass shortens the key by at least one character, and a key shorter than the prefix
    // compares unequal, so the loop ends.
    while (key.compare(0, prefix.size(), prefix) == 0) {
        key.erase(0, prefix.size());
    }
    return key;
}

} // namespace

// Fetches one page of open uploads and appends it to the list. The result is 0 only when the
// request failed. A reply that does not parse gives 1 but leaves finished and nextKeyMarker
// untouched, so the caller has to preset both.
int CBaiduObjectStorageCtrl::ListMultipartUploads(std::wstring bucket, std::wstring prefix,
                                                  unsigned maxUploads, std::wstring keyMarker,
                                                  std::vector<MultipartUploadInfo*>& list,
                                                  std::wstring& error, int& finished,
                                                  std::wstring& nextKeyMarker) {
    Request request;
    request.bucket = bucket;
    request.objectRequest = false;
    request.query = {{L"uploads", L""},
                     {L"delimiter", L"/"},
                     {L"prefix", prefix},
                     {L"keyMarker", keyMarker},
                     {L"maxUploads", UIntToText(maxUploads)}};
    request.readReply = true;
    std::string reply;
    int status = 0;
    if (!RunRequest(request, error, reply, status)) {
        return 0;
    }
    // The parser is a member shared by the methods here, so Free is called on the failing path as
    // well as at the end.
    if (!m_jsonParser->Parse(reply)) {
        m_jsonParser->Free();
        return 1;
    }
    // This reference points into the parser's tree. The values needed are copied out as texts
    // before Free is called below.
    const Json::Value& root = *m_jsonParser->GetRoot();
    nextKeyMarker = NarrowToWide(MemberText(root, "nextKeyMarker"));
    // Only a boolean true counts as truncated; a missing member or one of another type ends the
    // listing.
    finished = MemberTrue(root, "isTruncated") ? 0 : 1;
    if (root.isObject() && root.isMember("uploads") && root["uploads"].isArray()) {
        for (const Json::Value& item : root["uploads"]) {
            if (item.isNull() || item.empty() || !item.isObject()) {
                continue;
            }
            auto* record = new MultipartUploadInfo();
            // The key is stored relative to the prefix so that callers can compare it with a bare
            // file name: prefix "docs/" and key "docs/a.txt" give "a.txt". Cut leaves room for a
            // terminator, so at most 511 characters remain.
            record->key = Cut(StripPrefix(Utf8ToWide(MemberText(item, "key")), prefix), 512);
            record->uploadId = Cut(NarrowToWide(MemberText(item, "uploadId")), 50);
            if (item.isMember("owner") && item["owner"].isObject() && !item["owner"].empty()) {
                record->ownerId = Cut(NarrowToWide(MemberText(item["owner"], "id")), 50);
                record->ownerDisplayName = Cut(NarrowToWide(MemberText(item["owner"], "displayName")), 100);
            }
            record->initiated = ChinaTimeOf(MemberText(item, "initiated"));
            list.push_back(record);
        }
    }
    m_jsonParser->Free();
    return 1;
}

// Follows the markers from page to page. When a later page fails the result is 0, yet the records
// of earlier pages stay in the list, so the caller must free it in both cases.
int CBaiduObjectStorageCtrl::ListAllMultipartUploads(std::wstring bucket, std::wstring prefix,
                                                     std::vector<MultipartUploadInfo*>& list,
                                                     std::wstring& error) {
    std::wstring keyMarker;
    for (;;) {
        // Preset to "finished" because an unparsed page does not write it; the loop then stops
        // instead of asking again.
        int finished = 1;
        std::wstring nextKeyMarker;
        if (!ListMultipartUploads(bucket, prefix, kListPageSize, keyMarker, list, error, finished,
                                  nextKeyMarker)) {
            return 0;
        }
        // A page that did not parse, or one that names no further marker, ends the listing.
        if (finished || nextKeyMarker.empty() || nextKeyMarker == keyMarker) {
            return 1;
        }
        // The marker is known to differ from the one just sent, so the next request cannot fetch
        // the same page again.
        keyMarker = nextKeyMarker;
    }
}

// Opens an upload and returns its id, which the later part, list, complete and abort requests must
// carry. The request has no body but still announces a length of 0.
int CBaiduObjectStorageCtrl::InitiateMultipartUpload(std::wstring bucket, std::wstring dir, std::wstring name,
                                                     std::wstring& uploadId, std::wstring& error) {
    Request request;
    request.method = L"POST";
    request.bucket = bucket;
    request.key = dir + name;
    request.contentType = L"application/octet-stream";
    request.sendLength = true;
    request.contentLength = 0;
    request.dropDefaultHeaders = true;
    request.bareEmptyNames = true;
    request.query = {{L"uploads", L""}};
    request.readReply = true;
    std::string reply;
    int status = 0;
    if (!RunRequest(request, error, reply, status)) {
        return 0;
    }
    int result = 0;
    if (m_jsonParser->Parse(reply)) {
        const Json::Value& root = *m_jsonParser->GetRoot();
        // The reply must hold both members, though the key's value is not compared with the one
        // sent. A uploadId that is neither text nor boolean reads as empty and gives 0.
        if (root.isObject() && root.isMember("key") && !root["key"].isNull() && root.isMember("uploadId") &&
            !root["uploadId"].isNull()) {
            uploadId = NarrowToWide(MemberText(root, "uploadId"));
            result = uploadId.empty() ? 0 : 1;
        }
    }
    m_jsonParser->Free();
    return result;
}

// Sends one part and returns the ETag that CompleteMultipartUpload later has to repeat for the
// same part number.
int CBaiduObjectStorageCtrl::UploadPart(std::wstring bucket, std::wstring dir, std::wstring name,
                                        std::wstring uploadId, unsigned partNumber, const void* data,
                                        unsigned size, std::wstring& error, std::wstring& eTag) {
    // A null pointer is accepted only together with a size of 0.
    if (size > 0 && data == nullptr) {
        return 0;
    }
    Request request;
    request.method = L"PUT";
    request.bucket = bucket;
    request.key = dir + name;
    request.contentType = L"application/octet-stream";
    request.sendLength = true;
    request.contentLength = size;
    request.dropDefaultHeaders = true;
    request.query = {{L"uploadId", uploadId}, {L"partNumber", UIntToText(partNumber)}};
    request.bodyKind = 1;
    // Only the pointer is stored in the request, so the caller's bytes must stay unchanged until
    // RunRequest returns.
    request.body = data;
    request.bodySize = size;
    std::string reply;
    int status = 0;
    if (!RunRequest(request, error, reply, status)) {
        return 0;
    }
    // The ETag comes from the response header kept in the request, not from the reply body.
    // Without that header the part still counts as sent and eTag is emptied.
    eTag = request.hasETag ? TrimQuotes(request.eTag) : std::wstring();
    return 1;
}

// Asks the service to join the parts, listed in the order of the vector. The body has the form
// {"parts": [{"partNumber": 1, "eTag": "..."}]}.
int CBaiduObjectStorageCtrl::CompleteMultipartUpload(std::wstring bucket, std::wstring dir, std::wstring name,
                                                     std::wstring uploadId,
                                                     const std::vector<UploadPartInfo*>& parts,
                                                     std::wstring& eTag, std::wstring& error) {
    // The parser writes the body before RunRequest is reached, so the initialised flag is tested
    // here first. An empty part list gives 0 without any request.
    if (!m_initialised || parts.empty()) {
        return 0;
    }
    Json::Value root(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const UploadPartInfo* part : parts) {
        Json::Value item(Json::objectValue);
        item["partNumber"] = Json::Value(part->partNumber);
        item["eTag"] = WideToNarrow(part->eTag);
        list.append(item);
    }
    root["parts"] = list;
    std::string body = m_jsonParser->WriteStyled(root);
    Request request;
    request.method = L"POST";
    request.bucket = bucket;
    request.key = dir + name;
    request.contentType = L"application/octet-stream";
    request.sendLength = true;
    request.contentLength = static_cast<unsigned>(body.size());
    request.dropDefaultHeaders = true;
    request.query = {{L"uploadId", uploadId}};
    request.bodyKind = 2;
    // The request points into the local string, which must therefore outlive the RunRequest call
    // and not be changed before it.
    request.body = body.data();
    request.bodySize = static_cast<unsigned>(body.size());
    request.readReply = true;
    std::string reply;
    int status = 0;
    if (!RunRequest(request, error, reply, status)) {
        return 0;
    }
    // The result rests on the request alone: with a reply that does not parse, eTag keeps its
    // former value and the method still returns 1.
    if (m_jsonParser->Parse(reply)) {
        eTag = NarrowToWide(MemberText(*m_jsonParser->GetRoot(), "eTag"));
    }
    m_jsonParser->Free();
    return 1;
}

int CBaiduObjectStorageCtrl::AbortMultipartUpload(std::wstring bucket, std::wstring dir, std::wstring name,
                                                  std::wstring uploadId, std::wstring& error) {
    Request request;
    request.method = L"DELETE";
    request.bucket = bucket;
    request.key = dir + name;
    request.query = {{L"uploadId", uploadId}};
    // 204 is the usual HTTP answer to a delete without a reply body, so it counts as success
    // beside 200.
    request.success = {200, 204};
    std::string reply;
    int status = 0;
    return RunRequest(request, error, reply, status);
}

// Fetches one page of the parts already stored for an upload. It follows the same contract as
// ListMultipartUploads: 0 only for a failed request, and the out values untouched when the reply
// does not parse.
int CBaiduObjectStorageCtrl::ListParts(std::wstring bucket, std::wstring dir, std::wstring name,
                                       std::wstring uploadId, unsigned maxParts,
                                       std::wstring partNumberMarker, std::vector<UploadPartInfo*>& parts,
                                       std::wstring& error, int& finished,
                                       std::wstring& nextPartNumberMarker) {
    Request request;
    request.bucket = bucket;
    request.key = dir + name;
    request.query = {{L"uploadId", uploadId},
                     {L"partNumberMarker", partNumberMarker},
                     {L"maxParts", UIntToText(maxParts)}};
    request.readReply = true;
    std::string reply;
    int status = 0;
    if (!RunRequest(request, error, reply, status)) {
        return 0;
    }
    if (!m_jsonParser->Parse(reply)) {
        m_jsonParser->Free();
        return 1;
    }
    const Json::Value& root = *m_jsonParser->GetRoot();
    // The service may send the marker as a number or as text; MemberUInt reads both, and the
    // result goes back into the next query as text.
    nextPartNumberMarker = UIntToText(MemberUInt(root, "nextPartNumberMarker"));
    finished = MemberTrue(root, "isTruncated") ? 0 : 1;
    if (root.isObject() && root.isMember("parts") && root["parts"].isArray()) {
        for (const Json::Value& item : root["parts"]) {
            if (item.isNull() || item.empty() || !item.isObject()) {
                continue;
            }
            auto* part = new UploadPartInfo();
            part->partNumber = MemberUInt(item, "partNumber");
            part->size = MemberUInt(item, "size");
            part->eTag = Cut(NarrowToWide(MemberText(item, "eTag")), 50);
            part->lastModified = ChinaTimeOf(MemberText(item, "lastModified"));
            parts.push_back(part);
        }
    }
    m_jsonParser->Free();
    return 1;
}

// Collects the parts of all pages in the order received. As with the upload listing, the vector
// may hold records even when the result is 0.
int CBaiduObjectStorageCtrl::ListAllParts(std::wstring bucket, std::wstring dir, std::wstring name,
                                          std::wstring uploadId, std::vector<UploadPartInfo*>& parts,
                                          std::wstring& error) {
    std::wstring marker;
    for (;;) {
        int finished = 1;
        std::wstring next;
        if (!ListParts(bucket, dir, name, uploadId, kListPageSize, marker, parts, error, finished, next)) {
            return 0;
        }
        // An unchanged marker would fetch the same page for ever, so it ends the loop just as the
        // last page does.
        if (finished || next.empty() || next == marker) {
            return 1;
        }
        marker = next;
    }
}

// Aborts every open upload of this one name. The result tells only whether the listing worked; an
// abort that fails is passed over and the rest are still tried.
int CBaiduObjectStorageCtrl::AbortPendingUploads(std::wstring bucket, std::wstring dir, std::wstring name) {
    std::vector<MultipartUploadInfo*> uploads;
    std::wstring error;
    // The folder serves as the prefix, so the keys come back without it and can be compared with
    // the bare name below.
    if (!ListAllMultipartUploads(bucket, dir, uploads, error)) {
        FreeRecords(uploads);
        return 0;
    }
    for (const MultipartUploadInfo* upload : uploads) {
        if (upload->key == name) {
            std::wstring abortError;
            AbortMultipartUpload(bucket, dir, name, upload->uploadId, abortError);
        }
    }
    FreeRecords(uploads);
    return 1;
}

// Looks up the id of an open upload by name. A failed listing and a missing upload both give 0 and
// leave uploadId unchanged.
int CBaiduObjectStorageCtrl::FindPendingUpload(std::wstring bucket, std::wstring dir, std::wstring name,
                                               std::wstring& uploadId) {
    std::vector<MultipartUploadInfo*> uploads;
    std::wstring error;
    if (!ListAllMultipartUploads(bucket, dir, uploads, error)) {
        FreeRecords(uploads);
        return 0;
    }
    int found = 0;
    for (const MultipartUploadInfo* upload : uploads) {
        if (upload->key == name) {
            // The loop does not stop at a match, so of several open uploads with this name the
            // last one listed wins.
            uploadId = upload->uploadId;
            found = 1;
        }
    }
    FreeRecords(uploads);
    return found;
}

// Stores a local file, either afresh (resumeOffset 0) or by continuing an upload that is still
// open. The result is 1 only after the service has accepted the completed part list; on other
// exits an opened upload is not aborted here.
int CBaiduObjectStorageCtrl::UploadFile(std::wstring localPath, std::wstring remotePath,
                                        unsigned resumeOffset) {
    if (!m_initialised) {
        return 0;
    }
    std::wstring bucket;
    std::wstring dir;
    std::wstring name;
    SplitRemotePath(remotePath, bucket, dir, name);

    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kPartSize]());
    if (!buffer) {
        return 0;
    }
    // The file is only read: opening it never needs (or takes) the right to change it.
    CFileIOCtrl file;
    if (!file.Open(localPath, GENERIC_READ, OPEN_EXISTING, 1)) {
        return 0;
    }
    // Closes the file on every return below. Being declared after the file, the guard runs before
    // the file object is destroyed.
    struct CloseGuard {
        CFileIOCtrl& file;
        ~CloseGuard() { file.Close(); }
    } closeGuard{file};
    std::error_code failed;
    uintmax_t size = std::filesystem::file_size(std::filesystem::path(WideToUtf8(localPath)), failed);
    // Sizes and progress are kept in 32 bits, so a file above 4294967295 bytes is refused before
    // any request.
    if (failed || size > 0xFFFFFFFFu) {
        return 0;
    }
    const unsigned fileSize = static_cast<unsigned>(size);

    std::vector<UploadPartInfo*> parts;
    // Frees the part records on every return, including that of the final completion, whose result
    // is worked out before the guard runs.
    struct PartsGuard {
        std::vector<UploadPartInfo*>& parts;
        ~PartsGuard() { FreeRecords(parts); }
    } partsGuard{parts};

    std::wstring uploadId;
    std::wstring error;
    unsigned lastPart = 0;
    unsigned startOffset = 0;
    if (resumeOffset != 0) {
        if (!FindPendingUpload(bucket, dir, name, uploadId) ||
            !ListAllParts(bucket, dir, name, uploadId, parts, error)) {
            return 0;
        }
        // The stored parts stay in the vector because the completion must name them too; new parts
        // continue from the last listed number.
        lastPart = parts.empty() ? 0 : parts.back()->partNumber;
        // Rounds down to a part boundary: an offset of two and a half parts restarts at exactly
        // two.
        startOffset = resumeOffset / kPartSize * kPartSize;
    } else {
        // Leftover uploads of the same name go first, as a later resume finds its upload by name
        // alone. The result is ignored, so a failed clean-up does not stop the new upload.
        AbortPendingUploads(bucket, dir, name);
        if (!InitiateMultipartUpload(bucket, dir, name, uploadId, error)) {
            return 0;
        }
    }
    if (file.Seek(static_cast<int>(startOffset)) == INVALID_SET_FILE_POINTER) {
        return 0;
    }
    unsigned done = startOffset;
    int counter = 0;
    for (;;) {
        ++counter;
        // Raised before use, so a new upload starts with part 1. The number taken in the pass that
        // meets the end of the file is not sent.
        ++lastPart;
        // The connection is renewed on every tenth pass: the counter reaches 10, is set back to 0,
        // and reaches 10 again in pass 20. The upload itself goes on, since its id does not depend
        // on the connection.
        if (counter == 10) {
            m_httpClient->Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!m_httpClient->Connect(m_host, m_port)) {
                return 0;
            }
            std::fputs("ResetConnect\n", stderr);
            counter = 0;
        }
        DWORD read = 0;
        if (!file.Read(buffer.get(), read)) {
            return 0;
        }
        // Nothing more to read means that all parts are out, so the completion decides the result.
        if (read == 0) {
            std::wstring eTag;
            return CompleteMultipartUpload(bucket, dir, name, uploadId, parts, eTag, error);
        }
        std::wstring eTag;
        if (!UploadPart(bucket, dir, name, uploadId, lastPart, buffer.get(), read, error, eTag)) {
            return 0;
        }
        // A part is recorded only after the service has accepted it, so the completion never names
        // one whose sending failed.
        auto* part = new UploadPartInfo();
        part->partNumber = lastPart;
        GetNowTime(part->lastModified);
        part->eTag = Cut(eTag, 50);
        part->size = read;
        parts.push_back(part);
        done += read;
        // The callback gets the running total, which includes the skipped start of a resumed file,
        // and then the size of this part.
        if (progressCallback != nullptr && !progressCallback(1, fileSize, done, read, progressContext)) {
            // Stopped by the caller: the file is not stored; the upload stays open for a resume.
            return 0;
        }
    }
}
