/*
 * Shows one logbook as a tree of four columns and turns what the user does with it into requests.
 * The view given to the constructor supplies the side, which decides between the main window's
 * tools and those of a comparison, and whether scrolling is reported. The file actions only ask
 * for a path and emit it in a signal, while an annotation goes straight to the view's log. Rows
 * are handed in as finished items and can be searched, expanded, removed or read back as text.
 * Changes to rows, columns or size all lead to one deferred fit of the message column.
 */
#include "debugger/gui/logbook/logbookwidget.h"

#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/multiitemdelegate.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/elidedpathfield.h"
#include "gui/logbookevent.h"
#include "libs/util-gui/filedialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPalette>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Index of the last of the four header labels set in the constructor; firstMatch searches this
// same column.
const int logbookMessageColumn = 3;

// Appends the row and then, depth first, its children, one line per row without indentation. Each
// column adds its text and one space, so a line ends in a space before the line break.
void appendLogbookRowText(const QTreeWidgetItem *row, QString &text)
{
    for (int column = 0; column < row->columnCount(); ++column)
        text += TracepointLogModel::valuesText(row->data(column, Qt::DisplayRole), false) + QLatin1Char(' ');
    text += QLatin1Char('\n');
    for (int child = 0; child < row->childCount(); ++child)
        appendLogbookRowText(row->child(child), text);
}

} // namespace

// The tree and the context menu exist before the body runs because both tool builders fill the
// menu and put the tree into their layout. The view must already know its side here, since the
// choice of tools is made once.
LogbookWidget::LogbookWidget(LogbookView *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_tree(new QTreeWidget(this)), m_contextMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("LogbookWidget"));
    // A view does not take ownership of its delegate, so the tree is made its parent.
    m_tree->setItemDelegate(new MultiItemDelegate(m_tree));
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHeaderLabels({tr("Time"), Nomenclature::ranksTerm(true, true, false, true), QString(), tr("Message")});
    // This sets the mode of all sections at once, so it has to come before the message column gets
    // its own mode. That column in turn exists only after the labels are set.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    fitMessageColumnToTheTree();
    m_verticalScrollBar = m_tree->verticalScrollBar();
    m_horizontalScrollBar = m_tree->horizontalScrollBar();
    connect(m_verticalScrollBar, &QScrollBar::valueChanged, this, &LogbookWidget::verticalScrollBarMoved);
    connect(m_horizontalScrollBar, &QScrollBar::valueChanged, this, &LogbookWidget::horizontalScrollBarMoved);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &LogbookWidget::itemDoubleClicked);

    if (side() == 0)
        buildMainTools();
    else
        buildCompareTools();
}

// The messages take the width the other columns leave, and more when they
// need it (the tree then scrolls sideways): sized to their contents alone
// they left the rest of the tree empty, and a stretched last section
// would cut the long ones instead of scrolling.
void LogbookWidget::fitMessageColumnToTheTree()
{
    QHeaderView *header = m_tree->header();
    // With a fixed section neither the user nor the header changes the width; only
    // fitMessageColumn does.
    header->setSectionResizeMode(logbookMessageColumn, QHeaderView::Fixed);
    // A viewport has no signal for a change of size, so eventFilter watches for it.
    m_tree->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        // The fit resizes the message column itself; reacting to that would queue another pass for
        // nothing.
        if (section != logbookMessageColumn)
            scheduleMessageColumnFit();
    });
    QAbstractItemModel *model = m_tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &LogbookWidget::scheduleMessageColumnFit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &LogbookWidget::scheduleMessageColumnFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &LogbookWidget::scheduleMessageColumnFit);
    connect(model, &QAbstractItemModel::modelReset, this, &LogbookWidget::scheduleMessageColumnFit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &LogbookWidget::scheduleMessageColumnFit);
    // Opening or closing a row changes which rows are shown without any change in the model, so
    // the model's signals do not cover it.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &LogbookWidget::scheduleMessageColumnFit);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &LogbookWidget::scheduleMessageColumnFit);
}

// Any number of changes in one pass of the event loop lead to one fit.
void LogbookWidget::scheduleMessageColumnFit()
{
    if (m_messageFitPending)
        return;
    m_messageFitPending = true;
    // Queued, so that the fit measures the tree after the current change is complete, not in the
    // middle of it.
    QMetaObject::invokeMethod(this, &LogbookWidget::fitMessageColumn, Qt::QueuedConnection);
}

void LogbookWidget::fitMessageColumn()
{
    // Cleared before measuring, so that a change reported during the fit can schedule the next
    // one.
    m_messageFitPending = false;
    QHeaderView *header = m_tree->header();
    // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence the base
    // pointer.
    const QAbstractItemView *view = m_tree;
    const int contents = std::max(view->sizeHintForColumn(logbookMessageColumn),
                                  header->sectionSizeHint(logbookMessageColumn));
    // The section's position is the width of the columns before it. With a viewport of 800 and 300
    // taken by them, the room is 500: contents of 420 give a column of 500, contents of 900 give
    // 900 and the tree scrolls sideways.
    const int room = m_tree->viewport()->width() - header->sectionPosition(logbookMessageColumn);
    const int width = std::max(contents, room);
    if (header->sectionSize(logbookMessageColumn) != width)
        header->resizeSection(logbookMessageColumn, width);
}

bool LogbookWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        scheduleMessageColumnFit();
    // The resize is only observed, not consumed; the viewport still has to handle it.
    return QWidget::eventFilter(watched, event);
}

// Without a view the widget counts as the main window's.
int LogbookWidget::side() const
{
    return m_view ? m_view->side() : 0;
}

// The main view: the tree with a vertical icon bar on its right.
void LogbookWidget::buildMainTools()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(32, 32));
    // Each entry yields a tool button and a context menu entry that share one slot. The texts are
    // only marked for translation in the table and are translated by tr when the actions are made.
    struct Item {
        const char *toolText;
        const char *icon;
        const char *tip;
        const char *menuText;
        void (LogbookWidget::*slot)();
    };
    const Item items[] = {
        {QT_TR_NOOP("&Export HTML"), ":/kyr/export-32.png", QT_TR_NOOP("Export logbook as an HTML file"),
         QT_TR_NOOP("Export Logbook"), &LogbookWidget::exportLogbookHtml},
        {QT_TR_NOOP("&Compare"), ":/compare.png", QT_TR_NOOP("Compare logbook with another logbook file"),
         QT_TR_NOOP("Compare with saved logbook..."), &LogbookWidget::openCompareWindow},
        {QT_TR_NOOP("&Annotate"), ":/color_line.png", QT_TR_NOOP("Add annotation"), QT_TR_NOOP("Add annotation"),
         &LogbookWidget::addAnnotation},
    };
    for (const Item &item : items) {
        QAction *tool = m_toolBar->addAction(QIcon(QString::fromLatin1(item.icon)), tr(item.toolText));
        tool->setToolTip(tr(item.tip));
        tool->setShortcut(QKeySequence());
        connect(tool, &QAction::triggered, this, item.slot);
        QAction *entry = m_contextMenu->addAction(tr(item.menuText));
        entry->setShortcut(QKeySequence());
        connect(entry, &QAction::triggered, this, item.slot);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addWidget(m_toolBar);
}

// A side of a comparison: the file's name and an open button above the
// tree.
void LogbookWidget::buildCompareTools()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Horizontal);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fileNameEdit = new ElidedPathField(m_toolBar);
    // It shows the file's name, which can be selected and copied but not
    // typed over: drawn without a field's frame and background, so that it
    // does not look as if it took typing. A path too long for it keeps its
    // start and the file's name in view, and is whole in its tool tip.
    m_fileNameEdit->setFrame(false);
    // The field's base colour is replaced by the window's, so its background merges with the tool
    // bar.
    QPalette shown = m_fileNameEdit->palette();
    shown.setBrush(QPalette::Base, shown.brush(QPalette::Window));
    m_fileNameEdit->setPalette(shown);
    m_fileNameEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_toolBar->addWidget(m_fileNameEdit);
    // Labelled: an icon alone does not say that it opens the logbook to
    // compare with.
    QAction *open = m_toolBar->addAction(QIcon(QStringLiteral(":/folder.png")), tr("Open Logbook..."));
    open->setToolTip(tr("Open logbook file"));
    open->setShortcut(QKeySequence());
    // The slot's bool result is ignored here; it matters only to direct callers.
    connect(open, &QAction::triggered, this, &LogbookWidget::openLogbookHtml);
    QAction *entry = m_contextMenu->addAction(tr("Open Logbook"));
    entry->setShortcut(QKeySequence());
    connect(entry, &QAction::triggered, this, &LogbookWidget::openLogbookHtml);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_tree);
}

LogbookWidget::~LogbookWidget()
{
    // The tree goes with QWidget's children, once this object is no longer
    // a LogbookWidget: what the tree, its header, model and scroll bars
    // report on their way out must not reach it.
    const QObject *senders[] = {m_tree, m_tree->header(), m_tree->model(), m_verticalScrollBar, m_horizontalScrollBar};
    // Disconnecting by receiver also removes the header's lambda, because this object was given as
    // its context.
    for (const QObject *sender : senders) {
        if (sender)
            sender->disconnect(this);
    }
    m_tree->viewport()->removeEventFilter(this);
}

// The name is remembered in either case, but only a comparison side has a field to show it.
void LogbookWidget::setFileName(const QString &text)
{
    m_fileName = text;
    if (!m_fileNameEdit)
        return;
    m_fileNameEdit->setPath(m_fileName);
}

void LogbookWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_contextMenu->popup(event->globalPos());
}

// A cancelled dialog returns an empty path, and then no request is emitted. The other file actions
// follow the same rule.
void LogbookWidget::exportLogbook()
{
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Export Logbook"), QString(),
                                                          tr("Logbook XML file (*.xml)"));
    if (!path.isEmpty())
        emit saveXmlRequested(path);
}

void LogbookWidget::openLogbook()
{
    const QString path =
        FileDialog::getLocalOpenFileName(this, tr("Open Logbook"), QString(), tr("Logbook XML file (*.xml)"));
    if (!path.isEmpty())
        emit loadXmlRequested(path);
}

void LogbookWidget::exportLogbookHtml()
{
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Export Logbook HTML"), QString(),
                                                          tr("Logbook HTML file (*.html)"));
    if (!path.isEmpty())
        emit exportHtmlRequested(path);
}

// The result is what the slot connected to the signal returns, so it needs a direct connection. It
// is false when the dialog is cancelled or when nothing is connected.
bool LogbookWidget::openLogbookHtml()
{
    const QString path = FileDialog::getLocalOpenFileName(this, tr("Open Logbook HTML"), QString(),
                                                          tr("Logbook HTML file (*.html)"));
    if (path.isEmpty())
        return false;
    return emit loadHtmlRequested(path);
}

void LogbookWidget::openCompareWindow()
{
    const QString path = FileDialog::getLocalOpenFileName(this, tr("Open Logbook to Compare"), QString(),
                                                          tr("Logbook HTML file (*.html)"));
    if (!path.isEmpty())
        emit compareRequested(path);
}

// The note is shown and kept in this view only, not in the other logs of
// the session.
void LogbookWidget::addAnnotation()
{
    bool confirmed = false;
    const QString text = QInputDialog::getText(this, tr("Logbook Annotation"), tr("Comment:"), QLineEdit::Normal,
                                               QString(), &confirmed);
    // Confirming an empty text adds no note, just like cancelling.
    if (!confirmed || text.isEmpty() || !m_view)
        return;
    // The note is destroyed when this function returns, so the pointer passed to log is valid only
    // during the call; the view keeps its own copy of the event.
    const std::unique_ptr<LogMessage> note(LogMessage::createAnnotation(text));
    m_view->log(note.get());
}

// Sides 1 and 2 report as left and right; the main window reports nothing. The scroll bar also
// signals values set by code, but only when the value really changes.
void LogbookWidget::verticalScrollBarMoved(int value)
{
    if (side() == 1)
        emit leftVerticalMoved(value);
    else if (side() == 2)
        emit rightVerticalMoved(value);
}

void LogbookWidget::horizontalScrollBarMoved(int value)
{
    if (side() == 1)
        emit leftHorizontalMoved(value);
    else if (side() == 2)
        emit rightHorizontalMoved(value);
}

// The tree takes ownership of the row. Only the main window follows new rows; a comparison side
// keeps its scroll position. The scroll is queued so that it runs after the caller has finished
// with the row, such as adding children to it.
void LogbookWidget::addTopLevelRow(QTreeWidgetItem *row)
{
    m_tree->addTopLevelItem(row);
    if (side() == 0)
        QMetaObject::invokeMethod(m_tree, &QAbstractItemView::scrollToBottom, Qt::QueuedConnection);
}

// A blank line closes each top-level row: one with two children gives three lines and then an
// empty one.
QString LogbookWidget::treeText() const
{
    QString text;
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        appendLogbookRowText(m_tree->topLevelItem(row), text);
        text += QLatin1Char('\n');
    }
    return text;
}

// Looks at the message column of top-level rows only, since the search is not recursive, and
// ignores case. Of several matches the topmost is returned, and null if there is none.
QTreeWidgetItem *LogbookWidget::firstMatch(const QString &text) const
{
    const QList<QTreeWidgetItem *> found = m_tree->findItems(text, Qt::MatchContains, 3);
    return found.isEmpty() ? nullptr : found.first();
}

bool LogbookWidget::expandItemContaining(const QString &text)
{
    QTreeWidgetItem *match = firstMatch(text);
    if (!match)
        return false;
    match->setExpanded(true);
    return true;
}

// Only direct children of the first matching row are tried, and their first column must equal
// childText exactly, case included. The matching row itself is not expanded.
bool LogbookWidget::expandChildOf(const QString &text, const QString &childText)
{
    QTreeWidgetItem *match = firstMatch(text);
    for (int child = 0; match && child < match->childCount(); ++child) {
        if (match->child(child)->text(0) == childText) {
            match->child(child)->setExpanded(true);
            return true;
        }
    }
    return false;
}

bool LogbookWidget::removeItemContaining(const QString &text)
{
    QTreeWidgetItem *match = firstMatch(text);
    if (!match)
        return false;
    // Taking the item out of the tree passes ownership back, so it is deleted here together with
    // its children; pointers to any of them are invalid afterwards. The index is valid because
    // firstMatch returns only top-level rows.
    delete m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(match));
    return true;
}
