#pragma once

#include "protocol/stream/qiodevicexmlstream.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

// A stream over a child process's standard input and output. The process is
// both the read and the write device; it is not owned. Closing the stream
// ends the process; the close reason tells how the process ended.
//
// A process whose standard output ends while it goes on running has lost
// its side of the stream: unless it exits within a moment (a process that
// exits closes its output first), the stream ends as when the read pipe is
// lost, and the process is ended.
class QProcessXmlStream : public QIODeviceXmlStream
{
    Q_OBJECT

public:
    explicit QProcessXmlStream(const QString &name, QObject *parent = nullptr);
    ~QProcessXmlStream() override;

    // Attaches the process (before or after it was started). False for null.
    bool setProcess(QProcess *process);
    QProcess *process() const { return m_process; }

    bool isOpen() const override;
    // The program's file name and process id.
    QString peerDescription() const override;

    // How long a process whose output ended may take to exit before the
    // stream counts it as hung.
    static constexpr int exitGraceMs = 300;

public slots:
    void close() override;

protected slots:
    virtual void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    virtual void error(QProcess::ProcessError error);
    // Reports the end once, whichever way it was noticed.
    void streamDisconnected() override;

protected:
    bool waitForReadDevice(int msecs) override;

private slots:
    void checkOutput();

private:
    void watchOutput();
    void endAfterOutputEnd();

    QPointer<QProcess> m_process;
    bool m_pipeClosed = false;
    bool m_disconnectReported = false;
    bool m_outputEnded = false;
    QTimer m_exitGrace;
};

// A stream over the program's own standard input and output.
class StdioXmlStream : public QIODeviceXmlStream
{
    Q_OBJECT

public:
    explicit StdioXmlStream(const QString &name, QObject *parent = nullptr);
    ~StdioXmlStream() override;

    bool open();

public slots:
    void flush() override;

private slots:
    void streamReadError();
    void streamWriteError();
};
