/*
 * Wraps Qt's plain text editor as a multi-line edit box that counts and exchanges text with "\r\n"
 * line breaks, while Qt holds "\n" inside. Text is converted on its way in and out by
 * FromWindowText and ToWindowText. The length limit is enforced in the widget, on typed and pasted
 * input only, so text set by the program may exceed it. Colours and border are kept in fields,
 * from which UpdateLook builds one style sheet.
 */
#include "ui/WindowsUI_TextArea.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

// The length of a text as the system counts it: a line break is "\r\n".
int WindowLength(const QString& text) {
    // Each "\n" adds one for its missing "\r": "a\nb" has 3 characters and counts as 4.
    return int(text.size() + text.count(QChar('\n')));
}

class TextAreaWidget : public QPlainTextEdit {
public:
    explicit TextAreaWidget(QWidget* parent) : QPlainTextEdit(parent) {}
    // The longest text in WindowLength's count; 0 or less means no limit.
    int limit = 0;

protected:
    // Room left for typed or pasted text; a selection that the input replaces is counted free.
    int Room() const {
        if (limit <= 0) {
            return INT32_MAX;
        }
        // Qt separates the paragraphs of a selection with U+2029, which must become "\n" to be
        // counted as a break. With limit 10, the text "ab\ncd" counts 6; if "cd" is selected, the
        // room is 10 - 6 + 2 = 6. The result is negative when the program has set a longer text.
        return limit - WindowLength(toPlainText()) +
               WindowLength(textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
    }
    void keyPressEvent(QKeyEvent* event) override {
        QString text = event->text();
        // The Return key's own text is a carriage return, which is not printable and would slip
        // past the check below. As "\n" it counts 2, so it is refused when only one place is left.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            text = QStringLiteral("\n");
        }
        const bool inserts = !text.isEmpty() && (text.at(0).isPrint() || text == QStringLiteral("\n"));
        // Keys that insert nothing printable, such as Backspace and the arrows, still work in a
        // full box. A refused key is accepted so that it does not travel on to the parent widget.
        if (!isReadOnly() && inserts && WindowLength(text) > Room()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (limit <= 0 || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        QString text = source->text();
        // Breaks are folded first, or each would count 3 instead of 2. The text then loses
        // characters from its end until it fits: with limit 5 in an empty box, "abc\r\ndef" counts
        // 8 and is cut to "abc\n", which counts 5.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (!text.isEmpty() && WindowLength(text) > Room()) {
            text.chop(1);
        }
        if (!text.isEmpty()) {
            // Replaces the selection, which Room already counted as free.
            insertPlainText(text);
        }
    }
};

TextAreaWidget* Area(QWidget* widget) {
    return static_cast<TextAreaWidget*>(widget);
}

} // namespace

CWindowsUI_TextArea::CWindowsUI_TextArea() = default;

CWindowsUI_TextArea::~CWindowsUI_TextArea() {
    Destroy();
}

int CWindowsUI_TextArea::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                                const std::wstring& text, HWND parent, int x, int y, int width, int height,
                                DWORD extraStyle, WINDOWSUI_TEXTAREA_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, extraStyle, style, manager));
    m_pStyle = style;
    m_bBorder = 0;
    // The new widget's own limit starts at 0 too, so both copies agree; a limit has to be set
    // again after each Create.
    m_nMaxLength = 0;
    BeginCreate(id, kind, styleName, manager);

    auto* area = new TextAreaWidget(parent);
    area->setVerticalScrollBarPolicy((extraStyle & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    // ES_AUTOHSCROLL alone also turns wrapping off, but without a scroll bar: long lines then
    // scroll only with the cursor.
    const bool wide = (extraStyle & (WS_HSCROLL | ES_AUTOHSCROLL)) != 0;
    area->setHorizontalScrollBarPolicy((extraStyle & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(wide ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    area->setPlainText(FromWindowText(text));
    AdoptWidget(area, x, y, width, height, L"Edit");
    EndCreate();
    // UpdateLook does nothing until IsCreated holds, so it comes after EndCreate.
    UpdateLook();
    return Redraw();
}

int CWindowsUI_TextArea::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    return 1;
}

int CWindowsUI_TextArea::OnFontChanged() {
    return Redraw();
}

LRESULT CWindowsUI_TextArea::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

void CWindowsUI_TextArea::UpdateLook() {
    if (!IsCreated()) {
        return;
    }
    // The sheet is rebuilt from all the fields each time, so changing the border keeps the colours
    // and the reverse.
    m_widget->setStyleSheet(EditBoxStyleSheet("QPlainTextEdit", "", m_BackColour, m_TextColour, m_bBorder));
}

int CWindowsUI_TextArea::SetText(const std::wstring& text) {
    UI_MARSHAL(SetText(text));
    if (!IsCreated()) {
        return 0;
    }
    Area(m_widget)->setPlainText(FromWindowText(text));
    return Redraw();
}

std::wstring CWindowsUI_TextArea::GetText() {
    UI_MARSHAL(GetText());
    return IsCreated() ? ToWindowText(Area(m_widget)->toPlainText()) : std::wstring();
}

int CWindowsUI_TextArea::SetReadOnly(int on) {
    UI_MARSHAL(SetReadOnly(on));
    if (!IsCreated()) {
        return 0;
    }
    Area(m_widget)->setReadOnly(on != 0);
    return 1;
}

int CWindowsUI_TextArea::SetMaxLength(int characters) {
    UI_MARSHAL(SetMaxLength(characters));
    if (!IsCreated()) {
        return 0;
    }
    m_nMaxLength = characters;
    // The widget checks its own copy on input. Text already in the box is not shortened.
    Area(m_widget)->limit = characters;
    return 1;
}

int CWindowsUI_TextArea::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bBorder = on == 1 ? 1 : 0;
    UpdateLook();
    return Redraw();
}

int CWindowsUI_TextArea::SetBackColor(ARGB colour) {
    UI_MARSHAL(SetBackColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    // Stored as a COLORREF, the form UpdateLook passes on; that form has no alpha, so the colour's
    // transparency is dropped.
    m_BackColour = ArgbToColorRef(colour);
    UpdateLook();
    return Redraw();
}

CWindowsUI_TextArea* CWindowsUICtrl::CreateTextArea(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, const std::wstring& text,
                                                    int x, int y, int width, int height, int extraStyles) {
    return MakeControl<CWindowsUI_TextArea>(
        parent, L"TextArea", styleName,
        [&](CWindowsUI_TextArea* area, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            // The extra styles are window style bits, of which Create reads only those for
            // scrolling.
            area->Create(id, L"TextArea", name, text, parentWindow, x, y, width, height, DWORD(extraStyles),
                         static_cast<WINDOWSUI_TEXTAREA_STYLE*>(style), this);
        });
}
