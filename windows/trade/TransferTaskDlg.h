#pragma once

#include "windows/trade/TransferTask.h"

class CTransferWindow;
class CWindowsUI_Button;
class CWindowsUI_CheckBox;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The dialog in which the merchant enters one balance-transfer task (add) or changes one
// (modify), and resets a task so that the next pass submits it again. It only edits the task it
// is given; it sends nothing.
class CTransferTaskDlg {
public:
    // The dialog's identifier; its controls count up from the next one.
    static constexpr int kBaseId = 35101;
    static constexpr int kModeAdd = 1;
    static constexpr int kModeModify = 2;

    CTransferTaskDlg();
    virtual ~CTransferTaskDlg();
    CTransferTaskDlg(const CTransferTaskDlg&) = delete;
    CTransferTaskDlg& operator=(const CTransferTaskDlg&) = delete;

    int Init(CTransferWindow* owner);
    int Uninit();
    // Runs the dialog modally for the task in add or modify mode; accepted is 1 when the add or
    // modify button closed it. 0 when not created.
    int Show(int mode, TransferTask* task, int& accepted);
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnAddTask(CWindowsUI_Button* button, void* context);
    static int OnModifyTask(CWindowsUI_Button* button, void* context);
    static int OnResetTask(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int FillCombos();
    int ResetFields();
    int LoadTask(const TransferTask* task);
    int ClearCombos();
    int ValidateInput();
    // Writes the inputs into the task (the fields both add and modify write).
    void StoreInputs(TransferTask* task);
    int Message(const wchar_t* text, unsigned type);

    int m_bCreated = 0;
    CTransferWindow* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    int m_nMode = kModeAdd;
    int m_bAccepted = 0;
    TransferTask* m_pTask = nullptr;

    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pMethodLabel = nullptr;
    CWindowsUI_ComboBox* m_pMethodCombo = nullptr;
    CWindowsUI_Label* m_pAmountLabel = nullptr;
    CWindowsUI_TextEdit* m_pAmountEdit = nullptr;
    CWindowsUI_Label* m_pTypeLabel = nullptr;
    CWindowsUI_ComboBox* m_pTypeCombo = nullptr;
    CWindowsUI_Label* m_pAccountLabel = nullptr;
    CWindowsUI_TextEdit* m_pAccountEdit = nullptr;
    CWindowsUI_Label* m_pNameLabel = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_CheckBox* m_pVerifyName = nullptr;
    CWindowsUI_Label* m_pDescLabel = nullptr;
    CWindowsUI_TextEdit* m_pDescEdit = nullptr;
    CWindowsUI_Label* m_pStateLabel = nullptr;
    CWindowsUI_TextEdit* m_pStateEdit = nullptr;
    CWindowsUI_Button* m_pResetButton = nullptr;
    CWindowsUI_Label* m_pHintLabel = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
};
