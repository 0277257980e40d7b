// Queue-template filling: the tags of the submit and cancel commands, the
// automatic launch line, and a configured template, which this build
// reports as an error of the session instead of ending the program.

#include "launchsidetesting.h"

#include "launch/templatefiller.h"
#include "protocol/exceptionbase.h"
#include "testmain.h"

#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::TemplateFiller;

namespace {

LaunchParams paramsOf(int processes, int nodes, int threads)
{
    LaunchParams params;
    params.processCount = processes;
    params.nodeCount = nodes;
    params.openMpThreads = threads;
    params.workingDirectory = QStringLiteral("/work/dir");
    return params;
}

} // namespace

class TestTemplateFiller : public QObject
{
    Q_OBJECT

private slots:
    void init() { traits() = TestTraits(); }

    void submitCommandTags_data()
    {
        QTest::addColumn<QString>("submit");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no program arguments") << "myprog -args PROGRAM_ARGUMENTS_TAG" << "" << -1 << "myprog";
        QTest::newRow("threads unset") << "t=OMP_NUM_THREADS_TAG,NUM_THREADS_TAG." << "" << -1 << "t=,.";
        QTest::newRow("threads set") << "t=OMP_NUM_THREADS_TAG,NUM_THREADS_TAG" << "" << 4 << "t=4,4";
        QTest::newRow("nodes by processes") << "NUM_NODES_TAGxPROCS_PER_NODE_TAG" << "" << -1 << "2x16";
        QTest::newRow("plus one") << "NUM_PROCS_PLUS_ONE_TAG NUM_NODES_PLUS_ONE_TAG" << "" << -1 << "33 3";
        QTest::newRow("working directory") << "cd WORKING_DIRECTORY_TAG && MPI_TAG" << "" << -1 << "cd /work/dir && test-mpi";
    }

    void submitCommandTags()
    {
        QFETCH(QString, submit);
        QFETCH(QString, arguments);
        QFETCH(int, threads);
        QFETCH(QString, expected);
        Stage stage;
        LaunchConfig config = testConfig();
        config.setQueueSubmitCommand(submit);
        Session session(config);
        TemplateFiller filler(session.context(), QStringLiteral("/bin/app"), arguments, paramsOf(32, 2, threads), 16, {},
                              QString(), {}, {});
        QCOMPARE(filler.submitCommand(), expected);
    }

    void environmentTagsAndParameters()
    {
        Stage stage;
        LaunchConfig config = testConfig();
        config.setQueueSubmitCommand(QStringLiteral("X_TAG Y_TAG PROCS_PER_NODE_TAG"));
        Session session(config);
        LaunchParams params = paramsOf(4, 1, -1);
        params.environment = QStringList{ QStringLiteral("X_TAG=a=b"), QStringLiteral("PLAIN=1") };
        TemplateFiller filler(session.context(), QStringLiteral("/bin/app"), QString(), params, 8,
                              { { QStringLiteral("Y_TAG"), QStringLiteral("why") },
                                { QStringLiteral("PROCS_PER_NODE_TAG"), QStringLiteral("ignored") } },
                              QString(), {}, {});
        QCOMPARE(filler.submitCommand(), QStringLiteral("a why 8"));
    }

    void cancelCommandWaitsForTheJobId()
    {
        Stage stage;
        LaunchConfig config = testConfig();
        config.setQueueCancelCommand(QStringLiteral("qdel JOB_ID_TAG"));
        Session session(config);
        TemplateFiller filler(session.context(), QStringLiteral("/bin/app"), QString(), paramsOf(1, 1, -1), 1, {},
                              QString(), {}, {});
        QVERIFY(filler.cancelCommand().isNull());
        filler.setJobId(QStringLiteral("42"));
        QCOMPARE(filler.cancelCommand(), QStringLiteral("qdel 42"));
    }

    void launchLineKeepsTheCookieOut()
    {
        Stage stage;
        LaunchConfig config = testConfig();
        config.setQueueSubmitCommand(QStringLiteral("submit AUTO_LAUNCH_TAG"));
        Session session(config);
        LaunchParams params = paramsOf(2, 1, -1);
        params.environment = QStringList{ QStringLiteral("TOTALVIEW=first"), QStringLiteral("TOTALVIEW=second") };
        TemplateFiller filler(session.context(), QStringLiteral("/bin/app"), QStringLiteral("a b"), params, 1, {},
                              QString(), {},
                              { QStringLiteral("--kyrport"), QStringLiteral("4242"), QStringLiteral("--kyrsessioncookie"),
                                QString::fromLatin1(Stage::cookieText) });
        const QString line = filler.launchLine();
        QVERIFY2(line.startsWith(QStringLiteral("TOTALVIEW=\"second\" TOTALVIEW=\"first\" ") + stage.file(QStringLiteral("corveth-mpirun"))
                                 + QStringLiteral(" --kyrport 4242 ")),
                 qPrintable(line));
        QVERIFY(line.endsWith(QLatin1String("\"-np\" \"2\" \"/bin/app\" \"a\" \"b\" ")));
        QVERIFY(!line.contains(QLatin1String(Stage::cookieText)));
        QCOMPARE(filler.submitCommand(), QStringLiteral("submit ") + line);
    }

    void configuredTemplateIsAnErrorOfTheSession()
    {
        Stage stage;
        LaunchConfig config = testConfig();
        config.setQueueTemplateFile(TestSupport::fixturePath(QStringLiteral("launch-side/queue-submit.template")));
        Session session(config);
        try {
            TemplateFiller filler(session.context(), QStringLiteral("/bin/app"), QString(), paramsOf(1, 1, -1), 1, {},
                                  QString(), {}, {});
            QFAIL("no error");
        } catch (ExceptionBase *error) {
            QCOMPARE(error->firstCode(), 11002);
            QCOMPARE(error->messages().first(), QStringLiteral("Error: queue template support not compiled."));
            delete error;
        }
        config.setQueueTemplateFile(stage.file(QStringLiteral("missing.template")));
        Session missing(config);
        try {
            TemplateFiller filler(missing.context(), QStringLiteral("/bin/app"), QString(), paramsOf(1, 1, -1), 1, {},
                                  QString(), {}, {});
            QFAIL("no error");
        } catch (ExceptionBase *error) {
            QCOMPARE(error->firstCode(), 11001);
            QCOMPARE(error->messages().first(), QStringLiteral("could not open ") + stage.file(QStringLiteral("missing.template")));
            delete error;
        }
    }

    void knownTags()
    {
        const QStringList tags = TemplateFiller::knownTags();
        QCOMPARE(tags.size(), 33);
        QCOMPARE(tags.mid(29), (QStringList{ "CORVETH_BACKEND_ARGUMENTS_TAG", "CORVETH_BACKEND_TAG", "CORVETH_CLIENT_TAG",
                                             "CORVETH_MPIRUN_TAG" }));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestTemplateFiller)
#include "tst_templatefiller.moc"
