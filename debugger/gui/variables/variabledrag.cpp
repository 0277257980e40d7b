/*
 * Packs dragged variables into mime data and reads them back. The records travel in two forms:
 * their expressions as UTF-8 lines, under two types, and the complete records as a QDataStream.
 * Text is accepted from any source, complete records only from a VariableDrag object.
 */
#include "debugger/gui/variables/variabledrag.h"

#include <QDataStream>
#include <QDropEvent>
#include <QTextStream>

const QString VariableDrag::textType = QStringLiteral("text/plain");
const QString VariableDrag::variableTextType = QStringLiteral("application/vnd.text.variable");
const QString VariableDrag::settingsType = QStringLiteral("application/vnd.persistentdata.variable");

namespace {

// The smallest record: two null strings and three numbers.
constexpr int smallestDragRecord = 4 + 4 + 3 * 4;

} // namespace

VariableDrag::VariableDrag(const QList<VariableDragSettings> &records) : m_records(records)
{
    // The inner block ends the stream's life, which flushes its buffer, before text is used below.
    // Records a and b give "a\nb\n".
    QByteArray text;
    {
        QTextStream stream(&text, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        for (const VariableDragSettings &record : records)
            stream << record.expression() << '\n';
    }
    QByteArray settings;
    {
        QDataStream stream(&settings, QIODevice::WriteOnly);
        for (const VariableDragSettings &record : records)
            stream << record;
    }
    setData(textType, text);
    setData(variableTextType, text);
    setData(settingsType, settings);
}

QStringList VariableDrag::mimeTypes()
{
    return {textType, variableTextType, settingsType};
}

// Data with settings alone also passes, although expressionsFromMimeData() then finds no text and
// returns an empty list.
bool VariableDrag::canDecode(const QMimeData *data)
{
    return data
        && (data->hasFormat(variableTextType) || data->hasFormat(textType) || data->hasFormat(settingsType));
}

bool VariableDrag::canDecode(const QDropEvent *event)
{
    return event && canDecode(event->mimeData());
}

QStringList VariableDrag::expressionsFromMimeData(const QMimeData *data)
{
    QStringList expressions;
    if (!data)
        return expressions;
    QByteArray bytes = data->hasFormat(variableTextType) ? data->data(variableTextType) : data->data(textType);
    QTextStream stream(&bytes, QIODevice::ReadOnly);
    stream.setCodec("UTF-8");
    QString line;
    // The line ends are dropped and the last one adds no empty entry: "a\nb\n" gives a and b.
    while (stream.readLineInto(&line))
        expressions << line;
    return expressions;
}

// On false, the caller's string is left untouched.
bool VariableDrag::firstExpression(const QMimeData *data, QString *expression)
{
    if (!canDecode(data))
        return false;
    const QStringList expressions = expressionsFromMimeData(data);
    if (expressions.isEmpty())
        return false;
    *expression = expressions.first();
    return true;
}

// True does not promise an expression: a drop with the ignore action succeeds with an empty list,
// which is why decode() also tests for that.
bool VariableDrag::decodeExpressions(const QDropEvent *event, QStringList &expressions)
{
    expressions.clear();
    if (!event)
        return false;
    if (event->dropAction() == Qt::IgnoreAction)
        return true;
    if (!canDecode(event))
        return false;
    expressions = expressionsFromMimeData(event->mimeData());
    return true;
}

bool VariableDrag::decode(const QDropEvent *event, QString &expression)
{
    QStringList expressions;
    if (!decodeExpressions(event, expressions) || expressions.isEmpty())
        return false;
    expression = expressions.first();
    return true;
}

QList<VariableDragSettings> VariableDrag::settingsFromMimeData(const QMimeData *data)
{
    // A payload from another program is not read: its records would be
    // taken on trust.
    if (!qobject_cast<const VariableDrag *>(data))
        return {};
    return decodeSettings(data->data(settingsType));
}

// Reading stops at the first record that fails, and the complete ones before it are kept.
QList<VariableDragSettings> VariableDrag::decodeSettings(const QByteArray &payload)
{
    QList<VariableDragSettings> records;
    QDataStream stream(payload);
    // Caps the loop by what the bytes can hold: a record takes at least 20, so a payload of 65
    // bytes yields at most 3, and an empty one none.
    const int most = payload.size() / smallestDragRecord;
    while (!stream.atEnd() && records.size() < most) {
        VariableDragSettings record;
        stream >> record;
        if (stream.status() != QDataStream::Ok)
            break;
        records << record;
    }
    return records;
}
