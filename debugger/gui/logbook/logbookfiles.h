#pragma once

// The default name of an unattended run's log file:
// "<target>_<n>p_[<nodes>n_][<threads>t_]yyyy-MM-dd_hh-mm.html", with "_1",
// "_2" ... before the suffix while a file of that name exists in the
// working directory. Relative; made absolute against the working directory
// when used.

#include <QDateTime>
#include <QString>

class KyrConfig;

QString defaultOfflineLogName();
// The same from the given settings and time (the tests' seam).
QString defaultOfflineLogName(const QString &targetName, int processes, int nodes, int threads,
                              const QDateTime &now);
