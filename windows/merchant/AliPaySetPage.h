#pragma once

#include "windows/merchant/PayChannelPage.h"

// The Alipay page: the application id, the Alipay public key file and the merchant's own key pair
// (from the merchant window), which every save sends as the channel's application key pair. A key
// file holding only the bare Base64 key is framed as a PEM text in memory; the file stays as the
// user chose it.
class CAliPaySetPage : public CPayChannelPage {
public:
    CAliPaySetPage();
    ~CAliPaySetPage() override;

    // The PEM text of a bare Base64 key file (390 to 400 bytes): lines of 63 characters between the
    // begin and end lines of a PUBLIC KEY; its line breaks removed.
    static std::string FrameBareKey(const std::string& bytes);

protected:
    int CreateFields() override;
    int ClearFields() override;
    void LoadFields(CPayChannelInfo* channel) override;
    int CheckFields(std::wstring& filePart) override;
    int Collect(CMerchantInfo* merchant, const std::wstring& filePart, Request& request) override;

private:
    CWindowsUI_TextEdit* m_pAppIdEdit = nullptr;
};
