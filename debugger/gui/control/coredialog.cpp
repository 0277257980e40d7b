/*
 * Lets the user name an executable and a list of core files and hands both out through the
 * openCores signal. Files are looked up through the portal, not on the local disk directly. OK
 * needs at least one listed core file, and the slots for edits of the list and of the executable's
 * name keep its state up to date. On OK, accept() has confirmCores() ask about missing or outdated
 * core files, and only then emits the signal and closes the dialog.
 */
#include "debugger/gui/control/coredialog.h"

#include "config/morvanetool.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "remote/remotelaunchmanager.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// How many names of missing or older core files the question shows.
constexpr int CoreNamesShown = 3;

RemoteFileInfo coreFileInfo(const QString &path)
{
    // Without a portal the result is a default-made info, so callers need no null check of their
    // own.
    Portal *portal = Portal::instance();
    return portal ? portal->getFileInfo(path) : RemoteFileInfo();
}

// The folder part of the path with the portal's variables expanded.
QString coreStartFolder(const QString &path)
{
    // Without a portal the path is used as written, its variables left unexpanded.
    Portal *portal = Portal::instance();
    return PathString(portal ? portal->expandVariables(path) : path).path();
}

QPushButton *coreBrowseButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QStringLiteral(":/folder.png")));
    return button;
}

} // namespace

CoreDialog::CoreDialog(QWidget *parent) : QDialog(parent)
{
    // The same name serves as the translation context of the fixed texts below, which therefore go
    // through translate() and not tr(). Changing it there would lose their translations.
    setObjectName(QStringLiteral("MultipleCoreDialog"));
    setModal(false);
    resize(640, 391);
    setWindowTitle(QCoreApplication::translate("MultipleCoreDialog", "Open Core Files"));

    auto *top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *exeLabel = new QLabel(QCoreApplication::translate("MultipleCoreDialog", "&Executable:"), this);
    exeLabel->setObjectName(QStringLiteral("ExecutableLabel"));
    grid->addWidget(exeLabel, 0, 0);
    auto *exeRow = new QHBoxLayout;
    exeRow->setObjectName(QStringLiteral("ExeBrowseLayout"));
    appName = new QLineEdit(this);
    appName->setObjectName(QStringLiteral("appName"));
    exeRow->addWidget(appName);
    QPushButton *fileSelectApplication = coreBrowseButton(this, "fileSelectApplication", QString());
    exeRow->addWidget(fileSelectApplication);
    grid->addLayout(exeRow, 0, 1);
    // Makes the label's Alt+E shortcut move the focus to the line edit.
    exeLabel->setBuddy(appName);

    auto *coresLabelColumn = new QVBoxLayout;
    coresLabelColumn->setObjectName(QStringLiteral("verticalLayout"));
    auto *coresLabel = new QLabel(QCoreApplication::translate("MultipleCoreDialog", "&Core files:"), this);
    coresLabel->setObjectName(QStringLiteral("CoreFilesLabel"));
    coresLabelColumn->addWidget(coresLabel);
    // Takes up the spare height, so that the label stays level with the top of the list.
    coresLabelColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(coresLabelColumn, 1, 0);

    auto *coresRow = new QHBoxLayout;
    coresRow->setObjectName(QStringLiteral("CoreFilesWidgetsLayout"));
    cores = new QListWidget(this);
    cores->setObjectName(QStringLiteral("cores"));
    cores->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Several rows can be selected, and deleteItems() removes them together.
    cores->setSelectionMode(QAbstractItemView::ExtendedSelection);
    coresRow->addWidget(cores);
    coresLabel->setBuddy(cores);
    auto *addRemove = new QVBoxLayout;
    addRemove->setObjectName(QStringLiteral("AddRemoveButtonLayout"));
    QPushButton *fileSelectCores =
        coreBrowseButton(this, "fileSelectCores", QCoreApplication::translate("MultipleCoreDialog", "&Add..."));
    addRemove->addWidget(fileSelectCores);
    deleteButton = new QPushButton(QIcon(QStringLiteral(":/kyr/cross.xpm")),
                                   QCoreApplication::translate("MultipleCoreDialog", "&Remove"), this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    addRemove->addWidget(deleteButton);
    addRemove->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    coresRow->addLayout(addRemove);
    grid->addLayout(coresRow, 1, 1);
    top->addLayout(grid);

    buttonBox_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                      Qt::Horizontal, this);
    buttonBox_->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(buttonBox_);
    connect(buttonBox_, &QDialogButtonBox::accepted, this, &CoreDialog::accept);
    connect(buttonBox_, &QDialogButtonBox::rejected, this, &CoreDialog::reject);
    connect(buttonBox_, &QDialogButtonBox::helpRequested, this, &CoreDialog::helpRequested);

    // The list starts empty, so there is nothing to open yet.
    okButton()->setEnabled(false);
    connect(fileSelectCores, &QPushButton::clicked, this, &CoreDialog::selectCores);
    connect(fileSelectApplication, &QPushButton::clicked, this, &CoreDialog::selectApplication);
    connect(appName, &QLineEdit::textChanged, this, &CoreDialog::appChanged);
    connect(deleteButton, &QPushButton::clicked, this, &CoreDialog::deleteItems);
    auto *deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), cores);
    // With the window as its context the key also works while the focus is on another widget of
    // the dialog, such as a button.
    deleteKey->setContext(Qt::WindowShortcut);
    connect(deleteKey, &QShortcut::activated, this, &CoreDialog::deleteItems);
    connect(cores, &QListWidget::itemSelectionChanged, this, &CoreDialog::selectionChanged);
    // Nothing has been selected so far, so the signal has not fired; this call gives the Remove
    // button its disabled state.
    selectionChanged();
}

QPushButton *CoreDialog::okButton() const
{
    return buttonBox_->button(QDialogButtonBox::Ok);
}

void CoreDialog::setApplication(const QString &path)
{
    // A path that differs from the present text runs appChanged(), just as typing does. It does
    // not run checkApplication(), so no warning box appears.
    appName->setText(path);
}

void CoreDialog::setCores(const QStringList &files)
{
    // An empty `files` leaves the list empty and OK disabled.
    cores->clear();
    addCores(files);
}

void CoreDialog::addCores(const QStringList &files)
{
    // Skips empty names and names already listed: "a", "a" and "" add one row. Only the text is
    // compared, so two spellings of one file's path both stay.
    for (const QString &file : files)
        if (!file.isEmpty() && cores->findItems(file, Qt::MatchExactly).isEmpty())
            cores->addItem(file);
    enableOkForRows();
}

QStringList CoreDialog::coreFiles() const
{
    QStringList files;
    for (int row = 0; row < cores->count(); ++row)
        files << cores->item(row)->text();
    return files;
}

void CoreDialog::enableOkForRows()
{
    okButton()->setEnabled(cores->count() > 0);
}

void CoreDialog::appChanged(const QString &text)
{
    // Runs at each change of the text and asks the portal about the file each time. An existing
    // file alone is not enough, as there must be a core file to open as well.
    okButton()->setEnabled(coreFileInfo(text).exists && cores->count() > 0);
}

void CoreDialog::selectionChanged()
{
    deleteButton->setEnabled(!cores->selectedItems().isEmpty());
}

void CoreDialog::deleteItems()
{
    // Deleting an item also takes it out of its list widget. selectedItems() returns a list of its
    // own, so the loop is not disturbed by the rows that vanish.
    qDeleteAll(cores->selectedItems());
    enableOkForRows();
}

void CoreDialog::selectCores()
{
    // Browsing starts beside the first listed core file, or with no set folder while the list is
    // empty.
    const QString folder = cores->count() > 0 ? coreStartFolder(cores->item(0)->text()) : QString();
    addCores(FileDialog::getRemoteOpenFileNames(this, tr("Choose Core Files"), folder, QString(), nullptr,
                                                QFileDialog::Options()));
}

void CoreDialog::selectApplication()
{
    const QString start = appName->text().isEmpty() ? QString() : coreStartFolder(appName->text());
    const QString chosen =
        FileDialog::getRemoteExecutableFileName(this, tr("Choose Application"), start, QFileDialog::Options());
    // No choice made: the name in the field stays as it was.
    if (chosen.isEmpty())
        return;
    // The field has to be set first, because checkApplication() reads the path from there. Its
    // warning does not undo the choice.
    appName->setText(chosen);
    checkApplication();
}

void CoreDialog::checkApplication()
{
    const QString path = appName->text();
    // A path equal to the current folder gets no warning, though it is a directory.
    if (path == coreFileInfo(QStringLiteral(".")).absoluteFilePath)
        return;
    const RemoteFileInfo info = coreFileInfo(path);
    QString warning;
    if (!info.exists) {
        // While a remote connection is up, a file that is not found is passed over in silence.
        if (!RemoteLaunchManager::isConnected())
            warning = tr("The file \"%1\" does not exist on this machine.\n%2 may be unable to start this "
                         "application unless it exists on the nodes.");
    } else if (info.isDir) {
        // Tested before the execute permission, so that a directory gets a message of its own.
        warning = tr("The file \"%1\" is a directory on this machine.\n%2 may be unable to start this application "
                     "unless it exists as a file on the nodes.");
    } else if (!info.isExecutable) {
        warning = tr("The file \"%1\" is not executable on this machine.\n%2 may be unable to start this "
                     "application unless it exists as a file on the nodes.");
    }
    if (warning.isEmpty())
        return;
    const QString product = MorvaneTool::currentProductName();
    // Both values go in with one arg() call. With two calls in a row, a "%2" inside the path would
    // be taken for the product's place.
    QMessageBox box(QMessageBox::Warning, product, warning.arg(path, product), QMessageBox::Ok, this);
    box.exec();
}

bool CoreDialog::confirmCores(const QStringList &files)
{
    // Fetched once, as the same time stamp serves for all the core files.
    const RemoteFileInfo executable = coreFileInfo(appName->text());
    QStringList missing;
    QStringList older;
    for (const QString &file : files) {
        const RemoteFileInfo info = coreFileInfo(file);
        // A missing file has no time worth comparing, so it lands in one list only. A core file
        // exactly as old as the executable does not count as older.
        if (!info.exists)
            missing << file;
        else if (info.lastModified < executable.lastModified)
            older << file;
    }
    QString message;
    // The names are cut to the first three: with five older files, the last two are not named.
    if (!older.isEmpty())
        message = tr("Some of the core files are older than the chosen executable.\nIf you have changed the program "
                     "since these were generated then they will not work correctly:\n\n")
            + older.mid(0, CoreNamesShown).join(QLatin1String(", "));
    // Replaces the text about older files rather than adding to it, so when both kinds occur the
    // question speaks of the missing ones alone.
    if (!missing.isEmpty())
        message = tr("Some of the core files cannot be found:\n\n") + missing.mid(0, CoreNamesShown).join(QLatin1String(", "));
    // Without a complaint the files are accepted and no box appears.
    if (message.isEmpty())
        return true;
    message += tr("\n\nUse these files anyway?");
    QMessageBox box(QMessageBox::Warning, tr("Open Core Files"), message, QMessageBox::Ok | QMessageBox::Cancel,
                    nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setButtonText(QMessageBox::Ok, tr("Use these anyway"));
    box.setModal(true);
    // Closing the box with Escape counts as Cancel and so as a no.
    return box.exec() == QMessageBox::Ok;
}

void CoreDialog::accept()
{
    const QStringList files = coreFiles();
    // On a no the dialog stays open with its entries, so that the list can be corrected.
    if (!confirmCores(files))
        return;
    // Sends the same list that was confirmed, not a fresh reading of the widget. Directly
    // connected receivers run before the dialog closes.
    emit openCores(appName->text(), files);
    QDialog::accept();
}

void CoreDialog::reject()
{
    QDialog::reject();
}

void CoreDialog::helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/get_started_kyr/opening_core_files.html#open-core-files"));
}

void CoreDialog::setRunning(bool running)
{
    // Disables the whole box, Cancel and Help included. OK's own state is kept apart from this, so
    // enabling the box again does not enable an OK that was disabled for itself.
    buttonBox_->setEnabled(!running);
}

bool CoreDialog::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The executable offered is the last one used: selected, so that
        // typing a name replaces it rather than adding to it.
        appName->setFocus();
        appName->selectAll();
        emit showing();
    }
    else if (event->type() == QEvent::Hide)
        emit hiding();
    // The signals only accompany the event; the base class still has to handle it for the dialog
    // to show and hide properly.
    return QDialog::event(event);
}
