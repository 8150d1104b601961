// The feedback request's target: the cause list, the encoding of the contact and the signature.
// The expected digests were computed apart from this code (Python's hashlib).
#include "uninstall/UnInstallProcessCtrl.h"

#include <gtest/gtest.h>

namespace {

const wchar_t* const kSign = L"brisqpay_delsoft_sign";
const wchar_t* const kPlaceholder = L"QQ/电话,希望能与您联系!";
const wchar_t* const kEncodedPlaceholder =
    L"QQ%2F%E7%94%B5%E8%AF%9D%2C%E5%B8%8C%E6%9C%9B%E8%83%BD%E4%B8%8E%E6%82%A8%E8%81%94%E7%B3%BB%21";

TEST(FeedbackTest, CauseListsTheTickedBoxes) {
    EXPECT_EQ(CUnInstallProcessCtrl::BuildCauseText({}), L"");
    EXPECT_EQ(CUnInstallProcessCtrl::BuildCauseText({2, 5}), L"2,5");
    EXPECT_EQ(CUnInstallProcessCtrl::BuildCauseText({1, 3, 5}), L"1,3,5");
    EXPECT_EQ(CUnInstallProcessCtrl::BuildCauseText({4}), L"4");
}

TEST(FeedbackTest, TargetCarriesTheEncodedContactAndTheSignature) {
    std::wstring target;
    // No box ticked, the field untouched: still sent, with the placeholder.
    ASSERT_EQ(
        CUnInstallProcessCtrl::BuildFeedbackTarget(L"uninstall_tests", L"", kPlaceholder, kSign, target), 1);
    EXPECT_EQ(
        target,
        std::wstring(L"ios/datacenter.php?function=delsoft&type=uninstall_tests&cause=&content=&contact=") +
            kEncodedPlaceholder + L"&signs=daf0bb576dade2bd1d158003562d7a02");

    ASSERT_EQ(CUnInstallProcessCtrl::BuildFeedbackTarget(L"uninstall_tests", L"1,3,5", L"   ", kSign, target),
              1);
    EXPECT_EQ(
        target,
        L"ios/datacenter.php?function=delsoft&type=uninstall_tests&cause=1,3,5&content=&contact=%20%20%20"
        L"&signs=d8f271d632eeba69ae3e9f6b595cc81a");

    // The signature covers type and cause only.
    std::wstring other;
    ASSERT_EQ(
        CUnInstallProcessCtrl::BuildFeedbackTarget(L"uninstall_tests", L"1,3,5", L"a@b.cn", kSign, other), 1);
    EXPECT_EQ(target.substr(target.find(L"&signs=")), other.substr(other.find(L"&signs=")));

    // Characters that would split the query are encoded wherever they come from.
    ASSERT_EQ(CUnInstallProcessCtrl::BuildFeedbackTarget(L"UnInstall", L"2", L"a&b=c+d", kSign, target), 1);
    EXPECT_NE(target.find(L"&contact=a%26b%3Dc%2Bd&"), std::wstring::npos);
}

TEST(FeedbackTest, AnOverLongTargetIsRefusedNotCut) {
    std::wstring target = L"unchanged";
    const std::wstring longContact(40, L'电'); // 9 characters each once encoded
    EXPECT_EQ(
        CUnInstallProcessCtrl::BuildFeedbackTarget(L"UnInstall", L"1,2,3,4,5", longContact, kSign, target),
        0);
    EXPECT_TRUE(target.empty());
    // Right at the limit it still goes.
    const std::wstring base =
        L"ios/datacenter.php?function=delsoft&type=UnInstall&cause=1&content=&contact=&signs=" +
        std::wstring(32, L'0');
    const std::wstring fits(254 - base.size(), L'x');
    ASSERT_EQ(CUnInstallProcessCtrl::BuildFeedbackTarget(L"UnInstall", L"1", fits, kSign, target), 1);
    EXPECT_EQ(target.size(), 254u);
    EXPECT_EQ(CUnInstallProcessCtrl::BuildFeedbackTarget(L"UnInstall", L"1", fits + L"x", kSign, target), 0);
}

} // namespace
