/*
 * Drives the suggestion window through its controls while it is shown, then checks the message
 * boxes and the requests the console's operator received. Show does not return until the window
 * closes, so RunShown registers its steps first and they run from inside Show. Suggestions stops
 * the operator to get at what was sent, so it belongs after the last submit. The account is logged
 * in before Init because its mobile and id are expected in the form and the request.
 */
#include "windows/settings/SuggestWindow.h"

#include "foundation/TextHelpers.h"
#include "tests/windows/SettingsWindowTest.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <functional>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr int kTypeId = 34505;
constexpr int kTitleId = 34507;
constexpr int kContentId = 34509;
constexpr int kContactId = 34511;

class SuggestWindowTest : public CSettingsWindowTest {
protected:
    bool NeedsOperator() const override { return true; }
    void SetUp() override {
        CSettingsWindowTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so its failure has to be noticed
        // here before the base's objects are used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(LoginAccount(), 1);
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        CSettingsWindowTest::TearDown();
    }
    CWindowsUI_UIControl* Control(int id) { return UITestFindControl(window.GetWindow(), id); }
    void Fill(const std::wstring& title, const std::wstring& content) {
        EXPECT_EQ(UITestType(Control(kTitleId), title), 1);
        EXPECT_EQ(UITestType(Control(kContentId), content), 1);
    }
    void Submit() { EXPECT_EQ(UITestClick(UITestFindControl(window.GetWindow(), L"提交建议")), 1); }
    void RunShown(std::function<void()> steps) {
        // Capturing by reference holds because Show runs the lambda before RunShown returns. A
        // successful submit hides the window itself, so the close is only for steps that leave it
        // open.
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            if (window.GetWindow()->GetFrameWidget()->isVisible())
                UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    std::vector<CConsoleFixture::Request> Suggestions() {
        std::vector<CConsoleFixture::Request> found;
        for (const auto& request : console->StopOperator())
            if (request.server == "support" && request.command == 6)
                found.push_back(request);
        return found;
    }
    CSuggestWindow window;
};

TEST_F(SuggestWindowTest, FirstShowSendsTheFirstTypeAndTheAccountsMobile) {
    RunShown([&] {
        EXPECT_EQ(UITestGetText(Control(kTypeId)), L"功能需求");
        EXPECT_EQ(UITestGetText(Control(kContactId)), CConsoleFixture::kMobile);
        Fill(L"希望增加导出", L"交易记录导出希望支持更多格式");
        Submit();
        EXPECT_EQ(services.messageBoxes.LastText(), L"您的意见与建议已经成功提交!");
        EXPECT_FALSE(window.GetWindow()->GetFrameWidget()->isVisible());
    });
    const auto sent = Suggestions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("NetWorkService"), "6");
    // The preselected first item goes out as 4: the number belongs to the item and is not its
    // position in the list.
    EXPECT_EQ(sent[0].Field("SupportServer_SuggestType"), "4");
    EXPECT_EQ(sent[0].Field("ServiceSuggestTitle"), "希望增加导出");
    EXPECT_EQ(sent[0].Field("ServiceSuggestDesc"), "交易记录导出希望支持更多格式");
    EXPECT_EQ(sent[0].Field("ServiceSuggestContact"), WideToUtf8(CConsoleFixture::kMobile));
    EXPECT_EQ(sent[0].Field("ServiceSuggestVersion"), BRISQ_PRODUCT_VERSION);
    EXPECT_EQ(sent[0].Field("ServiceSuggestAccountID"), std::to_string(user.GetUserAccountID()));
}

TEST_F(SuggestWindowTest, AfterACloseTheTypeMustBeChosenAgainAndEachItemSendsItsNumber) {
    RunShown([] {}); // closed once: the type selection is gone
    const std::vector<std::pair<std::wstring, std::string>> types = {
        {L"稳定方面", "3"}, {L"易用方面", "2"}, {L"美观方面", "1"},
        {L"创新方面", "5"}, {L"不足之处", "6"}, {L"其他", "0"},
    };
    RunShown([&] {
        EXPECT_EQ(UITestGetText(Control(kTypeId)), L"");
        Fill(L"标题", L"内容");
        Submit();
        EXPECT_EQ(services.messageBoxes.LastText(), L"请选择意见建议类型!");
        UITestPickItem(Control(kTypeId), L"其他");
        UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), kTitleId)->SetText(L"");
        Submit();
        EXPECT_EQ(services.messageBoxes.LastText(), L"请输入意见建议标题!");
        Fill(L"标题", L"内容");
        UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), kContactId)->SetText(L"");
        Submit();
        EXPECT_EQ(services.messageBoxes.LastText(), L"请输入您的联系方式!");
        // A character code page 936 cannot carry is refused, not sent emptied.
        EXPECT_EQ(UITestType(Control(kContactId), L"微信\U0001F600"), 1);
        Submit();
        EXPECT_EQ(services.messageBoxes.LastText(), L"您的联系方式包含无法识别的字符!");
    });
    // No contact is entered here although the run above left unusable text in it, so these submits
    // also depend on the reopened window holding a valid contact again.
    for (const auto& [text, number] : types) {
        RunShown([&] {
            UITestPickItem(Control(kTypeId), text);
            Fill(L"标题", L"内容");
            Submit();
            EXPECT_EQ(services.messageBoxes.LastText(), L"您的意见与建议已经成功提交!");
        });
    }
    const auto sent = Suggestions();
    // The four refused submits above must have sent nothing, or the count would exceed six. It is
    // asserted because the loop indexes sent by types.
    ASSERT_EQ(sent.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(sent[i].Field("SupportServer_SuggestType"), types[i].second) << i;
}

TEST_F(SuggestWindowTest, AnUnreachableServerKeepsTheWindowAndItsInput) {
    // The account is logged in already, so only the submit meets the missing server. On this first
    // show the preselected type passes its check, which is why Fill is enough.
    console->StopOperator();
    RunShown([&] {
        Fill(L"标题", L"内容");
        Submit();
        EXPECT_EQ(services.messageBoxes.LastText(), L"意见与建议提交失败!网络连接失败!");
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());
        EXPECT_EQ(UITestGetText(Control(kTitleId)), L"标题");
    });
    CSuggestWindow other;
    // A window that was never initialised reports 0 from Show.
    EXPECT_EQ(other.Show(), 0);
}

} // namespace
