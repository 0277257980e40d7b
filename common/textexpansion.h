#pragma once

// Quoting for command lines, backslash escapes, %NAME% expansion and a few
// label helpers.

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

// Character -> escape sequence, ordered by character code.
using EscapeMap = QMap<QChar, QString>;

// Line feed, double quote, single quote and backslash as "\n", "\"", "\'"
// and "\\". Built while the program loads.
const EscapeMap &standardEscapeMap();

// Quotes a word for a command line that a POSIX shell or splitArguments()
// will read. A non-empty word holding any character outside
// [A-Za-z0-9_@%+=:,./-] is put in double quotes, with a backslash before
// each backslash, double quote, backtick and (with escapeDollar) dollar
// sign. Other words, the empty word included, are returned unchanged.
// escapeDollar false leaves "$" for the shell to expand.
QString shellQuote(const QString &text, bool escapeDollar);
QString shellQuoteEscapeDollar(const QString &text);
QString shellQuoteNoEscapeDollar(const QString &text);
// shellQuote() of every element, joined with single blanks.
QString joinArguments(const QStringList &arguments, bool escapeDollar = true);

QString escapeCharacters(const QString &text, const EscapeMap &map);
QString expandEscapes(const QString &text, const EscapeMap &map);
QString escapeAmpersands(const QString &text);
QString titleCaseWords(const QString &text);
// Position of the "(" matching the last ")", or -1.
int matchingOpenParenthesis(const QString &text);
// Replaces every %NAME% of a variable in the environment (exact case) and
// trims white space at both ends.
QString expandEnvironmentVariables(const QString &text);
// A stored path (the shared directory above all) as this machine reads
// it: every %NAME% of the environment (as expandEnvironmentVariables(),
// trimmed), "~" alone or at the start of "~/..." as this process's home
// directory (the default shared directory is "~"), then every $NAME and
// ${NAME} of a variable that is set (the home directory is stored as
// "$HOME"). Names not set stay as written.
QString expandLocalPath(const QString &path);
// True when the text holds "%" or "$" or begins with "~".
bool needsExpansion(const QString &text);
// A new null-terminated vector of local 8-bit copies. The caller owns it:
// each entry and the array are allocated with new[].
char **toArgumentVector(const QStringList &arguments);
