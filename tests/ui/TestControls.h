/*
 * Wraps plain Qt widgets as toolkit controls that tests can create and watch. Creating one makes a
 * hidden widget and binds it, attaching moves it into its parent and shows it, and destroying
 * unbinds and deletes it. A click is first sent to the parent as WM_COMMAND and is counted only
 * when it comes back as a reflected message.
 */
#pragma once

#include "ui/UIThread.h"
#include "ui/WindowsUI_UIControl.h"

#include <atomic>
#include <string>

#include <QLineEdit>
#include <QPushButton>

// Minimal controls for the toolkit's own tests: a push button that reports its clicks through its
// parent window (as every control does) and counts them, and an edit box of the class "Edit".
class CTestButton : public CWindowsUI_UIControl {
public:
    int Create(int id, HWND parent, const std::wstring& text, int x, int y, int w, int h) {
        m_nId = id;
        m_strKind = L"Button";
        auto* button = new QPushButton(QString::fromStdWString(text), parent);
        button->setGeometry(x, y, w, h);
        button->hide();
        BindWidget(button, L"Button");
        // The button is also the connection's context, so the connection ends with the widget;
        // until then the lambda needs this control alive.
        QObject::connect(button, &QPushButton::clicked, button, [this] {
            UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), BN_CLICKED), LPARAM(m_hWnd));
        });
        return 1;
    }
    int Attach(CWindowsUI_UIControl* parent) override {
        m_pParent = parent;
        m_hWnd->setParent(parent->GetHwnd());
        // Changing a widget's parent hides it in Qt, so it has to be shown again.
        m_hWnd->show();
        return 1;
    }
    int Detach() override {
        m_hWnd->hide();
        m_hWnd->setParent(nullptr);
        m_pParent = nullptr;
        return 1;
    }
    int Destroy() override {
        if (m_hWnd) {
            // The binding is removed while the widget still exists; clearing the handle afterwards
            // makes a second Destroy harmless.
            UnbindWidget();
            delete m_hWnd;
            m_hWnd = nullptr;
        }
        return 1;
    }
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) override {
        if (window == m_hWnd && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            ++clicks;
        if (window == m_hWnd && message == BM_SETCHECK)
            checked = int(wParam);
        if (window == m_hWnd && message == UINT(-12345))
            return 77;
        return 0;
    }
    int SetText(const std::wstring& text) {
        UI_MARSHAL(SetText(text));
        static_cast<QPushButton*>(m_hWnd)->setText(QString::fromStdWString(text));
        return 1;
    }
    std::wstring GetText() {
        UI_MARSHAL(GetText());
        return static_cast<QPushButton*>(m_hWnd)->text().toStdWString();
    }
    void SetKind(const std::wstring& kind) { m_strKind = kind; }

    std::atomic<int> clicks{0};
    // Stays -1 until a BM_SETCHECK arrives, which tells no message from a message with 0.
    int checked = -1;
};

class CTestEdit : public CTestButton {
public:
    int CreateEdit(int id, HWND parent, int x, int y, int w, int h) {
        m_nId = id;
        m_strKind = L"TextEdit";
        auto* edit = new QLineEdit(parent);
        edit->setGeometry(x, y, w, h);
        edit->hide();
        BindWidget(edit, L"Edit");
        return 1;
    }
};
