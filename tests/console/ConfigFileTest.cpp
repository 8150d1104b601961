/*
 * Checks how CApplicationConfigFile creates, reads, repairs and saves Config.ini, which holds the
 * client identity, the database settings and the remembered login. A test usually puts a file in
 * place, with WriteKey, PutFile or a first config object, then opens it with a new object and
 * compares the getters with what ReadKey or FileBytes finds on disk. The client identity ties it
 * together: it is the cipher key of the user name, password and login, so losing or changing it
 * makes a first run. Objects that write are mostly closed or destroyed before the file is changed
 * from outside or opened again.
 */
#include "console/core/ApplicationConfigFile.h"
#include "foundation/CipherHelpers.h"
#include "foundation/PrivateProfileCtrl.h"
#include "foundation/TextHelpers.h"
#include "tests/support/KnownAnswers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestServices.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives each test its own empty folder and its own recorded message boxes, so no file or box is
// carried from one test to the next. The paths end in a slash, as Open is given them.
class ConfigFileTest : public ::testing::Test {
protected:
    std::wstring DataPath() const { return Utf8ToWide(temp.Path().string()) + L"/"; }
    std::wstring UserDataPath() const { return DataPath() + L"UserData/"; }
    std::wstring IniPath() const { return DataPath() + L"Config.ini"; }

    // Reads through a reader of its own, so a check sees what is on disk and not what a config
    // object holds in memory.
    std::wstring ReadKey(const wchar_t* section, const wchar_t* key) {
        CPrivateProfileCtrl file;
        file.Init();
        file.Open(IniPath());
        std::wstring value;
        file.ReadString(section, key, value);
        return value;
    }
    // Create must keep the keys already in the file, since tests build a file by calling this
    // several times. A failed ASSERT leaves only this helper; the test itself goes on.
    void WriteKey(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        CPrivateProfileCtrl file;
        file.Init();
        file.Create(IniPath());
        ASSERT_EQ(1, file.WriteString(section, key, value));
    }

    // Binary mode keeps line ends and zero bytes as they are. A file that cannot be opened gives
    // an empty string.
    std::string FileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stream is a temporary that is closed at the end of the statement, so the bytes are on
    // disk before the next Open.
    void PutFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The text in UTF-16 after its byte-order mark, little- or big-endian.
    static std::string Utf16WithMark(const std::wstring& text, bool bigEndian) {
        std::string units = WideToUtf16LE(text);
        // Swaps the two bytes of each unit for big-endian: "A" is 41 00 in little-endian order and
        // becomes 00 41. With bigEndian false the loop does not run at all.
        for (size_t i = 0; bigEndian && i + 1 < units.size(); i += 2) {
            std::swap(units[i], units[i + 1]);
        }
        return (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + units;
    }

    CTempFolder temp{"brisq-config"};
    // Keeps the message boxes that Open shows, so that a test can count them and compare their
    // texts.
    CUITestServices services;
};

TEST_F(ConfigFileTest, MissingFileIsCreatedOwnerOnlyWithDefaultsAndCountsAsFirstRun) {
    CApplicationConfigFile config;
    ASSERT_EQ(1, config.Open(DataPath(), UserDataPath()));
    EXPECT_EQ(1, config.IsFirstRun());
    struct stat info {};
    ASSERT_EQ(0, stat(WideToUtf8(IniPath()).c_str(), &info));
    // The file holds the database credentials and the login, so group and others get no access;
    // the mask leaves only the permission bits.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // Ten characters of date, a blank and eight of time make 19.
    EXPECT_EQ(19u, ReadKey(L"Config", L"SetupDateTime").size());
    for (const wchar_t* key : {L"ClientIdentity", L"SerivceIdentity"}) {
        const std::wstring identity = ReadKey(L"Config", key);
        EXPECT_EQ(32u, identity.size()) << WideToUtf8(key);
        EXPECT_EQ(std::wstring::npos, identity.find_first_not_of(L"0123456789ABCDEF")) << WideToUtf8(key);
    }
    EXPECT_NE(ReadKey(L"Config", L"ClientIdentity"), ReadKey(L"Config", L"SerivceIdentity"));
    EXPECT_EQ(L"db_sqlite", ReadKey(L"DataBaseEnv", L"DataBaseType"));
    EXPECT_EQ(2, config.GetDataBaseType());
    EXPECT_EQ(UserDataPath(), ReadKey(L"DataBaseEnv", L"DataBasePath"));
    EXPECT_EQ(L"", ReadKey(L"DataBaseEnv", L"DataBaseIP"));
    EXPECT_EQ(L"0", ReadKey(L"DataBaseEnv", L"DataBasePort"));
    // The two defaults are empty texts, yet their stored form is not empty because they are kept
    // enciphered.
    EXPECT_FALSE(ReadKey(L"DataBaseEnv", L"DataBaseUserName").empty());
    EXPECT_FALSE(ReadKey(L"DataBaseEnv", L"DataBaseUserPass").empty());
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());

    // Starting from 7 shows that LoadCertificate really writes the zeros, and does not just leave
    // the variables alone.
    int autoLogin = 7;
    unsigned accountId = 7;
    std::wstring mobile, certificate;
    // Having no login is a success with account 0 and the text "NULL", so a caller must look at
    // the values and not only at the result. The result 0 is for a stored value that cannot be
    // read.
    EXPECT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
    EXPECT_EQ(0, autoLogin);
    EXPECT_EQ(0u, accountId);
    EXPECT_EQ(L"NULL", mobile);
    EXPECT_EQ(L"NULL", certificate);

    // The second start reads it all back and is no first run.
    config.SetDataBaseUserPass(L"秘密pass");
    // Close ends the use of the file but keeps the values in memory: the identity of this object
    // is still compared after it.
    config.Close();
    CApplicationConfigFile again;
    again.Open(DataPath(), UserDataPath());
    EXPECT_EQ(0, again.IsFirstRun());
    EXPECT_EQ(L"秘密pass", again.GetDataBaseUserPass());
    EXPECT_EQ(config.GetClientIdentity(), again.GetClientIdentity());
}

TEST_F(ConfigFileTest, LostClientIdentityMakesAFirstRunAndForgetsTheLogin) {
    {
        // The block ends the object's life before WriteKey changes the same file.
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        config.SetDataBaseUserName(L"root");
        config.SetDataBaseUserPass(L"secret");
        ASSERT_EQ(1, config.SaveCertificate(1, 42, L"13800138000", L"CERT0001"));
    }
    // An empty identity counts as a missing one. The new identity is another key, so the user name
    // and login stored under the old one are given up, not shown as garbage.
    WriteKey(L"Config", L"ClientIdentity", L"");
    CApplicationConfigFile config;
    config.Open(DataPath(), UserDataPath());
    EXPECT_EQ(1, config.IsFirstRun());
    EXPECT_EQ(32u, config.GetClientIdentity().size());
    EXPECT_NE(L"root", config.GetDataBaseUserName());
    int autoLogin = 1;
    unsigned accountId = 1;
    std::wstring mobile, certificate;
    // Loading succeeds with the values of "no login", because the damaged state was already
    // replaced during Open.
    EXPECT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
    EXPECT_EQ(0u, accountId);
    EXPECT_EQ(L"NULL", mobile);
}

TEST_F(ConfigFileTest, CredentialsUnderAnotherIdentityWarnOnceEachAndAreNotUsed) {
    // Stored under one identity, read under another that the cipher's padding check alone lets
    // through for both values (their last deciphered bytes are 11 and 16).
    const std::wstring service = L"C1D2E3F4A5B6C7D8E9F0A1B2C3D4E5F6";
    // The file is built key by key without any config object, so that values and identity can be
    // made not to match.
    WriteKey(L"Config", L"SetupDateTime", L"2024-03-05 08:09:10");
    WriteKey(L"Config", L"SerivceIdentity", service);
    for (const auto& [key, value] :
         {std::pair{L"DataBaseUserName", L"root"}, std::pair{L"DataBaseUserPass", L"secret"}}) {
        std::wstring enciphered;
        // Both texts fit one 16-byte block. Under the other identity a last byte of 11 leaves five
        // bytes of text and 16 leaves none; both are valid padding lengths, so a further check has
        // to find the values wrong.
        ASSERT_EQ(1, AesEncryptTextBase64(value, L"00000000000000000000000000000000", service, enciphered));
        WriteKey(L"DataBaseEnv", key, enciphered);
    }
    // This is the identity that Open will use, not the one the values were enciphered with above.
    WriteKey(L"Config", L"ClientIdentity", L"66666666666666666666666666666666");
    CApplicationConfigFile config;
    config.Open(DataPath(), UserDataPath());
    EXPECT_EQ(1, config.IsFirstRun());
    const auto shown = services.messageBoxes.GetShown();
    // One box for each of the two values, not one for the whole start.
    ASSERT_EQ(2u, shown.size());
    for (const auto& box : shown) {
        EXPECT_EQ(L"检测到数据库链接参数异常!\n系统需要重新初始化!", box.text);
        EXPECT_EQ(L"信息", box.caption);
        EXPECT_EQ(nullptr, box.owner);
    }
    // What cannot be deciphered is given as an empty text, so no garbage reaches a database login.
    EXPECT_EQ(L"", config.GetDataBaseUserName());
    EXPECT_EQ(L"", config.GetDataBaseUserPass());
}

TEST_F(ConfigFileTest, RememberedLoginRoundTripsAndRefusesWhatCannotBeReadBack) {
    CApplicationConfigFile config;
    config.Open(DataPath(), UserDataPath());
    // 4294967295 is the largest 32-bit unsigned number; reading it back through a signed type
    // would lose it.
    ASSERT_EQ(1, config.SaveCertificate(1, 4294967295u, L"13912345678", L"ABCDEF0123"));
    int autoLogin = 0;
    unsigned accountId = 0;
    std::wstring mobile, certificate;
    ASSERT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
    EXPECT_EQ(1, autoLogin);
    EXPECT_EQ(4294967295u, accountId);
    EXPECT_EQ(L"13912345678", mobile);
    EXPECT_EQ(L"ABCDEF0123", certificate);

    // A "#" would split into more than five parts on the way back: refused, the stored login stays.
    const std::wstring stored = ReadKey(L"BrisqPay", L"Certificate");
    EXPECT_EQ(0, config.SaveCertificate(0, 1, L"139#1", L"X"));
    EXPECT_EQ(0, config.SaveCertificate(0, 1, L"139", L"X#Y"));
    EXPECT_EQ(stored, ReadKey(L"BrisqPay", L"Certificate"));

    // A damaged value gives no login.
    WriteKey(L"BrisqPay", L"Certificate", L"bm90IGEgY2lwaGVy");
    // The object is still open and loaded this login a moment ago, so the 0 shows that
    // LoadCertificate reads the file again and does not answer from memory.
    EXPECT_EQ(0, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
}

TEST_F(ConfigFileTest, DatabaseKeysAreReadAsTheyStand) {
    struct Case {
        const wchar_t* type;
        const wchar_t* port;
        int kind;
        unsigned portNumber;
    };
    // The four known types give the kinds 1 to 4. An unknown type gives kind 0, and a port that is
    // no number gives port 0.
    const Case cases[] = {
        {L"db_access", L"1433", 1, 1433}, {L"db_sqlite", L"0", 2, 0},    {L"db_sqlserver", L"1433", 3, 1433},
        {L"db_mysql", L"3306", 4, 3306},  {L"db_oracle", L"port", 0, 0},
    };
    for (const Case& c : cases) {
        WriteKey(L"DataBaseEnv", L"DataBaseType", c.type);
        WriteKey(L"DataBaseEnv", L"DataBasePort", c.port);
        CApplicationConfigFile config;
        // On the first pass the file has no client identity yet, so Open is a first run; the type
        // and port already in the file must still survive it. Later passes find the identity that
        // the first one wrote.
        config.Open(DataPath(), UserDataPath());
        EXPECT_EQ(c.kind, config.GetDataBaseType()) << WideToUtf8(c.type);
        EXPECT_EQ(c.portNumber, config.GetDataBasePort()) << WideToUtf8(c.port);
        // An unknown kind is left as it stands in the file.
        EXPECT_EQ(c.type, ReadKey(L"DataBaseEnv", L"DataBaseType"));
    }
}

// A file written by an independent implementation reads back value by value.
TEST_F(ConfigFileTest, ReadsTheIndependentlyWrittenFile) {
    // A copy is used because Open may write to the file, and the vectors have to stay unchanged.
    std::filesystem::copy_file(SourcePath("tests/vectors") / "config_vectors.ini",
                               temp.Path() / "Config.ini");
    std::map<std::string, std::string> expected;
    for (const KnownAnswer& answer : LoadKnownAnswers("config_vectors.txt", "config")) {
        expected[answer.Bytes("name")] = answer.Bytes("value");
    }
    CApplicationConfigFile config;
    config.Open(DataPath(), UserDataPath());
    EXPECT_EQ(0, config.IsFirstRun());
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());
    EXPECT_EQ(expected["ClientIdentity"], WideToUtf8(config.GetClientIdentity()));
    EXPECT_EQ(expected["SerivceIdentity"], WideToUtf8(config.GetSerivceIdentity()));
    // The getter gives a number while the file holds a text, so 4, the kind of "db_mysql", is
    // written out here.
    EXPECT_EQ(4, config.GetDataBaseType());
    EXPECT_EQ(expected["DataBasePath"], WideToUtf8(config.GetDataBasePath()));
    EXPECT_EQ(expected["DataBaseIP"], WideToUtf8(config.GetDataBaseIP()));
    EXPECT_EQ(expected["DataBasePort"], std::to_string(config.GetDataBasePort()));
    EXPECT_EQ(expected["DataBaseUserName"], WideToUtf8(config.GetDataBaseUserName()));
    EXPECT_EQ(expected["DataBaseUserPass"], WideToUtf8(config.GetDataBaseUserPass()));
    int autoLogin = 0;
    unsigned accountId = 0;
    std::wstring mobile, certificate;
    ASSERT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
    // The file side spells the flag as a word, LoadCertificate gives 1 or 0.
    EXPECT_EQ(expected["AutoLogin"] == "true" ? 1 : 0, autoLogin);
    EXPECT_EQ(expected["AccountID"], std::to_string(accountId));
    EXPECT_EQ(expected["Mobile"], WideToUtf8(mobile));
    EXPECT_EQ(expected["Certificate"], WideToUtf8(certificate));
}

// The console's own file, read by the independent implementation.
TEST_F(ConfigFileTest, OwnFileReadsBackInTheIndependentReader) {
    const std::string script = (SourcePath("tests/vectors") / "make_config_vectors.py").string();
    // Importing the package is tried first, so a machine without it, or without python3, skips the
    // test and does not fail it.
    if (system("python3 -c 'import cryptography' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3-cryptography is not installed";
    }
    {
        // The object must be gone before the script opens the file, so that all it wrote can be
        // read.
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        config.SetDataBaseType(3);
        config.SetDataBaseIP(L"10.0.0.8");
        config.SetDataBasePort(1433);
        config.SetDataBaseUserName(L"sa 管理");
        // "=", ";" and brackets have a meaning in an INI file; the enciphered form keeps them from
        // being taken for syntax.
        config.SetDataBaseUserPass(L"P@ss=;[x]");
        ASSERT_EQ(1, config.SaveCertificate(1, 777, L"13700001111", L"C3RT"));
    }
    // The single quotes keep each path one word for the shell, even with blanks in it.
    const std::string command = "python3 '" + script + "' --read '" + WideToUtf8(IniPath()) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::map<std::string, std::string> read;
    char line[4096];
    // The output is read to its end before pclose, so the script is not stopped halfway by a
    // closed pipe. A line is expected to be a name, "=" and a value, shorter than the buffer.
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        // Only the first "=" divides the line: "DataBaseUserPass=P@ss=;[x]" gives the value
        // "P@ss=;[x]" with its own "=" kept.
        const size_t equals = text.find('=');
        read[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // A script that failed would leave names out, and the lookups below would then compare with
    // empty texts; its exit status is therefore checked first.
    ASSERT_EQ(0, pclose(pipe));
    EXPECT_EQ("db_sqlserver", read["DataBaseType"]);
    EXPECT_EQ("10.0.0.8", read["DataBaseIP"]);
    EXPECT_EQ("1433", read["DataBasePort"]);
    EXPECT_EQ("sa 管理", read["DataBaseUserName"]);
    EXPECT_EQ("P@ss=;[x]", read["DataBaseUserPass"]);
    EXPECT_EQ("true", read["AutoLogin"]);
    EXPECT_EQ("777", read["AccountID"]);
    EXPECT_EQ("13700001111", read["Mobile"]);
    EXPECT_EQ("C3RT", read["Certificate"]);
}

// A file copied from another machine in UTF-16, or saved by an editor in UTF-8, with its byte-order
// mark is read as it stands (its non-ASCII text too), and from then on kept in the console's own
// code page.
TEST_F(ConfigFileTest, AFileWithAByteOrderMarkIsReadAndKeptInTheOwnCodePage) {
    {
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        // The path is stored as plain text, so its characters go through the change of encoding
        // themselves; the password is enciphered and tests that its stored form and the key
        // survive.
        config.SetDataBasePath(L"/srv/数据库/");
        config.SetDataBaseUserPass(L"密码pass");
        ASSERT_EQ(1, config.SaveCertificate(1, 42, L"13800138000", L"CERT0042"));
    }
    // The file's text decoded from the console's code page. The three variants below are this same
    // text in other encodings, so any difference afterwards comes from reading them.
    const std::wstring original = NarrowToWide(FileBytes(temp / "Config.ini"));
    ASSERT_FALSE(original.empty());
    const std::pair<const char*, std::string> marked[] = {
        {"UTF-16LE", Utf16WithMark(original, false)},
        {"UTF-16BE", Utf16WithMark(original, true)},
        {"UTF-8", "\xEF\xBB\xBF" + WideToUtf8(original)},
    };
    for (const auto& [encoding, bytes] : marked) {
        SCOPED_TRACE(encoding);
        PutFile(temp / "Config.ini", bytes);
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        EXPECT_EQ(0, config.IsFirstRun());
        EXPECT_TRUE(services.messageBoxes.GetShown().empty());
        EXPECT_EQ(L"/srv/数据库/", config.GetDataBasePath());
        EXPECT_EQ(L"密码pass", config.GetDataBaseUserPass());
        int autoLogin = 0;
        unsigned accountId = 0;
        std::wstring mobile, certificate;
        ASSERT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
        EXPECT_EQ(42u, accountId);
        EXPECT_EQ(L"CERT0042", certificate);
        // Open has rewritten the file in the code page. Equal text means that no character was
        // lost and that the mark is gone.
        EXPECT_EQ(original, NarrowToWide(FileBytes(temp / "Config.ini")));
        // Nothing was lost in the conversion, so there is nothing to keep aside.
        EXPECT_FALSE(std::filesystem::exists(temp / "Config.ini.bak"));
    }
}

// A UTF-16 or UTF-8 file that cannot be read is kept aside untouched; the start begins anew with the
// message.
TEST_F(ConfigFileTest, AnUnreadableMarkedFileIsKeptAsideAndTheStartIsAFirstRun) {
    // The first text is valid UTF-16 but U+1F600 has no code page form; the second ends in half a
    // unit; the third has D800 followed by "A" and not by a low surrogate. C3 opens a two-byte
    // UTF-8 character that 28 cannot complete. The explicit lengths are needed because of the zero
    // bytes: 3 for the mark, 8 for "[Config]", 2, 1 and 2 make 16.
    const std::string cases[] = {
        Utf16WithMark(L"[Config]\r\nClientIdentity=5F2A9C3E7B1D4E6F8A0B2C4D6E8F1A3B\r\n"
                      L"[DataBaseEnv]\r\nDataBasePath=/srv/\U0001F600/\r\n",
                      false),
        Utf16WithMark(L"[Config]\r\n", false) + "\x41",
        std::string("\xFF\xFE\x00\xD8\x41\x00", 6), // a lone surrogate
        // UTF-8: a character without a code page 936 form, a byte that is no UTF-8, a zero byte.
        "\xEF\xBB\xBF[DataBaseEnv]\r\nDataBasePath=/srv/\xF0\x9F\x98\x80/\r\n",
        "\xEF\xBB\xBF[DataBaseEnv]\r\nDataBasePath=/srv/\xC3\x28/\r\n",
        std::string("\xEF\xBB\xBF[Config]\r\n\0\r\n", 16),
    };
    for (const std::string& bytes : cases) {
        // With the backup of the previous case still there, this one would go under another name
        // and the comparison below would read the old bytes.
        std::filesystem::remove(temp / "Config.ini.bak");
        PutFile(temp / "Config.ini", bytes);
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        EXPECT_EQ(1, config.IsFirstRun());
        // The backup must be the original byte for byte, mark and broken part included, so that
        // the user can still recover it.
        EXPECT_EQ(bytes, FileBytes(temp / "Config.ini.bak"));
        const auto shown = services.messageBoxes.GetShown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(L"检测到数据库链接参数异常!\n系统需要重新初始化!", shown.back().text);
        // The new identity has to be on disk too, or the next start would be a first run again.
        EXPECT_EQ(config.GetClientIdentity(), ReadKey(L"Config", L"ClientIdentity"));
        // The default path, although some of the unreadable files carried one of their own:
        // nothing is taken from such a file.
        EXPECT_EQ(UserDataPath(), ReadKey(L"DataBaseEnv", L"DataBasePath"));
        // Forgets the boxes of this case, so the next one cannot pass on an old message.
        services.messageBoxes.Clear();
    }
}

// A backup already beside the file (the user's own, or one of an earlier start) is never replaced:
// an unreadable file goes under the next free name.
TEST_F(ConfigFileTest, KeepingAFileAsideNeverReplacesABackup) {
    const std::string own = "[Config]\r\nClientIdentity=5F2A9C3E7B1D4E6F8A0B2C4D6E8F1A3B\r\n";
    // Takes the first backup name before any start, as a user's own copy would.
    PutFile(temp / "Config.ini.bak", own);
    const std::string unreadable[] = {
        Utf16WithMark(L"[Config]\r\n", false) + "\x41",
        "\xEF\xBB\xBF[Config]\r\n\xC3\x28\r\n",
    };
    for (const std::string& bytes : unreadable) {
        // On the first pass ".bak" is taken, so the file goes to ".bak1"; on the second both are
        // taken and it goes to ".bak2".
        PutFile(temp / "Config.ini", bytes);
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        EXPECT_EQ(1, config.IsFirstRun());
        EXPECT_EQ(config.GetClientIdentity(), ReadKey(L"Config", L"ClientIdentity"));
    }
    EXPECT_EQ(own, FileBytes(temp / "Config.ini.bak"));
    EXPECT_EQ(unreadable[0], FileBytes(temp / "Config.ini.bak1"));
    EXPECT_EQ(unreadable[1], FileBytes(temp / "Config.ini.bak2"));
    // Each unreadable start uses up one name and no more.
    EXPECT_FALSE(std::filesystem::exists(temp / "Config.ini.bak3"));
}

// The client identity is the cipher key of the stored values: one that is not 32 hexadecimal digits
// is replaced like a missing one, so that the values saved from now on can be read back.
TEST_F(ConfigFileTest, AClientIdentityThatIsNoKeyCountsAsMissing) {
    // Too short, 31 digits, 33 digits, 32 characters with an "X", and 16 Chinese characters, which
    // take 32 bytes in code page 936 and would pass a check that only counts bytes.
    for (const wchar_t* identity :
         {L"ABC123", L"5F2A9C3E7B1D4E6F8A0B2C4D6E8F1A3", L"5F2A9C3E7B1D4E6F8A0B2C4D6E8F1A3BC",
          L"5F2A9C3E7B1D4E6F8A0B2C4D6E8F1A3X", L"数据数据数据数据数据数据数据数据"}) {
        std::filesystem::remove(temp / "Config.ini");
        {
            // A first start writes a complete file, so that the identity put in below is the only
            // thing wrong with it.
            CApplicationConfigFile config;
            config.Open(DataPath(), UserDataPath());
        }
        WriteKey(L"Config", L"ClientIdentity", identity);
        std::wstring identityNow;
        {
            CApplicationConfigFile config;
            config.Open(DataPath(), UserDataPath());
            EXPECT_EQ(1, config.IsFirstRun()) << WideToUtf8(identity);
            identityNow = config.GetClientIdentity();
            EXPECT_EQ(32u, identityNow.size());
            EXPECT_EQ(std::wstring::npos, identityNow.find_first_not_of(L"0123456789ABCDEF"));
            // The replacement must be saved at once: the values set below are enciphered with it,
            // and another start could not read them under any other key.
            EXPECT_EQ(identityNow, ReadKey(L"Config", L"ClientIdentity"));
            config.SetDataBaseUserName(L"root");
            config.SetDataBaseUserPass(L"secret");
            ASSERT_EQ(1, config.SaveCertificate(1, 7, L"13800138000", L"CERT7"));
        }
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        // The replaced identity is now an accepted one, so the reopened file is an ordinary start
        // and its secrets can be deciphered.
        EXPECT_EQ(0, config.IsFirstRun());
        EXPECT_EQ(L"secret", config.GetDataBaseUserPass());
        int autoLogin = 0;
        unsigned accountId = 0;
        std::wstring mobile, certificate;
        ASSERT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate));
        EXPECT_EQ(L"CERT7", certificate);
    }
    // Lower-case digits are a key as well.
    WriteKey(L"Config", L"ClientIdentity", L"5f2a9c3e7b1d4e6f8a0b2c4d6e8f1a3b");
    CApplicationConfigFile config;
    config.Open(DataPath(), UserDataPath());
    // The identity is kept as written and not changed to upper case.
    EXPECT_EQ(L"5f2a9c3e7b1d4e6f8a0b2c4d6e8f1a3b", config.GetClientIdentity());
}

// What a setter reports saved reads back the same after the file is opened again, and what the
// file or the cipher cannot keep as given is reported refused: texts with blanks or quotes at their
// ends, line breaks, characters without a code page 936 or UTF-16 form, zero characters, over-long
// texts and kinds without a key.
TEST_F(ConfigFileTest, DatabaseSettingsReadBackAsSavedOrAreRefused) {
    using Config = CApplicationConfigFile;
    // set runs on a prepared file and gives the setter's result, which must equal saved; readsBack
    // then runs on a new object that has opened the file again. For a refused value it expects the
    // one from before.
    struct Case {
        const char* name;
        std::function<int(Config&)> set;
        int saved;
        std::function<bool(Config&)> readsBack;
    };
    // The longest plain value that is kept has 4095 characters; the "too long" case adds one more
    // and is refused.
    const std::wstring longest(4095, L'p');
    // The length 6 is given because the literal alone would end at the zero character, leaving
    // "user".
    const std::wstring withZero(L"user\0x", 6);
    const std::wstring noUtf16(1, wchar_t(0xD800));
    // In the "line break" case the text after the break looks like a key of its own. Written as it
    // stands it would change the type to db_access, so the check looks at the type as well as the
    // path. The refused user name and password read back empty, which is what a new file has.
    const Case cases[] = {
        {"blanks", [](Config& c) { return c.SetDataBasePath(L" /srv/blank "); }, 1,
         [](Config& c) { return c.GetDataBasePath() == L" /srv/blank "; }},
        {"quotes", [](Config& c) { return c.SetDataBaseIP(L"\"quoted\""); }, 1,
         [](Config& c) { return c.GetDataBaseIP() == L"\"quoted\""; }},
        {"single quotes", [](Config& c) { return c.SetDataBasePath(L"'x'"); }, 1,
         [](Config& c) { return c.GetDataBasePath() == L"'x'"; }},
        {"longest", [&](Config& c) { return c.SetDataBasePath(longest); }, 1,
         [&](Config& c) { return c.GetDataBasePath() == longest; }},
        {"too long", [&](Config& c) { return c.SetDataBasePath(longest + L"p"); }, 0,
         [](Config& c) { return c.GetDataBasePath() == L"/srv/db/"; }},
        {"line break", [](Config& c) { return c.SetDataBasePath(L"/srv\r\nDataBaseType=db_access"); }, 0,
         [](Config& c) { return c.GetDataBasePath() == L"/srv/db/" && c.GetDataBaseType() == 4; }},
        {"no code page form", [](Config& c) { return c.SetDataBaseIP(L"host\U0001F600"); }, 0,
         [](Config& c) { return c.GetDataBaseIP() == L"10.0.0.8"; }},
        {"kind without key", [](Config& c) { return c.SetDataBaseType(0); }, 0,
         [](Config& c) { return c.GetDataBaseType() == 4; }},
        {"other kind without key", [](Config& c) { return c.SetDataBaseType(47); }, 0,
         [](Config& c) { return c.GetDataBaseType() == 4; }},
        {"zero character", [&](Config& c) { return c.SetDataBaseUserName(withZero); }, 0,
         [](Config& c) { return c.GetDataBaseUserName().empty(); }},
        {"no UTF-16 form", [&](Config& c) { return c.SetDataBaseUserPass(noUtf16); }, 0,
         [](Config& c) { return c.GetDataBaseUserPass().empty(); }},
        {"enciphered with blanks", [](Config& c) { return c.SetDataBaseUserPass(L" 秘密 "); }, 1,
         [](Config& c) { return c.GetDataBaseUserPass() == L" 秘密 "; }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(temp / "Config.ini");
        {
            Config config;
            config.Open(DataPath(), UserDataPath());
            // These are the values a refused setter must leave behind; the login is there to show
            // that changing a database setting does not harm it.
            ASSERT_EQ(1, config.SetDataBaseType(4));
            ASSERT_EQ(1, config.SetDataBasePath(L"/srv/db/"));
            ASSERT_EQ(1, config.SetDataBaseIP(L"10.0.0.8"));
            ASSERT_EQ(1, config.SaveCertificate(1, 9, L"13800138000", L"CERT9"));
            EXPECT_EQ(c.saved, c.set(config)) << c.name;
        }
        // A new object after the first is destroyed, so the answer comes from the file and not
        // from memory.
        Config config;
        config.Open(DataPath(), UserDataPath());
        EXPECT_EQ(0, config.IsFirstRun()) << c.name;
        EXPECT_TRUE(c.readsBack(config)) << c.name;
        int autoLogin = 0;
        unsigned accountId = 0;
        std::wstring mobile, certificate;
        EXPECT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate)) << c.name;
        EXPECT_EQ(L"CERT9", certificate) << c.name;
    }
    // None of the starts met a value it could not decipher, the refused cases included.
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());
}

// A login that could not be read back is refused and the stored one stays; one that is saved loads
// back the same at once and at the next start.
TEST_F(ConfigFileTest, ALoginIsSavedWholeOrRefused) {
    struct Case {
        const char* name;
        std::wstring mobile;
        std::wstring certificate;
        int saved;
    };
    // The length 4 keeps the zero character in "138". 0x110000 is one past the last code point,
    // and DC00 is a low surrogate without its high one. 2000 letters are 4000 bytes in UTF-16, and
    // over 5300 characters in Base64, more than a value may hold. Line breaks and U+1F600 are
    // accepted here though a plain setting refuses them, since the login is stored enciphered.
    const Case cases[] = {
        {"zero character", std::wstring(L"138\0", 4), L"CERT", 0},
        {"no UTF-16 form", L"13800138000", std::wstring(1, wchar_t(0x110000)), 0},
        {"lone surrogate", L"13800138000", std::wstring(1, wchar_t(0xDC00)), 0},
        {"too long for the file", L"13800138000", std::wstring(2000, L'C'), 0},
        {"line breaks and blanks", L" 138\r\n", L"\tC E R T ", 1},
        {"characters of any plane", L"13800138000", L"证书\U0001F600", 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(temp / "Config.ini");
        {
            CApplicationConfigFile config;
            config.Open(DataPath(), UserDataPath());
            // The stored login and the one tried below differ in the flag, account and
            // certificate, so a half-written mixture of the two would be noticed.
            ASSERT_EQ(1, config.SaveCertificate(1, 9, L"13800138000", L"CERT9"));
            EXPECT_EQ(c.saved, config.SaveCertificate(0, 77, c.mobile, c.certificate)) << c.name;
            int autoLogin = 0;
            unsigned accountId = 0;
            std::wstring mobile, certificate;
            // Loads through the same object first: a refused save must not have changed what it
            // gives, and an accepted one must be visible without a new start.
            ASSERT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate)) << c.name;
            EXPECT_EQ(c.saved ? c.certificate : L"CERT9", certificate) << c.name;
        }
        CApplicationConfigFile config;
        config.Open(DataPath(), UserDataPath());
        int autoLogin = 0;
        unsigned accountId = 0;
        std::wstring mobile, certificate;
        ASSERT_EQ(1, config.LoadCertificate(autoLogin, accountId, mobile, certificate)) << c.name;
        // The stored login had the flag 1 and the tried one 0, so 1 here means that the old login
        // is still in place.
        EXPECT_EQ(c.saved ? 0 : 1, autoLogin) << c.name;
        EXPECT_EQ(c.saved ? 77u : 9u, accountId) << c.name;
        EXPECT_EQ(c.saved ? c.mobile : L"13800138000", mobile) << c.name;
        EXPECT_EQ(c.saved ? c.certificate : L"CERT9", certificate) << c.name;
    }
}

} // namespace
