#pragma once

// How a POSIX shell reads a command line: the words `sh -c` gives for text.

#include <QProcess>
#include <QStringList>

inline QStringList shellWords(const QString &text)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + text });
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return { QStringLiteral("<shell failed>") };
    QList<QByteArray> parts = shell.readAllStandardOutput().split('\0');
    parts.removeLast();
    QStringList words;
    for (const QByteArray &part : parts)
        words << QString::fromUtf8(part);
    return words;
}

// What the SSH client makes of a ProxyCommand's "%" tokens.
inline QString expandProxyTokens(const QString &command, const QString &host, const QString &port)
{
    QString result;
    for (int i = 0; i < command.size(); ++i) {
        if (command.at(i) == QLatin1Char('%') && i + 1 < command.size()) {
            const QChar token = command.at(++i);
            if (token == QLatin1Char('%'))
                result += QLatin1Char('%');
            else if (token == QLatin1Char('h'))
                result += host;
            else if (token == QLatin1Char('p'))
                result += port;
            else
                result += QStringLiteral("<bad token %1>").arg(token);
        } else {
            result += command.at(i);
        }
    }
    return result;
}
