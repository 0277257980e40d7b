#include "eventloop.h"

#include "exception.h"
#include "kyrconfig.h"
#include "maingui.h"
#include "messagehandler.h"
#include "morvanetoolwithlogic.h"
#include "qshutdown.h"
#include "remotelaunchmanager.h"

#if __has_include("backgroundtaskmanager.h")
#include "backgroundtaskmanager.h"
#define CORVETH_HAVE_TASK_MANAGER 1
#endif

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
    try {
        if (nested) {
            QEventLoop loop;
            loop.exec();
        } else {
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

#ifdef CORVETH_HAVE_TASK_MANAGER
    BackgroundTaskManager::instance()->shutdown();
#endif

    setMainWindowPointer(nullptr);
    setConfigurationPointer(nullptr);

    MorvaneToolWithLogic::switchLater(nullptr, nullptr);

    QShutdownGroup *group = QShutdownGroup::globalInstance();
    if (!group->isEmpty() && QCoreApplication::instance()) {
        QEventLoop loop;
        // The group quits the application (which ends this loop too) when
        // its last participant has finished; the connection also covers a
        // group that does not quit. A shutdown that finishes at once needs
        // no loop.
        QObject::connect(group, &QShutdownGroup::shutdownFinished, &loop, &QEventLoop::quit);
        group->shutdownOnce(false);
        if (!group->isEmpty())
            loop.exec();
    }

    RemoteLaunchManager::instance()->turnOff();
}
