// The collaborators the main GUI creates and connects while the window is
// built: the project files index and its dock, the --jump-to handling, the
// version control manager, the remote-launch logic and manager, the run
// dialog, the options dialog, the configuration import, and the status-bar
// displays of the connected system and the background work.

#include "gui/maingui.h"

#include "config/configfiledescriptor.h"
#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "gui/dialogowner.h"
#include "gui/featuredockwidget.h"
#include "gui/mainguiservices.h"
#include "gui/messageboxes.h"
#include "gui/optionsdialogwiring.h"
#include "gui/positionstring.h"
#include "gui/rundialog.h"
#include "gui/welcomepage.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portal.h"
#include "remote/remotelaunchuilogic.h"
#include "remote/remoteportal.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>

namespace {

// A --jump-to value names a file position ("FILE:LINE[:COLUMN]", fields
// escaped as in every position text) or a function (no field separator).
struct JumpToValue
{
    QString file;
    QString function;
    int line = 0;
    int column = 0;
};

JumpToValue parseJumpToValue(const QString &text)
{
    const PositionString read(text);
    const Position &position = read.position();
    JumpToValue value;
    if (!isPositionText(text)) {
        value.function = text.trimmed();
        return value;
    }
    if (!read.isValid())
        return value;  // names no file: reported as invalid
    value.file = position.file.filePath();
    value.line = position.line;
    value.column = std::max(0, position.column);
    return value;
}

} // namespace

QStringList MainGUI::sourceDirectoriesFromArguments(const QStringList &values)
{
    QStringList directories;
    for (const QString &value : values) {
        if (QDir::isRelativePath(value)) {
            qWarning("Warning: '%s' is not an absolute path", value.toLocal8Bit().constData());
            continue;
        }
        if (!directories.contains(value))
            directories.append(value);
    }
    return directories;
}

void MainGUI::createProjectFilesIndex()
{
    QStringList directories;
    auto *interactive = dynamic_cast<InteractiveToolArgParser *>(m_parser);
    if (interactive)
        directories = sourceDirectoriesFromArguments(interactive->sourceDirectories());
    mProjectFilesIndex = new ProjectFilesIndex(this, directories);
    connect(mProjectFilesIndex, &ProjectFilesIndex::autoSaveSession, this, &MainGUI::autoSaveSession);
    if (!m_parser || !m_parser->isJumpTo())
        return;
    mJumpToValue = m_parser->value(QStringLiteral("jump-to"));
    if (!parseJumpToValue(mJumpToValue).function.isEmpty())
        connect(mProjectFilesIndex, &ProjectFilesIndex::loadTagsIndexFinished, this, &MainGUI::loadTagsIndexFinished);
    else
        connect(mProjectFilesIndex, &ProjectFilesIndex::rebuildIndexFinished, this, &MainGUI::rebuildIndexFinished);
}

void MainGUI::loadTagsIndexFinished()
{
    const JumpToValue value = parseJumpToValue(mJumpToValue);
    if (mProjectFiles && mProjectFiles->findFileOrFunctionDialog()) {
        FindFileOrFunction *find = mProjectFiles->findFileOrFunctionDialog();
        find->setSearchText(value.function);
        find->show();
        QMetaObject::invokeMethod(find, &FindFileOrFunction::search, Qt::QueuedConnection);
    }
    disconnect(mProjectFilesIndex, &ProjectFilesIndex::loadTagsIndexFinished, this, &MainGUI::loadTagsIndexFinished);
}

void MainGUI::rebuildIndexFinished()
{
    const JumpToValue value = parseJumpToValue(mJumpToValue);
    if (!value.file.isEmpty()) {
        const QString local = mProjectFilesIndex->findLocalPath(value.file, false, true);
        jumpTo(local.isEmpty() ? value.file : local, value.line, value.column, true);
    } else {
        reportInvalidJumpTo(mJumpToValue);
    }
    disconnect(mProjectFilesIndex, &ProjectFilesIndex::rebuildIndexFinished, this, &MainGUI::rebuildIndexFinished);
}

ProjectFiles *MainGUI::createProjectFilesPane(QWidget *parent)
{
    return new ProjectFiles(parent);
}

void MainGUI::createProjectFilesDock()
{
    auto *dock = new FeatureDockWidget(mainWindow());
    dock->setWindowTitle(tr("Project Files"));
    dock->setWhatsThis(tr("Project Files"));
    dock->setObjectName(QStringLiteral("ProjectFilesDockWidget"));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setEnabled(true);
    mProjectFilesDock = dock;
    mProjectFiles = createProjectFilesPane(dock);
    mProjectFiles->createWidgets();
    mProjectFiles->setProjectFilesIndex(mProjectFilesIndex);
    dock->setWidget(mProjectFiles);
    addDock(Qt::LeftDockWidgetArea, dock);

    connect(mProjectFiles, &ProjectFiles::requestJumpTo, this,
            [this](const QString &file, int line) { jumpTo(file, line); });
    connect(mProjectFiles, &ProjectFiles::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    if (mEditorManager)
        connect(mEditorManager, &EditorManager::editorChanged, this, &MainGUI::selectFileForCodeDoc);
    mProjectFilesSearchShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), mainWindow());
    mProjectFilesSearchShortcut->setContext(Qt::WindowShortcut);
    connect(mProjectFilesSearchShortcut, &QShortcut::activated, mProjectFiles, &ProjectFiles::focusOnSearchBox);
    connect(this, &MainGUI::sessionTerminating, mProjectFiles, &ProjectFiles::clearSearchText);
}

version_control::Manager *MainGUI::createVersionControlManager()
{
    return new version_control::Manager(Portal::activePortal(), this, mainWindow());
}

void MainGUI::setupVersionControl()
{
    mVersionControlManager = createVersionControlManager();
    if (!mVersionControlManager)
        return;
    connect(mVersionControlManager, &version_control::Manager::requestLocalPathToEntryPointFile, this,
            &MainGUI::provideEntryPoint);
    connect(this, &MainGUI::sessionTerminated, mVersionControlManager, &version_control::Manager::clearCaches);
    connect(this, &MainGUI::editingAllowed, mVersionControlManager, &version_control::Manager::updateActionsEnabled);
    connect(mVersionControlManager, &version_control::Manager::requestPromptSaveAllUnsavedChanges, this,
            &MainGUI::onSaveAllUnsavedChangesRequested);
    mVersionControlManager->updateActionsEnabled(isSessionActive());
}

void MainGUI::createRemoteLaunchUiLogic()
{
    mRemoteLaunchUiLogic = new RemoteLaunchUiLogic(this);
    mRemoteLaunchUiLogic->setPortal(Portal::instance());
    connect(mRemoteLaunchUiLogic, &RemoteLaunchUiLogic::configureClicked, this, &MainGUI::showRemoteLaunchOptions);
    connect(mRemoteLaunchUiLogic, &RemoteLaunchUiLogic::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
}

void MainGUI::connectRemoteLaunchManager()
{
    RemoteLaunchManager *manager = RemoteLaunchManager::instance();
    connect(manager, &RemoteLaunchManager::reportException, this, &MainGUI::reportException);
    connect(manager, &RemoteLaunchManager::connectionStateChanged, this, &MainGUI::updateOnConnectionStateChanged);
    connect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this, &MainGUI::applyReverseConnectArgs);
    updateRemoteFileDialogDefaults();
}

void MainGUI::createConnectedToLabel()
{
    mConnectedToLabel = new QLabel(mainWindow());
    mConnectedToLabel->setObjectName(QStringLiteral("ConnectedToLabel"));
    mConnectedToLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mainWindow()->statusBar()->addPermanentWidget(mConnectedToLabel);
    mConnectedToLabel->hide();
    connect(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionChanged, this,
            &MainGUI::updateConnectedToDisplay);
}

void MainGUI::updateConnectedToDisplay()
{
    if (!mConnectedToLabel)
        return;
    auto *remote = dynamic_cast<RemotePortal *>(Portal::instance());
    if (remote) {
        mConnectedToLabel->setText(QStringLiteral("Connected to: %1").arg(remote->hostName()));
        mConnectedToLabel->show();
    } else {
        mConnectedToLabel->clear();
        mConnectedToLabel->hide();
    }
}

void MainGUI::updateBackgroundWorkStatus()
{
    if (!mIdleLabel || !mIdleLabel->isEnabled())
        return;
    MainGUIServices *shared = services();
    const QString status = shared ? shared->backgroundStatusText() : QString();
    mIdleLabel->setText(status.isNull() ? tr("Ready") : status);
}

void MainGUI::createRunDialogAndConnect()
{
    RunDialog *dialog = createRunDialog(mainWindow());
    mRunDialog = dialog;
    if (!dialog)
        return;
    dialog->readConfig();
    connect(this, &MainGUI::sessionTerminated, dialog, &RunDialog::setRunningFalse);
    connect(this, &MainGUI::sessionInitiating, dialog, &RunDialog::disable);
    connect(this, &MainGUI::sessionInitiating, dialog, &QDialog::accept);
    if (mWelcomePage)
        connect(dialog, &RunDialog::showing, mWelcomePage, &WelcomePage::disableButtons);
    if (mRemoteLaunchUiLogic) {
        connect(dialog, &RunDialog::showing, mRemoteLaunchUiLogic, &RemoteLaunchUiLogic::disableReverseConnect);
        connect(dialog, &QDialog::rejected, mRemoteLaunchUiLogic, &RemoteLaunchUiLogic::enableReverseConnect);
    }
    connect(dialog, &RunDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(dialog, &QDialog::rejected, this, &MainGUI::runDialogRejected);
}

void MainGUI::runDialogRejected()
{
    KyrConfig *config = KyrConfig::instance();
    if (config && config->launchConfig().expressLaunchMode()) {
        QCoreApplication::quit();
        return;
    }
    if (mWelcomePage)
        mWelcomePage->enableButtons();
}

void MainGUI::tellSettingsNotSaved(const QString &problems)
{
    // Not modal: whatever saved (Options, a session's start) goes on.
    showWarningBox(mainWindow(), tr("Settings Not Saved"),
                   tr("The settings cannot be saved:\n\n%1\n\nChanged settings apply until the program ends.")
                       .arg(problems));
}

OptionsDialog *MainGUI::optionsDialog()
{
    if (!mOptionsDialog) {
        mOptionsDialog = createOptionsDialog(mainWindow());
        wireOptionsDialog(mOptionsDialog);
        if (mOptionsDialog)
            connect(mOptionsDialog, &OptionsDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    }
    return mOptionsDialog;
}

void MainGUI::showOptions(int page, QWidget *opener)
{
    OptionsDialog *dialog = optionsDialog();
    if (!dialog)
        return;
    DialogOwner::belongTo(dialog, opener);
    dialog->setCurrentValues();
    dialog->show();
    dialog->raise();
    dialog->selectPageIndex(page);
}

void MainGUI::showEditorOptions()
{
    showOptions(0);
    if (mOptionsDialog)
        mOptionsDialog->showEditorPage();
}

void MainGUI::onImportConfigClicked()
{
    const QString filter = tr("System Configuration Files (*.%1);;User Configuration Files (*.%2);;Old Kyr "
                              "Configuration Files (*.kyr)")
                               .arg(QFileInfo(QStringLiteral("system.config")).suffix(),
                                    QFileInfo(QStringLiteral("user.config")).suffix());
    KyrConfig *config = KyrConfig::instance();
    const QString start = config ? config->systemDescriptor().path : QString();
    const QString path = FileDialog::getRemoteOpenFileName(mainWindow(), tr("Load Configuration File"), start, filter);
    if (path.isEmpty() || !config)
        return;
    QString problem;
    QStringList unknown;
    if (!config->importFile(path, &problem, &unknown)) {
        QMessageBox::critical(mainWindow(), tr("Import Configuration Failed"),
                              tr("The configuration file \"%1\" could not be imported.").arg(path)
                                  + QLatin1Char('\n') + problem,
                              QMessageBox::Ok);
    } else if (!unknown.isEmpty()) {
        // The rest of the file is imported; the user learns what was not.
        QMessageBox::warning(mainWindow(), tr("Import Configuration"),
                             tr("The configuration file \"%1\" was imported without the entries below, which "
                                "are not recognised.")
                                     .arg(path)
                                 + QLatin1Char('\n') + unknown.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
    }
}
