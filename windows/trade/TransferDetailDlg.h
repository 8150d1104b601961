#pragma once

#include "windows/trade/TransferTask.h"

class CTransferRecordWindow;
class CWindowsUI_Button;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// Shows every field of one transfer record in read-only fields and copies them to the clipboard
// as labelled lines. It changes nothing.
class CTransferDetailDlg {
public:
    static constexpr int kBaseId = 36101;
    static constexpr int kFieldCount = 13;

    CTransferDetailDlg();
    virtual ~CTransferDetailDlg();
    CTransferDetailDlg(const CTransferDetailDlg&) = delete;
    CTransferDetailDlg& operator=(const CTransferDetailDlg&) = delete;

    int Init(CTransferRecordWindow* owner);
    int Uninit();
    // Fills the fields from the record and runs the dialog modally; 0 when not created.
    int Show(const TransferTask* record);
    int SetFields(const TransferTask* record);
    int ClearFields();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnCopy(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();

    int m_bCreated = 0;
    CTransferRecordWindow* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    const TransferTask* m_pRecord = nullptr;
    CWindowsUI_Label* m_pLabels[kFieldCount] = {};
    CWindowsUI_TextEdit* m_pFields[kFieldCount] = {};
    CWindowsUI_Button* m_pCopyButton = nullptr;
};
