/*
 * Turns layout attributes given as text into a control's state, draws that state, and passes
 * notifications to bound handlers. SetAttribute parses a value and stores it, and paintEvent later
 * draws from the stored fields in a fixed order of layers. Derived controls handle their own
 * attribute names first and hand the rest to this SetAttribute; they add their drawing through
 * PaintStatus. Pictures and fonts come from the manager, which may be null: pictures are then
 * skipped and the painter's own font is used.
 */
#include "uninstall/SkinControlUI.h"

#include "foundation/TextHelpers.h"
#include "uninstall/SkinPaintManagerUI.h"

#include <QFontMetrics>
#include <QPainter>

#include <cwctype>

CSkinControlUI::CSkinControlUI(CSkinPaintManagerUI* manager, QWidget* parent)
    : QWidget(parent), m_manager(manager) {
    m_align = Qt::AlignLeft | Qt::AlignVCenter;
}

CSkinControlUI::~CSkinControlUI() = default;

// The caller's rectangle is written only once all four numbers have parsed, so a bad value leaves
// it as it was.
int CSkinControlUI::ParseRect(const std::wstring& text, QRect& rect) {
    std::vector<std::wstring> parts;
    SplitText(text, L",", parts);
    if (parts.size() != 4) {
        return 0;
    }
    int values[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        std::wstring part = TrimText(parts[i], L" ", -1, 1);
        // Six characters allow at most 999999 or -99999, which keeps the numbers well within an
        // int.
        if (part.empty() || part.size() > 6) {
            return 0;
        }
        size_t start = part[0] == L'-' ? 1 : 0;
        // A lone minus sign has no digits.
        if (start == part.size()) {
            return 0;
        }
        for (size_t k = start; k < part.size(); ++k) {
            if (!iswdigit(part[k])) {
                return 0;
            }
        }
        values[i] = start == 1 ? -TextToInt(part.substr(1)) : TextToInt(part);
    }
    // QRect built from two points includes the second one, hence the -1: "10,20,110,50" gives the
    // corners (10,20) and (109,49), a width of 100 and a height of 30.
    rect = QRect(QPoint(values[0], values[1]), QPoint(values[2] - 1, values[3] - 1));
    return 1;
}

int CSkinControlUI::ParseColor(const std::wstring& text, QColor& color) {
    if ((text.size() != 9 && text.size() != 7) || text[0] != L'#') {
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        wchar_t c = text[i];
        uint32_t digit = 0;
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<uint32_t>(c - L'0');
        } else if (c >= L'a' && c <= L'f') {
            digit = static_cast<uint32_t>(c - L'a' + 10);
        } else if (c >= L'A' && c <= L'F') {
            digit = static_cast<uint32_t>(c - L'A' + 10);
        } else {
            return 0;
        }
        // Each digit shifts in four bits, so the eight digits of the long form fill the 32-bit
        // value exactly, alpha first.
        value = (value << 4) | digit;
    }
    if (text.size() == 7) {
        // The short form has no alpha and is made opaque: "#FF8000" becomes 0xFFFF8000.
        value |= 0xFF000000u;
    }
    color = QColor::fromRgba(value);
    return 1;
}

// The match is exact: "True" or "yes" count as false.
int CSkinControlUI::ParseBool(const std::wstring& text) {
    return text == L"true" || text == L"1" ? 1 : 0;
}

int CSkinControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"name") {
        m_name = value;
        setObjectName(QString::fromStdWString(value));
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"textcolor") {
        QColor color;
        if (!ParseColor(value, color)) {
            return 0;
        }
        SetTextColor(color);
    } else if (name == L"bkcolor") {
        return ParseColor(value, m_bkColor);
    } else if (name == L"bordercolor") {
        return ParseColor(value, m_borderColor);
    } else if (name == L"bordersize") {
        m_borderSize = TextToInt(value);
    } else if (name == L"bkimage") {
        m_bkImage = value;
    } else if (name == L"bkimagedest") {
        return ParseRect(value, m_bkImageDest);
    } else if (name == L"font") {
        m_font = TextToInt(value);
    } else if (name == L"align") {
        // The words may come in any order and the last one for each axis wins; an axis not named
        // falls back to left or vcenter. "bottom center" gives AlignHCenter with AlignBottom. An
        // unknown word returns before m_align changes.
        int horizontal = Qt::AlignLeft;
        int vertical = Qt::AlignVCenter;
        std::vector<std::wstring> words;
        SplitText(value, L" ", words);
        for (const std::wstring& word : words) {
            if (word == L"left") {
                horizontal = Qt::AlignLeft;
            } else if (word == L"center") {
                horizontal = Qt::AlignHCenter;
            } else if (word == L"right") {
                horizontal = Qt::AlignRight;
            } else if (word == L"top") {
                vertical = Qt::AlignTop;
            } else if (word == L"vcenter") {
                vertical = Qt::AlignVCenter;
            } else if (word == L"bottom") {
                vertical = Qt::AlignBottom;
            } else if (!word.empty()) {
                return 0;
            }
        }
        m_align = horizontal | vertical;
    } else if (name == L"endellipsis") {
        m_endEllipsis = ParseBool(value);
    } else if (name == L"wordwrap") {
        m_wordWrap = ParseBool(value);
    } else if (name == L"textpadding") {
        QRect padding;
        if (!ParseRect(value, padding)) {
            return 0;
        }
        // Kept as four plain numbers: left, top, right, bottom.
        m_textPadding = QRect(padding.left(), padding.top(), padding.right() + 1, padding.bottom() + 1);
    } else if (name == L"float") {
        m_float = ParseBool(value);
    } else if (name == L"pos") {
        QRect pos;
        if (!ParseRect(value, pos)) {
            return 0;
        }
        SetPos(pos);
    } else if (name == L"height") {
        m_fixedHeight = TextToInt(value);
    } else if (name == L"visible") {
        setVisible(ParseBool(value) == 1);
    } else {
        return 0;
    }
    update();
    return 1;
}

void CSkinControlUI::SetText(const std::wstring& text) {
    m_text = text;
    update();
}

void CSkinControlUI::SetTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void CSkinControlUI::SetPos(const QRect& pos) {
    m_pos = pos;
    setGeometry(pos);
}

void CSkinControlUI::AddNotifyDelegate(SkinNotifyDelegate handler) {
    m_delegates.push_back(std::move(handler));
}

int CSkinControlUI::Notify(const std::wstring& type) {
    // Handlers run in the order they were added, and the first to return non-zero stops the rest.
    // One added during this call is first heard at the next notification.
    SkinNotifyUI notify{type, this};
    // A handler may close the window; copies keep the list stable meanwhile.
    std::vector<SkinNotifyDelegate> handlers = m_delegates;
    for (SkinNotifyDelegate& handler : handlers) {
        if (handler && handler(notify)) {
            return 1;
        }
    }
    return 0;
}

QRect CSkinControlUI::TextArea() const {
    // With padding 4,2,6,3 a control of 100 by 30 leaves a text area of 90 by 25 starting at
    // (4,2).
    return rect().adjusted(m_textPadding.left(), m_textPadding.top(), -m_textPadding.width(),
                           -m_textPadding.height());
}

void CSkinControlUI::PaintPicture(QPainter& painter, const std::wstring& picture, const QRect& dest) {
    if (picture.empty() || m_manager == nullptr) {
        return;
    }
    const QImage* image = m_manager->GetImage(picture);
    if (image == nullptr) {
        return;
    }
    // A destination that was never set is a null rectangle, so the picture is stretched over the
    // whole control.
    painter.drawImage(dest.isNull() ? rect() : dest, *image);
}

void CSkinControlUI::PaintStatus(QPainter&) {}

void CSkinControlUI::PaintText(QPainter& painter, const QRect& area) {
    if (m_text.empty()) {
        return;
    }
    QFont font = m_manager != nullptr ? m_manager->GetFont(m_font) : painter.font();
    painter.setFont(font);
    painter.setPen(m_textColor);
    QString text = QString::fromStdWString(m_text);
    int flags = m_align;
    // Wrapping takes precedence: with both options on, the text is wrapped and not shortened.
    if (m_wordWrap) {
        flags |= Qt::TextWordWrap;
    } else if (m_endEllipsis) {
        // Measured with the font set on the painter above, so the shortened text fits the area it
        // is drawn in.
        text = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
    }
    painter.drawText(area, flags, text);
}

// Later layers cover earlier ones: background, picture, state, text, and the border on top. A
// colour that was never set is invalid, and its layer is skipped.
void CSkinControlUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bkColor.isValid()) {
        painter.fillRect(rect(), m_bkColor);
    }
    PaintPicture(painter, m_bkImage, m_bkImageDest);
    PaintStatus(painter);
    PaintText(painter, TextArea());
    if (m_borderSize > 0 && m_borderColor.isValid()) {
        QPen pen(m_borderColor, m_borderSize);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the line it draws, so the rectangle moves in by half the border's
        // width. A border of 2 moves it in by 1 and covers the outer 2 pixels; without this, half
        // of it would be clipped at the widget's edge.
        const qreal half = m_borderSize / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}
