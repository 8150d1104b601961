#pragma once

#include "foundation/WinTypes.h"
#include "ui/WindowsUITypes.h"

class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_Calendar;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_UIControl;
class CWindowsUI_Window;

// The console's one date and date-time picker: a calendar and, when the caller asks for a time, the
// hour, minute and second. Each pick is shown modally over the caller's window.
class CDateTimeWindow {
public:
    CDateTimeWindow();
    ~CDateTimeWindow();
    CDateTimeWindow(const CDateTimeWindow&) = delete;
    CDateTimeWindow& operator=(const CDateTimeWindow&) = delete;

    // Builds the window with the skin manager's controls and the application icon; 1 when built.
    int Init(CWindowsUICtrl* manager, const HICON& icon);
    int Uninit();

    // Opens on the current date and time. 1 when the user confirmed: out holds the chosen date and,
    // with withTime, the chosen hour, minute and second (else 0:0:0). 0 when the picker was closed,
    // is not built or is busy with another pick: out is all zero then.
    int PickDateTime(CWindowsUI_UIControl* parent, int withTime, SYSTEMTIME& out);

    static int OnConfirm(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // The toolkit window (null when not built).
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

private:
    int CreateControls();
    int DestroyWindow();
    void PlaceTimeRow();

    int m_bCreated = 0;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Calendar* m_pCalendar = nullptr;
    CWindowsUI_Label* m_pTimeLabel = nullptr;
    CWindowsUI_ComboBox* m_pHourBox = nullptr;
    CWindowsUI_ComboBox* m_pMinuteBox = nullptr;
    CWindowsUI_ComboBox* m_pSecondBox = nullptr;
    int m_bConfirmed = 0;
    int m_bWithTime = 0;
    SYSTEMTIME m_ChosenTime = {};
    CWindowsUI_Button* m_pConfirmButton = nullptr;

    CWindowsUICtrl* m_pManager = nullptr;
    HICON m_Icon;
    int m_bPicking = 0;
};
