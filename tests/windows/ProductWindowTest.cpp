/*
 * Drives the product management window through its controls and compares the message boxes, the
 * shown texts and the records that reach the test cloud. A test seeds merchants and products
 * first, then hands its steps to WhileShown, which runs them while the window is up and closes it
 * at the end. The steps find controls by numeric id or by caption and act on them with the UITest
 * helpers. Request counts and stored records back up the messages, so a window that merely reports
 * success does not pass.
 */
#include "windows/merchant/ProductWindow.h"

#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// GoogleTest builds a new fixture object for each test, so the window member starts fresh and no
// selection carries over.
class ProductWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before mainWindow is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        // Runs even when SetUp stopped early, since GoogleTest calls TearDown after a fatal
        // failure too. The window goes first because it was initialised on mainWindow, which comes
        // from the base fixture.
        window.Uninit();
        CWindowFixture::TearDown();
    }
    // The steps are registered before Show because they run while Show is still in progress;
    // closing the window at their end lets Show return. A failed ASSERT inside the steps leaves
    // only their lambda, so the close still happens.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    template <class T> T* Control(int id) { return UITestFind<T>(window.GetWindow(), id); }
    CWindowsUI_ComboBox* Merchants() { return Control<CWindowsUI_ComboBox>(6405); }
    CWindowsUI_ListBox* Products() { return Control<CWindowsUI_ListBox>(6407); }
    CWindowsUI_TextEdit* Edit(int id) { return Control<CWindowsUI_TextEdit>(id); }
    CWindowsUI_TextEdit* MerchantId() { return Edit(6409); }
    CWindowsUI_TextEdit* ProductId() { return Edit(6411); }
    CWindowsUI_TextEdit* Name() { return Edit(6413); }
    CWindowsUI_TextArea* Desc() { return Control<CWindowsUI_TextArea>(6415); }
    CWindowsUI_TextEdit* Price() { return Edit(6417); }
    CWindowsUI_Button* Button(const wchar_t* text) {
        return UITestFind<CWindowsUI_Button>(window.GetWindow(), text);
    }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }
    // Reads the stored product back from the cloud. Using [] on the result gives an empty string
    // for a field that is not there, so a missing record fails the comparison; at() throws
    // instead.
    std::map<std::wstring, std::wstring> Record(const std::wstring& productID) {
        std::map<std::wstring, std::wstring> fields;
        cloud.GetRecord(L"Product", productID, fields);
        return fields;
    }

    CProductWindow window;
};

TEST_F(ProductWindowTest, WithoutMerchantsEveryButtonAsksForOne) {
    WhileShown([&] {
        EXPECT_TRUE(UITestGetRows(Merchants()).empty());
        for (const wchar_t* button : {L"添加产品", L"修改产品", L"删除产品"}) {
            // Without the clear, the message from the previous button would satisfy the check for
            // the next one.
            services.messageBoxes.Clear();
            UITestClick(Button(button));
            EXPECT_EQ(LastBox(), L"请选择要编辑的商户!");
        }
    });
    EXPECT_EQ(window.GetWindow()->GetState().caption, L"产品管理");
    EXPECT_EQ(Name()->GetMaxLength(), 40);
    EXPECT_EQ(Desc()->GetMaxLength(), 180);
}

// The checks in order, the price cases among them; nothing goes to the cloud until all pass.
TEST_F(ProductWindowTest, ChecksAndPrices) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    struct Case {
        std::wstring name, desc, price;
        std::wstring message;
    };
    const std::wstring badPrice = L"请输入正确的产品价格,以人民币元为单位";
    // Rows follow the order of the checks: a row fills in what the rows above it lacked and stops
    // at the next check. The price rows fix the limits: 0.09 is refused, while 0.1 in the last row
    // gets as far as the status check. A dot needs digits on both sides, and a sign or a unit is
    // refused.
    const std::vector<Case> cases = {
        {L"", L"说明", L"1", L"请输入产品名称!"},
        {L"笔\U0001F58A", L"说明", L"1", L"产品名称不允许使用字符:\U0001F58A"},
        {L"笔", L"", L"1", L"请输入产品描述!"},
        {L"笔", L"说明", L"", L"请输入产品价格!"},
        {L"笔", L"说明", L"0.09", badPrice},
        {L"笔", L"说明", L"1.", badPrice},
        {L"笔", L"说明", L".5", badPrice},
        {L"笔", L"说明", L"1.2.3", badPrice},
        {L"笔", L"说明", L"-1", badPrice},
        {L"笔", L"说明", L"12元", badPrice},
        {L"select", L"说明", L"0.1", L"请设置产品发布状态"},
    };
    // Taken after seeding, so later counts are compared with this number and not with zero.
    const int adds = Requests(30);
    WhileShown([&] {
        ASSERT_EQ(UITestPickItem(Merchants(), 0), 1);
        EXPECT_EQ(UITestGetText(MerchantId()), merchantID);
        EXPECT_TRUE(UITestGetRows(Products()).empty());
        for (const Case& c : cases) {
            Name()->SetText(c.name);
            Desc()->SetText(c.desc);
            Price()->SetText(c.price);
            services.messageBoxes.Clear();
            UITestClick(Button(L"添加产品"));
            EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.price);
        }
        EXPECT_EQ(Requests(30), adds);
        // 0.1 and 12 pass (names are not checked against the keyword list).
        UITestSetCheck(UITestFindControl(window.GetWindow(), L"上架"), 1);
        // The fields still hold the last row, select with price 0.1, so the status was all that
        // was missing for this click to succeed.
        UITestClick(Button(L"添加产品"));
        EXPECT_EQ(LastBox(), L"产品添加成功!");
        EXPECT_EQ(UITestGetText(Products()), L"select") << "the new product is selected";
        EXPECT_EQ(UITestGetText(Price()), L"0.1") << "the fields keep what was typed";
        const std::wstring firstID = UITestGetText(ProductId());
        EXPECT_EQ(Record(firstID)[L"ProductPrice"], L"0.1");
        // No step sets this field; it is stored as the text NULL, not as an empty string.
        EXPECT_EQ(Record(firstID)[L"ProductParam"], L"NULL");
        EXPECT_EQ(Record(firstID)[L"ProductStatus"], L"true");
        UITestType(Name(), L"笔记本");
        UITestType(Price(), L"12");
        // The status options are stored as text: 上架 gave true above, 下架 gives false here.
        UITestSetCheck(UITestFindControl(window.GetWindow(), L"下架"), 1);
        UITestClick(Button(L"添加产品"));
        EXPECT_EQ(LastBox(), L"产品添加成功!");
        const auto record = Record(UITestGetText(ProductId()));
        EXPECT_EQ(record.at(L"ProductName"), L"笔记本");
        EXPECT_EQ(record.at(L"ProductPrice"), L"12");
        EXPECT_EQ(record.at(L"ProductStatus"), L"false");
    });
    EXPECT_EQ(Requests(30), adds + 2);
}

// A stored price with two decimals is shown with them, so a modify that leaves it keeps it; after a
// modify nothing is selected. Delete asks first.
TEST_F(ProductWindowTest, ModifyKeepsThePriceAndDeleteAsks) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    // 12.35 has no exact float form, so the text 12.35 expected below shows that the price is
    // rounded when it becomes text.
    const std::wstring first = SeedProduct(merchantID, L"复印纸", 12.35f);
    SeedProduct(merchantID, L"文件夹", 6.5f);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(UITestGetRows(Products()).size(), 2u);
        services.messageBoxes.Clear();
        UITestClick(Button(L"修改产品"));
        EXPECT_EQ(LastBox(), L"请选择要修改的产品!");

        UITestPickItem(Products(), 0);
        EXPECT_EQ(UITestGetText(ProductId()), first);
        EXPECT_EQ(UITestGetText(Price()), L"12.35");
        EXPECT_EQ(UITestGetCheck(UITestFindControl(window.GetWindow(), L"上架")), 1);
        UITestType(Name(), L"A4复印纸");
        UITestClick(Button(L"修改产品"));
        EXPECT_EQ(LastBox(), L"产品修改成功!");
        EXPECT_EQ(UITestGetRows(Products())[0][0], L"A4复印纸");
        EXPECT_EQ(Record(first)[L"ProductName"], L"A4复印纸");
        EXPECT_EQ(Record(first)[L"ProductPrice"], L"12.35");
        UITestClick(Button(L"修改产品"));
        EXPECT_EQ(LastBox(), L"请选择要修改的产品!");

        // Command 31 is the modify request. It is answered with result 13, whose text follows the
        // window's own message, and the row must keep the name the cloud still holds.
        FailCommand(31, 13);
        UITestPickItem(Products(), 0);
        UITestType(Name(), L"不会保存");
        UITestClick(Button(L"修改产品"));
        EXPECT_EQ(LastBox(), L"产品修改失败!" + CNetProtocol_TessmorServer::GetResultText(13));
        EXPECT_EQ(UITestGetRows(Products())[0][0], L"A4复印纸");
        StopFailing();

        // Row 1 is 文件夹, so the record that survives the delete is the modified one.
        UITestPickItem(Products(), 1);
        // The answer is set up before the click because the question comes up during it.
        services.messageBoxes.Expect(L"您确定要删除该产品吗?", IDNO);
        UITestClick(Button(L"删除产品"));
        EXPECT_EQ(UITestGetRows(Products()).size(), 2u);
        services.messageBoxes.Expect(L"您确定要删除该产品吗?", IDYES);
        UITestClick(Button(L"删除产品"));
        EXPECT_EQ(LastBox(), L"产品删除成功!");
        EXPECT_EQ(UITestGetRows(Products()).size(), 1u);
        // The delete empties the product fields but leaves the merchant chosen.
        EXPECT_EQ(UITestGetText(Name()), L"");
        EXPECT_EQ(UITestGetText(MerchantId()), merchantID);
    });
    EXPECT_EQ(cloud.RecordCount(L"Product"), 1);
    // One request for two clicks: the one answered with IDNO sent nothing.
    EXPECT_EQ(Requests(32), 1);
}

TEST_F(ProductWindowTest, ServiceLockLeavesBrowsing) {
    CMerchantTestSettings settings;
    ASSERT_EQ(settings.Open(), 1);
    ASSERT_EQ(settings.StartLockedService(), 1);
    objects.m_pTessmorService = &settings.service;
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedProduct(merchantID, L"复印纸", 12.5f);
    WhileShown([&] {
        EXPECT_TRUE(Control<CWindowsUI_Label>(6421)->GetHwnd()->isVisible());
        // A result of 0 means the button did not take the click.
        for (const wchar_t* button : {L"添加产品", L"修改产品", L"删除产品"})
            EXPECT_EQ(UITestClick(Button(button)), 0);
        UITestPickItem(Merchants(), 0);
        UITestPickItem(Products(), 0);
        EXPECT_EQ(UITestGetText(Name()), L"复印纸");
    });
    // settings is local to this test and is destroyed before TearDown runs, so the pointer is
    // cleared while its target still exists.
    objects.m_pTessmorService = nullptr;
}

} // namespace
