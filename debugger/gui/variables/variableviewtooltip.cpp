/*
 * Answers tooltip events for item views that show a VariableModel. When the item's type is known,
 * the tooltip text of the value column is shown at once. Otherwise the hover is remembered, the
 * type is requested and the event is consumed; dataChanged() later posts the same hover again,
 * which then passes through eventFilter() with the type at hand. One hover is remembered at a
 * time, so a newer one replaces it.
 */
#include "debugger/gui/variables/variableviewtooltip.h"

#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

VariableViewToolTip::VariableViewToolTip(QObject *parent) : QObject(parent)
{
}

bool VariableViewToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *view = qobject_cast<QAbstractItemView *>(watched ? watched->parent() : nullptr);
    auto *model = view ? qobject_cast<VariableModel *>(view->model()) : nullptr;
    if (!view || !model)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid())
        return false;

    // Only a null type counts as unknown; an empty but non-null one goes on to the tooltip.
    if (model->item(index).type().isNull()) {
        m_target = watched;
        m_eventType = event->type();
        m_position = help->pos();
        m_globalPosition = help->globalPos();
        m_index = index;
        m_model = model;
        m_waiting = true;
        // The hover is stored and the signal connected before the request, so an answer that
        // arrives during requestType() is not missed. The unique connection keeps repeated hovers
        // from adding further calls.
        connect(model, &QAbstractItemModel::dataChanged, this, &VariableViewToolTip::dataChanged,
                Qt::UniqueConnection);
        model->requestType(index);
        return true;
    }

    // Hovering over column 0 shows the tooltip of column 1 in the same row. Other columns give an
    // empty text, which makes QToolTip hide a tooltip that is still up.
    const QModelIndex valueIndex = index.column() == 1 ? index
        : index.column() == 0                          ? index.sibling(index.row(), 1)
                                                       : QModelIndex();
    const QString text = valueIndex.isValid() ? valueIndex.data(Qt::ToolTipRole).toString() : QString();
    // The text is shown as written: a type such as std::vector<int> is no
    // markup.
    const QString shown = text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    QToolTip::showText(help->globalPos(), shown, view,
                       valueIndex.isValid() ? view->visualRect(valueIndex) : QRect());
    return true;
}

void VariableViewToolTip::dataChanged(const QModelIndex &index)
{
    if (!m_waiting || !m_model || !m_target || !m_index.isValid() || QModelIndex(m_index) != index)
        return;
    if (m_model->item(index).type().isNull())
        return;
    // Cleared before posting, so further changes of this item do not post the hover again. The
    // event queue takes ownership of the new event.
    m_waiting = false;
    QCoreApplication::postEvent(m_target,
                                new QHelpEvent(QEvent::Type(m_eventType), m_position, m_globalPosition));
}
