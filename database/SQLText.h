#pragma once

#include <string>
#include <utility>
#include <vector>

// The safe forms by which outside values enter SQL text: quoted literals, LIKE patterns and
// identifiers, and template filling that never rescans inserted values.

// 'value' with every single quote doubled. MySQL connections run with NO_BACKSLASH_ESCAPES, so the
// doubled quote is a complete escape on every dialect.
std::wstring QuoteSQLText(const std::wstring& value);

// A LIKE operand that matches texts containing value anywhere: '%value%' ESCAPE '!', with
// "!", "%", "_" and "[" of the value escaped.
std::wstring MakeSQLContainsPattern(const std::wstring& value);

// 1 when name is 1 to 128 ASCII letters, digits and underscores.
int IsSQLIdentifier(const std::wstring& name);

// Replaces each placeholder of the template by its value in one pass over the template: text
// that a value brought in is never searched for placeholders. At each position the longest
// placeholder that matches wins.
std::wstring FillSQLTemplate(const std::wstring& text,
                             const std::vector<std::pair<std::wstring, std::wstring>>& values);
