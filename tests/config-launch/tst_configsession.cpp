// The configuration's element of a session document: written in the
// session form of the configuration files and read back through the
// configuration readers.

#include "config/kyrconfig.h"
#include "config/kyrsettingsfile.h"
#include "config/launchcontext.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QTest>

#include <memory>

class TestConfigSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void configurationRoundTrip();
    void templateVariablesAndMalformedEntries();
    void partialAndCategoryOneLeaveTheConfiguration();
    void launchContextAnswersReachTheConfiguration();

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<LocalPortal> m_portal;
    std::unique_ptr<KyrConfig> m_config;
};

void TestConfigSession::initTestCase()
{
    m_home.reset(new TestSupport::TemporaryHome);
    QVERIFY(m_home->isValid());
    m_portal.reset(new LocalPortal);
    Portal::setLocalPortal(m_portal.get());
    m_config.reset(new KyrConfig(m_home->path() + QStringLiteral("/system.config"),
                                 m_home->path() + QStringLiteral("/user.config")));
    QCOMPARE(KyrConfig::instance(), m_config.get());
}

void TestConfigSession::cleanupTestCase()
{
    m_config.reset();
    m_portal.reset();
}

void TestConfigSession::configurationRoundTrip()
{
    m_config->setStopOnCudaKernelLaunch(false);
    m_config->setStopOnFork(true);
    const QString text = KyrSettingsFile::save(false);

    QDomDocument document;
    QVERIFY(document.setContent(text));
    const QDomElement configuration = document.documentElement().firstChildElement(QStringLiteral("configuration"));
    QVERIFY(!configuration.isNull());
    QCOMPARE(configuration.firstChildElement(QStringLiteral("version")).firstChildElement(QStringLiteral("type")).text(),
             QStringLiteral("session"));
    // A section name with blanks is written with a hyphen for each blank.
    const QDomElement stops = configuration.firstChildElement(QStringLiteral("default-breakpoints"));
    QVERIFY(!stops.isNull());
    QCOMPARE(stops.firstChildElement(QStringLiteral("cuda-kernel-launch")).text(), QStringLiteral("no"));

    m_config->setStopOnCudaKernelLaunch(true);
    m_config->setStopOnFork(false);
    QVERIFY(KyrSettingsFile::load(text, 0, QStringLiteral("configuration")));
    // Read back with the blanks.
    QCOMPARE(m_config->stopOnCudaKernelLaunch(), false);
    QCOMPARE(m_config->stopOnFork(), true);
}

void TestConfigSession::templateVariablesAndMalformedEntries()
{
    m_config->setStopOnCudaKernelLaunch(true);
    const QString text = QStringLiteral(
        "<session><configuration>"
        "<version><version>59</version><type>session</type></version>"
        "<template-variables>"
        "<variable><name>WALL_CLOCK</name><value>01:00:00</value></variable>"
        "<variable><value>no name</value></variable>"
        "</template-variables>"
        "<default-breakpoints><Cuda-Kernel-Launch>no</Cuda-Kernel-Launch><unknown-key>x</unknown-key>"
        "</default-breakpoints>"
        "</configuration></session>");
    QVERIFY(KyrSettingsFile::load(text, 0));
    QCOMPARE(m_config->stopOnCudaKernelLaunch(), false);
    QCOMPARE(m_config->queueTemplateVariables().value(QStringLiteral("WALL_CLOCK")), QStringLiteral("01:00:00"));
    QCOMPARE(m_config->queueTemplateVariables().size(), 1);
}

void TestConfigSession::partialAndCategoryOneLeaveTheConfiguration()
{
    QDomDocument document;
    QVERIFY(document.setContent(KyrSettingsFile::save(true)));
    QVERIFY(document.documentElement().firstChildElement(QStringLiteral("configuration")).isNull());

    m_config->setStopOnCudaKernelLaunch(false);
    const QString text = KyrSettingsFile::save(false);
    m_config->setStopOnCudaKernelLaunch(true);
    QVERIFY(KyrSettingsFile::load(text, 1));
    QCOMPARE(m_config->stopOnCudaKernelLaunch(), true);
    QVERIFY(KyrSettingsFile::load(text, 0, QString(), true));
    QCOMPARE(m_config->stopOnCudaKernelLaunch(), true);
}

void TestConfigSession::launchContextAnswersReachTheConfiguration()
{
    std::unique_ptr<LaunchContext> context(m_config->createLaunchContext(this));
    QVERIFY(context);
    QVERIFY(!context->parent());
    QVERIFY(context->objectId() >= 0);

    HostInfoMap hosts;
    hosts.insert(QStringLiteral("node3"), true);
    emit context->hostMapAvailable(hosts);
    QCOMPARE(m_config->nodeMap(), hosts);
    emit context->nodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("13.1"));
    QCOMPARE(m_config->nodeOs(), QStringLiteral("Linux"));
    QCOMPARE(m_config->kyrDebuggerVersion(), QStringLiteral("13.1"));
}

CORVETH_TEST_SERVICES(TestConfigSession, registerPortalServices();)
CORVETH_TEST_MAIN(TestConfigSession)
#include "tst_configsession.moc"
