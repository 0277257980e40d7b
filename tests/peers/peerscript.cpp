/*
 * Builds one step list in order, script lines before leftover arguments, and stops early if the
 * script cannot be opened.
 */
#include "peerscript.h"

#include <QFile>

namespace PeerScript {

bool loadSteps(const QStringList &arguments, QStringList *steps, QString *error)
{
    QStringList args = arguments;
    steps->clear();
    // Recognised only as the first argument with a file name after it; otherwise "--script" itself
    // becomes a step.
    if (args.size() >= 2 && args.at(0) == QLatin1String("--script")) {
        QFile file(args.at(1));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read script %1").arg(args.at(1));
            return false;
        }
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Trimming before the tests drops a trailing carriage return and lets an indented '#'
            // line be skipped.
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
                *steps << text;
        }
        args = args.mid(2);
    }
    *steps += args;
    return true;
}

} // namespace PeerScript
