// The console's Config.ini on any file: it is opened from a scratch folder, then a login and the
// database settings are saved. Whatever is reported saved must load back the same, in the same
// process and after the file is opened again; a value that cannot be kept must be reported as
// refused (and a refused login leaves the stored one as it was). The client identity must be a
// usable cipher key, and the second opening no first run.
//   input: [n low] [n high] [n bytes of file] [auto-login] [4 bytes account id] [mobile] [certificate]
//          [database kind] [path] [address] [4 bytes port] [user] [password]
//   a text: [length] then characters: a byte below 0x80 for itself; 0x80 to 0xBF and one more byte
//   for U+0080 to U+407F; 0xC0 and above and two more bytes for any code from 0 to 0x3FFFFF.
#include "console/core/ApplicationConfigFile.h"
#include "tests/fuzz/FuzzInput.h"
#include "ui/UIServices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <cstddef>
#include <cstdint>

namespace {

// Every message box answers OK at once.
class CQuietMessageBoxes : public IUIMessageBoxService {
public:
    int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDOK; }
};

// A private scratch folder under $TMPDIR (every save is synced: a memory file system runs faster),
// emptied before each input and removed when the run ends.
class CScratchFolder {
public:
    CScratchFolder() {
        const char* base = getenv("TMPDIR");
        std::string folder =
            std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/brisq-config-fuzz-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            abort();
        }
        m_folder = folder;
    }
    ~CScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    void Empty() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            std::filesystem::remove_all(entry.path());
        }
    }
    std::filesystem::path Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

struct Login {
    int result = 0;
    int autoLogin = 0;
    unsigned accountId = 0;
    std::wstring mobile;
    std::wstring certificate;
    bool operator==(const Login&) const = default;
};

Login LoadLogin(CApplicationConfigFile& config) {
    Login login;
    login.result = config.LoadCertificate(login.autoLogin, login.accountId, login.mobile, login.certificate);
    return login;
}

void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

struct Settings {
    int kind = 0;
    std::wstring path;
    std::wstring address;
    unsigned port = 0;
    std::wstring user;
    std::wstring password;
    int saved[6] = {};
};

// The settings reported saved read back as they were given; an empty folder is the user-data
// folder once the file is read again.
void CheckSettings(const CApplicationConfigFile& config, const Settings& s, const std::wstring& userData,
                   bool reopened) {
    const std::wstring path = reopened && s.path.empty() ? userData : s.path;
    const bool same[6] = {
        config.GetDataBaseType() == s.kind,     config.GetDataBasePath() == path,
        config.GetDataBaseIP() == s.address,    config.GetDataBasePort() == s.port,
        config.GetDataBaseUserName() == s.user, config.GetDataBaseUserPass() == s.password,
    };
    for (int i = 0; i < 6; ++i) {
        if (s.saved[i] == 1 && !same[i]) {
            fprintf(stderr, "database setting %d reported saved reads back otherwise (%s)\n", i,
                    reopened ? "reopened" : "same process");
            abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CScratchFolder scratch;
    static CQuietMessageBoxes boxes;
    static IUIMessageBoxService* const installed = UIInstallMessageBoxService(&boxes);
    (void)installed;
    scratch.Empty();
    CFuzzInput input(data, size);
    size_t length = input.Byte();
    length |= size_t(input.Byte()) << 8;
    const std::string file = input.Bytes(length);
    const std::filesystem::path path = scratch.Folder() / "Config.ini";
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
        abort();
    }
    const std::wstring folder = scratch.Folder().wstring() + L"/";
    const std::wstring userData = folder + L"UserData/";

    CApplicationConfigFile config;
    config.Open(folder, userData);
    const std::wstring identity = config.GetClientIdentity();
    if (identity.size() != 32 ||
        identity.find_first_not_of(L"0123456789ABCDEFabcdef") != std::wstring::npos) {
        Fail("the client identity is no cipher key");
    }

    Login before = LoadLogin(config);
    Login given;
    given.autoLogin = static_cast<int8_t>(input.Byte());
    given.accountId = input.Number();
    given.mobile = input.Text(true);
    given.certificate = input.Text(true);
    Login expected = before;
    if (config.SaveCertificate(given.autoLogin, given.accountId, given.mobile, given.certificate) == 1) {
        expected = given;
        expected.result = 1;
        expected.autoLogin = given.autoLogin != 0 ? 1 : 0;
    }
    if (!(LoadLogin(config) == expected)) {
        Fail("the login does not load back as it was reported saved or refused");
    }

    Settings settings;
    settings.kind = static_cast<int8_t>(input.Byte());
    settings.path = input.Text(true);
    settings.address = input.Text(true);
    settings.port = input.Number();
    settings.user = input.Text(true);
    settings.password = input.Text(true);
    settings.saved[0] = config.SetDataBaseType(settings.kind);
    settings.saved[1] = config.SetDataBasePath(settings.path);
    settings.saved[2] = config.SetDataBaseIP(settings.address);
    settings.saved[3] = config.SetDataBasePort(settings.port);
    settings.saved[4] = config.SetDataBaseUserName(settings.user);
    settings.saved[5] = config.SetDataBaseUserPass(settings.password);
    CheckSettings(config, settings, userData, false);
    if (!(LoadLogin(config) == expected)) {
        Fail("the login changed with the database settings");
    }
    config.Close();

    CApplicationConfigFile again;
    again.Open(folder, userData);
    if (again.IsFirstRun()) {
        Fail("the second opening is a first run");
    }
    if (again.GetClientIdentity() != identity) {
        Fail("the client identity changed");
    }
    CheckSettings(again, settings, userData, true);
    if (!(LoadLogin(again) == expected)) {
        Fail("the login does not load back after reopening");
    }
    again.Close();
    return 0;
}
