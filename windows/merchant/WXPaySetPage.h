#pragma once

#include "windows/merchant/PayChannelPage.h"

// The WeChat Pay page: application id, AppSecret, merchant id, API key and the merchant's API
// certificate (a PKCS#12 file whose password is the merchant id), sent as Base64.
class CWXPaySetPage : public CPayChannelPage {
public:
    CWXPaySetPage();
    ~CWXPaySetPage() override;

protected:
    int CreateFields() override;
    int ClearFields() override;
    void LoadFields(CPayChannelInfo* channel) override;
    int CheckFields(std::wstring& filePart) override;
    int Collect(CMerchantInfo* merchant, const std::wstring& filePart, Request& request) override;

private:
    CWindowsUI_TextEdit* m_pAppIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pAppSecretEdit = nullptr;
    CWindowsUI_TextEdit* m_pMchIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pApiKeyEdit = nullptr;
};
