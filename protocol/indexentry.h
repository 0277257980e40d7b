#pragma once

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMetaType>
#include <QString>

// One entry of the source index: a file, or a symbol the tag indexer found in
// the user's sources, with its kind.
class IndexEntry
{
public:
    enum Type : int {
        File = 0,
        Function = 1,
        Subroutine = 2,
        Class = 3,
        Struct = 4,
        TypeName = 5, // the kind word "type"
        Enum = 6,
        Typedef = 7,
        Program = 8,
        Label = 9,
        Module = 10,
        Namespace = 11,
        Macro = 12,
        Variable = 13,
        Member = 14,
        Property = 15,
        Import = 16,
        DebuggerExpression = 17,
        Unknown = 18
    };

    IndexEntry() = default;
    IndexEntry(const QString &name, const QString &label, int line, Type type)
        : name(name), label(label), line(line), type(type) {}

    // The kind of a word ("function", "Debugger Expression" ...), matched
    // without regard to case; Unknown for any other text.
    static Type typeFromString(const QString &text);
    // The display text of a kind ("Debugger Expression"); a null string for
    // a value outside the table.
    static QString typeToString(Type type);

    bool operator==(const IndexEntry &other) const
    {
        return name == other.name && label == other.label && line == other.line
               && type == other.type;
    }
    bool operator!=(const IndexEntry &other) const { return !(*this == other); }

    QString name;  // the file's path, or the symbol's name
    QString label; // what views show (a function's name with its signature)
    qint32 line = 0;
    Type type = File;
};

Q_DECLARE_METATYPE(IndexEntry)

uint qHash(const IndexEntry &entry, uint seed = 0);

QDataStream &operator<<(QDataStream &stream, const IndexEntry &entry);
QDataStream &operator>>(QDataStream &stream, IndexEntry &entry);
QDebug operator<<(QDebug debug, const IndexEntry &entry);

// Registers IndexEntry with the meta-type system under "IndexEntry", with its
// stream operators. Later calls do nothing.
void registerIndexEntryType();

// The focus modes of the debugger: 0 "group", 1 "process", 2 "thread".
// An unknown word gives -1; an unknown mode gives "unknown".
int focusModeFromString(const QString &text);
QString focusModeToString(int mode);

// Walks down from a directory to subdirectories by name, optionally creating
// what is missing.
class DirPath
{
public:
    // The directory at path, or the home directory when path is empty.
    explicit DirPath(const QString &path);
    // With createMissing, a missing directory is created with its parents.
    DirPath(const QDir &dir, bool createMissing);
    // Stores both without creating anything.
    struct NoCreate {};
    DirPath(const QDir &dir, bool createMissing, NoCreate)
        : m_dir(dir), m_createMissing(createMissing) {}

    // The subdirectory `name`, created first when createMissing is set. When
    // it neither exists nor was created, the result names this directory.
    DirPath child(const QString &name) const;

    bool exists() const { return m_dir.exists(); }
    QString path() const { return m_dir.path(); }
    bool createMissing() const { return m_createMissing; }

private:
    QDir m_dir;
    bool m_createMissing = false;
};
