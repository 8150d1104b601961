#pragma once

#include <QWidget>

#include <functional>

// The remover's top-level window: borderless, with no Qt parent. Every event goes first to the
// window procedure the owner installs (which may handle it), then to the widget's own handling.
class CSkinWindowUI : public QWidget {
public:
    // Returns true when the event is fully handled and must not reach the widget.
    using WindowProc = std::function<bool(QEvent*)>;

    CSkinWindowUI();
    ~CSkinWindowUI() override;

    void SetWindowProc(WindowProc proc) { m_proc = std::move(proc); }
    // Runs the call on the window's thread, later; safe from any thread. A call still queued when
    // the window goes is dropped.
    void PostCall(std::function<void()> call);

protected:
    bool event(QEvent* event) override;

private:
    WindowProc m_proc;
};
