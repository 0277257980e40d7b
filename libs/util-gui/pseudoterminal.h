#pragma once

// A pseudo-terminal of this machine for a console view: the manager side is
// read and written here, the subsidiary side is what a child process takes
// as its controlling terminal (see takeAsControllingTerminal). The child
// then finds its window size there (stty size, TIOCGWINSZ), is sent SIGWINCH
// when setWindowSize changes it, and what it writes to /dev/tty comes out
// as bytesRead.
//
// The subsidiary side starts with the line discipline's echo and without
// output processing: what is typed comes back as output (the console view
// itself never echoes it), unless the program turns the echo off to read a
// password, and a line feed stays a line feed. This side keeps the
// subsidiary open as well, so reading the manager never ends in a hang-up
// between two processes.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class KYR_UTIL_GUI_EXPORT PseudoTerminal : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PseudoTerminal)

public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    // Opens a new pair; false with errorString() when the system has none
    // to give.
    bool open();
    bool isOpen() const { return m_manager >= 0; }
    QString errorString() const { return m_errorString; }

    // The subsidiary's device path ("/dev/pts/N"); empty until open.
    QByteArray subsidiaryName() const { return m_subsidiaryName; }

    // The window the subsidiary reports; the kernel signals the foreground
    // process group when it changes.
    bool setWindowSize(int columns, int rows);

    // Input for the program that reads the terminal. Never blocks: what the
    // terminal cannot take now is dropped.
    void write(const char *data, qint64 size);
    // Drops input that nobody has read (typed for an earlier process).
    void discardInput();

    // In a child between fork and exec (async-signal-safe calls only): a new
    // session whose controlling terminal is the subsidiary at that path.
    static void takeAsControllingTerminal(const char *subsidiaryName);

signals:
    void bytesRead(const QByteArray &bytes);

private:
    void readAvailable();
    void closeAll();

    int m_manager = -1;
    int m_subsidiary = -1;
    QByteArray m_subsidiaryName;
    QString m_errorString;
    QSocketNotifier *m_notifier = nullptr;
};
