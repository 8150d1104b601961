#pragma once

class CWindowsUICtrl;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_Window;

// What the main window's information pages share: none has a window of its own; each places its
// controls on the main window's toolkit window, most of them in a frame (group box) under a title
// label, and forgets them again when it is torn down (they go with the main window).
class CMainWindowPage {
public:
    virtual ~CMainWindowPage() = default;
    CMainWindowPage(const CMainWindowPage&) = delete;
    CMainWindowPage& operator=(const CMainWindowPage&) = delete;

    // Keeps the parent and makes the page's controls on it with the installed skin; 1, or 0 when
    // the page is made already or its controls cannot be made (the page is uninitialised then).
    int Init(CWindowsUI_Window* parent);
    // Forgets the controls, which go with the main window; 1.
    virtual int Uninit();
    // Does nothing: the controls belong to the main window. 1.
    int DestroyWindow();

protected:
    CMainWindowPage() = default;

    // The page's own controls on m_pParent; 1 when all were made.
    virtual int CreateControls() = 0;
    // The title label, left-aligned and sized to its text, at x, y, and the page's frame of
    // width x height under it at x, y + 15; 1 when both were made. Ids are taken from id onward.
    int AddTitledFrame(int& id, const wchar_t* title, int x, int y, int width, int height);
    // The page's frame alone; 1 when it was made.
    int AddFrame(int& id, int x, int y, int width, int height);

    int m_bCreated = 0;
    CWindowsUI_Window* m_pParent = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_GroupBox* m_pGroupBox = nullptr;
};
