#pragma once

// The process a remote portal hands out: every operation is a synchronous
// call of a far "LocalProxyProcess" object that the remote daemon keeps for
// it, and the far process's signals come back as class emits of
// "RemoteProxyProcess" carrying the proxy's id ("mId"), which receiveSignal
// turns into this object's signals. Once the portal has lost its
// connection the proxy is closed and answers every query with its default.

#include "portal/clientmessage.h"
#include "portal/kyrprocess.h"

#include <QPointer>

class Portal;
class RemotePortalLink;

class RemoteProxyProcess : public KyrProcess
{
    Q_OBJECT

public:
    // On the given remote portal, or on the current portal when it is null.
    // No Qt parent: the caller owns the proxy.
    RemoteProxyProcess(const QString &host, const char *name = nullptr, bool compatible = false,
                       RemotePortalLink *portal = nullptr);
    ~RemoteProxyProcess() override;

    int processId() const { return m_processId; }
    bool isConnectionLost() const { return m_connectionLost; }

    bool isSequential() const override { return true; }
    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override { return 0; }
    qint64 size() const override { return bytesAvailable(); }
    bool seek(qint64) override { return false; }
    bool atEnd() const override;
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool canReadLine() const override;
    // Waiting is not supported: both return false at once.
    bool waitForReadyRead(int) override { return false; }
    bool waitForBytesWritten(int) override { return false; }

    void start(const QString &program, OpenMode mode = ReadWrite) override;
    void start(const QString &program, const QStringList &arguments, OpenMode mode = ReadWrite) override;
    QStringList arguments() const override;
    QString hostName() const override;
    void setShortcutLocal(bool shortcutLocal) override;
    void setProcessGroup(int pgid) override;
    void setWorkingDirectory(const QString &directory) override;
    QString workingDirectory() const override;
    void setReadChannel(QProcess::ProcessChannel channel) override;
    QProcess::ProcessChannel readChannel() const override;
    qint64 pid() const override;
    QByteArray readAllStandardOutput() override;
    QByteArray readAllStandardError() override;
    QProcess::ProcessState state() const override;
    void setEnvironment(const QStringList &environment) override;
    QStringList environment() const override;
    void setProcessChannelMode(QProcess::ProcessChannelMode mode) override;
    QProcess::ProcessChannelMode processChannelMode() const override;
    void closeWriteChannel() override;
    QProcess::ExitStatus exitStatus() const override;
    int exitCode() const override;

    // Static far calls on the given remote portal (the current portal when
    // null); their defaults when it is lost or gives no answer.
    static int execute(const QString &program, const QStringList &arguments, RemotePortalLink *portal = nullptr);
    static bool startDetached(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory, qint64 *pid, RemotePortalLink *portal = nullptr);

    // A class emit of "RemoteProxyProcess": emits the named signal on the
    // proxy registered under "mId". The reply carries the command name; it
    // is empty for an id without a proxy.
    static ClientMessage receiveSignal(const ClientMessage &msg);

public slots:
    void stop() override;
    void kill() override;
    void terminate() override;
    void onConnectionLost();

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 readLineData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    ClientMessage instanceMessage(const QString &commandName) const;
    static ClientMessage staticMessage(const QString &commandName);
    // Sends and returns the reply; the empty message when lost or unanswered.
    ClientMessage far(const ClientMessage &msg) const;
    QVariant farReturn(const QString &commandName) const;
    qint64 readFar(const QString &commandName, char *data, qint64 maxlen);

    int m_processId;
    // The portal of the link, to see when it is gone.
    QPointer<Portal> m_portalObject;
    RemotePortalLink *m_portal = nullptr;
    RemotePortalLink *link() const { return m_portalObject ? m_portal : nullptr; }
    bool m_connectionLost;
};
