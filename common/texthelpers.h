#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDateTime;
class QTextStream;

// HTML builders for rich-text labels, tool tips, message boxes and logs.
// Outside text is escaped: "&", "<", ">", '"' and "'".
QString htmlEscape(const QString &text, bool convertLineBreaks = false);
QString htmlBold(const QString &text);
QString htmlMonospace(const QString &text);
QString htmlEmphasis(const QString &text);
QString htmlImage(const QString &source);
QString htmlNoWrapSpan(const QString &html);
QString htmlNoWrapParagraph(const QString &html);
QString htmlDefinition(const QString &text, bool convertLineBreaks = false, bool emptyStaysEmpty = false);
// Plain text as one rich-text paragraph: escaped, its line breaks kept, so
// a message box or tool tip shows it as written.
QString htmlParagraph(const QString &text);
// Inserts zero-width spaces into already escaped HTML so long names can wrap.
QString htmlBreakOpportunities(const QString &escapedHtml);
// Plain text of a fragment of paragraphs and line breaks.
QString htmlParagraphsToText(const QString &htmlBody);
// Plain text of simple HTML with lists and definition lists.
QString htmlToPlainText(const QString &html);

// Tables of strings as text: comma-separated (optionally as quoted CSV
// fields) or aligned in columns.
QString rowsToText(const QList<QStringList> &rows, bool quoteCells = false);
QString alignedRowsToText(const QList<QStringList> &rows);
QString variantRowsToText(const QList<QVariant> &rows);

// Reads a whole local text file; lines are joined with "\n".
bool readLocalTextFile(const QString &path, QString &text, QString *errorText = nullptr,
                       const char *codecName = nullptr);
QString readLocalTextFile(const QString &path, const char *codecName = nullptr);
// The lines of a stream up to its end; empty lines inside are kept.
QStringList readLines(QTextStream &stream);

// Orders texts as one reads version numbers: a run of digits against a run
// of digits by its value ("GNU 8.2" before "GNU 10.0"), everything else
// character by character (UTF-16 code units). Negative, zero or positive.
int compareWithNumbers(const QString &a, const QString &b);

// Qt's text date form ("Tue Dec 29 19:50:03 2026") with the C locale's day
// and month names, for values a file or the backend reads: Qt's own
// Qt::TextDate takes the names from the user's locale.
QString cLocaleTextDate(const QDateTime &time);

// Writes the text in the local 8-bit encoding to standard output or error
// and flushes the stream.
void writeToStandardOutput(const QString &text);
void writeToStandardError(const QString &text);

// Colon-separated path lists (library search paths and the like).
QStringList envPathList(const char *variableName);
void removeInstallationPaths(QStringList &paths);
QString joinPathList(const QStringList &paths);
QString joinUniquePathList(const QStringList &paths);
QStringList splitPathList(const QString &text);
QByteArray encodePathList(const QStringList &paths);
QByteArray encodeUniquePathList(const QStringList &paths);
