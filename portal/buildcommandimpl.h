#pragma once

// Runs the user's build command before a run ("sh" "-c" <command>) and
// reports its start, its output as it arrives, and its end.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "libs/util/qprocessgroupprocess.h"
#include "protocol/objectlooker.h"

class BuildCommandImpl : public ObjectLooker
{
    Q_OBJECT

public:
    BuildCommandImpl();
    ~BuildCommandImpl() override;

    // The build's environment: the system environment whose LD_LIBRARY_PATH
    // (always present, possibly empty) holds none of the entries under the
    // suite's data directory.
    static QProcessEnvironment buildEnvironment(const QProcessEnvironment &system, const QString &dataDirectory);

signals:
    void started();
    // The build ended with exit code 0.
    void finished();
    void failed(const QString &message);
    void aborted();
    void buildStdout(const QString &output);
    void buildStderr(const QString &error);

private slots:
    void finishedCommand(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();
    void changedProcessState(QProcess::ProcessState newstate);

public slots:
    void executeBuild(const QString &workingDir, const QString &shellCommand);
    void abortBuild();

private:
    // The shell runs the user's command line in a process group of its
    // own; ending the build ends the whole group, so that what the shell
    // started (make and its compilers) does not run on after it.
    void killBuildGroup();

    QProcessGroupProcess *m_process; // owned, reused for every build
};
