// The scenes of how a session on a remote system is reached: the list of
// remote connections, the editor of one connection, the start page's
// connection chooser with its list open, and a reverse-connect request.

#include "debugger/gui/kyrscreenshots.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/screenshots/screenshotimages.h"
#include "gui/welcomepage.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/portal.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/remotelaunchoptions.h"
#include "remote/remotelaunchuilogic.h"
#include "remote/values/remotelaunchsettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <memory>

namespace {

// A connection through a gateway, made afresh (with a new id) each time.
RemoteLaunchSettings exampleRemoteConnection()
{
    RemoteLaunchSettings settings;
    settings.connectionName = QStringLiteral("login via gateway");
    settings.hostName = QStringLiteral("gateway.example.com:2022 login.cluster.example.com");
    settings.installDirectory = QStringLiteral("/opt/tavik/corveth");
    settings.remoteScript = QStringLiteral("/home/user/.morvane/remote-script");
    settings.alwaysLookForSourceFilesLocally = false;
    settings.proxyThroughLoginNode = false;
    settings.keepAliveInterval = -30;
    return settings;
}

} // namespace

void KyrScreenshots::remoteConnectionsDialog()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setRemoteLaunchSettings({exampleRemoteConnection()});
    auto dialog = std::make_unique<RemoteConnectionsDialog>(nullptr);
    dialog->show();
    grabWidget(dialog.get(), QStringLiteral("corveth_remote_connections_dialog.png"), false,
               ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::remoteLaunchOptions()
{
    const RemoteLaunchSettings settings = exampleRemoteConnection();
    auto dialog = std::make_unique<RemoteLaunchOptions>(nullptr, settings);
    dialog->show();
    grabWidget(dialog.get(), QStringLiteral("corveth_remote_launch_settings.png"), false,
               ScreenshotImages::wholeWidget(), true);
}

void KyrScreenshots::remoteLaunchCombo()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    auto page = std::make_unique<KyrWelcomePage>(gui, targetWidget());
    page->hidePreviousOutputButton();
    page->resize(1230, 890);
    page->enableAllButtons();
    QComboBox *combo = page->form().connectedTo;
    {
        // Removing entries must not act as the user's choice of one.
        const QSignalBlocker blocker(combo);
        while (combo->count() > 3)
            combo->removeItem(3);
    }
    page->show();
    QCoreApplication::processEvents();
    settle(page.get());

    combo->showPopup();
    QWidget *list = combo->view()->window();
    combo->view()->setCurrentIndex(combo->model()->index(1, combo->modelColumn()));
    QCoreApplication::processEvents();

    // The page around the combo box and its open list, which is a window of
    // its own and so is grabbed apart and painted in.
    QRect area(combo->parentWidget()->mapTo(page.get(), combo->pos()), combo->size());
    const QRect listArea =
        QRect(QPoint(0, 0), list->size()).translated(list->mapToGlobal(QPoint(0, 0)) - page->mapToGlobal(QPoint(0, 0)));
    area = area.united(listArea).adjusted(-50, -70, 50, 30);
    QPixmap shot = grabDrawn(page.get(), area);
    const QPixmap listShot = grabDrawn(list);
    {
        QPainter painter(&shot);
        painter.drawPixmap(list->mapToGlobal(QPoint(0, 0)) - page->mapToGlobal(area.topLeft()), listShot);
    }
    combo->hidePopup();
    ScreenshotImages::savePixmap(*this, shot, QStringLiteral("corveth_remote_launch_configure.png"));
}

void KyrScreenshots::reverseConnectRequest()
{
    ReverseConnectRequest request;
    request.setCommandLine(QStringLiteral("--connect mpirun -n 512 ./examples/wave_f"));
    RemoteParams::PreTcp connection;
    connection.arguments = QStringList{QStringLiteral("node001.cluster.example.com")};
    request.setConnection(connection);
    request.setTool(QStringLiteral("kyr"));
    auto box = std::make_unique<QMessageBox>();
    RemoteLaunchUiLogic::fillRequestMessageBox(*box, request);
    box->show();
    grabWidget(box.get(), QStringLiteral("corveth_reverse_connect_request.png"), false, ScreenshotImages::wholeWidget(),
               true);
}
