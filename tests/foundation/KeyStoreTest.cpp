/*
 * Exercises CKeyStore, a store of typed values under backslash-separated keys, through its return
 * codes (1 for success, 0 for refusal) and by looking at the files it leaves on disk. The fixture
 * points the store into a temporary folder through environment variables, which have to be set
 * before a store is used. Tests create a key, write through one call and read back through
 * another, at times from a second store object or in another letter case. One test forks two
 * writers onto the same key to show that neither loses the other's updates.
 */
#include "platform/KeyStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class KeyStoreTest : public ::testing::Test {
protected:
    // Must stay the first member: the two overrides below build their values from its path, and
    // members are initialised in declaration order. HOME is redirected too, so the fallback to
    // .config cannot reach the real home folder.
    CTempFolder m_temp{"keystore"};
    CScopedEnv m_home{"HOME", m_temp.Path().string()};
    CScopedEnv m_root{"BRISQPAY_REGISTRY_ROOT", (m_temp / "registry").string()};
};

} // namespace

// The overrides stack up, each one taking a source away: first the root variable itself, then
// XDG_CONFIG_HOME, until only HOME is left and .config is added to it. A new store is built for
// each check, after the environment has changed.
TEST_F(KeyStoreTest, RootComesFromTheEnvironmentOrTheXdgConfigFolder) {
    EXPECT_EQ(CKeyStore().Root(), m_temp / "registry");
    CScopedEnv noRoot("BRISQPAY_REGISTRY_ROOT", "");
    CScopedEnv config("XDG_CONFIG_HOME", (m_temp / "cfg").string());
    EXPECT_EQ(CKeyStore().Root(), m_temp / "cfg" / "BrisqPay" / "registry");
    CScopedEnv noConfig("XDG_CONFIG_HOME", "");
    EXPECT_EQ(CKeyStore().Root(), m_temp.Path() / ".config" / "BrisqPay" / "registry");
}

TEST_F(KeyStoreTest, TypedValuesSurviveAFreshStoreObject) {
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisq支付";
    {
        CKeyStore store;
        ASSERT_EQ(store.CreateKey(key), 1);
        EXPECT_EQ(store.SetString(key, "Name", "Brisq支付客户端 \"/usr/bin/x\"\n%"), 1);
        EXPECT_EQ(store.SetString(key, "", ""), 1);
        EXPECT_EQ(store.SetDWord(key, "Count", 0xDEADBEEF), 1);
        EXPECT_EQ(store.SetQWord(key, "Big", 0x0102030405060708ULL), 1);
        // The length is passed because the data starts with a zero byte; built from the bare
        // literal, the string would be empty.
        EXPECT_EQ(store.SetBinary(key, "Raw", std::string("\0\x01\xff", 3)), 1);
        EXPECT_EQ(store.SetMultiString(key, "List", {"a", "乙", "c d"}), 1);
    }
    // A second object reads everything back, so the values must have outlived the first one. The
    // lookups use other letter cases than the writes, since value names match without regard to
    // case.
    CKeyStore store;
    std::string text;
    EXPECT_EQ(store.GetString(key, "name", text), 1);
    EXPECT_EQ(text, "Brisq支付客户端 \"/usr/bin/x\"\n%");
    EXPECT_EQ(store.GetString(key, "", text), 1);
    EXPECT_EQ(text, "");
    uint32_t type = 0;
    std::string data;
    // An empty string is still stored as two zero bytes, the width of one UTF-16 terminator, and
    // GetString leaves them out of its result.
    ASSERT_EQ(store.GetValue(key, "", type, data), 1);
    EXPECT_EQ(type, KEYSTORE_SZ);
    EXPECT_EQ(data, std::string(2, '\0'));
    uint32_t dword = 0;
    EXPECT_EQ(store.GetDWord(key, "COUNT", dword), 1);
    EXPECT_EQ(dword, 0xDEADBEEF);
    uint64_t qword = 0;
    EXPECT_EQ(store.GetQWord(key, "big", qword), 1);
    EXPECT_EQ(qword, 0x0102030405060708ULL);
    EXPECT_EQ(store.GetBinary(key, "raw", data), 1);
    EXPECT_EQ(data, std::string("\0\x01\xff", 3));
    std::vector<std::string> list;
    EXPECT_EQ(store.GetMultiString(key, "list", list), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "乙", "c d"}));
    // A getter of the wrong type refuses rather than misreads.
    EXPECT_EQ(store.GetDWord(key, "Name", dword), 0);
    EXPECT_EQ(store.GetString(key, "Count", text), 0);

    std::vector<KeyStoreValue> values;
    ASSERT_EQ(store.EnumValues(key, values), 1);
    std::vector<std::string> names;
    for (const KeyStoreValue& value : values) {
        names.push_back(value.name);
    }
    // Enumeration follows the order of first writing, not the alphabet, and gives the spelling
    // used when writing. The unnamed value is listed like the others.
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "", "Count", "Big", "Raw", "List"}));

    // Rewriting under another letter case replaces the value and keeps its place.
    EXPECT_EQ(store.SetDWord(key, "count", 7), 1);
    EXPECT_EQ(store.GetDWord(key, "Count", dword), 1);
    EXPECT_EQ(dword, 7u);
    EXPECT_EQ(store.DeleteValue(key, "NAME"), 1);
    // The delete above already removed it under another case, and deleting a missing value reports
    // 0.
    EXPECT_EQ(store.DeleteValue(key, "Name"), 0);
    EXPECT_EQ(store.GetString(key, "Name", text), 0);
}

TEST_F(KeyStoreTest, ValuesNeedAnExistingKey) {
    CKeyStore store;
    EXPECT_EQ(store.SetDWord("HKEY_CURRENT_USER\\Missing", "x", 1), 0);
    uint32_t value = 0;
    EXPECT_EQ(store.GetDWord("HKEY_CURRENT_USER\\Missing", "x", value), 0);
    // The top-level key does not exist until something is created below it; creating A makes its
    // parent as well.
    EXPECT_EQ(store.KeyExists("HKEY_CURRENT_USER"), 0);
    ASSERT_EQ(store.CreateKey("HKEY_CURRENT_USER\\A"), 1);
    EXPECT_EQ(store.KeyExists("hkey_current_user"), 1);
    EXPECT_EQ(store.KeyExists("HKEY_CURRENT_USER\\a"), 1);
    // SetValues takes raw bytes with a type. Four bytes of 1 read back as 0x01010101 in either
    // byte order.
    EXPECT_EQ(store.SetValues("HKEY_CURRENT_USER\\A",
                              {{"one", KEYSTORE_DWORD, std::string(4, '\1')}, {"two", KEYSTORE_BINARY, "x"}}),
              1);
    EXPECT_EQ(store.GetDWord("HKEY_CURRENT_USER\\A", "one", value), 1);
    EXPECT_EQ(value, 0x01010101u);
}

TEST_F(KeyStoreTest, NamesThatCouldLeaveTheRootAreRefused) {
    CKeyStore store;
    // Covers empty names, dot names, slashes, empty parts at the start, middle and end, and an
    // embedded zero byte, which needs the explicit length to survive in the string.
    const std::string bad[] = {"",
                               "..",
                               ".",
                               "HKEY_CURRENT_USER\\..",
                               "HKEY_CURRENT_USER\\..\\..\\x",
                               "a/b",
                               "../escape",
                               "HKEY_CURRENT_USER\\\\b",
                               "HKEY_CURRENT_USER\\",
                               std::string("a\0b", 3),
                               "\\a"};
    for (const std::string& path : bad) {
        EXPECT_EQ(CKeyStore::IsValidKeyPath(path), 0) << path;
        EXPECT_EQ(store.CreateKey(path), 0) << path;
        EXPECT_EQ(store.DeleteKeyTree(path), 0) << path;
    }
    // A single name of 300 characters is refused as well; common file systems limit one name to
    // 255 bytes.
    EXPECT_EQ(store.CreateKey(std::string(300, 'a')), 0);
    // These are the places two of the bad paths would reach if taken literally: "../escape" from
    // the registry folder, and "..\..\x" from a key folder one level below it.
    EXPECT_FALSE(fs::exists(m_temp / "escape"));
    EXPECT_FALSE(fs::exists(m_temp / "x"));
    // Odd but harmless names stay inside the root.
    ASSERT_EQ(store.CreateKey("HKEY_CURRENT_USER\\...\\.hidden\\%2E%2E\\a b:c*"), 1);
    std::vector<std::string> names;
    ASSERT_EQ(store.EnumSubKeys("HKEY_CURRENT_USER\\...\\.hidden", names), 1);
    // The name comes back as written and is not decoded to "..", so percent signs in key names
    // have no special meaning to the caller.
    EXPECT_EQ(names, (std::vector<std::string>{"%2E%2E"}));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_temp.Path())) {
        // rfind with position 0 can match only at the start, which makes this a prefix test: each
        // entry must be the registry folder or lie below it.
        EXPECT_EQ(entry.path().string().rfind((m_temp / "registry").string(), 0), 0u) << entry.path();
    }
    EXPECT_EQ(store.SetValue("HKEY_CURRENT_USER\\...", std::string("a\0b", 3), KEYSTORE_BINARY, ""), 0);
}

TEST_F(KeyStoreTest, SubKeysAreListedSortedWithTheirOwnSpelling) {
    CKeyStore store;
    ASSERT_EQ(store.CreateKey("HKEY_LOCAL_MACHINE\\Soft\\beta"), 1);
    ASSERT_EQ(store.CreateKey("HKEY_LOCAL_MACHINE\\SOFT\\Alpha\\Deep"), 1);
    ASSERT_EQ(store.CreateKey("HKEY_LOCAL_MACHINE\\soft\\ALPHA"), 1);
    ASSERT_EQ(store.CreateKey("HKEY_LOCAL_MACHINE\\Soft\\Gamma"), 1);
    // EnumSubKeys appends to the list instead of clearing it, so the earlier entry stays in front.
    std::vector<std::string> names{"kept"};
    ASSERT_EQ(store.EnumSubKeys("HKEY_LOCAL_MACHINE\\Soft", names), 1);
    // Sorting ignores case, as byte order would put "Gamma" before "beta". The later creation as
    // "ALPHA" found the existing key and did not change its spelling.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "Alpha", "beta", "Gamma"}));
    EXPECT_EQ(store.EnumSubKeys("HKEY_LOCAL_MACHINE\\Nothing", names), 0);

    // DeleteKey refuses a key that still has subkeys, so Deep has to go first. DeleteKeyTree
    // removes a whole branch at once.
    EXPECT_EQ(store.DeleteKey("HKEY_LOCAL_MACHINE\\Soft\\Alpha"), 0);
    EXPECT_EQ(store.DeleteKey("HKEY_LOCAL_MACHINE\\Soft\\Alpha\\deep"), 1);
    EXPECT_EQ(store.DeleteKey("HKEY_LOCAL_MACHINE\\Soft\\Alpha"), 1);
    EXPECT_EQ(store.DeleteKey("HKEY_LOCAL_MACHINE\\Soft\\Alpha"), 0);
    EXPECT_EQ(store.DeleteKeyTree("HKEY_LOCAL_MACHINE\\Soft"), 1);
    EXPECT_EQ(store.KeyExists("HKEY_LOCAL_MACHINE\\Soft\\beta"), 0);
    EXPECT_EQ(store.DeleteKeyTree("HKEY_LOCAL_MACHINE\\Soft"), 0);
    // Nothing of the removed tree or of the temporary files stays behind.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_temp / "registry")) {
        left.push_back(entry.path().lexically_relative(m_temp / "registry").string());
    }
    std::sort(left.begin(), left.end());
    // The parent key outlives its deleted child. On disk a key is a folder with a "k-" prefix and
    // a lower-case name, next to one lock file at the root.
    EXPECT_EQ(left,
              (std::vector<std::string>{".lock", "k-hkey_local_machine", "k-hkey_local_machine/values"}));
}

TEST_F(KeyStoreTest, TwoProcessesWritingAtOnceLoseNoValue) {
    const std::string key = "HKEY_LOCAL_MACHINE\\Shared";
    ASSERT_EQ(CKeyStore().CreateKey(key), 1);
    constexpr int kPerWriter = 60;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            // Each child must close its copy of the write end. A read reports end of file only
            // when no write end is open, so a child keeping its own would wait for itself.
            close(go[1]);
            char byte;
            int ok = read(go[0], &byte, 1) == 0 ? 1 : 0; // both start when the pipe closes
            CKeyStore store;
            for (int i = 0; i < kPerWriter && ok; ++i) {
                std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
                ok = store.SetDWord(key, name, static_cast<uint32_t>(writer * 1000 + i));
                ok = ok && store.CreateKey(key + "\\" + name);
            }
            // _exit ends the child without running destructors. Leaving by return would run the
            // fixture's teardown on the folder the other processes still use.
            _exit(ok ? 0 : 1);
        }
    }
    close(go[0]);
    // Closing the last write end is the start signal for both children.
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CKeyStore store;
    std::vector<KeyStoreValue> values;
    ASSERT_EQ(store.EnumValues(key, values), 1);
    // Two writers with 60 names each give 120 values. An update based on stale contents would drop
    // some of them.
    EXPECT_EQ(values.size(), 2u * kPerWriter);
    std::vector<std::string> subKeys;
    ASSERT_EQ(store.EnumSubKeys(key, subKeys), 1);
    EXPECT_EQ(subKeys.size(), 2u * kPerWriter);
    for (int writer = 0; writer < 2; ++writer) {
        for (int i = 0; i < kPerWriter; ++i) {
            uint32_t value = 0;
            std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
            ASSERT_EQ(store.GetDWord(key, name, value), 1) << name;
            EXPECT_EQ(value, static_cast<uint32_t>(writer * 1000 + i));
        }
    }
}

TEST_F(KeyStoreTest, Utf16ConversionRefusesBrokenInput) {
    // U+4E59 becomes the bytes 59 4E, and U+1F600 becomes the surrogate pair D83D DE00, so three
    // characters give four units, or 8 bytes.
    EXPECT_EQ(CKeyStore::Utf8ToUtf16LE("a\xE4\xB9\x99\xF0\x9F\x98\x80"),
              std::string("a\0\x59\x4e\x3d\xd8\x00\xde", 8));
    EXPECT_EQ(CKeyStore::Utf16LEToUtf8(std::string("a\0\x59\x4e\x3d\xd8\x00\xde", 8)),
              "a\xE4\xB9\x99\xF0\x9F\x98\x80");
    // Refused input gives an empty result: here a three-byte sequence cut short, then an overlong
    // zero, a low surrogate without its partner, and an odd number of bytes.
    EXPECT_EQ(CKeyStore::Utf8ToUtf16LE("\xE4\xB9"), "");
    EXPECT_EQ(CKeyStore::Utf8ToUtf16LE("\xC0\x80"), "");
    EXPECT_EQ(CKeyStore::Utf16LEToUtf8(std::string("\x00\xdc", 2)), "");
    EXPECT_EQ(CKeyStore::Utf16LEToUtf8("abc"), "");
}
