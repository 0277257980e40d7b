#pragma once

#include "protocol/stream/qiodevicexmlstream.h"

#include <QPointer>
#include <QProcess>

// A stream over a child process's standard input and output. The process is
// both the read and the write device; it is not owned. Closing the stream
// ends the process; the close reason tells how the process ended.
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

public slots:
    void close() override;

protected slots:
    virtual void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    virtual void error(QProcess::ProcessError error);

private:
    QPointer<QProcess> m_process;
    bool m_pipeClosed = false;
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
