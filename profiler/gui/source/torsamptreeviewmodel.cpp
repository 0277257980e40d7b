/*
 * Presents a tree of sample items to Qt's views, with each index carrying a raw pointer to its
 * item. The root item has no index of its own: an invalid parent index stands for it, and its
 * children are the top rows. Display data is computed on request from the item and from the root's
 * table, while the source font and the table's colour are kept here and worked out again when the
 * root or the "editor" settings change.
 */
#include "profiler/gui/source/torsamptreeviewmodel.h"

#include "config/editorconfig.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "profiler/gui/source/torsampglyphdata.h"
#include "profiler/gui/source/torsampmodelrootitem.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>

namespace {

const QString editorSection = QStringLiteral("editor");

EditorConfig *torsampEditorConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->editorConfig() : nullptr;
}

} // namespace

TorsampTreeViewModel::TorsampTreeViewModel(QObject *parent) : QAbstractItemModel(parent)
{
    registerTorsampGlyphDataMetaType();
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(editorSection), &ConfigChanged::changed, this,
                &TorsampTreeViewModel::configChanged);
    // The signal only reports later changes, so the first font and colour are fetched here.
    // Without a configuration this still sets the point size and a colour.
    configChanged(editorSection);
}

TorsampTreeViewModel::~TorsampTreeViewModel() = default;

// Indexes point straight at items of the tree, so a tree has to stay alive until another one, or
// null, has been set here.
void TorsampTreeViewModel::setRoot(TorsampModelRootItem *root)
{
    beginResetModel();
    m_root = root;
    // The colour depends on the root's table, so it is worked out after the new root is in place
    // and before the end of the reset makes the views read again.
    configChanged(editorSection);
    endResetModel();
}

// Without an editor configuration the font keeps the family it had, and the colour function gets a
// null editor. The size follows the application font, one point larger: 9 gives 10. With no tree
// the colour is asked for table -1 with an empty name.
void TorsampTreeViewModel::configChanged(const QString &section)
{
    if (section != editorSection)
        return;
    EditorConfig *editor = torsampEditorConfig();
    if (editor)
        m_font.setFamily(editor->fontFamily());
    m_font.setPointSize(QApplication::font().pointSize() + 1);
    m_colour = m_root ? torsampColour(m_root->tableIndex(), m_root->tableName(), editor)
                      : torsampColour(-1, QString(), editor);
}

TorsampModelItem *TorsampTreeViewModel::itemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TorsampModelItem *>(index.internalPointer()) : nullptr;
}

// Null comes back when there is no tree, even for a valid parent index; rowCount() then answers 0
// and index() an invalid index.
TorsampModelItem *TorsampTreeViewModel::itemOrRoot(const QModelIndex &parent) const
{
    if (!m_root)
        return nullptr;
    return parent.isValid() ? itemOf(parent) : m_root;
}

int TorsampTreeViewModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

int TorsampTreeViewModel::rowCount(const QModelIndex &parent) const
{
    const TorsampModelItem *item = itemOrRoot(parent);
    return item ? item->childCount() : 0;
}

bool TorsampTreeViewModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QModelIndex TorsampTreeViewModel::index(int row, int column, const QModelIndex &parent) const
{
    TorsampModelItem *item = itemOrRoot(parent);
    if (column < 0 || column >= ColumnCount || !item || row < 0)
        return QModelIndex();
    // A row past the end is logged, as it means the caller's row count is out of step with the
    // tree; a negative row or a column out of range is turned down silently above.
    if (row >= item->childCount()) {
        qDebug().nospace() << "(TorsampTreeViewModel::index) Requested row " << row << " but only "
                           << item->childCount() << " children available";
        return QModelIndex();
    }
    return createIndex(row, column, item->child(row));
}

QModelIndex TorsampTreeViewModel::parent(const QModelIndex &index) const
{
    const TorsampModelItem *item = itemOf(index);
    if (!item)
        return QModelIndex();
    TorsampModelItem *parentItem = item->parent();
    // Top rows answer with an invalid index, because their parent is the root. An item whose
    // parent has no parent itself is treated the same way, so the next line has a grandparent to
    // ask.
    if (!parentItem || parentItem == m_root || !parentItem->parent())
        return QModelIndex();
    // The row of the parent is its place among the grandparent's children. For a position under
    // the third function this gives row 2, always in column 0, so that siblings in any column
    // agree on one parent.
    return createIndex(parentItem->parent()->row(parentItem), 0, parentItem);
}

QString TorsampTreeViewModel::positionText(const TorsampModelItem *item)
{
    const Position &position = item->position();
    if (position.file.isEmpty() || position.line <= 0)
        return QString();
    return QStringLiteral("%1:%2").arg(position.file.fileName().trimmed()).arg(position.line);
}

QString TorsampTreeViewModel::sourceText(const TorsampModelItem *item)
{
    const Position &position = item->position();
    if (item->hasSourceLine())
        return item->sourceLine();
    if (!position.file.isEmpty() && position.line > 0)
        return tr("Source file not found: %1").arg(position.file.filePath());
    if (!position.function.isEmpty())
        return tr("%1 (no debug info)").arg(position.function);
    return tr("(no debug info)");
}

QVariant TorsampTreeViewModel::data(const QModelIndex &index, int role) const
{
    const TorsampModelItem *item = itemOf(index);
    // A null root is refused before the switch because the glyph data reads the maximum and the
    // table name from it.
    if (!m_root || !item || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    const int column = index.column();
    if (role == Qt::FontRole)
        return column == SourceColumn ? m_font : QFont();
    if (role == Qt::DecorationRole)
        return column == GlyphColumn ? QVariant(m_colour) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case FunctionColumn:
        return item->position().function;
    case GlyphColumn:
        // The item's value travels with the maximum of the whole tree, so glyphs in different rows
        // share one scale.
        return QVariant::fromValue(TorsampGlyphData(item->value(), m_root->maximum(), m_root->tableDisplayName()));
    case PositionColumn:
        return positionText(item);
    case SourceColumn:
        return sourceText(item);
    case SamplesColumn:
        return torsampCountText(item->value(), 1);
    case LibraryColumn:
        return item->library();
    default:
        return QVariant();
    }
}

namespace {

// The header texts before translation; the XML export names its attributes
// by these, so that an export reads the same in every language.
const char *const headerTexts[TorsampTreeViewModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("TorsampTreeViewModel", "Function"), "",
    QT_TRANSLATE_NOOP("TorsampTreeViewModel", "Position"), QT_TRANSLATE_NOOP("TorsampTreeViewModel", "Source"),
    QT_TRANSLATE_NOOP("TorsampTreeViewModel", "Samples"), QT_TRANSLATE_NOOP("TorsampTreeViewModel", "Library")};

} // namespace

QString TorsampTreeViewModel::untranslatedHeader(int column)
{
    return column >= 0 && column < ColumnCount ? QLatin1String(headerTexts[column]) : QString();
}

QVariant TorsampTreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class answers the rest; for the display role that is the section number plus one,
    // so section 0 of a vertical header reads 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (section == GlyphColumn)
        return QString();
    return tr(headerTexts[section]);
}

Qt::ItemFlags TorsampTreeViewModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QModelIndex TorsampTreeViewModel::findPosition(const Position &position, const QModelIndex &start) const
{
    if (start.isValid()) {
        const TorsampModelItem *item = itemOf(start);
        if (item && item->position().function == position.function
            && PathString::fileNamesEqual(item->position().file.filePath(), position.file.filePath()))
            return start;
    }
    // Descending goes through column 0, the column in which parent() reports parents; a match
    // below `start` is therefore a column 0 index too.
    const QModelIndex parentIndex = start.isValid() ? start.sibling(start.row(), 0) : QModelIndex();
    const int rows = rowCount(parentIndex);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex found = findPosition(position, index(row, 0, parentIndex));
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

int TorsampTreeViewModel::sampleTextWidth(int column, const QFontMetrics &metrics)
{
    // The texts stand in the order of the Column enumeration and have to be moved along with it.
    static const char *const samples[ColumnCount] = {"A_long_class_name::some_long_function_name", "CUDA THREADS",
                                                      "AReasonablyLongFileName:555", "", "MMMMMMM",
                                                      "AModeratelyLongLibrary.so"};
    if (column < 0 || column >= ColumnCount)
        return 0;
    return metrics.horizontalAdvance(QLatin1String(samples[column]));
}
