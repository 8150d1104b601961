#pragma once

#include "foundation/MapCtrl.h"
#include "foundation/EncodingHelpers.h"
#include "foundation/TextHelpers.h"
#include "netclients/DataParam.h"
#include "netclients/NetHelpers.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

// What the two HTTP clients share: their header, form-field and cookie maps, the reading of a
// reply head and of "Set-Cookie" values, and the writing of a form body.

using HTTPHeaderMap = CMapCtrl<std::wstring, std::wstring>;
using HTTPFormFieldMap = CMapCtrl<std::wstring, CDataParam*>;

// Copies a text into a fixed field, cut to the field's capacity.
template <size_t N> void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    size_t n = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.data(), n);
    field[n] = L'\0';
}

// Deletes the records a map owns and empties it.
template <class Key, class Record> void DeleteMapRecords(CMapCtrl<Key, Record*>& map) {
    for (int i = 0; i < map.Size(); ++i) {
        Key key;
        Record* record = nullptr;
        if (map.GetAt(static_cast<unsigned>(i), key, record)) {
            delete record;
        }
    }
    map.Clear();
}

// Replaces the value of a header, or adds the header.
void SetHeaderValue(HTTPHeaderMap& headers, const std::wstring& name, const std::wstring& value);
// The value of the header whose name matches without regard to case; 0 when there is none.
int FindHeaderValue(const HTTPHeaderMap& headers, const std::wstring& name, std::wstring& value);

// Reads a reply head: from the status line ("HTTP/1.1 404 Not Found") the version after the "/",
// the code and the reason as it stands (what the line lacks stays empty); the header lines with a
// name and a value into headers, the first of two lines with one name kept, except "Set-Cookie",
// whose values go into setCookies in their order.
void ParseResponseHead(const std::string& head, std::wstring& version, std::wstring& statusCode,
                       std::wstring& reason, HTTPHeaderMap& headers, std::vector<std::string>& setCookies);

// The pieces of a "Set-Cookie" value between ";", trimmed of spaces; none for an empty value.
std::vector<std::wstring> SplitCookiePieces(const std::string& value);

// Adds the cookie the pieces describe: the first is its name and value, the later ones the known
// attributes. 0 without pieces, or when the map already holds a cookie of that name (it stays).
template <class Cookie>
int AddCookie(CMapCtrl<std::wstring, Cookie*>& cookies, const std::vector<std::wstring>& pieces) {
    if (pieces.empty()) {
        return 0;
    }
    std::unique_ptr<Cookie> cookie(new Cookie());
    std::memset(cookie.get(), 0, sizeof(Cookie));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::wstring& piece = pieces[i];
        size_t eq = piece.find(L'=');
        std::wstring key = eq == std::wstring::npos ? piece : piece.substr(0, eq);
        std::wstring val = eq == std::wstring::npos ? L"" : piece.substr(eq + 1);
        if (i == 0) {
            CopyField(cookie->name, key);
            CopyField(cookie->value, val);
        } else if (key == L"expires") {
            CopyField(cookie->expires, val);
        } else if (key == L"max-age") {
            CopyField(cookie->maxAge, val);
        } else if (key == L"path") {
            CopyField(cookie->path, val);
        } else if (key == L"domain") {
            CopyField(cookie->domain, val);
        }
    }
    if (!cookies.Add(std::wstring(cookie->name), cookie.get())) {
        return 0;
    }
    cookie.release();
    return 1;
}

// Sets a text field of a form, adding the field when it is new.
int SetFormText(HTTPFormFieldMap& fields, const std::wstring& name, const std::wstring& value);
// 1 when a field carries bytes or a file, so that the form goes as multipart/form-data.
int HasMultipartFields(const HTTPFormFieldMap& fields);

// Writes a form body into a sink, which takes texts and (bytes, count): the fields as name=value
// joined by "&", or in multipart form each field as a part opened by the delimiter line, the whole
// closed by the delimiter and "--". Texts go as code page 936 bytes; 0 when one has no such form.
// In a name=value body, "&", "=", "+", "%", CR and LF of a text are percent-encoded, except the "%"
// of a text marked as URL-encoded already.
// A field's bytes go with the count it gives, none when that is negative.
template <class Sink>
int WriteFormBody(const HTTPFormFieldMap& fields, bool multipart, const std::string& delimiter, Sink& sink) {
    for (int i = 0; i < fields.Size(); ++i) {
        std::wstring name;
        CDataParam* field = nullptr;
        fields.GetAt(static_cast<unsigned>(i), name, field);
        if (!multipart) {
            std::string narrowName;
            std::string narrowValue;
            if (!ToCodePage936(name, narrowName) || !ToCodePage936(field->m_value, narrowValue)) {
                return 0;
            }
            if (i > 0) {
                sink("&");
            }
            sink(EscapeFormText(narrowName, false));
            sink("=");
            sink(EscapeFormText(narrowValue, false, field->m_encoded != 0));
            continue;
        }
        size_t dataSize = field->m_size > 0 ? static_cast<size_t>(field->m_size) : 0;
        sink(delimiter);
        sink("\r\nContent-Disposition: form-data; name=\"");
        sink(UrlEncode(WideToUtf8(name), 1, 1));
        if (field->m_kind == 2) {
            std::string value;
            if (!ToCodePage936(field->m_value, value)) {
                return 0;
            }
            sink("\"\r\n\r\n");
            sink(value);
        } else if (field->m_kind == 1) {
            sink("\"\r\nContent-Type: application/octet-stream\r\n\r\n");
            sink(field->m_data, dataSize);
        } else {
            std::string fileName;
            std::string contentType;
            if (!ToCodePage936(field->m_value, fileName) ||
                !ToCodePage936(field->m_contentType, contentType)) {
                return 0;
            }
            sink("\"; filename=\"");
            sink(EscapeQuotedText(fileName));
            sink("\"\r\nContent-Type: ");
            sink(EscapeQuotedText(contentType));
            sink("\r\n\r\n");
            sink(field->m_data, dataSize);
        }
        sink("\r\n");
    }
    if (multipart) {
        sink(delimiter);
        sink("--\r\n");
    }
    return 1;
}
