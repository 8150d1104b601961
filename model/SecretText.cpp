/*
 * Holds a text enciphered in memory under an AES key and IV made at random on first use and shared
 * by the whole process. Set enciphers and Get deciphers, while an empty text is held as empty and
 * needs no key.
 */
#include "model/SecretText.h"

#include "foundation/CipherHelpers.h"
#include "foundation/RandomText.h"

#include <mutex>

namespace {

struct ProcessKey {
    std::wstring key;
    std::wstring iv;
    int ready = 0;
};

const ProcessKey& GetProcessKey() {
    static ProcessKey processKey;
    static std::once_flag once;
    // Concurrent first callers wait here until the key is made. A failed attempt is not repeated:
    // ready stays 0.
    std::call_once(once, [] {
        if (MakeRandomText(32, processKey.key, RandomDigits | RandomUpper | RandomLower) &&
            MakeRandomText(16, processKey.iv, RandomDigits) && processKey.key.size() == 32) {
            processKey.ready = 1;
        }
    });
    return processKey;
}

} // namespace

int CSecretText::Set(const std::wstring& text) {
    // Clearing first means a failed Set leaves an empty text, not the previous one.
    m_cipherText.clear();
    if (text.empty()) {
        return 1;
    }
    const ProcessKey& key = GetProcessKey();
    if (!key.ready) {
        return 0;
    }
    std::wstring cipherText;
    if (!AesEncryptTextBase64(text, key.key, key.iv, cipherText)) {
        return 0;
    }
    m_cipherText = cipherText;
    return 1;
}

int CSecretText::Get(std::wstring& text) const {
    text.clear();
    if (m_cipherText.empty()) {
        return 1;
    }
    const ProcessKey& key = GetProcessKey();
    if (!key.ready) {
        return 0;
    }
    std::wstring clearText;
    if (!AesDecryptTextBase64(m_cipherText, key.key, key.iv, clearText)) {
        return 0;
    }
    text = clearText;
    return 1;
}

std::wstring CSecretText::Get() const {
    std::wstring text;
    // Failure also yields an empty text; the other overload tells the two apart.
    Get(text);
    return text;
}
