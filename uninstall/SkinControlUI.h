#pragma once

#include "uninstall/SkinNotify.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

class CSkinPaintManagerUI;

// The base of the remover's skin controls: a widget placed by the layout, drawing a background
// colour, a picture, a border and a text. As a plain label it lets mouse presses through to its
// parent, so that the window can be dragged by a banner.
class CSkinControlUI : public QWidget {
public:
    CSkinControlUI(CSkinPaintManagerUI* manager, QWidget* parent);
    ~CSkinControlUI() override;

    // The kind as the layout names it ("Label", "Button", ...).
    virtual std::wstring GetKind() const { return L"Label"; }
    // Applies one layout attribute; 0 for an attribute the control does not know or a bad value.
    virtual int SetAttribute(const std::wstring& name, const std::wstring& value);

    const std::wstring& GetName() const { return m_name; }
    virtual std::wstring GetText() const { return m_text; }
    virtual void SetText(const std::wstring& text);
    QColor GetTextColor() const { return m_textColor; }
    virtual void SetTextColor(const QColor& color);
    int IsFloat() const { return m_float; }
    // The place in the parent as left, top, right, bottom.
    QRect GetPos() const { return m_pos; }
    void SetPos(const QRect& pos);
    int GetFontIndex() const { return m_font; }
    int GetFixedHeight() const { return m_fixedHeight; }

    void AddNotifyDelegate(SkinNotifyDelegate handler);
    // Hands the notification to the bound handlers in order until one handles it; 1 when one did.
    int Notify(const std::wstring& type);

    // Parses "l,t,r,b" into a rectangle from (l,t) to (r,b); 0 when it is not four numbers.
    static int ParseRect(const std::wstring& text, QRect& rect);
    // Parses "#AARRGGBB" or "#RRGGBB"; 0 otherwise.
    static int ParseColor(const std::wstring& text, QColor& color);
    static int ParseBool(const std::wstring& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the state pictures and the like between the background and the text.
    virtual void PaintStatus(QPainter& painter);
    virtual void PaintText(QPainter& painter, const QRect& area);
    // Draws the named picture of the archive, stretched to the destination, or to the whole
    // control when the destination is empty.
    void PaintPicture(QPainter& painter, const std::wstring& picture, const QRect& dest);
    QRect TextArea() const;

    CSkinPaintManagerUI* m_manager;
    std::wstring m_name;
    std::wstring m_text;
    QColor m_textColor{0x57, 0x59, 0x64};
    QColor m_bkColor;
    QColor m_borderColor;
    int m_borderSize = 0;
    std::wstring m_bkImage;
    QRect m_bkImageDest;
    int m_font = -1;
    int m_align = 0;
    int m_endEllipsis = 0;
    int m_wordWrap = 0;
    QRect m_textPadding;
    int m_float = 0;
    QRect m_pos;
    int m_fixedHeight = 0;
    std::vector<SkinNotifyDelegate> m_delegates;
};
