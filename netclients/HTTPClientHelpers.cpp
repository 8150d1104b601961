/*
 * Turns the head of an HTTP response into version, status, reason, a header map and a list of raw
 * cookie texts, and maintains the header and form-field maps it is given. The functions hold no
 * state of their own; results go into the caller's objects. Cookie texts collected while parsing
 * are in the form that the cookie splitter takes. Header lookup ignores case and also decides
 * which of several repeated response headers is kept.
 */
#include "netclients/HTTPClientHelpers.h"

void SetHeaderValue(HTTPHeaderMap& headers, const std::wstring& name, const std::wstring& value) {
    if (!headers.Set(name, value)) {
        headers.Add(name, value);
    }
}

// Scans entry by entry because the match ignores case; on a miss, value keeps what the caller had
// in it.
int FindHeaderValue(const HTTPHeaderMap& headers, const std::wstring& name, std::wstring& value) {
    std::wstring wanted = ToLowerText(name);
    for (int i = 0; i < headers.Size(); ++i) {
        std::wstring key;
        std::wstring v;
        headers.GetAt(static_cast<unsigned>(i), key, v);
        if (ToLowerText(key) == wanted) {
            value = v;
            return 1;
        }
    }
    return 0;
}

void ParseResponseHead(const std::string& head, std::wstring& version, std::wstring& statusCode,
                       std::wstring& reason, HTTPHeaderMap& headers, std::vector<std::string>& setCookies) {
    std::vector<std::string> lines;
    SplitTextA(head, "\r\n", lines);
    bool statusSeen = false;
    for (const std::string& line : lines) {
        if (line.empty()) {
            continue;
        }
        if (!statusSeen) {
            statusSeen = true;
            // "HTTP/1.1 404 Not Found" gives version "1.1", status "404" and reason "Not Found";
            // only the first two spaces split, so the reason keeps its own.
            size_t space = line.find(' ');
            std::string firstWord = line.substr(0, space);
            size_t slash = firstWord.find('/');
            version = slash == std::string::npos ? L"" : NarrowToWide(firstWord.substr(slash + 1));
            statusCode.clear();
            reason.clear();
            if (space != std::string::npos) {
                std::string rest = line.substr(space + 1);
                size_t next = rest.find(' ');
                statusCode = NarrowToWide(rest.substr(0, next));
                reason = next == std::string::npos ? L"" : NarrowToWide(rest.substr(next + 1));
            }
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = TrimTextA(line.substr(0, colon), " ", -1, 1);
        std::string value = TrimTextA(line.substr(colon + 1), " ", -1, 1);
        // A header with an empty value is dropped, so later lookups cannot tell it from an absent
        // one.
        if (name.empty() || value.empty()) {
            continue;
        }
        // Cookies bypass the map, which keeps one value per name, so that repeated lines all
        // survive.
        if (ToLowerTextA(name) == "set-cookie") {
            setCookies.push_back(value);
            continue;
        }
        std::wstring wideName = NarrowToWide(name);
        std::wstring existing;
        // The first occurrence wins, and so does an entry already in the map, since headers is not
        // cleared here.
        if (!FindHeaderValue(headers, wideName, existing)) {
            headers.Add(wideName, NarrowToWide(value));
        }
    }
}

std::vector<std::wstring> SplitCookiePieces(const std::string& value) {
    std::vector<std::wstring> pieces;
    std::wstring text = NarrowToWide(value);
    if (text.empty()) {
        return pieces;
    }
    SplitText(text, L";", pieces);
    // Trimming turns "a=1; Path=/" into "a=1" and "Path=/".
    for (std::wstring& piece : pieces) {
        piece = TrimText(piece, L" ", -1, 1);
    }
    return pieces;
}

int SetFormText(HTTPFormFieldMap& fields, const std::wstring& name, const std::wstring& value) {
    CDataParam* field = nullptr;
    // An existing field is changed in place, so its object and map entry stay the same.
    if (fields.Get(name, field)) {
        return field->SetText(value);
    }
    field = new CDataParam();
    field->SetText(value);
    fields.Add(name, field);
    return 1;
}

int HasMultipartFields(const HTTPFormFieldMap& fields) {
    for (int i = 0; i < fields.Size(); ++i) {
        std::wstring name;
        CDataParam* field = nullptr;
        fields.GetAt(static_cast<unsigned>(i), name, field);
        // One field of kind 1 or 3 is enough; an empty map gives 0. Stored pointers must not be
        // null.
        if (field->m_kind == 1 || field->m_kind == 3) {
            return 1;
        }
    }
    return 0;
}
