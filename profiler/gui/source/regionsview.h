#pragma once

// The regions table of the "Regions" dock: one row per instrumented region
// of the explored profile with a check box that enables it (enabled regions
// decide which region the samples count for), its time glyph, label, share
// of the selected time and colour. Its context menu enables and disables
// regions, has the colours reassigned, copies the table as text and exports
// it as a comma-separated file.

#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QTreeView>

class OrqNomenclature;
class QAction;
class RegionsModelItem;
class RegionsModelRootItem;
class RegionsSortFilterProxyModel;
class RegionsViewItemModel;
class TimeGlyphDelegate;

class RegionsView : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsView)

public:
    explicit RegionsView(OrqNomenclature *nomenclature, QWidget *parent = nullptr);
    ~RegionsView() override;

    RegionsViewItemModel *itemModel() const { return m_model; }
    RegionsModelRootItem *regions() const { return m_regions; }
    // The actions of the last context menu (empty before the first).
    QList<QAction *> contextMenuActions() const { return m_contextMenu.actions(); }

signals:
    void requestResetRegionColours();

public slots:
    void setData(RegionsModelRootItem *regions);
    void setRelativeSampleCursor(int sampleIndex);
    // The table as comma-joined rows: with csv every field quoted and a
    // leading depth column; hidden columns only with allColumns.
    QString toString(bool csv, bool allColumns) const;
    void disableItemSpecificMenuActions();
    void displayContextMenuInHeader(const QPoint &position);
    void enableRegionForContextMenu();
    void disableRegionForContextMenu();
    void setSelectedRegionsEnabled(bool enabled);
    void enableSelectedRegions();
    void disableSelectedRegions();
    void enableAllRegions();
    void disableAllRegions();
    void reassignColours();
    void copyToClipboard();
    void exportToFile();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    RegionsModelItem *sourceItem(const QModelIndex &proxyIndex) const;
    void setContextRegionEnabled(bool enabled);
    QAction *addMenuAction(const QString &text, void (RegionsView::*slot)(), bool enabled = true);
    void appendRows(QList<QStringList> &rows, const QModelIndex &parent, int depth, bool csv, bool allColumns) const;
    void exportToPath(const QString &path);

    RegionsViewItemModel *m_model = nullptr;
    RegionsSortFilterProxyModel *m_proxy = nullptr;
    RegionsModelRootItem *m_regions = nullptr;
    TimeGlyphDelegate *m_timeGlyphDelegate = nullptr;
    QMenu m_contextMenu;
    bool m_headerMenuRequest = false;
    QModelIndex m_contextIndex;
    QModelIndex m_contextRowIndex;
    QList<QAction *> m_itemSpecificActions;
};
