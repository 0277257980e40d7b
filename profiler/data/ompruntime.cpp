/*
 * Translates between runtimes and their texts through one table whose index is the enumeration's
 * number; the set functions apply the single-value ones to each member.
 */
#include "profiler/data/ompruntime.h"

#include <QStringList>

// The texts in the order of the enumeration.
static const char *const ompRuntimeTexts[] = {"unknown", "gcc", "icc", "pgi", "cray"};

OmpRuntime ompRuntimeFromString(const QString &text)
{
    // The index found is cast straight to the enumeration, so a new runtime needs its text at the
    // matching position.
    for (int i = 0; i < int(sizeof ompRuntimeTexts / sizeof *ompRuntimeTexts); ++i) {
        if (text == QLatin1String(ompRuntimeTexts[i]))
            return OmpRuntime(i);
    }
    return OmpRuntime::UNKNOWN;
}

QString ompRuntimeToString(OmpRuntime runtime)
{
    const int number = int(runtime);
    if (number < 0 || number >= int(sizeof ompRuntimeTexts / sizeof *ompRuntimeTexts))
        return QString();
    return QLatin1String(ompRuntimeTexts[number]);
}

QSet<OmpRuntime> ompRuntimesFromString(const QString &text)
{
    QSet<OmpRuntime> runtimes;
    // For example, "gcc,,foo" gives the set of GCC and UNKNOWN.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        runtimes.insert(ompRuntimeFromString(part));
    return runtimes;
}

QString ompRuntimesToString(const QSet<OmpRuntime> &runtimes)
{
    QStringList texts;
    for (OmpRuntime runtime : runtimes)
        texts.append(ompRuntimeToString(runtime));
    return texts.join(QLatin1Char(','));
}
