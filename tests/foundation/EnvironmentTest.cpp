/*
 * Tests path splitting, folder creation and copying, network lookups, user folders and version
 * data on a Linux system. File work happens in temporary folders, and a made-up interface tree and
 * altered environment variables stand in for machine settings where exact results are needed.
 * Checks on the real network are looser and verify the form of the answers. The version case reads
 * the running test program itself, which carries the block declared near the top.
 */
#include "foundation/ExecVersionCtrl.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/PathHelpers.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/TextHelpers.h"
#include "platform/NetInterfaces.h"
#include "platform/SpecialFolders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

// Places version fields in the test program. ProgramPathVersionAndWordSize loads them back from
// the program file, so the texts and the language code 080404b0 must match what that case expects.
BRISQ_VERSION_BLOCK("\\StringFileInfo\\080404b0\\ProductName=Brisq支付控制台\n"
                    "\\StringFileInfo\\080404b0\\ProductVersion=1.1.2.5\n");

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
    // An output stream does not create missing folders, so they are made first. The temporary
    // stream closes at the end of its statement, and the file is complete on return.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(PathHelpersTest, SplittingPaths) {
    struct Case {
        const wchar_t* path;
        wchar_t separator;
        const wchar_t *name, *folder, *extension, *title;
    } cases[] = {
        {L"C:\\a\\b.txt", L'\\', L"b.txt", L"C:\\a\\", L"txt", L"b"},
        {L"/opt/a.tar.gz", L'/', L"a.tar.gz", L"/opt/", L"gz", L"a.tar"},
        {L"/opt/README", L'/', L"README", L"/opt/", L"", L"README"},
        {L"plain.txt", L'/', L"plain.txt", L"", L"txt", L"plain"},
        {L"/opt/dir.d/", L'/', L"", L"/opt/dir.d/", L"", L""},
        {L"/opt/dir.d/file", L'/', L"file", L"/opt/dir.d/", L"", L"file"},
    };
    // The folder keeps its closing separator, so folder plus name gives the path back. The
    // extension follows the last dot of the name alone: "a.tar.gz" gives gz, while the dot in
    // "/opt/dir.d/file" belongs to a folder and gives none.
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileNameFromPath(c.path, c.separator), c.name) << c.path;
        EXPECT_EQ(GetFolderFromPath(c.path, c.separator), c.folder) << c.path;
        EXPECT_EQ(GetFileExtension(c.path, c.separator), c.extension) << c.path;
        EXPECT_EQ(GetFileTitleFromPath(c.path, c.separator), c.title) << c.path;
    }
}

TEST(PathHelpersTest, FoldersAndCopies) {
    CTempFolder temp("paths");
    fs::path deep = temp / "a" / "b c" / "d";
    EXPECT_EQ(CreateDirectoryTree(deep.wstring()), 1);
    EXPECT_TRUE(fs::is_directory(deep));
    WriteText(deep / "keep.txt", "kept");
    // Creating an existing tree counts as success and leaves its contents alone. The next line
    // adds a closing separator, which must not count as one more nameless folder.
    EXPECT_EQ(CreateDirectoryTree(deep.wstring()), 1);
    EXPECT_EQ(CreateDirectoryTree((temp / "a" / "b c" / "d" / "").wstring()), 1);
    EXPECT_EQ(ReadFileBytes(deep / "keep.txt"), "kept");
    // The check answers 1 for folders as well as files, so it does not tell them apart.
    EXPECT_EQ(IsFileExist(deep.wstring()), 1);
    EXPECT_EQ(IsFileExist((deep / "keep.txt").wstring()), 1);
    EXPECT_EQ(IsFileExist((deep / "none").wstring()), 0);
    EXPECT_EQ(IsFileExist(L""), 0);

    WriteText(temp / "source.db", "database bytes");
    EXPECT_EQ(CopyFileTo((temp / "source.db").wstring(), (deep / "copy.db").wstring(), 1), 1);
    EXPECT_EQ(ReadFileBytes(deep / "copy.db"), "database bytes");
    WriteText(temp / "source.db", "newer");
    // The last argument 1 means fail when the target exists, and the old content must survive
    // that. With 0 the target is replaced.
    EXPECT_EQ(CopyFileTo((temp / "source.db").wstring(), (deep / "copy.db").wstring(), 1), 0);
    EXPECT_EQ(ReadFileBytes(deep / "copy.db"), "database bytes");
    EXPECT_EQ(CopyFileTo((temp / "source.db").wstring(), (deep / "copy.db").wstring(), 0), 1);
    EXPECT_EQ(ReadFileBytes(deep / "copy.db"), "newer");
    EXPECT_EQ(CopyFileTo((temp / "missing").wstring(), (deep / "x").wstring(), 0), 0);
    // Exactly keep.txt and copy.db may remain. The failed copy from a missing source must not
    // leave an empty "x" behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 2);
}

TEST(NetworkEnvironmentTest, IPv4Texts) {
    struct Case {
        const wchar_t* text;
        int expected;
    } cases[] = {{L"192.168.1.1", 1}, {L"256.1.1.1", 1}, {L"999.1.1.1", 1}, {L"192.168.1", 0},
                 {L"1..2.3", 0},      {L"1.2.3.4.", 0},  {L"1.2.3.a", 0},   {L"", 0},
                 {L" 1.2.3.4", 0},    {L"1.2.3.4.5", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsIPv4Text(c.text), c.expected) << c.text;
    }
}

TEST(NetworkEnvironmentTest, SocketVersionsAndLocalAddresses) {
    EXPECT_EQ(InitWinSock(2, 2), 1);
    EXPECT_EQ(InitWinSock(1, 1), 1);
    EXPECT_EQ(InitWinSock(3, 0), 0);
    EXPECT_EQ(InitWinSock(2, 3), 0);
    EXPECT_EQ(UninitWinSock(), 1);

    // Addresses are appended, so the entry already there must stay first. The size check therefore
    // needs the machine to report at least one address.
    std::vector<std::wstring> addresses{L"kept"};
    ASSERT_EQ(GetLocalIPList(addresses), 1);
    ASSERT_GE(addresses.size(), 2u);
    EXPECT_EQ(addresses[0], L"kept");
    for (size_t i = 1; i < addresses.size(); ++i) {
        EXPECT_EQ(IsIPv4Text(addresses[i]), 1) << addresses[i];
    }

    std::wstring official, alias = L"x";
    int type = 0;
    std::vector<std::wstring> resolved;
    ASSERT_EQ(ResolveHostName(L"localhost", official, alias, type, resolved), 1);
    EXPECT_FALSE(official.empty());
    // The alias is preset to "x" to show that a host without an alias clears the output.
    EXPECT_EQ(alias, L"");
    EXPECT_EQ(type, 2);
    EXPECT_NE(std::find(resolved.begin(), resolved.end(), L"127.0.0.1"), resolved.end());
    EXPECT_EQ(ResolveHostName(L"", official, alias, type, resolved), 0);

    std::vector<std::wstring> macs;
    EXPECT_EQ(GetMACAddressList(macs), 1);
    for (const std::wstring& mac : macs) {
        // Six pairs of hex digits and five dashes make 17 characters. The list itself may be
        // empty, since a machine need not have such an interface.
        EXPECT_EQ(mac.size(), 17u);
        EXPECT_EQ(mac.find_first_not_of(L"0123456789ABCDEF-"), std::wstring::npos) << mac;
    }
}

TEST(NetworkEnvironmentTest, HardwareAddressesOfEthernetInterfacesDevicesFirst) {
    CTempFolder sys("sysnet");
    // Writes the small text files the helper reads for an interface. The optional "device" folder
    // marks the entries that must be listed first.
    auto make = [&](const std::string& name, const std::string& type, const std::string& address, int index,
                    bool device) {
        WriteText(sys / name / "type", type + "\n");
        WriteText(sys / name / "address", address + "\n");
        WriteText(sys / name / "ifindex", std::to_string(index) + "\n");
        if (device) {
            fs::create_directories(sys / name / "device");
        }
    };
    make("lo", "772", "00:00:00:00:00:00", 1, false);
    make("docker0", "1", "02:42:ac:11:00:01", 2, false);
    make("wlan0", "1", "a4:5e:60:01:02:03", 4, true);
    make("eth0", "1", "00:1a:2b:3c:4d:5e", 3, true);
    make("dummy", "1", "00:00:00:00:00:00", 5, false);
    make("broken", "1", "zz", 6, true);
    std::vector<std::array<uint8_t, 6>> found;
    ASSERT_EQ(GetHardwareAddresses(found, sys.Path().string()), 1);
    // Three of the six entries drop out: lo has another type and a zero address, dummy has a zero
    // address, and the address of broken cannot be parsed.
    ASSERT_EQ(found.size(), 3u);
    // Entries with a device come first, in order of index: eth0 (3), then wlan0 (4). docker0
    // follows although its index 2 is the lowest. wlan0 was written before eth0, so creation order
    // plays no part.
    EXPECT_EQ(found[0], (std::array<uint8_t, 6>{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    EXPECT_EQ(found[1], (std::array<uint8_t, 6>{0xa4, 0x5e, 0x60, 0x01, 0x02, 0x03}));
    EXPECT_EQ(found[2], (std::array<uint8_t, 6>{0x02, 0x42, 0xac, 0x11, 0x00, 0x01}));
    EXPECT_EQ(GetHardwareAddresses(found, (sys / "missing").string()), 0);
}

TEST(SystemEnvironmentTest, FoldersFollowTheXdgSettings) {
    CTempFolder temp("xdg");
    CScopedEnv home("HOME", temp.Path().string());
    // An empty value counts as unset, and so does the relative path below, so both folders fall
    // back to their defaults under HOME.
    CScopedEnv data("XDG_DATA_HOME", "");
    CScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
    std::wstring folder;
    ASSERT_EQ(GetAppDataFolder(folder, 0), 1);
    EXPECT_EQ(folder, (temp / ".local" / "share").wstring() + L"/");
    // Asking for the folder also creates it, so a caller can write there at once.
    EXPECT_TRUE(fs::is_directory(temp / ".local" / "share"));
    ASSERT_EQ(GetAppDataFolder(folder, 1), 1);
    EXPECT_EQ(folder, (temp / ".config").wstring() + L"/");
    EXPECT_EQ(GetDataRootFolder(), temp / ".local" / "share" / "BrisqPayData");
    EXPECT_EQ(GetApplicationsFolder(), temp / ".local" / "share" / "applications");
    EXPECT_EQ(GetAutostartFolder(), temp / ".config" / "autostart");

    ASSERT_EQ(GetDesktopFolder(0, folder), 1);
    EXPECT_EQ(folder, (temp / "Desktop").wstring() + L"/");
    EXPECT_EQ(GetDesktopFolder(1, folder), 0);
    // The file goes to .config under HOME because the relative setting was ignored. Its $HOME must
    // be expanded and its UTF-8 name kept, and it then takes precedence over the plain Desktop
    // folder used before.
    WriteText(temp / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    ASSERT_EQ(GetDesktopFolder(0, folder), 1);
    EXPECT_EQ(folder, Utf8ToWide((temp / "桌面").string()) + L"/");
    EXPECT_TRUE(fs::is_directory(temp / "桌面"));

    // An absolute path is used as it stands. This second scope on the same variable ends before
    // the first, since locals are destroyed in reverse order.
    CScopedEnv dataSet("XDG_DATA_HOME", (temp / "data").string());
    ASSERT_EQ(GetAppDataFolder(folder, 0), 1);
    EXPECT_EQ(folder, (temp / "data").wstring() + L"/");
}

TEST(SystemEnvironmentTest, ProgramPathVersionAndWordSize) {
    std::wstring folder, name;
    ASSERT_EQ(GetModulePath(nullptr, folder, name), 1);
    // On Linux this link names the file of the running process, which gives an answer independent
    // of the helper.
    fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(folder, program.parent_path().wstring() + L"/");
    EXPECT_EQ(name, program.filename().wstring());
    // The address of a function serves as the module handle. It must lead to the file that
    // contains the function, here the program itself.
    ASSERT_EQ(GetModulePath(reinterpret_cast<HMODULE>(&GetModulePath), folder, name), 1);
    EXPECT_EQ(name, program.filename().wstring()); // statically linked into the program

    CExecVersionCtrl version;
    EXPECT_EQ(version.Load(folder + name, L"080404b0"), 1);
    EXPECT_EQ(version.GetProductVersion(), L"1.1.2.5");
    EXPECT_EQ(version.GetProductName(), L"Brisq支付控制台");
    EXPECT_EQ(version.GetLegalCopyright(), L"");
    EXPECT_EQ(version.Unload(), 1);
    // Load returns 1 even when the file has no fields for that language or no version block
    // whatever, as with the text file below. An empty field is the sign that nothing was found.
    // This load must also drop the values read earlier.
    EXPECT_EQ(version.Load(folder + name, L"040904b0"), 1);
    EXPECT_EQ(version.GetProductVersion(), L"");
    EXPECT_EQ(version.Load(L"/etc/hostname", L"080404b0"), 1);
    EXPECT_EQ(version.GetProductVersion(), L"");

    int bits = 0;
    EXPECT_EQ(GetOSBits(bits), 1);
    EXPECT_TRUE(bits == 32 || bits == 64);
    SystemVersionInfo info{};
    GetSystemVersionInfo(info);
    EXPECT_EQ(info.osKind, 12);
    EXPECT_EQ(info.productKind, 2);
    // Both helpers report the word size and must agree, whichever of the two sizes the machine
    // has.
    EXPECT_EQ(info.bits, bits);
    EXPECT_EQ(AllowDragDropMessages(), 1);
}
