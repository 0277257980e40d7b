#include "app/eventloop.h"

#include "app/messagehandler.h"
#include "config/kyrconfig.h"
#include "gui/maingui.h"
#include "gui/morvanetoolwithlogic.h"
#include "libs/util/qshutdown.h"
#include "protocol/replies/exception.h"
#include "remote/remotelaunchmanager.h"

#include "common/tasks/gui/backgroundtaskmanager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <csignal>

namespace {

QPointer<KyrConfig> s_configuration;

void logEscapedException(Exception *exception)
{
    QString messages;
    for (const QString &message : exception->messages())
        messages += message + QLatin1Char('\n');
    qCritical("%s", qPrintable(QStringLiteral("Trace: %1\nMessage: %2").arg(exception->codePath(), messages)));
}

} // namespace

void setMainWindowPointer(QWidget *window)
{
    setMessageBoxParent(window);
}

QWidget *mainWindowPointer()
{
    return messageBoxParent();
}

void setConfigurationPointer(KyrConfig *config)
{
    s_configuration = config;
}

KyrConfig *configurationPointer()
{
    return s_configuration.data();
}

int runEventLoop(bool nested)
{
    // An interrupt delivered before the loop ran (while the window was being
    // built, from an event pumped there) asked an exit that no loop heard:
    // the application's exec() starts afresh. It ends the program now.
    const bool interrupted = QShutdownGroup::globalInstance()->signalNumber() != 0;
    try {
        if (!interrupted && nested) {
            QEventLoop loop;
            loop.exec();
        } else if (!interrupted) {
            QCoreApplication::exec();
        }
    } catch (Exception *exception) {
        logEscapedException(exception);
        delete exception;
    }

    shutdownApplication();

    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
        tool->deleteMainGUI();
    delete QCoreApplication::instance();

    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (const int signalNumber = group->signalNumber()) {
        // The handler restored the default disposition; this ends the
        // process by the signal.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    return group->exitCode();
}

void shutdownApplication()
{
    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current()) {
        if (MainGUI *gui = tool->mainGUI())
            gui->setActive(false);
    }

    BackgroundTaskManager::instance()->shutdown();

    setMainWindowPointer(nullptr);
    setConfigurationPointer(nullptr);

    MorvaneToolWithLogic::blockSwitchesForShutdown();

    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (!group->isEmpty() && QCoreApplication::instance()) {
        // Events are processed until the last participant has finished; the
        // group then also makes the application exit with its exit code. A
        // loop of its own would return at once when the application was told
        // to exit outside its main loop (a nested loop that ended), so the
        // events are pumped directly. A shutdown that finishes at once needs
        // no pumping.
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(group, &QShutdownGroup::shutdownFinished, [&finished] { finished = true; });
        group->shutdownOnce(false);
        while (!finished && !group->isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(connection);
    }

    RemoteLaunchManager::instance()->turnOff();
}
