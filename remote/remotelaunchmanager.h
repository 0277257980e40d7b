#pragma once

// The process-wide owner of the front end's connection to a remote host.
//
// Through it the front end connects to the host of the current remote
// connection settings, follows an accepted reverse-connect request through
// a tunnel of the current connection (or a TCP listener of the local
// portal), goes back to the previous connection, or turns remote launch
// off. It creates the RemotePortal, installs it as the process-wide remote
// portal, shows the application-modal connecting dialog with the login
// terminal, runs the connection time-out, checks the arguments a reverse
// connection brings, and announces every change through its signals.
//
// A reverse connection may only apply the command line the user approved:
// when the arguments the far daemon hands over differ from the command line
// of the accepted request, the connection is refused with an argument
// error. GUI thread only.

#include "launch/values/reverseconnectrequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class ConnectingToRemoteHostDialog;
class Exception;
class RemotePortal;

namespace RemoteConnectionState {
enum Enum { AboutToChange = 0, Changed = 1, Failed = 2 };
}

class RemoteLaunchManager : public QObject
{
    Q_OBJECT

public:
    // Created on first use on the GUI thread.
    static RemoteLaunchManager *instance();
    // Whether the manager holds a portal.
    static bool isConnected();
    // Whether the manager's portal came by reverse connect rather than from
    // the configured remote launch: a tunnel, or remote launch is off.
    static bool isRemote(RemoteLaunchManager *manager);
    // Queues doConnect on the instance.
    static void requestConnect();
    // Whether the live connection does not match the current settings, so
    // that choosing them must reconnect.
    static bool settingsDifferFromConnection();
    // The connection time-out: REMOTE_CONNECTION_TIMEOUT (three prefixes)
    // in milliseconds, 60000 when unset or not a number.
    static int connectionTimeoutMs();

    ~RemoteLaunchManager() override;

    // Installs the portal (null: go local) and starts connecting it; returns
    // the portal's start result, which callers ignore.
    bool setPortal(RemotePortal *portal, bool notify);
    void setConnectionState(RemoteConnectionState::Enum state);

    QString hostName() const { return m_hostName; }
    RemotePortal *portal() const;
    ConnectingToRemoteHostDialog *connectingDialog() const { return m_dialog; }
    QString requestFile() const { return m_requestFile; }
    bool isCancelled() const { return m_cancelled; }
    bool hasPendingForward() const { return m_pendingForward.connection().isUsable(); }
    const QTimer &timer() const { return m_timer; }

    // Whether the arguments a reverse connection brings are the words of the
    // approved command line.
    static bool argumentsMatchCommandLine(const QStringList &arguments, const QString &commandLine);

signals:
    void connectionStateChanged(RemoteConnectionState::Enum state);
    void connectionAboutToChange();
    void connectionChanged();
    void connectionFailed();
    void reportException(Exception *exception);
    // Asked (directly) after a reverse connection's arguments were parsed;
    // the connection completes only when the receiver answers true.
    bool applyReverseConnectArgs();

public slots:
    void timerStart();
    void timerStop();
    void cancelButtonPressed();
    void okButtonPressed();
    void turnOff();
    // Follows the accepted request; with pending set (the request is for
    // the other tool) it only waits for doPendingForward.
    void doForward(const ReverseConnectRequest &request, bool pending);
    bool doPendingForward(bool queued = false);
    void goBack(bool queued = false);
    void argumentError(const QString &errorMsg);
    void doConnect();
    void onConnectSuccess();
    void onConnectFailure(const QString &reason = QString());
    void onConnectionLost();
    void onConnectionLost0();
    void resetTerminal();
    void onConnectTimedOut();

private:
    RemoteLaunchManager();
    void showConnectingDialog(RemotePortal *portal);
    void disconnectStartSignals();
    void cancelWaitingRequests();

    QString m_hostName;
    QString m_requestFile;
    ReverseConnectRequest m_pendingForward;
    // The command line of the request the user accepted last.
    QString m_approvedCommandLine;
    QPointer<RemotePortal> m_portal;
    ConnectingToRemoteHostDialog *m_dialog = nullptr;
    bool m_cancelled = false;
    QTimer m_timer;

    static RemoteLaunchManager *s_instance;
};

Q_DECLARE_METATYPE(RemoteConnectionState::Enum)

// Replaces the process image with libexec/corveth.bin of this installation
// (the path as its only argument). Returns only when that fails.
bool reexecProgram();
