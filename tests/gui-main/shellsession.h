#pragma once

// A session in a tool's window over the scripted launch side, for the
// main-GUI tests that link the scripted model (corveth-test-model): the
// session started with two processes that the backend reports, and a
// killed session's shutdown run to its end.

#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"
#include "gui/maingui.h"
#include "scriptedlaunchside.h"
#include "shellfixture.h"
#include "testsupport.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace ShellFixture {

// Installs the scripted launch side, prepares the window's home and gives
// the configuration a session of the debugger's window runs with there: a
// single process of /bin/true without MPI, the home as shared directory.
inline std::unique_ptr<KyrConfig> prepareScriptedSession(const QString &home)
{
    installScriptedLaunchSide();
    prepare(home);
    auto config = std::make_unique<KyrConfig>(home + QStringLiteral("/system.conf"), home + QStringLiteral("/user.conf"));
    config->setSharedDirectory(home);
    config->setApplicationPath(QStringLiteral("/bin/true"));
    config->setMPIEnabled(false);
    config->setSingleProcessMode(true);
    return config;
}

// Starts a session in `gui` (after installScriptedLaunchSide) and lets the
// backend report its processes, each on a host of its own: two of one
// program, or those of the "init succeeded" reply text `init`; the far
// side answers `answers` (command, reply fixture) besides the main
// position. True once the start-up is complete.
inline bool goLive(MainGUI *gui, const QList<QPair<QString, QString>> &answers = {}, const QString &init = QString())
{
    const QString report =
        init.isEmpty() ? ScriptedLSystem2Impl::fixtureText(QStringLiteral("init-succeeded-two.xml")) : init;
    const int processes = report.count(QLatin1String("<process "));
    gui->startSession(processes, false);
    if (!TestSupport::waitUntil([gui] { return gui->system() != nullptr; }, 10000))
        return false;
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    if (!far)
        return false;
    far->answer(QStringLiteral("get main position"), QStringLiteral("main-position.xml"));
    for (const auto &answer : answers)
        far->answer(answer.first, answer.second);
    qRegisterMetaType<VSystem2 *>("VSystem2*");
    QSignalSpy complete(gui, &MainGUI::sessionStartupComplete);
    QString hosts;
    for (int host = 1; host <= processes; ++host)
        hosts += QStringLiteral("<host path=\"0.%1\" names=\"node%1\"/>").arg(host);
    far->playText(QStringLiteral("<response name=\"connection established\">%1</response>").arg(hosts));
    far->playText(report);
    return TestSupport::waitForSignals(complete, 1, 10000);
}

// Ends a session that was killed: the launch side's shutdown steps run to
// their end (the process killer, with a time-out in an unattended run);
// true once the window has let the session go.
inline bool endSession(MainGUI *gui)
{
    const QPointer<ScriptedLSystem2Impl> far = ScriptedLSystem2Impl::last();
    const auto killerAsked = [far] {
        return far
            && (far->calls.contains(QStringLiteral("shutdown %1").arg(int(ShutdownStep::RunKiller)))
                || far->calls.contains(QStringLiteral("shutdown %1").arg(int(ShutdownStep::RunKillerWithTimeout))));
    };
    if (!TestSupport::waitUntil(killerAsked, 10000))
        return false;
    if (ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last())
        context->finishShutdown();
    return TestSupport::waitUntil([gui] { return !gui->system(); }, 10000);
}

// A test's end of the window: a live session killed and its shutdown run
// to its end, then the tool stopped; `gui` is null afterwards. False when
// the session did not end.
template <typename Gui>
inline bool closeWindow(Gui *&gui)
{
    bool ended = true;
    if (gui && gui->system()) {
        gui->killSession(false);
        ended = endSession(gui);
    }
    stopTool();
    gui = nullptr;
    return ended;
}

} // namespace ShellFixture
