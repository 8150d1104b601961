// Pictures of the balance-transfer windows: the task window with tasks in every state, the task
// dialog in both modes, the transfer record window with a page and the transfer detail dialog.
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "foundation/TextHelpers.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TransferDetailDlg.h"
#include "windows/trade/TransferRecordWindow.h"
#include "windows/trade/TransferTaskDlg.h"
#include "windows/trade/TransferWindow.h"

#include <cstdlib>

#include <QWidget>

namespace {

// The main window as the transfer windows see it: an owner window, no merchant list.
class CShotMainWindow : public IMainWindowInterface {
public:
    explicit CShotMainWindow(CUIShot& shot)
        : m_pWindow(shot.Own(
              shot.manager->CreateWindow(1, L"", L"", L"BrisqPayClient", nullptr, 0, 0, 1110, 768))) {}
    CWindowsUI_Window* GetWindow() override { return m_pWindow; }
    int FillMerchantList(CWindowsUI_ListBox*, CWindowsUI_ComboBox*, int) override { return 1; }
    int ClearMerchantList(CWindowsUI_ListBox*, CWindowsUI_ComboBox*) override { return 1; }

private:
    CWindowsUI_Window* m_pWindow;
};

// The shared objects a transfer window reads, for one shot.
class CShotObjects {
public:
    explicit CShotObjects(CUIShot& shot) : main(shot) {
        objects.m_pSkinManager = shot.manager;
        objects.m_pMainWindow = &main;
        m_pPrevious = InstallApplicationObjects(&objects);
    }
    ~CShotObjects() { InstallApplicationObjects(m_pPrevious); }
    CShotObjects(const CShotObjects&) = delete;
    CShotObjects& operator=(const CShotObjects&) = delete;

    CShotMainWindow main;
    CApplicationObjects objects;

private:
    CApplicationObjects* m_pPrevious = nullptr;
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

TransferTask* MakeTask(int number, int state) {
    TransferTask* task = NewTransferTask();
    task->ID = static_cast<int>(1000 + number);
    SetTransferText(task->MerchantID, L"M0000000001");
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

} // namespace

UI_SHOT(TransferWindow_Tasks) {
    CShotObjects objects(shot);
    CTransferWindow window;
    window.Init(&objects.main);
    int number = 1;
    for (int state : {53, 51, 54, 55, 50, 50})
        window.AddTaskRow(MakeTask(number++, state));
    UITestWhenShown(window.GetWindow(), [&] {
        shot.Capture(window.GetWindow());
        window.ReleaseTasks();
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(TransferTaskDlg_Add) {
    CShotObjects objects(shot);
    CTransferWindow window;
    window.Init(&objects.main);
    CTransferTaskDlg dialog;
    dialog.Init(&window);
    TransferTask task{};
    int accepted = 0;
    UITestWhenShown(dialog.GetWindow(), [&] {
        shot.Capture(dialog.GetWindow());
        UITestCloseWindow(dialog.GetWindow());
    });
    dialog.Show(CTransferTaskDlg::kModeAdd, &task, accepted);
    dialog.Uninit();
    window.Uninit();
}

UI_SHOT(TransferTaskDlg_Modify) {
    CShotObjects objects(shot);
    CTransferWindow window;
    window.Init(&objects.main);
    CTransferTaskDlg dialog;
    dialog.Init(&window);
    TransferTask* task = MakeTask(3, 54);
    int accepted = 0;
    UITestWhenShown(dialog.GetWindow(), [&] {
        shot.Capture(dialog.GetWindow());
        UITestCloseWindow(dialog.GetWindow());
    });
    dialog.Show(CTransferTaskDlg::kModeModify, task, accepted);
    free(task);
    dialog.Uninit();
    window.Uninit();
}

UI_SHOT(TransferRecordWindow_Page) {
    CShotObjects objects(shot);
    CTransferRecordWindow window;
    window.Init(&objects.main);
    for (int number = 1; number <= 12; ++number)
        window.AddRecordRow(MakeTask(number, number == 2 ? 51 : (number == 5 ? 52 : 53)));
    UITestWhenShown(window.GetWindow(), [&] {
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(TransferDetailDlg_Record) {
    CShotObjects objects(shot);
    CTransferRecordWindow window;
    window.Init(&objects.main);
    CTransferDetailDlg dialog;
    dialog.Init(&window);
    TransferTask* record = MakeTask(2, 51);
    UITestWhenShown(dialog.GetWindow(), [&] {
        shot.Capture(dialog.GetWindow());
        UITestCloseWindow(dialog.GetWindow());
    });
    dialog.Show(record);
    free(record);
    dialog.Uninit();
    window.Uninit();
}
