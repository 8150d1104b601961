#pragma once

#include "windows/merchant/ActionDialogFrame.h"

class CWindowsUI_TextArea;

// Adds or changes an SMS action of a merchant: one of the four fixed templates (offered by trigger),
// the receiving mobile (the customer's for the customer templates) and a preview of the text.
class CSmsgActionDialog : public CActionDialogFrame {
public:
    static constexpr const wchar_t* kGuestMobile = L"${TradeGuestMobile}";

    CSmsgActionDialog();
    ~CSmsgActionDialog() override;

    static int OnTriggerChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnTemplateChange(CWindowsUI_ComboBox* combo, void* context);

protected:
    int CreateKindControls(int& id, int y) override;
    void LoadKindFields() override;
    void ResetKindFields() override;
    int ValidateKind() override;
    int AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                std::wstring& error) override;
    int ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) override;

private:
    // The code of the selected template (empty when none is selected).
    std::wstring SelectedCode();

    CWindowsUI_TextEdit* m_pReceiverEdit = nullptr;
    CWindowsUI_ComboBox* m_pTemplateCombo = nullptr;
    CWindowsUI_TextArea* m_pPreviewArea = nullptr;
};
