#pragma once

#include "foundation/SystemEnvironment.h"
#include "uninstall/UnInstallSettings.h"

#include <string>

class QWidget;

// The remover's environment: its module, its window, where its program file lies and its
// settings. Shares only the name with the console's environment.
class CApplicationEnv {
public:
    CApplicationEnv() = default;
    virtual ~CApplicationEnv() = default;

    // Keeps the module, splits the program's own path into folder (ending with "/") and file
    // name, and reads the settings beside the program.
    int InitUnInstallEnv(HMODULE instance);
    int UninitUnInstallEnv();

    HMODULE GetInstance() const { return m_instance; }
    QWidget* GetMainWindowHandle() const { return m_mainWindow; }
    void SetMainWindowHandle(QWidget* window) { m_mainWindow = window; }
    std::wstring GetProgramPath() const { return m_programPath; }
    std::wstring GetProgramFileName() const { return m_programFileName; }
    UnInstallSettings& GetSettings() { return m_settings; }
    int IsInitialized() const { return m_init; }

private:
    int m_init = 0;
    HMODULE m_instance = nullptr;
    QWidget* m_mainWindow = nullptr;
    std::wstring m_programPath;
    std::wstring m_programFileName;
    UnInstallSettings m_settings;
};
