/*
 * Turns text into a source position and back. The constructor asks isPositionText which kind of
 * text it has: a function name is taken whole, anything else is cut into fields by splitEscaped.
 * readFields then sets either the position or the state that says what failed. toString goes the
 * other way through joinEscaped, so the two escape functions must stay in step.
 */
#include "gui/positionstring.h"

#include <QDebug>
#include <QRegExp>

PositionString::PositionString(const QString &text) : m_text(text)
{
    // m_state is still OK here, so a function name is always valid, an empty text included.
    if (!isPositionText(text)) {
        m_position = Position(text);
        return;
    }
    readFields(splitEscaped(text));
}

void PositionString::readFields(const QStringList &fields)
{
    bool lineOk = true;
    bool columnOk = true;
    QString file;
    int line = 0;
    int column = 0;
    if (fields.size() == 2 || fields.size() == 3) {
        file = fields.at(0);
        line = fields.at(1).toInt(&lineOk, 10);
        if (fields.size() == 3)
            column = fields.at(2).toInt(&columnOk, 10);
    }
    if (lineOk && columnOk && !file.isEmpty()) {
        m_position.file = PathString(file);
        m_position.line = line;
        m_position.column = column;
        m_state = OK;
        return;
    }
    // The first cause in this order is reported, the count before the contents. A single field
    // arises when the only colon is escaped, as in a\:b.
    if (fields.size() <= 1)
        m_state = TOO_FEW_PARTS;
    else if (fields.size() >= 4)
        m_state = TOO_MANY_PARTS;
    else if (file.isEmpty())
        m_state = INVALID_FILENAME;
    else if (!lineOk)
        m_state = INVALID_LINE_NUMBER;
    else
        m_state = INVALID_COLUMN_NUMBER;
}

QString PositionString::stateName(State state)
{
    switch (state) {
    case OK:
        return QStringLiteral("OK");
    case TOO_FEW_PARTS:
        return QStringLiteral("TOO_FEW_PARTS");
    case TOO_MANY_PARTS:
        return QStringLiteral("TOO_MANY_PARTS");
    case INVALID_FILENAME:
        return QStringLiteral("INVALID_FILENAME");
    case INVALID_LINE_NUMBER:
        return QStringLiteral("INVALID_LINE_NUMBER");
    case INVALID_COLUMN_NUMBER:
        return QStringLiteral("INVALID_COLUMN_NUMBER");
    }
    return QStringLiteral("(Unknown state)");
}

QString PositionString::toString() const
{
    if (!isValid())
        return m_text;
    const QString file = m_position.file.filePath();
    // readFields accepts no empty file name, so an empty one here marks a function name.
    if (file.isEmpty())
        return m_position.function;
    QStringList fields{file, QString::number(m_position.line)};
    if (m_position.column > 0)
        fields << QString::number(m_position.column);
    if (m_position.address != 0)
        fields << QString::number(m_position.address);
    return joinEscaped(fields);
}

QDebug operator<<(QDebug debug, const PositionString &position)
{
    // The blank is written here; the stream is left without spacing.
    debug.nospace().noquote();
    if (!position.isValid()) {
        debug << "PositionString (valid = No, state = " << position.stateName() << ", string = \""
              << position.toString() << "\") ";
        return debug.quote();
    }
    const Position &p = position.position();
    debug << "PositionString (valid = Yes, string = \"" << position.toString() << "\", function = \"" << p.function
          << "\", file name = \"" << p.file.filePath() << "\", line number = " << p.line
          << ", column number = " << p.column << ") ";
    return debug.quote();
}

bool isPositionText(const QString &text)
{
    // The start-of-text branch catches a leading double colon, as in ::solve, which has no
    // character before it.
    static const QRegExp unescapedDoubleColon(QStringLiteral("(^|[^\\\\])::"), Qt::CaseSensitive, QRegExp::RegExp);
    return text.contains(QLatin1Char(':')) && unescapedDoubleColon.indexIn(text) < 0;
}

QString joinEscaped(const QStringList &fields)
{
    QStringList escaped;
    escaped.reserve(fields.size());
    for (QString field : fields) {
        // Backslashes must be doubled first. The other way round a:b would become a\\:b, which
        // splits into two fields.
        field.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        field.replace(QLatin1Char(':'), QLatin1String("\\:"));
        escaped << field;
    }
    return escaped.join(QLatin1Char(':'));
}

QStringList splitEscaped(const QString &text)
{
    // One pass: a backslash takes the next character as it is, so a colon
    // after an even run of backslashes is a separator.
    QStringList fields;
    QString field;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            field += text.at(++i);
        } else if (c == QLatin1Char(':')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no colon after it. The text "main.c:" gives main.c and an empty field.
    fields << field;
    return fields;
}
