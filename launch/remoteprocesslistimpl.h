#pragma once

// The processes of one cluster node: runs the backend on the node through
// the SSH process and reads the host name it reports and the table of
// processes it prints. A listing ends with exactly one of finished(list)
// and timeout().

#include "common/proctableentry.h"
#include "launch/values/launchconfig.h"
#include "protocol/objectlooker.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTimer>

class SshProcess;

namespace launch {
namespace internal {

class RemoteProcessListImpl : public ObjectLooker
{
    Q_OBJECT

public:
    // No process yet; a connection test until init() says otherwise.
    explicit RemoteProcessListImpl(QObject *parent = nullptr);
    RemoteProcessListImpl(const LaunchConfig &config, const QString &host, bool dummy = false,
                          QObject *parent = nullptr);
    ~RemoteProcessListImpl() override;

signals:
    void finished(const AttachList &result);
    // The backend's end: true for exit code 0 and a normal exit. Proxies
    // receive it by its signature "finished(bool)"; local connections pick
    // the overload with QOverload.
    void finished(bool success);
    void timeout();
    // From the answer's header: the host's operating system and debugger
    // version (empty when the header lacks them).
    void nodeInfoAvailable(QString os, QString dbgVer);

public slots:
    // The SSH process for the host; dummy makes the listing a mere
    // connection test.
    void init(const LaunchConfig &config, const QString &host, bool dummy = false);
    // The backend on this machine without the remote shell.
    void initLocal();
    bool hasSharedHomeDirectory() const { return m_sharedHome; }
    void setShortcutLocal(bool shortcutLocal);
    qint64 pid() const { return -1; }
    // Arms the time limit, starts the backend on the host and returns
    // whether it started within 30 seconds. A process that has ended when
    // the limit is handled counts as in time, however late the thread gets
    // to it.
    bool start(int maxSeconds);
    bool isRunning() const;
    QString getReportedHost() const { return m_reportedHost; }
    QString getOriginalHost() const { return m_originalHost; }
    AttachList getResult() const { return m_result; }
    // The program and arguments of the last start, program first.
    QStringList commandLine() const;
    // Why the last start failed, in the system's words.
    QString startError() const;
    // What the listing printed on its error output when it ended (the far
    // shell's or the SSH client's complaint when no table came).
    QString errorOutput() const { return m_errorOutput; }

private slots:
    void abandon();
    void finish(int exitCode, QProcess::ExitStatus exitStatus);

private:
    // Reads the node's answer: the reported host from the header, the
    // process table after the marker. Returns whether there was a table.
    bool readOutput(const QByteArray &output);

    SshProcess *m_process = nullptr; // owned
    QTimer m_timer;
    QString m_reportedHost;
    QString m_originalHost;
    AttachList m_result;
    QString m_errorOutput;
    bool m_useFindarch = false;
    bool m_sharedHome = false;
    bool m_dummy = true;
};

} // namespace internal
} // namespace launch
