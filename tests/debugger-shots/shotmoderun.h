#pragma once

// The staged program in screenshot mode, as the end-to-end tests start it:
// `bin/corveth --screenshots NAMES` on an X server of its own
// (xvfbserver.h, a 24-bit 1920 x 1200 screen), with the home it is given,
// in a working directory, Open MPI's mpirun first on the search path. A run
// is started and then waited for, so that two can run side by side.

#include "testsupport.h"
#include "xvfbserver.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace ShotTesting {

struct ModeRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

class ModeProcess
{
public:
    ModeProcess() = default;
    ModeProcess(const ModeProcess &) = delete;
    ModeProcess &operator=(const ModeProcess &) = delete;

    // Starts the program of the installation `stage` in `work` with the
    // home. `mpirun` is the launcher put first on the search path; with
    // `allowMpiAsRoot` Open MPI's two variables for root are set, else
    // removed. `toolArguments` come before the screenshot option (the
    // debugger's scenes when empty). false (the reason kept for wait())
    // when the X server did not start.
    bool start(const QString &stage, const QString &work, const QString &home, const QString &names,
               const QString &mpirun, bool allowMpiAsRoot = true, const QStringList &toolArguments = {})
    {
        if (!m_server.start(QStringLiteral("1920x1200x24"), &m_result.output))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(mpirun).path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        // Open MPI answers its version probe as root (CI) only when allowed.
        if (allowMpiAsRoot) {
            env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
            env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
        } else {
            env.remove(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"));
            env.remove(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"));
        }
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env = m_server.environment(env);
        // In the sanitizer build, as for the suite's own X tests: the X
        // keyboard library's strndup buffers trip the strict string checks,
        // and Mesa's drivers leave allocations no suppression can name.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.isEmpty())
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":strict_string_checks=0:detect_leaks=0"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(work);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QDir(stage).filePath(QStringLiteral("bin/corveth")),
                        toolArguments + QStringList{QStringLiteral("--screenshots"), names});
        m_started = true;
        return true;
    }

    // Waits for the program to end (killed after the time, scaled); what
    // it did and printed.
    ModeRun wait(int timeoutMs)
    {
        if (!m_started)
            return m_result;
        m_result.finished = m_process.waitForFinished(TestSupport::scaledTimeout(timeoutMs));
        if (!m_result.finished) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // A crash has no exit code of its own.
        m_result.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        m_result.output = QString::fromLocal8Bit(m_process.readAll());
        m_started = false;
        // Qt Test cuts a failure's message after about a kilobyte, before
        // the end of the output where a crash or a checker's report stands:
        // the whole output goes to the log first.
        if (!m_result.finished || m_result.exitCode != 0)
            qInfo().noquote() << QStringLiteral("The mode %1 (exit code %2); its output:\n%3")
                                     .arg(m_result.finished ? QStringLiteral("ended") : QStringLiteral("did not end"))
                                     .arg(m_result.exitCode)
                                     .arg(m_result.output);
        return m_result;
    }

private:
    TestSupport::XvfbServer m_server;
    QProcess m_process;
    ModeRun m_result;
    bool m_started = false;
};

// Copies the files under `from` to the same places under `to`, with their
// permissions.
inline bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace ShotTesting
