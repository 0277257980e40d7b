// The editor manager's split view (one or two stacks of containers, side by
// side or one above the other, and which of them is active) and its road
// through the navigation history.

#include "common/envswitches.h"
#include "gui/docktabbar.h"
#include "gui/maingui.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/navigationhistory.h"
#include "gui/windowgrowth.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QSplitter>

#include <utility>

bool EditorManager::isSplit() const
{
    // Visible to its parent: the split holds also while the window is not
    // shown.
    return mCodeViewer2 && !mCodeViewer2->isHidden();
}

bool EditorManager::isSplitHorizontal() const
{
    return isSplit() && mCodeViewSplitter->orientation() == Qt::Horizontal;
}

bool EditorManager::isSplitVertical() const
{
    return isSplit() && mCodeViewSplitter->orientation() == Qt::Vertical;
}

void EditorManager::checkSplitActionForState()
{
    QAction *action = isSplitHorizontal() ? mSplitHorizontalAction
                      : isSplitVertical() ? mSplitVerticalAction
                                          : mSplitOffAction;
    action->setChecked(true);
}

namespace {

// One above the other, each pane keeps room for this many lines of its text
// beside the banner; the code-view area's least height is otherwise this.
constexpr int linesKeptInAPane = 6;
constexpr int leastCodeViewHeight = 160;

} // namespace

void EditorManager::toggleSplitCodeView()
{
    if (!mCodeViewer2)
        return;
    if (!isSplit())
        rememberDockRoom();
    mCodeViewer2->setVisible(mCodeViewer2->isHidden());
    if (isSplit()) {
        setActiveViewer(mCodeViewer2);
        // The new pane has its room before the copy goes in: a text first
        // shown in no width keeps the sideways scroll that showed its
        // cursor there, and the copy opens where its original shows.
        mCodeViewSplitter->refresh();
        if (auto *editor = qobject_cast<CodeEditor *>(mCodeViewer1->currentWidget()))
            cloneIntoSecondViewer(editor);
    } else if (mCodeViewer1->mergeEditorsFrom(mCodeViewer2, mMainGUI)) {
        setActiveViewer(mCodeViewer1);
    } else {
        // Cancel at a question about the second pane's unsaved text: the
        // split stays as it was.
        mCodeViewer2->setVisible(true);
    }
    checkSplitActionForState();
    keepRoomForLines();
    if (!isSplit())
        giveBackDockRoom();
    if (CodeEditor *editor = getActiveEditor())
        editor->grabFocus();
}

namespace {

QMainWindow *mainWindowOf(QWidget *widget)
{
    return widget ? qobject_cast<QMainWindow *>(widget->window()) : nullptr;
}

bool laidOutInWindow(const QDockWidget *dock)
{
    return dock->isVisible() && !dock->isFloating();
}

// The least sizes the code view asks for now reach the window's layout at
// once, not level by level from the event loop.
void settleLeastSizes(QWidget *from, QMainWindow *window)
{
    for (QWidget *widget = from; widget && widget != window; widget = widget->parentWidget())
        widget->updateGeometry();
    window->layout()->invalidate();
    window->layout()->activate();
}

} // namespace

void EditorManager::rememberDockRoom()
{
    mDockRoomBeforeSplit.clear();
    QMainWindow *window = mainWindowOf(mCodeViewSplitter);
    if (!window)
        return;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (laidOutInWindow(dock))
            mDockRoomBeforeSplit.append({dock, window->dockWidgetArea(dock), dock->size()});
    }
}

// Docks above and below the code view get their heights back, docks beside
// it their widths; a dock hidden, floated or moved meanwhile lies where the
// user put it and keeps what it has.
void EditorManager::giveBackDockRoom()
{
    const QList<DockRoom> room = std::exchange(mDockRoomBeforeSplit, {});
    QMainWindow *window = mainWindowOf(mCodeViewSplitter);
    if (!window || room.isEmpty())
        return;
    QList<QDockWidget *> docks[2];
    QList<int> sizes[2];
    for (const DockRoom &had : room) {
        if (!had.dock || !laidOutInWindow(had.dock) || window->dockWidgetArea(had.dock) != had.area)
            continue;
        const bool stacked = had.area == Qt::TopDockWidgetArea || had.area == Qt::BottomDockWidgetArea;
        const Qt::Orientation orientation = stacked ? Qt::Vertical : Qt::Horizontal;
        docks[stacked] << had.dock;
        sizes[stacked] << (stacked ? had.size.height() : had.size.width())
                              + dockTabBarExtent(window, had.dock, orientation);
    }
    settleLeastSizes(mCodeViewSplitter, window);
    if (!docks[true].isEmpty())
        window->resizeDocks(docks[true], sizes[true], Qt::Vertical);
    if (!docks[false].isEmpty())
        window->resizeDocks(docks[false], sizes[false], Qt::Horizontal);
    window->layout()->activate();
}

void EditorManager::keepRoomForLines()
{
    if (!mCodeViewSplitter)
        return;
    int least = leastCodeViewHeight;
    const QList<CodeEditor *> editors = openEditors();
    if (isSplitVertical() && !editors.isEmpty()) {
        const int pane = editors.first()->heightForLines(linesKeptInAPane);
        const int panes =
            mCodeViewer1->tabBarHeight() + mCodeViewer2->tabBarHeight() + 2 * pane + mCodeViewSplitter->handleWidth();
        // A large font or zoom does not push the window off its screen: the
        // area takes at most two thirds of the window, and no more than the
        // screen leaves it beside the rest of the window at its least (two
        // thirds alone grew the window with each new font, past the
        // screen's edge).
        QWidget *window = mCodeViewSplitter->window();
        const int rest = window->minimumSizeHint().height() - mCodeViewSplitter->minimumHeight();
        const int room = qMin(window->height() * 2 / 3, screenRoom(window).height() - rest);
        least = qBound(least, panes, qMax(least, room));
    }
    mCodeViewSplitter->setMinimumHeight(least);
}

void EditorManager::splitCodeViewOff()
{
    if (isSplit())
        toggleSplitCodeView();
}

void EditorManager::splitCodeViewHorizontal()
{
    if (!isSplit())
        toggleSplitCodeView();
    if (!isSplitHorizontal())
        toggleSplitCodeViewOrientation();
}

void EditorManager::splitCodeViewVertical()
{
    if (!isSplit())
        toggleSplitCodeView();
    if (!isSplitVertical())
        toggleSplitCodeViewOrientation();
}

void EditorManager::toggleSplitCodeViewOrientation()
{
    if (!mCodeViewSplitter)
        return;
    if (mCodeViewSplitter->orientation() == Qt::Horizontal) {
        mCodeViewSplitter->setOrientation(Qt::Vertical);
        if (isSplit())
            mSplitVerticalAction->setChecked(true);
    } else {
        mCodeViewSplitter->setOrientation(Qt::Horizontal);
        if (isSplit())
            mSplitHorizontalAction->setChecked(true);
    }
    keepRoomForLines();
}

void EditorManager::splitCodeViewToggleActiveView()
{
    if (isSplit())
        setActiveViewer(mActiveViewer == mCodeViewer1 ? mCodeViewer2 : mCodeViewer1);
    if (CodeEditor *editor = getActiveEditor())
        editor->grabFocus();
}

void EditorManager::setActiveViewer(CodeViewContainerProxy *viewer)
{
    if (!viewer || viewer == mActiveViewer)
        return;
    mActiveViewer = viewer;
    viewer->setFocus(Qt::OtherFocusReason);
    currentEditorChanged(viewer->currentWidget());
    emit docsChanged(getActiveEditor());
}

void EditorManager::setActiveViewerFromChild(QWidget *widget)
{
    CodeViewContainerProxy *found = nullptr;
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (ancestor == mCodeViewer1 || ancestor == mCodeViewer2)
            found = static_cast<CodeViewContainerProxy *>(ancestor);
    }
    if (!found || found == mActiveViewer)
        return;
    mActiveViewer = found;
    emit docsChanged(getActiveEditor());
}

void EditorManager::lastEditorClosed()
{
    if (isSplit())
        toggleSplitCodeView();
    emit docsChanged(getActiveEditor());
}

void EditorManager::selectAdjacentEditor(int num)
{
    if (mActiveViewer)
        mActiveViewer->selectAdjacentEditor(num);
}

// ---------------------------------------------------------------------------
// Navigation history
// ---------------------------------------------------------------------------

Position EditorManager::currentPosition() const
{
    CodeEditor *editor = getActiveEditor();
    if (!editor)
        return Position();
    return Position(QString(), editor->getDebugPath(), editor->getLine(), editor->getColumn(), 0);
}

void EditorManager::recordJump(const QString &debugPath, int line, int column, Position from)
{
    if (!mNavigationHistory)
        return;
    if (from.function.isEmpty() && from.file.filePath().isEmpty())
        from = currentPosition();
    if (!from.file.filePath().isEmpty() && from.line > 0)
        mNavigationHistory->putLocation(from);
    mNavigationHistory->putLocation(Position(QString(), debugPath, line, column, 0));
    updateActionsEnabled();
}

void EditorManager::goBackInNavigationHistory()
{
    goInNavigationHistory(true);
    updateActionsEnabled();
}

void EditorManager::goForwardsInNavigationHistory()
{
    goInNavigationHistory(false);
    updateActionsEnabled();
}

void EditorManager::goInNavigationHistory(bool back)
{
    if (!mNavigationHistory)
        return;
    const Position target = mNavigationHistory->step(back, currentPosition());
    const QString debugPath = target.file.filePath();
    if (debugPath.isEmpty())
        return;
    ProjectFilesIndex *index = mMainGUI ? mMainGUI->projectFilesIndex() : nullptr;
    const QString localPath = index ? index->findLocalPath(debugPath, true, true) : QString();
    if (mMainGUI && !envSwitchEnabled("DISABLE_AUTO_FILE_LOADING"))
        mMainGUI->displayFile(debugPath, localPath, true);
    if (CodeEditor *editor = mActiveViewer ? mActiveViewer->editorForPath(debugPath) : nullptr) {
        editor->jumpTo(target.line, target.column, true);
        editor->grabFocus();
    }
}
