// Moving about in the file dialog: back, forward, up and home, entering
// directories, new folders, renaming and deleting, hidden files, header
// columns and view modes, the two histories and the saved state.

#include "libs/util-gui/remotefiledialogbase.h"

#include "libs/util-gui/remotefiledialogbase_p.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"
#include "libs/util-gui/remotesidebar.h"
#include "libs/util-gui/remoteurlmodel.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QDataStream>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr qint32 dialogStateMagic = 190;
// Has to change whenever saveState writes other fields or another order, because restoreState
// reads by position and refuses any other number.
constexpr qint32 dialogStateVersion = 3;
constexpr int restoredHistoryLength = 5;

// The user settings shared by every file dialog of the program.
QSettings *openDialogSettings()
{
    // The caller owns the returned object. The group stays open, so keys such as "state" are
    // relative to it.
    auto *settings = new QSettings(QSettings::UserScope, QStringLiteral("Morvane"), QString());
    settings->beginGroup(QStringLiteral("RemoteFileDialog"));
    return settings;
}

} // namespace

// ---- actions and texts ----------------------------------------------------

void RemoteFileDialogBasePrivate::createMenuActions()
{
    // This action and the next are added to the dialog itself, since a shortcut works only once
    // its action belongs to a widget. The others are kept as members because later code changes
    // their text or state.
    auto *goHomeAction = new QAction(q);
    goHomeAction->setShortcut(Qt::CTRL + Qt::SHIFT + Qt::Key_H);
    QObject::connect(goHomeAction, &QAction::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_goHome));
    q->addAction(goHomeAction);

    auto *goToParent = new QAction(q);
    goToParent->setObjectName(QStringLiteral("qt_goto_parent_action"));
    QObject::connect(goToParent, &QAction::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_navigateToParent));
    q->addAction(goToParent);

    renameAction = new QAction(q);
    // Starts disabled, as there is no current item to act on yet.
    renameAction->setEnabled(false);
    renameAction->setObjectName(QStringLiteral("qt_rename_action"));
    QObject::connect(renameAction, &QAction::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_renameCurrent));

    deleteAction = new QAction(q);
    deleteAction->setEnabled(false);
    deleteAction->setObjectName(QStringLiteral("qt_delete_action"));
    QObject::connect(deleteAction, &QAction::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_deleteCurrent));

    showHiddenAction = new QAction(q);
    showHiddenAction->setObjectName(QStringLiteral("qt_show_hidden_action"));
    showHiddenAction->setCheckable(true);
    // Connected to triggered and not to toggled: setChecked from code does not emit triggered, so
    // the check mark can be brought in line with the filter without running the slot.
    QObject::connect(showHiddenAction, &QAction::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_showHidden));

    newFolderAction = new QAction(q);
    newFolderAction->setObjectName(QStringLiteral("qt_new_folder_action"));
    QObject::connect(newFolderAction, &QAction::triggered, q, slot(&RemoteFileDialogBasePrivate::_q_createDirectory));
}

void RemoteFileDialogBasePrivate::retranslateStrings()
{
    if (defaultFileTypes)
        q->setNameFilter(RemoteFileDialogBase::tr("All Files (*)"));

    const QList<QAction *> actions = ui.treeView->header()->actions();
    QAbstractItemModel *abstractModel = proxyModel ? static_cast<QAbstractItemModel *>(proxyModel) : model;
    // The name column has no action, so the action at i - 1 belongs to column i. With 4 columns
    // and 3 actions the total is 4 and the loop covers columns 1 to 3. Taking the smaller count
    // keeps both lookups in range when a model has more or fewer columns than there are actions.
    const int total = qMin(abstractModel->columnCount(QModelIndex()), actions.count() + 1);
    for (int i = 1; i < total; ++i) {
        actions.at(i - 1)->setText(RemoteFileDialogBase::tr("Show ")
                                   + abstractModel->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    renameAction->setText(RemoteFileDialogBase::tr("&Rename"));
    deleteAction->setText(RemoteFileDialogBase::tr("&Delete"));
    showHiddenAction->setText(RemoteFileDialogBase::tr("Show &hidden files"));
    newFolderAction->setText(RemoteFileDialogBase::tr("&New Folder"));
    ui.retranslateUi();
    updateFileNameLabel();
}

// ---- moving about ---------------------------------------------------------

void RemoteFileDialogBasePrivate::_q_enterDirectory(const QModelIndex &index)
{
    // Accepts indexes of either model. The views deliver proxy indexes when a proxy is set,
    // whereas the isDir test below needs one of the file system model.
    const QModelIndex sourceIndex = index.model() == proxyModel ? mapToSource(index) : index;
    const QString path = sourceIndex.data(RemoteFileSystemModel::FilePathRole).toString();
    // An empty path, which an invalid index also gives, is entered like a directory. Any other
    // entry that is not a directory counts as the user's choice and tries to close the dialog.
    if (path.isEmpty() || model->isDir(sourceIndex)) {
        enterIndex(sourceIndex);
        return;
    }
    q->accept();
}

void RemoteFileDialogBasePrivate::enterIndex(const QModelIndex &sourceIndex)
{
    // Taken as text first, because an index is not meant to be kept across changes to the model,
    // and the signal below still needs the path.
    const QString path = sourceIndex.data(RemoteFileSystemModel::FilePathRole).toString();
    q->setDirectory(path);
    emit q->directoryEntered(path);
    // The name in the edit belonged to the directory just left. In the directory modes it would
    // now be taken for an entry of the new one.
    if (fileMode == QFileDialog::Directory || fileMode == DirectoryOnlyMode)
        ui.fileNameEdit->clear();
}

void RemoteFileDialogBasePrivate::_q_navigateToParent()
{
    const QDir root = model->rootDirectory();
    // From "/srv/data" this gives "/srv". The root directory has no parent path, so from there the
    // target is the model's own top level.
    const QString target = root.isRoot() ? model->myComputer().toString()
                                         : QFileInfo(root.absolutePath()).absolutePath();
    q->setDirectory(target);
    emit q->directoryEntered(target);
}

void RemoteFileDialogBasePrivate::_q_goHome()
{
    // The home directory on this machine, also while a remote directory is shown.
    q->setDirectory(QDir::homePath());
}

void RemoteFileDialogBasePrivate::_q_navigateBackward()
{
    if (currentHistoryLocation <= 0)
        return;
    // The position moves before the directory does. With the trail /a, /b, /c and position 2, it
    // becomes 1 and /b is opened; _q_pathChanged then finds /b already at the current position and
    // keeps /c for going forward. In the other order it would take /b for a new visit.
    --currentHistoryLocation;
    q->setDirectory(currentHistory.at(currentHistoryLocation));
}

void RemoteFileDialogBasePrivate::_q_navigateForward()
{
    // Stops at the newest entry: with three entries, position 2 is the last from which nothing
    // follows.
    if (currentHistory.isEmpty() || currentHistoryLocation >= currentHistory.size() - 1)
        return;
    ++currentHistoryLocation;
    q->setDirectory(currentHistory.at(currentHistoryLocation));
}

void RemoteFileDialogBasePrivate::_q_pathChanged(const QString &newPath)
{
    ui.toParentButton->setEnabled(model->rootDirectory().exists());
    ui.sidebar->highlightUrl(QUrl::fromLocalFile(newPath));
    // Hands the box its own list again. The list stays the same, but the call makes the box
    // rebuild its entry for the new root.
    q->setHistory(ui.lookInCombo->history());

    // A path that differs from the current entry is a new visit: entries after the position are
    // dropped and the path is appended. With /a, /b, /c and position 1, opening /d leaves /a, /b,
    // /d and position 2. Back and forward have already moved the position, so they do not get in
    // here. value() returns an empty string for a position out of range, where at() would assert.
    if (currentHistoryLocation < 0 || currentHistory.value(currentHistoryLocation) != newPath) {
        while (currentHistoryLocation >= 0 && currentHistoryLocation + 1 < currentHistory.count())
            currentHistory.removeLast();
        currentHistory.append(newPath);
        ++currentHistoryLocation;
    }
    // With three entries, position 1 gives 2 and enables the button, while position 2 gives 1 and
    // disables it.
    ui.forwardButton->setEnabled(currentHistory.size() - currentHistoryLocation > 1);
    ui.backButton->setEnabled(currentHistoryLocation > 0);
}

void RemoteFileDialogBasePrivate::_q_goToDirectory(const QString &path)
{
    // The current row of the box takes precedence over the path argument, which is used only if
    // there is no such row.
    const QModelIndex comboIndex =
        ui.lookInCombo->model()->index(ui.lookInCombo->currentIndex(), ui.lookInCombo->modelColumn(),
                                       ui.lookInCombo->rootModelIndex());
    QString target = path;
    QModelIndex dirIndex;
    if (comboIndex.isValid()) {
        // The "file:" entry that the popup adds for the top level becomes an empty path here, and
        // the test below lets it through.
        target = comboIndex.data(RemoteUrlModel::UrlRole).toUrl().toLocalFile();
        dirIndex = model->index(target);
    } else {
        dirIndex = model->index(q->getEnvironmentVariable(target));
    }
    QDir dir(target);
    // The text is tried as it stands first, so a directory whose name looks like a variable can
    // still be opened. Expansion comes second.
    if (!dir.exists())
        dir.setPath(q->getEnvironmentVariable(target));
    // An empty target and the model's name for its top level need not name an existing directory,
    // so they are accepted separately.
    if (dir.exists() || target.isEmpty() || target == model->myComputer().toString()) {
        enterIndex(dirIndex);
        return;
    }
    QMessageBox::warning(q, q->windowTitle(),
                         RemoteFileDialogBase::tr("%1\nDirectory not found.\nPlease verify the correct "
                                                  "directory name was given.")
                             .arg(target));
}

void RemoteFileDialogBasePrivate::_q_goToUrl(const QUrl &url)
{
    // A URL that does not name a local file gives an empty path. The index found belongs to the
    // file system model, as enterIndex expects.
    RemoteFileSystemModelPrivate *modelState = model->privateState();
    const QModelIndex index = modelState->indexForNode(modelState->nodeForPath(url.toLocalFile(), true));
    enterIndex(index);
}

// ---- new folder, rename, delete -------------------------------------------

void RemoteFileDialogBasePrivate::_q_createDirectory()
{
    // select() adds to the selection without clearing it, so earlier choices would otherwise stay
    // selected next to the new folder.
    ui.listView->clearSelection();
    const QString base = RemoteFileDialogBase::tr("New Folder");
    const QString directoryPath = QDir(rootPath()).absolutePath() + QLatin1Char('/');
    QString name = base;
    // The first candidate has no number and the count starts at 2: if "New Folder" and "New
    // Folder2" exist, the result is "New Folder3".
    for (int counter = 2; QFileInfo::exists(directoryPath + name); ++counter)
        name = base + QString::number(counter);

    const QModelIndex parent = rootIndex();
    const QModelIndex index = model->mkdir(parent, name);
    if (!index.isValid())
        return;
    const QModelIndex shown = select(index);
    if (shown.isValid()) {
        ui.treeView->setCurrentIndex(shown);
        // Opens the name editor in the view on display, so the user can replace the suggested name
        // at once.
        currentView()->edit(shown);
    }
}

// Selects the item's row (unless selected already); its index in the views.
QModelIndex RemoteFileDialogBasePrivate::select(const QModelIndex &index) const
{
    // A proxy may filter the item out. The index is then invalid, nothing gets selected, and the
    // caller has to test the result before using it.
    const QModelIndex shown = mapFromSource(index);
    if (shown.isValid() && !ui.listView->selectionModel()->isSelected(shown))
        ui.listView->selectionModel()->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return shown;
}

void RemoteFileDialogBasePrivate::_q_renameCurrent()
{
    QModelIndex index = ui.listView->currentIndex();
    // In the details view the current cell may lie in another column, but the name to edit is in
    // column 0.
    index = index.sibling(index.row(), 0);
    if (q->viewMode() == QFileDialog::List)
        ui.listView->edit(index);
    else
        ui.treeView->edit(index);
}

void RemoteFileDialogBasePrivate::_q_fileRenamed(const QString &path, const QString &oldName,
                                                 const QString &newName)
{
    if (fileMode != QFileDialog::Directory && fileMode != DirectoryOnlyMode)
        return;
    // Comparing the directory as well keeps a rename elsewhere from changing the text just because
    // the old names are equal. File modes have left above, so there the typed name stays as it is.
    if (path == rootPath() && lineEditText() == oldName)
        setLineEditText(newName);
}

void RemoteFileDialogBasePrivate::_q_deleteCurrent()
{
    if (model->isReadOnly())
        return;
    const QModelIndexList rows = ui.listView->selectionModel()->selectedRows();
    for (int i = rows.count() - 1; i >= 0; --i) {
        QModelIndex index = rows.at(i);
        // The shown directory itself is not an entry to delete.
        if (index == ui.listView->rootIndex())
            continue;
        // Goes to the name column while still in the view's model, then crosses to the file system
        // model, whose methods are used from here on.
        index = mapToSource(index.sibling(index.row(), 0));
        if (!index.isValid())
            continue;

        const QString fileName = index.data(RemoteFileSystemModel::FileNameRole).toString();
        const QString filePath = index.data(RemoteFileSystemModel::FilePathRole).toString();
        const bool isDir = model->isDir(index);
        // The parent's permission is asked for, since removing an entry changes the directory that
        // holds it and not the entry itself.
        const bool parentWritable =
            index.parent().data(RemoteFileSystemModel::FilePermissions).toInt() & QFile::WriteOwner;

        if (!parentWritable
            && QMessageBox::warning(q, q->windowTitle(),
                                    RemoteFileDialogBase::tr("'%1' is write protected.\nDo you want to delete it "
                                                             "anyway?")
                                        .arg(fileName),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::No)
            return;
        // No is the default button in both questions, and choosing it ends the whole run: entries
        // not reached yet stay, while those removed in earlier rounds remain removed.
        if (QMessageBox::warning(q, q->windowTitle(),
                                 RemoteFileDialogBase::tr("Are sure you want to delete '%1'?").arg(fileName),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::No)
            return;

        if (isDir) {
            // The questions ran the event loop: look the entry up again.
            if (!model->rmdir(model->index(filePath)))
                QMessageBox::warning(q, q->windowTitle(), RemoteFileDialogBase::tr("Could not delete directory."));
        } else {
            model->remove(index);
        }
    }
}

// ---- filters, columns, view modes -----------------------------------------

void RemoteFileDialogBasePrivate::_q_showHidden()
{
    // Starts from the model's present filter and changes the Hidden bit alone, so other
    // restrictions such as directories only survive.
    QDir::Filters dirFilters = model->filter();
    if (showHiddenAction->isChecked())
        dirFilters |= QDir::Hidden;
    else
        dirFilters &= ~QDir::Hidden;
    q->setFilter(dirFilters);
}

void RemoteFileDialogBasePrivate::_q_showHeader(QAction *action)
{
    // The action alone does not tell its column; that follows from its place in the group that
    // sent the signal. The sender is known only during a signal delivered to the dialog, so a
    // direct call returns here.
    auto *group = qobject_cast<QActionGroup *>(q->sender());
    if (!group)
        return;
    // The first action controls column 1. Column 0, the name, has no action and so cannot be
    // hidden this way.
    ui.treeView->header()->setSectionHidden(group->actions().indexOf(action) + 1, !action->isChecked());
}

void RemoteFileDialogBasePrivate::_q_showListView()
{
    ui.listModeButton->setDown(true);
    ui.detailModeButton->setDown(false);
    ui.treeView->hide();
    ui.listView->show();
    // From this call on viewMode() reports the list, as it looks at the current page and not at
    // the buttons.
    ui.stackedWidget->setCurrentWidget(ui.listView->parentWidget());
    ui.listView->doItemsLayout();
}

void RemoteFileDialogBasePrivate::_q_showDetailsView()
{
    ui.listModeButton->setDown(false);
    ui.detailModeButton->setDown(true);
    ui.listView->hide();
    ui.treeView->show();
    ui.stackedWidget->setCurrentWidget(ui.treeView->parentWidget());
    ui.treeView->doItemsLayout();
}

void RemoteFileDialogBase::setViewMode(QFileDialog::ViewMode mode)
{
    // Any value other than List selects the details view, which also settles unexpected numbers
    // read from a saved state.
    if (mode == QFileDialog::List)
        d->_q_showListView();
    else
        d->_q_showDetailsView();
}

QFileDialog::ViewMode RemoteFileDialogBase::viewMode() const
{
    return d->ui.stackedWidget->currentWidget() == d->ui.listView->parentWidget() ? QFileDialog::List
                                                                                   : QFileDialog::Detail;
}

// ---- selection and typing -------------------------------------------------

void RemoteFileDialogBasePrivate::_q_currentChanged(const QModelIndex &index)
{
    _q_updateOkButton();
    // An invalid index, as when the current item goes away, yields an empty path.
    emit q->currentChanged(index.data(RemoteFileSystemModel::FilePathRole).toString());
}

void RemoteFileDialogBasePrivate::_q_selectionChanged()
{
    const bool directoriesToo = fileMode == QFileDialog::Directory || fileMode == DirectoryOnlyMode;
    QStringList names;
    const QModelIndexList rows = ui.listView->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows) {
        const QModelIndex index = mapToSource(row);
        // In the file modes a selected directory is something to enter, not a result, so its name
        // stays out of the edit.
        if (!directoriesToo && model->isDir(index))
            continue;
        names.append(index.data().toString());
    }
    // Quotes mark where each name ends once there are several: a.txt and b.txt become "a.txt"
    // "b.txt". A single name stays unquoted even if it contains spaces.
    if (names.count() > 1) {
        for (QString &name : names)
            name = QLatin1Char('"') + name + QLatin1Char('"');
    }
    const QString text = names.join(QLatin1Char(' '));
    // While the user is typing, the selection follows the text and must not write back into it. In
    // that case, or with no names to show, just the button is brought up to date.
    if (!text.isEmpty() && !ui.fileNameEdit->hasFocus() && ui.fileNameEdit->isVisible())
        setLineEditText(text);
    else
        _q_updateOkButton();
}

void RemoteFileDialogBasePrivate::_q_autoCompleteFileName(const QString &text)
{
    // Text that starts like a network path is not looked up in the model; the old selection is
    // dropped because it no longer matches the text.
    if (text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1Char('\\'))) {
        ui.listView->selectionModel()->clearSelection();
        return;
    }
    const QStringList typed = q->typedFiles();
    if (typed.isEmpty())
        return;
    QItemSelectionModel *selections = ui.listView->selectionModel();
    // Starts as the selected rows and shrinks to those no longer typed, while newFiles gathers
    // typed entries not yet selected. With a and b selected and b and c typed, a remains here and
    // c goes to newFiles; c is then selected and a switched off.
    QModelIndexList oldFiles = selections->selectedRows();
    QModelIndexList newFiles;
    for (const QString &file : typed) {
        const QModelIndex index = mapFromSource(model->index(file));
        if (oldFiles.contains(index))
            oldFiles.removeAll(index);
        else
            newFiles.append(index);
    }
    for (const QModelIndex &index : qAsConst(newFiles)) {
        // Names the model does not know, such as half-typed ones, arrive as invalid indexes and
        // are skipped.
        if (index.isValid() && !selections->isSelected(index))
            selections->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Rows are taken out of the selection only if the change comes from typing. When a click in a
    // view has set the text, the selection already stands as the user made it.
    if (ui.fileNameEdit->hasFocus()) {
        for (const QModelIndex &index : qAsConst(oldFiles))
            selections->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
}

void RemoteFileDialogBasePrivate::_q_rowsInserted(const QModelIndex &) {}

// ---- histories ------------------------------------------------------------

void RemoteFileDialogBase::setHistory(const QStringList &paths)
{
    d->ui.lookInCombo->setHistory(paths);
}

void RemoteFileDialogBaseComboBox::setHistory(const QStringList &paths)
{
    // Keeps the whole list for the popup, while the closed box gets a single entry, the present
    // root, or none if the root path is empty.
    m_history = paths;
    const QString rootPath = d_ptr->model->rootPath();
    QList<QUrl> urls;
    const QUrl url = QUrl::fromLocalFile(
        d_ptr->model->index(rootPath).data(RemoteFileSystemModel::FilePathRole).toString());
    if (!rootPath.isEmpty() && url.isValid())
        urls.append(url);
    urlModel->resetUrls(urls);
}

QStringList RemoteFileDialogBase::history() const
{
    QStringList paths = d->ui.lookInCombo->history();
    const QString current = d->rootIndex().data(RemoteFileSystemModel::FilePathRole).toString();
    // The current directory goes to the end, the place of the newest entry, so it survives when a
    // restored list is shortened from the front.
    if (!paths.contains(current))
        paths.append(current);
    return paths;
}

void RemoteFileDialogBaseComboBox::showPopup()
{
    urlModel->resetUrls(QList<QUrl>());
    QList<QUrl> ancestors;
    const RemoteFileSystemModel *model = d_ptr->model;
    // Climbs from the shown directory to the top: /srv/data gives /srv/data, /srv and /.
    for (QModelIndex index = model->index(model->rootPath()); index.isValid(); index = index.parent()) {
        const QUrl url = QUrl::fromLocalFile(index.data(RemoteFileSystemModel::FilePathRole).toString());
        if (url.isValid())
            ancestors.append(url);
    }
    // Stands for the level above the root directory. Its local path is empty, which
    // _q_goToDirectory accepts as a target.
    ancestors.append(QUrl(QStringLiteral("file:")));
    urlModel->insertUrls(ancestors, 0);

    QList<QUrl> recent;
    for (const QString &entry : qAsConst(m_history)) {
        const QUrl url = QUrl::fromLocalFile(entry);
        // Later entries go to the front and repeats are skipped, so the first occurrence sets the
        // place: /a, /b, /a is shown as /b, /a.
        if (!recent.contains(url))
            recent.prepend(url);
    }
    if (!recent.isEmpty()) {
        const int row = urlModel->rowCount();
        urlModel->insertRow(row);
        const QModelIndex separator = urlModel->index(row, 0);
        urlModel->setData(separator, RemoteFileDialogBase::tr("Recent Places"), Qt::DisplayRole);
        // The row is a heading between the ancestors and the recent places; without the enabled
        // flag it cannot be chosen.
        if (QStandardItem *item = urlModel->item(row))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        urlModel->insertUrls(recent, -1, false);
    }
    setCurrentIndex(0);
    QComboBox::showPopup();
}

void RemoteFileDialogBase::setSidebarUrls(const QList<QUrl> &urls)
{
    d->ui.sidebar->urlModel()->resetUrls(urls);
}

QList<QUrl> RemoteFileDialogBase::sidebarUrls() const
{
    return d->ui.sidebar->urlModel()->placeUrls();
}

// ---- saved state ----------------------------------------------------------

QByteArray RemoteFileDialogBase::saveState() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    // restoreState reads these fields in exactly this order. The view mode is written as qint32 so
    // that its width in the data does not depend on the enum.
    stream << dialogStateMagic << dialogStateVersion << d->ui.splitter->saveState() << sidebarUrls() << history()
           << RemoteFileDialogBasePrivate::lastVisitedDir() << d->ui.treeView->header()->saveState()
           << qint32(viewMode());
    return data;
}

bool RemoteFileDialogBase::restoreState(const QByteArray &state)
{
    if (state.isEmpty())
        return false;
    QByteArray data = state;
    QDataStream stream(&data, QIODevice::ReadOnly);
    qint32 marker = 0;
    qint32 version = 0;
    stream >> marker >> version;
    // Data of another kind or layout is refused before any field behind the header is interpreted.
    if (marker != dialogStateMagic || version != dialogStateVersion)
        return false;

    QByteArray splitterState;
    QList<QUrl> places;
    QStringList lookInHistory;
    QString storedDirectory;
    QByteArray headerState;
    qint32 mode = 0;
    stream >> splitterState >> places >> lookInHistory >> storedDirectory >> headerState >> mode;
    // All fields are read before the first one is applied, so truncated data leaves the dialog
    // unchanged.
    if (stream.status() != QDataStream::Ok)
        return false;

    if (!d->ui.splitter->restoreState(splitterState))
        return false;
    QList<int> sizes = d->ui.splitter->sizes();
    // Two zero widths would leave both the places and the file area invisible, so every part gets
    // its preferred width instead.
    if (sizes.count() >= 2 && sizes.at(0) == 0 && sizes.at(1) == 0) {
        for (int i = 0; i < sizes.count(); ++i)
            sizes[i] = d->ui.splitter->widget(i)->sizeHint().width();
        d->ui.splitter->setSizes(sizes);
    }
    d->ui.sidebar->urlModel()->resetUrls(places);
    // Drops the oldest entries, which stand first: of eight, the first three go and the latest
    // five stay.
    while (lookInHistory.count() > restoredHistoryLength)
        lookInHistory.removeFirst();
    setHistory(lookInHistory);
    // A directory visited earlier in this process takes precedence; the stored one serves when
    // there is none.
    const QString lastVisited = RemoteFileDialogBasePrivate::lastVisitedDir();
    setDirectory(lastVisited.isEmpty() ? storedDirectory : lastVisited);

    QHeaderView *header = d->ui.treeView->header();
    // The splitter, places, history and directory are already in force here. If the header refuses
    // its data, the check marks and the view mode keep their present values.
    if (!header->restoreState(headerState))
        return false;
    const QList<QAction *> actions = header->actions();
    QAbstractItemModel *abstractModel = d->proxyModel ? static_cast<QAbstractItemModel *>(d->proxyModel) : d->model;
    // Brings the check marks in line with the restored columns, with the same shift by one as in
    // _q_showHeader. Both limits are needed because the model and the list of actions may differ
    // in length.
    for (int i = 1; i < abstractModel->columnCount(QModelIndex()) && i < actions.count() + 1; ++i)
        actions.at(i - 1)->setChecked(!header->isSectionHidden(i));
    setViewMode(QFileDialog::ViewMode(mode));
    return true;
}

void RemoteFileDialogBasePrivate::restoreSettings()
{
    const std::unique_ptr<QSettings> settings(openDialogSettings());
    // Without a stored value the array is empty, restoreState returns false and the dialog keeps
    // its defaults, so the result is not needed.
    q->restoreState(settings->value(QStringLiteral("state")).toByteArray());
}

void RemoteFileDialogBasePrivate::saveSettings()
{
    // Freed at the end of the method; QSettings takes care of writing the pending value to
    // storage.
    const std::unique_ptr<QSettings> settings(openDialogSettings());
    settings->setValue(QStringLiteral("state"), q->saveState());
}
