/*
 * Converts index entries to and from their stream form, prints and hashes them, and maps their
 * kinds to words and back. One word table feeds both directions: streams carry the display text of
 * a kind, and reading lower-cases it to find the number again. The rest translates focus modes and
 * steps through directories, creating them on request.
 */
#include "protocol/indexentry.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

namespace {

// A word's position is its IndexEntry::Type value ("class" at index 3 is Class), so the order must
// follow the enum. Words must be lower case, because typeFromString lower-cases its input before
// the lookup.
const char *const typeWords[] = {
    "file",     "function",  "subroutine", "class",  "struct",
    "type",     "enum",      "typedef",    "program", "label",
    "module",   "namespace", "macro",      "variable", "member",
    "property", "import",    "debugger expression", "unknown",
};
const int typeCount = int(sizeof typeWords / sizeof typeWords[0]);

struct TypeTables
{
    QMap<QString, int> fromWord;
    QMap<int, QString> toDisplay;
};

// Capitalizes each word: "debugger expression" becomes "Debugger Expression". Skipping empty parts
// guarantees that every part has a first character.
QString displayText(const QString &word)
{
    QStringList parts = word.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        part = part.toLower();
        part[0] = part.at(0).toTitleCase();
    }
    return parts.join(QLatin1Char(' '));
}

const TypeTables &typeTables()
{
    // Built once, on first use, and kept for the life of the process.
    static const TypeTables tables = [] {
        TypeTables t;
        for (int i = 0; i < typeCount; ++i)
            t.fromWord.insert(QString::fromLatin1(typeWords[i]), i);
        for (auto it = t.fromWord.cbegin(); it != t.fromWord.cend(); ++it)
            t.toDisplay.insert(it.value(), displayText(it.key()));
        return t;
    }();
    return tables;
}

} // namespace

IndexEntry::Type IndexEntry::typeFromString(const QString &text)
{
    const int value = typeTables().fromWord.value(text.toLower(), int(Unknown));
    // The word "unknown" itself also ends up here and is logged like an unmatched one.
    if (value == Unknown)
        qDebug().noquote() << "IndexEntry::typeFromString: Unknown type string:" << text;
    return Type(value);
}

QString IndexEntry::typeToString(Type type)
{
    return typeTables().toDisplay.value(int(type));
}

uint qHash(const IndexEntry &entry, uint seed)
{
    // Uses the same four fields as operator==, so equal entries get equal hashes.
    return qHash(entry.label) ^ qHash(entry.name) ^ uint(entry.line) ^ uint(entry.type) ^ seed;
}

QDataStream &operator<<(QDataStream &stream, const IndexEntry &entry)
{
    // The kind is written as text, so stored data depends on the words in the table and not on the
    // enum's numbers. A value outside the table is written as a null string and reads back as
    // Unknown.
    return stream << entry.name << entry.label << entry.line
                  << IndexEntry::typeToString(entry.type);
}

QDataStream &operator>>(QDataStream &stream, IndexEntry &entry)
{
    QString name;
    QString label;
    qint32 line = 0;
    QString typeText;
    // Reads into locals first, so that entry is changed only after all four fields have arrived.
    stream >> name >> label >> line >> typeText;
    // A truncated stream leaves the entry as it was.
    if (stream.status() != QDataStream::Ok)
        return stream;
    entry.name = name;
    entry.label = label;
    entry.line = line;
    entry.type = IndexEntry::typeFromString(typeText);
    if (entry.type == IndexEntry::Unknown)
        qDebug().nospace() << "operator>>(QDataStream&, IndexEntry&)" << "   occuring in "
                           << entry;
    return stream;
}

QDebug operator<<(QDebug debug, const IndexEntry &entry)
{
    // Restores the caller's spacing and quoting settings on return.
    QDebugStateSaver saver(debug);
    debug.nospace();
    // The kind is not tested, so an entry with only a kind set prints as empty too.
    if (entry.name.isEmpty() && entry.label.isEmpty() && entry.line == 0) {
        debug.noquote() << "IndexEntry()";
        return debug;
    }
    debug.noquote() << "IndexEntry(";
    debug.quote() << entry.label;
    debug.noquote() << ",";
    debug.quote() << entry.name;
    debug.noquote() << "," << entry.line << ",";
    debug.quote() << IndexEntry::typeToString(entry.type);
    debug.noquote() << ")";
    return debug;
}

void registerIndexEntryType()
{
    static QBasicMutex mutex;
    static bool registered = false;
    // The flag is read and set under the lock, so a second thread returns only after the
    // registration is complete.
    QMutexLocker locker(&mutex);
    if (registered)
        return;
    qRegisterMetaType<IndexEntry>("IndexEntry");
    qRegisterMetaTypeStreamOperators<IndexEntry>("IndexEntry");
    registered = true;
}

// Matching is case-sensitive. The -1 for other words maps to "unknown" in focusModeToString, which
// in turn reads back as -1.
int focusModeFromString(const QString &text)
{
    if (text == QLatin1String("group"))
        return 0;
    if (text == QLatin1String("process"))
        return 1;
    if (text == QLatin1String("thread"))
        return 2;
    return -1;
}

QString focusModeToString(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("group");
    case 1:
        return QStringLiteral("process");
    case 2:
        return QStringLiteral("thread");
    default:
        return QStringLiteral("unknown");
    }
}

DirPath::DirPath(const QString &path)
    : m_dir(path.isEmpty() ? QDir::homePath() : path), m_createMissing(false)
{
}

DirPath::DirPath(const QDir &dir, bool createMissing)
    : m_dir(dir), m_createMissing(createMissing)
{
    // The result of mkpath() is not kept; after a failure exists() reports false.
    if (createMissing && !dir.exists())
        QDir().mkpath(dir.path());
}

DirPath DirPath::child(const QString &name) const
{
    QDir dir = m_dir;
    // mkdir() creates a single level, so a name such as "a/b" needs "a" to exist already.
    if (m_createMissing && !dir.exists(name))
        dir.mkdir(name);
    // A failed cd() leaves dir unchanged, which is why the result then names this directory.
    dir.cd(name);
    // The NoCreate constructor passes the flag on to later child() calls without another attempt
    // to create the path.
    return DirPath(dir, m_createMissing, NoCreate());
}
