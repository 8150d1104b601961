// Pictures of the toolkit itself: a console-style window with the main control kinds, a window with
// the skinned frame, a modal box-like window and the system's message box as the console asks it.
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <vector>

#include <QApplication>
#include <QWidget>

namespace {

// Returns the control under its own type T, so a caller can create it, attach it and go on with
// kind-specific setters in one expression.
template <class T> T* Add(CWindowsUI_UICollection* parent, T* control) {
    parent->AddControl(control);
    return control;
}

// The 100 by 22 passed here is a starting size, replaced by FitToText once the text is in place. A
// caller that changes the font afterwards has to call FitToText again, as ToolkitModalBox does.
CWindowsUI_Label* AddLabel(CWindowsUICtrl* ui, CWindowsUI_Window* w, int id, const std::wstring& text, int x,
                           int y) {
    auto* label = Add(w, ui->CreateLabel(w, id, L"VistaLabel", text, x, y, 100, 22));
    label->SetTransparent(1);
    label->FitToText();
    return label;
}

// The field comes back so that the caller can add to it, as the password field in ShowControls
// does with SetPassword. The height is fixed at 26 to go with the font set here.
CWindowsUI_TextEdit* AddField(CWindowsUICtrl* ui, CWindowsUI_Window* w, int id, const std::wstring& text,
                              int x, int y, int width) {
    auto* field = Add(w, ui->CreateTextEdit(w, id, L"VistaTextEdit", text, x, y, width, 26));
    field->SetBorder(1);
    field->SetFont(ui->GetFontType(L"宋体16"));
    return field;
}

// A console window as the windows are made: plain frame, no minimise or maximise box, modal.
CWindowsUI_Window* ConsoleWindow(CUIShot& shot, int id, const std::wstring& caption,
                                 CWindowsUI_UIControl* owner, int width, int height) {
    // A null owner gives a window that stands alone; the modal box passes the window it belongs
    // to. Whether the window runs modally is settled later by the argument of Show, not here.
    CWindowsUI_Window* w =
        shot.Own(shot.manager->CreateWindow(id, L"", L"", caption, owner, 0, 0, width, height));
    w->SetMinimizeBox(0);
    w->SetMaximizeBox(0);
    w->SetFixedSize(0);
    w->SetBackColor(COLORREF(0x00FFFFFF));
    return w;
}

// Every control of a collection, those inside group boxes too.
std::vector<CWindowsUI_UIControl*> Controls(CWindowsUI_UICollection* collection) {
    // The order is depth first, with a container ahead of its children: in the sample window group
    // box 9513 is followed by 9514, 9515 and 9516, then text area 9517. The pointers are borrowed
    // from the collection and must not outlive its window.
    std::vector<CWindowsUI_UIControl*> controls;
    for (int i = 0; i < collection->GetControlCount(); ++i) {
        CWindowsUI_UIControl* control = collection->GetControlAt(i);
        controls.push_back(control);
        // The cast gives null for a control that holds no others, which is what ends the
        // recursion.
        if (auto* inner = dynamic_cast<CWindowsUI_UICollection*>(control)) {
            for (CWindowsUI_UIControl* child : Controls(inner))
                controls.push_back(child);
        }
    }
    return controls;
}

// Disables a control through its own operation where its kind has one, else its widget.
template <class T> bool DisableAs(CWindowsUI_UIControl* control) {
    // False means the control is of another kind and nothing was done, so the caller can try the
    // next type.
    auto* typed = dynamic_cast<T*>(control);
    if (!typed)
        return false;
    // The test is made at compile time for each T, and the branch not taken is dropped. That lets
    // the template compile for a kind without SetEnabled, where the Qt widget is disabled
    // directly.
    if constexpr (requires { typed->SetEnabled(0); })
        typed->SetEnabled(0);
    else
        typed->GetHwnd()->setEnabled(false);
    return true;
}

void Disable(CWindowsUI_UIControl* control) {
    // The chain stops at the first type that matches: a progress bar fails nine casts and is
    // disabled by the tenth. If one kind derives from another, the earlier entry decides which
    // operation is used. A kind missing from the chain stays enabled without any error, so a new
    // control kind has to be added here.
    DisableAs<CWindowsUI_Label>(control) || DisableAs<CWindowsUI_TextEdit>(control) ||
        DisableAs<CWindowsUI_TextArea>(control) || DisableAs<CWindowsUI_ComboBox>(control) ||
        DisableAs<CWindowsUI_ListBox>(control) || DisableAs<CWindowsUI_ListView>(control) ||
        DisableAs<CWindowsUI_CheckBox>(control) || DisableAs<CWindowsUI_OptionButton>(control) ||
        DisableAs<CWindowsUI_Button>(control) || DisableAs<CWindowsUI_Progress>(control) ||
        DisableAs<CWindowsUI_GroupBox>(control);
}

// The main control kinds in one window; with enabled 0 every control is disabled, to show how each
// kind looks then.
void ShowControls(CUIShot& shot, int enabled) {
    CWindowsUICtrl* ui = shot.manager;
    CWindowsUI_Window* w =
        ConsoleWindow(shot, 9500, enabled ? L"控件样例 - 商户信息" : L"控件样例 - 不可用", nullptr, 640, 500);
    AddLabel(ui, w, 9501, L"商户名称:", 20, 22);
    AddField(ui, w, 9502, L"深圳市布里斯克科技有限公司", 100, 18, 240);
    AddLabel(ui, w, 9503, L"登录密码:", 20, 58);
    AddField(ui, w, 9504, L"secret-password", 100, 54, 240)->SetPassword(1);
    auto* check = Add(w, ui->CreateCheckBox(w, 9505, L"BlueCheckBox", L"自动登录", 360, 20, 100, 24));
    check->SetCheck(1);
    const wchar_t* options[] = {L"支付宝", L"微信", L"PayPal"};
    for (int i = 0; i < 3; ++i) {
        // Ids run from 9506 to 9508 and x is 360, 446 and 532, so the 84-wide buttons stand 2
        // apart. The middle one, i == 1, is the one checked.
        auto* option = Add(w, ui->CreateOptionButton(w, 9506 + i, L"BlueOptionButton", options[i],
                                                     360 + i * 86, 56, 84, 24));
        option->SetCheck(i == 1 ? 1 : 0);
    }
    auto* combo = Add(w, ui->CreateComboBox(w, 9510, L"VistaComboBox", 20, 96, 200, 100));
    for (const wchar_t* item : {L"全部商户", L"默认商户", L"测试商户"})
        combo->AddItem(item, 0);
    combo->SetFont(ui->GetFontType(L"宋体16"));
    // The selection comes after the items because the index refers to an item already in the list;
    // the list box below keeps the same order.
    combo->SetSelection(1);
    auto* list = Add(w, ui->CreateListBox(w, 9511, L"VistaListBox", 20, 134, 200, 120));
    for (const wchar_t* item : {L"会员月卡", L"年度服务", L"充值卡 100元"})
        list->AddItem(item, 0);
    list->SetSelection(0);
    auto* rows = Add(w, ui->CreateListView(w, 9512, L"VistaListView", 1, 240, 96, 380, 158));
    rows->SetBorder(1);
    rows->SetFullRowSelect(1);
    rows->SetGridLines(1);
    int column = 0;
    rows->InsertColumn(0, L"交易编号", 150, -1, &column);
    rows->InsertColumn(1, L"交易状态", 100, -1, &column);
    rows->InsertColumn(2, L"金额(元)", 100, -1, &column);
    const wchar_t* states[] = {L"交易成功", L"等待付款", L"取消交易", L"交易成功"};
    for (int i = 0; i < 4; ++i) {
        int row = 0;
        // InsertItem reports the row it used through row, and the later cells are written to that
        // row rather than to i. For i = 2 the cells read T20200105003, 取消交易 and 75.00.
        rows->InsertItem(i, L"T2020010500" + std::to_wstring(i + 1), &row, -1, i);
        rows->SetItemText(row, 1, states[i]);
        rows->SetItemText(row, 2, std::to_wstring(25 * (i + 1)) + L".00");
    }
    auto* group = Add(w, ui->CreateGroupBox(w, 9513, L"VistaGroupBox", L"服务状态", 20, 270, 300, 120));
    // These three controls are created with the group as parent and added to it, not to the
    // window, and their positions count from the group's corner. They are reached through the
    // recursion in Controls, not through the window's own list.
    auto* progressText = ui->CreateLabel(group, 9514, L"VistaLabel", L"正在启动支付服务...", 14, 28, 200, 20);
    group->AddControl(progressText);
    progressText->SetTransparent(1);
    group->AddControl(ui->CreateProgress(group, 9515, L"BlueProgress", 100, 60, 14, 56, 270, 14));
    group->AddControl(ui->CreateButton(group, 9516, L"BlueButton", L"停止服务", 14, 80, 100, 30));
    auto* area = Add(w, ui->CreateTextArea(w, 9517, L"VistaTextArea",
                                           L"9:5:3# 支付服务已启动\r\n9:5:4# 收到新的交易通知", 340, 276, 280,
                                           114, WS_VSCROLL | ES_AUTOVSCROLL));
    area->SetBorder(1);
    Add(w, ui->CreateButton(w, 9518, L"BlueButton", L"保存", 400, 420, 100, 30));
    auto* disabled = Add(w, ui->CreateButton(w, 9519, L"BlueButton", L"删除", 520, 420, 100, 30));
    // This button is disabled in both pictures, so the enabled one also shows a disabled button
    // beside a live one.
    disabled->SetEnabled(0);
    if (!enabled) {
        // Runs when the last control has been added, since a control added later would be missed,
        // and before Show so that the picture has the final state.
        for (CWindowsUI_UIControl* control : Controls(w))
            Disable(control);
    }
    // Show(0) returns at once, so the picture can be taken on the next line. Show(1) in
    // ToolkitModalBox does not, and needs a callback.
    w->Show(0);
    shot.Capture(w);
}

} // namespace

UI_SHOT(ToolkitControls) {
    ShowControls(shot, 1);
}

UI_SHOT(ToolkitControls_Disabled) {
    ShowControls(shot, 0);
}

UI_SHOT(ToolkitSkinnedWindow) {
    CWindowsUICtrl* ui = shot.manager;
    // Created directly because ConsoleWindow would switch off the minimise and maximise boxes,
    // which belong to the frame being pictured.
    CWindowsUI_Window* w = shot.Own(ui->CreateWindow(9600, L"MainWindow", L"ShotSkinnedWindow",
                                                     L"皮肤窗口 - 支付通道", nullptr, 0, 0, 560, 300));
    w->SetBackColor(COLORREF(0x00FFFFFF));
    const wchar_t* tabs[] = {L"基本信息", L"支付渠道", L"交易动作"};
    for (int i = 0; i < 3; ++i) {
        auto* tab = Add(
            w, ui->CreateOptionButton(w, 9601 + i, L"BlueTabPageButton", tabs[i], 20 + i * 120, 16, 116, 30));
        tab->SetTabStyle(1);
        // Group 2 keeps the tabs apart from the payment options in group 3 below, so each row can
        // have a checked button of its own.
        tab->SetGroup(2);
        tab->SetCheck(i == 1 ? 1 : 0);
    }
    const wchar_t* bar[] = {L"MerchantMgrButton", L"ProductMgrButton", L"TradeRecordButton",
                            L"TradeChartButton"};
    // The buttons are 64 wide at a step of 74, which puts them at x 20, 94, 168 and 242.
    for (int i = 0; i < 4; ++i)
        Add(w, ui->CreateButton(w, 9610 + i, bar[i], L"", 20 + i * 74, 70, 64, 64));
    const wchar_t* pay[] = {L"ZFBButton", L"WXButton", L"PPPButton"};
    for (int i = 0; i < 3; ++i) {
        auto* option = Add(w, ui->CreateOptionButton(w, 9620 + i, pay[i], L"", 20 + i * 126, 150, 90, 40));
        option->SetGroup(3);
        option->FitToText();
        option->SetCheck(i == 0 ? 1 : 0);
    }
    Add(w, ui->CreateButton(w, 9630, L"BlueBeforButton", L"上一步", 300, 210, 100, 30));
    Add(w, ui->CreateButton(w, 9631, L"BlueAfterButton", L"下一步", 420, 210, 100, 30));
    w->Show(0);
    shot.Capture(w);
}

// A modal window over its owner, pictured from inside its loop as every modal window is.
UI_SHOT(ToolkitModalBox) {
    CWindowsUICtrl* ui = shot.manager;
    CWindowsUI_Window* owner = ConsoleWindow(shot, 9700, L"商户管理", nullptr, 600, 400);
    // The owner is shown without a loop first, so that it is already on screen when the box opens
    // over it.
    owner->Show(0);
    CWindowsUI_Window* box = ConsoleWindow(shot, 9701, L"信息", owner, 340, 160);
    // Closing the box has to end the loop that Show(1) runs; without the quit message the shot
    // would not get past Show.
    box->SetOnClose(
        [](CWindowsUI_Window*, void*) {
            UIPostQuitMessage(0);
            return 1;
        },
        nullptr);
    auto* text = AddLabel(ui, box, 9702, L"确定要删除商户“测试商户”吗?", 30, 36);
    text->SetFont(ui->GetFontType(L"宋体16"));
    // AddLabel measured the text in the earlier font, so the label is fitted again after the font
    // change.
    text->FitToText();
    Add(box, ui->CreateButton(box, 9703, L"BlueButton", L"确定", 100, 90, 80, 30));
    Add(box, ui->CreateButton(box, 9704, L"BlueButton", L"取消", 200, 90, 80, 30));
    // Has to be registered before Show(1), which blocks. The callback runs inside that loop, takes
    // the picture and closes the box, which leads to the close handler above. Capturing by
    // reference works because this function is still waiting in Show(1) at that time.
    UITestWhenShown(box, [&] {
        shot.Capture(box);
        UITestCloseWindow(box);
    });
    box->CenterOnScreen();
    box->Show(1);
}

// The box the console shows through the toolkit's message-box service.
UI_SHOT(SystemMessageBox) {
    // Installing null removes the service the tests answer boxes with, so a real box opens. The
    // previous service is returned and kept, to be put back at the end for the tests that follow.
    IUIMessageBoxService* scripted = UIInstallMessageBoxService(nullptr);
    // Scheduled ahead of UIMessageBox because that call blocks until the box is closed; this code
    // runs while it is open.
    UITestLater([&] {
        UITestWaitFor([] { return QApplication::activeModalWidget() != nullptr; });
        // The widget is asked for again because the wait may end without a box. Closing it is what
        // lets UIMessageBox return.
        if (QWidget* box = QApplication::activeModalWidget()) {
            shot.Capture(box);
            box->close();
        }
    });
    UIMessageBox(nullptr, L"请输入登录账户手机!");
    UIInstallMessageBoxService(scripted);
}
