// The metric definitions of a profiling run inside a debugging session,
// end to end: the user's and the installation's metrics folders read by
// the portal's definitions service through its proxy, and the definitions
// the session's start waits for reaching the sampler's start command.

#include "sessiontesting.h"
#include "testmain.h"

#include "common/productpaths.h"
#include "portal/portalservices.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/portal/defaultmetricdefinitionsreader.h"
#include "profiler/data/portal/metricdefinitionsservices.h"
#include "protocol/commands/command.h"

#include <QDir>
#include <QFile>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray definitions(const QByteArray &children)
{
    return "<?xml version=\"1.0\"?>\n<metricdefinitions version=\"1.1\">\n" + children + "</metricdefinitions>\n";
}

// The value of the command's parameter, decoded as the backend reads it.
QVariant commandParameter(const QString &commandXml, const QString &name)
{
    QDomDocument document;
    if (!document.setContent(commandXml))
        return QVariant();
    Command decoder(QStringLiteral("decode"), QStringLiteral("profiler"));
    for (QDomElement p = document.documentElement().firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter"))) {
        if (p.attribute(QStringLiteral("name")) != name)
            continue;
        QVariant value;
        decoder.parameterFromDom(value, p);
        return value;
    }
    return QVariant();
}

} // namespace

class TestKyrMetricDefinitions : public QObject
{
    Q_OBJECT

private:
    // An installation root and a configuration folder, each with an
    // "orq/metrics" folder: the user's "shared.xml" replaces the installed
    // one; the installed folder also holds a group, a source that only a
    // metric off by default uses, and a file cut short.
    void makeFolders()
    {
        QVERIFY(m_root.isValid());
        m_install = m_root.filePath(QStringLiteral("install/orq/metrics"));
        m_user = m_root.filePath(QStringLiteral("config/orq/metrics"));
        QVERIFY(QDir().mkpath(m_install));
        QVERIFY(QDir().mkpath(m_user));
        QVERIFY(TestSupport::writeFile(m_user + "/cpu.conf", m_config));
        QVERIFY(TestSupport::writeFile(
            m_user + "/shared.xml",
            definitions("<metric id=\"user_cpu\"><source ref=\"sampler\"/><configFile file=\"" + m_user.toUtf8()
                        + "/cpu.conf\"/></metric>\n")));
        QVERIFY(TestSupport::writeFile(m_install + "/shared.xml", definitions("<metric id=\"installed_cpu\"/>\n")));
        QVERIFY(TestSupport::writeFile(
            m_install + "/base.xml",
            definitions("<metric id=\"rss\"><source ref=\"sampler\"/></metric>\n"
                        "<metric id=\"gpu_busy\"><enabled>default_no</enabled><source ref=\"gpu\"/></metric>\n"
                        "<metricGroup id=\"memory\"><displayName>Memory</displayName><metric ref=\"rss\"/>"
                        "</metricGroup>\n"
                        "<source id=\"sampler\"><sharedLibrary>/opt/lib/libsampler.so</sharedLibrary></source>\n"
                        "<source id=\"gpu\"><sharedLibrary>libgpu.so</sharedLibrary></source>\n")));
        QVERIFY(TestSupport::writeFile(m_install + "/zcut.xml",
                                       "<metricdefinitions>\n<metric id=\"cut_short\">\n<display>"));
    }

    void checkLoaded(const MetricDefinitions &loaded, const QStringList &ids)
    {
        QCOMPARE(loaded.metricIds().keys(), ids);
        QCOMPARE(loaded.metricGroups().value(QStringLiteral("memory")).metricIds(), QStringList{"rss"});
        QCOMPARE(loaded.sources().keys(), QStringList{"sampler"}); // "gpu" only serves a metric that is off
        QCOMPARE(loaded.configs().value(QStringLiteral("user_cpu")), m_config);
        QVERIFY(loaded.hasSystemArch());
    }

    QTemporaryDir m_root;
    QString m_install;
    QString m_user;
    const QByteArray m_config = QByteArray("events=\x00\x01\xff\n", 11);

private slots:
    void initTestCase()
    {
        // The front end's local portal, which hands far signals to proxies.
        installScriptedLaunchSide();
    }
    void init()
    {
        makeFolders();
        registerMetricDefinitionsType();
        m_previousInstall = ProductPaths::instance()->installationDirectory();
        m_previousConfig = ProductPaths::instance()->userConfigDirectory();
    }
    void cleanup()
    {
        ProductPaths::instance()->setUserConfigDirectory(m_previousConfig);
        if (!m_previousInstall.isEmpty())
            ProductPaths::instance()->setInstallationDirectory(m_previousInstall);
    }

    void readThroughTheProxy()
    {
        DefaultMetricDefinitionsReader reader(Portal::instance(), nullptr);
        QVERIFY(reader.objectId() >= 0);
        QSignalSpy loaded(&reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded);
        QSignalSpy errors(&reader, &DefaultMetricDefinitionsReader::error);
        QVERIFY(reader.setSystemMetricsDirectory(m_install));
        QVERIFY(reader.setUserMetricsDirectory(m_user));

        const Maybe<bool> started = reader.start();
        QVERIFY(started.isValid());
        QVERIFY(started.value());
        QTRY_COMPARE(loaded.count(), 1);
        // The file cut short fails its folder, which still gives what it read.
        QCOMPARE(errors.count(), 1);
        const QString error = errors.at(0).at(0).toString();
        QVERIFY2(error.startsWith(m_install + "/zcut.xml:3: "), qPrintable(error));
        checkLoaded(loaded.at(0).at(0).value<MetricDefinitions>(), {"cut_short", "gpu_busy", "rss", "user_cpu"});

        // A choice naming an unknown metric emits no definitions.
        const Maybe<bool> refused = reader.start({QStringLiteral("nosuch")});
        QVERIFY(refused.isValid());
        QVERIFY(!refused.value());
        QTRY_COMPARE(errors.count(), 3);
        QVERIFY(errors.at(2).at(0).toString().contains(QLatin1String("unrecognised metric: nosuch")));
        QCOMPARE(loaded.count(), 1);

        // With no folder to read, or none read whole, there is nothing to
        // emit; the errors say why, and the start itself succeeded.
        QVERIFY(reader.setSystemMetricsDirectory(QString()));
        QVERIFY(reader.setUserMetricsDirectory(m_root.filePath(QStringLiteral("nowhere"))));
        const Maybe<bool> none = reader.start();
        QVERIFY(none.isValid());
        QVERIFY(none.value());
        QCOMPARE(errors.count(), 3);
        QVERIFY(reader.setSystemMetricsDirectory(m_install));
        const Maybe<bool> failed = reader.start();
        QVERIFY(failed.isValid());
        QVERIFY(failed.value());
        QTRY_COMPARE(errors.count(), 4);
        QVERIFY(errors.at(3).at(0).toString().startsWith(m_install + "/zcut.xml:3: "));
        QCOMPARE(loaded.count(), 1);
    }

    void sessionStartSendsTheLoadedDefinitions()
    {
        // Any error of the reader ends the start with a message box, so the
        // session's folders hold no broken file.
        QVERIFY(QFile::remove(m_install + "/zcut.xml"));
        const QStringList ids{"gpu_busy", "rss", "user_cpu"};
        TestSupport::ScopedEnv mode("KYR_ORQ_IN_KYR", "1");
        KyrTestWorld world(true);
        ModelSession session(2, true);
        ProductPaths::instance()->setInstallationDirectory(m_root.filePath(QStringLiteral("install")));
        ProductPaths::instance()->setUserConfigDirectory(m_root.filePath(QStringLiteral("config")));

        StartingGUI gui(nullptr, world.parser);
        gui.startSession(2, true);
        QTRY_COMPARE(gui.launches, QStringList{QStringLiteral("2 1")});
        QVERIFY(gui.metricDefinitions());
        checkLoaded(*gui.metricDefinitions(), ids);

        gui.startSampler(session.system.get());
        ModelSession::settle();
        QCOMPARE(session.sentNames().last(), QStringLiteral("orq_init"));
        const QVariant sent = commandParameter(session.lastSent().text, QStringLiteral("metricDefinitions"));
        QCOMPARE(sent.userType(), int(QMetaType::QVariantMap));
        const MetricDefinitions rebuilt = MetricDefinitions::fromVariantMap(sent.toMap());
        QCOMPARE(rebuilt, *gui.metricDefinitions());
        checkLoaded(rebuilt, ids);
    }

private:
    QString m_previousInstall;
    QString m_previousConfig;
};

CORVETH_TEST_MAIN(TestKyrMetricDefinitions)
CORVETH_TEST_SERVICES(TestKyrMetricDefinitions, registerPortalServices(); registerMetricDefinitionsServices();)
#include "tst_kyrmetricdefinitions.moc"
