#pragma once

#include "windows/settings/SettingsWindow.h"

#include <string>

class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_GroupBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The first-run window where the merchant chooses where his trade data lives: an SQLite file in a
// folder of his (the default), a MySQL server or a SQL Server. Saving writes the database
// environment of Config.ini, after a connection test for a server and a write test of the folder
// for a file.
class CEnvSetWindow : public CSettingsWindow {
public:
    // The driver name the connection test of a MySQL server uses.
    static constexpr const wchar_t* kMySQLDriverName = L"BrisqPay Mysql ODBC Driver";

    // owner may be null (the login's first run has no owner). 1 when built.
    int Init(CWindowsUI_Window* owner);
    // Loads the defaults (or the stored setting, see below), centres the window and runs it
    // modally; 1 once closed, 0 when not built.
    int Show() override;
    // 1: Show opens on the database environment that Config.ini holds (the setting the start-up
    // could not open, to be mended) instead of the first run's defaults.
    void SetOpenOnStoredSetting(int on) { m_bStoredSetting = on ? 1 : 0; }

    static int OnEngineChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnBrowseClick(CWindowsUI_Button* button, void* context);
    static int OnTestClick(CWindowsUI_Button* button, void* context);
    static int OnSaveClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // The connection test of a server kind (1 at once for a file kind); the driver's error text
    // on failure.
    static int TestConnection(int kind, const std::wstring& address, unsigned port, const std::wstring& user,
                              const std::wstring& password, std::wstring* errorText);

private:
    int CreateControls() override;
    void ForgetControls() override;
    int LoadDefaults();
    int LoadStoredSetting();
    int CheckInput();
    int SelectedKind();
    // Creates the folder and writes and removes a probe file in it; 1 when the folder is usable.
    static int ProbeFolder(const std::wstring& folder);
    void ShowMessage(const std::wstring& text, int owned);

    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pWelcomeLabel = nullptr;
    CWindowsUI_Label* m_pSectionLabel = nullptr;
    CWindowsUI_Label* m_pEngineLabel = nullptr;
    CWindowsUI_ComboBox* m_pEngineCombo = nullptr;
    CWindowsUI_GroupBox* m_pFileGroup = nullptr;
    CWindowsUI_Label* m_pPathLabel = nullptr;
    CWindowsUI_TextEdit* m_pPathEdit = nullptr;
    CWindowsUI_Button* m_pBrowseButton = nullptr;
    CWindowsUI_Label* m_pExplainLabel = nullptr;
    CWindowsUI_GroupBox* m_pServerGroup = nullptr;
    CWindowsUI_Label* m_pAddressLabel = nullptr;
    CWindowsUI_TextEdit* m_pAddressEdit = nullptr;
    CWindowsUI_Label* m_pPortLabel = nullptr;
    CWindowsUI_TextEdit* m_pPortEdit = nullptr;
    CWindowsUI_Label* m_pUserLabel = nullptr;
    CWindowsUI_TextEdit* m_pUserEdit = nullptr;
    CWindowsUI_Label* m_pPasswordLabel = nullptr;
    CWindowsUI_TextEdit* m_pPasswordEdit = nullptr;
    CWindowsUI_Button* m_pTestButton = nullptr;
    CWindowsUI_Button* m_pSaveButton = nullptr;
    int m_bStoredSetting = 0;
};
