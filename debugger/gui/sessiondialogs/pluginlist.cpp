#include "debugger/gui/sessiondialogs/pluginlist.h"

#include "config/kyrconfig.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QListWidgetItem>
#include <QTextEdit>

PluginList::PluginList(QListWidget *list, QTextEdit *emptyNote) : mList(list), mEmptyNote(emptyNote)
{
    refresh();
}

void PluginList::refresh()
{
    const KyrConfig *config = KyrConfig::instance();
    load(config ? config->plugins() : QStringList());
    const bool none = mList->count() == 0;
    if (none)
        mEmptyNote->setPlainText(emptyNoteText());
    mEmptyNote->setVisible(none);
    mList->setVisible(!none);
}

QString PluginList::emptyNoteText() const
{
    Portal *portal = Portal::instance();
    QString folders;
    for (const QString &folder : mFolders) {
        const RemoteFileInfo info = portal ? portal->getFileInfo(folder) : RemoteFileInfo();
        folders += (info.exists && info.isDir
                        ? QCoreApplication::translate("PluginList", "\n    %1")
                        : QCoreApplication::translate("PluginList", "\n    %1 (does not exist)"))
                       .arg(folder);
    }
    return QCoreApplication::translate("PluginList",
                                       "No plugins found. Plugins are looked for in these folders:%1\nTo install a "
                                       "plugin, copy its \".xml\" file into one of them. The documentation contains "
                                       "more information about writing and installing plugins.")
        .arg(folders);
}

QStringList PluginList::definitionFiles(const QString &directory)
{
    Portal *portal = Portal::instance();
    if (!portal)
        return QStringList();
    const RemoteDirectoryInfo listing = portal->getDirectoryInfo(directory);
    return RemoteDirectoryInfo::absoluteFilePaths(listing.entriesWithSuffix(QStringLiteral("xml")));
}

void PluginList::load(const QStringList &enabledNames)
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return;
    const QString installed = portal->installDirectory() + QStringLiteral("/plugins");
    QStringList files = definitionFiles(installed);
    const Maybe<QString> configDirectory = utils->configDir();
    if (!configDirectory.isValid())
        return;
    const QString users = PathString(configDirectory.value()).filePath(QStringLiteral("plugins"));
    files += definitionFiles(users);
    mFolders = QStringList{installed, users};

    mList->clear();
    mPlugins.clear();
    for (const QString &file : qAsConst(files)) {
        PluginDefinition definition(file);
        if (!definition.valid)
            continue;
        auto *item = new QListWidgetItem(definition.name + QStringLiteral(" - ") + definition.description, mList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(enabledNames.contains(definition.name) ? Qt::Checked : Qt::Unchecked);
        mPlugins.insert(item, definition);
    }
}

QList<PluginDefinition> PluginList::enabledPlugins() const
{
    QList<PluginDefinition> enabled;
    for (int row = 0; row < mList->count(); ++row) {
        const QListWidgetItem *item = mList->item(row);
        const auto found = mPlugins.constFind(item);
        if (found != mPlugins.constEnd() && item->checkState() == Qt::Checked)
            enabled.append(*found);
    }
    return enabled;
}

QStringList PluginList::enabledPluginNames() const
{
    QStringList names;
    for (const PluginDefinition &definition : enabledPlugins())
        names.append(definition.name);
    return names;
}

QString PluginList::preloadLibraries() const
{
    QString text;
    for (const PluginDefinition &definition : enabledPlugins())
        for (const QString &library : definition.preloads)
            text += library + QLatin1Char(' ');
    return text.trimmed();
}
