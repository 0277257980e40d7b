#include "scriptedrun.h"

#include "portal/serviceregistry.h"

#include <QDialog>
#include <QTimer>

#include <cstdio>

ScriptedRunSystem::ScriptedRunSystem()
    : m_mode(QString::fromLocal8Bit(qgetenv("OFFLINE_E2E_MODE"))), m_trace(qEnvironmentVariableIsSet("OFFLINE_E2E_TRACE"))
{
    answers.insert(QStringLiteral("startTreeServer"), true);
    answers.insert(QStringLiteral("initFileNames"), true);
    onSent = [this](const SentText &command) { commandSent(command); };
}

void ScriptedRunSystem::registerServices()
{
    ServiceRegistry::add(QStringLiteral("launch::internal::LSystem2Impl"), &ScriptedRunSystem::create);
    ServiceRegistry::add<ScriptedLaunchContextImpl>(QStringLiteral("launch::internal::LaunchContextImpl"));
}

void ScriptedRunSystem::launch(LaunchParams launchParams, QStringList extraTargetEnvironment)
{
    ScriptedLSystem2Impl::launch(launchParams, extraTargetEnvironment);
    if (m_trace)
        std::fprintf(stderr, "far: launch %d\n", launchParams.processCount);
    QTimer::singleShot(200, this, [this] {
        play(QStringLiteral("connected-four.xml"), -1, QString());
        play(QStringLiteral("init-succeeded-four.xml"), -1, QString());
    });
}

void ScriptedRunSystem::shutdown(ShutdownStep::Enum step)
{
    ScriptedLSystem2Impl::shutdown(step);
    if (m_trace)
        std::fprintf(stderr, "far: shutdown %d after %s\n", int(step), qPrintable(calls.join(QLatin1Char(' '))));
}

void ScriptedRunSystem::shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2)
{
    shutdown(step1);
    shutdown(step2);
    // The launch side's process killer is done at once.
    QTimer::singleShot(0, [] {
        if (ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last())
            context->finishShutdown();
    });
}

void ScriptedRunSystem::playRun(const QString &fixture, int uid, const QString &nodes, int id)
{
    QString text = fixtureText(fixture);
    text.replace(QLatin1String("{breakpoint}"), QString::number(id))
        .replace(QLatin1String("{tracepoint}"), QString::number(id))
        .replace(QLatin1String("{uid}"), QString::number(uid))
        .replace(QLatin1String("{nodes}"), nodes)
        .replace(QLatin1String("{fixtures}"), QLatin1String(CORVETH_FIXTURES_DIR));
    playText(text);
}

void ScriptedRunSystem::openUnansweredDialog()
{
    // Deferred: the command's sending must return first.
    QTimer::singleShot(0, [] {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Nobody answers"));
        dialog.setModal(true);
        dialog.exec();
    });
}

void ScriptedRunSystem::commandSent(const SentText &command)
{
    const QHash<QString, QString> parameters = parametersOf(command.text);
    if (m_trace)
        std::fprintf(stderr, "far: %s\n", qPrintable(command.text));
    const QString all = QStringLiteral("0-3");
    if (command.name == QLatin1String("add breakpoint")) {
        const int id = parameters.value(QStringLiteral("id")).toInt();
        if (command.text.contains(QLatin1String("solver.c")))
            m_userBreakpoint = id;
        else if (m_exitBreakpoint < 0 && command.text.contains(QLatin1String("exit")))
            m_exitBreakpoint = id;
        playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), command.text, command.nodes);
    } else if (command.name == QLatin1String("add tracepoint")) {
        m_tracepoint = parameters.value(QStringLiteral("id")).toInt();
        playAnswer(QStringLiteral("tracepoint-added-echoed.xml"), command.text, command.nodes);
    } else if (command.name == QLatin1String("get memory usage")) {
        playRun(QStringLiteral("memory-leaks-four.xml"), command.uid, command.nodes);
    } else if (command.name == QLatin1String("play")) {
        ++m_plays;
        if (m_plays == 1) {
            playRun(QStringLiteral("stop-at-breakpoint-played.xml"), command.uid, all, m_userBreakpoint);
        } else if (m_plays == 2 && m_mode == QLatin1String("blocked")) {
            openUnansweredDialog();
        } else if (m_plays == 2) {
            playRun(QStringLiteral("tracepoint-hit-four.xml"), -1, all, m_tracepoint);
            playRun(QStringLiteral("output-run.xml"), -1, all);
            playRun(QStringLiteral("stop-at-exit-played.xml"), command.uid, all, m_exitBreakpoint);
        } else {
            playRun(QStringLiteral("stop-exited.xml"), command.uid, all);
        }
    }
}
