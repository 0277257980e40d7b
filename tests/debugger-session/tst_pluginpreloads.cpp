// The preloads of the plug-ins ticked for a session of the debugger's
// window, from the launch part the window hands over (here to the scripted
// launch side) on to the real launch side: what that starts holds each
// library as an entry of its own, in the broadcast init's "preloads" and on
// the launcher's command line, where a copying launch looks each one up in
// the installation.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "../launch-side/launchsidetesting.h"
#include "modelsession.h"
#include "offlinetesting.h"
#include "testplugins.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "launch/lsystem2impl.h"
#include "launch/values/launchparams.h"
#include "portal/portal.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestPluginPreloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The Cray MPT launcher takes preloads (decided once a run; asked
        // otherwise of the launcher itself).
        qputenv("KYR_CRAYMPT_USE_PRELOAD", "force");
        for (const char *name : {"SKIP_PRELOADS", "COPY_PRELOAD_LIBS", "RUN_WITHOUT_DEBUGGER", "IGNORE_MPI_OUTPUT"})
            unsetSwitch(name);
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
        QVERIFY(TestPlugins::install());
    }
    void cleanup()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void eachPluginLibraryReachesWhatTheLaunchSideStarts();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

// A session with both plug-ins ticked, then what the real launch side
// starts from the preloads the window handed over: under each copy setting
// (the switch unset: Cray MPT copies), its own stage and launch. (One
// window session for all: a session's start and end take most of a second.)
void TestPluginPreloads::eachPluginLibraryReachesWhatTheLaunchSideStarts()
{
    using namespace LaunchSideTesting;
    const QStringList libraries{QStringLiteral("libprobe.so"), QStringLiteral("libtracer.so"),
                                QStringLiteral("libtracer-io.so")};
    m_config->setPlugins({QStringLiteral("probe"), QStringLiteral("tracer")});
    m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    QVERIFY(m_gui);
    QVERIFY(ShellFixture::goLive(m_gui));
    const ScriptedLaunchContextImpl *handedOver = ScriptedLaunchContextImpl::last();
    QVERIFY(handedOver);
    const QStringList preloads = handedOver->config.preloadLibraries();
    QVERIFY(ShellFixture::closeWindow(m_gui));
    ModelSession::settle();

    const struct
    {
        const char *copySwitch;
        bool copied;
    } settings[] = {{nullptr, true}, {"force", true}, {"disable", false}};
    for (const auto &setting : settings) {
        const QByteArray name = setting.copySwitch ? QByteArray(setting.copySwitch) : QByteArrayLiteral("unset");
        ScopedEnv copying("KYR_COPY_PRELOAD_LIBS", setting.copySwitch);
        Stage stage;
        QVERIFY(stage.isValid());
        QStringList installed;
        for (const QString &library : libraries) {
            installed << stage.installLibrary(library);
            QVERIFY(!installed.last().isEmpty());
        }
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        // A Cray MPT job whose launcher is a script: the launch side starts
        // the launcher itself (the stage's recording launcher).
        LaunchConfig config = testConfig();
        config.setMpiName(QStringLiteral("Cray XT/XE/XK (MPI/shmem)"));
        config.setMpirunIsScript(true);
        config.setPreloadLibraries(preloads);
        Session session(config);
        launch::internal::LSystem2Impl *system = session.system();
        QVERIFY(system->initFileNames());
        QVERIFY(system->startTreeServer({4242}, QString(), QString(), QString()));

        // The processes' debuggers are told the libraries.
        const QVariantMap init = system->getBroadcastInitParameters(false, false, LaunchParams(), QStringList());
        QVERIFY2(init.value(QStringLiteral("preloads")).toString() == libraries.join(QLatin1Char(':')),
                 qPrintable(name + ": " + init.value(QStringLiteral("preloads")).toString()));

        // The launcher's command line sets them for the job.
        LaunchParams params;
        params.processCount = 2;
        params.environment = QProcessEnvironment::systemEnvironment().toStringList();
        system->launch(params, QStringList());
        // The launcher writes its environment after its arguments.
        const QString environment = stage.file(QStringLiteral("launcher.env"));
        QVERIFY(waitUntil([&environment] { return readText(environment).contains(QLatin1String("PATH=")); }, 30000));
        const QStringList line =
            readText(stage.file(QStringLiteral("launcher.argv"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList entries;
        for (int i = 0; i < libraries.size(); ++i)
            entries << (setting.copied
                            ? QStringLiteral("@@@morvanePreload@@@%1@@@morvanePreloadEnd@@@").arg(installed.at(i))
                            : libraries.at(i));
        const QStringList set = line.filter(QRegularExpression(QStringLiteral("^LD_PRELOAD=")));
        QVERIFY2(set == QStringList(QStringLiteral("LD_PRELOAD=") + entries.join(QLatin1Char(':'))),
                 qPrintable(name + ": " + line.join(QLatin1Char(' '))));
    }
}

CORVETH_TEST_MAIN(TestPluginPreloads)
#include "tst_pluginpreloads.moc"
