/*
 * Lists the mail, SMS and HTTP actions of one merchant and opens the dialog that matches an
 * action's type. Init builds the controls and then three dialogs, all owned by this window; Show
 * fills the merchant combo, and picking a merchant reloads the list. Rows keep the CBaseAction
 * pointer as item data, and the edit and delete handlers read it back and branch on the action
 * type. Closing the window only empties it, so the controls and dialogs are reused until Uninit.
 */
#include "windows/merchant/TradeActionWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "model/BaseAction.h"
#include "model/MerchantInfo.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/ControlHelpers.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/HttpActionDialog.h"
#include "windows/merchant/MailActionDialog.h"
#include "windows/merchant/MerchantWindowCommon.h"
#include "windows/merchant/SmsgActionDialog.h"

#include <QWidget>

#include <iterator>
#include <string>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"交易联动设置";
const wchar_t* const kTitle = L"设置交易发生时的联动行为";
const wchar_t* const kMerchantLabel = L"选择商户:";
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kListLabel = L"当前联动行为:(双击查看修改)";
const wchar_t* const kDelete = L"删除交易联动";
const wchar_t* const kAddSmsg = L"添加短信联动";
const wchar_t* const kAddMail = L"添加邮件联动";
const wchar_t* const kAddHttp = L"添加HTTP联动";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kTypeMail = L"邮件联动";
const wchar_t* const kTypeSmsg = L"短信联动";
const wchar_t* const kTypeHttp = L"HTTP联动";
const wchar_t* const kStepRefund = L"当退款完成时";
const wchar_t* const kStepTrade = L"当交易完成时";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kNotLoaded = L"交易联动信息未完成加载!";
const wchar_t* const kChooseMerchant = L"请选择对应的商户!";
const wchar_t* const kChooseEditMerchant = L"请选择要编辑的商户!";
const wchar_t* const kChooseAction = L"请选择对应的联动!";
const wchar_t* const kEditNotFound = L"未找到要修改的联动!";
const wchar_t* const kChooseDelete = L"请选择要删除的联动!";
const wchar_t* const kDeleteNotFound = L"未找到要删除的联动!";
const wchar_t* const kDeleteQuestion = L"您确定要删除<";
const wchar_t* const kDeleteMail = L">这个邮件联动吗?";
const wchar_t* const kDeleteSmsg = L">这个短信联动吗?";
const wchar_t* const kDeleteHttp = L">这个HTTP联动吗?";
const wchar_t* const kDeleteFailed = L"删除操作失败!";
const wchar_t* const kMessageCaption = L"信息";

// SetActionRow addresses these columns by position: 1 name, 2 type, 3 trigger, 4 status. Adding or
// moving one means changing those indexes too.
const ReportColumn kColumns[] = {
    {L"标识", 52}, {L"联动名称", 200}, {L"联动类型", 120}, {L"联动触发", 120}, {L"联动状态", 80}};

constexpr int kWindowId = 13001;
constexpr int kWidth = 650;
constexpr int kHeight = 540;
constexpr int kLeftX = 20;
constexpr int kButtonsY = 462;
// The icons in list order: mail, SMS, HTTP.
constexpr unsigned kIconBitmaps[] = {302, 304, 303};

} // namespace

CTradeActionWindow::CTradeActionWindow() = default;

CTradeActionWindow::~CTradeActionWindow() {
    Uninit();
}

// Succeeds once; a second call returns 0 until Uninit has reset m_bCreated. That flag is set only
// after the controls and all three dialogs are ready, and Show tests it.
int CTradeActionWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        Uninit();
        return 0;
    }
    // All three are allocated before the first Init, so Uninit has a pointer to each whatever
    // fails.
    m_pHttpDialog = new CHttpActionDialog();
    m_pMailDialog = new CMailActionDialog();
    m_pSmsgDialog = new CSmsgActionDialog();
    // The test stops at the first failure. Uninit then also calls Uninit on the dialogs whose Init
    // was not reached, so those must accept that.
    if (!m_pHttpDialog->Init(this) || !m_pMailDialog->Init(this) || !m_pSmsgDialog->Init(this)) {
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Builds from top to bottom and returns 0 at the first failure, without undoing anything: Init
// does that through Uninit. Control ids count up from 13002, one above the window's own id, so
// inserting a control shifts the ids of those after it.
int CTradeActionWindow::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, 710, kTitle, &m_pBanner, &m_pTitle))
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

    m_pIcons = m_pManager->CreateImageList(id++, L"VistaImageList", 48, 48, 3, 1);
    if (m_pIcons == nullptr)
        return 0;
    // The order of loading sets the image numbers: mail becomes 0, SMS 1 and HTTP 2, the values
    // SetActionRow uses. Reordering the bitmaps alone would put the wrong icon on the rows.
    for (unsigned bitmap : kIconBitmaps) {
        int index = 0;
        m_pIcons->AddBitmap(LoadBitmapResource(ConsoleModule(), bitmap), index);
    }
    if (!(m_pActionList =
              AddReportList(m_pWindow, id++, kLeftX, 152, 600, 300, m_pIcons, kColumns, std::size(kColumns))))
        return 0;
    m_pActionList->SetOnDoubleClick(OnEditAction, this);

    // These three arrays run in parallel: entry i gives the member to fill, its text and its x.
    // Entry 3 is the HTTP button at 520, which with a width of 100 ends at 620, the right edge of
    // the list.
    CWindowsUI_Button** buttons[] = {&m_pDeleteButton, &m_pAddSmsgButton, &m_pAddMailButton,
                                     &m_pAddHttpButton};
    const wchar_t* texts[] = {kDelete, kAddSmsg, kAddMail, kAddHttp};
    const int xs[] = {kLeftX, 300, 410, 520};
    for (int i = 0; i < 4; ++i) {
        CWindowsUI_Button* button = AddButton(m_pWindow, id++, texts[i], xs[i], kButtonsY, 100, 30);
        if (button == nullptr)
            return 0;
        *buttons[i] = button;
    }
    // Attached after the loop, when all four buttons are known to exist.
    m_pDeleteButton->SetOnClick(OnDeleteAction, this);
    m_pAddSmsgButton->SetOnClick(OnAddSmsgAction, this);
    m_pAddMailButton->SetOnClick(OnAddMailAction, this);
    m_pAddHttpButton->SetOnClick(OnAddHttpAction, this);
    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, kLeftX, kButtonsY + 8)))
        return 0;
    RaiseBannerTitle(m_pTitle);
    return 1;
}

// Clears every control pointer after the window is gone, so that checks such as the one on
// m_pActionList in SetActionRow see that there is no list.
int CTradeActionWindow::DestroyWindow() {
    if (m_pManager != nullptr) {
        if (m_pWindow != nullptr)
            m_pManager->DestroyControl(m_pWindow);
        // The image list is not a control of the window: it is the window's own.
        if (m_pIcons != nullptr)
            m_pManager->DestroyControl(m_pIcons);
    }
    m_pWindow = nullptr;
    m_pIcons = nullptr;
    m_pBanner = nullptr;
    m_pTitle = m_pMerchantLabel = m_pMerchantIdLabel = m_pListLabel = m_pServiceNotice = nullptr;
    m_pMerchantCombo = nullptr;
    m_pMerchantIdEdit = nullptr;
    m_pActionList = nullptr;
    m_pDeleteButton = m_pAddSmsgButton = m_pAddMailButton = m_pAddHttpButton = nullptr;
    return 1;
}

// Releases the dialogs in reverse order of creation and the window after them, because each dialog
// was initialised with this window. Null checks let it run after a failed Init and again from the
// destructor.
int CTradeActionWindow::Uninit() {
    if (m_pSmsgDialog != nullptr) {
        m_pSmsgDialog->Uninit();
        delete m_pSmsgDialog;
        m_pSmsgDialog = nullptr;
    }
    if (m_pMailDialog != nullptr) {
        m_pMailDialog->Uninit();
        delete m_pMailDialog;
        m_pMailDialog = nullptr;
    }
    if (m_pHttpDialog != nullptr) {
        m_pHttpDialog->Uninit();
        delete m_pHttpDialog;
        m_pHttpDialog = nullptr;
    }
    DestroyWindow();
    m_pOwner = nullptr;
    m_bCreated = 0;
    return 1;
}

int CTradeActionWindow::Show() {
    if (!m_bCreated)
        return 0;
    // While the modal loop runs, the merchant combo and list are in use, so the window is only
    // brought forward and nothing is refilled.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    // Applied on every opening, after the merchants are filled in; all four buttons that add or
    // delete are handed over.
    ShowServiceLock(m_pServiceNotice,
                    {m_pDeleteButton, m_pAddSmsgButton, m_pAddMailButton, m_pAddHttpButton});
    return ShowConsoleWindow(m_pWindow);
}

// Takes a plain character pointer, so a text put together at run time has to be passed through
// c_str(). The result of 1 lets handlers return it directly.
int CTradeActionWindow::Message(const wchar_t* text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

CMerchantInfo* CTradeActionWindow::SelectedMerchant() {
    return ChosenMerchant(m_pMerchantCombo);
}

// Fills an existing row, or appends one when row is -1 and stores the action's address with it. A
// null action or a missing list returns 0. Updating rewrites only the texts; the icon is set at
// insertion and does not change afterwards.
int CTradeActionWindow::SetActionRow(CBaseAction* action, int row) {
    if (action == nullptr || m_pActionList == nullptr)
        return 0;
    // An action of an unknown type still gets a row, with an empty type text and image -1.
    const wchar_t* typeText = L"";
    int image = -1;
    switch (action->GetActionType()) {
    case CBaseAction::ActionMail:
        typeText = kTypeMail;
        image = 0;
        break;
    case CBaseAction::ActionSmsg:
        typeText = kTypeSmsg;
        image = 1;
        break;
    case CBaseAction::ActionHttp:
        typeText = kTypeHttp;
        image = 2;
        break;
    default:
        break;
    }
    const int step = action->GetActionStep();
    // A step that is neither refund nor trade leaves the trigger column empty.
    const wchar_t* stepText = step == CBaseAction::StepRefund  ? kStepRefund
                              : step == CBaseAction::StepTrade ? kStepTrade
                                                               : L"";
    const wchar_t* statusText = action->GetActionStatus() == 1 ? kEnabled : kDisabled;
    // The texts below use row as their index, so this has to come before them.
    if (row == -1) {
        if (!m_pActionList->InsertItem(m_pActionList->GetCount(), L"", row, image,
                                       reinterpret_cast<LPARAM>(action)))
            return 0;
    }
    m_pActionList->SetItemText(row, 1, action->GetActionName());
    m_pActionList->SetItemText(row, 2, typeText);
    m_pActionList->SetItemText(row, 3, stepText);
    m_pActionList->SetItemText(row, 4, statusText);
    return 1;
}

// Looks the action up by its address. An action that is not listed, for example because another
// merchant is shown, is no error and gives 1.
int CTradeActionWindow::UpdateActionRow(CBaseAction* action) {
    const int row = FindReportRow(m_pActionList, reinterpret_cast<intptr_t>(action));
    return row >= 0 ? SetActionRow(action, row) : 1;
}

// Adds to what is already listed, so the list has to be cleared beforehand. Rows are built while
// the merchant's list is locked, which keeps index and count valid for the loop; entries that
// cannot be fetched are skipped.
int CTradeActionWindow::LoadActionList(CMerchantInfo* merchant) {
    int count = 0;
    if (!merchant->LockActionList(count))
        return 0;
    for (int i = 0; i < count; ++i) {
        CBaseAction* action = nullptr;
        if (merchant->GetActionAt(i, action) && action != nullptr)
            SetActionRow(action, -1);
    }
    // Unlocked before the loaded check, because the message box would otherwise wait for the user
    // with the list still locked.
    merchant->UnlockActionList();
    // A list the cloud server did not give is not shown as a merchant without actions.
    if (!merchant->IsActionListLoaded())
        Message(kNotLoaded);
    return 1;
}

int CTradeActionWindow::ClearActionList() {
    return m_pActionList->Clear();
}

int CTradeActionWindow::OnMerchantChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return 1;
    self->m_pMerchantIdEdit->SetText(merchant->GetMerchantID());
    // The old rows point at the previous merchant's actions, so they go before the new ones are
    // read. If loading then fails, the list stays empty rather than showing another merchant's
    // actions.
    self->ClearActionList();
    self->LoadActionList(merchant);
    return 1;
}

int CTradeActionWindow::OnAddSmsgAction(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    // The three add handlers differ only in the dialog they open; each passes no action and 1 for
    // a new one. None of them inserts a row itself.
    return self->m_pSmsgDialog->Show(merchant, nullptr, 1);
}

int CTradeActionWindow::OnAddMailAction(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    return self->m_pMailDialog->Show(merchant, nullptr, 1);
}

int CTradeActionWindow::OnAddHttpAction(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    return self->m_pHttpDialog->Show(merchant, nullptr, 1);
}

int CTradeActionWindow::OnEditAction(CWindowsUI_ListView*, int row, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseEditMerchant);
    if (row == -1)
        return self->Message(kChooseAction);
    // The address comes from the row's item data; zero there means no action and ends in the
    // not-found message.
    auto* action = reinterpret_cast<CBaseAction*>(ReportRowData(self->m_pActionList, row));
    if (action == nullptr)
        return self->Message(kEditNotFound);
    // An action of any other type opens no dialog and the double click has no effect.
    switch (action->GetActionType()) {
    case CBaseAction::ActionMail:
        self->m_pMailDialog->Show(merchant, action, 0);
        break;
    case CBaseAction::ActionSmsg:
        self->m_pSmsgDialog->Show(merchant, action, 0);
        break;
    case CBaseAction::ActionHttp:
        self->m_pHttpDialog->Show(merchant, action, 0);
        break;
    default:
        break;
    }
    return 1;
}

int CTradeActionWindow::OnDeleteAction(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    const int row = self->m_pActionList->GetSelection();
    if (row == -1)
        return self->Message(kChooseDelete);
    auto* action = reinterpret_cast<CBaseAction*>(ReportRowData(self->m_pActionList, row));
    if (action == nullptr)
        return self->Message(kDeleteNotFound);
    // Read once, before the delete, and used for both the question and the call below, so the user
    // confirms the same kind that is deleted. Whatever is neither mail nor SMS is treated as HTTP
    // in both places.
    const int type = action->GetActionType();
    const wchar_t* ending = type == CBaseAction::ActionMail   ? kDeleteMail
                            : type == CBaseAction::ActionSmsg ? kDeleteSmsg
                                                              : kDeleteHttp;
    // Any answer but yes, including closing the box, leaves the action alone.
    if (UIMessageBox(self->m_pWindow->GetHwnd(), kDeleteQuestion + action->GetActionName() + ending,
                     kMessageCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    std::wstring error;
    int deleted = 0;
    if (type == CBaseAction::ActionMail)
        deleted = merchant->DeleteMailAction(action, &error);
    else if (type == CBaseAction::ActionSmsg)
        deleted = merchant->DeleteSmsgAction(action, &error);
    else
        deleted = merchant->DeleteHttpAction(action, &error);
    // A refused delete keeps the action on the server and in the merchant's list: the row stays.
    if (!deleted)
        return self->Message((kDeleteFailed + error).c_str());
    // The row index was taken before the question; the action pointer is not touched again after
    // the merchant has deleted it.
    self->m_pActionList->DeleteItem(row);
    return 1;
}

int CTradeActionWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTradeActionWindow*>(context);
    // Drops the rows while the merchants they belong to are still in the combo; the quit message
    // is posted last, once everything is empty.
    self->ClearActionList();
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    self->m_pMerchantIdEdit->SetText(L"");
    UIPostQuitMessage(0);
    return 1;
}
