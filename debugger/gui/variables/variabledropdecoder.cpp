/*
 * Holds the process-wide pair of functions that reads variable drops: callers fetch it with
 * variableDropDecoder(), and setVariableDropDecoder() replaces it, the text reading above serving
 * as the initial value.
 */
#include "debugger/gui/variables/variabledropdecoder.h"

#include <QMimeData>
#include <QStringList>
#include <QTextStream>

namespace {

const QString variableText = QStringLiteral("application/vnd.text.variable");
const QString variableSettings = QStringLiteral("application/vnd.persistentdata.variable");
const QString plainText = QStringLiteral("text/plain");

bool textCanDecode(const QMimeData *data)
{
    return data && (data->hasFormat(variableText) || data->hasFormat(plainText) || data->hasFormat(variableSettings));
}

bool textDecode(const QMimeData *data, QString *expression)
{
    // Data with only the settings format passes this test, but the read below then asks for
    // "text/plain", finds no line and returns false with *expression untouched.
    if (!textCanDecode(data))
        return false;
    QByteArray bytes = data->data(data->hasFormat(variableText) ? variableText : plainText);
    QTextStream stream(&bytes);
    // Drag text is UTF-8 whatever the locale.
    stream.setCodec("UTF-8");
    QString line;
    if (!stream.readLineInto(&line))
        return false;
    *expression = line;
    return true;
}

VariableDropDecoder &installed()
{
    // Built on first use, so a caller never meets an empty decoder.
    static VariableDropDecoder decoder{textCanDecode, textDecode};
    return decoder;
}

} // namespace

void setVariableDropDecoder(const VariableDropDecoder &decoder)
{
    installed() = decoder;
}

const VariableDropDecoder &variableDropDecoder()
{
    return installed();
}
