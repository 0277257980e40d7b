#include "portal/remotefileinfo.h"

#include "common/wirestream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString keyFileName = QStringLiteral("file name");
const QString keyIsFile = QStringLiteral("is file");
const QString keyIsDir = QStringLiteral("is dir");
const QString keyIsExecutable = QStringLiteral("is executable");
const QString keyFilePath = QStringLiteral("file path");
const QString keyPath = QStringLiteral("path");
const QString keyAbsoluteFilePath = QStringLiteral("absolute file path");
const QString keyAbsolutePath = QStringLiteral("absolute path");
const QString keyCanonicalFilePath = QStringLiteral("canonical file path");
const QString keyCanonicalPath = QStringLiteral("canonical path");
const QString keySymLinkTarget = QStringLiteral("symlink target");
const QString keyIsReadable = QStringLiteral("is readable");
const QString keyIsWritable = QStringLiteral("is writable");
const QString keyCreated = QStringLiteral("created");
const QString keyLastModified = QStringLiteral("last modified");
const QString keyLastAccessed = QStringLiteral("last accessed");
const QString keyMetadataChangeTime = QStringLiteral("metadata change time");
const QString keyExists = QStringLiteral("exists");
const QString keySuffix = QStringLiteral("suffix");
const QString keyIsRelative = QStringLiteral("is relative");
const QString keySize = QStringLiteral("size");
const QString keyIsLink = QStringLiteral("is link");
const QString keyIsHidden = QStringLiteral("is hidden");
const QString keyPermissions = QStringLiteral("permissions");
const QString keyContents = QStringLiteral("contents");

// A missing key keeps the null text rather than the empty one that
// QVariant().toString() would also give.
QString textValue(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QString() : it->toString();
}

} // namespace

RemoteFileInfo::RemoteFileInfo(const QFileInfo &info)
    : fileName(info.fileName()),
      isFile(info.isFile()),
      isDir(info.isDir()),
      isExecutable(info.isExecutable()),
      filePath(info.filePath()),
      path(info.path()),
      absoluteFilePath(info.absoluteFilePath()),
      canonicalFilePath(info.canonicalFilePath()),
      canonicalPath(info.canonicalPath()),
      symLinkTarget(info.symLinkTarget()),
      isReadable(info.isReadable()),
      isWritable(info.isWritable()),
      created(info.birthTime()),
      lastModified(info.lastModified()),
      lastRead(info.lastRead()),
      metadataChangeTime(info.metadataChangeTime()),
      exists(info.exists()),
      suffix(info.suffix()),
      isRelative(info.isRelative()),
      size(info.size()),
      isSymLink(info.isSymLink()),
      isHidden(info.isHidden()),
      permissions(qint32(QFile(info.absoluteFilePath()).permissions()))
{
    if (!path.isEmpty())
        absolutePath = info.absolutePath();
}

RemoteFileInfo::RemoteFileInfo(const QVariantMap &map)
{
    fillFromMap(map);
}

void RemoteFileInfo::fillFromMap(const QVariantMap &map)
{
    fileName = textValue(map, keyFileName);
    isFile = map.value(keyIsFile).toBool();
    isDir = map.value(keyIsDir).toBool();
    isExecutable = map.value(keyIsExecutable).toBool();
    filePath = textValue(map, keyFilePath);
    path = textValue(map, keyPath);
    absoluteFilePath = textValue(map, keyAbsoluteFilePath);
    absolutePath = textValue(map, keyAbsolutePath);
    canonicalFilePath = textValue(map, keyCanonicalFilePath);
    canonicalPath = textValue(map, keyCanonicalPath);
    symLinkTarget = textValue(map, keySymLinkTarget);
    isReadable = map.value(keyIsReadable).toBool();
    isWritable = map.value(keyIsWritable).toBool();
    created = map.value(keyCreated).toDateTime();
    lastModified = map.value(keyLastModified).toDateTime();
    lastRead = map.value(keyLastAccessed).toDateTime();
    metadataChangeTime = map.value(keyMetadataChangeTime).toDateTime();
    exists = map.value(keyExists).toBool();
    suffix = textValue(map, keySuffix);
    isRelative = map.value(keyIsRelative).toBool();
    size = map.value(keySize).toLongLong();
    isSymLink = map.value(keyIsLink).toBool();
    isHidden = map.value(keyIsHidden).toBool();
    permissions = map.value(keyPermissions).toInt();
}

void RemoteFileInfo::writeToMap(QVariantMap &map) const
{
    map.insert(keyFileName, fileName);
    map.insert(keyIsFile, isFile);
    map.insert(keyIsDir, isDir);
    map.insert(keyIsExecutable, isExecutable);
    map.insert(keyFilePath, filePath);
    map.insert(keyPath, path);
    map.insert(keyAbsoluteFilePath, absoluteFilePath);
    map.insert(keyAbsolutePath, absolutePath);
    map.insert(keyCanonicalFilePath, canonicalFilePath);
    map.insert(keyCanonicalPath, canonicalPath);
    map.insert(keySymLinkTarget, symLinkTarget);
    map.insert(keyIsReadable, isReadable);
    map.insert(keyIsWritable, isWritable);
    map.insert(keyCreated, created);
    map.insert(keyLastModified, lastModified);
    map.insert(keyLastAccessed, lastRead);
    map.insert(keyMetadataChangeTime, metadataChangeTime);
    map.insert(keyExists, exists);
    map.insert(keySuffix, suffix);
    map.insert(keyIsRelative, isRelative);
    map.insert(keySize, size);
    map.insert(keyIsLink, isSymLink);
    map.insert(keyIsHidden, isHidden);
    map.insert(keyPermissions, qint64(permissions));
}

QVariantMap RemoteFileInfo::toMap() const
{
    QVariantMap map;
    writeToMap(map);
    return map;
}

bool RemoteFileInfo::operator==(const RemoteFileInfo &other) const
{
    return fileName == other.fileName && isFile == other.isFile && isDir == other.isDir
        && isExecutable == other.isExecutable && filePath == other.filePath && path == other.path
        && absoluteFilePath == other.absoluteFilePath && absolutePath == other.absolutePath
        && canonicalFilePath == other.canonicalFilePath && canonicalPath == other.canonicalPath
        && symLinkTarget == other.symLinkTarget && isReadable == other.isReadable
        && isWritable == other.isWritable && created == other.created && lastModified == other.lastModified
        && lastRead == other.lastRead && metadataChangeTime == other.metadataChangeTime && exists == other.exists
        && suffix == other.suffix && isRelative == other.isRelative && size == other.size
        && isSymLink == other.isSymLink && isHidden == other.isHidden && permissions == other.permissions;
}

RemoteDirectoryInfo::RemoteDirectoryInfo(const QFileInfo &directory) : RemoteFileInfo(directory)
{
    const QDir dir(filePath, QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries | QDir::Hidden);
    const QFileInfoList entries = dir.entryInfoList();
    contents.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        contents.append(RemoteFileInfo(entry));
}

RemoteDirectoryInfo::RemoteDirectoryInfo(const QVariantMap &map) : RemoteFileInfo(map)
{
    const QVariantMap entries = map.value(keyContents).toMap();
    const int count = entries.size();
    contents.reserve(count);
    for (int i = 0; i < count; ++i)
        contents.append(RemoteFileInfo(entries.value(QString::number(i)).toMap()));
}

QVariantMap RemoteDirectoryInfo::toMap() const
{
    QVariantMap map;
    writeToMap(map);
    QVariantMap entries;
    for (int i = 0; i < contents.size(); ++i)
        entries.insert(QString::number(i), contents.at(i).toMap());
    map.insert(keyContents, entries);
    return map;
}

QList<RemoteFileInfo> RemoteDirectoryInfo::entriesWithSuffix(const QString &suffix) const
{
    const QString ending = QLatin1Char('.') + suffix;
    QList<RemoteFileInfo> result;
    for (const RemoteFileInfo &entry : contents) {
        if (entry.fileName.endsWith(ending, Qt::CaseSensitive))
            result.append(entry);
    }
    return result;
}

QStringList RemoteDirectoryInfo::absoluteFilePaths(const QList<RemoteFileInfo> &entries)
{
    QStringList paths;
    paths.reserve(entries.size());
    for (const RemoteFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath);
    return paths;
}

QDataStream &operator<<(QDataStream &stream, const RemoteDirectoryInfo &info)
{
    stream << info.toMap();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, RemoteDirectoryInfo &info)
{
    QVariantMap map;
    Wire::read(stream, map);
    if (stream.status() == QDataStream::Ok)
        info = RemoteDirectoryInfo(map);
    return stream;
}
