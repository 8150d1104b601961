#pragma once

#include "windows/merchant/ActionDialogFrame.h"

// Adds or changes an HTTP callback action of a merchant: the merchant's server, port and path,
// the body format, the sign mode and the products the callback is limited to. Two buttons open
// the documents of the trade and refund callbacks.
class CHttpActionDialog : public CActionDialogFrame {
public:
    static constexpr const wchar_t* kTradeDocumentPath = L"/Developer/Document/TradeHttpNotifyDoc.html";
    static constexpr const wchar_t* kRefundDocumentPath = L"/Developer/Document/RefundHttpNotifyDoc.html";

    CHttpActionDialog();
    ~CHttpActionDialog() override;

    static int OnTradeDocument(CWindowsUI_Button* button, void* context);
    static int OnRefundDocument(CWindowsUI_Button* button, void* context);

protected:
    int CreateKindControls(int& id, int y) override;
    void LoadKindFields() override;
    void ResetKindFields() override;
    int ValidateKind() override;
    int AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                std::wstring& error) override;
    int ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) override;
    int BottomY() const override;

private:
    int CheckRestriction();
    std::wstring ProtocolText();
    int SelectedData(CWindowsUI_ComboBox* combo);
    std::wstring BodyInfo();

    CWindowsUI_ComboBox* m_pProtocolCombo = nullptr;
    CWindowsUI_TextEdit* m_pServerEdit = nullptr;
    CWindowsUI_TextEdit* m_pPortEdit = nullptr;
    CWindowsUI_TextEdit* m_pPathEdit = nullptr;
    CWindowsUI_ComboBox* m_pFormatCombo = nullptr;
    CWindowsUI_ComboBox* m_pSignCombo = nullptr;
    CWindowsUI_TextEdit* m_pRestrictionEdit = nullptr;
    CWindowsUI_Button* m_pTradeDocButton = nullptr;
    CWindowsUI_Button* m_pRefundDocButton = nullptr;
};
