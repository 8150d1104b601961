/*
 * Puts a QCheckBox behind the control interface and lets either Qt or the skin draw it, depending
 * on whether Create received a style record. A click makes the widget emit toggled, which reaches
 * OnToggled and updates m_nCheck, the state PaintSkin draws from. SetCheck and the BM_SETCHECK
 * message work the other way, from m_nCheck to the widget. The setters and getters that need the
 * widget answer 0 or an empty text before Create and after Destroy.
 */
#include "ui/WindowsUI_CheckBox.h"

#include "ui/ControlHelpers.h"
#include "ui/SkinnedButtonWidget.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <QCheckBox>
#include <QPainter>

namespace {

class CheckBoxWidget : public SkinnedButtonWidget<QCheckBox, CWindowsUI_CheckBox> {
public:
    using SkinnedButtonWidget::SkinnedButtonWidget;

protected:
    // The whole control is the click area, as the system's check box.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

CWindowsUI_CheckBox::CWindowsUI_CheckBox() = default;

CWindowsUI_CheckBox::~CWindowsUI_CheckBox() {
    // Inside a destructor the virtual call resolves to this class's Destroy, so the widget, whose
    // toggled handler holds this object's pointer, goes while the members still exist.
    Destroy();
}

int CWindowsUI_CheckBox::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                                const std::wstring& text, HWND parent, int x, int y, int width, int height,
                                WINDOWSUI_CHECKBOX_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_CaptionColour = 0xFF000000;
    m_nDrawState = 4;
    m_nCheck = 0;
    // PaintSkin draws this cut copy. The widget gets the whole text below, and GetText answers
    // from the widget.
    m_strCaption = CutText(text, 254);
    BeginCreate(id, kind, styleName, manager);

    // The last argument tells the widget whether a style was given; without one PaintSkin draws
    // nothing.
    auto* widget = new CheckBoxWidget(this, parent, style != nullptr);
    widget->setText(ToQString(text));
    AdoptWidget(widget, x, y, width, height, L"Button");
    // The widget is also the context object, so the connection ends with it. The signal comes for
    // user clicks and for setChecked alike.
    QObject::connect(widget, &QCheckBox::toggled, widget, [this](bool checked) { OnToggled(checked); });
    EndCreate();
    // Read after EndCreate, so PaintSkin starts with the font the widget has at the end of
    // creation.
    m_CaptionFont = widget->font();
    return 1;
}

int CWindowsUI_CheckBox::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    m_nCheck = 0;
    return 1;
}

// A 0 is ambiguous here: it can mean a cleared box, a foreign window or a message that is not
// handled.
LRESULT CWindowsUI_CheckBox::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    if (message == BM_SETCHECK) {
        // Only BST_CHECKED checks the box; BST_INDETERMINATE clears it, as there is no third
        // state.
        SetCheck(int(wParam) == BST_CHECKED ? 1 : 0);
        return 0;
    }
    if (message == BM_GETCHECK) {
        return GetCheck();
    }
    return 0;
}

void CWindowsUI_CheckBox::OnToggled(bool checked) {
    m_nCheck = checked ? 1 : 0;
    if (m_widget) {
        m_widget->update();
    }
}

int CWindowsUI_CheckBox::SetCheck(int checked) {
    UI_MARSHAL(SetCheck(checked));
    if (!IsCreated()) {
        return 0;
    }
    // Stored before setChecked, which emits toggled synchronously when the state changes, so
    // OnToggled just writes the same value again. SetCheck(2) stores 0.
    m_nCheck = checked == 1 ? 1 : 0;
    static_cast<QCheckBox*>(m_widget.data())->setChecked(m_nCheck == 1);
    return Redraw();
}

int CWindowsUI_CheckBox::GetCheck() {
    UI_MARSHAL(GetCheck());
    if (!IsCreated()) {
        return 0;
    }
    // Without a style the widget's own state is the authority and m_nCheck is refreshed from it.
    // With a style the stored value is the one being painted.
    if (!m_pStyle) {
        m_nCheck = static_cast<QCheckBox*>(m_widget.data())->isChecked() ? 1 : 0;
    }
    return m_nCheck;
}

int CWindowsUI_CheckBox::SetTextColor(ARGB colour) {
    UI_MARSHAL(SetTextColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    // The colour is kept twice: here for PaintSkin, and in the widget for Qt's own drawing.
    m_CaptionColour = colour;
    SetWidgetTextColour(m_widget, colour);
    return Redraw();
}

std::wstring CWindowsUI_CheckBox::GetText() {
    UI_MARSHAL(GetText());
    return IsCreated() ? static_cast<QCheckBox*>(m_widget.data())->text().toStdWString() : std::wstring();
}

int CWindowsUI_CheckBox::SetText(const std::wstring& text) {
    UI_MARSHAL(SetText(text));
    if (!IsCreated()) {
        return 0;
    }
    static_cast<QCheckBox*>(m_widget.data())->setText(ToQString(text));
    return Redraw();
}

void CWindowsUI_CheckBox::SetDrawState(int state) {
    // Kept even without a widget, but Create sets it back to 4.
    m_nDrawState = state;
    if (m_widget) {
        m_widget->update();
    }
}

void CWindowsUI_CheckBox::PaintSkin(QPainter* painter, const QRect& rect) {
    if (!m_pStyle) {
        return;
    }
    // Disabled: the mark faded and the caption grey, as the system shows a disabled button.
    const bool usable = m_widget && m_widget->isEnabled();
    painter->setOpacity(usable ? 1.0 : 0.45);
    DrawMarkPiece(m_pManager, painter, rect.height(),
                  PickMarkPiece(m_nDrawState, m_nCheck == 1, m_pStyle->ActiveCheckSkinRect,
                                m_pStyle->ActiveNoCheckSkinRect, m_pStyle->CheckSkinRect,
                                m_pStyle->NoCheckSkinRect));
    // Restored before the caption, so a disabled caption is grey without being faded as well.
    painter->setOpacity(1.0);
    DrawButtonCaption(painter, rect, Qt::AlignCenter, m_CaptionFont,
                      usable ? m_CaptionColour : kDisabledCaption, m_strCaption);
}

CWindowsUI_CheckBox* CWindowsUICtrl::CreateCheckBox(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, const std::wstring& text,
                                                    int x, int y, int width, int height) {
    return MakeControl<CWindowsUI_CheckBox>(
        parent, L"CheckBox", styleName,
        [&](CWindowsUI_CheckBox* box, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            // The cast relies on MakeControl looking up the style under the same kind,
            // L"CheckBox".
            box->Create(id, L"CheckBox", name, text, parentWindow, x, y, width, height,
                        static_cast<WINDOWSUI_CHECKBOX_STYLE*>(style), this);
        });
}
