#pragma once

#include "foundation/MapCtrl.h"
#include "ui/WindowsUITypes.h"

#include <memory>
#include <string>

class CPopMenuCtrl;

// One item of the pop-up menu: text (at most 199 characters), command id, flags (0 a string
// item, MF_SEPARATOR) and the two pictures of its check states (both or none are shown).
struct USERINTERFACECTRL_MENUITEM {
    std::wstring text;
    int commandId = 0;
    int flags = 0;
    HBITMAP unchecked;
    HBITMAP checked;
};

enum : int { MF_SEPARATOR = 0x0800 };

// Called for a chosen item.
using POPMENU_COMMANDPROC = void (*)(CPopMenuCtrl* menu, HWND owner, int commandId, const std::wstring& text,
                                     void* context);

// A context menu of items keyed by command id, shown at the mouse cursor (opening up and to the
// left). The chosen item reaches the owner window as WM_COMMAND with the command id, which the
// owner hands to OnCommand. Init, AddSeparator, OnCommand, SetOnCommand and Uninit are not
// marshalled: user-interface thread only.
class CPopMenuCtrl {
public:
    CPopMenuCtrl();
    virtual ~CPopMenuCtrl();

    CPopMenuCtrl(const CPopMenuCtrl&) = delete;
    CPopMenuCtrl& operator=(const CPopMenuCtrl&) = delete;

    int Init(HWND owner);
    // 0 when the command id exists already.
    int AddItem(int commandId, const std::wstring& text, const HBITMAP& unchecked, const HBITMAP& checked);
    // Every separator needs an id of its own.
    int AddSeparator(int commandId);
    // Builds the menu from the items in ascending command id.
    int Build();
    // Runs the menu at the cursor until it closes; 0 without a built menu.
    int Show();
    // For WM_COMMAND with the id of an item: calls the callback and answers 1; otherwise 0.
    int OnCommand(UINT message, int commandId);
    int SetOnCommand(POPMENU_COMMANDPROC fn, void* context);
    int DestroyMenu();
    int Uninit();

    // The built menu (null before Build).
    HMENU GetMenu() const { return m_hMenu; }

private:
    int m_bInit = 0;
    HWND m_hOwner = nullptr;
    HMENU m_hMenu = nullptr;
    std::unique_ptr<CMapCtrl<long, USERINTERFACECTRL_MENUITEM*>> m_pItems;
    POPMENU_COMMANDPROC m_pOnCommand = nullptr;
    void* m_pOnCommandContext = nullptr;
};
