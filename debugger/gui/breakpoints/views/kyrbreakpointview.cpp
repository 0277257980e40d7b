#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include <QDockWidget>

KyrBreakpointView::KyrBreakpointView(BreakpointModel *model, int type, QWidget *parent)
    : QTreeWidget(parent), m_model(model), m_type(type)
{
    setRootIsDecorated(false);
    setHeaderLabels(type == SimpleBreakpoint::WatchpointType ? QStringList{tr("Expression"), tr("Scope")}
                                                             : QStringList{tr("Location"), tr("Condition")});
    if (m_model) {
        connect(m_model, &BreakpointModel::breakpointAdded, this, &KyrBreakpointView::addRow);
        connect(m_model, &BreakpointModel::breakpointRemoved, this, &KyrBreakpointView::removeRow);
        for (Breakpoint *breakpoint : m_model->breakpoints())
            addRow(breakpoint);
    }
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        Breakpoint *breakpoint = m_model ? m_model->breakpointById(item->data(0, Qt::UserRole).toInt()) : nullptr;
        if (breakpoint && !breakpoint->fileName().isEmpty())
            emit jumpTo(breakpoint->fileName(), breakpoint->line());
    });
}

QTreeWidgetItem *KyrBreakpointView::itemOf(const Breakpoint *breakpoint) const
{
    for (int row = 0; breakpoint && row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->data(0, Qt::UserRole).toInt() == breakpoint->id())
            return topLevelItem(row);
    }
    return nullptr;
}

void KyrBreakpointView::addRow(Breakpoint *breakpoint)
{
    if (breakpoint->type() != m_type || itemOf(breakpoint))
        return;
    const bool watch = m_type == SimpleBreakpoint::WatchpointType;
    auto *item = new QTreeWidgetItem(this, {watch ? breakpoint->condition() : breakpoint->locationText(),
                                            watch ? breakpoint->function() : breakpoint->condition()});
    item->setData(0, Qt::UserRole, breakpoint->id());
}

void KyrBreakpointView::removeRow(Breakpoint *breakpoint)
{
    delete itemOf(breakpoint);
}

void KyrBreakpointView::deleteAll()
{
    if (m_model)
        m_model->clear(true, true, 3);
}

void KyrBreakpointView::filter()
{
    ++m_filterCount;
}

void KyrBreakpointView::ensureVisible(Breakpoint *breakpoint)
{
    QTreeWidgetItem *item = itemOf(breakpoint);
    if (!item)
        return;
    setCurrentItem(item);
    scrollToItem(item);
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *dock = qobject_cast<QDockWidget *>(up)) {
            dock->show();
            dock->raise();
            break;
        }
    }
}
