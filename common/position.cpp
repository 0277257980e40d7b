/*
 * Builds, compares, prints and hashes places in the debugged program. The member comparisons
 * differ in which fields they look at, but they leave the file to PathString::fileNamesEqual and
 * skip that call when an object is compared with itself. The hash goes with operator==, and a
 * start-up hook registers the type with Qt's meta-type system.
 */
#include "common/position.h"

#include <QDebug>

Position::Position() = default;

Position::Position(const QString &function, const QString &file, int line, int column,
                   quint64 address)
    : function(InternStringCache::intern(function)), file(file), line(line), column(column),
      address(address)
{
}

Position::Position(const QString &function, const PathString &file, int line, int column,
                   quint64 address)
    : function(InternStringCache::intern(function)), file(file), line(line), column(column),
      address(address)
{
}

// Leaves the function empty and the address 0, so matches() compares such a position without
// addresses.
Position::Position(const QString &file, int line, int column)
    : file(file), line(line), column(column)
{
}

Position::Position(const PathString &file, int line, int column)
    : file(file), line(line), column(column)
{
}

Position::Position(const QString &function)
    : function(InternStringCache::intern(function))
{
}

bool Position::operator==(const Position &other) const
{
    if (this == &other)
        return true;
    return function == other.function && column == other.column && line == other.line
           && PathString::fileNamesEqual(file.filePath(), other.file.filePath())
           && address == other.address;
}

bool Position::equalIgnoringAddress(const Position &other) const
{
    return function == other.function && column == other.column && line == other.line
           && (this == &other || PathString::fileNamesEqual(file.filePath(), other.file.filePath()));
}

bool Position::sameFileAndLine(const Position &other) const
{
    return line == other.line
           && (this == &other || PathString::fileNamesEqual(file.filePath(), other.file.filePath()));
}

bool Position::sameFile(const Position &other) const
{
    return this == &other || sameSourceFile(file, other.file);
}

bool Position::matches(const Position &other) const
{
    // The relation is not transitive, so it cannot serve as a key comparison: a position without
    // an address matches the same place at both 0x10 and 0x20, yet those two do not match each
    // other.
    if (address != 0 && other.address != 0)
        return *this == other;
    return this == &other
           || (function == other.function && column == other.column && line == other.line && sameFile(other));
}

bool sameSourceFile(const PathString &a, const PathString &b)
{
    return PathString::fileNamesEqual(a.filePath(), b.filePath());
}

QString Position::toString() const
{
    if (function.isEmpty() && file.isEmpty())
        return QStringLiteral("<unknown stack frame>");
    if (file.isEmpty())
        return function;
    // "function (name:line)", made in one piece.
    const QString name = file.fileName();
    const QString number = line > 0 ? QString::number(line) : QString();
    QString text;
    text.reserve(function.size() + 1 + name.size() + 1 + number.size() + 1);
    text += function;
    if (!function.isEmpty())
        text += QLatin1Char(' ');
    text += QLatin1Char('(');
    text += name;
    if (line > 0) {
        text += QLatin1Char(':');
        text += number;
    }
    text += QLatin1Char(')');
    return text;
}

QString Position::toStringWithAddress() const
{
    QString text = toString();
    // Width 16, base 16 and zero fill turn 0x4005d0 into 00000000004005d0.
    if (address != 0)
        text += QStringLiteral(" at 0x") + QStringLiteral("%1").arg(address, 16, 16, QLatin1Char('0'));
    return text;
}

bool Position::isAllocatorFrame() const
{
    if (!function.isEmpty()
        && (function.startsWith(QLatin1String("dmalloc")) || function.startsWith(QLatin1String("_dmalloc"))))
        return true;
    // Reached when the function name has not decided; the file name is then compared without its
    // directory.
    if (!file.isEmpty())
        return file.fileName() == QLatin1String("malloc.c");
    return false;
}

bool Position::isPythonFrame() const
{
    return function.contains(QLatin1String("[PYTHON_"));
}

QDebug operator<<(QDebug debug, const Position &position)
{
    debug.nospace() << "Position (function = " << position.function
                    << ", file name = " << position.file.filePath()
                    << ", line number = " << position.line
                    << ", address = " << position.address
                    << ", column number = " << position.column << ")";
    // Turns automatic spacing back on for whatever the caller streams next, after nospace() above.
    return debug.space();
}

uint qHash(const Position &position, uint seed)
{
    // Each step mixes the running value back in, so swapping line and column normally changes the
    // result. The address takes part, so positions equal only by equalIgnoringAddress() or
    // matches() can hash differently and cannot be found through this hash.
    uint h = qHash(position.function, seed);
    h ^= qHash(position.line) + 0x9e3779b9u + (h << 6) + (h >> 2);
    h ^= qHash(position.column) + 0x9e3779b9u + (h << 6) + (h >> 2);
    h ^= qHash(position.address) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

void registerPositionMetaTypes()
{
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // later calls register nothing.
    static const bool done = [] {
        qRegisterMetaType<Position>("Position");
        qRegisterMetaType<QList<Position>>("QList<Position>");
        return true;
    }();
    Q_UNUSED(done);
}

Q_CONSTRUCTOR_FUNCTION(registerPositionMetaTypes)
