#include "debugger/gui/screenshots/screenshotdockgrab.h"

#include "gui/screenshots.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

namespace {

// Lays out the widget and everything in it now, not on the next turn of
// the event loop (which would also let the main window lay the dock out
// again at its docked size).
void activateLayouts(QWidget *widget)
{
    if (QLayout *layout = widget->layout())
        layout->activate();
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (QLayout *layout = child->layout())
            layout->activate();
        // A view shows or hides its scroll bars on a queued call after its
        // ranges change; laying it out now places them from the new ranges
        // (the queued calls themselves stay for the event loop, with what
        // else showing the dock has posted).
        if (auto *area = qobject_cast<QAbstractScrollArea *>(child)) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
        }
    }
}

// How a last column that its header stretches over the viewport counts:
// as wide as it is shown, or wider where its header and cells need more;
// or at what they need alone.
enum class LastColumn { AtLeastShown, AsNeeded };

// The width of the view's columns: a stretched last column fills the
// viewport it has, which may be narrower than its header and cells (a
// table's, or a tree's one long column of stack lines), or wider.
int columnsLength(QAbstractItemView *view, const QHeaderView *top, LastColumn measure)
{
    int length = top->length();
    if (!top->stretchLastSection())
        return length;
    for (int visual = top->count() - 1; visual >= 0; --visual) {
        const int last = top->logicalIndex(visual);
        if (top->isSectionHidden(last))
            continue;
        // (The views hide the public sizeHintForColumn of their base.)
        const QAbstractItemView *base = view;
        const int needed = qMax(top->sectionSizeHint(last), base->sizeHintForColumn(last));
        const int shown = top->sectionSize(last);
        return measure == LastColumn::AsNeeded ? length - shown + needed : length + qMax(0, needed - shown);
    }
    return length;
}

// The height of every row the tree shows (expanded ones included).
int rowsHeight(QTreeView *tree)
{
    int height = 0;
    QModelIndex index = tree->model() ? tree->model()->index(0, 0) : QModelIndex();
    for (; index.isValid(); index = tree->indexBelow(index)) {
        const int row = tree->visualRect(index).height();
        height += row > 0 ? row : tree->sizeHintForRow(0);
    }
    return height;
}

QSize content(QAbstractItemView *view, LastColumn measure)
{
    if (!view)
        return QSize();
    const int frame = 2 * view->frameWidth();
    if (auto *table = qobject_cast<QTableView *>(view)) {
        const QHeaderView *top = table->horizontalHeader();
        const QHeaderView *left = table->verticalHeader();
        const int leftWidth = left->isHidden() ? 0 : left->width();
        const int topHeight = top->isHidden() ? 0 : top->height();
        return QSize(leftWidth + columnsLength(table, top, measure) + frame, topHeight + left->length() + frame);
    }
    auto *tree = qobject_cast<QTreeView *>(view);
    if (!tree || !tree->header())
        return view->sizeHint();
    QHeaderView *header = tree->header();
    const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
    // The last column stretches over the viewport, which the vertical
    // scroll bar narrows while the rows do not fit yet.
    const QScrollBar *bar = tree->verticalScrollBar();
    const int barWidth = bar->isVisible() ? bar->width() : 0;
    return QSize(columnsLength(tree, header, measure) + barWidth + frame, headerHeight + rowsHeight(tree) + frame);
}

} // namespace

namespace ScreenshotDockGrab {

QSize wholeContent(QAbstractItemView *view)
{
    return content(view, LastColumn::AtLeastShown);
}

int neededWidth(QAbstractItemView *view)
{
    return content(view, LastColumn::AsNeeded).width();
}

QSize wholeContentIn(QWidget *body, QAbstractItemView *view, int maximumWidth)
{
    QSize content = wholeContent(view);
    if (!view)
        return content;
    if (body && body != view)
        content += (body->size() - view->size()).expandedTo(QSize(0, 0));
    if (content.width() > maximumWidth) {
        // Narrower: the rows stay clear of the scroll bar that comes.
        content.setWidth(maximumWidth);
        content.rheight() += view->horizontalScrollBar()->sizeHint().height();
    }
    return content;
}

void grab(Screenshots &driver, QDockWidget *dock, const QSize &bodySize, const QString &fileName)
{
    grab(driver, dock, [bodySize] { return bodySize; }, fileName);
}

void grab(Screenshots &driver, QDockWidget *dock, const std::function<QSize()> &bodySize, const QString &fileName)
{
    if (!dock)
        return;
    QGuiApplication::sync();
    const QRect oldGeometry = dock->geometry();
    // A hidden dock (the start page hides them all) is grabbed at the size
    // it last had, whatever it was given since: it is shown for the grab.
    const bool wasHidden = dock->isHidden();
    if (wasHidden)
        dock->show();
    QWidget *body = dock->widget();
    activateLayouts(dock);
    // The dock's title bar sits above its body; a docked dock has no frame.
    const int titleHeight = body ? body->y() : 0;
    const QSize size = bodySize();
    dock->resize(size.width(), size.height() + titleHeight);
    // Twice: a view whose rows now fit drops its scroll bars on the first
    // round and lays its viewport out again on the second.
    activateLayouts(dock);
    activateLayouts(dock);
    Screenshots::settle(dock);
    if (driver.isVerbose())
        qDebug("  %s", qPrintable(fileName));
    QPixmap shot = Screenshots::grabDrawn(dock);
    if (shot.width() > Screenshots::maximumWidth)
        shot = shot.scaledToWidth(Screenshots::maximumWidth, Qt::SmoothTransformation);
    if (!shot.save(fileName))
        qWarning("%s could not be saved", qPrintable(fileName));
    if (wasHidden)
        dock->hide();
    dock->setGeometry(oldGeometry);
    if (QWidget *window = dock->parentWidget()) {
        if (QLayout *layout = window->layout())
            layout->invalidate();
    }
}

} // namespace ScreenshotDockGrab
