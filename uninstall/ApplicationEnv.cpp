/*
 * Builds the remover's environment from the running program's location. The settings hook runs
 * after the settings are loaded, so its changes win, and the init mark is set last.
 */
#include "uninstall/ApplicationEnv.h"

#include "uninstall/UnInstallHooks.h"

int CApplicationEnv::InitUnInstallEnv(HMODULE instance) {
    m_instance = instance;
    if (!GetModulePath(nullptr, m_programPath, m_programFileName) || m_programFileName.empty()) {
        return 0;
    }
    LoadUnInstallSettings(m_programPath, m_settings);
    UnInstallHooks& hooks = GetUnInstallHooks();
    if (hooks.adjustSettings) {
        hooks.adjustSettings(m_settings);
    }
    m_init = 1;
    return 1;
}

int CApplicationEnv::UninitUnInstallEnv() {
    m_init = 0;
    m_instance = nullptr;
    m_mainWindow = nullptr;
    return 1;
}
