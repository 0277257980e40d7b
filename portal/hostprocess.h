#pragma once

// A process that runs a program on a named host: on this machine directly,
// on another host through the installation's remote-exec script. The
// portal's processes (LocalProcess) run their program in one; the remote
// connection layer defines it (SshProcess) and installs its factory with
// setFactory from its registration function (registerRemoteServices).

#include "libs/util/qprocessgroupprocess.h"

#include <QString>
#include <QStringList>

class HostProcess : public QProcessGroupProcess
{
    Q_OBJECT

public:
    typedef HostProcess *(*Factory)(const QString &host, const char *name);

    explicit HostProcess(QObject *parent = nullptr) : QProcessGroupProcess(parent) {}

    // A new process for the host through the installed factory. Without one
    // the program cannot run processes and ends with a message.
    static HostProcess *create(const QString &host, const char *name);
    static void setFactory(Factory factory);

    // The program with its arguments, or a whole command line, on the host.
    virtual void startOnHost(const QString &program, const QStringList &arguments, OpenMode mode) = 0;
    virtual void startCommandOnHost(const QString &command, OpenMode mode) = 0;
    // The program and arguments last started, program first.
    virtual QStringList commandLine() const = 0;
    virtual QString hostName() const = 0;
    // Whether a program for this machine starts directly (the default).
    virtual void setShortcutLocal(bool shortcutLocal) = 0;

public slots:
    // Ends the program: at once, and forcibly a little later.
    virtual void stop() = 0;
};
