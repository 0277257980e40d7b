// The read side of the project files index: debugger paths to local files,
// paired header and source files, function definitions in the tags, the
// application-code and tool-suite tests, and the small queries other views
// read.

#include "gui/projectfiles/projectfilesindex.h"

#include "common/productpaths.h"
#include "common/sourcelanguage.h"
#include "common/tasks/progressobject.h"
#include "gui/projectfiles/projectfilestaskservice.h"
#include "config/kyrconfig.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"

#include <QThread>

namespace {

// Gives a default-constructed record when no portal is active, so callers need no null check of
// their own.
RemoteFileInfo lookupFileInfo(const QString &path)
{
    Portal *portal = Portal::activePortal();
    return portal ? portal->getFileInfo(path) : RemoteFileInfo();
}

// A missing portal, missing utilities and an invalid reply all end as a null string, which
// findLocalPath reads as "not found" and answers by going on to its next step.
QString lookupSearchForFile(const QString &debugPath, const QStringList &dirs)
{
    Portal *portal = Portal::activePortal();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return QString();
    const Maybe<QString> found = utils->searchForFile(debugPath, dirs);
    return found.isValid() ? found.value() : QString();
}

bool isFortranKind(int kind)
{
    return kind == FixedFormFortran || kind == FreeFormFortran || kind == FixedFormCoarrayFortran
           || kind == FreeFormCoarrayFortran;
}

// Keeps the candidates that pass; leaves the list alone when none would.
template <typename Keep>
void narrowCandidates(QStringList &candidates, Keep keep)
{
    QStringList kept;
    for (const QString &candidate : qAsConst(candidates))
        if (keep(candidate))
            kept.append(candidate);
    // A non-empty list never becomes empty here, which is why findCorrespondingFile can take
    // first() after any number of these filters.
    if (!kept.isEmpty())
        candidates = kept;
}

// Base 36 with the digits 0-9 and a-z.
QString lookupBase36(uint value)
{
    // For example, 71 is 1 * 36 + 35 and gives "1z".
    return QString::number(qulonglong(value), 36).toLower();
}

} // namespace

// Tries the argument first as a bare file name, then as a known debug path, and last by its file
// name part. An unknown path comes back unchanged, so the result alone does not tell whether the
// index knows the file.
QString ProjectFilesIndex::canonicalDebugPath(const QString &path) const
{
    const auto byName = debugPathByFileName.constFind(path);
    if (byName != debugPathByFileName.constEnd())
        return byName.value();
    if (localPathByDebugPath.contains(path))
        return path;
    // Sharing a file name is not enough, as files in different directories may do so; the stored
    // path is taken only if fileNamesEqual accepts it against the whole argument.
    const auto candidate = debugPathByFileName.constFind(PathString::fileNameOf(path));
    if (candidate != debugPathByFileName.constEnd() && PathString::fileNamesEqual(candidate.value(), path))
        return candidate.value();
    return path;
}

// Null for a local path that has no recorded debug path; findFunctionDefinition relies on that to
// fall back to the local path.
QString ProjectFilesIndex::debugPathForLocalPath(const QString &localPath) const
{
    return debugPathByLocalPath.value(localPath);
}

// Goes from cheap to costly: the recorded pairs, the cached pairs, the debug path itself on the
// source machine, then a search of the source and target directories. Each step runs only while
// the result is still null. With useFileSystem the call may block on the directory listing, and
// with addFound it may change the index. Returns null when nothing is found.
QString ProjectFilesIndex::findLocalPath(const QString &path, bool addFound, bool useFileSystem)
{
    // A progress object that is still held counts as outstanding, even if its task has finished,
    // because its result may not have been taken yet.
    const bool searchOutstanding = listSourceDirsProgress || searchForFilesProgress;
    // A path with a separator is never a bare file name of
    // debugPathByFileName, so a known debug path answers in one lookup.
    QString debugPath;
    QString found;
    const auto known = path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
                           ? localPathByDebugPath.constFind(path)
                           : localPathByDebugPath.constEnd();
    if (known != localPathByDebugPath.constEnd()) {
        debugPath = path;
        found = known.value();
    } else {
        debugPath = canonicalDebugPath(path);
        found = localPathByDebugPath.value(debugPath);
    }
    // The cached pairs come second so that a recorded pair wins over them.
    if (found.isNull())
        found = cachedLocalPathByDebugPath.value(debugPath);
    // Covers sources that still lie where the program was compiled. A relative debug path names no
    // definite place, so it skips this check.
    if (found.isNull() && useFileSystem && PathString(debugPath).isAbsolute()) {
        if (lookupFileInfo(debugPath).exists) {
            found = PathString::cleanPath(debugPath);
            if (addFound && !fileAutoAddDisabled && !reportedFiles.isEmpty())
                addFoundFile(debugPath, found);
        }
    }
    // With neither task outstanding, the answer from the maps stands and no directory search is
    // made.
    if (found.isNull() && useFileSystem && searchOutstanding) {
        // This copy has to be made before the wait below, which can lengthen expandedSourceDirs;
        // the difference between the two lists is what remains to be searched.
        const QStringList searched = expandedSourceDirs + targetDirs;
        found = lookupSearchForFile(debugPath, searched);
        if (found.isNull() && busyState) {
            waitForTask(ListSourceDirs);
            QStringList added = expandedSourceDirs + targetDirs;
            // If /a and /b were searched and the listing has since added /c, only /c is left for
            // the second search. With nothing added, that search is skipped.
            for (const QString &dir : searched)
                added.removeAll(dir);
            if (!added.isEmpty())
                found = lookupSearchForFile(debugPath, added);
        }
    }
    return found.isNull() ? QString() : found;
}

// Passes addFound as false, so asking never adds a file to the index. An unknown path comes back
// cleaned rather than null.
QString ProjectFilesIndex::localPathOrDebugPath(const QString &path, bool useFileSystem)
{
    const QString local = findLocalPath(path, false, useFileSystem);
    return local.isNull() ? PathString::cleanPath(path) : local;
}

QStringList ProjectFilesIndex::entryPointLocalPaths()
{
    QStringList paths;
    for (const QString &entry : qAsConst(entryPointFiles)) {
        const QString local = findLocalPath(entry, false, true);
        if (!paths.contains(local))
            paths.append(local);
    }
    return paths;
}

// Takes a debug path or a local path and returns the debug path of the paired file, or its local
// path if no debug path is recorded. The result is an empty string when there is no counterpart.
// Candidates share the base name, and successive filters thin them out while more than one is
// left.
QString ProjectFilesIndex::findCorrespondingFile(const QString &path)
{
    if (path.isEmpty())
        return QString("");
    // A recorded local path is used as it stands; anything else is resolved first, which may wait
    // for the directory listing.
    const QString own = debugPathByLocalPath.contains(path) ? path : findLocalPath(path, false, true);
    if (own.isEmpty())
        return QString("");
    const RemoteFileInfo info = lookupFileInfo(own);
    const QString suffix = info.suffix;
    const bool header = isHeaderFile(own);
    QStringList listed;
    Portal *portal = Portal::activePortal();
    if (PortalUtils *utils = portal ? portal->portalUtils() : nullptr) {
        const Maybe<QStringList> files =
            utils->filesInDir(info.absolutePath, PathString(info.absoluteFilePath).completeBaseName());
        if (files.isValid())
            listed = files.value();
    }
    QStringList candidates;
    // The counterpart must differ both in suffix and in being a header. From foo.cpp, a listed
    // foo.h stays, while foo.cpp itself and another non-header such as foo.c drop out.
    for (const QString &candidate : qAsConst(listed))
        if (PathString(candidate).suffix() != suffix && isHeaderFile(candidate) != header)
            candidates.append(candidate);
    const auto debugPathOf = [this](const QString &local) { return debugPathByLocalPath.value(local, local); };
    if (candidates.isEmpty())
        return QString("");
    // A sole candidate is returned whatever its language; the language filters only choose between
    // several.
    if (candidates.size() > 1) {
        narrowCandidates(candidates, [header](const QString &c) {
            const int kind = sourceLanguageOfFile(c, true);
            if (kind == AssemblerSource || kind == TextFile || kind == PythonSource || kind == JavaFamilySource)
                return false;
            // Seen from a header, a file of unknown language is a poor partner; seen from a source
            // file it may still be a header and is kept.
            return !(header && kind == UnknownSource);
        });
    }
    if (candidates.size() > 1) {
        const int ownKind = sourceLanguageOfFile(own, false);
        // An exact language match ends the search at once, and the listing order decides between
        // equal matches.
        if (ownKind != UnknownSource)
            for (const QString &candidate : qAsConst(candidates))
                if (sourceLanguageOfFile(candidate, false) == ownKind)
                    return debugPathOf(candidate);
        // Without an exact match, Fortran is still paired with Fortran of any form, and other
        // languages with each other.
        const bool fortran = isFortranKind(ownKind);
        narrowCandidates(candidates, [fortran](const QString &c) {
            return isFortranKind(sourceLanguageOfFile(c, false)) == fortran;
        });
    }
    // Files the index already holds are preferred to ones that merely lie in the same directory.
    if (candidates.size() > 1)
        narrowCandidates(candidates, [this](const QString &c) { return localFiles.contains(c); });
    return debugPathOf(candidates.first());
}

// Files are visited in path order and the first with a fitting tag wins. Only the newest tag of
// that name in each file is looked at. A default Position means that nothing was found.
Position ProjectFilesIndex::findFunctionDefinition(const QString &name, bool exactCase) const
{
    // The tag maps are keyed by lower-cased name, so the lookup ignores case and exactCase has to
    // compare the stored spelling afterwards.
    const QString key = name.toLower();
    for (auto file = tagsByFile.constBegin(); file != tagsByFile.constEnd(); ++file) {
        if (!localFiles.contains(file.key()))
            continue;
        const auto entry = file.value().constFind(key);
        if (entry == file.value().constEnd())
            continue;
        if (exactCase && entry.value().name != name)
            continue;
        const QString debugPath = debugPathForLocalPath(file.key());
        return Position(entry.value().name, debugPath.isNull() ? file.key() : debugPath, int(entry.value().line), -1,
                        0);
    }
    return Position();
}

// Matches names and labels, and collects every hit. When a round finds nothing, the pattern loses
// its text up to the first "::" and is tried again: "ns::Cls::run", then "Cls::run", then "run".
// The caller's pattern object is changed by this. The loop ends because each retry is shorter.
QList<Position> ProjectFilesIndex::findFunctionDefinitions(QRegExp &pattern) const
{
    QList<Position> found;
    for (;;) {
        for (auto file = tagsByFile.constBegin(); file != tagsByFile.constEnd(); ++file) {
            if (!localFiles.contains(file.key()))
                continue;
            for (auto entry = file.value().constBegin(); entry != file.value().constEnd(); ++entry) {
                const IndexEntry &tag = entry.value();
                if (pattern.indexIn(tag.name) < 0 && pattern.indexIn(tag.label) < 0)
                    continue;
                found.append(Position(tag.label, canonicalDebugPath(file.key()), int(tag.line), -1, 0));
            }
        }
        const QString text = pattern.pattern();
        const int separator = text.indexOf(QLatin1String("::"));
        if (!found.isEmpty() || separator < 0)
            return found;
        pattern.setPattern(text.mid(separator + 2));
    }
}

// Matches any part of a file name or tag label, ignoring case, so an empty text matches
// everything. File records come first, with line -1, in no fixed order since they pass through a
// set.
QList<IndexEntry> ProjectFilesIndex::findFilesOrFunctions(const QString &text) const
{
    QList<IndexEntry> matches;
    QSet<QString> paths;
    for (auto it = debugPathByFileName.constBegin(); it != debugPathByFileName.constEnd(); ++it) {
        if (!it.key().contains(text, Qt::CaseInsensitive))
            continue;
        // The cleaned spelling is used only if the debugger reported it; otherwise the stored one
        // stays, so that the path remains one the index knows.
        const QString cleaned = PathString::cleanPath(it.value());
        paths.insert(reportedFiles.contains(cleaned) ? cleaned : it.value());
    }
    for (const QString &path : qAsConst(paths))
        matches.append(IndexEntry(path, PathString::fileNameOf(path), -1, IndexEntry::File));
    for (auto file = tagsByFile.constBegin(); file != tagsByFile.constEnd(); ++file) {
        if (!localFiles.contains(file.key()))
            continue;
        QString debugPath;
        for (auto entry = file.value().constBegin(); entry != file.value().constEnd(); ++entry) {
            const IndexEntry &tag = entry.value();
            if (!tag.label.contains(text, Qt::CaseInsensitive))
                continue;
            // Worked out at the first matching tag and reused for the rest of the file, so files
            // without a match cost no path lookup.
            if (debugPath.isNull())
                debugPath = canonicalDebugPath(file.key());
            matches.append(IndexEntry(debugPath, tag.label, tag.line, tag.type));
        }
    }
    return matches;
}

bool ProjectFilesIndex::isApplicationCode(const QString &fileName, const QString &directory) const
{
    if (isPythonFile(fileName))
        return true;
    // The configured mode counts only while the directories are chosen automatically; a set chosen
    // by hand is not overridden by it.
    if (autoInternalDirs) {
        const KyrConfig *config = KyrConfig::instance();
        if (config && config->internalDirsMode() == All)
            return true;
    }
    if (directory.isEmpty())
        return false;
    // Membership is exact: having /src in the set does not make /src/util application code.
    return internalDirs.contains(PathString::cleanPath(directory));
}

bool ProjectFilesIndex::isApplicationFile(const QString &path) const
{
    if (path.isEmpty())
        return isApplicationCode(QString(), QString());
    const PathString file(path);
    // A relative path has no usable directory, so only the Python test or the All mode can make it
    // application code.
    if (file.isRelative())
        return isApplicationCode(path, QString());
    return isApplicationCode(file.fileName(), file.path());
}

// On another thread, paths are answered from the prepared table by exact spelling, so the set
// given to AnswersForOtherThreads must hold each path that thread will ask for.
bool ProjectFilesIndex::isExternalFile(const QString &reportedPath)
{
    if (externalForOtherThreads && QThread::currentThread() != thread()) {
        const auto answer = externalForOtherThreads->constFind(reportedPath);
        if (answer != externalForOtherThreads->constEnd())
            return answer.value();
    }
    // Without the file system this neither asks the portal nor waits for a task; the maps alone
    // answer.
    QString local = findLocalPath(reportedPath, false, false);
    if (local.isEmpty())
        local = reportedPath;
    return !isApplicationFile(local) && !isApplicationFile(reportedPath);
}

ProjectFilesIndex::AnswersForOtherThreads::AnswersForOtherThreads(ProjectFilesIndex *index,
                                                                  const QSet<QString> &reportedPaths)
    : m_index(index)
{
    if (!index)
        return;
    m_external.reserve(reportedPaths.size());
    for (const QString &path : reportedPaths)
        m_external.insert(path, index->isExternalFile(path));
    // Published last, so that other threads see only a completed table, and the table is not
    // changed afterwards.
    index->externalForOtherThreads = &m_external;
}

ProjectFilesIndex::AnswersForOtherThreads::~AnswersForOtherThreads()
{
    // The index may be gone already, or a later object may have put its own table in place, which
    // must then stay.
    if (m_index && m_index->externalForOtherThreads == &m_external)
        m_index->externalForOtherThreads = nullptr;
}

// True for files below the configuration directory, below the shared directory's .morvane folder,
// or named with the prefix "liborq-".
bool ProjectFilesIndex::isToolSuiteFile(const QString &path) const
{
    QString configDirectory;
    Portal *portal = Portal::instance();
    if (PortalUtils *utils = portal ? portal->portalUtils() : nullptr) {
        const Maybe<QString> reply = utils->configDir();
        if (reply.isValid())
            configDirectory = reply.value();
        else
            configDirectory = ProductPaths::instance()->userConfigDirectory();
    } else {
        configDirectory = ProductPaths::instance()->userConfigDirectory();
    }
    // An empty shared directory has to stay empty, because appending the folder name would defeat
    // the emptiness test below.
    QString shared = KyrConfig::instance() ? KyrConfig::instance()->sharedDirectory(true) : QString();
    if (!shared.isEmpty())
        shared = PathString(shared).filePath(QStringLiteral(".morvane"));
    // Comparing whole components keeps /opt/cfg from counting as a parent of /opt/cfg2.
    const QStringList components = PathString(path).splitPath();
    if (!configDirectory.isEmpty() && isComponentPrefix(components, PathString(configDirectory).splitPath()))
        return true;
    if (!shared.isEmpty() && isComponentPrefix(components, PathString(shared).splitPath()))
        return true;
    // No build directory is recorded in this build, so that test is off.
    return PathString::fileNameOf(path).startsWith(QLatin1String("liborq-"));
}

QStringList ProjectFilesIndex::indexedFiles() const
{
    return QStringList(localFiles.cbegin(), localFiles.cend());
}

QStringList ProjectFilesIndex::indexedFileDirectories() const
{
    QSet<QString> directories;
    for (const QString &path : localFiles)
        directories.insert(PathString(path).path());
    return QStringList(directories.cbegin(), directories.cend());
}

// Looks at internalDirs alone; a directory is not listed merely because isApplicationCode accepts
// its files as Python or through the All mode.
QStringList ProjectFilesIndex::applicationFileDirectories() const
{
    QSet<QString> directories;
    for (const QString &path : localFiles) {
        const QString directory = PathString(path).path();
        if (internalDirs.contains(directory))
            directories.insert(directory);
    }
    return QStringList(directories.cbegin(), directories.cend());
}

// One debug path can have several nodes. They belong to the file tree, so callers must not delete
// them.
QList<ProjectFilesNode *> ProjectFilesIndex::nodesForDebugPath(const QString &debugPath) const
{
    return nodesByDebugPath.values(debugPath);
}

bool ProjectFilesIndex::hasApplicationFiles() const
{
    return applicationHeadersNode->namedChildCount() > 0 || applicationSourcesNode->namedChildCount() > 0;
}

// The path is worked out once and then kept. Without a target it stays empty, and a failed attempt
// stores nothing, so a later call tries again.
QString ProjectFilesIndex::ensureTagsFilePath()
{
    if (!tagsFilePath.isEmpty() || targets.isEmpty())
        return tagsFilePath;
    Portal *portal = Portal::activePortal();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return QString();
    const Maybe<QString> reply = utils->ensureConfigDirectorySubdir(QStringLiteral("tags"));
    if (!reply.isValid() || reply.value().isEmpty())
        return QString();
    // The hash covers the full path, which keeps programs of the same file name in different
    // directories apart; a target /b/app hashing to 71 gives "app-1z". The fixed seed 0 keeps Qt's
    // per-process random seed out, so another run can find the same tags file.
    const QString &target = targets.first();
    const QString name =
        portal->getFileInfo(target).fileName + QLatin1Char('-') + lookupBase36(qHash(target, 0));
    tagsFilePath = PathString(reply.value()).filePath(name);
    return tagsFilePath;
}
