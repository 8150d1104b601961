/*
 * Stores typed values in a tree of folders, one folder per key, each with a text file of its
 * values. A call turns the key path into a folder, takes a lock on the root (shared to read,
 * exclusive to change) and parses the whole file; a change writes the whole file back. The typed
 * setters and getters convert to and from raw bytes around SetValue and GetValue. CreateKey has to
 * come before the first SetValue on a key, because an update needs an existing values file. Key
 * and value names match without regard to ASCII case.
 */
#include "platform/KeyStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kValuesFile = "values";
constexpr const char* kLockFile = ".lock";
// The first line of a values file; ReadKeyFile refuses a file whose first line differs.
constexpr const char* kHeader = "BrisqPayKeyStore 1";
// Limits the encoded folder name, prefix included, in which an escaped byte takes three
// characters.
constexpr size_t kMaxEncodedName = 250;

// Together with the process id, keeps the temporary names of concurrent threads and processes
// apart.
std::atomic<unsigned> g_tempCounter{0};

// Folds ASCII letters only and leaves the bytes of UTF-8 sequences alone, so accented letters that
// differ in case remain different names.
std::string FoldName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// The folder name of a key: "k-" + the folded name, every byte outside [a-z0-9_.-] as %XX.
std::string EncodeKeyName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "k-";
    // Folding first makes "Soft Ware" and "soft ware" the same folder, k-soft%20ware. The spelling
    // given at creation survives in the K line of the values file.
    for (unsigned char c : FoldName(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Checks the raw name but measures the encoded one, since the encoded one becomes the folder name.
int IsValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return 0;
    }
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        return 0;
    }
    return EncodeKeyName(name).size() <= kMaxEncodedName ? 1 : 0;
}

// A leading, trailing or doubled backslash yields an empty piece, which fails the whole path, and
// so does an empty path. On failure names is left empty.
int SplitKeyPath(const std::string& keyPath, std::vector<std::string>& names) {
    names.clear();
    size_t start = 0;
    while (true) {
        size_t end = keyPath.find('\\', start);
        std::string name = keyPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsValidName(name)) {
            names.clear();
            return 0;
        }
        names.push_back(name);
        if (end == std::string::npos) {
            return 1;
        }
        start = end + 1;
    }
}

// Escapes a name for one line of the values file: "~" then the bytes, with "%", blanks and control
// characters as %XX (the leading "~" keeps an empty name visible).
std::string EscapeField(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "~";
    for (unsigned char c : text) {
        // The reader splits a line at white space, so a blank inside a name must be escaped: "a b"
        // becomes ~a%20b. Bytes from 0x80 up pass unchanged.
        if (c == '%' || c <= ' ' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Reverses EscapeField. On a bad escape it returns 0, and text may then hold the part decoded so
// far.
int UnescapeField(const std::string& field, std::string& text) {
    text.clear();
    if (field.empty() || field[0] != '~') {
        return 0;
    }
    for (size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        // Both digits must be present: in ~a%2 the % is at index 2 and the size is 4, so the field
        // is refused.
        if (i + 2 >= field.size()) {
            return 0;
        }
        int hi = HexDigit(field[i + 1]);
        int lo = HexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) {
            return 0;
        }
        text += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return 1;
}

// The leading x keeps empty data visible as a field of its own; bytes 01 FF become x01ff.
std::string ToHex(const std::string& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "x";
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

int FromHex(const std::string& field, std::string& bytes) {
    bytes.clear();
    // The x plus two digits per byte makes a valid length odd, which also guarantees that field[i
    // + 1] exists below.
    if (field.empty() || field[0] != 'x' || field.size() % 2 != 1) {
        return 0;
    }
    for (size_t i = 1; i < field.size(); i += 2) {
        int hi = HexDigit(field[i]);
        int lo = HexDigit(field[i + 1]);
        if (hi < 0 || lo < 0) {
            return 0;
        }
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return 1;
}

// The parsed content of one key's values file.
struct KeyFile {
    // The spelling given at creation; the folder name holds just the folded form.
    std::string keyName;
    std::vector<KeyStoreValue> values;

    // The returned pointer leads into values, so adding or erasing an element makes it invalid.
    KeyStoreValue* Find(const std::string& name) {
        std::string folded = FoldName(name);
        for (KeyStoreValue& value : values) {
            if (FoldName(value.name) == folded) {
                return &value;
            }
        }
        return nullptr;
    }
};

// A missing file, a wrong header, an unknown tag or a malformed line gives 0, so a damaged key is
// refused rather than returned in part. On failure file may hold partial content, which the
// callers discard.
int ReadKeyFile(const fs::path& folder, KeyFile& file) {
    std::ifstream in(folder / kValuesFile, std::ios::binary);
    if (!in) {
        return 0;
    }
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        return 0;
    }
    file = KeyFile();
    bool haveName = false;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "K") {
            std::string name;
            fields >> name;
            if (!UnescapeField(name, file.keyName)) {
                return 0;
            }
            haveName = true;
        } else if (tag == "V") {
            std::string type, name, data;
            fields >> type >> name >> data;
            KeyStoreValue value;
            char* end = nullptr;
            unsigned long typeNumber = strtoul(type.c_str(), &end, 10);
            // strtoul has to consume the whole field, so a type such as 12x is refused.
            if (type.empty() || *end != '\0' || !UnescapeField(name, value.name) ||
                !FromHex(data, value.data)) {
                return 0;
            }
            value.type = static_cast<uint32_t>(typeNumber);
            file.values.push_back(std::move(value));
        } else {
            return 0;
        }
    }
    // A file without a K line does not count as a key.
    return haveName ? 1 : 0;
}

// A new or renamed entry is durable only once its folder is synced; syncing the file covers just
// its content.
int SyncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    int ok = fsync(fd) == 0 ? 1 : 0;
    close(fd);
    return ok;
}

int WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        // A short write continues from here with the bytes that remain.
        done += static_cast<size_t>(n);
    }
    return 1;
}

// Writes the values file through a synced temporary file renamed into place.
int WriteKeyFile(const fs::path& folder, const KeyFile& file) {
    // A value n of type 3 with the bytes 01 FF becomes the line "V 3 ~n x01ff".
    std::string text = std::string(kHeader) + "\nK " + EscapeField(file.keyName) + "\n";
    for (const KeyStoreValue& value : file.values) {
        text += "V " + std::to_string(value.type) + " " + EscapeField(value.name) + " " + ToHex(value.data) +
                "\n";
    }
    // The temporary file sits in the key's own folder, because rename replaces a file atomically
    // only within one file system.
    fs::path temp =
        folder / (".values.tmp-" + std::to_string(getpid()) + "-" + std::to_string(++g_tempCounter));
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return 0;
    }
    // The content has to reach the disk before the rename; otherwise a power loss could leave the
    // final name on an incomplete file.
    int ok = WriteAll(fd, text) && fsync(fd) == 0;
    // close stands first in the expression so that it runs even when writing failed.
    ok = (close(fd) == 0) && ok;
    // Until the rename succeeds, the previous values file stays untouched.
    if (!ok || rename(temp.c_str(), (folder / kValuesFile).c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    // The rename has already happened here, so a 0 from this sync means that the new values are
    // visible but perhaps not yet durable.
    return SyncFolder(folder);
}

// An flock on the root's lock file for the life of the object.
class CStoreLock {
public:
    // Waits until the lock is free: shared holders may overlap, an exclusive one is alone. Each
    // object opens the file anew, so the lock also separates threads of one process, and a thread
    // that holds one must not ask for an exclusive one. After a failure the descriptor is -1, so
    // callers test Held.
    CStoreLock(const fs::path& root, bool exclusive) {
        m_fd = open((root / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            return;
        }
        while (flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~CStoreLock() {
        if (m_fd >= 0) {
            flock(m_fd, LOCK_UN);
            close(m_fd);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// HOME counts only as an absolute path; next comes the user database, and the root folder is the
// last resort.
std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/";
}

std::string TempName(const char* kind) {
    return std::string(kind) + std::to_string(getpid()) + "-" + std::to_string(++g_tempCounter);
}

int HasSubKeys(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // Only k- entries are keys, so the values file and leftover temporary folders do not stop
        // a deletion.
        if (entry.path().filename().string().rfind("k-", 0) == 0) {
            return 1;
        }
    }
    return 0;
}

// Moves a key's folder out of the tree in one rename, then removes it.
int RemoveKeyFolder(const fs::path& folder) {
    // The trash folder is a sibling, so the rename stays on one file system. If the process stops
    // halfway through the removal, only a .del- folder remains, which enumeration passes over.
    fs::path trash = folder.parent_path() / TempName(".del-");
    if (rename(folder.c_str(), trash.c_str()) != 0) {
        return 0;
    }
    SyncFolder(folder.parent_path());
    std::error_code ec;
    // The key is already out of the tree, so the outcome of this clean-up does not affect the
    // result.
    fs::remove_all(trash, ec);
    return 1;
}

} // namespace

CKeyStore::CKeyStore() {
    // Read once at construction: changing the variable later does not move an existing store. An
    // empty value counts as unset.
    const char* root = getenv("BRISQPAY_REGISTRY_ROOT");
    m_root = (root != nullptr && root[0] != '\0') ? fs::path(root) : DefaultRoot();
}

CKeyStore::CKeyStore(fs::path root) : m_root(std::move(root)) {}

fs::path CKeyStore::DefaultRoot() {
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, because it would make the store depend on the current
    // folder.
    fs::path base =
        (config != nullptr && config[0] == '/') ? fs::path(config) : fs::path(HomeFolder()) / ".config";
    return base / "BrisqPay" / "registry";
}

// Checks the form of the path only; the key need not exist.
int CKeyStore::IsValidKeyPath(const std::string& keyPath) {
    std::vector<std::string> names;
    return SplitKeyPath(keyPath, names);
}

namespace {

// Resolves a key path to its folder; 0 when a name is not acceptable.
int KeyFolder(const fs::path& root, const std::string& keyPath, fs::path& folder,
              std::vector<std::string>* namesOut = nullptr) {
    std::vector<std::string> names;
    if (!SplitKeyPath(keyPath, names)) {
        return 0;
    }
    // Under a root /r, the path Soft\App becomes /r/k-soft/k-app. The k- prefix keeps subkeys
    // apart from the values file beside them.
    folder = root;
    for (const std::string& name : names) {
        folder /= EncodeKeyName(name);
    }
    if (namesOut != nullptr) {
        *namesOut = names;
    }
    return 1;
}

int EnsureRoot(const fs::path& root) {
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
        return 1;
    }
    fs::create_directories(root, ec);
    // Looks again instead of trusting the error code, because another process may have created the
    // folder in the meantime.
    if (!fs::is_directory(root, ec)) {
        return 0;
    }
    // Applies only to a root created here; an existing one keeps its permissions.
    chmod(root.c_str(), 0700);
    return 1;
}

// The values file is what makes a folder a key.
int IsKeyFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kValuesFile, ec) ? 1 : 0;
}

// Reads, changes and writes one key's values under the exclusive lock.
template <typename Change> int UpdateKey(const fs::path& root, const std::string& keyPath, Change change) {
    fs::path folder;
    std::error_code ec;
    // Without a root there are no keys, and the lock file could not be created in it.
    if (!KeyFolder(root, keyPath, folder) || !fs::is_directory(root, ec)) {
        return 0;
    }
    CStoreLock lock(root, true);
    KeyFile file;
    if (!lock.Held() || !ReadKeyFile(folder, file)) {
        return 0;
    }
    // A 0 from change abandons the update before anything is written.
    if (!change(file)) {
        return 0;
    }
    return WriteKeyFile(folder, file);
}

// The reading counterpart of UpdateKey: the lock is shared, and changes that reader makes to its
// KeyFile are not saved.
template <typename Reader> int ReadKey(const fs::path& root, const std::string& keyPath, Reader reader) {
    fs::path folder;
    std::error_code ec;
    if (!KeyFolder(root, keyPath, folder) || !fs::is_directory(root, ec)) {
        return 0;
    }
    CStoreLock lock(root, false);
    KeyFile file;
    if (!lock.Held() || !ReadKeyFile(folder, file)) {
        return 0;
    }
    return reader(file);
}

} // namespace

int CKeyStore::KeyExists(const std::string& keyPath) {
    // Parses the values file too, so a key whose file is malformed counts as absent.
    return ReadKey(m_root, keyPath, [](KeyFile&) { return 1; });
}

// Creates each missing level from the root down. An existing key gives 1 and keeps its values.
int CKeyStore::CreateKey(const std::string& keyPath) {
    std::vector<std::string> names;
    fs::path target;
    if (!KeyFolder(m_root, keyPath, target, &names) || !EnsureRoot(m_root)) {
        return 0;
    }
    CStoreLock lock(m_root, true);
    if (!lock.Held()) {
        return 0;
    }
    fs::path folder = m_root;
    for (const std::string& name : names) {
        fs::path parent = folder;
        folder /= EncodeKeyName(name);
        if (IsKeyFolder(folder)) {
            continue;
        }
        // A new key appears whole: its folder is filled under a temporary name and renamed.
        fs::path temp = parent / TempName(".new-");
        // The mode limits the new key's folder to its owner.
        if (mkdir(temp.c_str(), 0700) != 0) {
            return 0;
        }
        KeyFile file;
        file.keyName = name;
        std::error_code ec;
        // WriteKeyFile syncs the content before the rename makes the key visible. A failure
        // removes this temporary folder, while levels created earlier in the loop remain.
        if (!WriteKeyFile(temp, file) || rename(temp.c_str(), folder.c_str()) != 0) {
            fs::remove_all(temp, ec);
            return 0;
        }
        SyncFolder(parent);
    }
    return 1;
}

int CKeyStore::DeleteKey(const std::string& keyPath) {
    fs::path folder;
    std::error_code ec;
    if (!KeyFolder(m_root, keyPath, folder) || !fs::is_directory(m_root, ec)) {
        return 0;
    }
    CStoreLock lock(m_root, true);
    // The test for subkeys and the removal share one exclusive lock, so no other store object can
    // add a subkey in between.
    if (!lock.Held() || !IsKeyFolder(folder) || HasSubKeys(folder)) {
        return 0;
    }
    return RemoveKeyFolder(folder);
}

int CKeyStore::DeleteKeyTree(const std::string& keyPath) {
    fs::path folder;
    std::error_code ec;
    if (!KeyFolder(m_root, keyPath, folder) || !fs::is_directory(m_root, ec)) {
        return 0;
    }
    CStoreLock lock(m_root, true);
    if (!lock.Held() || !IsKeyFolder(folder)) {
        return 0;
    }
    // Subkeys are nested folders, so the single rename takes the whole tree away at once.
    return RemoveKeyFolder(folder);
}

int CKeyStore::EnumSubKeys(const std::string& keyPath, std::vector<std::string>& names) {
    fs::path folder;
    std::error_code ec;
    if (!KeyFolder(m_root, keyPath, folder) || !fs::is_directory(m_root, ec)) {
        return 0;
    }
    CStoreLock lock(m_root, false);
    if (!lock.Held() || !IsKeyFolder(folder)) {
        return 0;
    }
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        KeyFile file;
        // The name comes from the subkey's own file, because the folder name has lost its case. A
        // subkey whose file cannot be parsed is left out.
        if (entry.path().filename().string().rfind("k-", 0) == 0 && ReadKeyFile(entry.path(), file)) {
            found.push_back(file.keyName);
        }
    }
    if (ec) {
        return 0;
    }
    // Directory order is arbitrary; sorting by folded name gives a stable order regardless of
    // case.
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return FoldName(a) < FoldName(b); });
    // Appends to what the caller's list already holds, and only after the whole enumeration has
    // succeeded.
    names.insert(names.end(), found.begin(), found.end());
    return 1;
}

int CKeyStore::SetValue(const std::string& keyPath, const std::string& name, uint32_t type,
                        const std::string& data) {
    return SetValues(keyPath, {KeyStoreValue{name, type, data}});
}

// Applies all values in one read and one write under the same lock, so other readers see either
// none or all of them.
int CKeyStore::SetValues(const std::string& keyPath, const std::vector<KeyStoreValue>& values) {
    for (const KeyStoreValue& value : values) {
        if (value.name.find('\0') != std::string::npos) {
            return 0;
        }
    }
    return UpdateKey(m_root, keyPath, [&](KeyFile& file) {
        for (const KeyStoreValue& value : values) {
            // An existing value keeps its position and its spelling; only type and data change.
            // When the input repeats a name, the last entry wins, because Find also sees those
            // just added.
            if (KeyStoreValue* existing = file.Find(value.name)) {
                existing->type = value.type;
                existing->data = value.data;
            } else {
                file.values.push_back(value);
            }
        }
        return 1;
    });
}

// type and data stay unchanged when the key or the value is missing.
int CKeyStore::GetValue(const std::string& keyPath, const std::string& name, uint32_t& type,
                        std::string& data) {
    return ReadKey(m_root, keyPath, [&](KeyFile& file) {
        KeyStoreValue* value = file.Find(name);
        if (value == nullptr) {
            return 0;
        }
        type = value->type;
        data = value->data;
        return 1;
    });
}

int CKeyStore::DeleteValue(const std::string& keyPath, const std::string& name) {
    return UpdateKey(m_root, keyPath, [&](KeyFile& file) {
        KeyStoreValue* value = file.Find(name);
        if (value == nullptr) {
            return 0;
        }
        // The pointer from Find minus the start of the array is the index to erase.
        file.values.erase(file.values.begin() + (value - file.values.data()));
        return 1;
    });
}

int CKeyStore::EnumValues(const std::string& keyPath, std::vector<KeyStoreValue>& values) {
    return ReadKey(m_root, keyPath, [&](KeyFile& file) {
        // Appended in the order of the file, which is the order in which the values were first
        // set.
        values.insert(values.end(), file.values.begin(), file.values.end());
        return 1;
    });
}

int CKeyStore::SetString(const std::string& keyPath, const std::string& name, const std::string& text) {
    std::string bytes = Utf8ToUtf16LE(text);
    // The converter reports malformed UTF-8 as an empty result, which is an error only if the text
    // was not empty.
    if (bytes.empty() && !text.empty()) {
        return 0;
    }
    // The terminating zero unit is part of the stored data: "A" is kept as 41 00 00 00.
    bytes.append(2, '\0');
    return SetValue(keyPath, name, KEYSTORE_SZ, bytes);
}

int CKeyStore::GetString(const std::string& keyPath, const std::string& name, std::string& text) {
    uint32_t type = 0;
    std::string data;
    if (!GetValue(keyPath, name, type, data) || (type != KEYSTORE_SZ && type != KEYSTORE_EXPAND_SZ)) {
        return 0;
    }
    size_t units = data.size() / 2;
    // Cuts at the first zero unit, so 41 00 00 00 leaves one unit; data without a terminator is
    // used whole.
    for (size_t i = 0; i < units; ++i) {
        if (data[2 * i] == '\0' && data[2 * i + 1] == '\0') {
            units = i;
            break;
        }
    }
    data.resize(units * 2);
    text = Utf16LEToUtf8(data);
    // An empty result from data that is not empty means malformed UTF-16.
    return (text.empty() && !data.empty()) ? 0 : 1;
}

int CKeyStore::SetDWord(const std::string& keyPath, const std::string& name, uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Low byte first on every machine: 0x12345678 is stored as 78 56 34 12.
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return SetValue(keyPath, name, KEYSTORE_DWORD, bytes);
}

int CKeyStore::GetDWord(const std::string& keyPath, const std::string& name, uint32_t& value) {
    uint32_t type = 0;
    std::string data;
    // Type and size must both match; a QWORD value is not narrowed to fit.
    if (!GetValue(keyPath, name, type, data) || type != KEYSTORE_DWORD || data.size() != 4) {
        return 0;
    }
    value = 0;
    for (int i = 3; i >= 0; --i) {
        // Starts with the highest byte, at index 3. The unsigned cast keeps a byte such as 0xFF
        // from being sign-extended over the upper bits.
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    }
    return 1;
}

int CKeyStore::SetQWord(const std::string& keyPath, const std::string& name, uint64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) {
        // The same byte order as in SetDWord, over eight bytes.
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return SetValue(keyPath, name, KEYSTORE_QWORD, bytes);
}

int CKeyStore::GetQWord(const std::string& keyPath, const std::string& name, uint64_t& value) {
    uint32_t type = 0;
    std::string data;
    // A stored DWORD is refused here rather than widened.
    if (!GetValue(keyPath, name, type, data) || type != KEYSTORE_QWORD || data.size() != 8) {
        return 0;
    }
    value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    }
    return 1;
}

int CKeyStore::SetBinary(const std::string& keyPath, const std::string& name, const std::string& bytes) {
    return SetValue(keyPath, name, KEYSTORE_BINARY, bytes);
}

// Returns the bytes only for a value stored as binary; GetValue reads the raw data of any type.
int CKeyStore::GetBinary(const std::string& keyPath, const std::string& name, std::string& bytes) {
    uint32_t type = 0;
    std::string data;
    if (!GetValue(keyPath, name, type, data) || type != KEYSTORE_BINARY) {
        return 0;
    }
    bytes = data;
    return 1;
}

int CKeyStore::SetMultiString(const std::string& keyPath, const std::string& name,
                              const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) {
        std::string piece = Utf8ToUtf16LE(text);
        // An empty piece would end the list early.
        if (piece.empty()) {
            return 0;
        }
        bytes += piece;
        bytes.append(2, '\0');
    }
    // One more zero unit closes the list: "a" and "b" become 61 00 00 00 62 00 00 00 00 00, and an
    // empty list is just two zero bytes.
    bytes.append(2, '\0');
    return SetValue(keyPath, name, KEYSTORE_MULTI_SZ, bytes);
}

int CKeyStore::GetMultiString(const std::string& keyPath, const std::string& name,
                              std::vector<std::string>& texts) {
    uint32_t type = 0;
    std::string data;
    if (!GetValue(keyPath, name, type, data) || type != KEYSTORE_MULTI_SZ) {
        return 0;
    }
    std::vector<std::string> found;
    std::string piece;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        if (data[i] == '\0' && data[i + 1] == '\0') {
            // A zero unit with no text before it is the end of the list.
            if (piece.empty()) {
                break;
            }
            std::string text = Utf16LEToUtf8(piece);
            if (text.empty()) {
                return 0;
            }
            found.push_back(text);
            piece.clear();
        } else {
            piece += data.substr(i, 2);
        }
    }
    // Filled only after each text has been converted, so a malformed one leaves the caller's list
    // as it was.
    texts.insert(texts.end(), found.begin(), found.end());
    return 1;
}

// Strict, unlike SafeWriteUtf16LE: one malformed sequence empties the whole result, so stored text
// is never silently altered.
std::string CKeyStore::Utf8ToUtf16LE(const std::string& text) {
    std::string out;
    size_t i = 0;
    auto put = [&out](uint32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>((unit >> 8) & 0xFF);
    };
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return std::string();
        }
        // The last continuation byte, at i + extra, must still lie inside the text.
        if (i + static_cast<size_t>(extra) >= text.size()) {
            return std::string();
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::string();
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point for each sequence length, used to refuse overlong forms: C0 AF
        // decodes to 0x2F, which is below 0x80.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::string();
        }
        if (cp >= 0x10000) {
            // U+10348 leaves 0x348, which becomes the units D800 and DF48.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// An empty result stands for malformed input as well as for empty input, so callers compare it
// with what they passed.
std::string CKeyStore::Utf16LEToUtf8(const std::string& bytes) {
    if (bytes.size() % 2 != 0) {
        return std::string();
    }
    std::string out;
    auto unitAt = [&bytes](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8);
    };
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t cp = unitAt(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a unit after it, and that unit must be a low one.
            if (i + 2 >= bytes.size()) {
                return std::string();
            }
            uint32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::string();
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The pair uses two units, hence
            // the extra step of i.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::string();
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes hold up to 11 bits: U+00E9 becomes C3 A9. The longer forms below add six
            // bits with each further byte.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
