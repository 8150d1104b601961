#pragma once

#include "windows/merchant/PayChannelPage.h"

// The PayPal page: application id, ClientID, Secret, the SSL certificate (a PKCS#12 file opened
// with the certificate password, sent as Base64) and the currency of the channel.
class CPPPaySetPage : public CPayChannelPage {
public:
    CPPPaySetPage();
    ~CPPPaySetPage() override;

protected:
    int CreateFields() override;
    int ClearFields() override;
    void LoadFields(CPayChannelInfo* channel) override;
    int CheckFields(std::wstring& filePart) override;
    int Collect(CMerchantInfo* merchant, const std::wstring& filePart, Request& request) override;

private:
    CWindowsUI_TextEdit* m_pAppIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pClientIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pSecretEdit = nullptr;
    CWindowsUI_TextEdit* m_pPasswordEdit = nullptr;
    CWindowsUI_ComboBox* m_pCurrencyCombo = nullptr;
};
