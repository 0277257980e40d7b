#pragma once

// What a window shows at the size it opens: the faults a user sees at a
// glance, found in the window's widget tree.
//
// - A widget narrower or lower than its minimum size hint: its text or its
//   children are cut or overlap.
// - A scroll bar the contents do not need: what it hides would fit if the
//   window had opened as large as the screen lets it, or if a splitter gave
//   the scrolled pane what the other panes hold beyond their minimum.
// - A table column narrower than its header, or than the texts of the rows
//   in view where the width allows (cutColumns says how that is judged).
// - A field too narrow for its text that shows a slice from its middle, cut
//   at both ends, while the user is not typing in it; a read-only field (a
//   name the window shows) cut at all, where the screen leaves the window
//   room to show it whole, but for a path field that keeps the file's name
//   whole and cuts only its folders, as it is made to.
// - A dialog taller than its contents need, with no view or editor that
//   takes the extra height: a band of empty space.
// - Anything of a dialog's below its button box but a warning.
// - A main window whose docks beside the code view hold more than they ask
//   while the code view is left smaller than they are.
// - A window taller or wider than the screen's available room, or placed
//   past its edges, its frame counted: what lies beyond (a dialog's
//   buttons) cannot be reached.
// - A tab whose title the tab bar shortens ("Lo...") or whose title does
//   not fit its tab.

#include "gui/elidedpathfield.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitter>
#include <QStyle>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace WindowFit {

// Rounding between the widgets' pixels and the scaled screen's allows this
// much: a window resized to 663 pixels may come back 662 high.
constexpr int slack = 1;

// "window/page/group(QGroupBox)/field(QLineEdit)": the path of object names
// (or class names where a widget has none) from the window down.
inline QString pathOf(const QWidget *widget, const QWidget *window)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : name + QLatin1Char('(') + QLatin1String(w->metaObject()->className())
                                           + QLatin1Char(')'));
        if (w == window)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

inline QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Qt's own parts of a widget (scroll bars, size grips, splitter handles,
// the scroll buttons of a tab bar, the editors inside combo and spin boxes,
// the headers of item views, the viewports of scroll areas and what item
// views place in their cells): laid out by their owner, not by the window.
inline bool isPartOfItsOwner(const QWidget *widget)
{
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return true;
    if (qobject_cast<const QScrollBar *>(widget) || qobject_cast<const QSizeGrip *>(widget)
        || qobject_cast<const QSplitterHandle *>(widget) || qobject_cast<const QMenu *>(widget))
        return true;
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QTabBar *>(parent) || qobject_cast<const QComboBox *>(parent)
        || qobject_cast<const QAbstractSpinBox *>(parent))
        return true;
    if (qobject_cast<const QHeaderView *>(widget) && qobject_cast<const QAbstractItemView *>(parent))
        return true;
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<const QAbstractItemView *>(w)) {
            if (view->viewport()->isAncestorOf(widget) || view->viewport() == widget)
                return true;
        }
        if (w->isWindow())
            break;
    }
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent)) {
        if (area->viewport() == widget)
            return true;
    }
    return false;
}

// The dock widgets of a main window that lie under another tab of their
// dock area: the dock area's tab bar keeps each tab's dock in its data.
inline QList<const QWidget *> docksUnderOtherTabs(QWidget *window)
{
    QList<const QWidget *> under;
    if (!qobject_cast<QMainWindow *>(window))
        return under;
    for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int tab = 0; tab < bar->count(); ++tab) {
            if (tab != bar->currentIndex())
                under << reinterpret_cast<const QWidget *>(bar->tabData(tab).value<quintptr>());
        }
    }
    return under;
}

// The widgets of the window a user sees: shown, inside the window (a main
// window parks the tab bars it does not use outside), not under another
// dock's tab, and not Qt's own parts.
inline QList<QWidget *> shownWidgets(QWidget *window)
{
    const QList<const QWidget *> under = docksUnderOtherTabs(window);
    const auto covered = [&](const QWidget *widget) {
        for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
            if (under.contains(w))
                return true;
        }
        return false;
    };
    QList<QWidget *> shown{window};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || !widget->isVisibleTo(window) || isPartOfItsOwner(widget)
            || covered(widget))
            continue;
        if (!window->rect().intersects(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())))
            continue;
        shown << widget;
    }
    return shown;
}

inline QSize screenRoom(const QWidget *window)
{
    const QScreen *screen = window->screen();
    return screen ? screen->availableGeometry().size() : QSize(0, 0);
}

inline int along(const QSize &size, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? size.width() : size.height();
}

// Widgets below their minimum size hint, in the directions their size
// policy does not tell the layout to ignore. A widget whose height depends
// on its width (a word-wrapped label) is held to the height it needs at
// the width it has; its containers are held to their minimum size hints,
// their children being checked each.
inline QStringList belowMinimum(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        const QSize hint = widget->minimumSizeHint();
        const QSizePolicy policy = widget->sizePolicy();
        int neededHeight = hint.height();
        if (!widget->layout() && widget->hasHeightForWidth() && widget->heightForWidth(widget->width()) > 0)
            neededHeight = widget->heightForWidth(widget->width());
        const bool narrow = policy.horizontalPolicy() != QSizePolicy::Ignored && hint.width() > 0
                            && widget->width() + slack < hint.width();
        const bool low = policy.verticalPolicy() != QSizePolicy::Ignored && neededHeight > 0
                         && widget->height() + slack < neededHeight;
        if (narrow || low)
            faults << QStringLiteral("%1 is %2, below its minimum %3")
                          .arg(pathOf(widget, window), sizeText(widget->size()),
                               sizeText(QSize(hint.width(), neededHeight)));
    }
    return faults;
}

// What the splitters round `widget` could give it along `orientation`: the
// sizes of the other panes beyond their minimum size hints.
inline int splitterGive(const QWidget *widget, const QWidget *window, Qt::Orientation orientation)
{
    int give = 0;
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        auto *splitter = qobject_cast<const QSplitter *>(w->parentWidget());
        if (!splitter || splitter->orientation() != orientation)
            continue;
        for (int i = 0; i < splitter->count(); ++i) {
            const QWidget *pane = splitter->widget(i);
            if (pane == w || pane->isHidden())
                continue;
            const int least =
                qMax(along(pane->minimumSizeHint(), orientation), along(pane->minimumSize(), orientation));
            give += qMax(0, along(pane->size(), orientation) - least);
        }
    }
    return give;
}

inline QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

// The contents a scroll bar hides, in pixels, whether it counts pixels,
// lines or rows: a table's and a tree's headers measure their sections; for
// the rest the rows are taken to be as high as those in view.
inline qint64 hiddenExtent(QAbstractScrollArea *area, const QScrollBar *bar, Qt::Orientation orientation)
{
    const int seen = along(area->viewport()->size(), orientation);
    auto *view = qobject_cast<QAbstractItemView *>(area);
    QHeaderView *header = nullptr;
    if (view && orientation == Qt::Horizontal)
        header = columnHeader(view);
    else if (auto *table = qobject_cast<QTableView *>(area))
        header = table->verticalHeader();
    if (header)
        return qMax(0, header->length() - seen);
    return qint64(seen) * (bar->maximum() - bar->minimum()) / qMax(1, bar->pageStep());
}

// Scroll bars that hide what the window had room to show: all of it, or
// what the view asks for beyond the size it got. A dialog could have
// opened as large as the screen; a main window keeps the size the user or
// the saved layout gives it, so only its splitters can give.
inline QStringList needlessScrollBars(QWidget *window)
{
    QStringList faults;
    const QSize room = qobject_cast<QMainWindow *>(window) ? window->size() : screenRoom(window);
    for (QWidget *widget : shownWidgets(window)) {
        auto *area = qobject_cast<QAbstractScrollArea *>(widget);
        if (!area)
            continue;
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            const QScrollBar *bar =
                orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
            if (!bar->isVisibleTo(window) || bar->maximum() <= bar->minimum())
                continue;
            const qint64 hidden = hiddenExtent(area, bar, orientation);
            if (hidden <= slack)
                continue;
            const int spare = qMax(0, along(room, orientation) - along(window->size(), orientation))
                              + splitterGive(area, window, orientation);
            const int asked = qMax(0, along(area->sizeHint(), orientation) - along(area->size(), orientation));
            const qint64 wanted = qMin(hidden, qint64(asked));
            if (hidden <= spare || (wanted > 0 && wanted <= spare))
                faults << QStringLiteral("%1 scrolls %2 by %3 px, with %4 px to spare")
                              .arg(pathOf(area, window),
                                   orientation == Qt::Horizontal ? QStringLiteral("across") : QStringLiteral("down"))
                              .arg(hidden)
                              .arg(spare);
        }
    }
    return faults;
}

// Columns narrower than their header, or than the texts of the rows in
// view where the width allows: when every column's need fits in the view's
// width and the room the window has to grow (a main window has none), each
// column must meet it; when they cannot all fit, the table scrolls sideways
// and only the headers must fit. A text wider than the whole view counts as
// wide as the view.
inline QStringList cutColumns(QWidget *window)
{
    QStringList faults;
    const int room = qobject_cast<QMainWindow *>(window)
                         ? 0
                         : qMax(0, screenRoom(window).width() - window->width());
    for (QWidget *widget : shownWidgets(window)) {
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        QHeaderView *header = view ? columnHeader(view) : nullptr;
        if (!header || !view->model())
            continue;
        const int width = view->viewport()->width();
        QList<int> headerNeeds;
        QList<int> textNeeds;
        int total = 0;
        for (int column = 0; column < header->count(); ++column) {
            const bool hidden = header->isSectionHidden(column);
            const int title = header->isHidden() || hidden ? 0 : header->sectionSizeHint(column);
            const int texts = hidden ? 0 : qMin(qMax(title, view->sizeHintForColumn(column)), width);
            headerNeeds << qMin(title, width);
            textNeeds << texts;
            total += texts;
        }
        const bool allows = total <= width + room;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int need = allows ? textNeeds.at(column) : headerNeeds.at(column);
            if (header->sectionSize(column) + slack < need)
                faults << QStringLiteral("%1 column %2 (\"%3\") is %4 px, needs %5")
                              .arg(pathOf(view, window))
                              .arg(column)
                              .arg(view->model()->headerData(column, Qt::Horizontal).toString())
                              .arg(header->sectionSize(column))
                              .arg(need);
        }
    }
    return faults;
}

// Fields too narrow for their text that show a slice from its middle, cut
// at both ends, though the user is not typing in them: the field keeps its
// cursor in view, so it shows the text's start or its end only with the
// cursor at one of them.
inline QStringList fieldsShowingASlice(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        auto *field = qobject_cast<QLineEdit *>(widget);
        if (!field || field == window->focusWidget() || field->cursorPosition() == 0
            || field->cursorPosition() == field->text().size())
            continue;
        const int room = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right();
        if (field->fontMetrics().horizontalAdvance(field->displayText()) > room)
            faults << QStringLiteral("%1 shows a slice of \"%2\"").arg(pathOf(field, window), field->text());
    }
    return faults;
}

// Read-only fields that cut the name they show (at its start, as a field
// shows the end of a long text, or in its middle, as a path field does),
// where the screen would let the window be wide enough to show them all
// whole: the user cannot type in them to see the rest.
inline QStringList cutReadOnlyFields(QWidget *window)
{
    QStringList faults;
    const int spare = qobject_cast<QMainWindow *>(window) ? 0 : screenRoom(window).width() - window->width();
    int shortBy = 0;
    for (QWidget *widget : shownWidgets(window)) {
        auto *field = qobject_cast<QLineEdit *>(widget);
        if (!field || !field->isReadOnly())
            continue;
        auto *pathField = qobject_cast<ElidedPathField *>(field);
        const QString whole = pathField ? pathField->path() : field->displayText();
        // The field keeps two pixels each side of its text.
        const int room = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right() - 4;
        const int need = field->fontMetrics().horizontalAdvance(whole);
        if (need <= room)
            continue;
        // Its folders cut in the middle, its file's name whole, within its
        // room: the window need not grow for the rest.
        const QString shown = field->displayText();
        if (pathField && whole.contains(QLatin1Char('/'))
            && shown.endsWith(whole.mid(whole.lastIndexOf(QLatin1Char('/'))))
            && field->fontMetrics().horizontalAdvance(shown) <= room)
            continue;
        shortBy += need - room;
        faults << QStringLiteral("%1 cuts \"%2\": %3 px for %4").arg(pathOf(field, window), whole)
                      .arg(room)
                      .arg(need);
    }
    return shortBy <= spare ? faults : QStringList();
}

// A widget that uses height: a leaf without a layout of its own (a view, an
// editor, a graph) grown beyond its size hint, or a scroll area whose widget
// fills it.
inline bool takesExtraHeight(QWidget *widget, int extra, QWidget *window)
{
    if (auto *area = qobject_cast<QScrollArea *>(widget)) {
        if (area->widget())
            return area->widget()->sizeHint().height() + slack >= area->viewport()->height();
    }
    if (widget->layout() || widget == window)
        return false;
    if (!(widget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)
        && !(widget->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag))
        return false;
    return widget->height() >= widget->sizeHint().height() + extra / 2;
}

// A dialog taller than its layout asks for, with nothing that takes the
// extra height: the extra is an empty band. Up to two lines of text are
// allowed.
inline QStringList emptyBands(QWidget *window)
{
    QStringList faults;
    auto *dialog = qobject_cast<QDialog *>(window);
    QLayout *layout = window->layout();
    if (!dialog || !layout)
        return faults;
    const int asked = layout->hasHeightForWidth() ? layout->totalHeightForWidth(window->width())
                                                  : layout->totalSizeHint().height();
    const int extra = window->height() - qMax(asked, window->minimumSizeHint().height());
    if (extra <= 2 * window->fontMetrics().height())
        return faults;
    const QList<QWidget *> shown = shownWidgets(window);
    if (std::none_of(shown.begin(), shown.end(), [&](QWidget *w) { return takesExtraHeight(w, extra, window); }))
        faults << QStringLiteral("%1 is %2 px taller than its contents, and nothing in it uses the height")
                      .arg(pathOf(window, window))
                      .arg(extra);
    return faults;
}

// A main window that gives a dock beside its central widget (the code view)
// more than the dock asks for, while the central widget is left narrower
// (or, for the docks above and below it, lower) than that dock: the room
// went to the side pane instead of the main one.
inline QStringList squeezedCentralWidget(QWidget *window)
{
    QStringList faults;
    auto *main = qobject_cast<QMainWindow *>(window);
    QWidget *central = main ? main->centralWidget() : nullptr;
    if (!central || !central->isVisible())
        return faults;
    const QList<QWidget *> shown = shownWidgets(window);
    for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!shown.contains(dock) || dock->isFloating())
            continue;
        const Qt::DockWidgetArea area = main->dockWidgetArea(dock);
        const Qt::Orientation across =
            area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal : Qt::Vertical;
        const int extent = along(dock->size(), across);
        if (extent > along(dock->sizeHint(), across) + slack && along(central->size(), across) + slack < extent)
            faults << QStringLiteral("%1 is %2 px %3 beside a central widget of %4 px")
                          .arg(pathOf(dock, window))
                          .arg(extent)
                          .arg(across == Qt::Horizontal ? QStringLiteral("wide") : QStringLiteral("high"))
                          .arg(along(central->size(), across));
    }
    return faults;
}

// A row of warnings with one to show (its text, a document of its own, is
// not empty).
inline bool showsAWarning(const QWidget *widget)
{
    const auto *text = widget->inherits("FeedbackSummaryWidget") ? widget->findChild<QTextDocument *>() : nullptr;
    return text && !text->isEmpty();
}

// A dialog's button box is its last row: what lies below it is a band of
// space under the buttons, or read after them. Only a row of warnings may
// stand there while it has one to show (the add-breakpoint dialog's does).
inline QStringList belowTheButtons(QWidget *window)
{
    QStringList faults;
    if (!qobject_cast<QDialog *>(window))
        return faults;
    const QList<QWidget *> shown = shownWidgets(window);
    int buttonsBottom = -1;
    for (QWidget *widget : shown) {
        if (qobject_cast<QDialogButtonBox *>(widget) && widget->parentWidget() == window)
            buttonsBottom = qMax(buttonsBottom, widget->geometry().bottom());
    }
    if (buttonsBottom < 0)
        return faults;
    for (QWidget *widget : shown) {
        if (widget != window && widget->parentWidget() == window && widget->geometry().top() > buttonsBottom
            && !showsAWarning(widget))
            faults << QStringLiteral("%1 lies below the dialog's buttons").arg(pathOf(widget, window));
    }
    return faults;
}

// A window larger than the screen's available room, or placed so that it
// reaches past its edges, its frame counted: what is beyond the screen's
// edge (a dialog's buttons at its bottom) cannot be reached.
inline QStringList largerThanTheScreen(QWidget *window)
{
    QStringList faults;
    const QScreen *screen = window->screen();
    if (!screen)
        return faults;
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (frame.width() > room.width() + slack || frame.height() > room.height() + slack)
        faults << QStringLiteral("%1 is %2 with its frame, larger than the screen's %3")
                      .arg(pathOf(window, window), sizeText(frame.size()), sizeText(room.size()));
    else if (!room.adjusted(-slack, -slack, slack, slack).contains(frame))
        faults << QStringLiteral("%1 lies at %2,%3 (%4 with its frame), past the edge of the screen's %5")
                      .arg(pathOf(window, window))
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(sizeText(frame.size()), sizeText(room.size()));
    return faults;
}

// QTabBar::tabSizeHint is for the bar's own layout; its address taken
// through a class that makes it public asks it from outside.
struct TabSizePeek : QTabBar
{
    using QTabBar::tabSizeHint;
};

// Tabs whose titles do not fit them: the tab bar shortens them ("Lo..."),
// or cuts them when it does not elide. A tab needs the width its bar gives
// a tab with the whole title.
inline QStringList cutTabTitles(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        auto *bar = qobject_cast<QTabBar *>(widget);
        if (!bar || bar->elideMode() == Qt::ElideNone)
            continue;
        QList<int> needs;
        for (int tab = 0; tab < bar->count(); ++tab)
            needs << (bar->*(&TabSizePeek::tabSizeHint))(tab).width();
        for (int tab = 0; tab < bar->count(); ++tab) {
            if (bar->isTabVisible(tab) && bar->tabRect(tab).width() + slack < needs.at(tab))
                faults << QStringLiteral("%1 tab \"%2\" is %3 px, its title needs %4")
                              .arg(pathOf(bar, window), bar->tabText(tab))
                              .arg(bar->tabRect(tab).width())
                              .arg(needs.at(tab));
        }
    }
    return faults;
}

// Tab bars too short for their tabs whole, which scroll them instead: the
// tabs beyond the bar's ends or under its scroll buttons are cut there.
// (Not among a window's faults at its opening size: the debugger's main
// window opens with its side docks' tabs scrolled.)
inline QStringList scrolledTabBars(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        auto *bar = qobject_cast<QTabBar *>(widget);
        if (!bar)
            continue;
        // Its own buttons, not those its tabs hold (a close button).
        QList<QWidget *> scrollButtons = bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QStringList titles;
        for (int tab = 0; tab < bar->count(); ++tab) {
            titles << bar->tabText(tab);
            for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
                scrollButtons.removeAll(bar->tabButton(tab, side));
        }
        if (std::none_of(scrollButtons.begin(), scrollButtons.end(),
                         [](const QWidget *button) { return button->isVisible(); }))
            continue;
        // The shapes come in fours: north, south, west, east.
        const Qt::Orientation orientation = bar->shape() % 4 < 2 ? Qt::Horizontal : Qt::Vertical;
        faults << QStringLiteral("%1 scrolls its tabs (%2): it is %3 px long, they need %4")
                      .arg(pathOf(bar, window), titles.join(QStringLiteral(", ")))
                      .arg(along(bar->size(), orientation))
                      .arg(along(bar->sizeHint(), orientation));
    }
    return faults;
}

// Every fault of the window, one line each.
inline QStringList faultsOf(QWidget *window)
{
    return belowMinimum(window) + needlessScrollBars(window) + cutColumns(window) + fieldsShowingASlice(window)
           + cutReadOnlyFields(window) + emptyBands(window) + belowTheButtons(window) + squeezedCentralWidget(window) + largerThanTheScreen(window)
           + cutTabTitles(window);
}

} // namespace WindowFit
