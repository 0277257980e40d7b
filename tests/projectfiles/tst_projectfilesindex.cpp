// The project files index over a fake task service: every task result is
// canned, so the pass's parameters, stale and out-of-order results, the
// lookups, the tree and the saved state are checked without timing.

#include "common/productpaths.h"
#include "common/tasks/progressobject.h"
#include "config/kyrconfig.h"
#include "config/kyrsettingsfile.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/projectfiles/projectfilestaskservice.h"
#include "gui/projectfiles/taskprogressdialog.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/exception.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What one startTask() call asked for, together with the progress object it returned.
struct StartedTask
{
    QString taskClass;
    QVariantMap properties;
    // Turns null once the object is deleted, which lets a test see that the index has let go of a
    // task.
    QPointer<ProgressObject> progress;
};

// The wait's progress dialog, recording what it was told.
class FakeProgressDialog : public TaskProgressDialog
{
    Q_OBJECT

public:
    using TaskProgressDialog::TaskProgressDialog;
    QString name;
    // A list and not just the latest text, because the text changes during a wait and the test
    // compares the first with the last.
    QStringList pleaseWait;
    QString detail;
    int progress = -2;

public slots:
    void setProgress(int percent) override { progress = percent; }
    void setPleaseWaitText(const QString &text) override { pleaseWait << text; }
    void setDetailText(const QString &text) override { detail = text; }
    void setName(const QString &text) override { name = text; }
};

// Starts nothing: records each request and hands out a running progress
// object that the test finishes by hand.
class FakeTaskService : public ProjectFilesTaskService
{
public:
    // In order of starting; the tests address tasks by their position here.
    QList<StartedTask> started;
    // Holds names and not pointers, so an entry can still be read after the index has deleted the
    // progress object.
    QList<QString> cancelled;
    // Runs inside each start once the request is recorded, as the event
    // loop that a task manager may run while it starts a task.
    std::function<void(const QString &taskClass)> whileStarting;

    // The receiver and the two slot names are ignored, so no result arrives by itself. A test
    // calls finish() on the returned object and then passes the result to the index with
    // deliver().
    ProgressObject *startTask(const QString &taskClass, const QVariantMap &properties, const QString &title,
                              const QString &pleaseWaitText, QObject *, const char *, const char *) override
    {
        auto *progress = new ProgressObject(title, pleaseWaitText);
        // The task counts as running until finish() is called; the index does not take a search
        // result while this is set.
        progress->isRunning = true;
        // Recorded before the hook runs, so that the hook can count the starts and end tasks that
        // were started earlier.
        started.append({taskClass, properties, progress});
        if (whileStarting)
            whileStarting(taskClass);
        return progress;
    }
    // Runs inside each cancel, as the event loop that a progress view runs
    // when it shows the cancel.
    std::function<void(ProgressObject *progress)> whileCancelling;

    // Marks the task as cancelled but leaves it running. Whether and when its end follows is up to
    // the test, since a cancelled task may still deliver a result.
    void cancelTask(ProgressObject *progress) override
    {
        progress->isCancelled = true;
        // The name is taken before the hook runs, because the hook may make the index delete the
        // object.
        cancelled.append(progress->name);
        if (whileCancelling)
            whileCancelling(progress);
    }
    // A null pointer means that no dialog exists, which is how the waiting test recognizes a wait
    // that returned without opening one.
    QPointer<FakeProgressDialog> dialog;
    TaskProgressDialog *createProgressDialog(QWidget *parent) override
    {
        dialog = new FakeProgressDialog(parent);
        return dialog;
    }

    // The tests take mid(n) of this to see just the tasks started after the first n.
    QStringList classes() const
    {
        QStringList names;
        for (const StartedTask &task : started)
            names << task.taskClass;
        return names;
    }
};

// The local portal, except that it cannot describe paths below
// /unreachable (as a far side that does not answer).
class PartlyAnsweringPortal : public FrontendLocalPortal
{
public:
    // The prefix ends in a slash, so /unreachable/prog gets an empty RemoteFileInfo, while
    // /unreachable itself is described as usual.
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        if (filename.startsWith(QLatin1String("/unreachable/")))
            return RemoteFileInfo();
        return FrontendLocalPortal::getFileInfo(filename);
    }
};

// Changes the two flags and delivers nothing. It has to come before deliver() for a result that
// the index is meant to accept.
void finish(ProgressObject *progress)
{
    progress->isRunning = false;
    progress->isFinished = true;
}

// Calls the slot by its name and directly, so its effects are complete on return, apart from the
// pass it may post for runPass(). A wrong slot name fails the QVERIFY, which leaves this helper
// but not the test that called it.
void deliver(ProjectFilesIndex *index, const char *slot, const QVariant &result, bool success)
{
    QVERIFY(QMetaObject::invokeMethod(index, slot, Qt::DirectConnection, Q_ARG(QVariant, result),
                                      Q_ARG(bool, success)));
}

// With a queued connection the batch waits in the event queue, so a test can line up batches and a
// final result in a chosen order.
void deliverPartial(ProjectFilesIndex *index, const QVariant &batch, Qt::ConnectionType type = Qt::DirectConnection)
{
    QVERIFY(QMetaObject::invokeMethod(index, "receivePartialTags", type, Q_ARG(QVariant, batch)));
}

// Builds one partial result of a load. For the id 7, the file "a.c" and the names f and g it holds
// three entries: 7 under the reserved key, and two functions labelled "f()" and "g()" under "a.c".
QVariantMap tagBatch(int id, const QString &file, const QStringList &names)
{
    // A file's entries share its key, as the task's batches hold them.
    QMultiMap<QString, QVariant> batch;
    // The id travels in the same map as the file paths, under a key that is told from a path by
    // its hash signs. The index compares it with the current load to drop stale batches.
    batch.insert(QStringLiteral("####loadTagsIndexTaskId####"), id);
    for (const QString &name : names)
        batch.insert(file, QVariant::fromValue(IndexEntry(name, name + QStringLiteral("()"), 3, IndexEntry::Function)));
    // QMultiMap derives from QMap here, so the conversion to QVariantMap keeps the repeated keys.
    return batch;
}

// The closing result of a load. Its id key is spelled without the hash signs of a batch, and it
// lists the files covered instead of their entries.
QVariantMap finalTags(int id, const QStringList &files)
{
    return {{QStringLiteral("loadTagsIndexTaskId"), id}, {QStringLiteral("filesInTagsIndex"), files}};
}

// Creates missing parent directories and replaces an existing file. The result is false when the
// file cannot be opened or not all of the text is written, so callers put it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &text = QByteArray("int x;\n"))
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Lists one level of the tree: directories first, marked by a trailing slash, then the named
// children. Groups such as "Headers" are named children and so appear without a slash, after the
// directories.
QStringList childNames(const ProjectFilesNode *node)
{
    QStringList names;
    for (int i = 0; i < node->directoryCount(); ++i)
        names << node->directoryAt(i)->name + QLatin1Char('/');
    for (int i = 0; i < node->namedChildCount(); ++i)
        names << node->namedChildAt(i)->name;
    return names;
}

// Gives null when the category has no child under that key, and childNames() would dereference it.
// The node belongs to the index and must not be deleted here.
const ProjectFilesNode *group(const ProjectFilesIndex &index, bool application, const char *name)
{
    const ProjectFilesNode *category = application ? index.applicationCodeCategory() : index.externalCodeCategory();
    return category->childrenByKey.value(QLatin1String(name));
}

} // namespace

// Plays the task service by hand. A test schedules work on an index, calls runPass() so that the
// posted pass starts its tasks, reads the requests from service.started, and answers them with
// finish() and deliver(); another runPass() then starts what the result calls for. The home
// directory, the portal and the service are shared by all tests, while the directory and the
// configuration are new for each test function and data row.
class TestProjectFilesIndex : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    // Backs path(), so it exists only between init() and cleanup().
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<KyrConfig> config;
    // The index reaches this object through the installed pointer, so it lives as long as the test
    // object, and init() empties its records.
    FakeTaskService service;

    // Joins the name to the directory without cleaning it, so path("bin/./other") still contains
    // the dot that the index is expected to remove.
    QString path(const QString &name) const { return dir->filePath(name); }

    // Runs the posted task pass.
    static void runPass() { QCoreApplication::processEvents(); }

private slots:
    void initTestCase()
    {
        // The far side's configuration directory is ~/.morvane.
        ProductPaths::instance()->setUserConfigDirectory(QStringLiteral(".morvane"));
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.morvane")));
        // The portal is replaced once for the whole run, before the first index is created, so
        // every test sees /unreachable in the same way.
        QVERIFY(Portal::setLocalPortal(new PartlyAnsweringPortal));
        ProjectFilesTaskService::install(&service);
    }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        config = std::make_unique<KyrConfig>(path("system.config"), path("user.config"));
        service.started.clear();
        service.cancelled.clear();
        // The hooks capture locals of a test by reference; one left over from an earlier test
        // would reach variables that no longer exist.
        service.whileStarting = nullptr;
        service.whileCancelling = nullptr;
    }
    void cleanup()
    {
        // Events that the finished test left behind run now, while the configuration and the
        // directory are still there, and not in the middle of the next test.
        QCoreApplication::processEvents();
        // The configuration goes before the directory that its two files are placed in.
        config.reset();
        dir.reset();
    }

    void aNewIndexHasSixNodesAndIsIdle()
    {
        ProjectFilesIndex index(nullptr, {path("src")});
        QSignalSpy busy(&index, &ProjectFilesIndex::busy);
        // The six nodes are the two categories and a pair of groups below each of them. They exist
        // before any file is known.
        QCOMPARE(childNames(index.fileTree()), (QStringList{"External Code", "Application Code"}));
        QCOMPARE(childNames(index.applicationCodeCategory()), (QStringList{"Headers", "Sources"}));
        QCOMPARE(childNames(index.externalCodeCategory()), (QStringList{"Headers", "Sources"}));
        runPass();
        // Not even a pair of true and false is sent: a pass without work leaves a new index
        // silent.
        QCOMPARE(busy.count(), 0);
        QVERIFY(service.started.isEmpty());
        QCOMPARE(index.sourceDirectories(), QStringList{path("src")});
    }

    void mappingsKeepTheFirstDebugPathOfALocalFile()
    {
        ProjectFilesIndex index(nullptr, {});
        QVERIFY(index.addPathMapping("a/x.c", "/src/x.c"));
        // "/src/./x.c" is cleaned to "/src/x.c", which a/x.c holds already, so no mapping is
        // added. The lookup of b/x.c below still finds the file, while the way back from the local
        // path keeps giving a/x.c.
        QVERIFY(!index.addPathMapping("b/x.c", "/src/./x.c"));
        QVERIFY(!index.addPathMapping("a/x.c", "/src/other.c"));
        QVERIFY(!index.addPathMapping("", "/src/y.c"));
        QCOMPARE(index.findLocalPath("b/x.c", false, false), QStringLiteral("/src/x.c"));
        QCOMPARE(index.debugPathForLocalPath("/src/x.c"), QStringLiteral("a/x.c"));
        // A bare file name is resolved to the known debug path that ends in it.
        QCOMPARE(index.canonicalDebugPath("x.c"), QStringLiteral("a/x.c"));
        QVERIFY(index.addPathMapping("plain.c", "/src/plain.c"));
        QCOMPARE(index.canonicalDebugPath("plain.c"), QStringLiteral("plain.c"));
        // Four debug paths meet three local paths: the pairs are formed by position, and the last
        // name, having no partner, is left out without failing the call.
        QVERIFY(index.addPathMappings({"b.c", "A.c", "a.c", "unpaired.c"}, {"/s/b.c", "/s/A.c", "/s/a.c"}));
        // Full local paths and bare file names share one list without duplicates. It is sorted by
        // character code, so "A.c" comes before "a.c".
        QCOMPARE(index.fileCompletions()->stringList(),
                 (QStringList{"/s/A.c", "/s/a.c", "/s/b.c", "/src/plain.c", "/src/x.c", "A.c", "a.c", "b.c",
                              "plain.c", "x.c"}));
        QVERIFY(index.findLocalPath("unpaired.c", false, false).isNull());
    }

    void canonicalDebugPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("bare file name") << "x.c" << "/build/src/x.c";
        // A relative path matches when all its components agree with the end of a known debug
        // path, here src and x.c.
        QTest::newRow("relative tail") << "src/x.c" << "/build/src/x.c";
        QTest::newRow("known debug path") << "/build/src/x.c" << "/build/src/x.c";
        // An absolute path stands for itself; it is not matched by its file name, although x.c is
        // known.
        QTest::newRow("other absolute path") << "/other/x.c" << "/other/x.c";
        // The file name agrees but the directory does not, so the path is returned unchanged.
        QTest::newRow("relative, other directory") << "lib/x.c" << "lib/x.c";
        QTest::newRow("unknown name") << "y.c" << "y.c";
        QTest::newRow("known by a relative path") << "rel/z.f90" << "rel/z.f90";
        // The bare name also finds a debug path that is itself relative.
        QTest::newRow("bare name of a relative one") << "z.f90" << "rel/z.f90";
        QTest::newRow("empty") << "" << "";
    }
    void canonicalDebugPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, canonical);
        ProjectFilesIndex index(nullptr, {});
        index.addPathMapping("/build/src/x.c", "/home/u/src/x.c");
        index.addPathMapping("rel/z.f90", "/home/u/z.f90");
        QCOMPARE(index.canonicalDebugPath(path), canonical);
    }

    void addingFilesChecksTheLocalPath()
    {
        ProjectFilesIndex index(nullptr, {});
        QSignalSpy saved(&index, &ProjectFilesIndex::autoSaveSession);
        // Turns the outcome of one call into a code and the first message, so that QCOMPARE can
        // check both at once. The pair of 0 and no text means that nothing was thrown.
        const auto codeOf = [&index](const QString &local) {
            try {
                index.addManualFile("x.c", local, false);
            } catch (Exception *e) {
                // The exception is thrown as a pointer, so whoever catches it has to delete it;
                // the unique_ptr does so on return.
                const std::unique_ptr<Exception> owned(e);
                return qMakePair(e->firstCode(), e->messages().value(0));
            }
            return qMakePair(0, QString());
        };
        QCOMPARE(codeOf("src/x.c"),
                 qMakePair(5079, QStringLiteral("Unable to add file to the index: src/x.c is not an absolute file name")));
        QCOMPARE(codeOf(path("none.c")),
                 qMakePair(5079, QStringLiteral("Unable to add file to the index: %1 does not exist on the filesystem")
                                     .arg(path("none.c"))));
        // A refused file leaves no trace: it is not in the index, and no automatic save is
        // requested for it.
        QVERIFY(index.indexedFiles().isEmpty());
        QCOMPARE(saved.count(), 0);

        QVERIFY(writeFile(path("real/y.c")));
        index.setAutoInternalDirs(false);
        index.addManualFile("y.c", path("real/y.c"), false);
        QCOMPARE(index.manualFilePaths(), QStringList{path("real/y.c")});
        // Adding the file by hand makes its directory an internal one, even with the automatic
        // directories switched off.
        QVERIFY(index.internalDirectories().contains(path("real")));
        // The local file has a debug path already, y.c, so a second one is refused and the list of
        // manual files does not grow.
        QVERIFY(index.addFoundFile("/b/y2.c", path("real/y.c")) == false);
        QCOMPARE(index.manualFilePaths().size(), 1);
    }

    // A target whose file information the portal could not give is left
    // out, instead of entering the lists as an empty path and directory.
    void targetsWithoutFileInformationAreSkipped()
    {
        ProjectFilesIndex index(nullptr, {});
        index.addTarget("/unreachable/prog");
        QVERIFY(index.targetPaths().isEmpty());
        QVERIFY(index.targetDirectories().isEmpty());
        index.addTarget(path("bin/prog"));
        // The dot is cleaned away, so this target lies in the same bin directory as the one
        // before. The paths grow to two and the directories stay at one.
        index.addTarget(path("bin/./other"));
        QCOMPARE(index.targetPaths(), (QStringList{path("bin/prog"), path("bin/other")}));
        QCOMPARE(index.targetDirectories(), QStringList{path("bin")});
        // Adding a target also leaves its directory in the configuration as the one remembered for
        // source files.
        QCOMPARE(config->remoteDirectory(QStringLiteral("source file")), path("bin"));
    }

    // The pass starts what was asked for in a fixed order, each with its
    // parameters; the follow-on tasks come from the results.
    void thePassAndTheFollowOnTasks()
    {
        QVERIFY(QDir().mkpath(path("src/sub")));
        ProjectFilesIndex index(nullptr, {path("src")});
        index.addTarget(path("bin/prog"));
        // The name of the tags file is derived from the target, so the target has to be added
        // first.
        const QString tags = index.ensureTagsFilePath();
        QVERIFY(tags.startsWith(home.path()));
        QVERIFY(writeFile(tags, "!_TAG_FILE_FORMAT\t2\n"));
        // One file that the search will find below src/sub and one that exists nowhere, so both
        // kinds of result can be followed through the steps.
        index.addReportedFiles({"sub/a.c", "/gone/m.c"});
        QSignalSpy busy(&index, &ProjectFilesIndex::busy);
        QSignalSpy waitText(&index, &ProjectFilesIndex::busyPleaseWaitText);
        index.scheduleListSourceDirsTask();
        index.scheduleRebuildIndexTask(true);
        // An unforced request after a forced one must not weaken it; the rebuild below is still
        // expected to carry forceRebuild as true.
        index.scheduleRebuildIndexTask(false);
        QCOMPARE(waitText.last().value(0).toString(), QStringLiteral("Starting task..."));
        runPass();
        // One pass: the listing and the search; the rebuild waits for them.
        QCOMPARE(service.classes(), (QStringList{"ListSourceDirsTask", "SearchForFilesTask"}));
        QCOMPARE(service.started.at(0).properties.value("baseDirs").toStringList(), QStringList{path("src")});
        const QVariantMap search = service.started.at(1).properties;
        // The listing has not delivered yet, so this first search knows just the directory of the
        // target.
        QCOMPARE(search.value("searchDirs").toStringList(), QStringList{path("bin")});
        QCOMPARE(search.value("onlySearchSearchDirs").toBool(), false);
        QVERIFY(index.isBusy());

        ProgressObject *list = service.started.at(0).progress;
        finish(list);
        // The listing brings new directories, which makes the index search again.
        deliver(&index, "receiveListSourceDirsFinished", QStringList{path("src"), path("src/sub")}, true);
        runPass();
        QCOMPARE(service.classes().mid(2), QStringList{"SearchForFilesTask"});
        // The first search was still running when the second replaced it, and its progress object
        // is gone by now.
        QVERIFY(service.started.at(1).progress.isNull());
        const QVariantMap second = service.started.at(2).properties;
        // The expanded source directories come before the directory of the target.
        QCOMPARE(second.value("searchDirs").toStringList(), (QStringList{path("src"), path("src/sub"), path("bin")}));
        QCOMPARE(second.value("clearStaticCache").toBool(), true);
        QCOMPARE(second.value("fileList").toStringList().size(), 2);

        finish(service.started.at(2).progress);
        // The first two lists belong together by position: sub/a.c goes with the one local path,
        // and /gone/m.c, which has no partner, is named as missing.
        deliver(&index, "receiveSearchForFilesFinished",
                QVariantMap{{"canonicalDebugPaths", QStringList{"sub/a.c", "/gone/m.c"}},
                            {"absoluteLocalPaths", QStringList{path("src/sub/a.c")}},
                            {"missingPaths", QStringList{"/gone/m.c"}}},
                true);
        QCOMPARE(index.findLocalPath("sub/a.c", false, false), path("src/sub/a.c"));
        QVERIFY(index.findLocalPath("/gone/m.c", false, false).isNull());
        runPass();
        // The rebuild asked for at the start runs only now, when neither the listing nor a search
        // is outstanding.
        QCOMPARE(service.classes().mid(3), QStringList{"RebuildIndexTask"});
        const QVariantMap rebuild = service.started.at(3).properties;
        QCOMPARE(rebuild.value("target").toString(), path("bin/prog"));
        QCOMPARE(rebuild.value("tagsFilename").toString(), tags);
        // Just the file that was found is passed on; the missing one has no local path to index.
        QCOMPARE(rebuild.value("localPaths").toStringList(), QStringList{path("src/sub/a.c")});
        QCOMPARE(rebuild.value("forceRebuild").toBool(), true);

        finish(service.started.at(3).progress);
        deliver(&index, "receiveRebuildIndexFinished", QStringList{path("src/sub/a.c")}, true);
        runPass();
        QCOMPARE(service.classes().mid(4), QStringList{"LoadTagsIndexTask"});
        const int id = service.started.at(4).properties.value("id").toInt();
        // The ids come from a counter shared by all indexes of the process, so the test compares
        // them with each other and not with fixed numbers.
        QCOMPARE(id + 1, ProjectFilesIndex::nextLoadTagsTaskId());
        QCOMPARE(service.started.at(4).properties.value("quick").toBool(), false);

        // A second load before the first delivered: the first is cancelled
        // and its results no longer count.
        index.scheduleLoadTagsTask();
        runPass();
        QCOMPARE(service.cancelled.last(), QStringLiteral("Load File Index"));
        QCOMPARE(service.started.at(5).properties.value("id").toInt(), id + 1);
        QSignalSpy loaded(&index, &ProjectFilesIndex::loadTagsIndexFinished);
        // This batch carries the id of the cancelled load, and its entry must not turn up later;
        // the next batch carries the current id.
        deliverPartial(&index, tagBatch(id, path("src/sub/a.c"), {"stale"}));
        deliverPartial(&index, tagBatch(id + 1, path("src/sub/a.c"), {"fresh"}));
        // The final result of the cancelled load is announced by the signal, but it does not end
        // the current load: "fresh" cannot be looked up yet, as its own final result is still to
        // come.
        deliver(&index, "receiveLoadTagsFinished", finalTags(id, {path("src/sub/a.c")}), true);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(index.findFunctionDefinition("fresh").line, -1);
        finish(service.started.at(5).progress);
        deliver(&index, "receiveLoadTagsFinished", finalTags(id + 1, {path("src/sub/a.c")}), true);
        QCOMPARE(loaded.count(), 2);
        // The lookup ignores case, and the position names the debug path and not the local file
        // that was tagged.
        QCOMPARE(index.findFunctionDefinition("FRESH").file.filePath(), QStringLiteral("sub/a.c"));
        QCOMPARE(index.findFunctionDefinition("stale").line, -1);
        // With the last step handled, the index holds no progress object for it and goes back to
        // idle.
        QVERIFY(index.taskProgress(ProjectFilesIndex::LoadTags) == nullptr);
        QVERIFY(!index.isBusy());
        QCOMPARE(busy.last().value(0).toBool(), false);
    }

    // A listing that ends while the pass starts the first search (its
    // result arrives in the event loop the start runs) still has the files
    // searched for in the directories it found.
    void aListingThatEndsWhileASearchStartsIsSearched()
    {
        QVERIFY(QDir().mkpath(path("src/sub")));
        ProjectFilesIndex index(nullptr, {path("src")});
        index.addTarget(path("bin/prog"));
        // Runs inside startTask(), so the result of the listing reaches the index while the pass
        // is still in the middle of starting the search.
        service.whileStarting = [this, &index](const QString &taskClass) {
            // The first search is the second task recorded. The later search makes the count 3 and
            // passes through, so the listing is delivered once.
            if (taskClass != QLatin1String("SearchForFilesTask") || service.started.size() != 2)
                return;
            finish(service.started.at(0).progress);
            deliver(&index, "receiveListSourceDirsFinished", QStringList{path("src"), path("src/sub")}, true);
        };
        index.addReportedFiles({"sub/a.c"});
        runPass();
        QCOMPARE(service.classes(), (QStringList{"ListSourceDirsTask", "SearchForFilesTask"}));
        // The search that was being started keeps the directories it was given before the listing
        // ended.
        QCOMPARE(service.started.at(1).properties.value("searchDirs").toStringList(), QStringList{path("bin")});
        // The index has to stay busy between the passes, because the search in the newly listed
        // directories is still owed.
        QVERIFY(index.isBusy());
        runPass();
        QCOMPARE(service.classes().mid(2), QStringList{"SearchForFilesTask"});
        // The second search covers the listed directories as well; without it sub/a.c would not be
        // found.
        QCOMPARE(service.started.at(2).properties.value("searchDirs").toStringList(),
                 (QStringList{path("src"), path("src/sub"), path("bin")}));
        QVERIFY(index.isBusy());
        finish(service.started.at(2).progress);
        deliver(&index, "receiveSearchForFilesFinished",
                QVariantMap{{"canonicalDebugPaths", QStringList{"sub/a.c"}},
                            {"absoluteLocalPaths", QStringList{path("src/sub/a.c")}},
                            {"missingPaths", QStringList{}}},
                true);
        QCOMPARE(index.findLocalPath("sub/a.c", false, false), path("src/sub/a.c"));
    }

    // A search that the index cancels may end, or be followed by a new
    // one, in the event loop its cancel runs: the index lets go of the
    // cancelled search only, and a new search goes on.
    void aSearchThatEndsOrIsFollowedWhileItIsCancelled_data()
    {
        QTest::addColumn<bool>("followed");
        QTest::newRow("its end comes") << false;
        QTest::newRow("a new search starts") << true;
    }

    void aSearchThatEndsOrIsFollowedWhileItIsCancelled()
    {
        QFETCH(bool, followed);
        ProjectFilesIndex index(nullptr, {});
        index.addTarget(path("bin/prog"));
        index.addReportedFiles({"a.c"});
        runPass();
        QCOMPARE(service.classes(), QStringList{"SearchForFilesTask"});
        // A guarded pointer, as the object is expected to be deleted during this test and is
        // compared and checked afterwards.
        const QPointer<ProgressObject> cancelled = service.started.first().progress;
        service.whileCancelling = [&](ProgressObject *progress) {
            // Reacts to the first search alone, so that cancelling any later task does not start
            // or deliver something again.
            if (progress != cancelled)
                return;
            if (followed) {
                index.addReportedFiles({"b.c"});
                // Runs a nested pass, so the new search is already held by the index when the
                // cancel of the old one returns.
                runPass();
            } else {
                finish(progress);
                // The failed end arrives from within the cancel, so the index may already have
                // released the search when control returns to clear().
                deliver(&index, "receiveSearchForFilesFinished", QVariantMap(), false);
            }
        };
        index.clear(ProjectFilesIndex::KeepSourceDirsAndFiles);
        // The hook refers to locals of this test, and cancelled is destroyed before index. A
        // cancel made while the index is destroyed must not run it any more.
        service.whileCancelling = nullptr;
        // Carries out a pending deleteLater() at once, so that the guarded pointer can show
        // whether the old search was released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(cancelled.isNull());
        if (followed) {
            QCOMPARE(service.classes(), (QStringList{"SearchForFilesTask", "SearchForFilesTask"}));
            QVERIFY(service.started.last().progress);
            // After the cancel the index must still hold the new search; dropping whatever it
            // holds at that moment would lose it.
            QCOMPARE(index.taskProgress(ProjectFilesIndex::SearchForFiles), service.started.last().progress.data());
            QVERIFY(index.isBusy());
        } else {
            QCOMPARE(service.classes(), QStringList{"SearchForFilesTask"});
            QVERIFY(!index.taskProgress(ProjectFilesIndex::SearchForFiles));
        }
    }

    void nowhereToSearchStartsNothing()
    {
        // Neither a source directory nor a target is given, so a reported file has no place where
        // it could be looked for.
        ProjectFilesIndex index(nullptr, {});
        index.addReportedFiles({"a.c"});
        QSignalSpy busy(&index, &ProjectFilesIndex::busy);
        QSignalSpy status(&index, &ProjectFilesIndex::busyStatusText);
        index.scheduleSearchForFilesTask();
        index.scheduleRebuildIndexTask(true);
        QCOMPARE(status.last().value(0).toString(), QString(""));
        runPass();
        QVERIFY(service.started.isEmpty());
        // Two signals, the last of them false: the index reports idle again although no task ran,
        // so a busy display does not stay on.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(busy.last().value(0).toBool(), false);
    }

    // Directories chosen without their subdirectories are searched as they
    // are: neither the listing a new index asks for nor one still running
    // for the directories before expands them and searches again.
    void directoriesWithoutSubdirectoriesAreNotListed()
    {
        QVERIFY(QDir().mkpath(path("src/sub")));
        QVERIFY(QDir().mkpath(path("old/sub")));
        ProjectFilesIndex index(nullptr, {});
        index.addReportedFiles({"a.c"});
        // With false the directories stand for themselves, and the search starts without a listing
        // before it.
        QVERIFY(index.setSourceDirectories({path("src")}, false));
        runPass();
        QCOMPARE(service.classes(), QStringList{"SearchForFilesTask"});
        QCOMPARE(service.started.at(0).properties.value("searchDirs").toStringList(), QStringList{path("src")});

        QVERIFY(index.setSourceDirectories({path("old")}, true));
        runPass();
        QCOMPARE(service.classes().mid(1), QStringList{"ListSourceDirsTask"});
        // The cancel below may delete the progress object, so the pointer is guarded and tested
        // before use.
        QPointer<ProgressObject> list = service.started.at(1).progress;
        QVERIFY(index.setSourceDirectories({path("src")}, false));
        QCOMPARE(service.cancelled.last(), QStringLiteral("Directory Search"));
        // The listing's result comes all the same, as a cancelled task's may.
        if (list)
            finish(list);
        // The late result belongs to the old directories. Taking it would replace src by old and
        // old/sub and search there.
        deliver(&index, "receiveListSourceDirsFinished", QStringList{path("old"), path("old/sub")}, true);
        runPass();
        QCOMPARE(index.expandedSourceDirectories(), QStringList{path("src")});
        QCOMPARE(service.classes().mid(2), QStringList{"SearchForFilesTask"});
        // Exactly one new search follows, in the directory as it was chosen.
        QCOMPARE(service.started.at(2).properties.value("searchDirs").toStringList(), QStringList{path("src")});
    }

    // Results of a task that is not (or no longer) held are dropped.
    void resultsWithoutTheirTaskAreDropped()
    {
        ProjectFilesIndex index(nullptr, {});
        index.addTarget(path("bin/prog"));
        index.addReportedFiles({"a.c"});
        QSignalSpy searched(&index, &ProjectFilesIndex::searchForFilesFinished);
        const QVariantMap found{{"canonicalDebugPaths", QStringList{"a.c"}},
                                {"absoluteLocalPaths", QStringList{path("a.c")}}};
        // No pass has run yet, so the index holds no search that this result could belong to.
        deliver(&index, "receiveSearchForFilesFinished", found, true);
        runPass();
        QCOMPARE(service.classes(), QStringList{"SearchForFilesTask"});
        // Still running: not taken either.
        deliver(&index, "receiveSearchForFilesFinished", found, true);
        // Neither the early result nor the one for a running search was announced, and neither
        // added a file.
        QCOMPARE(searched.count(), 0);
        QVERIFY(index.indexedFiles().isEmpty());
        finish(service.started.first().progress);
        // Now the task is held and finished, so its end is announced. Its content is ignored
        // because the task reports failure.
        deliver(&index, "receiveSearchForFilesFinished", found, false);
        QCOMPARE(searched.count(), 1);
        QVERIFY(index.indexedFiles().isEmpty());
    }

    // A final tags result that arrives while a batch is merged is handled
    // after the batch; the batches queued behind it are dropped.
    void aFinalResultDuringABatchWaitsForIt()
    {
        ProjectFilesIndex index(nullptr, {});
        index.addTarget(path("bin/prog"));
        QVERIFY(writeFile(index.ensureTagsFilePath(), "!_TAG_FILE_FORMAT\t2\n"));
        // Each file is mapped to itself, so the positions found below show the same path that was
        // tagged.
        for (const char *name : {"a.c", "b.c", "c.c"})
            index.addPathMapping(path(name), path(name));
        index.scheduleLoadTagsTask();
        runPass();
        const StartedTask load = service.started.last();
        QCOMPARE(load.taskClass, QStringLiteral("LoadTagsIndexTask"));
        const int id = load.properties.value("id").toInt();
        QMultiMap<QString, QVariant> first = tagBatch(id, path("a.c"), {"alpha"});
        // Puts two files into one batch, so that the merge has more than one file to go through.
        // The id then appears twice with the same value.
        first.unite(QMultiMap<QString, QVariant>(tagBatch(id, path("b.c"), {"beta"})));
        QSignalSpy loaded(&index, &ProjectFilesIndex::loadTagsIndexFinished);
        // The three queued calls fix the order of arrival: the batch with a.c and b.c, the final
        // result, then the batch with c.c.
        deliverPartial(&index, first, Qt::QueuedConnection);
        QVERIFY(QMetaObject::invokeMethod(&index, "receiveLoadTagsFinished", Qt::QueuedConnection,
                                          Q_ARG(QVariant, finalTags(id, {path("a.c"), path("b.c")})),
                                          Q_ARG(bool, true)));
        deliverPartial(&index, tagBatch(id, path("c.c"), {"gamma"}), Qt::QueuedConnection);
        QVERIFY(TestSupport::waitForSignals(loaded));
        // alpha and beta were in the batch ahead of the final result, so both must be complete
        // when the signal comes, even though that result may arrive during the merge.
        QCOMPARE(index.findFunctionDefinition("alpha").file.filePath(), path("a.c"));
        QCOMPARE(index.findFunctionDefinition("beta").file.filePath(), path("b.c"));
        // gamma was queued behind the final result and must appear neither here nor among the
        // completions.
        QCOMPARE(index.findFunctionDefinition("gamma").line, -1);
        QCOMPARE(index.functionCompletions()->stringList(), (QStringList{"alpha", "beta"}));
    }

    // The models are reset around every tree change, also when the
    // rebuild refuses an unknown inclusion mode.
    // The wait ends when the awaited step has been handled, and ending it
    // cancels nothing: the search that runs beside the listing goes on.
    void waitingEndsWithoutCancellingTheOtherTasks()
    {
        QVERIFY(QDir().mkpath(path("src")));
        ProjectFilesIndex index(nullptr, {path("src")});
        index.addTarget(path("bin/prog"));
        index.addReportedFiles({"a.c"});
        index.scheduleListSourceDirsTask();
        runPass();
        QCOMPARE(service.classes(), (QStringList{"ListSourceDirsTask", "SearchForFilesTask"}));
        ProgressObject *list = service.started.at(0).progress;
        list->statusText = QStringLiteral("3 directories");
        // Copied now, because the progress object may be gone once its result has been handled.
        const QString listPleaseWait = list->pleaseWaitText;
        // waitForTask() returns only after the step has ended, so the end is scheduled beforehand
        // and comes from the event loop that the wait runs.
        QTimer::singleShot(0, &index, [&index, list] {
            finish(list);
            // The listing reports failure, which ends the wait just as a success would.
            deliver(&index, "receiveListSourceDirsFinished", QVariant(), false);
        });
        index.waitForTask(ProjectFilesIndex::ListSourceDirs);
        QVERIFY(service.dialog);
        QCOMPARE(service.dialog->name, QStringLiteral("Searching and Indexing Files"));
        // The listing's texts first, then those of the search that follows.
        QCOMPARE(service.dialog->pleaseWait.value(0), listPleaseWait);
        QCOMPARE(service.dialog->pleaseWait.last(), service.started.at(1).progress->pleaseWaitText);
        // The search was still running when the wait ended, and leaving the wait must not stop it.
        QVERIFY(service.cancelled.isEmpty());
        QVERIFY(index.taskProgress(ProjectFilesIndex::SearchForFiles));
        QVERIFY(index.isBusy());
        // Nothing to wait for: a step that neither runs nor is wanted.
        delete service.dialog.data();
        index.waitForTask(ProjectFilesIndex::ListSourceDirs);
        // The earlier dialog was deleted by the test, so a null pointer here proves that the
        // second wait opened no new one.
        QVERIFY(service.dialog.isNull());
    }

    void anUnknownInclusionModeThrowsAfterEndingTheChange()
    {
        ProjectFilesIndex index(nullptr, {});
        QSignalSpy begin(&index, &ProjectFilesIndex::beginChangingTreeModel);
        QSignalSpy end(&index, &ProjectFilesIndex::endChangingTreeModel);
        // The mode is stored without a check; the exception comes from the rebuild of the tree
        // that the next call causes.
        index.setFileInclusionMode(7);
        int code = 0;
        QString message;
        try {
            index.setInternalDirs({});
        } catch (Exception *e) {
            const std::unique_ptr<Exception> owned(e);
            code = e->firstCode();
            message = e->messages().value(0);
        }
        QCOMPARE(code, 5080);
        QCOMPARE(message, QStringLiteral("FileInclusionMode '7'' not known"));
        // Both signals come once despite the exception. A model that had seen only the beginning
        // would stay in the middle of its reset.
        QCOMPARE(begin.count(), 1);
        QCOMPARE(end.count(), 1);
    }

    void theTreeByInclusionAndApplicationMode()
    {
        ProjectFilesIndex index(nullptr, {});
        const QString app = path("home/proj/src");
        QVERIFY(writeFile(app + "/x.c") && writeFile(app + "/x.h") && writeFile(path("lib/hand.c")));
        // x.c is known by a bare debug name and x.h by an absolute one, to cover both forms in the
        // tree.
        index.addPathMappings({"x.c", "/b/x.h"}, {app + "/x.c", app + "/x.h"});
        // Reported are two files with local copies, one without, and a pseudo file. The file
        // hand.c is not among them and is added by hand below.
        index.addReportedFiles({"x.c", "/b/x.h", "/nowhere/gone.c", "<built-in>"});
        index.addManualFile("hand.c", path("lib/hand.c"), true);

        // The mode is read from the configuration, so the directories have to be updated
        // afterwards for it to take effect.
        config->setInternalDirsMode(ProjectFilesIndex::None);
        index.updateInternalCodeDirs(true);
        // With no internal directory, both the mapped files and the one added by hand belong to
        // the external code.
        QVERIFY(!index.hasInternalDirs());
        QCOMPARE(childNames(group(index, false, "Sources")), (QStringList{"x.c", "hand.c"}));
        QCOMPARE(childNames(group(index, false, "Headers")), QStringList{"x.h"});
        // Two chains below "External Code": nothing folds.
        // One chain below "External Code": it folds down to the directory
        // that holds two.
        QCOMPARE(childNames(index.externalCodeCategory()), (QStringList{dir->path() + "/", "Headers", "Sources"}));

        config->setInternalDirsMode(ProjectFilesIndex::All);
        index.updateInternalCodeDirs(true);
        QVERIFY(index.hasApplicationFiles());
        QCOMPARE(childNames(group(index, true, "Sources")), (QStringList{"x.c", "hand.c"}));
        // One file has two nodes, one in the Sources group and one below its directory, and a
        // lookup has to give both.
        QCOMPARE(index.nodesForDebugPath("x.c").size(), 2);

        // Reported files: the one without a local copy shows, not found;
        // the pseudo file never does; the hand-added one does.
        index.setFileInclusionMode(ProjectFilesIndex::ReportedFiles);
        // Just the project directory is internal now, so x.c stays with the application code,
        // while hand.c, which lies in lib, goes to the external code.
        index.setInternalDirs({app});
        QCOMPARE(childNames(group(index, true, "Sources")), QStringList{"x.c"});
        // A file without a local copy is keyed by its debug path; hand.c below is keyed by its
        // local path.
        const ProjectFilesNode *gone = group(index, false, "Sources")->childrenByKey.value("/nowhere/gone.c");
        QVERIFY(gone);
        QVERIFY(!gone->found);
        QVERIFY(group(index, false, "Sources")->childrenByKey.contains(path("lib/hand.c")));
        QVERIFY(!group(index, false, "Sources")->childrenByKey.contains("<built-in>"));
        // The only chain below "Application Code" folds into one directory.
        QCOMPARE(childNames(index.applicationCodeCategory()), (QStringList{app + "/", "Headers", "Sources"}));
    }

    // Reported files list in one order whatever the order of the set that
    // holds them, which follows the run's hash seed: a profile reopened in
    // another run shows main.c and Main.c as before.
    void reportedFilesListInOneOrder()
    {
        const QSet<QString> files{"/s/main.c", "/s/Main.c", "/s/b.c", "/s/B.c"};
        QList<QStringList> listed;
        for (int seed = 1; seed <= 4; ++seed) {
            // Has to come before the set is built, since a set places its elements by the seed in
            // force when it is created.
            qSetGlobalQHashSeed(seed);
            ProjectFilesIndex index(nullptr, {});
            index.setFileInclusionMode(ProjectFilesIndex::ReportedFiles);
            // Built anew from the elements. A plain copy would share the table of the first set
            // and with it the old order.
            index.addReportedFiles(QSet<QString>(files.cbegin(), files.cend()));
            // The two categories are joined, so the check does not depend on which of them the
            // files are assigned to.
            listed << childNames(group(index, true, "Sources")) + childNames(group(index, false, "Sources"));
        }
        // Returns to a random seed before the comparisons, because a failing QCOMPARE leaves the
        // function and would keep the fixed seed for later tests.
        qSetGlobalQHashSeed(-1);
        for (const QStringList &names : qAsConst(listed))
            QCOMPARE(names, (QStringList{"B.c", "Main.c", "b.c", "main.c"}));
    }

    void automaticApplicationDirectories()
    {
        ProjectFilesIndex index(nullptr, {});
        QVERIFY(writeFile(path("data/a/b/c/src/m.c")) && writeFile(path("data/a/other/o.c"))
                && writeFile(path("elsewhere/e.c")));
        const QStringList files{path("data/a/b/c/src/m.c"), path("data/a/other/o.c"), path("elsewhere/e.c")};
        index.addPathMappings(files, files);
        // The target lies deep in one branch of data/a, and o.c lies in a neighbouring branch
        // without a target.
        index.addTarget(path("data/a/b/c/src/prog"));
        config->setInternalDirsMode(ProjectFilesIndex::Auto);
        // The reported files are what the automatic mode works on, so they are added after the
        // target and the mode have been set.
        index.addReportedFiles(QSet<QString>(files.begin(), files.end()));
        // Two levels up from the target's directory, and all below it.
        QCOMPARE(index.internalDirectories(),
                 (QSet<QString>{path("data/a/b/c/src"), path("data/a"), path("data/a/b"), path("data/a/b/c"),
                                path("data/a/other")}));
        // data/a/other counts because data/a belongs to the set. The file in elsewhere shares no
        // more than the temporary directory itself and stays outside.
        QVERIFY(index.isApplicationFile(path("data/a/other/o.c")));
        QVERIFY(!index.isApplicationFile(path("elsewhere/e.c")));
        QVERIFY(index.isApplicationFile("run.py"));
        QVERIFY(!index.isApplicationCode("x.c", QString()));
    }

    void pairedFilesAndToolSuiteFiles()
    {
        ProjectFilesIndex index(nullptr, {});
        QVERIFY(writeFile(path("p/x.c")) && writeFile(path("p/x.h")) && writeFile(path("p/x.o"))
                && writeFile(path("q/y.h"), "int f(void);\n") && writeFile(path("q/y.c"))
                && writeFile(path("q/y.cpp")) && writeFile(path("q/y.txt")) && writeFile(path("r/z.c")));
        index.addPathMapping("/b/p/x.h", path("p/x.h"));
        // Of x.h and x.o the header is the partner. It has a mapping, so its debug path is
        // returned and not its local one.
        QCOMPARE(index.findCorrespondingFile(path("p/x.c")), QStringLiteral("/b/p/x.h"));
        // The way back starts from the debug path. x.c has no mapping, so its local path is the
        // answer.
        QCOMPARE(index.findCorrespondingFile("/b/p/x.h"), path("p/x.c"));
        // Three files share the name y with the header; y.c is chosen over y.cpp and y.txt.
        QCOMPARE(index.findCorrespondingFile(path("q/y.h")), path("q/y.c"));
        QCOMPARE(index.findCorrespondingFile(path("r/z.c")), QString(""));
        QCOMPARE(index.findCorrespondingFile(QString()), QString(""));

        QVERIFY(index.isToolSuiteFile(home.path() + "/.morvane/tags/x"));
        // The path begins with the same characters, but .morvane2 is another directory: the
        // comparison goes by whole components.
        QVERIFY(!index.isToolSuiteFile(home.path() + "/.morvane2/x"));
        // This library is recognized by its file name, whatever directory it lies in.
        QVERIFY(index.isToolSuiteFile("/anywhere/liborq-sampler.so"));
        // The second argument is the prefix. An empty one fits every path, and one longer than the
        // path, as in the next line, does not fit.
        QVERIFY(ProjectFilesIndex::isComponentPrefix({"/", "a"}, {}));
        QVERIFY(!ProjectFilesIndex::isComponentPrefix({"/"}, {"/", "a"}));
    }

    void lookupsAndDefinitions()
    {
        ProjectFilesIndex index(nullptr, {});
        QVERIFY(writeFile(path("real/./b.c")));
        index.addPathMappings({"/build/main.c", "/build/util.c"}, {"/l/main.c", "/l/util.c"});
        index.addTags("/l/main.c", {IndexEntry("main", "int main(void)", 4, IndexEntry::Function),
                                    IndexEntry("Domain", "struct Domain", 9, IndexEntry::Struct)});
        index.addTags("/l/util.c", {IndexEntry("run", "void run()", 2, IndexEntry::Function)});
        // This file has tags but no debug path, so its main must not appear in any of the results
        // below.
        index.addTags("/notmapped.c", {IndexEntry("main", "int main()", 1, IndexEntry::Function)});
        // The search ignores case and the file is translated from /l/main.c to its debug path.
        QCOMPARE(index.findFunctionDefinition("MAIN"), Position("main", "/build/main.c", 4, -1, 0));
        // With the second argument true the case has to agree, so MAIN no longer finds main.
        QCOMPARE(index.findFunctionDefinition("MAIN", true).line, -1);
        QRegExp pattern("ns::Cls::run");
        // The function takes the pattern by reference and cuts it down to the last part of the
        // qualified name, because the tags hold plain names. The caller sees "run" afterwards.
        QCOMPARE(index.findFunctionDefinitions(pattern).size(), 1);
        QCOMPARE(pattern.pattern(), QStringLiteral("run"));
        QStringList found;
        for (const IndexEntry &entry : index.findFilesOrFunctions("MAI"))
            found << entry.name + QLatin1Char('|') + entry.label + QLatin1Char('|') + QString::number(entry.line);
        // "MAI" matches inside a name as well: main.c by its file name, with the line -1, Domain
        // in its middle, and main at its start.
        QCOMPARE(found, (QStringList{"/build/main.c|main.c|-1", "/l/main.c|struct Domain|9",
                                     "/l/main.c|int main(void)|4"}));

        // Cached pairs of an earlier run answer without the file system;
        // a file on disk is found (and cleaned) only when asked to look.
        QCOMPARE(index.findLocalPath(path("real/./b.c"), true, false), QString());
        // The file exists but is known to no mapping. The last argument decides whether the disk
        // is consulted, and the path comes back without the dot.
        QCOMPARE(index.findLocalPath(path("real/./b.c"), true, true), path("real/b.c"));
        QVERIFY(!index.indexedFiles().contains(path("real/b.c"))); // nothing reported yet
        // Once a file has been reported, the same lookup also enters the file it finds on disk
        // into the index.
        index.addReportedFiles({"/build/main.c"});
        index.findLocalPath(path("real/./b.c"), true, true);
        QVERIFY(index.indexedFiles().contains(path("real/b.c")));
        // Nothing is known about this path, so the debug path itself comes back, cleaned.
        QCOMPARE(index.localPathOrDebugPath("/x/./y.c", true), QStringLiteral("/x/y.c"));
        QVERIFY(index.loadFileLines(path("real/b.c")));
        // The text ends in a line break, so splitting it gives an empty last line.
        QCOMPARE(index.fileLines(path("real/b.c")), (QStringList{"int x;", ""}));
        QVERIFY(!index.loadFileLines(path("missing.c")));
        // A failed load must not leave an empty entry that would look like a file without text.
        QVERIFY(!index.hasFileLines(path("missing.c")));
    }

    void theTagsFileIsNamedAfterTheTarget()
    {
        ProjectFilesIndex index(nullptr, {});
        // Without a target there is nothing to name the file after, and the path stays empty.
        QVERIFY(index.ensureTagsFilePath().isEmpty());
        index.addTarget("/apps/prog");
        // The hash covers the full path of the target, so programs of the same name in different
        // directories normally get different files. Its seed is fixed at 0, since a seed that
        // changes with the run would give a new name each time. The number is written to base 36.
        const QString expected = home.path() + "/.morvane/tags/prog-"
                                 + QString::number(qHash(QStringLiteral("/apps/prog"), 0), 36);
        QCOMPARE(index.ensureTagsFilePath(), expected);
        // Asking for the path also creates the directory it lies in.
        QVERIFY(QFileInfo(home.path() + "/.morvane/tags").isDir());
    }

    void clearKeepsWhatItsModeSays()
    {
        ProjectFilesIndex index(nullptr, {path("src")});
        index.addTarget(path("bin/prog"));
        index.addPathMapping("a.c", path("a.c"));
        index.addReportedFiles({"a.c"});
        QSignalSpy cleared(&index, &ProjectFilesIndex::cleared);
        // This mode drops the mappings but keeps the targets and the reported files, so the files
        // can be searched for again.
        index.clear(ProjectFilesIndex::KeepSourceDirsAndFiles);
        QVERIFY(index.hasReportedFiles());
        QCOMPARE(index.targetPaths().size(), 1);
        QVERIFY(index.indexedFiles().isEmpty());
        index.addPathMapping("a.c", path("a.c"));
        // Mode 3 leaves the mapping just added in place.
        index.clear(3);
        QCOMPARE(index.indexedFiles().size(), 1);
        // Without an argument everything goes, including the directories given to the constructor.
        index.clear();
        QVERIFY(index.sourceDirectories().isEmpty());
        QVERIFY(!index.hasReportedFiles());
        // The signal comes once per call, whatever the mode keeps.
        QCOMPARE(cleared.count(), 3);
    }

    void userSessionElement()
    {
        ProjectFilesIndex index(nullptr, {path("def")});
        QVERIFY(writeFile(path("m.c")));
        // The second directory is cleaned to two before it is stored. The list also replaces the
        // directory def from the constructor.
        index.setSourceDirectories({path("one"), path("one/../two")}, false);
        QCOMPARE(index.sourceDirectories(), (QStringList{path("one"), path("two")}));
        index.addManualFile("m.c", path("m.c"), false);
        const QString text = index.saveToString();
        QDomDocument document;
        QVERIFY(document.setContent(text));
        const QDomElement sources = document.documentElement();
        QCOMPARE(sources.tagName(), QStringLiteral("sources"));
        QCOMPARE(sources.attribute("recursive"), QStringLiteral("no"));
        QCOMPARE(sources.attribute("auto-internal"), QStringLiteral("yes"));
        QCOMPARE(sources.elementsByTagName("directory").count(), 2);
        QCOMPARE(sources.elementsByTagName("manualfile").count(), 1);
        // Compared with the index and not with a number, because adding the file by hand also
        // affects the internal directories.
        QCOMPARE(sources.elementsByTagName("internal").count(), index.internalDirectories().size());
        // The tagged files and the cache belong to the automatic session and must not enter one
        // that the user saves.
        QCOMPARE(sources.elementsByTagName("tagged").count() + sources.elementsByTagName("cache").count(), 0);
    }

    void loadingAUserSession()
    {
        ProjectFilesIndex index(nullptr, {path("def")});
        index.addTarget(path("bin/prog"));
        runPass();
        // Forgets whatever the target made the index start, so that the list checked at the end
        // begins with the session.
        service.started.clear();
        // The text tests tolerance: "NO" in capitals, the same manual file twice, an unknown
        // element, and the tagged and cache parts that a user session does not take.
        const QString text = QStringLiteral(
                                 "<sources recursive=\"NO\" auto-internal=\"no\"><directory>%1</directory>"
                                 "<manualfile>%2</manualfile><manualfile>%2</manualfile><internal>/i</internal>"
                                 "<tagged>/t.c</tagged><cache><directory>/c</directory></cache><other/></sources>")
                                 .arg(path("src"), path("m.c"));
        QSignalSpy internal(&index, &ProjectFilesIndex::internalDirsChanged);
        QVERIFY(index.loadFromString(text));
        QVERIFY(!index.recursiveSourceDirectories());
        // The session's directories join the command line's.
        QCOMPARE(index.sourceDirectories(), (QStringList{path("src"), path("def")}));
        QCOMPARE(index.manualFilePaths(), QStringList{path("m.c")});
        // A manual file is mapped to itself on loading, so the lookup succeeds without a search.
        QCOMPARE(index.findLocalPath(path("m.c"), false, false), path("m.c"));
        // With auto-internal off the set is exactly what the session lists; the directory of m.c
        // is not added.
        QCOMPARE(index.internalDirectories(), QSet<QString>{"/i"});
        QCOMPARE(internal.count(), 1);
        // Without subdirectories they are searched as they stand: the
        // listing a new index asks for would replace them with their
        // subdirectories.
        QCOMPARE(index.expandedSourceDirectories(), (QStringList{path("src"), path("def")}));
        runPass();
        QCOMPARE(service.classes(), QStringList{"SearchForFilesTask"});
        QCOMPARE(service.started.last().properties.value("clearStaticCache").toBool(), true);
    }

    // A session's source directories join the command line's, which are
    // always there. An expansion stands for a listing of the directories it
    // was made from (the automatic session's cache, of that session's
    // directories): when the directories differ from those they are listed
    // again, and until then both expansions are searched.
    void sessionDirectoriesJoinTheCommandLines_data()
    {
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("directories");
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<bool>("listedAgain");
        // listed is what the listing task delivers for /new, and cached is the expansion that the
        // session document stores for /old.
        const QStringList listed{"/new", "/new/sub"};
        const QStringList cached{"/old", "/old/sub"};
        QTest::newRow("no command line, user session")
            << QStringList() << false << QStringList{"/old"} << QStringList() << true;
        // The cache was made from exactly the directories now in use, so it is taken as it is and
        // no listing is needed.
        QTest::newRow("no command line, automatic session")
            << QStringList() << true << QStringList{"/old"} << cached << false;
        // A user session ignores the cache in the document, so just the earlier listing of /new is
        // there until both directories are listed again.
        QTest::newRow("command line, user session")
            << QStringList{"/new"} << false << QStringList{"/old", "/new"} << listed << true;
        // Neither expansion covers both directories. They are used together for the time being,
        // and a listing of both is started.
        QTest::newRow("command line, automatic session")
            << QStringList{"/new"} << true << QStringList{"/old", "/new"} << (listed + cached) << true;
        // The session adds no directory to the one on the command line, so its cache still fits
        // and nothing is listed.
        QTest::newRow("command line the automatic session holds")
            << QStringList{"/old"} << true << QStringList{"/old"} << cached << false;
    }

    void sessionDirectoriesJoinTheCommandLines()
    {
        QFETCH(QStringList, commandLine);
        QFETCH(bool, automatic);
        QFETCH(QStringList, directories);
        QFETCH(QStringList, expanded);
        QFETCH(bool, listedAgain);
        ProjectFilesIndex index(nullptr, commandLine);
        index.scheduleListSourceDirsTask();
        runPass();
        // With a command line the first listing is completed before the session is loaded, so that
        // an expansion exists for the session to be joined to.
        if (!commandLine.isEmpty()) {
            QCOMPARE(service.classes(), QStringList{"ListSourceDirsTask"});
            finish(service.started.at(0).progress);
            const QStringList listing = commandLine == QStringList{"/old"} ? QStringList{"/old", "/old/sub"}
                                                                            : QStringList{"/new", "/new/sub"};
            deliver(&index, "receiveListSourceDirsFinished", listing, true);
            QCOMPARE(index.expandedSourceDirectories(), listing);
        }
        // Cleared so that a listing found below can only have been caused by the session.
        service.started.clear();
        QDomDocument document;
        // The directory is listed twice, but the expected lists contain it once.
        QVERIFY(document.setContent(QStringLiteral("<sources><directory>/old</directory><directory>/old</directory>"
                                                   "<cache><directory>/old</directory><directory>/old/sub</directory>"
                                                   "</cache></sources>")));
        QVERIFY(index.load(document.documentElement(), automatic));
        QCOMPARE(index.sourceDirectories(), directories);
        QCOMPARE(index.expandedSourceDirectories(), expanded);
        runPass();
        const bool listing = service.classes().contains(QStringLiteral("ListSourceDirsTask"));
        QCOMPARE(listing, listedAgain);
        if (listing) {
            // A search may start in the same pass, so the listing is looked up by its class and
            // not by its position.
            const auto started = std::find_if(service.started.cbegin(), service.started.cend(), [](const auto &task) {
                return task.taskClass == QLatin1String("ListSourceDirsTask");
            });
            // The new listing covers the joined directories and not just those that were missing
            // from the expansion.
            QCOMPARE(started->properties.value("baseDirs").toStringList(), directories);
        }
    }

    // A session saved with two directories reopens with both in an index
    // started with one of them, the automatic session as the user's; and
    // the automatic session written back keeps them, so that a later run
    // without directories on the command line still has them.
    void aSessionsDirectoriesOutlastTheCommandLine_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("user session") << false;
        QTest::newRow("automatic session") << true;
    }

    void aSessionsDirectoriesOutlastTheCommandLine()
    {
        QFETCH(bool, automatic);
        const auto written = [automatic](ProjectFilesIndex &index) {
            QString text;
            QXmlStreamWriter writer(&text);
            // save() writes just the contents, so the caller has to supply the enclosing element
            // that load() is given later.
            writer.writeStartElement("sources");
            index.save(writer, automatic);
            writer.writeEndElement();
            return text;
        };
        const auto read = [automatic](ProjectFilesIndex &index, const QString &text) {
            QDomDocument document;
            return document.setContent(text) && index.load(document.documentElement(), automatic);
        };
        QString text;
        {
            // Each index lives in a block of its own, so it is gone before the next one is
            // created, as with separate runs of the program.
            ProjectFilesIndex first(nullptr, {});
            first.setSourceDirectories({path("src"), path("extra")}, true);
            text = written(first);
        }
        QString again;
        {
            // src is on the command line and in the session, and must be listed once; extra comes
            // from the session alone.
            ProjectFilesIndex second(nullptr, {path("src")});
            QVERIFY(read(second, text));
            QCOMPARE(second.sourceDirectories(), (QStringList{path("src"), path("extra")}));
            // Written back after the merge. If this text held the command line's directory alone,
            // the third index would have lost extra.
            again = written(second);
        }
        ProjectFilesIndex third(nullptr, {});
        QVERIFY(read(third, again));
        QCOMPARE(third.sourceDirectories(), (QStringList{path("src"), path("extra")}));
    }

    void automaticSessionCacheElements()
    {
        ProjectFilesIndex index(nullptr, {});
        QDomDocument document;
        // Holds a directory twice, one debug path with two different local paths, a file entry
        // without a local path, and an empty element that the loader has to pass over.
        QVERIFY(document.setContent(QStringLiteral(
            "<sources><tagged>/t.c</tagged><cache><directory>/d</directory><directory>/d</directory>"
            "<file><canonical>/b/x.c</canonical><absolute>/l/one.c</absolute></file>"
            "<file><canonical>/b/x.c</canonical><absolute>/l/two.c</absolute></file>"
            "<file><canonical>/b/lone.c</canonical></file><missing>/m.c</missing><debug/></cache></sources>")));
        QVERIFY(index.load(document.documentElement(), true));
        QCOMPARE(index.expandedSourceDirectories(), QStringList{"/d"});
        // Of two entries for the same debug path the later one counts.
        QCOMPARE(index.findLocalPath("/b/x.c", false, false), QStringLiteral("/l/two.c"));
        // An entry without its local half gives no hint at all.
        QVERIFY(index.findLocalPath("/b/lone.c", false, false).isNull());
        QString written;
        QXmlStreamWriter writer(&written);
        writer.writeStartElement("sources");
        index.save(writer, true);
        writer.writeEndElement();
        // What was loaded is written out again, so the tagged and missing files survive a session
        // in which no task ran.
        QVERIFY(written.contains("<tagged>/t.c</tagged>"));
        QVERIFY(written.contains("<missing>/m.c</missing>"));
        // Hints are not mappings: the cache holds no "file".
        QVERIFY(!written.contains("<file>"));
    }

    // The mappings are saved in the order of their debug paths, however
    // they were added.
    void savedMappingsAreInDebugPathOrder()
    {
        ProjectFilesIndex index(nullptr, {});
        QStringList debugPaths;
        QStringList localPaths;
        // Neither ascending nor descending, so an order taken from the insertion would show.
        for (const char *name : {"z", "a", "q", "b", "y", "c"}) {
            debugPaths << QStringLiteral("/b/%1.c").arg(QLatin1String(name));
            localPaths << QStringLiteral("/l/%1.c").arg(QLatin1String(name));
        }
        index.addPathMappings(debugPaths, localPaths);
        QCOMPARE(index.findLocalPath("/b/q.c", false, false), QStringLiteral("/l/q.c"));
        QString written;
        QXmlStreamWriter writer(&written);
        writer.writeStartElement("sources");
        index.save(writer, true);
        writer.writeEndElement();
        QDomDocument document;
        QVERIFY(document.setContent(written));
        QStringList saved;
        // The elements come in document order, which makes the comparison one of the saved order.
        const QDomNodeList files = document.elementsByTagName("file");
        for (int i = 0; i < files.size(); ++i) {
            const QDomElement file = files.at(i).toElement();
            saved << file.firstChildElement("canonical").text() + "=" + file.firstChildElement("absolute").text();
        }
        QCOMPARE(saved, (QStringList{"/b/a.c=/l/a.c", "/b/b.c=/l/b.c", "/b/c.c=/l/c.c", "/b/q.c=/l/q.c",
                                     "/b/y.c=/l/y.c", "/b/z.c=/l/z.c"}));
    }

    // The automatic session keeps the results of earlier steps; they come
    // back as hints, not as mappings.
    void automaticSessionThroughASessionFile()
    {
        QString document;
        {
            ProjectFilesIndex index(nullptr, {});
            index.addPathMappings({"/b/x.c", "/b/y.c"}, {"/l/x.c", "/l/y.c"});
            // Reports a successful rebuild without a task, so that the session is saved from an
            // index whose earlier steps have results.
            QVERIFY(QMetaObject::invokeMethod(&index, "receiveRebuildIndexFinished", Q_ARG(QVariant, QVariant()),
                                              Q_ARG(bool, true)));
            index.setSourceDirectories({path("s")}, false);
            // The mapping is added once more after the directories were set, so the pair looked up
            // at the end is present when the session is saved.
            index.addPathMappings({"/b/x.c"}, {"/l/x.c"});
            // The index is not passed in, yet its element is part of the document. It therefore
            // has to be alive during this call, which is why the block ends after it.
            document = KyrSettingsFile::save(true);
        }
        const QString file = path("session.xml");
        QVERIFY(writeFile(file, document.toUtf8()));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString read = QString::fromUtf8(in.readAll());
        QVERIFY(read.contains("<cache>"));

        // Created before the file is loaded, because the loader hands the saved element to the
        // index that exists at that moment.
        ProjectFilesIndex index(nullptr, {});
        QVERIFY(KyrSettingsFile::load(read, 1, QString(), true));
        QCOMPARE(index.sourceDirectories(), QStringList{path("s")});
        // The session was saved without subdirectories, so the expansion is the directory itself.
        QCOMPARE(index.expandedSourceDirectories(), QStringList{path("s")});
        QCOMPARE(index.findLocalPath("/b/x.c", false, false), QStringLiteral("/l/x.c"));
        // The pair answers the lookup above but is only a hint, so it does not count as an indexed
        // file.
        QVERIFY(index.indexedFiles().isEmpty());
        runPass();
        // Restoring a session without a target or reported files gives the pass nothing to start.
        QVERIFY(service.started.isEmpty());
    }
};

CORVETH_TEST_SERVICES(TestProjectFilesIndex, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(TestProjectFilesIndex)
#include "tst_projectfilesindex.moc"
