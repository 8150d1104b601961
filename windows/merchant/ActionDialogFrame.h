#pragma once

#include <string>

class CBaseAction;
class CMerchantInfo;
class CTradeActionWindow;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// What the SMS, mail and HTTP action dialogs share: the picture of the kind, the merchant's id and
// name, the action's name, trigger and state, the add and modify buttons with the service lock,
// the head of the checks, and the add and modify flows that write the trade-action window's list.
// Each kind adds its own fields between the state row and the bottom row.
class CActionDialogFrame {
public:
    // The texts and the window of one kind.
    struct KindTexts {
        const wchar_t* caption;
        int windowId;
        int width;
        int height;
        unsigned picture;
        const wchar_t* nameLabel;
        const wchar_t* nameField; // the name field in refusals
        const wchar_t* noName;
        const wchar_t* nameKeyword;
        const wchar_t* addFailed;
        const wchar_t* addDone;
        const wchar_t* modifyFailed;
        const wchar_t* modifyDone;
    };

    explicit CActionDialogFrame(const KindTexts& texts);
    virtual ~CActionDialogFrame();
    CActionDialogFrame(const CActionDialogFrame&) = delete;
    CActionDialogFrame& operator=(const CActionDialogFrame&) = delete;

    int Init(CTradeActionWindow* owner);
    int Uninit();
    // mode 1 adds (no action), 0 modifies the action. 0 when not created, else 1 once closed.
    int Show(CMerchantInfo* merchant, CBaseAction* action, int mode);
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnAdd(CWindowsUI_Button* button, void* context);
    static int OnModify(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

protected:
    // The kind's fields from y downwards, identifiers counted on from id; 1 when made.
    virtual int CreateKindControls(int& id, int y) = 0;
    // The kind's fields from the action (modify mode), after the shared ones.
    virtual void LoadKindFields() = 0;
    virtual void ResetKindFields() = 0;
    // The kind's checks after the shared head; 0 at the first refusal (its box shown).
    virtual int ValidateKind() = 0;
    // Sends the action with the shared values; 1 and the new action, or 0 with the error text.
    virtual int AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                        std::wstring& error) = 0;
    virtual int ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) = 0;
    // The y of the bottom row (add and modify buttons, service notice).
    virtual int BottomY() const { return m_Texts.height - 90; }
    // The buttons hidden by the service lock are the add and modify buttons only.

    int Message(const std::wstring& text);
    // A label at the left of a row and its field (text edit or combo), in the font "宋体16".
    CWindowsUI_TextEdit* AddRowEdit(int& id, int y, const wchar_t* label, int maxChars);
    CWindowsUI_ComboBox* AddRowCombo(int& id, int y, const wchar_t* label);
    // The refusal of a field's text that the cloud server cannot store; 1 when it may be stored.
    int CheckStored(const wchar_t* fieldName, const std::wstring& text);
    // The refusals of a server's rows, in the order they are checked.
    struct ServerTexts {
        const wchar_t* noProtocol;
        const wchar_t* noServer;
        const wchar_t* badServer;
        const wchar_t* noPort;
        const wchar_t* badPort;
        const wchar_t* portRange;
    };
    // The protocol chosen, then the server's address (a domain name or an IP address), then its
    // port (a number from 1 to 65535); 0 at the first refusal (its box shown).
    int CheckServerRows(CWindowsUI_ComboBox* protocol, CWindowsUI_TextEdit* server, CWindowsUI_TextEdit* port,
                        const ServerTexts& texts);

    int Validate();
    int Reset();
    int LoadAction();
    int CreateControls();
    int DestroyWindow();

    // Every action goes out with priority 1.
    static constexpr int kActionPriority = 1;
    static constexpr int kLabelX = 95;
    static constexpr int kFieldX = 200;
    static constexpr int kFieldWidth = 285;
    static constexpr int kRowStep = 35;
    static constexpr int kFirstKindRow = 190;

    const KindTexts m_Texts;
    int m_bCreated = 0;
    CTradeActionWindow* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pMerchantNameEdit = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_ComboBox* m_pTriggerCombo = nullptr;
    CWindowsUI_OptionButton* m_pEnabled = nullptr;
    CWindowsUI_OptionButton* m_pDisabled = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
    int m_nMode = 1;
    CMerchantInfo* m_pMerchant = nullptr;
    CBaseAction* m_pAction = nullptr;
};
