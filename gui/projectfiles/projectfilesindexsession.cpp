// The project files index's element "sources" in session documents: the
// user's choices in every session, and in the automatic session also the
// results of earlier background steps (tagged files, expanded source
// directories, debug-path pairs and paths not found).

#include "gui/projectfiles/projectfilesindex.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

QString sessionYesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Any value other than yes, in whatever case, counts as no.
bool sessionIsYes(const QString &value)
{
    return value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// Keeps the first of equal entries and the order of the rest. The order matters, because load
// compares such lists position by position.
QStringList sessionWithoutDuplicates(const QStringList &list)
{
    QStringList unique;
    for (const QString &text : list)
        if (!unique.contains(text))
            unique.append(text);
    return unique;
}

} // namespace

// Writes into an element that the caller has opened and will close. The attributes have to come
// first, since the stream writer accepts them only directly after the start of an element.
void ProjectFilesIndex::save(QXmlStreamWriter &writer, bool autoSession)
{
    writer.writeAttribute(QStringLiteral("recursive"), sessionYesNo(recursiveSourceDirs));
    writer.writeAttribute(QStringLiteral("auto-internal"), sessionYesNo(autoInternalDirs));
    for (const QString &dir : qAsConst(sourceDirs))
        writer.writeTextElement(QStringLiteral("directory"), dir);
    for (const QString &file : qAsConst(manualFiles))
        writer.writeTextElement(QStringLiteral("manualfile"), file);
    // Written even when the choice is automatic; load then ignores these entries.
    for (const QString &dir : qAsConst(internalDirs))
        writer.writeTextElement(QStringLiteral("internal"), dir);
    if (!autoSession)
        return;
    for (const QString &file : qAsConst(taggedFiles))
        writer.writeTextElement(QStringLiteral("tagged"), file);
    writeSessionCache(writer);
}

// Stores expanded directories, path pairs and missing paths in an element of their own. Its
// directory entries are therefore not mistaken for the chosen ones, as load looks only at direct
// children.
void ProjectFilesIndex::writeSessionCache(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("cache"));
    for (const QString &dir : expandedSourceDirs)
        writer.writeTextElement(QStringLiteral("directory"), dir);
    QStringList debugPaths = localPathByDebugPath.keys();
    // Gives the pairs a fixed order, whatever order the container returns its keys in.
    std::sort(debugPaths.begin(), debugPaths.end());
    for (const QString &debugPath : qAsConst(debugPaths)) {
        writer.writeStartElement(QStringLiteral("file"));
        writer.writeTextElement(QStringLiteral("canonical"), debugPath);
        writer.writeTextElement(QStringLiteral("absolute"), localPathByDebugPath.value(debugPath));
        writer.writeEndElement();
    }
    for (const QString &path : cachedMissingPaths)
        writer.writeTextElement(QStringLiteral("missing"), path);
    writer.writeEndElement();
}

// Reads back what writeSessionCache wrote. Directories and pairs go to the caller's variables,
// missing paths straight into cachedMissingPaths, which load has emptied beforehand. Unknown
// elements are skipped.
void ProjectFilesIndex::readSessionCache(const QDomElement &cache, QMap<QString, QString> &pairs, bool &changed,
                                         QStringList &expanded)
{
    for (QDomElement child = cache.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("directory")) {
            expanded.append(child.text());
            changed = true;
        } else if (tag == QLatin1String("file")) {
            const QDomElement canonical = child.firstChildElement(QStringLiteral("canonical"));
            const QDomElement absolute = child.firstChildElement(QStringLiteral("absolute"));
            // Half a pair is useless and is dropped. Pairs do not set the changed flag, unlike
            // directories and missing paths.
            if (!canonical.isNull() && !absolute.isNull())
                pairs.insert(canonical.text(), absolute.text());
        } else if (tag == QLatin1String("missing")) {
            cachedMissingPaths.append(child.text());
            changed = true;
        }
    }
    cachedMissingPaths = sessionWithoutDuplicates(cachedMissingPaths);
}

// Applies a saved session. Everything is first collected in local variables and then compared with
// the present state, so that only real changes set the flags. The return value is true in every
// case.
bool ProjectFilesIndex::load(const QDomElement &element, bool autoSession)
{
    // Copied before the automatic session clears the member, because it may be needed below to
    // extend the saved expansion.
    const QStringList previousExpansion = expandedSourceDirs;
    if (autoSession) {
        expandedSourceDirs.clear();
        cachedMissingPaths.clear();
        taggedFiles.clear();
    }
    bool filesChanged = false;
    bool internalChanged = false;
    const bool previousRecursive = recursiveSourceDirs;
    // A session without this attribute leaves the present setting alone.
    if (element.hasAttribute(QStringLiteral("recursive"))) {
        const bool recursive = sessionIsYes(element.attribute(QStringLiteral("recursive")));
        if (recursive != recursiveSourceDirs) {
            recursiveSourceDirs = recursive;
            filesChanged = true;
        }
    }
    QStringList dirs;
    QStringList expanded;
    QSet<QString> internal;
    QStringList manual;
    QMap<QString, QString> pairs;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("directory"))
            dirs.append(child.text());
        else if (tag == QLatin1String("internal"))
            internal.insert(child.text());
        else if (tag == QLatin1String("manualfile")) {
            if (!manual.contains(child.text()))
                manual.append(child.text());
        } else if (tag == QLatin1String("tagged") && autoSession)
            taggedFiles.insert(child.text());
        else if (tag == QLatin1String("cache") && autoSession)
            readSessionCache(child, pairs, filesChanged, expanded);
    }
    // Kept apart from the live mapping in localPathByDebugPath, which this assignment does not
    // touch.
    if (autoSession)
        cachedLocalPathByDebugPath = pairs;

    // The session's directories join the command line's, which are always
    // there.
    const QStringList sessionDirs = sessionWithoutDuplicates(dirs);
    // Kept for the test below that decides whether a session of the user needs a new listing.
    const QStringList previousDirs = sourceDirs;
    dirs = sessionWithoutDuplicates(dirs + defaultSourceDirs);
    if (dirs != sourceDirs) {
        sourceDirs = dirs;
        filesChanged = true;
    }
    // An expansion stands for a listing of the directories it was made
    // from. The automatic session's cache was made from that session's
    // directories; the expansion in place, from the directories before this
    // load. When the directories now differ from those, list them again:
    // until then both expansions are searched.
    bool listAgain = false;
    if (autoSession) {
        expanded = sessionWithoutDuplicates(expanded);
        // True if the command line adds nothing to the session's directories. With the session's a
        // and the default b, the list becomes a, b and differs from a alone, so both expansions
        // are joined and a new listing is requested; with the default a, the saved expansion is
        // used as it is.
        if (sourceDirs == sessionDirs) {
            expandedSourceDirs = expanded;
        } else {
            expandedSourceDirs = sessionWithoutDuplicates(previousExpansion + expanded);
            listAgain = true;
        }
    } else if (sourceDirs != previousDirs || recursiveSourceDirs != previousRecursive) {
        listAgain = true;
    }
    // Compared as sets, so a different order alone is no change.
    if (QSet<QString>(manual.cbegin(), manual.cend()) != QSet<QString>(manualFiles.cbegin(), manualFiles.cend())) {
        manualFiles.clear();
        for (const QString &path : qAsConst(manual)) {
            // A hand-added file has no separate debug path, so its local path serves as both.
            addPathMapping(path, path);
            if (!manualFiles.contains(path))
                manualFiles.append(path);
        }
        filesChanged = true;
    }
    if (element.hasAttribute(QStringLiteral("auto-internal"))) {
        const bool autoInternal = sessionIsYes(element.attribute(QStringLiteral("auto-internal")));
        if (autoInternal != autoInternalDirs) {
            autoInternalDirs = autoInternal;
            internalChanged = true;
        }
    }
    // Has to follow the attribute above, which decides whether the saved directories count; with
    // automatic choice they come from detection.
    if (!autoInternalDirs && internal != internalDirs) {
        internalDirs = internal;
        internalChanged = true;
    }
    // The search that follows is the loader's to schedule.
    if (listAgain && !relistSourceDirs())
        expandedSourceDirs = sourceDirs;
    // For the automatic session, neither the search nor the tree rebuild is started here, whatever
    // the two flags say.
    if (!autoSession) {
        if (filesChanged)
            scheduleSearchForFilesTask(true);
        if (internalChanged) {
            rebuildTreeModel();
            emit internalDirsChanged();
        }
    }
    return true;
}
