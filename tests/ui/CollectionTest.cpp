#include "tests/support/ui/UITestMain.h"
#include "tests/ui/TestControls.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

namespace {

CTestButton* MakeButton(CWindowsUI_Window* window, int id) {
    auto* button = new CTestButton();
    button->Create(id, window->GetHwnd(), L"b", 0, 0, 50, 20);
    return button;
}

} // namespace

TEST(Collection, ChildrenStackAndTabInTheOrderAddedAndStayHiddenUntilAdded) {
    CWindowsUICtrl* manager = UITestSkinManager();
    ASSERT_NE(manager, nullptr);
    CWindowsUI_Window* window = manager->CreateWindow(1, L"", L"", L"w", nullptr, 0, 0, 300, 200);
    CTestButton* a = MakeButton(window, 1);
    CTestButton* b = MakeButton(window, 2);
    CTestButton* c = MakeButton(window, 3);
    CTestButton* never = MakeButton(window, 4);
    window->AddControl(a);
    window->AddControl(b);
    window->AddControl(c);
    window->Show(0);
    EXPECT_FALSE(never->GetHwnd()->isVisible());
    EXPECT_TRUE(a->GetHwnd()->isVisible());
    // Qt lists children bottom to top.
    const QObjectList children = window->GetHwnd()->children();
    const int ia = int(children.indexOf(a->GetHwnd())), ib = int(children.indexOf(b->GetHwnd())),
              ic = int(children.indexOf(c->GetHwnd()));
    EXPECT_GT(ia, ib);
    EXPECT_GT(ib, ic);
    EXPECT_EQ(a->GetHwnd()->nextInFocusChain(), b->GetHwnd());
    EXPECT_EQ(b->GetHwnd()->nextInFocusChain(), c->GetHwnd());
    window->Close();
    never->Destroy();
    delete never;
    manager->DestroyControl(window);
}

TEST(Collection, RemoveByIdUncheckGroupRoutingAndOwnership) {
    CWindowsUICtrl* manager = UITestSkinManager();
    ASSERT_NE(manager, nullptr);
    CWindowsUI_Window* window = manager->CreateWindow(1, L"", L"", L"w", nullptr, 0, 0, 300, 200);
    CTestButton* a = MakeButton(window, 1);
    CTestButton* b = MakeButton(window, 2);
    window->AddControl(a);
    window->AddControl(b);

    // A stranger with b's id takes b out, not itself; one with no match is detached and gives 0.
    CTestButton* twin = MakeButton(window, 2);
    EXPECT_EQ(window->RemoveControl(twin), 1);
    EXPECT_EQ(window->GetControlCount(), 1);
    EXPECT_EQ(b->GetHwnd()->parentWidget(), nullptr);
    CTestButton* stranger = MakeButton(window, 9);
    EXPECT_EQ(window->RemoveControl(stranger), 0);
    EXPECT_EQ(window->GetControlCount(), 1);

    // Option buttons of the group are unchecked; others and other groups are not touched.
    CTestButton* option1 = MakeButton(window, 11);
    option1->SetKind(L"OptionButton");
    option1->GetHwnd()->setProperty("WindowsUIGroupId", 2);
    CTestButton* option0 = MakeButton(window, 12);
    option0->SetKind(L"OptionButton");
    window->AddControl(option1);
    window->AddControl(option0);
    EXPECT_EQ(window->UncheckGroup(2), 1);
    EXPECT_EQ(option1->checked, BST_UNCHECKED);
    EXPECT_EQ(option0->checked, -1);
    EXPECT_EQ(a->checked, -1);

    // A notification reaches the child it names and the parent answers with the child's answer.
    NMHDR header;
    header.hwndFrom = a->GetHwnd();
    header.idFrom = 1;
    header.code = -12345;
    EXPECT_EQ(UINotifyParent(a, WM_NOTIFY, 1, LPARAM(&header)), 77);

    // Destroying the window deletes its children; the removed one stays alive.
    QPointer<QWidget> aWidget(a->GetHwnd());
    manager->DestroyControl(window);
    EXPECT_TRUE(aWidget.isNull());
    EXPECT_NE(b->GetHwnd(), nullptr);
    for (CTestButton* left : {b, twin, stranger}) {
        left->Destroy();
        delete left;
    }
}
