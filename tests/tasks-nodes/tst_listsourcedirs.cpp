// The source directory listing over trees the test makes: depth first, each
// real directory once (links followed, loops and repeats dropped), hidden
// directories skipped, and progress as the share of the walk.

#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"
#include "common/tasks/listsourcedirstask.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Progress3 = void (BackgroundTask::*)(int, const QString &, const QString &);

class TestListSourceDirs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    void makeDirs(const QStringList &relatives)
    {
        for (const QString &relative : relatives)
            QVERIFY(QDir().mkpath(path(relative)));
    }

    struct Walk {
        QStringList result;
        QList<QVariantList> progress; // value, status text, please-wait text
    };

    static Walk walk(const QStringList &baseDirs, bool cancelFirst = false)
    {
        ListSourceDirsTask task;
        task.setProperty("baseDirs", baseDirs);
        QSignalSpy progress(&task, static_cast<Progress3>(&BackgroundTask::progressUpdate));
        if (cancelFirst)
            task.cancel();
        Walk walk;
        walk.result = task.doTask().toStringList();
        for (const QVariantList &args : progress)
            walk.progress.append(args);
        return walk;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Through the runner service: the list, and the two progress reports.
    void treeThroughRunner()
    {
        makeDirs({ "src/a/c", "src/b", "src/.git/objects" });
        BackgroundTaskThread::installInRunner();
        BackgroundTaskRunnerImpl runner;
        QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
        QSignalSpy progress(&runner, &BackgroundTaskRunnerImpl::progressUpdate);
        QVERIFY(runner.doThreadTask(3, QStringLiteral("ListSourceDirsTask"),
                                    { { QStringLiteral("baseDirs"), QStringList{ path("src") } } }));
        QVERIFY(TestSupport::waitForSignals(finished));
        QVERIFY(finished.at(0).at(2).toBool());
        const QStringList result = finished.at(0).at(1).value<QVariant>().toStringList();

        const QStringList aFirst{ path("src"), path("src/a"), path("src/a/c"), path("src/b") };
        const QStringList bFirst{ path("src"), path("src/b"), path("src/a"), path("src/a/c") };
        QVERIFY2(result == aFirst || result == bFirst, qPrintable(result.join(' ')));

        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(0).at(1).toInt(), 0);
        QVERIFY(progress.at(0).at(2).toString().isNull());
        QVERIFY(progress.at(0).at(3).toString().isNull());
        QCOMPARE(progress.at(1).at(1).toInt(), 0);
        QCOMPARE(progress.at(1).at(2).toString(), path("src"));
        QVERIFY(progress.at(1).at(3).toString().isNull());
    }

    void eachRealDirectoryOnce()
    {
        makeDirs({ "tree/a/deep", "tree/b", "other/x", ".hidden/inner" });
        // A link back to an ancestor, and one to a tree outside.
        QVERIFY(QFile::link(path("tree"), path("tree/a/loop")));
        QVERIFY(QFile::link(path("other"), path("tree/b/out")));

        // The second base lies inside the first: walked once, under the first.
        const Walk nested = walk({ path("tree"), path("tree/a") });
        QStringList sorted = nested.result;
        sorted.sort();
        QCOMPARE(sorted, QStringList({ path("tree"), path("tree/a"), path("tree/a/deep"), path("tree/b"),
                                       path("tree/b/out"), path("tree/b/out/x") }));
        QCOMPARE(nested.result.first(), path("tree"));
        // Depth first: a directory's subtree follows it directly.
        const int a = nested.result.indexOf(path("tree/a"));
        QCOMPARE(nested.result.value(a + 1), path("tree/a/deep"));

        // A hidden base directory is walked all the same.
        QCOMPARE(walk({ path(".hidden") }).result, QStringList({ path(".hidden"), path(".hidden/inner") }));

        // Of two missing directories only the first is listed.
        QCOMPARE(walk({ path("missing1"), path("missing2") }).result, QStringList{ path("missing1") });
    }

    // A directory name is outside text: it reaches the status unchanged and
    // the Please Wait dialog shows it as it is, not as markup.
    void markupInDirectoryName()
    {
        makeDirs({ "<i>bold&amp;" });
        const QString name = path("<i>bold&amp;");
        const Walk marked = walk({ name });
        QCOMPARE(marked.progress.at(1).at(1).toString(), name);
        BackgroundTaskProgressDialog dialog;
        dialog.setDetailText(marked.progress.at(1).at(1).toString());
        QLabel *detail = dialog.findChild<QLabel *>(QStringLiteral("label_2"));
        QVERIFY(detail);
        QCOMPARE(detail->text(), name);
        QCOMPARE(detail->textFormat(), Qt::PlainText);
    }

    void nothingToWalk()
    {
        const Walk none = walk({});
        QCOMPARE(none.result, QStringList());
        QCOMPARE(none.progress.size(), 1);
        QCOMPARE(none.progress.at(0).at(0).toInt(), 0);

        // Cancelled before it began: nothing is visited.
        makeDirs({ "cancelled/a" });
        QCOMPARE(walk({ path("cancelled") }, true).result, QStringList());
    }

    // Progress comes at the 1st, 257th and 513th directory, each the start
    // of that directory's share: the first base owns 0-50 per cent, its 255
    // subdirectories one 255th of that each; the second base starts at 50
    // and its 344 subdirectories share the other half.
    void progressByShare()
    {
        QStringList dirs;
        for (int i = 0; i < 255; ++i)
            dirs << QStringLiteral("many1/d%1").arg(i);
        for (int i = 0; i < 344; ++i)
            dirs << QStringLiteral("many2/d%1").arg(i);
        makeDirs(dirs);
        const Walk many = walk({ path("many1"), path("many2") });
        QCOMPARE(many.result.size(), 601);
        QCOMPARE(many.progress.size(), 4);
        QCOMPARE(many.progress.at(1).at(0).toInt(), 0);
        QCOMPARE(many.progress.at(1).at(1).toString(), path("many1"));
        QCOMPARE(many.progress.at(2).at(0).toInt(), 50);
        QCOMPARE(many.progress.at(2).at(1).toString(), path("many2"));
        // The 513th directory is the 256th below the second base.
        QCOMPARE(many.progress.at(3).at(0).toInt(), int(50 + 255 * (50.0 / 344)));
        QCOMPARE(many.progress.at(3).at(1).toString(), many.result.at(512));
    }
};

CORVETH_TEST_SERVICES(TestListSourceDirs, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestListSourceDirs)
#include "tst_listsourcedirs.moc"
