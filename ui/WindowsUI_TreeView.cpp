/*
 * Shows a tree of text items with optional icons through a QTreeWidget. Create builds the widget
 * and makes it visible at once; InsertItem then fills it and hands out the QTreeWidgetItem
 * pointers that serve as parents for further items. The widget owns the items, while image lists
 * and the style are only borrowed. The background colour and its on/off switch are separate
 * fields, which ApplyBackColor combines into the palette.
 */
#include "ui/WindowsUI_TreeView.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_ImageList.h"

#include <QTreeWidget>

namespace {

// Custom item data starts at Qt::UserRole, so these keys cannot collide with the roles Qt uses for
// text, icon and the like.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;

QTreeWidget* Tree(QWidget* widget) {
    return static_cast<QTreeWidget*>(widget);
}

// Counts the item itself plus all its descendants, expanded or not. A root with two children, one
// of which has a child of its own, gives 1 + (1 + 1) + 1 = 4. The recursion goes as deep as the
// tree.
int CountItems(QTreeWidgetItem* item) {
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i) {
        count += CountItems(item->child(i));
    }
    return count;
}

} // namespace

CWindowsUI_TreeView::CWindowsUI_TreeView() = default;

CWindowsUI_TreeView::~CWindowsUI_TreeView() {
    Destroy();
}

int CWindowsUI_TreeView::Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent,
                                int x, int y, int width, int height, WINDOWSUI_TREEVIEW_STYLE* style,
                                CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_TextColour = 0xFF000000;
    BeginCreate(id, kind, styleName, manager);

    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setWindowTitle(QStringLiteral("Tree View"));
    tree->setFrameShape(QFrame::NoFrame);
    AdoptWidget(tree, x, y, width, height, L"SysTreeView32");
    EndCreate();
    // The tree view is the one control made visible.
    m_bVisible = 1;
    tree->show();
    // Comes last because ApplyBackColor does nothing until the control is created. It brings in a
    // SetBackColorEnabled made before creation; Create does not reset that switch or the colour.
    ApplyBackColor();
    return 1;
}

int CWindowsUI_TreeView::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    // The lists are forgotten, not deleted, and must be set again after a new Create.
    m_pImageLists[0] = m_pImageLists[1] = nullptr;
    return 1;
}

int CWindowsUI_TreeView::OnAttached() {
    return SetVisible(1);
}

void CWindowsUI_TreeView::OnDetaching() {
    SetVisible(0);
}

// Ignores every message. A parent that uses RouteToChild still sees WM_COMMAND and WM_NOTIFY for
// the tree as handled, since the flag is set before this call.
LRESULT CWindowsUI_TreeView::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// The frame lives only in the widget, with no field behind it, so a new Create starts without a
// border again.
int CWindowsUI_TreeView::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    Tree(m_widget)->setFrameShape(on == 1 ? QFrame::Box : QFrame::NoFrame);
    return 1;
}

void CWindowsUI_TreeView::ApplyBackColor() {
    if (!IsCreated()) {
        return;
    }
    QTreeWidget* tree = Tree(m_widget);
    QPalette palette = tree->palette();
    // With the switch off, the colour is taken from the style's standard palette, because the
    // tree's own palette may still hold the custom colour from an earlier call. Starting from a
    // copy of the current palette keeps the other roles.
    SetEnabledColour(palette, QPalette::Base,
                     m_bBackColorEnabled ? ColorRefToQColor(m_BackColour)
                                         : tree->style()->standardPalette().color(QPalette::Base));
    tree->setPalette(palette);
}

int CWindowsUI_TreeView::SetBackColorEnabled(int on) {
    UI_MARSHAL(SetBackColorEnabled(on));
    // Stored without an IsCreated() test, so that the choice made before creation is kept.
    m_bBackColorEnabled = on == 1 ? 1 : 0;
    ApplyBackColor();
    return 1;
}

// The colour is kept even while the switch is off and appears once SetBackColorEnabled(1) is
// called.
int CWindowsUI_TreeView::SetBackColor(COLORREF colour) {
    UI_MARSHAL(SetBackColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_BackColour = colour;
    ApplyBackColor();
    return 1;
}

// Kind 0 goes to slot 0 and kind 2 to slot 1; any other kind, 1 included, is refused with 0. Items
// already inserted keep their icons, so set the normal list before filling the tree. InsertItem
// reads the stored pointer later, so pass null here before deleting a list in use. A null list
// leaves the icon size as it was.
int CWindowsUI_TreeView::SetImageList(CWindowsUI_ImageList* list, int kind) {
    UI_MARSHAL(SetImageList(list, kind));
    if (!IsCreated() || (kind != 0 && kind != 2)) {
        return 0;
    }
    m_pImageLists[kind == 0 ? 0 : 1] = list;
    if (kind == 0 && list) {
        Tree(m_widget)->setIconSize(QSize(list->GetImageWidth(), list->GetImageHeight()));
    }
    return 1;
}

int CWindowsUI_TreeView::InsertItem(HTREEITEM parent, const std::wstring& text, int first, HTREEITEM* out,
                                    int image, int selectedImage, LPARAM data) {
    UI_MARSHAL(InsertItem(parent, text, first, out, image, selectedImage, data));
    if (!IsCreated()) {
        return 0;
    }
    QTreeWidget* tree = Tree(m_widget);
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQString(text));
    // Stored as a 64-bit integer so that a pointer passed in data keeps its full width.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    // The index is recorded even without an image list, but the icon is made only now, from the
    // list set at this moment.
    if (image != -1) {
        item->setData(0, kImageRole, image);
        if (m_pImageLists[0]) {
            item->setIcon(0, m_pImageLists[0]->GetIcon(image));
        }
    }
    if (selectedImage != -1) {
        item->setData(0, kSelectedImageRole, selectedImage);
    }
    // Insertion passes ownership of the item to the tree. With siblings A and B, first 1 gives C,
    // A, B; any other value gives A, B, C.
    if (parent) {
        if (first == 1) {
            parent->insertChild(0, item);
        } else {
            parent->addChild(item);
        }
    } else if (first == 1) {
        tree->insertTopLevelItem(0, item);
    } else {
        tree->addTopLevelItem(item);
    }
    if (out) {
        *out = item;
    }
    return 1;
}

// Deletes the items, so every HTREEITEM handed out before becomes invalid. Whatever their data
// values point to is not freed. Returns 1 even without a widget.
int CWindowsUI_TreeView::Clear() {
    UI_MARSHAL(Clear());
    if (m_widget) {
        Tree(m_widget)->clear();
    }
    return 1;
}

// Walks the whole tree on each call; no running count is kept.
int CWindowsUI_TreeView::GetItemCount() {
    UI_MARSHAL(GetItemCount());
    if (!IsCreated()) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < Tree(m_widget)->topLevelItemCount(); ++i) {
        count += CountItems(Tree(m_widget)->topLevelItem(i));
    }
    return count;
}

CWindowsUI_TreeView* CWindowsUICtrl::CreateTreeView(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, int x, int y, int width,
                                                    int height) {
    return MakeControl<CWindowsUI_TreeView>(parent, L"TreeView", styleName,
                                            [&](CWindowsUI_TreeView* tree, HWND parentWindow,
                                                const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                                tree->Create(
                                                    id, L"TreeView", name, parentWindow, x, y, width, height,
                                                    static_cast<WINDOWSUI_TREEVIEW_STYLE*>(style), this);
                                            });
}
