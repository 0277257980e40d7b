// The checks before a session starts: the command line applied to the
// configuration, a shared directory the nodes can reach, a target program
// that exists and is no script, and a remote system named on the command
// line.

#include "gui/maingui.h"

#include "common/envswitches.h"
#include "common/messagelisteners.h"
#include "common/productpaths.h"
#include "common/syscalls.h"
#include "config/argparser.h"
#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/argumentapplier.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/offlinesupport.h"
#include "gui/mainguiservices.h"
#include "gui/rundialogcalls.h"
#include "gui/reverseconnectoptions.h"
#include "gui/shareddirectorydialog.h"
#include "libs/util-gui/remotefiledialog.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/exception.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchuilogic.h"
#include "remote/values/remotelaunchsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The first problem of the directory as the portal sees it; empty when it
// is a usable directory (or when no directory is given).
QString prelaunchDirectoryProblem(Portal *portal, const QString &directory, const RemoteFileInfo &info)
{
    Q_UNUSED(portal);
    if (directory.isEmpty())
        return QString();
    if (!info.exists)
        return MainGUI::tr("The shared directory '%1' does not exist.").arg(directory);
    if (!info.isReadable)
        return MainGUI::tr("The shared directory '%1' is not readable by you.").arg(directory);
    if (!info.isWritable)
        return MainGUI::tr("The shared directory '%1' is not writable by you.").arg(directory);
    return QString();
}

// A leading home directory becomes "$HOME", else a leading installation
// directory "$MORVANE_CORVETH_PATH".
QString prelaunchPortableDirectory(const QString &directory, const QString &home, const QString &install)
{
    const auto underRoot = [&directory](const QString &root) {
        return !root.isEmpty() && (directory == root || directory.startsWith(root + QLatin1Char('/')));
    };
    if (underRoot(home))
        return QStringLiteral("$HOME") + directory.mid(home.size());
    if (underRoot(install))
        return QStringLiteral("$MORVANE_CORVETH_PATH") + directory.mid(install.size());
    return directory;
}

void prelaunchPrintAndExit(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

// --- The command line ---------------------------------------------------------------

bool MainGUI::applyReverseConnectArgs()
{
    // A reverse-connect request has installed a parser over the command
    // line it brought. That line comes from the cluster: only the options
    // that describe the job are applied, the rest are named and dropped.
    ArgParser *parser = ArgParser::instance();
    if (parser) {
        QStringList ignored;
        const QStringList kept = ReverseConnectOptions::filter(parser->arguments(), *parser, &ignored);
        if (!ignored.isEmpty()) {
            const QString text = ReverseConnectOptions::ignoredText(ignored);
            qWarning("%s", qPrintable(text));
            if (MorvaneTool *tool = MorvaneTool::current()) {
                const QString error = tool->parseArguments(kept, parser->mode());
                if (!error.isEmpty()) {
                    RemoteLaunchManager::instance()->argumentError(error);
                    return false;
                }
            }
            if (parser->isInteractive() && mainWindow())
                QMessageBox::information(mainWindow(),
                                         MorvaneTool::currentProductName(QCoreApplication::applicationName()), text);
        }
    }
    m_parser = ArgParser::instance();
    loadStartupSession();
    if (!applyArguments())
        return false;
    connectToolStartup();
    if (mRunDialog)
        RunDialogCalls::readConfig(mRunDialog);
    return true;
}

bool MainGUI::applyArguments()
{
    KyrConfig *config = KyrConfig::instance();
    if (m_parser && config) {
        // A run without a user that brings no session, configuration file
        // or far system configuration of its own starts from the defaults.
        const bool interactive = m_parser->isInteractive();
        auto *toolParser = qobject_cast<InteractiveToolArgParser *>(m_parser);
        Portal *portal = Portal::instance();
        const bool bare = !interactive && m_parser->sessionFile().isEmpty()
                          && (!toolParser || toolParser->configFile().isEmpty())
                          && (!portal || portal->systemConfig.isEmpty());
        const std::unique_ptr<FrontendApplicationProperties> properties(createApplicationProperties());
        const std::unique_ptr<InteractiveToolArgumentApplier> applier(
            createArgumentApplier(m_parser, config, !interactive, bare, properties.get()));
        if (applier) {
            applier->apply();
            if (applier->hasError()) {
                if (RemoteLaunchManager::isConnected()) {
                    RemoteLaunchManager::instance()->argumentError(applier->errorText());
                    return false;
                }
                std::fprintf(stderr, "%s\n", qPrintable(applier->errorText()));
                std::fflush(stderr);
                std::exit(1);
            }
        }
    }
    // A log named on the command line is the front end's own file, in the
    // folder the name gives, whatever folder the session works in.
    mLogFilePath = m_parser ? m_parser->logFile() : QString();
    if (!mLogFilePath.isEmpty())
        mLogFilePath = QFileInfo(mLogFilePath).absoluteFilePath();
    if (mLogFilePath.isEmpty())
        mLogFilePath = debugLogFilePath("LOG", QStringLiteral("kyr"), QString());
    return true;
}

// --- The shared directory --------------------------------------------------------------

bool MainGUI::checkSharedDirectory(bool forceDialog, bool forceRequired)
{
    KyrConfig *config = KyrConfig::instance();
    Portal *portal = Portal::instance();
    if (!config || !portal)
        return false;
    const bool required =
        (config->launchConfig().isMpiJob() && config->mpiVersionInfo().needsSharedDirectory()) || forceRequired;
    // The directory as the launch reads it.
    QString directory = config->sharedDirectory(true);
    PortalUtils *utils = portal->portalUtils();
    const Maybe<QString> farHome = utils ? utils->homeDir() : Maybe<QString>();
    QString message = prelaunchDirectoryProblem(
        portal, directory, directory.isEmpty() ? RemoteFileInfo() : portal->getFileInfo(directory));
    if (message.isEmpty() && (!directory.isEmpty() || !required) && !forceDialog)
        return true;

    if (!farHome.isValid() || farHome.value().isEmpty())
        return false;
    const QString home = farHome.value();
    if (directory.isEmpty())
        message = tr("No shared directory configured.");
    else if (forceDialog)
        message = tr("The shared directory is not mounted on the nodes.");

    const bool interactive = m_parser && m_parser->isInteractive();
    RemoteFileInfo chosen;
    if (interactive) {
        QString proposal = home;
        while (!message.isEmpty()) {
            SharedDirectoryDialog dialog(mainWindow());
            connect(&dialog, &SharedDirectoryDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
            dialog.setMessage(message);
            dialog.setDirectory(proposal);
            if (dialog.exec() != QDialog::Accepted)
                break;
            directory = dialog.directory();
            if (directory.size() > 1 && directory.endsWith(QLatin1Char('/')))
                directory.chop(1);
            proposal = directory;
            message.clear();
            if (!directory.isEmpty()) {
                // Typed as the user writes it ("~/shared", "$HOME/shared"):
                // checked where the launch will look, named as typed.
                chosen = portal->getFileInfo(KyrConfig::expandSharedDirectory(directory));
                message = prelaunchDirectoryProblem(portal, directory, chosen);
                if (message.isEmpty() && chosen.canonicalFilePath.isEmpty())
                    message = tr("The shared directory '%1' can not be canonicalized.").arg(directory);
            } else if (required) {
                message = tr("No shared directory configured.");
            }
        }
    }

    if (message.isEmpty()) {
        // An empty directory means the home directory. The session file's
        // place (and with it the session cookie's use) stays as configured:
        // accepting the home directory is no reason to stop authenticating
        // the job's connections.
        if (directory.isEmpty()) {
            directory = home;
            chosen = portal->getFileInfo(directory);
        }
        if (!chosen.canonicalFilePath.isEmpty())
            directory = chosen.canonicalFilePath;
        if (utils)
            utils->mkdirp(portal->expandVariables(directory));
        config->setSharedDirectory(prelaunchPortableDirectory(directory, home, portal->installDirectory()));
        config->clearExpandedSharedDirectory();
        return true;
    }

    if (!interactive) {
        const QString file = config->userDescriptor().path;
        message += tr("\n\nTo fix the problem edit the 'shared directory' entry in '%1'.").arg(file);
        message += tr(" Or launch your program with %1 in GUI mode.")
                       .arg(MorvaneTool::currentProductName(QCoreApplication::applicationName()));
        MorvaneTool *tool = MorvaneTool::current();
        message += tr("\n\nIf the file '%1' does not exist, you can create it by starting '%2 --%3'.")
                       .arg(file, tool ? tool->commandName() : QString(), QStringLiteral("clean-config"));
    }
    RunDialogCalls::setRunning(mRunDialog, false);
    Exception error(5045, message);
    emit reportException(&error);
    return false;
}

void MainGUI::maybeCheckSharedDirectory()
{
    if (mSharedDirectoryVerified)
        return;
    mSharedDirectoryVerified = true;
    if (checkSharedDirectory(true, false)) {
        Exception passed(5073, QString());
        emit reportException(&passed);
    }
}

// --- The target program ------------------------------------------------------------------

bool MainGUI::checkTargetApp()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config || config->launchConfig().expressLaunchMode())
        return true;
    QString path = config->applicationPath();
    const QString product = MorvaneTool::currentProductName(QCoreApplication::applicationName());
    if (path.isEmpty() || RemoteLaunchManager::isConnected())
        return true;
    Portal *portal = Portal::instance();
    const RemoteFileInfo info = portal->getFileInfo(path);
    if (!info.exists || !info.isFile) {
        const RemotePathChecker checker = portal->getPathChecker(path);
        if (checker.success()) {
            path = checker.path();
            config->setApplicationPath(path);
        }
    }
    const bool interactive = m_parser && m_parser->isInteractive();
    const auto askStartAnyway = [&](const QString &text) {
        QMessageBox box(QMessageBox::Warning, product, text, QMessageBox::Yes | QMessageBox::No, mainWindow());
        OfflineSupport::autoAnswerDialog(&box, QMessageBox::No, 500);
        return box.exec() == QMessageBox::Yes;
    };
    if (!portal->fileExists(path)) {
        if (!interactive)
            prelaunchPrintAndExit(tr("%2 - target file '%1' does not exist on this machine... exiting").arg(path, product));
        return askStartAnyway(tr("<p>The file \"<tt>%1</tt>\" does not exist on this machine.</p><p>%2 may be "
                                 "unable to start this application unless it exists on the nodes.</p><p>Do you "
                                 "want to start anyway?</p>")
                                  .arg(path.toHtmlEscaped(), product));
    }
    if (isScriptFile(path)) {
        if (!interactive)
            prelaunchPrintAndExit(tr("%2 - target file '%1' is a script... exiting").arg(path, product));
        return askStartAnyway(tr("<p>The file \"<tt>%1</tt>\" looks like a script rather than a binary "
                                 "executable.</p><p>%2 may be unable to start this application.</p><p>Do you want "
                                 "to start anyway?")
                                  .arg(path.toHtmlEscaped(), product));
    }
    return true;
}

// --- The remote system ---------------------------------------------------------------

void MainGUI::connectToRemoteSystemFromCmdLine()
{
    if (!m_parser || m_parser->remoteHost().isEmpty())
        return;
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    RemoteLaunchSettings settings;
    settings.hostName = m_parser->remoteHost();
    settings.keepAliveInterval = -30;
    if (!m_parser->remoteInstallPath().isEmpty())
        settings.installDirectory = m_parser->remoteInstallPath();
    else if (settings.hostName == QLatin1String("localhost"))
        settings.installDirectory = ProductPaths::instance()->installationDirectory();
    settings.remoteScript = m_parser->remoteScript();
    QString systemConfig = m_parser->systemConfigFile();
    if (systemConfig.isEmpty()) {
        if (auto *interactive = qobject_cast<InteractiveToolArgParser *>(m_parser))
            systemConfig = interactive->configFile();
    }
    if (!systemConfig.isEmpty())
        settings.configFilename = systemConfig;
    config->setCurrentRemoteLaunchSettings(settings);
    config->setRemoteLaunchEnabled(true);
    RemoteLaunchManager::requestConnect();
}

void MainGUI::updateRemoteFileDialogDefaults()
{
    Portal *portal = Portal::instance();
    if (!portal)
        return;
    const QStringList words = portal->hostName().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        RemoteFileDialog::setRemotePrefix(words.last() + QLatin1Char(':'));
    PortalUtils *utils = portal->portalUtils();
    if (!utils)
        return;
    const Maybe<QString> working = utils->workingDirectory();
    const Maybe<QString> home = utils->homeDir();
    if (!working.isValid() || !home.isValid())
        return;
    const QString prefix = RemoteFileDialog::remotePrefix();
    RemoteFileDialog::setDefaultWorkingDirectory(prefix + working.value());
    RemoteFileDialog::setRemoteHomeDirectory(prefix + home.value());
}

void MainGUI::showRemoteLaunchOptions()
{
    RemoteConnectionsDialog dialog(mainWindow());
    connect(&dialog, &RemoteConnectionsDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    dialog.exec();
}

void MainGUI::updateOnConnectionStateChanged(RemoteConnectionState::Enum state)
{
    switch (state) {
    case RemoteConnectionState::AboutToChange:
        mPendingSessionText.clear();
        if (mVersionControlManager)
            mVersionControlManager->onPortalAboutToChange();
        if (MainGUIServices *shared = mBuildManager ? services() : nullptr)
            shared->buildManagerPortalAboutToChange(mBuildManager);
        if (mRemoteLaunchUiLogic)
            mRemoteLaunchUiLogic->setPortal(nullptr);
        break;
    case RemoteConnectionState::Changed:
        if (KyrConfig *config = KyrConfig::instance())
            config->clearExpandedSharedDirectory();
        updateRemoteFileDialogDefaults();
        if (mVersionControlManager)
            mVersionControlManager->onPortalChanged(Portal::activePortal());
        if (MainGUIServices *shared = mBuildManager ? services() : nullptr)
            shared->buildManagerPortalChanged(mBuildManager, Portal::activePortal());
        // The run dialog follows the new side: its settings and the
        // plug-ins installed there.
        RunDialogCalls::readConfig(mRunDialog);
        RunDialogCalls::refreshPlugins(mRunDialog);
        if (mRemoteLaunchUiLogic)
            mRemoteLaunchUiLogic->setPortal(Portal::instance());
        break;
    case RemoteConnectionState::Failed:
        disconnect(this, &MainGUI::toolStartupOnce, nullptr, nullptr);
        break;
    }
}
