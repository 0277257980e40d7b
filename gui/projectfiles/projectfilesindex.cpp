#include "gui/projectfiles/projectfilesindex.h"

#include "gui/maingui.h"
#include "portal/portal.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringListModel>
#include <QWidget>

#include <algorithm>

namespace {

QCompleter *caseInsensitiveCompleter(QStringList names, QWidget *widget)
{
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    auto *completer = new QCompleter(widget);
    completer->setModel(new QStringListModel(names, completer));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    return completer;
}

} // namespace

ProjectFilesIndex::ProjectFilesIndex(MainGUI *gui, const QStringList &sourceDirectories)
    : QObject(gui), mSourceDirectories(sourceDirectories)
{
    setObjectName(QStringLiteral("ProjectFilesIndex"));
}

ProjectFilesIndex::~ProjectFilesIndex() = default;

Position ProjectFilesIndex::findFunctionDefinition(const QString &name, int flag)
{
    // The tags come with the index's background tasks; until a tags index
    // has been read no definition is known.
    Q_UNUSED(name);
    Q_UNUSED(flag);
    return Position();
}

QString ProjectFilesIndex::findLocalPath(const QString &debugPath, bool addToIndex, bool searchSourceDirectories)
{
    if (debugPath.isEmpty())
        return QString();
    const auto known = mLocalPaths.constFind(debugPath);
    if (known != mLocalPaths.constEnd())
        return known.value();
    QString found;
    if (QFileInfo(debugPath).isFile()) {
        found = debugPath;
    } else if (searchSourceDirectories) {
        const QString name = QFileInfo(debugPath).fileName();
        for (const QString &directory : qAsConst(mSourceDirectories)) {
            const QString candidate = QDir(directory).filePath(name);
            if (!name.isEmpty() && QFileInfo(candidate).isFile()) {
                found = candidate;
                break;
            }
        }
    }
    if (!found.isEmpty() && addToIndex) {
        mLocalPaths.insert(debugPath, found);
        mDebugPaths.insert(found, debugPath);
        addSourceFile(debugPath);
    }
    return found;
}

bool ProjectFilesIndex::isApplicationCode(const QString &path) const
{
    if (path.isEmpty())
        return false;
    if (mFiles.contains(path) || mDebugPaths.contains(path))
        return true;
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (const QString &directory : qAsConst(mSourceDirectories)) {
        const QString root = QDir::cleanPath(QDir::fromNativeSeparators(directory));
        if (root.isEmpty())
            continue;
        if (cleaned == root)
            return true;
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (cleaned.startsWith(prefix))
            return true;
    }
    return false;
}

void ProjectFilesIndex::setEntryPointLocalPaths(const QStringList &paths)
{
    mEntryPointLocalPaths.clear();
    for (const QString &path : paths)
        if (!mEntryPointLocalPaths.contains(path))
            mEntryPointLocalPaths << path;
}

QStringList ProjectFilesIndex::allLocalPaths() const
{
    QStringList paths;
    QSet<QString> seen;
    for (const QString &path : mLocalPaths) {
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    return paths;
}

QString ProjectFilesIndex::canonicalDebugPath(const QString &debugPath) const
{
    return QDir::cleanPath(debugPath);
}

QString ProjectFilesIndex::localPathOrDebugPath(const QString &debugPath, bool useFileSystem)
{
    const QString local = findLocalPath(debugPath, false, useFileSystem);
    return local.isEmpty() ? canonicalDebugPath(debugPath) : local;
}

QString ProjectFilesIndex::debugPathForLocalPath(const QString &localPath) const
{
    return mDebugPaths.value(localPath);
}

QStringList ProjectFilesIndex::fileNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const QString &path : mFiles) {
        const QString name = QFileInfo(path).fileName();
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

QStringList ProjectFilesIndex::functionNames() const
{
    return QStringList(mFunctionNames.cbegin(), mFunctionNames.cend());
}

QCompleter *ProjectFilesIndex::fileCompleter(QWidget *widget) const
{
    return caseInsensitiveCompleter(fileNames(), widget);
}

QCompleter *ProjectFilesIndex::functionCompleter(QWidget *widget) const
{
    return caseInsensitiveCompleter(functionNames(), widget);
}

bool ProjectFilesIndex::loadFileLines(const QString &localPath)
{
    if (mFileLines.contains(localPath))
        return true;
    Portal *portal = Portal::activePortal();
    QString text;
    if (localPath.isEmpty() || !portal || portal->readTextFile(localPath, text) != 0)
        return false;
    mFileLines.insert(localPath, text.split(QLatin1Char('\n')));
    return true;
}

void ProjectFilesIndex::addSourceFile(const QString &path)
{
    if (path.isEmpty() || mFiles.contains(path))
        return;
    mFiles.append(path);
    emit filesChanged();
}

void ProjectFilesIndex::addSourceFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        addSourceFile(path);
}

void ProjectFilesIndex::addMissingFile(const QString &debugPath, const QString &localPath)
{
    mLocalPaths.insert(debugPath, localPath);
    mDebugPaths.insert(localPath, debugPath);
    addSourceFile(debugPath);
}

void ProjectFilesIndex::clear(int mode)
{
    Q_UNUSED(mode);
    mFiles.clear();
    mLocalPaths.clear();
    mDebugPaths.clear();
    mDefinitions.clear();
    mTagsByFile.clear();
    mFunctionNames.clear();
    emit filesChanged();
}

void ProjectFilesIndex::addTags(const QString &file, const QList<IndexEntry> &entries)
{
    mTagsByFile[file].append(entries);
    for (const IndexEntry &entry : entries) {
        if (entry.type == IndexEntry::Function || entry.type == IndexEntry::Subroutine) {
            mDefinitions[entry.name.toLower()].append(qMakePair(file, int(entry.line)));
            mFunctionNames.insert(entry.name);
        }
    }
}

Position ProjectFilesIndex::findFunctionDefinition(const QString &identifier) const
{
    const QList<QPair<QString, int>> places = mDefinitions.value(identifier.toLower());
    if (places.isEmpty())
        return Position();
    return Position(identifier, places.first().first, places.first().second, -1, 0);
}

QList<Position> ProjectFilesIndex::findFunctionDefinitions(QRegExp &pattern) const
{
    QList<Position> found;
    for (;;) {
        for (auto file = mTagsByFile.constBegin(); file != mTagsByFile.constEnd(); ++file) {
            for (const IndexEntry &entry : file.value()) {
                if (pattern.indexIn(entry.name) < 0 && pattern.indexIn(entry.label) < 0)
                    continue;
                const QString text = entry.label.isEmpty() ? entry.name : entry.label;
                found.append(Position(text, canonicalDebugPath(file.key()), int(entry.line), -1, 0));
            }
        }
        const QString text = pattern.pattern();
        const int separator = text.indexOf(QLatin1String("::"));
        if (!found.isEmpty() || separator < 0)
            return found;
        pattern.setPattern(text.mid(separator + 2));
    }
}

#include "moc_projectfilesindex.cpp"
