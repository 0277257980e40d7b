#pragma once

// The console of one external process: bytes the process produces are pushed
// in and read by a console view; bytes the view writes (what the user types)
// go to the process. A TerminalProcess is a QProcess bound to such a
// terminal.
//
// Once opened, the terminal also holds a pseudo-terminal that its process
// takes as its controlling terminal: the process finds the console's window
// size there and is sent SIGWINCH when it changes, what it writes to its
// terminal is shown like its other output, and typed bytes go to that
// terminal, where a program reads its questions' answers (the SSH client's
// password and host-key questions), never to its standard input. Only where
// the system gives no pseudo-terminal do typed bytes go to standard input.

#include "libs/util-gui/kyrutilgui_global.h"

#include "libs/util/kyrringbuffer.h"

#include <QIODevice>
#include <QProcess>
#include <QStringList>

#include <memory>

class PseudoTerminal;
class TerminalProcess;

class KYR_UTIL_GUI_EXPORT Terminal : public QIODevice
{
    Q_OBJECT

public:
    explicit Terminal(QObject *parent = nullptr);
    ~Terminal() override;

    // Opens the device for reading and writing, and the pseudo-terminal
    // (without one, where the system gives none, the device works alone).
    bool openManager();

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // Whether a process is attached and still takes what is written.
    bool hasRunningProcess() const;

    // Also the window of the pseudo-terminal: its process is told.
    void setWindowSize(int columns, int rows);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

signals:
    void windowSizeChanged(int columns, int rows);
    void processStarted(const QString &commandLine);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

public slots:
    // Appends the bytes as one chunk and emits readyRead.
    void pushBytes(const QByteArray &bytes);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    // To the attached process's terminal (its standard input without a
    // pseudo-terminal); 0 (the bytes dropped) without a process or once it
    // has ended.
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend class TerminalProcess;
    void setProcess(QProcess *process) { m_process = process; }
    // The pseudo-terminal's subsidiary path for a process about to start
    // (its earlier input dropped); empty without one.
    QByteArray prepareControllingTerminal();
    void emitProcessStarted(const QString &commandLine) { emit processStarted(commandLine); }
    void emitProcessFinished(int exitCode, QProcess::ExitStatus exitStatus) { emit processFinished(exitCode, exitStatus); }

    QProcess *m_process = nullptr;
    KyrRingBuffer m_input;
    std::unique_ptr<PseudoTerminal> m_pseudoTerminal;
    int m_columns = 80;
    int m_rows = 12;
};

class KYR_UTIL_GUI_EXPORT TerminalProcess : public QProcess
{
    Q_OBJECT

public:
    // The terminal must outlive the process.
    explicit TerminalProcess(Terminal *terminal, QObject *parent = nullptr);
    ~TerminalProcess() override;

    Terminal *terminal() const { return m_terminal; }

    // Announces the command line through the terminal, then starts.
    void start(const QString &program, const QStringList &arguments, OpenMode mode = ReadWrite);
    // Runs a script of the installation with the arguments as its argument
    // vector (no shell reads them); announced like start().
    void startScript(const QString &script, const QStringList &arguments, OpenMode mode = ReadWrite);

    // The text announced for a program and its arguments: the words joined
    // with blanks, each word that a POSIX shell would not read as itself
    // in single quotes.
    static QString commandLineText(const QString &program, const QStringList &arguments);

protected:
    // In the child: the terminal's pseudo-terminal becomes its controlling
    // terminal.
    void setupChildProcess() override;

private slots:
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    Terminal *m_terminal;
    QByteArray m_controllingTerminal;
};
