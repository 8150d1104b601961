#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file-backed key store that stands in for the system registry: hierarchical keys holding typed
// values, shared safely between processes.
//
// Layout under the root: one folder per key ("k-" + the escaped, lower-cased name), holding the file
// "values" (the key's own name and its values) and the folders of its sub-keys. Every change is
// written to a temporary file that is synced and renamed into place, under an exclusive flock of
// the root's ".lock"; readers take the lock shared. Key and value names compare without regard to
// ASCII letter case; a key keeps the spelling it was created with.
//
// Key paths are names joined by "\", e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\ODBC". A name may not be
// empty, "." or "..", nor hold "/" or a zero character. Names and string values are UTF-8.

enum KeyStoreValueType : uint32_t {
    KEYSTORE_NONE = 0,
    KEYSTORE_SZ = 1,
    KEYSTORE_EXPAND_SZ = 2,
    KEYSTORE_BINARY = 3,
    KEYSTORE_DWORD = 4,
    KEYSTORE_MULTI_SZ = 7,
    KEYSTORE_QWORD = 11,
};

// One value of a key. Data is the raw bytes in the registry's own form: strings as UTF-16LE with
// their terminating zero, DWORD and QWORD little-endian.
struct KeyStoreValue {
    std::string name;
    uint32_t type = KEYSTORE_NONE;
    std::string data;
};

class CKeyStore {
public:
    // Root from BRISQPAY_REGISTRY_ROOT, else DefaultRoot().
    CKeyStore();
    explicit CKeyStore(std::filesystem::path root);
    virtual ~CKeyStore() = default;

    // $XDG_CONFIG_HOME (or ~/.config) + "/BrisqPay/registry".
    static std::filesystem::path DefaultRoot();
    const std::filesystem::path& Root() const { return m_root; }

    // 1 when every name of the path is acceptable.
    static int IsValidKeyPath(const std::string& keyPath);

    int KeyExists(const std::string& keyPath);
    // Creates every missing key along the path; 1 also when the key exists.
    int CreateKey(const std::string& keyPath);
    // Deletes one key that has no sub-keys; 0 when it is missing or still has sub-keys.
    int DeleteKey(const std::string& keyPath);
    // Deletes a key with everything below it, deepest keys first.
    int DeleteKeyTree(const std::string& keyPath);
    // The names of the direct sub-keys, as created, sorted without regard to case.
    int EnumSubKeys(const std::string& keyPath, std::vector<std::string>& names);

    // Values; the key must exist. An empty value name is the key's default value.
    int SetValue(const std::string& keyPath, const std::string& name, uint32_t type, const std::string& data);
    // Writes several values in one step: either all are stored or none.
    int SetValues(const std::string& keyPath, const std::vector<KeyStoreValue>& values);
    int GetValue(const std::string& keyPath, const std::string& name, uint32_t& type, std::string& data);
    int DeleteValue(const std::string& keyPath, const std::string& name);
    // All values in the order they were first written.
    int EnumValues(const std::string& keyPath, std::vector<KeyStoreValue>& values);

    // Typed helpers over SetValue and GetValue. GetString accepts KEYSTORE_SZ and KEYSTORE_EXPAND_SZ
    // and stops at the first zero character; the other getters need their own type and size.
    int SetString(const std::string& keyPath, const std::string& name, const std::string& text);
    int GetString(const std::string& keyPath, const std::string& name, std::string& text);
    int SetDWord(const std::string& keyPath, const std::string& name, uint32_t value);
    int GetDWord(const std::string& keyPath, const std::string& name, uint32_t& value);
    int SetQWord(const std::string& keyPath, const std::string& name, uint64_t value);
    int GetQWord(const std::string& keyPath, const std::string& name, uint64_t& value);
    int SetBinary(const std::string& keyPath, const std::string& name, const std::string& bytes);
    int GetBinary(const std::string& keyPath, const std::string& name, std::string& bytes);
    int SetMultiString(const std::string& keyPath, const std::string& name,
                       const std::vector<std::string>& texts);
    int GetMultiString(const std::string& keyPath, const std::string& name, std::vector<std::string>& texts);

    // UTF-8 <-> UTF-16LE, as string values are stored. Invalid input gives an empty result.
    static std::string Utf8ToUtf16LE(const std::string& text);
    static std::string Utf16LEToUtf8(const std::string& bytes);

private:
    std::filesystem::path m_root;
};
