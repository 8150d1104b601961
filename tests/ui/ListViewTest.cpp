/*
 * Exercises the list view, tree view, progress bar, calendar and picture controls inside a live
 * window of the shared skin manager. SetUp creates the window, the tests have the manager create
 * controls and add the visible ones to it, and TearDown destroys the window. Mouse input goes in
 * as Qt events. The list's callbacks append to vectors in the fixture, which the tests compare
 * with what the control itself answers.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Calendar.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TreeView.h"
#include "ui/WindowsUI_Window.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDate>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace {

// The list receives the fixture's address as callback context, so the fixture has to outlive the
// list. GoogleTest builds a new fixture for each test, so the recorded reports start empty.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = UITestSkinManager();
        ASSERT_NE(manager, nullptr);
        window = manager->CreateWindow(4000, L"", L"", L"列表测试", nullptr, 0, 0, 600, 400);
        window->Show(0);
    }
    void TearDown() override {
        manager->DestroyControl(window);
        // A widget released with deleteLater is only deleted once its event is delivered. Flushing
        // here keeps such widgets from lingering into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Row i gets the text "T" plus i, the data 100 + i, no image (-1) and the amount i * 10, so
    // row 3 holds T3, 103 and 30.00. Those values let a test recognise a row after its index has
    // moved. An empty style makes an unskinned list.
    CWindowsUI_ListView* MakeList(const std::wstring& style) {
        auto* list = manager->CreateListView(window, 4001, style, 1, 10, 10, 400, 200);
        window->AddControl(list);
        list->SetBorder(1);
        list->SetFullRowSelect(1);
        list->SetGridLines(1);
        int column = -1;
        list->InsertColumn(0, L"交易编号", 150, -1, &column);
        list->InsertColumn(1, L"金额", 80, -1, &column);
        for (int i = 0; i < 4; ++i) {
            int row = -1;
            list->InsertItem(i, L"T" + std::to_wstring(i), &row, -1, 100 + i);
            // Uses the index InsertItem reported, not the one asked for.
            list->SetItemText(row, 1, std::to_wstring(i * 10) + L".00");
        }
        // The callbacks are attached after the rows are in, so filling the list cannot leave
        // reports in the vectors.
        list->SetOnSelChange(OnSelChange, this);
        list->SetOnDoubleClick(OnDoubleClick, this);
        return list;
    }
    // Gives the point in viewport coordinates. It holds only until rows are added or deleted, so
    // callers compute it again for each click. The row must exist.
    QPoint RowCentre(CWindowsUI_ListView* list, int row) {
        auto* tree = static_cast<QTreeWidget*>(list->GetHwnd());
        return tree->visualItemRect(tree->topLevelItem(row)).center();
    }
    QWidget* Viewport(CWindowsUI_ListView* list) {
        return static_cast<QTreeWidget*>(list->GetHwnd())->viewport();
    }
    // Sends the clicks to the top-level window's handle so that Qt routes them down to the
    // viewport as it does real input. The point therefore has to be translated from viewport to
    // window coordinates first.
    void DoubleClick(CWindowsUI_ListView* list, QPoint at) {
        QWidget* top = window->GetHwnd()->window();
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           Viewport(list)->mapTo(top, at));
        QCoreApplication::processEvents();
    }
    static void OnSelChange(CWindowsUI_ListView*, int item, void* context) {
        static_cast<ListViewTest*>(context)->selected.push_back(item);
    }
    static int OnDoubleClick(CWindowsUI_ListView*, int item, void* context) {
        auto* self = static_cast<ListViewTest*>(context);
        self->doubleClicked.push_back(item);
        return self->doubleClickAnswer;
    }

    CWindowsUICtrl* manager = nullptr;
    CWindowsUI_Window* window = nullptr;
    // One entry per report, in order, so the size also tells how often the list called back.
    std::vector<int> selected;
    std::vector<int> doubleClicked;
    int doubleClickAnswer = 1;
};

} // namespace

TEST_F(ListViewTest, KeepsTheSelectionUntilItsRowIsDeletedOrTheListCleared) {
    auto* list = MakeList(L"VistaListView");
    EXPECT_EQ(list->GetSelection(), -1);
    UITestClick(Viewport(list), RowCentre(list, 1));
    ASSERT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(list->GetSelection(), 1);
    // The selected and focused row clicked again reports nothing.
    UITestClick(Viewport(list), RowCentre(list, 1));
    EXPECT_EQ(selected.size(), 1u);
    UITestClick(Viewport(list), RowCentre(list, 3));
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));

    // Losing the selection keeps the kept row.
    static_cast<QTreeWidget*>(list->GetHwnd())->clearSelection();
    EXPECT_EQ(list->GetSelection(), 3);

    // A row deleted above the kept one leaves it pointing at the same row.
    EXPECT_EQ(list->DeleteItem(0), 1);
    // Row 3 was kept. With row 0 gone the rows are T1, T2, T3, so the same row is now index 2.
    EXPECT_EQ(list->GetSelection(), 2);
    std::wstring text;
    intptr_t data = 0;
    int image = 0;
    ASSERT_EQ(list->GetItem(2, text, data, image), 1);
    EXPECT_EQ(text, L"T3");
    EXPECT_EQ(data, 103);
    EXPECT_EQ(image, -1);
    EXPECT_EQ(list->GetItemText(2, 1), L"30.00");
    EXPECT_EQ(list->DeleteItem(2), 1);
    EXPECT_EQ(list->GetSelection(), -1);

    // Only T1 and T2 are left here, and row 0 is T1. Selecting it gives Clear a kept row to
    // forget.
    UITestClick(Viewport(list), RowCentre(list, 0));
    EXPECT_EQ(list->GetSelection(), 0);
    list->Clear();
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(list->GetCount(), 0);
    // A failed GetItem also resets its outputs: text and data still held T3 and 103 from the
    // earlier call.
    EXPECT_EQ(list->GetItem(0, text, data, image), 0);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(data, 0);
    EXPECT_EQ(image, -1);
}

// Deleting the selected row leaves no row highlighted, so the row that takes its place is picked
// by a click like any other.
TEST_F(ListViewTest, DeletingTheSelectedRowLeavesNoRowHighlighted) {
    auto* list = MakeList(L"VistaListView");
    auto* tree = static_cast<QTreeWidget*>(list->GetHwnd());
    UITestClick(Viewport(list), RowCentre(list, 1));
    ASSERT_EQ(list->GetSelection(), 1);
    ASSERT_EQ(list->DeleteItem(1), 1);
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    // Both clicks report index 1. Without clearing, the vector would end as {1, 1} and the first
    // report could be taken for the second.
    selected.clear();
    // Row 1 is now the former row 2. Had the highlight moved onto it, this click would hit an
    // already selected row and might report nothing.
    UITestClick(Viewport(list), RowCentre(list, 1));
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(list->GetSelection(), 1);
}

TEST_F(ListViewTest, DoubleClickReportsTheKeptRowAndOnlyWhileOneIsKept) {
    auto* list = MakeList(L"VistaListView");
    // No row selected: no call.
    DoubleClick(list, RowCentre(list, 2));
    // The double click's first press selected row 2, which the double click then reports.
    ASSERT_EQ(doubleClicked, std::vector<int>{2});
    // Five pixels above the viewport's bottom edge, which must lie below the last of the four rows
    // for the point to count as empty.
    const QPoint empty(50, Viewport(list)->height() - 5);
    DoubleClick(list, empty);
    EXPECT_EQ(doubleClicked, (std::vector<int>{2, 2})) << "the empty area reports the kept row";

    list->DeleteItem(2);
    DoubleClick(list, empty);
    EXPECT_EQ(doubleClicked.size(), 2u) << "the kept row was deleted";

    // An unskinned list view reports no double clicks.
    window->RemoveControl(list);
    // The list leaves the window before it is destroyed, the reverse of the order in MakeList,
    // which then builds a second list with the same id and position.
    manager->DestroyControl(list);
    doubleClicked.clear();
    auto* plain = MakeList(L"");
    UITestClick(Viewport(plain), RowCentre(plain, 0));
    DoubleClick(plain, RowCentre(plain, 0));
    EXPECT_TRUE(doubleClicked.empty());
}

TEST_F(ListViewTest, ColumnsInsertedBetweenKeepTheRowsTextsInPlace) {
    auto* list = MakeList(L"VistaListView");
    int column = -1;
    ASSERT_EQ(list->InsertColumn(1, L"状态", 60, -1, &column), 1);
    // The new column takes index 1 and pushes the amounts to column 2, so row 1 keeps its 10.00
    // there and has an empty text in the new column.
    EXPECT_EQ(column, 1);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 2), L"10.00");
    EXPECT_EQ(list->GetItemText(1, 1), L"");
    // Index 9 lies past the three existing columns. The column is appended instead of refused, and
    // the output tells the index it really got, 3.
    ASSERT_EQ(list->InsertColumn(9, L"备注", 60, -1, &column), 1);
    EXPECT_EQ(column, 3);

    auto* images = manager->CreateImageList(4002, L"VistaImageList", 16, 16, 0, 10);
    // 48 pixels cut into cells 16 wide give three images, with indices 0 to 2, so the image 2 used
    // for the inserted row is the last one.
    QImage strip(48, 16, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    int first = -1;
    ASSERT_EQ(images->AddBitmap(strip, &first), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(images->GetImageCount(), 3);
    ASSERT_EQ(list->SetImageList(images, 1), 1);
    int row = -1;
    ASSERT_EQ(list->InsertItem(0, L"有图", &row, 2, 7), 1);
    std::wstring text;
    intptr_t data = 0;
    int image = -1;
    list->GetItem(0, text, data, image);
    EXPECT_EQ(image, 2);
    EXPECT_EQ(list->GetItemText(0, 0), L"有图");
    // The list refers to the image list, so it is destroyed first.
    window->RemoveControl(list);
    manager->DestroyControl(list);
    manager->DestroyControl(images);
}

TEST_F(ListViewTest, TreeViewIsVisibleFromCreationAndKeepsItsColourUntilEnabled) {
    auto* tree = manager->CreateTreeView(window, 4010, L"VistaTreeView", 420, 10, 150, 200);
    // Checked before AddControl, so creation alone must have shown the tree. isHidden looks at the
    // control's own state and not at whether its window is on screen.
    EXPECT_FALSE(tree->GetHwnd()->isHidden());
    window->AddControl(tree);
    HTREEITEM root = nullptr;
    ASSERT_EQ(tree->InsertItem(nullptr, L"商户", 0, &root, -1, -1, 1), 1);
    HTREEITEM child = nullptr;
    ASSERT_EQ(tree->InsertItem(root, L"产品", 0, &child, -1, -1, 2), 1);
    // The third argument 1 places the item ahead of the existing root item. The total of 3 below
    // counts the nested child too.
    ASSERT_EQ(tree->InsertItem(nullptr, L"首位", 1, &child, -1, -1, 3), 1);
    EXPECT_EQ(static_cast<QTreeWidget*>(tree->GetHwnd())->topLevelItem(0)->text(0), QStringLiteral("首位"));
    EXPECT_EQ(tree->GetItemCount(), 3);
    const QColor before = tree->GetHwnd()->palette().color(QPalette::Base);
    // The colour is only remembered here; the palette takes it over when SetBackColorEnabled(1) is
    // called.
    tree->SetBackColor(RGB(255, 0, 0));
    EXPECT_EQ(tree->GetHwnd()->palette().color(QPalette::Base), before);
    tree->SetBackColorEnabled(1);
    EXPECT_EQ(tree->GetHwnd()->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(tree->Clear(), 1);
    EXPECT_EQ(tree->GetItemCount(), 0);
}

TEST_F(ListViewTest, ProgressPositionIsClampedAndDrawnFromTheSkin) {
    auto* bar = manager->CreateProgress(window, 4020, L"BlueProgress", 100, 50, 10, 250, 200, 12);
    window->AddControl(bar);
    EXPECT_EQ(bar->GetPos(), 50);
    // The filled width is the position's share of the range: 50 of 100 over 200 pixels gives 100.
    // A position of 250 is held at 100 and fills all 200, and -5 is held at 0 and fills none.
    EXPECT_EQ(bar->GetFilledWidth(200), 100);
    bar->SetPos(250);
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_EQ(bar->GetFilledWidth(200), 200);
    bar->SetPos(-5);
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_EQ(bar->GetFilledWidth(200), 0);
    const QImage shown = bar->GetHwnd()->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(200, 12));
}

TEST_F(ListViewTest, AWorkerThreadDrivesTheProgressBarAndItsLabel) {
    // The loading window's job reports its steps from its own thread.
    auto* bar = manager->CreateProgress(window, 4021, L"BlueProgress", 100, 50, 10, 250, 200, 12);
    window->AddControl(bar);
    auto* label = manager->CreateLabel(window, 4022, L"VistaLabel", L"", 10, 270, 200, 20);
    window->AddControl(label);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int step = 0; step <= 100; step += 25) {
            bar->SetPos(step);
            label->SetText(L"正在加载商户数据 " + std::to_wstring(step) + L"%");
        }
        done = true;
    });
    // Waiting comes before the join because a bare join would block this thread, and a worker call
    // that needs it could then never finish.
    const bool finished = UITestWaitFor([&] { return done.load(); }, 10000);
    // Joined before the assertion, which returns from the test on failure: destroying a joinable
    // std::thread ends the program, and the worker uses locals by reference.
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_EQ(label->GetText(), L"正在加载商户数据 100%");
}

TEST_F(ListViewTest, CalendarAnswersTodayUntilADayIsSet) {
    auto* calendar = manager->CreateCalendar(window, 4030, L"VistaCalendar", 10, 10, 250, 200);
    window->AddControl(calendar);
    int year = 0, month = 0, day = 0;
    ASSERT_EQ(calendar->GetDate(&year, &month, &day), 1);
    EXPECT_EQ(QDate(year, month, day), QDate::currentDate());
    // February 2021 has 28 days, so the 30th is refused. The next call passes the 29th because
    // 2020 is a leap year.
    EXPECT_EQ(calendar->SetDate(2021, 2, 30), 0);
    ASSERT_EQ(calendar->SetDate(2020, 2, 29), 1);
    calendar->GetDate(&year, &month, &day);
    EXPECT_EQ(QDate(year, month, day), QDate(2020, 2, 29));
}

TEST_F(ListViewTest, PictureReportsItsRealLoadResultAndOneClickPerPair) {
    auto* picture = manager->CreateImage(window, 4040, L"VistaImage", 1, 300, 250, 80, 25);
    window->AddControl(picture);
    int clicks = 0;
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through the context argument.
    picture->SetOnClick(
        [](CWindowsUI_Image*, void* context) {
            ++*static_cast<int*>(context);
            return 0;
        },
        &clicks);
    EXPECT_EQ(picture->LoadFromFile(L"/nonexistent/VERIFYCODE.PNG"), 0);
    // GetSource follows what is shown: 0 for nothing, 1 for a loaded file, 2 for a part of the
    // skin atlas, and 0 again after Clear.
    EXPECT_EQ(picture->GetSource(), 0);

    CTempFolder folder("picture");
    QImage image(80, 25, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const auto file = folder / "VERIFYCODE.PNG";
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    EXPECT_EQ(picture->LoadFromFile(file.wstring()), 1);
    EXPECT_EQ(picture->GetSource(), 1);
    const QImage shown = picture->GetHwnd()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(40, 12), QColor(Qt::blue));

    UITestClick(picture->GetHwnd());
    EXPECT_EQ(clicks, 1);
    QWidget* top = window->GetHwnd()->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       picture->GetHwnd()->mapTo(top, picture->GetHwnd()->rect().center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 2) << "a quick pair of clicks is one click";

    EXPECT_EQ(picture->SetSkinRect(0, 0, 10, 10), 1);
    EXPECT_EQ(picture->GetSource(), 2);
    EXPECT_EQ(picture->Clear(), 1);
    EXPECT_EQ(picture->GetSource(), 0);
    EXPECT_NE(manager->GetSkinImage(), nullptr) << "the atlas stays the manager's";
}
