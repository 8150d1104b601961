#pragma once

#include "netclients/BaiduObjectStorageCtrl.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

// What one request of the object-storage client sends and expects; shared by its source files.
struct CBaiduObjectStorageCtrl::Request {
    std::wstring method = L"GET";
    std::wstring bucket;
    bool objectRequest = true;
    std::wstring key;
    std::wstring contentType;
    bool sendLength = false;
    unsigned contentLength = 0;
    std::vector<std::pair<std::wstring, std::wstring>> query;
    bool bareEmptyNames = false;
    bool dropDefaultHeaders = false;
    int bodyKind = 0; // 0 none, 1 in pieces of 10240 bytes, 2 in one send
    const void* body = nullptr;
    unsigned bodySize = 0;
    std::vector<int> success{200};
    bool readReply = false;
    bool hasETag = false; // the response's "ETag", kept before the client is reset
    std::wstring eTag;
};

// Reading the service's JSON replies.
namespace BosDetail {

inline std::wstring Cut(const std::wstring& text, size_t capacity) {
    return text.size() < capacity ? text : text.substr(0, capacity - 1);
}

// A member's value as text: a text as it is, a boolean as "true" or "false", anything else empty.
inline std::string MemberText(const Json::Value& object, const char* name) {
    if (!object.isObject() || !object.isMember(name)) {
        return std::string();
    }
    const Json::Value& value = object[name];
    if (value.isString()) {
        return value.asString();
    }
    if (value.isBool()) {
        return value.asBool() ? "true" : "false";
    }
    return std::string();
}

inline unsigned MemberUInt(const Json::Value& object, const char* name) {
    if (!object.isObject() || !object.isMember(name)) {
        return 0;
    }
    const Json::Value& value = object[name];
    if (value.isUInt()) {
        return value.asUInt();
    }
    if (value.isString()) {
        return static_cast<unsigned>(std::strtoul(value.asString().c_str(), nullptr, 10));
    }
    return 0;
}

inline bool MemberTrue(const Json::Value& object, const char* name) {
    return object.isObject() && object.isMember(name) && object[name].isBool() && object[name].asBool();
}

// An ISO 8601 time of the service as China time; zero when it does not read.
inline SYSTEMTIME ChinaTimeOf(const std::string& text) {
    SYSTEMTIME result{};
    int64_t seconds = 0;
    SYSTEMTIME utc{};
    if (ParseIso8601Time(NarrowToWide(text), seconds) && UnixTimeToSystemTime(seconds, utc)) {
        UtcToChinaTime(utc, result);
    }
    return result;
}

} // namespace BosDetail
