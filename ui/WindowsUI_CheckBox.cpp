#include "ui/WindowsUI_CheckBox.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(CWindowsUI_CheckBox* owner, QWidget* parent, bool skinned)
        : QCheckBox(parent), m_pOwner(owner), m_bSkinned(skinned) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_bSkinned) {
            QCheckBox::paintEvent(event);
            return;
        }
        QPainter painter(this);
        m_pOwner->PaintSkin(&painter, rect());
    }
    // The whole control is the click area, as the system's check box.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void enterEvent(QEnterEvent* event) override {
        m_pOwner->SetDrawState(1);
        QCheckBox::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        m_pOwner->SetDrawState(4);
        QCheckBox::leaveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_pOwner->SetDrawState(2);
        }
        QCheckBox::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_pOwner->SetDrawState(3);
        }
        QCheckBox::mouseReleaseEvent(event);
    }

private:
    CWindowsUI_CheckBox* m_pOwner;
    bool m_bSkinned;
};

} // namespace

CWindowsUI_CheckBox::CWindowsUI_CheckBox() = default;

CWindowsUI_CheckBox::~CWindowsUI_CheckBox() {
    Destroy();
}

int CWindowsUI_CheckBox::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                                const std::wstring& text, HWND parent, int x, int y, int width, int height,
                                WINDOWSUI_CHECKBOX_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_CaptionColour = 0xFF000000;
    m_nDrawState = 4;
    m_bEnabled = 1;
    m_nCheck = 0;
    m_strCaption = CutText(text, 254);
    m_nId = id;
    m_pManager = manager;
    m_strKind = kind;
    m_strStyleName = styleName;
    m_pParent = nullptr;

    auto* widget = new CheckBoxWidget(this, parent, style != nullptr);
    widget->hide();
    widget->setGeometry(x, y, width, height);
    widget->setText(ToQString(text));
    m_widget = widget;
    BindWidget(widget, L"Button");
    QObject::connect(widget, &QCheckBox::toggled, widget, [this](bool checked) { OnToggled(checked); });
    ApplyFont(widget, GetDefaultFont(manager));
    m_CaptionFont = widget->font();
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_CheckBox::Attach(CWindowsUI_UIControl* parent) {
    UI_MARSHAL(Attach(parent));
    if (!IsCreated()) {
        return 0;
    }
    m_pParent = parent;
    AttachWidget(m_widget, parent);
    return 1;
}

int CWindowsUI_CheckBox::Detach() {
    UI_MARSHAL(Detach());
    if (!IsCreated()) {
        return 0;
    }
    DetachWidget(m_widget);
    m_pParent = nullptr;
    return 1;
}

int CWindowsUI_CheckBox::Destroy() {
    UI_MARSHAL(Destroy());
    m_bCreated = 0;
    if (m_widget) {
        UnbindWidget();
        delete m_widget.data();
    }
    m_hWnd = nullptr;
    m_pStyle = nullptr;
    m_pManager = nullptr;
    m_nCheck = 0;
    return 1;
}

LRESULT CWindowsUI_CheckBox::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    if (message == BM_SETCHECK) {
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
    m_nCheck = checked == 1 ? 1 : 0;
    static_cast<QCheckBox*>(m_widget.data())->setChecked(m_nCheck == 1);
    return Redraw();
}

int CWindowsUI_CheckBox::GetCheck() {
    UI_MARSHAL(GetCheck());
    if (!IsCreated()) {
        return 0;
    }
    if (!m_pStyle) {
        m_nCheck = static_cast<QCheckBox*>(m_widget.data())->isChecked() ? 1 : 0;
    }
    return m_nCheck;
}

int CWindowsUI_CheckBox::SetEnabled(int enabled) {
    UI_MARSHAL(SetEnabled(enabled));
    if (!IsCreated()) {
        return 0;
    }
    m_bEnabled = enabled;
    m_widget->setEnabled(enabled != 0);
    RepaintParentArea(m_widget);
    return 1;
}

int CWindowsUI_CheckBox::SetTextColor(ARGB colour) {
    UI_MARSHAL(SetTextColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_CaptionColour = colour;
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::WindowText, ArgbToQColor(colour));
    m_widget->setPalette(palette);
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
    m_nDrawState = state;
    if (m_widget) {
        m_widget->update();
    }
}

void CWindowsUI_CheckBox::PaintSkin(QPainter* painter, const QRect& rect) {
    if (!m_pStyle) {
        return;
    }
    const bool checked = m_nCheck == 1;
    const bool active = m_nDrawState == 1 || m_nDrawState == 3;
    const WINDOWSUI_SKINRECT& piece =
        active ? (checked ? m_pStyle->ActiveCheckSkinRect : m_pStyle->ActiveNoCheckSkinRect)
               : (checked ? m_pStyle->CheckSkinRect : m_pStyle->NoCheckSkinRect);
    const int top = (rect.height() - piece.height) / 2;
    DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(0, top, piece.width, piece.height), piece, 0);
    if (!m_strCaption.empty()) {
        painter->setFont(m_CaptionFont);
        painter->setPen(ArgbToQColor(m_CaptionColour));
        painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, ToQString(m_strCaption));
    }
}

CWindowsUI_CheckBox* CWindowsUICtrl::CreateCheckBox(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, const std::wstring& text,
                                                    int x, int y, int width, int height) {
    return MakeControl<CWindowsUI_CheckBox>(
        parent, L"CheckBox", styleName,
        [&](CWindowsUI_CheckBox* box, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            box->Create(id, L"CheckBox", name, text, parentWindow, x, y, width, height,
                        static_cast<WINDOWSUI_CHECKBOX_STYLE*>(style), this);
        });
}
