#include "libs/util-gui/remotefiledialog.h"

#include "libs/util-gui/fileentryorder.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/winiconprovider.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

struct RemoteDialogSettings
{
    QString prefix = QStringLiteral("remote:");
    QString homeDirectory;
    QString workingDirectory;
    RemoteFileDialog::Hook hook = nullptr;
};

QReadWriteLock &dialogLock()
{
    static QReadWriteLock lock;
    return lock;
}

RemoteDialogSettings &dialogSettings()
{
    static RemoteDialogSettings settings;
    return settings;
}

RemoteFileDialog *&lastInitialisedDialog()
{
    static RemoteFileDialog *dialog = nullptr;
    return dialog;
}

// One type-icon provider serves every dialog; it never looks at a file.
WinIconProvider *sharedTypeIconProvider()
{
    static WinIconProvider provider;
    return &provider;
}

// The text after a path's first ":" (the whole path without one).
QString afterFirstColon(const QString &path)
{
    return path.mid(path.indexOf(QLatin1Char(':')) + 1);
}

} // namespace

// ---- process-wide settings ------------------------------------------------

QString RemoteFileDialog::remotePrefix()
{
    QReadLocker locker(&dialogLock());
    return dialogSettings().prefix;
}

void RemoteFileDialog::setRemotePrefix(const QString &prefix)
{
    QWriteLocker locker(&dialogLock());
    dialogSettings().prefix = prefix;
}

QString RemoteFileDialog::remoteHomeDirectory()
{
    QReadLocker locker(&dialogLock());
    return dialogSettings().homeDirectory;
}

void RemoteFileDialog::setRemoteHomeDirectory(const QString &directory)
{
    QWriteLocker locker(&dialogLock());
    dialogSettings().homeDirectory = directory;
}

QString RemoteFileDialog::defaultWorkingDirectory()
{
    QReadLocker locker(&dialogLock());
    return dialogSettings().workingDirectory;
}

void RemoteFileDialog::setDefaultWorkingDirectory(const QString &directory)
{
    QWriteLocker locker(&dialogLock());
    dialogSettings().workingDirectory = directory;
}

RemoteFileDialog::Hook RemoteFileDialog::hook()
{
    QReadLocker locker(&dialogLock());
    return dialogSettings().hook;
}

void RemoteFileDialog::setHook(Hook hook)
{
    QWriteLocker locker(&dialogLock());
    dialogSettings().hook = hook;
}

RemoteFileDialog *RemoteFileDialog::instance()
{
    return lastInitialisedDialog();
}

// ---- construction ---------------------------------------------------------

RemoteFileDialog::RemoteFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter, FileSystemLocation location)
    : RemoteFileDialogBase(parent, caption, QString(), filter)
{
    init();
    setLocation(location);
    if (!directory.isEmpty())
        setDirectory(mungePath(directory));
}

RemoteFileDialog::RemoteFileDialog(QWidget *parent, Qt::WindowFlags flags) : RemoteFileDialogBase(parent, flags)
{
    init();
    setLocation(RemoteFileSystem);
}

RemoteFileDialog::~RemoteFileDialog()
{
    lastInitialisedDialog() = nullptr;
    emit aboutToBeDestroyed();
}

void RemoteFileDialog::init()
{
    lastInitialisedDialog() = this;
    setProxyModel(new RemoteProxyModel(this));
    m_lookInCombo = findChild<QComboBox *>();
    if (m_lookInCombo) {
        connect(m_lookInCombo, QOverload<int>::of(&QComboBox::activated), this,
                &RemoteFileDialog::delayedCheckDirectory);
        connect(m_lookInCombo, &QComboBox::editTextChanged, this, &RemoteFileDialog::delayedCheckDirectory);
        connect(m_lookInCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &RemoteFileDialog::delayedCheckDirectory);
    }
    setIconProvider(sharedTypeIconProvider());
    if (Hook dialogHook = hook())
        dialogHook(this);
}

// ---- location -------------------------------------------------------------

void RemoteFileDialog::setLocation(FileSystemLocation location)
{
    m_location = location;
    if (auto *proxy = qobject_cast<RemoteProxyModel *>(proxyModel())) {
        proxy->location = location;
        proxy->invalidate();
    }
    if (location == AnyFileSystem)
        return;
    const QString prefix = remotePrefix();
    restrictHistory(prefix);
    restrictSidebar(prefix);
    moveToLocationDirectory(prefix);
}

void RemoteFileDialog::restrictHistory(const QString &prefix)
{
    QStringList kept;
    const QStringList paths = history();
    for (const QString &path : paths) {
        if (path.startsWith(prefix) == (m_location == RemoteFileSystem))
            kept.append(path);
    }
    setHistory(kept);
}

void RemoteFileDialog::restrictSidebar(const QString &prefix)
{
    const QString working = defaultWorkingDirectory();
    const QString home = remoteHomeDirectory();
    bool workingListed = false;
    bool homeListed = false;
    QList<QUrl> kept;
    const QList<QUrl> urls = sidebarUrls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        workingListed = workingListed || path == working;
        homeListed = homeListed || path == home;
        const bool local = isLocalPath(path);
        if (m_location == LocalFileSystem) {
            if (local)
                kept.append(url);
        } else if (!local) {
            kept.append(path.startsWith(prefix) ? url : QUrl::fromLocalFile(prefix + afterFirstColon(path)));
        }
    }
    if (!working.isEmpty() && working != home && !workingListed
        && working.startsWith(prefix) == (m_location == RemoteFileSystem))
        kept.append(QUrl::fromLocalFile(working));
    if (m_location == RemoteFileSystem && !home.isEmpty() && !homeListed)
        kept.append(QUrl::fromLocalFile(home));
    setSidebarUrls(kept);
}

void RemoteFileDialog::moveToLocationDirectory(const QString &prefix)
{
    auto *model = findChild<RemoteFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    const QString current = model ? model->rootPath() : QString();
    const QString working = defaultWorkingDirectory();
    if (m_location == LocalFileSystem) {
        if (!isLocalPath(current))
            setDirectory(working.isEmpty() || working.startsWith(prefix) ? QDir::homePath() : working);
        return;
    }
    if (isLocalPath(current))
        setDirectory(!working.isEmpty() && working.startsWith(prefix) ? working : prefix);
    else if (!current.startsWith(prefix))
        setDirectory(prefix + afterFirstColon(current));
}

bool RemoteFileDialog::isLocalPath(const QString &path)
{
    if (!path.contains(QLatin1Char(':')))
        return true;
    const QFileInfoList drives = QDir::drives();
    for (const QFileInfo &drive : drives) {
        if (path.startsWith(drive.absoluteFilePath()))
            return true;
    }
    return false;
}

void RemoteFileDialog::delayedCheckDirectory()
{
    QMetaObject::invokeMethod(this, qOverload<>(&RemoteFileDialog::checkDirectory), Qt::QueuedConnection);
}

void RemoteFileDialog::checkDirectory()
{
    if (m_lookInCombo)
        checkDirectory(m_lookInCombo->currentText());
}

void RemoteFileDialog::checkDirectory(const QString &text)
{
    auto *model = findChild<RemoteFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    if (!model || model->rootPath().isEmpty() || m_location != RemoteFileSystem || text.isEmpty())
        return;
    const QString prefix = remotePrefix();
    const bool prefixed = text.startsWith(prefix);
    const QString rest = prefixed ? text.mid(prefix.length()) : text;
    if (rest.isEmpty() || rest.startsWith(QLatin1Char('/'))) {
        if (!prefixed)
            setDirectory(prefix + text);
        return;
    }
    setDirectory(defaultWorkingDirectory() + QLatin1Char('/') + rest);
}

// ---- paths ----------------------------------------------------------------

bool RemoteFileDialog::isRemotePath(const QString &path) const
{
    return path.startsWith(remotePrefix());
}

QString RemoteFileDialog::mungePath(const QString &path) const
{
    if (m_location == RemoteFileSystem && !path.isEmpty() && !isRemotePath(path))
        return remotePrefix() + path;
    return path;
}

QString RemoteFileDialog::unmungePath(const QString &path) const
{
    if (m_location != RemoteFileSystem || path.isEmpty())
        return path;
    const QString prefix = remotePrefix();
    if (path.startsWith(prefix))
        return path.mid(prefix.length());
    qWarning("Path is not remote: %s", path.toLocal8Bit().constData());
    return path;
}

QStringList RemoteFileDialog::unmungePaths(const QStringList &paths) const
{
    QStringList plain;
    for (const QString &path : paths)
        plain.append(unmungePath(path));
    return plain;
}

QString RemoteFileDialog::selectedFile() const
{
    const QStringList files = RemoteFileDialogBase::selectedFiles();
    return files.isEmpty() ? QString() : unmungePath(files.constFirst());
}

QStringList RemoteFileDialog::selectedFiles() const
{
    return unmungePaths(RemoteFileDialogBase::selectedFiles());
}

QString RemoteFileDialog::tildeExpansion(const QString &text, bool *expanded)
{
    if (m_location != RemoteFileSystem)
        return RemoteFileDialogBase::tildeExpansion(text, expanded);
    const bool tilde = text == QLatin1String("~") || text.startsWith(QLatin1String("~/"));
    if (expanded)
        *expanded = tilde;
    return tilde ? remoteHomeDirectory() + text.mid(1) : text;
}

QString RemoteFileDialog::getEnvironmentVariable(const QString &text)
{
    if (m_location == RemoteFileSystem)
        return text;
    return RemoteFileDialogBase::getEnvironmentVariable(text);
}

QStringList RemoteFileDialog::typedFiles() const
{
    QStringList files = RemoteFileDialogBase::typedFiles();
    if (m_location == RemoteFileSystem) {
        const QString prefix = remotePrefix();
        for (QString &file : files) {
            if (file.startsWith(QLatin1Char('/')) || file.startsWith(QLatin1Char('\\')))
                file.prepend(prefix);
        }
    }
    return files;
}

// ---- static choosers ------------------------------------------------------

namespace {

// Runs a chooser dialog; the selected files (prefix removed) when accepted.
QStringList runRemoteChooser(RemoteFileDialog &dialog, QString *selectedFilter)
{
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

void prepareRemoteChooser(RemoteFileDialog &dialog, QFileDialog::FileMode mode, QFileDialog::Options options,
                          QString *selectedFilter)
{
    dialog.setFileMode(mode);
    dialog.setOptions(options);
    if (selectedFilter)
        dialog.selectNameFilter(*selectedFilter);
}

} // namespace

QString RemoteFileDialog::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                               QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, QString(), location);
    prepareRemoteChooser(dialog,
                         options & QFileDialog::ShowDirsOnly ? DirectoryOnlyMode : QFileDialog::Directory,
                         options, nullptr);
    const QStringList files = runRemoteChooser(dialog, nullptr);
    return files.isEmpty() ? QString() : files.constFirst();
}

QString RemoteFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter,
                                          QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, filter, location);
    prepareRemoteChooser(dialog, QFileDialog::ExistingFile, options, selectedFilter);
    const QStringList files = runRemoteChooser(dialog, selectedFilter);
    return files.isEmpty() ? QString() : files.constFirst();
}

QStringList RemoteFileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                               const QString &filter, QString *selectedFilter,
                                               QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, filter, location);
    prepareRemoteChooser(dialog, QFileDialog::ExistingFiles, options, selectedFilter);
    return runRemoteChooser(dialog, selectedFilter);
}

QString RemoteFileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter, QString *selectedFilter,
                                          QFileDialog::Options options, FileSystemLocation location)
{
    RemoteFileDialog dialog(parent, caption, dir, filter, location);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (selectedFilter)
        dialog.selectNameFilter(*selectedFilter);
    const QStringList files = runRemoteChooser(dialog, selectedFilter);
    return files.isEmpty() ? QString() : files.constFirst();
}

// ---- proxy ----------------------------------------------------------------

RemoteProxyModel::RemoteProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

bool RemoteProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (location != RemoteFileDialog::RemoteFileSystem)
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(RemoteFileSystemModel::FilePathRole).toString().startsWith(RemoteFileDialog::remotePrefix());
}

bool RemoteProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    auto *model = qobject_cast<RemoteFileSystemModel *>(sourceModel());
    if (!model)
        return QSortFilterProxyModel::lessThan(left, right);
    return FileEntryOrder::lessThan(model, left, right,
                                    [&] { return QSortFilterProxyModel::lessThan(left, right); });
}

#include "moc_remotefiledialog.cpp"
