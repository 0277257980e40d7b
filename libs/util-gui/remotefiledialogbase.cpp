// Construction, modes and options, name filters, selection, the accept
// button and acceptance, and the static choosers of the file dialog.

#include "libs/util-gui/remotefiledialogbase.h"

#include "libs/util-gui/remotefiledialogbase_p.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotesidebar.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <unistd.h>

namespace {

QString &lastVisitedDirectoryText()
{
    static QString directory;
    return directory;
}

// A name filter entry: a name and, in its last parentheses, the patterns.
const QRegularExpression &filterEntryExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("^(.*)\\(([a-zA-Z0-9_.*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:\\|]*)\\)$"));
    return expression;
}

} // namespace

// ---- construction ---------------------------------------------------------

RemoteFileDialogBase::RemoteFileDialogBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(std::make_unique<RemoteFileDialogBasePrivate>(this))
{
    d->init(QString(), QString(), QString());
    d->ui.fileNameEdit->selectAll();
}

RemoteFileDialogBase::RemoteFileDialogBase(QWidget *parent, const QString &caption, const QString &directory,
                                           const QString &filter)
    : QDialog(parent), d(std::make_unique<RemoteFileDialogBasePrivate>(this))
{
    d->init(directory, filter, caption);
    d->ui.fileNameEdit->selectAll();
}

RemoteFileDialogBase::RemoteFileDialogBase(const RemoteFileDialogBaseArgs &args)
    : QDialog(args.parent), d(std::make_unique<RemoteFileDialogBasePrivate>(this))
{
    d->init(args.directory, args.filter, args.caption);
    setFileMode(args.mode);
    setOptions(args.options);
    selectFile(args.selection);
    d->ui.fileNameEdit->selectAll();
}

RemoteFileDialogBase::~RemoteFileDialogBase()
{
    // Only the dialog's own widgets are read here, never the file layer, so
    // closing never waits for a slow or stuck remote host.
    d->saveSettings();
}

void RemoteFileDialogBasePrivate::init(const QString &directory, const QString &nameFilter, const QString &caption)
{
    if (!caption.isEmpty()) {
        useDefaultCaption = false;
        setWindowTitle = caption;
        q->setWindowTitle(caption);
    }
    createWidgets();
    createMenuActions();
    retranslateStrings();
    q->setFileMode(fileMode);

    if (!directory.isEmpty())
        setLastVisitedDir(workingDirectory(directory));
    restoreSettings();

    if (!nameFilter.isEmpty())
        q->setNameFilter(nameFilter);
    q->setAcceptMode(QFileDialog::AcceptOpen);
    q->setDirectory(workingDirectory(directory));
    q->selectFile(initialSelection(directory));
    _q_updateOkButton();
    q->resize(q->sizeHint());
}

QString RemoteFileDialogBasePrivate::lastVisitedDir()
{
    return lastVisitedDirectoryText();
}

void RemoteFileDialogBasePrivate::setLastVisitedDir(const QString &dir)
{
    lastVisitedDirectoryText() = dir;
}

QString RemoteFileDialogBasePrivate::cleanDirectoryPath(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// The start directory of a text: the text's own directory when usable, else
// the last visited one, else the current directory.
QString RemoteFileDialogBasePrivate::workingDirectory(const QString &path)
{
    const auto usable = [](const QString &text) -> QString {
        if (text.isEmpty())
            return QString();
        const QFileInfo info(text);
        if (info.exists() && info.isDir())
            return cleanDirectoryPath(info.absoluteFilePath());
        const QFileInfo parent(info.absolutePath());
        if (parent.exists() && parent.isDir())
            return info.absolutePath();
        return QString();
    };
    QString directory = usable(path);
    if (directory.isEmpty())
        directory = usable(lastVisitedDir());
    if (directory.isEmpty())
        directory = QDir::currentPath();
    return directory;
}

QString RemoteFileDialogBasePrivate::initialSelection(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (!info.isDir())
        return info.fileName();
    return QString();
}

// ---- titles and labels ----------------------------------------------------

void RemoteFileDialogBasePrivate::retranslateWindowTitle()
{
    if (!useDefaultCaption || setWindowTitle != q->windowTitle())
        return;
    if (acceptMode == QFileDialog::AcceptSave)
        setWindowTitle = RemoteFileDialogBase::tr("Save As");
    else if (fileMode == QFileDialog::Directory || fileMode == DirectoryOnlyMode)
        setWindowTitle = RemoteFileDialogBase::tr("Find Directory");
    else
        setWindowTitle = RemoteFileDialogBase::tr("Open");
    q->setWindowTitle(setWindowTitle);
}

void RemoteFileDialogBasePrivate::updateFileNameLabel()
{
    if (fileNameLabelExplicitlySet)
        return;
    if (fileMode == QFileDialog::Directory || fileMode == DirectoryOnlyMode)
        ui.fileNameLabel->setText(RemoteFileDialogBase::tr("Directory:"));
    else
        ui.fileNameLabel->setText(RemoteFileDialogBase::tr("File &name:"));
}

QPushButton *RemoteFileDialogBasePrivate::acceptButton() const
{
    return ui.buttonBox->button(acceptMode == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
}

void RemoteFileDialogBase::setLabelText(QFileDialog::DialogLabel label, const QString &text)
{
    switch (label) {
    case QFileDialog::LookIn:
        d->ui.lookInLabel->setText(text);
        break;
    case QFileDialog::FileName:
        d->ui.fileNameLabel->setText(text);
        d->fileNameLabelExplicitlySet = true;
        break;
    case QFileDialog::FileType:
        d->ui.fileTypeLabel->setText(text);
        break;
    case QFileDialog::Accept:
        d->acceptLabel = text;
        if (QPushButton *button = d->acceptButton())
            button->setText(text);
        break;
    case QFileDialog::Reject:
        if (QPushButton *button = d->ui.buttonBox->button(QDialogButtonBox::Cancel))
            button->setText(text);
        break;
    }
}

QString RemoteFileDialogBase::labelText(QFileDialog::DialogLabel label) const
{
    QPushButton *button = nullptr;
    switch (label) {
    case QFileDialog::LookIn:
        return d->ui.lookInLabel->text();
    case QFileDialog::FileName:
        return d->ui.fileNameLabel->text();
    case QFileDialog::FileType:
        return d->ui.fileTypeLabel->text();
    case QFileDialog::Accept:
        button = d->acceptButton();
        if (!button)
            button = d->ui.buttonBox->button(QDialogButtonBox::Cancel);
        break;
    case QFileDialog::Reject:
        button = d->ui.buttonBox->button(QDialogButtonBox::Cancel);
        break;
    }
    return button ? button->text() : QString();
}

// ---- modes and options ----------------------------------------------------

void RemoteFileDialogBase::setFileMode(QFileDialog::FileMode mode)
{
    d->fileMode = mode;
    d->retranslateWindowTitle();
    setOption(QFileDialog::ShowDirsOnly, mode == DirectoryOnlyMode);

    const auto selection = mode == QFileDialog::ExistingFiles ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection;
    d->ui.listView->setSelectionMode(selection);
    d->ui.treeView->setSelectionMode(selection);

    QDir::Filters dirFilters = filter() | QDir::Drives | QDir::AllDirs | QDir::Dirs;
    if (mode == DirectoryOnlyMode)
        dirFilters &= ~QDir::Files;
    else
        dirFilters |= QDir::Files;
    d->model->setFilter(dirFilters);

    QString buttonText = d->acceptMode == QFileDialog::AcceptSave ? tr("&Save") : tr("&Open");
    if (mode == DirectoryOnlyMode || mode == QFileDialog::Directory) {
        d->ui.fileTypeCombo->clear();
        d->ui.fileTypeCombo->addItem(tr("Directories"));
        d->ui.fileTypeCombo->setEnabled(false);
        buttonText = tr("&Choose");
    }
    d->updateFileNameLabel();
    setLabelText(QFileDialog::Accept, buttonText);
    d->ui.fileTypeCombo->setEnabled(!testOption(QFileDialog::ShowDirsOnly));
    d->_q_updateOkButton();
}

QFileDialog::FileMode RemoteFileDialogBase::fileMode() const
{
    return d->fileMode;
}

void RemoteFileDialogBase::setAcceptMode(QFileDialog::AcceptMode mode)
{
    d->acceptMode = mode;
    const bool save = mode == QFileDialog::AcceptSave;
    d->ui.buttonBox->setStandardButtons(QDialogButtonBox::Cancel
                                        | (save ? QDialogButtonBox::Save : QDialogButtonBox::Open));
    d->acceptButton()->setEnabled(false);
    d->_q_updateOkButton();
    if (mode == QFileDialog::AcceptOpen
        && (d->fileMode == QFileDialog::Directory || d->fileMode == DirectoryOnlyMode))
        setLabelText(QFileDialog::Accept, tr("&Choose"));
    else
        setLabelText(QFileDialog::Accept, save ? tr("&Save") : tr("&Open"));
    if (save)
        d->ui.lookInCombo->setEditable(false);
    d->retranslateWindowTitle();
}

QFileDialog::AcceptMode RemoteFileDialogBase::acceptMode() const
{
    return d->acceptMode;
}

void RemoteFileDialogBase::setOption(QFileDialog::Option option, bool on)
{
    if (testOption(option) != on)
        setOptions(on ? (d->opts | option) : (d->opts & ~option));
}

bool RemoteFileDialogBase::testOption(QFileDialog::Option option) const
{
    return d->opts.testFlag(option);
}

void RemoteFileDialogBase::setOptions(QFileDialog::Options options)
{
    const QFileDialog::Options changed = options ^ d->opts;
    if (!changed)
        return;
    d->opts = options;
    if (changed & QFileDialog::DontResolveSymlinks)
        d->model->setResolveSymlinks(!(options & QFileDialog::DontResolveSymlinks));
    if (changed & QFileDialog::ReadOnly) {
        const bool readOnly = options & QFileDialog::ReadOnly;
        d->model->setReadOnly(readOnly);
        d->ui.newFolderButton->setEnabled(!readOnly);
        d->renameAction->setEnabled(!readOnly);
        d->deleteAction->setEnabled(!readOnly);
    }
    if (changed & QFileDialog::HideNameFilterDetails)
        setNameFilters(d->nameFilters);
    if (changed & QFileDialog::ShowDirsOnly)
        setFilter((options & QFileDialog::ShowDirsOnly) ? filter() & ~QDir::Files : filter() | QDir::Files);
}

QFileDialog::Options RemoteFileDialogBase::options() const
{
    return d->opts;
}

void RemoteFileDialogBase::setDefaultSuffix(const QString &suffix)
{
    d->defaultSuffix = suffix;
}

QString RemoteFileDialogBase::defaultSuffix() const
{
    return d->defaultSuffix;
}

void RemoteFileDialogBase::setFilter(QDir::Filters filters)
{
    d->model->setFilter(filters);
    d->showHiddenAction->setChecked(filters & QDir::Hidden);
}

QDir::Filters RemoteFileDialogBase::filter() const
{
    return d->model->filter();
}

// ---- name filters ---------------------------------------------------------

QStringList RemoteFileDialogBasePrivate::splitFilterText(const QString &filter)
{
    if (filter.isEmpty())
        return QStringList();
    QString separator = QStringLiteral(";;");
    if (!filter.contains(separator) && filter.contains(QLatin1Char('\n')))
        separator = QStringLiteral("\n");
    return filter.split(separator);
}

QStringList RemoteFileDialogBasePrivate::filterPatterns(const QString &filter)
{
    QString patterns = filter;
    const QRegularExpressionMatch match = filterEntryExpression().match(filter);
    if (match.hasMatch())
        patterns = match.captured(2);
    return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString RemoteFileDialogBasePrivate::strippedFilterName(const QString &filter)
{
    const QRegularExpressionMatch match = filterEntryExpression().match(filter);
    return match.hasMatch() ? match.captured(1).simplified() : QString();
}

void RemoteFileDialogBase::setNameFilter(const QString &filter)
{
    setNameFilters(RemoteFileDialogBasePrivate::splitFilterText(filter));
}

void RemoteFileDialogBase::setNameFilters(const QStringList &filters)
{
    d->defaultFileTypes = filters == QStringList(tr("All Files (*)"));
    QStringList cleaned;
    for (const QString &filter : filters)
        cleaned.append(filter.simplified());
    d->nameFilters = cleaned;
    d->ui.fileTypeCombo->clear();
    if (cleaned.isEmpty())
        return;
    if (testOption(QFileDialog::HideNameFilterDetails)) {
        for (const QString &filter : qAsConst(cleaned))
            d->ui.fileTypeCombo->addItem(RemoteFileDialogBasePrivate::strippedFilterName(filter));
    } else {
        d->ui.fileTypeCombo->addItems(cleaned);
    }
    d->_q_useNameFilter(0);
}

QStringList RemoteFileDialogBase::nameFilters() const
{
    return d->nameFilters;
}

void RemoteFileDialogBase::selectNameFilter(const QString &filter)
{
    QString sought = filter;
    if (testOption(QFileDialog::HideNameFilterDetails)) {
        const QStringList entries = RemoteFileDialogBasePrivate::splitFilterText(filter);
        if (entries.isEmpty())
            return;
        sought = RemoteFileDialogBasePrivate::strippedFilterName(entries.constFirst());
    }
    const int i = d->ui.fileTypeCombo->findText(sought, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        d->ui.fileTypeCombo->setCurrentIndex(i);
        d->_q_useNameFilter(i);
    }
}

QString RemoteFileDialogBase::selectedNameFilter() const
{
    return d->ui.fileTypeCombo->currentText();
}

void RemoteFileDialogBasePrivate::_q_useNameFilter(int index)
{
    if (index == nameFilters.size()) {
        QAbstractItemModel *comboModel = ui.fileTypeCombo->model();
        nameFilters.append(comboModel->index(comboModel->rowCount() - 1, 0).data().toString());
    }
    if (index < 0 || index >= nameFilters.size())
        return;
    const QStringList patterns = filterPatterns(nameFilters.at(index));
    if (acceptMode == QFileDialog::AcceptSave && !patterns.isEmpty()) {
        const QString first = patterns.constFirst();
        const int patternDot = first.lastIndexOf(QLatin1Char('.'));
        QString text = lineEditText();
        const int textDot = text.lastIndexOf(QLatin1Char('.'));
        if (patternDot >= 0 && textDot >= 0) {
            const QString oldSuffix = text.mid(textDot + 1);
            text.replace(text.length() - oldSuffix.length(), oldSuffix.length(), first.mid(patternDot + 1));
            ui.listView->clearSelection();
            setLineEditText(text);
        }
    }
    model->setNameFilters(patterns);
}

// ---- directory and selection ----------------------------------------------

void RemoteFileDialogBase::setDirectory(const QString &directory)
{
    const QString newDirectory = RemoteFileDialogBasePrivate::cleanDirectoryPath(directory);
    if (!directory.isEmpty() && newDirectory.isEmpty())
        return;
    RemoteFileDialogBasePrivate::setLastVisitedDir(newDirectory);
    if (d->rootPath() == newDirectory)
        return;
    const QModelIndex root = d->model->setRootPath(newDirectory);
    d->ui.newFolderButton->setEnabled(d->model->flags(root) & Qt::ItemIsDropEnabled);
    if (root != d->rootIndex()) {
        d->completer->setCompletionPrefix(directory.endsWith(QLatin1Char('/'))
                                              ? newDirectory
                                              : newDirectory + QLatin1Char('/'));
        d->setRootIndex(root);
    }
    d->ui.listView->selectionModel()->clear();
}

QDir RemoteFileDialogBase::directory() const
{
    return QDir(d->rootPath());
}

void RemoteFileDialogBase::selectFile(const QString &filename)
{
    if (filename.isEmpty())
        return;
    const QFileInfo info(filename);
    if (!QDir::isRelativePath(filename) && info.absoluteDir().path() != d->rootPath())
        setDirectory(info.absolutePath());

    const QModelIndex index = d->model->index(filename);
    QString text = filename;
    if (index.isValid()) {
        text = index.data().toString();
    } else if (QFileInfo(filename).isAbsolute()) {
        text.remove(d->rootPath());
        if (text.startsWith(QLatin1Char('/')))
            text.remove(0, 1);
    }
    d->ui.listView->selectionModel()->clear();
    if (!isVisible() || !d->ui.fileNameEdit->hasFocus())
        d->setLineEditText(text);
}

QStringList RemoteFileDialogBase::selectedFiles() const
{
    QStringList files;
    const QModelIndexList rows = d->ui.listView->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        files.append(d->mapToSource(index).data(Qt::UserRole + 1).toString());
    if (files.isEmpty() && !d->lineEditText().isEmpty())
        files = typedFiles();
    if (files.isEmpty() && d->fileMode != QFileDialog::ExistingFile && d->fileMode != QFileDialog::ExistingFiles)
        files.append(d->rootIndex().data(Qt::UserRole + 1).toString());
    return files;
}

QStringList RemoteFileDialogBase::typedFiles() const
{
    return d->typedFiles();
}

QStringList RemoteFileDialogBasePrivate::typedFiles() const
{
    const QString editText = lineEditText();
    QStringList names;
    if (!editText.contains(QLatin1Char('"'))) {
        names.append(editText);
    } else {
        const QStringList parts = editText.split(QLatin1Char('"'));
        for (int i = 1; i < parts.size(); i += 2)
            names.append(parts.at(i));
    }

    const QString root = rootPath();
    const QString absoluteDir = QDir(root).absolutePath();
    QStringList files;
    for (QString name : qAsConst(names)) {
        if (!QFileInfo::exists(absoluteDir + QLatin1Char('/') + name))
            name = q->tildeExpansion(name);
        if (!defaultSuffix.isEmpty() && !name.contains(QLatin1Char('.')) && !QFileInfo(name).isDir())
            name += QLatin1Char('.') + defaultSuffix;
        if (QFileInfo(name).isRelative())
            name = root + (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
        files.append(name);
    }
    return files;
}

QString RemoteFileDialogBase::tildeExpansion(const QString &text, bool *expanded)
{
    if (expanded)
        *expanded = false;
    return text;
}

QString RemoteFileDialogBase::getEnvironmentVariable(const QString &text)
{
    if (text.size() > 2 && text.startsWith(QLatin1Char('%')) && text.endsWith(QLatin1Char('%')))
        return QString::fromLocal8Bit(qgetenv(text.mid(1, text.size() - 2).toLatin1().constData()));
    return text;
}

// The longest name the directory's file system allows; -1 when unknown,
// which is always so for remote paths (the prefix is no local directory).
qint64 RemoteFileDialogBasePrivate::maxNameLength(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    errno = 0;
    const long length = ::pathconf(QFile::encodeName(path).constData(), _PC_NAME_MAX);
    return length > 0 ? length : -1;
}

// ---- the accept button ----------------------------------------------------

void RemoteFileDialogBasePrivate::_q_updateOkButton()
{
    QPushButton *button = acceptButton();
    if (!button)
        return;
    const QStringList files = q->selectedFiles();
    const QString text = lineEditText();

    if (text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1Char('\\'))) {
        button->setEnabled(true);
        if (acceptMode == QFileDialog::AcceptSave)
            button->setText(acceptLabel);
        return;
    }

    bool enable = true;
    bool openDirectory = false;
    if (files.isEmpty()) {
        enable = false;
    } else if (text == QLatin1String("..")) {
        openDirectory = true;
    } else {
        switch (fileMode) {
        case QFileDialog::AnyFile:
            updateOkButtonForAnyFile(files.constFirst(), text, enable, openDirectory);
            break;
        case QFileDialog::ExistingFile:
        case QFileDialog::ExistingFiles:
            for (const QString &file : files) {
                QModelIndex index = model->index(file);
                if (!index.isValid())
                    index = model->index(q->getEnvironmentVariable(file));
                if (!index.isValid()) {
                    enable = false;
                    break;
                }
                if (model->isDir(index)) {
                    openDirectory = true;
                    break;
                }
            }
            break;
        case QFileDialog::Directory:
        case DirectoryOnlyMode: {
            const QString &file = files.constFirst();
            QModelIndex index = model->index(file);
            if (!index.isValid())
                index = model->index(q->getEnvironmentVariable(file));
            enable = index.isValid() && model->isDir(index);
            break;
        }
        }
    }
    button->setEnabled(enable);
    if (acceptMode == QFileDialog::AcceptSave)
        button->setText(openDirectory ? RemoteFileDialogBase::tr("&Open") : acceptLabel);
}

void RemoteFileDialogBasePrivate::updateOkButtonForAnyFile(const QString &file, const QString &lineEditText,
                                                           bool &enable, bool &openDirectory)
{
    const QFileInfo info(file);
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    QString directoryPart = info.isDir() ? info.canonicalFilePath() : file.left(slash);
    QString namePart = info.isDir() ? QString() : file.mid(slash + 1);
    if (lineEditText.contains(QLatin1String(".."))) {
        directoryPart = info.canonicalFilePath();
        namePart = info.fileName();
    }
    const QModelIndex index = model->index(file);
    if (directoryPart == QDir(rootPath()).canonicalPath() && namePart.isEmpty()) {
        enable = false;
    } else if (index.isValid() && model->isDir(index)) {
        openDirectory = true;
    } else if (!index.isValid()) {
        const qint64 limit = maxNameLength(directoryPart);
        enable = limit < 0 || limit >= namePart.length();
    }
}

// ---- acceptance -----------------------------------------------------------

void RemoteFileDialogBasePrivate::emitSelection(const QStringList &files)
{
    emit q->filesSelected(files);
    if (files.count() == 1)
        emit q->fileSelected(files.constFirst());
}

void RemoteFileDialogBase::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    if (d->lineEditText() == QLatin1String("..")) {
        d->_q_navigateToParent();
        const QSignalBlocker blocker(d->ui.fileNameEdit);
        d->ui.fileNameEdit->selectAll();
        return;
    }
    switch (d->fileMode) {
    case QFileDialog::AnyFile:
        if (d->acceptAnyFile(files.constFirst())) {
            d->emitSelection(files);
            QDialog::accept();
        }
        break;
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        if (d->acceptExistingFiles(files)) {
            d->emitSelection(files);
            QDialog::accept();
        }
        break;
    case QFileDialog::Directory:
    case DirectoryOnlyMode:
        d->acceptDirectory(files);
        break;
    }
}

// Whether a chosen name of AnyFile mode may be accepted.
bool RemoteFileDialogBasePrivate::acceptAnyFile(const QString &file)
{
    const QFileInfo info(file);
    if (info.isDir()) {
        q->setDirectory(info.absoluteFilePath());
        return false;
    }
    if (!info.exists()) {
        const qint64 limit = maxNameLength(info.path());
        return limit < 0 || info.fileName().length() <= limit;
    }
    if (q->confirmOverwrite() && acceptMode == QFileDialog::AcceptSave) {
        return QMessageBox::warning(q, q->windowTitle(),
                                    RemoteFileDialogBase::tr("%1 already exists.\nDo you want to replace it?")
                                        .arg(info.fileName()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    return true;
}

bool RemoteFileDialogBasePrivate::acceptExistingFiles(const QStringList &files)
{
    for (const QString &file : files) {
        QFileInfo info(file);
        if (!info.exists())
            info = QFileInfo(q->getEnvironmentVariable(file));
        if (!info.exists()) {
            QMessageBox::warning(q, q->windowTitle(),
                                 RemoteFileDialogBase::tr("%1\nFile not found.\nPlease verify the "
                                                          "correct file name was given.")
                                     .arg(info.fileName()));
            return false;
        }
        if (info.isDir()) {
            q->setDirectory(info.absoluteFilePath());
            ui.fileNameEdit->clear();
            return false;
        }
    }
    return true;
}

void RemoteFileDialogBasePrivate::acceptDirectory(const QStringList &files)
{
    const QString &file = files.constFirst();
    QFileInfo info(file);
    if (!info.exists())
        info = QFileInfo(q->getEnvironmentVariable(file));
    if (!info.exists()) {
        QMessageBox::warning(q, q->windowTitle(),
                             RemoteFileDialogBase::tr("%1\nDirectory not found.\nPlease verify the "
                                                      "correct directory name was given.")
                                 .arg(info.fileName()));
        return;
    }
    if (info.isDir()) {
        emitSelection(files);
        q->QDialog::accept();
    }
}

// ---- showing and closing --------------------------------------------------

void RemoteFileDialogBase::open(QObject *receiver, const char *member)
{
    const char *signal = fileMode() == QFileDialog::ExistingFiles ? SIGNAL(filesSelected(QStringList))
                                                                  : SIGNAL(fileSelected(QString));
    connect(this, signal, receiver, member);
    d->signalToDisconnectOnClose = signal;
    d->receiverToDisconnectOnClose = receiver;
    d->memberToDisconnectOnClose = member;
    QDialog::open();
}

void RemoteFileDialogBase::done(int result)
{
    QDialog::done(result);
    if (d->receiverToDisconnectOnClose) {
        disconnect(this, d->signalToDisconnectOnClose.constData(), d->receiverToDisconnectOnClose,
                   d->memberToDisconnectOnClose.constData());
        d->receiverToDisconnectOnClose = nullptr;
    }
    d->memberToDisconnectOnClose.clear();
    d->signalToDisconnectOnClose.clear();
}

void RemoteFileDialogBase::setVisible(bool visible)
{
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden) != visible)
        return;
    d->ui.fileNameEdit->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(visible);
}

void RemoteFileDialogBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        d->retranslateWindowTitle();
        d->retranslateStrings();
    }
    QDialog::changeEvent(event);
}

// ---- static choosers ------------------------------------------------------

namespace {

RemoteFileDialogBaseArgs chooserArgs(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter, QFileDialog::Options options,
                                     QFileDialog::FileMode mode, bool withSelection)
{
    RemoteFileDialogBaseArgs args;
    args.parent = parent;
    args.caption = caption;
    args.directory = RemoteFileDialogBasePrivate::workingDirectory(dir);
    args.filter = filter;
    args.mode = mode;
    args.options = options;
    if (withSelection)
        args.selection = RemoteFileDialogBasePrivate::initialSelection(dir);
    return args;
}

} // namespace

// Runs a file chooser of the base class; a friend-free door to the protected
// record constructor.
class RemoteFileDialogBaseChooser : public RemoteFileDialogBase
{
public:
    explicit RemoteFileDialogBaseChooser(const RemoteFileDialogBaseArgs &args) : RemoteFileDialogBase(args) {}

    QStringList run(QString *selectedFilter)
    {
        if (selectedFilter && !selectedFilter->isEmpty())
            selectNameFilter(*selectedFilter);
        if (exec() != QDialog::Accepted)
            return QStringList();
        if (selectedFilter)
            *selectedFilter = selectedNameFilter();
        return selectedFiles();
    }
};

QString RemoteFileDialogBase::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter, QString *selectedFilter,
                                              QFileDialog::Options options)
{
    RemoteFileDialogBaseChooser dialog(
        chooserArgs(parent, caption, dir, filter, options, QFileDialog::ExistingFile, true));
    return dialog.run(selectedFilter).value(0);
}

QStringList RemoteFileDialogBase::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                                   const QString &filter, QString *selectedFilter,
                                                   QFileDialog::Options options)
{
    RemoteFileDialogBaseChooser dialog(
        chooserArgs(parent, caption, dir, filter, options, QFileDialog::ExistingFiles, true));
    return dialog.run(selectedFilter);
}

QString RemoteFileDialogBase::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                              const QString &filter, QString *selectedFilter,
                                              QFileDialog::Options options)
{
    RemoteFileDialogBaseChooser dialog(
        chooserArgs(parent, caption, dir, filter, options, QFileDialog::AnyFile, true));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return dialog.run(selectedFilter).value(0);
}

QString RemoteFileDialogBase::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                                   QFileDialog::Options options)
{
    const QFileDialog::FileMode mode =
        options & QFileDialog::ShowDirsOnly ? DirectoryOnlyMode : QFileDialog::Directory;
    RemoteFileDialogBaseChooser dialog(chooserArgs(parent, caption, dir, QString(), options, mode, false));
    return dialog.run(nullptr).value(0);
}

#include "moc_remotefiledialogbase.cpp"
