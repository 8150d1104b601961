#pragma once

#include "foundation/TextHelpers.h"

#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

// Reading the list texts of the operator's servers into fixed-size records. A list parser names the
// record's fields in the order of the list's fields: ListText for a text array (cut to its capacity),
// ListValue for a value converted from the field text.

// Copies a field text into a record array, cut to capacity - 1 characters, zero-terminated.
template <size_t N> void CopyListText(wchar_t (&target)[N], const std::wstring& text) {
    size_t length = wcsnlen(text.c_str(), N - 1);
    std::wmemcpy(target, text.c_str(), length);
    target[length] = L'\0';
}

template <class Record, size_t N> auto ListText(wchar_t (Record::*member)[N]) {
    return [member](Record& record, const std::wstring& text) { CopyListText(record.*member, text); };
}

template <class Record, class Value, class Convert> auto ListValue(Value Record::*member, Convert convert) {
    return [member, convert](Record& record, const std::wstring& text) { record.*member = convert(text); };
}

// Splits the text into record texts at recordSeparator and each record text into fields at
// fieldSeparator. Empty record texts and those with fewer fields than the parser names are skipped,
// extra fields ignored. Appends one zero-filled calloc'ed record per record text (the caller frees
// them); 0 when an allocation fails (the records read before it stay appended), else 1.
template <class Record, class... Fields>
int ParseListRecords(const std::wstring& text, const wchar_t* recordSeparator, const wchar_t* fieldSeparator,
                     std::vector<Record*>& records, Fields... fields) {
    std::vector<std::wstring> pieces;
    SplitText(text, recordSeparator, pieces);
    for (const std::wstring& piece : pieces) {
        if (piece.empty())
            continue;
        std::vector<std::wstring> texts;
        SplitText(piece, fieldSeparator, texts);
        if (texts.size() < sizeof...(Fields))
            continue;
        auto* record = static_cast<Record*>(calloc(1, sizeof(Record)));
        if (record == nullptr)
            return 0;
        size_t index = 0;
        (fields(*record, texts[index++]), ...);
        records.push_back(record);
    }
    return 1;
}
