/*
 * Checks the UI services that the program reaches through free functions such as UIMessageBox and
 * UIGetClock. While a CUITestServices object exists, those calls land in its scripted parts, which
 * record what they were asked and answer from queues or a hand-moved clock. The test of the real
 * message box creates no such object and so gets a genuine Qt dialog.
 */
#include "tests/support/ui/UITestMain.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/UIServices.h"

#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

TEST(Services, MessageBoxesAreRecordedAndAnsweredFromTheQueueFromAnyThread) {
    CUITestServices services;
    services.messageBoxes.QueueAnswer(IDYES);
    EXPECT_EQ(UIMessageBox(nullptr, L"确定删除吗?", L"信息", MB_YESNO | MB_ICONQUESTION), IDYES);
    // 0 means no answer yet. The box answers with IDOK, which is not 0, so the wait ends once the
    // worker has its result.
    std::atomic<int> fromWorker{0};
    std::thread worker([&] { fromWorker = UIMessageBox(nullptr, L"服务启动失败", L""); });
    const bool answered = UITestWaitFor([&] { return fromWorker != 0; }, 10000);
    worker.join();
    ASSERT_TRUE(answered);
    // The one queued answer went to the first box; with the queue empty the reply is IDOK.
    EXPECT_EQ(fromWorker, IDOK);
    const auto shown = services.messageBoxes.GetShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    // The worker passed an empty caption, which is replaced by this default.
    EXPECT_EQ(shown[1].caption, L"信息");
    EXPECT_EQ(shown[1].text, L"服务启动失败");
}

// The real box speaks the system's language: its buttons read 确定/取消/是/否 and answer as such.
TEST(Services, TheRealMessageBoxHasChineseButtons) {
    QStringList captions;
    // Scheduled beforehand because MessageBox blocks until the box closes; the lambda runs inside
    // the box's own event loop.
    UITestLater([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QAbstractButton* no = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            captions << button->text();
            if (button->text() == QStringLiteral("否"))
                no = button;
        }
        ASSERT_NE(no, nullptr);
        no->click();
    });
    EXPECT_EQ(
        UIGetMessageBoxService()->MessageBox(nullptr, L"确定删除?", L"信息", MB_YESNO | MB_ICONQUESTION),
        IDNO);
    // Button order depends on the platform's style, so the captions are sorted before comparing.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
}

TEST(Services, OnlyWebAndMailAddressesAreOpened) {
    CUITestServices services;
    EXPECT_EQ(UIOpenUrl(L"HTTPS://pay.example.com"), 1);
    EXPECT_EQ(UIOpenUrl(L"http://127.0.0.1/"), 1);
    EXPECT_EQ(UIOpenUrl(L"mailto:shop@example.com"), 1);
    for (const wchar_t* refused :
         {L"file:///etc/passwd", L"javascript:alert(1)", L"/usr/bin/xterm", L"ftp://x"})
        EXPECT_EQ(UIOpenUrl(refused), 0);
    EXPECT_EQ(services.shell.GetOpened().size(), 3u);
}

TEST(Services, ManualClockFiresTimersAsTimeMovesAndTrayAndPickersAreScripted) {
    CUITestServices services;
    int ticks = 0;
    const int id = UIGetClock()->StartTimer(1000, [&] { ++ticks; });
    ASSERT_NE(id, 0);
    services.clock.Advance(999);
    EXPECT_EQ(ticks, 0);
    // 999 + 2001 brings the clock to 3000, so the timer fires at 1000, 2000 and 3000.
    services.clock.Advance(2001);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(UIGetClock()->StopTimer(id), 1);
    services.clock.Advance(5000);
    EXPECT_EQ(ticks, 3);

    std::unique_ptr<IUITrayBackend> tray(UICreateTrayBackend());
    ASSERT_EQ(services.trays.size(), 1u);
    UINT clicked = 0;
    tray->SetClickHandler([&](UINT m) { clicked = m; });
    EXPECT_EQ(tray->Add(QIcon(), L"Brisq支付服务未启动"), 1);
    services.trays[0]->Click(WM_RBUTTONDOWN);
    EXPECT_EQ(clicked, UINT(WM_RBUTTONDOWN));
    EXPECT_EQ(services.trays[0]->GetCalls()[0].tip, L"Brisq支付服务未启动");

    std::wstring path = L"kept";
    // An empty path plays the user cancelling: the result is 0 and the caller's path stays as it
    // was.
    services.fileDialogs.QueuePath(L"");
    EXPECT_EQ(UIGetFileDialogService()->SelectSaveFile(nullptr, L"导出", L"", L"文本文件(*.txt)|*.txt", path),
              0);
    EXPECT_EQ(path, L"kept");
    services.fileDialogs.QueuePath(L"/tmp/out.txt");
    EXPECT_EQ(UIGetFileDialogService()->SelectSaveFile(nullptr, L"导出", L"", L"", path), 1);
    EXPECT_EQ(path, L"/tmp/out.txt");
}
