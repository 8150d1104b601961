#pragma once

#include "ui/WindowsUI_UIControl.h"

#include <memory>

class CMutexCtrl;
class CPtrArrayCtrl;

// The child list of a toolkit window or group box. From AddControl on the collection owns each
// child and destroys and deletes it in Uninit.
class CWindowsUI_UICollection : public CWindowsUI_UIControl {
public:
    CWindowsUI_UICollection();
    ~CWindowsUI_UICollection() override;

    // ownerWindow: the control whose widget holds every child (the window or the group box).
    int Init(CWindowsUI_UIControl* ownerWindow);
    // Attaches the child to the owner window (which shows it), appends it and restacks; 1.
    int AddControl(CWindowsUI_UIControl* child);
    // Detaches and takes out the first child with the given control's id: 1, the child belongs to
    // the caller again. No child with that id: the given control is detached all the same, 0.
    int RemoveControl(CWindowsUI_UIControl* child);
    // Unchecks every option button of the group. An option button keeps its group id in its
    // widget's property "WindowsUIGroupId" and answers BM_SETCHECK in OnReflectedMessage.
    int UncheckGroup(int groupId);
    // Stacks the children in list order, the first on top, and gives the focus chain that order;
    // 0.
    int Restack();
    // Destroys and deletes every child; 1.
    int Uninit();

    // The number of children and the child at an index (null beyond the end).
    int GetControlCount();
    CWindowsUI_UIControl* GetControlAt(int index);

    // Passes a notification that the owner window received on to the child it concerns, as a
    // toolkit window or group box does: handled is set when a toolkit child got it.
    LRESULT RouteToChild(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

private:
    std::unique_ptr<CMutexCtrl> m_pCollectionMutex;
    std::unique_ptr<CPtrArrayCtrl> m_pChildList;
    CWindowsUI_UIControl* m_pOwnerWindow = nullptr;
};
