// Building before a run in the debugger's window: the build command runs as
// "sh -c" through the front end's local portal, its output and standard
// error reach the Build Output dock, a failing exit code, an abort and the
// logbook entries; the settings in session files and their defaults; a
// build that lacks its directory opens the configuration first.

#include "debuggerwindow.h"
#include "testmain.h"
#include "testsupport.h"

#include "app/services.h"
#include "config/buildconfigdialog.h"
#include "config/kyrsettingsfile.h"
#include "debugger/gui/sessionhelpers.h"
#include "gui/logbookevent.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/simpleviewer.h"
#include "platform/processinfo.h"
#include "remote/frontendlocalportal.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace BuildManagerTesting {

// Keeps the texts of the logbook's messages.
class BuildLog : public OfflineLog
{
    Q_OBJECT

public:
    BuildLog() { OfflineSupport::instance()->registerLog(this); }
    ~BuildLog() override { OfflineSupport::instance()->removeLog(this); }
    void logMessage(const LogMessage &message) override { texts << message.text(); }
    QString contentsText() const override { return texts.join(QLatin1Char('\n')); }

    QStringList texts;
};

// The lines of the build's output view.
QStringList outputLines(BuildOutputDockWidget *dock)
{
    return dock->viewer()->toPlainText().split(QLatin1Char('\n'));
}

} // namespace BuildManagerTesting

using namespace BuildManagerTesting;

class TestBuildManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Portal::registerValueTypes();
        FrontendLocalPortal::install();
        m_home = std::make_unique<TestSupport::TemporaryHome>();
        DebuggerWindow::prepare(m_home->path());
        m_config = DebuggerWindow::homeConfig(m_home->path());
    }
    void init()
    {
        m_gui = DebuggerWindow::start();
        QVERIFY(m_gui);
        m_manager = qobject_cast<BuildManager *>(m_gui->buildManager());
        QVERIFY(m_manager);
    }
    void cleanup()
    {
        DebuggerWindow::stop();
        m_gui = nullptr;
        m_manager = nullptr;
    }
    void cleanupTestCase() { m_config.reset(); }

    // Output and standard error as they come, then the finish line and the
    // exit code; the logbook has the start and the failure.
    void failingBuild()
    {
        BuildLog log;
        const QString directory = m_home->path();
        m_manager->onBuildConfigurationRequested(QStringLiteral("echo out; echo err >&2; exit 2"), directory);
        QSignalSpy ended(m_manager, &BuildManager::smoketestOnly_buildEnded);
        m_manager->build();
        QVERIFY(m_manager->isBuilding());
        BuildOutputDockWidget *dock = m_manager->outputDock();
        QVERIFY(dock);
        QCOMPARE(dock->objectName(), QStringLiteral("Build Output Dock Widget"));
        QVERIFY(TestSupport::waitForSignals(ended));
        QVERIFY(!m_manager->isBuilding());

        const QStringList lines = dock->viewer()->toPlainText().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY(lines.at(0).endsWith(QStringLiteral(" - Running 'echo out; echo err >&2; exit 2' in '%1'").arg(directory)));
        QVERIFY(lines.contains(QStringLiteral("out\n")) || lines.contains(QStringLiteral("out")));
        QVERIFY(lines.contains(QStringLiteral("err\n")) || lines.contains(QStringLiteral("err")));
        const int finish = lines.indexOf(QRegularExpression(QStringLiteral(".* - Finished '.*' in '.*' - build time: \\d+ seconds")));
        QVERIFY(finish > 0);
        QCOMPARE(lines.value(finish + 1), QStringLiteral("Build failed with exit code: 2"));
        QCOMPARE(dock->statusLabel()->text(), lines.at(finish));
        QCOMPARE(log.texts.size(), 2);
        QVERIFY(log.texts.at(0).startsWith(QStringLiteral("Build started at ")));
        QVERIFY(log.texts.at(1).startsWith(QStringLiteral("Build failed at ")));
    }

    // The actions with their texts and pictures; the dock's tool bar
    // carries the build action with its menu and the abort action.
    void actions()
    {
        std::unique_ptr<QAction> build(m_manager->createBuildAction(false, true));
        QCOMPARE(build->text(), QStringLiteral("&Build"));
        QCOMPARE(build->iconText(), QStringLiteral("Build"));
        QCOMPARE(build->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
        QVERIFY(!build->icon().pixmap(32, 32).isNull());
        std::unique_ptr<QAction> abort(m_manager->createAbortAction());
        QCOMPARE(abort->text(), QStringLiteral("&Abort"));
        QVERIFY(!abort->icon().pixmap(32, 32).isNull());
    }

    // An abort kills the running command and what it started, ends the
    // build and says so.
    void abortedBuild()
    {
        BuildLog log;
        const QString directory = m_home->path();
        const QString command = QStringLiteral("sleep 120 & echo $! > sleeper; echo begun; wait");
        m_manager->onBuildConfigurationRequested(command, directory);
        m_manager->build();
        BuildOutputDockWidget *dock = m_manager->outputDock();
        QVERIFY(dock);
        QVERIFY(TestSupport::waitUntil([&] { return outputLines(dock).contains(QStringLiteral("begun")); }));
        const int sleeper = TestSupport::fileContentsOf(directory + QStringLiteral("/sleeper")).trimmed().toInt();
        QVERIFY(sleeper > 0);
        QVERIFY(PlatformProcess::exists(sleeper));
        m_manager->abort();
        QVERIFY(!m_manager->isBuilding());
        // The far side confirms the abort; the killed command's exit ends
        // nothing more.
        QVERIFY(TestSupport::waitUntil(
            [&] { return !log.texts.isEmpty() && log.texts.last().startsWith(QStringLiteral("Build aborted at ")); }));
        QCOMPARE(dock->statusLabel()->text(), QStringLiteral("Build has been aborted"));
        QVERIFY(dock->viewer()->toPlainText().contains(QStringLiteral(" - Finished '%1'").arg(command)));
        QVERIFY(!dock->viewer()->toPlainText().contains(QStringLiteral("Build failed")));
        QCOMPARE(log.texts.size(), 2);
        // The shell's child ended with it, long before its own end.
        QVERIFY(TestSupport::waitUntil([&] { return !PlatformProcess::exists(sleeper); }, 20000));
    }

    // Build while a build runs: the running one is aborted and the new one
    // runs to its own end; what the killed run reports late ends nothing.
    void buildWhileBuilding()
    {
        BuildLog log;
        const QString directory = m_home->path();
        QFile::remove(directory + QStringLiteral("/second"));
        m_manager->onBuildConfigurationRequested(
            QStringLiteral("if [ -e second ]; then echo again; exit 0; fi; touch second; echo begun; exec sleep 120"),
            directory);
        m_manager->build();
        BuildOutputDockWidget *dock = m_manager->outputDock();
        QVERIFY(dock);
        // The command's own output, not the start line that quotes it.
        QVERIFY(TestSupport::waitUntil([&] { return outputLines(dock).contains(QStringLiteral("begun")); }));
        QSignalSpy ended(m_manager, &BuildManager::smoketestOnly_buildEnded);
        m_manager->build();
        QVERIFY(m_manager->isBuilding());
        // Well before the first command's sleep would end.
        QVERIFY(TestSupport::waitForSignals(ended, 1, 20000));
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_manager->isBuilding());
        const QStringList shown = outputLines(dock);
        QVERIFY2(shown.contains(QStringLiteral("again")), qPrintable(shown.join(QLatin1Char('\n'))));
        QVERIFY2(!dock->viewer()->toPlainText().contains(QStringLiteral("Build failed")),
                 qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(log.texts.size(), 4);
        QVERIFY(log.texts.at(0).startsWith(QStringLiteral("Build started at ")));
        QVERIFY(log.texts.at(1).startsWith(QStringLiteral("Build aborted at ")));
        QVERIFY(log.texts.at(2).startsWith(QStringLiteral("Build started at ")));
        QVERIFY(log.texts.at(3).startsWith(QStringLiteral("Build finished at ")));
    }

    // A session without build settings, or with empty ones, gets "make" in
    // the entry point's directory; given settings are kept and saved.
    void sessionSettings()
    {
        const QString source = m_home->path() + QStringLiteral("/src/main.c");
        m_gui->projectFilesIndex()->addPathMapping(source, source);
        m_gui->projectFilesIndex()->setEntryPointFiles({source, source});
        QVERIFY(m_manager->loadFromString(QStringLiteral(
            "<buildmanager><build_command></build_command><build_working_directory/></buildmanager>")));
        QCOMPARE(m_manager->command(), QStringLiteral("make"));
        QCOMPARE(m_manager->workingDirectory(), m_home->path() + QStringLiteral("/src"));

        QVERIFY(m_manager->loadFromString(QStringLiteral("<buildmanager><build_command>./build.sh -j2</build_command>"
                                                         "<build_working_directory>/w</build_working_directory>"
                                                         "</buildmanager>")));
        QCOMPARE(m_manager->command(), QStringLiteral("./build.sh -j2"));
        QCOMPARE(m_manager->workingDirectory(), QStringLiteral("/w"));
        QCOMPARE(m_manager->defaultWorkingDirectory(), QStringLiteral("/w"));
        const QString saved = m_manager->saveToString();
        QVERIFY(saved.contains(QStringLiteral("<build_command>./build.sh -j2</build_command>")));
        QVERIFY(saved.contains(QStringLiteral("<build_working_directory>/w</build_working_directory>")));
    }

    // Every session load starts from the defaults: a session file without
    // build settings (an older one, or one of another program) leaves
    // nothing of the settings before it. A file that is not a session file
    // changes nothing.
    void sessionLoadsStartFromTheDefaults_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("reset");
        QTest::newRow("no build element") << "<?xml version=\"1.0\"?><session><breakpoints/></session>" << true;
        QTest::newRow("older form") << "<KyrSettingsFile><Breakpoints>&lt;breakpoints/&gt;</Breakpoints>"
                                       "</KyrSettingsFile>"
                                    << true;
        QTest::newRow("not a session file") << "<?xml version=\"1.0\"?><profile/>" << false;
    }
    void sessionLoadsStartFromTheDefaults()
    {
        QFETCH(QString, document);
        QFETCH(bool, reset);
        const QString source = m_home->path() + QStringLiteral("/src/main.c");
        m_gui->projectFilesIndex()->addPathMapping(source, source);
        m_gui->projectFilesIndex()->setEntryPointFiles({source});
        m_manager->onBuildConfigurationRequested(QStringLiteral("./custom.sh"), QStringLiteral("/elsewhere"));
        for (int category : {0, 1})
            KyrSettingsFile::load(document, category);
        QCOMPARE(m_manager->command(), reset ? QStringLiteral("make") : QStringLiteral("./custom.sh"));
        QCOMPARE(m_manager->workingDirectory(),
                 reset ? m_home->path() + QStringLiteral("/src") : QStringLiteral("/elsewhere"));
    }

    // A build without a working directory opens the configuration with the
    // default one filled in; accepting it starts the build.
    void buildAfterConfiguring()
    {
        const QString entry = m_home->path() + QStringLiteral("/main.c");
        m_gui->projectFilesIndex()->addPathMapping(entry, entry);
        m_gui->projectFilesIndex()->setEntryPointFiles({entry});
        m_manager->resetToDefaults();
        m_manager->onBuildConfigurationRequested(QStringLiteral("echo configured"), QString());
        QSignalSpy ended(m_manager, &BuildManager::smoketestOnly_buildEnded);
        m_manager->build();
        QVERIFY(!m_manager->isBuilding());
        BuildConfigDialog *dialog = m_manager->configDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->command(), QStringLiteral("echo configured"));
        QCOMPARE(dialog->workingDirectory(), m_home->path());
        dialog->findChild<QPushButton *>(QStringLiteral("mApplyButton"))->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(TestSupport::waitForSignals(ended));
        QVERIFY(m_manager->outputDock()->viewer()->toPlainText().contains(QStringLiteral("configured")));
    }

    // A chosen command file: its name becomes the command and, when none is
    // set, its directory the working directory.
    void chosenCommandFile_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("workingDirectory");
        QTest::addRow("absolute") << "" << "/home/user/project/build.sh" << "build.sh" << "/home/user/project";
        QTest::addRow("directory kept") << "/w" << "/home/user/project/build.sh" << "build.sh" << "/w";
        QTest::addRow("relative") << "" << "project/build.sh" << "build.sh" << "/";
    }

    void chosenCommandFile()
    {
        QFETCH(QString, directory);
        QFETCH(QString, chosen);
        QFETCH(QString, command);
        QFETCH(QString, workingDirectory);
        BuildConfigDialog dialog;
        dialog.setCommand(QStringLiteral("make"));
        dialog.setWorkingDirectory(directory);
        dialog.takeChosenCommand(chosen);
        QCOMPARE(dialog.command(), command);
        QCOMPARE(dialog.workingDirectory(), workingDirectory);
    }

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
    BuildManager *m_manager = nullptr;
};

CORVETH_TEST_SERVICES(TestBuildManager, registerProgramServices();)
CORVETH_TEST_MAIN(TestBuildManager)

#include "tst_buildmanager.moc"
