#pragma once

// Conversion between a program with its arguments and the single command
// line text of the process-creation call of the desktop's native form:
// arguments with blanks are quoted, double quotes are escaped with
// backslashes, and the backslashes in front of a closing quote stay outside.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QString>
#include <QStringList>

KYR_UTIL_GUI_EXPORT QString qt_create_commandline(const QString &program, const QStringList &arguments);

// Splits a combined command text: double quotes group blanks into one
// argument, three consecutive quotes stand for a literal quote.
KYR_UTIL_GUI_EXPORT QStringList parseCombinedArgString(const QString &program);
