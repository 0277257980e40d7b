/*
 * Runs the background task registered as "MPIWrapperTask" against small shell scripts that take
 * the place of copy_precompiled_wrapper and build_wrapper. A temporary directory per test holds an
 * installation tree, into which the tests write scripts, and a wrapper directory, where a script
 * that runs leaves its arguments and environment as proof. run() fills in default properties,
 * starts the task on a BackgroundTaskRunnerImpl and condenses the runner's signals into an
 * Outcome. The tests then compare status texts, output, abort report and leftover files. The
 * cancellation test drives the runner itself, because it has to act while the task is still busy.
 */
#include "common/hostnames.h"
#include "common/tasks/backgroundtaskregistry.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These texts are compared character for character with the task's progress messages, so a change
// of wording, spacing or spelling has to be made on both sides.
const QString cleaning = QStringLiteral("Cleaning up old wrapper library files");
const QString copying = QStringLiteral("Copying compatible wrapper library");
const QString fallingBack = QStringLiteral("Falling back to compiling the wrapper");
const QString compiling = QStringLiteral("Compiling new wrapper library");
const QString copyNotRun = QStringLiteral(
    "copy_precompiled_wrapper was cancelled or its execution wasn't possible, tring build_wrapper instead...");
const QString copyCrashed = QStringLiteral(
    "The copy_precompiled_wrapper script encountered a critical error, trying build_wrapper instead...");
const QString copyNoWrapper = QStringLiteral("The copy_precompiled_wrapper script can't find an appropriate "
                                             "wrapper for the current MPI version, trying build_wrapper instead...");
const QString copyUnparsed = QStringLiteral(
    "The copy_precompiled_wrapper script returned the success exit code,but the MPI wrapper path could not be "
    "parsed in its output.Trying build_wrapper instead...");
// %1 takes the path that the script printed; the table row that expects this message fills it in.
const QString copyMissingLibrary = QStringLiteral(
    "The copy_precompiled_wrapper script claimed success, but the wrapper library '%1' does not "
    "exist.\n\nTrying build_wrapper instead...");

// Every script records its arguments and the three variables the task
// exports into the wrapper directory ("$W"), then runs its body. Only shell
// built-ins are used, so that they also run with a PATH that holds nothing
// else.
QString script(const QString &name, const QString &body)
{
    // printf repeats its format for each argument, so an argument containing a blank still takes
    // one line in the .args file. arg() puts the name into both %1 places, and the body is
    // appended only afterwards, so a percent sign in it is left alone. The body can go on using
    // $W.
    return QStringLiteral("#!/bin/sh\n"
                          "W=\"$MORVANE_CONFIG_DIR\"\n"
                          "printf '%s\\n' \"$@\" > \"$W/%1.args\"\n"
                          "printf '%s\\n%s\\n%s\\n' \"$MORVANE_CONFIG_DIR\" \"$MORVANE_TOOLS_PATH\" "
                          "\"$MORVANE_CORVETH_PATH\" > \"$W/%1.env\"\n")
               .arg(name)
        + body;
}

// $1 is the host and $2 the process number, which makes this path equal to copiedLibrary(). The ":
// >" redirection creates the empty library file without any external program.
const QString copySucceeds = QStringLiteral(
    "lib=\"$W/liborq-sampler-pmpi-$1-$2.so\"\n: > \"$lib\"\necho \"MPI wrapper copied: $lib\"\n");
// The extra "compiling" line makes the task find the path in output of several lines. The ending
// .so.1 keeps a built library distinguishable from a copied one.
const QString buildSucceeds = QStringLiteral(
    "lib=\"$W/liborq-sampler-pmpi-$1-$2.so.1\"\n: > \"$lib\"\necho compiling\necho \"MPI wrapper created: $lib\"\n");

// The defaults describe a run that never finished. run() returns them unchanged if the task can't
// be started or the finish signal doesn't come.
struct Outcome
{
    bool finished = false;
    bool success = false;
    // Invalid after an abort, but an empty map when the task succeeds without a wrapper. toMap()
    // turns both into an empty map, so success, aborted or isValid() is needed to tell them apart.
    QVariant output;
    QStringList statuses;
    bool aborted = false;
    QString reason;
    QString details;
};

// Keeps one environment variable changed for a scope.
class EnvironmentChange
{
public:
    // The old state is captured in the initialisers, before the body changes the variable. mHad is
    // kept apart from mOld because qgetenv() returns an empty array for an unset variable as well
    // as for an empty one.
    EnvironmentChange(const char *name, const QByteArray &value, bool set = true)
        : mName(name), mHad(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name))
    {
        // With set false the value is ignored and the variable is removed for the scope.
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Also runs when a failed QVERIFY or QCOMPARE returns early from the test function, so the
    // change does not leak into the next row.
    ~EnvironmentChange()
    {
        if (mHad)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }

private:
    // Only the pointer is kept, so the name has to outlive this object; the callers pass string
    // literals.
    const char *mName;
    bool mHad;
    QByteArray mOld;
};

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test function and each of
// its data rows. A slot ending in _data supplies the rows for the slot of the same name. As
// Q_OBJECT is used in a .cpp file, the generated .moc has to be included after the class.
class MpiWrapperTaskTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registered();
    void noInstallationDoesNothing();
    void stages_data();
    void stages();
    void scriptArgumentsAndEnvironment_data();
    void scriptArgumentsAndEnvironment();
    void cleanUpRemovesOnlyStaleWrappers();
    void cleanUpWithoutPs_data();
    void cleanUpWithoutPs();
    void cancelDuringCopyStillCompilesThenEndsEmpty();

private:
    QString host() const { return localHostName(); }
    // The scripts are expected to receive the number of this very process, so the library names
    // can be worked out here without asking the task.
    QString pid() const { return QString::number(QCoreApplication::applicationPid()); }
    QString scriptDir() const { return mKyrDir + QStringLiteral("/orq/wrapper"); }
    // Has to follow the file name in copySucceeds. Host "node1" and process 4711 give
    // "liborq-sampler-pmpi-node1-4711.so" in the wrapper directory.
    QString copiedLibrary() const
    {
        return mWrapperDir + QStringLiteral("/liborq-sampler-pmpi-%1-%2.so").arg(host(), pid());
    }
    // The counterpart for buildSucceeds: the same host and process give
    // "liborq-sampler-pmpi-node1-4711.so.1".
    QString builtLibrary() const
    {
        return mWrapperDir + QStringLiteral("/liborq-sampler-pmpi-%1-%2.so.1").arg(host(), pid());
    }
    void writeScript(const QString &name, const QString &body, bool executable = true);
    QStringList fileLines(const QString &name) const;
    Outcome run(QVariantMap properties = QVariantMap());

    // Owns the directory tree on disk; destroying the object removes the tree, and the two paths
    // below are then stale until the next init().
    QScopedPointer<QTemporaryDir> mRoot;
    QString mKyrDir;
    QString mWrapperDir;
};

void MpiWrapperTaskTest::initTestCase()
{
    // Done once for the whole test case, before a runner is asked to start anything.
    BackgroundTaskThread::installInRunner();
}

void MpiWrapperTaskTest::init()
{
    // A value inherited from the caller's environment could change which stages run: with
    // KYR_WRAPPER_COMPILE at "1" the copy stage is skipped. Rows that need the switch set it
    // themselves after this point.
    for (const char *name : {"KYR_WRAPPER_COMPILE", "ORQ_WRAPPER_COMPILE", "MORVANE_WRAPPER_COMPILE"})
        qunsetenv(name);
    // A fresh directory per row matters because the tests take the existence of an .args file as
    // proof that a script ran; a leftover from an earlier row would count as such proof.
    mRoot.reset(new QTemporaryDir);
    QVERIFY(mRoot->isValid());
    mKyrDir = mRoot->path() + QStringLiteral("/kyr");
    mWrapperDir = mRoot->path() + QStringLiteral("/wrappers");
    // mkpath() creates missing parents too, so this also creates mKyrDir.
    QVERIFY(QDir().mkpath(scriptDir()));
    QVERIFY(QDir().mkpath(mWrapperDir));
}

void MpiWrapperTaskTest::cleanup()
{
    mRoot.reset();
}

// Wraps the body in the recording preamble and stores it under the name the task looks for. A
// failed QVERIFY in here returns from this helper only; the calling test carries on with the
// failure recorded.
void MpiWrapperTaskTest::writeScript(const QString &name, const QString &body, bool executable)
{
    QFile file(scriptDir() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script(name, body).toUtf8());
    // Closing flushes the text and ends the write access; Linux refuses to execute a file that is
    // still open for writing.
    file.close();
    // Without the execute bit the script still exists and is readable, which the task reports
    // differently from a missing script.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

// The marker for a file that can't be opened makes a failed comparison show that the script never
// ran, rather than that it ran with other arguments.
QStringList MpiWrapperTaskTest::fileLines(const QString &name) const
{
    QFile file(mWrapperDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The final line feed yields one empty element: "a\nb\n" splits into "a", "b" and "". Only
    // that one is dropped, so an empty last argument would still show up as an empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Takes the map by value so that it can add defaults. A default goes in only if the key is absent,
// so a property passed with an empty value reaches the task as given; noInstallationDoesNothing()
// depends on that.
Outcome MpiWrapperTaskTest::run(QVariantMap properties)
{
    if (!properties.contains(QStringLiteral("kyrDir")))
        properties.insert(QStringLiteral("kyrDir"), mKyrDir);
    if (!properties.contains(QStringLiteral("wrapperDir")))
        properties.insert(QStringLiteral("wrapperDir"), mWrapperDir);
    if (!properties.contains(QStringLiteral("mpiExecutable")))
        properties.insert(QStringLiteral("mpiExecutable"), QStringLiteral("/usr/bin/mpirun"));
    if (!properties.contains(QStringLiteral("mpiName")))
        properties.insert(QStringLiteral("mpiName"), QStringLiteral("OpenMPI"));

    Outcome outcome;
    BackgroundTaskRunnerImpl runner;
    // The spies are connected before the start, since signals sent earlier than the connection
    // would be lost.
    QSignalSpy progress(&runner, &BackgroundTaskRunnerImpl::progressUpdate);
    QSignalSpy aborted(&runner, &BackgroundTaskRunnerImpl::abortReport);
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    // 3 is the number under which this runner knows the task; the cancellation test uses 8 in the
    // same way and hands it to cancelTask().
    if (!runner.doThreadTask(3, QStringLiteral("MPIWrapperTask"), properties))
        return outcome;
    if (!TestSupport::waitForSignals(finished))
        return outcome;
    outcome.finished = true;
    // value<QVariant>() passes the carried variant on with its own type, so an invalid output
    // stays invalid and stages() can check for it.
    outcome.output = finished.at(0).at(1).value<QVariant>();
    outcome.success = finished.at(0).at(2).toBool();
    for (const QVariantList &update : progress) {
        // Keeps the updates that carry a text and have -1 in place of a progress figure; an update
        // with a null text is no status line.
        if (update.at(1).toInt() == -1 && !update.at(2).toString().isNull())
            outcome.statuses << update.at(2).toString();
    }
    // No further wait follows, so an abort report has to arrive before the wait for the finish
    // signal ends to be seen here.
    if (!aborted.isEmpty()) {
        outcome.aborted = true;
        outcome.reason = aborted.at(0).at(1).toString();
        outcome.details = aborted.at(0).at(2).toString();
    }
    return outcome;
}

void MpiWrapperTaskTest::registered()
{
    // The other tests start the task by this name, so a failure here explains theirs.
    QVERIFY(BackgroundTaskRegistry::instance()->registeredTasks().contains(QStringLiteral("MPIWrapperTask")));
}

void MpiWrapperTaskTest::noInstallationDoesNothing()
{
    // A stale file that a clean-up would remove shows that nothing ran.
    const QString stale = mWrapperDir + QStringLiteral("/liborq-sampler-pmpi-%1-987654321.so").arg(host());
    // The unnamed QFile creates an empty file and closes it at the end of the statement.
    QVERIFY(QFile(stale).open(QIODevice::WriteOnly));
    // The script would succeed if started, so a missing .args file means that the task left it
    // alone and not that it lacked one.
    writeScript(QStringLiteral("copy_precompiled_wrapper"), copySucceeds);
    // Both passes share one directory. That works because the first must leave it untouched, which
    // the checks at the end of the loop body confirm.
    for (const QVariant &kyrDir : {QVariant(QString()), QVariant(QStringLiteral(""))}) {
        const Outcome outcome = run({{QStringLiteral("kyrDir"), kyrDir}});
        QVERIFY(outcome.finished);
        QVERIFY(outcome.success);
        QCOMPARE(outcome.output.toMap(), QVariantMap());
        QCOMPARE(outcome.statuses, QStringList());
        QVERIFY(QFile::exists(stale));
        QVERIFY(!QFile::exists(mWrapperDir + QStringLiteral("/copy_precompiled_wrapper.args")));
    }
}

void MpiWrapperTaskTest::stages_data()
{
    // The rows follow the task's order: cleaning, then copying unless the switch skips it, then
    // possibly a message on why copying failed, then the two compile texts.
    QTest::addColumn<QString>("copyBody");   // null: no copy script; "-x": not executable
    // "-x" works as in the column above. "-backend" also leaves the script out, but puts the file
    // libexec/corveth-backend into the installation.
    QTest::addColumn<QString>("buildBody");  // null: no build script
    QTest::addColumn<QString>("compileSwitch");  // null: unset
    QTest::addColumn<QString>("mpiExecutable");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("result");     // "copied", "built", "none" or "abort"
    // In both texts %1 is the script directory, %2 the product name and %3
    // the installation.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("details");

    const QString mpirun = QStringLiteral("/usr/bin/mpirun");
    // Appended wherever the compile stage is expected to be entered, whether its script then works
    // or not.
    const QStringList toCompile{fallingBack, compiling};
    const QString buildOutputFPic = QStringLiteral("ld: relocation R_X86_64_32; recompile with -fPIC\n");
    // The rows fill in %1 here, while the table is built, so stages() does not mistake it for the
    // script directory.
    const QString detailsOf = QStringLiteral("Output as follows:\n%1");

    QTest::newRow("copy succeeds") << copySucceeds << buildSucceeds << QString() << mpirun
                                   << QStringList{cleaning, copying} << "copied" << QString() << QString();
    // Being set is not enough to skip copying; the value counts.
    QTest::newRow("switch Off still copies")
        << copySucceeds << buildSucceeds << "Off" << mpirun << QStringList{cleaning, copying} << "copied"
        << QString() << QString();
    // A working copy script is present, yet the copying status is missing from the list. stages()
    // derives from this that the script must not have run.
    QTest::newRow("switch 1 compiles") << copySucceeds << buildSucceeds << "1" << mpirun
                                       << QStringList{cleaning} + toCompile << "built" << QString() << QString();
    // A missing copy script adds no message of its own between copying and falling back, unlike
    // the failures in the next rows.
    QTest::newRow("no copy script") << QString() << buildSucceeds << QString() << mpirun
                                    << QStringList{cleaning, copying} + toCompile << "built" << QString()
                                    << QString();
    QTest::newRow("copy finds no wrapper")
        << "exit 3\n" << buildSucceeds << QString() << mpirun
        << QStringList{cleaning, copying, copyNoWrapper} + toCompile << "built" << QString() << QString();
    // The library exists and its path is complete, but without the line feed the line counts as
    // unfinished and the path is not accepted.
    QTest::newRow("copy line without line feed")
        << "lib=\"$W/liborq-sampler-pmpi-$1-$2.so\"\n: > \"$lib\"\nprintf 'MPI wrapper copied: %s' \"$lib\"\n"
        << buildSucceeds << QString() << mpirun << QStringList{cleaning, copying, copyUnparsed} + toCompile
        << "built" << QString() << QString();
    QTest::newRow("copy names a missing library")
        << "echo 'MPI wrapper copied: /nonexistent/libw.so'\n" << buildSucceeds << QString() << mpirun
        << QStringList{cleaning, copying, copyMissingLibrary.arg(QStringLiteral("/nonexistent/libw.so"))}
               + toCompile
        << "built" << QString() << QString();
    // The shell sends the signal to itself, so the process ends by a crash and not with an exit
    // code. The preamble has already written the .args file by then, so the script still counts as
    // having run.
    QTest::newRow("copy crashes") << "kill -SEGV $$\n" << buildSucceeds << QString() << mpirun
                                  << QStringList{cleaning, copying, copyCrashed} + toCompile << "built"
                                  << QString() << QString();
    QTest::newRow("copy not executable") << "-x" << buildSucceeds << QString() << mpirun
                                         << QStringList{cleaning, copying, copyNotRun} + toCompile << "built"
                                         << QString() << QString();
    // Here the failed copy is the end: the task succeeds with an empty output, although a working
    // build script is available.
    QTest::newRow("fake launcher never compiles")
        << "exit 1\n" << buildSucceeds << QString() << "/opt/mpi/bin/fake_mpirun"
        << QStringList{cleaning, copying, copyNoWrapper} << "none" << QString() << QString();

    // Failures of the compile stage end the task with a reason.
    QTest::newRow("build: no MPI dynamic library")
        << "exit 1\n" << "printf '%s' '" + buildOutputFPic + "'\nexit 1\n" << "yes" << mpirun
        << QStringList{cleaning} + toCompile << "abort"
        << "Unable to automatically generate and compile a <b>MPI wrapper</b> for your system because no MPI "
           "dynamic library was found.<br><br>Please check if your MPI implementation uses dynamic libraries "
           "and add the path to their directory.If your MPI implementation uses static libraries please refer "
           "to the %2 User Guide section 'Preparing a Program for Profiling' to learn how to statically link the "
           "Morvane sampler and the MPI wrapper library with your program."
        << buildOutputFPic;
    // Differs from the previous row in output and exit code, and gets general advice as its
    // reason. The details are the script's raw output, line feed included and without a heading.
    QTest::newRow("build: other failure")
        << "exit 1\n" << "echo 'mpicc: not found'\nexit 2\n" << QString() << mpirun
        << QStringList{cleaning, copying, copyNoWrapper} + toCompile << "abort"
        << "Unable to automatically generate and compile a <b>MPI wrapper</b> for your system. Please start %2 "
           "with the <code>MPICC</code> environment variable set to the C MPI compiler for the MPI version in "
           "use with your program.<br><br>"
        << "mpicc: not found\n";
    QTest::newRow("build: no path line")
        << QString() << "echo 'all done'\n" << QString() << mpirun << QStringList{cleaning, copying} + toCompile
        << "abort"
        << "The build_wrapper script in '%1' returned the success exit code, but the MPI wrapper path could not "
           "be parsed in its output."
        << detailsOf.arg(QStringLiteral("all done\n"));
    QTest::newRow("build: missing library")
        << QString() << "echo 'MPI wrapper created: /nonexistent/libw.so'\n" << QString() << mpirun
        << QStringList{cleaning, copying} + toCompile << "abort"
        << "The build_wrapper script in '%1' claimed success, but the wrapper library '/nonexistent/libw.so' "
           "does not exist.\n\nThis script is needed to compile an MPI wrapper library for your system."
        << QString();
    // What the script printed before the crash is kept and shows up in the details.
    QTest::newRow("build: crashes") << QString() << "echo partial\nkill -SEGV $$\n" << QString() << mpirun
                                    << QStringList{cleaning, copying} + toCompile << "abort"
                                    << "The build_wrapper script in '%1' encountered a critical error.\n\nThis "
                                       "script is needed to compile an MPI wrapper library for your system."
                                    << detailsOf.arg(QStringLiteral("partial\n"));
    QTest::newRow("build: script missing")
        << QString() << QString() << QString() << mpirun << QStringList{cleaning, copying} + toCompile << "abort"
        << "orq/wrapper/build_wrapper is not installed in %3: the Tavik Corveth remote programs are not installed."
        << "Unable to locate the build_wrapper script in '%1'\n\nThis script is needed to compile an MPI wrapper "
           "library for your system. Please check this script exists and is readable.";
    // An installation with the other remote programs lacks only the
    // script, and the reason names it and no more.
    QTest::newRow("build: script missing from an installation")
        << QString() << "-backend" << QString() << mpirun << QStringList{cleaning, copying} + toCompile << "abort"
        << "orq/wrapper/build_wrapper is not installed in %3."
        << "Unable to locate the build_wrapper script in '%1'\n\nThis script is needed to compile an MPI wrapper "
           "library for your system. Please check this script exists and is readable.";
    // The script never started, so the heading in the details is followed by nothing.
    QTest::newRow("build: not executable")
        << QString() << "-x" << QString() << mpirun << QStringList{cleaning, copying} + toCompile << "abort"
        << "Unable to execute the build_wrapper script in '%1'.\n\nThis script is needed to compile an MPI "
           "wrapper library for your system. Please check you can execute this script manually."
        << detailsOf.arg(QString());
}

// Turns a row into scripts and an environment variable, runs the task once and then checks one of
// three endings: abort, success without a wrapper, or success with one.
void MpiWrapperTaskTest::stages()
{
    QFETCH(QString, copyBody);
    QFETCH(QString, buildBody);
    QFETCH(QString, compileSwitch);
    QFETCH(QString, mpiExecutable);
    QFETCH(QStringList, statuses);
    QFETCH(QString, result);
    QFETCH(QString, reason);
    QFETCH(QString, details);

    const QString copyName = QStringLiteral("copy_precompiled_wrapper");
    const QString buildName = QStringLiteral("build_wrapper");
    // The marker has to be tested before the null check, or "-x" would be written out as the body
    // of a script.
    if (copyBody == QLatin1String("-x"))
        writeScript(copyName, copySucceeds, false);
    else if (!copyBody.isNull())
        writeScript(copyName, copyBody);
    if (buildBody == QLatin1String("-x")) {
        writeScript(buildName, buildSucceeds, false);
    } else if (buildBody == QLatin1String("-backend")) {
        // An empty file without execute permission is all that this row adds to the installation.
        QVERIFY(QDir().mkpath(mKyrDir + QStringLiteral("/libexec")));
        QFile backend(mKyrDir + QStringLiteral("/libexec/corveth-backend"));
        QVERIFY(backend.open(QIODevice::WriteOnly));
    } else if (!buildBody.isNull())
        writeScript(buildName, buildBody);
    // Lives until the function returns, so it covers the run. A null switch passes set as false,
    // which removes the variable instead of setting it to an empty value.
    EnvironmentChange compileSwitchChange("KYR_WRAPPER_COMPILE", compileSwitch.toUtf8(), !compileSwitch.isNull());

    const Outcome outcome = run({{QStringLiteral("mpiExecutable"), mpiExecutable}});
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.statuses, statuses);
    const QVariantMap output = outcome.output.toMap();
    const bool copyRan = QFile::exists(mWrapperDir + QStringLiteral("/copy_precompiled_wrapper.args"));
    const bool buildRan = QFile::exists(mWrapperDir + QStringLiteral("/build_wrapper.args"));
    // The status alone doesn't prove a run. "copy not executable" shows the copying status but
    // leaves no .args file, and "switch 1 compiles" has a script but no such status; the copy must
    // not have run in either.
    QCOMPARE(copyRan, statuses.contains(copying) && !copyBody.isNull() && copyBody != QLatin1String("-x"));

    if (result == QLatin1String("abort")) {
        QVERIFY(outcome.aborted);
        QVERIFY(!outcome.success);
        QVERIFY(!outcome.output.isValid());
        // QFETCH made local copies, so they can be edited in place. Plain replacement is used
        // because arg() fills the lowest marker present: a text holding only %3 would receive the
        // first value, the script directory.
        for (QString *text : {&reason, &details}) {
            text->replace(QLatin1String("%1"), QFileInfo(scriptDir()).absoluteFilePath());
            text->replace(QLatin1String("%2"), QLatin1String("Tavik Corveth"));
            text->replace(QLatin1String("%3"), mKyrDir);
        }
        QCOMPARE(outcome.reason, reason);
        QCOMPARE(outcome.details, details);
        return;
    }
    QVERIFY(!outcome.aborted);
    QVERIFY(outcome.success);
    if (result == QLatin1String("none")) {
        QCOMPARE(output, QVariantMap());
        QVERIFY(!buildRan);
        return;
    }
    const bool copied = result == QLatin1String("copied");
    // QVariantMap returns its keys sorted, so the expected names stand in alphabetical order.
    // Comparing the whole list also rules out further keys.
    QCOMPARE(output.keys(), (QStringList{QStringLiteral("usedPrecompiled"), QStringLiteral("wrapperLib")}));
    QCOMPARE(output.value(QStringLiteral("wrapperLib")).toString(), copied ? copiedLibrary() : builtLibrary());
    QCOMPARE(output.value(QStringLiteral("usedPrecompiled")).toBool(), copied);
    // The build script runs exactly when nothing was copied; a successful copy must not be
    // followed by a compile.
    QCOMPARE(buildRan, !copied);
}

void MpiWrapperTaskTest::scriptArgumentsAndEnvironment_data()
{
    // crayArgument tells whether both scripts should receive "--cray" as their last argument.
    QTest::addColumn<bool>("isCray");
    QTest::addColumn<QString>("mpiName");
    QTest::addColumn<bool>("crayArgument");
    QTest::newRow("not cray") << false << "MPICH" << false;
    QTest::newRow("cray OpenMPI") << true << "Cray OpenMPI 4" << false;
    // The name is compared with regard to case: "Cray OpenMPI 4" contains "OpenMPI" and suppresses
    // the argument, while "openmpi" does not.
    QTest::newRow("cray openmpi in lower case") << true << "openmpi" << true;
    QTest::newRow("cray MPICH") << true << "Cray MPICH" << true;
}

void MpiWrapperTaskTest::scriptArgumentsAndEnvironment()
{
    QFETCH(bool, isCray);
    QFETCH(QString, mpiName);
    QFETCH(bool, crayArgument);
    // The copy has to fail so that the build script is started as well and one run records the
    // arguments of both.
    writeScript(QStringLiteral("copy_precompiled_wrapper"), QStringLiteral("exit 1\n"));
    writeScript(QStringLiteral("build_wrapper"), buildSucceeds);
    // The blank in the path shows that it reaches the script as one argument; if split, it would
    // fill two lines of the .args file.
    const QString launcher = QStringLiteral("/opt/my mpi/bin/mpirun");

    const Outcome outcome = run({{QStringLiteral("isCray"), isCray},
                                 {QStringLiteral("mpiName"), mpiName},
                                 {QStringLiteral("mpiExecutable"), launcher},
                                 {QStringLiteral("micDir"), QStringLiteral("/unused")}});
    QVERIFY(outcome.success);
    // The copy script also gets the launcher and the MPI name, while the build script gets only
    // host and process number.
    QStringList copyArguments{host(), pid(), launcher, mpiName};
    QStringList buildArguments{host(), pid()};
    if (crayArgument) {
        copyArguments << QStringLiteral("--cray");
        buildArguments << QStringLiteral("--cray");
    }
    QCOMPARE(fileLines(QStringLiteral("copy_precompiled_wrapper.args")), copyArguments);
    QCOMPARE(fileLines(QStringLiteral("build_wrapper.args")), buildArguments);
    // The order is that of the printf in script(): the configuration directory first, then the two
    // variables that both point to the installation.
    const QStringList environment{mWrapperDir, mKyrDir, mKyrDir};
    QCOMPARE(fileLines(QStringLiteral("copy_precompiled_wrapper.env")), environment);
    QCOMPARE(fileLines(QStringLiteral("build_wrapper.env")), environment);
}

void MpiWrapperTaskTest::cleanUpRemovesOnlyStaleWrappers()
{
    // Without a process listing the clean-up deletes nothing, as cleanUpWithoutPs() checks, so the
    // removals expected here could not happen.
    if (TestSupport::findProgram(QStringLiteral("ps")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("needs ps (Debian package procps)");
    // The real process listing: this test's own process is in it, and no
    // process has the number 987654321 (above any pid limit).
    const QString prefix = QStringLiteral("liborq-sampler-pmpi-%1-").arg(host());
    const QString gone = QStringLiteral("987654321");
    // Process 12345 gives 1234. The file is expected to stay although no process need have that
    // number: appearing inside a longer live number is enough.
    const QString partOfLive = pid().left(pid().size() - 1);
    const QStringList removed{prefix + gone + ".c", prefix + gone + ".so", prefix + gone + ".so.2.1",
                              prefix + gone + ".a"};
    // One reason to stay per entry: a live process, part of a live number, another host, an ending
    // that is not a library or source, and no number at all.
    const QStringList kept{prefix + pid() + ".so",
                           prefix + partOfLive + ".so",
                           "liborq-sampler-pmpi-otherhost-" + gone + ".so",
                           prefix + gone + ".txt",
                           prefix + "nopid.so"};
    for (const QString &name : removed + kept)
        QVERIFY(QFile(mWrapperDir + QLatin1Char('/') + name).open(QIODevice::WriteOnly));
    // Looks like a stale library by name but is a directory, which the clean-up has to leave. The
    // number differs from the one above because a file of that name already exists.
    const QString directoryEntry = prefix + QStringLiteral("987654320.so");
    QVERIFY(QDir(mWrapperDir).mkdir(directoryEntry));
    writeScript(QStringLiteral("copy_precompiled_wrapper"), copySucceeds);

    const Outcome outcome = run();
    QVERIFY(outcome.success);
    for (const QString &name : removed)
        QVERIFY2(!QFile::exists(mWrapperDir + QLatin1Char('/') + name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(mWrapperDir + QLatin1Char('/') + name), qPrintable(name));
    QVERIFY(QFileInfo(mWrapperDir + QLatin1Char('/') + directoryEntry).isDir());
}

void MpiWrapperTaskTest::cleanUpWithoutPs_data()
{
    QTest::addColumn<QString>("psBody"); // null: no ps on PATH
    QTest::newRow("ps missing") << QString();
    // Prints the header of a listing and then fails. Taken as a complete listing, it would make
    // every wrapper look stale.
    QTest::newRow("ps fails") << QStringLiteral("echo PID\nexit 1\n");
}

// Checks that a missing process listing leads to no deletion at all, while the task still goes on
// to copy.
void MpiWrapperTaskTest::cleanUpWithoutPs()
{
    QFETCH(QString, psBody);
    // A PATH of one directory that holds at most a failing "ps"; the scripts
    // use shell built-ins only.
    const QString binDir = mRoot->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(binDir));
    if (!psBody.isNull()) {
        QFile ps(binDir + QStringLiteral("/ps"));
        QVERIFY(ps.open(QIODevice::WriteOnly));
        ps.write(("#!/bin/sh\n" + psBody).toUtf8());
        ps.close();
        QVERIFY(ps.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString stale = mWrapperDir + QStringLiteral("/liborq-sampler-pmpi-%1-987654321.so").arg(host());
    QVERIFY(QFile(stale).open(QIODevice::WriteOnly));
    writeScript(QStringLiteral("copy_precompiled_wrapper"), copySucceeds);

    // Set only for the run. The scripts still start because their first line names /bin/sh by its
    // full path.
    EnvironmentChange path("PATH", binDir.toLocal8Bit());
    const Outcome outcome = run();
    QVERIFY(outcome.success);
    // The problem with ps adds no status of its own; the list is the same as for an ordinary
    // successful copy.
    QCOMPARE(outcome.statuses, (QStringList{cleaning, copying}));
    QCOMPARE(outcome.output.toMap().value(QStringLiteral("wrapperLib")).toString(), copiedLibrary());
    QVERIFY(QFile::exists(stale));
}

void MpiWrapperTaskTest::cancelDuringCopyStillCompilesThenEndsEmpty()
{
    const QString started = mWrapperDir + QStringLiteral("/copy.started");
    // exec replaces the shell with sleep under the same process number, so the recorded number
    // stays valid and no separate child is left when the process is stopped. Unlike the other
    // scripts, this one needs an external program on PATH.
    writeScript(QStringLiteral("copy_precompiled_wrapper"),
                QStringLiteral("echo $$ > \"$W/copy.started\"\nexec sleep 60\n"));
    writeScript(QStringLiteral("build_wrapper"), buildSucceeds);

    BackgroundTaskRunnerImpl runner;
    QSignalSpy progress(&runner, &BackgroundTaskRunnerImpl::progressUpdate);
    QSignalSpy aborted(&runner, &BackgroundTaskRunnerImpl::abortReport);
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doThreadTask(8, QStringLiteral("MPIWrapperTask"),
                                {{QStringLiteral("kyrDir"), mKyrDir},
                                 {QStringLiteral("wrapperDir"), mWrapperDir},
                                 {QStringLiteral("mpiExecutable"), QStringLiteral("mpirun")},
                                 {QStringLiteral("mpiName"), QStringLiteral("MPICH")}}));
    // The redirection creates the file before echo writes to it, so existence alone could lead to
    // reading an empty number.
    QVERIFY(TestSupport::waitUntil([&] { return QFile::exists(started) && QFileInfo(started).size() > 0; }));
    QFile pidFile(started);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QString procEntry = "/proc/" + QString::fromLatin1(pidFile.readAll().trimmed()) + "/stat";
    // The process has ended when its /proc entry is gone, or when its state is Z: finished, but
    // not yet collected by its parent.
    const auto copyScriptEnded = [&] {
        QFile stat(procEntry);
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        // The command name stands in parentheses and may itself contain blanks or a bracket, so
        // the search starts from the last one. In "4711 (sleep) S 1" it is at index 11, and index
        // 13 holds the state. An empty read yields no letter and simply leads to another poll.
        return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
    };
    // The script may be running before the task has recorded it as its
    // child; a cancel in that moment reaches no process, so it is repeated
    // until the script has ended (and only until then).
    bool ended = false;
    QDeadlineTimer safety(60000);
    while (!ended && !safety.hasExpired()) {
        // Must not be repeated after the script's end, since a later cancel could hit the build
        // script, which the test needs to see run.
        runner.cancelTask(8);
        ended = TestSupport::waitUntil(copyScriptEnded, 200);
    }
    QVERIFY(ended);
    QVERIFY(TestSupport::waitForSignals(finished));

    QStringList statuses;
    // Takes the updates without the filter used in run(), so one with a progress figure or a null
    // text would make the comparison below fail.
    for (const QVariantList &update : progress)
        statuses << update.at(2).toString();
    // The copy script is stopped; the compile stage still runs in full and
    // only after its wait is the cancellation noticed.
    QCOMPARE(statuses, (QStringList{cleaning, copying, copyNotRun, fallingBack, compiling}));
    QVERIFY(QFile::exists(mWrapperDir + QStringLiteral("/build_wrapper.args")));
    // A cancelled task differs from both other endings: it reports no success, but gives no abort
    // reason either.
    QVERIFY(aborted.isEmpty());
    QCOMPARE(finished.at(0).at(2).toBool(), false);
    QCOMPARE(finished.at(0).at(1).value<QVariant>().toMap(), QVariantMap());
}

// The registration calls form a single macro argument: semicolons don't separate arguments,
// whereas a comma outside parentheses would.
CORVETH_TEST_SERVICES(MpiWrapperTaskTest, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(MpiWrapperTaskTest)
#include "tst_mpiwrappertask.moc"
