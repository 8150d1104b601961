#pragma once

#include <string>

// A secret (a password or an access-key secret) held enciphered in memory: AES-256-CBC under a key
// and IV made from the random source once per process, so the clear text lives only in the copies
// that Get hands out. An empty secret is held as empty.
class CSecretText {
public:
    CSecretText() = default;
    explicit CSecretText(const std::wstring& text) { Set(text); }

    // 0 (and nothing held) when the cipher fails.
    int Set(const std::wstring& text);
    // 1 and the clear text; 0 and an empty text when nothing can be deciphered.
    int Get(std::wstring& text) const;
    std::wstring Get() const;
    bool IsEmpty() const { return m_cipherText.empty(); }
    // The enciphered form, for tests that the clear text is not held.
    const std::wstring& CipherText() const { return m_cipherText; }

private:
    std::wstring m_cipherText;
};
