// The remover's window toolkit: the picture archive, the layout builder, option groups and
// notifications, over the skin the program carries.
#include "tests/support/TempFolder.h"

#include "foundation/TextHelpers.h"
#include "uninstall/MainWindow.h"
#include "uninstall/SkinArchive.h"
#include "uninstall/SkinButtonUI.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/SkinDialogBuilderUI.h"
#include "uninstall/SkinOptionUI.h"
#include "uninstall/SkinPaintManagerUI.h"
#include "uninstall/UnInstallHooks.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Loads one carried resource and checks that the size reported through the out parameter matches
// the bytes delivered. The checks are EXPECT because ASSERT needs a function that returns void, so
// a failed load is recorded and the caller still goes on with whatever the string holds.
std::string Resource(int id) {
    int size = 0;
    std::string bytes;
    EXPECT_EQ(LoadResourceById(size, id, bytes), 1);
    EXPECT_EQ(size, static_cast<int>(bytes.size()));
    return bytes;
}

TEST(SkinArchiveTest, ReadsTheCarriedPicturesAndRefusesDamage) {
    const std::string zip = Resource(130);
    CSkinArchive archive;
    ASSERT_EQ(archive.Open(zip), 1);
    std::string bytes;
    // The picture is compared with its source file, so the packed archive and the skin folder in
    // the source tree have to stay in step.
    ASSERT_EQ(archive.ReadEntry("Skin/Banner1.png", bytes), 1);
    EXPECT_EQ(bytes, ReadFileBytes(SourcePath("uninstall/skin/Skin/Banner1.png")));
    EXPECT_EQ(archive.ReadEntry("Skin/Missing.png", bytes), 0);
    // The string still held the banner from the read before, so this shows that a failed read
    // empties the caller's buffer instead of leaving old bytes in it.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(archive.ReadEntry("skin/banner1.png", bytes), 0); // names keep their letter case

    // A changed byte inside the compressed data fails the entry's check.
    std::string damaged = zip;
    // The first match is the name in the entry's own header, since a zip file keeps its directory
    // at the end. The name has 16 characters, so the changed byte lies 200 bytes past the end of
    // the name, within the picture's data.
    const size_t entry = damaged.find("Skin/Banner1.png");
    ASSERT_NE(entry, std::string::npos);
    // XOR with a value other than zero changes the byte whatever it was, so the damage does not
    // depend on the picture's contents.
    damaged[entry + 16 + 200] = static_cast<char>(damaged[entry + 16 + 200] ^ 0x55);
    CSkinArchive broken;
    // Opening still succeeds because the directory is untouched; the damage shows only when the
    // entry itself is read.
    ASSERT_EQ(broken.Open(damaged), 1);
    EXPECT_EQ(broken.ReadEntry("Skin/Banner1.png", bytes), 0);

    CSkinArchive garbage;
    EXPECT_EQ(garbage.Open("not a zip archive at all"), 0);
    // Reading after a failed Open is allowed and has to report failure as well.
    EXPECT_EQ(garbage.ReadEntry("Skin/Banner1.png", bytes), 0);
    EXPECT_EQ(garbage.Open(""), 0);
}

TEST(SkinBuilderTest, BuildsTheWindowFromTheCarriedLayout) {
    QWidget host;
    CSkinPaintManagerUI manager;
    manager.Init(&host);
    ASSERT_EQ(manager.SetResourceZip(Resource(130)), 1);
    CSkinDialogBuilderUI builder;
    QSize size;
    // The manager needs its host and the picture archive before this call. Create returns the top
    // control and hands back the window's size through the last argument.
    CSkinControlUI* root = builder.Create(Resource(129), &manager, &host, size);
    ASSERT_NE(root, nullptr) << WideToUtf8(builder.GetError());
    EXPECT_EQ(size, QSize(587, 437));
    EXPECT_EQ(root->GetName(), L"ClientArea");
    EXPECT_EQ(manager.GetFontCount(), 5);
    EXPECT_EQ(manager.GetFont(1).pixelSize(), 14);
    EXPECT_TRUE(manager.GetFont(1).bold());
    EXPECT_EQ(manager.GetFont(4).pixelSize(), 22);
    EXPECT_EQ(manager.GetFont(-1).pixelSize(), 12); // the default

    // The window looks its controls up by these names, so each has to exist in the layout. The
    // null check is fatal because the next line uses the pointer.
    for (int i = 0; i < CMainWindow::kControlCount; ++i) {
        CSkinControlUI* control = manager.FindControl(CMainWindow::kControlNames[i]);
        ASSERT_NE(control, nullptr) << WideToUtf8(CMainWindow::kControlNames[i]);
        EXPECT_TRUE(control->IsFloat());
    }
    // A QRect made from two corner points includes both: from 1 to 585 is 585 pixels wide and from
    // 1 to 149 is 149 high.
    EXPECT_EQ(manager.FindControl(L"Banner1")->geometry(), QRect(QPoint(1, 1), QPoint(585, 149)));
    EXPECT_EQ(manager.FindControl(L"ProgressBKImage")->geometry(), QRect(QPoint(44, 263), QPoint(539, 279)));
    // The moving part of the bar starts with no width at all and grows only while the removal
    // runs.
    EXPECT_EQ(manager.FindControl(L"ProgressMiddleImage")->geometry().width(), 0);
    EXPECT_EQ(manager.FindControl(L"CaseLab")->GetText(), L"请选择您所遇到的情况:");
    // The number is read as alpha, red, green, blue, which makes this an opaque red.
    EXPECT_EQ(manager.FindControl(L"TipLab")->GetTextColor(), QColor::fromRgba(0xFFFF0000));
    EXPECT_EQ(manager.FindControl(L"FinishDesc")->GetText(), L"    已经卸载软件了.");
    // Check-box captions are padded with blanks that are not part of the cause.
    EXPECT_EQ(TrimText(manager.FindControl(L"CauseCbx3")->GetText(), L" ", 1, 1), L"其他原因.");
    // At least ten characters of the caption are padding, so code that takes the cause from it has
    // to trim it first.
    EXPECT_GE(manager.FindControl(L"CauseCbx3")->GetText().size(), std::wstring(L"其他原因.").size() + 10);

    // Every picture the pages need decodes.
    for (const wchar_t* picture : {L"Skin/Banner1.png",
                                   L"Skin/Banner2.png",
                                   L"Skin/Banner3.png",
                                   L"Skin/RadioBtn1.png",
                                   L"Skin/RadioBtn2.png",
                                   L"Skin/CheckBox1.png",
                                   L"Skin/CheckBox2.png",
                                   L"Skin/TipsBKImage.png",
                                   L"Skin/Line.png",
                                   L"Skin/ButtonImage1.png",
                                   L"Skin/ButtonImage2.png",
                                   L"Skin/ButtonImage3.png",
                                   L"Skin/InputBoxBKImage.png",
                                   L"Skin/ProgressBkImage.png",
                                   L"Skin/ProgressHeadImage.png",
                                   L"Skin/ProgressMiddleImage.png",
                                   L"Skin/ProgressTailImage.png",
                                   L"Skin/FinishICO.png",
                                   L"Skin/CloseBtn1.png",
                                   L"Skin/CloseBtn2.png"}) {
        EXPECT_NE(manager.GetImage(picture), nullptr) << WideToUtf8(picture);
    }
    EXPECT_EQ(manager.GetImage(L"Skin/Nothing.png"), nullptr);
}

// Besides the cases marked in the list, these are refused: two controls with one name, a position
// with two numbers, an unknown attribute, a control inside a label, and two controls directly
// under the window.
TEST(SkinBuilderTest, RefusesBrokenLayoutsAndForgetsTheirControls) {
    const char* const layouts[] = {
        "",
        "<Window size=\"10,10\"><VerticalLayout name=\"A\">", // not well-formed
        "<Dialog size=\"10,10\"><VerticalLayout /></Dialog>", // no Window
        "<Window><VerticalLayout /></Window>",                // no size
        "<Window size=\"10,10\"><VerticalLayout><Slider name=\"S\" /></VerticalLayout></Window>", // unknown
        "<Window size=\"10,10\"><VerticalLayout><Label name=\"A\" /><Label name=\"A\" "
        "/></VerticalLayout></Window>",
        "<Window size=\"10,10\"><VerticalLayout><Label name=\"A\" pos=\"1,2\" /></VerticalLayout></Window>",
        "<Window size=\"10,10\"><VerticalLayout><Label name=\"A\" colour=\"red\" "
        "/></VerticalLayout></Window>",
        "<Window size=\"10,10\"><Label name=\"A\"><Label name=\"B\" /></Label></Window>",
        "<Window size=\"10,10\"><Label name=\"A\" /><Label name=\"B\" /></Window>",
    };
    // Each layout gets a fresh host and manager, so a control left behind by one cannot affect the
    // next. The trace adds the layout's text to a failure message.
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        QWidget host;
        CSkinPaintManagerUI manager;
        manager.Init(&host);
        CSkinDialogBuilderUI builder;
        QSize size;
        EXPECT_EQ(builder.Create(layout, &manager, &host, size), nullptr);
        EXPECT_FALSE(builder.GetError().empty());
        // Several layouts name a control A ahead of the faulty part. A refused layout must leave
        // neither the widget nor its name behind, because a name that stayed would lead to a
        // deleted widget.
        EXPECT_EQ(manager.FindControl(L"A"), nullptr);
        EXPECT_EQ(host.findChildren<QWidget*>().size(), 0);
    }
}

// The manager gets no picture archive here, so building the layout, selecting and clicking have to
// work without one.
TEST(SkinBuilderTest, OptionGroupsExcludeAndClicksNotify) {
    QWidget host;
    CSkinPaintManagerUI manager;
    manager.Init(&host);
    CSkinDialogBuilderUI builder;
    QSize size;
    ASSERT_NE(builder.Create(Resource(129), &manager, &host, size), nullptr);
    host.resize(size);
    host.show();
    auto* reinstall = dynamic_cast<CSkinOptionUI*>(manager.FindControl(L"CaseReInstall"));
    auto* restore = dynamic_cast<CSkinOptionUI*>(manager.FindControl(L"CaseClearRubbish"));
    auto* box = dynamic_cast<CSkinOptionUI*>(manager.FindControl(L"CauseCbx1"));
    // The cast gives null both for a missing control and for one of another class, so this one
    // check covers both.
    ASSERT_TRUE(reinstall && restore && box);
    EXPECT_EQ(reinstall->GetGroup(), L"ctrltype");
    EXPECT_EQ(reinstall->IsSelected(), 1);

    std::vector<std::wstring> seen;
    // The delegate notes the notification types in the order they arrive. It holds a reference to
    // the list, which therefore has to outlive the clicks.
    restore->AddNotifyDelegate([&seen](SkinNotifyUI& notify) {
        seen.push_back(notify.type);
        return notify.type == L"click" ? 1 : 0;
    });
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(restore->IsSelected(), 1);
    EXPECT_EQ(reinstall->IsSelected(), 0);
    // The order is part of the rule: the change of selection is announced before the click, and
    // each comes exactly once.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"selectchanged", L"click"}));
    // Clicking a selected option keeps it selected.
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(restore->IsSelected(), 1);

    // A check box toggles on its own.
    QTest::mouseClick(box, Qt::LeftButton);
    // The check box is the same class as the grouped options above, yet a second click clears it
    // where theirs stays selected.
    EXPECT_EQ(box->GetCheck(), 1);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->GetCheck(), 0);

    // A press that leaves the button before the release is no click.
    int clicks = 0;
    auto* button = dynamic_cast<CSkinButtonUI*>(manager.FindControl(L"ConfirmBtn"));
    button->AddNotifyDelegate(
        [&clicks](SkinNotifyUI& notify) { return notify.type == L"click" ? ++clicks : 0; });
    QTest::mousePress(button, Qt::LeftButton);
    // The point is in the button's own coordinates, five pixels left of and above its corner.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(button, Qt::LeftButton);
    // A complete click afterwards counts once, so the abandoned press left nothing behind.
    EXPECT_EQ(clicks, 1);
}

} // namespace
