/*
 * Exercises an INI file reader and writer against real files in a temporary folder. The fixture
 * initialises one object per test and releases it afterwards; a test then has to call Create or
 * Open before reads and writes can succeed. Results are checked twice over: through ReadString,
 * and through the raw bytes on disk, which in one test also go through the iconv program as an
 * independent decoder of code page 936. Success is 1 and refusal is 0 throughout, so the tests
 * compare with these numbers.
 */
#include "foundation/PrivateProfileCtrl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs iconv on a file (argument vector, no shell) and gives its standard output.
std::string IconvToUtf8(const std::filesystem::path& file, int& status) {
    // out[0] is the end to read from and out[1] the end to write to. If the pipe cannot be made,
    // status is left alone; the caller starts it at -1, which does not pass as a normal exit.
    int out[2];
    if (pipe(out) != 0) {
        return std::string();
    }
    pid_t child = fork();
    if (child == 0) {
        // Descriptor 1 is standard output, so what iconv prints goes into the pipe. The duplicate
        // stays open across the exec, and the two original descriptors are no longer needed.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execlp("iconv", "iconv", "-f", "CP936", "-t", "UTF-8", file.c_str(), static_cast<char*>(nullptr));
        // Reached only when iconv could not be started. Without it the child would return into the
        // test and run on as a second copy of the process; 127 makes the caller's exit code check
        // fail.
        _exit(127);
    }
    // The parent has to give up its own write end first: read reports the end of the data only
    // when no write end is open, so the loop below would otherwise never finish.
    close(out[1]);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof(chunk))) > 0) {
        text.append(chunk, static_cast<size_t>(n));
    }
    close(out[0]);
    // Waiting comes after the reading. In the reverse order, output larger than the pipe's buffer
    // would block iconv while the parent waited for it to end.
    waitpid(child, &status, 0);
    return text;
}

bool WriteWholeFileForTest(const std::filesystem::path& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is evaluated first, so the file is closed even after a short write. Its own result
    // counts too, because buffered bytes may reach the file only at this point.
    return fclose(file) == 0 && ok;
}

class PrivateProfileCtrlTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on an object
    // that was not initialised.
    void SetUp() override { ASSERT_EQ(m_ini.Init(), 1); }
    void TearDown() override { m_ini.Uninit(); }

    // Has to stay ahead of m_path, which is built from it: members are initialised in the order of
    // their declaration.
    CTempFolder m_temp{"profile"};
    std::filesystem::path m_path = m_temp / "Config.ini";
    CPrivateProfileCtrl m_ini;
};

} // namespace

TEST_F(PrivateProfileCtrlTest, ChineseWrittenHereReadsBackAndShowsThroughIconv) {
    ASSERT_EQ(m_ini.Create(m_path.wstring()), 1);
    struct stat info {};
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 means that the owner can read and write and nobody
    // else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(m_ini.WriteString(L"数据库", L"类型", L"db_sqlite"), 1);
    EXPECT_EQ(m_ini.WriteString(L"数据库", L"路径", L"/home/商户/数据"), 1);
    EXPECT_EQ(m_ini.WriteString(L"Client", L"Identity", L"ABC"), 1);
    // Replaces the earlier value in place: the file content expected below has a single 类型 line,
    // still ahead of 路径.
    EXPECT_EQ(m_ini.WriteString(L"数据库", L"类型", L"db_mysql"), 1);

    std::wstring value;
    EXPECT_EQ(m_ini.ReadString(L"数据库", L"类型", value), 1);
    EXPECT_EQ(value, L"db_mysql");
    EXPECT_EQ(m_ini.ReadString(L"数据库", L"路径", value), 1);
    EXPECT_EQ(value, L"/home/商户/数据");

    // Code page 936 bytes on disk, CRLF line ends, and iconv shows the Chinese.
    std::string bytes = ReadFileBytes(m_path);
    EXPECT_NE(bytes.find("\xca\xfd\xbe\xdd\xbf\xe2"), std::string::npos); // 数据库
    int status = -1;
    std::string shown = IconvToUtf8(m_path, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(shown, "[数据库]\r\n类型=db_mysql\r\n路径=/home/商户/数据\r\n[Client]\r\nIdentity=ABC\r\n");

    // A second reader object sees the same file.
    CPrivateProfileCtrl other;
    other.Init();
    ASSERT_EQ(other.Open(m_path.wstring()), 1);
    // Section and key are found whatever the case of their letters.
    EXPECT_EQ(other.ReadString(L"client", L"IDENTITY", value), 1);
    EXPECT_EQ(value, L"ABC");
    other.Uninit();
}

TEST_F(PrivateProfileCtrlTest, ReadsFilesWrittenByHandLikeTheProfileFunctions) {
    // Mixes the forms to be read: blanks around key and value are dropped, quotes are removed but
    // keep the blanks inside them, the first of two sections with the same name wins, and a bare
    // \n also ends a line.
    std::string text =
        "; comment\r\n[Main]\r\n  Key1 =  spaced value  \r\nQuoted=\"  in quotes \"\r\nEmpty=\r\n"
        "[main]\r\nKey1=second section ignored\r\n[Other]\nKey1=unix line\n";
    ASSERT_EQ(WriteWholeFileForTest(m_path, text), true);
    ASSERT_EQ(m_ini.Open(m_path.wstring()), 1);
    std::wstring value;
    EXPECT_EQ(m_ini.ReadString(L"MAIN", L"key1", value), 1);
    EXPECT_EQ(value, L"spaced value");
    EXPECT_EQ(m_ini.ReadString(L"Main", L"Quoted", value), 1);
    EXPECT_EQ(value, L"  in quotes ");
    // The old content shows that a read returning 0 still empties the value. An entry that is
    // present but empty gives 0, just like a missing one.
    value = L"stale";
    EXPECT_EQ(m_ini.ReadString(L"Main", L"Empty", value), 0);
    EXPECT_EQ(value, L"");
    EXPECT_EQ(m_ini.ReadString(L"Main", L"Missing", value), 0);
    EXPECT_EQ(m_ini.ReadString(L"Other", L"Key1", value), 1);
    EXPECT_EQ(value, L"unix line");
    EXPECT_EQ(m_ini.ReadString(L"", L"Key1", value), 0);
    EXPECT_EQ(m_ini.ReadString(L"Main", L"", value), 0);

    // A new key goes to the end of its section; the rest of the file stays as it was.
    EXPECT_EQ(m_ini.WriteString(L"Main", L"Added", L"1"), 1);
    // Line ends are the exception: the bare \n after [Other] and after its key come back as \r\n
    // once the file has been written.
    EXPECT_EQ(ReadFileBytes(m_path),
              "; comment\r\n[Main]\r\n  Key1 =  spaced value  \r\nQuoted=\"  in quotes \"\r\n"
              "Empty=\r\nAdded=1\r\n[main]\r\nKey1=second section ignored\r\n[Other]\r\n"
              "Key1=unix line\r\n");
}

TEST_F(PrivateProfileCtrlTest, RefusesWhatWouldBreakTheFileOrCannotBeStored) {
    ASSERT_EQ(m_ini.Create(m_path.wstring()), 1);
    ASSERT_EQ(m_ini.WriteString(L"S", L"K", L"v"), 1);
    const std::string before = ReadFileBytes(m_path);
    // A line break would start a new line in the file, "]" or "=" would end the name early, and a
    // leading "[" would look like a section. The emoji has no form in code page 936.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring value;
    } cases[] = {
        {L"S", L"K", L"x\r\nInjected=1"},
        {L"S", L"K\nX", L"v"},
        {L"S]", L"K", L"v"},
        {L"S", L"K=1", L"v"},
        {L"S", L"K", L"😀"},
        {L"", L"K", L"v"},
        {L"S", L"", L"v"},
        {L"S", L" K", L"v"},
        {L"S", L"\tK", L"v"}, // read as "K": written again instead of replaced
        {L"S", L"K\t", L"v"},
        {L"S", L"[K", L"v"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_ini.WriteString(c.section, c.key, c.value), 0) << c.key;
    }
    EXPECT_EQ(ReadFileBytes(m_path), before);
    std::wstring value;
    EXPECT_EQ(m_ini.ReadString(L"S", L"Injected", value), 0);
}

TEST_F(PrivateProfileCtrlTest, DoubleByteCharactersAreNeverTakenForBracketsOrLetters) {
    ASSERT_EQ(m_ini.Create(m_path.wstring()), 1);
    // 揮 and 沒 end in the byte of "]"; some characters end in the byte of a letter.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"揮手", L"K", L"1"},   {L"沒", L"K", L"2"},
        {L"沒a", L"K", L"3"},    {L"S", L"\u4E04", L"5"}, // 81 41: "A" as second byte
        {L"S", L"\u4E64", L"6"}, // 81 61: "a" as second byte, another character and another key
    };
    // Everything is written before anything is read back. If the second bytes 41 and 61 were
    // folded like the letters A and a, the last two keys would be one, and reading the first would
    // give 6, not 5.
    for (const Case& c : cases) {
        ASSERT_EQ(m_ini.WriteString(c.section, c.key, c.value), 1) << c.value;
    }
    for (const Case& c : cases) {
        std::wstring value;
        EXPECT_EQ(m_ini.ReadString(c.section, c.key, value), 1) << c.value;
        EXPECT_EQ(value, c.value);
    }
    // Writing again replaces the entry rather than adding a second section.
    ASSERT_EQ(m_ini.WriteString(L"揮手", L"K", L"7"), 1);
    std::string bytes = ReadFileBytes(m_path);
    EXPECT_EQ(bytes.find("\x93\x5d\xca\xd6]"), bytes.rfind("\x93\x5d\xca\xd6]")); // [揮手] once
    std::wstring value;
    EXPECT_EQ(m_ini.ReadString(L"揮手", L"K", value), 1);
    EXPECT_EQ(value, L"7");
}

TEST_F(PrivateProfileCtrlTest, OpenCreateAndClose) {
    std::wstring value;
    EXPECT_EQ(m_ini.Create(L""), 0);
    EXPECT_EQ(m_ini.Open((m_temp / "missing.ini").wstring()), 0);
    EXPECT_EQ(m_ini.WriteString(L"S", L"K", L"v"), 0);
    // A folder that does not exist: 1, but the object stays closed.
    EXPECT_EQ(m_ini.Create((m_temp / "no" / "such" / "Config.ini").wstring()), 1);
    EXPECT_EQ(m_ini.WriteString(L"S", L"K", L"v"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_temp / "no"));

    // Create keeps an existing file as it is.
    ASSERT_TRUE(WriteWholeFileForTest(m_path, "[S]\r\nK=kept\r\n"));
    ASSERT_EQ(m_ini.Create(m_path.wstring()), 1);
    EXPECT_EQ(m_ini.ReadString(L"S", L"K", value), 1);
    EXPECT_EQ(value, L"kept");
    EXPECT_EQ(m_ini.Close(), 1);
    EXPECT_EQ(m_ini.ReadString(L"S", L"K", value), 0);

    // A value longer than the buffer comes back cut to 4095 characters.
    ASSERT_EQ(m_ini.Open(m_path.wstring()), 1);
    ASSERT_EQ(m_ini.WriteString(L"S", L"Long", std::wstring(5000, L'x')), 1);
    // The cut value still counts as a successful read.
    EXPECT_EQ(m_ini.ReadString(L"S", L"Long", value), 1);
    EXPECT_EQ(value.size(), 4095u);
}
