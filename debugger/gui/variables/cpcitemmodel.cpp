/*
 * Presents pages of records as one flat table and asks for a page when one of its rows is first
 * read. data() turns a table row into a page and a row within it through locate(). If that page is
 * not loaded, data() emits requestPage() and returns nothing; the answer comes in through
 * setPage(), which puts the true row count in place of the estimate. m_pageSizes, m_pages and
 * m_pageEnds share the page number as index, so a change of sizes needs recountRows() before the
 * model reset ends. Reads have side effects: they mark pages as requested and move m_lastPage.
 */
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

// An invalid QVariant leaves the view's own font or colour in place.
QVariant pointerRole(int kind, int role)
{
    const bool dangling = isFreedHeapLocation(kind);
    switch (role) {
    case Qt::ToolTipRole:
        return dangling ? CPCItemModel::tr("Dangling pointer") : CPCItemModel::tr("Pointer");
    case Qt::ForegroundRole:
        if (kind == PointerNull)
            return QBrush(Qt::darkBlue);
        // Tested before the heap, so a freed location is red even if isHeapLocation() accepts it
        // too.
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
    // One page of no rows: no table row maps to it, so no read asks for it.
    m_pageSizes << 0;
    resetPages(1);
    recountRows();
    configChanged();
}

CPCItemModel::~CPCItemModel() = default;

// Sizes 10, 10, 10 give the ends 10, 20, 30. If page 1 then turns out to hold 4 rows, the ends
// become 10, 14, 24, and row 14, until now in page 1, is the first row of page 2.
void CPCItemModel::recountRows()
{
    m_pageEnds.resize(m_pageSizes.size());
    int total = 0;
    for (int page = 0; page < m_pageSizes.size(); ++page) {
        total += m_pageSizes.at(page);
        m_pageEnds[page] = total;
    }
}

// With sizes 5, 0, 3 the ends are 5, 5, 8. For row 5 the search stops at the 8 of page 2, and 5 -
// (8 - 3) gives row 0 in it. When the result is false the outputs are left unset.
bool CPCItemModel::locate(int row, int *page, int *rowInPage) const
{
    if (row < 0)
        return false;
    // Fails when there are no pages at all: m_lastPage is 0 then, and at(0) would be out of range.
    if (m_lastPage < m_pageEnds.size()) {
        const int end = m_pageEnds.at(m_lastPage);
        const int start = end - m_pageSizes.at(m_lastPage);
        if (row >= start && row < end) {
            *page = m_lastPage;
            *rowInPage = row - start;
            return true;
        }
    }
    // The first page whose end lies beyond the row; empty pages end where
    // the page before them does and are passed over.
    const auto end = std::upper_bound(m_pageEnds.constBegin(), m_pageEnds.constEnd(), row);
    if (end == m_pageEnds.constEnd())
        return false;
    *page = int(end - m_pageEnds.constBegin());
    *rowInPage = row - (*end - m_pageSizes.at(*page));
    m_lastPage = *page;
    return true;
}

// The pointer leads into the page's own vector and holds until the pages next change, so rowData()
// copies the record at once.
const CPCVariableData *CPCItemModel::loadedRecord(int page, int rowInPage) const
{
    const Page &p = m_pages.at(page);
    return p.loaded && rowInPage < p.rows.size() ? &p.rows.at(rowInPage) : nullptr;
}

// Leaves m_pageSizes and m_pageEnds alone; the caller keeps the sizes at the same count and calls
// recountRows().
void CPCItemModel::resetPages(int count)
{
    m_pages.clear();
    m_pages.resize(count);
    m_loadedPageCount = 0;
    m_lastPage = 0;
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
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::FontRole && role != Qt::ForegroundRole)
        return QVariant();
    // columnCount() without the virtual call (the mode is 0 or 1).
    const int columns = m_mode == 1 && m_openMPColumn ? 4 : 3;
    if (!index.isValid() || index.column() >= columns)
        return QVariant();
    int page = 0;
    int row = 0;
    if (!locate(index.row(), &page, &row))
        return QVariant();
    const Page &p = m_pages.at(page);
    if (!p.loaded) {
        if (!p.requested) {
            // Marked before the signal goes out, so that a receiver that reads the model again
            // meanwhile does not cause a second request.
            m_pages[page].requested = true;
            emit requestPage(page);
        }
        return QVariant();
    }
    if (row >= p.rows.size())
        return QVariant();
    const CPCVariableData &record = p.rows.at(row);
    // Tool tip, font and colour depend on the record, not on the column; values that are not
    // pointers have none.
    if (role != Qt::DisplayRole)
        return record.locationKind != PointerNotPointer ? pointerRole(record.locationKind, role) : QVariant();

    switch (index.column()) {
    case 0:
        return pointerLocationName(record.locationKind);
    case 1:
        return record.text;
    case 2:
        return processSetToString(record.processes, processTextLimit, 0, true, nullptr, true);
    default:
        // The OpenMP records arrive in a call of their own and are matched by row number, so they
        // may still be absent for a loaded page.
        if (row >= p.openMPRows.size())
            return QVariant();
        return processSetToString(p.openMPRows.at(row).processes, processTextLimit, 0, true, nullptr, true);
    }
}

void CPCItemModel::clear()
{
    beginResetModel();
    m_pageSizes = {0};
    resetPages(1);
    m_allRanks = false;
    recountRows();
    endResetModel();
}

// An estimate of 0 gives no rows, and then data() never asks for these pages. The all-ranks flag
// is kept, unlike in clear().
void CPCItemModel::setPageCount(int count, int rowsPerPage)
{
    beginResetModel();
    m_pageSizes.clear();
    m_pageSizes.reserve(count);
    for (int page = 0; page < count; ++page)
        m_pageSizes << rowsPerPage;
    resetPages(count);
    recountRows();
    endResetModel();
}

void CPCItemModel::setPage(int page, const QVector<CPCVariableData> &rows)
{
    if (page < 0 || page >= m_pageSizes.size())
        return;
    // A full reset, because a page that differs from its estimate moves the rows of the pages
    // after it.
    beginResetModel();
    Page &p = m_pages[page];
    p.rows = rows;
    // A page that is set again counts once; hasMissingPages() compares this count with the number
    // of pages.
    if (!p.loaded)
        ++m_loadedPageCount;
    p.loaded = true;
    p.requested = true;
    m_pageSizes[page] = rows.size();
    recountRows();
    endResetModel();
    // Sent after the reset has ended, so that a receiver reads the new rows.
    emit newData(page);
}

void CPCItemModel::setOpenMPPage(int page, const QVector<CPCVariableData> &rows)
{
    if (page >= 0 && page < m_pages.size())
        m_pages[page].openMPRows = rows;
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
    if (!locate(row, &page, &inPage))
        return CPCVariableData();
    const CPCVariableData *record = loadedRecord(page, inPage);
    return record ? *record : CPCVariableData();
}

QList<CPCVariableData> CPCItemModel::allRows() const
{
    QList<CPCVariableData> rows;
    for (const Page &page : qAsConst(m_pages)) {
        if (!page.loaded)
            continue;
        for (const CPCVariableData &record : page.rows)
            rows.append(record);
    }
    return rows;
}

// Also true after clear(), whose one empty page is not loaded.
bool CPCItemModel::hasMissingPages() const
{
    return m_loadedPageCount < m_pageSizes.size();
}

void CPCItemModel::configChanged()
{
    VSystem2 *system = VSystem2::instance();
    const bool openMP = system && system->openMpThreadCount() > 0;
    // A reset costs the views their selection, so it is done on a real change alone.
    if (openMP == m_openMPColumn)
        return;
    beginResetModel();
    m_openMPColumn = openMP;
    endResetModel();
}
