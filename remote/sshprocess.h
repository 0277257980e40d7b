#pragma once

// A process that runs a program on a named host: on this machine directly,
// on another host through the installation's remote-exec script, which runs
// the SSH client with the arguments it is given.

#include "portal/hostprocess.h"

#include <QStringList>

class SshProcess : public HostProcess
{
    Q_OBJECT

public:
    // An empty host, or one naming this machine, is local unless the
    // FORCE_REMOTE switch names another host for a null host.
    SshProcess(const QString &host, const char *name = nullptr);
    ~SshProcess() override;

    void setHost(const QString &host);
    void setShortcutLocal(bool shortcutLocal) override { m_shortcutLocal = shortcutLocal; }

    QString hostName() const override { return m_host; }
    // The program and arguments last started, program first.
    QStringList arguments() const { return m_commandLine; }
    bool isLocal() const { return m_isLocal; }

    // Local with the shortcut on: the program itself. Otherwise the
    // remote-exec script with [SSH_EXTRA_ARGS] "--" host program arguments,
    // the program and arguments quoted for the far shell (an empty argument
    // stays an argument).
    void start(const QString &program, const QStringList &arguments, OpenMode mode = ReadWrite);
    // A whole command line; remote: the script path, "--", host and the
    // command, split into words (the far shell reads them joined again).
    void start(const QString &command, OpenMode mode = ReadWrite);

    // The host process interface.
    void startOnHost(const QString &program, const QStringList &arguments, OpenMode mode) override
    {
        start(program, arguments, mode);
    }
    void startCommandOnHost(const QString &command, OpenMode mode) override { start(command, mode); }
    QStringList commandLine() const override { return arguments(); }

    // The remote-exec script of this installation.
    static QString remoteExecProgram();
    // Host-name characters only and no leading "-".
    static bool isUsableHostName(const QString &host);

public slots:
    // Terminates now and kills 1000 ms later.
    void stop() override;

protected:
    // For unattended runs (MORVANE_OFFLINE set): the started program gets
    // DISPLAY and XAUTHORITY from MORVANE_TARGET_DISPLAY and
    // MORVANE_TARGET_XAUTHORITY, or loses them when those are unset. Applied
    // to the process environment before the start, not in the child.
    virtual void applyTargetDisplayEnvironment();

private:
    bool refuseHost();

    QStringList m_commandLine;
    QString m_host;
    bool m_isLocal = true;
    bool m_shortcutLocal = true;
};
