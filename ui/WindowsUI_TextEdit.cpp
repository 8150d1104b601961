/*
 * Wraps a QLineEdit as a toolkit control that reports changes in the manner of a native edit box.
 * Create builds the widget and connects its textChanged signal; a change then goes as WM_COMMAND
 * with EN_CHANGE to the parent control, which can route it back to OnReflectedMessage, where the
 * callback runs. Setters that touch the widget return 0 until it exists, while the callback can be
 * set earlier. Colours and border are kept in fields, from which UpdateLook builds one style
 * sheet.
 */
#include "ui/WindowsUI_TextEdit.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Refuses typing that would make the text longer than the limit; a longer text set by the
// program stays and may be shortened. setText is not validated.
class LengthValidator : public QValidator {
public:
    explicit LengthValidator(QLineEdit* edit) : QValidator(edit) {
        // textChanged comes after a change has been accepted, so during validate m_nLength still
        // holds the old length. It fires for setText too, which keeps the length right after a
        // program change.
        QObject::connect(edit, &QLineEdit::textChanged, this,
                         [this](const QString& text) { m_nLength = text.size(); });
    }
    int limit = 0;

    // With limit 5 and a present text of 8 characters, a candidate of 7 is Acceptable because it
    // shrinks the text, while one of 9 is Invalid. A limit of 0 or less accepts any length.
    State validate(QString& input, int&) const override {
        if (limit <= 0 || input.size() <= limit || input.size() <= m_nLength) {
            return Acceptable;
        }
        return Invalid;
    }

private:
    // The length of the text before the change being validated.
    qsizetype m_nLength = 0;
};

// The unchecked cast holds because Create adopts nothing but a QLineEdit; callers test IsCreated()
// first.
QLineEdit* Edit(QWidget* widget) {
    return static_cast<QLineEdit*>(widget);
}

} // namespace

CWindowsUI_TextEdit::CWindowsUI_TextEdit() = default;

CWindowsUI_TextEdit::~CWindowsUI_TextEdit() {
    Destroy();
}

// Resets the look, password and limit fields so that a control created again starts from the
// defaults. The change callback is left alone, so one set before creation stays in force.
int CWindowsUI_TextEdit::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                                const std::wstring& text, HWND parent, int x, int y, int width, int height,
                                WINDOWSUI_TEXTEDIT_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_TextColour = COLORREF(0);
    m_BackColour = COLORREF(0x00FFFFFF);
    m_bPassword = 0;
    m_bBorder = 0;
    m_nMaxLength = 0;
    BeginCreate(id, kind, styleName, manager);

    auto* edit = new QLineEdit(parent);
    // The validator is a child of the edit and is deleted with it. SetMaxLength casts the edit's
    // validator back to this type, so no other kind may be installed.
    edit->setValidator(new LengthValidator(edit));
    edit->setText(ToQString(text));
    edit->setCursorPosition(0);
    AdoptWidget(edit, x, y, width, height, L"Edit");
    // Connected after the initial setText, so the starting text raises no EN_CHANGE. The edit as
    // context object ends the connection when the widget is deleted.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit] {
        UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), unsigned(EN_CHANGE)),
                       reinterpret_cast<LPARAM>(edit));
    });
    EndCreate();
    UpdateLook();
    return Redraw();
}

int CWindowsUI_TextEdit::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    return 1;
}

int CWindowsUI_TextEdit::OnFontChanged() {
    return Redraw();
}

// Runs synchronously inside the textChanged signal, so a callback that sets a different text can
// re-enter this method before it returns.
LRESULT CWindowsUI_TextEdit::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    if (message == WM_COMMAND && int(HIWORD(wParam)) == EN_CHANGE && m_pOnChange) {
        if (m_pOnChange(this, m_pOnChangeContext) == 1) {
            return 0;
        }
    }
    return 0;
}

// setStyleSheet replaces the whole sheet, so the password character, both colours and the border
// must be given together each time. Character 42 is "*" and shows only in password mode.
void CWindowsUI_TextEdit::UpdateLook() {
    if (!IsCreated()) {
        return;
    }
    m_widget->setStyleSheet(EditBoxStyleSheet("QLineEdit", "lineedit-password-character: 42; ", m_BackColour,
                                              m_TextColour, m_bBorder));
}

int CWindowsUI_TextEdit::SetText(const std::wstring& text) {
    UI_MARSHAL(SetText(text));
    if (!IsCreated()) {
        return 0;
    }
    // As a native edit does, a text set by the program is shown from its first character.
    Edit(m_widget)->setText(ToQString(text));
    // QLineEdit::setText leaves the cursor at the end, so this must follow it. The change callback
    // has already run by then.
    Edit(m_widget)->setCursorPosition(0);
    return Redraw();
}

// An empty result can mean an empty text or no widget. In password mode the real characters are
// returned, not the mask.
std::wstring CWindowsUI_TextEdit::GetText() {
    UI_MARSHAL(GetText());
    return IsCreated() ? Edit(m_widget)->text().toStdWString() : std::wstring();
}

int CWindowsUI_TextEdit::SetReadOnly(int on) {
    UI_MARSHAL(SetReadOnly(on));
    if (!IsCreated()) {
        return 0;
    }
    Edit(m_widget)->setReadOnly(on != 0);
    return 1;
}

// The number is kept twice: m_nMaxLength answers GetMaxLength, the validator's copy does the
// limiting. Text already in the box is not cut.
int CWindowsUI_TextEdit::SetMaxLength(int characters) {
    UI_MARSHAL(SetMaxLength(characters));
    if (!IsCreated()) {
        return 0;
    }
    m_nMaxLength = characters;
    static_cast<LengthValidator*>(const_cast<QValidator*>(Edit(m_widget)->validator()))->limit = characters;
    return 1;
}

// Only exactly 1 turns the mask on; 2 or -1 turns it off, whereas SetReadOnly takes any nonzero
// value as on.
int CWindowsUI_TextEdit::SetPassword(int on) {
    UI_MARSHAL(SetPassword(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bPassword = on == 1 ? 1 : 0;
    Edit(m_widget)->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
    return Redraw();
}

int CWindowsUI_TextEdit::GetPassword(int* on) {
    if (on) {
        *on = m_bPassword;
    }
    return 1;
}

int CWindowsUI_TextEdit::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bBorder = on == 1 ? 1 : 0;
    UpdateLook();
    return 1;
}

int CWindowsUI_TextEdit::SetBackColor(ARGB colour) {
    UI_MARSHAL(SetBackColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_BackColour = ArgbToColorRef(colour);
    UpdateLook();
    return Redraw();
}

// A null fn switches the callback off. The context is passed back untouched and stays the caller's
// to free.
int CWindowsUI_TextEdit::SetOnTextChange(WINDOWSUI_TEXTEDIT_CHANGEPROC fn, void* context) {
    m_pOnChange = fn;
    m_pOnChangeContext = context;
    return 1;
}

CWindowsUI_TextEdit* CWindowsUICtrl::CreateTextEdit(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, const std::wstring& text,
                                                    int x, int y, int width, int height) {
    return MakeControl<CWindowsUI_TextEdit>(
        parent, L"TextEdit", styleName,
        [&](CWindowsUI_TextEdit* edit, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            edit->Create(id, L"TextEdit", name, text, parentWindow, x, y, width, height,
                         static_cast<WINDOWSUI_TEXTEDIT_STYLE*>(style), this);
        });
}
