/*
 * Wraps a QListWidget as a single-selection list box. A selection made by the user leaves as a
 * WM_COMMAND with LBN_SELCHANGE through UINotifyParent, and the callback runs when that message
 * arrives in OnReflectedMessage. Methods that alter the items or the selection hold a
 * CProgramChange on m_nProgramChange meanwhile, which keeps the signal handler quiet.
 */
#include "ui/WindowsUI_ListBox.h"

#include "ui/ControlHelpers.h"
#include "ui/ProgramChange.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <algorithm>

#include <QListWidget>
#include <QStyledItemDelegate>

namespace {

// A line of the list is its text's height with a pixel of air above and below, as the system's
// list box spaces its lines, whatever the face's own leading.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With a font 16 pixels high a line becomes at least 18 pixels; a larger height from the base
    // class is kept.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 2));
        return size;
    }
};

QListWidget* List(QWidget* widget) {
    return static_cast<QListWidget*>(widget);
}

constexpr int kDataRole = Qt::UserRole;

// The item belongs to no list yet; it is the caller's until it is added. The data goes in as a
// 64-bit integer, wide enough for a pointer, and GetItem reads it back the same way.
QListWidgetItem* MakeItem(const std::wstring& text, intptr_t data) {
    auto* item = new QListWidgetItem(ToQString(text));
    item->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
    return item;
}

} // namespace

CWindowsUI_ListBox::CWindowsUI_ListBox() = default;

CWindowsUI_ListBox::~CWindowsUI_ListBox() {
    Destroy();
}

int CWindowsUI_ListBox::Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent,
                               int x, int y, int width, int height, WINDOWSUI_LISTBOX_STYLE* style,
                               CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, parent, x, y, width, height, style, manager));
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    BeginCreate(id, kind, styleName, manager);

    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets Qt measure one line and use its height for the rest, which holds because all items
    // share one font and delegate.
    list->setUniformItemSizes(true);
    // A view does not take ownership of its delegate, so the list is given as its parent and
    // deletes it.
    list->setItemDelegate(new LineDelegate(list));
    list->setFrameShape(QFrame::Box);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AdoptWidget(list, x, y, width, height, L"ListBox");
    // Reported once the selection has moved (Qt moves the current row first), so that the
    // handler reads the row the user chose.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list]() {
        // The counter is tested when the signal fires, so a program change must keep its guard
        // until Qt has finished moving the selection.
        if (m_nProgramChange == 0) {
            UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), unsigned(LBN_SELCHANGE)),
                           reinterpret_cast<LPARAM>(list));
        }
    });
    EndCreate();
    return 1;
}

int CWindowsUI_ListBox::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget(&m_nProgramChange);
    return 1;
}

LRESULT CWindowsUI_ListBox::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // Messages meant for another window are left alone; 1 is answered only when a callback really
    // ran.
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    if (message == WM_COMMAND && int(HIWORD(wParam)) == LBN_SELCHANGE && m_pOnSelChange) {
        m_pOnSelChange(this, m_pOnSelChangeContext);
        return 1;
    }
    return 0;
}

int CWindowsUI_ListBox::AddItem(const std::wstring& text, intptr_t data) {
    UI_MARSHAL(AddItem(text, data));
    if (!IsCreated()) {
        return 0;
    }
    // The guard lasts to the end of the method, covering the signals Qt sends during the
    // insertion.
    CProgramChange change(m_nProgramChange);
    List(m_widget)->addItem(MakeItem(text, data));
    return 1;
}

int CWindowsUI_ListBox::SetItem(int index, const std::wstring& text, intptr_t data) {
    UI_MARSHAL(SetItem(index, text, data));
    if (!IsCreated()) {
        return 0;
    }
    QListWidget* list = List(m_widget);
    if (index < 0 || index >= list->count()) {
        return 0;
    }
    CProgramChange change(m_nProgramChange);
    // The new item goes in behind the old one before that is removed: for index 2 it lands on row
    // 3 and drops back to 2. If the old item was selected, Qt moves on to the following row, which
    // is the replacement.
    list->insertItem(index + 1, MakeItem(text, data));
    // takeItem() hands ownership to the caller, so the item has to be deleted here.
    delete list->takeItem(index);
    return 1;
}

int CWindowsUI_ListBox::DeleteItem(int index) {
    UI_MARSHAL(DeleteItem(index));
    if (!IsCreated()) {
        return 0;
    }
    QListWidget* list = List(m_widget);
    if (index < 0 || index >= list->count()) {
        return 0;
    }
    CProgramChange change(m_nProgramChange);
    // Has to be read before the removal, since Qt then moves the current row to a neighbour.
    const bool wasSelected = list->currentRow() == index;
    delete list->takeItem(index);
    // The system leaves no item selected when the selected one goes.
    if (wasSelected) {
        list->setCurrentRow(-1);
    }
    return 1;
}

int CWindowsUI_ListBox::GetItem(int index, std::wstring& text, intptr_t& data) {
    UI_MARSHAL(GetItem(index, text, data));
    // Both outputs are reset first, so a failing call leaves an empty text and 0 rather than old
    // values.
    text.clear();
    data = 0;
    if (!IsCreated() || index < 0 || index >= List(m_widget)->count()) {
        return 0;
    }
    QListWidgetItem* item = List(m_widget)->item(index);
    text = item->text().toStdWString();
    data = intptr_t(item->data(kDataRole).toLongLong());
    return 1;
}

int CWindowsUI_ListBox::SetSelection(int index) {
    UI_MARSHAL(SetSelection(index));
    if (!IsCreated()) {
        return 0;
    }
    CProgramChange change(m_nProgramChange);
    QListWidget* list = List(m_widget);
    // Any index outside the list, not just -1, clears the selection and answers 0. The callback is
    // not run in either case.
    if (index < 0 || index >= list->count()) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return 0;
    }
    list->setCurrentRow(index);
    return 1;
}

int CWindowsUI_ListBox::GetSelection() {
    UI_MARSHAL(GetSelection());
    if (!IsCreated()) {
        return 0;
    }
    QListWidget* list = List(m_widget);
    const int row = list->currentRow();
    // Qt keeps the current row apart from the selection: a Ctrl+click can deselect a row that
    // stays current. Such a row counts as no selection.
    return (row >= 0 && list->item(row)->isSelected()) ? row : -1;
}

int CWindowsUI_ListBox::Clear() {
    UI_MARSHAL(Clear());
    if (!IsCreated()) {
        return 0;
    }
    // Emptying the list also drops the selection, which must not reach the callback as a user's
    // choice.
    CProgramChange change(m_nProgramChange);
    List(m_widget)->clear();
    return 1;
}

int CWindowsUI_ListBox::GetCount() {
    UI_MARSHAL(GetCount());
    return IsCreated() ? List(m_widget)->count() : 0;
}

int CWindowsUI_ListBox::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    // Only the value 1 draws the frame; anything else removes it.
    List(m_widget)->setFrameShape(on == 1 ? QFrame::Box : QFrame::NoFrame);
    return 1;
}

int CWindowsUI_ListBox::SetOnSelChange(WINDOWSUI_LISTBOX_SELCHANGEPROC fn, void* context) {
    m_pOnSelChange = fn;
    m_pOnSelChangeContext = context;
    return 1;
}

CWindowsUI_ListBox* CWindowsUICtrl::CreateListBox(CWindowsUI_UIControl* parent, int id,
                                                  const std::wstring& styleName, int x, int y, int width,
                                                  int height) {
    return MakeControl<CWindowsUI_ListBox>(parent, L"ListBox", styleName,
                                           [&](CWindowsUI_ListBox* list, HWND parentWindow,
                                               const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                               list->Create(
                                                   id, L"ListBox", name, parentWindow, x, y, width, height,
                                                   static_cast<WINDOWSUI_LISTBOX_STYLE*>(style), this);
                                           });
}
