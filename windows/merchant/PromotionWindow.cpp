/*
 * Shows one merchant's promotions in a modal window and routes adding and changing them to an edit
 * dialog it owns. Init builds the controls and the dialog once; Show then fills the merchant
 * combo, and choosing a merchant reloads the list. Each row carries the CPromotionInfo pointer as
 * its item data, which is how the edit, delete and update paths get from a row to its promotion
 * and back. Closing empties the controls but keeps them, so the same window serves the next Show
 * until Uninit destroys it.
 */
#include "windows/merchant/PromotionWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/PromotionInfo.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"
#include "windows/merchant/PromotionEditDialog.h"

#include <QWidget>

#include <iterator>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"促销优惠设置";
const wchar_t* const kTitle = L"设置产品交易的促销优惠方案";
const wchar_t* const kMerchantLabel = L"选择商户:";
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kListLabel = L"当前促销优惠:(双击查看修改)";
const wchar_t* const kDelete = L"删除促销优惠";
const wchar_t* const kAdd = L"添加促销优惠";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kTimeJoin = L"～";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kNotLoaded = L"促销优惠信息未完成加载!";
const wchar_t* const kChooseMerchant = L"请选择对应的商户!";
const wchar_t* const kChooseEditMerchant = L"请选择要编辑的商户!";
const wchar_t* const kChoosePromotion = L"请选择要修改的促销优惠!";
const wchar_t* const kEditNotFound = L"未找到要修改的促销优惠!";
const wchar_t* const kChooseDelete = L"请选择要删除的促销优惠!";
const wchar_t* const kDeleteNotFound = L"未找到要删除的促销优惠!";
const wchar_t* const kDeleteQuestion = L"您确定要删除<";
const wchar_t* const kDeleteQuestionEnd = L">这个促销优惠吗?";
const wchar_t* const kDeleteFailed = L"删除操作失败!";
const wchar_t* const kMessageCaption = L"信息";

// A column's position here is the index SetPromotionRow writes to: 1 is the name, 5 the status.
// The widths add up to 572, inside the 600-wide list.
const ReportColumn kColumns[] = {{L"标识", 52},     {L"促销名称", 150}, {L"促销时间", 170},
                                 {L"促销折扣", 60}, {L"优先级别", 60},  {L"促销状态", 80}};

constexpr int kWindowId = 13401;
constexpr int kWidth = 650;
constexpr int kHeight = 540;
constexpr int kLeftX = 20;
// The list starts at 152 and is 300 high, so it ends at 452 and the buttons follow 10 below it.
constexpr int kButtonsY = 462;
constexpr unsigned kIconBitmap = 301;

// The date part of a time: "%d-%02d-%02d".
std::wstring DatePart(const SYSTEMTIME& time) {
    // The time of day is dropped; month and day are padded to two digits, so 5 March 2024 becomes
    // "2024-03-05".
    return FormatText(32, L"%d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
}

} // namespace

CPromotionWindow::CPromotionWindow() = default;

CPromotionWindow::~CPromotionWindow() {
    Uninit();
}

// Returns 0 for a null owner and also for a window that already exists. m_bCreated is set last, so
// Show refuses a half-built window, and each failure after the owner is stored goes through Uninit
// to release what was made so far.
int CPromotionWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        Uninit();
        return 0;
    }
    // Stored in the member before its Init runs, so that Uninit can find and delete it if that
    // Init fails.
    m_pEditDialog = new CPromotionEditDialog();
    if (!m_pEditDialog->Init(this)) {
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Stops at the first control that cannot be made and returns 0, leaving the earlier ones for Init
// to clean up through Uninit. The static handlers get this as their context, so the window object
// must outlive its controls.
int CPromotionWindow::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, 710, kTitle, &m_pPicture, &m_pTitle))
        return 0;
    if (!(m_pMerchantLabel = AddLabel(m_pWindow, id++, kMerchantLabel, kLeftX, 98)))
        return 0;
    if (!(m_pMerchantCombo = AddCombo(m_pWindow, id++, kLeftX + 70, 94, 220, 100)))
        return 0;
    m_pMerchantCombo->SetOnSelChange(OnMerchantChange, this);
    if (!(m_pMerchantIdLabel = AddLabel(m_pWindow, id++, kMerchantIdLabel, 330, 98)))
        return 0;
    if (!(m_pMerchantIdEdit = AddEdit(m_pWindow, id++, 400, 94, 220, 25, 40)))
        return 0;
    MakeValueField(m_pMerchantIdEdit);
    if (!(m_pListLabel = AddLabel(m_pWindow, id++, kListLabel, kLeftX, 132)))
        return 0;

    m_pIcons = m_pManager->CreateImageList(id++, L"VistaImageList", 48, 48, 1, 1);
    if (m_pIcons == nullptr)
        return 0;
    int index = 0;
    // The list has this single icon; SetPromotionRow gives image 0 to every row it inserts.
    m_pIcons->AddBitmap(LoadBitmapResource(ConsoleModule(), kIconBitmap), index);
    if (!(m_pPromotionList =
              AddReportList(m_pWindow, id++, kLeftX, 152, 600, 300, m_pIcons, kColumns, std::size(kColumns))))
        return 0;
    m_pPromotionList->SetOnDoubleClick(OnEditPromotion, this);

    if (!(m_pDeleteButton =
              AddButton(m_pWindow, id++, kDelete, kLeftX, kButtonsY, 100, 30, OnDeletePromotion, this)))
        return 0;
    if (!(m_pAddButton = AddButton(m_pWindow, id++, kAdd, 520, kButtonsY, 100, 30, OnAddPromotion, this)))
        return 0;
    // The notice starts at the same x as the delete button and overlaps its area; ShowServiceLock
    // receives the notice and both buttons on each opening.
    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, kLeftX, kButtonsY + 8)))
        return 0;
    RaiseBannerTitle(m_pTitle);
    return 1;
}

// Hands only the window and the image list to DestroyControl; the pointers to the window's
// controls are just cleared. Each pointer is tested first because Init may have failed before
// either existed, or without a manager.
int CPromotionWindow::DestroyWindow() {
    if (m_pManager != nullptr) {
        if (m_pWindow != nullptr)
            m_pManager->DestroyControl(m_pWindow);
        // The image list is not a control of the window: it is the window's own.
        if (m_pIcons != nullptr)
            m_pManager->DestroyControl(m_pIcons);
    }
    m_pWindow = nullptr;
    m_pIcons = nullptr;
    m_pPicture = nullptr;
    m_pTitle = m_pMerchantLabel = m_pMerchantIdLabel = m_pListLabel = m_pServiceNotice = nullptr;
    m_pMerchantCombo = nullptr;
    m_pMerchantIdEdit = nullptr;
    m_pPromotionList = nullptr;
    m_pAddButton = m_pDeleteButton = nullptr;
    return 1;
}

// Runs from the destructor, and from Init after a failure, so it accepts any partly built state.
// The dialog goes first because it was initialised with this window. Cleared pointers make a
// second call find nothing left to delete.
int CPromotionWindow::Uninit() {
    if (m_pEditDialog != nullptr) {
        m_pEditDialog->Uninit();
        delete m_pEditDialog;
        m_pEditDialog = nullptr;
    }
    DestroyWindow();
    m_pOwner = nullptr;
    m_bCreated = 0;
    return 1;
}

int CPromotionWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A second request while the window is up must not refill the combo under the user's
    // selection, so it only raises the window.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    ShowServiceLock(m_pServiceNotice, {m_pDeleteButton, m_pAddButton});
    return ShowConsoleWindow(m_pWindow);
}

// Returns 1 so that a handler can end with it: a refused click is reported to the user but still
// counts as handled.
int CPromotionWindow::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

CMerchantInfo* CPromotionWindow::SelectedMerchant() {
    return ChosenMerchant(m_pMerchantCombo);
}

// With row -1 the promotion's address is stored as the new row's item data, and row is then used
// as the index for the texts. The list holds a bare pointer, so a row must be removed once its
// promotion is deleted. A failed insert returns 0 before any text is written.
int CPromotionWindow::SetPromotionRow(CPromotionInfo* promotion, int row) {
    if (promotion == nullptr || m_pPromotionList == nullptr)
        return 0;
    if (row == -1) {
        if (!m_pPromotionList->InsertItem(m_pPromotionList->GetCount(), L"", row, 0,
                                          reinterpret_cast<LPARAM>(promotion)))
            return 0;
    }
    m_pPromotionList->SetItemText(row, 1, promotion->GetPromotionName());
    // A promotion from 1 to 31 March 2024 reads "2024-03-01～2024-03-31".
    m_pPromotionList->SetItemText(row, 2,
                                  DatePart(promotion->GetPromotionBeginTime()) + kTimeJoin +
                                      DatePart(promotion->GetPromotionEndinTime()));
    m_pPromotionList->SetItemText(row, 3, FloatToText(promotion->GetPromotionDiscount(), 2));
    m_pPromotionList->SetItemText(row, 4, UIntToText(promotion->GetPromotionPriority()));
    // Any status other than 1 is shown as disabled.
    m_pPromotionList->SetItemText(row, 5, promotion->GetPromotionStatus() == 1 ? kEnabled : kDisabled);
    return 1;
}

// Matches by address, not by name or contents, so it finds a row only if the promotion was changed
// in place rather than replaced by another object.
int CPromotionWindow::UpdatePromotionRow(CPromotionInfo* promotion) {
    const int row = FindReportRow(m_pPromotionList, reinterpret_cast<intptr_t>(promotion));
    return row >= 0 ? SetPromotionRow(promotion, row) : 1;
}

// Appends without clearing, so callers empty the list first or rows would appear twice. The
// merchant must not be null. If the lock is refused it returns 0 with nothing to unlock; after a
// successful lock, no path leaves before the unlock.
int CPromotionWindow::LoadPromotionList(CMerchantInfo* merchant) {
    int count = 0;
    if (!merchant->LockPromotionList(count, 0))
        return 0;
    for (int i = 0; i < count; ++i) {
        CPromotionInfo* promotion = nullptr;
        if (merchant->GetPromotionAt(i, promotion) && promotion != nullptr)
            SetPromotionRow(promotion, -1);
    }
    // Released before the message below, so the lock is not held while the user reads the box.
    merchant->UnlockPromotionList();
    // A list the cloud server did not give is not shown as a merchant without promotions.
    if (!merchant->IsPromotionListLoaded())
        Message(kNotLoaded);
    return 1;
}

int CPromotionWindow::ClearPromotionList() {
    return m_pPromotionList->Clear();
}

int CPromotionWindow::OnMerchantChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CPromotionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    // Without a chosen merchant the id and the rows stay as they were.
    if (merchant == nullptr)
        return 1;
    self->m_pMerchantIdEdit->SetText(merchant->GetMerchantID());
    self->ClearPromotionList();
    self->LoadPromotionList(merchant);
    return 1;
}

int CPromotionWindow::OnAddPromotion(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    // A null promotion with 1 asks the dialog for a new entry; the edit handler passes the
    // existing promotion with 0. No row is added here.
    return self->m_pEditDialog->Show(merchant, nullptr, 1);
}

int CPromotionWindow::OnEditPromotion(CWindowsUI_ListView*, int row, void* context) {
    auto* self = static_cast<CPromotionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseEditMerchant);
    if (row == -1)
        return self->Message(kChoosePromotion);
    // Turns the item data stored by SetPromotionRow back into the promotion.
    auto* promotion = reinterpret_cast<CPromotionInfo*>(ReportRowData(self->m_pPromotionList, row));
    if (promotion == nullptr)
        return self->Message(kEditNotFound);
    self->m_pEditDialog->Show(merchant, promotion, 0);
    return 1;
}

int CPromotionWindow::OnDeletePromotion(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    const int row = self->m_pPromotionList->GetSelection();
    if (row == -1)
        return self->Message(kChooseDelete);
    auto* promotion = reinterpret_cast<CPromotionInfo*>(ReportRowData(self->m_pPromotionList, row));
    if (promotion == nullptr)
        return self->Message(kDeleteNotFound);
    if (UIMessageBox(self->m_pWindow->GetHwnd(),
                     kDeleteQuestion + promotion->GetPromotionName() + kDeleteQuestionEnd, kMessageCaption,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    std::wstring error;
    // The row is removed only after the merchant has accepted the delete; on failure it stays and
    // the error text is appended to the message. The promotion pointer is not used after this
    // call.
    if (!merchant->DeletePromotion(promotion, error))
        return self->Message(kDeleteFailed + error);
    self->m_pPromotionList->DeleteItem(row);
    return 1;
}

int CPromotionWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CPromotionWindow*>(context);
    // The rows go before the merchants, since they point at promotions of the merchant chosen in
    // the combo.
    self->ClearPromotionList();
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    self->m_pMerchantIdEdit->SetText(L"");
    UIPostQuitMessage(0);
    return 1;
}
