#include "debugger/gui/sessiondialogs/pluginlist.h"

#include "config/kyrconfig.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"

#include <QListWidget>
#include <QListWidgetItem>

PluginList::PluginList(QListWidget *list, QWidget *emptyNote) : mList(list), mEmptyNote(emptyNote)
{
    refresh();
}

void PluginList::refresh()
{
    const KyrConfig *config = KyrConfig::instance();
    load(config ? config->plugins() : QStringList());
    const bool none = mList->count() == 0;
    mEmptyNote->setVisible(none);
    mList->setVisible(!none);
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
    QStringList files = definitionFiles(portal->installDirectory() + QStringLiteral("/plugins"));
    const Maybe<QString> configDirectory = utils->configDir();
    if (!configDirectory.isValid())
        return;
    files += definitionFiles(PathString(configDirectory.value()).filePath(QStringLiteral("plugins")));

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
