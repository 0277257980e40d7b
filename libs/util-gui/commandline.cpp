/*
 * Joins a program and its arguments into one command text, and splits such a text into arguments.
 * The two follow different quote rules, backslash escapes in the first and tripled quotes in the
 * second, so splitting does not undo the escaping.
 */
#include "libs/util-gui/commandline.h"

QString qt_create_commandline(const QString &program, const QStringList &arguments)
{
    QString result;
    if (!program.isEmpty()) {
        QString name = program;
        // C:/My App/a.exe becomes "C:\My App\a.exe" with its quotes; a name that already begins or
        // ends with a quote gets no more.
        if (!name.startsWith(QLatin1Char('"')) && !name.endsWith(QLatin1Char('"')) && name.contains(QLatin1Char(' ')))
            name = QLatin1Char('"') + name + QLatin1Char('"');
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        result = name + QLatin1Char(' ');
    }
    for (const QString &argument : arguments) {
        QString tmp = argument;
        // A backslash before a double quote is doubled, then every double
        // quote is escaped: a backslash and a quote become three backslashes
        // and the quote.
        tmp.replace(QStringLiteral("\\\""), QStringLiteral("\\\\\""));
        tmp.replace(QLatin1String("\""), QLatin1String("\\\""));
        // An empty argument takes the quoting path and becomes "", since it would otherwise vanish
        // from the line.
        if (!tmp.isEmpty() && !tmp.contains(QLatin1Char(' ')) && !tmp.contains(QLatin1Char('\t'))) {
            result += QLatin1Char(' ') + tmp;
            continue;
        }
        int trailing = 0;
        while (trailing < tmp.size() && tmp.at(tmp.size() - 1 - trailing) == QLatin1Char('\\'))
            ++trailing;
        result += QLatin1String(" \"") + tmp.left(tmp.size() - trailing) + QLatin1Char('"') + tmp.right(trailing);
    }
    return result;
}

QStringList parseCombinedArgString(const QString &program)
{
    QStringList args;
    QString token;
    int quoteCount = 0;
    bool inQuote = false;
    for (const QChar c : program) {
        if (c == QLatin1Char('"')) {
            if (++quoteCount == 3) {
                token += QLatin1Char('"');
                quoteCount = 0;
            }
            continue;
        }
        // A run of quotes takes effect at the next other character: one quote switches the
        // quoting, two do nothing, and a third has already added a literal quote and reset the
        // count. So a "b c" d gives a, b c and d.
        if (quoteCount == 1)
            inQuote = !inQuote;
        quoteCount = 0;
        if (inQuote || !c.isSpace()) {
            token += c;
        } else if (!token.isEmpty()) {
            args.append(token);
            token.clear();
        }
    }
    if (!token.isEmpty())
        args.append(token);
    return args;
}
