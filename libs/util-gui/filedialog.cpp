#include "libs/util-gui/filedialog.h"

#include "libs/util-gui/filedialogcolumns.h"
#include "libs/util-gui/fileentryorder.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util/pathstring.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QRegularExpression>

namespace FileDialog {

QMap<QString, QString> localDirectories;
QMap<QString, QString> remoteDirectories;

namespace {

bool allLocalFlag = true;
bool sourcesLocalFlag = false;

using Location = RemoteFileDialog::FileSystemLocation;

QMap<QString, QString> &directoriesOf(Location location)
{
    return location == RemoteFileDialog::LocalFileSystem ? localDirectories : remoteDirectories;
}

QString startDirectory(const QString &caption, const QString &dir, Location location)
{
    return dir.isEmpty() ? directoriesOf(location).value(directoryKey(caption)) : dir;
}

void rememberDirectoryOf(const QString &caption, const QString &chosenFile, Location location)
{
    if (!chosenFile.isEmpty())
        directoriesOf(location).insert(directoryKey(caption), PathString(chosenFile).path());
}

void rememberChosenDirectory(const QString &caption, const QString &directory, Location location)
{
    if (!directory.isEmpty())
        directoriesOf(location).insert(directoryKey(caption), directory);
}

Location remoteLocation()
{
    return allLocalFlag ? RemoteFileDialog::LocalFileSystem : RemoteFileDialog::RemoteFileSystem;
}

Location sourceCodeLocation()
{
    return allLocalFlag || sourcesLocalFlag ? RemoteFileDialog::LocalFileSystem
                                            : RemoteFileDialog::RemoteFileSystem;
}

// The executable test of both executable models: directories always show.
bool showsAsExecutable(const QFileInfo &info)
{
    return info.isDir() || info.isExecutable();
}

// Sets whether the selected name filter picks executables; false (and
// nothing changed) when the dialog has one name filter or none.
bool updateExecutablesOnly(const QObject *dialogObject, const QString &filter, bool &executablesOnly)
{
    QStringList filters;
    if (auto *local = qobject_cast<const QFileDialog *>(dialogObject))
        filters = local->nameFilters();
    else if (auto *remote = qobject_cast<const RemoteFileDialogBase *>(dialogObject))
        filters = remote->nameFilters();
    else
        return false;
    if (filters.size() <= 1)
        return false;
    executablesOnly = filter.contains(QLatin1String("executable"), Qt::CaseInsensitive);
    return true;
}

const char executableFilter[] = "Executable Files (*);; All Files (*)";

// Qt's own dialog as its static choosers run it, with the columns of its
// detail view fitted to what they show: what the user chose, or nothing.
QStringList runLocalDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                           QString *selectedFilter, QFileDialog::Options options, QFileDialog::FileMode mode,
                           QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(acceptMode);
    dialog.setOptions(options);
    dialog.setSupportedSchemes({QStringLiteral("file")});
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    FileDialogColumns::fitDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

QString runDirectoryChooser(QWidget *parent, const QString &caption, const QString &dir,
                                  QFileDialog::Options options, Location location)
{
    const QString start = startDirectory(caption, dir, location);
    const QString chosen = location == RemoteFileDialog::LocalFileSystem
                               ? runLocalDialog(parent, caption, start, QString(), nullptr, options,
                                                QFileDialog::Directory)
                                     .value(0)
                               : RemoteFileDialog::getExistingDirectory(parent, caption, start, options, location);
    rememberChosenDirectory(caption, chosen, location);
    return chosen;
}

QString runOpenChooser(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                       QString *selectedFilter, QFileDialog::Options options, Location location)
{
    const QString start = startDirectory(caption, dir, location);
    const QString chosen =
        location == RemoteFileDialog::LocalFileSystem
            ? runLocalDialog(parent, caption, start, filter, selectedFilter, options, QFileDialog::ExistingFile).value(0)
            : RemoteFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter, options, location);
    rememberDirectoryOf(caption, chosen, location);
    return chosen;
}

QStringList runOpenManyChooser(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                               QString *selectedFilter, QFileDialog::Options options, Location location)
{
    const QString start = startDirectory(caption, dir, location);
    const QStringList chosen =
        location == RemoteFileDialog::LocalFileSystem
            ? runLocalDialog(parent, caption, start, filter, selectedFilter, options, QFileDialog::ExistingFiles)
            : RemoteFileDialog::getOpenFileNames(parent, caption, start, filter, selectedFilter, options, location);
    if (!chosen.isEmpty())
        rememberDirectoryOf(caption, chosen.constFirst(), location);
    return chosen;
}

// A local save dialog that asks before replacing an existing file, after
// the filter's suffix has been added to the chosen name.
QString runLocalSave(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QString *selectedFilter, QFileDialog::Options options)
{
    const QString suffix = suffixFromFilter(filter);
    for (;;) {
        QString name = runLocalDialog(parent, caption, start, filter, selectedFilter,
                                      options | QFileDialog::DontConfirmOverwrite, QFileDialog::AnyFile,
                                      QFileDialog::AcceptSave)
                           .value(0);
        if (name.isNull())
            return QString();
        if (!suffix.isNull() && QFileInfo(name).suffix() != suffix)
            name += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(name))
            return name;
        const QString question = QCoreApplication::translate("QFileDialog",
                                                             "%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(name).fileName());
        if (QMessageBox::warning(parent, caption, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes)
            return name;
    }
}

QString runRemoteSave(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                      QString *selectedFilter, QFileDialog::Options options, Location location)
{
    RemoteFileDialog dialog(parent, caption, start, filter, RemoteFileDialog::RemoteFileSystem);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (selectedFilter)
        dialog.selectNameFilter(*selectedFilter);
    dialog.setOptions(options);
    dialog.setLocation(location);
    const QString suffix = suffixFromFilter(filter);
    if (!suffix.isNull())
        dialog.setDefaultSuffix(suffix);
    else if (!filter.isEmpty())
        new RemoteFileDialogFilterMonitor(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

QString runSaveChooser(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                       QString *selectedFilter, QFileDialog::Options options, Location location)
{
    const QString start = startDirectory(caption, dir, location);
    const QString chosen = location == RemoteFileDialog::LocalFileSystem
                               ? runLocalSave(parent, caption, start, filter, selectedFilter, options)
                               : runRemoteSave(parent, caption, start, filter, selectedFilter, options, location);
    rememberDirectoryOf(caption, chosen, location);
    return chosen;
}

} // namespace

void setAllFilesLocal(bool on)
{
    allLocalFlag = on;
}

bool allFilesLocal()
{
    return allLocalFlag;
}

void setSourcesLocal(bool on)
{
    sourcesLocalFlag = on;
}

bool sourcesLocal()
{
    return sourcesLocalFlag;
}

QString directoryKey(const QString &caption)
{
    QString key = caption;
    for (const char *prefix : {"Choose ", "Save ", "Open "}) {
        if (key.startsWith(QLatin1String(prefix)))
            key.remove(0, int(qstrlen(prefix)));
    }
    return key.toLower();
}

QString suffixFromFilter(const QString &filter)
{
    if (filter.contains(QLatin1String(";;")))
        return QString();
    const int open = filter.indexOf(QLatin1String(" ("));
    if (open < 0)
        return QString();
    QString patterns = filter.mid(open + 2, filter.length() - open - 3);
    const int cut = patterns.indexOf(QRegularExpression(QStringLiteral("[; ]")));
    if (cut >= 0)
        patterns.truncate(cut);
    const int star = patterns.indexOf(QLatin1String("*."));
    if (star < 0)
        return QString();
    const int second = patterns.indexOf(QLatin1String("*."), star + 2);
    return patterns.mid(star + 2, second < 0 ? -1 : second - star - 2);
}

// ---- local ----------------------------------------------------------------

QString getLocalExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                  QFileDialog::Options options)
{
    return runDirectoryChooser(parent, caption, dir, options, RemoteFileDialog::LocalFileSystem);
}

QString getLocalOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                             QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenChooser(parent, caption, dir, filter, selectedFilter, options, RemoteFileDialog::LocalFileSystem);
}

QStringList getLocalOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenManyChooser(parent, caption, dir, filter, selectedFilter, options,
                              RemoteFileDialog::LocalFileSystem);
}

QString getLocalSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                             QString *selectedFilter, QFileDialog::Options options)
{
    return runSaveChooser(parent, caption, dir, filter, selectedFilter, options, RemoteFileDialog::LocalFileSystem);
}

// ---- remote ---------------------------------------------------------------

QString getRemoteExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                   QFileDialog::Options options)
{
    return runDirectoryChooser(parent, caption, dir, options, remoteLocation());
}

QString getRemoteOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                              QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenChooser(parent, caption, dir, filter, selectedFilter, options, remoteLocation());
}

QStringList getRemoteOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenManyChooser(parent, caption, dir, filter, selectedFilter, options, remoteLocation());
}

QString getRemoteSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                              QString *selectedFilter, QFileDialog::Options options)
{
    return runSaveChooser(parent, caption, dir, filter, selectedFilter, options, remoteLocation());
}

QString getRemoteExecutableFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    QFileDialog::Options options)
{
    const Location location = remoteLocation();
    const QString start = startDirectory(caption, dir, location);
    const QString filter = QLatin1String(executableFilter);
    QString chosen;
    if (location == RemoteFileDialog::LocalFileSystem) {
        QFileDialog dialog(parent, caption, start, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOptions(options);
        dialog.setProxyModel(new LocalExecutableFileProxyModel(&dialog));
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles().value(0);
    } else {
        RemoteFileDialog dialog(parent, caption, start, filter, RemoteFileDialog::RemoteFileSystem);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOptions(options);
        dialog.setLocation(RemoteFileDialog::RemoteFileSystem);
        dialog.setProxyModel(new RemoteExecutableFileProxyModel(&dialog));
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFile();
    }
    rememberDirectoryOf(caption, chosen, location);
    return chosen;
}

// ---- source code ----------------------------------------------------------

QString getSourceCodeExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                       QFileDialog::Options options)
{
    return runDirectoryChooser(parent, caption, dir, options, sourceCodeLocation());
}

QString getSourceCodeFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                              QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenChooser(parent, caption, dir, filter, selectedFilter, options, sourceCodeLocation());
}

QStringList getSourceCodeFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenManyChooser(parent, caption, dir, filter, selectedFilter, options, sourceCodeLocation());
}

QString getSourceCodeSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return runSaveChooser(parent, caption, dir, filter, selectedFilter, options, sourceCodeLocation());
}

// ---- executable models ----------------------------------------------------

LocalExecutableFileProxyModel::LocalExecutableFileProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    if (auto *dialog = qobject_cast<QFileDialog *>(parent))
        connect(dialog, &QFileDialog::filterSelected, this, &LocalExecutableFileProxyModel::filterSelected);
}

void LocalExecutableFileProxyModel::filterSelected(const QString &filter)
{
    if (updateExecutablesOnly(parent(), filter, executablesOnly))
        invalidateFilter();
}

bool LocalExecutableFileProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    if (!executablesOnly)
        return true;
    auto *model = qobject_cast<QFileSystemModel *>(sourceModel());
    if (!model)
        return true;
    return showsAsExecutable(model->fileInfo(model->index(sourceRow, 0, sourceParent)));
}

bool LocalExecutableFileProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    auto *model = qobject_cast<QFileSystemModel *>(sourceModel());
    if (!model)
        return QSortFilterProxyModel::lessThan(left, right);
    return FileEntryOrder::lessThan(model, left, right,
                                    [&] { return QSortFilterProxyModel::lessThan(left, right); });
}

RemoteExecutableFileProxyModel::RemoteExecutableFileProxyModel(QObject *parent) : RemoteProxyModel(parent)
{
    if (auto *dialog = qobject_cast<RemoteFileDialogBase *>(parent))
        connect(dialog, &RemoteFileDialogBase::filterSelected, this, &RemoteExecutableFileProxyModel::filterSelected);
}

void RemoteExecutableFileProxyModel::filterSelected(const QString &filter)
{
    if (updateExecutablesOnly(parent(), filter, executablesOnly))
        invalidateFilter();
}

bool RemoteExecutableFileProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!RemoteProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    if (!executablesOnly)
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return showsAsExecutable(QFileInfo(index.data(RemoteFileSystemModel::FilePathRole).toString()));
}

// ---- filter monitor -------------------------------------------------------

RemoteFileDialogFilterMonitor::RemoteFileDialogFilterMonitor(RemoteFileDialog *dialog)
    : QObject(dialog), m_dialog(dialog)
{
    connect(dialog, &RemoteFileDialogBase::filterSelected, this, &RemoteFileDialogFilterMonitor::filterUpdated);
    filterUpdated(dialog->selectedNameFilter());
}

void RemoteFileDialogFilterMonitor::filterUpdated(const QString &filter)
{
    m_dialog->setDefaultSuffix(suffixFromFilter(filter));
}

} // namespace FileDialog

#include "moc_filedialog.cpp"
