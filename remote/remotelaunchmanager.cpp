#include "remote/remotelaunchmanager.h"
#include "config/sharedhelpers.h"

#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "common/processeventsfor.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "libs/util-gui/filedialog.h"
#include "portal/maybe.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"
#include "protocol/replies/exception.h"
#include "remote/autoterminalwidget.h"
#include "remote/connectingtoremotehostdialog.h"
#include "remote/remoteportal.h"
#include "remote/values/remotelaunchsettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>

#include <unistd.h>

RemoteLaunchManager *RemoteLaunchManager::s_instance = nullptr;

namespace {

// The application's main window, parent of the connecting dialog; null
// while there is none.
bool keepRemoteTerminal()
{
    return envIsEnabled(envSwitchName("KEEP_REMOTE_TERMINAL"));
}

bool remoteLaunchEnabled()
{
    KyrConfig *config = KyrConfig::instance();
    return config && config->remoteLaunchEnabled();
}

RemoteLaunchSettings currentSettings()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->currentRemoteLaunchSettings() : RemoteLaunchSettings();
}

void loadSystemConfig()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->loadSystemConfig();
}

void setRemoteLaunchEnabled(bool on)
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setRemoteLaunchEnabled(on);
}

// Deletes a portal that is no longer installed anywhere, with its standing
// proxies.
void deletePortal(Portal *portal)
{
    if (!portal)
        return;
    portal->deleteObjects();
    delete portal;
}

} // namespace

RemoteLaunchManager *RemoteLaunchManager::instance()
{
    if (!s_instance)
        s_instance = new RemoteLaunchManager;
    return s_instance;
}

RemoteLaunchManager::RemoteLaunchManager()
    : QObject(nullptr)
    , m_hostName(QStringLiteral("localhost"))
{
    qRegisterMetaType<RemoteConnectionState::Enum>("RemoteConnectionState::Enum");
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RemoteLaunchManager::onConnectTimedOut);
}

RemoteLaunchManager::~RemoteLaunchManager()
{
    m_timer.stop();
    delete m_dialog;
    m_dialog = nullptr;
    if (s_instance == this)
        s_instance = nullptr;
}

RemotePortal *RemoteLaunchManager::portal() const
{
    return m_portal.data();
}

bool RemoteLaunchManager::isConnected()
{
    return s_instance && s_instance->m_portal;
}

bool RemoteLaunchManager::isRemote(RemoteLaunchManager *manager)
{
    if (!manager || !manager->m_portal)
        return false;
    return manager->m_portal->tunnelParentPortal() != nullptr || !remoteLaunchEnabled();
}

void RemoteLaunchManager::requestConnect()
{
    QMetaObject::invokeMethod(instance(), &RemoteLaunchManager::doConnect, Qt::QueuedConnection);
}

bool RemoteLaunchManager::settingsDifferFromConnection()
{
    auto *remote = qobject_cast<RemotePortal *>(Portal::instance());
    if (!remoteLaunchEnabled())
        return remote != nullptr;
    if (!remote)
        return true;
    const RemoteLaunchSettings settings = currentSettings();
    // The portal was made with the expanded key path (doConnect).
    const QStringList connection{QStringLiteral("ssh"), settings.hostName, settings.installDirectory,
                                 expandEnvironmentVariables(settings.privateKeyPath), settings.remoteScript};
    const bool same = remote->isSameConnection(connection)
        && settings.alwaysLookForSourceFilesLocally == !Portal::isRemoteActive()
        && remote->keepAliveInterval() == settings.keepAliveInterval;
    return !same;
}

int RemoteLaunchManager::connectionTimeoutMs()
{
    const QByteArray name = envSwitchName("REMOTE_CONNECTION_TIMEOUT");
    bool ok = false;
    const int value = QString::fromLocal8Bit(qgetenv(name.constData())).toInt(&ok, 10);
    return ok ? value : 60000;
}

bool RemoteLaunchManager::argumentsMatchCommandLine(const QStringList &arguments, const QString &commandLine)
{
    return splitArguments(commandLine) == arguments;
}

// --- Connecting -------------------------------------------------------------------

void RemoteLaunchManager::doConnect()
{
    RemotePortal *portal = nullptr;
    if (remoteLaunchEnabled()) {
        const RemoteLaunchSettings settings = currentSettings();
        portal = new RemotePortal(settings.hostName, settings.installDirectory,
                                  expandEnvironmentVariables(settings.privateKeyPath), settings.remoteScript,
                                  QStringList(QStringLiteral("-C")));
        portal->setKeepAliveInterval(settings.keepAliveInterval);
    }
    setPortal(portal, true);
}

bool RemoteLaunchManager::setPortal(RemotePortal *portal, bool notify)
{
    m_cancelled = false;
    if (notify)
        setConnectionState(RemoteConnectionState::AboutToChange);

    if (!portal) {
        Portal::resetToLocalPortal(true);
        FileDialog::setSourcesLocal(true);
        FileDialog::setAllFilesLocal(true);
        m_portal = nullptr;
        loadSystemConfig();
        setConnectionState(RemoteConnectionState::Changed);
        return false;
    }

    bool deleteOld = true;
    if (m_portal == portal) {
        deleteOld = false; // installing the installed portal again
    } else if (m_portal && m_portal.data() == portal->tunnelParentPortal()) {
        // The tunnel runs through the old portal: keep it alive.
        disconnect(m_portal.data(), nullptr, this, nullptr);
        deleteOld = false;
    }

    m_hostName = portal->hostName();
    m_portal = portal;
    connect(portal, &QObject::destroyed, this, &RemoteLaunchManager::resetTerminal, Qt::UniqueConnection);
    Portal::setRemotePortal(portal, deleteOld);

    FileDialog::setAllFilesLocal(false);
    KyrConfig *config = KyrConfig::instance();
    const bool localSources = config && config->useLocalSourceFiles();
    Portal::setUseLocalPortal(localSources);
    FileDialog::setSourcesLocal(localSources);

    connect(portal, &RemotePortal::connectionSucceeded, this, &RemoteLaunchManager::onConnectSuccess,
            Qt::QueuedConnection);
    connect(portal, &RemotePortal::connectionFailed, this, &RemoteLaunchManager::onConnectFailure,
            Qt::QueuedConnection);

    showConnectingDialog(portal);
    timerStart();
    portal->setProxyThroughLogin(currentSettings().proxyThroughLoginNode);
    return portal->startConnection();
}

void RemoteLaunchManager::showConnectingDialog(RemotePortal *portal)
{
    // A dialog left from an earlier attempt (kept by KEEP_REMOTE_TERMINAL,
    // or one whose outcome was never confirmed) gives way to the new one.
    if (m_dialog) {
        ConnectingToRemoteHostDialog *old = m_dialog;
        m_dialog = nullptr;
        old->hide();
        old->deleteLater();
    }

    m_dialog = new ConnectingToRemoteHostDialog(m_hostName, topLevelMainWindow());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setWindowFlags((m_dialog->windowFlags() & ~Qt::WindowCloseButtonHint) | Qt::CustomizeWindowHint);
    m_dialog->showTerminalOf(portal);

    connect(m_dialog->cancelButton(), &QPushButton::clicked, this, &RemoteLaunchManager::cancelButtonPressed);
    connect(m_dialog->terminalWidget(), &AutoTerminalWidget::newPrompt, this, &RemoteLaunchManager::timerStop);
    connect(m_dialog->terminalWidget(), &AutoTerminalWidget::returnPressed, this,
            &RemoteLaunchManager::timerStart);
    m_dialog->show();
}

void RemoteLaunchManager::timerStart()
{
    m_timer.setSingleShot(true);
    m_timer.start(connectionTimeoutMs());
}

void RemoteLaunchManager::timerStop()
{
    m_timer.stop();
}

void RemoteLaunchManager::onConnectTimedOut()
{
    if (!m_cancelled)
        onConnectFailure(QStringLiteral("Connection Timed Out"));
}

void RemoteLaunchManager::disconnectStartSignals()
{
    if (!m_portal)
        return;
    // The portal's destruction still detaches its terminal from the dialog
    // that shows it (resetTerminal stays connected).
    disconnect(m_portal.data(), &RemotePortal::connectionSucceeded, this, &RemoteLaunchManager::onConnectSuccess);
    disconnect(m_portal.data(), &RemotePortal::connectionFailed, this, &RemoteLaunchManager::onConnectFailure);
}

void RemoteLaunchManager::cancelWaitingRequests()
{
    // A request of the portal may be waiting on the stack below us (this
    // runs from the user's click or a timer inside that wait): end it, so
    // that the portal can later be deleted safely.
    if (m_portal && m_portal->isWaiting())
        m_portal->cancelPendingRequests();
}

void RemoteLaunchManager::onConnectSuccess()
{
    if (m_cancelled)
        return;
    m_requestFile.clear();
    timerStop();
    RemotePortal *portal = m_portal.data();
    if (!portal)
        return;
    disconnectStartSignals();
    disconnect(portal, &QObject::destroyed, this, &RemoteLaunchManager::resetTerminal);

    if (isRemote(this)) {
        const QStringList arguments = portal->takeReverseConnectArgs();
        const QString approved = m_approvedCommandLine;
        m_approvedCommandLine.clear();
        if (!argumentsMatchCommandLine(arguments, approved)) {
            argumentError(tr("The reverse connection asks for the command line \"%1\", which differs from "
                             "the accepted request's command line \"%2\". The connection is refused.")
                              .arg(joinArguments(arguments), approved));
            return;
        }

        SystemInfo info;
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<SystemInfo> far = utils->getSystemInfo();
            if (far.isValid())
                info = far.value();
        }
        if (MorvaneTool *tool = MorvaneTool::current()) {
            const QString error = tool->parseArguments(arguments, info.defaultMode());
            if (!error.isEmpty()) {
                argumentError(error);
                return;
            }
        }
        if (ArgParser *parser = ArgParser::instance()) {
            if (parser->isSet(QStringLiteral("system-config")))
                portal->systemConfig = parser->value(QStringLiteral("system-config"));
        }
        loadSystemConfig();
        if (!emit applyReverseConnectArgs())
            return;
    } else {
        loadSystemConfig();
    }

    connect(portal, &RemotePortal::reportException, this, &RemoteLaunchManager::reportException);
    connect(portal, &Portal::connectionLost, this, &RemoteLaunchManager::onConnectionLost, Qt::QueuedConnection);

    if (keepRemoteTerminal() && m_dialog) {
        connect(portal, &QObject::destroyed, this, &RemoteLaunchManager::resetTerminal, Qt::UniqueConnection);
        m_dialog->showSuccess();
        connect(m_dialog->buttonBox(), &QDialogButtonBox::accepted, this, &RemoteLaunchManager::okButtonPressed,
                Qt::UniqueConnection);
    } else if (m_dialog) {
        ConnectingToRemoteHostDialog *dialog = m_dialog;
        m_dialog = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
    setConnectionState(RemoteConnectionState::Changed);
}

void RemoteLaunchManager::onConnectFailure(const QString &reason)
{
    if (m_cancelled)
        return;
    timerStop();
    disconnectStartSignals();
    cancelWaitingRequests();
    if (m_dialog) {
        m_dialog->setOfferDiscard(!m_requestFile.isEmpty());
        m_dialog->showFailure(reason);
        connect(m_dialog->buttonBox(), &QDialogButtonBox::accepted, this, &RemoteLaunchManager::okButtonPressed,
                Qt::UniqueConnection);
    }
}

void RemoteLaunchManager::argumentError(const QString &errorMsg)
{
    onConnectFailure(tr("Argument error: %1").arg(errorMsg));
    if (m_portal) {
        if (PortalUtils *utils = m_portal->portalUtils())
            utils->printToStdErr(errorMsg + QLatin1Char('\n'));
    }
}

void RemoteLaunchManager::cancelButtonPressed()
{
    timerStop();
    m_cancelled = true;
    disconnectStartSignals();
    if (m_dialog) {
        m_dialog->setOfferDiscard(!m_requestFile.isEmpty());
        m_dialog->showCancelled();
        connect(m_dialog->buttonBox(), &QDialogButtonBox::accepted, this, &RemoteLaunchManager::okButtonPressed,
                Qt::UniqueConnection);
    }
    cancelWaitingRequests();
}

void RemoteLaunchManager::okButtonPressed()
{
    if (m_dialog && m_dialog->isDiscardRequested() && !m_requestFile.isEmpty()) {
        if (Portal *root = Portal::instance()->parentPortal())
            root->removeFile(m_requestFile);
    }
    m_requestFile.clear();
    if (m_dialog) {
        // Runs from the dialog's own button box: delete it once that
        // emission is over.
        ConnectingToRemoteHostDialog *dialog = m_dialog;
        m_dialog = nullptr;
        dialog->accept();
        dialog->deleteLater();
    }
    onConnectionLost();
    goBack(true);
}

// --- Losing, going back, turning off ------------------------------------------------

void RemoteLaunchManager::onConnectionLost()
{
    QMetaObject::invokeMethod(this, &RemoteLaunchManager::onConnectionLost0, Qt::QueuedConnection);
}

void RemoteLaunchManager::onConnectionLost0()
{
    if (m_portal) {
        disconnect(m_portal.data(), &RemotePortal::reportException, this, &RemoteLaunchManager::reportException);
        disconnect(m_portal.data(), &Portal::connectionLost, this, &RemoteLaunchManager::onConnectionLost);
    }
    resetTerminal();
    setConnectionState(RemoteConnectionState::Failed);
}

void RemoteLaunchManager::goBack(bool queued)
{
    if (queued) {
        QMetaObject::invokeMethod(this, [this] { goBack(false); }, Qt::QueuedConnection);
        return;
    }
    setConnectionState(RemoteConnectionState::AboutToChange);

    Portal *ancestor = m_portal ? m_portal->tunnelParentPortal() : nullptr;
    while (ancestor) {
        if (ancestor->isConnected()) {
            if (auto *remote = qobject_cast<RemotePortal *>(ancestor)) {
                setPortal(remote, false);
                return;
            }
        }
        Portal *next = ancestor->tunnelParentPortal();
        if (m_portal) {
            Portal::setRemotePortal(nullptr, true);
            m_portal = nullptr;
        }
        deletePortal(ancestor);
        ancestor = next;
    }

    setRemoteLaunchEnabled(false);
    setPortal(nullptr, false);
}

void RemoteLaunchManager::turnOff()
{
    if (!m_portal)
        return;
    setRemoteLaunchEnabled(false);
    Portal *parent = m_portal->tunnelParentPortal();
    setConnectionState(RemoteConnectionState::AboutToChange);
    Portal::setRemotePortal(nullptr, true);
    m_portal = nullptr;
    while (parent) {
        Portal *next = parent->tunnelParentPortal();
        deletePortal(parent);
        parent = next;
    }
    loadSystemConfig();
    setConnectionState(RemoteConnectionState::Changed);
}

// --- Reverse connect -------------------------------------------------------------------

void RemoteLaunchManager::doForward(const ReverseConnectRequest &request, bool pending)
{
    m_requestFile = request.connection().requestFile;
    m_approvedCommandLine = request.commandLine();
    if (pending) {
        m_pendingForward = request;
        return;
    }
    Portal *tunnel = Portal::instance()->createTunnelPortal(request);
    auto *remote = qobject_cast<RemotePortal *>(tunnel);
    if (tunnel && !remote)
        deletePortal(tunnel);
    setPortal(remote, true);
}

bool RemoteLaunchManager::doPendingForward(bool queued)
{
    if (!m_pendingForward.connection().isUsable())
        return false;
    if (queued) {
        QMetaObject::invokeMethod(this, [this] { doPendingForward(false); }, Qt::QueuedConnection);
        return true;
    }
    if (isProcessingEventsFor()) {
        deferUntilEventsProcessed(this, "doPendingForward");
        return true;
    }
    const ReverseConnectRequest request = m_pendingForward;
    m_pendingForward = ReverseConnectRequest();
    doForward(request, false);
    return true;
}

// --- State -------------------------------------------------------------------------

void RemoteLaunchManager::setConnectionState(RemoteConnectionState::Enum state)
{
    switch (state) {
    case RemoteConnectionState::AboutToChange:
        if (Portal::instance()->objectsInitialised()) {
            if (KyrConfig *config = KyrConfig::instance())
                config->saveSystemConfig();
        }
        emit connectionAboutToChange();
        break;
    case RemoteConnectionState::Changed:
        emit connectionChanged();
        break;
    case RemoteConnectionState::Failed:
        emit connectionFailed();
        break;
    }
    emit connectionStateChanged(state);
}

void RemoteLaunchManager::resetTerminal()
{
    if (m_dialog)
        m_dialog->terminalWidget()->setTerminal(nullptr);
}

bool reexecProgram()
{
    const QString path = QDir(ProductPaths::instance()->libexecDirectory()).filePath(QStringLiteral("corveth.bin"));
    QByteArray program = QFile::encodeName(path);
    char *argv[] = {program.data(), nullptr};
    ::execv(program.constData(), argv);
    return false;
}

#include "moc_remotelaunchmanager.cpp"
