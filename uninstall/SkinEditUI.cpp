/*
 * Wraps a QLineEdit in a skin control. Text, colour and font set on the control are passed on to
 * the line edit, which draws and edits the text, so the control's own text painting is empty. An
 * event filter on the line edit turns its focus changes into skin notifications and copies the
 * typed text back when the focus leaves.
 */
#include "uninstall/SkinEditUI.h"

#include "foundation/TextHelpers.h"
#include "uninstall/SkinPaintManagerUI.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

CSkinEditUI::CSkinEditUI(CSkinPaintManagerUI* manager, QWidget* parent)
    : CSkinControlUI(manager, parent), m_edit(new QLineEdit(this)) {
    m_textPadding = QRect(6, 0, 6, 0);
    m_edit->setFrame(false);
    // Only a click gives the edit the focus; hiding another control never hands it over.
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->installEventFilter(this);
    // Focus given to the control itself goes on to the line edit.
    setFocusProxy(m_edit);
    ApplyStyle();
}

int CSkinEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"maxchar") {
        const int length = TextToInt(value);
        if (length < 1) {
            return 0;
        }
        m_edit->setMaxLength(length);
        return 1;
    }
    // The base class may change the colour, font or text area here, so the line edit is styled
    // again after each such call.
    int result = CSkinControlUI::SetAttribute(name, value);
    ApplyStyle();
    return result;
}

void CSkinEditUI::SetText(const std::wstring& text) {
    CSkinControlUI::SetText(text);
    // Setting equal text again would move the cursor to the end and drop the undo history.
    if (m_edit->text().toStdWString() != text) {
        m_edit->setText(QString::fromStdWString(text));
    }
}

void CSkinEditUI::SetTextColor(const QColor& color) {
    CSkinControlUI::SetTextColor(color);
    ApplyStyle();
}

// Read from the line edit, because m_text is behind while the user is typing; the result may also
// be shorter than the text set, cut to maxchar.
std::wstring CSkinEditUI::GetText() const {
    return m_edit->text().toStdWString();
}

void CSkinEditUI::ApplyStyle() {
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, m_textColor);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    if (m_manager != nullptr) {
        m_edit->setFont(m_manager->GetFont(m_font));
    }
    m_edit->setGeometry(TextArea());
}

void CSkinEditUI::resizeEvent(QResizeEvent*) {
    m_edit->setGeometry(TextArea());
}

void CSkinEditUI::PaintStatus(QPainter&) {}

// The line edit draws the text itself.
void CSkinEditUI::PaintText(QPainter&, const QRect&) {}

bool CSkinEditUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            Notify(L"setfocus");
        } else if (event->type() == QEvent::FocusOut) {
            // m_text is brought up to date before the notification, so a handler finds the typed
            // text in it.
            m_text = m_edit->text().toStdWString();
            Notify(L"killfocus");
        }
    }
    return CSkinControlUI::eventFilter(watched, event);
}
