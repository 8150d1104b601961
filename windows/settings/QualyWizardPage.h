#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

class CBrisqQualyWindow;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_Window;

// A page of the service-order wizard: its title over the group box that holds its controls, both
// in the wizard's window; the wizard shows one page at a time. User-interface thread only.
class CQualyWizardPage {
public:
    virtual ~CQualyWizardPage() = default;
    CQualyWizardPage(const CQualyWizardPage&) = delete;
    CQualyWizardPage& operator=(const CQualyWizardPage&) = delete;

    // Builds the page's controls in the wizard's window once. 1 when built.
    int Init(CBrisqQualyWindow* wizard);
    // Shows or hides the title and the group box; 0 when not built.
    virtual int Show();
    int Hide();

    CWindowsUI_GroupBox* GetGroupBox() const { return m_pGroupBox; }

protected:
    // The size of every page's group box.
    static constexpr int kGroupWidth = 550;
    static constexpr int kGroupHeight = 620;

    CQualyWizardPage() = default;

    virtual int CreateControls() = 0;
    // The title and the group box under it; ids are taken from id on. 1 when both were made.
    int CreatePageFrame(int& id, const std::wstring& title);
    int ShowMessage(const std::wstring& text, unsigned type = MB_OK) const;

    int m_bCreated = 0;
    CBrisqQualyWindow* m_pWizard = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_GroupBox* m_pGroupBox = nullptr;
};
