#include "gui/projectfiles/projectfilesindex.h"

#include "gui/maingui.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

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
        addSourceFile(debugPath);
    }
    return found;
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
    addSourceFile(debugPath);
}

void ProjectFilesIndex::clear(int mode)
{
    Q_UNUSED(mode);
    mFiles.clear();
    mLocalPaths.clear();
    emit filesChanged();
}

#include "moc_projectfilesindex.cpp"
