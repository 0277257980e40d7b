/*
 * Walks a command line in two stages. Up to the first word that is not an option, each option is
 * looked up in the parser and then kept or reported as ignored; everything after that is copied
 * unread. The names left out can then be turned into a message for the user.
 */
#include "gui/reverseconnectoptions.h"

#include "config/baseargparser.h"

#include <QCoreApplication>

namespace {

// The request's own mark: the front end never applies it and says nothing.
bool isRequestMark(const QString &name)
{
    return name == QLatin1String("connect");
}

// "--name=value" -> "name"; "value" is set when the word carries one.
QString optionNameOf(const QString &word, bool *hasValue)
{
    QString name = word;
    // Any number of leading dashes is removed, so "-name" and "--name" are judged alike.
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    // Only the first equals sign splits: "--name=A=1" has the name "name".
    const int equals = name.indexOf(QLatin1Char('='));
    *hasValue = equals >= 0;
    return equals >= 0 ? name.left(equals) : name;
}

} // namespace

namespace ReverseConnectOptions {

const QStringList &allowedOptions()
{
    static const QStringList names{
        QStringLiteral("processes"),      QStringLiteral("nodes"),         QStringLiteral("procs-per-node"),
        QStringLiteral("openmp-threads"), QStringLiteral("mpc-process-nb"), QStringLiteral("mpc-task-nb"),
        QStringLiteral("mpi"),            QStringLiteral("no-mpi"),         QStringLiteral("mpiexec"),
        QStringLiteral("mpiargs"),        QStringLiteral("queue"),          QStringLiteral("no-queue"),
        QStringLiteral("cwd"),            QStringLiteral("input"),          QStringLiteral("single"),
        QStringLiteral("start")};
    return names;
}

QStringList filter(const QStringList &commandLine, const BaseArgParser &parser, QStringList *ignored)
{
    QStringList kept;
    if (commandLine.isEmpty())
        return kept;
    kept << commandLine.first();
    int i = 1;
    for (; i < commandLine.size(); ++i) {
        const QString &word = commandLine.at(i);
        if (word == QLatin1String("--")) {
            kept << word;
            // The break skips the loop's own increment; without this step the "--" would be copied
            // a second time below.
            ++i;
            break;
        }
        // A lone "-" counts as the first plain word, not as an option.
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-"))
            break;
        bool hasValue = false;
        const QString given = optionNameOf(word, &hasValue);
        const ArgParserOption *option = parser.findOption(given);
        // The allowed list is compared with the parser's own name for the option, however it was
        // spelt.
        const QString name = option ? option->name : given;
        // A value in the next word belongs to the option.
        QStringList words{word};
        // The value shares its option's fate. Left behind, the value of a refused option would be
        // taken for the program and end the loop, letting later options through unchecked. It is
        // taken even if it starts with a dash.
        if (option && !hasValue && option->kind == ArgParserOption::RequiredValue && i + 1 < commandLine.size())
            words << commandLine.at(++i);
        // A word the parser does not know is never kept, whatever its name.
        if (option && allowedOptions().contains(name))
            kept << words;
        else if (!isRequestMark(name) && ignored)
            *ignored << words;
    }
    for (; i < commandLine.size(); ++i)
        kept << commandLine.at(i);
    return kept;
}

QString ignoredText(const QStringList &ignored)
{
    return QCoreApplication::translate("MainGUI",
                                       "The reverse connection asked for these options, which only the command line "
                                       "of this front end may set; they are ignored: %1")
        .arg(ignored.join(QLatin1Char(' ')));
}

} // namespace ReverseConnectOptions
