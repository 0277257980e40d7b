#pragma once

#include <QString>
#include <QStringList>

// Splits one line of command-line text into arguments the way a simple shell
// would: blanks separate arguments; single quotes keep everything verbatim;
// inside double quotes a backslash takes the next character literally; a
// backslash outside quotes is dropped. A line feed separates arguments
// unless the switch KYR_ALLOW_NEWLINE_IN_ARGS is enabled. An unterminated
// quote runs to the end of the line. Empty quotes give an empty argument.
QStringList splitArguments(const QString &line);
