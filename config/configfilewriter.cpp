// Composing and writing the configuration files: the sections of a
// descriptor from the current settings, its text and session forms, and
// replacing a file on disk (or on the far side) by a complete new one. Also
// the node list files that go with the node map.

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMetaMethod>
#include <QPair>
#include <QVector>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamWriter>

#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/configfiledescriptor.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "config/sharedhelpers.h"
#include "config/threadfiltersetting.h"
#include "libs/util-gui/filedialog.h"
#include "portal/maybe.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "libs/util/savefile.h"

namespace {

// The portal's error code when no answer came back.
constexpr int NoAnswerErrorCode = 16;

// Overwrites equal keys and leaves the section's other keys alone. An empty map does nothing, so
// it does not create the section either.
void setEntries(ConfigFileDescriptor &d, const QString &section, const QMap<QString, QString> &entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        d.setValue(section, it.key(), it.value());
}

// An unattended run writes no configuration unless it was started to produce one. Without a
// parser, writing is allowed.
bool writesConfiguration()
{
    ArgParser *parser = ArgParser::instance();
    if (!parser)
        return true;
    return parser->isInteractive() || parser->isCleanConfig() || parser->isAutoConfig();
}

bool isCleanConfig()
{
    ArgParser *parser = ArgParser::instance();
    return parser && parser->isCleanConfig();
}

} // namespace

// Rebuilds the descriptor's sections from the current settings, in place. Later steps overwrite
// equal keys set by earlier ones, so the order of the calls decides which value reaches the file.
void KyrConfig::fillConfigDescriptor(ConfigFileDescriptor &d)
{
    const int c = d.category;
    // The flags by category: session (0) sets `system` alone, user (1) `user` alone, system (2)
    // `system` and `systemOnly`, all (3) all three. The session form thus gets the `system`
    // sections but not those under `systemOnly`.
    const bool user = c == UserConfigCategory || c == AllConfigCategory;
    const bool systemOnly = c == SystemConfigCategory || c == AllConfigCategory;
    const bool system = systemOnly || c == SessionConfigCategory;

    // The version and type first: a file of this release (or a clean one)
    // is written afresh; a file of a newer release keeps every section and
    // key as read.
    const QString &versionSection = ConfigFileDescriptor::versionSection();
    if (d.version <= ConfigVersion || isCleanConfig()) {
        d.sections = ConfigSections();
        d.setValue(versionSection, QStringLiteral("version"), configNumberText(ConfigVersion));
    } else {
        // The newer number is kept along with the sections, so the file is still treated as a
        // newer one when it is next read. Keys known here are overwritten below; the rest pass
        // through.
        d.setValue(versionSection, QStringLiteral("version"), configNumberText(d.version));
    }
    d.setValue(versionSection, QStringLiteral("type"), d.typeText());

    // The sections of the editor and the profiler.
    if (user) {
        if (m_editorConfig)
            m_editorConfig->writeConfig(d.sections);
        if (m_orqConfig)
            m_orqConfig->writeViewSettings(d.sections);
    }
    if (systemOnly && m_orqConfig)
        m_orqConfig->writeSamplingSettings(d.sections);

    writeConfigKeys(d, user, system, systemOnly);
    writeOpenSections(d, user, system, systemOnly);
    // Entries kept verbatim come last.
    writeBackedUpEntries(d);
}

// Writes the sections whose keys come from data, such as host names, positions or variable names,
// rather than from a fixed list of settings.
void KyrConfig::writeOpenSections(ConfigFileDescriptor &d, bool user, bool system, bool systemOnly)
{
    if (user) {
        const QString hostSettings = QStringLiteral("vedavo devoze host settings");
        const EscapeMap &escapes = configValueEscapeMap();
        for (const RemoteLaunchSettings &entry : m_olderHostSettings) {
            // The host name is part of the key, so it is escaped: the reader ends a key of this
            // section at the first "=" not written as "\=". Host "login1" gives keys such as
            // "login1/path". Two entries with the same host name share their keys, and the later
            // one wins.
            const QString prefix = escapeCharacters(entry.hostName, escapes) + QLatin1Char('/');
            d.setValue(hostSettings, prefix + QStringLiteral("path"), escapeCharacters(entry.installDirectory, escapes));
            d.setValue(hostSettings, prefix + QStringLiteral("script"), escapeCharacters(entry.remoteScript, escapes));
            d.setValue(hostSettings, prefix + QStringLiteral("local source files"),
                       configFlagText(entry.alwaysLookForSourceFilesLocally));
            d.setValue(hostSettings, prefix + QStringLiteral("keepalive interval"), configNumberText(entry.keepAliveInterval));
            d.setValue(hostSettings, prefix + QStringLiteral("proxy through login"),
                       configFlagText(entry.proxyThroughLoginNode));
            // A null file name leaves the key out; an empty one is written as an empty value.
            if (!entry.configFilename.isNull())
                d.setValue(hostSettings, prefix + QStringLiteral("config filename"),
                           escapeCharacters(entry.configFilename, escapes));
        }

        const QString hosts = QStringLiteral("remote hosts");
        // These entries are keyed by position, so two connections to one host both survive, unlike
        // in the section above. Index 0 gives "host01/name", index 11 "host12/name"; the padding
        // keeps map order equal to list order up to 99 entries.
        for (int i = 0; i < m_remoteLaunchSettings.size(); ++i) {
            const RemoteLaunchSettings &entry = m_remoteLaunchSettings.at(i);
            auto key = [i](const char *field) {
                return ConfigFileDescriptor::numberedGroupKey(i + 1, QLatin1String(field));
            };
            d.setValue(hosts, key("name"), entry.connectionName);
            d.setValue(hosts, key("host"), entry.hostName);
            d.setValue(hosts, key("path"), entry.installDirectory);
            d.setValue(hosts, key("private key path"), entry.privateKeyPath);
            d.setValue(hosts, key("script"), entry.remoteScript);
            d.setValue(hosts, key("config"), entry.configFilename);
            d.setValue(hosts, key("local source files"), configFlagText(entry.alwaysLookForSourceFilesLocally));
            d.setValue(hosts, key("keepalive interval"), configNumberText(entry.keepAliveInterval));
            d.setValue(hosts, key("proxy through login"), configFlagText(entry.proxyThroughLoginNode));
        }
        setEntries(d, QStringLiteral("local directories"), FileDialog::localDirectories);
    }

    // Also true for the session category, so a session file carries these two sections.
    if (system) {
        setEntries(d, QStringLiteral("template variables"), queueTemplateVariables());
        setEntries(d, QStringLiteral("signal dispositions"), m_signalDispositions);
    }

    if (systemOnly) {
        setEntries(d, QStringLiteral("remote directories"), FileDialog::remoteDirectories);
        const QList<QPair<QString, RecentlyUsedItemsModel *>> lists{
            {QStringLiteral("recently used executables"), m_recentExecutables},
            {QStringLiteral("recently used arguments"), m_recentArguments},
            {QStringLiteral("recently used mpi arguments"), m_recentMpiArguments},
            {QStringLiteral("recently used input files"), m_recentInputFiles},
            {QStringLiteral("recently used working directories"), m_recentWorkingDirectories},
            {QStringLiteral("recently used find in files"), m_recentFindInFiles}};
        // Assigns the whole section instead of merging as setEntries() does, so items no longer in
        // the list do not linger from an earlier read, even when a newer file's sections are kept.
        // A list without a model gives an empty section.
        for (const auto &list : lists)
            d.sections[list.first] = list.second ? list.second->toConfigMap() : ConfigSection();
    }
}

// Puts entries that were set aside back into the sections, over any equal key written before.
void KyrConfig::writeBackedUpEntries(ConfigFileDescriptor &d)
{
    auto apply = [&d](const QMap<QString, QMap<QString, QString>> &entries) {
        for (auto s = entries.constBegin(); s != entries.constEnd(); ++s)
            setEntries(d, s.key(), s.value());
    };
    if (d.category == AllConfigCategory) {
        // For a file of all categories every group is applied, in ascending key order; for equal
        // keys the last group wins.
        for (auto it = m_backedUpEntries.constBegin(); it != m_backedUpEntries.constEnd(); ++it)
            apply(it.value());
    } else {
        // The group for all files goes first so that the file's own category can overrule it.
        // value() gives an empty map for a missing group, which adds nothing.
        apply(m_backedUpEntries.value(AllConfigCategory));
        apply(m_backedUpEntries.value(d.category));
    }
}

// Writing is not read-only: the descriptor's sections are refilled first, so its earlier content
// may be gone afterwards.
void KyrConfig::writeConfigText(ConfigFileDescriptor &descriptor, QTextStream &stream)
{
    fillConfigDescriptor(descriptor);
    descriptor.writeText(stream);
}

// Streams the in-memory descriptor in its own category, refilling its sections on the way.
QTextStream &operator<<(QTextStream &stream, KyrConfig &config)
{
    config.writeConfigText(config.inMemoryDescriptor(), stream);
    return stream;
}

void KyrConfig::save(QXmlStreamWriter &writer, bool partial)
{
    Q_UNUSED(partial)
    ConfigFileDescriptor session = m_inMemoryDescriptor;
    session.category = SessionConfigCategory;
    fillConfigDescriptor(session);
    session.writeXml(writer);
}

// True means that saving may go on, not that the folder exists: a missing folder elsewhere also
// gives true, and the failure then shows when the file is opened.
bool KyrConfig::ensureSettingsFolder(const ConfigFileDescriptor &descriptor, QString *reason) const
{
    // A far system file lies in the far side's folder, which that side makes.
    if (descriptor.category == SystemConfigCategory && Portal::isRemoteActive())
        return true;
    const QString folder = QFileInfo(descriptor.path).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    // The settings folder is made at start-up; a file named elsewhere keeps
    // the folder it was given, made or not.
    // The folder is the one the files were named in when read, a relative
    // one from the current folder as there.
    const QString settings = ProductPaths::instance()->userConfigDirectory();
    if (settings.isEmpty())
        return true;
    // Both sides are made absolute and cleaned first, so a trailing slash or a ".." does not make
    // the same folder look like another. Any other folder is left unmade.
    if (QDir::cleanPath(QDir(settings).absolutePath()) != QDir::cleanPath(folder))
        return true;
    return makeFolderForSaving(folder, reason);
}

// Composes the complete text in memory, writes it beside the target and then replaces the target,
// through the portal for the system file and on the local disk otherwise. A failure is logged and
// its bare reason goes to `problem`.
bool KyrConfig::writeConfigFile(ConfigFileDescriptor &descriptor, QString *problem)
{
    // A run that may not write reports success and leaves `problem` alone, so saveFiles() sees
    // nothing to report.
    if (!writesConfiguration())
        return true;

    // The warning names the file and, where it applies, the host; `problem` gets the reason
    // without them, which lets reportSaveProblems() group files that failed for the same reason.
    const auto failed = [problem](const QString &warning, const QString &reason) {
        qWarning("%s", warning.toLocal8Bit().constData());
        if (problem)
            *problem = reason;
        return false;
    };
    QString folderReason;
    const bool folderMade = ensureSettingsFolder(descriptor, &folderReason);

    if (descriptor.category == SystemConfigCategory) {
        // A folder that could not be made is a local one: no host to name.
        if (!folderMade)
            return failed(
                QStringLiteral("Unable to write system settings to %1: %2").arg(descriptor.path, folderReason),
                folderReason);
        QString text;
        {
            QTextStream stream(&text, QIODevice::WriteOnly);
            writeConfigText(descriptor, stream);
            stream.flush();
        }
        QString errorText;
        // Starts as "no answer", so that without a portal the code below ends at "Connection
        // lost." without a case of its own.
        int writeCode = NoAnswerErrorCode;
        int renameCode = 0;
        Portal *portal = Portal::instance();
        if (portal) {
            const QString temporaryPath = descriptor.path + QStringLiteral(".tmp");
            writeCode = portal->writeTextFile(temporaryPath, text, &errorText);
            if (writeCode == 0) {
                // Reached only after the temporary file was written in full, so a failed write
                // leaves the old system file untouched.
                renameCode = portal->renameFile(temporaryPath, descriptor.path, true, &errorText);
                // A refused replacement leaves no temporary file behind.
                if (renameCode != 0)
                    portal->removeFile(temporaryPath);
            }
        }
        if (writeCode == 0 && renameCode == 0)
            return true;
        QString detail = errorText;
        // The side's own text comes first, then the lost connection, then the failed step. With no
        // text, a write code of 5 gives "Writing ... failed (code 5)."; a write code of 0 means
        // that the rename failed, and its code is named.
        if (detail.isEmpty() && writeCode == NoAnswerErrorCode)
            detail = QStringLiteral("Connection lost.");
        // A side that gave no reason still says which step failed.
        if (detail.isEmpty() && writeCode != 0)
            detail = QStringLiteral("Writing %1.tmp failed (code %2).").arg(descriptor.path).arg(writeCode);
        else if (detail.isEmpty())
            detail =
                QStringLiteral("Renaming %1.tmp into place failed (code %2).").arg(descriptor.path).arg(renameCode);
        QString message = QStringLiteral("Unable to write system settings to %1").arg(descriptor.path);
        if (portal && Portal::isRemoteActive())
            message += QStringLiteral(" on host %1").arg(portal->hostName());
        message += QStringLiteral(": %1").arg(detail);
        return failed(message, detail);
    }

    if (!folderMade)
        return failed(QStringLiteral("Unable to write (open) settings to %1: %2").arg(descriptor.path, folderReason),
                      folderReason);
    // A local file is replaced only by a complete new one: the text goes to
    // a temporary file beside it, which is renamed over the old file once
    // every byte was written.
    const std::unique_ptr<QFileDevice> file = openFileForSaving(descriptor.path);
    // A file that could not be opened still comes back as an object, and its error text is the
    // reason.
    if (!file->isOpen()) {
        const QString reason = file->errorString();
        return failed(QStringLiteral("Unable to write (open) settings to %1: %2").arg(descriptor.path, reason), reason);
    }
    QByteArray bytes;
    {
        // The settings are encoded into memory first, so finishSavedFile() receives the whole
        // content at once. The codec matches the one used for reading local files.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec(QTextCodec::codecForLocale());
        writeConfigText(descriptor, stream);
        // The stream buffers its output; without the flush `bytes` could be incomplete while the
        // stream lives. The block also ends the stream before the bytes are used.
        stream.flush();
    }
    QString reason;
    if (!finishSavedFile(file.get(), bytes, &reason)) {
        // Not replaced: the old file stays as it was.
        return failed(QStringLiteral("Unable to write settings to %1: %2").arg(descriptor.path, reason), reason);
    }
    return true;
}

// Turns the failures of one save into one message and emits it unless the same text was the last
// one told.
void KyrConfig::reportSaveProblems(const QVector<QPair<QString, QString>> &problems)
{
    if (problems.isEmpty()) {
        // A save without failures forgets the last message, so the same failure is announced again
        // if it comes back later.
        m_toldSaveProblems.clear();
        return;
    }
    // The files that failed for one reason share a line (both files lie in
    // the one folder that could not be made).
    QStringList reasons;
    QMap<QString, QStringList> paths;
    for (const auto &problem : problems) {
        // `reasons` keeps the order in which the reasons first appeared, which the map, sorted by
        // text, would lose. If files A and B both fail with "Disk full", the result is the single
        // line "A, B: Disk full".
        if (!paths.contains(problem.second))
            reasons << problem.second;
        paths[problem.second] << problem.first;
    }
    QStringList lines;
    for (const QString &reason : qAsConst(reasons))
        lines << QStringLiteral("%1: %2").arg(paths.value(reason).join(QStringLiteral(", ")), reason);
    const QString text = lines.join(QLatin1Char('\n'));
    // Told to nobody (before the window exists) is not told.
    if (text == m_toldSaveProblems || !isSignalConnected(QMetaMethod::fromSignal(&KyrConfig::settingsNotSaved)))
        return;
    // Stored before the signal goes out, so a slot that saves again and meets the same failure
    // does not cause a second announcement.
    m_toldSaveProblems = text;
    emit settingsNotSaved(text);
}

// Tries every file even after one has failed and reports once at the end, so one message can cover
// them all. The pointers must not be null.
void KyrConfig::saveFiles(std::initializer_list<ConfigFileDescriptor *> descriptors)
{
    QVector<QPair<QString, QString>> problems;
    for (ConfigFileDescriptor *descriptor : descriptors) {
        QString problem;
        if (!writeConfigFile(*descriptor, &problem))
            problems.append({descriptor->path, problem});
    }
    reportSaveProblems(problems);
}

// The system file is written first, so its path or line also comes first in a report about both.
void KyrConfig::saveAll()
{
    saveFiles({&m_systemDescriptor, &m_userDescriptor});
}

void KyrConfig::saveSystemConfig()
{
    saveFiles({&m_systemDescriptor});
}

// Writes the enabled nodes to the node list file and the disabled ones to a second file with
// "-disabled" added to its name, one name per line.
void KyrConfig::writeNodeListFiles()
{
    Portal *portal = Portal::instance();
    const HostInfoMap nodes = nodeMap();
    if (m_nodeListFile.isEmpty()) {
        // One enabled "localhost" needs no list. Nothing is written and no file name is chosen, so
        // the next call makes this test again.
        if (nodes.size() == 1 && nodes.contains(QStringLiteral("localhost")) && nodes.value(QStringLiteral("localhost")))
            return;
        PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
        const Maybe<QString> configDirectory = utils ? utils->configDir() : Maybe<QString>();
        const QString directory = configDirectory.isValid() && !configDirectory.value().isEmpty()
            ? configDirectory.value()
            : QDir(QDir::homePath()).filePath(QStringLiteral(".morvane"));
        // The chosen name is remembered. Later calls skip the localhost test and rewrite the files
        // even when the map has gone back to localhost alone, so an old list does not stay behind.
        m_nodeListFile = QStringLiteral("%1/nodes").arg(directory);
    }
    if (!portal)
        return;
    // The expanded path is used for this write only; the member keeps its variables, to be
    // expanded afresh next time.
    const QString path = portal->expandVariables(m_nodeListFile);
    QStringList enabled;
    QStringList disabled;
    for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it)
        (it.value() ? enabled : disabled).append(it.key());
    // The disabled list goes first and must succeed before the main list is replaced; otherwise a
    // node just disabled could vanish from the main list without being recorded in the other.
    if (portal->writeTextFile(QStringLiteral("%1-disabled").arg(path), disabled.join(QLatin1Char('\n'))) != 0)
        return;
    portal->writeTextFile(path, enabled.join(QLatin1Char('\n')));
}
