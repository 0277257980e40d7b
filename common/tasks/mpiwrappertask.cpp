/*
 * Gets the wrapper library by running child processes one after another: ps for the clean-up, then
 * the copy script, then the build script. buildWrapper moves from stage to stage on the text each
 * one returns, where null means no result. Both scripts go through runWrapperScript, but the
 * QProcess belongs to the calling stage, which afterwards judges its state, exit code and output.
 * A child is registered with setProcess while it is waited for and unregistered before its local
 * QProcess is destroyed. A failed copy only shows a status text and lets the build follow, whereas
 * a failed build goes to abortTask.
 */
#include "common/tasks/mpiwrappertask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QVariantMap>

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "protocol/processes/procinfo.h"

namespace {

// The limits are in milliseconds: 5 seconds for ps, 30 seconds for a script to start and 300
// seconds for it to finish. The copy and build scripts share the last two.
const int psTimeoutMs = 5000;
const int scriptStartTimeoutMs = 30000;
const int scriptFinishTimeoutMs = 300000;

// A wrapper's file name is this prefix, the host name, a hyphen, the process number and the
// extension. cleanUpOldWrappers relies on that order.
const char *const wrapperFilePrefix = "liborq-sampler-pmpi-";
const char *const copyScriptName = "copy_precompiled_wrapper";
const char *const buildScriptName = "build_wrapper";

// Callers only test this text for being null or empty. It is a marker and is not shown, so it is
// not translated.
QString successText()
{
    return QStringLiteral("success");
}

} // namespace

MPIWrapperTask::MPIWrapperTask() = default;

MPIWrapperTask::~MPIWrapperTask() = default;

QVariant MPIWrapperTask::doTask()
{
    // Without an installation there are no scripts to run. An empty text
    // counts as none too: the scripts would otherwise be looked for under
    // the file system's root.
    if (mKyrDir.isEmpty())
        return QVariantMap();

    bool usedPrecompiled = false;
    const QString library = buildWrapper(&usedPrecompiled);
    if (library.isNull())
        return QVariantMap();
    return QVariantMap{{QStringLiteral("wrapperLib"), library},
                       {QStringLiteral("usedPrecompiled"), usedPrecompiled}};
}

// The flag is cleared first, so it is true only when the copy stage delivered the library.
QString MPIWrapperTask::buildWrapper(bool *usedPrecompiled)
{
    *usedPrecompiled = false;
    const QString hostName = localHostName();
    // Empty means cancelled here. A clean-up that merely failed reports success and does not hold
    // up the later stages.
    if (cleanUpOldWrappers(hostName).isEmpty())
        return QString();

    QString library;
    if (!envIsEnabled(envSwitchName("WRAPPER_COMPILE")))
        library = copyPrecompiledWrapper(hostName);
    if (!library.isEmpty()) {
        *usedPrecompiled = true;
        return library;
    }
    // With "fake_" anywhere in the launcher's path or name, nothing is compiled: the null text
    // becomes an empty result map instead of an abort.
    if (mMpiExecutable.contains(QLatin1String("fake_")))
        return QString();

    emit statusTextUpdate(tr("Falling back to compiling the wrapper"));
    return compileWrapper(hostName);
}

// Files are removed only against a complete process listing. If ps times out, crashes or exits
// with an error, nothing is deleted and the answer is still "success", since the later stages do
// not need the clean-up.
QString MPIWrapperTask::cleanUpOldWrappers(const QString &hostName)
{
    emit statusTextUpdate(tr("Cleaning up old wrapper library files"));

    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-A")}, QIODevice::ReadOnly);
    // Registered so that a cancel can reach the child. The pointer has to be cleared again before
    // this local object is destroyed.
    setProcess(&ps);
    if (ps.waitForFinished(psTimeoutMs) && ps.exitStatus() == QProcess::NormalExit
        && ps.exitCode() == 0) {
        setProcess(nullptr);
        if (isCancelled())
            return QString();
        const QString listing = QString::fromLatin1(ps.readAllStandardOutput());

        // Without a wrapper directory there is nothing to clean up (an empty
        // path would otherwise mean the working directory).
        if (!mWrapperDir.isEmpty()) {
            const QString prefix = QLatin1String(wrapperFilePrefix) + hostName + QLatin1Char('-');
            const QDir directory(mWrapperDir);
            const QStringList patterns{prefix + QLatin1String("*.c"), prefix + QLatin1String("*.so*"),
                                       prefix + QLatin1String("*.a")};
            // Captures the digits between a hyphen and a dot. On host "node-12.site" the file
            // "liborq-sampler-pmpi-node-12.site-4711.so" yields 4711, because the search starts at
            // the hyphen that ends the prefix; from the start of the name it would yield 12.
            const QRegularExpression processNumber(QStringLiteral("-(\\d+)\\."));
            // QDir::System is needed to list symbolic links whose target is gone; QDir::Files
            // alone leaves them out.
            const QStringList names = directory.entryList(patterns, QDir::Files | QDir::System);
            for (const QString &name : names) {
                // Name filters ignore case and treat some characters as wildcards, so the exact
                // prefix is checked again before a file may be deleted.
                if (!name.startsWith(prefix))
                    continue;
                // The process number follows the host name; digits inside
                // the host name (as in "node-12.site") are not one.
                const QRegularExpressionMatch match = processNumber.match(name, prefix.size() - 1);
                if (!match.hasMatch())
                    continue;
                // This is a plain text search over the whole listing, so a number that turns up
                // anywhere in it keeps the file: 471 is also found within 4711.
                if (!listing.contains(match.captured(1)))
                    QFile::remove(directory.filePath(name));
            }
        }
    }
    ps.close();
    setProcess(nullptr);
    return successText();
}

// Each failure returns null after a status text, except a missing script, which returns null at
// once. buildWrapper then goes on to compile.
QString MPIWrapperTask::copyPrecompiledWrapper(const QString &hostName)
{
    emit statusTextUpdate(tr("Copying compatible wrapper library"));

    const QString script = scriptPath(QLatin1String(copyScriptName));
    if (!QFile::exists(script))
        return QString();

    // The order matters, as the script receives these as positional arguments; "--cray" comes last
    // when it is wanted.
    QStringList arguments{hostName, QString::number(QCoreApplication::applicationPid()), mMpiExecutable,
                          mMpiName};
    if (wantsCrayArgument())
        arguments << QStringLiteral("--cray");

    QProcess process;
    if (runWrapperScript(process, script, arguments).isNull()) {
        emit statusTextUpdate(tr("copy_precompiled_wrapper was cancelled or its execution wasn't possible, "
                                 "tring build_wrapper instead..."));
        return QString();
    }

    const QString output = QString::fromLatin1(process.readAll());
    QString failure;
    // The state is checked first because exit status and exit code mean something only once the
    // process has ended. A script that is still running here has used up its time limit.
    if (process.state() != QProcess::NotRunning) {
        failure = tr("Timeout when running the copy_precompiled_wrapper script, trying build_wrapper instead...");
    } else if (process.exitStatus() == QProcess::CrashExit) {
        failure = tr("The copy_precompiled_wrapper script encountered a critical error, trying build_wrapper "
                     "instead...");
    } else if (process.exitCode() != 0) {
        failure = tr("The copy_precompiled_wrapper script can't find an appropriate wrapper for the current MPI "
                     "version, trying build_wrapper instead...");
    } else {
        // The path ends at the first white space and must be followed directly by a line end: "MPI
        // wrapper copied: /tmp/w.so" plus a newline gives "/tmp/w.so".
        const QRegularExpression copiedLine(QStringLiteral("MPI wrapper copied: (\\S+)\\n"));
        const QRegularExpressionMatch match = copiedLine.match(output);
        if (!match.hasMatch()) {
            failure = tr("The copy_precompiled_wrapper script returned the success exit code,but the MPI wrapper "
                         "path could not be parsed in its output.Trying build_wrapper instead...");
        } else {
            const QString library = match.captured(1).trimmed();
            if (QFileInfo::exists(library)) {
                process.close();
                return library;
            }
            failure = tr("The copy_precompiled_wrapper script claimed success, but the wrapper library '%0' does "
                         "not exist.\n\nTrying build_wrapper instead...")
                          .arg(library);
        }
    }
    emit statusTextUpdate(failure);
    // close() also kills the process, which ends a script that ran into the time limit.
    process.close();
    return QString();
}

// There is no further stage to fall back on, so failures go to abortTask. The steps after each
// such call count on control not coming back from it; the path, for instance, is taken from the
// match without another test.
QString MPIWrapperTask::compileWrapper(const QString &hostName)
{
    emit statusTextUpdate(tr("Compiling new wrapper library"));

    const QString script = scriptPath(QLatin1String(buildScriptName));
    const QString scriptDirectory = QFileInfo(script).absolutePath();
    if (!QFile::exists(script)) {
        // The missing installation is the cause the user can act on: it
        // comes first, in the box and on the command line alike, and the
        // script's own line follows as the details.
        abortTask(remoteProgramMissingText(script, mKyrDir),
                  tr("Unable to locate the build_wrapper script in '%0'\n\nThis script is needed to compile an "
                     "MPI wrapper library for your system. Please check this script exists and is readable.")
                      .arg(scriptDirectory));
    }

    QStringList arguments{hostName, QString::number(QCoreApplication::applicationPid())};
    if (wantsCrayArgument())
        arguments << QStringLiteral("--cray");

    QProcess process;
    if (runWrapperScript(process, script, arguments).isNull())
        return QString();

    const QString output = QString::fromLatin1(process.readAll());
    const QString outputDetails = tr("Output as follows:\n%0").arg(output);
    const QString productName = QString::fromUtf8(ProductInfo::productName);

    if (process.state() != QProcess::NotRunning) {
        abortTask(tr("Timeout when running the build_wrapper script in '%0'.\n\nConsider manually linking the "
                     "Morvane sampler and the MPI wrapper library with your program.")
                      .arg(scriptDirectory),
                  outputDetails);
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        abortTask(tr("The build_wrapper script in '%0' encountered a critical error.\n\nThis script is needed to "
                     "compile an MPI wrapper library for your system.")
                      .arg(scriptDirectory),
                  outputDetails);
    }
    if (process.exitCode() != 0) {
        // Linkers print this advice when objects that are not position-independent, typically from
        // a static library, are to go into a shared one. It therefore gets its own text about
        // static MPI libraries, ahead of the general one.
        if (output.contains(QLatin1String("recompile with -fPIC"))) {
            abortTask(tr("Unable to automatically generate and compile a <b>MPI wrapper</b> for your system "
                         "because no MPI dynamic library was found.<br><br>Please check if your MPI "
                         "implementation uses dynamic libraries and add the path to their directory.If your MPI "
                         "implementation uses static libraries please refer to the %1 User Guide section "
                         "'Preparing a Program for Profiling' to learn how to statically link the Morvane sampler "
                         "and the MPI wrapper library with your program.")
                          .arg(productName),
                      output);
        }
        abortTask(tr("Unable to automatically generate and compile a <b>MPI wrapper</b> for your system. Please "
                     "start %1 with the <code>MPICC</code> environment variable set to the C MPI compiler for "
                     "the MPI version in use with your program.<br><br>")
                      .arg(productName),
                  output);
    }

    const QRegularExpression createdLine(QStringLiteral("MPI wrapper created: (\\S+)\\n"));
    const QRegularExpressionMatch match = createdLine.match(output);
    if (!match.hasMatch()) {
        abortTask(tr("The build_wrapper script in '%0' returned the success exit code, but the MPI wrapper path "
                     "could not be parsed in its output.")
                      .arg(scriptDirectory),
                  outputDetails);
    }
    const QString library = match.captured(1).trimmed();
    if (!QFileInfo::exists(library)) {
        abortTask(tr("The build_wrapper script in '%0' claimed success, but the wrapper library '%1' does not "
                     "exist.\n\nThis script is needed to compile an MPI wrapper library for your system.")
                      .arg(scriptDirectory, library),
                  QString());
    }
    process.close();
    return library;
}

// The caller passes in the process because it still needs the output and state afterwards.
// "success" only says that the script started and the wait ended without a cancel: a timeout, a
// crash or a non-zero exit code gives the same answer.
QString MPIWrapperTask::runWrapperScript(QProcess &process, const QString &script, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVANE_CONFIG_DIR"), mWrapperDir);
    environment.insert(QStringLiteral("MORVANE_TOOLS_PATH"), mKyrDir);
    environment.insert(QStringLiteral("MORVANE_CORVETH_PATH"), mKyrDir);
    process.setProcessEnvironment(environment);
    prepareChildProcess(&process);
    // Error output is merged into standard output, so the callers' readAll() also gets compiler
    // and linker messages, including the -fPIC advice that compileWrapper looks for.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script, arguments, QIODevice::ReadOnly);
    setProcess(&process);

    if (process.waitForStarted(scriptStartTimeoutMs)) {
        // Whether it finished is judged by the caller from the state.
        process.waitForFinished(scriptFinishTimeoutMs);
        setProcess(nullptr);
        if (isCancelled()) {
            process.close();
            return QString();
        }
        return successText();
    }

    setProcess(nullptr);
    if (isCancelled()) {
        process.close();
        return QString();
    }
    const QFileInfo scriptInfo(script);
    // Only the build script aborts when it cannot be started. For the copy script a null text is
    // enough, as compiling is still to come.
    if (scriptInfo.baseName() == QLatin1String(buildScriptName)) {
        const QString output = QString::fromLatin1(process.readAll());
        abortTask(tr("Unable to execute the build_wrapper script in '%0'.\n\nThis script is needed to compile an "
                     "MPI wrapper library for your system. Please check you can execute this script manually.")
                      .arg(scriptInfo.absolutePath()),
                  tr("Output as follows:\n%0").arg(output));
    }
    process.close();
    return QString();
}

bool MPIWrapperTask::wantsCrayArgument() const
{
    // The name is compared with case: on a Cray job, "OpenMPI" anywhere in it suppresses the
    // argument, while "openmpi" does not.
    return mIsCray && !mMpiName.contains(QLatin1String("OpenMPI"));
}

QString MPIWrapperTask::scriptPath(const QString &name) const
{
    // With mKyrDir "/opt/kyr" and the name "build_wrapper" this gives
    // "/opt/kyr/orq/wrapper/build_wrapper".
    return mKyrDir + QLatin1String("/orq/wrapper/") + name;
}

#include "moc_mpiwrappertask.cpp"
