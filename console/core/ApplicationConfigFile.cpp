#include "console/core/ApplicationConfigFile.h"

#include "database/DataBaseCtrl.h"
#include "foundation/CipherHelpers.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/FileHelpers.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "ui/UIServices.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
const wchar_t* const kConfig = L"Config";
const wchar_t* const kDataBaseEnv = L"DataBaseEnv";
const wchar_t* const kBrisqPay = L"BrisqPay";
const wchar_t* const kCertificateMark = L"CERT";
const int kSQLiteKind = 2;
// The longest value the INI reader gives back whole.
const size_t kValueChars = 4095;
// How many names an unreadable file may be kept aside under.
const int kBackupNames = 1000;

// The text to write for a value so that reading gives it back as it is: the reader trims blanks
// and takes off one pair of enclosing quotes, so such a value is written between double quotes.
std::wstring AsWritten(const std::wstring& value) {
    if (value.empty()) {
        return value;
    }
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    const bool quoted = value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
                        value.back() == value.front();
    if (blank(value.front()) || blank(value.back()) || quoted) {
        return L"\"" + value + L"\"";
    }
    return value;
}

// Moves an unreadable file aside under the first free name of "<file>.bak", "<file>.bak1",
// "<file>.bak2", ...: a backup already there (the user's own, or one of an earlier start) is never
// replaced, also when another process takes a name at the same moment. 0 when no name was free or
// the file could not be moved; it is then where it was.
int KeepAside(const std::string& path) {
    for (int n = 0; n < kBackupNames; ++n) {
        const std::string target = path + ".bak" + (n == 0 ? std::string() : std::to_string(n));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return 1;
        }
        if (errno == EINVAL) {
            // A file system without renames that keep the target: a new link fails on an existing
            // name just as well.
            if (link(path.c_str(), target.c_str()) == 0) {
                unlink(path.c_str());
                return 1;
            }
        }
        if (errno != EEXIST) {
            return 0;
        }
    }
    return 0;
}
} // namespace

CApplicationConfigFile::~CApplicationConfigFile() {
    Close();
}

int CApplicationConfigFile::Open(const std::wstring& dataPath, const std::wstring& userDataPath) {
    Close();
    m_Path = dataPath + L"Config.ini";
    m_UserDataPath = userDataPath;
    m_File = std::make_unique<CPrivateProfileCtrl>();
    m_File->Init();
    // Create opens an existing file too, and makes a missing one empty and owner-only.
    m_File->Create(m_Path);
    if (!m_File->ConvertUnicodeFile()) {
        // A file that cannot be read is kept aside untouched, and this start begins anew. When it
        // cannot be moved it stays as it is and this start goes without a file.
        m_File->Close();
        if (KeepAside(WideToUtf8(m_Path))) {
            m_File->Create(m_Path);
        }
        UIMessageBox(nullptr, kCredentialsMessage, L"信息", MB_OK | MB_ICONINFORMATION);
    }
    Load();
    return 1;
}

int CApplicationConfigFile::Close() {
    if (m_File) {
        m_File->Close();
        m_File->Uninit();
        m_File.reset();
    }
    return 1;
}

int CApplicationConfigFile::GetClientIdentity(std::wstring& identity) const {
    identity = m_ClientIdentity;
    return 1;
}

int CApplicationConfigFile::Read(const wchar_t* section, const wchar_t* key, std::wstring& value) {
    value.clear();
    return m_File ? m_File->ReadString(section, key, value) : 0;
}

int CApplicationConfigFile::Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    if (!m_File || value.size() > kValueChars) {
        return 0;
    }
    return m_File->WriteString(section, key, AsWritten(value));
}

int CApplicationConfigFile::Encipher(const std::wstring& text, std::wstring& out) const {
    out.clear();
    if (!AesEncryptTextBase64(text, m_ClientIdentity, m_SerivceIdentity, out)) {
        return 0;
    }
    // Deciphering ends a text at its first zero character: a text that would not come back whole
    // is refused.
    std::wstring back;
    if (!Decipher(out, back) || back != text) {
        out.clear();
        return 0;
    }
    return 1;
}

int CApplicationConfigFile::Decipher(const std::wstring& text, std::wstring& out) const {
    out.clear();
    if (!AesDecryptTextBase64(text, m_ClientIdentity, m_SerivceIdentity, out)) {
        return 0;
    }
    // The cipher's padding check lets about one wrong key in sixteen through with garbage: a value
    // counts as deciphered only when enciphering the result gives the stored value back.
    std::wstring again;
    if (!AesEncryptTextBase64(out, m_ClientIdentity, m_SerivceIdentity, again) || again != text) {
        out.clear();
        return 0;
    }
    return 1;
}

int CApplicationConfigFile::LoadIdentity(const wchar_t* key, std::wstring& identity, int hexOnly) {
    // The client identity is the values' cipher key: anything but its 32 hexadecimal digits would
    // make every enciphered value unreadable, so it counts as missing.
    if (Read(kConfig, key, identity) &&
        (!hexOnly || (identity.size() == 32 &&
                      identity.find_first_not_of(L"0123456789ABCDEFabcdef") == std::wstring::npos))) {
        return 1;
    }
    CreateGuidText(identity, 0);
    Write(kConfig, key, identity);
    m_FirstRun = 1;
    return 1;
}

int CApplicationConfigFile::LoadCredential(const wchar_t* key, std::wstring& member,
                                           int (CApplicationConfigFile::*setter)(std::wstring)) {
    std::wstring value;
    if (!Read(kDataBaseEnv, key, value)) {
        (this->*setter)(member);
        return 1;
    }
    std::wstring plain;
    if (Decipher(value, plain)) {
        member = plain;
        return 1;
    }
    m_FirstRun = 1;
    UIMessageBox(nullptr, kCredentialsMessage, L"信息", MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CApplicationConfigFile::Load() {
    std::wstring value;
    if (Read(kConfig, L"SetupDateTime", value)) {
        ParseDateTime(value, 0, m_SetupDateTime);
    } else {
        GetNowTime(m_SetupDateTime);
        m_SetupDateTime.wMilliseconds = 0;
        Write(kConfig, L"SetupDateTime", FormatDateTime(m_SetupDateTime, 0));
        m_FirstRun = 1;
    }
    LoadIdentity(L"ClientIdentity", m_ClientIdentity, 1);
    LoadIdentity(L"SerivceIdentity", m_SerivceIdentity, 0);

    if (Read(kDataBaseEnv, L"DataBaseType", value)) {
        int kind = 0;
        CDataBaseCtrl::ParseKindKey(value, kind);
        m_DataBaseType = kind;
    } else {
        SetDataBaseType(kSQLiteKind);
    }
    if (Read(kDataBaseEnv, L"DataBasePath", value)) {
        m_DataBasePath = value;
    } else {
        SetDataBasePath(m_UserDataPath);
    }
    if (Read(kDataBaseEnv, L"DataBaseIP", value)) {
        m_DataBaseIP = value;
    } else {
        SetDataBaseIP(m_DataBaseIP);
    }
    if (Read(kDataBaseEnv, L"DataBasePort", value)) {
        m_DataBasePort = TextToUInt(value);
    } else {
        SetDataBasePort(m_DataBasePort);
    }
    LoadCredential(L"DataBaseUserName", m_DataBaseUserName, &CApplicationConfigFile::SetDataBaseUserName);
    LoadCredential(L"DataBaseUserPass", m_DataBaseUserPass, &CApplicationConfigFile::SetDataBaseUserPass);

    if (m_FirstRun) {
        SaveCertificate(0, 0, L"NULL", L"NULL");
    }
    return 1;
}

int CApplicationConfigFile::SetDataBaseType(int kind) {
    m_DataBaseType = kind;
    std::wstring key;
    CDataBaseCtrl::GetKindKey(kind, key);
    // A kind without a key would read back as missing: the stored one stays.
    return !key.empty() && Write(kDataBaseEnv, L"DataBaseType", key) ? 1 : 0;
}

int CApplicationConfigFile::SetDataBasePath(std::wstring path) {
    m_DataBasePath = path;
    return Write(kDataBaseEnv, L"DataBasePath", path);
}

int CApplicationConfigFile::SetDataBaseIP(std::wstring address) {
    m_DataBaseIP = address;
    return Write(kDataBaseEnv, L"DataBaseIP", address);
}

int CApplicationConfigFile::SetDataBasePort(unsigned port) {
    m_DataBasePort = port;
    return Write(kDataBaseEnv, L"DataBasePort", UIntToText(port));
}

int CApplicationConfigFile::SetDataBaseUserName(std::wstring userName) {
    m_DataBaseUserName = userName;
    std::wstring enciphered;
    const int enciphering = Encipher(userName, enciphered);
    return Write(kDataBaseEnv, L"DataBaseUserName", enciphered) && enciphering ? 1 : 0;
}

int CApplicationConfigFile::SetDataBaseUserPass(std::wstring password) {
    m_DataBaseUserPass = password;
    std::wstring enciphered;
    const int enciphering = Encipher(password, enciphered);
    return Write(kDataBaseEnv, L"DataBaseUserPass", enciphered) && enciphering ? 1 : 0;
}

int CApplicationConfigFile::SaveCertificate(int autoLogin, unsigned accountId, std::wstring mobile,
                                            std::wstring certificate) {
    if (mobile.find(L'#') != std::wstring::npos || certificate.find(L'#') != std::wstring::npos) {
        return 0;
    }
    const std::wstring text = std::wstring(kCertificateMark) + L"#" + (autoLogin ? L"true" : L"false") +
                              L"#" + UIntToText(accountId) + L"#" + mobile + L"#" + certificate;
    std::wstring enciphered;
    if (!Encipher(ReverseText(text), enciphered) || !Write(kBrisqPay, L"Certificate", enciphered)) {
        return 0;
    }
    return 1;
}

int CApplicationConfigFile::LoadCertificate(int& autoLogin, unsigned& accountId, std::wstring& mobile,
                                            std::wstring& certificate) {
    autoLogin = 0;
    accountId = 0;
    mobile = L"NULL";
    certificate = L"NULL";
    std::wstring value;
    if (!Read(kBrisqPay, L"Certificate", value)) {
        return 1;
    }
    std::wstring reversed;
    if (!Decipher(value, reversed)) {
        return 0;
    }
    const std::wstring text = ReverseText(reversed);
    if (text.compare(0, 4, kCertificateMark) != 0) {
        return 0;
    }
    std::vector<std::wstring> parts;
    SplitText(text, L"#", parts);
    if (parts.size() != 5) {
        return 0;
    }
    autoLogin = TextToBool(parts[1]);
    accountId = TextToUInt(parts[2]);
    mobile = parts[3];
    certificate = parts[4];
    return 1;
}

int CApplicationConfigFile::SetManualStart(int on) {
    Write(kBrisqPay, L"ManualStart", on ? L"true" : L"false");
    return 1;
}
