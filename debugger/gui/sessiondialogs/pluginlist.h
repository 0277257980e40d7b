#pragma once

// The run dialog's plug-ins section: lists every debugger plug-in found in
// the "plugins" directory of the installation and in the "plugins"
// subdirectory of the user's configuration directory (both on the system
// the session connects to) as a check box line, ticks those the
// configuration names as enabled, and answers which are ticked.
//
// The list widget and the note shown instead of it when no plug-in is
// found belong to the dialog; the note names the folders where plug-ins
// are looked for and says of each that does not exist that it does not.
// Queries answer in the list's order.

#include "debugger/gui/sessiondialogs/plugindefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QTextEdit;

class PluginList
{
public:
    // Stores both widgets and refreshes at once.
    PluginList(QListWidget *list, QTextEdit *emptyNote);
    Q_DISABLE_COPY(PluginList)

    // Loads with the configuration's enabled names, then shows the list, or
    // the note when nothing was found.
    void refresh();
    // Rebuilds the list and ticks the plug-ins named (exact names; unknown
    // names are dropped). When the far side does not answer for the user's
    // configuration directory the list is left as it was.
    void load(const QStringList &enabledNames);

    QStringList enabledPluginNames() const;
    QList<PluginDefinition> enabledPlugins() const;
    // Every preload of the ticked plug-ins, each followed by a blank; the
    // whole trimmed.
    QString preloadLibraries() const;

private:
    static QStringList definitionFiles(const QString &directory);
    // The note's text for the folders looked in.
    QString emptyNoteText() const;

    QListWidget *mList;
    QTextEdit *mEmptyNote;
    // The folders plug-ins are looked for in, as the last load found them:
    // the installation's, then the user's; none before the far side
    // answered.
    QStringList mFolders;
    QHash<const QListWidgetItem *, PluginDefinition> mPlugins;
};
