#include "config/baseargparser.h"

#include "common/envswitches.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <limits>

namespace {

const int UsageWidth = 80;
const int UsageIndent = 2;
const int HelpColumn = 20;
// The fewest columns a hanging indent leaves for the text.
const int MinimumWrapWidth = 20;

struct ArgToken
{
    bool hasValue = false;
    QString raw;
    QString name;
    QString value;
};

ArgToken splitToken(const QString &argument)
{
    ArgToken token;
    const int equals = argument.indexOf(QLatin1Char('='));
    token.hasValue = equals >= 0;
    token.raw = token.hasValue ? argument.left(equals) : argument;
    if (token.hasValue)
        token.value = argument.mid(equals + 1);
    if (token.raw.startsWith(QLatin1String("--")))
        token.name = token.raw.mid(2);
    else if (token.raw.startsWith(QLatin1Char('-')))
        token.name = token.raw.mid(1);
    return token;
}

// Why `value` is no value of an integer option, or an empty text when it
// is one. A whole number outside the integer range is told as too large
// (or too small), not as no integer.
QString integerValueProblem(const QString &option, const QString &value)
{
    bool ok = false;
    value.toInt(&ok, 10);
    if (ok)
        return QString();
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*([+-]?)[0-9]+\\s*$"));
    const QRegularExpressionMatch match = wholeNumber.match(value);
    if (!match.hasMatch())
        return BaseArgParser::tr("%1 requires an integer value").arg(option);
    if (match.captured(1) == QLatin1String("-"))
        return BaseArgParser::tr("%1 value %2 is too small: the smallest is %3")
            .arg(option, value.trimmed())
            .arg(std::numeric_limits<int>::min());
    return BaseArgParser::tr("%1 value %2 is too large: the largest is %3")
        .arg(option, value.trimmed())
        .arg(std::numeric_limits<int>::max());
}

QString wrapBlock(const QString &text)
{
    QStringList lines;
    const QStringList pieces = text.split(QLatin1Char('\n'));
    for (const QString &piece : pieces)
        lines += wrapIndentedText(piece, UsageWidth);
    return lines.join(QLatin1Char('\n'));
}

int leadingBlanks(const QString &text, int from = 0)
{
    int position = from;
    while (position < text.size() && text.at(position) == QLatin1Char(' '))
        ++position;
    return position;
}

// The column continuation lines of an indented line start at: under the
// second of two columns; for a line of one column (a further usage form,
// "       kyr [OPTION...] ..."), under the text after its first word, so
// that a continuation does not read as one more form; else under the text.
// -1 when the line has no indent or too little room would be left.
int hangingIndent(const QString &text, int width)
{
    const int indent = leadingBlanks(text);
    if (indent == 0 || indent == text.size())
        return -1;
    const int gap = text.indexOf(QLatin1String("  "), indent);
    const int secondColumn = gap < 0 ? text.size() : leadingBlanks(text, gap);
    if (secondColumn < text.size() && width - secondColumn >= MinimumWrapWidth)
        return secondColumn;
    if (gap < 0) {
        const int blank = text.indexOf(QLatin1Char(' '), indent);
        const int secondWord = blank < 0 ? text.size() : blank + 1;
        if (secondWord < text.size() && width - secondWord >= MinimumWrapWidth)
            return secondWord;
    }
    return width - indent >= MinimumWrapWidth ? indent : -1;
}

} // namespace

QStringList wrapUsageText(const QString &text, int width)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0) {
        lines << text;
        return lines;
    }
    QString rest = text;
    for (;;) {
        if (rest.length() <= width) {
            lines << rest;
            break;
        }
        const int blank = rest.lastIndexOf(QLatin1Char(' '), width - 1);
        if (blank >= 0) {
            lines << rest.left(blank);
            rest = rest.mid(blank + 1);
        } else {
            lines << rest.left(width);
            rest = rest.mid(width);
        }
    }
    return lines;
}

QStringList wrapIndentedText(const QString &text, int width)
{
    const int hang = text.length() > width ? hangingIndent(text, width) : -1;
    if (hang < 0)
        return wrapUsageText(text, width);
    const QString first = wrapUsageText(text, width).constFirst();
    if (first.trimmed().isEmpty())
        return wrapUsageText(text, width);
    QStringList lines{first};
    const QString rest = text.mid(leadingBlanks(text, first.length()));
    const QString indent(hang, QLatin1Char(' '));
    for (const QString &piece : wrapUsageText(rest, width - hang))
        lines << indent + piece;
    return lines;
}

BaseArgParser::BaseArgParser(int mode, QObject *parent)
    : QObject(parent), m_mode(mode)
{
}

BaseArgParser::~BaseArgParser() = default;

void BaseArgParser::addOptionWithAliases(int shown, const QString &name, const QStringList &aliases,
                                         const QString &placeholder, const QString &help, int kind,
                                         int integer)
{
    QSharedPointer<ArgParserOption> option(new ArgParserOption);
    option->shown = shown;
    option->name = name;
    option->aliases = aliases;
    option->placeholder = placeholder;
    option->help = help;
    option->kind = kind;
    option->integer = integer;
    m_lookup.insert(name, option);
    for (const QString &alias : aliases)
        m_lookup.insert(alias, option);
    m_byName.insert(name, option);
}

void BaseArgParser::addOption(int shown, const QString &name, const QString &placeholder,
                              const QString &help, int kind, int integer)
{
    addOptionWithAliases(shown, name, QStringList(), placeholder, help, kind, integer);
}

void BaseArgParser::addFlag(int shown, const QString &name, const QString &help, int kind, int integer)
{
    addOptionWithAliases(shown, name, QStringList(), QString(), help, kind, integer);
}

void BaseArgParser::addFlagWithAliases(int shown, const QString &name, const QStringList &aliases,
                                       const QString &help, int kind, int integer)
{
    addOptionWithAliases(shown, name, aliases, QString(), help, kind, integer);
}

void BaseArgParser::appendValue(const ArgParserOption &option, const QString &value)
{
    m_values[option.name].append(value);
}

bool BaseArgParser::parse(const QStringList &arguments)
{
    if (m_hasError)
        return false;

    const int count = arguments.size();
    for (int i = 0; i < count; ++i) {
        const QString &argument = arguments.at(i);

        if (m_mode == 0 && argument.startsWith(QLatin1String("-psn_0_")))
            continue;

        if (argument == QLatin1String("--") || !argument.startsWith(QLatin1Char('-'))) {
            // "--" hands over what follows it; the first argument that is
            // not an option is handed over together with what follows it.
            const int first = argument == QLatin1String("--") ? i + 1 : i;
            QString trailingError;
            const int status = handleTrailingArguments(arguments.mid(first), trailingError);
            if (status == 1 && !m_lenient)
                setError(trailingError);
            return !m_hasError;
        }

        const ArgToken token = splitToken(argument);
        m_givenSpellings.append(token.raw);

        const QSharedPointer<ArgParserOption> option = m_lookup.value(token.name);
        if (!option) {
            if (!m_lenient)
                setError(tr("'%1' is not recognised").arg(argument));
        } else {
            switch (option->kind) {
            case ArgParserOption::Flag:
                if (token.hasValue)
                    setError(tr("%1 does not expect a value, received '%2'")
                                 .arg(dashedName(token.name), token.value));
                else
                    appendValue(*option, QStringLiteral("true"));
                break;
            case ArgParserOption::RequiredValue: {
                QString value;
                bool have = false;
                if (token.hasValue) {
                    have = !token.value.isEmpty();
                    value = token.value;
                } else if (i + 1 < count) {
                    value = arguments.at(++i);
                    have = true;
                }
                if (!have) {
                    setError(tr("%1 is missing a required value").arg(dashedName(token.name)));
                    break;
                }
                if (option->integer == 1) {
                    const QString problem = integerValueProblem(dashedName(token.name), value);
                    if (!problem.isEmpty()) {
                        setError(problem);
                        break;
                    }
                }
                appendValue(*option, value);
                break;
            }
            case ArgParserOption::ValueOrFollowing:
                if (token.hasValue)
                    appendValue(*option, token.value);
                else if (i + 1 < count)
                    appendValue(*option, arguments.at(i + 1));
                else
                    appendValue(*option, QStringLiteral("true"));
                break;
            case ArgParserOption::OptionalValue:
                if (!token.hasValue)
                    appendValue(*option, QStringLiteral("true"));
                else if (!token.value.isEmpty())
                    appendValue(*option, token.value);
                else
                    setError(tr("%1 is missing a required value").arg(dashedName(token.name)));
                break;
            default:
                break;
            }
        }

        if (m_hasError)
            return false;
    }
    return true;
}

bool BaseArgParser::isSet(const QString &name) const
{
    return !m_values.value(name).isEmpty();
}

bool BaseArgParser::contains(const QString &name) const
{
    return m_values.contains(name);
}

QString BaseArgParser::value(const QString &name) const
{
    const QStringList list = m_values.value(name);
    return list.isEmpty() ? QString() : list.first();
}

QStringList BaseArgParser::valueList(const QString &name) const
{
    return m_values.value(name);
}

QString BaseArgParser::values(const QString &name) const
{
    QString joined = m_values.value(name).join(QLatin1Char(',')).simplified();
    joined.remove(QLatin1Char(' '));
    return joined;
}

int BaseArgParser::intValue(const QString &name, bool *ok) const
{
    bool converted = false;
    int result = 0;
    if (isSet(name))
        result = value(name).toInt(&converted, 10);
    if (!converted)
        result = 0;
    if (ok)
        *ok = converted;
    return result;
}

void BaseArgParser::setError(const QString &text, bool force)
{
    if (m_hasError && !force)
        return;
    m_hasError = true;
    m_errorText = text;
}

QString BaseArgParser::dashedName(const QString &name)
{
    return (name.length() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString BaseArgParser::singleDashName(const QString &name)
{
    return QStringLiteral("-") + name;
}

QString BaseArgParser::optionText(const QString &name) const
{
    auto typed = [this](const QString &n) -> QString {
        const QString dashed = dashedName(n);
        if (m_givenSpellings.contains(dashed))
            return dashed;
        const QString single = singleDashName(n);
        if (m_givenSpellings.contains(single))
            return single;
        return QString();
    };
    QString spelling = typed(name);
    if (!spelling.isEmpty())
        return spelling;
    const QSharedPointer<ArgParserOption> option = m_byName.value(name);
    if (option) {
        for (const QString &alias : option->aliases) {
            spelling = typed(alias);
            if (!spelling.isEmpty())
                return spelling;
        }
    }
    return dashedName(name);
}

const ArgParserOption *BaseArgParser::findOption(const QString &nameOrAlias) const
{
    return m_lookup.value(nameOrAlias).data();
}

QString BaseArgParser::helpText(const BaseArgParser *parser)
{
    if (!parser)
        return QString();

    // Records in name order, each "no-" record directly after the record
    // that carries the rest of its name. A "no-" record without such a
    // counterpart keeps its own place in name order.
    QList<const ArgParserOption *> ordered;
    QSet<const ArgParserOption *> placed;
    const QLatin1String noPrefix("no-");
    std::function<void(const ArgParserOption *)> place = [&](const ArgParserOption *option) {
        if (placed.contains(option))
            return;
        placed.insert(option);
        ordered.append(option);
        const QSharedPointer<ArgParserOption> negation = parser->m_byName.value(noPrefix + option->name);
        if (negation)
            place(negation.data());
    };
    for (auto it = parser->m_byName.cbegin(); it != parser->m_byName.cend(); ++it) {
        const ArgParserOption *option = it.value().data();
        if (option->name.startsWith(noPrefix) && parser->m_byName.contains(option->name.mid(3)))
            continue; // listed through its counterpart
        place(option);
    }

    const bool showAll = envIsEnabled(envSwitchName("_SHOW_INVISIBLE_ARGUMENTS"));
    const QString indent(UsageIndent, QLatin1Char(' '));
    const QString continuation = indent + QString(HelpColumn, QLatin1Char(' '));
    const int firstWidth = UsageWidth - UsageIndent;
    const int helpWidth = UsageWidth - HelpColumn - UsageIndent;

    QString entries;
    for (const ArgParserOption *option : qAsConst(ordered)) {
        if (!option->shown && !showAll)
            continue;

        QString column;
        for (const QString &alias : option->aliases)
            column += dashedName(alias) + QLatin1String(", ");
        column += dashedName(option->name);
        if (!option->placeholder.isEmpty()) {
            if (option->kind == ArgParserOption::OptionalValue)
                column += QLatin1String("[=") + option->placeholder + QLatin1Char(']');
            else
                column += QLatin1Char('=') + option->placeholder;
        }

        QStringList helpLines = option->help.split(QLatin1Char('\n'));
        if (column.length() < HelpColumn)
            column = column.leftJustified(HelpColumn, QLatin1Char(' ')) + helpLines.takeFirst();

        QStringList wrapped = wrapUsageText(column, firstWidth);
        entries += indent + wrapped.takeFirst();
        if (!wrapped.isEmpty()) {
            const QStringList pieces = wrapUsageText(wrapped.join(QLatin1Char(' ')), helpWidth);
            for (const QString &piece : pieces)
                entries += QLatin1Char('\n') + continuation + piece;
        }
        for (const QString &line : qAsConst(helpLines)) {
            const QStringList pieces = wrapIndentedText(line, helpWidth);
            for (const QString &piece : pieces)
                entries += QLatin1Char('\n') + continuation + piece;
        }
        entries += QLatin1Char('\n');
    }

    return wrapBlock(parser->m_usageHeader) + entries + wrapBlock(parser->m_usageFooter);
}

#include "moc_baseargparser.cpp"
