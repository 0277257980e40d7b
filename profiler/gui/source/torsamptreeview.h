#pragma once

// One Torsamp tree as a sortable tree view: the flat list of a table's
// sampled positions (kind 0) or the positions grouped by function (kind 1),
// the glyph column first. A chosen row goes out as a source position; a
// position chosen elsewhere is followed. The context menu expands and
// collapses rows, chooses the optional columns (kept in the profiler
// settings, shared by every Torsamp view), copies the table and exports it
// as CSV or XML.

#include "profiler/gui/stacks/orqpositionchangereason.h"

#include <QTreeView>

#include <memory>

class ProjectFilesIndex;
class QAction;
class QFileDevice;
class QMenu;
class QXmlStreamWriter;
class TorsampModelRootItem;
class TorsampSortFilterProxyModel;
class TorsampTreeViewDelegate;
class TorsampTreeViewModel;

class TorsampTreeView : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampTreeView)

public:
    TorsampTreeView(QWidget *parent, ProjectFilesIndex *projectFiles, int kind);
    ~TorsampTreeView() override;

    int kind() const { return m_kind; }
    TorsampModelRootItem *root() const { return m_root; }
    TorsampTreeViewModel *itemModel() const { return m_model; }
    TorsampSortFilterProxyModel *proxyModel() const { return m_proxy; }
    QMenu *contextMenu() const { return m_contextMenu; }

    // Announces the item's position (or that of the nearest ancestor whose
    // file is found); nothing for a function row. An item-model index.
    void navigateTo(const QModelIndex &index);
    // Writes the export to `path`, as XML or as CSV; false, after the
    // "Export Error" box, when the file cannot be written whole.
    bool exportToPath(const QString &path, bool xml);

public slots:
    void setSelectedPosition(const QString &function, const QString &file, int line,
                             Orq::PositionChangeReason reason);
    void setTreeModel(TorsampModelRootItem *root);
    void updateSortColumn(int logicalIndex, Qt::SortOrder order);
    void copyToClipboard();
    void exportToFile();
    QString toString(bool csv, bool allColumns) const;
    void configChanged(const QString &section);
    void displayContextMenuInHeader(const QPoint &position);
    void showChildren();
    void hideChildren();
    void togglePositionColumn();
    void toggleSourceColumn();
    void toggleHitsColumn();
    void toggleLibraryColumn();
    void toggleColumnVisibility(int column);

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void setUpColumns();
    void buildContextMenu();
    bool isShownColumn(int column, bool allColumns) const;
    void appendRows(const QModelIndex &parent, int depth, bool csv, bool allColumns, QList<QStringList> &rows) const;
    void writeXml(QXmlStreamWriter &writer) const;
    void writeXmlEntry(QXmlStreamWriter &writer, const QModelIndex &index) const;
    void reportExportError(const QString &text);

    TorsampTreeViewModel *m_model = nullptr;
    TorsampModelRootItem *m_root = nullptr;
    TorsampSortFilterProxyModel *m_proxy = nullptr;
    TorsampTreeViewDelegate *m_delegate = nullptr;
    ProjectFilesIndex *m_projectFiles = nullptr;
    int m_kind = 0;
    QMenu *m_contextMenu = nullptr;
    QAction *m_showChildrenAction = nullptr;
    QAction *m_hideChildrenAction = nullptr;
    QAction *m_positionColumnAction = nullptr;
    QAction *m_sourceColumnAction = nullptr;
    QAction *m_hitsColumnAction = nullptr;
    QAction *m_libraryColumnAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_exportAction = nullptr;
    bool m_fromHeader = false;
    QPersistentModelIndex m_contextIndex;
};
