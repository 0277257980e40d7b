#include "debugger/gui/variables/cpcitemmodel.h"

#include "debugger/model/vsystem2.h"
#include "gui/processsettext.h"
#include "protocol/replies/exception.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

namespace {

// Process texts longer than this end in "..." and the number of members.
const int processTextLimit = 30;

QVariant pointerRole(int kind, int role)
{
    const bool dangling = isFreedHeapLocation(kind);
    switch (role) {
    case Qt::ToolTipRole:
        return dangling ? CPCItemModel::tr("Dangling pointer") : CPCItemModel::tr("Pointer");
    case Qt::ForegroundRole:
        if (kind == PointerNull)
            return QBrush(Qt::darkBlue);
        if (dangling)
            return QBrush(Qt::darkRed);
        if (isHeapLocation(kind))
            return QBrush(Qt::darkGreen);
        return QBrush(Qt::black);
    case Qt::FontRole:
        if (dangling) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

} // namespace

CPCItemModel::CPCItemModel(QObject *parent) : QAbstractTableModel(parent), m_processTitle(tr("Processes"))
{
    m_pageSizes << 0;
    recountRows();
    configChanged();
}

CPCItemModel::~CPCItemModel() = default;

void CPCItemModel::recountRows()
{
    m_pageEnds.resize(m_pageSizes.size());
    int total = 0;
    for (int page = 0; page < m_pageSizes.size(); ++page) {
        total += m_pageSizes.at(page);
        m_pageEnds[page] = total;
    }
}

bool CPCItemModel::locate(int row, int *page, int *rowInPage) const
{
    if (row < 0)
        return false;
    // The first page whose end lies beyond the row; empty pages end where
    // the page before them does and are passed over.
    const auto end = std::upper_bound(m_pageEnds.constBegin(), m_pageEnds.constEnd(), row);
    if (end == m_pageEnds.constEnd())
        return false;
    *page = int(end - m_pageEnds.constBegin());
    *rowInPage = row - (*end - m_pageSizes.at(*page));
    return true;
}

int CPCItemModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_pageEnds.isEmpty())
        return 0;
    return m_pageEnds.last();
}

int CPCItemModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (m_mode) {
    case 0:
        return 3;
    case 1:
        return m_openMPColumn ? 4 : 3;
    default:
        throw Exception(5084, tr("Unknown CPC mode %0").arg(m_mode));
    }
}

QVariant CPCItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    switch (section) {
    case 0:
        return tr("Location");
    case 1:
        return tr("Values");
    case 2:
        return m_processTitle;
    default:
        return tr("OpenMP threads");
    }
}

QVariant CPCItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::FontRole && role != Qt::ForegroundRole)
        return QVariant();
    int page = 0;
    int row = 0;
    if (!locate(index.row(), &page, &row))
        return QVariant();
    if (!m_loadedPages.contains(page)) {
        if (!m_requestedPages.contains(page)) {
            m_requestedPages.add(page);
            emit requestPage(page);
        }
        return QVariant();
    }
    const auto loaded = m_pages.constFind(page);
    if (loaded == m_pages.constEnd() || row >= loaded->size())
        return QVariant();
    const CPCVariableData &record = loaded->at(row);
    if (role != Qt::DisplayRole)
        return record.locationKind != PointerNotPointer ? pointerRole(record.locationKind, role) : QVariant();

    switch (index.column()) {
    case 0:
        return pointerLocationName(record.locationKind);
    case 1:
        return record.text;
    case 2:
        return processSetToString(record.processes, processTextLimit, 0, true, nullptr, true);
    default: {
        const auto openMP = m_openMPPages.constFind(page);
        if (openMP == m_openMPPages.constEnd() || row >= openMP->size())
            return QVariant();
        return processSetToString(openMP->at(row).processes, processTextLimit, 0, true, nullptr, true);
    }
    }
}

void CPCItemModel::clear()
{
    beginResetModel();
    m_pageSizes = {0};
    m_pages.clear();
    m_openMPPages.clear();
    m_requestedPages.clear();
    m_loadedPages.clear();
    m_allRanks = false;
    recountRows();
    endResetModel();
}

void CPCItemModel::setPageCount(int count, int rowsPerPage)
{
    beginResetModel();
    m_pageSizes.clear();
    m_pageSizes.reserve(count);
    for (int page = 0; page < count; ++page)
        m_pageSizes << rowsPerPage;
    m_pages.clear();
    m_openMPPages.clear();
    m_requestedPages.clear();
    m_loadedPages.clear();
    recountRows();
    endResetModel();
}

void CPCItemModel::setPage(int page, const QVector<CPCVariableData> &rows)
{
    if (page < 0 || page >= m_pageSizes.size())
        return;
    beginResetModel();
    m_pages[page] = rows;
    m_pageSizes[page] = rows.size();
    m_requestedPages.add(page);
    m_loadedPages.add(page);
    recountRows();
    endResetModel();
    emit newData(page);
}

void CPCItemModel::setOpenMPPage(int page, const QVector<CPCVariableData> &rows)
{
    m_openMPPages[page] = rows;
}

void CPCItemModel::setMode(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    emit layoutAboutToBeChanged();
    m_mode = mode;
    m_processTitle = mode == 0 ? tr("Processes") : tr("Threads");
    emit layoutChanged();
    const int columns = columnCount();
    if (columns > 2)
        emit headerDataChanged(Qt::Horizontal, 2, columns - 1);
}

CPCVariableData CPCItemModel::rowData(int row) const
{
    int page = 0;
    int inPage = 0;
    if (!locate(row, &page, &inPage) || !m_loadedPages.contains(page))
        return CPCVariableData();
    const auto loaded = m_pages.constFind(page);
    return loaded != m_pages.constEnd() && inPage < loaded->size() ? loaded->at(inPage) : CPCVariableData();
}

QList<CPCVariableData> CPCItemModel::allRows() const
{
    QList<CPCVariableData> rows;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
        if (!m_loadedPages.contains(it.key()))
            continue;
        for (const CPCVariableData &record : it.value())
            rows.append(record);
    }
    return rows;
}

bool CPCItemModel::hasMissingPages() const
{
    return m_loadedPages.size() < m_pageSizes.size();
}

void CPCItemModel::configChanged()
{
    VSystem2 *system = VSystem2::instance();
    const bool openMP = system && system->openMpThreadCount() > 0;
    if (openMP == m_openMPColumn)
        return;
    beginResetModel();
    m_openMPColumn = openMP;
    endResetModel();
}
