#pragma once

// Backend replies made from their XML text, as the stream hands them to the
// profiler: the example profiles are gathered from such replies, written
// out (the tests' recorded ones) or composed (the installation's examples).

#include "protocol/replies/response.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QString>

namespace ReplyText {

// The reply the profiler's response factory makes of the text; null with
// the reason in `error` when it makes none.
Response *create(const QByteArray &text, QString *error);

// The reply, when it is of class T; null with the reason in `error`.
template <typename T>
QExplicitlySharedDataPointer<T> parse(const QByteArray &text, const QString &what, QString *error)
{
    QString why;
    Response *response = create(text, &why);
    T *typed = dynamic_cast<T *>(response);
    if (!typed) {
        delete response;
        if (error && error->isEmpty())
            *error = QStringLiteral("%1 gives no reply of the expected class %2").arg(what, why);
        return {};
    }
    return QExplicitlySharedDataPointer<T>(typed);
}

} // namespace ReplyText
