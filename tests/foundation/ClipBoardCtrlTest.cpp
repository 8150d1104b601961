/*
 * Checks that CClipBoardCtrl passes text on only between a successful Open and Close, and that one
 * object at a time can hold the clipboard. The fixture installs an in-memory provider, so the
 * tests read back what arrived without touching the system clipboard.
 */
#include "foundation/ClipBoardCtrl.h"
#include "platform/ClipboardProvider.h"

#include <gtest/gtest.h>

namespace {

class ClipBoardCtrlTest : public ::testing::Test {
protected:
    ClipBoardCtrlTest() { SetClipboardProvider(&m_clipboard); }
    // The provider is a member of the fixture, so the global pointer must be reset before the
    // member is destroyed.
    ~ClipBoardCtrlTest() override { SetClipboardProvider(nullptr); }

    CMemoryClipboardProvider m_clipboard;
};

} // namespace

TEST_F(ClipBoardCtrlTest, PutsTextOnlyBetweenOpenAndClose) {
    CClipBoardCtrl clip;
    EXPECT_EQ(0, clip.Open()) << "not initialised";
    EXPECT_EQ(0, clip.Close());
    ASSERT_EQ(1, clip.Init(nullptr));
    EXPECT_EQ(0, clip.SetText(L"ignored")) << "not open";
    // The refused call must not have reached the provider at all.
    EXPECT_EQ(0, m_clipboard.GetSetCount());

    ASSERT_EQ(1, clip.Open());
    EXPECT_EQ(1, clip.SetText(L"商户号 2088-0001"));
    EXPECT_EQ(1, clip.Close());
    EXPECT_EQ(L"商户号 2088-0001", m_clipboard.GetText());
    EXPECT_EQ(0, m_clipboard.IsOpen());
    EXPECT_EQ(0, clip.SetText(L"after close"));
    EXPECT_EQ(L"商户号 2088-0001", m_clipboard.GetText());
    EXPECT_EQ(1, clip.Uninit());
    EXPECT_EQ(0, clip.Open());
}

TEST_F(ClipBoardCtrlTest, OneOwnerAtATimeAndNothingWithoutAProvider) {
    CClipBoardCtrl first;
    CClipBoardCtrl second;
    int window = 0;
    first.Init(&window);
    second.Init(nullptr);
    ASSERT_EQ(1, first.Open());
    EXPECT_EQ(0, second.Open()) << "the clipboard is held by the first owner";
    EXPECT_EQ(0, second.SetText(L"x"));
    EXPECT_EQ(1, first.Close());
    // The object that was turned away can open later without another Init.
    EXPECT_EQ(1, second.Open());
    EXPECT_EQ(1, second.Close());

    SetClipboardProvider(nullptr);
    // Removing the provider also affects objects that were initialised while it was set.
    EXPECT_EQ(0, first.Open());
    EXPECT_EQ(0, first.SetText(L"x"));
}
