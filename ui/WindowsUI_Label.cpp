/*
 * Draws a static text on a QFrame whose paint event calls back into the control, so caption,
 * colours and alignment are kept in the control and read at each paint. The setters go through
 * UI_MARSHAL, answer 0 while there is no widget, then store their value and ask for a repaint.
 * Borders are left to the frame itself; the text is painted inside its contents rectangle.
 */
#include "ui/WindowsUI_Label.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPainter>

namespace {

// Holds a second copy of the caption: GetText reads this one, while Paint draws the control's own.
// Whoever changes the caption has to set both.
class LabelWidget : public QFrame {
public:
    LabelWidget(CWindowsUI_Label* owner, QWidget* parent) : QFrame(parent), m_pOwner(owner) {}
    QString text;

protected:
    // The inner block ends the painter before QFrame opens its own, because Qt allows only one
    // active painter on a widget. The frame is drawn after the text and lies outside
    // contentsRect().
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            m_pOwner->Paint(&painter, contentsRect());
        }
        QFrame::paintEvent(event);
    }

private:
    CWindowsUI_Label* m_pOwner;
};

LabelWidget* Widget(QWidget* widget) {
    return static_cast<LabelWidget*>(widget);
}

} // namespace

CWindowsUI_Label::CWindowsUI_Label() = default;

CWindowsUI_Label::~CWindowsUI_Label() {
    Destroy();
}

int CWindowsUI_Label::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                             const std::wstring& text, HWND parent, int x, int y, int width, int height,
                             WINDOWSUI_LABEL_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_TextColour = 0xFF000000;
    m_BackColour = 0xFFFFFFFF;
    m_bTransparent = 0;
    m_nAlign = 0;
    // The cut caption is what both copies receive, so text beyond 254 characters is lost for
    // GetText as well.
    m_strCaption = CutText(text, 254);
    BeginCreate(id, kind, styleName, manager);

    auto* widget = new LabelWidget(this, parent);
    widget->text = ToQString(m_strCaption);
    AdoptWidget(widget, x, y, width, height, L"Static");
    EndCreate();
    return 1;
}

int CWindowsUI_Label::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    return 1;
}

int CWindowsUI_Label::OnAttached() {
    Repaint();
    return 1;
}

LRESULT CWindowsUI_Label::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

void CWindowsUI_Label::Repaint() {
    if (!m_widget) {
        return;
    }
    // A transparent label fills no background, so the parent has to redraw what lies beneath
    // before the new text goes on top.
    if (m_bTransparent) {
        RepaintParentArea(m_widget);
    } else {
        m_widget->update();
    }
}

// Runs inside the widget's paint event, so it must only draw. Having a style decides the vertical
// placement: centred with one, at the top without. A disabled label is drawn in grey whatever its
// text colour.
void CWindowsUI_Label::Paint(QPainter* painter, const QRect& rect) {
    if (!m_bTransparent) {
        painter->fillRect(rect, ArgbToQColor(m_BackColour));
    }
    int alignment = m_nAlign == 1 ? Qt::AlignHCenter : m_nAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    alignment |= m_pStyle ? Qt::AlignVCenter : Qt::AlignTop;
    painter->setPen(m_bEnabled ? ArgbToQColor(m_TextColour) : QColor(Qt::gray));
    painter->setFont(m_widget->font());
    // Inside a border the text keeps a small margin from the line, as the text drawer leaves one.
    const QRect textRect = (m_bBorder || m_bDoubleBorder) ? rect.adjusted(4, 0, -4, 0) : rect;
    painter->drawText(textRect, alignment | Qt::TextWordWrap, ToQString(m_strCaption));
}

int CWindowsUI_Label::SetText(const std::wstring& text) {
    UI_MARSHAL(SetText(text));
    if (!IsCreated()) {
        return 0;
    }
    m_strCaption = CutText(text, 254);
    // GetText answers from the widget's copy, so it has to follow the caption.
    Widget(m_widget)->text = ToQString(m_strCaption);
    Repaint();
    return 1;
}

std::wstring CWindowsUI_Label::GetText() {
    UI_MARSHAL(GetText());
    return IsCreated() ? Widget(m_widget)->text.toStdWString() : std::wstring();
}

int CWindowsUI_Label::SetAlign(int align) {
    UI_MARSHAL(SetAlign(align));
    if (!IsCreated()) {
        return 0;
    }
    if (align >= 0 && align <= 2) {
        m_nAlign = align;
        Repaint();
    }
    return 1;
}

int CWindowsUI_Label::SetEnabled(int enabled) {
    UI_MARSHAL(SetEnabled(enabled));
    if (!IsCreated()) {
        return 0;
    }
    m_bEnabled = enabled;
    m_widget->setEnabled(enabled != 0);
    Repaint();
    return 1;
}

int CWindowsUI_Label::SetFont(CWindowsUI_FontType* font) {
    UI_MARSHAL(SetFont(font));
    // The font is remembered even when there is no widget yet and the answer is 0.
    m_pFont = font;
    if (!IsCreated()) {
        return 0;
    }
    ApplyFont(m_widget, font);
    Repaint();
    return 1;
}

int CWindowsUI_Label::SetTextColor(ARGB colour) {
    UI_MARSHAL(SetTextColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_TextColour = colour;
    Repaint();
    return 1;
}

int CWindowsUI_Label::SetBackColor(ARGB colour) {
    UI_MARSHAL(SetBackColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_BackColour = colour;
    Repaint();
    return 1;
}

int CWindowsUI_Label::SetTransparent(int on) {
    UI_MARSHAL(SetTransparent(on));
    if (!IsCreated()) {
        return 0;
    }
    // Only the value 1 switches transparency on; other non-zero values switch it off.
    m_bTransparent = on == 1 ? 1 : 0;
    // The parent's area is repainted in both directions, not just when the label becomes
    // transparent.
    RepaintParentArea(m_widget);
    return 1;
}

int CWindowsUI_Label::SetSize(int width, int height) {
    UI_MARSHAL(SetSize(width, height));
    if (!IsCreated()) {
        return 0;
    }
    m_widget->resize(width, height);
    Repaint();
    return 1;
}

// Measures without wrapping, so only line breaks in the caption itself start a new line. A caption
// of 50 by 13 pixels without a border gives a widget of 52 by 15.
int CWindowsUI_Label::FitToText() {
    UI_MARSHAL(FitToText());
    if (!IsCreated()) {
        return 0;
    }
    QFontMetrics metrics(m_widget->font());
    // The huge rectangle keeps the measurement independent of the label's present size.
    const QRect text = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                            ToQString(m_strCaption));
    // The frame takes its width on both sides, hence the doubling.
    const int frame = 2 * static_cast<QFrame*>(m_widget.data())->frameWidth();
    m_widget->resize(text.width() + 2 + frame, text.height() + 2 + frame);
    Repaint();
    return 1;
}

// The double border wins when both flags are set. Each flag is kept on its own, so switching the
// double border off brings back a single one that is still on. The caller must have checked that
// the widget exists.
void CWindowsUI_Label::UpdateFrame() {
    auto* frame = static_cast<QFrame*>(m_widget.data());
    if (m_bDoubleBorder) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame->setLineWidth(2);
    } else if (m_bBorder) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    } else {
        frame->setFrameStyle(QFrame::NoFrame);
    }
    Repaint();
}

int CWindowsUI_Label::SetDoubleBorder(int on) {
    UI_MARSHAL(SetDoubleBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bDoubleBorder = on == 1 ? 1 : 0;
    UpdateFrame();
    return 1;
}

int CWindowsUI_Label::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bBorder = on == 1 ? 1 : 0;
    UpdateFrame();
    return 1;
}

CWindowsUI_Label* CWindowsUICtrl::CreateLabel(CWindowsUI_UIControl* parent, int id,
                                              const std::wstring& styleName, const std::wstring& text, int x,
                                              int y, int width, int height) {
    return MakeControl<CWindowsUI_Label>(parent, L"Label", styleName,
                                         [&](CWindowsUI_Label* label, HWND parentWindow,
                                             const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                             label->Create(id, L"Label", name, text, parentWindow, x, y,
                                                           width, height,
                                                           static_cast<WINDOWSUI_LABEL_STYLE*>(style), this);
                                         });
}
