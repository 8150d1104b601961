#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QFont>
#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_OptionButton;
struct WINDOWSUI_OPTIONBUTTON_STYLE;

// Called after a click has been applied, with the button's check state.
using WINDOWSUI_OPTIONBUTTON_CLICKPROC = void (*)(CWindowsUI_OptionButton* button, int checked,
                                                  void* context);

// A radio button, also used as a page tab. A click on a skinned option button clears every option
// button of the same group id in the same window or group box and checks the clicked one (also
// when it was checked already); an unskinned one is grouped by Qt with the buttons of its parent.
class CWindowsUI_OptionButton : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_OptionButton();
    ~CWindowsUI_OptionButton() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, WINDOWSUI_OPTIONBUTTON_STYLE* style,
               CWindowsUICtrl* manager);
    int Destroy() override;
    // Handles the click the parent passes back, and BM_SETCHECK/BM_GETCHECK.
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // 1 checks, any other value clears; other option buttons are not touched.
    int SetCheck(int checked);
    int GetCheck();
    using CWindowsUI_WidgetControl::SetEnabled;
    int SetGroup(int groupId);
    int GetGroup() const { return m_nGroupId; }
    // Works also before creation.
    int SetTabStyle(int on);
    // Works also before creation.
    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnClick(WINDOWSUI_OPTIONBUTTON_CLICKPROC fn, void* context);
    int SetDoubleBorder(int on);
    // Skinned only: the mark's width + the caption's + 5 by the larger height.
    int FitToText();
    int SetTextColor(ARGB colour);
    std::wstring GetText();
    int SetText(const std::wstring& text);

    int IsSkinned() const { return m_pStyle != nullptr; }
    int GetDoubleBorder() const { return m_bDoubleBorder; }
    void PaintSkin(QPainter* painter, const QRect& rect);
    void SetDrawState(int state);

private:
    void SelectInGroup();

    std::wstring m_strCaption;
    ARGB m_CaptionColour = 0xFF000000;
    int m_nCheck = 0;
    int m_nDrawState = 4;
    int m_nGroupId = 0;
    int m_bTabStyle = 0;
    int m_bDoubleBorder = 0;
    WINDOWSUI_OPTIONBUTTON_STYLE* m_pStyle = nullptr;
    QFont m_CaptionFont;
    WINDOWSUI_OPTIONBUTTON_CLICKPROC m_pOnClick = nullptr;
    void* m_pOnClickContext = nullptr;
};
