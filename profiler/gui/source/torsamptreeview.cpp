/*
 * Shows one Torsamp tree, sorted through a proxy model, and turns clicks, keys and selection
 * changes into announced source positions. Indexes from the view belong to the proxy and have to
 * be mapped to the source model before an item is read from them. Positions chosen elsewhere are
 * followed with the selection model's signals blocked, so they are not announced back. Copying and
 * exporting walk the proxy, which gives the rows in their sorted order, collapsed ones included.
 * Column visibility is read from the settings and written back when the user toggles it.
 */
#include "profiler/gui/source/torsamptreeview.h"

#include "common/texthelpers.h"
#include "common/timinglog.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"
#include "profiler/gui/source/torsampmodelrootitem.h"
#include "profiler/gui/source/torsampsortfilterproxymodel.h"
#include "profiler/gui/source/torsamptreeviewdelegate.h"
#include "profiler/gui/source/torsamptreeviewmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDevice>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QXmlStreamWriter>

namespace {

const QString tableSection = QStringLiteral("orq torsamp table");
const QString exportEvent = QStringLiteral("torsamp-export");

using TreeModel = TorsampTreeViewModel;

// Null when there is no configuration; callers then show every column and save nothing.
OrqConfig *torsampOrqConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->orqConfig() : nullptr;
}

} // namespace

TorsampTreeView::TorsampTreeView(QWidget *parent, ProjectFilesIndex *projectFiles, int kind)
    : QTreeView(parent), m_model(new TorsampTreeViewModel(this)),
      m_proxy(new TorsampSortFilterProxyModel({0, 1, 2, 3, 4, 5}, this)), m_projectFiles(projectFiles), m_kind(kind)
{
    // The proxy sits between model and view, so sorting never reorders the items of the tree,
    // which the flat view and the grouped view only borrow.
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    // Every row has the same height, which spares the view from measuring each one in long tables.
    setUniformRowHeights(true);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the grouped tree, kind 1, has rows to open; the flat list gets neither expanding nor
    // branch marks.
    setItemsExpandable(kind == 1);
    setRootIsDecorated(kind == 1);
    m_delegate = new TorsampTreeViewDelegate(this);
    setItemDelegate(m_delegate);
    // Has to follow setModel, because the header has no sections to size or move before that.
    setUpColumns();
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::customContextMenuRequested, this, &TorsampTreeView::displayContextMenuInHeader);
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(tableSection), &ConfigChanged::changed, this, &TorsampTreeView::configChanged);
    // The notifier reports later changes only, so the saved visibility is applied once by hand.
    configChanged(tableSection);
    // The glyph column sorts by count, so the rows with the most samples start at the top.
    sortByColumn(TreeModel::GlyphColumn, Qt::DescendingOrder);
    buildContextMenu();
}

TorsampTreeView::~TorsampTreeView() = default;

// Gives the columns their starting widths and places. Moving a section changes only the visual
// order; the column numbers used in the rest of the code are logical ones and stay valid.
void TorsampTreeView::setUpColumns()
{
    const QFontMetrics metrics(font());
    for (int column = 0; column < TreeModel::ColumnCount; ++column) {
        // A width of 0 or less means the column has no sample text to measure, and the header's
        // default size is kept.
        const int width = TreeModel::sampleTextWidth(column, metrics);
        if (width > 0) {
            header()->setSectionResizeMode(column, QHeaderView::Interactive);
            header()->resizeSection(column, width);
        }
    }
    // The spare width goes to the Source column instead of the last one.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(TreeModel::SourceColumn, QHeaderView::Stretch);
    // The glyph first, then the function.
    header()->moveSection(0, 1);
}

void TorsampTreeView::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_showChildrenAction = m_contextMenu->addAction(tr("Show Children"), this, &TorsampTreeView::showChildren);
    m_hideChildrenAction = m_contextMenu->addAction(tr("Hide Children"), this, &TorsampTreeView::hideChildren);
    m_contextMenu->addSeparator();
    m_positionColumnAction =
        m_contextMenu->addAction(tr("Show Position column"), this, &TorsampTreeView::togglePositionColumn);
    m_sourceColumnAction = m_contextMenu->addAction(tr("Show Source column"), this, &TorsampTreeView::toggleSourceColumn);
    m_hitsColumnAction = m_contextMenu->addAction(tr("Show Hits column"), this, &TorsampTreeView::toggleHitsColumn);
    m_libraryColumnAction =
        m_contextMenu->addAction(tr("Show Library column"), this, &TorsampTreeView::toggleLibraryColumn);
    // The check marks only mirror the columns: contextMenuEvent sets them before each popup, and
    // the slots flip the column itself without reading the mark.
    for (QAction *action : {m_positionColumnAction, m_sourceColumnAction, m_hitsColumnAction, m_libraryColumnAction})
        action->setCheckable(true);
    m_contextMenu->addSeparator();
    m_copyAction = m_contextMenu->addAction(tr("Copy to clipboard"), this, &TorsampTreeView::copyToClipboard);
    m_exportAction = m_contextMenu->addAction(tr("Export as CSV/XML..."), this, &TorsampTreeView::exportToFile);
}

void TorsampTreeView::configChanged(const QString &section)
{
    // The notification carries a section name; changes to other sections do not concern these
    // columns.
    if (section != tableSection)
        return;
    const OrqConfig *config = torsampOrqConfig();
    // Without settings every column shows, as the settings' defaults do.
    setColumnHidden(TreeModel::PositionColumn, config && !config->isTorsampPositionColumnVisible());
    setColumnHidden(TreeModel::SourceColumn, config && !config->isTorsampSourceColumnVisible());
    setColumnHidden(TreeModel::SamplesColumn, config && !config->isTorsampHitsColumnVisible());
    setColumnHidden(TreeModel::LibraryColumn, config && !config->isTorsampLibraryColumnVisible());
}

// ---- Column choice

void TorsampTreeView::toggleColumnVisibility(int column)
{
    setColumnHidden(column, !isColumnHidden(column));
}

void TorsampTreeView::togglePositionColumn()
{
    // Flipped first and read back afterwards, so the new state is saved: a hidden column becomes
    // shown and true is stored.
    toggleColumnVisibility(TreeModel::PositionColumn);
    if (OrqConfig *config = torsampOrqConfig())
        config->setTorsampPositionColumnVisible(!isColumnHidden(TreeModel::PositionColumn));
}

void TorsampTreeView::toggleSourceColumn()
{
    toggleColumnVisibility(TreeModel::SourceColumn);
    if (OrqConfig *config = torsampOrqConfig())
        config->setTorsampSourceColumnVisible(!isColumnHidden(TreeModel::SourceColumn));
}

void TorsampTreeView::toggleHitsColumn()
{
    // The menu and the settings say Hits for what the model calls SamplesColumn.
    toggleColumnVisibility(TreeModel::SamplesColumn);
    if (OrqConfig *config = torsampOrqConfig())
        config->setTorsampHitsColumnVisible(!isColumnHidden(TreeModel::SamplesColumn));
}

void TorsampTreeView::toggleLibraryColumn()
{
    toggleColumnVisibility(TreeModel::LibraryColumn);
    if (OrqConfig *config = torsampOrqConfig())
        config->setTorsampLibraryColumnVisible(!isColumnHidden(TreeModel::LibraryColumn));
}

// ---- Context menu

void TorsampTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    // A position from the header means nothing to indexAt, which expects a place among the rows.
    // The invalid index used instead hides both actions for children.
    m_contextIndex = m_fromHeader ? QModelIndex() : indexAt(event->pos());
    const bool hasChildren = m_contextIndex.isValid() && model()->hasChildren(m_contextIndex);
    const bool expanded = hasChildren && isExpanded(m_contextIndex);
    m_showChildrenAction->setVisible(hasChildren);
    m_hideChildrenAction->setVisible(hasChildren);
    // Of the two actions just one is enabled on a function row: showing while it is closed, hiding
    // while it is open.
    m_showChildrenAction->setEnabled(hasChildren && !expanded);
    m_hideChildrenAction->setEnabled(expanded);
    m_positionColumnAction->setChecked(!isColumnHidden(TreeModel::PositionColumn));
    m_sourceColumnAction->setChecked(!isColumnHidden(TreeModel::SourceColumn));
    m_hitsColumnAction->setChecked(!isColumnHidden(TreeModel::SamplesColumn));
    m_libraryColumnAction->setChecked(!isColumnHidden(TreeModel::LibraryColumn));
    // Unlike exec, popup returns at once, so the chosen action runs later and finds its row in
    // m_contextIndex.
    if (!m_contextMenu->isEmpty())
        m_contextMenu->popup(event->globalPos());
}

void TorsampTreeView::displayContextMenuInHeader(const QPoint &position)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, QCursor::pos());
    // Set only around the direct call; the flag can be reset right after it because the popup does
    // not block.
    m_fromHeader = true;
    contextMenuEvent(&event);
    m_fromHeader = false;
}

void TorsampTreeView::showChildren()
{
    // Checked again because the stored index is invalid after a menu opened from the header or
    // over empty space.
    if (m_contextIndex.isValid() && model()->hasChildren(m_contextIndex))
        expand(m_contextIndex);
}

void TorsampTreeView::hideChildren()
{
    if (m_contextIndex.isValid() && model()->hasChildren(m_contextIndex))
        collapse(m_contextIndex);
}

// ---- Rows and positions

void TorsampTreeView::setTreeModel(TorsampModelRootItem *root)
{
    // The tree is only borrowed; neither this view nor its destructor deletes it.
    m_root = root;
    m_model->setRoot(root);
}

void TorsampTreeView::updateSortColumn(int logicalIndex, Qt::SortOrder order)
{
    // Sorting moves this header's indicator, which makes the other view follow and signal back
    // here. By then column and order agree, and the exchange ends.
    if (header()->sortIndicatorSection() == logicalIndex && header()->sortIndicatorOrder() == order)
        return;
    sortByColumn(logicalIndex, order);
}

// Announces the position of a row without children; rows with children and invalid indexes do
// nothing. The index has to come from the source model.
void TorsampTreeView::navigateTo(const QModelIndex &index)
{
    const TorsampModelItem *item = TreeModel::itemOf(index);
    if (!item || item->childCount() > 0)
        return;
    // Remembered because the search below moves item upwards, and the fallback has to announce the
    // row that was chosen.
    const Position kept = item->position();
    const auto localPathOf = [this](const TorsampModelItem *of) {
        return m_projectFiles ? m_projectFiles->findLocalPath(of->position().file.filePath(), false, true) : QString();
    };
    QString found = localPathOf(item);
    // Climbs towards the root until some item's file has a local path. The root has no parent, so
    // the search ends there at the latest; the chosen position is then announced as it is,
    // provided it has a file and a line above 0. Without a project index no path is ever found, so
    // that fallback applies.
    while (found.isEmpty()) {
        if (!item->parent()) {
            if (!kept.file.isEmpty() && kept.line > 0)
                emit selectedPositionChanged(kept.function, kept.file.filePath(), kept.line, Orq::TorsampTable);
            return;
        }
        item = item->parent();
        found = localPathOf(item);
    }
    // The local path only decides which item is announced; the path sent is the one from the
    // profile.
    emit selectedPositionChanged(item->position().function, item->position().file.filePath(), item->position().line,
                                 Orq::TorsampTable);
}

void TorsampTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex pressed = indexAt(event->pos());
    // Mapped before the base class handles the press, since the selection change in there already
    // announces a position to other code.
    const QModelIndex mapped = m_proxy->mapToSource(pressed);
    QTreeView::mousePressEvent(event);
    // Pressing the row that is already selected changes no selection, so this call is what lets
    // the user jump back to its position. The comparison leaves out presses that did not make the
    // row current.
    if (pressed.isValid() && currentIndex() == pressed)
        navigateTo(mapped);
}

void TorsampTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // The list is empty when a selection is only removed, and then nothing is announced.
    if (!selected.isEmpty())
        navigateTo(m_proxy->mapToSource(selected.first().topLeft()));
}

void TorsampTreeView::keyPressEvent(QKeyEvent *event)
{
    // Caught before the base class, which would copy just the current cell instead of the table.
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        navigateTo(m_proxy->mapToSource(currentIndex()));
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TorsampTreeView::setSelectedPosition(const QString &function, const QString &file, int line,
                                          Orq::PositionChangeReason reason)
{
    // Torsamp views announce with this reason, so their own choices, and those of the sibling
    // view, do not move the selection here.
    if (reason == Orq::TorsampTable)
        return;
    const QModelIndex found = m_model->findPosition(Position(function, file, line, -1, 0));
    // An invalid index stays invalid through the mapping, so a position missing from the table
    // ends in the branch that clears the current row.
    const QModelIndex shown = m_proxy->mapFromSource(found);
    // Blocked, so that following the position does not announce it again.
    selectionModel()->blockSignals(true);
    if (shown.isValid())
        selectionModel()->setCurrentIndex(shown, QItemSelectionModel::Select | QItemSelectionModel::Current
                                                     | QItemSelectionModel::Rows);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    selectionModel()->blockSignals(false);
    // scrollTo also opens closed parents, so a position inside a collapsed function row becomes
    // visible.
    if (shown.isValid())
        scrollTo(shown, QAbstractItemView::PositionAtCenter);
    // The blocked signals did not reach the view either, so it has to be told to repaint the
    // changed selection.
    viewport()->update();
}

// ---- Text, clipboard and export

bool TorsampTreeView::isShownColumn(int column, bool allColumns) const
{
    // The glyph column is a drawing and never part of the text; allColumns brings in hidden
    // columns as well.
    return column != TreeModel::GlyphColumn && (allColumns || !isColumnHidden(column));
}

QString TorsampTreeView::toString(bool csv, bool allColumns) const
{
    QList<QStringList> rows;
    QStringList header;
    // In CSV the depth gets a column of its own; plain text shows it by leading tabs instead.
    if (csv)
        header.append(QStringLiteral("depth"));
    for (int column = 0; column < TreeModel::ColumnCount; ++column) {
        if (isShownColumn(column, allColumns))
            header.append(model()->headerData(column, Qt::Horizontal).toString());
    }
    rows.append(header);
    appendRows(QModelIndex(), 0, csv, allColumns, rows);
    return rowsToText(rows, csv);
}

void TorsampTreeView::appendRows(const QModelIndex &parent, int depth, bool csv, bool allColumns,
                                 QList<QStringList> &rows) const
{
    const QAbstractItemModel *shown = model();
    // Asks the proxy and not the view, so children of collapsed rows are included.
    const int count = shown->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex first = shown->index(row, TreeModel::FunctionColumn, parent);
        const QString function = first.data().toString();
        QStringList cells;
        // A position below a function row has depth 1: CSV gets the cells "1" and the name, plain
        // text one cell with a tab before the name.
        if (csv)
            cells << QString::number(depth) << function;
        else
            cells << QString(depth, QLatin1Char('\t')) + function;
        const bool hasChildren = shown->hasChildren(first);
        // A function row ends after its name; position, source, count and library belong to the
        // rows below it.
        if (!hasChildren) {
            for (int column = TreeModel::PositionColumn; column < TreeModel::ColumnCount; ++column) {
                if (isShownColumn(column, allColumns))
                    cells.append(shown->index(row, column, parent).data().toString());
            }
        }
        rows.append(cells);
        if (hasChildren)
            appendRows(first, depth + 1, csv, allColumns, rows);
    }
}

void TorsampTreeView::copyToClipboard()
{
    QApplication::clipboard()->setText(toString(false, false), QClipboard::Clipboard);
}

void TorsampTreeView::exportToFile()
{
    // Receives the filter chosen in the dialog, which alone decides the format: the name "out.csv"
    // with the XML filter still gives XML.
    QString filter;
    const QString name = FileDialog::getLocalSaveFileName(
        this, tr("Export Data"), QString(), tr("Comma Separated Values (*.csv);;Extensible Markup Language (*.xml)"),
        &filter);
    // An empty name means that the dialog was cancelled.
    if (name.isEmpty())
        return;
    exportToPath(name, filter.contains(QLatin1String("*.xml")));
}

bool TorsampTreeView::exportToPath(const QString &path, bool xml)
{
    // The old file is replaced only by a complete new one.
    std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    if (!file->isOpen()) {
        // The file object is released before the message box opens, which blocks until the user
        // answers it.
        file.reset();
        reportExportError(tr("Could not open file for writing.\nMake sure you have write access."));
        return false;
    }
    TimingLog *timing = TimingLog::instance();
    if (timing->isEnabled())
        timing->start(exportEvent);
    // The whole output is built in memory first, so the file is finished in one step with complete
    // content.
    QByteArray bytes;
    if (xml) {
        QXmlStreamWriter writer(&bytes);
        writer.setAutoFormatting(true);
        writeXml(writer);
    } else {
        // Hidden columns are left out here, as they are in the XML.
        bytes = toString(true, false).toUtf8();
    }
    QString reason;
    const bool written = finishSavedFile(file.get(), bytes, &reason);
    // Released before a possible message below, and before the timing ends, so its closing is part
    // of the measured time.
    file.reset();
    if (timing->isEnabled())
        timing->finish(exportEvent);
    if (!written) {
        QString text = tr("Could not write the exported data.\nMake sure there is enough space on the disk.");
        // A reason is appended on a line of its own only if one was given.
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        reportExportError(text);
    }
    return written;
}

void TorsampTreeView::reportExportError(const QString &text)
{
    QMessageBox::critical(this, tr("Export Error"), text, QMessageBox::Ok);
}

void TorsampTreeView::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE torsamptable SYSTEM \"torsamptable.dtd\">"));
    writer.writeStartElement(QStringLiteral("torsamptable"));
    writer.writeAttribute(QStringLiteral("tabletype"), m_kind == 1 ? QStringLiteral("tree") : QStringLiteral("flat"));
    // Counts the top rows only; deeper ones are counted by the entry that contains them.
    const int count = model()->rowCount();
    writer.writeAttribute(QStringLiteral("numChildren"), QString::number(count));
    for (int row = 0; row < count; ++row)
        writeXmlEntry(writer, model()->index(row, TreeModel::FunctionColumn));
    writer.writeEndElement();
    writer.writeEndDocument();
}

// Writes one row and, by calling itself, the rows below it. A function sampled at two positions
// becomes an entry with numChildren 2 that holds two entries with numChildren 0.
void TorsampTreeView::writeXmlEntry(QXmlStreamWriter &writer, const QModelIndex &index) const
{
    const QAbstractItemModel *shown = model();
    const int children = shown->rowCount(index);
    writer.writeStartElement(QStringLiteral("torsamp_table_entry"));
    writer.writeAttribute(QStringLiteral("numChildren"), QString::number(children));
    // Attribute names are the English headers in every language, so that
    // an export reads the same wherever it was made.
    writer.writeAttribute(TreeModel::untranslatedHeader(TreeModel::FunctionColumn), index.data().toString());
    // All attributes have to be written before the first child element, because the writer accepts
    // them only directly after the start of their element.
    if (children == 0) {
        for (int column = TreeModel::PositionColumn; column < TreeModel::ColumnCount; ++column) {
            // The loop starts behind the function and glyph columns, so hidden columns are all
            // that is left to skip.
            if (!isColumnHidden(column))
                writer.writeAttribute(TreeModel::untranslatedHeader(column),
                                      index.sibling(index.row(), column).data().toString());
        }
    }
    for (int row = 0; row < children; ++row)
        writeXmlEntry(writer, shown->index(row, TreeModel::FunctionColumn, index));
    writer.writeEndElement();
}
