#pragma once

#include "windows/settings/SettingsWindow.h"

#include <string>

class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// Where the merchant finds the interface documentation, the technical e-mail address and the
// support hotline, and the local payment service's manual signature-check pages.
class CDocumentWindow : public CSettingsWindow {
public:
    int Init(IMainWindowInterface* owner);

    static int OnVisitClick(CWindowsUI_Button* button, void* context);
    static int OnMailClick(CWindowsUI_Button* button, void* context);
    static int OnTradeSignPageClick(CWindowsUI_Button* button, void* context);
    static int OnRefundSignPageClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // The address of a page of the running payment service: the bound domain, else its listen
    // address with the port unless it is 80.
    static std::wstring MakeServicePageUrl(const std::wstring& path);

private:
    int CreateControls() override;
    void ForgetControls() override;

    CWindowsUI_Image* m_pHeaderImage = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_Label* m_pDocumentLabel = nullptr;
    CWindowsUI_TextEdit* m_pDocumentEdit = nullptr;
    CWindowsUI_Button* m_pVisitButton = nullptr;
    CWindowsUI_Label* m_pMailLabel = nullptr;
    CWindowsUI_TextEdit* m_pMailEdit = nullptr;
    CWindowsUI_Button* m_pMailButton = nullptr;
    CWindowsUI_Label* m_pHotlineLabel = nullptr;
    CWindowsUI_TextEdit* m_pHotlineEdit = nullptr;
    CWindowsUI_Label* m_pTradeSignLabel = nullptr;
    CWindowsUI_Button* m_pTradeSignButton = nullptr;
    CWindowsUI_Label* m_pRefundSignLabel = nullptr;
    CWindowsUI_Button* m_pRefundSignButton = nullptr;
};
