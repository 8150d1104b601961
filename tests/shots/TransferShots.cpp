// Pictures of the balance-transfer windows: the task window with tasks in every state, the task
// dialog in both modes, the transfer record window with a page and the transfer detail dialog.
#include "foundation/TextHelpers.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TransferDetailDlg.h"
#include "windows/trade/TransferRecordWindow.h"
#include "windows/trade/TransferTaskDlg.h"
#include "windows/trade/TransferWindow.h"

#include <cstdlib>

#include <QWidget>

namespace {

// The merchant the transfers are paid from, on the cloud stand-in and loaded as the start-up job
// leaves it, so that the lines name it.
class CTransferShotWorld : public CShotWorld {
public:
    CTransferShotWorld() : merchantID(AddMerchant({.name = L"上海布里斯克旗舰店"})) {
        manage.LoadMerchantList();
    }
    const std::wstring merchantID;
};

SYSTEMTIME Time(int hour, int minute) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    return t;
}

TransferTask* MakeTask(const std::wstring& merchantID, int number, int state) {
    TransferTask* task = NewTransferTask();
    task->ID = static_cast<int>(1000 + number);
    SetTransferText(task->MerchantID, merchantID);
    task->TransferPayMethod = 1 + number % 2;
    task->TransferAmount = 100.5 * number;
    SetTransferText(task->TransferDesc, L"三月货款");
    task->TransferType = 1;
    SetTransferText(task->TransferAccount, FormatText(40, L"2088%08d", number * 7919));
    SetTransferText(task->TransferRealName, number % 3 == 0 ? L"" : L"张三");
    task->TransferStatus = state;
    task->TransferExpire = 10;
    if (state != kTransferStateNew) {
        SetTransferText(task->TransferNo, state == kTransferStateFailed
                                              ? L"收款账户不存在"
                                              : FormatText(40, L"TF2026030500%02d", number));
        if (state != kTransferStateFailed)
            SetTransferText(task->TransferToken, FormatText(40, L"2026030511002%06d", number * 131));
        task->TransferBeginTime = Time(10, number);
        // A transfer without an end time carries the table's empty date.
        task->TransferEndinTime = Time(11, number);
        if (state == kTransferStateWaiting)
            task->TransferEndinTime = SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0};
    }
    return task;
}

// The task dialog of the task window in the mode, with a new task or the failed task of that number.
void ShootTaskDialog(CUIShot& shot, int mode, int number) {
    CTransferShotWorld world;
    CTransferWindow window;
    window.Init(world.MainWindow());
    CTransferTaskDlg dialog;
    dialog.Init(&window);
    TransferTask* task = number != 0 ? MakeTask(world.merchantID, number, 54) : NewTransferTask();
    int accepted = 0;
    shot.CaptureWhenShown(dialog.GetWindow());
    dialog.Show(mode, task, accepted);
    free(task);
    dialog.Uninit();
    window.Uninit();
}

} // namespace

UI_SHOT(TransferWindow_Tasks) {
    CTransferShotWorld world;
    CTransferWindow window;
    window.Init(world.MainWindow());
    int number = 1;
    for (int state : {53, 51, 54, 55, 50, 50})
        window.AddTaskRow(MakeTask(world.merchantID, number++, state));
    UITestWhenShown(window.GetWindow(), [&] {
        shot.Capture(window.GetWindow());
        window.ReleaseTasks();
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(TransferTaskDlg_Add) {
    ShootTaskDialog(shot, CTransferTaskDlg::kModeAdd, 0);
}

UI_SHOT(TransferTaskDlg_Modify) {
    ShootTaskDialog(shot, CTransferTaskDlg::kModeModify, 3);
}

UI_SHOT(TransferRecordWindow_Page) {
    CTransferShotWorld world;
    CTransferRecordWindow window;
    window.Init(world.MainWindow());
    for (int number = 1; number <= 12; ++number)
        window.AddRecordRow(MakeTask(world.merchantID, number, number == 2 ? 51 : (number == 5 ? 52 : 53)));
    shot.CaptureWhenShown(window.GetWindow());
    window.Show();
    window.Uninit();
}

UI_SHOT(TransferDetailDlg_Record) {
    CTransferShotWorld world;
    CTransferRecordWindow window;
    window.Init(world.MainWindow());
    CTransferDetailDlg dialog;
    dialog.Init(&window);
    TransferTask* record = MakeTask(world.merchantID, 2, 51);
    shot.CaptureWhenShown(dialog.GetWindow());
    dialog.Show(record);
    free(record);
    dialog.Uninit();
    window.Uninit();
}
