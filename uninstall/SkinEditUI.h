#pragma once

#include "uninstall/SkinControlUI.h"

class QLineEdit;

// A one-line edit of the skin over a borderless QLineEdit, on the control's background picture;
// raises "setfocus" and "killfocus".
class CSkinEditUI : public CSkinControlUI {
public:
    CSkinEditUI(CSkinPaintManagerUI* manager, QWidget* parent);

    std::wstring GetKind() const override { return L"Edit"; }
    int SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetText(const std::wstring& text) override;
    void SetTextColor(const QColor& color) override;
    // The text as the user typed it.
    std::wstring GetText() const override;
    QLineEdit* GetLineEdit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void PaintStatus(QPainter& painter) override;
    void PaintText(QPainter& painter, const QRect& area) override;

private:
    void ApplyStyle();

    QLineEdit* m_edit;
};
