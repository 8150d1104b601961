/*
 * Runs a push button on top of a Qt button widget. A click leaves the widget as a WM_COMMAND
 * notification to the parent window, and OnReflectedMessage turns such a message into a call of
 * the stored callback. For a skinned button, PaintSkin picks the atlas piece from the enabled flag
 * and the draw state, then draws the caption from the control's own copy of the text. Create must
 * come before the setters for callback, colour, size and text, which return 0 while there is no
 * widget.
 */
#include "ui/WindowsUI_Button.h"

#include "ui/ControlHelpers.h"
#include "ui/SkinnedButtonWidget.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

namespace {

using ButtonWidget = SkinnedButtonWidget<QPushButton, CWindowsUI_Button>;

} // namespace

CWindowsUI_Button::CWindowsUI_Button() = default;

// Inside a destructor the virtual call resolves to this class's Destroy, so the widget is taken
// down while the members are still alive.
CWindowsUI_Button::~CWindowsUI_Button() {
    Destroy();
}

int CWindowsUI_Button::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                              const std::wstring& text, HWND parent, int x, int y, int width, int height,
                              WINDOWSUI_BUTTON_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    // Colour and draw state go back to their defaults here, so a control that is created again
    // does not inherit them from its earlier life.
    m_CaptionColour = 0xFF000000;
    m_nDrawState = 4;
    // Only the painted caption is cut. The widget below gets the whole text, so with 300
    // characters the skin paints at most 254 while GetText returns all 300.
    m_strCaption = CutText(text, 254);
    BeginCreate(id, kind, styleName, manager);

    auto* widget = new ButtonWidget(this, parent, style != nullptr);
    widget->setText(ToQString(text));
    widget->setFocusPolicy(Qt::StrongFocus);
    AdoptWidget(widget, x, y, width, height, L"Button");
    // The widget is also the context object of the connection, so Qt drops the connection when the
    // widget is destroyed.
    QObject::connect(widget, &QPushButton::clicked, widget, [this, widget] {
        // The identifier travels in the low 16 bits of wParam: 1001 arrives unchanged, but 70000
        // would arrive as 4464.
        UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), BN_CLICKED),
                       reinterpret_cast<LPARAM>(widget));
    });

    EndCreate();
    // Read after EndCreate, so the caption takes whatever font the widget has by then.
    m_CaptionFont = widget->font();
    return 1;
}

int CWindowsUI_Button::OnAttached() {
    return SetVisible(1);
}

void CWindowsUI_Button::OnDetaching() {
    SetVisible(0);
}

// The style is only let go, not deleted, as the skin manager's list owns it. The callback is
// forgotten too, so SetOnClick has to be called again after a new Create.
int CWindowsUI_Button::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pOnClick = nullptr;
    m_pOnClickContext = nullptr;
    m_pStyle = nullptr;
    return 1;
}

LRESULT CWindowsUI_Button::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    // BN_CLICKED is 0, so the high word of wParam must be zero. The answer is 1 only when a
    // callback ran; its own result is dropped.
    if (message == WM_COMMAND && int(HIWORD(wParam)) == BN_CLICKED && m_pOnClick) {
        m_pOnClick(this, m_pOnClickContext);
        return 1;
    }
    return 0;
}

// A null function removes the callback; later clicks then make OnReflectedMessage return 0.
int CWindowsUI_Button::SetOnClick(WINDOWSUI_BUTTON_CLICKPROC fn, void* context) {
    if (!IsCreated()) {
        return 0;
    }
    m_pOnClick = fn;
    m_pOnClickContext = context;
    return 1;
}

int CWindowsUI_Button::SetTextColor(ARGB colour) {
    if (!IsCreated()) {
        return 0;
    }
    m_CaptionColour = colour;
    return 1;
}

int CWindowsUI_Button::OnFontChanged() {
    m_widget->update();
    return 1;
}

int CWindowsUI_Button::SetSize(int width, int height) {
    UI_MARSHAL(SetSize(width, height));
    if (!IsCreated()) {
        return 0;
    }
    m_widget->resize(width, height);
    return 1;
}

int CWindowsUI_Button::FitToSkin() {
    UI_MARSHAL(FitToSkin());
    if (IsCreated() && m_pStyle) {
        m_widget->resize(m_pStyle->NormalSkinRect.width, m_pStyle->NormalSkinRect.height);
    }
    return 1;
}

// Reads the widget's text rather than m_strCaption, which may have been cut.
std::wstring CWindowsUI_Button::GetText() {
    UI_MARSHAL(GetText());
    if (!IsCreated()) {
        return std::wstring();
    }
    return static_cast<QPushButton*>(m_widget.data())->text().toStdWString();
}

// Keeps both copies of the text in step: the cut one that is painted and the full one that GetText
// reads.
int CWindowsUI_Button::SetText(const std::wstring& text) {
    UI_MARSHAL(SetText(text));
    if (!IsCreated()) {
        return 0;
    }
    // The skinned button draws its caption itself.
    m_strCaption = CutText(text, 254);
    static_cast<QPushButton*>(m_widget.data())->setText(ToQString(text));
    return Redraw();
}

// The state is stored even without a widget; with one, update() only schedules the repaint.
void CWindowsUI_Button::SetDrawState(int state) {
    m_nDrawState = state;
    if (m_widget) {
        m_widget->update();
    }
}

void CWindowsUI_Button::PaintSkin(QPainter* painter, const QRect& rect) {
    if (!m_pStyle || !m_bVisible) {
        return;
    }
    // The disabled test comes first, so a disabled button never shows its hot or pressed piece.
    // Released (3) looks the same as hot (1), and any state other than 1, 2 or 3 keeps the normal
    // piece.
    const WINDOWSUI_SKINRECT* piece = &m_pStyle->NormalSkinRect;
    const bool hasDisabledPiece = m_pStyle->DisablSkinRect.width > 0 && m_pStyle->DisablSkinRect.height > 0;
    if (m_bEnabled != 1 && hasDisabledPiece) {
        piece = &m_pStyle->DisablSkinRect;
    } else if (m_bEnabled != 1) {
        // A style without a disabled picture shows its normal one faded.
        painter->setOpacity(0.45);
    } else if (m_nDrawState == 1 || m_nDrawState == 3) {
        piece = &m_pStyle->ActiveSkinRect;
    } else if (m_nDrawState == 2) {
        piece = &m_pStyle->PressdSkinRect;
    }
    int iconLeft = 0;
    int iconRight = 0;
    // With no caption, or no icon found in the piece, the piece is drawn whole and the caption is
    // centred over it.
    if (m_strCaption.empty() || !FindPieceIcon(m_pManager, *piece, iconLeft, iconRight)) {
        DrawSkinPieceFramed(m_pManager, painter, WINDOWSUI_SKINRECT(0, 0, rect.width(), rect.height()),
                            *piece);
        DrawButtonCaption(painter, rect, Qt::AlignCenter, m_CaptionFont, m_CaptionColour, m_strCaption);
        return;
    }
    PaintIconAndCaption(painter, rect, *piece, iconLeft, iconRight);
}

// Example: a piece 100 wide with its icon in columns 10 to 26, on a button 120 wide with a text of
// 40. The left end is 10, the tail 74 and the stretched middle 36. Icon, gap and text take 60, so
// the icon starts at 30 and the caption at 50.
void CWindowsUI_Button::PaintIconAndCaption(QPainter* painter, const QRect& rect,
                                            const WINDOWSUI_SKINRECT& piece, int iconLeft, int iconRight) {
    const int height = rect.height();
    // The background without the icon: the piece's two ends at their own width, the plain column
    // before the icon stretched between them.
    const int end = std::min(iconLeft, rect.width() / 2);
    // Limited to what the left end leaves free, so the middle width cannot go below zero. At a
    // button width of 40 the example gives a tail of 30 and a middle of 0.
    const int tail = std::min(piece.width - iconRight, rect.width() - end);
    DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(0, 0, end, height),
                  WINDOWSUI_SKINRECT(piece.x, piece.y, end, piece.height), 1);
    // The source is the single column just before the icon, so iconLeft must be at least 1 for it
    // to lie inside the piece.
    DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(end, 0, rect.width() - end - tail, height),
                  WINDOWSUI_SKINRECT(piece.x + iconLeft - 1, piece.y, 1, piece.height), 1);
    DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(rect.width() - tail, 0, tail, height),
                  WINDOWSUI_SKINRECT(piece.x + piece.width - tail, piece.y, tail, piece.height), 1);
    // The icon at its own width, then the caption beside it; the two centred together.
    constexpr int kGap = 4;
    const int iconWidth = iconRight - iconLeft;
    const int textWidth = QFontMetrics(m_CaptionFont).horizontalAdvance(ToQString(m_strCaption));
    // If icon and text are wider than the button, they start at the left edge instead of at a
    // negative position.
    const int start = std::max(0, (rect.width() - iconWidth - kGap - textWidth) / 2);
    DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(start, 0, iconWidth, height),
                  WINDOWSUI_SKINRECT(piece.x + iconLeft, piece.y, iconWidth, piece.height), 1);
    const QRect caption(start + iconWidth + kGap, rect.top(), rect.width() - start - iconWidth - kGap,
                        height);
    DrawButtonCaption(painter, caption, Qt::AlignLeft | Qt::AlignVCenter, m_CaptionFont, m_CaptionColour,
                      m_strCaption);
}

CWindowsUI_Button* CWindowsUICtrl::CreateButton(CWindowsUI_UIControl* parent, int id,
                                                const std::wstring& styleName, const std::wstring& text,
                                                int x, int y, int width, int height) {
    // The lambda captures the arguments by reference, so it may only run during this call. A null
    // style passes through the cast as null and gives the plain button.
    return MakeControl<CWindowsUI_Button>(parent, L"Button", styleName,
                                          [&](CWindowsUI_Button* button, HWND parentWindow,
                                              const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                              button->Create(
                                                  id, L"Button", name, text, parentWindow, x, y, width,
                                                  height, static_cast<WINDOWSUI_BUTTON_STYLE*>(style), this);
                                          });
}
