#include "debugger/gui/logbook/logbookwidget.h"

#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/multiitemdelegate.h"
#include "debugger/gui/nomenclature/nomenclature.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// One cell as one line: lists (tracepoint values) are flattened, blanks
// between their non-empty parts; pictures give nothing.
QString logbookCellLine(const QVariant &value)
{
    if (value.type() != QVariant::List)
        return value.toString().trimmed();
    QStringList parts;
    for (const QVariant &item : value.toList()) {
        const QString part = logbookCellLine(item);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

void appendLogbookRowText(const QTreeWidgetItem *row, QString &text)
{
    for (int column = 0; column < row->columnCount(); ++column)
        text += logbookCellLine(row->data(column, Qt::DisplayRole)) + QLatin1Char(' ');
    text += QLatin1Char('\n');
    for (int child = 0; child < row->childCount(); ++child)
        appendLogbookRowText(row->child(child), text);
}

} // namespace

LogbookWidget::LogbookWidget(LogbookView *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("LogbookWidget"));
    m_tree->setItemDelegate(new MultiItemDelegate(m_tree));
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHeaderLabels({tr("Time"), Nomenclature::ranksTerm(true, true, false, true), QString(), tr("Message")});
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &LogbookWidget::itemDoubleClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

LogbookWidget::~LogbookWidget() = default;

void LogbookWidget::addTopLevelRow(QTreeWidgetItem *row)
{
    m_tree->addTopLevelItem(row);
    if (m_view && m_view->side() == 0)
        QMetaObject::invokeMethod(m_tree, "scrollToBottom", Qt::QueuedConnection);
}

QString LogbookWidget::treeText() const
{
    QString text;
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        appendLogbookRowText(m_tree->topLevelItem(row), text);
        text += QLatin1Char('\n');
    }
    return text;
}

bool LogbookWidget::removeItemContaining(const QString &text)
{
    const QList<QTreeWidgetItem *> found = m_tree->findItems(text, Qt::MatchContains, 3);
    if (found.isEmpty())
        return false;
    delete m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(found.first()));
    return true;
}
