#pragma once

// The table of a comparison: one row per value group, served in pages so
// that a comparison over many processes shows its first rows before the
// rest has arrived. Page sizes are estimates until a page is loaded; a row
// of a page not yet loaded asks for that page once (requestPage) and stays
// empty until the page comes. Columns: the pointer location, the value,
// the processes (or threads), and in thread mode with OpenMP the OpenMP
// thread numbers. The comparison actor is the only writer.

#include "common/processset.h"
#include "debugger/gui/variables/cpcvariabledata.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>

class CPCItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CPCItemModel(QObject *parent = nullptr);
    ~CPCItemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Throws the program's Exception (5084) for a mode other than 0 or 1.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // One page of no rows; nothing loaded or requested; not all ranks.
    void clear();
    // `count` pages of `rowsPerPage` estimated rows; nothing loaded or
    // requested.
    void setPageCount(int count, int rowsPerPage);
    // Replaces the rows of an existing page and marks it loaded.
    void setPage(int page, const QVector<CPCVariableData> &rows);
    // The OpenMP thread numbers of the page's rows (thread mode).
    void setOpenMPPage(int page, const QVector<CPCVariableData> &rows);
    // 0 processes, 1 threads; other values change nothing.
    void setMode(int mode);
    int mode() const { return m_mode; }

    // The row's record; an empty one for a row outside the loaded pages.
    // Never asks for a page.
    CPCVariableData rowData(int row) const;
    // The rows of every loaded page, in page and row order.
    QList<CPCVariableData> allRows() const;
    bool hasMissingPages() const;
    int pageCount() const { return m_pageSizes.size(); }
    bool isPageLoaded(int page) const { return page >= 0 && page < m_pages.size() && m_pages.at(page).loaded; }
    bool allRanks() const { return m_allRanks; }
    void setAllRanks(bool allRanks) { m_allRanks = allRanks; }
    bool hasOpenMPColumn() const { return m_openMPColumn; }

public slots:
    // The OpenMP column follows whether the session reports OpenMP threads.
    void configChanged();

signals:
    void requestPage(int page) const;
    void newData(int page);

private:
    struct Page
    {
        QVector<CPCVariableData> rows;
        QVector<CPCVariableData> openMPRows;
        bool loaded = false;
        bool requested = false;
    };

    // The page holding `row` and the row within it; false past the last
    // page. Views read rows in runs, so the page found last is tried first.
    bool locate(int row, int *page, int *rowInPage) const;
    // The loaded record of a row, or null.
    const CPCVariableData *loadedRecord(int page, int rowInPage) const;
    void recountRows();
    void resetPages(int count);

    QList<int> m_pageSizes;
    QString m_processTitle;
    int m_mode = 0;
    // One for each page, indexed by page. `requested` is set by the reads.
    mutable QVector<Page> m_pages;
    int m_loadedPageCount = 0;
    mutable int m_lastPage = 0;
    bool m_allRanks = false;
    bool m_openMPColumn = false;
    // Running totals of the page sizes: page p holds rows
    // [m_pageEnds[p] - m_pageSizes[p], m_pageEnds[p]).
    QVector<int> m_pageEnds;
};
