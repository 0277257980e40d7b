/*
 * Translates catalogue text and replaces numbered markers in a single left-to-right walk, writing
 * to a separate result so that a %1 inside an argument stays literal.
 */
#include "common/errors/cataloguetext.h"

#include <QCoreApplication>

const char *const openMpiCompatButton = QT_TRANSLATE_NOOP("ExceptionHandler", "Switch to OpenMPI Compatibility Mode");
// The leading 2 is what Qt's SIGNAL() macro puts before a signature, so the string can go to a
// string-based connect as it stands.
const char *const openMpiCompatSignal = "2switchToOpenMPICompat()";

QString trHandler(const char *text)
{
    return QCoreApplication::translate("ExceptionHandler", text);
}

QString fillMarkers(const QString &pattern, const QStringList &arguments)
{
    QString result;
    result.reserve(pattern.size());
    const int length = pattern.size();
    const int count = arguments.size();
    int i = 0;
    while (i < length) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < length && pattern.at(i + 1) >= QLatin1Char('1')
            && pattern.at(i + 1) <= QLatin1Char('9')) {
            int number = pattern.at(i + 1).unicode() - '0';
            int used = 2;
            if (i + 2 < length && pattern.at(i + 2).isDigit()) {
                const int twoDigits = number * 10 + (pattern.at(i + 2).unicode() - '0');
                // Two digits count only when there are that many arguments: with 3 arguments %12
                // becomes argument 1 followed by a literal 2, with 12 it becomes argument 12.
                if (twoDigits <= count) {
                    number = twoDigits;
                    used = 3;
                }
            }
            if (number <= count) {
                result += arguments.at(number - 1);
                i += used;
                continue;
            }
        }
        result += c;
        ++i;
    }
    return result;
}
