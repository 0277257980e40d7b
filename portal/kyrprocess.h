#pragma once

// The process interface that a portal hands out for a started program: a
// QIODevice with the operations and signals of QProcess, so that callers
// drive a process the same way whether it runs in this process or on the
// far side of a remote portal.

#include <QIODevice>
#include <QProcess>
#include <QStringList>

class KyrProcess : public QIODevice
{
    Q_OBJECT

public:
    explicit KyrProcess(QObject *parent = nullptr) : QIODevice(parent) {}
    ~KyrProcess() override = default;

    bool canReadLine() const override = 0;
    bool waitForReadyRead(int msecs) override = 0;
    bool waitForBytesWritten(int msecs) override = 0;

    // program is a whole command line.
    virtual void start(const QString &program, OpenMode mode = ReadWrite) = 0;
    virtual void start(const QString &program, const QStringList &arguments, OpenMode mode = ReadWrite) = 0;
    virtual QStringList arguments() const = 0;
    virtual QString hostName() const = 0;
    virtual void setShortcutLocal(bool shortcutLocal) = 0;
    virtual void setProcessGroup(int pgid) = 0;
    virtual void setWorkingDirectory(const QString &directory) = 0;
    virtual QString workingDirectory() const = 0;
    virtual void setReadChannel(QProcess::ProcessChannel channel) = 0;
    virtual QProcess::ProcessChannel readChannel() const = 0;
    virtual qint64 pid() const = 0;
    virtual QByteArray readAllStandardOutput() = 0;
    virtual QByteArray readAllStandardError() = 0;
    virtual QProcess::ProcessState state() const = 0;
    virtual void setEnvironment(const QStringList &environment) = 0;
    virtual QStringList environment() const = 0;
    virtual void setProcessChannelMode(QProcess::ProcessChannelMode mode) = 0;
    virtual QProcess::ProcessChannelMode processChannelMode() const = 0;
    virtual void closeWriteChannel() = 0;
    virtual QProcess::ExitStatus exitStatus() const = 0;
    virtual int exitCode() const = 0;

public slots:
    // Terminates now and kills a second later if the program still runs.
    virtual void stop() = 0;
    virtual void kill() = 0;
    virtual void terminate() = 0;

signals:
    void readyReadStandardError();
    void readyReadStandardOutput();
    void started();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void error(QProcess::ProcessError err);

protected:
    qint64 readData(char *data, qint64 maxlen) override = 0;
    qint64 writeData(const char *data, qint64 len) override = 0;
};
