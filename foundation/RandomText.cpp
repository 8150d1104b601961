/*
 * Builds an alphabet from the flags and fills the text with characters picked by random bytes,
 * drawn 64 at a time. Both public functions share MakeRandom; the wide one widens its ASCII result
 * and wipes the narrow copy.
 */
#include "foundation/RandomText.h"

#include <openssl/rand.h>

namespace {

std::string Alphabet(int flags) {
    std::string alphabet;
    if (flags & RandomDigits) {
        alphabet += "1234567890";
    }
    if (flags & RandomUpper) {
        alphabet += "QWERTYUIOPASDFGHJKLZXCVBNM";
    }
    if (flags & RandomLower) {
        alphabet += "qwertyuiopasdfghjklzxcvbnm";
    }
    if (flags & RandomSymbols) {
        alphabet += " ~!@#$%^&*()-=[]\\;',./_+{}|:\"<>?";
    }
    return alphabet;
}

// Uniform choice by rejection: a random byte is used only below the largest multiple of the alphabet's
// size, so every character is equally likely.
bool MakeRandom(int count, std::string& out, int flags) {
    out.clear();
    const std::string alphabet = Alphabet(flags);
    // Nothing to draw counts as success with an empty text; it also keeps size from being zero in
    // the modulo below.
    if (count <= 0 || alphabet.empty()) {
        return true;
    }
    const unsigned size = unsigned(alphabet.size());
    // With digits alone size is 10 and limit is 250: bytes 250 to 255 are dropped, since they
    // would give the first six characters a 26th chance against 25 for the rest.
    const unsigned limit = 256 - 256 % size;
    unsigned char pool[64];
    while (out.size() < size_t(count)) {
        if (RAND_bytes(pool, sizeof(pool)) != 1) {
            out.clear();
            return false;
        }
        for (unsigned char byte : pool) {
            if (byte < limit && out.size() < size_t(count)) {
                out.push_back(alphabet[byte % size]);
            }
        }
    }
    OPENSSL_cleanse(pool, sizeof(pool));
    return true;
}

} // namespace

int MakeRandomText(int count, std::wstring& out, int flags) {
    std::string narrow;
    bool ok = MakeRandom(count, narrow, flags);
    out.assign(narrow.begin(), narrow.end());
    OPENSSL_cleanse(narrow.data(), narrow.size());
    return ok ? 1 : 0;
}

int MakeRandomTextA(int count, std::string& out, int flags) {
    return MakeRandom(count, out, flags) ? 1 : 0;
}
