/*
 * Keeps a list of transfer tasks and, on request, submits the new ones to the payment service one
 * after another on a worker thread. Each row's data is a pointer to its heap-allocated task, which
 * is freed when the row goes. A pass works on copies taken before the thread starts; the worker
 * queues changed copies under a lock and posts a message, and the window's thread writes them back
 * to the tasks and rows. Two flags steer this: m_running asks the worker to go on, while
 * m_bPassActive holds from the start until the end message is handled, so tasks and rows stay in
 * place.
 */
#include "windows/trade/TransferWindow.h"

#include "console/core/ApplicationEnv.h"
#include "protocol/RequestFields.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/TessmorService.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "foundation/ThreadCtrl.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PayChannelInfo.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "ui/ControlHelpers.h"
#include "ui/ShellFunctions.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TransferTaskDlg.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <QTimer>
#include <QWidget>

namespace {

// The window's texts, in the order its handlers and checks use them.
const wchar_t* const kCaption = L"余额转账";
const wchar_t* const kMessageCaption = L"信息";
const wchar_t* const kHeading = L"在此您可以对账户中的资金余额进行转账操作!";
// The order must match the texts in WriteRow, which fills the columns from the second one on; the
// first holds the row number.
const wchar_t* const kColumns[] = {L"编号",     L"转账标识", L"转账商户", L"转账支付",
                                   L"转账金额", L"转账描述", L"收款方式", L"收款账户",
                                   L"收款姓名", L"转账状态", L"转账凭据"};
const wchar_t* const kAddButton = L"添加转账任务";
const wchar_t* const kModifyButton = L"修改转账任务";
const wchar_t* const kRemoveButton = L"删除转账任务";
const wchar_t* const kClearButton = L"清除转账任务";
const wchar_t* const kImportButton = L"导入转账任务";
const wchar_t* const kStartButton = L"开始转账任务";
const wchar_t* const kStopButton = L"停止转账任务";
// Shown for a task just added that has no transfer number; once its row is rewritten, a missing
// number reads as kNotSubmittedNo.
const wchar_t* const kNewRowNo = L"----------";
const wchar_t* const kNotSubmittedNo = L"未提交";

const wchar_t* const kBusy = L"转账任务正在执行中...!\n请等待操作完成后再试!";
const wchar_t* const kSelectToModify = L"请选择要修改的转账任务";
const wchar_t* const kReadFailed = L"转账任务读取失败!";
const wchar_t* const kSelectToRemove = L"请选择要删除的转账任务";
const wchar_t* const kRemoveQuestion = L"确定要移除该转账任务吗?";
const wchar_t* const kClearQuestion = L"确定清除所有转账任务吗?";
const wchar_t* const kStartQuestion = L"确定要开始处理转账任务吗?";
const wchar_t* const kCloseWhileRunning = L"转账任务正在进行中...,请先停止!";
// After the stop button, the request under way is finished before the pass ends.
const wchar_t* const kCloseWhileStopping = L"转账任务正在停止中...,请等待当前操作完成后再关闭!";
const wchar_t* const kNoTasks = L"没有需要处理的转账任务!";
const wchar_t* const kServiceNotStarted = L"Brisq支付服务未启动!请先启动服务";
const wchar_t* const kServiceMerchantIs = L"当前启动的支付服务商户为:";
const wchar_t* const kServiceMerchantUnknown = L"当前启动的支付服务商户不在商户列表中,无法处理转账任务!";
const wchar_t* const kOtherMerchant = L"转账任务的来源商户必须与此商户一致!";
const wchar_t* const kAlipayDisabled = L"因支付宝支付通道未启用,所以无法处理支付宝转账任务!";
const wchar_t* const kWeChatDisabled = L"因微信支付通道未启用,所以无法处理微信转账任务!";
const wchar_t* const kNothingToSubmit =
    L"转账任务列表中没有需要提交转账的任务!\n请确认转账任务状态后重试!可通过修改转账任务进行状态重置!";
const wchar_t* const kPassNotice = L"转账操作需要提交并确认验证到账情况,期间请耐心等待!";
const wchar_t* const kSubmitting = L"正在提交第(%d)个转账任务,请耐心等待!";
const wchar_t* const kConfirming = L"正在确认第(%d)个转账任务,请耐心等待!";
// A submission that may have reached the service without an answer the console can keep: not
// failed, not to be retried.
const wchar_t* const kUnconfirmed = L"已提交但结果未确认,请先在转账记录中核实,勿直接重置";
const wchar_t* const kPassDone = L"转账任务操作完毕,转账信息已保存,请检查处理结果.";

const wchar_t* const kImportTitle = L"选择批量导入任务文件";
const wchar_t* const kImportFilter = L"文本文件(*.txt)|*.txt";
const wchar_t* const kImportUnreadable = L"转账任务文件读取失败!";
const wchar_t* const kImportSummary = L"导入 %d 条, 跳过 %d 条";
const wchar_t* const kImportSkippedLines = L"\n跳过的行:";
const wchar_t* const kAlipayBalance = L"支付宝账户余额";
const wchar_t* const kWeChatBalance = L"微信账户余额";
const wchar_t* const kByAccountID = L"账户唯一标识转账";
const wchar_t* const kByLoginName = L"账户登录名称转账";
const wchar_t* const kNoName = L"NULL";

constexpr int kWidth = 800;
constexpr int kHeight = 550;
constexpr int kBannerHeight = 80;
constexpr int kListHeight = 300;
constexpr int kColumnWidth = 80;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 20;
constexpr int kMargin = 20;
// Posted by the worker to the window: this one once when a pass ends, the next one when changes
// are waiting to be shown.
constexpr unsigned kPassEndMessage = WM_USER + 1;
constexpr unsigned kPassUpdateMessage = WM_USER + 2;
// The shortest time between two showings of the worker's changes: a fast pass is drawn in batches.
constexpr int kApplyIntervalMs = 50;
// The longest import line taken (bytes, line end excluded); a longer line is refused whole.
constexpr size_t kImportLineBytes = 1023;
// The skipped line numbers the summary names at most.
constexpr int kSummaryLines = 20;

// One line of the import file as a new task; 0 when the line is refused.
int ParseImportLine(const std::wstring& line, TransferTask& task) {
    // The seven fields, separated by "|", are merchant name, payment method, amount, receiving
    // type, account, real name and description. The method and type must match the texts below
    // exactly. After a refusal the task may be partly filled, so the caller must drop it.
    std::vector<std::wstring> fields;
    SplitText(line, L"|", fields);
    // The count must be exact, so a description that itself contains "|" refuses the line.
    if (fields.size() != 7)
        return 0;
    task = TransferTask{};
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    CMerchantInfo* merchant = nullptr;
    // The file names the merchant, but the task stores the merchant's ID, which CheckStart later
    // compares with that of the running service.
    if (manage == nullptr || fields[0].empty() || !manage->FindMerchantByName(fields[0], merchant) ||
        merchant == nullptr || !SetTransferText(task.MerchantID, merchant->GetMerchantID()))
        return 0;
    if (fields[1] == kAlipayBalance)
        task.TransferPayMethod = kTransferPayAlipay;
    else if (fields[1] == kWeChatBalance)
        task.TransferPayMethod = kTransferPayWeChat;
    else
        return 0;
    // The same limit as in the dialog: a number of at least 1, so "1" is taken and "0.5" is not.
    if (!IsNumberText(fields[2], 1) || TextToDouble(fields[2]) < 1)
        return 0;
    task.TransferAmount = RoundToCents(TextToDouble(fields[2]));
    if (fields[3] == kByAccountID)
        task.TransferType = kTransferToAccountID;
    else if (fields[3] == kByLoginName)
        task.TransferType = kTransferToLoginName;
    else
        return 0;
    // The dialog's refusal holds for imported lines too.
    if (task.TransferPayMethod == kTransferPayWeChat && task.TransferType == kTransferToLoginName)
        return 0;
    if (fields[4].empty() || !SetTransferText(task.TransferAccount, fields[4]))
        return 0;
    // A transfer without name checking must say so with the word NULL, which is stored as an empty
    // name. A field left blank is refused.
    if (fields[5].empty() || !SetTransferText(task.TransferRealName, fields[5] == kNoName ? L"" : fields[5]))
        return 0;
    if (fields[6].empty() || !SetTransferText(task.TransferDesc, fields[6]))
        return 0;
    task.TransferBankType = 0;
    // The same starting expiry and status as a task added through the dialog.
    task.TransferExpire = 10;
    task.TransferStatus = kTransferStateNew;
    return 1;
}

} // namespace

CTransferWindow::CTransferWindow() = default;

CTransferWindow::~CTransferWindow() {
    Uninit();
}

// The worker reads this function without a lock, so it must be set before a pass starts.
void CTransferWindow::SetSleepFunction(SleepFunction sleep) {
    m_sleep = std::move(sleep);
}

// Undoes its steps on failure, so a failed Init leaves the object as it was and can be repeated.
// The controls come before the task dialog because the dialog takes this window as its parent.
int CTransferWindow::Init(IMainWindowInterface* mainWindow) {
    if (m_bCreated || mainWindow == nullptr || ConsoleSkin() == nullptr)
        return 0;
    m_pMainWindow = mainWindow;
    if (!CreateControls()) {
        DestroyWindow();
        m_pMainWindow = nullptr;
        return 0;
    }
    m_pThread = std::make_unique<CThreadCtrl>();
    m_pThread->Init(&CTransferWindow::TransferWorker, this);
    m_pTaskDlg = std::make_unique<CTransferTaskDlg>();
    if (!m_pTaskDlg->Init(this)) {
        m_pTaskDlg.reset();
        m_pThread.reset();
        DestroyWindow();
        m_pMainWindow = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Returns 0 at the first control that fails and leaves the cleanup to Init.
int CTransferWindow::CreateControls() {
    CWindowsUICtrl* manager = ConsoleSkin();
    m_pWindow = CreateConsoleWindow(kBaseId, kCaption, m_pMainWindow->GetWindow(), kWidth, kHeight, 1);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    m_pWindow->SetOnUserMessage(OnUserMessage, this);

    int id = kBaseId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kHeading, &m_pPicture, &m_pHeading))
        return 0;

    m_pTaskList = AddRecordList(m_pWindow, id++, LVS_REPORT, 0, kBannerHeight, kWidth, kListHeight);
    if (m_pTaskList == nullptr)
        return 0;
    int column = 0;
    for (const wchar_t* title : kColumns) {
        int index = 0;
        m_pTaskList->InsertColumn(column, title, kColumnWidth, column, &index);
        ++column;
    }
    m_pTaskList->SetOnDoubleClick(OnTaskDoubleClick, this);

    // The buttons sit at y = 80 + 300 + 15 = 395. Each step adds 100 + 20, giving x = 20, 140,
    // 260, 380, 500 and 620.
    const int buttonY = kBannerHeight + kListHeight + 15;
    int x = kMargin;
    auto button = [&](const wchar_t* text, WINDOWSUI_BUTTON_CLICKPROC fn, int advance) {
        CWindowsUI_Button* made =
            AddButton(m_pWindow, id++, text, x, buttonY, kButtonWidth, kButtonHeight, fn, this);
        if (made != nullptr && advance)
            x += kButtonWidth + kButtonGap;
        return made;
    };
    // Start does not advance x, so stop lands on the same place at 620. ShowPassControls shows one
    // or the other.
    if (!(m_pAddButton = button(kAddButton, OnAddTask, 1)) ||
        !(m_pModifyButton = button(kModifyButton, OnModifyTask, 1)) ||
        !(m_pRemoveButton = button(kRemoveButton, OnRemoveTask, 1)) ||
        !(m_pClearButton = button(kClearButton, OnClearTasks, 1)) ||
        !(m_pImportButton = button(kImportButton, OnImportTasks, 1)) ||
        !(m_pStartButton = button(kStartButton, OnStartTasks, 0)) ||
        !(m_pStopButton = button(kStopButton, OnStopTasks, 0)))
        return 0;

    // 395 + 25 + 20 = 440 for the text, with the bar 28 lower at 468. Both stay hidden until a
    // pass runs.
    const int progressY = buttonY + kButtonHeight + 20;
    m_pProgressText = manager->CreateLabel(m_pWindow, id++, L"VistaLabel", L"", kMargin, progressY, 600, 20);
    if (m_pProgressText == nullptr)
        return 0;
    m_pWindow->AddControl(m_pProgressText);
    m_pProgressText->SetAlign(0);
    m_pProgressText->SetTransparent(1);
    m_pProgressText->SetFont(manager->GetFontType(L"宋体16"));
    m_pProgressText->SetVisible(0);
    m_pProgress = manager->CreateProgress(m_pWindow, id++, L"BlueProgress", 100, 0, kMargin, progressY + 28,
                                          kWidth - 2 * kMargin, 20);
    if (m_pProgress == nullptr)
        return 0;
    m_pWindow->AddControl(m_pProgress);
    m_pProgress->SetVisible(0);
    m_pStopButton->SetVisible(0);
    // The heading is drawn on the picture.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// Clears every control pointer along with the window. The task pointers in the rows are not freed
// here, so ReleaseTasks has to run first while the list still exists.
int CTransferWindow::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pHeading = nullptr;
    m_pTaskList = nullptr;
    m_pAddButton = nullptr;
    m_pModifyButton = nullptr;
    m_pRemoveButton = nullptr;
    m_pClearButton = nullptr;
    m_pImportButton = nullptr;
    m_pStartButton = nullptr;
    m_pStopButton = nullptr;
    m_pProgressText = nullptr;
    m_pProgress = nullptr;
    return 1;
}

// The order matters: the worker is stopped first because it uses the window, the service and
// m_passTasks. Then the tasks are freed through the rows, the dialog goes before its parent
// window, and the window goes last.
int CTransferWindow::Uninit() {
    // Messages may still be handled while the thread is being stopped. This flag makes
    // ApplyPassUpdates and OnPassEnd drop their work instead of touching rows or opening a message
    // box.
    m_bClosing = 1;
    if (m_pThread) {
        // The console shuts down during a pass: the worker ends after the request under way and is
        // joined while the user-interface thread keeps serving its calls.
        m_running = 0;
        { std::lock_guard<std::mutex> guard(m_wakeLock); }
        m_wake.notify_all();
        UIStopThread(*m_pThread);
        m_pThread->Uninit();
        m_pThread.reset();
    }
    {
        // Changes of a pass the window did not take any more: their tasks go with the rows.
        std::lock_guard<std::mutex> guard(m_updateLock);
        m_updates.clear();
        m_bProgressTextChanged = 0;
        m_nProgress = -1;
        m_bApplyRequested = 0;
    }
    // A pending timer would call ApplyPassUpdates on controls that are about to be destroyed.
    m_pApplyTimer.reset();
    m_bPassActive = 0;
    if (m_pTaskList != nullptr)
        ReleaseTasks();
    if (m_pTaskDlg) {
        m_pTaskDlg->Uninit();
        m_pTaskDlg.reset();
    }
    m_pMainWindow = nullptr;
    DestroyWindow();
    m_passTasks.clear();
    m_bCreated = 0;
    m_bClosing = 0;
    return 1;
}

// Shows the window modally. If it is already open it is only brought forward, so a running pass
// keeps its controls.
int CTransferWindow::Show() {
    if (!m_bCreated)
        return 0;
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    ShowPassControls(0);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    return 1;
}

// Swaps the window between its idle and running looks. Hiding buttons does not replace the check
// in RefusedDuringPass, because a double click on a row still reaches OnModifyTask.
void CTransferWindow::ShowPassControls(int running) {
    const int idle = running ? 0 : 1;
    m_pStartButton->SetVisible(idle);
    m_pStopButton->SetVisible(running);
    m_pAddButton->SetVisible(idle);
    m_pModifyButton->SetVisible(idle);
    m_pRemoveButton->SetVisible(idle);
    m_pClearButton->SetVisible(idle);
    // The general notice and an empty bar stand here until the worker's first text and position
    // arrive.
    if (running) {
        m_pProgressText->SetText(kPassNotice);
        m_pProgressText->FitToText();
        m_pProgress->SetPos(0);
    }
    m_pProgressText->SetVisible(running);
    m_pProgress->SetVisible(running);
}

int CTransferWindow::Message(const std::wstring& text, unsigned type) {
    return UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, type);
}

// Returns 1 after telling the user that a pass is active. Handlers that change or free tasks ask
// this first, since the pass holds pointers to the tasks and their row indexes.
int CTransferWindow::RefusedDuringPass() {
    if (!m_bPassActive)
        return 0;
    Message(kBusy, MB_OK);
    return 1;
}

// Returns null for a row outside the list or one that cannot be read. The pointer is still owned
// by the row.
TransferTask* CTransferWindow::TaskAt(int row) {
    std::wstring text;
    intptr_t data = 0;
    int image = 0;
    if (row < 0 || row >= m_pTaskList->GetCount() || !m_pTaskList->GetItem(row, text, data, image))
        return nullptr;
    return reinterpret_cast<TransferTask*>(data);
}

// Rewrites the whole row except its first column. The number column may also show a message,
// because RunPass puts the reason for a failed or unconfirmed submission into TransferNo.
void CTransferWindow::WriteRow(int row, const TransferTask* task, int appended) {
    const std::wstring number = task->TransferNo[0] != L'\0' ? std::wstring(task->TransferNo)
                                                             : (appended ? kNewRowNo : kNotSubmittedNo);
    const std::wstring texts[] = {number,
                                  TransferMerchantName(task->MerchantID),
                                  TransferPayMethodText(task->TransferPayMethod),
                                  TransferAmountText(task->TransferAmount),
                                  task->TransferDesc,
                                  TransferTypeText(task->TransferType),
                                  task->TransferAccount,
                                  task->TransferRealName,
                                  TransferStatusText(task->TransferStatus),
                                  task->TransferToken};
    int column = 1;
    for (const std::wstring& text : texts)
        m_pTaskList->SetItemText(row, column++, text);
}

// On success the row takes over the task, and ReleaseTasks or OnRemoveTask frees it later. On a 0
// result the task still belongs to the caller, who must free it.
int CTransferWindow::AddTaskRow(TransferTask* task) {
    if (task == nullptr)
        return 0;
    const int count = m_pTaskList->GetCount();
    int row = 0;
    if (!m_pTaskList->InsertItem(count, UIntToText(unsigned(count + 1)), &row, -1,
                                 reinterpret_cast<LPARAM>(task)))
        return 0;
    WriteRow(row, task, 1);
    return 1;
}

int CTransferWindow::UpdateTaskRow(int row) {
    TransferTask* task = TaskAt(row);
    if (task != nullptr)
        WriteRow(row, task, 0);
    return 1;
}

// Frees the tasks before clearing the list, because the rows hold the only lasting pointers to
// them. A row without a task yields null, which free accepts.
int CTransferWindow::ReleaseTasks() {
    const int count = m_pTaskList->GetCount();
    for (int row = 0; row < count; ++row)
        free(TaskAt(row));
    m_pTaskList->Clear();
    return 1;
}

// Checks the whole list before a pass and shows one message for the first obstacle. The service
// must be running, its merchant known, and every task has to belong to that merchant and use an
// enabled channel.
int CTransferWindow::CheckStart() {
    const int rows = m_pTaskList->GetCount();
    if (rows == 0) {
        Message(kNoTasks, MB_OK);
        return 0;
    }
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    if (service == nullptr || service->GetServiceState() != 1) {
        Message(kServiceNotStarted, MB_OK);
        return 0;
    }
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    CMerchantInfo* merchant = nullptr;
    const std::wstring serviceMerchant = service->GetServiceMerchantID();
    // The merchant list is loaded anew before the search, so the lookup and the channel checks
    // work on what was just loaded.
    if (manage != nullptr)
        manage->LoadMerchantList();
    if (manage == nullptr || serviceMerchant.empty() || !manage->FindMerchant(serviceMerchant, merchant) ||
        merchant == nullptr) {
        Message(kServiceMerchantUnknown, MB_OK);
        return 0;
    }
    const std::wstring prefix = kServiceMerchantIs + merchant->GetMerchantName() + L"\n";
    // A channel counts as enabled only if the merchant has it and its status is not 0; a failed
    // lookup counts as disabled.
    auto enabled = [&](ZYKPay_PayMethod method) {
        CPayChannelInfo* channel = nullptr;
        std::wstring error;
        return merchant->GetPayChannel(method, channel, error) && channel != nullptr &&
               channel->GetPayChannelStatus() != 0;
    };
    const bool alipay = enabled(ZYKPay_PayMethod_ALP);
    const bool wechat = enabled(ZYKPay_PayMethod_WXP);
    int waiting = 0;
    for (int row = 0; row < rows; ++row) {
        TransferTask* task = TaskAt(row);
        if (task == nullptr)
            continue;
        // Tested for rows in every state, so even a finished task of another merchant stops the
        // start until it is removed.
        if (serviceMerchant != task->MerchantID) {
            Message(prefix + kOtherMerchant, MB_OK);
            return 0;
        }
        if (task->TransferPayMethod == kTransferPayAlipay && !alipay) {
            Message(prefix + kAlipayDisabled, MB_OK);
            return 0;
        }
        if (task->TransferPayMethod == kTransferPayWeChat && !wechat) {
            Message(prefix + kWeChatDisabled, MB_OK);
            return 0;
        }
        // Only new tasks are submitted. With one done and two new tasks the count is 2 and the
        // pass may start; with none new it is refused below.
        if (task->TransferStatus == kTransferStateNew)
            ++waiting;
    }
    if (waiting == 0) {
        Message(kNothingToSubmit, MB_OK);
        return 0;
    }
    return 1;
}

// The task is allocated before the dialog opens, because the dialog writes into the task it is
// given.
int CTransferWindow::OnAddTask(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (self->RefusedDuringPass())
        return 1;
    TransferTask* task = NewTransferTask();
    if (task == nullptr)
        return 1;
    int accepted = 0;
    self->m_pTaskDlg->Show(CTransferTaskDlg::kModeAdd, task, accepted);
    // The task is freed here unless a row took it over: either the dialog was closed without
    // saving or the row could not be inserted.
    if (accepted != 1 || !self->AddTaskRow(task))
        free(task);
    return 1;
}

int CTransferWindow::OnModifyTask(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (self->RefusedDuringPass())
        return 1;
    const int row = self->m_pTaskList->GetSelection();
    if (row < 0) {
        self->Message(kSelectToModify, MB_OK);
        return 1;
    }
    TransferTask* task = self->TaskAt(row);
    if (task == nullptr) {
        self->Message(kReadFailed, MB_OK);
        return 1;
    }
    int accepted = 0;
    self->m_pTaskDlg->Show(CTransferTaskDlg::kModeModify, task, accepted);
    // A reset stands also when the dialog is closed without saving: the row shows it at once.
    self->UpdateTaskRow(row);
    return 1;
}

// Goes through the modify handler, so the selection and the refusal during a pass are handled in
// one place.
int CTransferWindow::OnTaskDoubleClick(CWindowsUI_ListView*, int, void* context) {
    OnModifyTask(nullptr, context);
    return 1;
}

int CTransferWindow::OnRemoveTask(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (self->RefusedDuringPass())
        return 1;
    const int row = self->m_pTaskList->GetSelection();
    if (row < 0) {
        self->Message(kSelectToRemove, MB_OK);
        return 1;
    }
    TransferTask* task = self->TaskAt(row);
    if (task == nullptr) {
        self->Message(kReadFailed, MB_OK);
        return 1;
    }
    if (self->Message(kRemoveQuestion, MB_YESNO) != IDYES)
        return 1;
    // The row goes first, so the list never holds a pointer to a freed task. The pointer was read
    // beforehand because the row can no longer give it.
    self->m_pTaskList->DeleteItem(row);
    free(task);
    return 1;
}

int CTransferWindow::OnClearTasks(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (self->RefusedDuringPass())
        return 1;
    if (self->Message(kClearQuestion, MB_YESNO) == IDYES)
        self->ReleaseTasks();
    return 1;
}

int CTransferWindow::OnImportTasks(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    std::wstring folder;
    if (CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv)
        folder = env->GetResourcePath();
    std::wstring path;
    if (!SelectOpenFile(self->m_pWindow->GetHwnd(), kImportTitle, folder, kImportFilter, path))
        return 1;
    self->ImportFile(path);
    return 1;
}

// Reads the whole file and adds a row for each valid line. A refused line does not stop the
// import: its number is noted and the next line is tried. Returns the number of tasks added.
int CTransferWindow::ImportFile(const std::wstring& path) {
    std::ifstream file(WideToUtf8(path), std::ios::binary);
    if (!file) {
        Message(kImportUnreadable, MB_OK);
        return 0;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Lines name their merchants: the list is loaded once, as the merchant choosers load it.
    if (CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage)
        manage->LoadMerchantList();
    int imported = 0;
    std::vector<int> skipped;
    size_t start = 0;
    int lineNumber = 0;
    // Cuts at line feeds and takes a last line without one. "a\n\nb" gives the three lines "a", ""
    // and "b", and a line feed at the very end adds no further line.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string raw = bytes.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the numbers in the summary match those a
        // text editor shows.
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // A line that is not code page 936 converts to nothing: refused, not taken for a blank one.
        std::wstring line = NarrowToWide(raw);
        const int unreadable = !raw.empty() && line.empty();
        for (const wchar_t* edge : {L"\r", L"\n", L" "})
            line = TrimText(line, edge, -1, 1);
        // Blank lines and lines starting with # are passed over without being reported as skipped.
        // Edges are trimmed before this, so a # after leading spaces counts as well.
        if (!unreadable && (line.empty() || line[0] == L'#'))
            continue;
        TransferTask parsed{};
        TransferTask* task = nullptr;
        // The tests run from left to right, so a task is allocated only once the line has been
        // parsed; a refused line leaves nothing to free.
        if (unreadable || raw.size() > kImportLineBytes || !ParseImportLine(line, parsed) ||
            (task = NewTransferTask()) == nullptr) {
            skipped.push_back(lineNumber);
            continue;
        }
        *task = parsed;
        if (!AddTaskRow(task)) {
            free(task);
            skipped.push_back(lineNumber);
            continue;
        }
        ++imported;
    }
    std::wstring summary = FormatText(64, kImportSummary, imported, static_cast<int>(skipped.size()));
    if (!skipped.empty()) {
        summary += kImportSkippedLines;
        // With 25 skipped lines the first 20 numbers are listed and " ..." follows; with exactly
        // 20 all are listed and nothing follows.
        for (size_t i = 0; i < skipped.size() && i < size_t(kSummaryLines); ++i)
            summary += (i == 0 ? L" " : L", ") + IntToText(skipped[i]);
        if (skipped.size() > size_t(kSummaryLines))
            summary += L" ...";
    }
    Message(summary, MB_OK);
    return imported;
}

// Starts a pass after the checks and the user's yes. The flags and copies must be in place before
// the thread starts: RunPass reads m_passTasks straight away and would end at once if m_running
// were 0.
int CTransferWindow::OnStartTasks(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (self->m_bPassActive || !self->CheckStart())
        return 1;
    // The flag is tested again because messages are still handled while the question is open.
    if (self->Message(kStartQuestion, MB_YESNO) != IDYES || self->m_bPassActive)
        return 1;
    // What the worker reads, copied before it starts: the rows counted once, each task's values.
    self->m_passTasks.clear();
    // Each entry keeps the row index, the task to write back to and a copy of its values. The
    // worker changes just the copy, so the window's thread can read the task itself without a
    // lock.
    const int rows = self->m_pTaskList->GetCount();
    self->m_passTasks.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        if (TransferTask* task = self->TaskAt(row))
            self->m_passTasks.push_back(PassTask{row, task, *task});
    }
    self->m_pService = GetApplicationObjects().m_pTessmorService;
    self->m_running = 1;
    self->m_bPassActive = 1;
    self->ShowPassControls(1);
    // Without a thread no end message would ever come, so the flags and buttons are put back here.
    if (!self->m_pThread->Start()) {
        self->m_running = 0;
        self->m_bPassActive = 0;
        self->ShowPassControls(0);
    }
    return 1;
}

// Only asks the worker to stop and returns at once. The pass stays active until the end message
// arrives, since a request already under way is allowed to finish.
int CTransferWindow::OnStopTasks(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    // The flag is changed first, then the lock is taken and released before the wake-up. A worker
    // in Pause that has just read the old value is by then really waiting, so the wake-up is not
    // lost.
    self->m_running = 0;
    { std::lock_guard<std::mutex> guard(self->m_wakeLock); }
    self->m_wake.notify_all();
    return 1;
}

// Returns 0 to refuse closing during a pass; the text depends on whether a stop was already asked
// for.
int CTransferWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (self->m_bPassActive) {
        self->Message(self->m_running ? kCloseWhileRunning : kCloseWhileStopping, MB_OK);
        return 0;
    }
    // Closing discards the list: the tasks are freed with their rows, and the next showing starts
    // without them.
    self->ReleaseTasks();
    UIPostQuitMessage(0);
    return 1;
}

// ---- the pass (worker thread) ----

int CTransferWindow::TransferWorker(void* window) {
    static_cast<CTransferWindow*>(window)->RunPass();
    return 0;
}

// Waits on the worker thread for the given time, but returns early once m_running is 0. A function
// set through SetSleepFunction replaces the wait altogether, and a stop then does not cut it
// short.
void CTransferWindow::Pause(int milliseconds) {
    if (m_sleep) {
        m_sleep(milliseconds);
        return;
    }
    std::unique_lock<std::mutex> lock(m_wakeLock);
    m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_running.load() == 0; });
}

// The caller must hold m_updateLock. One message is enough for any number of changes: the flag
// stays set until ApplyPassUpdates takes them all, and only then is another message posted.
void CTransferWindow::RequestApplyLocked() {
    if (m_bApplyRequested)
        return;
    m_bApplyRequested = 1;
    UIPostMessage(m_pWindow->GetHwnd(), kPassUpdateMessage, 0, 0);
}

// Queues a copy of the entry as it is now, so the worker can go on changing its own while this one
// waits to be shown.
void CTransferWindow::Publish(const PassTask& task) {
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_updates.push_back(PassUpdate{task.row, task.target, task.work});
    RequestApplyLocked();
}

void CTransferWindow::PublishProgressText(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_progressText = text;
    m_bProgressTextChanged = 1;
    RequestApplyLocked();
}

// Positions are not queued: a newer one replaces one not yet shown.
void CTransferWindow::PublishProgress(int position) {
    std::lock_guard<std::mutex> guard(m_updateLock);
    m_nProgress = position;
    RequestApplyLocked();
}

// Limits how often the rows are redrawn: changes are applied at once if the last showing was at
// least 50 ms ago, and otherwise by a single-shot timer when that time is up.
void CTransferWindow::OnPassUpdate() {
    // A timer already running will take whatever has gathered by then, this change included.
    if (m_pApplyTimer && m_pApplyTimer->isActive())
        return;
    const auto since = std::chrono::steady_clock::now() - m_lastApply;
    const auto interval = std::chrono::milliseconds(kApplyIntervalMs);
    if (since >= interval) {
        ApplyPassUpdates();
        return;
    }
    // Shown a moment ago: what gathers meanwhile is shown together.
    if (!m_pApplyTimer) {
        m_pApplyTimer = std::make_unique<QTimer>();
        m_pApplyTimer->setSingleShot(true);
        QObject::connect(m_pApplyTimer.get(), &QTimer::timeout, [this] { ApplyPassUpdates(); });
    }
    // The conversion drops fractions of a millisecond, so one is added to keep the timer from
    // firing early. If the last showing was 20 ms ago, it is set to 30 + 1 = 31 ms.
    m_pApplyTimer->start(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(interval - since).count()) + 1);
}

// The only place where a pass's results reach the tasks and controls; it runs on the window's
// thread. With nothing queued it changes no control, so a late message or timer has no effect.
void CTransferWindow::ApplyPassUpdates() {
    m_lastApply = std::chrono::steady_clock::now();
    std::vector<PassUpdate> updates;
    std::wstring text;
    int textChanged = 0;
    int progress = -1;
    {
        // Everything is taken and the request flag cleared under one lock, so a change published
        // afterwards posts a new message. Drawing happens after the lock is released and does not
        // hold up the worker.
        std::lock_guard<std::mutex> guard(m_updateLock);
        updates.swap(m_updates);
        text.swap(m_progressText);
        textChanged = m_bProgressTextChanged;
        progress = m_nProgress;
        m_bProgressTextChanged = 0;
        m_nProgress = -1;
        m_bApplyRequested = 0;
    }
    if (m_bClosing || m_pTaskList == nullptr)
        return;
    // Applied in the order published, so of two updates for one row the later stands. The pointers
    // and row indexes are still good because removing and clearing are refused while the pass is
    // active.
    for (const PassUpdate& update : updates) {
        *update.target = update.values;
        UpdateTaskRow(update.row);
    }
    if (textChanged) {
        m_pProgressText->SetText(text);
        m_pProgressText->FitToText();
    }
    // -1 means that no new position was published, and the bar stays where it is.
    if (progress >= 0)
        m_pProgress->SetPos(progress);
}

// Goes through the copies in row order, submitting each new task and then following it up. Tasks
// in another state are not sent but still move the bar. It touches no control directly: everything
// shown goes through the publishing methods.
void CTransferWindow::RunPass() {
    const int count = static_cast<int>(m_passTasks.size());
    for (int i = 0; i < count && m_running.load() == 1; ++i) {
        PassTask& pass = m_passTasks[size_t(i)];
        TransferTask& task = pass.work;
        if (task.TransferStatus == kTransferStateNew) {
            PublishProgressText(FormatText(100, kSubmitting, i + 1));
            // The stop flag is read again after the pause, so a stop during it prevents the
            // submission. Once SubmitTransfer has been called, its result is recorded in any case.
            Pause(kPauseMs);
            if (m_running.load() != 1)
                break;
            std::wstring resultDesc, transferNo, transferToken, error;
            if (m_pService != nullptr &&
                m_pService->SubmitTransfer(task.MerchantID, task.TransferPayMethod, task.TransferAmount,
                                           task.TransferType, task.TransferBankType, task.TransferAccount,
                                           task.TransferRealName, task.TransferDesc, resultDesc, transferNo,
                                           transferToken, error)) {
                // Both the number and the token must fit whole, because ConfirmTransfer asks for
                // the transfer by its number and a shortened one would not find it.
                if (SetTransferText(task.TransferNo, transferNo) &&
                    SetTransferText(task.TransferToken, transferToken)) {
                    task.TransferStatus = kTransferStateWaiting;
                } else {
                    // Accepted, but under a number the task cannot hold: it cannot be confirmed.
                    CutTransferText(task.TransferNo, kUnconfirmed);
                    task.TransferToken[0] = L'\0';
                    task.TransferStatus = kTransferStateOther;
                }
            } else if (m_pService != nullptr && CNetProtocol_PaymentServer::IsOutcomeUnknownText(error)) {
                // The service may have carried out this transfer, so it is not marked failed: the
                // state other makes the dialog ask a second time before a reset.
                CutTransferText(task.TransferNo, kUnconfirmed);
                task.TransferToken[0] = L'\0';
                task.TransferStatus = kTransferStateOther;
            } else {
                // The reason for the failure takes the place of the number and so appears in the
                // row. If there is no reason, the row reads as not submitted.
                CutTransferText(task.TransferNo, resultDesc);
                task.TransferToken[0] = L'\0';
                task.TransferStatus = kTransferStateFailed;
            }
            // Published before the confirmation starts, so the result of the submission is kept
            // even if the pass is stopped during the pause below.
            Publish(pass);
            PublishProgressText(FormatText(100, kConfirming, i + 1));
            Pause(kPauseMs);
            if (m_running.load() != 1)
                break;
            // Failed and unconfirmed submissions are not queried. If the query gives no answer,
            // the task stays waiting, as already published.
            if (task.TransferStatus == kTransferStateWaiting) {
                std::wstring errorText;
                if (ConfirmTransfer(task, errorText))
                    Publish(pass);
            }
        }
        // Whole percent, rounded down: three tasks give 33, 66 and 100.
        PublishProgress((i + 1) * 100 / count);
    }
    // Posted after normal completion and after a stop alike, since only this message lets the
    // window leave its running state.
    UIPostMessage(m_pWindow->GetHwnd(), kPassEndMessage, 0, 0);
}

// Asks the service for the state of a submitted transfer and repeats while it is still waiting.
// Returns 0 without changing the task when the pass is stopped or the query fails. Otherwise it
// returns 1, also when the transfer is still waiting after the last repeat.
int CTransferWindow::ConfirmTransfer(TransferTask& task, std::wstring& errorText) {
    for (int repeats = 0;; ++repeats) {
        if (m_running.load() != 1 || m_pService == nullptr)
            return 0;
        std::wstring token, desc, account, realName;
        int type = 0, bankType = 0, payMethod = 0, expire = 0, status = 0;
        double amount = 0;
        SYSTEMTIME begin{}, end = task.TransferEndinTime;
        if (!m_pService->QueryTransfer(task.MerchantID, task.TransferNo, token, desc, type, bankType, account,
                                       realName, amount, payMethod, expire, begin, end, status, errorText))
            return 0;
        if (status == kTransferStateWaiting) {
            // The first query is not a repeat, so there are at most kConfirmRepeats + 1 queries
            // with kConfirmRepeats pauses between them.
            if (repeats >= kConfirmRepeats)
                return 1;
            Pause(kConfirmPauseMs);
            continue;
        }
        // A submitted transfer never goes back to "to be submitted": that would pay it again.
        task.TransferStatus = status == kTransferStateNew ? kTransferStateOther : status;
        // The end time is taken over only together with a settled status; while the transfer is
        // waiting, the task keeps its old one.
        task.TransferEndinTime = end;
        return 1;
    }
}

// Brings the worker's posted messages to the window's thread, where tasks and controls may be
// changed.
void CTransferWindow::OnUserMessage(CWindowsUI_Window*, unsigned message, WPARAM, LPARAM, void* context) {
    auto* self = static_cast<CTransferWindow*>(context);
    if (message == kPassUpdateMessage)
        self->OnPassUpdate();
    else if (message == kPassEndMessage)
        self->OnPassEnd();
}

// Closes the pass on the window's thread. The updates are applied directly because a running timer
// could otherwise show the last results only after the closing message.
void CTransferWindow::OnPassEnd() {
    if (m_bClosing || !m_bPassActive)
        return;
    // Everything the worker published is on show before the pass is reported done.
    ApplyPassUpdates();
    // The pass still counts as active while this message is open, so changing tasks or closing the
    // window is refused until it has been answered.
    Message(kPassDone, MB_OK);
    ShowPassControls(0);
    m_running = 0;
    m_bPassActive = 0;
}
