// The help viewer the main GUI starts once and steers, the About text, the
// version lines and the window title that follows the session.

#include "app/services.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "gui/welcomepage.h"
#include "modalanswers.h"
#include "remote/remoteconnectionsdialog.h"
#include "profiler/gui/profilertool.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "gui/morphable.h"
#include "shellfixture.h"
#include "gui/buildplatform.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace TestSupport;

namespace {

// A stand-in for the help viewer: it records its arguments and everything
// it is sent on standard input.
const char kViewerScript[] = "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "printf '%s\\n' \"$@\" > \"$dir/arguments.txt\"\n"
                             "exec cat > \"$dir/input.bin\"\n";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The commands of what the viewer was sent, each ended by its zero byte.
QList<QByteArray> commandsOf(const QByteArray &input)
{
    QList<QByteArray> commands = input.split('\0');
    commands.removeLast();
    return commands;
}

// What the viewer was sent, without the commands that bring its contents
// to the page it shows while it starts (they come at times of their own).
QByteArray pageRequests(const QByteArray &input)
{
    QByteArray requests;
    for (const QByteArray &command : commandsOf(input)) {
        if (command != "syncContents")
            requests += command + '\0';
    }
    return requests;
}

} // namespace

class TestMainGUIHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void versionInformation();
    void buildPlatform_data();
    void buildPlatform();
    void aboutBox();
    void windowTitleFollowsTheSession();
    void helpViewer();

private:
    std::unique_ptr<TemporaryHome> m_home;
    QTemporaryDir m_install;
    QString m_oldInstall;
    MainGUI *m_gui = nullptr;
};

void TestMainGUIHelp::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    ShellFixture::prepare(m_home->path());
    m_oldInstall = ProductPaths::instance()->installationDirectory();
    ProductPaths::instance()->setInstallationDirectory(m_install.path());
    m_gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(m_gui);
}

void TestMainGUIHelp::cleanupTestCase()
{
    if (QProcess *viewer = MainGUI::assistantProcess())
        endProcess(*viewer);
    ShellFixture::stopTool();
    if (!m_oldInstall.isEmpty())
        ProductPaths::instance()->setInstallationDirectory(m_oldInstall);
}

void TestMainGUIHelp::versionInformation()
{
    unsetSwitch("VERBOSE_BUILD_INFO");
    const QString text = MainGUI::versionInformation(nullptr);
    QVERIFY2(text.startsWith(QStringLiteral("Tavik Kyr\nPart of Tavik Corveth.\n\nVersion: %1\n").arg(productVersion())),
             qPrintable(text));
    // An identifier the build has is shown; one it was not given is left
    // out rather than shown empty.
    const std::pair<const char *, const char *> identifiers[] = {{"Build ID: ", ProductInfo::commitId},
                                                                {"Review ID: ", ProductInfo::reviewId},
                                                                {"Patchset ID: ", ProductInfo::patchNumber}};
    for (const auto &identifier : identifiers) {
        const QString label = QLatin1Char('\n') + QLatin1String(identifier.first);
        if (*identifier.second)
            QVERIFY2(text.contains(label + QLatin1String(identifier.second) + QLatin1Char('\n')), qPrintable(text));
        else
            QVERIFY2(!text.contains(label), qPrintable(text));
    }
    QVERIFY(text.contains(QStringLiteral("\nBuild Date: ")));
    QVERIFY(!text.contains(QStringLiteral("Branch: ")));
    QVERIFY(!text.contains(QStringLiteral("Build Host: ")));
    // Without a session and a remote system.
    QVERIFY(!text.contains(QStringLiteral("Target Architecture")));
    QVERIFY(!text.contains(QStringLiteral("Local Session ID")));
    QVERIFY(!text.contains(QStringLiteral("Daemon OS")));
    QVERIFY(text.endsWith(QStringLiteral("Last connected corveth-backend: unknown")));
}

void TestMainGUIHelp::buildPlatform_data()
{
    QTest::addColumn<QString>("distribution");
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("a distribution") << "Debian GNU/Linux" << "Linux" << "12" << "Debian GNU/Linux 12 x86_64";
    QTest::newRow("no distribution") << "" << "Linux" << "" << "Linux x86_64";
    QTest::newRow("another system") << "Distro" << "FreeBSD" << "14" << "Distro FreeBSD 14 x86_64";
    QTest::newRow("no system") << "Debian GNU/Linux" << "" << "12" << "<unknown>";
}

void TestMainGUIHelp::buildPlatform()
{
    QFETCH(QString, distribution);
    QFETCH(QString, os);
    QFETCH(QString, version);
    QFETCH(QString, text);
    QCOMPARE(buildPlatformText(distribution, os, version, QStringLiteral("x86_64"), QStringLiteral("<unknown>")), text);

    // This build's line names the distribution it was built on, not the kernel.
    const QString line = MainGUI::versionInformation(nullptr);
    const QString expected = buildPlatformText(QString::fromLatin1(ProductInfo::buildDistributionName),
                                               QStringLiteral("Linux"),
                                               QString::fromLatin1(ProductInfo::buildDistributionVersion),
                                               QString::fromLatin1(ProductInfo::buildArchitecture), QString());
    QVERIFY2(line.contains(QStringLiteral("\nBuild Platform: ") + expected + QLatin1Char('\n')), qPrintable(line));
    QVERIFY(!QString::fromLatin1(ProductInfo::buildDistributionName).isEmpty());
}

void TestMainGUIHelp::aboutBox()
{
    ShellFixture::MessageBoxCatcher catcher;
    m_gui->helpMenuAbout();
    QCOMPARE(catcher.titles, QStringList{"About Tavik Corveth"});
    QCOMPARE(catcher.texts.value(0), MainGUI::versionInformation(nullptr));
}

void TestMainGUIHelp::windowTitleFollowsTheSession()
{
    QMainWindow *window = m_gui->mainWindow();
    const QString base = QStringLiteral("Tavik Kyr - Tavik Corveth %1").arg(QString::fromLatin1(ProductInfo::builtInVersion));
    m_gui->updateWindowTitle(QStringLiteral("hello"));
    QCOMPARE(window->windowTitle(), QStringLiteral("hello - ") + base);
    m_gui->updateWindowTitle(QString());
    QCOMPARE(window->windowTitle(), base);
    QCOMPARE(m_gui->idleLabel()->text(), QStringLiteral("Tavik Corveth %1").arg(productVersion()));

    // Single-process mode marks the title as it is broadcast.
    Morphable::setSingleProcessMode(true);
    m_gui->morphSingleProcessMode(true);
    QCOMPARE(window->windowTitle(), base + QStringLiteral(" [Scalar Version]"));
    Morphable::setSingleProcessMode(false);
    m_gui->morphSingleProcessMode(false);
    QCOMPARE(window->windowTitle(), base);
}

// One process-wide viewer, started once: the steps build on each other.
void TestMainGUIHelp::helpViewer()
{
    const QString viewer = QDir(m_install.path()).filePath(QStringLiteral("assistant"));
    const QString collection = QDir(m_install.path()).filePath(QStringLiteral("help/kyrhelp.qhc"));
    const QString arguments = QDir(m_install.path()).filePath(QStringLiteral("arguments.txt"));
    const QString input = QDir(m_install.path()).filePath(QStringLiteral("input.bin"));
    QCOMPARE(MainGUI::helpCollectionPath(), collection);

    {
        // No viewer anywhere: the installation lacks one and PATH finds none.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", m_install.path().toLocal8Bit());
        ShellFixture::MessageBoxCatcher catcher;
        m_gui->assistantUserGuide();
        qputenv("PATH", oldPath);
        QCOMPARE(catcher.titles, QStringList{"User Guide"});
        QCOMPARE(catcher.texts.value(0), QStringLiteral("Could not find help executable - user help will be disabled.\n"
                                                        "Contact the Tavik Corveth support team for assistance."));
        QVERIFY(!MainGUI::assistantProcess());
    }
    QVERIFY(writeFile(viewer, kViewerScript));
    QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    {
        ShellFixture::MessageBoxCatcher catcher;
        m_gui->launchAssistant(QStringLiteral("kyr/index.html"));
        QCOMPARE(catcher.texts.value(0), QStringLiteral("Could not find help collection - user help will be disabled.\n"
                                                        "Contact the Tavik Corveth support team for assistance."));
        QVERIFY(!MainGUI::assistantProcess());
    }
    QVERIFY(QDir().mkpath(QFileInfo(collection).path()));
    QVERIFY(writeFile(collection, "collection"));

    // F1: the viewer starts at the tool's own guide, not at whatever page
    // it showed last.
    const QString guide = QStringLiteral("kyr/index.html#kyr-user-guide");
    m_gui->assistantUserGuide();
    QProcess *process = MainGUI::assistantProcess();
    QVERIFY(process);
    QVERIFY(waitUntil([&] { return readAll(arguments).count('\n') == 5; }));
    QCOMPARE(QString::fromLocal8Bit(readAll(arguments)),
             QStringLiteral("-collectionFile\n%1\n-enableRemoteControl\n-showUrl\n%2\n")
                 .arg(collection, MainGUI::helpPageAddress(guide)));
    QVERIFY(waitUntil([&] { return process->state() == QProcess::Running; }));
    // While it starts, its contents are asked to follow the page it shows.
    QVERIFY(waitUntil([&] { return commandsOf(readAll(input)).contains("syncContents"); }));

    // While it runs, each request is one command string (the viewer reads
    // one string each time its input wakes it, so a second would wait for
    // the next request): the page, then the contents synchronised to it.
    // F1 asks for the guide again (the viewer comes to the front with it);
    // from the profiler, for the profiler's guide.
    const auto command = [](const QString &page) {
        return "setSource " + MainGUI::helpPageAddress(page).toLocal8Bit() + ";syncContents" + '\0';
    };
    const QString page = QStringLiteral("kyr/get_started_kyr/python_debugging.html#python-debugging");
    QVERIFY(MainGUI::helpPageAddress(page).startsWith(QLatin1String("qthelp://")));
    QVERIFY(MainGUI::helpPageAddress(page).endsWith(QLatin1String("/doc/") + page));
    QByteArray expected;
    const auto received = [&](const QByteArray &more) {
        expected += more;
        return waitUntil([&] { return pageRequests(readAll(input)).size() >= expected.size(); })
            && pageRequests(readAll(input)) == expected;
    };
    m_gui->launchAssistant(page);
    QVERIFY2(received(command(page)), readAll(input).constData());
    m_gui->assistantUserGuide();
    QVERIFY2(received(command(guide)), readAll(input).constData());
    MorvaneTool *debugger = MorvaneTool::current();
    MorvaneTool::setCurrent(ProfilerTool::instance());
    m_gui->assistantUserGuide();
    MorvaneTool::setCurrent(debugger);
    QVERIFY2(received(command(QStringLiteral("orq/index.html#orq-user-guide"))), readAll(input).constData());
    QCOMPARE(MainGUI::assistantProcess(), process);

    // F1 in a dialog opens the dialog's page, as its Help button does.
    m_gui->showOptions(OptionsDialog::SystemPage);
    OptionsDialog *options = m_gui->optionsDialog();
    QVERIFY(options && options->isVisible());
    QApplication::setActiveWindow(options);
    QWidget *focus = options->focusWidget() ? options->focusWidget() : options;
    QTest::keyClick(focus, Qt::Key_F1);
    options->hide();
    QVERIFY2(received(command(
                 QStringLiteral("configuration_appendix/configure_corveth/optional_configuration.html#system"))),
             readAll(input).constData());
    // The run dialog's Help is a push button of its own.
    QDialog *run = m_gui->runDialog();
    QVERIFY(run);
    run->show();
    QApplication::setActiveWindow(run);
    QTest::keyClick(run->focusWidget() ? run->focusWidget() : run, Qt::Key_F1);
    run->hide();
    QVERIFY2(received(command(DebuggerTool::instance()->startPageHelpPage())), readAll(input).constData());
    // The Logbook View and the comparison have no Help button; F1 opens
    // the logbook page's part for each.
    auto *kyr = qobject_cast<KyrMainGUI *>(m_gui);
    QVERIFY(kyr);
    for (const bool comparing : {false, true}) {
        kyr->openLogbookWindow();
        LogbookCompareWindow *logbook = kyr->logbookCompareWindow();
        QVERIFY(logbook && logbook->isVisible());
        logbook->showRHSLogbook(comparing);
        QApplication::setActiveWindow(logbook);
        QTest::keyClick(logbook->focusWidget() ? logbook->focusWidget() : logbook, Qt::Key_F1);
        logbook->hide();
        const QString part = comparing ? QStringLiteral("comparing-logbooks") : QStringLiteral("logbook-view");
        QVERIFY2(received(command(QStringLiteral("kyr/logbook/logbook.html#") + part)), readAll(input).constData());
    }
    // Configure Remote Connections, as the start page's "Configure..."
    // entry opens it, has no Help button either; F1 opens its section of
    // the connections page.
    m_gui->showWelcomePage();
    QVERIFY(m_gui->welcomePage());
    QComboBox *connections = m_gui->welcomePage()->form().connectedTo;
    const int configure = connections->findText(QStringLiteral("Configure..."));
    QVERIFY(configure >= 0);
    bool answered = false;
    whenChildShown<RemoteConnectionsDialog>(m_gui->mainWindow(), [&](RemoteConnectionsDialog *dialog) {
        answered = true;
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
    });
    connections->setCurrentIndex(configure);
    QVERIFY(answered);
    QVERIFY2(received(command(
                 QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#configure-remote-connections"))),
             readAll(input).constData());
    // In the main window F1 stays the User Guide's.
    m_gui->mainWindow()->show();
    QApplication::setActiveWindow(m_gui->mainWindow());
    QTest::keyClick(m_gui->mainWindow(), Qt::Key_F1);
    QVERIFY2(received(command(guide)), readAll(input).constData());

    // A closed viewer starts again, at the page asked for.
    endProcess(*process);
    QFile::remove(arguments);
    m_gui->launchAssistant(QStringLiteral("kyr/a.html"));
    QCOMPARE(MainGUI::assistantProcess(), process);
    QVERIFY(waitUntil([&] { return readAll(arguments).count('\n') == 5; }));
    QCOMPARE(QString::fromLocal8Bit(readAll(arguments)),
             QStringLiteral("-collectionFile\n%1\n-enableRemoteControl\n-showUrl\n%2\n")
                 .arg(collection, MainGUI::helpPageAddress(QStringLiteral("kyr/a.html"))));
}

CORVETH_TEST_SERVICES(TestMainGUIHelp, registerProgramServices();)
CORVETH_TEST_MAIN(TestMainGUIHelp)
#include "tst_mainguihelp.moc"
