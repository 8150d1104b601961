/*
 * Turns a password into a self-describing PBKDF2 text and checks passwords against such texts.
 * Making draws a random salt, derives the hash and joins prefix, iteration count, salt and hash
 * with "$". Checking goes the other way: ParseStored validates and splits the text, then Derive
 * repeats the derivation with the salt and count found there, so old texts stay checkable when
 * callers choose a new count.
 */
#include "model/LockPasswordHash.h"

#include "foundation/EncodingHelpers.h"
#include "foundation/TextHelpers.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <vector>

namespace {

constexpr const wchar_t* kPrefix = L"PBKDF2-SHA256$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Applies to making and parsing alike, so a stored text cannot ask for an endless derivation.
constexpr int kMaxIterations = 10000000;

int Derive(const std::wstring& password, const uint8_t* salt, size_t saltLength, int iterations,
           uint8_t* out) {
    const std::string bytes = WideToUtf8(password);
    return PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt, static_cast<int>(saltLength),
                             iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) == 1
               ? 1
               : 0;
}

std::wstring ToBase64(const uint8_t* bytes, size_t count) {
    std::string text;
    Base64Encode(count, bytes, text);
    return Utf8ToWide(text);
}

// Reads exactly count bytes of Base64.
bool FromBase64(const std::wstring& text, uint8_t* out, size_t count) {
    std::vector<uint8_t> buffer(count + 3);
    size_t length = buffer.size();
    // length goes in as the buffer's capacity and is then compared as the decoded size; out is
    // written only after both checks pass.
    if (!Base64Decode(WideToUtf8(text), buffer.data(), length) || length != count) {
        return false;
    }
    std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count), out);
    return true;
}

} // namespace

std::wstring MakeLockPasswordHash(const std::wstring& password, int iterations) {
    if (iterations <= 0 || iterations > kMaxIterations) {
        return L"";
    }
    uint8_t salt[kSaltBytes];
    uint8_t hash[kHashBytes];
    // The order matters: Derive must not run on a salt that RAND_bytes failed to fill.
    if (RAND_bytes(salt, sizeof(salt)) != 1 || !Derive(password, salt, sizeof(salt), iterations, hash)) {
        return L"";
    }
    std::wstring text = std::wstring(kPrefix) + std::to_wstring(iterations) + L"$" +
                        ToBase64(salt, sizeof(salt)) + L"$" + ToBase64(hash, sizeof(hash));
    OPENSSL_cleanse(hash, sizeof(hash));
    return text;
}

namespace {

bool ParseStored(const std::wstring& stored, int& iterations, uint8_t* salt, uint8_t* hash) {
    const std::wstring prefix = kPrefix;
    if (stored.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    std::vector<std::wstring> parts;
    SplitText(stored.substr(prefix.size()), L"$", parts);
    // At most eight digits means at most 99999999, which fits an int. "100000000" stops here,
    // while "99999999" passes and is refused by the range check below.
    if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 8) {
        return false;
    }
    for (wchar_t c : parts[0]) {
        if (c < L'0' || c > L'9') {
            return false;
        }
    }
    iterations = static_cast<int>(TextToUInt(parts[0]));
    if (iterations <= 0 || iterations > kMaxIterations) {
        return false;
    }
    return FromBase64(parts[1], salt, kSaltBytes) && FromBase64(parts[2], hash, kHashBytes);
}

} // namespace

int IsLockPasswordHash(const std::wstring& stored) {
    int iterations = 0;
    uint8_t salt[kSaltBytes];
    uint8_t hash[kHashBytes];
    return ParseStored(stored, iterations, salt, hash) ? 1 : 0;
}

int VerifyLockPasswordHash(const std::wstring& password, const std::wstring& stored) {
    int iterations = 0;
    uint8_t salt[kSaltBytes];
    uint8_t expected[kHashBytes];
    uint8_t actual[kHashBytes];
    // ParseStored must come first, since it fills the salt and the count that Derive reads.
    if (!ParseStored(stored, iterations, salt, expected) ||
        !Derive(password, salt, sizeof(salt), iterations, actual)) {
        return 0;
    }
    const int equal = CRYPTO_memcmp(expected, actual, kHashBytes) == 0 ? 1 : 0;
    OPENSSL_cleanse(actual, sizeof(actual));
    return equal;
}
