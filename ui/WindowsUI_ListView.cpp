/*
 * Shows a flat report list on a QTreeWidget whose top-level items are the rows. Qt's selection
 * signals meet in OnRowStateChanged, which sends one LVN_ITEMCHANGED for each newly selected row;
 * OnReflectedMessage then records the row in m_nSelection and runs the callback. m_nNotifiedRow
 * holds the row last seen by the signal handler and filters repeats. Both are plain row numbers,
 * so code that inserts or removes rows has to move them along, under a CProgramChange that
 * silences the signals.
 */
#include "ui/WindowsUI_ListView.h"

#include "ui/ControlHelpers.h"
#include "ui/ProgramChange.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_ImageList.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QItemSelectionModel>
#include <QTreeWidget>

namespace {

constexpr int kDataRole = Qt::UserRole;
// The picture's number is kept beside its icon, so that SetImageList can make the icons again from
// another list. An item without this value has no picture.
constexpr int kImageRole = Qt::UserRole + 1;

QTreeWidget* Tree(QWidget* widget) {
    return static_cast<QTreeWidget*>(widget);
}

// Draws the cell borders when grid lines are on.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(CWindowsUI_ListView* owner, QObject* parent)
        : QStyledItemDelegate(parent), m_pOwner(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // The lines go on after the cell, or its background would cover them. Only the bottom and
        // right edges are drawn; the cell's left and top lines come from its neighbours.
        if (m_pOwner->GetGridLines()) {
            painter->save();
            painter->setPen(QColor(0xD0, 0xD0, 0xD0));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->restore();
        }
    }

    // A report row is its text's line height with two pixels of air above and below, whatever
    // the face's own leading.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // With a font 16 pixels high a row is at least 20 pixels high.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
        return size;
    }

private:
    CWindowsUI_ListView* m_pOwner;
};

// In a scrolling view the mouse events go to the viewport, so the filter is installed there rather
// than on the tree.
class ListViewWidget : public QTreeWidget {
public:
    ListViewWidget(CWindowsUI_ListView* owner, QWidget* parent) : QTreeWidget(parent), m_pOwner(owner) {
        viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows the double click, so Qt does nothing more with it. That happens
        // only when the callback answers non-zero; otherwise the tree handles the event as usual.
        if (watched == viewport() && event->type() == QEvent::MouseButtonDblClick &&
            m_pOwner->OnDoubleClick()) {
            return true;
        }
        return QTreeWidget::eventFilter(watched, event);
    }

private:
    CWindowsUI_ListView* m_pOwner;
};

} // namespace

CWindowsUI_ListView::CWindowsUI_ListView() = default;

CWindowsUI_ListView::~CWindowsUI_ListView() {
    Destroy();
}

int CWindowsUI_ListView::Create(int id, const std::wstring& kind, const std::wstring& styleName, int,
                                HWND parent, int x, int y, int width, int height,
                                WINDOWSUI_LISTVIEW_STYLE* style, CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, 0, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    // -1 means no row in both fields. They are reset before the signals are connected, so the
    // first row chosen counts as a change.
    m_nSelection = -1;
    m_nNotifiedRow = -1;
    m_nColumns = 0;
    BeginCreate(id, kind, styleName, manager);

    auto* tree = new ListViewWidget(this, parent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    // Lets Qt take one row's height for all of them, so the delegate must not make heights depend
    // on the row.
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(false);
    // The tree starts without columns, in step with m_nColumns, which InsertColumn then raises
    // together with Qt's count.
    tree->setColumnCount(0);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    tree->setItemDelegate(new GridDelegate(this, tree));
    tree->setFrameShape(QFrame::NoFrame);
    AdoptWidget(tree, x, y, width, height, L"SysListView32");
    // One click can change both the selection and the current row, and the handler needs the two
    // to agree. It listens to both signals and drops the call that brings nothing new. The
    // connections belong to this selection model and would not follow if the tree were given
    // another.
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, tree,
                     [this] { OnRowStateChanged(); });
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, tree,
                     [this] { OnRowStateChanged(); });
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_ListView::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget(&m_nProgramChange);
    m_pStyle = nullptr;
    m_nSelection = -1;
    // The image lists are not owned here, so they are only forgotten, not deleted.
    for (auto*& list : m_pImageLists) {
        list = nullptr;
    }
    return 1;
}

// Works out the row from the tree's state instead of the signal's arguments, so it does not matter
// which of the two signals came first. A current row that is not selected counts as no row.
void CWindowsUI_ListView::OnRowStateChanged() {
    if (!IsCreated() || m_nProgramChange) {
        return;
    }
    QTreeWidget* tree = Tree(m_widget);
    QTreeWidgetItem* current = tree->currentItem();
    const int row = current && current->isSelected() ? tree->indexOfTopLevelItem(current) : -1;
    if (row == m_nNotifiedRow) {
        return;
    }
    // Stored before the parent is told, so a further signal for the same row, even during the
    // notification, is dropped.
    m_nNotifiedRow = row;
    // Losing the selection is remembered but not reported. After row 2 is chosen and deselected,
    // choosing row 2 again is therefore reported again, while m_nSelection keeps 2 in between.
    if (row < 0) {
        return;
    }
    // The structure lives on the stack, so its address is good only while UINotifyParent runs; a
    // receiver must copy what it wants to keep.
    NMLISTVIEW change;
    change.hdr.hwndFrom = m_widget;
    change.hdr.idFrom = uintptr_t(m_nId);
    change.hdr.code = LVN_ITEMCHANGED;
    change.iItem = row;
    change.uNewState = LVIS_SELECTED | LVIS_FOCUSED;
    change.uChanged = LVIF_STATE;
    UINotifyParent(this, WM_NOTIFY, WPARAM(m_nId), reinterpret_cast<LPARAM>(&change));
}

// Expects the notification code itself in message, not WM_NOTIFY, and the NMLISTVIEW in lParam. It
// answers 0 even after running the callback.
LRESULT CWindowsUI_ListView::OnReflectedMessage(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    if (message == UINT(LVN_ITEMCHANGED) && lParam) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The new state must be exactly selected and focused, which is what OnRowStateChanged
        // sends.
        if ((change->uChanged & LVIF_STATE) && change->uNewState == (LVIS_SELECTED | LVIS_FOCUSED)) {
            // Recorded before the callback, so that a handler calling GetSelection gets the new
            // row.
            m_nSelection = change->iItem;
            if (m_pOnSelChange) {
                m_pOnSelChange(this, m_nSelection, m_pOnSelChangeContext);
            }
        }
    }
    return 0;
}

bool CWindowsUI_ListView::OnDoubleClick() {
    // Only the skinned list view watches double clicks.
    if (!IsCreated() || !m_pStyle || m_nSelection == -1 || !m_pOnDoubleClick) {
        return false;
    }
    return m_pOnDoubleClick(this, m_nSelection, m_pOnDoubleClickContext) != 0;
}

int CWindowsUI_ListView::SetImageList(CWindowsUI_ImageList* list, int kind) {
    UI_MARSHAL(SetImageList(list, kind));
    // Three kinds are accepted and remembered, but only kind 1 changes what the rows show.
    if (!IsCreated() || kind < 0 || kind > 2) {
        return 0;
    }
    m_pImageLists[kind] = list;
    QTreeWidget* tree = Tree(m_widget);
    if (kind == 1) {
        // Taking the list away leaves the icon size as it was and clears the icons in the loop
        // below; the picture numbers stay in the items for the next list.
        if (list) {
            tree->setIconSize(QSize(list->GetImageWidth(), list->GetImageHeight()));
        }
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            const QVariant image = item->data(0, kImageRole);
            item->setIcon(0, list && image.isValid() ? list->GetIcon(image.toInt()) : QIcon());
        }
    }
    return 1;
}

int CWindowsUI_ListView::InsertColumn(int index, const std::wstring& title, int width, int, int* outIndex) {
    UI_MARSHAL(InsertColumn(index, title, width, 0, outIndex));
    if (!IsCreated() || index < 0) {
        return 0;
    }
    QTreeWidget* tree = Tree(m_widget);
    CProgramChange change(m_nProgramChange);
    // An index past the end appends: with 3 columns, index 7 becomes 3, and that is what outIndex
    // reports.
    const int at = std::min(index, m_nColumns);
    // setHeaderLabels() writes titles from the first column on, so the old ones are collected and
    // the new one put between them.
    QStringList titles;
    for (int c = 0; c < m_nColumns; ++c) {
        titles << tree->headerItem()->text(c);
    }
    titles.insert(at, ToQString(title));
    ++m_nColumns;
    tree->setColumnCount(m_nColumns);
    tree->setHeaderLabels(titles);
    // Rows keep their texts under the columns they were written for.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Goes from right to left, so each text is read before it is overwritten. With 4 columns
        // now and at = 1, column 3 takes the text of 2 and 2 that of 1; then column 1 is emptied.
        // Only texts move: item data and picture stay in column 0, where GetItem looks for them.
        for (int c = m_nColumns - 1; c > at; --c) {
            item->setText(c, item->text(c - 1));
        }
        item->setText(at, QString());
    }
    tree->setColumnWidth(at, width);
    if (outIndex) {
        *outIndex = at;
    }
    return 1;
}

int CWindowsUI_ListView::InsertItem(int index, const std::wstring& text, int* outIndex, int image,
                                    LPARAM data) {
    UI_MARSHAL(InsertItem(index, text, outIndex, image, data));
    if (!IsCreated()) {
        return 0;
    }
    QTreeWidget* tree = Tree(m_widget);
    CProgramChange change(m_nProgramChange);
    // A negative index inserts at the front and one past the end appends; neither is refused.
    const int at = std::clamp(index, 0, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQString(text));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    // -1 stands for no picture. Another number is kept even when no image list is set yet, and its
    // icon appears once SetImageList is called with kind 1.
    if (image != -1) {
        item->setData(0, kImageRole, image);
        if (m_pImageLists[1]) {
            item->setIcon(0, m_pImageLists[1]->GetIcon(image));
        }
    }
    tree->insertTopLevelItem(at, item);
    // The kept row keeps pointing at the same row.
    if (m_nSelection >= at) {
        ++m_nSelection;
    }
    // Moves in step with the selection: inserting at row 1 turns 2 into 3. Otherwise the next
    // signal would take the unchanged choice for a new one. -1 is never moved, because at is not
    // negative.
    if (m_nNotifiedRow >= at) {
        ++m_nNotifiedRow;
    }
    if (outIndex) {
        *outIndex = at;
    }
    return 1;
}

int CWindowsUI_ListView::SetItemText(int index, int subItem, const std::wstring& text) {
    UI_MARSHAL(SetItemText(index, subItem, text));
    if (!IsCreated()) {
        return 0;
    }
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    // Column 0 can be written even before a column exists. An unknown row or column changes
    // nothing, yet the answer is still 1.
    if (item && subItem >= 0 && subItem < std::max(m_nColumns, 1)) {
        item->setText(subItem, ToQString(text));
    }
    return 1;
}

int CWindowsUI_ListView::GetItem(int index, std::wstring& text, intptr_t& data, int& image) {
    UI_MARSHAL(GetItem(index, text, data, image));
    // The outputs get their "nothing" values first, -1 for the picture, so they are defined on
    // each failing path.
    text.clear();
    data = 0;
    image = -1;
    if (!IsCreated()) {
        return 0;
    }
    QTreeWidgetItem* item = index >= 0 ? Tree(m_widget)->topLevelItem(index) : nullptr;
    if (!item) {
        return 0;
    }
    // The text handed out is cut to 299 characters; GetItemText returns it in full.
    text = CutText(item->text(0).toStdWString(), 299);
    data = intptr_t(item->data(0, kDataRole).toLongLong());
    const QVariant picture = item->data(0, kImageRole);
    image = picture.isValid() ? picture.toInt() : -1;
    return 1;
}

std::wstring CWindowsUI_ListView::GetItemText(int index, int subItem) {
    UI_MARSHAL(GetItemText(index, subItem));
    if (!IsCreated()) {
        return std::wstring();
    }
    QTreeWidgetItem* item = index >= 0 ? Tree(m_widget)->topLevelItem(index) : nullptr;
    return item ? item->text(subItem).toStdWString() : std::wstring();
}

int CWindowsUI_ListView::DeleteItem(int index) {
    UI_MARSHAL(DeleteItem(index));
    if (!IsCreated()) {
        return 0;
    }
    QTreeWidget* tree = Tree(m_widget);
    if (index < 0 || index >= tree->topLevelItemCount()) {
        return 0;
    }
    {
        // The block keeps the signals silent while the row goes and the numbers are put right; the
        // guard ends before the redraw.
        CProgramChange change(m_nProgramChange);
        delete tree->takeTopLevelItem(index);
        if (m_nSelection == index) {
            // The selection goes with its row, as in the system's list view: Qt would highlight
            // the row after it without reporting it.
            tree->selectionModel()->clear();
        }
        // Read back from the tree because the removal shifts rows: with row 4 selected, deleting
        // row 1 leaves it at 3. The fresh number keeps later signals for that row from being
        // reported again.
        QTreeWidgetItem* current = tree->currentItem();
        if (current && current->isSelected()) {
            m_nNotifiedRow = tree->indexOfTopLevelItem(current);
        } else {
            m_nNotifiedRow = -1;
        }
    }
    // m_nSelection is adjusted only now, since the block above still compares it with the row
    // number from before the removal.
    if (m_nSelection == index) {
        m_nSelection = -1;
    } else if (m_nSelection > index) {
        // The kept row keeps pointing at the same row.
        --m_nSelection;
    }
    Redraw();
    return 1;
}

int CWindowsUI_ListView::Clear() {
    UI_MARSHAL(Clear());
    if (!IsCreated()) {
        return 0;
    }
    CProgramChange change(m_nProgramChange);
    // Removes the rows but leaves the header, so the columns and m_nColumns stay valid for new
    // rows.
    Tree(m_widget)->clear();
    m_nSelection = -1;
    m_nNotifiedRow = -1;
    return 1;
}

int CWindowsUI_ListView::GetCount() {
    UI_MARSHAL(GetCount());
    return IsCreated() ? Tree(m_widget)->topLevelItemCount() : 0;
}

int CWindowsUI_ListView::GetSelection() {
    // Gives the row last delivered by a notification, not the tree's present state. 0 can mean the
    // first row or a control that is not created, so check creation first where that matters.
    return IsCreated() ? m_nSelection : 0;
}

int CWindowsUI_ListView::SetGridLines(int on) {
    UI_MARSHAL(SetGridLines(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bGridLines = on == 1 ? 1 : 0;
    // The delegate reads the flag while painting, so repainting the viewport is enough; no item
    // changes.
    Tree(m_widget)->viewport()->update();
    return 1;
}

int CWindowsUI_ListView::SetFullRowSelect(int on) {
    UI_MARSHAL(SetFullRowSelect(on));
    if (!IsCreated()) {
        return 0;
    }
    // Affects how the focus is drawn across the columns; selecting by whole rows is fixed in
    // Create.
    Tree(m_widget)->setAllColumnsShowFocus(on == 1);
    return 1;
}

int CWindowsUI_ListView::SetHeaderDragDrop(int on) {
    UI_MARSHAL(SetHeaderDragDrop(on));
    if (!IsCreated()) {
        return 0;
    }
    Tree(m_widget)->header()->setSectionsMovable(on == 1);
    return 1;
}

// Refused before creation, so it has to be called after Create, unlike SetOnDoubleClick, which
// stores its callback at any time.
int CWindowsUI_ListView::SetOnSelChange(WINDOWSUI_LISTVIEW_SELCHANGEPROC fn, void* context) {
    if (!IsCreated()) {
        return 0;
    }
    m_pOnSelChange = fn;
    m_pOnSelChangeContext = context;
    return 1;
}

int CWindowsUI_ListView::SetOnDoubleClick(WINDOWSUI_LISTVIEW_DBLCLICKPROC fn, void* context) {
    m_pOnDoubleClick = fn;
    m_pOnDoubleClickContext = context;
    return 1;
}

int CWindowsUI_ListView::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    // The view starts without a frame; only the value 1 gives it one.
    Tree(m_widget)->setFrameShape(on == 1 ? QFrame::Box : QFrame::NoFrame);
    return 1;
}

CWindowsUI_ListView* CWindowsUICtrl::CreateListView(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, int extraStyle, int x,
                                                    int y, int width, int height) {
    return MakeControl<CWindowsUI_ListView>(
        parent, L"ListView", styleName,
        [&](CWindowsUI_ListView* list, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            list->Create(id, L"ListView", name, extraStyle, parentWindow, x, y, width, height,
                         static_cast<WINDOWSUI_LISTVIEW_STYLE*>(style), this);
        });
}
