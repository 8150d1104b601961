/*
 * Drives combo, list, edit, text area and label controls through the skin manager and checks their
 * return values, their notifications and the Qt widgets beneath them. All tests share one fixture,
 * which shows a window before the body and destroys it afterwards. A body creates a control, adds
 * it to that window and, where notifications matter, registers a static handler with the fixture
 * as context. The handlers write into fixture members, so reading those after a step tells whether
 * it notified. User input is simulated on the widget behind GetHwnd.
 */
#include "tests/support/ui/UITestMain.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "ui/ControlHelpers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// Plays a caller's own object, whose address is stored as item data and read back as a pointer.
struct Record {
    int value;
};

class TextListControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = UITestSkinManager();
        // A fatal failure here makes googletest skip the test body, so the bodies use manager and
        // window without checking them.
        ASSERT_NE(manager, nullptr);
        window = manager->CreateWindow(3000, L"", L"", L"文本测试", nullptr, 0, 0, 500, 400);
        window->Show(0);
        // Qt gives keyboard focus only inside an active window, and the typing tests call setFocus
        // on their control later.
        window->GetHwnd()->window()->activateWindow();
    }
    void TearDown() override {
        manager->DestroyControl(window);
        // Deferred deletions wait for an event loop, and none runs between tests. Flushing them
        // here keeps widgets of one test from living on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns its argument with the concrete type kept, so creating and adding fit in one
    // expression.
    template <class T> T* Add(T* control) {
        window->AddControl(control);
        return control;
    }
    // The context is cast back unchecked, so each handler here must be registered with the fixture
    // itself as context.
    static int OnCombo(CWindowsUI_ComboBox*, void* context) {
        ++static_cast<TextListControlsTest*>(context)->comboChanges;
        return 0;
    }
    static int OnList(CWindowsUI_ListBox* list, void* context) {
        auto* self = static_cast<TextListControlsTest*>(context);
        ++self->listChanges;
        // Read inside the handler, to show whether the control had already updated its selection
        // when it notified.
        self->selectionsSeen.push_back(list->GetSelection());
        return 0;
    }
    static int OnText(CWindowsUI_TextEdit* edit, void* context) {
        // Keeps the text at every notification, so a test can check both how often the edit
        // notified and what it held then.
        static_cast<TextListControlsTest*>(context)->texts.push_back(edit->GetText());
        return 1;
    }

    CWindowsUICtrl* manager = nullptr;
    CWindowsUI_Window* window = nullptr;
    int comboChanges = 0;
    int listChanges = 0;
    std::vector<int> selectionsSeen;
    std::vector<std::wstring> texts;
};

} // namespace

TEST_F(TextListControlsTest, ComboSelectsNothingUntilToldAndReportsOnlyTheUsersPicks) {
    // The skin has no combo box style: every combo is a plain one.
    auto* combo = Add(manager->CreateComboBox(window, 3001, L"VistaComboBox", 10, 10, 200, 100));
    EXPECT_EQ(combo->GetStyleName(), L"");
    ASSERT_EQ(combo->SetOnSelChange(OnCombo, this), 1);
    Record first{1}, second{2};
    ASSERT_EQ(combo->AddItem(L"交易订单数量", reinterpret_cast<intptr_t>(&first)), 1);
    ASSERT_EQ(combo->AddItem(L"交易成功数量", reinterpret_cast<intptr_t>(&second)), 1);
    ASSERT_EQ(combo->AddItem(L"产品销售金额", 5), 1);
    // A bare QComboBox selects the first item it receives; this control must stay at -1 after
    // three.
    EXPECT_EQ(combo->GetSelection(), -1);
    EXPECT_EQ(combo->GetText(), L"");

    EXPECT_EQ(combo->SetSelection(1), 1);
    EXPECT_EQ(combo->GetText(), L"交易成功数量");
    std::wstring text;
    intptr_t data = 0;
    ASSERT_EQ(combo->GetItem(1, text, data), 1);
    EXPECT_EQ(reinterpret_cast<Record*>(data)->value, 2) << "item data carries a pointer";
    // A failed lookup also resets both outputs, which still held the values of row 1 from the call
    // above.
    EXPECT_EQ(combo->GetItem(7, text, data), 0);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(data, 0);

    EXPECT_EQ(combo->SelectByData(77), 0);
    EXPECT_EQ(combo->GetSelection(), 1) << "a value no item has keeps the selection";
    // The result is a success flag and not the row: data 5 belongs to row 2, yet the call gives 1.
    EXPECT_EQ(combo->SelectByData(5), 1);
    EXPECT_EQ(combo->GetSelection(), 2);
    // The text matches inside an item, not just at its start: these characters stand in the middle
    // of row 1.
    EXPECT_EQ(combo->SelectByText(L"成功"), 1);
    EXPECT_EQ(combo->GetSelection(), 1);
    // Rows 0 and 1 both begin with this prefix. A search from the top would give row 0.
    EXPECT_EQ(combo->SelectByPrefix(L"交易"), 1);
    EXPECT_EQ(combo->GetSelection(), 1) << "the search starts after the first item";
    // Clearing gives 0 although the selection does change, so 0 does not mean that nothing
    // happened.
    EXPECT_EQ(combo->SetSelection(-1), 0);
    EXPECT_EQ(combo->GetSelection(), -1);
    EXPECT_EQ(comboChanges, 0) << "program changes do not notify";

    // The user's pick notifies once.
    combo->GetHwnd()->setFocus();
    // The selection was cleared above, so Down lands on row 0 rather than on the row after an
    // earlier pick.
    QTest::keyClick(combo->GetHwnd(), Qt::Key_Down);
    EXPECT_EQ(comboChanges, 1);
    EXPECT_EQ(combo->GetSelection(), 0);

    combo->Clear();
    EXPECT_EQ(combo->GetSelection(), -1);
    combo->AddItem(L"新", 1);
    EXPECT_EQ(combo->GetSelection(), -1);
}

TEST_F(TextListControlsTest, ListBoxKeepsOrderReplacesInPlaceAndReportsUserChanges) {
    auto* list = Add(manager->CreateListBox(window, 3002, L"VistaListBox", 10, 10, 200, 150));
    ASSERT_EQ(list->SetOnSelChange(OnList, this), 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list->AddItem(L"商品" + std::to_wstring(i), i), 1);
    }
    EXPECT_EQ(list->GetSelection(), -1);
    // Replaces the text and the data of row 2 together; the count stays at 3.
    ASSERT_EQ(list->SetItem(2, L"商品二", 22), 1);
    ASSERT_EQ(list->GetCount(), 3);
    std::wstring text;
    intptr_t data = 0;
    ASSERT_EQ(list->GetItem(2, text, data), 1);
    EXPECT_EQ(text, L"商品二");
    EXPECT_EQ(data, 22);
    // Index 3 equals the count and is refused: SetItem does not append.
    EXPECT_EQ(list->SetItem(3, L"x", 0), 0);

    EXPECT_EQ(list->SetSelection(1), 1);
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(list->SetSelection(-1), 0);
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(listChanges, 0);

    auto* widget = static_cast<QListWidget*>(list->GetHwnd());
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself.
    UITestClick(widget->viewport(), widget->visualItemRect(widget->item(2)).center());
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(list->GetSelection(), 2);
    // The window's handler already sees the row the user chose.
    EXPECT_EQ(selectionsSeen, std::vector<int>{2});
    // Deleting the selected row clears the selection instead of moving it to a neighbour, and does
    // not notify: listChanges is still 1 below.
    EXPECT_EQ(list->DeleteItem(2), 1);
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(list->DeleteItem(5), 0);
    EXPECT_EQ(listChanges, 1);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(TextListControlsTest, EditLimitHoldsForTypingOnlyAndEveryChangeNotifies) {
    auto* edit = Add(manager->CreateTextEdit(window, 3003, L"VistaTextEdit", L"", 10, 10, 200, 24));
    edit->SetOnTextChange(OnText, this);
    edit->SetMaxLength(5);
    ASSERT_EQ(edit->SetText(L"2020-01-05 12:00:00"), 1);
    EXPECT_EQ(edit->GetText(), L"2020-01-05 12:00:00") << "a longer text set by the program stays";
    // Unlike the combo and the list, the edit notifies for program changes too, once for each
    // SetText.
    ASSERT_EQ(texts.size(), 1u);

    edit->SetText(L"abc");
    edit->GetHwnd()->setFocus();
    // Text set by the program leaves the caret at the start, so without this the typed letters
    // would go in front of "abc".
    static_cast<QLineEdit*>(edit->GetHwnd())->end(false);
    QTest::keyClicks(edit->GetHwnd(), QStringLiteral("defgh"));
    // With a limit of 5, "abc" leaves room for "d" and "e"; the other three keys are refused.
    EXPECT_EQ(edit->GetText(), L"abcde");
    EXPECT_EQ(texts.back(), L"abcde");

    int on = -1;
    edit->SetPassword(1);
    edit->GetPassword(&on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(static_cast<QLineEdit*>(edit->GetHwnd())->echoMode(), QLineEdit::Password);
    edit->SetReadOnly(1);
    QTest::keyClicks(edit->GetHwnd(), QStringLiteral("x"));
    EXPECT_EQ(edit->GetText(), L"abcde");
}

TEST_F(TextListControlsTest, TextAreaSpeaksCrLfAndLimitsTyping) {
    auto* area = Add(manager->CreateTextArea(window, 3004, L"VistaTextArea", L"第一行\r\n第二行", 10, 10, 300,
                                             120, WS_VSCROLL | ES_AUTOVSCROLL));
    EXPECT_EQ(area->GetText(), L"第一行\r\n第二行");
    // The widget holds bare line feeds while GetText gives CR LF, so code that reads the widget
    // directly sees other offsets and lengths.
    EXPECT_EQ(static_cast<QPlainTextEdit*>(area->GetHwnd())->toPlainText(), QStringLiteral("第一行\n第二行"));
    area->SetText(L"a\r\nb\r\n");
    EXPECT_EQ(area->GetText(), L"a\r\nb\r\n");

    area->SetText(L"");
    area->SetMaxLength(6);
    area->GetHwnd()->setFocus();
    QTest::keyClicks(area->GetHwnd(), QStringLiteral("ab"));
    QTest::keyClick(area->GetHwnd(), Qt::Key_Return);
    // "ab" takes two of the six, Return two more, and "cd" the rest, so "e" and "f" are refused.
    QTest::keyClicks(area->GetHwnd(), QStringLiteral("cdef"));
    // "ab\r\ncd": a line break counts two.
    EXPECT_EQ(area->GetText(), L"ab\r\ncd");
    // The limit of 6 is still in force, yet ten characters set by the program stay whole.
    area->SetText(L"0123456789");
    EXPECT_EQ(area->GetText(), L"0123456789");
}

TEST_F(TextListControlsTest, TextsSetByTheProgramShowTheirFirstCharacter) {
    const std::wstring longUrl = L"https://pay.example.com/Developer/Notify/Callback/0123456789abcdef";
    auto* edit = Add(manager->CreateTextEdit(window, 3006, L"VistaTextEdit", longUrl, 10, 10, 120, 24));
    auto* line = static_cast<QLineEdit*>(edit->GetHwnd());
    QCoreApplication::processEvents();
    EXPECT_EQ(line->cursorPosition(), 0);
    // A caret position of 0 does not prove that the view is scrolled back; the caret's rectangle
    // near the left edge does.
    EXPECT_LT(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 12)
        << "the start of the text is in view";

    // Also after the user left the caret at the end of an earlier text.
    line->setFocus();
    line->end(false);
    ASSERT_EQ(edit->SetText(L"owner@example.com;billing@example.com;audit@example.com"), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(line->cursorPosition(), 0);
    EXPECT_LT(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 12);

    auto* area = Add(manager->CreateTextArea(window, 3007, L"VistaTextArea", L"", 10, 40, 120, 60,
                                             WS_HSCROLL | ES_AUTOHSCROLL));
    auto* plain = static_cast<QPlainTextEdit*>(area->GetHwnd());
    std::wstring lines;
    // Twenty long lines overflow a box of 120 by 60, so the scroll positions checked below are
    // meaningful.
    for (int i = 0; i < 20; ++i)
        lines += L"/home/merchant/BrisqPayData/UserData/line" + std::to_wstring(i) + L"\r\n";
    plain->setFocus();
    ASSERT_EQ(area->SetText(lines), 1);
    plain->moveCursor(QTextCursor::End);
    // The same text is set again after the caret went to the end: the reset must happen even when
    // the content does not change.
    ASSERT_EQ(area->SetText(lines), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(plain->textCursor().position(), 0);
    EXPECT_EQ(plain->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(plain->verticalScrollBar()->value(), 0);
}

TEST_F(TextListControlsTest, DisabledBoxesLookDisabledWhateverColoursTheyWereGiven) {
    auto* combo = Add(manager->CreateComboBox(window, 3008, L"VistaComboBox", 10, 10, 200, 100));
    combo->AddItem(L"上海浦东咖啡馆", 0);
    combo->SetSelection(0);
    combo->SetBackColor(0xFFFFFFFF);
    auto* edit = Add(manager->CreateTextEdit(window, 3009, L"VistaTextEdit", L"8888", 10, 50, 200, 24));
    edit->SetBorder(1);
    // The colour is read as alpha, red, green, blue: FF, FF, FF, 80 gives the light yellow
    // expected below.
    edit->SetBackColor(0xFFFFFF80);
    auto* area = Add(manager->CreateTextArea(window, 3010, L"VistaTextArea", L"", 10, 90, 200, 60, 0));
    area->SetBorder(1);

    const QWidget* box = combo->GetHwnd();
    EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    EXPECT_NE(box->palette().color(QPalette::Disabled, QPalette::ButtonText),
              box->palette().color(QPalette::Active, QPalette::ButtonText))
        << "a disabled combo keeps the style's grey text";

    // The inside of each box, away from its text: the given colour while usable, grey when not.
    const auto inside = [](QWidget* widget) {
        // Widget units serve as image pixels here, which agrees at a device pixel ratio of 1.
        return widget->grab().toImage().pixelColor(widget->width() - 6, widget->height() / 2);
    };
    EXPECT_EQ(inside(edit->GetHwnd()), QColor(0xff, 0xff, 0x80));
    edit->SetEnabled(0);
    // Disabled through the widget rather than the control, so the grey must follow the widget's
    // state and not depend on SetEnabled.
    area->GetHwnd()->setEnabled(false);
    combo->SetEnabled(0);
    EXPECT_EQ(inside(edit->GetHwnd()), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_EQ(inside(area->GetHwnd()), QColor(0xf0, 0xf0, 0xf0));
    // The grey of a disabled combo comes from the style, so the test only requires that the white
    // given above is gone.
    EXPECT_NE(inside(combo->GetHwnd()), QColor(Qt::white));
}

TEST_F(TextListControlsTest, LabelCutsItsCaptionAndIgnoresUnknownAlignments) {
    auto* label = Add(manager->CreateLabel(window, 3005, L"VistaLabel", L"选择统计商户:", 10, 10, 100, 20));
    const std::wstring longText(300, L'字');
    ASSERT_EQ(label->SetText(longText), 1);
    // The caption is cut to 254 characters without failing: SetText gave 1 for all 300.
    EXPECT_EQ(label->GetText(), std::wstring(254, L'字'));
    // An unknown alignment is accepted with 1 but stored as 0, so the result does not tell whether
    // the value was known.
    EXPECT_EQ(label->SetAlign(3), 1);
    EXPECT_EQ(label->GetAlign(), 0);
    EXPECT_EQ(label->SetAlign(2), 1);
    EXPECT_EQ(label->GetAlign(), 2);
    label->SetText(L"短");
    label->SetTransparent(1);
    ASSERT_EQ(label->FitToText(), 1);
    // The label was made 100 wide; fitted to one character it must shrink, but not to nothing.
    EXPECT_LT(label->GetHwnd()->width(), 40);
    EXPECT_GT(label->GetHwnd()->width(), 2);
    // A label not created by the manager answers with 0 or an empty text instead of failing.
    CWindowsUI_Label notMade;
    EXPECT_EQ(notMade.SetText(L"x"), 0);
    EXPECT_EQ(notMade.GetText(), L"");
}
