// The project files index end to end over a temporary source tree: the
// four background tasks run through the real task manager on the local
// portal, the tags are built by universal-ctags.

#include "common/productpaths.h"
#include "common/tasks/gui/projectfilestasks.h"
#include "common/tasks/progressobject.h"
#include "common/tasks/taskservices.h"
#include "config/kyrconfig.h"
#include "gui/guiservices.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Creates missing parent directories first, so a nested path can be written into the still empty
// tree. A failed open or a short write gives false.
bool writeSource(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Accepts a null node, so lookups can be nested: if the outer category has no such child, the
// inner call passes null on and the caller's QVERIFY fails instead of the test crashing.
const ProjectFilesNode *named(const ProjectFilesNode *node, const QString &key)
{
    return node ? node->childrenByKey.value(key) : nullptr;
}

// A null file gives an empty list. Sorting keeps the comparison independent of the order in which
// the node holds its children.
QStringList symbolNames(const ProjectFilesNode *file)
{
    QStringList names;
    for (int i = 0; file && i < file->namedChildCount(); ++i)
        names << file->namedChildAt(i)->name;
    names.sort();
    return names;
}

} // namespace

// The test slots run in declaration order on one shared index, and later ones rely on what earlier
// ones left. For example, the tree test expects the extra.c entry that the lookup test added.
class TestProjectFilesIndexEndToEnd : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    QTemporaryDir tree;
    std::unique_ptr<KyrConfig> config;
    std::unique_ptr<ProjectFilesIndex> index;

    QString path(const QString &name) const { return tree.filePath(name); }

    // Waits until the index has handled every task it started.
    bool settle()
    {
        // An idle index has no busyFinished left to emit, so waiting for one would only run into
        // the timeout.
        if (!index->isBusy())
            return true;
        QSignalSpy finished(index.get(), &ProjectFilesIndex::busyFinished);
        return TestSupport::waitForSignals(finished);
    }

private slots:
    void initTestCase()
    {
        if (TestSupport::findProgram(QStringLiteral("ctags")).isEmpty())
            SKIP_FOR_MISSING_PROGRAM("universal-ctags (ctags) is not installed");
        ProductPaths::instance()->setUserConfigDirectory(QStringLiteral(".morvane"));
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.morvane")));
        QVERIFY(FrontendLocalPortal::install());
        ProjectFilesTasks::install();
        QVERIFY(tree.isValid());
        config = std::make_unique<KyrConfig>(path("system.config"), path("user.config"));
        QVERIFY(writeSource(path("app/src/x.c"), "#include \"x.h\"\n\nint compute(int a)\n{\n    return a * 2;\n}\n\n"
                                                 "int main(void)\n{\n    return compute(1);\n}\n"));
        QVERIFY(writeSource(path("app/src/x.h"), "int compute(int a);\n"));
        QVERIFY(writeSource(path("app/lib/util.c"), "void helper(void)\n{\n}\n"));
        // The name mainly_half shares its first letters with main, so a search for "mai" has to
        // find functions in two files.
        QVERIFY(writeSource(path("other/maths.c"), "double mainly_half(double v)\n{\n    return v / 2;\n}\n"));
        // Never reported to the index in the setup, so this file can later be added through a disk
        // lookup.
        QVERIFY(writeSource(path("other/extra.c"), "int extra;\n"));
        QVERIFY(writeSource(path("bin/prog"), "not a program\n"));

        // Two source directories, a target, a relative and a mapped
        // debugger path and one that exists as it stands.
        index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList{path("app"), path("other")});
        QSignalSpy loaded(index.get(), &ProjectFilesIndex::loadTagsIndexFinished);
        index->addTarget(path("bin/prog"));
        index->addReportedFiles({"src/x.c", "/build/host/app/src/x.h", path("other/maths.c")});
        // Only the first task is scheduled here. Waiting for the tags to load, with the spy
        // already in place, shows that the later steps follow on their own.
        index->scheduleListSourceDirsTask();
        QVERIFY(TestSupport::waitForSignals(loaded));
        QVERIFY(settle());
    }
    void cleanupTestCase()
    {
        // The index goes before the configuration, so it never outlives it. Both resets do nothing
        // if the setup stopped before creating the objects.
        index.reset();
        config.reset();
    }

    void theTasksMappedTheReportedFiles()
    {
        // Only app was given as a source directory, so finding app/lib shows that subdirectories
        // were listed too.
        QVERIFY(index->expandedSourceDirectories().contains(path("app/lib")));
        QCOMPARE(index->findLocalPath("src/x.c", false, false), path("app/src/x.c"));
        // The prefix /build/host lies outside the tree; the remaining app/src/x.h is what matches
        // a local file.
        QCOMPARE(index->findLocalPath("/build/host/app/src/x.h", false, false), path("app/src/x.h"));
        QCOMPARE(index->findLocalPath(path("other/maths.c"), false, false), path("other/maths.c"));
        // This goes the other way: a bare file name gives the path as the debugger reported it,
        // not the local one.
        QCOMPARE(index->canonicalDebugPath("x.c"), QStringLiteral("src/x.c"));
        QVERIFY(QFileInfo::exists(index->ensureTagsFilePath()));
        QVERIFY(index->ensureTagsFilePath().startsWith(home.path() + QStringLiteral("/.morvane/tags/prog-")));
    }

    void pairsAndDefinitions()
    {
        // The pair is matched although one path is relative and the other absolute, and each
        // result keeps the debugger's spelling.
        QCOMPARE(index->findCorrespondingFile("src/x.c"), QStringLiteral("/build/host/app/src/x.h"));
        QCOMPARE(index->findCorrespondingFile("/build/host/app/src/x.h"), QStringLiteral("src/x.c"));
        const Position compute = index->findFunctionDefinition(QStringLiteral("COMPUTE"));
        QCOMPARE(compute.file.filePath(), QStringLiteral("src/x.c"));
        QCOMPARE(compute.line, 3);
        QStringList matches;
        for (const IndexEntry &entry : index->findFilesOrFunctions(QStringLiteral("mai")))
            matches << entry.name + QLatin1Char(':') + QString::number(entry.line);
        matches.sort();
        // The absolute path comes first because a slash sorts before the letter s.
        QCOMPARE(matches, (QStringList{path("other/maths.c") + ":1", "src/x.c:8"}));
        // helper is defined in util.c, which was not reported, so it is not offered, while
        // mainly_half comes from a reported file.
        QVERIFY(index->functionCompletions()->stringList().contains(QStringLiteral("helper")) == false);
        QVERIFY(index->functionCompletions()->stringList().contains(QStringLiteral("mainly_half")));
    }

    void lookupFromDiskAndFromASearch()
    {
        // On disk, and added since the debugger has reported files.
        QCOMPARE(index->findLocalPath(path("other/./extra.c"), true, true), path("other/extra.c"));
        QVERIFY(index->indexedFiles().contains(path("other/extra.c")));
        // Work started by the added file must end first, as the next check needs an index with no
        // search outstanding.
        QVERIFY(settle());
        // Without a search outstanding a relative unknown path is not looked for.
        QVERIFY(index->findLocalPath("lib/util.c", false, true).isNull());
        // While a search is outstanding the source directories are searched.
        QSignalSpy searched(index.get(), &ProjectFilesIndex::searchForFilesFinished);
        index->scheduleSearchForFilesTask();
        // Starts the scheduled task directly instead of waiting for the event loop, so the search
        // is still outstanding when the lookup below repeats the call that returned null above.
        QVERIFY(QMetaObject::invokeMethod(index.get(), "doBackgroundTask"));
        QVERIFY(index->taskProgress(ProjectFilesIndex::SearchForFiles));
        QCOMPARE(index->findLocalPath("lib/util.c", false, true), path("app/lib/util.c"));
        QVERIFY(TestSupport::waitForSignals(searched));
        QVERIFY(settle());
    }

    void theTreeByInclusionAndApplicationMode()
    {
        config->setInternalDirsMode(ProjectFilesIndex::Auto);
        // The mode is changed in the configuration, not on the index, so the index has to be told
        // to sort its files again.
        index->updateInternalCodeDirs(true);
        const ProjectFilesNode *sources = named(index->applicationCodeCategory(), "Sources");
        const ProjectFilesNode *x = named(sources, "src/x.c");
        QVERIFY(x);
        QVERIFY(x->found);
        // Symbols show the tag's text.
        QCOMPARE(symbolNames(x), (QStringList{"compute(int a) : int", "main(void) : int"}));
        QVERIFY(named(named(index->applicationCodeCategory(), "Headers"), "/build/host/app/src/x.h"));
        QVERIFY(index->nodesForDebugPath("src/x.c").size() == 2);

        // With no internal directories, the same src/x.c moves from the application category to
        // the external one.
        config->setInternalDirsMode(ProjectFilesIndex::None);
        index->updateInternalCodeDirs(true);
        QVERIFY(!index->hasApplicationFiles());
        QVERIFY(named(named(index->externalCodeCategory(), "Sources"), "src/x.c"));

        // Reported files only: extra.c, found on disk, is not one of them.
        index->setFileInclusionMode(ProjectFilesIndex::ReportedFiles);
        index->updateInternalCodeDirs(true);
        index->setAutoInternalDirs(false);
        // The key must have the "./" spelling, or this check would pass for the wrong reason. The
        // same key is found below once local files are included again.
        QVERIFY(!named(named(index->externalCodeCategory(), "Sources"), path("other/./extra.c")));
        index->setFileInclusionMode(ProjectFilesIndex::LocalFiles);
        index->setInternalDirs({});
        index->setAutoInternalDirs(true);
        QVERIFY(named(named(index->externalCodeCategory(), "Sources"), path("other/./extra.c")));
        QVERIFY(settle());
    }

    // Cancelling a running tags load leaves the tags in effect.
    void cancelDuringATagsLoad()
    {
        QSignalSpy loaded(index.get(), &ProjectFilesIndex::loadTagsIndexFinished);
        // Cancels from inside the progress signal, so the load is certain to have begun. Passing
        // this as the context lets the lambda be disconnected later by its receiver.
        connect(index.get(), &ProjectFilesIndex::backgroundTaskProgress, this,
                [this](ProjectFilesIndex::ProjectFilesTask task, ProgressObject *) {
                    if (task == ProjectFilesIndex::LoadTags)
                        index->cancelBackgroundTasks();
                });
        // Waits for the index to become idle, because a cancelled load is expected never to emit
        // loadTagsIndexFinished.
        QSignalSpy idle(index.get(), &ProjectFilesIndex::busyFinished);
        index->scheduleLoadTagsTask();
        QVERIFY(TestSupport::waitForSignals(idle));
        disconnect(index.get(), &ProjectFilesIndex::backgroundTaskProgress, this, nullptr);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!index->taskProgress(ProjectFilesIndex::LoadTags));
        // The answer still comes from the tags loaded during the setup.
        QCOMPARE(index->findFunctionDefinition(QStringLiteral("compute")).line, 3);
    }
};

CORVETH_TEST_SERVICES(TestProjectFilesIndexEndToEnd, registerPortalServices(); registerRemoteServices();
                      registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestProjectFilesIndexEndToEnd)
#include "tst_projectfilesindexe2e.moc"
