#pragma once
// Recognises an express launch: the tool's options followed by an ordinary
// MPI launcher command line (launcher, its arguments, the program). The far
// side's session-launch service decides whether the first trailing argument
// is a launcher command of an MPI implementation of the installation.
#include <QStringList>

#include "config/moduleargparser.h"

class ExpressLaunchArgParser : public ModuleArgParser
{
    Q_OBJECT
public:
    // What handleTrailingArguments answers.
    enum Status {
        Error = 1,           // the error text is set (possibly empty)
        ProfileFile = 2,     // the first argument names a profile file
        NotExpressLaunch = 3,
        ExpressLaunch = 4
    };

    ExpressLaunchArgParser(ArgParser *parent, int mode);
    ~ExpressLaunchArgParser() override;

    int handleTrailingArguments(const QStringList &arguments, QString &errorText) override;

    QString launcher() const { return m_launcher; }
    QStringList launcherArguments() const { return m_launcherArguments; }

private:
    QString m_launcher;
    QStringList m_launcherArguments;
};
