#pragma once

// Snapshots of what a file-information query tells about a path on one
// side of a portal, and of a directory with its entries. They cross the
// portal in their map forms: QVariantMaps keyed by lower-case words.

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QFileInfo;

class RemoteFileInfo
{
public:
    RemoteFileInfo() = default;
    // From a query on this side. absolutePath is filled only when path is
    // not empty; permissions come from a QFile on absoluteFilePath.
    explicit RemoteFileInfo(const QFileInfo &info);
    // From a map form; a missing key gives the field's default, keys not
    // known here are ignored.
    explicit RemoteFileInfo(const QVariantMap &map);

    // All 24 keys; "permissions" is stored as a 64-bit integer.
    QVariantMap toMap() const;

    bool operator==(const RemoteFileInfo &other) const;
    bool operator!=(const RemoteFileInfo &other) const { return !(*this == other); }

    // Fields in their map order of declaration; the comment is the key.
    QString fileName;             // "file name"
    bool isFile = false;          // "is file"
    bool isDir = false;           // "is dir"
    bool isExecutable = false;    // "is executable"
    QString filePath;             // "file path"
    QString path;                 // "path"
    QString absoluteFilePath;     // "absolute file path"
    QString absolutePath;         // "absolute path"
    QString canonicalFilePath;    // "canonical file path"
    QString canonicalPath;        // "canonical path"
    QString symLinkTarget;        // "symlink target"
    bool isReadable = false;      // "is readable"
    bool isWritable = false;      // "is writable"
    QDateTime created;            // "created"
    QDateTime lastModified;       // "last modified"
    QDateTime lastRead;           // "last accessed"
    QDateTime metadataChangeTime; // "metadata change time"
    bool exists = false;          // "exists"
    QString suffix;               // "suffix"
    bool isRelative = false;      // "is relative"
    qint64 size = 0;              // "size"
    bool isSymLink = false;       // "is link"
    bool isHidden = false;        // "is hidden"
    qint32 permissions = 0;       // "permissions"

protected:
    void fillFromMap(const QVariantMap &map);
    void writeToMap(QVariantMap &map) const;
};

class RemoteDirectoryInfo : public RemoteFileInfo
{
public:
    RemoteDirectoryInfo() = default;
    // The directory itself, then every entry that a QDir on its filePath
    // lists (all entries and hidden ones, "." and ".." included, sorted by
    // name ignoring case), in that order.
    explicit RemoteDirectoryInfo(const QFileInfo &directory);
    // The directory's own keys, then "contents": a map from the decimal
    // index of each entry to the entry's map. n keys give n entries, read
    // by index; a missing index gives a default entry.
    explicit RemoteDirectoryInfo(const QVariantMap &map);

    QVariantMap toMap() const;

    // Entries whose fileName ends with "." + suffix (case-sensitive).
    QList<RemoteFileInfo> entriesWithSuffix(const QString &suffix) const;
    static QStringList absoluteFilePaths(const QList<RemoteFileInfo> &entries);

    bool operator==(const RemoteDirectoryInfo &other) const
    {
        return RemoteFileInfo::operator==(other) && contents == other.contents;
    }
    bool operator!=(const RemoteDirectoryInfo &other) const { return !(*this == other); }

    QList<RemoteFileInfo> contents; // "contents"
};

// Writes toMap() in the QVariantMap stream form; reading reads such a map
// and replaces the value with one built from it. A stream that fails leaves
// the value unchanged.
QDataStream &operator<<(QDataStream &stream, const RemoteDirectoryInfo &info);
QDataStream &operator>>(QDataStream &stream, RemoteDirectoryInfo &info);

Q_DECLARE_METATYPE(RemoteFileInfo)
Q_DECLARE_METATYPE(RemoteDirectoryInfo)
