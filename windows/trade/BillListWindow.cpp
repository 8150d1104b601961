/*
 * Asks for a merchant, a pay channel, a past day and a folder, and has the payment service
 * download that day's bill. Init builds the controls once; each Show refills the merchants and
 * then stays in a modal loop until OnClose posts the quit. The button handlers run inside that
 * loop and get the window as their context. OnExport reads the fields again only after CheckInput
 * has accepted them, and relies on that for the merchant it dereferences.
 */
#include "windows/trade/BillListWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/TessmorService.h"
#include "console/core/WindowControls.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "ui/ShellFunctions.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <string>

#include <QWidget>

namespace {

// The window's texts: controls first, then the messages in the order the checks run.
const wchar_t* const kCaption = L"导出对账清单";
const wchar_t* const kIntroduction = L"您可以导出指定日期的交易清单进行对账.\n"
                                     L" 此清单支付记录是准确而可靠的.\n"
                                     L" 注意:您必须启动支付服务才能进行导出.\n"
                                     L" 当日交易记录无法进行导出,请间隔一天后操作.";
const wchar_t* const kMerchantLabel = L"选择导出商户:";
const wchar_t* const kChannelLabel = L"导出通道类型:";
const wchar_t* const kDateLabel = L"导出清单日期:";
const wchar_t* const kDateButton = L"选择日期";
const wchar_t* const kPathLabel = L"导出文件路径:";
const wchar_t* const kPathButton = L"选择位置";
const wchar_t* const kExportButton = L"导出记录";
const wchar_t* const kPathTitle = L"选择保存路径";
struct Channel {
    const wchar_t* text;
    // Stored as the combo item's data and later passed to DownloadBill as it is. The PayPal entry
    // must stay equal to kPayPalMethod, which OnExport compares it with.
    int method;
};
const Channel kChannels[] = {{L"支付宝通道交易", 1}, {L" 微信 通道交易", 2}, {L"PayPal通道交易", 3}};

const wchar_t* const kCheckCaption = L"提示";
const wchar_t* const kNoMerchant = L"请选择导出的商户";
const wchar_t* const kNoChannel = L"请选择导出的交易清单通道";
const wchar_t* const kNoDate = L"请选择导出的交易清单日期";
const wchar_t* const kNotPastDay = L"导出日期不能是当前";
const wchar_t* const kNoPath = L"请选择导出的文件路径";
const wchar_t* const kServiceStopped = L"请先启动服务再进行操作!";
const wchar_t* const kPayPalNotSupported = L"PayPal对账清单目前暂不支持下载!\n请登录PayPal网站进行对账操作!";
const wchar_t* const kExported = L"导出交易对账清单成功!";
const wchar_t* const kExportFailed = L"导出交易对账清单失败!\n";
const wchar_t* const kMessageCaption = L"信息";

const wchar_t* const kPayPalAccountPage = L"https://www.paypal.com/c2/webapps/mpp/account-selection";
constexpr int kPayPalMethod = 3;
// Completes the date field, which holds a day without a time, for ParseDateTime. The leading space
// separates the two parts and must stay.
const wchar_t* const kDayStart = L" 00:00:00";

constexpr int kWindowId = 32001;
constexpr int kWidth = 440;
constexpr int kHeight = 400;
constexpr int kLabelX = 24;
constexpr int kFieldX = 134;
constexpr int kComboWidth = 280;
constexpr int kEditWidth = 186;
constexpr int kButtonWidth = 88;
constexpr int kRowHeight = 26;
constexpr int kFirstRow = 120;
constexpr int kRowStep = 44;

} // namespace

// The clock is a replaceable function, with GetNowTime as the default. CheckInput calls it without
// a test, so SetNowSource must not be given an empty one.
CBillListWindow::CBillListWindow() : m_Now([](SYSTEMTIME& now) { GetNowTime(now); }) {}

// Takes no window down; that is the work of Uninit.
CBillListWindow::~CBillListWindow() = default;

int CBillListWindow::Init(IMainWindowInterface* owner) {
    // A second Init is refused with 0 and leaves the existing window untouched.
    if (m_bCreated || owner == nullptr)
        return 0;
    // Set before CreateControls, which asks the owner for the parent window.
    m_pOwner = owner;
    if (!CreateControls()) {
        // A half-built window is taken down and the owner forgotten, so that Init can be tried
        // again from the start.
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CBillListWindow::CreateControls() {
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kWindowId + 1;
    m_pIntroLabel = AddLabel(m_pWindow, id++, kIntroduction, kLabelX, 20);
    if (m_pIntroLabel == nullptr)
        return 0;

    // Rows are counted from 0. Row 2, the date, has its top at 120 + 2 * 44 = 208 and its centre
    // at 208 + 13 = 221; labels are placed by the centre, fields and buttons by the top.
    auto rowCentre = [](int row) { return kFirstRow + row * kRowStep + kRowHeight / 2; };
    auto rowTop = [](int row) { return kFirstRow + row * kRowStep; };
    m_pMerchantLabel = AddRowLabel(m_pWindow, id++, kMerchantLabel, kLabelX, rowCentre(0));
    m_pMerchantCombo = AddCombo(m_pWindow, id++, kFieldX, rowTop(0), kComboWidth, 100, 100);
    m_pChannelLabel = AddRowLabel(m_pWindow, id++, kChannelLabel, kLabelX, rowCentre(1));
    m_pChannelCombo = AddCombo(m_pWindow, id++, kFieldX, rowTop(1), kComboWidth, 100, 100);
    m_pDateLabel = AddRowLabel(m_pWindow, id++, kDateLabel, kLabelX, rowCentre(2));
    m_pDateEdit = AddEdit(m_pWindow, id++, kFieldX, rowTop(2), kEditWidth, kRowHeight, 40);
    MakeValueField(m_pDateEdit);
    m_pDateButton = AddButton(m_pWindow, id++, kDateButton, kFieldX + kEditWidth + 6, rowTop(2), kButtonWidth,
                              kRowHeight, OnPickBillDate, this);
    m_pPathLabel = AddRowLabel(m_pWindow, id++, kPathLabel, kLabelX, rowCentre(3));
    m_pPathEdit = AddEdit(m_pWindow, id++, kFieldX, rowTop(3), kEditWidth, kRowHeight, 40);
    MakeValueField(m_pPathEdit);
    m_pPathButton = AddButton(m_pWindow, id++, kPathButton, kFieldX + kEditWidth + 6, rowTop(3), kButtonWidth,
                              kRowHeight, OnPickSavePath, this);
    m_pExportButton = AddButton(m_pWindow, id++, kExportButton, (kWidth - 120) / 2, rowTop(4) + 16, 120, 30,
                                OnExport, this);
    // The controls are tested together once all have been asked for, and before the channel combo
    // is filled. One missing control fails the whole window.
    if (!m_pMerchantLabel || !m_pMerchantCombo || !m_pChannelLabel || !m_pChannelCombo || !m_pDateLabel ||
        !m_pDateEdit || !m_pDateButton || !m_pPathLabel || !m_pPathEdit || !m_pPathButton || !m_pExportButton)
        return 0;
    for (const Channel& channel : kChannels)
        m_pChannelCombo->AddItem(channel.text, channel.method);
    // Starts with no channel chosen, so CheckInput makes the user pick one instead of exporting a
    // default.
    m_pChannelCombo->SetSelection(-1);
    return 1;
}

// Serves both Uninit and a failed Init, so it must cope with a window that is missing or only
// partly built; without one it just clears pointers.
int CBillListWindow::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pMerchantCombo = nullptr;
    m_pChannelCombo = nullptr;
    return 1;
}

int CBillListWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

int CBillListWindow::Show() {
    if (!m_bCreated)
        return 0;
    // Show blocks while the window is open, so a second call can only come from inside its loop.
    // It raises the window instead of nesting another loop, and skips the refill, which would drop
    // the merchant already chosen.
    if (m_bShowing) {
        m_pWindow->BringToFront();
        return 1;
    }
    // Needed on every Show because OnClose empties the list. The channel, date and folder are not
    // reset and keep their last values.
    FillMerchantCombo();
    m_pWindow->CenterOnScreen();
    m_bShowing = 1;
    // Returns only after the loop has ended, so m_bShowing stays 1 for as long as the window is
    // open.
    m_pWindow->Show(1);
    m_bShowing = 0;
    return 1;
}

int CBillListWindow::FillMerchantCombo() {
    // Emptied first so that a repeated fill does not add to the earlier entries; afterwards the
    // selection is dropped, so the merchant has to be chosen anew.
    ClearMerchantCombo();
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    m_pMerchantCombo->SetSelection(-1);
    return 1;
}

int CBillListWindow::ClearMerchantCombo() {
    m_pMerchantCombo->Clear();
    return 1;
}

int CBillListWindow::OnPickBillDate(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CBillListWindow*>(context);
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME chosen{};
    // With no picker, or when nothing is picked, the old date stays. The formatted text holds day
    // and time with a space between, and only the part before the space is kept; kDayStart
    // supplies the time again when the text is parsed.
    if (picker != nullptr && picker->PickDateTime(self->m_pWindow, 1, chosen))
        self->m_pDateEdit->SetText(GetTextBefore(FormatDateTime(chosen, 0), L" "));
    return 1;
}

int CBillListWindow::OnPickSavePath(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CBillListWindow*>(context);
    std::wstring path;
    // A cancelled dialog leaves the earlier folder in the field.
    if (BrowseForFolder(kPathTitle, self->m_pWindow->GetHwnd(), path))
        self->m_pPathEdit->SetText(path);
    return 1;
}

// Tests the fields from top to bottom and stops at the first that fails, so the user sees one
// message at a time. It returns 1 only when all have passed; whether the service runs is tested
// later, in OnExport.
int CBillListWindow::CheckInput() {
    HWND owner = m_pWindow->GetHwnd();
    int found = 0;
    // The item data has to be non-zero as well as selected, since OnExport goes on to use the
    // merchant behind it. For the channel below, a selection is enough.
    if (SelectedComboData(m_pMerchantCombo, found) == 0 || !found) {
        UIMessageBox(owner, kNoMerchant, kCheckCaption, MB_OK);
        return 0;
    }
    SelectedComboData(m_pChannelCombo, found);
    if (!found) {
        UIMessageBox(owner, kNoChannel, kCheckCaption, MB_OK);
        return 0;
    }
    const std::wstring date = m_pDateEdit->GetText();
    if (date.empty()) {
        UIMessageBox(owner, kNoDate, kCheckCaption, MB_OK);
        return 0;
    }
    SYSTEMTIME day{};
    ParseDateTime(date + kDayStart, 0, day);
    SYSTEMTIME now{};
    m_Now(now);
    // The day counts from midnight, so yesterday lies at least 24 hours back at whatever hour this
    // runs and gives 1. Today gives 0 and a later day a negative number, and both are refused.
    if (GetDaysBetween(day, now) <= 0) {
        UIMessageBox(owner, kNotPastDay, kCheckCaption, MB_OK);
        return 0;
    }
    // Without a folder the service would write the bill wherever it happens to run.
    if (m_pPathEdit->GetText().empty()) {
        UIMessageBox(owner, kNoPath, kCheckCaption, MB_OK);
        return 0;
    }
    return 1;
}

int CBillListWindow::OnExport(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CBillListWindow*>(context);
    if (!self->CheckInput())
        return 1;
    HWND owner = self->m_pWindow->GetHwnd();
    const UINT info = MB_OK | MB_ICONINFORMATION;
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    if (service == nullptr || service->GetServiceState() == 0) {
        UIMessageBox(owner, kServiceStopped, kMessageCaption, info);
        return 1;
    }
    int found = 0;
    // ChosenMerchant is dereferenced without a test because CheckInput has just refused an empty
    // choice; for the same reason found is not looked at after the next call.
    const std::wstring merchantId = ChosenMerchant(self->m_pMerchantCombo)->GetMerchantID();
    const int method = int(SelectedComboData(self->m_pChannelCombo, found));
    SYSTEMTIME day{};
    ParseDateTime(self->m_pDateEdit->GetText() + kDayStart, 0, day);
    const std::wstring path = self->m_pPathEdit->GetText();
    // PayPal ends here without a DownloadBill call: the message explains why, then its page opens
    // in place of the export. As the service test stands above, a stopped service is reported
    // first for PayPal too.
    if (method == kPayPalMethod) {
        UIMessageBox(owner, kPayPalNotSupported, kMessageCaption, info);
        ShellOpenUrl(kPayPalAccountPage, 1);
        return 1;
    }
    std::wstring error;
    // The service reports the cause of a failure through error, which is shown on the line below
    // the fixed text.
    if (service->DownloadBill(merchantId, method, day, path, error))
        UIMessageBox(owner, kExported, kMessageCaption, info);
    else
        UIMessageBox(owner, kExportFailed + error, kMessageCaption, info);
    return 1;
}

// Empties the merchants, which the next Show fills again, and posts the quit that ends the modal
// loop; without it Show would not return.
int CBillListWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CBillListWindow*>(context);
    self->ClearMerchantCombo();
    UIPostQuitMessage(0);
    return 1;
}
