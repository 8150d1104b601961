/*
 * Turns outside text into SQL literals and LIKE operands, checks names, and fills statement
 * templates. The LIKE form escapes wildcards first and then passes through the same quoting as
 * plain literals. Template filling inserts values verbatim, so quoting or checking them has to
 * happen before.
 */
#include "database/SQLText.h"

#include <algorithm>

std::wstring QuoteSQLText(const std::wstring& value) {
    std::wstring out;
    out.reserve(value.size() + 2);
    out += L'\'';
    for (wchar_t c : value) {
        // The text is cut at the first NUL, so none reaches the statement and the closing quote
        // still follows.
        if (c == L'\0') {
            break;
        }
        if (c == L'\'') {
            out += L'\'';
        }
        out += c;
    }
    out += L'\'';
    return out;
}

std::wstring MakeSQLContainsPattern(const std::wstring& value) {
    std::wstring escaped;
    for (wchar_t c : value) {
        if (c == L'\0') {
            break;
        }
        // The escape character is escaped too: 50%! becomes '%50!%!!%' ESCAPE '!'.
        if (c == L'!' || c == L'%' || c == L'_' || c == L'[') {
            escaped += L'!';
        }
        escaped += c;
    }
    return QuoteSQLText(L"%" + escaped + L"%") + L" ESCAPE '!'";
}

int IsSQLIdentifier(const std::wstring& name) {
    if (name.empty() || name.size() > 128) {
        return 0;
    }
    for (wchar_t c : name) {
        bool ok =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

std::wstring FillSQLTemplate(const std::wstring& text,
                             const std::vector<std::pair<std::wstring, std::wstring>>& values) {
    std::vector<const std::pair<std::wstring, std::wstring>*> order;
    for (const auto& v : values) {
        // An empty placeholder would match everywhere without advancing i, and the loop would
        // never end.
        if (!v.first.empty()) {
            order.push_back(&v);
        }
    }
    // Being stable, the sort lets the first of two equal placeholders win.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
    std::wstring out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto* v : order) {
            if (text.compare(i, v->first.size(), v->first) == 0) {
                out += v->second;
                i += v->first.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}
