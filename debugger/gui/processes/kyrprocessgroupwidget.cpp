#include "debugger/gui/processes/kyrprocessgroupwidget.h"

#include <QListWidget>
#include <QVBoxLayout>

KyrProcessGroupWidget::KyrProcessGroupWidget(QWidget *parent) : QWidget(parent), m_list(new QListWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

QStringList KyrProcessGroupWidget::groupNames() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row)
        names << m_list->item(row)->text();
    return names;
}

void KyrProcessGroupWidget::addGroup(const QString &name, bool, bool)
{
    if (!m_ranks.contains(name))
        m_list->addItem(name);
    m_ranks[name];
}

void KyrProcessGroupWidget::addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    addGroup(name, false, autoAdded);
    addProcesses(name, ranks);
}

void KyrProcessGroupWidget::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    const bool outer = !m_adding;
    m_adding = true;
    m_ranks[name].unite(ranks);
    m_adding = !outer;
    if (outer)
        emit processAdded();
}

void KyrProcessGroupWidget::highlightGroup(const QString &name)
{
    const QList<QListWidgetItem *> found = m_list->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
    m_current = name;
}

void KyrProcessGroupWidget::addGroup(const QString &name, const ProcessRankSet &ranks)
{
    addGroupWithProcesses(name, ranks, false);
}

void KyrProcessGroupWidget::addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks)
{
    addGroup(name, ranks);
    highlightGroup(name);
}

void KyrProcessGroupWidget::addGroups(const QMap<QString, ProcessRankSet> &groups)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        addGroup(it.key(), it.value());
}
