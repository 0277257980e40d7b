/*
 * Converts text to and from the forms that command lines, labels and stored paths need. The
 * quoting functions all go through shellQuote(), while escapeCharacters() and expandEscapes()
 * apply an EscapeMap in opposite directions. expandLocalPath() starts with
 * expandEnvironmentVariables(), so %NAME% values are in place before the tilde and dollar names
 * are examined. Variables are read from the process environment at each call, so later changes to
 * it take effect.
 */
#include "common/textexpansion.h"

#include <QByteArray>
#include <QDir>

#include <cstring>

#include <unistd.h>  // environ

namespace {

EscapeMap buildStandardEscapeMap()
{
    EscapeMap map;
    map.insert(QLatin1Char('\n'), QStringLiteral("\\n"));
    map.insert(QLatin1Char('"'), QStringLiteral("\\\""));
    map.insert(QLatin1Char('\''), QStringLiteral("\\'"));
    map.insert(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return map;
}

bool isShellSafe(QChar c)
{
    // Only ASCII ranges are tested, so an accented letter counts as unsafe and gets the word
    // quoted.
    const ushort u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    switch (u) {
    case '_': case '@': case '%': case '+': case '=': case ':': case ',': case '.': case '/': case '-':
        return true;
    default:
        return false;
    }
}

// Load-time construction of the shared map.
[[maybe_unused]] const EscapeMap &s_standardEscapeMapAtLoad = standardEscapeMap();

} // namespace

const EscapeMap &standardEscapeMap()
{
    // Being local to the function, the map is built on the first call, so static initializers in
    // other source files can use it whatever order they run in.
    static const EscapeMap map = buildStandardEscapeMap();
    return map;
}

QString shellQuote(const QString &text, bool escapeDollar)
{
    bool needsQuotes = false;
    for (const QChar c : text) {
        if (!isShellSafe(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return text;

    QString quoted;
    quoted.reserve(text.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // These characters keep a special meaning inside double quotes. With escapeDollar, a b$c
        // becomes "a b\$c"; without it, "a b$c".
        if (u == '\\' || u == '"' || u == '`' || (u == '$' && escapeDollar))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString shellQuoteEscapeDollar(const QString &text)
{
    return shellQuote(text, true);
}

QString shellQuoteNoEscapeDollar(const QString &text)
{
    return shellQuote(text, false);
}

QString joinArguments(const QStringList &arguments, bool escapeDollar)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments)
        quoted.append(shellQuote(argument, escapeDollar));
    return quoted.join(QLatin1Char(' '));
}

// Works in one pass over the input, so the backslash of an inserted sequence is not escaped again.
QString escapeCharacters(const QString &text, const EscapeMap &map)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const auto found = map.constFind(c);
        if (found != map.constEnd())
            result += found.value();
        else
            result += c;
    }
    return result;
}

QString expandEscapes(const QString &text, const EscapeMap &map)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            result += c;
            ++i;
            continue;
        }
        bool matched = false;
        // Sequences are tried in order of their key characters and the first match wins, which
        // matters for a map where one sequence begins another.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const QString &sequence = it.value();
            // An empty sequence would match without advancing and loop forever.
            if (!sequence.isEmpty() && text.midRef(i, sequence.size()) == sequence) {
                result += it.key();
                // Skipping the whole sequence keeps the second backslash of a pair from starting
                // another: two backslashes and an n give one backslash and an n, not a line feed.
                i += sequence.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            result += c;
            ++i;
        }
    }
    return result;
}

// Qt labels and menus show "&&" as one ampersand, where a single one would mark a shortcut key.
QString escapeAmpersands(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('&'), QLatin1String("&&"));
    return result;
}

QString titleCaseWords(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Dropping empty parts guarantees that each word has a first character and also collapses runs
    // of blanks: "  FOO  bar" becomes "Foo Bar".
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) {
        word = word.toLower();
        word[0] = word.at(0).toTitleCase();
    }
    return words.join(QLatin1Char(' '));
}

int matchingOpenParenthesis(const QString &text)
{
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return -1;
    // The last ")" is already counted, so the scan ends where the depth returns to 0: in
    // "f(int)(g(x))" it passes the inner pair and returns 6.
    int depth = 1;
    for (int i = close - 1; i >= 0; --i) {
        if (text.at(i) == QLatin1Char(')')) {
            ++depth;
        } else if (text.at(i) == QLatin1Char('(')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

QString expandEnvironmentVariables(const QString &text)
{
    QString working = text;
    if (working.contains(QLatin1Char('%'))) {
        // Each variable is replaced throughout the text in environment order, so a value that
        // itself holds a %NAME% is expanded further only if that variable comes later.
        for (char **entry = environ; entry && *entry; ++entry) {
            const char *equals = std::strchr(*entry, '=');
            if (!equals)
                continue;
            const QString name = QString::fromLocal8Bit(*entry, int(equals - *entry));
            const QString value = QString::fromLocal8Bit(equals + 1);
            working.replace(QLatin1Char('%') + name + QLatin1Char('%'), value);
        }
    }
    return working.trimmed();
}

QString expandLocalPath(const QString &path)
{
    QString working = expandEnvironmentVariables(path);
    // Only the current user's home is handled; "~name" stays as written. mid(1) keeps the slash,
    // so "~/src" becomes the home path followed by "/src".
    if (working == QLatin1String("~") || working.startsWith(QLatin1String("~/")))
        working = QDir::homePath() + working.mid(1);
    if (!working.contains(QLatin1Char('$')))
        return working;
    // "$NAME" takes the longest name of letters, digits and underscores;
    // "${NAME}" ends at its brace. A name that is not set stays as written.
    QString expanded;
    int i = 0;
    while (i < working.size()) {
        const QChar c = working.at(i);
        if (c != QLatin1Char('$') || i + 1 >= working.size()) {
            expanded += c;
            ++i;
            continue;
        }
        const bool braced = working.at(i + 1) == QLatin1Char('{');
        int start = braced ? i + 2 : i + 1;
        int end = start;
        const auto isNameChar = [&working](int at) {
            const QChar n = working.at(at);
            // The limit of 128 confines isLetterOrNumber() to ASCII, as it would otherwise accept
            // letters of any script.
            return n == QLatin1Char('_') || (n.unicode() < 128 && n.isLetterOrNumber());
        };
        while (end < working.size() && isNameChar(end))
            ++end;
        const bool closed = !braced || (end < working.size() && working.at(end) == QLatin1Char('}'));
        const QString name = working.mid(start, end - start);
        const QByteArray localName = name.toLocal8Bit();
        // When no variable can be substituted, only the "$" is copied and scanning resumes right
        // after it, so the rest passes through as ordinary text.
        if (name.isEmpty() || name.at(0).isDigit() || !closed || !qEnvironmentVariableIsSet(localName.constData())) {
            expanded += c;
            ++i;
            continue;
        }
        // The value goes straight to the output and is not scanned again, so a "$" inside it stays
        // literal.
        expanded += QString::fromLocal8Bit(qgetenv(localName.constData()));
        i = braced ? end + 1 : end;
    }
    return expanded;
}

// True does not mean that expansion will change the text: "50%" qualifies without naming a
// variable.
bool needsExpansion(const QString &text)
{
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('$'))
        || text.startsWith(QLatin1Char('~'));
}

char **toArgumentVector(const QStringList &arguments)
{
    char **vector = new char *[size_t(arguments.size()) + 1];
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray local = arguments.at(i).toLocal8Bit();
        vector[i] = new char[size_t(local.size()) + 1];
        // The extra byte copies the terminating null that QByteArray keeps after its data.
        std::memcpy(vector[i], local.constData(), size_t(local.size()) + 1);
    }
    vector[arguments.size()] = nullptr;
    return vector;
}
