/*
 * Lists the regions in a sortable tree where they can be switched on and off, and turns the table
 * into text for the clipboard or a file. The view's indexes belong to the sort and filter proxy,
 * so sourceItem maps them to the source model before a region is touched. One member menu is
 * refilled for each request, and the index it was opened on is kept for the slots that act on a
 * single region. Text output walks the proxy as well, so it follows the order and filtering on
 * screen.
 */
#include "profiler/gui/source/regionsview.h"

#include "common/texthelpers.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/categories/regions/regionssortfilterproxymodel.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/source/regionsviewitemdelegate.h"
#include "profiler/gui/source/regionsviewitemmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMessageBox>
#include <QTextStream>

#include <memory>

RegionsView::RegionsView(OrqNomenclature *nomenclature, QWidget *parent)
    : QTreeView(parent), m_model(new RegionsViewItemModel(nomenclature, this)),
      m_proxy(new RegionsSortFilterProxyModel({RegionsViewItemModel::LabelColumn, RegionsViewItemModel::TimeColumn},
                                              this)),
      m_timeGlyphDelegate(new TimeGlyphDelegate(nomenclature, this))
{
    setObjectName(QStringLiteral("RegionsView"));
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    m_timeGlyphDelegate->setObjectName(QStringLiteral("RegionView::mTimeGlyphDelegate"));

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The user can neither expand nor collapse rows, which is why no decoration is needed at the
    // root either.
    setItemsExpandable(false);
    setRootIsDecorated(false);
    setItemDelegate(new RegionsViewItemDelegate(this));
    // A delegate set for a column takes precedence over the one set for the whole view, so the
    // glyphs are drawn by this one.
    setItemDelegateForColumn(RegionsViewItemModel::ActivityColumn, m_timeGlyphDelegate);
    header()->resizeSection(RegionsViewItemModel::ActivityColumn, m_timeGlyphDelegate->preferredWidth());
    setSortingEnabled(true);
    sortByColumn(RegionsViewItemModel::TimeColumn, Qt::DescendingOrder);
    // With this policy the header emits a signal instead of handling the event, and
    // displayContextMenuInHeader takes it from there.
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, &RegionsView::displayContextMenuInHeader);
    // A menu may still be open when the data changes; its entry for a single region is then
    // disabled and its index dropped.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &RegionsView::disableItemSpecificMenuActions);
}

RegionsView::~RegionsView() = default;

// ---- Data

void RegionsView::setData(RegionsModelRootItem *regions)
{
    // The stored indexes refer to the old regions, so they are dropped before the model gets the
    // new ones.
    disableItemSpecificMenuActions();
    m_regions = regions;
    m_model->setRegions(regions);
    // The activity column is left out: its width comes from the delegate, not from its contents.
    for (int column : {RegionsViewItemModel::LegendColumn, RegionsViewItemModel::EnabledColumn,
                       RegionsViewItemModel::LabelColumn, RegionsViewItemModel::TimeColumn})
        resizeColumnToContents(column);
}

void RegionsView::setRelativeSampleCursor(int sampleIndex)
{
    m_timeGlyphDelegate->setRelativeSampleCursor(sampleIndex);
    // Setting the same delegate again makes the view lay out and repaint, which shows the moved
    // cursor.
    setItemDelegateForColumn(RegionsViewItemModel::ActivityColumn, m_timeGlyphDelegate);
}

RegionsModelItem *RegionsView::sourceItem(const QModelIndex &proxyIndex) const
{
    // An invalid index, as from a click below the last row, gives null, and callers take that as
    // nothing to do.
    return proxyIndex.isValid() ? RegionsViewItemModel::itemOf(m_proxy->mapToSource(proxyIndex)) : nullptr;
}

// ---- The context menu

void RegionsView::disableItemSpecificMenuActions()
{
    for (QAction *action : qAsConst(m_itemSpecificActions))
        action->setEnabled(false);
    // Once these are invalid, sourceItem returns null, so a slot triggered late changes nothing.
    m_contextIndex = QModelIndex();
    m_contextRowIndex = QModelIndex();
}

void RegionsView::displayContextMenuInHeader(const QPoint &position)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, QCursor::pos());
    // The position is in the header's coordinates, and indexAt would take it for a cell of the
    // table. The flag makes contextMenuEvent skip that look-up. It can be reset right after the
    // call because popup does not wait for the user's choice.
    m_headerMenuRequest = true;
    contextMenuEvent(&event);
    m_headerMenuRequest = false;
}

QAction *RegionsView::addMenuAction(const QString &text, void (RegionsView::*slot)(), bool enabled)
{
    QAction *action = m_contextMenu.addAction(text);
    connect(action, &QAction::triggered, this, slot);
    action->setEnabled(enabled);
    return action;
}

void RegionsView::contextMenuEvent(QContextMenuEvent *event)
{
    // Clearing the menu deletes the actions it owns, so the list of pointers to them is emptied
    // first; disableItemSpecificMenuActions walks that list at any later data change.
    m_itemSpecificActions.clear();
    m_contextMenu.clear();
    if (m_headerMenuRequest) {
        m_contextIndex = QModelIndex();
        m_contextRowIndex = QModelIndex();
    } else {
        m_contextIndex = indexAt(event->pos());
        // The check state is read from column 0, whichever column was clicked. For an invalid
        // index sibling gives an invalid index again.
        m_contextRowIndex = m_contextIndex.column() == 0 ? m_contextIndex : m_contextIndex.sibling(m_contextIndex.row(), 0);
    }

    // Null for the header and for empty space, so the entry for a single region is missing there.
    // Otherwise the entry offers the opposite of the region's present state.
    if (const RegionsModelItem *item = sourceItem(m_contextIndex)) {
        const bool checked = m_contextRowIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        QAction *action = checked ? addMenuAction(tr("&Disable region '%1'").arg(item->name()),
                                                  &RegionsView::disableRegionForContextMenu)
                                  : addMenuAction(tr("&Enable region '%1'").arg(item->name()),
                                                  &RegionsView::enableRegionForContextMenu);
        m_itemSpecificActions.append(action);
    }
    if (!m_contextMenu.isEmpty())
        m_contextMenu.addSeparator();

    const int selected = selectionModel() ? selectionModel()->selectedRows(0).size() : 0;
    // A single highlighted row gets no entry of this kind. The count does not depend on the click,
    // so the header's menu offers these entries too.
    if (selected > 1) {
        addMenuAction(tr("Enable the %1 highlighted regions").arg(selected), &RegionsView::enableSelectedRegions);
        addMenuAction(tr("Disable the %1 highlighted regions").arg(selected), &RegionsView::disableSelectedRegions);
    }
    // With some regions enabled and others not, both entries are active; with no regions set,
    // neither is.
    addMenuAction(tr("Enable &all"), &RegionsView::enableAllRegions, m_regions && !m_regions->isFullyEnabled());
    addMenuAction(tr("Disable a&ll"), &RegionsView::disableAllRegions, m_regions && !m_regions->isFullyDisabled());
    m_contextMenu.addSeparator();
    addMenuAction(tr("&Reassign colours"), &RegionsView::reassignColours, m_regions != nullptr);
    if (!m_contextMenu.isEmpty())
        m_contextMenu.addSeparator();
    addMenuAction(tr("&Copy to clipboard"), &RegionsView::copyToClipboard);
    addMenuAction(tr("E&xport as CSV..."), &RegionsView::exportToFile);

    // popup returns at once, so the menu and the stored indexes have to outlive this call, which
    // is why they are members.
    if (!m_contextMenu.isEmpty())
        m_contextMenu.popup(event->globalPos());
}

// ---- Enabling regions

void RegionsView::setContextRegionEnabled(bool enabled)
{
    // The second argument has the item announce the change itself; setSelectedRegionsEnabled
    // passes false there and announces once at the end.
    if (RegionsModelItem *item = sourceItem(m_contextIndex))
        item->setEnabled(enabled, true);
}

void RegionsView::enableRegionForContextMenu()
{
    setContextRegionEnabled(true);
}

void RegionsView::disableRegionForContextMenu()
{
    setContextRegionEnabled(false);
}

void RegionsView::setSelectedRegionsEnabled(bool enabled)
{
    if (!m_regions)
        return;
    // One announcement for all of them: each would rebuild the trees.
    for (const QModelIndex &row : selectionModel()->selectedRows(0))
        if (RegionsModelItem *item = sourceItem(row))
            item->setEnabled(enabled, false);
    // Five highlighted rows thus lead to one signal instead of five.
    emit m_regions->modelItemEnabledStatusChanged();
}

void RegionsView::enableSelectedRegions()
{
    setSelectedRegionsEnabled(true);
}

void RegionsView::disableSelectedRegions()
{
    setSelectedRegionsEnabled(false);
}

void RegionsView::enableAllRegions()
{
    // This starts from the root item and not from the proxy, so regions filtered out of the view
    // are switched as well.
    if (m_regions)
        m_regions->setEnabledRecursively(true, true);
}

void RegionsView::disableAllRegions()
{
    if (m_regions)
        m_regions->setEnabledRecursively(false, true);
}

void RegionsView::reassignColours()
{
    // No colour changes here; that is up to whoever is connected to the signal.
    emit requestResetRegionColours();
}

// ---- The table as text

void RegionsView::appendRows(QList<QStringList> &rows, const QModelIndex &parent, int depth, bool csv,
                             bool allColumns) const
{
    // Goes depth first, each parent before its children. For a region A with a child B, the rows
    // are A at depth 0 and B at depth 1: with csv the depth is the first cell, without it B's
    // closing text is indented by two spaces.
    const int count = m_proxy->rowCount(parent);
    const int columns = m_proxy->columnCount(parent);
    for (int r = 0; r < count; ++r) {
        QStringList row;
        if (csv)
            row.append(QString::number(depth));
        for (int column = 0; column < columns; ++column) {
            // toString skips hidden columns by the same test; if the two differed, cells would
            // slip under the wrong headings.
            if (!allColumns && isColumnHidden(column))
                continue;
            const QModelIndex index = m_proxy->index(r, column, parent);
            const QVariant value = index.data(Qt::DisplayRole);
            switch (column) {
            case RegionsViewItemModel::EnabledColumn:
                row.append(index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? tr("true") : tr("false"));
                break;
            case RegionsViewItemModel::ActivityColumn:
                // The cell's value is a glyph object without a useful string form, so its share
                // stands for it in the text.
                row.append(TimeGlyphDelegate::shareText(value.value<RegionsTimeGlyphData>()));
                break;
            case RegionsViewItemModel::LegendColumn:
                // A value that is no colour falls back to an invalid QColor, whose name is
                // "#000000".
                row.append((value.canConvert<QColor>() ? value.value<QColor>() : QColor()).name());
                break;
            default:
                row.append(value.toString());
            }
        }
        const QString text = m_proxy->index(r, 0, parent).data(Qt::DisplayRole).toString();
        row.append(csv ? text : QString(2 * depth, QLatin1Char(' ')) + text);
        rows.append(row);
        // Children hang under column 0 of their parent's row, so the recursion must pass that
        // index.
        appendRows(rows, m_proxy->index(r, 0, parent), depth + 1, csv, allColumns);
    }
}

QString RegionsView::toString(bool csv, bool allColumns) const
{
    QList<QStringList> rows;
    QStringList headerRow;
    if (csv)
        headerRow.append(QStringLiteral("depth"));
    const int columns = m_proxy->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (!allColumns && isColumnHidden(column))
            continue;
        headerRow.append(column == RegionsViewItemModel::EnabledColumn
                             ? tr("Enabled")
                             : m_proxy->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    // appendRows ends each row with the text of column 0, so its heading is repeated here to keep
    // the counts equal.
    headerRow.append(m_proxy->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
    rows.append(headerRow);
    appendRows(rows, QModelIndex(), 0, csv, allColumns);
    return rowsToText(rows, csv);
}

void RegionsView::copyToClipboard()
{
    QApplication::clipboard()->setText(toString(false, false), QClipboard::Clipboard);
}

void RegionsView::exportToFile()
{
    const QString name = FileDialog::getLocalSaveFileName(this, tr("Export regions table"), QString(),
                                                          tr("Comman Separated Values (*.csv)"), nullptr);
    // An empty name means the dialog was cancelled, so no message is shown.
    if (name.isEmpty())
        return;
    exportToPath(name);
}

void RegionsView::exportToPath(const QString &path)
{
    // Written whole or not at all: a failed write (a full disk) leaves no
    // half file and ends in the same box as a file that does not open.
    std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    // openFileForSaving hands back an object even when opening failed, so success has to be read
    // from the file itself.
    if (!file->isOpen()) {
        QMessageBox::critical(this, tr("Export Error"),
                              tr("Could not open file for writing.\nMake sure you have write access."),
                              QMessageBox::Ok);
        return;
    }
    QByteArray bytes;
    {
        // The stream buffers its output; the inner block destroys it, which flushes the rest into
        // bytes before they are saved.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream << toString(false, false);
    }
    QString reason;
    // True means the file is complete. On failure the reason, if one was given, goes on a line of
    // its own below the general text.
    if (finishSavedFile(file.get(), bytes, &reason))
        return;
    QString text = tr("Could not write the exported data.\nMake sure there is enough space on the disk.");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    QMessageBox::critical(this, tr("Export Error"), text, QMessageBox::Ok);
}
