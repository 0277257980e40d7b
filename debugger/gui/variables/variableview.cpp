/*
 * Puts off refreshes while the view is hidden and turns double-clicks into dialogs. A refresh
 * asked of a hidden view only sets a flag; the next show event queues the real one, which goes to
 * the model. The model's refresh signals in turn drive the OpenMemory object hooked up in
 * setModel(). Subclasses supply the VariableUi that opens the dialogs.
 */
#include "debugger/gui/variables/variableview.h"

#include "debugger/gui/variables/configaction.h"
#include "debugger/gui/variables/variableitemdelegate.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableui.h"
#include "debugger/gui/variables/variableviewtooltip.h"
#include "gui/openmemory.h"

#include <QEvent>
#include <QHeaderView>

VariableView::VariableView(QWidget *parent) : QTreeView(parent), m_openMemory(new OpenMemory(this, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setDragEnabled(true);
    setDefaultDropAction(Qt::CopyAction);
    setDragDropMode(QAbstractItemView::DragOnly);
    setItemDelegate(new VariableItemDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Mouse and tooltip events of an item view arrive at its viewport, so a filter on the view
    // itself would miss them.
    viewport()->installEventFilter(new VariableViewToolTip(this));
}

VariableView::~VariableView() = default;

void VariableView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // Any other model is shown but not tracked, and refreshes pass it by, since variableModel() is
    // then null.
    if (auto *variables = qobject_cast<VariableModel *>(model))
        m_openMemory->track(variables, &VariableModel::modelAboutToBeRefreshed, &VariableModel::modelRefreshed,
                            &VariableModel::modelAboutToFinishRefresh);
}

VariableModel *VariableView::variableModel() const
{
    return qobject_cast<VariableModel *>(model());
}

bool VariableView::event(QEvent *event)
{
    // The flag starts out true, so the first show loads the data. The call is queued to run after
    // the show event has been handled; if the view is hidden again by then, refresh() leaves the
    // flag set.
    if (event->type() == QEvent::Show && m_refreshNeeded)
        QMetaObject::invokeMethod(this, &VariableView::refresh, Qt::QueuedConnection);
    return QTreeView::event(event);
}

void VariableView::refresh()
{
    // Counts requests, not model refreshes: one call while hidden and the one queued by the
    // following show make two.
    ++m_refreshCount;
    if (!isVisible()) {
        m_refreshNeeded = true;
        return;
    }
    m_refreshNeeded = false;
    if (VariableModel *model = variableModel())
        model->refresh();
}

void VariableView::refreshBusy()
{
    if (!isVisible()) {
        m_refreshNeeded = true;
        return;
    }
    VariableModel *model = variableModel();
    if (!model)
        return;
    // A busy refresh cannot stand in for a full one that was put off, so a pending full refresh
    // runs instead.
    if (m_refreshNeeded) {
        m_refreshNeeded = false;
        model->refresh();
    } else {
        model->refreshBusy();
    }
}

bool VariableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    Q_UNUSED(event)
    // No inline editor: a double-click opens the dialog of the cell.
    if (trigger != QAbstractItemView::DoubleClicked || !index.isValid() || !model()
        || !(model()->flags(index) & Qt::ItemIsEditable))
        return false;
    VariableUi *ui = variableUi();
    if (!ui)
        return false;
    if (index.column() == 0)
        ui->editExpression(index);
    else
        ui->editValue(index);
    // True also keeps QTreeView from expanding or collapsing the row on the same double-click; the
    // false returns above leave that to it.
    return true;
}

void VariableView::setSortAction(QAction *action)
{
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    m_sortAction = action;
    // Unique, because a second connection after another setSortAction() would toggle twice per
    // click and undo itself.
    connect(header(), &QHeaderView::sectionClicked, this, &VariableView::headerClicked, Qt::UniqueConnection);
}

void VariableView::headerClicked(int column)
{
    if (column != 0 || !m_sortAction)
        return;
    // QAction::toggle() is not virtual, so the cast makes sure that a toggle() declared by
    // ConfigAction is the one called.
    if (auto *config = qobject_cast<ConfigAction *>(m_sortAction))
        config->toggle();
    else
        m_sortAction->toggle();
}

void VariableView::setNameColumnWidth(int width)
{
    // A view 500 wide gives 300. The width is taken once, at the call, and does not follow later
    // resizes.
    setColumnWidth(0, width == -1 ? this->width() * 6 / 10 : width);
}

int VariableView::nameColumnWidth() const
{
    return columnWidth(0);
}

QString VariableView::currentName() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return current.sibling(current.row(), 0).data(Qt::DisplayRole).toString();
}
