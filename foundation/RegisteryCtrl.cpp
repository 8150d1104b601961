/*
 * Offers registry-style keys and values on top of CKeyStore. A key handle is a small heap object
 * that holds a full path, so each operation turns handle and sub-key into a path and asks a
 * CKeyStore object made for that call. The four roots are static objects that share the handle
 * type and are told apart by a flag. Names cross into the store as UTF-8, string data as UTF-16LE.
 * Handles from OpenKey and CreateKey must go back through CloseKey or RegCloseKey.
 */
#include "foundation/RegisteryCtrl.h"

#include "foundation/TextHelpers.h"
#include "platform/KeyStore.h"

#include <filesystem>

// Holds no open resource of the store, so a handle stays a plain path even if its key is deleted
// meanwhile. The predefined flag decides whether RegCloseKey frees the object.
struct HKEY__ {
    std::string path; // UTF-8 key path from the store's root, names joined by "\"
    bool predefined;
};

namespace {

HKEY__ g_classesRoot{"HKEY_CLASSES_ROOT", true};
HKEY__ g_currentUser{"HKEY_CURRENT_USER", true};
HKEY__ g_localMachine{"HKEY_LOCAL_MACHINE", true};
HKEY__ g_users{"HKEY_USERS", true};

// The store path of a sub-key; empty when the sub-key is empty or cannot be converted. A trailing
// "\" is allowed, as the registry allows it.
std::string SubKeyPath(HKEY parent, const std::wstring& subKey) {
    std::wstring trimmed = subKey;
    // "Software\\" with any number of closing backslashes becomes "Software"; a sub-key of
    // backslashes alone becomes empty and is refused below.
    while (!trimmed.empty() && trimmed.back() == L'\\') {
        trimmed.pop_back();
    }
    std::string narrow = WideToUtf8(trimmed);
    if (parent == nullptr || narrow.empty()) {
        return std::string();
    }
    std::string path = parent->path + "\\" + narrow;
    return CKeyStore::IsValidKeyPath(path) ? path : std::string();
}

// The predefined roots always exist, as in the registry; the store makes them on first use.
int EnsureKey(CKeyStore& store, HKEY key) {
    if (key == nullptr) {
        return 0;
    }
    // Other keys are not checked again: their handles come from OpenKey or CreateKey, which
    // succeed only once the store has the key.
    return key->predefined ? store.CreateKey(key->path) : 1;
}

// Wide text as the registry stores strings: UTF-16LE with the terminating zero.
int ToRegistryString(const std::wstring& text, std::string& bytes) {
    bytes = WideToUtf16LE(text);
    // An empty result from a non-empty text means the conversion failed. "AB" becomes the six
    // bytes 41 00 42 00 00 00, and an empty text just the two zero bytes.
    if (bytes.empty() && !text.empty()) {
        return 0;
    }
    bytes.append(2, '\0');
    return 1;
}

} // namespace

HKEY const HKEY_CLASSES_ROOT = &g_classesRoot;
HKEY const HKEY_CURRENT_USER = &g_currentUser;
HKEY const HKEY_LOCAL_MACHINE = &g_localMachine;
HKEY const HKEY_USERS = &g_users;

int RegCloseKey(HKEY key) {
    if (key != nullptr && !key->predefined) {
        delete key;
    }
    return 1;
}

HKEY CRegisteryCtrl::OpenKey(HKEY parent, std::wstring subKey) {
    std::string path = SubKeyPath(parent, subKey);
    if (path.empty() || !CKeyStore().KeyExists(path)) {
        return nullptr;
    }
    return new HKEY__{path, false};
}

HKEY CRegisteryCtrl::CreateKey(HKEY parent, std::wstring subKey) {
    std::string path = SubKeyPath(parent, subKey);
    if (path.empty() || !CKeyStore().CreateKey(path)) {
        return nullptr;
    }
    return new HKEY__{path, false};
}

// Lists the whole tree first and deletes afterwards, so the enumeration never runs over keys that
// are going away. It stops at the first failure, and keys deleted up to then stay deleted.
int CRegisteryCtrl::DeleteKeyTree(HKEY parent, std::wstring subKey) {
    if (parent == nullptr || subKey.empty()) {
        return 0;
    }
    HKEY key = OpenKey(parent, subKey);
    if (key == nullptr) {
        return 0;
    }
    std::vector<std::wstring> list;
    if (!EnumSubKeys(key, 1, list, L"")) {
        RegCloseKey(key);
        return 0;
    }
    CKeyStore store;
    // The list is in pre-order, for example "A", "A\B", "C". Walked backwards it gives "C", "A\B",
    // "A", so a parent is reached only after its children.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        std::string path = SubKeyPath(key, *it);
        if (path.empty() || !store.DeleteKey(path)) {
            RegCloseKey(key);
            return 0;
        }
    }
    // Copied before the close, because closing frees the object that holds the path.
    std::string path = key->path;
    RegCloseKey(key);
    return store.DeleteKey(path);
}

int CRegisteryCtrl::EnumSubKeys(HKEY key, int recursive, std::vector<std::wstring>& list,
                                std::wstring prefix) {
    if (key == nullptr) {
        return 0;
    }
    std::vector<std::string> names;
    CKeyStore store;
    if (!store.EnumSubKeys(key->path, names)) {
        // A predefined root that was never written has no sub-keys.
        return (key->predefined && !store.KeyExists(key->path)) ? 1 : 0;
    }
    // The separator is added once per level. With an empty prefix a sub-key A is listed as "A";
    // the recursive call gets "A" as its prefix and lists B below it as "A\B".
    if (!prefix.empty()) {
        prefix += L"\\";
    }
    for (const std::string& name : names) {
        std::wstring wide = Utf8ToWide(name);
        list.push_back(prefix + wide);
        if (recursive == 1) {
            HKEY child = OpenKey(key, wide);
            // A child that can no longer be opened fails the whole call; the entries appended so
            // far remain in the list.
            if (child == nullptr) {
                return 0;
            }
            int ok = EnumSubKeys(child, 1, list, prefix + wide);
            RegCloseKey(child);
            if (!ok) {
                return 0;
            }
        }
    }
    return 1;
}

int CRegisteryCtrl::SetStringValue(HKEY key, std::wstring name, std::wstring data) {
    std::string bytes;
    std::string narrowName = WideToUtf8(name);
    CKeyStore store;
    // An empty name is accepted only when the caller passed one; a name that turned empty in
    // conversion is refused, or the data would land in the default value.
    if (key == nullptr || (narrowName.empty() && !name.empty()) || !ToRegistryString(data, bytes) ||
        !EnsureKey(store, key)) {
        return 0;
    }
    return store.SetValue(key->path, narrowName, KEYSTORE_SZ, bytes);
}

int CRegisteryCtrl::SetDWordValue(HKEY key, std::wstring name, DWORD data) {
    std::string narrowName = WideToUtf8(name);
    CKeyStore store;
    if (key == nullptr || (narrowName.empty() && !name.empty()) || !EnsureKey(store, key)) {
        return 0;
    }
    return store.SetDWord(key->path, narrowName, data);
}

int CRegisteryCtrl::QueryStringValue(HKEY key, std::wstring name, std::wstring& data) {
    std::string narrowName = WideToUtf8(name);
    if (key == nullptr || narrowName.empty()) {
        return 0;
    }
    uint32_t type = 0;
    std::string bytes;
    if (!CKeyStore().GetValue(key->path, narrowName, type, bytes)) {
        return 0;
    }
    // Counts whole UTF-16 units, so an odd last byte is dropped. The bytes 41 00 00 00 42 00 make
    // three units; the zero unit at index 1 cuts the text to "A".
    size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        if (bytes[2 * i] == '\0' && bytes[2 * i + 1] == '\0') {
            units = i;
            break;
        }
    }
    bytes.resize(units * 2);
    data = Utf16LEToWide(bytes);
    return 1;
}

int CRegisteryCtrl::QueryDWordValue(HKEY key, std::wstring name, DWORD& data) {
    std::string narrowName = WideToUtf8(name);
    if (key == nullptr || narrowName.empty()) {
        return 0;
    }
    uint32_t type = 0;
    std::string bytes;
    // Checks the size and not the type: one to four bytes of any value are read as a number, so
    // the string "A" with its terminator reads as 65.
    if (!CKeyStore().GetValue(key->path, narrowName, type, bytes) || bytes.empty() || bytes.size() > 4) {
        return 0;
    }
    data = 0;
    // Builds the number from the last byte down, as the data is little-endian: 34 12 gives 0x12
    // first and then 0x1234.
    for (size_t i = bytes.size(); i > 0; --i) {
        data = (data << 8) | static_cast<unsigned char>(bytes[i - 1]);
    }
    return 1;
}

int CRegisteryCtrl::DeleteValue(HKEY key, std::wstring name) {
    std::string narrowName = WideToUtf8(name);
    if (key == nullptr || narrowName.empty()) {
        return 0;
    }
    return CKeyStore().DeleteValue(key->path, narrowName);
}

int CRegisteryCtrl::CloseKey(HKEY key) {
    return RegCloseKey(key);
}

int CRegisteryCtrl::NotifyAssocChanged() {
    return 1;
}

int CRegisteryCtrl::ImportRegFile(std::wstring path, int silent) {
    (void)silent;
    // The error_code overload turns a file system failure into false instead of an exception.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(WideToUtf8(path), error) ? 1 : 0;
}
