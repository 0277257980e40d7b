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
    // Only the parts that a later run of the program takes back from it (the
    // partial form): the launch settings, the program's arguments and
    // environment among them, stay out of a file written on every run.
    // A failed write is not reported: the automatic file is a convenience.
    portal->writeTextFile(path, KyrSettingsFile::save(true));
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
