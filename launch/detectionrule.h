#pragma once

// How the rule-based MPI detection recognises one implementation's launcher.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace launch {
namespace internal {

struct DetectionRule
{
    enum Stream { NoProbe = 0, StandardError = 1, StandardOutput = 2, BothStreams = 3 };
    enum MatchMode { MatchAny = 0, MatchAll = 1 };

    QStringList commandNames;
    int outputStream = NoProbe;
    QString probeArgument;
    int matchMode = MatchAny;
    QStringList outputSubstrings;
    QVector<QRegularExpression> outputPatterns;
    QString pathFragment;
    QString defaultName;
    QStringList overrides;
    bool (*systemCondition)() = nullptr;

    // Adds command names that are not there yet, in order.
    void addCommandNames(const QStringList &names)
    {
        for (const QString &name : names) {
            if (!commandNames.contains(name))
                commandNames << name;
        }
    }
};

} // namespace internal
} // namespace launch
