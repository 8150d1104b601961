#pragma once

#include "uninstall/SkinControlUI.h"

// A skin button: normal, hot and pushed pictures, a caption, and the "click" notification when
// the left button is released over it.
class CSkinButtonUI : public CSkinControlUI {
public:
    CSkinButtonUI(CSkinPaintManagerUI* manager, QWidget* parent);

    std::wstring GetKind() const override { return L"Button"; }
    int SetAttribute(const std::wstring& name, const std::wstring& value) override;
    // What a click does before the notification goes out; options change their state here.
    virtual void Activate();

protected:
    void PaintStatus(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    std::wstring m_normalImage;
    std::wstring m_hotImage;
    std::wstring m_pushedImage;
    QRect m_imageDest;
    bool m_hot = false;
    bool m_pushed = false;
};
