#pragma once

#include <string>

// The stored form of the console lock password: "PBKDF2-SHA256$<iterations>$<salt>$<hash>", salt
// (16 bytes from RAND_bytes) and hash (32 bytes) in Base64, over the password's UTF-8 bytes.

// Empty on failure (random source or hash failed).
std::wstring MakeLockPasswordHash(const std::wstring& password, int iterations);
// 1 when the text has the form of a stored hash.
int IsLockPasswordHash(const std::wstring& stored);
// 1 when the password matches the stored hash; compared in constant time. 0 for a malformed hash.
int VerifyLockPasswordHash(const std::wstring& password, const std::wstring& stored);
