/*
 * Paints and measures logbook cells by handing each one to a delegate picked from the cell's kind.
 * paint() and sizeHint() both take the kind from the index and pass the option through
 * optionFor(), so a cell is drawn under the settings it was measured with. The HTML delegate lays
 * out a fresh text document on each call and keeps nothing between calls.
 */
#include "debugger/gui/logbook/multiitemdelegate.h"

#include "debugger/gui/variables/variablelistdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace {

// Rich-text cells: the display text as HTML at its natural width, clipped
// to the cell. (Another window has a delegate of the same name; this one
// stays inside this file.)
class HtmlItemDelegate : public QStyledItemDelegate
{
public:
    explicit HtmlItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Two options are in play: initStyleOption() puts the cell's text into the copy, and
        // drawing the control with that copy would print the raw HTML under the formatted text.
        QStyleOptionViewItem filled = option;
        initStyleOption(&filled, index);
        // Background, selection and focus from the option as given: no text.
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, painter);

        // The view reuses this painter for other cells, so the clip and the shift must be undone
        // at the end. The clip is set before the shift because the rectangle is in the painter's
        // unshifted coordinates.
        painter->save();
        painter->setClipRect(filled.rect, Qt::ReplaceClip);
        painter->translate(filled.rect.topLeft());
        QTextDocument document;
        document.setHtml(index.data(Qt::DisplayRole).toString());

        QAbstractTextDocumentLayout::PaintContext context;
        context.cursorPosition = -1;
        // Text without a colour of its own follows the cell's state: an enabled, selected cell in
        // an active window gets Active and HighlightedText, a disabled unselected one Disabled and
        // Text.
        QPalette::ColorGroup group = QPalette::Disabled;
        if (filled.state & QStyle::State_Enabled)
            group = (filled.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        const QPalette::ColorRole role =
            (filled.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        context.palette.setBrush(QPalette::Text, QBrush(filled.palette.color(group, role)));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        QTextDocument document;
        document.setHtml(index.data(Qt::DisplayRole).toString());
        return QSize(int(document.idealWidth()), int(document.size().height()));
    }
};

int logbookCellKind(const QModelIndex &index)
{
    // A cell without this data gives an invalid variant, which converts to 0, so it counts as
    // PlainText.
    return index.data(Qt::UserRole).toInt();
}

} // namespace

MultiItemDelegate::MultiItemDelegate(QWidget *tree)
    : QAbstractItemDelegate(tree),
      m_plainDelegate(new QStyledItemDelegate(tree)),
      m_htmlDelegate(new HtmlItemDelegate(tree)),
      m_variablesDelegate(new VariableListDelegate(tree))
{
    // The variable lists are measured later, in batches: the tree listens
    // to this delegate only, so it hears of their sizes from here.
    connect(m_variablesDelegate, &QAbstractItemDelegate::sizeHintChanged, this,
            &QAbstractItemDelegate::sizeHintChanged);
}

MultiItemDelegate::~MultiItemDelegate() = default;

QAbstractItemDelegate *MultiItemDelegate::delegateFor(const QModelIndex &index) const
{
    switch (logbookCellKind(index)) {
    case RichText:
        return m_htmlDelegate;
    case VariableList:
        return m_variablesDelegate;
    default:
        return m_plainDelegate;
    }
}

QStyleOptionViewItem MultiItemDelegate::optionFor(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem copy = option;
    if (logbookCellKind(index) == PlainText)
        copy.features |= QStyleOptionViewItem::WrapText;
    return copy;
}

void MultiItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (logbookCellKind(index) == VariableList) {
        // The item control fills the cell's background, so it has to be drawn before the list's
        // delegate paints on top.
        const QStyleOptionViewItem background = option;
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
    }
    delegateFor(index)->paint(painter, optionFor(option, index), index);
}

QSize MultiItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return delegateFor(index)->sizeHint(optionFor(option, index), index);
}
