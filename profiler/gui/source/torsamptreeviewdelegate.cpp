/*
 * Paints the rows of a sample tree and answers their tooltips, treating a row with children apart
 * from a plain one. Both jobs go to a shared glyph delegate, which gets the row's own glyph index
 * or, for a collapsed parent row, the glyph indexes of its direct children. Children and expansion
 * are looked up through column 0, whichever column the index at hand is in.
 */
#include "profiler/gui/source/torsamptreeviewdelegate.h"

#include "profiler/gui/source/torsampglyphdelegate.h"
#include "profiler/gui/source/torsamptreeviewmodel.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

namespace {

constexpr int glyphColumn = TorsampTreeViewModel::GlyphColumn;

// The glyph-column indexes of a row's children (children hang under the
// first column, as proxies expect).
QList<QModelIndex> childGlyphs(const QModelIndex &index)
{
    QList<QModelIndex> result;
    const QModelIndex parent = index.sibling(index.row(), 0);
    const QAbstractItemModel *model = index.model();
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row)
        result.append(model->index(row, glyphColumn, parent));
    return result;
}

bool isFunctionRow(const QModelIndex &index)
{
    return index.model() && index.model()->hasChildren(index.sibling(index.row(), 0));
}

} // namespace

TorsampTreeViewDelegate::TorsampTreeViewDelegate(QObject *parent)
    : QItemDelegate(parent), m_glyphDelegate(new TorsampGlyphDelegate(parent))
{
    m_glyphDelegate->setObjectName(QStringLiteral("TorsampTreeView::mTorsampGlyphDelegate"));
}

TorsampTreeViewDelegate::~TorsampTreeViewDelegate()
{
    // The glyph delegate is a child of the same parent object, not of this one, so without the
    // delete it would live on until that parent goes.
    delete m_glyphDelegate;
}

void TorsampTreeViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const bool functionRow = isFunctionRow(index);
    // Only the columns after the glyph stay blank; the function column lies before it and falls
    // through to the ordinary painting below.
    if (functionRow && index.column() > glyphColumn)
        return;
    if (index.column() != glyphColumn) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    if (!functionRow) {
        m_glyphDelegate->paint(painter, option, index);
        return;
    }
    // An expanded function row leaves the glyphs to its positions.
    if (!(option.state & QStyle::State_Open))
        m_glyphDelegate->paintIndexes(painter, option, childGlyphs(index));
}

QString TorsampTreeViewDelegate::toolTipText(const QAbstractItemView *view, const QModelIndex &index) const
{
    // The tooltip belongs to the row: hovering over any column gives the text of its glyph.
    const QModelIndex glyph = index.sibling(index.row(), glyphColumn);
    if (!index.model() || !isFunctionRow(index))
        return m_glyphDelegate->indexToolTipText(glyph);
    const auto *tree = qobject_cast<const QTreeView *>(view);
    if (tree && tree->isExpanded(index.sibling(index.row(), 0)))
        return QString();
    return m_glyphDelegate->indexesToolTipText(childGlyphs(index));
}

bool TorsampTreeViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return QItemDelegate::helpEvent(event, view, option, index);
    const QString text = toolTipText(view, index);
    if (!text.isEmpty())
        QToolTip::showText(event->globalPos(), text, view);
    // The event counts as handled even when the text is empty, so the base class adds no tooltip
    // of its own.
    return true;
}
