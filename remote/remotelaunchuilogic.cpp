#include "remote/remotelaunchuilogic.h"

#include "common/envswitches.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "portal/portal.h"
#include "portal/sessionlaunch.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remoteportal.h"
#include "remote/values/remotelaunchsettings.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

const char *const RemoteLaunchUiLogic::helpPage =
    "tavik_corveth/connecting_to_a_remote_system/reverse_connect.html#reverse-connect";

namespace {

MorvaneTool *registeredTool(const QString &name)
{
    const QList<MorvaneTool *> tools = MorvaneTool::allTools();
    for (MorvaneTool *tool : tools) {
        if (tool->toolName() == name)
            return tool;
    }
    return nullptr;
}

} // namespace

RemoteLaunchUiLogic::RemoteLaunchUiLogic(QObject *parent)
    : QObject(parent)
{
    if (KyrConfig *config = KyrConfig::instance()) {
        config->connectChanged(ConfigKeys::remoteLaunchSettings, this, &RemoteLaunchUiLogic::update);
        config->connectChanged(ConfigKeys::remoteLaunchEnabled, this, &RemoteLaunchUiLogic::update);
    }
    // A request accepted for the other tool switched to this one: its
    // forward runs once the switch is done.
    RemoteLaunchManager *manager = RemoteLaunchManager::instance();
    if (manager->hasPendingForward())
        manager->doPendingForward(true);
}

RemoteLaunchUiLogic::~RemoteLaunchUiLogic() = default;

bool RemoteLaunchUiLogic::isForwarded(Portal *portal)
{
    auto *remote = qobject_cast<RemotePortal *>(portal);
    if (!remote)
        return false;
    KyrConfig *config = KyrConfig::instance();
    return remote->tunnelParentPortal() != nullptr || !(config && config->remoteLaunchEnabled());
}

void RemoteLaunchUiLogic::setPortal(Portal *portal)
{
    if (m_portal)
        setReverseConnectEnabled(false);
    m_portal = portal;
    if (portal)
        setReverseConnectEnabled(true);
    update();
}

void RemoteLaunchUiLogic::update()
{
    m_items.clear();
    m_itemIndexByRole.clear();
    int current = 0;

    Portal *portal = m_portal.data();
    auto *remote = qobject_cast<RemotePortal *>(portal);
    const bool forwarded = isForwarded(portal);
    KyrConfig *config = KyrConfig::instance();

    m_itemIndexByRole.insert(Off, m_items.size());
    m_items << tr("Off");

    if (remote && remote->tunnelParentPortal()) {
        m_itemIndexByRole.insert(GoBack, m_items.size());
        m_items << tr("Go back to %1").arg(remote->tunnelParentPortal()->hostName());
    }
    if (!forwarded) {
        m_itemIndexByRole.insert(Configure, m_items.size());
        m_items << tr("Configure...");
    }

    const QList<RemoteLaunchSettings> connections =
        config ? config->remoteLaunchSettings() : QList<RemoteLaunchSettings>();
    QStringList names;
    for (const RemoteLaunchSettings &entry : connections)
        names << entry.displayName();

    if (forwarded) {
        m_items << QString();
        current = m_items.size();
        m_items << portal->hostName();
    } else if (!names.isEmpty()) {
        m_items << QString();
        const int first = m_items.size();
        m_itemIndexByRole.insert(FirstConnection, first);
        m_items << names;
        if (config && config->remoteLaunchEnabled()) {
            const int id = config->currentRemoteLaunchSettings().id;
            for (int p = 0; p < connections.size(); ++p) {
                if (connections.at(p).id == id) {
                    current = first + p;
                    break;
                }
            }
        }
        m_itemIndexByRole.insert(EndOfConnections, m_items.size());
    }

    m_itemIndexByRole.insert(Current, current);
    emit changed();
}

void RemoteLaunchUiLogic::clicked(int itemIndex)
{
    if (itemIndex < 0)
        return;
    if (itemIndex == itemIndexOf(Off)) {
        RemoteLaunchManager::instance()->turnOff();
        return;
    }
    if (itemIndex == itemIndexOf(GoBack)) {
        RemoteLaunchManager::instance()->goBack(false);
        return;
    }
    if (itemIndex == itemIndexOf(Configure)) {
        emit configureClicked();
        return;
    }
    const int first = itemIndexOf(FirstConnection);
    const int end = itemIndexOf(EndOfConnections);
    if (first >= 0 && itemIndex >= first && itemIndex < end) {
        KyrConfig *config = KyrConfig::instance();
        if (!config)
            return;
        const QList<RemoteLaunchSettings> connections = config->remoteLaunchSettings();
        const int position = itemIndex - first;
        if (position >= connections.size())
            return;
        const RemoteLaunchSettings entry = connections.at(position);
        config->setCurrentRemoteLaunchSettings(entry);
        config->setRemoteLaunchEnabled(true);
        if (RemoteLaunchManager::settingsDifferFromConnection())
            RemoteLaunchManager::requestConnect();
    }
}

void RemoteLaunchUiLogic::setReverseConnectEnabled(bool enable)
{
    ArgParser *parser = ArgParser::instance();
    if (parser && !parser->isInteractive())
        return;
    if (enable == m_reverseConnectEnabled)
        return;
    m_pendingRequests.clear();

    if (Portal *portal = m_portal.data()) {
        if (SessionLaunch *service = portal->sessionLaunch()) {
            if (enable) {
                connect(service, &SessionLaunch::reverseConnectionsAvailable, this,
                        &RemoteLaunchUiLogic::onReverseConnectionsAvailable, Qt::UniqueConnection);
                if (!isForwarded(portal) || envIsEnabled(envSwitchName("ENABLE_UNLIMITED_FORWARDING")))
                    service->setReverseConnectEnabled(true);
            } else {
                disconnect(service, &SessionLaunch::reverseConnectionsAvailable, this,
                           &RemoteLaunchUiLogic::onReverseConnectionsAvailable);
                service->setReverseConnectEnabled(false);
            }
        }
    }
    m_reverseConnectEnabled = enable;
}

void RemoteLaunchUiLogic::onReverseConnectionsAvailable(const ReverseConnectRequestList &list)
{
    m_pendingRequests = list;
    showReverseConnectRequests();
}

void RemoteLaunchUiLogic::showReverseConnectRequests()
{
    if (!m_reverseConnectEnabled)
        return;
    if (isModalDialogActive()) {
        QTimer::singleShot(1000, this, &RemoteLaunchUiLogic::showReverseConnectRequests);
        return;
    }
    const ReverseConnectRequestList requests = m_pendingRequests;
    m_pendingRequests.clear();
    for (const ReverseConnectRequest &request : requests) {
        if (handleRequest(request))
            break;
    }
}

QString RemoteLaunchUiLogic::statusText(const ReverseConnectRequest &request)
{
    switch (request.status()) {
    case ReverseConnectRequest::OpenFailed:
        return tr("The Reverse Connect request file can not be accessed.\n\nYou might need to delete the file "
                  "manually in order to prevent the same error from happening in the future again.");
    case ReverseConnectRequest::Malformed:
        return tr("The Reverse Connect request file has an invalid format.");
    case ReverseConnectRequest::VersionMismatch:
        return tr("The Reverse Connect request file has incompatible version '%1'.").arg(request.commandLine());
    case ReverseConnectRequest::UnknownTool:
        return tr("The Reverse Connect request file has invalid tool '%1'.").arg(request.tool());
    case ReverseConnectRequest::InvalidConnection:
        return tr("The Reverse Connect request file has invalid connection data.");
    default:
        return QString();
    }
}

QString RemoteLaunchUiLogic::requestText(const ReverseConnectRequest &request, MorvaneTool *tool)
{
    if (request.status() == ReverseConnectRequest::Complete) {
        QString text = tr("A new Reverse Connect request is available from %1 for %2.")
                           .arg(request.connection().arguments.value(0), tool ? tool->productName() : QString());
        if (!request.commandLine().isEmpty())
            text += tr("\n\nCommand Line: %1").arg(request.commandLine());
        text += tr("\n\nDo you want to accept this request?");
        return text;
    }
    return statusText(request) + QStringLiteral("\n\n")
        + tr("File: %1\n\n").arg(request.connection().requestFile)
        + tr("The request is not valid and can only be rejected.");
}

RemoteLaunchUiLogic::RequestBoxButtons RemoteLaunchUiLogic::fillRequestMessageBox(QMessageBox &box,
                                                                                ReverseConnectRequest &request)
{
    if (request.status() == ReverseConnectRequest::Complete && !request.tool().isEmpty()
        && !registeredTool(request.tool()))
        request.setStatus(ReverseConnectRequest::UnknownTool);

    RequestBoxButtons buttons;
    buttons.tool = request.tool().isEmpty() ? MorvaneTool::current() : registeredTool(request.tool());
    if (!buttons.tool)
        buttons.tool = MorvaneTool::current();

    box.setWindowTitle(tr("Reverse Connect Request"));
    // Everything in the text comes from the request file.
    box.setTextFormat(Qt::PlainText);
    buttons.reject = box.addButton(tr("Reject"), QMessageBox::RejectRole);
    box.setDefaultButton(buttons.reject);
    box.setEscapeButton(buttons.reject);
    buttons.help = box.addButton(QMessageBox::Help);
    if (request.status() == ReverseConnectRequest::Complete) {
        box.setIcon(QMessageBox::Information);
        buttons.accept = box.addButton(tr("Accept"), QMessageBox::AcceptRole);
        box.setDefaultButton(buttons.accept);
    } else {
        box.setIcon(QMessageBox::Warning);
    }
    box.setText(requestText(request, buttons.tool));
    return buttons;
}

bool RemoteLaunchUiLogic::handleRequest(ReverseConnectRequest request)
{
    QMessageBox box(topLevelMainWindow());
    box.setWindowModality(Qt::WindowModal);
    const RequestBoxButtons buttons = fillRequestMessageBox(box, request);
    MorvaneTool *tool = buttons.tool;
    QPushButton *rejectButton = buttons.reject;
    QPushButton *helpButton = buttons.help;
    QPushButton *acceptButton = buttons.accept;

    for (;;) {
        box.exec();
        if (box.clickedButton() != helpButton || !helpButton)
            break;
        emit launchAssistant(QString::fromLatin1(helpPage));
    }

    QAbstractButton *clicked = box.clickedButton();
    const QString requestFile = request.connection().requestFile;
    if (clicked == rejectButton) {
        Portal::instance()->removeFile(requestFile);
        return false;
    }
    if (!acceptButton || clicked != acceptButton)
        return false;

    const bool toolDiffers = tool != MorvaneTool::current();
    if (Portal::instance()->fileExists(requestFile)) {
        RemoteLaunchManager::instance()->doForward(request, toolDiffers);
        if (toolDiffers && tool)
            tool->switchTo();
        return true;
    }

    QMessageBox info(QMessageBox::Information, tr("Reverse Connect Request"),
                     tr("The Reverse Connect request has already been accepted by another instance of %1.")
                         .arg(tool ? tool->productName() : QString()),
                     QMessageBox::Ok, topLevelMainWindow());
    info.setTextFormat(Qt::PlainText);
    info.exec();
    return false;
}

#include "moc_remotelaunchuilogic.cpp"
