/*
 * Tests the kit that drives toolkit windows as a user would: typing, clicking, picking items,
 * answering message boxes, finding windows and taking pictures. SampleDialog builds a window of
 * real controls whose callbacks record what reached them, and the fixture supplies the skin
 * manager and scripted message boxes. Tests of modal windows queue their steps with UITestLater
 * before calling Show(1), because that call returns only after the window closes. The queued steps
 * then run inside its event loop, and the results are checked afterwards.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

namespace {

// A small console-style dialog made of the toolkit's real controls: its login button asks for the
// mobile number, confirms with a yes/no box and closes the window on yes.
class SampleDialog {
public:
    // The window comes first because the controls are created under it and added to it. The
    // callbacks receive this object's address as their context, so the dialog must not move or go
    // away while its window lives.
    SampleDialog(CWindowsUICtrl* ui, CWindowsUI_UIControl* owner, const std::wstring& caption) : m_pUi(ui) {
        window = ui->CreateWindow(5100, L"", L"", caption, owner, 0, 0, 560, 420);
        window->SetMinimizeBox(0);
        window->SetMaximizeBox(0);
        // The quit message is posted on every close, after Show(0) as well as Show(1). The test
        // with nested windows relies on an inner close leaving the outer window's loop running.
        window->SetOnClose(
            [](CWindowsUI_Window*, void*) {
                UIPostQuitMessage(0);
                return 1;
            },
            nullptr);
        window->AddControl(ui->CreateLabel(window, 5101, L"VistaLabel", L"账户手机:", 10, 10, 80, 20));
        mobile = Add(ui->CreateTextEdit(window, 5102, L"VistaTextEdit", L"", 100, 10, 160, 24));
        // The typing test depends on this limit: of fifteen digits typed, eleven stay.
        mobile->SetMaxLength(11);
        autoLogin = Add(ui->CreateCheckBox(window, 5103, L"BlueCheckBox", L"自动登录", 280, 10, 100, 24));
        combo = Add(ui->CreateComboBox(window, 5104, L"VistaComboBox", 10, 50, 160, 120));
        for (const wchar_t* text : {L"全部商户", L"默认商户", L"测试商户"})
            combo->AddItem(text, 0);
        combo->SetOnSelChange(
            [](CWindowsUI_ComboBox* c, void* self) {
                // The text is read inside the callback, so the entry proves that the new choice
                // was already in place when the notice came.
                static_cast<SampleDialog*>(self)->picks.push_back(L"combo:" + c->GetText());
                return 0;
            },
            this);
        list = Add(ui->CreateListBox(window, 5105, L"VistaListBox", 10, 90, 160, 100));
        // Twelve items are more than the box shows at once, so picking item 11 needs scrolling.
        for (int i = 0; i < 12; ++i)
            list->AddItem(L"商品" + std::to_wstring(i), i);
        list->SetOnSelChange(
            [](CWindowsUI_ListBox*, void* self) {
                static_cast<SampleDialog*>(self)->picks.push_back(L"list");
                return 0;
            },
            this);
        rows = Add(ui->CreateListView(window, 5106, L"VistaListView", 1, 190, 50, 350, 140));
        rows->SetFullRowSelect(1);
        int column = -1;
        rows->InsertColumn(0, L"交易编号", 150, -1, &column);
        rows->InsertColumn(1, L"金额", 80, -1, &column);
        for (int i = 0; i < 20; ++i) {
            int row = -1;
            // The insert reports the new row's index, which the second column's text then uses.
            // Row 17 becomes T1017 with 17.50.
            rows->InsertItem(i, L"T" + std::to_wstring(1000 + i), &row, -1, i);
            rows->SetItemText(row, 1, std::to_wstring(i) + L".50");
        }
        rows->SetOnDoubleClick(
            [](CWindowsUI_ListView*, int row, void* self) {
                static_cast<SampleDialog*>(self)->picks.push_back(L"open:" + std::to_wstring(row));
                return 1;
            },
            this);
        group = Add(ui->CreateGroupBox(window, 5107, L"VistaGroupBox", L"支付方式", 10, 200, 250, 80));
        // The two options are created under the group box and added to it, not to the window.
        // Lookups therefore have to descend into the group, and checking one option clears the
        // other.
        alipay = ui->CreateOptionButton(group, 5108, L"VistaOptionButton", L"支付宝", 10, 25, 90, 24);
        group->AddControl(alipay);
        wechat = ui->CreateOptionButton(group, 5109, L"VistaOptionButton", L"微信", 110, 25, 90, 24);
        group->AddControl(wechat);
        note = Add(ui->CreateTextArea(window, 5110, L"VistaTextArea", L"", 280, 200, 260, 80, 0));
        login = Add(ui->CreateButton(window, 5111, L"BlueButton", L"登录", 440, 320, 100, 30));
        login->SetOnClick(OnLogin, this);
    }
    // Closing only ends the showing of the window; it is destroyed here, so the manager must
    // outlive the dialog.
    ~SampleDialog() { m_pUi->DestroyControl(window); }

    template <class T> T* Add(T* control) {
        window->AddControl(control);
        return control;
    }
    // Runs inside the click, and each message box holds it until answered. Without a number, or
    // without a yes, it returns 0 and leaves the window open. The number is stored before Close,
    // so it is ready when Show(1) returns to the test.
    static int OnLogin(CWindowsUI_Button*, void* context) {
        auto* self = static_cast<SampleDialog*>(context);
        const std::wstring number = self->mobile->GetText();
        if (number.empty()) {
            UIMessageBox(self->window->GetHwnd(), L"请输入登录账户手机!");
            return 0;
        }
        if (UIMessageBox(self->window->GetHwnd(), L"确定登录" + number + L"?", L"信息", MB_YESNO) != IDYES)
            return 0;
        self->loggedIn = number;
        self->window->Close();
        return 1;
    }

    CWindowsUICtrl* m_pUi;
    CWindowsUI_Window* window = nullptr;
    CWindowsUI_TextEdit* mobile = nullptr;
    CWindowsUI_CheckBox* autoLogin = nullptr;
    CWindowsUI_ComboBox* combo = nullptr;
    CWindowsUI_ListBox* list = nullptr;
    CWindowsUI_ListView* rows = nullptr;
    CWindowsUI_GroupBox* group = nullptr;
    CWindowsUI_OptionButton* alipay = nullptr;
    CWindowsUI_OptionButton* wechat = nullptr;
    CWindowsUI_TextArea* note = nullptr;
    CWindowsUI_Button* login = nullptr;
    std::vector<std::wstring> picks;
    // Stays empty until a login has been confirmed.
    std::wstring loggedIn;
};

class TestKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = UITestSkinManager();
        ASSERT_NE(ui, nullptr);
    }
    // Objects given to deleteLater are normally freed by an event loop, and none is running
    // between tests. The null receiver means the pending deletions of all objects are carried out
    // now, after the test's own dialogs have gone.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    CWindowsUICtrl* ui = nullptr;
    // Each test gets its own fixture, so held boxes, queued answers and the list of shown boxes do
    // not carry over to the next one.
    CUITestServices services;
};

} // namespace

TEST_F(TestKitTest, DrivesAModalDialogToItsEndThroughTypingClicksAndBoxes) {
    SampleDialog dialog(ui, nullptr, L"登录");
    CScriptedMessageBoxes& boxes = services.messageBoxes;
    // With boxes held, each waits for an answer from the steps below instead of taking the default
    // at once.
    boxes.SetHold(1);
    int modalSeen = 0;
    UITestLater([&] {
        modalSeen = UITestModalWindow() == dialog.window;
        // The click comes from the event loop while this waits for its box.
        UITestLater([&] { UITestClick(dialog.login); });
        // The mobile field is still empty at this point, so the first click leads to the request
        // for a number.
        EXPECT_EQ(UITestAnswerMessageBox(boxes, L"请输入登录账户手机!", IDOK), 1);
        EXPECT_EQ(UITestType(dialog.mobile, L"13800138000"), 1);
        // The confirmation is held open inside the click; the step below answers it there.
        UITestLater(
            [&] { EXPECT_EQ(UITestAnswerMessageBox(boxes, L"确定登录", IDYES, UITextMatch::Prefix), 1); });
        // This returns only when OnLogin is done: the confirmation has been answered by the step
        // queued above and the window has closed.
        UITestClick(dialog.login);
    });
    // Blocks while the queued steps run, so the checks below see the finished dialog.
    EXPECT_EQ(dialog.window->Show(1), 1);
    EXPECT_EQ(modalSeen, 1);
    EXPECT_EQ(dialog.loggedIn, L"13800138000");
    EXPECT_FALSE(dialog.window->GetFrameWidget()->isVisible());
    EXPECT_EQ(UITestModalWindow(), nullptr);
    const auto shown = boxes.GetShown();
    // A fatal check, since the lines below index both entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, dialog.window->GetHwnd());
    EXPECT_EQ(shown[1].text, L"确定登录13800138000?");
    EXPECT_EQ(shown[1].type, UINT(MB_YESNO));
}

TEST_F(TestKitTest, MessageBoxWaitsAnswerWorkersTakeEachBoxOnceAndTimeOutCleanly) {
    CScriptedMessageBoxes& boxes = services.messageBoxes;
    // A box asked by a worker reaches the test on the user-interface thread.
    std::atomic<int> workerAnswer{0};
    std::thread worker(
        [&] { workerAnswer = UIMessageBox(nullptr, L"数据库连接失败:超时", L"错误", MB_YESNOCANCEL); });
    EXPECT_EQ(UITestAnswerMessageBox(boxes, L"数据库连接失败:", IDYES, UITextMatch::Prefix), 1);
    // The worker's box is served on this thread, so a bare join could leave the two threads
    // waiting for each other.
    UIRunBlocking([&] { worker.join(); });
    EXPECT_EQ(workerAnswer.load(), IDYES);

    // An answer given ahead is used once; then the queue and the default answer again.
    boxes.Expect(L"删除?", IDNO);
    // This answer names no text. The one expected for the matching text is used before it, and the
    // third box finds neither and gets IDOK.
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_EQ(UIMessageBox(nullptr, L"删除?"), IDNO);
    EXPECT_EQ(UIMessageBox(nullptr, L"删除?"), IDCANCEL);
    EXPECT_EQ(UIMessageBox(nullptr, L"删除?"), IDOK);
    // The three boxes above are already on record, so three waits succeed without any waiting
    // time. The fourth finds nothing left and gives up after 20 ms.
    EXPECT_EQ(UITestWaitForMessageBox(boxes, L"删除?", UITextMatch::Exact, 0), 1);
    EXPECT_EQ(UITestWaitForMessageBox(boxes, L"删除?", UITextMatch::Exact, 0), 1);
    EXPECT_EQ(UITestWaitForMessageBox(boxes, L"删除?", UITextMatch::Exact, 0), 1);
    EXPECT_EQ(UITestWaitForMessageBox(boxes, L"删除?", UITextMatch::Exact, 20), 0)
        << "each box is taken once";

    // A wait that times out withdraws its answer: the next such box gets the default.
    EXPECT_EQ(UITestAnswerMessageBox(boxes, L"保存成功!", IDCANCEL, UITextMatch::Exact, 20), 0);
    EXPECT_EQ(UIMessageBox(nullptr, L"保存成功!"), IDOK);

    // A held box nobody answers fails the test and goes on with the default answer.
    boxes.SetHold(1, 30);
    int answer = 0;
    // The macro swallows the expected failure and itself fails if none with this text occurs. The
    // answer is declared outside so that it can be checked afterwards.
    EXPECT_NONFATAL_FAILURE(answer = UIMessageBox(nullptr, L"无人应答"), "stayed unanswered");
    EXPECT_EQ(answer, IDOK);
}

TEST_F(TestKitTest, FindsControlsByIdAndNameAlsoInsideGroupBoxes) {
    SampleDialog dialog(ui, nullptr, L"查找");
    // The text area was created with empty text, so its object name gives the search by name
    // something to match.
    dialog.note->GetHwnd()->setObjectName(QStringLiteral("备注"));
    struct Case {
        CWindowsUI_UIControl* byId;
        CWindowsUI_UIControl* byName;
        CWindowsUI_UIControl* expected;
    };
    // All lookups run while this table is built, on a window that was never shown. The last two
    // rows must find nothing; an empty name must not match a control that merely has no text, such
    // as the mobile field.
    const Case cases[] = {
        {UITestFindControl(dialog.window, 5111), UITestFindControl(dialog.window, L"登录"), dialog.login},
        {UITestFindControl(dialog.window, 5103), UITestFindControl(dialog.window, L"自动登录"),
         dialog.autoLogin},
        {UITestFindControl(dialog.window, 5109), UITestFindControl(dialog.window, L"微信"), dialog.wechat},
        {UITestFindControl(dialog.window, 5107), UITestFindControl(dialog.window, L"支付方式"), dialog.group},
        {UITestFindControl(dialog.window, 5110), UITestFindControl(dialog.window, L"备注"), dialog.note},
        {UITestFindControl(dialog.window, 5999), UITestFindControl(dialog.window, L"注册"), nullptr},
        {UITestFindControl(dialog.window, 0), UITestFindControl(dialog.window, L""), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.byId, c.expected);
        EXPECT_EQ(c.byName, c.expected);
    }
    EXPECT_EQ(UITestFind<CWindowsUI_Button>(dialog.window, L"登录"), dialog.login);
    // The control with this id exists, but the typed search returns null when it is of another
    // class.
    EXPECT_EQ(UITestFind<CWindowsUI_Button>(dialog.window, 5103), nullptr) << "a check box is no button";
    EXPECT_EQ(UITestFindControl(dialog.window, L"账户手机:")->GetId(), 5101);
}

TEST_F(TestKitTest, PicksItemsAndDoubleClicksRowsAsAUserDoes) {
    SampleDialog dialog(ui, nullptr, L"选择");
    dialog.window->Show(0);
    EXPECT_EQ(UITestPickItem(dialog.combo, L"测试商户"), 1);
    EXPECT_EQ(UITestPickItem(dialog.combo, 1), 1);
    // The combo holds items 0 to 2, so index 3 is refused and the earlier choice stays.
    EXPECT_EQ(UITestPickItem(dialog.combo, 3), 0);
    EXPECT_EQ(UITestPickItem(dialog.combo, L"没有"), 0);
    EXPECT_EQ(UITestGetText(dialog.combo), L"默认商户");
    EXPECT_EQ(UITestPickItem(dialog.list, 11), 1) << "a row below the visible part is scrolled to";
    EXPECT_EQ(dialog.list->GetSelection(), 11);
    EXPECT_EQ(UITestPickItem(dialog.list, L"商品2"), 1);
    // A single click on a row leaves no entry in picks, because the list view only has a handler
    // for double clicks.
    EXPECT_EQ(UITestPickItem(dialog.rows, L"T1004"), 1);
    EXPECT_EQ(UITestDoubleClickItem(dialog.rows, 17), 1);
    EXPECT_EQ(UITestDoubleClickItem(dialog.rows, 20), 0);
    // Only the successful picks and the double click appear, in order; the refused ones called no
    // handler.
    const std::vector<std::wstring> expected = {L"combo:测试商户", L"combo:默认商户", L"list", L"list",
                                                L"open:17"};
    EXPECT_EQ(dialog.picks, expected);

    EXPECT_EQ(UITestGetText(dialog.list), L"商品2");
    // The double click also selected row 17, and the text of a list view is the first column of
    // its selected row.
    EXPECT_EQ(UITestGetText(dialog.rows), L"T1017");
    EXPECT_EQ(UITestGetCell(dialog.rows, 17, 1), L"17.50");
    // A column that does not exist reads as empty text.
    EXPECT_EQ(UITestGetCell(dialog.rows, 17, 2), L"");
    EXPECT_EQ(UITestGetCell(dialog.combo, 2, 0), L"测试商户");
    const auto rows = UITestGetRows(dialog.rows);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[3], (std::vector<std::wstring>{L"T1003", L"3.50"}));
    EXPECT_EQ(UITestGetRows(dialog.list).size(), 12u);

    // A disabled combo does not open.
    dialog.combo->SetEnabled(0);
    EXPECT_EQ(UITestPickItem(dialog.combo, 0), 0);
    // Still the index picked before the combo was disabled.
    EXPECT_EQ(dialog.combo->GetSelection(), 1);
    dialog.window->Close();
}

TEST_F(TestKitTest, ChecksFollowClicksAndOptionsKeepTheirGroup) {
    SampleDialog dialog(ui, nullptr, L"勾选");
    dialog.window->Show(0);
    EXPECT_EQ(UITestGetCheck(dialog.autoLogin), 0);
    EXPECT_EQ(UITestSetCheck(dialog.autoLogin, 1), 1);
    EXPECT_EQ(dialog.autoLogin->GetCheck(), 1);
    // A second click would toggle the box back to 0, so success has to come from leaving it alone.
    EXPECT_EQ(UITestSetCheck(dialog.autoLogin, 1), 1) << "already checked: no click";
    EXPECT_EQ(dialog.autoLogin->GetCheck(), 1);
    EXPECT_EQ(UITestSetCheck(dialog.autoLogin, 0), 1);
    EXPECT_EQ(dialog.autoLogin->GetCheck(), 0);

    EXPECT_EQ(UITestSetCheck(dialog.alipay, 1), 1);
    EXPECT_EQ(UITestSetCheck(dialog.wechat, 1), 1);
    // Checking the second option cleared the first, as both sit in one group box.
    EXPECT_EQ(UITestGetCheck(dialog.alipay), 0);
    EXPECT_EQ(UITestSetCheck(dialog.wechat, 0), 0) << "a click does not uncheck an option";
    EXPECT_EQ(UITestGetCheck(dialog.wechat), 1);
    // A plain button has no check state, which is reported as -1 and so differs from unchecked.
    EXPECT_EQ(UITestGetCheck(dialog.login), -1);
    EXPECT_EQ(UITestGetText(dialog.wechat), L"微信");
    dialog.window->Close();
}

TEST_F(TestKitTest, TypingKeepsLimitsReadOnlyAndModality) {
    SampleDialog owner(ui, nullptr, L"主窗口");
    owner.window->Show(0);
    // Typing reports success although the field drops the last four digits.
    EXPECT_EQ(UITestType(owner.mobile, L"138001380009999"), 1);
    EXPECT_EQ(owner.mobile->GetText(), L"13800138000") << "typing stops at the field's limit";
    EXPECT_EQ(UITestType(owner.mobile, L"139"), 1);
    EXPECT_EQ(owner.mobile->GetText(), L"139") << "the typed text replaces what was there";
    // The final 0 keeps the present text and types behind it, so 139 becomes 13900.
    EXPECT_EQ(UITestType(owner.mobile, L"00", 0), 1);
    EXPECT_EQ(owner.mobile->GetText(), L"13900");
    EXPECT_EQ(UITestType(owner.note, L"第一行\r\n第二行 ok"), 1);
    EXPECT_EQ(owner.note->GetText(), L"第一行\r\n第二行 ok");
    owner.note->SetText(L"一\r\n二\r\n三\r\n四\r\n五\r\n六");
    EXPECT_EQ(UITestType(owner.note, L"!", 0), 1);
    EXPECT_EQ(owner.note->GetText(), L"一\r\n二\r\n三\r\n四\r\n五\r\n六!")
        << "typed at the end, not where the click fell";
    owner.mobile->SetReadOnly(1);
    // The result is not checked here; what matters is that the read-only text stays the same.
    UITestType(owner.mobile, L"1");
    EXPECT_EQ(owner.mobile->GetText(), L"13900");
    owner.mobile->SetReadOnly(0);
    EXPECT_EQ(UITestType(owner.login, L"1"), 0) << "a button is no field";

    // While a modal window of the owner runs, the owner takes neither clicks nor keys.
    SampleDialog modal(ui, owner.window, L"对话框");
    // Starting at -1 shows that the step really ran, since a refused typing returns 0.
    int typed = -1;
    UITestLater([&] {
        typed = UITestType(owner.mobile, L"555");
        EXPECT_EQ(UITestClick(owner.login), 0);
        EXPECT_EQ(UITestType(modal.mobile, L"186"), 1);
        modal.window->Close();
    });
    modal.window->Show(1);
    EXPECT_EQ(typed, 0);
    EXPECT_EQ(owner.mobile->GetText(), L"13900");
    // The owner's field still holds 13900, so a click that got through would have brought up the
    // confirmation box.
    EXPECT_TRUE(services.messageBoxes.GetShown().empty()) << "the owner's button was not clicked";
    EXPECT_EQ(modal.mobile->GetText(), L"186");
    owner.window->Close();
}

TEST_F(TestKitTest, FindsTheInnermostModalWindowAndWaitsForWindows) {
    SampleDialog outer(ui, nullptr, L"外层窗口");
    SampleDialog inner(ui, outer.window, L"内层窗口");
    SampleDialog later(ui, nullptr, L"稍后窗口");
    std::vector<CWindowsUI_Window*> seen;
    UITestLater([&] {
        // The list records in order the outer window, the inner one, the outer one found by its
        // prefix, and the outer one again once the inner has closed.
        seen.push_back(UITestModalWindow());
        // Queued before the window shows; runs inside its loop.
        UITestWhenModalWindow(
            L"内层",
            [&](CWindowsUI_Window* window) {
                seen.push_back(window);
                seen.push_back(UITestFindWindow(L"外层", UITextMatch::Prefix));
                EXPECT_EQ(UITestClick(outer.login), 0) << "the owner is blocked";
                UITestCloseWindow(window);
            },
            UITextMatch::Prefix);
        // Returns only after the callback above has closed the inner window, which makes the outer
        // window the innermost modal one again.
        EXPECT_EQ(inner.window->Show(1), 1);
        seen.push_back(UITestModalWindow());
        // The window appears 20 ms later from the event loop, so the wait below must keep events
        // running to see it.
        UITestLater([&] { later.window->Show(0); }, 20);
        EXPECT_EQ(UITestWaitForWindow(later.window), 1);
        later.window->Close();
        outer.window->Close();
    });
    outer.window->Show(1);
    const std::vector<CWindowsUI_Window*> expected = {outer.window, inner.window, outer.window, outer.window};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(UITestModalWindow(), nullptr);
    EXPECT_EQ(UITestFindWindow(L"外层窗口"), nullptr) << "a closed window is not found";
    EXPECT_EQ(UITestWaitForWindow(later.window, 20), 0);
    bool ran = false;
    // The failure comes from a later event, not from the call itself. The condition that is never
    // true keeps events running for 100 ms, so the limit of 20 ms expires while the macro is still
    // listening.
    EXPECT_NONFATAL_FAILURE(
        {
            UITestWhenShown(
                later.window, [&] { ran = true; }, 20);
            UITestWaitFor([] { return false; }, 100);
        },
        "was not shown in time");
    EXPECT_FALSE(ran);
}

TEST_F(TestKitTest, GrabsTheWholeWindowWithItsFrameIntoAPng) {
    CTempFolder folder;
    SampleDialog plain(ui, nullptr, L"截图窗口");
    const std::wstring plainPath = (folder / "plain.png").wstring();
    EXPECT_EQ(UITestGrabWindow(plain.window, plainPath), 0) << "a window not shown has no picture";
    plain.window->Show(0);
    ASSERT_EQ(UITestGrabWindow(plain.window, plainPath), 1);
    // The picture is read back from the file, so the saving is tested as well.
    QImage picture(QString::fromStdWString(plainPath));
    ASSERT_FALSE(picture.isNull());
    QWidget* frame = plain.window->GetFrameWidget();
    // The plain window gets a caption bar over it and a one-pixel border.
    EXPECT_EQ(picture.width(), frame->width() + 2);
    EXPECT_EQ(picture.height(), frame->height() + 28 + 1);
    const QImage body = frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The part inside the added caption and border must match the frame pixel for pixel. Both
    // sides are brought to one format first, so that only the pixels decide.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32).copy(1, 28, body.width(), body.height()), body);
    plain.window->Close();

    CWindowsUI_Window* skinned =
        ui->CreateWindow(5200, L"MainWindow", L"", L"皮肤窗口", nullptr, 0, 0, 300, 200);
    skinned->Show(0);
    const QImage whole = UITestGrabWindowImage(skinned);
    ASSERT_FALSE(whole.isNull());
    EXPECT_EQ(whole.size(), skinned->GetFrameWidget()->size()) << "the skinned frame is the window's own";
    const QColor client = skinned->GetHwnd()->palette().color(QPalette::Window);
    // Five rows down in the middle column lies in the caption; if it were not drawn, the plain
    // window colour could show there.
    EXPECT_NE(whole.pixelColor(whole.width() / 2, 5), client) << "the skinned caption is drawn";
    skinned->Close();
    // This window does not belong to a SampleDialog, so the test has to destroy it itself.
    ui->DestroyControl(skinned);
}
