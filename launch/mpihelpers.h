#pragma once

// Small helpers that the MPI implementation classes share.

#include "launch/detectionrule.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class LaunchConfig;

namespace launch {
namespace internal {

QString mpiTr(const char *text);
// The path of a helper program in the suite's libexec directory.
QString libexecHelper(const char *name);
// The switch MPIEXEC_DETECTION_TIMEOUT in milliseconds, 10000 by default.
int mpiDetectionTimeout();
QStringList nonEmptyWords(const QStringList &words);
// The rule with more command names, a probe of both outputs for the texts
// and the owner's name.
DetectionRule probingRule(DetectionRule rule, const QStringList &names, const char *probe,
                          const QStringList &substrings, const QString &defaultName,
                          int matchMode = DetectionRule::MatchAny);
// Runs the command with one argument on this machine; false when it did
// not start (error text in error) or finish within finishWait ms (then it
// is killed and timedOut set). The output is standard output, followed by
// standard error when both channels are read.
bool runMpiProbe(const QString &command, const QString &argument, int finishWait, QByteArray &output,
                 QString *error = nullptr, bool *timedOut = nullptr, bool withStandardError = false);

} // namespace internal
} // namespace launch
