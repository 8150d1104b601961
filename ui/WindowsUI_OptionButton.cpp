/*
 * Runs a radio button that is either drawn and grouped by Qt or, when given a style, painted from
 * skin pieces and grouped by group id. A click leaves the widget as WM_COMMAND to the parent, and
 * comes back through OnReflectedMessage, which selects within the group if skinned and then runs
 * the callback. m_nCheck is the state the skin is painted from; the toggled signal keeps it in
 * step with Qt's own check state. The style pointer chooses between the two modes, so it is set
 * before the widget exists and cleared after the widget is destroyed.
 */
#include "ui/WindowsUI_OptionButton.h"

#include "ui/ControlHelpers.h"
#include "ui/SkinnedButtonWidget.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_UICollection.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QRadioButton>
#include <qdrawutil.h>

namespace {

class OptionWidget : public DrawStateWidget<QRadioButton, CWindowsUI_OptionButton> {
public:
    using DrawStateWidget::DrawStateWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (m_pOwner->IsSkinned()) {
            QPainter painter(this);
            m_pOwner->PaintSkin(&painter, rect());
        } else {
            QRadioButton::paintEvent(event);
        }
        // The border goes on top of either drawing. The skin painter's scope has ended by now,
        // which matters because Qt allows one active painter on a widget at a time.
        if (m_pOwner->GetDoubleBorder()) {
            QPainter painter(this);
            qDrawWinPanel(&painter, rect(), palette(), false);
        }
    }
    // The whole rectangle takes the click, where QRadioButton would take only its mark and label;
    // a skinned tab fills all of it.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // A skinned button is checked by the toolkit's group selection, never toggled by Qt.
    void nextCheckState() override {
        // Qt still emits clicked after this call, so a skinned button reports the click with its
        // check state unchanged, and SelectInGroup makes the change later.
        if (!m_pOwner->IsSkinned()) {
            QRadioButton::nextCheckState();
        }
    }
};

QRadioButton* Radio(QWidget* widget) {
    return static_cast<QRadioButton*>(widget);
}

// Sets the Qt check state without Qt's own exclusive grouping touching the other buttons.
void SetRadioChecked(QRadioButton* radio, bool checked) {
    // While auto-exclusive is on, Qt refuses to clear the group's checked button and clears the
    // siblings of a newly checked one. Switching it off for the one call makes both directions
    // work on this button alone; the former setting is then put back.
    const bool exclusive = radio->autoExclusive();
    radio->setAutoExclusive(false);
    radio->setChecked(checked);
    radio->setAutoExclusive(exclusive);
}

} // namespace

CWindowsUI_OptionButton::CWindowsUI_OptionButton() = default;

CWindowsUI_OptionButton::~CWindowsUI_OptionButton() {
    Destroy();
}

int CWindowsUI_OptionButton::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                                    const std::wstring& text, HWND parent, int x, int y, int width,
                                    int height, WINDOWSUI_OPTIONBUTTON_STYLE* style,
                                    CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_CaptionColour = 0xFF000000;
    m_nDrawState = 4;
    m_nCheck = 0;
    m_nGroupId = 0;
    // The caption that PaintSkin draws is kept apart from the widget's text and cut by CutText
    // with a limit of 254.
    m_strCaption = CutText(text, 254);
    BeginCreate(id, kind, styleName, manager);

    auto* widget = new OptionWidget(this, parent);
    widget->setText(ToQString(text));
    // Only an unskinned button leaves exclusivity to Qt. With it on for a skinned one, Qt would
    // group by parent widget and ignore the group id.
    widget->setAutoExclusive(style == nullptr);
    widget->setProperty("WindowsUIGroupId", 0);
    AdoptWidget(widget, x, y, width, height, L"Button");
    // Fires on a change from a click as well as from SetRadioChecked, so m_nCheck follows both.
    // The widget is the connection's context, which ends the connection when the widget goes.
    QObject::connect(widget, &QRadioButton::toggled, widget, [this](bool checked) {
        m_nCheck = checked ? 1 : 0;
        if (m_widget) {
            m_widget->update();
        }
    });
    // Unlike toggled, clicked also comes when the button was checked already, so a repeated click
    // still reaches the parent and the callback.
    QObject::connect(widget, &QRadioButton::clicked, widget, [this, widget] {
        UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), BN_CLICKED),
                       reinterpret_cast<LPARAM>(widget));
    });
    EndCreate();
    // FitToText measures with this font and PaintSkin draws with it; the fitted size holds only
    // while both use the same one.
    m_CaptionFont = widget->font();
    return 1;
}

int CWindowsUI_OptionButton::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    m_nCheck = 0;
    return 1;
}

// The group is cleared first because this button belongs to it too: checking before clearing would
// lose the new check. Under a parent that is no collection, only this button changes.
void CWindowsUI_OptionButton::SelectInGroup() {
    if (auto* collection = dynamic_cast<CWindowsUI_UICollection*>(m_pParent)) {
        collection->UncheckGroup(m_nGroupId);
    }
    SetCheck(1);
}

LRESULT CWindowsUI_OptionButton::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        if (int(HIWORD(wParam)) != BN_CLICKED) {
            return 0;
        }
        // The selection comes before the callback, so the callback sees the new state. An
        // unskinned button was already switched by Qt before the click was sent.
        if (m_pStyle) {
            SelectInGroup();
        }
        if (m_pOnClick) {
            m_pOnClick(this, GetCheck(), m_pOnClickContext);
        }
        return 1;
    case BM_SETCHECK:
        // Only BST_CHECKED checks; any other value, the indeterminate one included, clears. The
        // click callback does not run.
        m_nCheck = int(wParam) == BST_CHECKED ? 1 : 0;
        SetRadioChecked(Radio(m_widget), m_nCheck == 1);
        m_widget->update();
        return 0;
    case BM_GETCHECK:
        return GetCheck();
    default:
        return 0;
    }
}

int CWindowsUI_OptionButton::SetCheck(int checked) {
    UI_MARSHAL(SetCheck(checked));
    if (!IsCreated()) {
        return 0;
    }
    // Setting the check from the program emits toggled but not clicked, so neither the parent nor
    // the click callback hears of it.
    m_nCheck = checked == 1 ? 1 : 0;
    SetRadioChecked(Radio(m_widget), m_nCheck == 1);
    m_widget->update();
    return 1;
}

int CWindowsUI_OptionButton::GetCheck() {
    UI_MARSHAL(GetCheck());
    if (!IsCreated()) {
        return 0;
    }
    // Unskinned, Qt may have changed the state through its own grouping, so its answer is taken
    // and m_nCheck refreshed. Skinned, m_nCheck already holds the result.
    if (!m_pStyle) {
        m_nCheck = Radio(m_widget)->isChecked() ? 1 : 0;
    }
    return m_nCheck;
}

int CWindowsUI_OptionButton::SetGroup(int groupId) {
    UI_MARSHAL(SetGroup(groupId));
    if (!IsCreated()) {
        return 0;
    }
    m_nGroupId = groupId;
    m_widget->setProperty("WindowsUIGroupId", groupId);
    return 1;
}

int CWindowsUI_OptionButton::SetTabStyle(int on) {
    UI_MARSHAL(SetTabStyle(on));
    // Create does not reset this flag, so a value set before creation survives it.
    m_bTabStyle = on == 1 ? 1 : 0;
    if (m_widget) {
        m_widget->update();
    }
    return 1;
}

int CWindowsUI_OptionButton::SetOnClick(WINDOWSUI_OPTIONBUTTON_CLICKPROC fn, void* context) {
    m_pOnClick = fn;
    m_pOnClickContext = context;
    return 1;
}

int CWindowsUI_OptionButton::SetDoubleBorder(int on) {
    UI_MARSHAL(SetDoubleBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bDoubleBorder = on == 1 ? 1 : 0;
    m_widget->update();
    return 1;
}

int CWindowsUI_OptionButton::FitToText() {
    UI_MARSHAL(FitToText());
    if (!IsCreated() || !m_pStyle) {
        return 0;
    }
    // The unselected mark gives the size. A mark of 16 by 16 with a caption of 60 by 14 gives 16 +
    // 60 + 5 = 81 by 16. PaintSkin starts the caption 3 after the mark, which leaves 2 at the
    // right.
    QFontMetrics metrics(m_CaptionFont);
    const QRect text = metrics.boundingRect(ToQString(m_strCaption));
    const WINDOWSUI_SKINRECT& mark = m_pStyle->NoSelectSkinRect;
    m_widget->resize(mark.width + text.width() + 5, std::max(mark.height, text.height()));
    return 1;
}

int CWindowsUI_OptionButton::SetTextColor(ARGB colour) {
    UI_MARSHAL(SetTextColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_CaptionColour = colour;
    SetWidgetTextColour(m_widget, colour);
    return Redraw();
}

std::wstring CWindowsUI_OptionButton::GetText() {
    UI_MARSHAL(GetText());
    return IsCreated() ? Radio(m_widget)->text().toStdWString() : std::wstring();
}

int CWindowsUI_OptionButton::SetText(const std::wstring& text) {
    UI_MARSHAL(SetText(text));
    if (!IsCreated()) {
        return 0;
    }
    Radio(m_widget)->setText(ToQString(text));
    return Redraw();
}

void CWindowsUI_OptionButton::SetDrawState(int state) {
    m_nDrawState = state;
    if (m_widget) {
        m_widget->update();
    }
}

void CWindowsUI_OptionButton::PaintSkin(QPainter* painter, const QRect& rect) {
    if (!m_pStyle) {
        return;
    }
    const WINDOWSUI_SKINRECT& piece =
        PickMarkPiece(m_nDrawState, m_nCheck == 1, m_pStyle->ActiveSelectSkinRect,
                      m_pStyle->ActiveNoSelectSkinRect, m_pStyle->SelectSkinRect, m_pStyle->NoSelectSkinRect);
    // Disabled: the mark faded and the caption grey, as the system shows a disabled button.
    const bool usable = m_widget && m_widget->isEnabled();
    painter->setOpacity(usable ? 1.0 : 0.45);
    QRect captionRect = rect;
    int alignment = Qt::AlignCenter;
    // A tab's piece gets the whole widget as its target, with the caption centred over it.
    // Otherwise the mark stands at the left and the caption starts 3 past it: at 19 for a mark 16
    // wide.
    if (m_bTabStyle) {
        DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(0, 0, rect.width(), rect.height()), piece, 1);
    } else {
        DrawMarkPiece(m_pManager, painter, rect.height(), piece);
        captionRect.setLeft(piece.width + 3);
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    // Full opacity returns before the caption, which shows the disabled state by its grey colour
    // and would otherwise be faded as well.
    painter->setOpacity(1.0);
    DrawButtonCaption(painter, captionRect, alignment, m_CaptionFont,
                      usable ? m_CaptionColour : kDisabledCaption, m_strCaption);
}

CWindowsUI_OptionButton* CWindowsUICtrl::CreateOptionButton(CWindowsUI_UIControl* parent, int id,
                                                            const std::wstring& styleName,
                                                            const std::wstring& text, int x, int y, int width,
                                                            int height) {
    return MakeControl<CWindowsUI_OptionButton>(
        parent, L"OptionButton", styleName,
        [&](CWindowsUI_OptionButton* button, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            // The cast keeps a null style null, and Create then makes an unskinned button.
            button->Create(id, L"OptionButton", name, text, parentWindow, x, y, width, height,
                           static_cast<WINDOWSUI_OPTIONBUTTON_STYLE*>(style), this);
        });
}
