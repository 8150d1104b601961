/*
 * Shows a position between 0 and a maximum, either as Qt's own progress bar or as two skin pieces
 * laid side by side. Create and SetPos limit the position before storing it, and hand it to the Qt
 * bar too. When a style is set, the widget's paint event goes to PaintSkin, which splits the width
 * by GetFilledWidth and uses only the stored values.
 */
#include "ui/WindowsUI_Progress.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"

#include <algorithm>

#include <QPainter>
#include <QProgressBar>

namespace {

class ProgressWidget : public QProgressBar {
public:
    ProgressWidget(CWindowsUI_Progress* owner, QWidget* parent) : QProgressBar(parent), m_pOwner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_pOwner->IsSkinned()) {
            QProgressBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        m_pOwner->PaintSkin(&painter, rect());
    }

private:
    // Not owned. The widget asks its owner on each paint, so the owner has to outlive it; the
    // owner's destructor therefore calls Destroy.
    CWindowsUI_Progress* m_pOwner;
};

} // namespace

CWindowsUI_Progress::CWindowsUI_Progress() = default;

CWindowsUI_Progress::~CWindowsUI_Progress() {
    Destroy();
}

int CWindowsUI_Progress::Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent,
                                int x, int y, int width, int height, int maximum, int position,
                                WINDOWSUI_PROGRESS_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, parent, x, y, width, height, maximum, position, style, manager));
    m_pStyle = style;
    // The maximum is limited first because std::clamp needs its upper bound to be no less than its
    // lower. A maximum of -5 becomes 0, and a position of 30 then becomes 0 as well.
    m_nMaximum = std::max(maximum, 0);
    m_nPosition = std::clamp(position, 0, m_nMaximum);
    BeginCreate(id, kind, styleName, manager);

    auto* bar = new ProgressWidget(this, parent);
    // Qt shows a range of 0 to 0 as a busy indicator, so its upper end is at least 1. m_nMaximum
    // itself may stay 0.
    bar->setRange(0, std::max(m_nMaximum, 1));
    bar->setValue(m_nPosition);
    bar->setTextVisible(false);
    AdoptWidget(bar, x, y, width, height, L"msctls_progress32");
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_Progress::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    // Cleared after the widget is destroyed, since the style decides how the widget paints.
    m_pStyle = nullptr;
    return 1;
}

int CWindowsUI_Progress::OnAttached() {
    return Redraw();
}

LRESULT CWindowsUI_Progress::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

int CWindowsUI_Progress::SetVisible(int visible) {
    UI_MARSHAL(SetVisible(visible));
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = visible;
    m_widget->setVisible(visible != 0);
    return Redraw();
}

int CWindowsUI_Progress::SetPos(int position) {
    UI_MARSHAL(SetPos(position));
    if (!IsCreated()) {
        return 0;
    }
    // With a maximum of 0 the position stays 0 whatever is passed.
    m_nPosition = std::clamp(position, 0, m_nMaximum);
    static_cast<QProgressBar*>(m_widget.data())->setValue(m_nPosition);
    return Redraw();
}

int CWindowsUI_Progress::GetFilledWidth(int width) const {
    if (m_nMaximum <= 0) {
        return 0;
    }
    // Dividing as double keeps the fraction that integer division would drop, and the cast then
    // rounds down: position 1 of 3 in a width of 100 gives 33. At the maximum the quotient is
    // exactly 1, so the bar fills the full width.
    return int(double(m_nPosition) / double(m_nMaximum) * double(width));
}

void CWindowsUI_Progress::PaintSkin(QPainter* painter, const QRect& rect) {
    if (!m_pStyle) {
        return;
    }
    // The two pieces meet without gap or overlap: with 33 of 100 filled, the surface covers 0 to
    // 33 and the background starts at 33 with a width of 67. A part without width is not drawn, so
    // an empty or full bar takes one piece.
    const int filled = GetFilledWidth(rect.width());
    if (filled > 0) {
        DrawSkinPiece(m_pManager, painter, WINDOWSUI_SKINRECT(0, 0, filled, rect.height()),
                      m_pStyle->SurfaceSkinRect, 1);
    }
    if (rect.width() - filled > 0) {
        DrawSkinPiece(m_pManager, painter,
                      WINDOWSUI_SKINRECT(filled, 0, rect.width() - filled, rect.height()),
                      m_pStyle->BackGroundSkinRect, 1);
    }
}

CWindowsUI_Progress* CWindowsUICtrl::CreateProgress(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, int maximum, int position,
                                                    int x, int y, int width, int height) {
    return MakeControl<CWindowsUI_Progress>(
        parent, L"Progress", styleName,
        [&](CWindowsUI_Progress* bar, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            bar->Create(id, L"Progress", name, parentWindow, x, y, width, height, maximum, position,
                        static_cast<WINDOWSUI_PROGRESS_STYLE*>(style), this);
        });
}
