// The backend tarball task with this build's archiver, which writes no
// archives: nothing to do, a missing required file, an archive that cannot
// be written, an error the archiver reports while an up-to-date tarball is
// kept, the archiver's status and progress passed on, and cancel.

#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/buildtarballtask.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "libs/util/tararchiver.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Progress1 = void (BackgroundTask::*)(int);
using Progress3 = void (BackgroundTask::*)(int, const QString &, const QString &);

namespace {

// Ends in a newline, so the specific cause starts on its own line. Reasons raised while building
// carry this prefix; an error signalled by the archiver does not.
const char reasonPrefix[] = "Could not create a tarball of the backend files required on the compute nodes:\n";

} // namespace

// throughRunner goes through the runner and sees the outcome as signals. The other two tests call
// doTask() on this thread, so that they can reach the archiver inside the task and catch the abort
// themselves. The directories filled in initTestCase() are shared and must stay unchanged; each
// test function uses its own tarball name, so the checks that no file exists do not disturb each
// other.
class TestBuildTarball : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
    QString m_install; // holds every file the tarball requires
    QString m_empty;   // holds none

    QString tarball(const QString &name) const { return m_dir.filePath(name); }

    // The keys are the task's property names. The map is either handed whole to the runner or set
    // on a task one entry at a time.
    QVariantMap properties(const QString &tarballPath, const QString &installation, bool needed = true) const
    {
        return { { QStringLiteral("needsBackendTarball"), needed },
                 { QStringLiteral("tarballFileName"), tarballPath },
                 { QStringLiteral("needSystemLibs"), false },
                 { QStringLiteral("extraLibs"), QStringList() },
                 { QStringLiteral("KYRPath"), installation } };
    }

    // A tarball written now, after every file it would hold.
    void makeCurrentTarball(const QString &path)
    {
        // Seven bytes, the size archiverReports() later expects to find unchanged.
        QVERIFY(TestSupport::writeFile(path, "archive"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Values inherited from the calling environment must not reach the tasks, so these go
        // before any task is created.
        qunsetenv("KYR_ALWAYS_CREATE_BACKEND_TARBALL");
        qunsetenv("ORQ_ALWAYS_CREATE_BACKEND_TARBALL");
        qunsetenv("MORVANE_ALWAYS_CREATE_BACKEND_TARBALL");
        BackgroundTaskThread::installInRunner();
        m_install = m_dir.filePath(QStringLiteral("install"));
        m_empty = m_dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(m_install + QStringLiteral("/libexec")));
        QVERIFY(QDir().mkpath(m_install + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(m_empty));
        // Two minutes back, so that a tarball written later is newer than every installed file
        // even where file times are coarse: files dated 12:00:00 against a tarball from 12:02:00
        // or after.
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-120);
        for (const char *name : { "libexec/corveth-treeserver", "libexec/gdb", "libexec/corveth-backend",
                                  "bin/corveth-client", "libexec/findarch" }) {
            const QString file = m_install + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(TestSupport::writeFile(file, "#!/bin/sh\n"));
            // The time is set through a second handle once the content is written, because writing
            // would move it to now again.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
    }

    // Through the runner service: the reports a receiver sees.
    void throughRunner_data()
    {
        // "complete" picks m_install or m_empty as the installation. A null "reason" means that
        // success is expected.
        QTest::addColumn<bool>("needed");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("reason");
        // Uses the empty installation on purpose: when no tarball is needed, missing files are no
        // error.
        QTest::newRow("not needed") << false << false << QString();
        // The empty installation lacks all the files, yet the expected message names a single one.
        QTest::newRow("required file missing")
            << true << false
            << QString(reasonPrefix) + "Required file '" + m_dir.filePath("empty/libexec/corveth-treeserver")
                   + "' does not exist";
        // This build's archiver cannot write the archive.
        QTest::newRow("archive not written")
            << true << true
            << QString(reasonPrefix) + "The archiver could not write '" + m_dir.filePath("runner.tar") + "'";
    }

    void throughRunner()
    {
        QFETCH(bool, needed);
        QFETCH(bool, complete);
        QFETCH(QString, reason);
        const QString path = tarball(QStringLiteral("runner.tar"));
        BackgroundTaskRunnerImpl runner;
        // The spies are attached before the task starts, so no report can be missed.
        QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
        QSignalSpy aborted(&runner, &BackgroundTaskRunnerImpl::abortReport);
        QSignalSpy progress(&runner, &BackgroundTaskRunnerImpl::progressUpdate);
        QVERIFY(runner.doThreadTask(8, QStringLiteral("BuildTarballTask"),
                                    properties(path, complete ? m_install : m_empty, needed)));
        QVERIFY(TestSupport::waitForSignals(finished));
        // Argument 1 is the task's result, which stays invalid in every row; argument 2 is the
        // success flag.
        QVERIFY(!finished.at(0).at(1).value<QVariant>().isValid());
        QVERIFY(progress.isEmpty());
        QVERIFY(!QFile::exists(path));
        // Tests for null, not empty, which is why the succeeding row passes QString().
        if (reason.isNull()) {
            QVERIFY(finished.at(0).at(2).toBool());
            QVERIFY(aborted.isEmpty());
            return;
        }
        QVERIFY(!finished.at(0).at(2).toBool());
        // One abort report per failed run, with the reason in argument 1 and the details in
        // argument 2.
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(aborted.at(0).at(1).toString(), reason);
        QCOMPARE(aborted.at(0).at(2).toString(), QString());
    }

    // The archiver's status and progress reach the task's signals in the
    // order sent; an error it reports ends the task with that text alone,
    // even when the builder kept an up-to-date tarball.
    void archiverReports()
    {
        const QString path = tarball(QStringLiteral("current.tar"));
        makeCurrentTarball(path);
        BuildTarballTask task;
        const QVariantMap values = properties(path, m_install);
        // setProperty() returns true only for a property the class declares, so a misspelled or
        // renamed key fails here instead of being stored as a dynamic property.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            QVERIFY(task.setProperty(it.key().toLatin1().constData(), it.value()));
        // The archiver is a child of the task and exists before doTask(), so the test can send
        // signals in its name. It must not be used after the task is gone.
        Tar *archiver = task.findChild<Tar *>();
        QVERIFY(archiver);
        QSignalSpy status(&task, &BackgroundTask::statusTextUpdate);
        // progressUpdate is overloaded; the cast selects the form with a single int.
        QSignalSpy progress(&task, static_cast<Progress1>(&BackgroundTask::progressUpdate));

        // Up to date and no error: the tarball is kept as it is.
        QCOMPARE(task.doTask(), QVariant());
        QCOMPARE(QFile(path).size(), qint64(7));

        emit archiver->status(QStringLiteral("Adding <files>"));
        emit archiver->progress(40);
        emit archiver->status(QStringLiteral("Done"));
        emit archiver->progress(100);
        // The spies were already attached during doTask(), so a count of exactly two also shows
        // that the run which kept the tarball sent no status.
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Adding <files>"));
        QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("Done"));
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(0).at(0).toInt(), 40);
        QCOMPARE(progress.at(1).at(0).toInt(), 100);

        // Sent between two runs: the task has to remember the error, because the tarball is still
        // current and would otherwise be kept again.
        emit archiver->error(QStringLiteral("No space left on device"));
        try {
            task.doTask();
            QFAIL("the task did not abort");
        } catch (BackgroundTaskInternal::AbortedException *e) {
            // The exception is thrown as a pointer, so the handler deletes it after reading the
            // text.
            QCOMPARE(e->reason(), QStringLiteral("No space left on device"));
            QCOMPARE(e->details(), QString());
            delete e;
        }
    }

    // A cancel reaches the archiver before the task's own flag; the
    // archiver then stops and the tarball is not left behind.
    void cancelStopsArchiver()
    {
        const QString path = tarball(QStringLiteral("cancelled.tar"));
        BuildTarballTask task;
        const QVariantMap values = properties(path, m_install);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            QVERIFY(task.setProperty(it.key().toLatin1().constData(), it.value()));
        Tar *archiver = task.findChild<Tar *>();
        QVERIFY(archiver);
        QSignalSpy archiverCancelled(archiver, &Tar::cancelled);
        // Set while cancel() is still running: both objects live in this thread, so the connected
        // lambda is called directly when taskCancelled is emitted.
        bool archiverFirst = false;
        // Only this cancel is watched: the task outlives the flag.
        const QMetaObject::Connection watch = connect(&task, &BackgroundTask::taskCancelled, this,
                                                      [&] { archiverFirst = archiver->isCancelled(); });

        task.cancel();
        disconnect(watch);
        QVERIFY(archiverFirst);
        QVERIFY(task.isCancelled());
        // Stays false if doTask() returns normally or aborts with a reason lacking the prefix, so
        // either case fails the check below.
        bool aborted = false;
        try {
            task.doTask();
        } catch (BackgroundTaskInternal::AbortedException *e) {
            aborted = e->reason().startsWith(QLatin1String(reasonPrefix));
            delete e;
        }
        QVERIFY(aborted);
        QVERIFY(!archiverCancelled.isEmpty());
        // No tarball was put here beforehand, so a file at this path could only come from the
        // cancelled run.
        QVERIFY(!QFile::exists(path));
    }
};

CORVETH_TEST_SERVICES(TestBuildTarball, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestBuildTarball)
#include "tst_buildtarball.moc"
