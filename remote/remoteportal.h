#pragma once

// The portal through which the front end talks to the remote daemon
// kyr-remoted on the cluster.
//
// A RemotePortal owns one RemoteConnector (a Qt child), which carries the
// portal's ClientMessages over a MessagePipe. The portal holds the session:
// the start and the daemon's "hand shake" with its version check, the
// "init" message that hands the daemon the front end's debug switches, the
// conversation the daemon starts (ping, object emissions, password prompts,
// exceptions), the synchronous request primitive sendSync, the keep-alive
// echo, and the reporting of failures and losses. Every Portal operation is
// one request to the daemon (or is answered here without one).
//
// Reporting: while connecting, a failure is reported once, through
// connectionFailed (failures found during the start are queued so that the
// most telling one wins); once connected, a loss is reported through
// connectionLost plus reportException. A lost portal answers every request
// with its empty or default result without sending.
//
// Waiting: requests wait without limit for their answer, except the
// keep-alive echo, which waits twice the keep-alive interval and marks the
// connection lost when its answer does not come, and the requests made
// inside a ScopedWaitLimit, which wait no longer than its bound (an answer
// missing then counts as missing for any other request). The keep-alive
// keeps ticking during a wait, and once the connection is found lost every
// waiting request ends. When the outermost request has waited a few
// seconds, a box (waitNotice) names the host and the call, the wait runs
// the event loop from then on, and the box's Cancel gives the call up
// (giveUpWaiting): the call fails and the connection counts as lost. Until
// then nothing else runs during a wait (requests are made from
// destructors, too).
// cancelPendingRequests ends every waiting request (and the connection) at
// once.
//
// The SSH transport: the settings constructor creates an SshConnector and
// hands it the proxy-through-login flag just before the asynchronous start.

#include "portal/clientmessage.h"
#include "portal/portal.h"
#include "remote/remoteportallink.h"

#include <QElapsedTimer>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class Exception;
class QProgressDialog;
class RemoteConnector;
class Terminal;

// The password prompt program run for one "askpass request"; it carries
// the request's id and deletes itself once it has answered.
class AskPassProcess : public QProcess
{
    Q_OBJECT

public:
    AskPassProcess(int id, QObject *parent) : QProcess(parent), m_id(id) {}
    int id() const { return m_id; }
    // Set once the request has been answered; later finished or error
    // signals of the same run send nothing.
    bool answered() const { return m_answered; }
    void setAnswered() { m_answered = true; }

private:
    int m_id;
    bool m_answered = false;
};

class RemotePortal : public Portal, public RemotePortalLink
{
    Q_OBJECT

public:
    enum StartStatus { Started = 0, StartFailed = 1, UnexpectedOutput = 2, VersionMismatch = 3 };
    Q_ENUM(StartStatus)

    // While it lives, the synchronous requests that this thread makes
    // without a wait of their own (timeoutMs -1) wait at most `timeoutMs`
    // (-1: without limit). Requests made while one of them waits (a daemon
    // request's answer, a far emission's receiver) are not bounded by it.
    // Scopes nest; the innermost one counts.
    class ScopedWaitLimit
    {
    public:
        explicit ScopedWaitLimit(int timeoutMs);
        ~ScopedWaitLimit();
        ScopedWaitLimit(const ScopedWaitLimit &) = delete;
        ScopedWaitLimit &operator=(const ScopedWaitLimit &) = delete;

        // The bound now in force on this thread; -1 when there is none.
        static int current();

    private:
        int m_outer = -1;
    };

    // Priorities of queued connection failures (a higher one wins).
    enum FailurePriority {
        NoVersionPriority = 1,
        SshErrorPriority = 2,
        SshFinishedPriority = 3,
        VersionMismatchPriority = 4
    };

    // Reaches the installation at installPath on host over SSH.
    RemotePortal(const QString &host, const QString &installPath, const QString &privateKeyPath,
                 const QString &script, const QStringList &extraSshArguments, QObject *parent = nullptr);
    // Over the given transport, which the portal adopts as its Qt child
    // (tunnel portals).
    explicit RemotePortal(RemoteConnector *connector, QObject *parent = nullptr);
    // Sends "quit" (nothing when lost) and closes the connector; the
    // standing proxies are deleted without further far calls.
    ~RemotePortal() override;

    RemoteConnector *connector() const { return m_connector; }

    // Asynchronous start: the outcome arrives as connectionSucceeded or
    // connectionFailed. On a portal that has started before it only
    // announces the outcome again. The connector's start result, which
    // callers ignore.
    bool startConnection();
    // Starts, waits up to 60 s for the daemon's "hand shake" and handles it.
    QPair<StartStatus, QString> startSynchronously();

    // Keeps the failure when its priority is above the stored one; the
    // report runs later from the event loop (reportQueuedConnectionFailedError).
    void queueConnectionFailedError(const QString &text, int priority) override;
    bool hasQueuedConnectionFailedError() const { return !m_pendingFailure.isNull(); }
    // Lost, not connected; emits connectionLost.
    void markConnectionLost();

    // The last host of the connector's full host name (" -> " separated).
    QString finalHostName() const;
    // The handshake's "reverse connect args", once.
    QStringList takeReverseConnectArgs();

    // Seconds; zero or below switches the keep-alive off. While connected
    // the new value applies at once, otherwise from the handshake on.
    void setKeepAliveInterval(int seconds);
    int keepAliveInterval() const { return m_keepAliveInterval; }
    // How long the keep-alive echo waits for its answer: twice the interval.
    int keepAliveTimeoutMs() const;
    bool isKeepAliveActive() const { return m_keepAliveTimer.isActive(); }
    void setProxyThroughLogin(bool on) { m_proxyThroughLogin = on; }
    bool proxyThroughLogin() const { return m_proxyThroughLogin; }
    bool isClosing() const override { return m_closing; }
    bool hasStarted() const { return m_started; }
    // The connector's login terminal, or null.
    Terminal *terminal() const;
    // Whether the connection arguments are this connection's.
    bool isSameConnection(const QStringList &arguments) const;

    // Ends every request now waiting for its answer, at once: the stream is
    // closed and the connection counts as lost (reported once). For a
    // handler that runs inside a wait (a daemon request, an emission) or a
    // user's cancel; runs on the portal's thread.
    void cancelPendingRequests();
    // Whether a request is waiting for its answer.
    bool isWaiting() const { return m_waitDepth > 0; }
    // How long the outermost request waits before its box is shown
    // (3000 ms by default).
    void setWaitNoticeDelay(int ms) { m_waitNoticeDelayMs = ms; }
    // The box of the request now waiting, once shown (needs a QApplication);
    // null otherwise. It names the host and the call.
    QProgressDialog *waitNotice() const { return m_waitNotice.get(); }
    // What the box's Cancel does: the waiting requests end, the call fails
    // and the connection counts as lost (reported once, with the call's
    // name); the stream is closed. Nothing while no request waits.
    void giveUpWaiting();

    // --- Portal operations ----------------------------------------------------

    QString hostName() override;
    QString installDirectory() override;
    // A new, unstarted portal over a tunnel of this portal's connector.
    Portal *createTunnelPortal(const ReverseConnectRequest &request) override;
    Portal *tunnelParentPortal() override;
    bool isConnectionLost() override;
    bool isConnected() override;

public slots:
    int createObject(const QString &className, PortalObject *obj) override;
    void destroyObject(int id) override;
    bool invoke(int id, const QString &slot, bool async, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument()) override;
    bool invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument()) override;
    // Delivers to the proxy registered for the object id.
    void objectEmit(const QByteArray &data) override;
    bool rebuildIndex(const QString &target, const QString &tagsFilename, const QStringList &tagFiles,
                      const QStringList &localPaths) override;
    QString echo(const QString &msg) override;
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override;
    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override;
    // A path on one of this machine's drives (a drive letter and ":") is
    // answered empty without a request; on Linux no path is.
    RemoteFileInfo getFileInfo(const QString &filename) override;
    QStringList helper_exec(const QString &cmdline, bool showErr = true, bool ignoreErrors = false,
                            const QString &inputFile = QString()) override;
    // A RemoteProxyProcess; the caller owns it.
    KyrProcess *createProcess(const QString &host = QStringLiteral("localhost"), const char *name = nullptr,
                              bool compatible = false) override;
    bool startDetachedProcess(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory = QString(), qint64 *pid = nullptr) override;
    int executeProcess(const QString &program, const QStringList &arguments) override;
    QString testRemoteLaunch() override;
    QString expandVariables(const QString &s) override;
    QString getEnvironmentVariable(const QString &s) override;
    RemotePathChecker getPathChecker(const QString &filename) override;
    QString unixName() override;

    // --- Session --------------------------------------------------------------

    // Every message of the daemon for this connector except the handshake.
    void emitMessage(const ClientMessage &msg);
    // Handles the daemon's "hand shake": version check, "init", announce.
    QPair<StartStatus, QString> initDaemon(const ClientMessage &handshake, bool synchronousStartup = false);
    // The connector's handshake of an asynchronous start.
    void receiveHandshake(const ClientMessage &handshake) { initDaemon(handshake); }
    void onDisconnected();
    void askPassFinished();
    void sendKeepAlivePacket();
    void startKeepAliveTimer();
    // Sends and waits up to timeoutMs (-1: the ScopedWaitLimit in force,
    // else no limit) for the reply (see Waiting above); the
    // empty message when there is none (then the loss or failure has been
    // reported). *timeout (when given) tells whether the reply is missing.
    // A far exception is thrown as a new Exception* (the catcher owns it).
    ClientMessage sendSync(const ClientMessage &msg, bool *timeout = nullptr, int timeoutMs = -1) override;
    Portal *linkedPortal() override { return this; }
    void reportQueuedConnectionFailedError();

signals:
    // Declared for listeners of the daemon's handshake; not emitted.
    void handshakeReceived(const ClientMessage &msg);
    void connectionSucceeded();
    void connectionFailed(const QString &reason);
    // The box of the waiting request has been shown (waitNotice).
    void waitNoticeShown();
    // Codes 18001 (no reply) and 18002 (connection lost) live only for the
    // emission (receivers copy them); a far exception that came unasked is
    // newly allocated and not kept by the portal.
    void reportException(Exception *exception);

protected:
    // A portal without a transport, for subclasses that bring their own.
    explicit RemotePortal(QObject *parent = nullptr);

private:
    void attachConnector(RemoteConnector *connector);
    void startAskPass(const ClientMessage &request);
    QString timeoutText() const;
    // The daemon went away before answering "init": the start failed.
    void failDuringInit(const QString &reason);
    // The call of a request as the box names it: the command, or for an
    // object call its slot.
    static QString callName(const ClientMessage &msg);
    // Run by the pipe between the slices of a request's wait: the
    // keep-alive once due, and the box once the outermost request has
    // waited its delay.
    void checkDuringWait();
    void showWaitNotice();

    RemoteConnector *m_connector = nullptr;
    QString m_installDirectory;
    QStringList m_reverseConnectArgs;
    QString m_pendingFailure;
    int m_pendingPriority = 0;
    bool m_started = false;
    bool m_connected = false;
    bool m_closing = false;
    bool m_lost = false;
    bool m_proxyThroughLogin = false;
    QTimer m_keepAliveTimer;
    int m_keepAliveInterval = 0;
    int m_waitDepth = 0;
    bool m_initialising = false;
    int m_waitNoticeDelayMs = 3000;
    std::unique_ptr<QProgressDialog> m_waitNotice;
    QString m_waitingCall; // the outermost waiting request's call
    QElapsedTimer m_waitClock; // since that request was sent
    bool m_keepAliveWaiting = false; // a keep-alive echo waits for its answer
};
