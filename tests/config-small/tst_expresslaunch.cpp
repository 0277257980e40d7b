#include <QTest>

#include "config/argparser.h"
#include "config/expresslaunchargparser.h"
#include "config/morvanetool.h"
#include "portal/portalservices.h"
#include "portal/sessionlaunch.h"
#include "protocol/objectlooker.h"
#include "sampletool.h"
#include "testmain.h"
#include "testportal.h"

namespace {

// Stand-in for the far launch service: answers every detection with the
// scripted result and records what it was asked.
class FakeLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public:
    static ExpressLaunchDetectionResult answer;
    static QStringList asked; // one "name|command|force|product|file|args" per call

public slots:
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &mpiNameFromArgs, const QString &mpirunCommand,
                                                     bool forceMpiexec, const QString &friendlyToolName,
                                                     const QString &launcherFilename,
                                                     const QStringList &mpirunArguments)
    {
        asked << QStringList{mpiNameFromArgs, mpirunCommand, forceMpiexec ? "force" : "-", friendlyToolName,
                             launcherFilename, mpirunArguments.join(' ')}
                     .join('|');
        return answer;
    }
};
ExpressLaunchDetectionResult FakeLaunchImpl::answer;
QStringList FakeLaunchImpl::asked;

class OptionsParser : public ArgParser
{
    Q_OBJECT
public:
    explicit OptionsParser(const QStringList &arguments) : ArgParser(QStringList{"corveth.bin"} + arguments, 0)
    {
        addOption(1, "mpi", "NAME", "run with MPI support", 4, 0);
        addFlag(1, "mpiexec", "force mpiexec", 1, 0);
        addOption(1, "processes", "NUMPROCS", "processes", 2, 1);
    }
    bool isInteractive() const override { return true; }

protected:
    int handleTrailingArguments(const QStringList &, QString &) override { return 3; }
};

} // namespace

Q_DECLARE_METATYPE(ExpressLaunchArgParser::Status)

class TestExpressLaunch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void recognition_data();
    void recognition();
    void profileFileNeverAsked();
    void failedCallIsAnError();
    void noPortalServiceIsAnError();
    void parentOptionsReachFarSide();

private:
    TestPortal *m_portal = nullptr;
    SampleTool m_tool =
        SampleTool("sample").withProduct("Sample Tool", "Sample").withCommand("sampletool").withWork("sample", "sampling");
};

void TestExpressLaunch::initTestCase()
{
    m_portal = new TestPortal;
    m_portal->addClass<FakeLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
    m_portal->callInitObjects();
    QVERIFY(m_portal->sessionLaunch());
    Portal::setRemotePortal(m_portal, false);
    MorvaneTool::registerTool(&m_tool);
    MorvaneTool::setCurrent(&m_tool);
}

void TestExpressLaunch::cleanupTestCase()
{
    Portal::setRemotePortal(nullptr, false);
    m_portal->deleteObjects();
    delete m_portal;
}

void TestExpressLaunch::init()
{
    FakeLaunchImpl::asked.clear();
    FakeLaunchImpl::answer = ExpressLaunchDetectionResult();
    m_portal->failingSlots.clear();
}

void TestExpressLaunch::recognition_data()
{
    QTest::addColumn<QStringList>("trailing");
    QTest::addColumn<int>("farStatus");
    QTest::addColumn<QString>("farMessage");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QStringList mpirun{"mpirun", "-n", "4", "./a.out", "x"};
    QTest::newRow("mpirun accepted") << mpirun << 2 << "" << 4 << "";
    QTest::newRow("mpiexec accepted") << QStringList{"mpiexec", "-np", "2", "prog"} << 2 << "" << 4 << "";
    QTest::newRow("srun accepted") << QStringList{"srun", "-N", "2", "prog"} << 2 << "" << 4 << "";
    QTest::newRow("plain program") << QStringList{"./a.out", "-n", "4"} << 1 << "" << 3 << "";
    QTest::newRow("refused with message")
        << mpirun << 0 << "The 'bogus' -mpi option could not be recognized by Sample Tool." << 1
        << "The 'bogus' -mpi option could not be recognized by Sample Tool.";
    QTest::newRow("refused without message") << mpirun << 0 << "" << 1 << "";
    QTest::newRow("unknown status") << mpirun << 7 << "ignored" << 1 << "untouched";
    QTest::newRow("negative status") << mpirun << -1 << "" << 1 << "untouched";
}

void TestExpressLaunch::recognition()
{
    QFETCH(QStringList, trailing);
    QFETCH(int, farStatus);
    QFETCH(QString, farMessage);
    QFETCH(int, status);
    QFETCH(QString, error);

    FakeLaunchImpl::answer = ExpressLaunchDetectionResult(farStatus, farMessage);
    OptionsParser parent({});
    ExpressLaunchArgParser parser(&parent, 0);
    QCOMPARE(parser.isLenient(), 1);
    QString errorText = "untouched";
    QCOMPARE(parser.handleTrailingArguments(trailing, errorText), status);
    if (status == 1)
        QCOMPARE(errorText, error);
    else
        QCOMPARE(errorText, QString("untouched"));
    QCOMPARE(parser.launcher(), trailing.first());
    QCOMPARE(parser.launcherArguments(), trailing.mid(1));
    QCOMPARE(FakeLaunchImpl::asked.size(), 1);
    QCOMPARE(FakeLaunchImpl::asked.first(),
             QString("|%1|-|Sample Tool|sampletool|%2").arg(trailing.first(), trailing.mid(1).join(' ')));
}

void TestExpressLaunch::profileFileNeverAsked()
{
    OptionsParser parent({});
    ExpressLaunchArgParser parser(&parent, 0);
    QString errorText;
    QCOMPARE(parser.handleTrailingArguments({"run-1.orq", "more"}, errorText), 2);
    QCOMPARE(parser.launcher(), QString("run-1.orq"));
    QCOMPARE(parser.launcherArguments(), QStringList{"more"});
    QVERIFY(FakeLaunchImpl::asked.isEmpty());
    // The extension is matched case-sensitively: this one is asked about.
    FakeLaunchImpl::answer = ExpressLaunchDetectionResult(1, QString());
    QCOMPARE(parser.handleTrailingArguments({"run-1.ORQ"}, errorText), 3);
    QCOMPARE(FakeLaunchImpl::asked.size(), 1);
}

void TestExpressLaunch::failedCallIsAnError()
{
    m_portal->failingSlots << "detectExpressLaunch";
    OptionsParser parent({});
    ExpressLaunchArgParser parser(&parent, 0);
    QString errorText;
    QCOMPARE(parser.handleTrailingArguments({"mpirun", "prog"}, errorText), 1);
    QCOMPARE(errorText, QString("detectExpressLaunch RPC call failed"));
}

void TestExpressLaunch::noPortalServiceIsAnError()
{
    // A portal without standing proxies cannot be asked.
    TestPortal bare;
    Portal::setRemotePortal(&bare, false);
    OptionsParser parent({});
    ExpressLaunchArgParser parser(&parent, 0);
    QString errorText;
    const int status = parser.handleTrailingArguments({"mpirun", "prog"}, errorText);
    Portal::setRemotePortal(m_portal, false);
    QCOMPARE(status, 1);
    QCOMPARE(errorText, QString("detectExpressLaunch RPC call failed"));
}

void TestExpressLaunch::parentOptionsReachFarSide()
{
    FakeLaunchImpl::answer = ExpressLaunchDetectionResult(2, QString());
    {
        OptionsParser parent({"--mpi=openmpi", "--mpiexec"});
        QVERIFY(parent.parse({"--mpi=openmpi", "--mpiexec"}));
        ExpressLaunchArgParser parser(&parent, 0);
        QString errorText;
        QCOMPARE(parser.handleTrailingArguments({"mpiexec", "-n", "2", "prog"}, errorText), 4);
    }
    {
        // The mpi option given without a value names no implementation.
        OptionsParser parent({"--mpi"});
        QVERIFY(parent.parse({"--mpi"}));
        QCOMPARE(parent.value("mpi"), QString("true"));
        ExpressLaunchArgParser parser(&parent, 0);
        QString errorText;
        QCOMPARE(parser.handleTrailingArguments({"mpirun", "prog"}, errorText), 4);
    }
    QCOMPARE(FakeLaunchImpl::asked,
             (QStringList{"openmpi|mpiexec|force|Sample Tool|sampletool|-n 2 prog",
                          "|mpirun|-|Sample Tool|sampletool|prog"}));
}

CORVETH_TEST_SERVICES(TestExpressLaunch, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(TestExpressLaunch)
#include "tst_expresslaunch.moc"
