/*
 * Joins a project index to a panel with a search row, a file tree and a progress strip.
 * createWidgets() builds the widgets once; setProjectFilesIndex() exchanges the data side, so that
 * models, completer, find dialog and connections go with the old index and are made anew for the
 * next. The view shows a filter model over the source model, so a slot of the view maps its index
 * with toModel() before it asks about nodes. Tree clicks, completions and the find dialog lead to
 * requestJumpTo, while most menu entries act on the index.
 */
#include "gui/projectfiles/projectfiles.h"

#include "gui/elidedlabel.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/internaldirsdialog.h"
#include "gui/projectfiles/projectfilesicons.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesitemdelegate.h"
#include "gui/projectfiles/projectfilesmodel.h"
#include "gui/projectfiles/projectfilesmodelfilter.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/projectfiles/projectfilestreeview.h"
#include "gui/projectfiles/sourcedirectoryselector.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/exception.h"

#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

ProjectFiles::ProjectFiles(QWidget *dock) : QWidget(dock), mDock(dock)
{
    setObjectName(QStringLiteral("ProjectFiles"));
    setWindowTitle(tr("Project Files"));
    // A dock that is null or of another kind gives a null cast, and its visibility is then simply
    // not followed.
    if (auto *dockWidget = qobject_cast<QDockWidget *>(dock))
        connect(dockWidget, &QDockWidget::visibilityChanged, this, &ProjectFiles::receiveVisibilityChanged);
}

ProjectFiles::~ProjectFiles()
{
    // The view must not outlive its models' signals; the models are our
    // children and go after the view (a child of the layout).
    if (mTreeView)
        mTreeView->setModel(nullptr);
}

// Makes a new button on each call, as the fixed and the floating row need one each. Both trigger
// the same slot, which tells them apart by the sender.
QToolButton *ProjectFiles::createFindButton()
{
    initProjectFilesIcons();
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QStringLiteral(":/fileSelector/search.png")));
    button->setIconSize(QSize(16, 16));
    button->setText(tr("Find Files Or Functions"));
    button->setToolTip(tr("Find Files Or Functions"));
    button->setFocusPolicy(Qt::ClickFocus);
    connect(button, &QToolButton::clicked, this, &ProjectFiles::showFindFilesOrFunctionsDialog);
    return button;
}

void ProjectFiles::createWidgets()
{
    // The tree view doubles as the mark that the widgets exist, so a second call does nothing.
    if (mTreeView)
        return;
    mFloatingSearchField = new QLineEdit(this);
    mFixedSearchField = new QLineEdit(this);
    updatePlaceholderText();
    connect(mFloatingSearchField, &QLineEdit::returnPressed, this, &ProjectFiles::showFindFilesOrFunctionsDialog);
    connect(mFixedSearchField, &QLineEdit::returnPressed, this, &ProjectFiles::showFindFilesOrFunctionsDialog);
    mFloatingFindButton = createFindButton();
    mFixedFindButton = createFindButton();

    mTreeView = createTreeView();
    // Two slots follow the same signal: this one opens chains of single directories, and
    // nodeExpanded() below refreshes the icon.
    connect(mTreeView, &QTreeView::expanded, this, &ProjectFiles::fileTreeNodeExpanded);
    connect(mTreeView, &QTreeView::collapsed, this, &ProjectFiles::nodeCollapsed);
    connect(mTreeView, &QTreeView::expanded, this, &ProjectFiles::nodeExpanded);
    connect(mTreeView, &QTreeView::clicked, this, &ProjectFiles::nodeClicked);

    // The fields and buttons must exist by now, because the rows take them into their layouts; the
    // rows and the progress frame in turn must exist before the main layout takes them.
    createSearchRows();
    createProgressFrame();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(5);
    layout->addWidget(mFixedSearchRow);
    layout->addSpacing(5);
    layout->addWidget(mTreeView);
    layout->addWidget(mProgressFrame);
}

void ProjectFiles::createSearchRows()
{
    // The floating row lives in the floating box once that is made.
    mFloatingSearchRow = new QWidget(this);
    auto *floatingLayout = new QHBoxLayout(mFloatingSearchRow);
    floatingLayout->setObjectName(QStringLiteral("floatingSearchLayout"));
    floatingLayout->setContentsMargins(0, 0, 0, 0);
    floatingLayout->addWidget(mFloatingSearchField);
    floatingLayout->addWidget(mFloatingFindButton);
    mFloatingSearchRow->hide();

    mFixedSearchRow = new QWidget(this);
    auto *fixedLayout = new QHBoxLayout(mFixedSearchRow);
    fixedLayout->setObjectName(QStringLiteral("fixedSearchLayout"));
    fixedLayout->setContentsMargins(0, 0, 0, 0);
    fixedLayout->addWidget(mFixedSearchField);
    fixedLayout->addWidget(mFixedFindButton);
}

void ProjectFiles::createProgressFrame()
{
    mStatusLabel = new ElidedLabel(QString(), this);
    mProgressBar = new QProgressBar(this);
    // An empty range makes the bar show activity without a percentage; receiveProgress() widens it
    // once a number is known.
    mProgressBar->setRange(0, 0);
    mProgressBar->setTextVisible(false);
    mPleaseWaitLabel = new QLabel(this);
    mPleaseWaitLabel->setWordWrap(true);
    mPleaseWaitLabel->hide();

    // A strip that looks like a tool tip.
    mProgressFrame = new QFrame(this);
    mProgressFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto *progressLayout = new QVBoxLayout(mProgressFrame);
    progressLayout->setContentsMargins(5, 5, 5, 5);
    progressLayout->addWidget(mProgressBar);
    progressLayout->addWidget(mStatusLabel);
    // Lets the frame paint its own background; otherwise the Window brush set below would not
    // show.
    mProgressFrame->setAutoFillBackground(true);
    QPalette palette = mProgressFrame->palette();
    // The tool tip colours are copied into the roles that a frame and its labels paint with.
    palette.setBrush(QPalette::All, QPalette::Window, palette.brush(QPalette::ToolTipBase));
    palette.setBrush(QPalette::All, QPalette::WindowText, palette.brush(QPalette::ToolTipText));
    mProgressFrame->setPalette(palette);
    mProgressFrame->setLineWidth(2);
    mProgressFrame->setContentsMargins(2, 0, 2, 2);
    mProgressFrame->hide();
}

ProjectFilesTreeView *ProjectFiles::createTreeView()
{
    // Made without a parent; the layout in createWidgets() gives it one.
    auto *view = new ProjectFilesTreeView;
    // The view does not own its delegate; the view's QObject child it is.
    auto *delegate = new ProjectFilesItemDelegate;
    delegate->setParent(view);
    view->setItemDelegate(delegate);
    view->setRootIsDecorated(true);
    // The view then measures one row and takes its height for all, so the delegate has to keep
    // rows equally high.
    view->setUniformRowHeights(true);
    view->setHeaderHidden(true);
    view->setSortingEnabled(true);
    view->setIndentation(20);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return view;
}

ProjectFilesModel *ProjectFiles::createModel(ProjectFilesIndex *index)
{
    // Owned by the panel, but detachIndex() deletes it early when the index changes; the same goes
    // for the filter model.
    return new ProjectFilesModel(index, this);
}

ProjectFilesModelFilter *ProjectFiles::createFilterModel(ProjectFilesIndex *index)
{
    return new ProjectFilesModelFilter(index, this);
}

// Needs a view that already has its model, since the header knows section 0 only when the model
// brings a column.
void ProjectFiles::configureTreeView(ProjectFilesTreeView *view)
{
    view->sortByColumn(0, Qt::AscendingOrder);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(false);
}

// Replaces the current index; null leaves the panel without models and find dialog. Only widgets
// that exist are filled, so createWidgets() has to come first for the tree, fields and strip to be
// served here. Passing the same index again rebuilds everything around it.
void ProjectFiles::setProjectFilesIndex(ProjectFilesIndex *index)
{
    detachIndex();
    mIndex = index;
    if (!index)
        return;

    connect(index, &ProjectFilesIndex::cleared, this, &ProjectFiles::receiveCleared);
    mFindDialog = new FindFileOrFunction(index, this);
    connect(mFindDialog, &FindFileOrFunction::requestJumpTo, this, &ProjectFiles::requestJumpTo);
    connect(mFindDialog, &FindFileOrFunction::launchAssistant, this, &ProjectFiles::launchAssistant);
    connect(index, &ProjectFilesIndex::busy, this, &ProjectFiles::setShowProgressPage);
    connect(index, &ProjectFilesIndex::busyPleaseWaitText, this, &ProjectFiles::receivePleaseWaitText);
    connect(index, &ProjectFilesIndex::busyStatusText, this, &ProjectFiles::receiveStatusText);
    connect(index, &ProjectFilesIndex::busyProgress, this, &ProjectFiles::receiveProgress);

    // Texts and progress left by the former index would otherwise stay in the strip.
    if (mStatusLabel)
        mStatusLabel->clear();
    if (mPleaseWaitLabel)
        mPleaseWaitLabel->clear();
    if (mProgressBar)
        mProgressBar->setRange(0, 0);
    // The index may have been busy before the connections were made, and that signal is not
    // repeated.
    setShowProgressPage(index->isBusy());

    attachModels(index);
    // Comes after attachModels(), as the completer is built over the new model. Both search fields
    // share it.
    QCompleter *completer = index->createFileOrFunctionCompleter(mModel);
    // The signal is overloaded for a string and a model index in Qt 5, so the string form has to
    // be named.
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &ProjectFiles::receiveFilesOrFunctionsCompleterActivated);
    if (mFixedSearchField)
        mFixedSearchField->setCompleter(completer);
    if (mFloatingSearchField)
        mFloatingSearchField->setCompleter(completer);
}

// Takes things apart from the view towards the data: the view lets go of the filter and the filter
// of the model before either is deleted. Every step tolerates a missing part, so the first call,
// with nothing attached yet, passes through.
void ProjectFiles::detachIndex()
{
    if (mTreeView)
        mTreeView->setModel(nullptr);
    if (mFilterModel)
        mFilterModel->setSourceModel(nullptr);
    // The completer is a child of the model and goes with it.
    delete mModel;
    mModel = nullptr;
    delete mFilterModel;
    mFilterModel = nullptr;

    // Without this the old index would go on driving the progress strip of the new one.
    if (mIndex)
        disconnect(mIndex, nullptr, this, nullptr);
    // Deleted later, so that a call still running inside the dialog can return first. Its
    // destructor cancels a pending debugger request.
    if (mFindDialog)
        mFindDialog->deleteLater();
    mFindDialog = nullptr;
    mIndex = nullptr;
}

void ProjectFiles::attachModels(ProjectFilesIndex *index)
{
    mModel = createModel(index);
    mFilterModel = createFilterModel(index);
    mFilterModel->setDynamicSortFilter(true);
    mFilterModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    // After the reset has settled.
    connect(mModel, &QAbstractItemModel::modelReset, this, &ProjectFiles::doModelReset, Qt::QueuedConnection);
    mFilterModel->setSourceModel(mModel);
    if (mTreeView) {
        mTreeView->setModel(mFilterModel);
        configureTreeView(mTreeView);
    }
    // Called directly for the first fill, because attaching the models does not make the source
    // model emit modelReset.
    doModelReset();
}

// Accepts an index of the filter model only. Without models, or for an empty spot of the tree, the
// result is invalid, and callers test for that.
QModelIndex ProjectFiles::toModel(const QModelIndex &viewIndex) const
{
    if (!mModel || !mFilterModel || !viewIndex.isValid())
        return QModelIndex();
    return mFilterModel->mapToSource(viewIndex);
}

bool ProjectFiles::isExpanded(const QModelIndex &modelIndex) const
{
    if (!mFilterModel || !mTreeView)
        return false;
    return mTreeView->isExpanded(mFilterModel->mapFromSource(modelIndex));
}

// Restores what a model reset takes from the view: the open categories and the selected file.
void ProjectFiles::doModelReset()
{
    // The queued call may arrive after detachIndex() has removed the models, so all parts are
    // tested again.
    if (!mIndex || !mModel || !mFilterModel || !mTreeView)
        return;
    const ProjectFilesNode *application = mIndex->applicationCodeCategory();
    const ProjectFilesNode *external = mIndex->externalCodeCategory();
    for (int row = 0; row < mFilterModel->rowCount(); ++row) {
        const QModelIndex viewIndex = mFilterModel->index(row, 0);
        const ProjectFilesNode *node = ProjectFilesModel::nodeOf(mFilterModel->mapToSource(viewIndex));
        // External code opens only when there are no application files; otherwise it starts
        // closed, and the application's files are what the user sees first.
        if (node && node == external)
            mTreeView->setExpanded(viewIndex, !mIndex->hasApplicationFiles());
        else if (node && node == application)
            mTreeView->expand(viewIndex);
    }
    if (!mSelectedPath.isEmpty())
        selectFile(mSelectedPath, true);
}

void ProjectFiles::selectFile(const QString &path, bool expand)
{
    // Remembered even while there is no model or view, so that doModelReset() can select the file
    // once they are there.
    mSelectedPath = mIndex ? mIndex->canonicalDebugPath(path) : path;
    if (!mModel || !mFilterModel || !mTreeView)
        return;
    QItemSelectionModel *selection = mTreeView->selectionModel();
    if (selection) {
        for (const QModelIndex &row : selection->selectedRows()) {
            // A selected row that already stands for this path ends the call, so the tree neither
            // scrolls nor unfolds again under the user.
            if (mModel->canonicalDebuggerPath(mFilterModel->mapToSource(row)) == mSelectedPath)
                return;
        }
    }
    // The index is invalid when the model has no row for the path or the filter hides it; the
    // remembered path stays for the next reset.
    const QModelIndex viewIndex = mFilterModel->mapFromSource(mModel->indexForDebugPath(mSelectedPath, false));
    if (!viewIndex.isValid() || !selection)
        return;
    selection->select(viewIndex, QItemSelectionModel::Select | QItemSelectionModel::Current);
    for (QModelIndex ancestor = viewIndex.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        mTreeView->expand(ancestor);
    if (expand)
        mTreeView->expand(viewIndex);
    mTreeView->scrollTo(viewIndex, QAbstractItemView::EnsureVisible);
}

// --- search fields ---------------------------------------------------------------------------

void ProjectFiles::updatePlaceholderText()
{
    // The shortcut is written as the platform shows it, for example with the Command symbol on
    // macOS.
    const QString text =
        tr("Search (%0)").replace(QLatin1String("%0"), QKeySequence(QStringLiteral("Ctrl+K")).toString(
                                                           QKeySequence::NativeText));
    if (mFixedSearchField)
        mFixedSearchField->setPlaceholderText(text);
    if (mFloatingSearchField)
        mFloatingSearchField->setPlaceholderText(text);
}

void ProjectFiles::showFindFilesOrFunctionsDialog()
{
    // The field is chosen by who sent the signal: Return in a field or a click on the button
    // beside it. Called directly, without a sender, the method finds no text and returns.
    QObject *from = sender();
    QString text;
    if (from && (from == mFixedSearchField || from == mFixedFindButton))
        text = mFixedSearchField->text();
    else if (from && (from == mFloatingSearchField || from == mFloatingFindButton))
        text = mFloatingSearchField->text();
    if (text.isEmpty() || !mFindDialog)
        return;
    // The text has to be set before the queued search() runs, because the dialog reads its own
    // copy.
    mFindDialog->setSearchText(text);
    mFindDialog->setIndexingInProgressWarning(mIndex && mIndex->isBusy());
    mFindDialog->show();
    // Queued, so that the dialog is on screen before it works.
    QMetaObject::invokeMethod(mFindDialog, &FindFileOrFunction::search, Qt::QueuedConnection);
}

void ProjectFiles::receiveFilesOrFunctionsCompleterActivated(const QString &text)
{
    if (!mIndex)
        return;
    for (const IndexEntry &entry : mIndex->findFilesOrFunctions(text)) {
        // The index may return more than exact matches, so the first entry whose label or plain
        // file name equals the completed text is taken. Without one nothing happens and the fields
        // keep their text.
        if (entry.label == text || PathString::fileNameOf(entry.name) == text) {
            emit requestJumpTo(entry.name, entry.line);
            if (mFloatingSearchField)
                mFloatingSearchField->clear();
            if (mFixedSearchField)
                mFixedSearchField->clear();
            return;
        }
    }
}

void ProjectFiles::clearSearchText()
{
    if (mFixedSearchField)
        mFixedSearchField->clear();
    if (mFloatingSearchField)
        mFloatingSearchField->clear();
}

// --- floating search box ---------------------------------------------------------------------

void ProjectFiles::receiveVisibilityChanged(bool visible)
{
    // Kept because isVisible() alone is not enough for focusOnSearchBox(): a dock tabbed behind
    // another reports its state through this signal.
    mDockVisible = visible;
}

void ProjectFiles::focusOnSearchBox()
{
    if (!mFixedSearchField)
        return;
    // Without a dock the fixed field is taken to be on screen. With one, both tests must hold;
    // otherwise the search opens in the floating box.
    if (!mDock || (mDock->isVisible() && mDockVisible)) {
        mFixedSearchField->setFocus(Qt::OtherFocusReason);
        mFixedSearchField->selectAll();
        return;
    }
    showFloatingSearchBox();
}

void ProjectFiles::showFloatingSearchBox()
{
    if (!mFloatingSearchRow)
        return;
    MainWindow *window = MainWindow::instance();
    // Built on first use and only hidden afterwards, so the connection below is made once and the
    // minimum width stays at half of the window's width at that time.
    if (!mFloatingSearchBox) {
        mFloatingSearchBox = new QFrame(this, Qt::Popup);
        mFloatingSearchBox->setObjectName(QStringLiteral("mFloatingSearchBox"));
        mFloatingSearchBox->hide();
        mFloatingSearchBox->setMinimumWidth(window->width() / 2);
        // Return in the field also emits editingFinished, so starting a search closes the box.
        connect(mFloatingSearchField, &QLineEdit::editingFinished, this, &ProjectFiles::closeFloatingSearchBox);
        auto *layout = new QHBoxLayout(mFloatingSearchBox);
        layout->setContentsMargins(5, 5, 5, 5);
        layout->addWidget(new QLabel(tr("Find file/function: "), mFloatingSearchBox));
        layout->addWidget(mFloatingSearchRow);
        // Adding the row to this layout moves it out of the panel; it was hidden explicitly when
        // made and so has to be shown explicitly.
        mFloatingSearchRow->show();
    }
    mFloatingSearchBox->show();
    QWidget *central = window->centralWidget();
    // Placed at the top left corner of the central widget, or of the window when there is none, in
    // the screen coordinates that a popup needs.
    mFloatingSearchBox->move(central ? central->mapToGlobal(QPoint(0, 0)) : window->mapToGlobal(QPoint(0, 0)));
    mFloatingSearchBox->activateWindow();
    mFloatingSearchField->setFocus(Qt::OtherFocusReason);
    mFloatingSearchField->selectAll();
}

void ProjectFiles::closeFloatingSearchBox()
{
    if (mFloatingSearchBox)
        mFloatingSearchBox->hide();
}

// --- tree interaction ------------------------------------------------------------------------

void ProjectFiles::nodeClicked(const QModelIndex &index)
{
    const ProjectFilesNode *node = ProjectFilesModel::nodeOf(toModel(index));
    // Categories and directories do not jump; a click on them only selects the row.
    if (node && (node->kind == ProjectFilesNode::File || node->kind == ProjectFilesNode::Symbol))
        emit requestJumpTo(node->canonicalDebuggerPath, node->line);
}

void ProjectFiles::nodeExpanded(const QModelIndex &index)
{
    const QModelIndex source = toModel(index);
    // Expansion is a state of the view, so the model has to be told to refresh the icon;
    // nodeCollapsed() does the same.
    if (source.isValid())
        mModel->refreshDirectoryIcon(source);
}

void ProjectFiles::nodeCollapsed(const QModelIndex &index)
{
    const QModelIndex source = toModel(index);
    if (source.isValid())
        mModel->refreshDirectoryIcon(source);
}

void ProjectFiles::fileTreeNodeExpanded(const QModelIndex &index)
{
    // Counts the rows the filter lets through, so a directory with one visible child is part of a
    // chain even if others are hidden.
    if (!toModel(index).isValid() || mFilterModel->rowCount(index) != 1)
        return;
    // A chain of single directories opens in one step.
    const QModelIndex child = mFilterModel->index(0, 0, index);
    // Expanding the child emits expanded() and so calls this slot again: if a holds only b, and b
    // only c, which has two entries, opening a opens b and c and stops there. A single file is not
    // opened, so its symbols stay folded.
    if (!mModel->isFile(mFilterModel->mapToSource(child)))
        mTreeView->expand(child);
}

// --- context menu ----------------------------------------------------------------------------

void ProjectFiles::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex row;
    if (mTreeView) {
        // indexAt() expects viewport coordinates, while the event may come from any part of the
        // panel.
        const QPoint inViewport = mTreeView->viewport()->mapFromGlobal(event->globalPos());
        row = toModel(mTreeView->indexAt(inViewport));
    }
    fillContextMenu(row);
    // popup() returns at once, so the menu has to be a member that lives on while it is open.
    mContextMenu.popup(event->globalPos());
    event->accept();
}

// Builds the menu afresh for the row under the mouse, given as an index of the source model. While
// the progress strip is visible, cancelling is all that is offered.
void ProjectFiles::fillContextMenu(const QModelIndex &row)
{
    mContextMenu.clear();
    if (mProgressFrame && mProgressFrame->isVisible()) {
        if (mIndex)
            mContextMenu.addAction(tr("Cancel"), mIndex, &ProjectFilesIndex::cancelBackgroundTasks);
        return;
    }
    const QString path = mModel ? mModel->localPath(row) : QString();
    if (row.isValid() && mIndex && mIndex->manualFilePaths().contains(path)) {
        QAction *remove =
            mContextMenu.addAction(tr("&Remove manually added file"), this, &ProjectFiles::clickedRemoveSourceFile);
        // The slot gets no arguments about the row, so the path travels in the action's data and
        // is read back through sender(); "Add file" passes its external flag the same way.
        remove->setData(path);
    }
    if (!mContextMenu.isEmpty())
        mContextMenu.addSeparator();
    QAction *add = mContextMenu.addAction(tr("&Add file..."), this, &ProjectFiles::clickedAddSourceFile);
    add->setData(mModel ? mModel->isExternalCode(row) : false);
    mContextMenu.addAction(tr("A&dd/view source directories..."), this, &ProjectFiles::clickedAddSourceDirectory);
    QAction *internal = mContextMenu.addAction(tr("Choose a&pplication/external directories..."));
    // The entry's checked state (never set) is the dialog's Cancel choice.
    connect(internal, &QAction::triggered, this, &ProjectFiles::showInternalDirsDialog);
    mContextMenu.addSeparator();
    mContextMenu.addAction(tr("&Scan for more files"), this, &ProjectFiles::clickedScanForFiles);
    mContextMenu.addAction(tr("Re&build Index"), this, &ProjectFiles::clickedRebuildIndex);
}

// --- menu actions ----------------------------------------------------------------------------

void ProjectFiles::clickedAddSourceFile()
{
    const auto *action = qobject_cast<QAction *>(sender());
    const bool external = action ? action->data().toBool() : false;
    const QString answer = FileDialog::getSourceCodeFileName(this, tr("Choose Source File"), QString(), QString());
    if (answer.isEmpty())
        return;
    const int slash = answer.lastIndexOf(QLatin1Char('/'));
    // "/src/a.cpp" has its last slash at 4, so the name is mid(5), "a.cpp"; an answer without a
    // slash is a name as it stands.
    addManualFile(slash < 0 ? answer : answer.mid(slash + 1), answer, external);
}

void ProjectFiles::addManualFile(const QString &name, const QString &path, bool external)
{
    if (!mIndex)
        return;
    // No exception leaves a slot: a refused file is reported to the user
    // and the index stays as it was.
    try {
        mIndex->addManualFile(name, path, external);
    } catch (Exception *refusal) {
        // Looks for a window to report to, first the index's parent and then the current tool;
        // without either the text goes to the log.
        MainGUI *gui = qobject_cast<MainGUI *>(mIndex->parent());
        if (!gui) {
            if (auto *tool = MorvaneToolWithLogic::current())
                gui = tool->mainGUI();
        }
        if (gui)
            emit gui->reportException(refusal);
        else
            qWarning("%s", qPrintable(refusal->messages().join(QLatin1Char('\n'))));
        // Thrown as a pointer, so nobody frees it but the handler, once the report is out.
        delete refusal;
    }
}

void ProjectFiles::clickedRemoveSourceFile()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (mIndex && action)
        mIndex->removeManualFile(action->data().toString());
}

void ProjectFiles::clickedAddSourceDirectory()
{
    if (!mIndex)
        return;
    auto selector = std::make_unique<SourceDirectorySelector>(nullptr, nullptr, true);
    selector->addStringList(mIndex->sourceDirectories());
    selector->setRecursive(mIndex->recursiveSourceDirectories());
    connect(selector.get(), &SourceDirectorySelector::launchAssistant, this, &ProjectFiles::launchAssistant);
    // The selector works on copies of the settings; the index is touched only when the user
    // accepts.
    if (selector->exec() == QDialog::Accepted)
        mIndex->setSourceDirectories(selector->getDirectories(), selector->recursive());
}

void ProjectFiles::showInternalDirsDialog(bool allowCancel)
{
    if (!mIndex)
        return;
    auto dialog = std::make_unique<InternalDirsDialog>(mIndex, this);
    connect(dialog.get(), &InternalDirsDialog::launchAssistant, this, &ProjectFiles::launchAssistant);
    dialog->setAllowCancel(allowCancel);
    // The result is not needed, because the dialog's OK button hands the ticks to the index
    // itself.
    dialog->exec();
}

void ProjectFiles::clickedScanForFiles()
{
    if (mIndex)
        mIndex->scheduleSearchForFilesTask(true);
}

void ProjectFiles::clickedRebuildIndex()
{
    if (mIndex)
        mIndex->scheduleRebuildIndexTask(true);
}

// --- progress strip --------------------------------------------------------------------------

void ProjectFiles::receiveCleared()
{
    // Its rows describe contents the index no longer has. The dialog is closed but kept, and the
    // next search fills it anew.
    if (mFindDialog)
        mFindDialog->close();
}

void ProjectFiles::setShowProgressPage(bool busy)
{
    // The frame, the bar and the status label are made together, so this one test covers all
    // three.
    if (!mProgressFrame)
        return;
    if (busy) {
        mProgressFrame->show();
        return;
    }
    mStatusLabel->clear();
    if (mPleaseWaitLabel)
        mPleaseWaitLabel->clear();
    // Back to the form without a percentage, so that the next task does not start with the last
    // one's figure. Hiding the frame also brings back the full context menu.
    mProgressBar->setRange(0, 0);
    mProgressFrame->hide();
}

// A negative percentage means that the progress is unknown. From the empty range a 40 first sets 0
// to 100 and then shows 40; a following -1 returns to the empty range with value 0. The range is
// changed only when its kind changes.
void ProjectFiles::receiveProgress(int percent)
{
    if (!mProgressBar)
        return;
    if (percent < 0) {
        if (mProgressBar->maximum() != 0 || mProgressBar->minimum() != 0)
            mProgressBar->setRange(0, 0);
    } else if (mProgressBar->maximum() <= 0) {
        mProgressBar->setRange(0, 100);
    }
    mProgressBar->setValue(percent < 0 ? 0 : percent);
}

void ProjectFiles::receiveStatusText(const QString &text)
{
    if (mStatusLabel)
        mStatusLabel->setText(text);
}

void ProjectFiles::receivePleaseWaitText(const QString &text)
{
    if (mPleaseWaitLabel)
        mPleaseWaitLabel->setText(text);
}

#include "moc_projectfiles.cpp"
