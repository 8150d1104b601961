#pragma once

class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;
class IMainWindowInterface;

// Why the merchant should choose this payment system: a picture and the product's advantages.
class CChooseUSWindow {
public:
    CChooseUSWindow();
    virtual ~CChooseUSWindow();
    CChooseUSWindow(const CChooseUSWindow&) = delete;
    CChooseUSWindow& operator=(const CChooseUSWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // Centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pSloganLabel = nullptr;
    CWindowsUI_Label* m_pAdvantageLabel = nullptr;
};
