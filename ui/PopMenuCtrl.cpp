/*
 * Keeps menu items in a map by command id and turns them into a Qt menu on request. The order is
 * Init, the Add calls, Build, then Show; items added after Build appear only once Build runs
 * again. A chosen entry posts WM_COMMAND to the owner, whose handler passes it to OnCommand, and
 * that looks the item up again and calls the callback. The map holds plain pointers, so this class
 * deletes the items itself.
 */
#include "ui/PopMenuCtrl.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

CPopMenuCtrl::CPopMenuCtrl() = default;

CPopMenuCtrl::~CPopMenuCtrl() {
    DestroyMenu();
    Uninit();
}

int CPopMenuCtrl::Init(HWND owner) {
    m_pItems = std::make_unique<CMapCtrl<long, USERINTERFACECTRL_MENUITEM*>>();
    m_hOwner = owner;
    m_bInit = 1;
    return 1;
}

int CPopMenuCtrl::AddItem(int commandId, const std::wstring& text, const HBITMAP& unchecked,
                          const HBITMAP& checked) {
    if (!m_bInit || !m_pItems) {
        return 0;
    }
    auto* item = new USERINTERFACECTRL_MENUITEM{CutText(text, 199), commandId, 0, unchecked, checked};
    if (!m_pItems->Add(long(commandId), item)) {
        // The map refused the id and did not take the item, so it is still ours to delete.
        delete item;
        return 0;
    }
    return 1;
}

int CPopMenuCtrl::AddSeparator(int commandId) {
    if (!m_bInit || !m_pItems) {
        return 0;
    }
    // The dashes are not drawn, since Build uses a real separator; the id only gives the entry its
    // place in the order.
    auto* item = new USERINTERFACECTRL_MENUITEM{L"--------", commandId, MF_SEPARATOR, HBITMAP(), HBITMAP()};
    if (!m_pItems->Add(long(commandId), item)) {
        delete item;
        return 0;
    }
    return 1;
}

int CPopMenuCtrl::Build() {
    UI_MARSHAL(Build());
    if (!m_bInit || !m_pItems) {
        return 0;
    }
    // Starts again from an empty menu, so building twice does not double the entries.
    DestroyMenu();
    m_hMenu = new QMenu();
    // Becomes null when the owner widget is destroyed, so a choice made after that posts nothing.
    QPointer<QWidget> owner = m_hOwner;
    long id = 0;
    USERINTERFACECTRL_MENUITEM* item = nullptr;
    for (unsigned i = 0; m_pItems->GetAt(i, id, item); ++i) {
        if (item->flags & MF_SEPARATOR) {
            m_hMenu->addSeparator();
            continue;
        }
        QAction* action = m_hMenu->addAction(ToQString(item->text));
        if (!item->unchecked.isNull() && !item->checked.isNull()) {
            QIcon icon;
            icon.addPixmap(QPixmap::fromImage(item->unchecked), QIcon::Normal, QIcon::Off);
            icon.addPixmap(QPixmap::fromImage(item->checked), QIcon::Normal, QIcon::On);
            action->setIcon(icon);
        }
        // Copied into the handler instead of the item pointer, because Uninit deletes the items
        // without destroying the menu.
        const int command = item->commandId;
        QObject::connect(action, &QAction::triggered, m_hMenu, [owner, command] {
            if (owner) {
                UIPostMessage(owner.data(), WM_COMMAND, MAKEWPARAM(unsigned(command), 0), 0);
            }
        });
    }
    return 1;
}

int CPopMenuCtrl::Show() {
    if (!UIIsUIThread())
        return UIInvokeModal([&] { return Show(); });
    if (!m_hMenu) {
        return 0;
    }
    // The size hint is used because the menu has not been laid out yet. Its lower right corner is
    // put at the cursor: with the cursor at (500, 400) and a size of 120 x 80, the menu opens at
    // (380, 320).
    const QSize size = m_hMenu->sizeHint();
    m_hMenu->exec(QCursor::pos() - QPoint(size.width(), size.height()));
    return 1;
}

int CPopMenuCtrl::OnCommand(UINT message, int commandId) {
    if (!m_bInit || !m_pItems || message != WM_COMMAND) {
        return 0;
    }
    USERINTERFACECTRL_MENUITEM* item = nullptr;
    if (!m_pItems->Get(long(commandId), item) || !item) {
        return 0;
    }
    // A known item counts as handled, with answer 1, even when no callback is set.
    if (m_pOnCommand) {
        m_pOnCommand(this, m_hOwner, commandId, item->text, m_pOnCommandContext);
    }
    return 1;
}

int CPopMenuCtrl::SetOnCommand(POPMENU_COMMANDPROC fn, void* context) {
    m_pOnCommand = fn;
    m_pOnCommandContext = context;
    return 1;
}

int CPopMenuCtrl::DestroyMenu() {
    UI_MARSHAL(DestroyMenu());
    delete m_hMenu;
    m_hMenu = nullptr;
    return 1;
}

int CPopMenuCtrl::Uninit() {
    if (m_pItems) {
        long id = 0;
        USERINTERFACECTRL_MENUITEM* item = nullptr;
        for (unsigned i = 0; m_pItems->GetAt(i, id, item); ++i) {
            // Clearing the map would drop only the pointers, so the items are deleted while they
            // can still be reached.
            delete item;
        }
        m_pItems->Clear();
        m_pItems.reset();
    }
    m_hOwner = nullptr;
    m_bInit = 0;
    return 1;
}
