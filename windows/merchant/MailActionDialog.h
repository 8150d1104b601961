#pragma once

#include "windows/merchant/ActionDialogFrame.h"

// Adds or changes a mail action of a merchant: the SMTP server and its account, the sender and the
// receivers (several addresses separated by ";"). Subject and body are the notifier's own.
class CMailActionDialog : public CActionDialogFrame {
public:
    CMailActionDialog();
    ~CMailActionDialog() override;

protected:
    int CreateKindControls(int& id, int y) override;
    void LoadKindFields() override;
    void ResetKindFields() override;
    int ValidateKind() override;
    int AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                std::wstring& error) override;
    int ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) override;

private:
    std::wstring ProtocolText();

    CWindowsUI_ComboBox* m_pProtocolCombo = nullptr;
    CWindowsUI_TextEdit* m_pServerEdit = nullptr;
    CWindowsUI_TextEdit* m_pPortEdit = nullptr;
    CWindowsUI_TextEdit* m_pAccountEdit = nullptr;
    CWindowsUI_TextEdit* m_pPasswordEdit = nullptr;
    CWindowsUI_TextEdit* m_pSenderNameEdit = nullptr;
    CWindowsUI_TextEdit* m_pSenderAddressEdit = nullptr;
    CWindowsUI_TextEdit* m_pRecverNameEdit = nullptr;
    CWindowsUI_TextEdit* m_pRecverAddressEdit = nullptr;
};
