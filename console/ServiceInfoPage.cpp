/*
 * Keeps a short rolling log of messages and shows it in a read-only text area of the main window.
 * The lines are held in a list apart from the control, so a line added before the controls exist
 * is kept and appears with the next one added after their creation. Each addition rebuilds the
 * whole text, and the work runs on the user-interface thread.
 */
#include "console/ServiceInfoPage.h"

#include "console/core/ApplicationObjects.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_Window.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

namespace {

const wchar_t* const kTitle = L"服务运行信息:";

// Control identifiers of the page, in creation order.
constexpr int kFirstId = 7140;
constexpr int kTypedCharacters = 190;

} // namespace

CServiceInfoPage::CServiceInfoPage() : m_Now([](SYSTEMTIME& now) { GetNowTime(now); }) {}

// Inside a destructor the call resolves to this class's own Uninit, so it also runs after an
// explicit one.
CServiceInfoPage::~CServiceInfoPage() {
    Uninit();
}

void CServiceInfoPage::SetNowFunction(NowFunction now) {
    m_Now = std::move(now);
}

int CServiceInfoPage::CreateControls() {
    int id = kFirstId;
    if (!AddTitledFrame(id, kTitle, 710, 330, 380, 320))
        return 0;

    m_pTextArea = m_pManager->CreateTextArea(m_pGroupBox, id++, L"VistaTextArea", L"", 5, 12, 370, 300,
                                             WS_VSCROLL | ES_AUTOVSCROLL);
    if (m_pTextArea == nullptr)
        return 0;
    m_pGroupBox->AddControl(m_pTextArea);
    m_pTextArea->SetBorder(1);
    m_pTextArea->SetFont(m_pManager->GetFontType(L"宋体16"));
    m_pTextArea->SetMaxLength(kTypedCharacters);
    m_pTextArea->SetReadOnly(1);
    return 1;
}

int CServiceInfoPage::Uninit() {
    // Cleared before the base class's part, so no stale control pointer is left here; the lines in
    // m_Lines stay.
    m_pTextArea = nullptr;
    return CMainWindowPage::Uninit();
}

int CServiceInfoPage::AddLine(const std::wstring& text) {
    // The lines live on the user-interface thread, so that reports of several threads keep one
    // order.
    return UIInvoke([&] {
        if (m_Lines.Size() >= kMaxLines)
            m_Lines.RemoveAt(0);
        if (text.empty())
            return 1;
        SYSTEMTIME now{};
        m_Now(now);
        // The time parts are not padded, so 09:05:07 gives "9:5:7# ". Each line carries its own
        // line break, which lets the loop below join them without a separator.
        m_Lines.Add(FormatText(32, L"%d:%d:%d", now.wHour, now.wMinute, now.wSecond) + L"# " + text +
                    L"\r\n");
        std::wstring all;
        for (int i = 0; i < m_Lines.Size(); ++i)
            all += m_Lines.GetAt(static_cast<unsigned>(i));
        if (m_bCreated) {
            m_pTextArea->SetText(all);
            // The newest line, at the foot, stays in view.
            if (auto* area = qobject_cast<QPlainTextEdit*>(m_pTextArea->GetHwnd()))
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        return 1;
    });
}
