#pragma once

// The debugger as the screenshot-scene tests drive it: a temporary home
// with the shell's files, the tool's configuration, the local portal, the
// tool's main window at 1280 x 960 on screen, and the scenes over it.

#include "../gui-main/shellfixture.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"

#include <QString>

#include <memory>

namespace ShotTesting {

class KyrShotSession
{
public:
    KyrShotSession() = default;
    KyrShotSession(const KyrShotSession &) = delete;
    KyrShotSession &operator=(const KyrShotSession &) = delete;
    ~KyrShotSession() { stop(); }

    // False when the tool's window did not start.
    bool start()
    {
        m_home = std::make_unique<ShellFixture::Home>();
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        m_toolStarted = true;
        if (!m_gui)
            return false;
        m_gui->mainWindow()->resize(1280, 960);
        m_gui->mainWindow()->show();
        m_shots = std::make_unique<KyrScreenshots>(m_gui->mainWindow(), m_gui, nullptr);
        return true;
    }

    void stop()
    {
        if (!m_home || !m_home->config())
            return;
        m_shots.reset();
        if (m_toolStarted)
            ShellFixture::stopTool();
        m_toolStarted = false;
        m_gui = nullptr;
        m_home->closeConfiguration();
    }

    QString homePath() const { return m_home->path(); }
    KyrMainGUI *gui() const { return m_gui; }
    KyrScreenshots *shots() const { return m_shots.get(); }

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    KyrMainGUI *m_gui = nullptr;
    bool m_toolStarted = false;
    std::unique_ptr<KyrScreenshots> m_shots;
};

} // namespace ShotTesting
