#pragma once

// The process that the local portal hands out: every operation and signal
// is forwarded to a host process (an SSH process) that it owns.

#include "portal/kyrprocess.h"

class HostProcess;

class LocalProcess : public KyrProcess
{
    Q_OBJECT

public:
    // compatible is accepted and changes nothing.
    LocalProcess(const QString &host, const char *name = nullptr, bool compatible = false);
    // Deletes the inner process, which kills a still-running program and
    // waits for it.
    ~LocalProcess() override;

    bool isSequential() const override;
    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;
    bool atEnd() const override;
    bool reset() override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool canReadLine() const override;
    bool waitForReadyRead(int msecs) override;
    bool waitForBytesWritten(int msecs) override;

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

public slots:
    void stop() override;
    void kill() override;
    void terminate() override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 readLineData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    HostProcess *m_process;
};
