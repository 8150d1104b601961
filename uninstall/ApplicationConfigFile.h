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
    // else created empty. Folder and file are reached through handles: a link anywhere along the
    // folder, or a missing folder, gives 0 and nothing is created; a link or anything but a
    // regular file in place of the file gives 0 too. 1 when the file was opened.
    int OpenUnInstallConfig(const std::wstring& folder);
    // Key "AccessChannel" of section "Config"; empty when absent. 1.
    int GetAccessChannel(std::wstring& channel);
    int Close();

private:
    std::wstring m_path;
    std::unique_ptr<CPrivateProfileCtrl> m_file;
    // The open file; the profile reads it through this handle.
    int m_fd = -1;
};
