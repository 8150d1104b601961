#pragma once

#include "foundation/PrivateProfileCtrl.h"
#include "foundation/WinTypes.h"

#include <memory>
#include <string>

// The console's "Config.ini" in its data folder (owner-only): this installation's identity, the
// first set-up time, the local database environment, the remembered login and the flag of the
// payment-service start. The database credentials and the remembered login are stored
// enciphered under the installation's own identity texts.
class CApplicationConfigFile {
public:
    static constexpr const wchar_t* kCredentialsMessage = L"检测到数据库链接参数异常!\n系统需要重新初始化!";

    CApplicationConfigFile() = default;
    virtual ~CApplicationConfigFile();
    CApplicationConfigFile(const CApplicationConfigFile&) = delete;
    CApplicationConfigFile& operator=(const CApplicationConfigFile&) = delete;

    // The file is dataPath + "Config.ini" (created when missing); userDataPath is the default
    // folder of the SQLite files. Loads it; 1 in every case. A file in UTF-16 or in UTF-8 with its
    // byte-order mark is read (and kept in code page 936 from then on); one that cannot be (no
    // valid UTF-16 or UTF-8, or no code page 936 form) is kept aside under the first free name of
    // "Config.ini.bak", "Config.ini.bak1", ... and the start is a first run.
    int Open(const std::wstring& dataPath, const std::wstring& userDataPath);
    int Close();

    int IsFirstRun() const { return m_FirstRun; }
    int GetClientIdentity(std::wstring& identity) const;
    std::wstring GetClientIdentity() const { return m_ClientIdentity; }
    std::wstring GetSerivceIdentity() const { return m_SerivceIdentity; }
    SYSTEMTIME GetSetupDateTime() const { return m_SetupDateTime; }
    std::wstring GetFilePath() const { return m_Path; }

    int GetDataBaseType() const { return m_DataBaseType; }
    std::wstring GetDataBasePath() const { return m_DataBasePath; }
    std::wstring GetDataBaseIP() const { return m_DataBaseIP; }
    unsigned GetDataBasePort() const { return m_DataBasePort; }
    std::wstring GetDataBaseUserName() const { return m_DataBaseUserName; }
    std::wstring GetDataBaseUserPass() const { return m_DataBaseUserPass; }

    // Each keeps the value and writes its key; 0 when the file cannot keep it as given (no code
    // page 936 form, a line break, more than 4095 characters, a kind without a key, a text the
    // cipher cannot give back whole), and then an enciphered key is left empty.
    int SetDataBaseType(int kind);
    int SetDataBasePath(std::wstring path);
    int SetDataBaseIP(std::wstring address);
    int SetDataBasePort(unsigned port);
    int SetDataBaseUserName(std::wstring userName);
    int SetDataBaseUserPass(std::wstring password);

    // The remembered login. What could not be read back (a mobile number or certificate holding
    // "#", a text the file or the cipher cannot keep) is refused with 0 and the stored login stays
    // as it was.
    int SaveCertificate(int autoLogin, unsigned accountId, std::wstring mobile, std::wstring certificate);
    // 1 with the login (an empty value gives 0, 0, "NULL", "NULL"); 0 for a damaged value.
    int LoadCertificate(int& autoLogin, unsigned& accountId, std::wstring& mobile, std::wstring& certificate);
    int SetManualStart(int on);

private:
    int Load();
    int LoadIdentity(const wchar_t* key, std::wstring& identity, int hexOnly);
    int LoadCredential(const wchar_t* key, std::wstring& member,
                       int (CApplicationConfigFile::*setter)(std::wstring));
    int Read(const wchar_t* section, const wchar_t* key, std::wstring& value);
    int Write(const wchar_t* section, const wchar_t* key, const std::wstring& value);
    int Encipher(const std::wstring& text, std::wstring& out) const;
    int Decipher(const std::wstring& text, std::wstring& out) const;

    std::wstring m_Path;
    std::unique_ptr<CPrivateProfileCtrl> m_File;
    int m_FirstRun = 0;
    SYSTEMTIME m_SetupDateTime{};
    std::wstring m_ClientIdentity;
    std::wstring m_SerivceIdentity;
    std::wstring m_UserDataPath;
    int m_DataBaseType = 0;
    std::wstring m_DataBasePath;
    std::wstring m_DataBaseIP;
    unsigned m_DataBasePort = 0;
    std::wstring m_DataBaseUserName;
    std::wstring m_DataBaseUserPass;
};
