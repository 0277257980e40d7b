/*
 * Plays the backend's part of a debugging session, reacting to what the front end sends and never
 * acting first. Creating the system object through its registered factory also creates a
 * ScriptedRun, which hooks itself to the object's launch, command and shutdown callbacks. Each
 * command then reaches commandSent, which picks a recorded reply and sends it back through the
 * same object. State is little more than a count of plays and the ids of the breakpoints and
 * tracepoint, which have to be added before the plays whose stops and hits quote them.
 */
#include "scriptedrun.h"

#include "portal/serviceregistry.h"

#include <QDialog>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The scenario lives as long as its system object.
class ScenarioHolder : public QObject
{
public:
    // As a child of the system object, the holder is deleted in that object's QObject destructor,
    // when its derived part is already gone. The run must therefore not touch the system object
    // while being destroyed.
    ScenarioHolder(ScriptedLSystem2Impl *far) : QObject(far), run(std::make_unique<ScriptedRun>(far)) {}
    std::unique_ptr<ScriptedRun> run;
};

ObjectLooker *createScriptedSystem()
{
    auto *far = new ScriptedLSystem2Impl;
    // Not stored, since the parent owns it. Each system gets its own run, with its play count
    // starting at zero.
    new ScenarioHolder(far);
    return far;
}

// The stops, the tracepoint hit and the output name all four ranks, whatever nodes the play
// command was sent to.
const QString allRanks = QStringLiteral("0-3");

// The recorded answers of the questions the session asks on its own.
const QHash<QString, QString> &answers()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("check version"), QStringLiteral("debugger-version-old.xml")},
        {QStringLiteral("get threads"), QStringLiteral("threads-one.xml")},
        {QStringLiteral("get variables"), QStringLiteral("variables-locals.xml")},
        {QStringLiteral("get files"), QStringLiteral("files-solver.xml")},
        {QStringLiteral("get parallel stack model"), QStringLiteral("psv-four.xml")},
        {QStringLiteral("get modules"), QStringLiteral("modules-none.xml")},
        {QStringLiteral("get main position"), QStringLiteral("main-position.xml")},
    };
    return table;
}

} // namespace

// The environment is read once, here. Tracing is on whenever its variable is set, whatever the
// value; a mode other than "blocked" plays the normal job.
ScriptedRun::ScriptedRun(ScriptedLSystem2Impl *far)
    : m_far(far), m_mode(QString::fromLocal8Bit(qgetenv("OFFLINE_E2E_MODE"))),
      m_trace(qEnvironmentVariableIsSet("OFFLINE_E2E_TRACE"))
{
    // This is the system object's own map, keyed by call name, and not the table of fixtures in
    // answers() above.
    m_far->answers.insert(QStringLiteral("startTreeServer"), true);
    m_far->answers.insert(QStringLiteral("initFileNames"), true);
    m_far->answers.insert(QStringLiteral("writesTreeServerLog"), true);
    m_far->onSent = [this](const SentText &command) { commandSent(command); };
    m_far->onLaunch = [this] { launched(); };
    m_far->onShutdown = [this](ShutdownStep::Enum step) { shutdownStep(step); };
}

void ScriptedRun::registerServices()
{
    // A factory function here, because the object needs its scenario attached; the launch context
    // needs nothing added and is registered by type.
    ServiceRegistry::add(QStringLiteral("launch::internal::LSystem2Impl"), &createScriptedSystem);
    ServiceRegistry::add<ScriptedLaunchContextImpl>(QStringLiteral("launch::internal::LaunchContextImpl"));
}

void ScriptedRun::launched()
{
    // The processes connect before they report ready. The uid is -1 because no command asked for
    // these messages.
    m_far->play(QStringLiteral("connected-four.xml"), -1, QString());
    m_far->play(QStringLiteral("init-succeeded-four.xml"), -1, QString());
}

void ScriptedRun::shutdownStep(ShutdownStep::Enum step)
{
    if (m_trace)
        std::fprintf(stderr, "far: shutdown %d\n", int(step));
    // The last step the front end asks for: the killer is done at once.
    if (step != ShutdownStep::RunKiller && step != ShutdownStep::RunKillerWithTimeout)
        return;
    // Runs from the event loop, after the shutdown call has returned. With m_far as the context,
    // the call is dropped if the system object is deleted first.
    QTimer::singleShot(0, m_far, [] {
        if (ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last())
            context->finishShutdown();
    });
}

void ScriptedRun::playRun(const QString &fixture, int uid, const QString &nodes, int id)
{
    // One id fills both the breakpoint and the tracepoint mark. For a play with uid 12 and user
    // breakpoint 3, "{breakpoint}" becomes 3, "{uid}" 12 and "{nodes}" 0-3.
    QString text = ScriptedLSystem2Impl::fixtureText(fixture);
    text.replace(QLatin1String("{breakpoint}"), QString::number(id))
        .replace(QLatin1String("{tracepoint}"), QString::number(id))
        .replace(QLatin1String("{uid}"), QString::number(uid))
        .replace(QLatin1String("{nodes}"), nodes)
        .replace(QLatin1String("{fixtures}"), QLatin1String(CORVETH_FIXTURES_DIR));
    m_far->playText(text);
}

void ScriptedRun::openUnansweredDialog()
{
    // Deferred: the command's sending returns first.
    QTimer::singleShot(0, [] {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Nobody answers"));
        dialog.setModal(true);
        // exec() runs an event loop of its own, so timers still fire while the dialog blocks the
        // session.
        dialog.exec();
    });
}

void ScriptedRun::commandSent(const SentText &command)
{
    if (m_trace)
        std::fprintf(stderr, "far: %s\n", qPrintable(command.text));
    const QHash<QString, QString> parameters = ScriptedLSystem2Impl::parametersOf(command.text);
    if (command.name == QLatin1String("add breakpoint")) {
        const int id = parameters.value(QStringLiteral("id")).toInt();
        // The user's breakpoint is known by its file, tested first; of the others, the first to
        // mention "exit" is kept. All of them get the echoed reply below, remembered or not.
        if (command.text.contains(QLatin1String("solver.c")))
            m_userBreakpoint = id;
        else if (m_exitBreakpoint < 0 && command.text.contains(QLatin1String("exit")))
            m_exitBreakpoint = id;
        m_far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), command.text, command.nodes);
    } else if (command.name == QLatin1String("add tracepoint")) {
        m_tracepoint = parameters.value(QStringLiteral("id")).toInt();
        m_far->playAnswer(QStringLiteral("tracepoint-added-echoed.xml"), command.text, command.nodes);
    } else if (command.name == QLatin1String("get memory usage")) {
        playRun(QStringLiteral("memory-leaks-four.xml"), command.uid, command.nodes);
    } else if (answers().contains(command.name)) {
        m_far->playAnswer(answers().value(command.name), command.text, command.nodes);
    } else if (command.name == QLatin1String("play")) {
        ++m_plays;
        if (m_plays == 1) {
            playRun(QStringLiteral("stop-at-breakpoint-played.xml"), command.uid, allRanks, m_userBreakpoint);
        } else if (m_plays == 2 && m_mode == QLatin1String("blocked")) {
            openUnansweredDialog();
        } else if (m_plays == 2) {
            // The hit and the output belong to the time the processes ran, so they go out before
            // the stop. Only the stop carries the play's uid, being the reply to it.
            playRun(QStringLiteral("tracepoint-hit-four.xml"), -1, allRanks, m_tracepoint);
            playRun(QStringLiteral("output-run.xml"), -1, allRanks);
            playRun(QStringLiteral("stop-at-exit-played.xml"), command.uid, allRanks, m_exitBreakpoint);
        } else {
            playRun(QStringLiteral("stop-exited.xml"), command.uid, allRanks);
        }
    } else if (command.text.contains(QLatin1String("response=\"yes\""))) {
        // Whatever else the front end asks the backend succeeded.
        m_far->playText(QStringLiteral("<response name=\"success\" command=\"%1\" uid=\"%2\" nodes=\"%3\" success=\"yes\"/>")
                            .arg(command.name.toHtmlEscaped())
                            .arg(command.uid)
                            .arg(command.nodes));
    }
}
