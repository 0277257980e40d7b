#pragma once

// What the GPU stack models share: the two tests on a frame (a known
// function name, a source position), the texts of the Position and Source
// columns and the orderings of the name and Position columns. A frame with
// a known name goes first, then one with a source position, whatever the
// direction; only the last step (names or files and lines) turns round.

#include "common/position.h"
#include "libs/util/pathstring.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

namespace GpuStackOrdering {

inline bool hasKnownFunctionName(const Position &position)
{
    return !position.function.isEmpty() && position.function != QLatin1String("??");
}

inline bool hasSourcePosition(const Position &position)
{
    return !position.file.filePath().isEmpty() && position.line > 0;
}

// -1 when a goes first by the two frame tests, 1 when b does, 0 when they
// do not decide.
inline int frameTestsOrder(const Position &a, const Position &b)
{
    const bool knownA = hasKnownFunctionName(a);
    if (knownA != hasKnownFunctionName(b))
        return knownA ? -1 : 1;
    const bool sourceA = hasSourcePosition(a);
    if (sourceA != hasSourcePosition(b))
        return sourceA ? -1 : 1;
    return 0;
}

// The name column: the frame tests, then the names compared for the locale.
inline bool nameBefore(const Position &a, const QString &nameA, const Position &b, const QString &nameB,
                       bool ascending)
{
    if (const int order = frameTestsOrder(a, b))
        return order < 0;
    const int names = QString::localeAwareCompare(nameA, nameB);
    return ascending ? names < 0 : names > 0;
}

inline QString trimmedFileName(const Position &position)
{
    return position.file.fileName().trimmed();
}

// The Position column: the frame tests, then the lines within one file,
// else the file names compared for the locale.
inline bool positionBefore(const Position &a, const Position &b, bool ascending)
{
    if (const int order = frameTestsOrder(a, b))
        return order < 0;
    if (PathString::fileNamesEqual(a.file.filePath(), b.file.filePath()))
        return ascending ? a.line < b.line : a.line > b.line;
    const int names = QString::localeAwareCompare(trimmedFileName(a), trimmedFileName(b));
    return ascending ? names < 0 : names > 0;
}

inline bool textBefore(const QString &a, const QString &b, bool ascending)
{
    const int order = QString::localeAwareCompare(a, b);
    return ascending ? order < 0 : order > 0;
}

// "name.cu:12" for a frame with a source position, else empty.
inline QString positionText(const Position &position)
{
    if (!hasSourcePosition(position))
        return QString();
    return QStringLiteral("%1:%2").arg(trimmedFileName(position)).arg(position.line);
}

// The Source cell of a frame that is no program, kernel or others row: its
// line's text, else what is missing.
inline QVariant sourceText(const Position &position, const QString &sourceLine)
{
    if (!sourceLine.isNull())
        return sourceLine;
    if (hasSourcePosition(position))
        return QCoreApplication::translate("QObject", "source file not found: %1").arg(position.file.filePath());
    if (!position.function.isEmpty())
        return QCoreApplication::translate("QObject", "%1 (no debug info)").arg(position.function);
    return QCoreApplication::translate("QObject", "(no debug info)");
}

} // namespace GpuStackOrdering
