#include "gui/openmemory.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>

#include <utility>

OpenMemory::OpenMemory(QTreeView *view, QObject *parent) : QObject(parent), m_view(view) {}

void OpenMemory::track(QAbstractItemModel *model, const char *saveSignal, const char *restoreSignal,
                       const char *interimRestoreSignal)
{
    m_model = model;
    if (!model)
        return;
    connect(model, saveSignal, this, SLOT(saveDisplayState()));
    connect(model, restoreSignal, this, SLOT(restoreDisplayState()));
    if (interimRestoreSignal)
        connect(model, interimRestoreSignal, this, SLOT(interimRestoreDisplayState()));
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
        m_expandedByPath.clear();
        Seen seen;
        walk(QModelIndex(), QString(), seen, WalkMode::Save);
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
    m_expandedByPath = QMap<QString, bool>();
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
    m_expandedByPath = QMap<QString, bool>();
    m_currentPath.clear();
}

void OpenMemory::restore()
{
    if (!m_view)
        return;
    if (m_model) {
        Seen seen;
        walk(QModelIndex(), QString(), seen, WalkMode::Restore);
    }
    m_view->horizontalScrollBar()->setValue(m_horizontalScroll);
    m_view->verticalScrollBar()->setValue(m_verticalScroll);
}

void OpenMemory::walk(const QModelIndex &index, const QString &parentPath, Seen &seen, WalkMode mode)
{
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    const QString base = parentPath + QLatin1Char('/') + text;
    // The first of base, base + "x", base + "xx", ... not yet seen. Every
    // suffix tried before for the same base is taken for good, so the search
    // goes on from the last one: many rows with one text (rows whose first
    // column shows the same time) each cost one look, not one per earlier row.
    int &suffix = seen.suffixes[base];
    QString path = base + QString(suffix, QLatin1Char('x'));
    while (seen.paths.contains(path)) {
        ++suffix;
        path += QLatin1Char('x');
    }
    ++suffix;
    seen.paths.insert(path);

    if (mode == WalkMode::Save) {
        m_expandedByPath.insert(path, m_view->isExpanded(index));
        if (index.isValid() && m_view->selectionModel() && index == m_view->selectionModel()->currentIndex())
            m_currentPath = path;
    } else {
        const auto it = m_expandedByPath.constFind(path);
        if (it == m_expandedByPath.constEnd())
            return;
        if (index.isValid()) {
            const QSignalBlocker blockView(m_view);
            m_view->setExpanded(index, it.value());
        }
        if (index.isValid() && !m_currentPath.isEmpty() && m_currentPath == path && m_view->selectionModel()) {
            const QSignalBlocker blockSelection(m_view->selectionModel());
            m_view->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
        }
    }

    if (index.isValid() && !m_view->isExpanded(index))
        return;
    // A model whose row count and indexes disagree (a stale sort order
    // while it is being reset) gives invalid children; walking one would
    // start again at the root and never end.
    const int rows = m_model->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_model->index(row, 0, index);
        if (child.isValid())
            walk(child, path, seen, mode);
    }
}

#include "moc_openmemory.cpp"
