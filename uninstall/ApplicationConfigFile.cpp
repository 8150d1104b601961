#include "uninstall/ApplicationConfigFile.h"

#include "foundation/PathHelpers.h"

CApplicationConfigFile::~CApplicationConfigFile() {
    Close();
}

int CApplicationConfigFile::OpenUnInstallConfig(const std::wstring& folder) {
    Close();
    m_path = folder + L"Config.ini";
    m_file = std::make_unique<CPrivateProfileCtrl>();
    m_file->Init();
    if (IsFileExist(m_path)) {
        return m_file->Open(m_path);
    }
    return m_file->Create(m_path);
}

int CApplicationConfigFile::GetAccessChannel(std::wstring& channel) {
    channel.clear();
    if (m_file) {
        m_file->ReadString(L"Config", L"AccessChannel", channel);
    }
    return 1;
}

int CApplicationConfigFile::Close() {
    if (m_file) {
        m_file->Close();
        m_file->Uninit();
        m_file.reset();
    }
    return 1;
}
