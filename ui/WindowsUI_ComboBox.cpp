/*
 * Offers a drop-down list built on a non-editable QComboBox. Items and selection live in the
 * widget, while this object keeps the position, the opened height, the colours, the border and the
 * callback. A user's pick goes from the activated signal to the parent as WM_COMMAND with
 * CBN_SELCHANGE, and OnReflectedMessage turns that message into the callback. Changes made through
 * the methods here skip that path. The methods that touch the widget need a successful Create
 * first and otherwise answer 0 or an empty text.
 */
#include "ui/WindowsUI_ComboBox.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>

namespace {

QComboBox* Combo(QWidget* widget) {
    // Unchecked cast: it holds because Create puts nothing but a QComboBox into m_widget. Callers
    // test IsCreated first.
    return static_cast<QComboBox*>(widget);
}

// The height of one box: the font's line and the frame, as a drop-down list of the system.
int BoxHeight(QComboBox* combo) {
    return combo->fontMetrics().height() + 8;
}

// Selects the first item, in index order, that match(index) accepts; 1 when one did.
template <class Match> int SelectFirstMatch(QComboBox* combo, Match match) {
    for (int i = 0; i < combo->count(); ++i) {
        if (match(i)) {
            combo->setCurrentIndex(i);
            return 1;
        }
    }
    // Without a match the former selection stays as it was.
    return 0;
}

} // namespace

CWindowsUI_ComboBox::CWindowsUI_ComboBox() = default;

CWindowsUI_ComboBox::~CWindowsUI_ComboBox() {
    Destroy();
}

int CWindowsUI_ComboBox::Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent,
                                int x, int y, int width, int height, WINDOWSUI_COMBOBOX_STYLE*,
                                CWindowsUICtrl* manager) {
    // The style parameter has no name because it is not used, so nullptr is passed on in its
    // place.
    UI_MARSHAL(Create(id, kind, styleName, parent, x, y, width, height, nullptr, manager));
    // SetDropHeight places the box anew from these values, so they must be set before it runs.
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    BeginCreate(id, kind, styleName, manager);

    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setInsertPolicy(QComboBox::NoInsert);
    AdoptWidget(combo, x, y, width, height, L"ComboBox");
    EndCreate();
    // As high as one line of the font.
    combo->setGeometry(x, y, width, BoxHeight(combo));
    // Only a pick of the user notifies; activated is not emitted for program changes.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [this, combo](int) {
        // The low word carries the control id and the high word the notification code, which
        // OnReflectedMessage takes out again with HIWORD.
        UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), unsigned(CBN_SELCHANGE)),
                       reinterpret_cast<LPARAM>(combo));
    });
    // Must follow EndCreate and AdoptWidget, since both this call and UpdateLook do nothing until
    // the control counts as created.
    SetDropHeight(height);
    UpdateLook();
    return 1;
}

int CWindowsUI_ComboBox::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    // The callback is forgotten with the widget, so a box that is created again needs a new
    // SetOnSelChange.
    m_pOnSelChange = nullptr;
    m_pOnSelChangeContext = nullptr;
    return 1;
}

int CWindowsUI_ComboBox::OnFontChanged() {
    // Runs the row calculation again with the height last asked for: a taller font gives fewer
    // visible rows.
    return SetDropHeight(m_nHeight);
}

LRESULT CWindowsUI_ComboBox::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    // With no callback set the message counts as not handled and the answer is 0.
    if (message == WM_COMMAND && int(HIWORD(wParam)) == CBN_SELCHANGE && m_pOnSelChange) {
        m_pOnSelChange(this, m_pOnSelChangeContext);
        return 1;
    }
    return 0;
}

void CWindowsUI_ComboBox::UpdateLook() {
    if (!IsCreated()) {
        return;
    }
    // Starting from the widget's present palette keeps the roles that are not set here.
    QPalette palette = m_widget->palette();
    SetEnabledColour(palette, QPalette::Base, ColorRefToQColor(m_BackColour));
    SetEnabledColour(palette, QPalette::Button, ColorRefToQColor(m_BackColour));
    SetEnabledColour(palette, QPalette::Text, ColorRefToQColor(m_TextColour));
    SetEnabledColour(palette, QPalette::ButtonText, ColorRefToQColor(m_TextColour));
    m_widget->setPalette(palette);
    // The opened list is a view of its own, so it is given the same palette explicitly.
    Combo(m_widget)->view()->setPalette(palette);
    Combo(m_widget)->setFrame(m_bBorder == 1);
}

int CWindowsUI_ComboBox::AddItem(const std::wstring& text, intptr_t data) {
    UI_MARSHAL(AddItem(text, data));
    if (!IsCreated()) {
        return 0;
    }
    QComboBox* combo = Combo(m_widget);
    // For an empty box this is -1. Qt then moves to 0 on the first addItem, and the check below
    // puts -1 back. Later additions go to the end and leave the index alone.
    const int selection = combo->currentIndex();
    // Stored as a 64-bit integer, so a pointer fits. GetItem and SelectByData read it back with
    // toLongLong, and the two sides must stay matched.
    combo->addItem(ToQString(text), QVariant::fromValue<qlonglong>(data));
    // Qt selects the first item added to an empty box; the system's list selects nothing.
    if (combo->currentIndex() != selection) {
        combo->setCurrentIndex(selection);
    }
    return 1;
}

int CWindowsUI_ComboBox::GetItem(int index, std::wstring& text, intptr_t& data) {
    UI_MARSHAL(GetItem(index, text, data));
    // Both outputs are reset before the checks, so a failed call leaves an empty text and 0 rather
    // than the caller's old values.
    text.clear();
    data = 0;
    if (!IsCreated() || index < 0 || index >= Combo(m_widget)->count()) {
        return 0;
    }
    text = Combo(m_widget)->itemText(index).toStdWString();
    data = intptr_t(Combo(m_widget)->itemData(index).toLongLong());
    return 1;
}

int CWindowsUI_ComboBox::GetSelection() {
    UI_MARSHAL(GetSelection());
    return IsCreated() ? Combo(m_widget)->currentIndex() : 0;
}

int CWindowsUI_ComboBox::SetSelection(int index) {
    UI_MARSHAL(SetSelection(index));
    if (!IsCreated()) {
        return 0;
    }
    QComboBox* combo = Combo(m_widget);
    if (index < 0 || index >= combo->count()) {
        // The system clears the selection for any index it cannot select, and reports an error.
        combo->setCurrentIndex(-1);
        return 0;
    }
    combo->setCurrentIndex(index);
    return 1;
}

int CWindowsUI_ComboBox::SelectByData(intptr_t data) {
    UI_MARSHAL(SelectByData(data));
    if (!IsCreated()) {
        return 0;
    }
    QComboBox* combo = Combo(m_widget);
    // When several items carry the same value, the one with the lowest index is selected.
    return SelectFirstMatch(combo, [&](int i) { return intptr_t(combo->itemData(i).toLongLong()) == data; });
}

int CWindowsUI_ComboBox::SelectByText(const std::wstring& text) {
    UI_MARSHAL(SelectByText(text));
    if (!IsCreated()) {
        return 0;
    }
    QComboBox* combo = Combo(m_widget);
    const QString wanted = ToQString(text);
    // Letter case counts here, unlike in SelectByPrefix. An empty text is contained in every
    // string, so it selects the first item.
    return SelectFirstMatch(combo, [&](int i) { return combo->itemText(i).contains(wanted); });
}

int CWindowsUI_ComboBox::SelectByPrefix(const std::wstring& text) {
    UI_MARSHAL(SelectByPrefix(text));
    if (!IsCreated()) {
        return 0;
    }
    QComboBox* combo = Combo(m_widget);
    const int count = combo->count();
    const QString prefix = ToQString(text);
    // The search starts at index 1 whatever is selected now: with three items the order is 1, 2,
    // 0. With no items the loop body is not entered, so the remainder by zero cannot happen.
    for (int step = 1; step <= count; ++step) {
        const int i = step % count;
        if (combo->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            return 1;
        }
    }
    return 0;
}

std::wstring CWindowsUI_ComboBox::GetText() {
    UI_MARSHAL(GetText());
    return IsCreated() ? Combo(m_widget)->currentText().toStdWString() : std::wstring();
}

int CWindowsUI_ComboBox::GetCount() {
    UI_MARSHAL(GetCount());
    return IsCreated() ? Combo(m_widget)->count() : 0;
}

int CWindowsUI_ComboBox::Clear() {
    UI_MARSHAL(Clear());
    if (!IsCreated()) {
        return 0;
    }
    // The selection goes with the items, so GetSelection answers -1 afterwards.
    Combo(m_widget)->clear();
    return 1;
}

int CWindowsUI_ComboBox::SetDropHeight(int height) {
    UI_MARSHAL(SetDropHeight(height));
    if (!IsCreated()) {
        return 0;
    }
    // The requested height is kept unrounded, because OnFontChanged calculates from it again.
    m_nHeight = height;
    QComboBox* combo = Combo(m_widget);
    combo->setGeometry(m_nX, m_nY, m_nWidth, BoxHeight(combo));
    const int row = std::max(1, combo->fontMetrics().height() + 2);
    // The closed box is taken off the total and the rest is divided into whole rows. With a font
    // height of 16 the box is 24 and a row 18, so 200 gives 176 / 18 = 9 rows. A height smaller
    // than the box still gives one row.
    combo->setMaxVisibleItems(std::max(1, (height - BoxHeight(combo)) / row));
    combo->update();
    return 1;
}

int CWindowsUI_ComboBox::SetBackColor(ARGB colour) {
    UI_MARSHAL(SetBackColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    // A COLORREF has no alpha, so the transparency of the given colour is lost.
    m_BackColour = ArgbToColorRef(colour);
    UpdateLook();
    return 1;
}

int CWindowsUI_ComboBox::SetOnSelChange(WINDOWSUI_COMBOBOX_SELCHANGEPROC fn, void* context) {
    if (!IsCreated()) {
        return 0;
    }
    // A null function switches the notification off, as OnReflectedMessage tests it before the
    // call.
    m_pOnSelChange = fn;
    m_pOnSelChangeContext = context;
    return 1;
}

int CWindowsUI_ComboBox::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    // Any value other than 1 removes the frame.
    m_bBorder = on == 1 ? 1 : 0;
    UpdateLook();
    return 1;
}

CWindowsUI_ComboBox* CWindowsUICtrl::CreateComboBox(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, int x, int y, int width,
                                                    int height) {
    return MakeControl<CWindowsUI_ComboBox>(parent, L"ComboBox", styleName,
                                            [&](CWindowsUI_ComboBox* combo, HWND parentWindow,
                                                const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                                // The height given here is that of the opened list;
                                                // the closed box takes its height from the font.
                                                combo->Create(
                                                    id, L"ComboBox", name, parentWindow, x, y, width, height,
                                                    static_cast<WINDOWSUI_COMBOBOX_STYLE*>(style), this);
                                            });
}
