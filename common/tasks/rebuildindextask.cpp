/*
 * Rebuilds the tags file by feeding the source paths to ctags through its standard input. doTask
 * first asks needsRebuild whether an existing index will do, then lets ctags write a temporary
 * file, appends the list of covered files and renames the result over the index. Until that rename
 * the old index is untouched, so a cancel, timeout or failure costs nothing but the new data. An
 * invalid QVariant means that no new index was put in place.
 */
#include "common/tasks/rebuildindextask.h"

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "protocol/processes/processtree.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const int startTimeoutMs = 30000;
const int reapTimeoutMs = 5000;
// Shared by all tasks and atomic, so it can be changed while a task runs in another thread. The
// default is 1800 seconds.
QAtomicInt s_indexerTimeLimitMs(1800000);

// Index files older than this were written in a layout that is no longer
// read.
QDateTime formatEpoch()
{
    return QDateTime(QDate::fromString(QStringLiteral("2016-04-18"), Qt::ISODate), QTime(0, 0));
}

struct KindOption
{
    const char *suffix;
    const char *defaultKinds;
    const char *option;
};

// Each row pairs an environment switch with the kind letters used by default and the ctags option
// they go into; the first row gives "--c-kinds=fgst" by default.
const KindOption kindOptions[] = {
    {"CTAGS_CKINDS", "fgst", "--c-kinds=%1"},
    {"CTAGS_CXXKINDS", "cfgstn", "--c++-kinds=%1"},
    {"CTAGS_PYKINDS", "cfIivmx", "--python-kinds=%1"},
    {"CTAGS_FKINDS", "fpsmt", "--fortran-kinds=%1"},
    {"CTAGS_ASMKINDS", "ml", "--asm-kinds=%1"},
};

// The tree is signalled before the process itself: once the parent is gone, its children get a new
// parent and can no longer be found from its number.
void killTree(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ProcessTree(int(pid)).signalAll(SIGKILL, false);
    process.kill();
    process.waitForFinished(reapTimeoutMs);
}

} // namespace

RebuildIndexTask::RebuildIndexTask() = default;

int RebuildIndexTask::indexerTimeLimit()
{
    return s_indexerTimeLimitMs.loadAcquire();
}

void RebuildIndexTask::setIndexerTimeLimit(int milliseconds)
{
    s_indexerTimeLimitMs.storeRelease(milliseconds);
}

// The bundled ctags comes before the one on the search path. If neither is found, the bare name is
// returned, and the failure shows when doTask tries to start it.
QString RebuildIndexTask::indexerProgram()
{
    const QString libexec = ProductPaths::instance()->libexecDirectory();
    if (!libexec.isEmpty()) {
        const QFileInfo bundled(QDir(libexec).filePath(QStringLiteral("ctags")));
        if (bundled.isFile() && bundled.isExecutable())
            return bundled.absoluteFilePath();
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ctags"));
    return onPath.isEmpty() ? QStringLiteral("ctags") : onPath;
}

QStringList RebuildIndexTask::indexerArguments(const QString &outputFile)
{
    // The z and K fields make ctags write the kind as "kind:" with its full name, which is the
    // mark needsRebuild looks for.
    QStringList arguments{
        QStringLiteral("-o"),
        outputFile,
        QStringLiteral("--fields=nsSzK"),
        QStringLiteral("--extras=+q"),
        QStringLiteral("--languages=asm,cpreprocessor,c++,c,fortran,python"),
        QStringLiteral("--langmap=c++:+.cu,fortran:+.inc,c++:+.upc"),
    };
    for (const KindOption &kinds : kindOptions) {
        const QString letters = envStringOr(envSwitchName(kinds.suffix),
                                            QString::fromLatin1(kinds.defaultKinds));
        arguments << QString::fromLatin1(kinds.option).arg(letters);
    }
    // "-L -" makes ctags read the file names from standard input, so a long list cannot exceed the
    // command line limit. Relative paths are written relative to the tag file's directory, which
    // is why the temporary file has to be in the directory of the index.
    arguments << QStringLiteral("--sort=no") << QStringLiteral("--tag-relative=yes")
              << QStringLiteral("-L") << QStringLiteral("-");
    return arguments;
}

bool RebuildIndexTask::needsRebuild()
{
    emit statusTextUpdate(tr("Checking index is up to date..."));
    if (mForceRebuild)
        return true;

    // An index from 10:00 is out of date for a target built at 10:05. An empty or missing target
    // skips this test.
    const QDateTime indexTime = QFileInfo(mTagsFilename).lastModified();
    const QFileInfo target(mTarget);
    if (!mTarget.isEmpty() && target.exists() && indexTime < target.lastModified())
        return true;
    if (indexTime < formatEpoch())
        return true;

    QFile file(mTagsFilename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        // Lines that begin with "!_" are ctags' own header lines or the "!_FILE" lines added by
        // doTask, and say nothing about the layout. An index with no other lines is rebuilt.
        if (line.startsWith(QLatin1String("!_")))
            continue;
        // The first tag line tells the layout.
        return !line.contains(QLatin1String("\tkind:"));
    }
    return true;
}

QVariant RebuildIndexTask::doTask()
{
    if (QFileInfo::exists(mTagsFilename)) {
        if (isCancelled() || !needsRebuild())
            return QVariant();
    }

    emit statusTextUpdate(tr("Rebuilding index..."));

    // The new index is written beside the old one; the temporary file goes
    // away with this object unless it has become the index.
    QTemporaryFile temporary(mTagsFilename + QStringLiteral(".tmp-XXXXXX"));
    if (!temporary.open()) {
        qWarning().noquote()
            << QStringLiteral("Error: cannot create a temporary file in %0. A source file index "
                              "will not be created.")
                   .arg(QFileInfo(mTagsFilename).path());
        return QVariant();
    }
    const QString temporaryName = temporary.fileName();
    temporary.close();

    const QString program = indexerProgram();
    const QStringList arguments = indexerArguments(temporaryName);

    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(startTimeoutMs)) {
        abortTask(tr("Could not find or run the ctags program to index your files. Functions "
                     "will not be listed in the Project Files index.\n%1 %2\n%3")
                      .arg(program, arguments.join(QLatin1Char(' ')),
                           QString::fromLatin1(process.readAllStandardError())),
                  QString());
    }

    // Each path once, where it first occurs.
    QStringList paths = mLocalPaths;
    paths.removeDuplicates();
    {
        QTextStream input(&process);
        for (const QString &path : paths)
            input << path << '\n';
        input.flush();
    }
    // ctags reads names until its input ends, so without this it would wait for more. The channel
    // closes only after the pending names are written, which happens during the wait below.
    process.closeWriteChannel();

    // A cancel that came before the process was recorded found nothing to
    // kill; it is caught up with here.
    setProcess(&process);
    if (isCancelled())
        killTree(process);
    const int timeLimit = indexerTimeLimit();
    const bool finished = process.waitForFinished(timeLimit);
    // waitForFinished() also returns false for a process that has already ended, as after the kill
    // above, so the state decides whether time really ran out.
    const bool overdue = !finished && process.state() != QProcess::NotRunning;
    if (overdue)
        killTree(process);
    setProcess(nullptr);

    // A cancelled run leaves the existing index alone: whatever ctags wrote
    // so far may be incomplete.
    if (isCancelled())
        return QVariant();
    if (overdue) {
        abortTask(tr("ctags was still running after %1 seconds and was stopped. The source file "
                     "index was not rebuilt.")
                      .arg(timeLimit / 1000),
                  QString());
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        temporary.remove();
        abortTask(tr("ctags failed with exit code %1:\n%2")
                      .arg(process.exitCode())
                      .arg(QString::fromLocal8Bit(process.readAllStandardError())),
                  QString());
    }

    QFile output(temporaryName);
    // Append keeps the tags that ctags has just written; WriteOnly by itself would empty the file.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        abortTask(tr("Could not write the source file index %1:\n%2")
                      .arg(temporaryName, output.errorString()),
                  QString());
    }
    {
        QTextStream stream(&output);
        // Files in which ctags found no tags are listed too, so the index names each path it was
        // built from.
        for (const QString &path : paths)
            stream << "!_FILE\t" << path << '\n';
        stream.flush();
        if (stream.status() != QTextStream::Ok || output.error() != QFileDevice::NoError) {
            abortTask(tr("Could not write the source file index %1:\n%2")
                          .arg(temporaryName, output.errorString()),
                      QString());
        }
    }
    output.close();
    // Buffered text may reach the disk only on close, so the error is checked once more before the
    // file can replace the index.
    if (output.error() != QFileDevice::NoError) {
        abortTask(tr("Could not write the source file index %1:\n%2")
                      .arg(temporaryName, output.errorString()),
                  QString());
    }

    // rename() replaces the old index in one step: readers see either the
    // old or the new one, and a failure leaves the old one as it was.
    const QByteArray from = QFile::encodeName(temporaryName);
    const QByteArray to = QFile::encodeName(mTagsFilename);
    if (std::rename(from.constData(), to.constData()) != 0) {
        // errno is saved at once, before another call can change it.
        const int error = errno;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        abortTask(tr("Could not replace the source file index %1:\n%2").arg(mTagsFilename, reason),
                  QString());
    }
    // The file now carries the index's name, so the temporary object must give up its claim to
    // delete it.
    temporary.setAutoRemove(false);
    return mLocalPaths;
}

#include "moc_rebuildindextask.cpp"
