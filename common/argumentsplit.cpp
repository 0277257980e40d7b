#include "common/argumentsplit.h"

#include "common/envswitches.h"

QStringList splitArguments(const QString &line)
{
    const bool newlineIsText = envIsEnabled(envSwitchName("ALLOW_NEWLINE_IN_ARGS"));

    QStringList result;
    // Null until something belongs to it: plain text, or a quote, which
    // makes an argument even when nothing stands between it and its mate.
    QString current;
    int plainStart = 0; // start of the pending stretch of plain text
    const int length = line.size();

    auto appendPending = [&](int end) {
        if (end > plainStart)
            current += line.midRef(plainStart, end - plainStart);
    };
    auto openQuote = [&](int at) {
        appendPending(at);
        if (current.isNull())
            current = QLatin1String("");
    };
    auto finishArgument = [&]() {
        if (!current.isNull())
            result.append(current);
        current = QString();
    };

    int i = 0;
    while (i < length) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(' ') || (c == QLatin1Char('\n') && !newlineIsText)) {
            appendPending(i);
            finishArgument();
            plainStart = ++i;
        } else if (c == QLatin1Char('\'')) {
            openQuote(i);
            int close = line.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                close = length;
            current += line.midRef(i + 1, close - i - 1);
            i = qMin(close + 1, length);
            plainStart = i;
        } else if (c == QLatin1Char('"')) {
            openQuote(i);
            ++i;
            while (i < length && line.at(i) != QLatin1Char('"')) {
                if (line.at(i) == QLatin1Char('\\') && i + 1 < length) {
                    current += line.at(i + 1);
                    i += 2;
                } else if (line.at(i) == QLatin1Char('\\')) {
                    ++i; // a trailing backslash has nothing to escape
                } else {
                    current += line.at(i);
                    ++i;
                }
            }
            if (i < length)
                ++i; // the closing double quote
            plainStart = i;
        } else if (c == QLatin1Char('\\')) {
            appendPending(i);
            plainStart = ++i;
        } else {
            ++i;
        }
    }
    appendPending(length);
    finishArgument();
    return result;
}
