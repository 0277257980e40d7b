#include "gui/openmemory.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeView>

#include <algorithm>
#include <utility>

OpenMemory::OpenMemory(QTreeView *view, QObject *parent) : QObject(parent), m_view(view) {}

void OpenMemory::track(QAbstractItemModel *model)
{
    if (!follow(model))
        return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &OpenMemory::saveDisplayState);
    connect(model, &QAbstractItemModel::modelReset, this, &OpenMemory::restoreDisplayState);
}

bool OpenMemory::follow(QAbstractItemModel *model)
{
    m_model = model;
    return model != nullptr;
}

void OpenMemory::saveDisplayState()
{
    if (m_saved || !m_view)
        return;
    if (std::exchange(m_skipNextSave, false))
        return;
    m_saved = true;
    m_horizontalScroll = m_view->horizontalScrollBar()->value();
    m_verticalScroll = m_view->verticalScrollBar()->value();
    if (m_model) {
        m_rows.assign(1, Row());
        // The walk goes down the first column; the current row may have
        // been chosen in any of its cells, and that cell is chosen again.
        const QModelIndex current =
            m_view->selectionModel() ? m_view->selectionModel()->currentIndex() : QModelIndex();
        const QModelIndex currentRow = current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
        QStringList keys;
        save(QModelIndex(), 0, keys, currentRow, current.column());
    }
}

void OpenMemory::restoreDisplayState()
{
    if (!m_saved)
        return;
    m_saved = false;
    restore();
    // The next save records afresh: what a large tree's open rows took goes
    // back now, not at the next rebuild.
    m_rows = std::vector<Row>();
}

void OpenMemory::interimRestoreDisplayState()
{
    restore();
}

void OpenMemory::forgetBeforeEmptyReset()
{
    // A save already made keeps its record for the restore that ends it.
    if (m_saved)
        return;
    m_skipNextSave = true;
    m_rows = std::vector<Row>();
    m_currentKeys.clear();
    m_currentColumn = 0;
}

QString OpenMemory::currentPath() const
{
    if (m_currentKeys.isEmpty())
        return QString();
    QString path = QStringLiteral("/");
    for (const QString &key : m_currentKeys)
        path += QLatin1Char('/') + key;
    return path;
}

void OpenMemory::restore()
{
    if (!m_view)
        return;
    if (m_model && !m_rows.empty())
        restoreBelow(QModelIndex(), 0, 0, true);
    m_view->horizontalScrollBar()->setValue(m_horizontalScroll);
    m_view->verticalScrollBar()->setValue(m_verticalScroll);
}

namespace {

// The key of a row among its siblings: the first of text, text + "x",
// text + "xx", ... that no earlier sibling took. Every suffix tried before
// for the same text is taken for good, so the search goes on from the last
// one: many rows with one text (rows whose first column shows the same
// time) each cost one look, not one per earlier row.
template<typename Taken>
QString siblingKey(const QString &text, const Taken &taken, QHash<QString, int> &suffixes)
{
    const auto known = suffixes.constFind(text);
    int suffix = known == suffixes.constEnd() ? 0 : known.value();
    QString key = text + QString(suffix, QLatin1Char('x'));
    if (suffix == 0 && !taken.contains(key))
        return key;
    while (taken.contains(key)) {
        ++suffix;
        key += QLatin1Char('x');
    }
    suffixes.insert(text, suffix + 1);
    return key;
}

QString keyText(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString();
}

} // namespace

void OpenMemory::save(const QModelIndex &index, int row, QStringList &keys, const QModelIndex &currentRow,
                      int currentColumn)
{
    const bool expanded = m_view->isExpanded(index);
    m_rows[std::size_t(row)].expanded = expanded;
    if (index.isValid() && index == currentRow) {
        m_currentKeys = keys;
        m_currentColumn = currentColumn;
    }
    if (index.isValid() && !expanded)
        return;
    QHash<QString, int> suffixes;
    const int rows = m_model->rowCount(index);
    for (int r = 0; r < rows; ++r) {
        // A model whose row count and indexes disagree (a stale sort order
        // while it is being reset) gives invalid children; walking one
        // would start again at the root and never end.
        const QModelIndex child = m_model->index(r, 0, index);
        if (!child.isValid())
            continue;
        const QString key = siblingKey(keyText(child), m_rows[std::size_t(row)].children, suffixes);
        const int made = int(m_rows.size());
        m_rows.emplace_back();
        m_rows[std::size_t(row)].children.insert(key, made);
        keys.append(key);
        save(child, made, keys, currentRow, currentColumn);
        keys.removeLast();
    }
}

void OpenMemory::restoreBelow(const QModelIndex &index, int row, int depth, bool onCurrentPath)
{
    if (index.isValid()) {
        {
            const QSignalBlocker blockView(m_view);
            m_view->setExpanded(index, m_rows[std::size_t(row)].expanded);
        }
        if (onCurrentPath && depth == m_currentKeys.size() && !m_currentKeys.isEmpty() && m_view->selectionModel()) {
            const QSignalBlocker blockSelection(m_view->selectionModel());
            const int lastColumn = std::max(0, m_model->columnCount(index.parent()) - 1);
            const QModelIndex cell = index.siblingAtColumn(std::clamp(m_currentColumn, 0, lastColumn));
            m_view->selectionModel()->setCurrentIndex(
                cell, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
        }
        if (!m_view->isExpanded(index))
            return;
    }
    const QHash<QString, int> &recorded = m_rows[std::size_t(row)].children;
    QSet<QString> taken;
    QHash<QString, int> suffixes;
    const int rows = m_model->rowCount(index);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = m_model->index(r, 0, index);
        if (!child.isValid())
            continue;
        const QString key = siblingKey(keyText(child), taken, suffixes);
        taken.insert(key);
        const auto found = recorded.constFind(key);
        if (found == recorded.constEnd())
            continue;
        const bool current = onCurrentPath && depth < m_currentKeys.size() && m_currentKeys.at(depth) == key;
        restoreBelow(child, found.value(), depth + 1, current);
    }
}

#include "moc_openmemory.cpp"
