#pragma once

#include "foundation/PrivateProfileCtrl.h"

#include <memory>
#include <string>

// The remover's reader of the console's "Config.ini": only the access channel is read.
class CApplicationConfigFile {
public:
    CApplicationConfigFile() = default;
    virtual ~CApplicationConfigFile();

    // The file is the folder (ending with "/") followed by "Config.ini"; opened when it exists,
    // else created empty. 1 when that worked.
    int OpenUnInstallConfig(const std::wstring& folder);
    // Key "AccessChannel" of section "Config"; empty when absent. 1.
    int GetAccessChannel(std::wstring& channel);
    int Close();

private:
    std::wstring m_path;
    std::unique_ptr<CPrivateProfileCtrl> m_file;
};
