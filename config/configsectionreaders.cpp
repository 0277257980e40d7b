// The readers of the configuration file sections: every entry of a file
// (or of the configuration part of a session file) being applied goes to
// the reader of its section, which stores the value into the settings
// directly (the apply step announces once at the end), accepts the keys of
// older versions, keeps a few entries verbatim for writing back and reports
// everything else as unrecognised.

#include <QHash>
#include <QRegularExpression>

#include "common/argumentsplit.h"
#include "common/textexpansion.h"
#include "config/configfiledescriptor.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "config/sharedhelpers.h"
#include "config/threadfiltersetting.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portal.h"

namespace {

// The highest connection number taken from the section "remote hosts".
// Larger numbers would make the list grow to that size from one line.
constexpr int MaxRemoteHostNumber = 1000;

// Node names of a node list file: lines without the empty ones, each cut to
// its first 255 characters (not trimmed).
QStringList nodeLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.truncate(255);
    return lines;
}

} // namespace

void KyrConfig::backUpEntry(const ConfigFileDescriptor &descriptor, const QString &section, const QString &key,
                            const QString &value)
{
    m_backedUpEntries[descriptor.category][section][key] = value;
}

void KyrConfig::loadNodeList()
{
    if (m_nodeListFile.isEmpty())
        return;
    Portal *portal = Portal::instance();
    const QString path = portal ? portal->expandVariables(m_nodeListFile) : m_nodeListFile;
    HostInfoMap nodes;
    QStringList disabled;
    QString text;
    if (portal && portal->readTextFile(QStringLiteral("%1-disabled").arg(path), text) == 0)
        disabled = nodeLines(text);
    text.clear();
    if (!portal || portal->readTextFile(path, text) != 0) {
        nodes.insert(QStringLiteral("localhost"), true);
    } else {
        for (const QString &node : nodeLines(text))
            nodes.insert(node, !disabled.contains(node));
    }
    PersistentLaunchConfig::setNodeMap(nodes);
}

bool KyrConfig::readOpenSection(const QString &section, const QString &key, const QString &value)
{
    // A reader takes (config, key, value); every key of its section is its.
    using Reader = void (*)(KyrConfig &, const QString &, const QString &);

    static const QHash<QString, Reader> readers = [] {
        QHash<QString, Reader> r;
        r.insert(QStringLiteral("arguments"), [](KyrConfig &c, const QString &k, const QString &v) {
            if (k.startsWith(QLatin1String("mpi")))
                c.m_oldMpiArgumentHistory.append(v);
        });
        r.insert(QStringLiteral("vedavo devoze host settings"), [](KyrConfig &c, const QString &k, const QString &v) {
            const int slash = k.lastIndexOf(QLatin1Char('/'));
            if (slash < 0)
                return;
            // The host was written through the escape table as well.
            const QString host = expandEscapes(k.left(slash), configValueEscapeMap());
            const QString field = k.mid(slash + 1);
            const QString text = expandEscapes(v, configValueEscapeMap());
            QList<RemoteLaunchSettings> &list = c.m_olderHostSettings;
            int index = -1;
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).hostName == host) {
                    index = i;
                    break;
                }
            }
            if (index < 0) {
                RemoteLaunchSettings entry;
                entry.hostName = host;
                list.append(entry);
                index = list.size() - 1;
            }
            RemoteLaunchSettings &entry = list[index];
            if (field == QLatin1String("path"))
                entry.installDirectory = text;
            else if (field == QLatin1String("script"))
                entry.remoteScript = text;
            else if (field == QLatin1String("config filename"))
                entry.configFilename = text;
            else if (field == QLatin1String("local source files"))
                entry.alwaysLookForSourceFilesLocally = configFlag(text);
            else if (field == QLatin1String("proxy through login"))
                entry.proxyThroughLoginNode = configFlag(text);
            else if (field == QLatin1String("keepalive interval"))
                entry.keepAliveInterval = configNumber(text);
        });
        r.insert(QStringLiteral("remote hosts"), [](KyrConfig &c, const QString &k, const QString &v) {
            static const QRegularExpression pattern(QStringLiteral("^host(\\d+)/(.+)$"));
            const QRegularExpressionMatch match = pattern.match(k);
            if (!match.hasMatch())
                return;
            bool ok = false;
            const int n = match.captured(1).toInt(&ok, 10);
            if (!ok || n < 1)
                return;
            if (n > MaxRemoteHostNumber) {
                qWarning("Ignoring \"%s\" in the remote hosts of the configuration file: connections are numbered "
                         "1 to %d.", k.toLocal8Bit().constData(), MaxRemoteHostNumber);
                return;
            }
            QList<RemoteLaunchSettings> &list = c.m_remoteLaunchSettings;
            while (list.size() < n)
                list.append(RemoteLaunchSettings());
            RemoteLaunchSettings &entry = list[n - 1];
            const QString field = match.captured(2);
            if (field == QLatin1String("name"))
                entry.connectionName = v;
            else if (field == QLatin1String("host"))
                entry.hostName = v;
            else if (field == QLatin1String("path"))
                entry.installDirectory = v;
            else if (field == QLatin1String("private key path"))
                entry.privateKeyPath = v;
            else if (field == QLatin1String("script"))
                entry.remoteScript = v;
            else if (field == QLatin1String("config"))
                entry.configFilename = v;
            else if (field == QLatin1String("local source files"))
                entry.alwaysLookForSourceFilesLocally = configFlag(v);
            else if (field == QLatin1String("proxy through login"))
                entry.proxyThroughLoginNode = configFlag(v);
            else if (field == QLatin1String("keepalive interval"))
                entry.keepAliveInterval = configNumber(v);
        });
        r.insert(QStringLiteral("template variables"), [](KyrConfig &c, const QString &k, const QString &v) {
            StringMap variables = c.queueTemplateVariables();
            variables.insert(k, v);
            c.PersistentLaunchConfig::setQueueTemplateVariables(variables);
        });
        r.insert(QStringLiteral("signal dispositions"), [](KyrConfig &c, const QString &k, const QString &v) {
            c.m_signalDispositions.insert(k, v);
        });
        r.insert(QStringLiteral("directories"), [](KyrConfig &, const QString &k, const QString &v) {
            FileDialog::localDirectories.insert(k, v);
            FileDialog::remoteDirectories.insert(k, v);
        });
        r.insert(QStringLiteral("local directories"), [](KyrConfig &, const QString &k, const QString &v) {
            FileDialog::localDirectories.insert(k, v);
        });
        r.insert(QStringLiteral("remote directories"), [](KyrConfig &, const QString &k, const QString &v) {
            FileDialog::remoteDirectories.insert(k, v);
        });
        return r;
    }();

    const auto reader = readers.constFind(section);
    if (reader == readers.constEnd())
        return false;
    (*reader)(*this, key, value);
    return true;
}

void KyrConfig::dispatchConfigEntry(const ConfigFileDescriptor &descriptor, const QString &section,
                                    const QString &key, const QString &value)
{
    const auto keys = configKeyIndex().constFind(section);
    if (keys != configKeyIndex().constEnd()) {
        const ConfigKey *entry = keys->value(key);
        if (!entry)
            unrecognised(section, key, value);
        else if (entry->read)
            entry->read(*this, descriptor, key, value);
        return;
    }
    if (readOpenSection(section, key, value))
        return;
    if (m_editorConfig && m_editorConfig->readConfigValue(section, key, value))
        return;
    if (m_orqConfig && m_orqConfig->readConfigValue(section, key, value))
        return;

    RecentlyUsedItemsModel *recent = nullptr;
    if (section == QLatin1String("recently used executables"))
        recent = m_recentExecutables;
    else if (section == QLatin1String("recently used arguments"))
        recent = m_recentArguments;
    else if (section == QLatin1String("recently used mpi arguments"))
        recent = m_recentMpiArguments;
    else if (section == QLatin1String("recently used input files"))
        recent = m_recentInputFiles;
    else if (section == QLatin1String("recently used working directories"))
        recent = m_recentWorkingDirectories;
    else if (section == QLatin1String("recently used find in files"))
        recent = m_recentFindInFiles;
    if (recent) {
        if (recent->readConfigEntry(key, value))
            return;
    } else {
        if (section == QLatin1String("recently used gdbserver hosts") || section == QLatin1String("attach list"))
            return;
        if (key == QLatin1String("set advanceoff"))
            return;
    }
    unrecognised(section, key, value);
}
