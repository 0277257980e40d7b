// The automatic session file: the running session's settings written where
// the program runs, under a name that follows the program.

#include "gui/maingui.h"

#include "common/envswitches.h"
#include "config/argparser.h"
#include "config/kyrsettingsfile.h"
#include "gui/autosession.h"
#include "portal/portal.h"

#include <QMainWindow>

void MainGUI::autoSaveSession()
{
    if (!autoSessionsEnabled())
        return;
    Portal *portal = Portal::activePortal();
    if (!portal || !portal->isConnected())
        return;
    const QString path = autoSessionFiles();
    if (path.isNull())
        return;
    // A failed write is not reported: the automatic file is a convenience.
    portal->writeTextFile(path, KyrSettingsFile::save(false));
}

bool MainGUI::autoSessionsEnabled()
{
    return false;
}

QString MainGUI::autoSessionFiles()
{
    return autoSessionFileFor(QStringList(mKnownExecutables.begin(), mKnownExecutables.end()));
}

QString MainGUI::autoSessionFileFor(const QStringList &executables)
{
    return AutoSession::fileFor(executables, Portal::activePortal());
}
