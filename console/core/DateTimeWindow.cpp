/*
 * Runs a reusable window in which the user picks a date and, if wanted, a time of day. Init builds
 * the window and its controls once, and each PickDateTime presets them to the present and blocks
 * in Show. OnConfirm stores the choice in m_ChosenTime, sets m_bConfirmed and closes the window;
 * OnClose then ends the wait. Closing without the button leaves m_bConfirmed at 0, which is how
 * PickDateTime tells a cancel from a choice. After Uninit, Init can build the window again.
 */
#include "console/core/DateTimeWindow.h"

#include "console/core/WindowControls.h"
#include "foundation/DateTimeHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Calendar.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

#include <string>

#include <QLocale>
#include <QWidget>

namespace {

// The picker's texts.
const wchar_t* const kCaption = L"设置日期时间";
const wchar_t* const kTimeLabel = L"时间:";
const wchar_t* const kHourUnit = L"时";
const wchar_t* const kMinuteUnit = L"分";
const wchar_t* const kSecondUnit = L"秒";
const wchar_t* const kConfirm = L"确定";

// Control identifiers, the window first.
constexpr int kWindowId = 5101;

constexpr int kWidth = 300;
constexpr int kHeight = 260;
constexpr int kCalendarHeight = 200;
constexpr int kDropHeight = 100;
constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kComboWidth = 56;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 20;

// Fills a box with the numbers 0 to count - 1 in order, so that an item's position equals its
// value: 24 gives 0 to 23. PickDateTime and SelectedNumber both rely on this. The position given
// here is provisional, as PlaceTimeRow moves the box. Null when the box cannot be made.
CWindowsUI_ComboBox* MakeNumberBox(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id, int count,
                                   const wchar_t* unit) {
    CWindowsUI_ComboBox* box =
        manager->CreateComboBox(window, id, L"VistaComboBox", 0, kCalendarHeight, kComboWidth, kDropHeight);
    if (!box)
        return nullptr;
    window->AddControl(box);
    box->SetDropHeight(kDropHeight);
    for (int value = 0; value < count; ++value)
        box->AddItem(std::to_wstring(value) + unit, value);
    return box;
}

// The selected position of a number box, which is its value.
uint16_t SelectedNumber(CWindowsUI_ComboBox* box) {
    const int index = box->GetSelection();
    // A negative index, meaning no selection, becomes 0; cast directly, -1 would turn into 65535.
    return uint16_t(index > 0 ? index : 0);
}

} // namespace

CDateTimeWindow::CDateTimeWindow() = default;

CDateTimeWindow::~CDateTimeWindow() {
    Uninit();
}

int CDateTimeWindow::Init(CWindowsUICtrl* manager, const HICON& icon) {
    if (m_bCreated || !manager)
        return 0;
    m_pManager = manager;
    m_Icon = icon;
    // CreateControls stops at the first control it cannot make, so the half-built window is taken
    // down here and a later Init can start afresh.
    if (!CreateControls()) {
        DestroyWindow();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CDateTimeWindow::CreateControls() {
    // Made with the skin manager and icon the caller gives, so the frame and the controls are made
    // here rather than by the console's window steps.
    m_pWindow = m_pManager->CreateWindow(kWindowId, L"", L"", kCaption, nullptr, 0, 0, kWidth, kHeight);
    if (!m_pWindow || !m_pWindow->IsCreated())
        return 0;
    m_pWindow->SetIcon(m_Icon);
    m_pWindow->SetWindowKind(2);
    m_pWindow->SetOnClose(OnClose, this);

    // Identifiers follow the order of creation: calendar 5102, label 5103, hour, minute and second
    // boxes 5104 to 5106, button 5107. A control inserted in between shifts those after it.
    int id = kWindowId + 1;
    m_pCalendar =
        m_pManager->CreateCalendar(m_pWindow, id++, L"VistaCalendar", 0, 0, kWidth, kCalendarHeight);
    if (!m_pCalendar)
        return 0;
    m_pWindow->AddControl(m_pCalendar);
    m_pCalendar->SetFont(m_pManager->GetFontType(L"宋体16"));
    // Month and weekday names in Chinese, as everywhere in the console.
    m_pCalendar->GetHwnd()->setLocale(QLocale(QLocale::Chinese, QLocale::China));

    m_pTimeLabel =
        m_pManager->CreateLabel(m_pWindow, id++, L"VistaLabel", kTimeLabel, kMargin, kCalendarHeight, 40, 20);
    if (!m_pTimeLabel)
        return 0;
    m_pWindow->AddControl(m_pTimeLabel);
    m_pTimeLabel->SetAlign(0);
    m_pTimeLabel->SetTransparent(1);
    // Must come before PlaceTimeRow, which measures the label's right edge to place the first box.
    m_pTimeLabel->FitToText();

    m_pHourBox = MakeNumberBox(m_pManager, m_pWindow, id++, 24, kHourUnit);
    m_pMinuteBox = MakeNumberBox(m_pManager, m_pWindow, id++, 60, kMinuteUnit);
    m_pSecondBox = MakeNumberBox(m_pManager, m_pWindow, id++, 60, kSecondUnit);
    if (!m_pHourBox || !m_pMinuteBox || !m_pSecondBox)
        return 0;

    m_pConfirmButton =
        m_pManager->CreateButton(m_pWindow, id++, L"BlueButton", kConfirm, 0, 0, kButtonWidth, kButtonHeight);
    if (!m_pConfirmButton)
        return 0;
    m_pWindow->AddControl(m_pConfirmButton);
    m_pConfirmButton->SetOnClick(OnConfirm, this);
    // Last, because it uses the window, the label, the boxes and the button without testing them
    // for null.
    PlaceTimeRow();
    return 1;
}

// The time row under the calendar: the label, the three boxes after it, the button at the right;
// each centred on the row.
void CDateTimeWindow::PlaceTimeRow() {
    // Uses the window's actual height: at 260 the row's centre is 200 + 60 / 2 = 230.
    const int rowCentre = kCalendarHeight + (m_pWindow->GetHwnd()->height() - kCalendarHeight) / 2;
    // The label was made at the left margin.
    CentreOnRow(m_pTimeLabel->GetHwnd(), rowCentre);
    int x = RightOf(m_pTimeLabel->GetHwnd()) + kGap;
    for (CWindowsUI_ComboBox* box : {m_pHourBox, m_pMinuteBox, m_pSecondBox}) {
        int width = 0;
        int height = 0;
        GetWindowSize(box->GetHwnd(), &width, &height);
        box->GetHwnd()->move(x, rowCentre - height / 2);
        // Boxes advance by 56 + 4 = 60. With the label ending at 40 they start at 44, 104 and 164,
        // and the last ends at 220, short of the button at 300 - 8 - 60 = 232.
        x += kComboWidth + kGap;
    }
    m_pConfirmButton->GetHwnd()->move(kWidth - kMargin - kButtonWidth, rowCentre - kButtonHeight / 2);
}

int CDateTimeWindow::DestroyWindow() {
    // Needs the manager, so Uninit clears m_pManager only after this call. The pointers are nulled
    // below, which makes a repeated call harmless.
    if (m_pWindow && m_pManager)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pCalendar = nullptr;
    m_pTimeLabel = nullptr;
    m_pHourBox = nullptr;
    m_pMinuteBox = nullptr;
    m_pSecondBox = nullptr;
    m_pConfirmButton = nullptr;
    return 1;
}

int CDateTimeWindow::Uninit() {
    DestroyWindow();
    m_bCreated = 0;
    m_pManager = nullptr;
    return 1;
}

int CDateTimeWindow::PickDateTime(CWindowsUI_UIControl* parent, int withTime, SYSTEMTIME& out) {
    // Cleared before any test, so a refused or cancelled pick leaves the caller with an all-zero
    // time.
    out = SYSTEMTIME{};
    if (!m_bCreated)
        return 0;
    // One pick at a time: a second caller finds the running one raised.
    if (m_bPicking) {
        m_pWindow->BringToFront();
        return 0;
    }
    m_bConfirmed = 0;
    m_bWithTime = withTime;
    GetNowTime(m_ChosenTime);

    m_pCalendar->SetDate(m_ChosenTime.wYear, m_ChosenTime.wMonth, m_ChosenTime.wDay);
    // Position equals value in these boxes, so 14:05:30 selects items 14, 5 and 30. They are set
    // even when hidden; OnConfirm ignores them then.
    m_pHourBox->SetSelection(m_ChosenTime.wHour);
    m_pMinuteBox->SetSelection(m_ChosenTime.wMinute);
    m_pSecondBox->SetSelection(m_ChosenTime.wSecond);
    const int visible = withTime ? 1 : 0;
    m_pTimeLabel->SetVisible(visible);
    m_pHourBox->SetVisible(visible);
    m_pMinuteBox->SetVisible(visible);
    m_pSecondBox->SetVisible(visible);

    m_pWindow->SetOwner(parent);
    m_pWindow->CenterOnScreen();
    // Show returns only after the window has closed, while messages are still handled; the flag
    // covers that span so that a nested call is turned away above.
    m_bPicking = 1;
    m_pWindow->Show(1);
    m_bPicking = 0;
    // The caller's window may go before the next pick.
    m_pWindow->SetOwner(nullptr);
    if (m_bConfirmed)
        out = m_ChosenTime;
    return m_bConfirmed;
}

int CDateTimeWindow::OnConfirm(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CDateTimeWindow*>(context);
    int year = 0;
    int month = 0;
    int day = 0;
    self->m_pCalendar->GetDate(&year, &month, &day);
    SYSTEMTIME& chosen = self->m_ChosenTime;
    chosen.wYear = uint16_t(year);
    chosen.wMonth = uint16_t(month);
    chosen.wDay = uint16_t(day);
    // The weekday of the chosen day, and no milliseconds: the result is exactly what was picked.
    std::wstring weekdayText;
    int weekday = 0;
    // Note the argument order: month, then year, then day. The weekday must be worked out again
    // because m_ChosenTime still holds that of the day the picker was opened.
    GetWeekDayText(chosen.wMonth, chosen.wYear, chosen.wDay, weekdayText, weekday);
    chosen.wDayOfWeek = uint16_t(weekday);
    chosen.wMilliseconds = 0;
    // A pick without a time means midnight, so the hour at which the picker was opened does not
    // leak into the result.
    if (self->m_bWithTime) {
        chosen.wHour = SelectedNumber(self->m_pHourBox);
        chosen.wMinute = SelectedNumber(self->m_pMinuteBox);
        chosen.wSecond = SelectedNumber(self->m_pSecondBox);
    } else {
        chosen.wHour = 0;
        chosen.wMinute = 0;
        chosen.wSecond = 0;
    }
    // Set before Close, since closing lets PickDateTime resume and read it.
    self->m_bConfirmed = 1;
    self->m_pWindow->Close();
    return 1;
}

int CDateTimeWindow::OnClose(CWindowsUI_Window*, void*) {
    // Ends the message loop that Show is running. Both the confirm button and a plain close come
    // through here; without it PickDateTime would keep waiting on a closed window.
    UIPostQuitMessage(0);
    return 1;
}
