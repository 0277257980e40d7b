// Locating and reading the configuration files: where the user and system
// files are looked for, reading one file through the current portal or as
// a local file, applying its entries, the far side's environment overrides
// and the reports of unknown blocks and keys.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

#include "common/productpaths.h"
#include "common/timinglog.h"
#include "config/argparser.h"
#include "config/configfiledescriptor.h"
#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"
#include "libs/util/pathstring.h"
#include "portal/filesystemerror.h"
#include "portal/maybe.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"

namespace {

// Built once, on the first call. The list has to hold both spellings sets that
// locateSystemConfig() later looks up, plus MORVANE_DEBUG, since all of them are fetched from the
// far side in one request and a name left out here would look unset there.
const QStringList &systemConfigVariableNames()
{
    static const QStringList names = productSwitchNames(QStringLiteral("CONFIG"))
        + productSwitchNames(QStringLiteral("SYSTEM_CONFIG")) + QStringList{QStringLiteral("MORVANE_DEBUG")};
    return names;
}

// The variables that applyEnvironmentOverrides() looks up; a further override needs its name here
// as well, or its lookup finds nothing.
const QStringList &environmentOverrideNames()
{
    static const QStringList names{QStringLiteral("MPI_ENVIRONMENT"), QStringLiteral("OMP_NUM_THREADS")};
    return names;
}

// The far side's values of the variables; an empty map when no answer came.
StringMap farEnvironment(const QStringList &names)
{
    Portal *portal = Portal::instance();
    // A missing portal, missing utilities and a request without an answer all end as an empty map,
    // so a caller's value() gives a null text, the same as for an unset variable.
    if (!portal || !portal->portalUtils())
        return StringMap();
    return portal->portalUtils()->getEnvironmentVariables(names).valueOr(StringMap());
}

bool farFileExists(const QString &path)
{
    Portal *portal = Portal::instance();
    // Before a portal exists the local disk answers; afterwards the question goes through the
    // portal.
    if (!portal)
        return QFileInfo::exists(path);
    return portal->fileExists(path);
}

// A named file that is missing ends a run that nobody watches.
void exitWhenNamedFileMissing(const char *format, const QString &path)
{
    // The format must hold exactly one %s, as the path is the single argument passed for it.
    std::printf(format, path.toLocal8Bit().constData());
    std::fflush(stdout);
    // std::exit() does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    std::exit(1);
}

// In these two modes the locate functions skip their check that a named file exists, so a missing
// file does not end the run. Without a parser neither mode counts as given.
bool configWritingModeGiven(const ArgParser *parser)
{
    return parser && (parser->isCleanConfig() || parser->isAutoConfig());
}

QString localHomePath(const QString &name)
{
    return QDir(QDir::homePath()).filePath(name);
}

// Whether readConfigFile() would take the local file.
bool isReadableConfigFile(const QString &path)
{
    // Follows the local branch of readConfigFile(): same codec, same two accepted first lines. It
    // stops after the first line and touches no descriptor, so read() can ask before importing. A
    // change to what readText() accepts must be repeated here.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForLocale());
    if (stream.atEnd())
        return false;
    const QString first = stream.readLine();
    return first == ConfigFileDescriptor::firstLine() || first == ConfigFileDescriptor::olderFirstLine();
}

} // namespace

// Reads the user file, then the system file, so where both set the same key the system file's
// value is applied last. The result speaks for the system file or, when that fails, for the legacy
// import; a failed user file does not show in it.
bool KyrConfig::read()
{
    const TimingLog::Scope timed(QStringLiteral("KyrConfig::read"));
    readConfigFile(m_userDescriptor);
    if (readConfigFile(m_systemDescriptor))
        return true;
    if (m_legacyImportPath.isEmpty())
        return false;
    // importLegacyConfig() reads the file as readConfigFile() does; it is
    // imported exactly when it opens and begins with an accepted first line.
    const bool importable = isReadableConfigFile(m_legacyImportPath);
    importLegacyConfig();
    // The answer was taken before the import ran, so it describes the file as it was found.
    return importable;
}

// The defaults are set before the file's entries are applied, and the paths are worked out anew
// before reading. When no file can be read, the result is false and the defaults have still been
// set.
bool KyrConfig::loadSystemConfig()
{
    setSystemDefaults();
    locateSystemConfig();
    return readConfigFile(m_systemDescriptor);
}

// Takes the path from sources of rising priority, each overwriting the one before: the general
// variable, the user variable, then the command line. Null means "not named" throughout, so a text
// that is empty but not null still counts as a choice.
void KyrConfig::locateUserConfig(ArgParser *parser)
{
    ConfigFileDescriptor &d = m_userDescriptor;
    QString value = getEnvironmentText(QStringLiteral("MORVANE_CONFIG"));
    if (value.isNull())
        value = getEnvironmentText(QStringLiteral("MORVANE_TOOLS_CONFIG"));
    if (!value.isNull()) {
        // The file named by the general variable becomes the fallback for reading, and the path
        // gets its base name with ".user". readConfigFile() takes the fallback while the ".user"
        // file does not exist; writeConfigFile() writes to the path alone.
        d.legacyPath = value;
        d.path = PathString(value).completeBaseName() + QStringLiteral(".user");
    }
    value = getEnvironmentText(QStringLiteral("MORVANE_USER_CONFIG"));
    if (value.isNull())
        value = getEnvironmentText(QStringLiteral("MORVANE_TOOLS_USER_CONFIG"));
    if (!value.isNull())
        d.path = value;
    if (parser && !parser->userConfigFile().isNull())
        d.path = parser->userConfigFile();
    // Comes before the default is filled in: a path that is still null here names no file and
    // cannot end the run.
    if (parser && !parser->isInteractive() && !configWritingModeGiven(parser) && !d.path.isNull()
        && !farFileExists(d.path))
        exitWhenNamedFileMissing("The specified user config file '%s' could not be found. Exiting.\n", d.path);
    if (d.path.isNull())
        d.path = QDir(ProductPaths::instance()->userConfigDirectory()).filePath(d.fileName);
    ensureConfigFileExists(d);
}

// Later sources overwrite earlier ones: the CONFIG variables, the SYSTEM_CONFIG variables, then
// the remote launch or the portal. The default is used when none of them gave a path.
void KyrConfig::locateSystemConfig()
{
    ConfigFileDescriptor &d = m_systemDescriptor;
    // Cleared because this can run again through loadSystemConfig(). A path left from the last
    // call would pass for a named file and keep the default from being chosen.
    d.path = QString();
    d.legacyPath = QString();
    const StringMap variables = farEnvironment(systemConfigVariableNames());
    ArgParser *parser = ArgParser::instance();

    // Being set is enough: the text of MORVANE_DEBUG is not looked at.
    const bool debug = (parser && parser->isDebug()) || !variables.value(QStringLiteral("MORVANE_DEBUG")).isNull();
    ProductPaths::instance()->setDebugMode(debug);

    const QString config = firstMappedValue(productSwitchNames(QStringLiteral("CONFIG")), variables);
    if (!config.isNull())
        d.path = config;
    const QString systemConfig = firstMappedValue(productSwitchNames(QStringLiteral("SYSTEM_CONFIG")), variables);
    if (!systemConfig.isNull())
        d.path = systemConfig;

    QString third;
    // With remote launch enabled the portal's own systemConfig is not consulted, even when
    // remoteConfigFile() gives null; the path from the variables then stands.
    if (remoteLaunchEnabled())
        third = remoteConfigFile(true);
    else if (Portal::instance())
        third = Portal::instance()->systemConfig;
    if (!third.isNull())
        d.path = third;

    // The path was cleared above, so it is non-null here just when one of the sources named it. A
    // missing default file therefore does not end the run.
    if (parser && !parser->isInteractive() && !configWritingModeGiven(parser) && !d.path.isNull()
        && !farFileExists(d.path))
        exitWhenNamedFileMissing("The specified system config file '%s' could not be found. Exiting.\n", d.path);

    if (d.path.isNull()) {
        PortalUtils *utils = Portal::instance() ? Portal::instance()->portalUtils() : nullptr;
        const Maybe<QString> configDirectory = utils ? utils->configDir() : Maybe<QString>();
        // Without an answer about the configuration directory, the default moves to ".morvane" in
        // the local home folder.
        if (configDirectory.isValid())
            d.path = PathString(configDirectory.value()).filePath(d.fileName);
        else
            d.path = PathString(localHomePath(QStringLiteral(".morvane"))).filePath(d.fileName);
        const Maybe<QString> home = utils ? utils->homeDir() : Maybe<QString>();
        const QString homePath = home.isValid() ? home.value() : QDir::homePath();
        // The legacy path is set for the default location alone. For a named file it stays null,
        // so readConfigFile() reports a failure there instead of reading some other file.
        d.legacyPath = PathString(PathString(homePath).filePath(QStringLiteral(".kyr"))).filePath(d.legacyFileName);
    }
    ensureConfigFileExists(d);
}

// Fetches the text by category, lets readText() check and parse it, and applies the entries only
// after that succeeded. On failure the descriptor's sections and the current settings stay as they
// were, and `problem`, when given, gets the reason; on success `problem` is not written.
bool KyrConfig::readConfigFile(ConfigFileDescriptor &descriptor, QString *problem)
{
    const auto refused = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    bool read = false;
    bool empty = false;
    if (descriptor.category == SystemConfigCategory) {
        Portal *portal = Portal::instance();
        // A system file has no local fallback: without a portal it cannot be read.
        if (!portal)
            return refused(fileReadProblem(FileSystemError::NoResult, QString()));
        QString text;
        QString reason;
        int code = portal->readTextFile(descriptor.path, text, &reason);
        if (code != 0) {
            // Drops whatever the failed attempt left, so the second file's text starts from
            // nothing.
            text.clear();
            if (descriptor.legacyPath.isNull())
                return refused(fileReadProblem(code, reason));
            // Any failure of the first file leads here, not just a missing one. If this one fails
            // too, its code is the one reported.
            code = portal->readTextFile(descriptor.legacyPath, text, &reason);
            if (code != 0)
                return refused(fileReadProblem(code, reason));
        }
        empty = text.isEmpty();
        QTextStream stream(&text, QIODevice::ReadOnly);
        read = descriptor.readText(stream);
    } else {
        QString path = descriptor.path;
        // Unlike the system branch, the legacy file is taken only when the main one does not
        // exist. A file that exists but cannot be opened is reported, not passed over.
        if (!QFileInfo::exists(path) && !descriptor.legacyPath.isNull())
            path = descriptor.legacyPath;
        QFile file(path);
        if (!file.exists())
            return refused(fileReadProblem(FileSystemError::NotFound, QString()));
        if (!file.open(QIODevice::ReadOnly))
            return refused(fileReadProblem(FileSystemError::OpenFailed, file.errorString()));
        empty = file.size() == 0;
        QTextStream stream(&file);
        // The same codec as writeConfigFile() uses for local files, so that non-ASCII text
        // survives a write and a read.
        stream.setCodec(QTextCodec::codecForLocale());
        read = descriptor.readText(stream);
    }
    if (!read) {
        // Emptiness was noted before parsing for this choice of message alone; readText() refuses
        // both kinds of file.
        return refused(empty ? tr("The file is empty.")
                             : tr("It is not a configuration file: its first line is not \"%1\".")
                                   .arg(ConfigFileDescriptor::firstLine()));
    }
    applyConfigFile(descriptor);
    return true;
}

// Takes the version and category from the parsed sections, passes the entries on, then applies
// overrides, upgrades and notifications. Entries arrive in map order, sorted by section and key,
// not in the order of the file.
void KyrConfig::applyConfigFile(ConfigFileDescriptor &descriptor)
{
    const auto versionSection = descriptor.sections.constFind(ConfigFileDescriptor::versionSection());
    if (versionSection != descriptor.sections.constEnd()) {
        // Without a version section the version stays at the 0 set by readText(); a version text
        // that is no number gives 0 too.
        descriptor.version = ConfigFileDescriptor::readNumber(versionSection->value(QStringLiteral("version")));
        // The type entry counts only while the category is open (all). A descriptor already meant
        // as user or system keeps its category whatever the file says.
        if (descriptor.category == AllConfigCategory && versionSection->contains(QStringLiteral("type")))
            descriptor.category = ConfigFileDescriptor::categoryFromTypeText(versionSection->value(QStringLiteral("type")));
    }
    // Must be set before the entries are dispatched, because unrecognised() tests it. The list is
    // emptied too, so it holds the entries of one file, the last one applied.
    m_applyingVersion = descriptor.version;
    m_unrecognisedEntries.clear();

    ArgParser *parser = ArgParser::instance();
    if (descriptor.version > ConfigVersion && !(parser && parser->isCleanConfig())) {
        const QString host = Portal::isRemoteActive() && Portal::instance()
            ? QStringLiteral(" on host %1").arg(Portal::instance()->hostName())
            : QString();
        qWarning("%s", qPrintable(tr("Warning: Configuration file \"%1\"%2 was written by a newer version of %3.")
                                      .arg(descriptor.path, host, QStringLiteral("Tavik Corveth"))));
    }
    // Keeps the highest version met: after files of versions 59 and 61, in either order, it is at
    // least 61. fillConfigDescriptor() goes by this number when it decides whether to keep unknown
    // sections.
    if (m_inMemoryDescriptor.version < descriptor.version)
        m_inMemoryDescriptor.version = descriptor.version;

    for (auto s = descriptor.sections.constBegin(); s != descriptor.sections.constEnd(); ++s) {
        // A copy, so that the removal below leaves the descriptor's sections as read.
        ConfigSection entries = s.value();
        // Detection outranks a stored type: with "auto detect" on, "type" is neither dispatched
        // nor copied to the in-memory descriptor.
        if (s.key() == QLatin1String("mpi") && entries.contains(QStringLiteral("auto detect"))
            && isYesText(entries.value(QStringLiteral("auto detect"))))
            entries.remove(QStringLiteral("type"));
        for (auto k = entries.constBegin(); k != entries.constEnd(); ++k) {
            dispatchConfigEntry(descriptor, s.key(), k.key(), k.value());
            // The in-memory descriptor gathers the entries of all files applied; a repeated key
            // takes the later file's value.
            m_inMemoryDescriptor.setValue(s.key(), k.key(), k.value());
        }
    }

    // After the entries, so that the environment wins over the file. It runs again for the next
    // file, which could otherwise undo the override. Notification comes last, when the settings
    // are complete.
    applyEnvironmentOverrides();
    upgradeFromVersion(descriptor);
    notifyOfEverything();
}

void KyrConfig::applyEnvironmentOverrides()
{
    const StringMap variables = farEnvironment(environmentOverrideNames());
    const QString mpiEnvironment = variables.value(QStringLiteral("MPI_ENVIRONMENT"));
    if (!mpiEnvironment.isEmpty()) {
        Portal *portal = Portal::instance();
        SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
        const Maybe<QStringList> names = launch ? launch->getMPIVersionList() : Maybe<QStringList>();
        if (!names.isValid())
            return;
        // An exact, case-sensitive match; an unknown name leaves the configured implementation in
        // place.
        if (names.value().contains(mpiEnvironment)) {
            // Stored without an announcement of its own; the cached
            // description belonged to the previous name.
            PersistentLaunchConfig::setMpiName(mpiEnvironment);
            m_mpiVersionInfo = MPIVersionInfo();
        } else {
            qWarning("The MPI_ENVIRONMENT environment variable specifies an unknown MPI implementation: %s",
                     mpiEnvironment.toLocal8Bit().constData());
        }
    }
    const QString threads = variables.value(QStringLiteral("OMP_NUM_THREADS"));
    if (!threads.isEmpty()) {
        bool ok = false;
        // The whole text must be one decimal number: "8" gives 8, while "4,2" or "0x8" clears `ok`
        // and the configured count stays.
        const int count = threads.toInt(&ok, 10);
        if (ok)
            m_numOpenMPThreads = count;
    }
}

// An empty key means that the whole block is unknown. For files of version 60 or later nothing is
// recorded or warned about; a file without a version counts as 0 and does get the warnings.
void KyrConfig::unrecognised(QString block, QString key, QString value)
{
    Q_UNUSED(value)
    if (m_applyingVersion >= 60)
        return;
    m_unrecognisedEntries.append({block, key});
    if (!key.isEmpty())
        qWarning("%s", qPrintable(tr("Warning: Configuration key \"%1\" in block \"%2\" is not recognised.").arg(key, block)));
    else
        qWarning("%s", qPrintable(tr("Warning: Configuration block \"%1\" is not recognised.").arg(block)));
}
